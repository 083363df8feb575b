// The code register and the insurance register: their screens per type, adding, updating and deleting through the
// engine, the repeated-code refusal, the second line of a position, the search values kept per type, the
// insurance titles filled from the register, and the print rows handed to the list print.
#include <gtest/gtest.h>

#include "dictionary_fixture.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_registers.hpp"
#include "employees/list_print.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/groups.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

// Tests here queue all keystrokes first and then call run() or SZUKKODY, which read them from the
// queue. The screens taken at each kSnap land in shots and the notices in alerts, to be checked
// afterwards.
class CodeRegisters : public DictionaryFixture {
protected:
    void SetUp() override {
        DictionaryFixture::SetUp();
        rt::memvars().declare_public("PRNPRZER") = Value::integer(0);
        rt::memvars().declare_public("PRNTR") = Value::integer(1);
        // The administrator: every item of the key bar and every hot key.
        hr::LoggedUser u;
        u.rights = "0000000";
        hr::H_SETGET(u);
        hr::USER_SYSTEM(6);
    }
    // Each key apart, so that a notice emptying the type-ahead takes none of the following ones.
    void keys(std::initializer_list<int> k) {
        // The pause goes in after each key, not once at the end, so every key forms a batch of its
        // own. type() queues its text in one piece without pauses, so a key that may raise a
        // notice belongs here.
        for (int code : k) {
            in().push_key(code);
            in().push_pause(1);
        }
    }
    void type(const std::string& text) { in().push_text(text); }
    // The register run as the menus run it: the only register of a group.
    bool run(const char* fn, const char* type) {
        bool result = false;
        // A test may call run() several times, so the group is emptied first; otherwise registers
        // added by earlier calls would pile up beside the new one.
        hr::EWGRCLEAR();
        // The block hands the register's answer out through the captured result, because what
        // EWGRDO returns is not used. If the block is not reached, result stays false and the
        // caller's EXPECT_TRUE fails. The -1 here must match the one given to EWGRDO.
        hr::EWGRADD(-1, {.action = rt::make_native_block([&](std::span<Value>) {
                             result = rt::functions().call(fn, {Value(type)}).logical();
                             return Value(result);
                         }),
                         .label = "Kody"});
        hr::EWGRDO(Value::integer(-1));
        return result;
    }
    std::string line(hr::CodeList list, int type, const hr::CodeRow& r) { return hr::code_row_line(list, type, r); }
};

TEST_F(CodeRegisters, RowsShowTheCodeDescriptionAndExtraByType) {
    // The _cp suffix gives single-byte code page text, so size() and substr() count screen
    // columns. In UTF-8 the letter ą alone would take two bytes and shift everything after it.
    const std::string d50 = "Rozwiązanie umowy bez wypowiedzenia z winy pracown"_cp;  // 50 characters
    // Each case pins the columns that differ by type. Type 2 moves the description to column 28,
    // cuts it to 20 characters and shows the code "w" as "W"; type 6 turns the extra T or N into
    // words; type 12 shows just the first five characters of the account, "50102" of "5010203040".
    const struct {
        int type;
        hr::CodeRow row;
        std::vector<std::pair<int, std::string>> at;  // column, text
    } cases[] = {
        {8, {.kod = "Z1", .opis = d50, .dodat = "100"}, {{7, "[X]"}, {13, "Z1"}, {21, d50}, {74, "100"}}},
        {2, {.kod = "w", .opis = d50, .active = false}, {{7, "[ ]"}, {13, "W "}, {28, d50.substr(0, 20) + " "}}},
        {11,
         {.kod = "KIER01", .opis = "Kierownik", .dodat = "112001"},
         {{13, "KIER01"}, {21, "Kierownik "}, {72, "112001"}}},
        {6, {.kod = "UT", .opis = "Umowa terminowa", .dodat = "T"}, {{13, "UT"}, {60, " OBOWIĄZUJE  "_cp}}},
        {6, {.kod = "UN", .opis = "Umowa stała"_cp, .dodat = "N"}, {{60, " NIE OBOWIĄZUJE  "_cp}}},
        {10, {.kod = "C", .opis = "Córka"_cp, .dodat = "11"}, {{13, "C "}, {28, "Córka"_cp}, {60, "11"}}},
        {13,
         {.kod = "SPAW", .opis = "Spawacz", .dodat = "7212020", .dodat2 = "721204"},
         {{53, "7212020"}, {65, "721204"}}},
        {12, {.kod = "D1", .opis = "Produkcja", .dodat = "5010203040"}, {{60, "50102 "}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        const std::string l = line(hr::CodeList::Own, k.type, k.row);
        // This must stop the test and not merely report, because substr() throws when its start
        // lies past the end of a shorter line. It also fixes the width at 79 for all the types
        // listed.
        ASSERT_EQ(l.size(), 79u);
        for (const auto& [col, text] : k.at) EXPECT_EQ(l.substr(static_cast<std::size_t>(col), text.size()), text);
    }
    // The insurance register: the insurer's code, the description cut to its width and the own code.
    hr::CodeRow pos{.kod = "KIER01", .opis = d50, .dodat = "112001"};
    // The same row seen from the insurer's side: dodat moves to the front at column 4 and kod to
    // the end at column 65, with the full 50 characters of description between them.
    std::string l = line(hr::CodeList::Insurer, 11, pos);
    EXPECT_EQ(l.substr(4, 6), "112001");
    EXPECT_EQ(l.substr(13, 50), d50);
    EXPECT_EQ(l.substr(65, 6), "KIER01");
    hr::CodeRow nfz{.opis = "Mazowiecki Oddział Wojewódzki NFZ"_cp, .dodat = "07R"};
    l = line(hr::CodeList::Insurer, 22, nfz);
    EXPECT_EQ(l.substr(8, 3), "07R");
    // Type 22 gives the description 23 characters. "Mazowiecki Oddział Woje" is exactly 23 long,
    // and the space after it proves that the rest was cut and not drawn on.
    EXPECT_EQ(l.substr(22, 24), "Mazowiecki Oddział Woje "_cp);
}

TEST_F(CodeRegisters, HeadersByType) {
    const struct {
        hr::CodeList list;
        int type;
        std::vector<std::pair<int, std::string>> at;  // column on row 4
        const char* title;
    } cases[] = {
        {hr::CodeList::Own, 2, {{5, "Aktywny Kod            Opis Kodu"}}, "KODY STANU CYWILNEGO"},
        {hr::CodeList::Own, 8, {{5, "Aktywny Kod     Opis Kodu"}, {72, "Kod ZUS"}}, "KODY PRZYCZYNY ZWOLNIENIA"},
        {hr::CodeList::Own, 12, {{60, "Konto Kosztów"_cp}}, "KODY DZIAŁÓW"},
        {hr::CodeList::Own, 13, {{53, "Kod ZUS"}, {65, "Kod GUS"}}, "KODY ZAWODÓW"},
        {hr::CodeList::Own, 6, {{60, " Data Umowy"}}, "KODY UMOWY O PRACĘ"},
        {hr::CodeList::Insurer, 21, {{8, "Kod ZUS       Opis Kodu"}}, "KODY TYTUŁÓW UBEZPIECZEŃ"},
        {hr::CodeList::Insurer, 11, {{4, "Kod ZUS  Opis Kodu"}, {65, "Kod TQ-Kelp"}}, "KODY STANOWISK"},
        {hr::CodeList::Insurer, 10, {{50, "Kod TQ-Kelp"}}, "KODY POKREWIEŃSTWA"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.title);
        // Cleared for each case, so that a heading left by the previous type cannot satisfy the
        // check for this one.
        c().clear();
        hr::draw_code_header(c(), k.list, k.type);
        // screen_text gives UTF-8; turned back into the code page, one byte is one column again
        // and the offsets in the table hold even after a Polish letter.
        const std::string heads = rt::utf8_to_cp852(c().screen_text(4));
        for (const auto& [col, text] : k.at) EXPECT_EQ(heads.substr(static_cast<std::size_t>(col), text.size()), text);
        // The title is searched for anywhere in row 3, so its column is not fixed here. It goes to
        // the code page and back first, to be compared in the form the console can hold.
        EXPECT_NE(c().screen_text(3).find(rt::cp852_to_utf8(rt::utf8_to_cp852(k.title))), std::string::npos)
            << c().screen_text(3);
    }
}

// One row goes through its whole life in three runs of the register, each relying on what the run
// before left in the table. The form asks for the check box, the code, the description and the
// extra code, in that order, and Enter moves on from each.
TEST_F(CodeRegisters, AddUpdateAndDeleteThroughTheEngine) {
    // Add a dismissal reason, then try its code again.
    keys({'D', key::Enter});
    type("Z");
    keys({key::Enter});
    type("Porzucenie pracy");
    keys({key::Enter});
    type("10");
    // The first Enter leaves the last field and saves the row; the form then comes up blank for
    // another one, and the second Enter passes its check box, so that the next "Z" is typed as a
    // code.
    keys({key::Enter, key::Enter});
    type("Z");
    keys({key::Enter, kSnap, key::Esc, key::Esc});
    EXPECT_TRUE(run("EWIKODY", " 8"));
    EXPECT_TRUE(shot_has(0, "Powtórzenie wartości pola!"))
        << (shots.empty() ? screen() : shots[0]) << (alerts.empty() ? "" : alerts[0]);
    auto r = rows_of(8);
    // The code was entered twice but one row exists, so the refusal kept the second from being
    // saved.
    ASSERT_EQ(r.size(), 1u);
    // Stored values are padded to the field width, 6 for the code and 10 for the extra, and the
    // description typed in small letters comes back in capitals.
    EXPECT_EQ(r[0].kod, "Z     ");
    EXPECT_EQ(rt::fmt::alltrim(r[0].opis), "PORZUCENIE PRACY");
    EXPECT_EQ(r[0].dodat, "10        ");
    EXPECT_TRUE(r[0].active);
    // Item 6 of the container holds the type in hand: the register was called with the text " 8"
    // and leaves the number 8 there. Other tests set this item themselves before calling the
    // search or the print.
    EXPECT_EQ(hr::CONTAINER(6).number(), 8);

    // Updating its own description keeps its code (no repeat with itself); Space on the check box makes it
    // inactive.
    shots.clear();
    // Space clears the check box, the first Enter leaves it and the second passes the code
    // unchanged, which brings the typing below into the description.
    keys({'A', key::Space, key::Enter, key::Enter});
    type("Porzucenie");
    keys({key::Enter, key::Enter, kSnap, key::Esc});
    EXPECT_TRUE(run("EWIKODY", " 8"));
    r = rows_of(8);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kod, "Z     ");
    // The old description was "PORZUCENIE PRACY". Typing over it letter by letter would have left
    // " PRACY" behind, so this also shows that the first character typed empties the field.
    EXPECT_EQ(rt::fmt::alltrim(r[0].opis), "PORZUCENIE");
    EXPECT_FALSE(r[0].active);
    // Stops here when no screen was taken, because the failure messages below read shots[0].
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(shot_has(0, "KODY PRZYCZYNY ZWOLNIENIA")) << shots[0];
    // The spacing follows the row layout of type 8: the box at column 7, the code at 13 and the
    // description at 21.
    EXPECT_TRUE(shot_has(0, "[ ]   Z       PORZUCENIE")) << shots[0];

    // Deleting with the engine's confirmation.
    keys({'K', key::Up, key::Enter, key::Esc});
    // The register opens on its single row, so K applies to it without any moving; Up then picks
    // the confirming answer before Enter takes it.
    EXPECT_TRUE(run("EWIKODY", " 8"));
    EXPECT_TRUE(rows_of(8).empty());
}

TEST_F(CodeRegisters, ListShowsOnlyTheTypeAndTheSecondLineOfAPosition) {
    // The same code is put under two types, so the list has to be limited by type and not by code.
    // Neither "Kierownik" nor "kierowniczy" contains the other, so each check can match just its
    // own row.
    put(11, "KIER  ", "Kierownik");
    put(12, "KIER  ", "Dział kierowniczy"_cp);
    keys({kSnap, key::AltF1 - 1});
    type("zmiany nocnej");
    // PgDn saves the second line, which ends up in opis2 of the same row, in capitals like the
    // description.
    keys({key::PgDn, kSnap, key::Esc});
    EXPECT_TRUE(run("EWIKODY", "11"));
    ASSERT_GE(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "Kierownik"));
    EXPECT_FALSE(shot_has(0, "kierowniczy"));
    auto r = rows_of(11);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(rt::fmt::alltrim(r[0].opis2), "ZMIANY NOCNEJ");
}

TEST_F(CodeRegisters, SearchValuesAreKeptPerType) {
    put(11, "KIER  ", "Kierownik");
    put(11, "MAG   ", "Magazynier");
    put(13, "SPAW  ", "Spawacz");
    hr::CodeSearch asked;
    int calls = 0;
    // Replaces the search form with one that notes the values it was offered and answers "MAGAZ"
    // each time. What changes between the calls is therefore just the kept values and the type.
    hr::set_code_search_dialog([&](rt::Console&, hr::CodeList, int, const hr::CodeSearch& kept) {
        ++calls;
        asked = kept;
        hr::CodeSearch s;
        s.description = "MAGAZ";
        s.ordering = 2;
        return std::optional<hr::CodeSearch>(s);
    });
    hr::KodyUse use(1);
    use.keep_position();
    // SZUKKODY is given neither a table nor a type: it works on the selected work area and takes
    // the type from item 6 of the container, so both have to be set before the call.
    use.select();
    hr::CONTAINER(6, Value::integer(11));
    EXPECT_TRUE(hr::SZUKKODY(c(), hr::CodeList::Own));
    EXPECT_EQ(rt::fmt::alltrim(hr::read_code_row(use.wa()).kod), "MAG");
    EXPECT_TRUE(hr::SZUKKODY(c(), hr::CodeList::Own));
    EXPECT_EQ(asked.description, "MAGAZ");  // kept for the same type
    hr::CONTAINER(6, Value::integer(13));
    // Queued before the call, because the notice waits for a key inside SZUKKODY. No row of type
    // 13 has a description beginning with "MAGAZ", so this search fails.
    in().push_keys({key::Enter});  // the notice that nothing was found
    EXPECT_FALSE(hr::SZUKKODY(c(), hr::CodeList::Own));
    EXPECT_EQ(asked.description, "");  // another type starts empty
    // Three searches and three questions: after finding nothing, the replaced dialog is not asked
    // a second time, unlike the built-in form, which comes up again.
    EXPECT_EQ(calls, 3);

    // By code: the prefix of the type's width, the type's rows only.
    hr::CodeSearch by_code;
    // "KI" is enough to find "KIER", while "SPAW" below is refused although such a row exists,
    // because it belongs to type 13 and the search is for type 11.
    by_code.code = "KI";
    EXPECT_TRUE(hr::find_code(hr::CodeList::Own, 11, by_code));
    EXPECT_EQ(rt::fmt::alltrim(hr::read_code_row(use.wa()).kod), "KIER");
    by_code.code = "SPAW";
    EXPECT_FALSE(hr::find_code(hr::CodeList::Own, 11, by_code));
}

TEST_F(CodeRegisters, InsuranceRegisterNeedsTheOwnCodeOfANewOccupation) {
    // The insurer's code and description typed, the own code left empty: refused.
    keys({'D'});
    // No Enter follows: the seven digits fill the code field and the entry goes on to the
    // description by itself. There is no check box to pass first, as there is in the code
    // register.
    type("7212020");
    type("Spawacz");
    keys({key::Enter, key::Enter, kSnap, key::Esc, key::Esc});
    EXPECT_TRUE(run("EWIZUS", "13"));
    EXPECT_TRUE(rows_of(13).empty());
    EXPECT_TRUE(shot_has(0, "Pole musi być wypełnione")) << (shots.empty() ? "" : shots[0]);

    // Given, it is saved with the insurer's code.
    shots.clear();
    keys({'D'});
    type("7212020");
    type("Spawacz");
    keys({key::Enter});
    type("SPAW");
    // Enter saves the row, the first Esc leaves the blank form that follows, and the snapshot is
    // then taken of the list; the last Esc leaves the register.
    keys({key::Enter, key::Esc, kSnap, key::Esc});
    EXPECT_TRUE(run("EWIZUS", "13"));
    auto r = rows_of(13);
    ASSERT_EQ(r.size(), 1u);
    // Both registers share the same rows: the insurer's code is kept in dodat and the own code in
    // kod, whichever register the row was entered in.
    EXPECT_EQ(r[0].dodat, "7212020   ");
    EXPECT_EQ(r[0].kod, "SPAW  ");
    EXPECT_TRUE(shot_has(0, "Kod TQ-Kelp")) << (shots.empty() ? "" : shots[0]);
}

TEST_F(CodeRegisters, InsuranceTitlesFilledFromTheRegister) {
    // The key two below CtrlF1 asks whether to fill the register and T agrees. It is pressed again
    // over the filled register, with Enter answering what comes up, so a second set of rows would
    // show in the count below.
    keys({key::CtrlF1 - 2, kSnap, 'T', kSnap, key::CtrlF1 - 2, key::Enter, key::Esc});
    EXPECT_TRUE(run("EWIZUS", "21"));
    EXPECT_EQ(rows_of(21).size(), 93u);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "Czy uzupełnić kody Tytułów Ubezpieczeń")) << shots[0];
    EXPECT_TRUE(shot_has(1, "KODY TYTUŁÓW UBEZPIECZEŃ")) << shots[1];
    // The code stands at column 8 and the description at 22, so ten spaces follow the four digits.
    EXPECT_TRUE(shot_has(1, "0110          UMOWA O PRACĘ")) << shots[1];
}

// "F-spec": the register group's special-function menu (it did nothing).
TEST_F(CodeRegisters, SpecialFunctionsOfferTheGroupsMenu) {
    for (const hr::CodeList list : {hr::CodeList::Own, hr::CodeList::Insurer}) {
        SCOPED_TRACE(list == hr::CodeList::Own ? "EWIKODY" : "EWIZUS");
        shots.clear();
        // The first Esc closes the menu and the second leaves the register. The shots are emptied
        // for each register, so shot 0 belongs to the one being run.
        keys({'F', kSnap, key::Esc, key::Esc});
        EXPECT_TRUE(run(list == hr::CodeList::Own ? "EWIKODY" : "EWIZUS", "11"));
        EXPECT_TRUE(shot_has(0, "Wybierz akcję do wykonania")) << (shots.empty() ? screen() : shots[0]);
    }
}

// "Wydrukuj" and a destination: the print dispatcher runs the register's own list print.
TEST_F(CodeRegisters, PrintGoesThroughTheDispatcher) {
    put(11, "KIER  ", "Kierowca");
    std::vector<hr::ListPrintJob> got;
    hr::set_list_print([&](const hr::ListPrintJob& j) {
        got.push_back(j);
        // The receiver stands in for the list print and answers with the number of lines it was
        // handed.
        return static_cast<int>(j.lines.size());
    });
    for (const hr::CodeList list : {hr::CodeList::Own, hr::CodeList::Insurer}) {
        SCOPED_TRACE(list == hr::CodeList::Own ? "EWIKODY" : "EWIZUS");
        alerts.clear();
        got.clear();
        keys({'W', key::Enter, key::Esc, key::Esc});  // "Ekran", then the menu and the register left
        EXPECT_TRUE(run(list == hr::CodeList::Own ? "EWIKODY" : "EWIZUS", "11"));
        // The message is built only when the check fails, and then there is at least one alert for
        // front() to return.
        EXPECT_TRUE(alerts.empty()) << alerts.front();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].code, list == hr::CodeList::Own ? "KODY" : "KODYZUS");
    }
    // The receiver holds got by reference, so it has to be taken out before got goes out of scope.
    hr::reset_list_print();
}

TEST_F(CodeRegisters, PrintRowsAsTheListPrintReceivesThem) {
    put(6, "UT    ", "Umowa terminowa", "T");
    // Entered after UT but expected first on the print: the rows come out in code order, not in
    // the order of entry. It is also the one inactive row, to give the "N" in the Aktywny column.
    put(6, "UN    ", "Umowa stała"_cp, "N", false);
    put(12, "D1    ", "Produkcja", "5010203040");
    put(11, "KIER  ", "Kierownik działu produkcji i planowania zadań"_cp, "112001");
    put(13, "SPAW  ", "Spawacz", "7212020", true, "721204");
    put(10, "C     ", "Córka"_cp, "11");
    put(3, "ST    ", "Średnie zawodowe techniczne"_cp, "X");
    // An insurance title has no own code; its number is in the extra field, and the insurer's
    // print takes it from there.
    put(21, "", "PRACOWNIK MŁODOCIANY"_cp, "0120");
    std::vector<hr::ListPrintJob> got;
    hr::set_list_print([&](const hr::ListPrintJob& j) {
        got.push_back(j);
        return static_cast<int>(j.lines.size());
    });
    using Rows = std::vector<std::vector<std::string>>;
    using Columns = std::vector<std::pair<std::string, int>>;  // heading, width (negative: right-aligned)
    // Cells arrive without their padding, "KIER  " as "KIER". The account of type 12 is printed
    // whole, "5010203040", though the screen row cuts it to five characters, and the "X" stored
    // with type 3 is not printed at all.
    const struct {
        hr::CodeList list;
        int type;
        const char* title;
        Columns columns;
        Rows rows;
    } cases[] = {
        {hr::CodeList::Own,
         6,
         "Kody umowy o pracę",
         {{"LP", -4}, {"Aktywny", 1}, {"Kod ", 8}, {"Opis kodu", 25}, {"Data umowy ", 25}},
         {{"1", "N", "UN", "Umowa stała"_cp, "Nie obowiązuje"_cp},
          {"2", "T", "UT", "Umowa terminowa", "Obowiązuje"_cp}}},
        {hr::CodeList::Own,
         12,
         "Kody działów",
         {{"LP", -4}, {"Aktywny", 1}, {"Kod ", 8}, {"Opis kodu", 25}, {"Konto kosztów"_cp, 25}},
         {{"1", "T", "D1", "Produkcja", "5010203040"}}},
        {hr::CodeList::Own,
         11,
         "Kody stanowisk",
         {{"LP", -4}, {"Aktywny", 1}, {"Kod ", 8}, {"Opis kodu", 50}, {"Kod ZUS", 11}},
         {{"1", "T", "KIER", "Kierownik działu produkcji i planowania zadań"_cp, "112001"}}},
        {hr::CodeList::Own,
         13,
         "Kody zawodów",
         {{"LP", -4}, {"Aktywny", 1}, {"Kod ", 15}, {"Opis kodu", 32}, {"Kod ZUS", 11}, {"Kod GUS", 6}},
         {{"1", "T", "SPAW", "Spawacz", "7212020", "721204"}}},
        {hr::CodeList::Own,
         10,
         "Kody rodziny",
         {{"LP", -4}, {"Aktywny", 1}, {"Kod ", 15}, {"Opis kodu", 32}, {"Kod ZUS", 15}},
         {{"1", "T", "C", "Córka"_cp, "11"}}},
        // Any other type: the description cut to 20, an untitled empty last column.
        {hr::CodeList::Own,
         3,
         "Kody wykształcenia",
         {{"LP", -4}, {"Aktywny", 1}, {"Kod ", 15}, {"Opis kodu", 32}, {"", 15}},
         {{"1", "T", "ST", "Średnie zawodowe tec"_cp, ""}}},
        {hr::CodeList::Insurer,
         21,
         "Kody ZUS tytułów ubezpieczeń",
         {{"LP", -4}, {"Kod ZUS ", 10}, {"Opis kodu", 50}},
         {{"1", "0120", "PRACOWNIK MŁODOCIANY"_cp}}},
        {hr::CodeList::Insurer,
         13,
         "Kody ZUS zawodów",
         {{"LP", -4}, {"Kod ZUS ", 10}, {"Opis kodu", 20}, {"Kod TQ-Kelp", 41}},
         {{"1", "7212020", "Spawacz", "SPAW"}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.title);
        got.clear();
        // The print functions take the type from the container; their one argument is the preview
        // flag, checked further down.
        hr::CONTAINER(6, Value::integer(k.type));
        const char* fn = k.list == hr::CodeList::Own ? "PRINTKODY" : "PRINTKODYZUS";
        EXPECT_EQ(rt::functions().call(fn, {Value(true)}).number(), static_cast<double>(k.rows.size()));
        ASSERT_EQ(got.size(), 1u);
        const hr::ListPrintJob& j = got[0];
        EXPECT_EQ(j.code, k.list == hr::CodeList::Own ? "KODY" : "KODYZUS");
        EXPECT_TRUE(j.preview);
        EXPECT_EQ(j.titles, std::vector<std::string>{rt::utf8_to_cp852(k.title)});
        Columns columns;
        // Reduced to heading and width pairs, so that one comparison covers the number of columns,
        // their order and their alignment.
        for (const auto& col : j.columns) columns.emplace_back(col.heading, col.width);
        EXPECT_EQ(columns, k.columns);
        Rows rows;
        for (const auto& l : j.lines) {
            // None of these prints puts further lines under a row.
            EXPECT_TRUE(l.below.empty());
            rows.push_back(l.cells);
        }
        EXPECT_EQ(rows, k.rows);
    }
    // Without a list print the print says it is not there yet.
    hr::reset_list_print();
    // Emptied so that a call still reaching the removed receiver would be noticed.
    got.clear();
    alerts.clear();
    EXPECT_EQ(hr::print_codes(hr::CodeList::Own, false), 0);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(alerts, std::vector<std::string>{"Ta funkcja nie jest jeszcze dostępna"_cp});
}

}  // namespace

namespace {

// The search form as the register shows it, typed on the headless console: the code or the description typed
// or taken from their look-up lists (which start on the current row), the form confirmed (PgDn) or left with Esc;
// several matches offered in a list in the ordering chosen, nothing found giving the form again.
class CodeSearchForm : public CodeRegisters {};

// Runs SZUKKODY with its built-in form. Each case plays a key script from a known starting row and
// checks the answer, the row left current and, where given, the first screen snapped.
TEST_F(CodeSearchForm, LandsOnTheRowFoundOrKeepsItOnEsc) {
    put(11, "KIER  ", "Kierownik");
    put(11, "MAG   ", "Magazynier");
    // Its record number is kept because this is the starting row for type 11. In code order MAG
    // comes just before it, so a single Up in a look-up list starting here lands on MAG.
    const std::uint32_t spr = put(11, "SPR   ", "Sprzedawca");
    // Code order MAG, ZMAG, ZNOC; description order MAG, ZNOC, ZMAG.
    put(11, "ZMAG  ", "Magazynier zmianowy");
    put(11, "ZNOC  ", "Magazynier nocny");
    put(13, "SPAW  ", "Spawacz", "7212020");
    put(13, "TOK   ", "Tokarz", "7223010");
    put(13, "MURA  ", "Murarz", "7112010");
    const int snap = kSnap;
    // "magaz" matches MAG, ZMAG and ZNOC, so the second row of the list tells the orderings apart:
    // ZMAG by code, ZNOC by description. Taking "Magazynier" from the look-up list matches the
    // same three, which is why that case needs one more Enter to take MAG from the list of
    // matches.
    const struct {
        const char* what;
        hr::CodeList list;
        int type;
        std::vector<int> keys;  // -n: the text n of `texts`
        std::vector<std::string> texts;
        std::string row;  // the code expected current ("" the starting row)
        bool found;
        std::string shown;  // on the snapped screen
    } cases[] = {
        {"code typed", hr::CodeList::Own, 11, {-1, snap, key::PgDn}, {"MAG"}, "MAG", true, "Uporządkowanie [Kod ]v"},
        {"description typed", hr::CodeList::Own, 11, {key::Down, -1, key::PgDn}, {"sprz"}, "SPR", true, ""},
        {"code from its list",
         hr::CodeList::Own,
         11,
         {key::Tab, snap, key::Up, key::Enter, key::PgDn},
         {},
         "MAG",
         true,
         "KOD    OPIS KODU"},
        {"description from its list",
         hr::CodeList::Own,
         11,
         {key::Down, key::Tab, snap, key::Up, key::Enter, key::PgDn, key::Enter},
         {},
         "MAG",
         true,
         "Magazynier" + std::string(41, ' ') + "MAG"},
        {"list chosen, then Esc", hr::CodeList::Own, 11, {key::Tab, key::Up, key::Enter, key::Esc}, {}, "", false, ""},
        {"nothing matches: the notice, the form again, Esc",
         hr::CodeList::Own,
         11,
         {-1, key::PgDn, key::Enter, snap, key::Esc},
         {"XYZ"},
         "",
         false,
         "Podaj parametry wyszukiwania."},
        {"several matches in the code order: the list, its second row",
         hr::CodeList::Own,
         11,
         {key::Down, -1, key::PgDn, snap, key::Down, key::Enter},
         {"magaz"},
         "ZMAG",
         true,
         "ZNOC   Magazynier nocny"},  // every match on the list
        {"several matches in the description order",
         hr::CodeList::Own,
         11,
         {key::Down, -1, key::Down, key::Space, key::Down, key::Enter, key::PgDn, key::Down, key::Enter},
         {"MAGAZ"},
         "ZNOC",
         true,
         ""},
        {"a wildcard in the code", hr::CodeList::Own, 11, {-1, key::PgDn}, {"Z*C"}, "ZNOC", true, ""},
        {"Esc in the list: the form again, then Esc",
         hr::CodeList::Own,
         11,
         {key::Down, -1, key::PgDn, key::Esc, snap, key::Esc},
         {"MAGAZ"},
         "",
         false,
         "Podaj parametry wyszukiwania."},
        {"insurer's code typed", hr::CodeList::Insurer, 13, {-1, key::PgDn}, {"7223"}, "TOK", true, ""},
        {"by description over the insurer's list",
         hr::CodeList::Insurer,
         13,
         {key::Down, -1, key::PgDn},
         {"MUR"},
         "MURA",
         true,
         ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Search values are kept per type and several cases share type 11, so without this the
        // form would open with the text of an earlier case.
        hr::reset_code_registers();
        shots.clear();
        hr::KodyUse use(k.list == hr::CodeList::Own ? 1 : 2);
        use.keep_position();
        use.select();
        hr::CONTAINER(6, Value::integer(k.type));
        const std::uint32_t start = k.type == 11 ? spr : rows_of(13).front().recno;
        // Places the table on a known row, where the look-up lists start and where the search has
        // to leave it when nothing is chosen.
        use.wa().go_to(start);
        for (int code : k.keys) {
            // A negative entry picks a text, -1 giving texts[0] and -2 texts[1]; kSnap is excluded
            // so that it is queued as a key. Any other key whose code is below zero cannot be used
            // in this table, as it would be taken for a text.
            if (code < 0 && code != kSnap)
                type(k.texts[static_cast<std::size_t>(-code - 1)]);
            else
                in().push_key(code);
            in().push_pause(1);
        }
        const bool found = hr::SZUKKODY(c(), k.list);
        EXPECT_EQ(found, k.found);
        const hr::CodeRow now = hr::read_code_row(use.wa());
        // An empty expected code means the row must not have moved. The record number is compared,
        // which tells more than the code, as it names the very row.
        if (k.row.empty())
            EXPECT_EQ(now.recno, start);
        else
            EXPECT_EQ(rt::fmt::alltrim(now.kod), k.row);
        if (!k.shown.empty()) {
            EXPECT_TRUE(shot_has(0, k.shown)) << (shots.empty() ? "" : shots[0]);
        }
    }
}

}  // namespace
