// The employment-history row valid on a date and the register-row test of the report conditions, on a real
// history table.
#include <gtest/gtest.h>

#include "employees/history/row_on_date.hpp"
#include "leave/leave_fixture.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"

namespace {

using rt::Value;

class History : public LeaveFixture {
protected:
    void SetUp() override {
        LeaveFixture::SetUp();
        employee("   101", D(2010, 1, 1), D(2005, 1, 1));
        history("   100", D(2009, 1, 1), 1, "A");
        history("   101", D(2010, 1, 1), 1, "B");
        history("   101", D(2015, 7, 1), 0.5, "C");
        history("   101", D(2020, 3, 1), 1, "D");
        history("   102", D(2011, 1, 1), 1, "E");
    }
    std::string position() { return area("POPS").get_text(area("POPS").field_index("STANO")); }
};

TEST_F(History, TheRowValidOnADateIsTheNewestDatedOnOrBeforeIt) {
    struct Case {
        const char* employee;
        rt::Date date;
        const char* position;  // nullptr: none, the table stays where it was
    } cases[] = {
        {"   101", D(2030, 1, 1), "D     "}, {"   101", D(2020, 3, 1), "D     "}, {"   101", D(2020, 2, 29), "C     "},
        {"   101", D(2015, 7, 1), "C     "}, {"   101", D(2010, 1, 1), "B     "}, {"   101", D(2009, 12, 31), nullptr},
        {"   100", D(2009, 6, 1), "A     "}, {"   103", D(2030, 1, 1), nullptr},  {"   10", D(2030, 1, 1), nullptr},
        {"   101", rt::Date(), nullptr},
    };
    auto& pops = area("POPS");
    for (const auto& c : cases) {
        pops.go_to(5);  // employee 102's row
        EXPECT_EQ(hr::POPSSZUK(c.employee, c.date), c.position != nullptr) << c.employee << " " << c.date.jdn();
        EXPECT_EQ(position(), c.position ? c.position : "E     ") << c.employee;
    }
    // By name, as the screens call it.
    EXPECT_TRUE(rt::functions().call("POPSSZUK", {Value("   101"), Value(D(2016, 1, 1))}).logical());
    EXPECT_EQ(position(), "C     ");
    // Without the history table open there is nothing to find.
    ws().close(ws().area_of("POPS"));
    EXPECT_FALSE(hr::POPSSZUK("   101", D(2016, 1, 1)));
}

TEST_F(History, RegisterRowOnADateTellsWhetherTheCurrentRowIsTheValidOne) {
    auto& pops = area("POPS");
    struct Case {
        std::uint32_t current;
        const char* field;
        rt::Date date;
        bool result;
    } cases[] = {
        {3, "D_WYNZAS", D(2016, 1, 1), true},                                          // row C is valid then
        {2, "D_WYNZAS", D(2016, 1, 1), false},                                         // row B is not
        {4, "D_WYNZAS", D(2016, 1, 1), false}, {2, "D_WYNZAS", D(2005, 1, 1), false},  // no row valid
        {3, "D_ZW", D(2016, 1, 1), false},                                             // not a register's date field
    };
    for (const auto& c : cases) {
        pops.go_to(c.current);
        EXPECT_EQ(hr::STANWDNIU(c.field, c.date, "01", D(2010, 1, 1)), c.result) << c.current << " " << c.field;
        // The report goes on from the row it is on.
        EXPECT_EQ(pops.recno(), c.current);
    }
    // The condition text the user-defined reports build.
    pops.go_to(4);
    Value r = rt::eval_text("stanwdniu('D_WYNZAS',ctod('" + rt::fmt::dtoc(D(2021, 1, 1), rt::settings()) +
                            "'),PRACOW->typumowy,PRACOW->d_um)");
    ASSERT_TRUE(r.is_logical());
    EXPECT_TRUE(r.logical());
}

}  // namespace

namespace {

TEST_F(History, DisabilityAndLoanRowsComeFromTheirOwnLookUps) {
    // The disability history's rows are found by its own look-up: the newest certificate begun on or before the
    // date and not ended before it.
    ASSERT_TRUE(hr::KELPOPEN(52, std::nullopt, "AE"));  // POPI
    auto& popi = area("POPI");
    const auto row = [&](rt::Date from, rt::Date to) {
        EXPECT_TRUE(popi.append_blank());
        popi.put("NREWID", Value("   101"));
        popi.put("DINVOD", Value(from));
        popi.put("DINVDO", Value(to));
        popi.commit();
        popi.unlock_all();
        return popi.recno();
    };
    row(D(2016, 6, 1), {});  // begun after the date
    const std::uint32_t valid = row(D(2015, 1, 1), {});
    const std::uint32_t ended = row(D(2010, 1, 1), D(2012, 12, 31));
    // On another row: the table goes back to it and the row is not the valid one.
    popi.go_to(ended);
    EXPECT_FALSE(hr::STANWDNIU("DINVOD", D(2016, 1, 1), "", {}));
    EXPECT_EQ(popi.recno(), ended);
    popi.go_to(valid);
    EXPECT_TRUE(hr::STANWDNIU("DINVOD", D(2016, 1, 1), "", {}));
    EXPECT_EQ(popi.recno(), valid);
    // No certificate on the date.
    EXPECT_FALSE(hr::STANWDNIU("DINVOD", D(2013, 6, 1), "", {}));
    EXPECT_EQ(popi.recno(), valid);
    // The loan fund's table is not open: no row.
    EXPECT_FALSE(hr::STANWDNIU("DPOZOD", D(2016, 1, 1), "", {}));
}

}  // namespace
