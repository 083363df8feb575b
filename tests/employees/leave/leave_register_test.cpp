// The leave register of one employee: its rows and header, adding and changing rows through the engine with the
// code notices, the rights and the one-row-per-date rule, the additional-leave counters of written and deleted
// rows, and the yearly statement's choice with the print hooks put back.
#include <gtest/gtest.h>

#include "catalog/holder.hpp"
#include "employees/absences/leave_register.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_prints.hpp"
#include "employees/list_print.hpp"
#include "employees/today.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/menus/menus.hpp"
#include "startup/stores/stores.hpp"
#include "startup/trace.hpp"
#include "startup/users/user.hpp"
#include "support/rows.hpp"
#include "worktime/calendar_fixture.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

// The three rows cover days and hours settlement, both states of the hand mark, an empty
// description and one that is too long: of 40 letters, 36 fit.
TEST(LeaveRegisterRows, LinesAsTheListShowsThem) {
    struct Case {
        hr::LeaveRegisterRow row;
        std::string line;
    } cases[] = {
        {{D(2024, 1, 1), "UN ", 26, 208, "Urlop należny"_cp, false, false},
         " UN  2024.01.01   26  208.00  dni    [ ] Urlop należny                       "_cp},
        {{D(2023, 12, 31), "BZ ", 0, 12.5, "", true, true},
         " BZ  2023.12.31    0   12.50  godz   [X]                                     "},
        {{D(2024, 5, 6), "KRW", 1, 8, std::string(40, 'x'), true, true},
         " KRW 2024.05.06    1    8.00  godz   [X] " + std::string(36, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(hr::leave_register_line(c.row), c.line);
    // Every column of a row under its head: the settlement one blank in, the numbers right-aligned.
    const std::string head = hr::leave_register_heading(), line = hr::leave_register_line(cases[0].row);
    EXPECT_EQ(head.size(), 78u);
    // The shift is where under the head a character must stand. For the two number columns it is
    // the last letter: "Rbg" begins at position 25 and the last digit of 208.00 is at 27.
    for (auto [h, shift] :
         {std::pair{"Kod", 0}, {"Data od", 0}, {"Sp.rozl", 1}, {"ZmR", 0}, {"Opis", 0}, {"Dni", 2}, {"Rbg", 2}}) {
        const std::size_t col = head.find(h);
        ASSERT_NE(col, std::string::npos) << h;
        EXPECT_NE(line[col + static_cast<std::size_t>(shift)], ' ') << h;
        // A right-aligned number may begin to the left of its head, as 208.00 does, so the blank
        // before the column is required of the other columns only.
        if (shift != 2) {
            EXPECT_EQ(line[col - 1], ' ') << h;
        }
    }
}

// The register's form works on an array of values, so a row is turned into one and read back. The
// code goes in as "krw" and has to come out in upper case; the description may come back padded
// and is trimmed before the comparison.
TEST(LeaveRegisterRows, ValueArrayRoundTrip) {
    const hr::LeaveRegisterRow row{D(2024, 3, 4), "krw", 2, 16, "Krew", true, false};
    const Value v = hr::leave_register_values(&row);
    ASSERT_EQ(v.array_items().size(), 30u);
    const hr::LeaveRegisterRow back = hr::leave_register_row_of(v);
    EXPECT_EQ(back.date, row.date);
    EXPECT_EQ(back.code, "KRW");  // stored upper case, left-aligned
    EXPECT_EQ(back.days, 2);
    EXPECT_EQ(back.hours, 16);
    EXPECT_EQ(rt::fmt::trim_blanks(back.description), "Krew");
    EXPECT_TRUE(back.in_hours);
    EXPECT_FALSE(back.manual);
    // A new row: no date, a blank code, nothing counted, settled in days, entered by hand.
    const hr::LeaveRegisterRow blank = hr::leave_register_row_of(hr::leave_register_values(nullptr));
    EXPECT_TRUE(blank.date.empty());
    EXPECT_EQ(blank.code, "   ");
    EXPECT_EQ(blank.days, 0);
    EXPECT_FALSE(blank.in_hours);
    EXPECT_TRUE(blank.manual);
    // Slot 15 holds the code as typed in the form. The remaining slots are left empty, and the
    // array is shorter than the 30 values of a full row; reading must cope with both. A leading
    // blank is dropped and the code filled up to three characters.
    rt::Array typed(16);
    typed[15] = Value(" un");
    EXPECT_EQ(hr::leave_register_row_of(Value::array(std::move(typed))).code, "UN ");
}

// Runs the register on a console without a screen. A test queues all its keys first, then calls
// run(), which works through them until the register is left; a special key stores the screen in
// shots on the way. The checks on screens, rows and counters follow after the run.
class LeaveRegister : public CalendarFixture {
protected:
    static constexpr int kSnap = -41;  // F12

    // The handler only stores a copy of the screen, so the key can be put anywhere between the
    // others, inside a form or over a notice.
    LeaveRegister() : install_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    // The handler points to this object and to shots, which is destroyed before the console, so it
    // is taken off first.
    ~LeaveRegister() override { c().set_key(kSnap, {}); }

    void SetUp() override {
        CalendarFixture::SetUp();
        for (int id : {hr::kUrlopId, hr::kPracowId}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE"));
            ASSERT_TRUE(hr::KELPOPEN(id));
        }
        // The rest of the employee group's tables (the employee header reads the codes and the history).
        for (int id : {156, 158, 155, 157, 52, 226, 164, 171, 165, 167, 236, 151, 237, 304, 225})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE")) << id;
        // Eight hours a day for the employees added below, whose KALEN is "1". This is where 3
        // days become 24 hours.
        group("1", 8);
        // A fixed day within the open year, so that no result depends on the clock.
        hr::set_today_source([] { return D(2024, 6, 3); });
        // The settings are read, one entry is changed and the whole list is written back, so the
        // other entries keep their values.
        hr::Items up = hr::INICKADUP();
        up[3] = Value::integer(2024);  // the open HR year
        ASSERT_TRUE(hr::ZAPKADRYUP(up));
        rt::memvars().declare_public("PRNPRZER") = Value::integer(0);
        rt::memvars().declare_public("PRNTR") = Value::integer(1);
        // With these digits entitlement rows can be entered in the tests; those about missing
        // rights switch to "1111111" before the run.
        rights("0000000");
        employee("000001", "KOWALSKI", "JAN");
        employee("000002", "NOWAK", "ANNA");
        current_employee("000001");
    }
    void TearDown() override {
        hr::reset_today_source();
        CalendarFixture::TearDown();
    }

    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // Each screen row ends with a line break, so a searched text has to lie within one row, and a
    // text found earlier stands higher on the screen or further left.
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    // False for a picture that was never taken. A run that ended too early then fails the check
    // instead of reading past the end of shots.
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }
    std::string shot(std::size_t i) const { return i < shots.size() ? shots[i] : std::string("(no shot)"); }
    // Each key apart, so that a notice emptying the type-ahead takes none of the following ones.
    void keys(std::initializer_list<int> k) {
        for (int code : k) {
            in().push_key(code);
            in().push_pause(1);
        }
    }
    // The text goes in as one piece without pauses. Where a notice opens after a field, the tests
    // answer it through keys() before they type on.
    void type(const std::string& text) { in().push_text(text); }

    // Logs a user in with the given rights. The number " 7" is the one expected later in the UZYTK
    // field of a saved row.
    static void rights(const char* digits) {
        hr::LoggedUser u;
        u.number = " 7";
        u.rights = digits;
        hr::H_SETGET(u);
        hr::USER_SYSTEM(6);
    }
    void employee(const std::string& number, const std::string& surname, const std::string& name) {
        hr::TableUse use(hr::kPracowId, "PRACOW");
        testsupport::append_row(use.wa(), {{"NREWID", Value(number)},
                                           {"NAZWISKO", Value(surname)},
                                           {"IMIE", Value(name)},
                                           {"ZWOLN", Value(" ")},
                                           {"KALEN", Value("1")},
                                           {"D_DEZA", Value(D(2010, 1, 4))}});
    }
    rt::dbf::WorkArea& pracow() { return ws().area(ws().area_of("PRACOW")); }
    rt::dbf::WorkArea& urlop() { return ws().area(ws().area_of("URLOP")); }
    // The keys of order 1 have one blank in front of the number, so the search is for " 000001".
    // The employee table is also made the selected one, as the register takes its employee from
    // there.
    void current_employee(const std::string& number) {
        auto& wa = pracow();
        wa.set_order(1);
        ASSERT_TRUE(wa.seek(Value(" " + number)));
        ws().select(wa.number());
    }
    // Writes a row straight into the table, past the register and its rules, so no counter
    // changes. Days and hours are independent here, which allows a balance of 0 days and 16.5
    // hours. RECZNIE is not filled, so the list shows such a row with "[ ]".
    std::uint32_t leave(const std::string& emp, rt::Date date, const std::string& code, int days, double hours,
                        bool in_hours = false, const std::string& text = "") {
        hr::TableUse use(hr::kUrlopId, "URLOP");
        auto& wa = use.wa();
        EXPECT_TRUE(wa.append_blank());
        wa.put("NREWID", Value(emp));
        wa.put("DURLOD", Value(date));
        wa.put("KODU", Value(code));
        wa.put("DNIU", Value::integer(days));
        wa.put("RBGU", Value::number(hours, 2));
        wa.put("SPROZL", Value(in_hours ? "G" : " "));
        wa.put("OPISU", Value(text));
        wa.commit();
        wa.unlock_all();
        return wa.recno();
    }
    std::vector<hr::LeaveRegisterRow> rows(const std::string& emp) {
        std::vector<hr::LeaveRegisterRow> out;
        hr::TableUse use(hr::kUrlopId, "URLOP");
        auto& wa = use.wa();
        // The rows of one employee stand together in the index, so reading stops at the first row
        // of another. An employee without rows fails the test at once and gives an empty list.
        for (wa.seek(Value(emp), true); !wa.eof() && wa.get("NREWID").text() == emp; wa.skip())
            out.push_back(hr::read_leave_register_row(wa));
        return out;
    }
    // The additional leave kept on the employee, as days and hours. An unknown number gives -1 for
    // both, which no test expects.
    std::pair<double, double> counters(const std::string& emp) {
        hr::TableUse use(hr::kPracowId, "PRACOW");
        auto& wa = use.wa();
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get("NREWID").text() == emp) return {wa.get("URLDOD").number(), wa.get("URLDODRBG").number()};
        return {-1, -1};
    }
    // Sets the starting values directly in the employee's record. The record is locked for the
    // write and released again, since the code under test needs to lock it itself.
    void set_counters(const std::string& emp, int days, double hours) {
        hr::TableUse use(hr::kPracowId, "PRACOW");
        auto& wa = use.wa();
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get("NREWID").text() == emp) {
                ASSERT_TRUE(wa.lock_record(0));
                wa.put("URLDOD", Value::integer(days));
                wa.put("URLDODRBG", Value::number(hours, 2));
                wa.commit();
                wa.unlock_all();
            }
    }
    bool run() { return hr::EWIURLOP(c()); }

    // Members are built in this order and destroyed in reverse, so the console exists before it is
    // installed and outlasts the installation.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
    std::vector<std::string> shots;
};

TEST_F(LeaveRegister, HeaderAndTheEmployeesRowsNewestFirst) {
    leave("000001", D(2024, 1, 1), "UN ", 26, 208, false, "Urlop należny"_cp);
    leave("000001", D(2024, 5, 6), "KRW", 1, 8, true, "Krwiodawstwo");
    leave("000002", D(2024, 1, 1), "UN ", 20, 160);
    keys({kSnap, key::Esc});
    EXPECT_TRUE(run());
    const std::string s = shot(0);
    EXPECT_TRUE(shot_has(0, "EWIDENCJA URLOPÓW NALEŻNYCH (LIMIT NIEOBECNOŚCI)")) << s;
    EXPECT_TRUE(shot_has(0, " Kod Data od    Dni      Rbg Sp.rozl ZmR Opis")) << s;
    EXPECT_TRUE(shot_has(0, "kolejność:-numer ewidencyjny══════")) << s;
    const std::size_t krw = s.find("KRW 2024.05.06    1    8.00  godz   [ ] Krwiodawstwo");
    const std::size_t un = s.find("UN  2024.01.01   26  208.00  dni    [ ] Urlop należny");
    ASSERT_NE(krw, std::string::npos) << s;
    ASSERT_NE(un, std::string::npos) << s;
    // The January row was added first, so the order of the records alone would put it on top; the
    // register has to list by date, newest first.
    EXPECT_LT(krw, un);
    // 160.00 occurs only in the other employee's row, which makes it a sure sign of a foreign row
    // on the screen.
    EXPECT_EQ(s.find("160.00"), std::string::npos) << "another employee's row";
    // The employee stays current and the traced employee is this one.
    EXPECT_EQ(pracow().get("NREWID").text(), "000001");
}

TEST_F(LeaveRegister, ShiftF5FromTheEmployeeRegister) {
    leave("000002", D(2024, 1, 1), "UN ", 20, 160, false, "Należny 2024"_cp);
    current_employee("000002");
    hr::TRACESET(41, Value("000002"));
    // Three pictures: the employee register, the leave register opened over it, and the employee
    // register again once the first Esc has closed the leave register. The last Esc leaves the
    // employee register, or WYBOR would not return.
    keys({kSnap, rt::key::fkey(5, rt::ModShift), kSnap, key::Esc, kSnap, key::Esc});
    hr::WYBOR(1);
    ASSERT_GE(shots.size(), 3u) << shot(0);
    EXPECT_TRUE(shot_has(0, "KARTOTEKA PRACOWNIKÓW")) << shot(0);
    EXPECT_TRUE(shot_has(1, "EWIDENCJA URLOPÓW NALEŻNYCH (LIMIT NIEOBECNOŚCI)")) << shot(1);
    EXPECT_TRUE(shot_has(1, "NOWAK")) << shot(1);
    EXPECT_TRUE(shot_has(1, "UN  2024.01.01   20  160.00  dni    [ ] Należny 2024")) << shot(1);
    EXPECT_TRUE(shot_has(2, "KARTOTEKA PRACOWNIKÓW")) << shot(2);
}

TEST_F(LeaveRegister, NextShowsTheNextEmployeesRows) {
    leave("000001", D(2024, 1, 1), "UN ", 26, 208);
    leave("000002", D(2024, 1, 1), "UN ", 20, 160);
    // There are two employees, so the first N moves on to the second and the next N finds nobody
    // further. The second picture has to show the same person as the first.
    keys({'N', kSnap, 'N', kSnap, key::Esc});
    EXPECT_TRUE(run());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "NOWAK")) << shot(0);
    EXPECT_TRUE(shot_has(0, "UN  2024.01.01   20  160.00")) << shot(0);
    EXPECT_FALSE(shot_has(0, "208.00")) << shot(0);
    EXPECT_TRUE(shot_has(1, "NOWAK")) << shot(1);  // the last employee of the view stays
    EXPECT_TRUE(shot_has(1, "160.00")) << shot(1);
}

TEST_F(LeaveRegister, AddingAnAdditionalDaysRowRaisesTheCounter) {
    set_counters("000001", 2, 0);
    // Code, date, 3 days (the hours follow at the norm of 8), the description; PgDn saves; Esc ends adding.
    keys({'D'});
    type("DOD20240506");
    type("3");
    // Enter closes the days field and the hours are filled in at once, 3 * 8 = 24, as the picture
    // shows. The three Downs then pass over the fields up to the description.
    keys({key::Enter, kSnap, key::Down, key::Down, key::Down});
    type("Dodatkowy");
    keys({key::PgDn, key::Esc, kSnap, key::Esc});
    EXPECT_TRUE(run());
    EXPECT_TRUE(shot_has(0, "DOD 2024.05.06    3   24.00")) << shot(0);
    auto r = rows("000001");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, "DOD");
    EXPECT_EQ(r[0].date, D(2024, 5, 6));
    EXPECT_EQ(r[0].days, 3);
    EXPECT_EQ(r[0].hours, 24);
    EXPECT_FALSE(r[0].in_hours);
    EXPECT_TRUE(r[0].manual);
    EXPECT_EQ(rt::fmt::trim_blanks(r[0].description), "Dodatkowy");
    // 2 days before and 3 added. The row is settled in days, so the hours counter stays at 0.
    EXPECT_EQ(counters("000001"), std::make_pair(5.0, 0.0));
    EXPECT_TRUE(shot_has(1, "DOD 2024.05.06    3   24.00  dni    [X] Dodatkowy")) << shot(1);
    hr::TableUse use(hr::kUrlopId, "URLOP");
    // The table was empty, so the new row is record 1. It carries the logged-in user's number and
    // the mark of a hand entry.
    use.wa().go_to(1);
    EXPECT_EQ(use.wa().get("UZYTK").text(), " 7");
    EXPECT_EQ(use.wa().get("RECZNIE").text(), "T");
}

TEST_F(LeaveRegister, EntitlementCodeNoticeAndASecondRowOnTheDateRefused) {
    leave("000001", D(2024, 1, 1), "UN ", 26, 208);
    keys({'D'});
    type("UN");
    // The notice explaining the code opens after the first Enter and waits for the second; only
    // then does the date field take the text.
    keys({key::Enter, kSnap, key::Enter});  // the notice
    type("20240101");
    // The date belongs to the row already there, so the message stands instead of the form moving
    // on. The Esc keys then give up the form and leave the register.
    keys({kSnap, key::Esc, key::Esc, key::Esc});
    EXPECT_TRUE(run());
    EXPECT_TRUE(shot_has(0, "Kodem UN określa się urlop należny")) << shot(0);
    EXPECT_TRUE(shot_has(1, "Powtórzenie wartości pola!")) << shot(1);
    EXPECT_EQ(rows("000001").size(), 1u);
}

// The row has 16.5 hours and 0 days. Hours worked out again from the days would come to 0 * 8 = 0,
// so merely passing the days field must not start that calculation.
TEST_F(LeaveRegister, PassingOverTheDaysKeepsHoursEnteredByHand) {
    leave("000001", D(2023, 12, 31), "BZ ", 0, 16.5, true);
    // Through code (its notice), date, days and hours to the description; PgDn saves.
    keys({'A', key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Down, key::Down});
    type("Bilans");
    keys({key::PgDn, key::Esc});
    EXPECT_TRUE(run());
    auto r = rows("000001");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].hours, 16.5);
    EXPECT_TRUE(r[0].in_hours);
    EXPECT_EQ(rt::fmt::trim_blanks(r[0].description), "Bilans");
}

TEST_F(LeaveRegister, EntitlementRowOnAnotherDateSettlesInDays) {
    keys({'D'});
    type("un");
    keys({key::Enter, key::Enter});  // the notice
    // No row has this date yet, so the date is accepted and the form goes on to the days. The 26
    // days give 26 * 8 = 208 hours.
    type("20250101");
    type("26");
    keys({key::PgDn, key::Esc, key::Esc});
    EXPECT_TRUE(run());
    auto r = rows("000001");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, "UN ");
    EXPECT_EQ(r[0].days, 26);
    EXPECT_EQ(r[0].hours, 208);
    EXPECT_FALSE(r[0].in_hours);
    EXPECT_EQ(counters("000001"), std::make_pair(0.0, 0.0));  // an entitlement row is no additional leave
}

// The refusal comes at two places: in the form, as soon as the code is entered, and on deletion,
// after the engine's own question has been answered. One row at the end, still BZ, means that
// neither attempt reached the table.
TEST_F(LeaveRegister, WithoutTheTopRightEntitlementRowsCanNeitherBeEnteredNorDeleted) {
    rights("1111111");
    leave("000001", D(2024, 1, 1), "BZ ", 0, 16, true);
    // Adding EU: the notice with the refusal, then the reason on the message line.
    keys({'D'});
    type("EU");
    keys({key::Enter, kSnap, key::Enter, kSnap, key::Esc});
    // Deleting the BZ row: the engine's question, then the refusal.
    keys({'K', key::Up, key::Enter, kSnap, key::Enter, key::Esc});
    EXPECT_TRUE(run());
    EXPECT_TRUE(shot_has(0, "Kodem EU oznacza się ekwiwalent za urlop")) << shot(0);
    EXPECT_TRUE(shot_has(0, "Brak uprawnień, zmiana niemożliwa")) << shot(0);
    EXPECT_TRUE(shot_has(1, "Brak uprawnień, zmiana niemożliwa")) << shot(1);
    EXPECT_TRUE(shot_has(2, "Brak uprawnień do kasowania")) << shot(2);
    EXPECT_TRUE(shot_has(2, "bilansu zamknięcia")) << shot(2);
    auto r = rows("000001");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, "BZ ");
}

// The right is judged by the code the row already has: the new code DOD would be open to this
// user, but the notice speaks of UN and the change is refused.
TEST_F(LeaveRegister, WithoutTheRightAnEntitlementRowsCodeCannotBeChanged) {
    rights("1111111");
    leave("000001", D(2024, 1, 1), "UN ", 26, 208);
    keys({'A'});
    type("DOD");  // the field typed full is left at once
    keys({kSnap, key::Enter, kSnap, key::Esc, key::Esc});
    EXPECT_TRUE(run());
    EXPECT_TRUE(shot_has(0, "Kodem UN określa się urlop należny")) << shot(0);
    EXPECT_TRUE(shot_has(1, "Brak uprawnień, zmiana niemożliwa")) << shot(1);
    auto r = rows("000001");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, "UN ");
}

// The counters of written, changed and deleted rows, with the current record locked as the engine has it.
TEST_F(LeaveRegister, WritesAndDeletionsChangeTheCounters) {
    // From 10 days and 4 hours on, each step builds on the one before. A DOD row of the open year
    // 2024 counts in days or in hours, by its settlement, and a change takes the old amount off
    // before adding the new: 13 - 3 + 5 = 15 days. Turned to hours, the row gives back 5 days and
    // adds 40 hours, so 10 and 44. Dated 2023 it does not count, and a BZ row never does here.
    set_counters("000001", 10, 4);
    struct Step {
        const char* what;
        char mode;  // 'D' a new row, 'A' the row changed, 'K' the row deleted
        // What the row is to become; a deletion does not use it and leaves it empty.
        hr::LeaveRegisterRow row;
        std::pair<double, double> counters;
    } steps[] = {
        {"days row of the year added", 'D', {D(2024, 2, 1), "DOD", 3, 24, "", false, true}, {13, 4}},
        {"days raised", 'A', {D(2024, 2, 1), "DOD", 5, 40, "", false, true}, {15, 4}},
        {"turned to hours", 'A', {D(2024, 2, 1), "DOD", 5, 40, "", true, true}, {10, 44}},
        {"moved to the year before", 'A', {D(2023, 12, 1), "DOD", 5, 40, "", true, true}, {10, 4}},
        {"moved back", 'A', {D(2024, 12, 1), "DOD", 5, 40, "", true, true}, {10, 44}},
        {"deleted", 'K', {}, {10, 4}},
        {"balance row added", 'D', {D(2023, 12, 31), "BZ ", 0, 16, "", true, true}, {10, 4}},
        {"deleted", 'K', {}, {10, 4}},
    };
    auto& wa = urlop();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The functions called below are given no table, so the leave table has to be the selected
        // one. The employee is the one the employee table is on.
        ws().select(wa.number());
        if (s.mode == 'D') {
            ASSERT_TRUE(wa.append_blank());
        } else {
            // The employee has just one row at a time in this test, so the search lands on the row
            // of the step before.
            wa.seek(Value("000001"), true);
            ASSERT_TRUE(wa.lock_record(0));
        }
        if (s.mode == 'K') {
            // The permission to delete is also where the counters are lowered, so it must be asked
            // for before the record goes. The deletion itself is left to the caller, here the
            // test.
            EXPECT_TRUE(hr::may_delete_leave_row(c()));
            wa.delete_record();
        } else {
            EXPECT_TRUE(hr::write_leave_row(s.mode, s.row));
        }
        wa.commit();
        wa.unlock_all();
        ws().select(pracow().number());
        EXPECT_EQ(counters("000001"), s.counters);
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(LeaveRegister, ARowStaysWhenTheCountersCannotBeChanged) {
    set_counters("000001", 3, 0);
    leave("000001", D(2024, 2, 1), "DOD", 3, 24);
    const std::string path = pracow().table().path();
    const std::uint32_t rec = pracow().recno();
    // Opens the employee file a second time and keeps the employee's record locked, as another
    // user at work on that employee would.
    cattest::Holder other([path, rec] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, path, "PRACOW2", {});
        w.area(400).go_to(rec);
        return w.area(400).lock_record(0);
    });
    // Checked first, because without the foreign lock the refusal below would have no cause.
    ASSERT_TRUE(other.taken());
    rt::memvars().assign("PRNTR", Value::integer(0));
    auto& wa = urlop();
    ws().select(wa.number());
    wa.seek(Value("000001"), true);
    // The counters cannot be lowered, so the answer is no and the row has to stay. Otherwise the 3
    // days would remain counted for a row that is gone.
    EXPECT_FALSE(hr::may_delete_leave_row(c()));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Nie udało się zmienić ilości dni urlopu;dodatkowego w Kartotece Pracowników"_cp);
    // The values are read without a lock, so this works while the record is still held.
    EXPECT_EQ(counters("000001"), std::make_pair(3.0, 0.0));
}

// The same lock, met on saving a new row. A row that counts has to be refused together with its
// counter, while a row that does not count can be saved although the employee is still locked.
TEST_F(LeaveRegister, ARowIsNotWrittenWhileItsCountersCannotFollow) {
    set_counters("000001", 2, 0);
    const std::string path = pracow().table().path();
    const std::uint32_t rec = pracow().recno();
    cattest::Holder other([path, rec] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, path, "PRACOW2", {});
        w.area(400).go_to(rec);
        return w.area(400).lock_record(0);
    });
    ASSERT_TRUE(other.taken());
    rt::memvars().assign("PRNTR", Value::integer(0));
    // A row of additional days: refused on saving, the form comes back with what was typed; Esc gives up.
    keys({'D'});
    type("DOD20240506");
    type("3");
    // PgDn tries to save and fails; the picture after it shows the form with the code, date, days
    // and hours still in place. One Esc drops the form and the other leaves the register.
    keys({key::Enter, key::PgDn, kSnap, key::Esc, key::Esc});
    EXPECT_TRUE(run());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Nie udało się zmienić ilości dni urlopu;dodatkowego w Kartotece Pracowników"_cp);
    EXPECT_TRUE(shot_has(0, "DOD 2024.05.06    3   24.00")) << shot(0);
    EXPECT_TRUE(rows("000001").empty());
    EXPECT_EQ(counters("000001"), std::make_pair(2.0, 0.0));
    // An entitlement row changes no counter and needs no lock of the employee.
    alerts.clear();
    shots.clear();
    keys({'D'});
    type("UN");
    keys({key::Enter, key::Enter});
    type("20250101");
    type("26");
    keys({key::PgDn, key::Esc, key::Esc});
    EXPECT_TRUE(run());
    // Exactly one row: the entitlement row was saved, and the refused DOD row has not appeared
    // later.
    EXPECT_EQ(rows("000001").size(), 1u);
}

TEST_F(LeaveRegister, StatementOfChosenEmployeesWithThePrintHooksPutBack) {
    leave("000001", D(2024, 1, 1), "UN ", 26, 208);
    leave("000002", D(2024, 1, 1), "UN ", 20, 160);
    std::vector<hr::ListPrintJob> jobs;
    // Takes the place of the printer: each print job is kept for the checks and the number of its
    // lines is returned, as if all had been printed.
    hr::set_list_print([&](const hr::ListPrintJob& j) {
        jobs.push_back(j);
        return static_cast<int>(j.lines.size());
    });
    auto services = hr::register_services();
    // Stands in for the print service. At this moment CZYM_DRUK has to hold the statement's own
    // block, which is run to produce the job.
    services.wydruk = [] {
        Value* print = rt::memvars().find("CZYM_DRUK");
        ASSERT_TRUE(print && print->is_block());
        rt::eval_block(*print, std::vector<Value>{});
    };
    hr::set_register_services(services);
    rt::PrivateScope scope;
    // The caller's value is a plain text, so it can be told from the block the statement puts
    // there for the time of the print. The last checks expect the text back.
    scope.declare("CZYM_DRUK", Value("own"));

    keys({key::Esc});  // nobody chosen: nothing printed
    hr::ZESTURLOP(c());
    EXPECT_TRUE(jobs.empty());

    // Down goes to the second employee, the blank marks that one and Enter prints, so the job has
    // a single line, for 000002.
    keys({key::Down, ' ', key::Enter});
    hr::ZESTURLOP(c());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].titles.front(), "Zestawienie urlopów w roku 2024"_cp);
    ASSERT_EQ(jobs[0].lines.size(), 1u);
    EXPECT_EQ(jobs[0].lines[0].cells[1], "000002");
    EXPECT_EQ(rt::memvars().find("CZYM_DRUK")->text(), "own");
    // Choosing and printing move through the employees, but the one that was current before has to
    // be current again.
    EXPECT_EQ(pracow().get("NREWID").text(), "000001");
    // The hook refers to the local list of jobs, so it is removed before that list goes.
    hr::set_list_print({});
}

}  // namespace
