// The calendar tables as the working-time functions use them: KALENGR (171, one row per group) and KALEN (165, one
// row per group and day), and the absences (155) whose "WS" days the counts leave out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/table_use.hpp"
#include "common/area_state.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "worktime/time_units.hpp"

namespace hr {

inline constexpr int kKalenId = 165;
inline constexpr int kKalengrId = 171;
inline constexpr int kAbsencId = 155;

// Field positions of a KALEN row, found once per table use.
struct KalenFields {
    int grupa = -1, dzien = -1, typ = -1;
    int hours[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    explicit KalenFields(rt::dbf::WorkArea& wa);
};

// A calendar day as it is stored: its eight hours and its type (" ", "O", "W").
struct CalendarDay {
    DayHours hours{};
    char type = ' ';
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;

    // The register's value array: the eight hours, then the type.
    void slots(auto&& slot) {
        for (std::size_t i = 0; i < hours.size(); ++i) slot(i + 1, hours[i], 2);
        slot(9, type);
    }
};

CalendarDay read_day(rt::dbf::WorkArea& wa, const KalenFields& f);
// Writes the hours and the type into the current (locked) row.
void write_day(rt::dbf::WorkArea& wa, const KalenFields& f, const CalendarDay& d);

// The group code as the key holds it: three characters.
std::string group_key(std::string_view group);
// The KALEN key of a group's day.
std::string day_key(std::string_view group, rt::Date day);

// In an open KALEN area: positions on the group's row of the day; false (position undefined) when missing.
bool seek_day(rt::dbf::WorkArea& wa, std::string_view group, rt::Date day);

}  // namespace hr
