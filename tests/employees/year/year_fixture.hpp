// The leave fixture with the absence and calendar-day tables open, the employee's names and the numbers the year
// functions are given, the PRACOW row found by number, and no waiting for locks.
#pragma once

#include <algorithm>

#include "../leave/leave_fixture.hpp"
#include "runtime/xbase/memvar.hpp"
#include "tests/catalog/holder.hpp"
#include "tests/support/rows.hpp"

// Fills the tables the year functions work on and reads their result back. The input helpers
// append records for one employee at a time, rows_of() and record_of() then look through URLOP,
// and hold() locks a record from another process. The helpers share the work areas and move them,
// so a test calls go_to() before a function that works on the current employee. Numbers and codes
// are compared at full field width, blanks included.
class YearFixture : public LeaveFixture {
protected:
    void SetUp() override {
        LeaveFixture::SetUp();
        // A table that cannot be opened is a fatal failure in SetUp(), after which gtest does not
        // run the test body.
        for (int id : {hr::kAbsencId, hr::kKalenId, 158}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE"));
        rt::memvars().declare_public("PRNTR") = rt::Value::integer(0);
        rt::memvars().declare_public("PRNTF") = rt::Value::integer(0);
    }
    // Relies on employee() leaving PRACOW on the new record, since the current record is the one
    // locked and filled. A failed assertion returns from this helper but does not stop the test
    // that called it.
    void person(const std::string& number, rt::Date hire, rt::Date seniority_start, const std::string& sex = "M",
                rt::Date dismissed = {}) {
        employee(number, hire, seniority_start, dismissed);
        auto& wa = area("PRACOW");
        ASSERT_TRUE(wa.lock_record(wa.recno()));
        wa.put("NAZWISKO", rt::Value("NOWAK"));
        wa.put("IMIE", rt::Value(sex == "K" ? "ANNA" : "JAN"));
        wa.put("PLEC", rt::Value(sex));
        // Derived from the date, so the mark and the dismissal date cannot disagree.
        wa.put("ZWOLN", rt::Value(dismissed.empty() ? " " : "T"));
        wa.commit();
        wa.unlock_all();
        history(number, hire, 1, "REFERENT");
    }
    // Leaves the employee table on the employee.
    void go_to(const std::string& number) {
        auto& wa = area("PRACOW");
        wa.set_order(8);
        ASSERT_TRUE(wa.seek(rt::Value(number), false));
    }
    // Leaves URLOP on the appended record, which a caller can then take with recno().
    void row(const std::string& number, rt::Date d, const std::string& code, int days, double hours,
             bool by_hand = false, const std::string& settled = " ") {
        auto& wa = area("URLOP");
        testsupport::append_row(wa, {{"NREWID", rt::Value(number)},
                                     {"DURLOD", rt::Value(d)},
                                     {"KODU", rt::Value(code)},
                                     {"DNIU", rt::Value::number(days, 0)},
                                     {"RBGU", rt::Value::number(hours, 2)},
                                     {"RECZNIE", rt::Value(by_hand ? "T" : " ")},
                                     {"SPROZL", rt::Value(settled)},
                                     {"OPISU", rt::Value("dodany")}});
    }
    void absence(const std::string& number, rt::Date from, rt::Date to, const std::string& kind, int days,
                 double hours) {
        auto& wa = area("ABSENC");
        testsupport::append_row(wa, {{"NREWID", rt::Value(number)},
                                     {"DATA1", rt::Value(from)},
                                     {"DATA2", rt::Value(to)},
                                     {"TYP_ABSEN", rt::Value(kind)},
                                     {"DNI", rt::Value::number(days, 0)},
                                     {"ARBG", rt::Value::number(hours, 2)}});
    }
    // The employee's rows of a code as {date, days, hours, by hand}.
    using Short = std::tuple<rt::Date, int, double, bool>;
    // Keeps the order of rows(), which the tests compare as well. The code needs its trailing
    // blank: "UN " matches, "UN" finds nothing.
    std::vector<Short> rows_of(const std::string& number, const std::string& code) {
        std::vector<Short> out;
        for (const Row& r : rows())
            if (std::get<0>(r) == number && std::get<1>(r) == code)
                out.emplace_back(std::get<2>(r), std::get<3>(r), std::get<4>(r), std::get<5>(r));
        return out;
    }
    // Goes through the table in record order and gives the first match that is not deleted, or 0,
    // which is no valid record number. URLOP stays in that order afterwards, on the match or at
    // the end.
    std::uint32_t record_of(const std::string& number, rt::Date d, const std::string& code) {
        auto& wa = area("URLOP");
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (!wa.deleted() && wa.get_text(wa.field_index("NREWID")) == number &&
                wa.get_date(wa.field_index("DURLOD")) == d && wa.get_text(wa.field_index("KODU")) == code)
                return wa.recno();
        return 0;
    }
    // Another process holds a record of a table until the holder goes.
    static std::unique_ptr<cattest::Holder> hold(const char* alias, std::uint32_t recno) {
        const std::string path = area(alias).table().path();
        // The path and number are copied into the function, which opens the table shared in an
        // area of its own. Its result tells whether the lock was obtained, and the tests check
        // taken() before they rely on it.
        return std::make_unique<cattest::Holder>([path, recno] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, path, "INNY", {rt::dbf::OpenMode::Shared, false});
            return w.area(400).lock_record(recno);
        });
    }
};
