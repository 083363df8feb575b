// What a written or deleted leave row does to the employee's additional-leave counters, and the checks of the
// entitlement codes.
#include <gtest/gtest.h>

#include "catalog/holder.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_row_checks.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/rows.hpp"
#include "worktime/calendar_fixture.hpp"

namespace {

using hr::LeaveRowValues;
using rt::Value;

// Checks how a leave row moves the employee's days and hours counters, and which codes are
// announced, refused or held to one row per date. The first tests work on plain values: row()
// builds a leave row, and write_change or delete_change turns it into the difference that
// apply_counter_change adds to the employee's record. The fixture tests use the leave and employee
// tables, reading the counters back from the record after each change. The last of them holds the
// record lock elsewhere, so that the refusal can be seen too.
LeaveRowValues row(rt::Date date, const char* code, int days, double hours, bool in_hours = false) {
    return {date, code, days, hours, in_hours};
}

TEST(LeaveRowCounters, WritesAndDeletionsOfTheReferenceYear) {
    // Both rows carry days as well as hours, and in_hours picks the figure that counts: days3 is
    // worth 3 days and none of its 24 hours, hours8 is worth 8 hours and not its 1 day.
    const LeaveRowValues days3 = row(D(2024, 5, 1), "DOD", 3, 24);
    const LeaveRowValues hours8 = row(D(2024, 5, 1), "KRW", 1, 8, true);
    struct Case {
        const char* what;
        // No old row means that the row is being added. Otherwise the change is the new row's
        // worth less the old one's: hours8 turned to days goes from 0 days and 8 hours to 1 day
        // and 0 hours, so 1 and -8. A row of another year, or with an entitlement code, is worth
        // nothing on either side.
        std::optional<LeaveRowValues> old_row;
        LeaveRowValues new_row;
        int days;
        double hours;
    } cases[] = {
        {"additional days added", std::nullopt, days3, 3, 0},
        {"additional hours added", std::nullopt, hours8, 0, 8},
        {"another year", std::nullopt, row(D(2023, 5, 1), "DOD", 3, 24), 0, 0},
        {"entitlement row", std::nullopt, row(D(2024, 1, 1), "UN", 26, 208), 0, 0},
        {"balance row", std::nullopt, row(D(2024, 12, 31), "BZ", 2, 16, true), 0, 0},
        {"cash equivalent", std::nullopt, row(D(2024, 6, 1), "EU ", 1, 8, true), 0, 0},
        {"days raised", days3, row(D(2024, 5, 1), "DOD", 5, 40), 2, 0},
        {"days turned to hours", days3, row(D(2024, 5, 1), "DOD", 3, 24, true), -3, 24},
        {"hours turned to days", hours8, row(D(2024, 5, 1), "KRW", 1, 8), 1, -8},
        {"hours lowered", hours8, row(D(2024, 5, 1), "KRW", 1, 6.5, true), 0, -1.5},
        {"moved to another year", days3, row(D(2023, 12, 31), "DOD", 3, 24), -3, 0},
        {"moved into the year", row(D(2023, 12, 31), "DOD", 3, 24), days3, 3, 0},
        {"turned into an entitlement row", days3, row(D(2024, 5, 1), "UN", 3, 24), -3, 0},
        {"unchanged", days3, days3, 0, 0},
    };
    for (const Case& c : cases) {
        hr::CounterChange ch = hr::write_change(c.old_row, c.new_row, 2024);
        EXPECT_EQ(ch.days, c.days) << c.what;
        EXPECT_DOUBLE_EQ(ch.hours, c.hours) << c.what;
    }

    struct Deleted {
        LeaveRowValues r;
        int days;
        double hours;
    } deletions[] = {
        {days3, -3, 0},
        {hours8, 0, -8},
        {row(D(2023, 5, 1), "DOD", 3, 24), 0, 0},
        {row(D(2024, 1, 1), "UN", 26, 208), 0, 0},
    };
    for (const Deleted& d : deletions) {
        // Deleting takes back what the row had added, so the signs are reversed; a row that never
        // counted, such as UN or one of 2023, gives zero.
        hr::CounterChange ch = hr::delete_change(d.r, 2024);
        EXPECT_EQ(ch.days, d.days) << d.r.code;
        EXPECT_DOUBLE_EQ(ch.hours, d.hours) << d.r.code;
    }
}

// Codes are recognised whatever their padding or case, hence "bz" and " EU" among the cases.
// Without the right the notice still comes, with the refusal added to its text and accepted false.
TEST(LeaveRowRights, EntitlementCodesNeedTheTopLevel) {
    struct Case {
        const char* code;
        bool right;
        std::optional<std::string> notice;
        bool accepted, in_hours;
        std::optional<std::string> deletion;
    } cases[] = {
        {"UN ", true, "Kodem UN określa się urlop należny"_cp, true, false, std::nullopt},
        {"UN ", false, "Kodem UN określa się urlop należny;Brak uprawnień, zmiana niemożliwa"_cp, false, false,
         "Brak uprawnień do kasowania; urlopów należnych"_cp},
        {"bz", true, "Kodem BZ oznacza się bilans zamknięcia"_cp, true, true, std::nullopt},
        {"BZ ", false, "Kodem BZ oznacza się bilans zamknięcia;Brak uprawnień, zmiana niemożliwa"_cp, false, true,
         "Brak uprawnień do kasowania; bilansu zamknięcia"_cp},
        {" EU", true, "Kodem EU oznacza się ekwiwalent za urlop"_cp, true, true, std::nullopt},
        {"EU ", false, "Kodem EU oznacza się ekwiwalent za urlop;Brak uprawnień, zmiana niemożliwa"_cp, false, true,
         "Brak uprawnień do kasowania; ekwiwalentu za urlop"_cp},
        {"DOD", false, std::nullopt, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        auto n = hr::code_notice(c.code, c.right);
        // Stops before the notice is read if one side has it and the other does not. For DOD
        // neither has, so its accepted and in_hours values in the table are not compared.
        ASSERT_EQ(n.has_value(), c.notice.has_value()) << c.code;
        if (n) {
            EXPECT_EQ(n->text, *c.notice);
            EXPECT_EQ(n->accepted, c.accepted) << c.code;
            EXPECT_EQ(n->in_hours, c.in_hours) << c.code;
        }
        // The refusal to delete depends on the same right: with it there is no text even for UN,
        // and DOD may go without it.
        EXPECT_EQ(hr::delete_refusal(c.code, c.right), c.deletion) << c.code;
    }
    EXPECT_EQ(hr::hours_of_days(3, 7.5), 22.5);
    // Exact comparison holds here, because doubling 7.33 changes the binary exponent alone and
    // gives the same double as 14.66.
    EXPECT_EQ(hr::hours_of_days(2, 7.33), 14.66);
}

class LeaveRowTables : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a table
        // that did not open.
        for (int id : {hr::kUrlopId, hr::kPracowId}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE"));
    }
    // Returns the record number of the new row, which a test can pass on as the row to be left out
    // of the search.
    std::uint32_t leave(const std::string& emp, rt::Date date, const std::string& code) {
        hr::TableUse use(hr::kUrlopId, "URLOP");
        auto& wa = use.wa();
        EXPECT_TRUE(wa.append_blank());
        wa.put("NREWID", Value(emp));
        wa.put("DURLOD", Value(date));
        wa.put("KODU", Value(code));
        // The row is written and its lock given up before the table is used again by the function
        // under test.
        wa.commit();
        wa.unlock_all();
        return wa.recno();
    }
    void employee(const std::string& emp, int days, double hours) {
        hr::TableUse use(hr::kPracowId, "PRACOW");
        testsupport::append_row(
            use.wa(),
            {{"NREWID", Value(emp)}, {"URLDOD", Value::integer(days)}, {"URLDODRBG", Value::number(hours, 2)}});
    }
    std::pair<double, double> counters(const std::string& emp) {
        hr::TableUse use(hr::kPracowId, "PRACOW");
        auto& wa = use.wa();
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get("NREWID").text() == emp) return {wa.get("URLDOD").number(), wa.get("URLDODRBG").number()};
        // A missing employee gives a pair that no test expects, so the comparison fails instead of
        // passing on zeros.
        return {-1, -1};
    }
};

TEST_F(LeaveRowTables, OneEntitlementRowOfACodePerDate) {
    std::uint32_t un = leave("000001", D(2024, 1, 1), "UN ");
    leave("000001", D(2023, 12, 31), " BZ");  // written right-aligned by an older program
    leave("000001", D(2024, 3, 1), "DOD");
    leave("000002", D(2024, 2, 1), "UN ");
    struct Case {
        const char* what;
        rt::Date date;
        const char* code;
        // Record number of the row being edited, which must not count as its own repetition.
        // Records are numbered from 1, so 0 leaves nothing out.
        std::uint32_t except;
        bool repeated;
    } cases[] = {
        {"second UN on a date", D(2024, 1, 1), "UN ", 0, true},
        {"right-aligned code given", D(2024, 1, 1), " UN", 0, true},
        {"the row itself", D(2024, 1, 1), "UN ", un, false},
        {"right-aligned code stored", D(2023, 12, 31), "BZ ", 0, true},
        {"another date", D(2024, 1, 2), "UN ", 0, false},
        {"another code", D(2024, 1, 1), "EU ", 0, false},
        {"additional leave repeats", D(2024, 3, 1), "DOD", 0, false},
        {"another employee's date", D(2024, 2, 1), "UN ", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hr::entitlement_repeated("000001", c.date, c.code, c.except), c.repeated) << c.what;
}

TEST_F(LeaveRowTables, CountersChangedUnderTheRecordLock) {
    employee("000001", 1, 2.5);
    // The change is added to what is there: 1 day and 2.5 hours become 4 and 2.5, then -3 and 24
    // bring them to 1 and 26.5.
    EXPECT_TRUE(hr::apply_counter_change("000001", {3, 0}));
    EXPECT_EQ(counters("000001"), std::make_pair(4.0, 2.5));
    EXPECT_TRUE(hr::apply_counter_change("000001", {-3, 24}));
    EXPECT_EQ(counters("000001"), std::make_pair(1.0, 26.5));
    // There is no employee 000009 in the table, so success here shows that a zero change does not
    // depend on finding the record.
    EXPECT_TRUE(hr::apply_counter_change("000009", {}));  // nothing to change
    EXPECT_TRUE(alerts.empty());

    ASSERT_TRUE(hr::KELPOPEN(hr::kPracowId));
    auto& pracow = ws().area(ws().area_of("PRACOW"));
    std::string path = pracow.table().path();
    pracow.go_top();
    std::uint32_t rec = pracow.recno();
    // Opens the same file under another alias and locks the employee's record, so that the next
    // change meets a lock it does not own.
    cattest::Holder other([path, rec] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, path, "PRACOW2", {});
        w.area(400).go_to(rec);
        return w.area(400).lock_record(0);
    });
    // Without the lock in place the change below would succeed and the refusal would not be
    // tested.
    ASSERT_TRUE(other.taken());
    rt::memvars().declare_public("PRNTR") = Value::integer(0);
    alerts.clear();
    EXPECT_FALSE(hr::apply_counter_change("000001", {2, 0}));
    // The refused 2 days must leave no trace: still 1 day, not 3.
    EXPECT_EQ(counters("000001"), std::make_pair(1.0, 26.5));
    // Must stop the test when the list is empty, since back() on an empty container is undefined.
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Nie udało się zmienić ilości dni urlopu;dodatkowego w Kartotece Pracowników"_cp);
}

// The year comes from the dismissal date and not from today, so no date source needs to be set.
TEST_F(LeaveRowTables, ReferenceYearOfADismissedEmployeeIsTheDismissalYear) {
    hr::EmployeeLeave e;
    e.dismissed = true;
    e.dismissal = D(2023, 5, 31);
    EXPECT_EQ(hr::leave_reference_year(e), 2023);
}

}  // namespace
