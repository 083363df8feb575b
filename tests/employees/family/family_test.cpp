// The family register: the labels of the coded fields, the values of a new and a stored member, the form on the
// headless console (the older family-allowance code, the birth date rewriting the PESEL, the PESEL notices), the
// write and the print.
#include <gtest/gtest.h>

#include "../card/card_form_fixture.hpp"
#include "employees/family/family.hpp"
#include "employees/list_print.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using rt::Value;

// The width of an unknown value's question marks follows its list: 4 for the allowance, 3 for
// yes/no, 12 for rehabilitation, 6 for away. The flag adds blanks on screen, so "Nie" becomes
// twelve cells wide there and stays three characters in print. Unknown values keep the full width
// in both.
TEST(FamilyLabels, PaddedToTheirListWithQuestionMarksForAnUnknownValue) {
    const struct {
        const char* what;
        std::string got, want;
    } cases[] = {
        {"allowance T", hr::PODAJZASRODZ("T"), "Gr.1"},
        {"allowance N", hr::PODAJZASRODZ("N"), " Nie"},
        {"allowance 1", hr::PODAJZASRODZ("1"), "Gr.1"},
        {"allowance 3", hr::PODAJZASRODZ("3"), "Gr.3"},
        {"allowance 4", hr::PODAJZASRODZ("4"), "????"},
        {"allowance blank", hr::PODAJZASRODZ(" "), "????"},
        {"yes", hr::yes_no_label("T"), "Tak"},
        {"no", hr::yes_no_label("N"), "Nie"},
        {"yes/no X", hr::yes_no_label("X"), "???"},
        {"rehabilitation N on screen", hr::rehabilitation_label("N", true), "     Nie    "},
        {"rehabilitation 1 on screen", hr::rehabilitation_label("1", true), "St.npspr.1  "},
        {"rehabilitation 2 printed", hr::rehabilitation_label("2", false), "St.npspr.2-3"},
        {"rehabilitation N printed", hr::rehabilitation_label("N", false), "Nie"},
        {"rehabilitation 3", hr::rehabilitation_label("3", true), "????????????"},
        {"away T on screen", hr::away_label("T", true), "  Tak "},
        {"away D on screen", hr::away_label("D", true), "Dojazd"},
        {"away N printed", hr::away_label("N", false), "Nie"},
        {"away Z", hr::away_label("Z", false), "??????"},
    };
    for (const auto& k : cases) EXPECT_EQ(k.got, k.want) << k.what;
}

class Family : public CardFormFixture {
protected:
    // The console is installed from the constructor, before SetUp opens tables and any form is
    // drawn.
    Family() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(hr::kFamilyTableId, std::nullopt, "AE"));
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AE"));  // KODY
        // The members below carry the kinship code C, so the code table needs a matching row.
        add("KODY", {{"TYPKO", Value::integer(10)}, {"KOD", Value("C")}, {"OPIS", Value("CORKA")}});
        employee("5", " ", "KOWALSKI", "JAN", {{"D_UR", Value(D(1970, 1, 1))}});
        go_employee("5");
    }
    // A family member of employee 5; its record stays current.
    static void member(const cardtest::Row& more) {
        cardtest::Row r{{"NREWID", Value("     5")},     {"NAZWR", Value("KOWALSKA")},     {"IMIER", Value("EWA")},
                        {"D_URR", Value(D(1985, 3, 7))}, {"ZASRODZ", Value("N")},          {"ZASPIEL", Value("N")},
                        {"DODREH", Value("N")},          {"DODWYP", Value("N")},           {"DODDOJ", Value("N")},
                        {"ULGAPROR", Value("N")},        {"RPESEL", Value("85030712349")}, {"POKREW", Value("C")}};
        // A field given by the caller replaces its default: the default is erased first and the
        // given one appended, so it is not in the row twice. With ZASRODZ "T", for example, the
        // default "N" goes and the other eleven stay.
        for (const auto& m : more) std::erase_if(r, [&](const auto& x) { return std::string(x.first) == m.first; });
        r.insert(r.end(), more.begin(), more.end());
        add("RODZINA", r);
    }
    void dump() {
        for (int r = 0; r < c().screen_rows(); ++r) std::fprintf(stderr, "%s\n", c().screen_text(r).c_str());
        for (auto& a : alerts) std::fprintf(stderr, "ALERT %s\n", rt::cp852_to_utf8(a).c_str());
    }
    // The text comes in CP852 while the screen is read as UTF-8, hence the conversion. Rows are
    // searched one at a time, so a text running over two rows is not found.
    bool on_screen(const std::string& cp852) {
        for (int r = 0; r < c().screen_rows(); ++r)
            if (c().screen_text(r).find(rt::cp852_to_utf8(cp852)) != std::string::npos) return true;
        return false;
    }
    static const hr::RowCallbacks<hr::FamilyMember>& family() { return hr::family_callbacks(); }
    // If the form throws, the screen and the alerts at that moment go to stderr before the
    // exception is passed on. The test still fails, but with the state that led to it.
    void form(char mode, hr::FamilyMember& m) {
        try {
            family().form(12, mode, m);
        } catch (...) {
            dump();
            throw;
        }
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    // Declaration order matters: the constructor hands hc_'s console to install_console_, so hc_
    // has to be built first. It is then also destroyed last, after the installation is undone.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(Family, ANewMemberTakesTheEmployeesSurnameAndNoFlags) {
    // Mode D starts a new member, A reads the current record. The texts come padded to their field
    // widths, 31, 15, 11 and 13, and the surname is taken from the employee selected in SetUp.
    const hr::FamilyMember m = family().fill('D');
    EXPECT_EQ(m.surname, rt::fmt::padr("KOWALSKI", 31));
    EXPECT_EQ(m.first_name, std::string(15, ' '));
    EXPECT_TRUE(m.birth.empty());
    EXPECT_EQ(m.kinship, " ");
    EXPECT_EQ(m.pesel, std::string(11, ' '));
    EXPECT_EQ(m.nip, std::string(13, ' '));
    for (const std::string& flag : {m.allowance, m.care, m.rehabilitation, m.school_start, m.away, m.relief})
        EXPECT_EQ(flag, "N");
}

// Callbacks and expressions by name read the member from these slots of the value array.
TEST_F(Family, TheMembersFieldsSitInSlotsFifteenToTwentySix) {
    const hr::FamilyMember m{.surname = "NOWAK",
                             .first_name = "ADA",
                             .birth = D(2001, 5, 6),
                             .kinship = "C",
                             .allowance = "2",
                             .care = "T",
                             .rehabilitation = "1",
                             .school_start = "T",
                             .away = "D",
                             .pesel = "01250612345",
                             .nip = "1234567890",
                             .relief = "T"};
    // Slots count from 1 and the C++ array from 0, so slot 15 is a[14]. The birth date in slot 17
    // is missing from the table of texts and is checked as a[16]. The slots outside 15 to 26 stay
    // nil.
    const Value v = hr::row_values(m);
    const auto& a = v.array_items();
    ASSERT_EQ(a.size(), 30u);
    const struct {
        std::size_t slot;
        const char* text;
    } texts[] = {{15, "NOWAK"}, {16, "ADA"}, {18, "C"},           {19, "2"},          {20, "T"}, {21, "1"},
                 {22, "T"},     {23, "D"},   {24, "01250612345"}, {25, "1234567890"}, {26, "T"}};
    for (const auto& k : texts) EXPECT_EQ(a[k.slot - 1].text(), k.text) << k.slot;
    EXPECT_EQ(a[16].date(), D(2001, 5, 6));
    for (std::size_t n : {1u, 14u, 27u, 30u}) EXPECT_TRUE(a[n - 1].is_nil()) << n;
    // Read back, the texts take the field widths.
    const hr::FamilyMember back = hr::row_of<hr::FamilyMember>(v);
    // A ten-digit number comes back with three blanks to fill its thirteen characters, so a value
    // that went through the array no longer equals the short text it started from.
    EXPECT_EQ(back.surname, rt::fmt::padr("NOWAK", 31));
    EXPECT_EQ(back.nip, "1234567890   ");
    EXPECT_EQ(back.birth, D(2001, 5, 6));
}

TEST_F(Family, TheOlderAllowanceCodeShowsAsGroupOneAndIsSavedAsOne) {
    member({{"ZASRODZ", Value("T")}});
    hr::FamilyMember edited = family().fill('A');
    EXPECT_EQ(edited.allowance, "1");
    bool shown = false;
    // The form does not return until it is finished, so a handler on F12 looks at the screen from
    // inside it. The handler has to be set before the form runs.
    c().set_key(key::F12, [&](const rt::KeyCallContext&) { shown = on_screen("[Gr.1]"); });
    in().push_keys({key::F12, key::PgDn});
    form('A', edited);
    EXPECT_TRUE(shown);
    EXPECT_NE(c().last_key(), key::Esc);
    auto& r = area("RODZINA");
    // fill turns the stored "T" into "1" only in the edited member. The table changes with write,
    // which needs the record locked by the caller; commit and unlock are the caller's part too.
    ASSERT_TRUE(r.lock_record(0));
    family().write('A', edited);
    r.commit();
    r.unlock_all();
    EXPECT_EQ(r.get("ZASRODZ").text(), "1");
    EXPECT_EQ(r.get("NREWID").text(), "     5");
    EXPECT_EQ(rt::fmt::trim_blanks(r.get("IMIER").text()), "EWA");
}

TEST_F(Family, TheBirthDateRewritesTheDateCodeOfThePesel) {
    // For births from 2000 on, the PESEL month is raised by 20, so 2005-03-07 becomes 052307,
    // while 1995-03-07 becomes 950307. The last five digits, 12349, are kept, which is why the
    // check digit stops fitting.
    const struct {
        const char* typed;
        const char* pesel;
    } cases[] = {{"20050307", "05230712349"}, {"19950307", "95030712349"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        alerts.clear();
        member({});
        hr::FamilyMember edited = family().fill('A');
        in().push_keys({key::Down, key::Down});
        in().push_text(k.typed);
        in().push_keys({key::PgDn});
        form('A', edited);
        const hr::FamilyMember& m = edited;
        EXPECT_EQ(m.pesel, k.pesel);
        // 85030712349 fits its check digit; the rewritten numbers do not.
        EXPECT_TRUE(alerted("Nieprawidłowa cyfra kontrolna numeru PESEL"_cp));
    }
}

TEST_F(Family, PeselNoticesAreShownAndTheNumberStaysAsTyped) {
    const struct {
        const char* typed;  // empty: the field emptied
        const char* notice;
    } cases[] = {
        {"1234", "Pole powinno być wypełnione całkowicie!"},
        {"", "Pole powinno być wypełnione całkowicie!"},
        {"90010112340", "PESEL niezgodny z datą urodzenia członka rodziny"},
        {"85030712348", "Nieprawidłowa cyfra kontrolna numeru PESEL"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        alerts.clear();
        member({});
        hr::FamilyMember edited = family().fill('A');
        // Four Downs reach the PESEL. Home and Ctrl+Y empty it first, because typing into a filled
        // number would otherwise begin behind its date part.
        in().push_keys({key::Down, key::Down, key::Down, key::Down, key::Home, key::CtrlY});
        in().push_text(k.typed);
        in().push_keys({key::Enter, key::PgDn});
        form('A', edited);
        // The notices only inform: PgDn still closes the form and the number is returned as typed.
        // An emptied field comes back as eleven blanks.
        EXPECT_NE(c().last_key(), key::Esc);
        EXPECT_TRUE(alerted(rt::utf8_to_cp852(k.notice)));
        EXPECT_EQ(edited.pesel, rt::fmt::padr(k.typed, 11));
    }
}

TEST_F(Family, TypingInAFilledPeselStartsAfterItsDatePartOrTakesTheWholeNumber) {
    // Five digits typed into 85030712349 keep 850307 and replace the rest, giving 85030799999.
    // Eleven digits do not fit behind the date part and replace the number from its start.
    const struct {
        const char *typed, *pesel;
    } cases[] = {
        {"99999", "85030799999"},        // the last five after the date part
        {"85030712349", "85030712349"},  // the whole number from its first digit
        {"90010112340", "90010112340"},  // the whole number, another date
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        member({});
        hr::FamilyMember edited = family().fill('A');
        in().push_keys({key::Down, key::Down, key::Down, key::Down});
        in().push_text(k.typed);
        in().push_keys({key::PgDn});
        form('A', edited);
        EXPECT_EQ(edited.pesel, k.pesel);
    }
}

TEST_F(Family, AValidPeselMatchingTheBirthDateGivesNoNotice) {
    member({});
    hr::FamilyMember edited = family().fill('A');
    // Enter on the PESEL runs its check. The default number agrees with 1985-03-07 and its check
    // digit: the weighted sum of the first ten digits is 111, and 10 - 1 = 9.
    in().push_keys({key::Down, key::Down, key::Down, key::Down, key::Enter, key::PgDn});
    form('A', edited);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Family, TheSurnameAndFirstNameMustBeFilled) {
    hr::FamilyMember edited = family().fill('D');
    // PgDn is refused while the first name is blank, so the form stays open and Esc is needed to
    // leave it.
    in().push_keys({key::PgDn, key::Esc});
    form('D', edited);
    EXPECT_TRUE(alerted("Pole musi być wypełnione!"_cp));
    EXPECT_EQ(c().last_key(), key::Esc);
}

TEST_F(Family, ThePrintListsTheEmployeesMembersWithUnpaddedLabels) {
    member({{"DODREH", Value("2")}, {"DODDOJ", Value("D")}, {"ZASPIEL", Value("T")}});
    member({{"IMIER", Value("ADAM")}});
    add("RODZINA", {{"NREWID", Value("     6")}, {"NAZWR", Value("INNY")}});
    std::vector<hr::ListPrintJob> jobs;
    // The job is kept instead of printed, and its number of lines is returned as the result that
    // PRINTRODZ passes on.
    hr::set_list_print([&](const hr::ListPrintJob& j) {
        jobs.push_back(j);
        return static_cast<int>(j.lines.size());
    });
    auto& r = area("RODZINA");
    // The current record belongs to employee 6 at this point. The print still has to list the two
    // members of employee 5 and then return to this record.
    const std::uint32_t at = r.recno();
    EXPECT_EQ(hr::PRINTRODZ(false), 2);
    EXPECT_EQ(r.recno(), at);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].titles[0], "Osoby związane z pracownikiem      5"_cp);
    const auto& first = jobs[0].lines[0].cells;
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[3], "1985.03.07");
    EXPECT_EQ(first[8], "Tak");
    EXPECT_EQ(first[9], "St.npspr.2-3");
    EXPECT_EQ(first[11], "Dojazd");
    EXPECT_EQ(jobs[0].lines[1].cells[9], "Nie");
}

}  // namespace
