// The texts of the calendar's screens and print: headers, the day lines, the grid position of a day, the day
// form's order checks, the generation's closing text and the month block of the print.
#include <gtest/gtest.h>

#include "calendar_fixture.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/xbase/sets.hpp"
#include "worktime/calendar_texts.hpp"

namespace {

TEST(CalendarTexts, HeadersAndDayLines) {
    EXPECT_EQ(hr::month_header(2024, 4, 21, 168),
              "KWIECIEŃ'2024   Ilość dni roboczych: 21   Ilość roboczogodzin: 168.00"_cp);
    EXPECT_EQ(hr::group_header("S  ", "Grupa S", 7.30), "KALENDARZ    GRUPA: S    NAZWA: Grupa S  NORMA DOBOWA: 07:30");
    hr::CalendarDay d{{8, 12, 12.30, 16.30, 0, 0, 0, 0}, ' '};
    EXPECT_EQ(hr::day_line(D(2024, 4, 2), d), "DZIEŃ: 2024.04.02   Ilość rbg: 8.00   Typ dnia: Roboczy"_cp);
    EXPECT_EQ(hr::periods_line(d), "CZAS PRACY:  08:00 - 12:00   12:30 - 16:30   00:00 - 00:00   00:00 - 00:00");
    EXPECT_EQ(hr::day_type_label('W'), "Święto"_cp);
    EXPECT_EQ(hr::day_type_label('O'), "Wolny");
    EXPECT_EQ(hr::month_name(12), "GRUDZIEŃ"_cp);
}

TEST(CalendarTexts, GridPlacesDaysByWeekdayMondayFirst) {
    struct Case {
        rt::Date d;
        int week, column;
    } cases[] = {
        {D(2024, 4, 1), 0, 0}, {D(2024, 4, 7), 0, 6},  {D(2024, 4, 8), 1, 0}, {D(2024, 4, 30), 4, 1},
        {D(2024, 9, 1), 0, 6}, {D(2024, 9, 30), 5, 0}, {D(2026, 2, 1), 0, 6}, {D(2026, 2, 28), 4, 5},
        {D(2024, 5, 1), 0, 2}, {D(2024, 5, 31), 4, 4},
    };
    for (auto c : cases) {
        auto g = hr::grid_cell(c.d);
        EXPECT_EQ(g.week, c.week) << c.d.ymd().month << "." << c.d.ymd().day;
        EXPECT_EQ(g.column, c.column) << c.d.ymd().month << "." << c.d.ymd().day;
    }
}

TEST(CalendarTexts, PeriodsMustFollowEachOther) {
    const std::string later = "Czas zakończenia okresu pracy późniejszy;niż czas rozpoczęcia okresu następnego"_cp;
    const std::string earlier =
        "Czas rozpoczęcia okresu pracy wcześniejszy;niż czas zakończenia okresu poprzedniego"_cp;
    const std::string gap = "Poprzedni okres pracy jest niewypełniony"_cp;
    struct Case {
        hr::DayHours h;
        std::optional<std::string> refusal;
    } cases[] = {
        {{8, 16, 0, 0, 0, 0, 0, 0}, std::nullopt}, {{8, 12, 13, 16, 17, 18, 19, 20}, std::nullopt},
        {{22, 6, 0, 0, 0, 0, 0, 0}, std::nullopt}, {{8, 12, 12, 16, 0, 0, 0, 0}, later},
        {{8, 12, 11, 16, 0, 0, 0, 0}, later},      {{8, 12, 0, 0, 13, 14, 0, 0}, gap},
        {{0, 0, 8, 12, 0, 0, 0, 0}, gap},          {{8, 12, 13, 16, 0, 0, 17, 18}, gap},
        {{8, 12, 13, 16, 15, 18, 0, 0}, later},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::periods_refusal(c.h), c.refusal) << c.h[0] << " " << c.h[2];
    // Field by field: the start of a period says it is too early, the end of the one before that it is too late.
    const hr::DayHours overlap{8, 12, 11, 16, 0, 0, 0, 0};
    EXPECT_EQ(hr::period_field_refusal(overlap, 1), later);
    EXPECT_EQ(hr::period_field_refusal(overlap, 2), earlier);
    EXPECT_EQ(hr::period_field_refusal(overlap, 0), std::nullopt);
    EXPECT_EQ(hr::period_field_refusal(overlap, 3), std::nullopt);
    EXPECT_EQ(hr::period_field_refusal({8, 12, 0, 0, 13, 14, 0, 0}, 4), gap);
    EXPECT_EQ(hr::period_field_refusal({8, 12, 0, 0, 13, 14, 0, 0}, 3), std::nullopt);
}

TEST(CalendarTexts, GenerationClosingNamesWrittenAndLockedOutGroups) {
    EXPECT_EQ(hr::generation_closing(2024, {"S  ", "A1 "}, {}),
              "Wygenerowano rok 2024 dla grupy kalendarzy: S, A1;"
              "Proszę zaktualizować absencje obejmujące swym zakresem rok 2024."_cp);
    EXPECT_EQ(hr::generation_closing(2024, {"S"}, {"T", "U"}),
              "Wygenerowano rok 2024 dla grupy kalendarzy: S;"
              "Proszę zaktualizować absencje obejmujące swym zakresem rok 2024.;"
              "Nie wygenerowano roku 2024 dla grup: T, U"_cp);
    EXPECT_EQ(hr::generation_closing(2024, {}, {"T"}), "Nie wygenerowano roku 2024 dla grup: T");
    EXPECT_EQ(hr::generation_closing(2024, {}, {}), "");
}

class MonthBlock : public CalendarFixture {};

TEST_F(MonthBlock, AprilOf2024) {
    group("S");
    ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
    put_day("S", D(2024, 4, 3), {{8, 12, 13, 17, 0, 0, 0, 0}, ' '});
    auto lines = hr::month_block("S", 2024, 4, "<", ">");
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "KWIECIEŃ'2024          Dni: 21          rbg: 168.00"_cp);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        std::string l = lines[i];
        // every line but the dates' is 85 characters (the bold codes take no room on paper)
        if (l.find('<') == std::string::npos) {
            EXPECT_EQ(l.size(), 85u) << i;
        }
    }
    EXPECT_EQ(lines[2].substr(0, 13), "\xB3Poniedz.   \xB3");
    // First week: dates Monday 1st to Sunday 7th, one period line (the 3rd's second period has its own line), rbg.
    EXPECT_EQ(lines[4].substr(0, 14), "\xB3<2024.04.01> ");
    EXPECT_EQ(lines[5].substr(0, 25),
              "\xB3           \xB3"
              "08:00-16:00\xB3");
    EXPECT_EQ(lines[5].substr(24, 13),
              "\xB3"
              "08:00-12:00\xB3");
    EXPECT_EQ(lines[6].substr(24, 13),
              "\xB3"
              "13:00-17:00\xB3");
    EXPECT_EQ(lines[7].substr(0, 25), "\xB3rbg: 0.00 \x97\xB3rbg: 8.00 R\xB3");
    EXPECT_EQ(lines[7].substr(72, 13), "\xB3rbg: 0.00 \x97\xB3");  // Sunday holiday
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[lines.size() - 2].substr(0, 1), "\xC0");
}

TEST_F(MonthBlock, AShorterDateFormatKeepsTheBarsInTheirColumns) {
    // A spreadsheet's date format ("yy-mm-dd") is shorter than the cell: the bars stay where the other lines have
    // them, so that the cells are cut right.
    group("S");
    ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
    rt::fmt::set_date_format(rt::settings(), "yy-mm-dd");
    const auto lines = hr::month_block("S", 2024, 4, "", "");
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[4],
              "\xB3"
              "24-04-01   \xB3"
              "24-04-02   \xB3"
              "24-04-03   \xB3"
              "24-04-04   \xB3"
              "24-04-05   \xB3"
              "24-04-06   \xB3"
              "24-04-07   \xB3");
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 85u) << i;
}

}  // namespace
