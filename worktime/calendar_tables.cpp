/*
 * Maps calendar rows to CalendarDay values and builds the keys that find them. KalenFields looks
 * up the columns once, read_day and write_day use those positions on the current row, and seek_day
 * must have found that row first.
 */
#include "worktime/calendar_tables.hpp"

#include "catalog/areas.hpp"
#include "catalog/opener.hpp"
#include "runtime/format/date_functions.hpp"

namespace hr {

KalenFields::KalenFields(rt::dbf::WorkArea& wa) {
    grupa = wa.field_index("GRUPA");
    dzien = wa.field_index("DZIEN");
    typ = wa.field_index("TYP");
    static const char* names[8] = {"GODZOD",  "GODZDO",  "GODZOD1", "GODZDO1",
                                   "GODZOD2", "GODZDO2", "GODZOD3", "GODZDO3"};
    for (int i = 0; i < 8; ++i) hours[i] = wa.field_index(names[i]);
}

CalendarDay read_day(rt::dbf::WorkArea& wa, const KalenFields& f) {
    CalendarDay d;
    // A column the table lacks has a negative position: it reads as 0 here and write_day skips it.
    for (int i = 0; i < 8; ++i) d.hours[static_cast<std::size_t>(i)] = f.hours[i] >= 0 ? wa.get_number(f.hours[i]) : 0;
    std::string t = f.typ >= 0 ? wa.get_text(f.typ) : std::string(" ");
    d.type = t.empty() ? ' ' : t[0];
    return d;
}

void write_day(rt::dbf::WorkArea& wa, const KalenFields& f, const CalendarDay& d) {
    for (int i = 0; i < 8; ++i)
        if (f.hours[i] >= 0) wa.put_number(f.hours[i], d.hours[static_cast<std::size_t>(i)]);
    if (f.typ >= 0) wa.put_text(f.typ, std::string(1, d.type));
}

std::string group_key(std::string_view group) {
    std::string g(group);
    // Pads or cuts to three characters, so "A" on 5 March 2024 gives the key "A  20240305".
    g.resize(3, ' ');
    return g;
}

std::string day_key(std::string_view group, rt::Date day) { return group_key(group) + rt::fmt::dtos(day); }

bool seek_day(rt::dbf::WorkArea& wa, std::string_view group, rt::Date day) {
    return wa.seek(rt::Value(day_key(group, day)));
}

}  // namespace hr
