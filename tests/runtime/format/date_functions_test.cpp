/*
 * Checks how dates and clock times turn into text and numbers and back, and how the date format
 * and century flag in Settings steer the printing. The tests that need Settings build their own
 * and change it step by step, so the order of their statements matters. A failed date parse shows
 * as an empty Date, a failed time parse as -1.
 */
#include "runtime/format/date_functions.hpp"

#include <gtest/gtest.h>

namespace {

using namespace rt::fmt;
using rt::Date;

Date ymd(int y, int m, int d) { return Date::from_ymd(y, m, d); }

TEST(DateFormat, NamedFormatsAndCentury) {
    Settings s;
    // The stored pattern keeps its two-digit year; effective_date_format widens yy to yyyy while
    // century is true.
    ASSERT_TRUE(set_date_format(s, "ansi"));
    EXPECT_EQ(s.date_format, "yy.mm.dd");
    EXPECT_TRUE(s.century);  // a named format keeps the century setting
    EXPECT_EQ(effective_date_format(s), "yyyy.mm.dd");
    s.century = false;
    EXPECT_EQ(effective_date_format(s), "yy.mm.dd");
    ASSERT_TRUE(set_date_format(s, "GERMAN"));
    EXPECT_EQ(dtoc(ymd(2024, 3, 5), s), "05.03.24");
    s.century = true;
    EXPECT_EQ(dtoc(ymd(2024, 3, 5), s), "05.03.2024");
    EXPECT_EQ(named_date_format("American"), "mm/dd/yy");
    EXPECT_FALSE(named_date_format("Polish"));
}

TEST(DateFormat, ExplicitPatternSetsTheCentury) {
    Settings s;
    // The number of y's sets the flag here: two turn century off, four turn it on.
    ASSERT_TRUE(set_date_format(s, "dd-mm-yy"));
    EXPECT_FALSE(s.century);
    EXPECT_EQ(dtoc(ymd(1999, 12, 31), s), "31-12-99");
    ASSERT_TRUE(set_date_format(s, "YYYY/MM/DD"));
    EXPECT_TRUE(s.century);
    EXPECT_EQ(dtoc(ymd(1999, 12, 31), s), "1999/12/31");
    EXPECT_FALSE(set_date_format(s, "dd.mm"));
    EXPECT_FALSE(set_date_format(s, "dd.mm.dd"));
    EXPECT_FALSE(set_date_format(s, ""));
    EXPECT_EQ(s.date_format, "YYYY/MM/DD");  // a refused format changes nothing
}

TEST(DateText, DtosStodRoundTrip) {
    for (int jdn : {1721426, 2415021, 2451545, 2460385, 5373484}) {
        Date d = Date::from_jdn(jdn);
        // Qualified because a std::string argument would also bring in std::stod through
        // argument-dependent lookup.
        EXPECT_EQ(rt::fmt::stod(dtos(d)), d) << jdn;
    }
    EXPECT_EQ(dtos(ymd(1, 1, 1)), "00010101");
    // Eight digits must start at the first character and form a real date; text after them is
    // ignored.
    EXPECT_TRUE(stod("2024031").empty());
    EXPECT_TRUE(stod(" 20240315").empty());
    EXPECT_TRUE(stod("2024-3-15").empty());
    EXPECT_TRUE(stod("00000101").empty());
    EXPECT_EQ(stod("20240315xyz"), ymd(2024, 3, 15));
}

TEST(DateText, EmptyDateInEveryPattern) {
    // Blanks fill each field at its width, so an empty date takes as much room as a real one.
    EXPECT_EQ(dtoc(Date(), "dd/mm/yy"), "  /  /  ");
    EXPECT_EQ(dtoc(Date(), "yyyy.mm.dd"), "    .  .  ");
    EXPECT_EQ(dtos(Date()), "        ");
}

TEST(DateText, CtodFollowsPatternAndEpoch) {
    // 24 would be 1924, before the epoch 1940, so it moves up a century to 2024; a four-digit year
    // ignores the epoch.
    EXPECT_EQ(ctod("15/03/24", "dd/mm/yy", 1940), ymd(2024, 3, 15));
    EXPECT_EQ(ctod("03/15/1924", "mm/dd/yyyy", 1940), ymd(1924, 3, 15));
    EXPECT_EQ(ctod("20240315", "yyyy.mm.dd", 1940), ymd(2024, 3, 15));  // fields read by their widths
    EXPECT_EQ(ctod("2024.3.5", "yyyy.mm.dd", 1940), ymd(2024, 3, 5));
    EXPECT_EQ(ctod(" 1.1.50", "dd.mm.yy", 1940), ymd(1950, 1, 1));
    EXPECT_EQ(ctod("1.1.50", "dd.mm.yy", 1960), ymd(2050, 1, 1));
    EXPECT_EQ(ctod("1.1.0", "dd.mm.yy", 1940), ymd(2000, 1, 1));
    EXPECT_TRUE(ctod("    .  .  ", "yyyy.mm.dd", 1940).empty());
    EXPECT_TRUE(ctod("2024.13.01", "yyyy.mm.dd", 1940).empty());
    EXPECT_TRUE(ctod("2024.02", "yyyy.mm.dd", 1940).empty());
    EXPECT_TRUE(ctod("abc", "yyyy.mm.dd", 1940).empty());
    EXPECT_TRUE(ctod("2024.01.01", "nonsense", 1940).empty());
    EXPECT_EQ(epoch_year(99, 1940), 1999);
    EXPECT_EQ(epoch_year(39, 1940), 2039);
    EXPECT_EQ(epoch_year(0, 1900), 1900);
    EXPECT_EQ(epoch_year(5, 1995), 2005);
}

TEST(DateParts, NamesAndNumbers) {
    Date d = ymd(2024, 3, 15);  // a Friday
    EXPECT_EQ(cdow(d), "Friday");
    EXPECT_EQ(cmonth(d), "March");
    EXPECT_EQ(cdow(ymd(2024, 3, 17)), "Sunday");
    EXPECT_EQ(cmonth(12), "December");
    EXPECT_EQ(cmonth(0), "");
    EXPECT_EQ(cdow(Date()), "");
    EXPECT_EQ(cmonth(Date()), "");
    EXPECT_EQ(day(Date()), 0);
    EXPECT_EQ(dow(Date()), 0);
    EXPECT_EQ(year_num(d).fmt, (NumFmt{5, 0}));
    EXPECT_EQ(dow_num(d).value, 6);
}

TEST(DateParts, DescendOrdersLaterFirst) {
    // The result is 5231808 minus the day number: an empty date counts as 0, and 1999-12-31 gives
    // 5231808 - 2451544 = 2780264.
    EXPECT_EQ(descend(Date()).value, 5231808);
    EXPECT_EQ(descend(ymd(1999, 12, 31)).value, 2780264);
    EXPECT_GT(descend(ymd(2024, 1, 1)).value, descend(ymd(2024, 1, 2)).value);
}

TEST(Time, TextAndSeconds) {
    EXPECT_EQ(time_text(0), "00:00:00");
    // The fraction is cut, not rounded: 3723 is 1 * 3600 + 2 * 60 + 3.
    EXPECT_EQ(time_text(3723.99), "01:02:03");
    EXPECT_EQ(time_text(86399), "23:59:59");
    EXPECT_EQ(seconds_of("01:02:03"), 3723);
    // Missing seconds count as zero: 12 * 3600 + 30 * 60 = 45000.
    EXPECT_EQ(seconds_of("12:30"), 45000);
    EXPECT_EQ(seconds_of("25:00:00"), -1);
    EXPECT_EQ(seconds_of(""), -1);
    EXPECT_EQ(seconds_of("ab"), -1);
    double now = seconds_now();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 86400);
    EXPECT_EQ(time_now().size(), 8u);
}

}  // namespace
