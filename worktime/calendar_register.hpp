// The pieces of the calendar register that do not depend on the register engine: its module state, the header
// and month grid, the day cell of the current and of other days, the moves of its navigation keys, the day search,
// the day form and the write of a day. The engine's callbacks (NAGKALEN, WYSWKALEN, DS_KALEN, SZUKKALEN, US_KALEN,
// RP_KALEN, SP_KALEN, GT_KALEN, GRUPKALEN) are thin calls of these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

// Module state of the register.
struct CalendarScreenState {
    int shown_year = 0, shown_month = 0;  // the month whose header is on the screen
    bool day_changed = false;             // a day was written: the month counts are redrawn
    rt::Date last_search;                 // the date searched last
    std::string c_s, c_k, c_h;            // working days, holidays, free days
    std::function<rt::Date()> today;      // the day the register starts in; the system date unless set
    std::string group;                    // the group shown and its current day: the defaults of the group
    rt::Date day;                         // functions, the generation and the pattern fill
};
CalendarScreenState& calendar_screen_state();
void reset_calendar_screen_state();
// Today as the register sees it (calendar_screen_state().today, else the system date).
rt::Date calendar_today();
// Takes the three colours from the colour variables (when the register starts).
void take_calendar_colours();

// Screen rows of the register.
inline constexpr int kMonthRow = 4, kGroupRow = 5, kDayRow = 7, kPeriodsRow = 8, kGridHeadRow = 9, kGridTop = 10;

// NAGKALEN: the month header, the group line and the month grid of the day's month.
void draw_calendar_header(rt::Console& c, std::string_view group, rt::Date day);
// WYSWKALEN: the grid of the month with each day that has a row in the colour of its type.
void draw_month_grid(rt::Console& c, std::string_view group, int year, int month);
// DS_KALEN: the current day framed double with its two lines; another day's single frame (and the month counts
// when a day changed since they were drawn).
void draw_calendar_day(rt::Console& c, std::string_view group, rt::Date day, bool current);

// Where a navigation key leads from a day: the day, and "Koniec zbioru." / "Początek zbioru." at the group's ends.
struct CalendarMove {
    rt::Date day;
    std::string message;
};
// Keys: PgDn, PgUp, Down, Up, End, Home, Ctrl+Down, Ctrl+Up, Ctrl+F2, Ctrl+F3 (the console's codes).
std::optional<CalendarMove> calendar_move(std::string_view group, rt::Date from, int key);
// The group's first and last day with a row; empty dates when the group has none.
rt::Date first_day(std::string_view group);
rt::Date last_day(std::string_view group);

// SZUKKALEN: asks "Szukaj dnia:" and gives the day when the group has it; says so when it has not.
std::optional<rt::Date> SZUKKALEN(rt::Console& c, std::string_view group);

// GT_KALEN: the day form over the day's values; true when confirmed.
bool GT_KALEN(rt::Console& c, std::string_view group, rt::Date date, CalendarDay& day);
// RP_KALEN: writes the day's values under a record lock; sets the day-changed flag when any differs. False when
// the row is missing or cannot be locked.
bool RP_KALEN(std::string_view group, rt::Date date, const CalendarDay& day);

}  // namespace hr
