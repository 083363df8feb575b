// Bulk changes of the calendar: a whole year of a group (generation), the pattern fill of a range of days, and
// the deletion of a group or of one of its years. Each runs under the table lock of KALEN; none asks or shows
// anything (the dialogs in calendar_dialogs ask first).
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "worktime/time_units.hpp"

namespace hr {

// Progress of a bulk change: (done, total).
using CalendarProgress = std::function<void(long done, long total)>;

struct YearSettings {
    DayHours hours{8, 16, 0, 0, 0, 0, 0, 0};
    bool free_saturdays = true;
    bool sundays_holidays = true;
    bool holidays = true;
    std::string pattern;  // a pattern group: its days are copied (blank: the hours above)
};

// Whether the group has any row in the year.
bool year_has_rows(std::string_view group, int year);
// Why a pattern group cannot serve the groups generated for the year; nullopt when it can.
std::optional<std::string> pattern_refusal(std::string_view pattern, const std::vector<std::string>& groups, int year);

// Writes every day of the year for the group (rows that exist are overwritten, missing ones appended): a public
// holiday is "W" with no hours when `holidays` is on; else the pattern's day when there is one; else the hours,
// with Saturdays "O" and Sundays "W" without hours when those switches are on. Returns the days written: 0 when
// the group or the pattern is unknown, the pattern has no row on 1 January, or the table lock cannot be had.
int generate_year(std::string_view group, int year, const YearSettings& s, const CalendarProgress& progress = {});

// One line of the weekly fill.
struct WeekLine {
    char type = ' ';
    double from = 8, to = 16;
    std::set<int> weekdays;  // 1 Monday .. 7 Sunday
};
struct FillSettings {
    bool cyclic = true;
    // weekly
    WeekLine lines[3];
    bool skip_free = true;
    bool skip_holidays_weekly = true;
    // cyclic
    double start = 8;
    double work[4] = {0, 0, 0, 0};  // decimal hours
    double free[4] = {0, 0, 0, 0};
    bool skip_holidays_cyclic = false;
};

// A step of the cycle: period 1 and the day type.
struct CycleEntry {
    double from = 0, to = 0;
    char type = ' ';
    friend bool operator==(const CycleEntry&, const CycleEntry&) = default;
};
std::vector<CycleEntry> build_cycle(double start, const double work[4], const double free[4]);

// The weekday codes "PON" .. "NIE" as the fill's lines keep them, and back.
std::string weekday_codes(const std::set<int>& days);
std::set<int> weekdays_of(std::string_view codes);
// Monday 1 .. Sunday 7.
int iso_weekday(rt::Date d);

// Fills the group's days from..to (rows that are missing are appended); false when the lock cannot be had.
bool fill_calendar(std::string_view group, rt::Date from, rt::Date to, const FillSettings& s,
                   const CalendarProgress& progress = {});

enum class DeleteResult { Deleted, Nothing, LockFailed };
// Every row of the group is blanked and deleted under the table lock, then its KALENGR row under a record lock.
DeleteResult delete_group(std::string_view group, const CalendarProgress& progress = {});
// Every row of the group in the year, under the table lock.
DeleteResult delete_group_year(std::string_view group, int year, const CalendarProgress& progress = {});

// A KALENGR row: added (false when the code is taken or the append fails) or changed (false when missing or
// not lockable).
bool add_group(std::string_view code, std::string_view name, double norm);
bool update_group(std::string_view code, std::string_view name, double norm);

}  // namespace hr
