// The forms' pages, dialogs and runs on the headless console: what the user sees, where the keys go, what is
// written, and the tables and the current folder as the run found them whichever way it ends.
#include <gtest/gtest.h>

#include "declarations/zus_dialogs.hpp"
#include "runtime/xbase/error.hpp"
#include "zus_fixture.hpp"

namespace {

namespace key = rt::key;

// Keys are queued before a run, and the dialogs read them as if typed; kSnap adds the current
// screen to shots. Each test therefore encodes the exact path through the fields, and a field
// added to or removed from a page shifts the keys that follow. The register's view set up here,
// order 2 on employee 2, is what a run must restore.
class ZusPages : public ZusFixture {
protected:
    void SetUp() override {
        ZusFixture::SetUp();
        person("     1");
        person("     2", {{"NAZWISKO", V("NOWAK")}, {"PESEL", V("")}, {"DO_NR", V("XYZ 123")}});
        person("     3", {{"NAZWISKO", V("ZWOLNIONY")}, {"ZWOLN", V("T")}, {"D_ZW", V(D(2023, 1, 31))}});
        // The register's view: order 2, on the second employee.
        auto& p = wa("PRACOW");
        p.set_order(2);
        on_order2("     2");
    }
    // on() would switch the table to order 1, so this search keeps whichever order is set. A
    // number that isn't found leaves the table at its end without a failure.
    void on_order2(const std::string& number) {
        auto& p = wa("PRACOW");
        for (p.go_top(); !p.eof(); p.skip())
            if (p.get("NREWID").text() == number) return;
    }
    // An index past the last picture gives false, so a screen that never appeared fails the check
    // instead of being read.
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }
    bool exported(const std::string& name) const { return std::filesystem::exists(native("C:\\EXPL\\" + name)); }
    // Order and record are compared together: a run that returns to the right employee under
    // another index would still change the register's view.
    struct Where {
        int order;
        std::uint32_t record;
        bool operator==(const Where&) const = default;
    };
    Where where(const char* alias) { return {wa(alias).order(), wa(alias).recno()}; }
    // The employee, history and family tables as the run must leave them.
    void expect_tables_kept(const Where& pracow, const Where& pops, const Where& rodzina) {
        EXPECT_EQ(where("PRACOW"), pracow);
        EXPECT_EQ(where("POPS"), pops);
        EXPECT_EQ(where("RODZINA"), rodzina);
        EXPECT_TRUE(temp_indexes().empty());
    }
    // The KEDU dialog accepted as offered, then the message box closed.
    void accept_file() { in().push_keys({key::Enter, key::Enter, kSnap, key::Enter}); }
};

TEST_F(ZusPages, ZuaPagesTitlesLabelsPgUpToTheLastAndEscWritesNothing) {
    // Taken before the run, as the comparison at the end needs the positions the user started
    // from.
    const Where pracow = where("PRACOW"), pops = where("POPS"), rodzina = where("RODZINA");
    // Four pictures: page 1, then PgUp to 3, 2 and 1 again. Esc leaves from page 1.
    in().push_keys({kSnap, key::PgUp, kSnap, key::PgUp, kSnap, key::PgUp, kSnap, key::Esc});
    hr::ZUSZUA(c(), true);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_TRUE(shot_has(0, "Pobranie danych do zgłoszenia do ubezpieczenia ZUS ZUA - str. 1"));
    // These values belong to employee 2, current in the register: the identifier box is ticked
    // because there is a card and no PESEL, and both dates come from the hiring date 2020-02-01.
    for (const char* label :
         {"Data wypełnienia: ", "I. DANE ORGANIZACYJNE", "[X] zgłoszenie do ubezpieczeń", "(•) zgłoszenie ",
          "( ) zmiana danych", "( ) korekta danych", "III. DANE IDENTYFIKACYJNE OSOBY ZGŁASZANEJ DO UBEZPIECZEŃ",
          "[X] Dodatkowy identyfikator (dowód osobisty, paszport)",
          "VI. DANE O OBOWIĄZKOWYCH UBEZPIECZENIACH SPOŁECZNYCH", "Data powstania obowiązku ubezpieczeń:   2020.02.01",
          "Osoba zgłaszana podlega ubezpieczeniom: ", "[X] emerytalnemu", "[X] wypadkowemu",
          "VII. DANE O OBOWIĄZKOWYM UBEZPIECZENIU ZDROWOTNYM", "Data powstania obowiązku ubezpieczenia: 2020.02.01",
          "Esc - rezygnacja z aktualizacji"})
        EXPECT_TRUE(shot_has(0, label)) << label << "\n" << shots[0];
    // PgUp from page 1 goes to the last page, then back down.
    EXPECT_TRUE(shot_has(1, "ZUS ZUA - str. 3"));
    for (const char* label : {"XIII. ADRES ZAMIESZKANIA", "XIV. ADRES DO KORESPONDENCJI",
                              "Skrytka pocztowa: ", "Adres poczty elekronicznej: ", "Zagr.kod: "})
        EXPECT_TRUE(shot_has(1, label)) << label << "\n" << shots[1];
    EXPECT_TRUE(shot_has(2, "ZUS ZUA - str. 2"));
    // Three of the labels show translated or formatted data: occupation KIER as 123456, branch
    // 07R, and the postal code 05500 as 05-500.
    for (const char* label :
         {"VIII. DANE O DOBROWOLNYCH UBEZPIECZENIACH SPOŁECZNYCH", "Wnoszę o objęcie ubezpieczeniami: ",
          "emerytalnym     [ ]", "Od dnia: ", "IX. DANE O DOBROWOLNYM UBEZPIECZENIU ZDROWOTNYM",
          "Data rozpocz.ubezpieczenia: ", "Kod wykonywanego zawodu: 123456",
          "Praca w szczególnych warunkach Kod: ", "Okres: ", "XI. DANE O ODDZIALE NFZ", "Kod: 07R",
          "XII. ADRES ZAMELDOWANIA NA STAŁE MIEJSCE POBYTU", "Kod:     05-500", "Miejscowość: PIASECZNO"})
        EXPECT_TRUE(shot_has(2, label)) << label << "\n" << shots[2];
    EXPECT_TRUE(shot_has(3, "ZUS ZUA - str. 1"));
    EXPECT_FALSE(exported("ZUA.xml"));
    // DODAJPOPS added the missing history row: the table still stands on its record.
    expect_tables_kept(pracow, {pops.order, pops.record}, rodzina);
}

// The registration flag ends "true" only when the box stays ticked and the first button is chosen;
// a change or a correction clears it even with the box ticked. The choice field holds a blank, "1"
// or "2" for buttons 1 to 3, whatever the box says.
TEST_F(ZusPages, RegistrationBoxAndRadioButtonsOnAcceptance) {
    struct Case {
        bool untick;
        int radio;  // 1 zgłoszenie, 2 zmiana, 3 korekta
        const char *registration, *choice;
    } cases[] = {{false, 1, "true", " "},
                 {false, 2, "false", "1"},
                 {false, 3, "false", "2"},
                 {true, 1, "false", " "},
                 {true, 3, "false", "2"}};
    on("     1");
    for (const auto& k : cases) {
        // A new form for each case, since an accepted dialog writes its values into the form and
        // would carry them into the next one.
        hr::ZuaForm f;
        hr::WYPELZUA0(f);
        hr::WYPELZUA(f, false);
        // Date of filling, the box, then the radio buttons.
        in().push_keys({key::Enter});
        if (k.untick) in().push_keys({key::Space});
        in().push_keys({key::Down});
        // Button 1 is reached by the Down above, so button n needs n - 1 more. For { true, 3 } the
        // keys are Enter, Space, Down, Down, Down, Space, then one PgDn for each of the three
        // pages.
        for (int i = 1; i < k.radio; ++i) in().push_keys({key::Down});
        in().push_keys({key::Space, key::PgDn, key::PgDn, key::PgDn});
        bool identifier = false;
        ASSERT_TRUE(hr::DANEZUA(c(), f, true, identifier));
        EXPECT_EQ(f.ZUA1[1], k.registration) << k.untick << k.radio;
        EXPECT_EQ(f.ZUA1[3], k.choice) << k.untick << k.radio;
        // The insurance fields stay the same in all five cases; the box and the buttons must not
        // touch them.
        EXPECT_EQ(f.ZUA6[3], "true");
        EXPECT_EQ(f.ZUA8[1], "false");
    }
}

TEST_F(ZusPages, EscOnAnyPageKeepsTheValues) {
    on("     1");
    hr::ZuaForm f;
    hr::WYPELZUA0(f);
    hr::WYPELZUA(f, false);
    const hr::ZuaForm before = f;
    // Enter leaves the date, Space unticks the registration box, PgDn moves to page 2. Esc there
    // must also drop the change made on page 1, so the form may only be written on acceptance.
    in().push_keys({key::Enter, key::Space, key::PgDn, key::Esc});
    bool identifier = false;
    EXPECT_FALSE(hr::DANEZUA(c(), f, true, identifier));
    EXPECT_EQ(f.ZUA1[1], before.ZUA1[1]);
    EXPECT_EQ(f.ZUA8[1], before.ZUA8[1]);
}

TEST_F(ZusPages, NfzBranchIsCheckedOnlyWhenChanged) {
    on("     1");
    hr::ZuaForm f;
    hr::WYPELZUA0(f);
    hr::WYPELZUA(f, false);
    f.ZUA11[1] = "99X";  // not in the dictionary, as the card holds it: accepted
    bool identifier = false;
    // Three PgDn walk through all the pages without touching the branch, so 99X is not looked up
    // and the dialog is accepted.
    in().push_keys({key::PgDn, key::PgDn, key::PgDn});
    EXPECT_TRUE(hr::DANEZUA(c(), f, true, identifier));
    EXPECT_EQ(f.ZUA11[1], "99X");
    // Typed on the page: looked up, and the question whether to add it comes.
    in().push_keys({key::PgDn});
    // Eleven steps down from the first field of page 2 reach the branch code; a field added above
    // it changes this count.
    for (int i = 0; i < 11; ++i) in().push_keys({key::Down});
    in().push_text("98X");  // the field typed full is left: the look-up asks at once
    // The first Esc answers the question about the unknown code, the second leaves the form, which
    // makes the dialog return false.
    in().push_keys({kSnap, key::Esc, key::Esc});
    EXPECT_FALSE(hr::DANEZUA(c(), f, true, identifier));
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(shot_has(0, "Brak kodu ZUS 98X w tabeli kodów oddziałów NFZ")) << shots[0];
}

TEST_F(ZusPages, IdentifierBoxOfferedOnlyUnderItsCondition) {
    // "2" has an identity card and no PESEL: the box is ticked and open; "1" has a PESEL: empty and passed over.
    in().push_keys({kSnap, key::PgDn, key::PgDn, key::PgDn, key::Esc});
    hr::ZUSZZA(c());
    EXPECT_TRUE(shot_has(0, "[X] Dodatkowy identyfikator")) << shots[0];
    // ZUSZZA fills the form from the current employee, so moving the table is enough to get the
    // other case. The picture is number 1, as the first run took number 0.
    on("     1");
    in().push_keys({kSnap, key::Esc});
    hr::ZUSZZA(c());
    EXPECT_TRUE(shot_has(1, "[ ] Dodatkowy identyfikator")) << shots[1];
    // Unticked on the page, the card number is not written.
    on("     2");
    hr::ZzaForm f;
    hr::WYPELZZA(f);
    EXPECT_EQ(f.ZZA3[3], "1");
    // Enter leaves the date, three Down pass the radio buttons, Space unticks the box, and one
    // PgDn for each of the two pages accepts the form.
    in().push_keys({key::Enter, key::Down, key::Down, key::Down, key::Space, key::PgDn, key::PgDn});
    ASSERT_TRUE(hr::DANEZZA(c(), f));
    EXPECT_EQ(f.ZZA3[3], " ");
    // The card number is replaced by blanks, not by an empty string, so the field keeps its width.
    EXPECT_EQ(f.ZZA3[4], "         ");
    EXPECT_EQ(f.ZZA1[1], "true");
}

TEST_F(ZusPages, ZzaAndZwuaPagesAndTheirFiles) {
    // Pictures 0 and 1 are the two pages; the one inside accept_file is number 2, the message box.
    in().push_keys({kSnap, key::PgDn, kSnap, key::PgDn});
    accept_file();
    hr::ZUSZZA(c());
    EXPECT_TRUE(shot_has(0, "Pobranie danych do zgłoszenia do ubezpieczenia ZUS ZZA - str. 1"));
    for (const char* label : {"V. TYTUŁ UBEZPIECZENIA", "Kod tytułu ubezpieczenia: 0110 ", "VIII. DANE O ODDZIALE NFZ",
                              "Data rozpoczęcia ubezpieczenia: "})
        EXPECT_TRUE(shot_has(0, label)) << label << "\n" << shots[0];
    EXPECT_TRUE(shot_has(1, "ZUS ZZA - str. 2"));
    EXPECT_TRUE(shot_has(1, "XIV. ADRES DO KORESPONDENCJI"));
    EXPECT_TRUE(shot_has(2, "Utworzono zbiór C:\\EXPL\\ZZA.xml")) << shots[2];
    EXPECT_TRUE(exported("ZZA.xml"));

    on("     3");
    // ZWUA has a single page, so one PgDn leads to the file dialog. Its page is picture 3, after
    // the three taken by ZZA.
    in().push_keys({kSnap, key::PgDn});
    accept_file();
    hr::ZUSZWUA(c());
    EXPECT_TRUE(shot_has(3, "Pobranie danych do wyrejestrowania z ubezpieczeń ZUS ZWUA"));
    // The date is the day after the dismissal: 2023-01-31 gives 2023.02.01.
    for (const char* label :
         {"(•) wyrejestrowanie z ubezpieczeń", "( ) korekta danych o wyrejestrowaniu",
          "IV.  WYREJESTROWANIE Z UBEZPIECZEŃ:", "Od dnia 2023.02.01", "Kod przyczyny wyrejestrowania "})
        EXPECT_TRUE(shot_has(3, label)) << label << "\n" << shots[3];
    EXPECT_TRUE(exported("ZWUA.xml"));
    // After the run CONTAINER(2) holds the record number of the employee the form was made for. It
    // is read as a double, hence the cast.
    EXPECT_EQ(hr::CONTAINER(2).number(), static_cast<double>(record_of("     3")));
}

TEST_F(ZusPages, AFormNamingNoPayerWarnsBeforeTheFileIsAsked) {
    // No NIP, REGON or PESEL of the payer in the parameters.
    hr::Items pla = hr::INICKADPLA();
    pla[9] = V("");
    pla[10] = V("");
    ASSERT_TRUE(hr::ZAPKADPLA(pla));
    hr::KADPLA(1, true);
    hr::Items zus = hr::INICZUSMEM();
    zus[6] = V("");
    ASSERT_TRUE(hr::ZAPZUSMEM(zus));
    hr::ZUSMEM(1, true);
    on("     3");
    // "Przerwij": no file is asked for (the run ends with the key after the answer still unread) or written.
    in().push_keys({key::PgDn, kSnap, 'P', kSnap});
    hr::ZUSZWUA(c());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shot_has(0, "Brak danych identyfikacyjnych płatnika (NIP, REGON, PESEL):")) << shots[0];
    EXPECT_TRUE(shot_has(0, "4 Dane identyfikacyjne płatnika.")) << shots[0];
    EXPECT_FALSE(exported("ZWUA.xml"));
    // Reading the key proves that nobody took it, and also clears the queue for the run below.
    EXPECT_EQ(c().inkey(), kSnap);
    // "Kontynuuj": the clerk knows and the file is written.
    in().push_keys({key::PgDn, 'K'});
    accept_file();
    hr::ZUSZWUA(c());
    EXPECT_TRUE(exported("ZWUA.xml"));
}

TEST_F(ZusPages, ZzaTitleCodeEditsTheInsurersFourCharactersAndKeepsTheDigits) {
    on("     1");
    hr::ZzaForm f;
    hr::WYPELZZA(f);
    // Digits other than the employee's own 011000 show what is kept: typing 0110 over 012012 must
    // give 011012, with the last two characters untouched.
    f.ZZA5[1] = "012012";
    // The date, the three radio buttons (the identifier box is closed for this employee), then the title.
    in().push_keys({key::Enter, key::Enter, key::Enter, key::Enter});
    in().push_text("0110");
    in().push_keys({key::PgDn, key::PgDn});
    ASSERT_TRUE(hr::DANEZZA(c(), f));
    EXPECT_EQ(f.ZZA5[1], "011012");
}

TEST_F(ZusPages, ZcnaShowsTwoMembersAPage) {
    on("     1");
    member("     1", "KOWALSKI", "PIOTR", D(1995, 8, 20));
    member("     1", "KOWALSKA", "ZOFIA", D(2005, 2, 3));
    member("     1", "KOWALSKI", "JAN", D(2012, 4, 4));
    hr::ZcnaForm f;
    hr::WYPELZCNA(f);
    // Two overloads fill the two parts: the one above takes the form, this one takes the family
    // records and returns one entry for each member.
    auto members = hr::WYPELZCNA(hr::family_rows("     1"));
    // Three members at two a page make two pages, so the second PgDn accepts the form.
    in().push_keys({kSnap, key::PgDn, kSnap, key::PgDn});
    ASSERT_TRUE(hr::DANEZCNA(c(), f, members));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "Pobranie danych do zgłoszenia do ubezpieczenia ZUS ZCNA - str. 1"));
    EXPECT_TRUE(shot_has(0, "[ ] Dodatkowy identyfikator (dow.os.,paszport)"));
    EXPECT_TRUE(shot_has(0, "A. DANE O CZŁONKU RODZINY UPRAWNIONYM DO ŚWIADCZEŃ Z UBEZP. ZDROWOTNEGO"));
    EXPECT_TRUE(shot_has(0, "PIOTR")) << shots[0];
    EXPECT_TRUE(shot_has(0, "ZOFIA"));
    EXPECT_FALSE(shot_has(0, "JAN "));
    // Piotr was born in 1995, before the earliest date a right can start, so 1999.01.01 is shown
    // instead of his birthday.
    EXPECT_TRUE(shot_has(0, "Data uprawnień: 1999.01.01"));
    EXPECT_TRUE(shot_has(0, "B. ADRES ZAMIESZKANIA"));
    // The page's second member has the header without "A. ".
    const std::string s = shots[0];
    const std::size_t first = s.find("A. DANE O CZŁONKU");
    ASSERT_NE(first, std::string::npos);
    // The search starts 20 bytes after the first header, past its own "DANE O CZŁONKU", which
    // begins at offset 3; otherwise the same header would be found again.
    const std::size_t second = s.find("DANE O CZŁONKU", first + 20);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(s.substr(second - 3, 3), "A. ");
    EXPECT_TRUE(shot_has(1, "ZUS ZCNA - str. 2"));
    EXPECT_TRUE(shot_has(1, "JAN")) << shots[1];
    // The filling date belongs to page 1 only.
    EXPECT_FALSE(shot_has(1, "Data wypełnienia"));
    EXPECT_EQ(members.size(), 3u);
}

TEST_F(ZusPages, ZcnaOfOneMemberTakesItAtOnceAndNoFamilySaysWhy) {
    on("     1");
    // With no family there is no page: the message is pictured and closed by Enter.
    in().push_keys({kSnap, key::Enter});
    hr::ZUSZCNA(c());
    EXPECT_TRUE(shot_has(0, "Pracownik nie ma członków rodziny")) << shots[0];
    member("     1", "KOWALSKI", "PIOTR", D(1995, 8, 20));
    on("     1");
    // The first key already pictures page 1, so this also shows that no list of members comes up
    // when there is only one to choose.
    in().push_keys({kSnap, key::PgDn});
    accept_file();
    hr::ZUSZCNA(c());
    EXPECT_TRUE(shot_has(1, "ZUS ZCNA - str. 1")) << shots[1];
    EXPECT_TRUE(exported("ZCNA.xml"));
    EXPECT_TRUE(temp_indexes().empty());
}

TEST_F(ZusPages, GroupDialogOkWritesOneDocumentPerEmployeeAndCancelNothing) {
    // Taken before the first run; cancelling and writing must both bring the employee table back
    // to this position.
    const Where pracow = where("PRACOW"), rodzina = where("RODZINA");
    // The question, the group, everyone marked, the dialog seen and cancelled.
    in().push_keys({kSnap, key::Right, key::Enter, '+', key::Enter, kSnap, key::Esc});
    hr::ZUSZUA(c(), false);
    EXPECT_TRUE(shot_has(0, "Dla bieżącego pracownika"));
    EXPECT_TRUE(shot_has(0, "Dla grupy pracowników"));
    EXPECT_TRUE(shot_has(1, "Dane do formularza ZUA")) << shots[1];
    EXPECT_TRUE(shot_has(1, "Data wypełnienia dokumentu: 2024.06.14"));
    EXPECT_TRUE(shot_has(1, "( ) korekta danych"));
    EXPECT_FALSE(exported("ZUA.xml"));
    EXPECT_TRUE(temp_indexes().empty());
    EXPECT_EQ(where("PRACOW"), pracow);

    // The same path again, now with the pick list pictured as number 2, and PgDn accepting the
    // dialog that Esc cancelled before.
    in().push_keys({key::Right, key::Enter, kSnap, '+', key::Enter, key::PgDn});
    accept_file();
    hr::ZUSZUA(c(), false);
    EXPECT_TRUE(shot_has(2, "WYDRUK FORMULARZY ZUS ZUA DLA GRUPY PRACOWNIKÓW")) << shots[2];
    EXPECT_TRUE(shot_has(2, "Nrewid"));
    EXPECT_FALSE(shot_has(2, "ZWOLNIONY")) << "only the employed are offered";
    ASSERT_TRUE(exported("ZUA.xml"));
    const std::string xml = bytes_of("C:\\EXPL\\ZUA.xml");
    // Documents are numbered in sequence from 1001. Two employees are employed, so 1002 must be
    // there and 1003 must not: the dismissed one gets no document even when "+" marks everyone.
    EXPECT_NE(xml.find("id_dokumentu=\"1002\""), std::string::npos);
    EXPECT_EQ(xml.find("id_dokumentu=\"1003\""), std::string::npos);
    expect_tables_kept(pracow, where("POPS"), rodzina);
}

TEST_F(ZusPages, NothingPickedIsNotWritten) {
    // Esc leaves the pick list with nobody marked; the picture shows the notice, and Enter closes
    // it.
    in().push_keys({key::Right, key::Enter, key::Esc, kSnap, key::Enter});
    hr::ZUSZUA(c(), false);
    EXPECT_TRUE(shot_has(0, "Wydruk nie będzie wykonany !")) << shots[0];
    EXPECT_FALSE(exported("ZUA.xml"));
    EXPECT_TRUE(temp_indexes().empty());
}

TEST_F(ZusPages, ARunTimeErrorInThePickLeavesNoIndexAndTheTablesWhereTheyStood) {
    const Where pracow = where("PRACOW"), pops = where("POPS"), rodzina = where("RODZINA");
    constexpr int kFail = key::F9;
    // The handler runs when the pick list reads F9, so the error starts deep inside the run, while
    // the group's temporary index may be open and the tables are moved.
    c().set_key(kFail, [](const rt::KeyCallContext&) { rt::throw_error(rt::EG_ARG, 3012, "forced", "TEST"); });
    in().push_keys({key::Right, key::Enter, kFail});
    EXPECT_THROW(hr::ZUSZUA(c(), false), rt::Error);
    // An empty handler removes the binding, so F9 throws no more after this point.
    c().set_key(kFail, {});
    // The exception has left ZUSZUA by now, so whatever put the tables back and deleted the index
    // had to run while the stack was unwound.
    expect_tables_kept(pracow, pops, rodzina);
    EXPECT_FALSE(exported("ZUA.xml"));
}

}  // namespace
