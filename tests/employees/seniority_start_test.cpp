// Seniority start dates from previous employment and unpaid leave, on small tables in a temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "employees/seniority_start.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "support/test_support.hpp"
#include "system/system_by_name.hpp"

using rt::Value;
using rt::dbf::FieldDef;
using rt::dbf::Workspace;

namespace {

rt::Date ymd(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }

// One POPZ row to be written: `from` goes to DATAP, `to` to DATAZ and `kind` to the one-character
// STAZ. A default rt::Date in `to` stands for a job with no end date.
struct Job {
    const char* employee;
    rt::Date from, to;
    const char* kind;
};
// One ABSENC row, written to DATA1, DATA2 and TYP_ABSEN. In the expected dates UC days are
// subtracted and UW days are not.
struct Absence {
    const char* employee;
    rt::Date from, to;
    const char* kind;
};

class SeniorityStart : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    static Workspace& ws() { return Workspace::instance(); }

    // Today is fixed at 2010-06-05 because unpaid leave counts up to today; with the real clock
    // the expected dates would drift. Registering the functions is what lets the second test call
    // LICZSTAZ by name.
    void SetUp() override {
        hr::register_system_functions();
        hr::set_today_source([] { return ymd(2010, 6, 5); });
    }
    // Rebuilds both tables from scratch, POPZ in area 1 and ABSENC in area 2. It runs once per
    // case on the same two paths, so the areas are closed before the files are created again. A
    // failed ASSERT_TRUE leaves this helper, not the calling test.
    void tables(const std::vector<Job>& jobs, const std::vector<Absence>& absences) {
        ws().close_all();
        std::string popz = (dir / "POPZ.DBF").string(), absenc = (dir / "ABSENC.DBF").string();
        Workspace::create(popz, {FieldDef{"NREWID", 'C', 6, 0, 0}, FieldDef{"DATAP", 'D', 8, 0, 0},
                                 FieldDef{"DATAZ", 'D', 8, 0, 0}, FieldDef{"STAZ", 'C', 1, 0, 0}});
        Workspace::create(absenc, {FieldDef{"NREWID", 'C', 6, 0, 0}, FieldDef{"DATA1", 'D', 8, 0, 0},
                                   FieldDef{"DATA2", 'D', 8, 0, 0}, FieldDef{"TYP_ABSEN", 'C', 2, 0, 0}});
        ws().use(1, popz, "POPZ", {rt::dbf::OpenMode::Exclusive, false});
        ws().use(2, absenc, "ABSENC", {rt::dbf::OpenMode::Exclusive, false});
        for (const auto& j : jobs) {
            ASSERT_TRUE(ws().area(1).append_blank());
            ws().area(1).put("NREWID", Value(j.employee));
            ws().area(1).put("DATAP", Value(j.from));
            ws().area(1).put("DATAZ", Value(j.to));
            ws().area(1).put("STAZ", Value(j.kind));
        }
        for (const auto& a : absences) {
            ASSERT_TRUE(ws().area(2).append_blank());
            ws().area(2).put("NREWID", Value(a.employee));
            ws().area(2).put("DATA1", Value(a.from));
            ws().area(2).put("DATA2", Value(a.to));
            ws().area(2).put("TYP_ABSEN", Value(a.kind));
        }
    }
};

TEST_F(SeniorityStart, CountsPreviousEmploymentOnceAndSubtractsUnpaidLeave) {
    const rt::Date hire = ymd(2010, 1, 1), none;
    // These 365 days put the start at 2009-01-01 when nothing is subtracted, so the leave cases
    // read as an offset from that date: ten days of leave give 2009-01-11.
    const std::vector<Job> year_in_firm = {{"1", ymd(2009, 1, 1), ymd(2009, 12, 31), "F"}};
    // The expected date is the hire date less the counted days. The two overlapping jobs cover
    // 2000-01-01 to 2001-06-30, 366 + 181 = 547 days, not 365 + 366. The firm row inside another
    // adds nothing to the 2192 days of 2000 to 2005, which reach back from 2010-01-01 to
    // 2004-01-01. Leave from 2010-06-01 to the year's end counts 5 days up to today, and leave
    // starting in July counts none.
    struct Case {
        const char* what;
        std::vector<Job> jobs;
        std::vector<Absence> absences;
        rt::Date total, in_firm;
    } cases[] = {
        {"nothing before", {}, {}, hire, hire},
        {"overlap counted once",
         {{"1", ymd(2000, 7, 1), ymd(2001, 6, 30), "T"}, {"1", ymd(2000, 1, 1), ymd(2000, 12, 31), "T"}},
         {},
         hire - 547,
         hire},
        {"not counted", {{"1", ymd(2000, 1, 1), ymd(2005, 12, 31), "N"}}, {}, hire, hire},
        {"in the firm moves both",
         {{"1", ymd(2005, 1, 1), ymd(2009, 12, 31), "F"}},
         {},
         ymd(2005, 1, 1),
         ymd(2005, 1, 1)},
        {"firm row inside an earlier firm row",
         {{"1", ymd(2000, 1, 1), ymd(2005, 12, 31), "F"}, {"1", ymd(2001, 1, 1), ymd(2002, 12, 31), "F"}},
         {},
         ymd(2004, 1, 1),
         ymd(2004, 1, 1)},
        {"cut at the day before hire", {{"1", ymd(2009, 1, 1), ymd(2011, 12, 31), "T"}}, {}, ymd(2009, 1, 1), hire},
        {"open row ends before hire", {{"1", ymd(2009, 1, 1), none, "T"}}, {}, ymd(2009, 1, 1), hire},
        {"starting on the hire date", {{"1", hire, ymd(2010, 12, 31), "F"}}, {}, hire, hire},
        {"another employee's rows", {{"2", ymd(2000, 1, 1), ymd(2005, 12, 31), "F"}}, {}, hire, hire},
        {"unpaid leave after hire",
         year_in_firm,
         {{"1", ymd(2010, 3, 1), ymd(2010, 3, 10), "UC"}},
         ymd(2009, 1, 11),
         ymd(2009, 1, 11)},
        {"unpaid leave counted up to today",
         year_in_firm,
         {{"1", ymd(2010, 6, 1), ymd(2010, 12, 31), "UC"}, {"1", ymd(2010, 7, 1), none, "UC"}},
         ymd(2009, 1, 6),
         ymd(2009, 1, 6)},
        {"other absences and leave before hire",
         year_in_firm,
         {{"1", ymd(2010, 3, 1), ymd(2010, 3, 10), "UW"},
          {"1", ymd(2009, 3, 1), ymd(2009, 3, 10), "UC"},
          {"2", ymd(2010, 3, 1), ymd(2010, 3, 10), "UC"}},
         ymd(2009, 1, 1),
         ymd(2009, 1, 1)},
    };
    for (const auto& c : cases) {
        tables(c.jobs, c.absences);
        hr::SeniorityStart s = hr::LICZSTAZ("1", hire);
        // The message shows the error in days, which tells a missed row from a boundary that is
        // off by one.
        EXPECT_EQ(s.total, c.total) << c.what << " total " << s.total.jdn() - c.total.jdn();
        EXPECT_EQ(s.in_firm, c.in_firm) << c.what << " in firm " << s.in_firm.jdn() - c.in_firm.jdn();
    }
}

TEST_F(SeniorityStart, TablesKeepTheirRecordAndTheResultComesByName) {
    // Employee 1 has 1826 days in the firm less 10 days of UC, so both results are 2005-01-11. The
    // second row of either table must not count: it is another employee's job and a UW absence.
    tables({{"1", ymd(2005, 1, 1), ymd(2009, 12, 31), "F"}, {"2", ymd(2000, 1, 1), ymd(2000, 12, 31), "T"}},
           {{"1", ymd(2010, 3, 1), ymd(2010, 3, 10), "UC"}, {"1", ymd(2010, 4, 1), ymd(2010, 4, 1), "UW"}});
    // Both tables stand on record 2 before the call, so the record checks at the end fail if the
    // calculation leaves either table where its own search stopped.
    ws().area(1).go_to(2);
    ws().area(2).go_to(2);
    Value r = rt::functions().call("LICZSTAZ", {Value("1"), Value(ymd(2010, 1, 1))});
    ASSERT_TRUE(r.is_array());
    EXPECT_EQ(r.array_items().at(0).date(), ymd(2005, 1, 11));
    EXPECT_EQ(r.array_items().at(1).date(), ymd(2005, 1, 11));
    EXPECT_EQ(ws().area(1).recno(), 2u);
    EXPECT_EQ(ws().area(2).recno(), 2u);
}

}  // namespace
