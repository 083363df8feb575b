// The leave balances on a small leave register, the leave summary and the counter recomputations.
#include <gtest/gtest.h>

#include "catalog/holder.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_prints.hpp"
#include "employees/list_print.hpp"
#include "employees/today.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "support/rows.hpp"
#include "worktime/calendar_fixture.hpp"

namespace {

using rt::Value;

TEST(LeaveText, DaysHoursAndMinutesAtTheNorm) {
    struct Case {
        double hours, norm;
        std::string text;
    } cases[] = {
        {12, 8, "   1 dzień  4 godz.  0 min."_cp},
        {-20, 8, "  -2 dni    4 godz.  0 min."},
        {-4, 8, "  -0 dni    4 godz.  0 min."},
        {8, 8, "   1 dzień  0 godz.  0 min."_cp},
        {-8, 8, "  -1 dzień  0 godz.  0 min."_cp},
        {0, 8, "   0 dni    0 godz.  0 min."},
        {10.5, 8, "   1 dzień  2 godz. 30 min."_cp},
        {10.25, 8, "   1 dzień  2 godz. 15 min."_cp},
        {15, 7.5, "   2 dni    0 godz.  0 min."},  // a norm of 7 h 30 min
        {200, 8, "  25 dni    0 godz.  0 min."},
        {12, 0, "   0 dni    0 godz.  0 min."},  // no norm: nothing to divide by
    };
    for (const Case& c : cases) EXPECT_EQ(hr::PODAJURLOP(c.hours, c.norm), c.text) << c.hours << " " << c.norm;
}

TEST(LeaveText, OverdueIsWhatRemainsAboveTheEntitlement) {
    EXPECT_EQ(hr::LICZURLZAL(50, 40), 10);
    EXPECT_EQ(hr::LICZURLZAL(30, 40), 0);
    EXPECT_EQ(hr::LICZURLZAL(40.3, 40.1), 0.2);
}

class LeaveBalances : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        for (int id : {hr::kUrlopId, hr::kPracowId}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE"));
        group("S", 8);
        hr::set_today_source([] { return D(2024, 6, 15); });
    }
    void TearDown() override {
        hr::reset_today_source();
        CalendarFixture::TearDown();
    }

    void leave(const std::string& emp, rt::Date date, const std::string& code, int days, double hours,
               bool in_hours = false) {
        hr::TableUse use(hr::kUrlopId, "URLOP");
        testsupport::append_row(use.wa(), {{"NREWID", Value(emp)},
                                           {"DURLOD", Value(date)},
                                           {"KODU", Value(code)},
                                           {"DNIU", Value::integer(days)},
                                           {"RBGU", Value::number(hours, 2)},
                                           {"SPROZL", Value(in_hours ? "G" : " ")}});
    }
    struct Employee {
        std::string number;
        rt::Date hire{};
        bool dismissed = false;
        rt::Date dismissal{};
        double used_days = 0, used_hours = 0;
    };
    void employee(const Employee& e) {
        hr::TableUse use(hr::kPracowId, "PRACOW");
        testsupport::append_row(use.wa(), {{"NREWID", Value(e.number)},
                                           {"NAZWISKO", Value("Nowak")},
                                           {"D_DEZA", Value(e.hire)},
                                           {"ZWOLN", Value(e.dismissed ? "T" : " ")},
                                           {"D_ZW", Value(e.dismissal)},
                                           {"KALEN", Value("S")},
                                           {"POZOSTAJE", Value::number(e.used_days, 0)},
                                           {"POZOSTRBG", Value::number(e.used_hours, 2)}});
    }
    void used(const std::string& emp, rt::Date from, rt::Date to, const std::string& kind, int days, double hours) {
        hr::TableUse use(hr::kAbsencId, "ABSENC");
        testsupport::append_row(use.wa(), {{"NREWID", Value(emp)},
                                           {"DATA1", Value(from)},
                                           {"DATA2", Value(to)},
                                           {"TYP_ABSEN", Value(kind)},
                                           {"DNI", Value::integer(days)},
                                           {"ARBG", Value::number(hours, 2)}});
    }
    Value field(const std::string& emp, const char* name) {
        hr::TableUse use(hr::kPracowId, "PRACOW");
        auto& wa = use.wa();
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get("NREWID").text() == emp) return wa.get(name);
        return Value();
    }
    static hr::CalendarDay work_day() {
        hr::CalendarDay d;
        d.hours = {8, 16, 0, 0, 0, 0, 0, 0};
        return d;
    }
};

TEST_F(LeaveBalances, EntitlementInForceAndItsDate) {
    leave("000001", D(2023, 1, 1), "UN", 26, 208);
    leave("000001", D(2024, 1, 1), "UN", 20, 160);
    leave("000001", D(2024, 7, 1), "UN", 26, 208);
    leave("000001", D(2024, 3, 1), "DOD", 5, 40);  // not an entitlement row
    leave("000002", D(2024, 3, 1), "UN", 30, 240);
    leave("00001", D(2024, 3, 1), "UN", 31, 248);  // another number sharing the first characters

    struct Case {
        rt::Date at;
        int days;
        rt::Date dated;
    } cases[] = {
        {D(2024, 6, 30), 20, D(2024, 1, 1)},
        {D(2024, 7, 1), 26, D(2024, 7, 1)},
        {D(2023, 12, 31), 26, D(2023, 1, 1)},
        {D(2022, 12, 31), 0, {}},
    };
    for (const Case& c : cases) {
        rt::Date found = D(2000, 1, 1);
        EXPECT_EQ(hr::OSTATNIUN("000001", c.at, &found), c.days) << c.at.jdn();
        EXPECT_EQ(found, c.dated);
    }
    // By name the date comes back through the third argument.
    std::vector<Value> args{Value("000001"), Value(D(2024, 6, 30)), Value(rt::Date{})};
    EXPECT_EQ(rt::functions().call("OSTATNIUN", std::span<Value>(args)).number(), 20);
    EXPECT_EQ(args[2].date(), D(2024, 1, 1));
}

TEST_F(LeaveBalances, CarriedBalanceFromTheLatestBalanceRow) {
    leave("000001", D(2022, 12, 31), "BZ", 5, 40, true);
    leave("000002", D(2003, 12, 31), "BZ", 5, 0);  // kept in days before 2004
    leave("000003", D(2023, 12, 31), "BZ", 2, 18.5, true);
    leave("000003", D(2024, 12, 31), "BZ", 1, 9, true);

    struct Case {
        const char* employee;
        rt::Date from;
        int year;
        std::optional<double> norm;
        double hours;
    } cases[] = {
        {"000001", D(2020, 1, 1), 2023, 8, 40},  // none for 2023: the one of 2022
        {"000001", D(2023, 1, 1), 2023, 8, 0},   // that one is dated before the hire
        {"000001", D(2020, 1, 1), 2021, 8, 0},   // nothing dated by the end of 2021
        {"000002", {}, 2003, 8, 40},             // days x norm
        {"000002", {}, 2005, 7.5, 37.5},
        {"000002", {}, 2003, std::nullopt, 5},  // no norm: the days
        {"000003", D(2020, 1, 1), 2023, 8, 18.5},
        {"000003", D(2020, 1, 1), 2024, 8, 9},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(hr::OSTATNIBZ(c.employee, c.from, c.year, c.norm), c.hours) << c.employee << " " << c.year;
    EXPECT_EQ(rt::functions()
                  .call("OSTATNIBZ", {Value("000002"), Value(rt::Date{}), Value::integer(2003), Value::number(8, 2)})
                  .number(),
              40);
}

TEST_F(LeaveBalances, CashEquivalentFromTheLaterOfHireAndNewYear) {
    leave("000001", D(2023, 12, 31), "EU", 0, 4, true);
    leave("000001", D(2024, 3, 1), "EU", 2, 16, true);
    leave("000001", D(2024, 9, 1), "EU", 1, 8.25, true);
    leave("000001", D(2025, 1, 1), "EU", 1, 8, true);
    leave("000001", D(2024, 5, 1), "BZ", 1, 100, true);
    EXPECT_DOUBLE_EQ(hr::SUMAEU("000001", D(2020, 1, 1), 2024), 24.25);
    EXPECT_DOUBLE_EQ(hr::SUMAEU("000001", D(2024, 6, 1), 2024), 8.25);
    EXPECT_DOUBLE_EQ(hr::SUMAEU("000001", {}, 2023), 4);
    EXPECT_DOUBLE_EQ(hr::SUMAEU("000002", {}, 2024), 0);
}

TEST_F(LeaveBalances, AdditionalLeaveUpToTodayUnlessTheWholeYear) {
    leave("000001", D(2024, 2, 1), "DOD", 2, 16);
    leave("000001", D(2024, 9, 1), "DOD", 3, 24);
    leave("000001", D(2024, 3, 1), "KRW", 1, 8.5, true);
    leave("000001", D(2024, 10, 1), "KRW", 0, 4, true);
    leave("000001", D(2024, 1, 1), "UN", 26, 208);
    leave("000001", D(2024, 1, 1), "EU", 1, 8, true);
    leave("000001", D(2023, 5, 1), "DOD", 7, 56);
    leave("000001", D(2023, 12, 1), "DOD", 1, 8);
    leave("000001", D(2025, 1, 1), "DOD", 9, 72);

    struct Case {
        int year;
        bool whole;
        int days;
        double hours;
    } cases[] = {
        {2024, false, 2, 8.5},  // today is 15 June 2024
        {2024, true, 5, 12.5},
        {2023, false, 8, 0},  // a past year counts whole
        {2025, false, 9, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hr::NALURLDOD("000001", c.year, c.whole), c.days) << c.year << c.whole;
        EXPECT_DOUBLE_EQ(hr::NALUDRBG("000001", c.year, c.whole), c.hours) << c.year << c.whole;
    }
    EXPECT_EQ(rt::functions().call("NALURLDOD", {Value("000001"), Value::integer(2024), Value(true)}).number(), 5);
}

TEST_F(LeaveBalances, SummaryOfAnEmployeeForAYear) {
    employee({"000001", D(2020, 3, 1), false, {}, 0, 40});
    leave("000001", D(2024, 1, 1), "UN", 26, 208);
    leave("000001", D(2023, 12, 31), "BZ", 10, 80, true);
    leave("000001", D(2024, 2, 1), "EU", 1, 8, true);
    leave("000001", D(2024, 3, 1), "DOD", 2, 16);
    leave("000001", D(2024, 4, 1), "KRW", 0, 4, true);

    auto e = hr::find_employee_leave("000001");
    ASSERT_TRUE(e);
    hr::LeaveSummary s = hr::leave_summary(*e, 2024);
    EXPECT_EQ(s.entitlement_date, D(2024, 1, 1));
    EXPECT_EQ(s.entitlement_days, 28);  // 26 + 2 additional days
    EXPECT_EQ(s.norm, 8);
    EXPECT_DOUBLE_EQ(s.balance_hours, 36);     // 80 - 8 + 4 - 40 used
    EXPECT_DOUBLE_EQ(s.remaining_hours, 260);  // 28 x 8 + 36
    EXPECT_DOUBLE_EQ(s.overdue_hours, 36);     // above 28 x 8
    EXPECT_EQ(s.remaining_text(), "  32 dni    4 godz.  0 min.");
    EXPECT_EQ(s.overdue_text(), "   4 dni    4 godz.  0 min.");

    // A dismissed employee: the entitlement in force the day after leaving, the additional leave of the whole year.
    employee({"000002", D(2020, 3, 1), true, D(2024, 3, 31), 3, 0});
    leave("000002", D(2024, 1, 1), "UN", 20, 160);
    leave("000002", D(2024, 5, 1), "UN", 26, 208);
    leave("000002", D(2024, 9, 1), "DOD", 3, 24);
    s = hr::leave_summary(*hr::find_employee_leave("000002"), 2024);
    EXPECT_EQ(s.entitlement_days, 23);
    EXPECT_DOUBLE_EQ(s.remaining_hours, 160);  // (23 - 3) x 8
    EXPECT_DOUBLE_EQ(s.overdue_hours, 0);
    EXPECT_FALSE(hr::find_employee_leave("000009"));

    // Numbers given by the card are right-aligned: the leading blanks belong to the key.
    employee({"     7", D(2020, 3, 1)});
    leave("     7", D(2024, 1, 1), "UN", 26, 208);
    s = hr::leave_summary(*hr::find_employee_leave("     7"), 2024);
    EXPECT_EQ(s.entitlement_days, 26);
    EXPECT_EQ(s.entitlement_date, D(2024, 1, 1));
}

TEST_F(LeaveBalances, UsedLeaveFromTheAbsencesOfTheYear) {
    employee({"000001", D(2020, 3, 1)});
    // 1 January is a holiday; 2, 3 January and 4, 5 March are working days.
    put_day("S", D(2024, 1, 1), {});
    for (rt::Date d : {D(2024, 1, 2), D(2024, 1, 3), D(2024, 3, 4), D(2024, 3, 5)}) put_day("S", d, work_day());
    used("000001", D(2023, 12, 28), D(2024, 1, 3), "UW", 5, 40);  // crosses: only 2 and 3 January count
    used("000001", D(2024, 3, 4), D(2024, 3, 5), "UW", 2, 0);     // no stored hours: from the calendar
    used("000001", D(2024, 5, 6), D(2024, 5, 6), "UZ", 1, 8);
    used("000001", D(2024, 7, 1), D(2024, 7, 5), "UW", 5, 40);
    used("000001", D(2024, 8, 1), D(2024, 8, 2), "UC", 2, 16);  // unpaid leave is not leave
    used("000001", D(2023, 6, 1), D(2023, 6, 2), "UW", 2, 16);  // another year
    used("000001", D(2020, 2, 3), D(2020, 2, 4), "UW", 2, 16);  // before the hire
    used("000002", D(2024, 7, 1), D(2024, 7, 5), "UW", 5, 40);

    EXPECT_TRUE(hr::LICZPOZOSTRBG("000001", 2024));
    EXPECT_EQ(field("000001", "POZOSTAJE").number(), 0);
    EXPECT_DOUBLE_EQ(field("000001", "POZOSTRBG").number(), 80);  // 16 + 16 + 8 + 40
    EXPECT_EQ(field("000001", "URLOPZ").number(), 1);
    EXPECT_DOUBLE_EQ(field("000001", "URLOPZRBG").number(), 8);

    // Before 2004 leave was kept in days.
    employee({"000003", D(1990, 1, 1)});
    used("000003", D(2003, 2, 3), D(2003, 2, 4), "UW", 2, 16);
    used("000003", D(2003, 5, 5), D(2003, 5, 5), "UZ", 1, 8);
    EXPECT_TRUE(rt::functions().call("LICZPOZOSTRBG", {Value("000003"), Value::integer(2003)}).logical());
    EXPECT_EQ(field("000003", "POZOSTAJE").number(), 3);
    EXPECT_EQ(field("000003", "POZOSTRBG").number(), 0);
    EXPECT_EQ(field("000003", "URLOPZ").number(), 1);
    EXPECT_EQ(field("000003", "URLOPZRBG").number(), 0);

    EXPECT_FALSE(hr::LICZPOZOSTRBG("000009", 2024));  // no such employee
}

TEST_F(LeaveBalances, AdditionalLeaveCounters) {
    employee({"000001", D(2020, 3, 1)});
    leave("000001", D(2024, 2, 1), "DOD", 2, 16);
    leave("000001", D(2024, 9, 1), "DOD", 3, 24);  // after today: the counters take the whole year
    leave("000001", D(2024, 3, 1), "KRW", 1, 8.5, true);
    leave("000001", D(2023, 3, 1), "KRW", 1, 8, true);
    EXPECT_TRUE(hr::LICZURLDOD("000001", 2024));
    EXPECT_TRUE(hr::LICZUDRBG("000001", 2024));
    EXPECT_EQ(field("000001", "URLDOD").number(), 5);
    EXPECT_DOUBLE_EQ(field("000001", "URLDODRBG").number(), 8.5);
    EXPECT_TRUE(rt::functions().call("LICZUDRBG", {Value("000001"), Value::integer(2023)}).logical());
    EXPECT_DOUBLE_EQ(field("000001", "URLDODRBG").number(), 8);
}

TEST_F(LeaveBalances, CountersLeftAsTheyWereWhenTheRowIsLocked) {
    employee({"000001", D(2020, 3, 1), false, {}, 4, 12});
    leave("000001", D(2024, 2, 1), "DOD", 2, 16);
    leave("000001", D(2024, 3, 1), "KRW", 1, 8.5, true);
    used("000001", D(2024, 7, 1), D(2024, 7, 5), "UW", 5, 40);

    ASSERT_TRUE(hr::KELPOPEN(hr::kPracowId));
    auto& pracow = ws().area(ws().area_of("PRACOW"));
    std::string path = pracow.table().path();
    pracow.go_top();
    std::uint32_t rec = pracow.recno();
    cattest::Holder other([path, rec] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, path, "PRACOW2", {});
        w.area(400).go_to(rec);
        return w.area(400).lock_record(0);
    });
    ASSERT_TRUE(other.taken());
    rt::memvars().declare_public("PRNTR") = Value::integer(0);

    EXPECT_FALSE(hr::LICZPOZOSTRBG("000001", 2024));
    EXPECT_FALSE(hr::LICZURLDOD("000001", 2024));
    EXPECT_FALSE(hr::LICZUDRBG("000001", 2024));
    EXPECT_EQ(field("000001", "POZOSTAJE").number(), 4);
    EXPECT_DOUBLE_EQ(field("000001", "POZOSTRBG").number(), 12);
    EXPECT_EQ(field("000001", "URLDOD").number(), 0);
    EXPECT_EQ(field("000001", "URLDODRBG").number(), 0);

    other.release();
    EXPECT_TRUE(hr::LICZURLDOD("000001", 2024));
    EXPECT_EQ(field("000001", "URLDOD").number(), 2);
}

}  // namespace

namespace {

class LeavePrints : public LeaveBalances {
protected:
    std::vector<hr::ListPrintJob> printed;
    void SetUp() override {
        LeaveBalances::SetUp();
        rt::settings().date_format = "dd.mm.yyyy";
    }
    // The columns as heading and width (negative: right-aligned).
    static std::vector<std::pair<std::string, int>> columns(const hr::ListPrintJob& j) {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& c : j.columns) out.emplace_back(c.heading, c.width);
        return out;
    }
    void install_sink() {
        hr::set_list_print([this](const hr::ListPrintJob& j) {
            printed.push_back(j);
            return static_cast<int>(j.lines.size());
        });
    }
};

TEST_F(LeavePrints, RegisterPrintOfTheCurrentEmployee) {
    employee({"000001", D(2020, 3, 1)});
    leave("000001", D(2024, 1, 1), "UN", 26, 208);
    leave("000001", D(2024, 3, 1), "KRW", 1, 8.5, true);
    install_sink();
    ASSERT_TRUE(hr::KELPOPEN(hr::kPracowId));
    auto& pracow = ws().area(ws().area_of("PRACOW"));
    pracow.go_top();
    EXPECT_EQ(rt::functions().call("PRINTURLOP", {Value(true)}).number(), 2);
    ASSERT_EQ(printed.size(), 1u);
    const hr::ListPrintJob& j = printed[0];
    EXPECT_TRUE(j.preview);
    EXPECT_EQ(j.titles, (std::vector<std::string>{"Ewidencja urlopów"_cp, "(limit nieobecności)"_cp, "000001 Nowak "}));
    EXPECT_EQ(columns(j),
              (std::vector<std::pair<std::string, int>>{
                  {"LP", -4}, {"Data od", 10}, {"Kod", 3}, {"Dni", -4}, {"Rbg", -7}, {"Rozl", 4}, {"Opis", 40}}));
    EXPECT_TRUE(j.header_above.empty());
    ASSERT_EQ(j.lines.size(), 2u);  // newest first
    EXPECT_EQ(hr::list_print_line(j.columns, j.lines[0].cells),
              "   1 01.03.2024 KRW    1    8.50 godz" + std::string(41, ' '));  // "godz." cut to its column
    EXPECT_EQ(hr::list_print_line(j.columns, j.lines[1].cells),
              "   2 01.01.2024 UN    26  208.00 dni" + std::string(42, ' '));
    EXPECT_EQ(pracow.recno(), 1u);
}

TEST_F(LeavePrints, NothingToPrintOrNoListPrint) {
    employee({"000001", D(2020, 3, 1)});
    ASSERT_TRUE(hr::KELPOPEN(hr::kPracowId));
    ws().area(ws().area_of("PRACOW")).go_top();
    install_sink();
    EXPECT_EQ(hr::PRINTURLOP(false), 0);
    EXPECT_TRUE(printed.empty());
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Brak danych do wydruku");
    EXPECT_EQ(hr::PRINTURWROK({}, 2024, false), 0);
    EXPECT_EQ(alerts.back(), "Brak danych do wydruku");

    hr::reset_list_print();
    leave("000001", D(2024, 1, 1), "UN", 26, 208);
    EXPECT_EQ(hr::PRINTURLOP(false), 0);
    EXPECT_EQ(alerts.back(), "Ta funkcja nie jest jeszcze dostępna"_cp);
}

TEST_F(LeavePrints, YearlyStatementOfChosenEmployees) {
    employee({"000001", D(2020, 3, 1), false, {}, 0, 40});
    employee({"000002", D(2020, 3, 1)});
    leave("000001", D(2024, 1, 1), "UN", 26, 208);
    leave("000001", D(2023, 12, 31), "BZ", 10, 80, true);
    leave("000001", D(2024, 2, 1), "EU", 1, 8, true);
    leave("000001", D(2024, 3, 1), "DOD", 2, 16);
    leave("000001", D(2024, 4, 1), "KRW", 0, 4, true);
    install_sink();
    EXPECT_EQ(rt::functions()
                  .call("PRINTURWROK", {Value::array(rt::Array{Value::integer(2), Value::integer(1)}),
                                        Value::integer(2024), Value(false)})
                  .number(),
              2);
    ASSERT_EQ(printed.size(), 1u);
    const hr::ListPrintJob& j = printed[0];
    EXPECT_EQ(j.titles,
              (std::vector<std::string>{"Zestawienie urlopów w roku 2024"_cp, "dla wybranych pracowników"_cp}));
    EXPECT_EQ(j.header_above,
              std::vector<std::string>{
                  std::string(49, ' ') +
                  "Data, od    Nal       Pozostały urlop zaległy         Urlop pozostały do wykorzystania "_cp});
    EXPECT_EQ(columns(j), (std::vector<std::pair<std::string, int>>{{"LP", -4},
                                                                    {"NrEwid", 6},
                                                                    {"Nazwisko", 20},
                                                                    {"Imię"_cp, 15},
                                                                    {"kiedy url.", 10},
                                                                    {"Dni", -4},
                                                                    {"Rbg", -7},
                                                                    {"W dniach", 27},
                                                                    {"Rbg", -7},
                                                                    {"W dniach", 27}}));
    EXPECT_EQ(hr::list_print_width(j.columns), 136);
    ASSERT_EQ(j.lines.size(), 2u);
    EXPECT_EQ(j.lines[0].cells[1], "000002");      // in the order chosen
    EXPECT_EQ(j.lines[0].cells[4], "  .  .    ");  // no entitlement row
    EXPECT_EQ(j.lines[1].cells,
              (std::vector<std::string>{"2", "000001", std::string("Nowak") + std::string(26, ' '),
                                        std::string(15, ' '), "01.01.2024", "  28", "  36.00",
                                        "   4 dni    4 godz.  0 min.", " 260.00", "  32 dni    4 godz.  0 min."}));
}

}  // namespace
