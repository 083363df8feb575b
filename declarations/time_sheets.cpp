/*
 * Builds two monthly prints from the employee, calendar and absence tables: a working-time sheet
 * per employee and an attendance list with up to four employees side by side. For each print a
 * dialog run asks for the month and the people, builds a temporary index on PRACOW and collects
 * record numbers; a print function then moves PRACOW to each record and has the text lines made.
 * The line makers CZPRMCAB and WYPOBPR read the employee from PRACOW's current record, so the
 * caller must position it first. The sheet functions take the month as YYMM, the attendance
 * functions as YYYYMM.
 */
#include "declarations/time_sheets.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

#include "common/date_periods.hpp"
#include "declarations/hr_prints.hpp"
#include "declarations/print_support.hpp"
#include "employees/container.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/report_object.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"
#include "worktime/time_units.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace prints;

namespace {

using rt::fmt::padc;
using rt::fmt::padl;
using rt::fmt::padr;

constexpr int kDanerokuId = 151;

// ---------------------------------------------------------------- what both prints read

struct Absence {
    rt::Date from, to;
    std::string kind;
    double hours = 0;
};

// Kinds counted in days: not shown on a day that is not a working day.
bool day_counted(std::string_view kind) {
    for (const char* k : {"UW", "UZ", "NN", "UO", "PP", "SK", "OZ"})
        if (kind == k) return true;
    return false;
}

// The employee's absences overlapping the range, in date order.
std::vector<Absence> absences_of(const std::string& employee, rt::Date from, rt::Date to) {
    std::vector<Absence> out;
    TableUse use(kAbsencId, "ABSENC", 1);
    if (!use.ok()) return out;
    rt::dbf::WorkArea& ab = use.wa();
    // The soft seek may stop on another employee's record when this one has no absences, so the
    // loop checks NREWID before it takes anything.
    for (ab.seek(Value(employee), true); !ab.eof() && text(&ab, "NREWID") == employee; ab.skip()) {
        const rt::Date a = date(&ab, "DATA1"), b = date(&ab, "DATA2");
        if (a > to || b < from) continue;
        // The dates are stored uncut and may reach outside the range; WYPOBPR has to clip them
        // before using them as day indexes.
        out.push_back({a, b, text(&ab, "TYP_ABSEN"), number(&ab, "ARBG")});
    }
    return out;
}

// Both end dates belong to the absence. Where two overlap, the first in the list wins. The pointer
// is valid only as long as the list is.
const Absence* absence_on(const std::vector<Absence>& list, rt::Date day) {
    for (const Absence& a : list)
        if (!(day < a.from) && !(a.to < day)) return &a;
    return nullptr;
}

// The calendar rows of a group over the month: one per day that has a row.
struct DayRow {
    rt::Date day;
    CalendarDay cal;
};
std::vector<DayRow> month_rows(const std::string& group, rt::Date first) {
    std::vector<DayRow> out;
    TableUse use(kKalenId, "KALEN", 1);
    if (!use.ok()) return out;
    rt::dbf::WorkArea& k = use.wa();
    KalenFields f(k);
    const rt::Date last = ENDMONTH(first);
    // With the soft seek a month whose first day has no row starts at the next row found. The loop
    // ends at another group or past the month's last day, so gaps in the calendar are simply left
    // out.
    for (k.seek(Value(group_key(group) + rt::fmt::dtos(first)), true);
         !k.eof() && text(&k, "GRUPA") == group_key(group) && !(last < date(&k, "DZIEN")); k.skip())
        out.push_back({date(&k, "DZIEN"), read_day(k, f)});
    return out;
}

bool has_day(const std::string& group, rt::Date day) {
    TableUse use(kKalenId, "KALEN", 1);
    return use.ok() && seek_day(use.wa(), group, day);
}

// Childcare release taken in hours this year (the employee's yearly row says "G").
bool hourly_childcare(const std::string& employee, int year) {
    TableUse use(kDanerokuId, "DANEROKU", 1);
    if (!use.ok()) return false;
    rt::dbf::WorkArea& d = use.wa();
    // The year is passed through descend to match the key, so it must be padded to 4 characters
    // before that.
    if (!d.seek(Value(employee + rt::fmt::descend(padl(std::to_string(year), 4))))) return false;
    return text(&d, "ROPIEKADZ") == "G";
}

// ---------------------------------------------------------------- the sheet's layout

const std::vector<int> kSheetWidths{5, 3, -7, -7, -7, 20, -7, -7, -7, -7, -7, -7, -7, 9};
// Indexes into the 14 cells of a row. The seven groups in absence_column fill 6 to 12, so adding
// an eighth would run into kOther.
constexpr std::size_t kFirstAbsence = 6, kOther = 13;

// The column of a kind among the seven absence columns (kOther: the last one).
std::size_t absence_column(std::string_view kind) {
    static const std::vector<std::vector<const char*>> columns{{"UW", "UZ"}, {"UB", "UC"}, {"UO"}, {"CD", "CS"},
                                                               {"NU"},       {"NN"},       {"DL"}};
    for (std::size_t i = 0; i < columns.size(); ++i)
        for (const char* k : columns[i])
            if (kind == k) return kFirstAbsence + i;
    // A kind in none of the groups lands here, for example "OZ", "PP" or "SK". The sheet then
    // prints the code before the hours to tell them apart.
    return kOther;
}

std::string bordered(const std::vector<std::string>& cells) {
    Value v = Value::array(0);
    // A row may give fewer than 14 cells; the rest are filled with empty text so that the borders
    // stay in line.
    for (std::size_t i = 0; i < kSheetWidths.size(); ++i)
        v.array_items().emplace_back(i < cells.size() ? cells[i] : std::string());
    Value w = Value::array(0);
    for (int n : kSheetWidths) w.array_items().push_back(Value::integer(n));
    return "|" + YOUTLINE(outline_layout(w), v, "|", CellForm::Line).text() + "|";
}

std::string clock(double v) { return num(v, 6, 2, "999.99"); }
std::string hours(double v) { return num(v, 6, 2, "@E 999.99"); }

}  // namespace

// ---------------------------------------------------------------- the working-time sheet

std::vector<std::string> CZPRMCAB(std::string_view yymm, int width) {
    // Returns no lines when PRACOW is not available or the month can't be read, so an empty result
    // means there is no sheet.
    std::vector<std::string> out;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    const rt::Date first = yymm_first_day(yymm);
    if (!pr || first.empty()) return out;
    const rt::Date last = ENDMONTH(first);
    const std::string nr = text(pr, "NREWID");
    const std::string group = text(pr, "KALEN");
    const std::string dept = text(pr, "DZIAL");
    const rt::Date hired = date(pr, "D_DEZA");
    // The dismissal date counts only when ZWOLN is "T". Otherwise `left` stays empty, which the
    // employment test below reads as still employed.
    const rt::Date left = text(pr, "ZWOLN") == "T" ? date(pr, "D_ZW") : rt::Date{};
    const int year = first.ymd().year;
    const bool hourly = hourly_childcare(nr, year);
    const std::vector<Absence> absences = absences_of(nr, first, last);
    const std::string rule = "|" + std::string(static_cast<std::size_t>(width), '-') + "|";

    // The year here and the month on the next line start in the same column when NREWID is 6
    // characters wide: 3 + 6 + 1 + 79 equals 3 + 86.
    out.push_back("   " + nr + " " + padr(trimmed(pr, "IMIE") + " " + trimmed(pr, "NAZWISKO"), 79) + "ROK   " +
                  std::to_string(year));
    out.push_back("   " + padr("DZIAŁ: "_cp + dept + " " + CZYTAJKOD(12, dept, 20), 86) + "MIESIĄC "_cp +
                  padl(std::to_string(first.ymd().month), 2, '0'));
    out.insert(out.end(), {"", "", "   pieczęć firmy"_cp, "", std::string(static_cast<std::size_t>(width) + 2, '-')});
    out.push_back("|" + std::string(9, ' ') + "|  FAKTYCZNY CZAS PRACY |" + padc("Podpis", 20) + "|" +
                  padc("CZAS NIEOBECNOŚCI W PRACY W DNIACH WG PRZYCZYN"_cp, 65) + "|");
    out.push_back(rule);
    out.push_back(bordered({"Dzień"_cp, "Typ", "Od godz", "Do godz", "Rbg ", "", "urlop ", "urlop ", "urlop ",
                            "chorob.", "nieobec", "nieobec", "Deleg ", "  Inne"}));
    out.push_back(bordered({"", "", "", "", "", "", "wypocz.", "bezpłat"_cp, "okolicz", "", "uspraw.", "nieuspr"}));
    out.push_back(rule);

    int worked_days = 0;
    double worked_hours = 0;
    // Indexed by cell number like the rows, so that absence_column's result serves for both;
    // entries 0 to 5 stay zero.
    std::array<int, 14> days{};
    std::array<double, 14> sums{};
    for (const DayRow& r : month_rows(group, first)) {
        const int day = r.day.ymd().day;
        const bool working = r.cal.type == ' ';
        const Absence* a = absence_on(absences, r.day);
        // Must come before the flags below: dropping the absence makes the day an ordinary one, so
        // leave over a weekend adds nothing to the day and hour totals.
        if (a && day_counted(a->kind) && !working) a = nullptr;
        const bool childcare = a && hourly && a->kind == "OZ";
        const double day_h = day_hours(r.cal.hours);
        // Childcare taken in hours is booked whole on the absence's first day. With 8-hour days
        // and 2 hours from the 10th, the 10th gives h = 2 and 6 worked hours, the 11th gives h = 0
        // and 8 worked. An absence begun in an earlier month adds no hours to this one.
        const double h = childcare ? (r.day == a->from ? a->hours : 0.0) : day_h;
        // The hiring day and the dismissal day both count as employed.
        const bool employed = !(r.day < hired) && (left.empty() || !(left < r.day));
        // An absence takes the employee off work for the day, except hourly childcare, which only
        // shortens it.
        const bool at_work = (!a || childcare) && employed;
        std::vector<std::string> cells(14);
        cells[0] = " " + padl(std::to_string(day), 2, '0');
        cells[1] = std::string(" ") + (r.cal.type == ' ' ? "R" : r.cal.type == 'W' ? "S" : "W");
        double worked = 0;
        if (at_work) {
            worked = childcare ? day_h - h : h;
            cells[2] = clock(r.cal.hours[0]);
            // The hours are subtracted between CZAS and RBGTOCZAS, because the calendar's clock
            // value and a number of hours can't be mixed directly. The shortening comes off the
            // end of the first period.
            cells[3] = clock(childcare ? RBGTOCZAS(CZAS(r.cal.hours[1]) - h) : r.cal.hours[1]);
            cells[4] = hours(worked);
        } else {
            cells[2] = clock(0);
            cells[3] = clock(0);
            cells[4] = hours(0);
        }
        for (std::size_t c = kFirstAbsence; c < kOther; ++c) cells[c] = hours(0);
        cells[kOther] = hours(0);
        if (a) {
            const std::size_t c = absence_column(a->kind);
            cells[c] = c == kOther ? a->kind + "-" + hours(h) : hours(h);
            // Hourly childcare adds hours but no day, since the employee also worked on that day.
            if (!childcare) ++days[c];
            sums[c] += h;
        }
        // Compared in hundredths, so a tiny floating-point remainder doesn't count as a day
        // worked. A day off with zero hours isn't counted either.
        if (hundredths(worked) != 0) ++worked_days;
        worked_hours += worked;
        out.push_back(bordered(cells));
        // The further periods are printed only for a full day at work; a day shortened by
        // childcare shows just its first period.
        if (!at_work || a) continue;
        // The calendar holds four from-to pairs at indexes 0 to 7. Pair 0 is in the main row, and
        // pairs 1 to 3 get a row of their own unless both ends are zero. Their hours are not added
        // here, as cell 4 already has the whole day's figure.
        for (std::size_t p = 1; p < 4; ++p) {
            const double from = r.cal.hours[2 * p], to = r.cal.hours[2 * p + 1];
            if (hundredths(from) <= 0 && hundredths(to) <= 0) continue;
            std::vector<std::string> more(14);
            more[2] = clock(from);
            more[3] = clock(to);
            out.push_back(bordered(more));
        }
    }

    std::vector<std::string> count_row(14), hour_row(14);
    count_row[0] = "Razem";
    count_row[3] = "dni ";
    count_row[4] = std::to_string(worked_days);
    hour_row[3] = "rbg";
    hour_row[4] = hours(worked_hours);
    for (std::size_t c = kFirstAbsence; c <= kOther; ++c) {
        count_row[c] = std::to_string(days[c]);
        hour_row[c] = hours(sums[c]);
    }
    out.push_back(bordered(count_row));
    out.push_back(bordered(hour_row));
    out.push_back(rule);
    out.push_back(padr("   Nominalny czas pracy:", 75) + std::string(23, '.'));
    out.push_back(
        padr("   Dni: " + std::to_string(F_DNIMIES(group, nr, yymm)) + "  Rbg: " + hours(F_RBGMIES(group, nr, yymm)),
             75) +
        "podpis dyrektora działu"_cp);
    return out;
}

// ---------------------------------------------------------------- the attendance list

void WYPOBPR(Value& columns, std::string_view yyyymm, bool with_hours) {
    // Adds one column, the name and a cell per day, for the current PRACOW record. On a bad month
    // or an unknown calendar group it adds nothing, and print_attendance relies on that when it
    // counts the columns.
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || !columns.is_array() || yyyymm.size() < 6) return;
    const rt::Date first = yymm_first_day(yyyymm.substr(2));
    if (first.empty()) return;
    const std::string group = text(pr, "KALEN");
    if (!find_group(group)) return;
    const rt::Date last = ENDMONTH(first);
    const std::vector<DayRow> rows = month_rows(group, first);
    std::vector<Value> cells;
    // Goes through the dates and not the calendar rows, so each day gets a cell even without a
    // row. The absence loop below depends on this when it uses day - 1 as the index.
    for (rt::Date d = first; !(last < d); d = d + 1) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const DayRow& r) { return r.day == d; });
        if (it == rows.end()) {
            cells.emplace_back("brak danych");
        } else if (is_day_off(it->cal.hours)) {
            cells.emplace_back("x");
        } else if (!with_hours) {
            cells.emplace_back(std::string());
        } else {
            // The cell becomes a flat list of in and out times in turn. The first pair is stored
            // even when zero, later ones only when either end is above zero, so the list has 2 to
            // 8 values.
            Value times = Value::array(0);
            const DayHours& h = it->cal.hours;
            times.array_items().push_back(Value::number(h[0], 5, 2));
            times.array_items().push_back(Value::number(h[1], 5, 2));
            for (std::size_t p = 1; p < 4; ++p)
                if (hundredths(h[2 * p]) > 0 || hundredths(h[2 * p + 1]) > 0) {
                    times.array_items().push_back(Value::number(h[2 * p], 5, 2));
                    times.array_items().push_back(Value::number(h[2 * p + 1], 5, 2));
                }
            cells.push_back(times);
        }
    }
    for (const Absence& a : absences_of(text(pr, "NREWID"), first, last)) {
        const std::string name = CZYTAJKOD(9, a.kind, 20);
        // Clipped to the month: an absence from 28 February to 3 March fills only cells 0 to 2 of
        // March.
        for (rt::Date d = a.from < first ? first : a.from; !(a.to < d) && !(last < d); d = d + 1) {
            Value& cell = cells[static_cast<std::size_t>(d.ymd().day - 1)];
            const bool open = cell.is_array() || (cell.is_text() && cell.text().empty());
            // A kind counted in days replaces only a working day's cell, that is a list of times
            // or an empty text. It leaves "x", "brak danych" and a name already written. Other
            // kinds overwrite whatever is there.
            if (day_counted(a.kind) && !open) continue;
            cell = Value(name);
        }
    }
    Value cell_array = Value::array(0);
    for (Value& c : cells) cell_array.array_items().push_back(std::move(c));
    columns.array_items().push_back(
        Value::array({Value(trimmed(pr, "NAZWISKO") + " " + trimmed(pr, "IMIE")), cell_array}));
}

std::vector<std::string> LINEOBPR(const Value& columns, std::string_view yyyymm) {
    std::vector<std::string> out;
    if (!columns.is_array() || yyyymm.size() < 6) return out;
    const auto& cols = columns.array_items();
    // A row starts with two bars around the 5-character "dd.mm" label, which is 7, and each column
    // takes 36 characters and a bar. Four columns give 7 + 148 = 155.
    const std::size_t width = 7 + 37 * cols.size();
    const std::string year(yyyymm.substr(0, 4)), month(yyyymm.substr(4, 2));
    auto cells_of = [](const Value& col) -> const rt::Array* {
        // A malformed column yields null, and the loops below print it as blanks instead of
        // failing.
        if (!col.is_array() || col.array_items().size() < 2 || !col.array_items()[1].is_array()) return nullptr;
        return &col.array_items()[1].array_items();
    };
    auto time = [](const Value& t) {
        // Turns the decimal point of a clock value into a colon: 7.30 becomes "7:30". A value that
        // is not a number prints as zero.
        return rt::fmt::strtran(rt::fmt::alltrim(num(t.is_number() ? t.number() : 0, 5, 2, "99.99")), ".", ":");
    };
    // A spreadsheet gets the whole date of a day: "10.12" would be read as the number 10.12.
    const bool sheet = active_spreadsheet() != nullptr;
    const int y = std::atoi(year.c_str()), m = std::atoi(month.c_str());
    auto day_label = [&](std::size_t d) {
        return sheet ? dtoc(rt::Date::from_ymd(y, m, static_cast<int>(d) + 1))
                     : padl(std::to_string(d + 1), 2, '0') + "." + month;
    };
    // Measured on the first day and used for all rows, which works because the labels are equally
    // long in either form.
    const std::size_t label_width = day_label(0).size();
    out.push_back(padc("Lista obecności za miesiąc "_cp + year + "/" + month, static_cast<std::int64_t>(width)));
    out.push_back(std::string(width, '='));
    std::string head = "|" + padr("Dzień"_cp, static_cast<std::int64_t>(label_width)) + "|";
    for (const Value& c : cols) {
        const Value name = c.is_array() && !c.array_items().empty() ? c.array_items()[0] : Value();
        head += padc(name.is_text() ? name.text() : std::string(), 36) + "|";
    }
    out.push_back(head);
    out.push_back(std::string(width, '='));
    std::size_t days = 0;
    // The table is as long as the longest column; a shorter one gets blank cells below its end.
    for (const Value& c : cols)
        if (const rt::Array* cells = cells_of(c)) days = std::max(days, cells->size());
    for (std::size_t d = 0; d < days; ++d) {
        std::string line = "|" + day_label(d) + "|";
        std::size_t longest = 0;
        for (const Value& c : cols) {
            const rt::Array* cells = cells_of(c);
            const Value cell = cells && d < cells->size() ? (*cells)[d] : Value(std::string());
            if (cell.is_array()) {
                // The number of extra lines under a day follows the employee with the most times
                // on it.
                longest = std::max(longest, cell.array_items().size());
                const Value first = cell.array_items().empty() ? Value() : cell.array_items()[0];
                line += padr("We " + time(first), 36) + "|";
            } else {
                line += padc(cell.is_text() ? cell.text() : std::string(), 36) + "|";
            }
        }
        out.push_back(line);
        // n counts times from 1, and the main line has already shown the first. Even n is a
        // departure and odd n an arrival: 7.00, 15.00, 16.00, 18.00 print as We 7:00, Wy 15:00, We
        // 16:00, Wy 18:00 on four lines.
        for (std::size_t n = 2; n <= longest; ++n) {
            std::string more = "|" + std::string(label_width, ' ') + "|";
            for (const Value& c : cols) {
                const rt::Array* cells = cells_of(c);
                const Value cell = cells && d < cells->size() ? (*cells)[d] : Value();
                if (cell.is_array() && n <= cell.array_items().size())
                    more += padr(std::string(n % 2 ? "We " : "Wy ") + time(cell.array_items()[n - 1]), 36) + "|";
                else
                    more += std::string(36, ' ') + "|";
            }
            out.push_back(more);
        }
        out.push_back(std::string(width, '-'));
    }
    return out;
}

// ---------------------------------------------------------------- the dialog and the runs

namespace {

struct PrintRange {
    std::string yyyymm;  // "YYYYMM"
    std::string group;   // trimmed, "" for every group
    bool chosen = false;
    bool with_hours = false;
};

// "Podaj zakres wydruku:": the month, the calendar group, who. nullopt for Esc.
std::optional<PrintRange> ask_range(bool attendance) {
    rt::Console& c = rt::console();
    const rt::Date now = today();
    // "YYYY/MM": a text field keeps its picture's literal in its place.
    Value month(padl(std::to_string(now.ymd().year), 4, '0') + "/" + padl(std::to_string(now.ymd().month), 2, '0'));
    Value group(std::string(3, ' '));
    Value with_hours(false);
    int who = attendance ? 2 : 1;
    FunctionKeysCleared keys;
    FormFields f;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(month), "ROKMIES", "9999/99", {},
        [](BGet& g, bool) {
            const std::string t = g.var_get().is_text() ? g.var_get().text() : std::string();
            // Text shorter than 7 characters gives year 0 and is refused by the year test. The
            // month is read from position 5, past the slash. The first year accepted is 1981.
            const int y = t.size() >= 7 ? std::atoi(t.substr(0, 4).c_str()) : 0;
            const int m = t.size() >= 7 ? std::atoi(t.substr(5, 2).c_str()) : 0;
            if (y <= 1980) {
                rt::refuse_value("Rok musi być większy od 1980"_cp);
                return false;
            }
            if (m < 1 || m > 12) {
                rt::refuse_value("Miesiąc musi być od 1 do 12"_cp);
                return false;
            }
            return true;
        },
        "Za rok/miesiąc: "_cp, "", "", {}, 1, 0));
    // Later rows move down with the optional check box: the group field is on row 3 for the
    // attendance list and on row 2 for the sheets.
    int row = 2;
    if (attendance) f.push_back(check_box_field(with_hours, row++, 0, " z godzinami we/wy", CheckBoxText::After));
    BGetRef g =
        ALERTGET(rt::GetSetBlock::of(group), "GRUPA", "@!", {}, {}, "Grupa kalendarza:     ", "", "", {}, row++, 0);
    g->ext.value = [&c](BGet& field, bool is_default) {
        if (is_default) return;
        std::vector<CalendarGroup> all = all_groups();
        std::vector<std::string> items;
        for (const CalendarGroup& cg : all) items.push_back(cg.code + " " + cg.name);
        if (items.empty()) return;
        const int pick = alert_list(c, "Wybór grupy kalendarza:"_cp, items, 1);
        // The list counts from 1, so the pick is reduced by one for the vector; zero or less
        // leaves the field as it was.
        if (pick > 0) field.var_put(Value(all[static_cast<std::size_t>(pick - 1)].code));
    };
    f.push_back(g);
    f.push_back(radio_field(who, 1, row, 0, " wszyscy", f));
    // At this point the last field is the first radio button, so the prompt stands before the
    // pair. Adding a field in between would move it.
    f.back()->ext.prompt = "Pracownicy     ";
    f.push_back(radio_field(who, 2, row, 30, " wybrani", f));
    f.push_back(BUTTONOK({}, "", row + 2, 0));
    f.push_back(BUTTONCANCEL({}, "", row + 2, 8));
    AlertArgs a;
    a.message = "Podaj zakres wydruku:";
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return std::nullopt;
    PrintRange r;
    // Cuts the slash out: "2024/03" becomes "202403".
    r.yyyymm = month.text().substr(0, 4) + month.text().substr(5, 2);
    r.group = std::string(rt::fmt::alltrim(group.text()));
    r.chosen = who == 2;
    r.with_hours = with_hours.is_logical() && with_hours.logical();
    return r;
}

// The employees of the month: hired by its last day, not dismissed before its first day, of the status (the
// attendance list: the employed) and, when given, of the calendar group. The conditions are code, so a group
// holding quotes or operators is just a code.
std::function<bool()> employee_condition(rt::dbf::WorkArea* pr, const PrintRange& r, const std::string& status) {
    const rt::Date first = yymm_first_day(r.yyyymm.substr(2));
    const rt::Date last = ENDMONTH(first);
    // Captures the dates, status and group by value, so the condition doesn't depend on the range
    // object. It reads PRACOW's current record on each call.
    return [pr, first, last, status, group = r.group] {
        if (text(pr, "ZWOLN") != status) return false;
        const rt::Date hired = date(pr, "D_DEZA"), left = date(pr, "D_ZW");
        // For March, someone hired on the 31st or dismissed on the 1st still belongs to the month;
        // hired on 1 April or dismissed on the last day of February does not.
        if (last < hired || (!left.empty() && left < first)) return false;
        return group.empty() || std::string(rt::fmt::alltrim(text(pr, "KALEN"))) == group;
    };
}

// The records to print: the index in order, or the ones the user picks from it in the order picked.
std::vector<std::uint32_t> employees_taken(rt::dbf::WorkArea& pr, bool chosen, const std::string& title) {
    // Neither path tests the employee condition itself, so the caller must select PRACOW and keep
    // its PrintIndex alive during this call.
    std::vector<std::uint32_t> out;
    if (chosen) {
        TableBrowser b;
        b.columns = {
            {"Nrewid", "NREWID"}, {"Nazwisko", "LEFT(NAZWISKO,20)"}, {"Imię"_cp, "IMIE"}, {"Dział"_cp, "DZIAL"}};
        b.titles.title = title;
        return MYLISTCHOOSE(rt::console(), b);
    }
    for (pr.go_top(); !pr.eof(); pr.skip()) out.push_back(pr.recno());
    return out;
}

Value records_value(const std::vector<std::uint32_t>& recs) {
    Value a = Value::array(0);
    for (std::uint32_t r : recs) a.array_items().push_back(Value::integer(r));
    return a;
}

// The print through the report object: `line` fills the lines of an item; the items it counted.
int run_report(bool preview, const std::string& name, const Value& items,
               std::function<void(NPrint&, const Value&)> line) {
    return run_print(preview, [&] {
        // Shared with the callback, so the counter lives as long as the report holds the callback,
        // and it can still be read here after AREXECUTE.
        auto counted = std::make_shared<int>(0);
        auto report = NPRINTNEW([line, counted](NPrint& o, const Value& item) {
            if (item.is_nil()) return;  // the closing call
            line(o, item);
            ++*counted;
        });
        report->NAME(name);
        report->ISHEAD(0);
        report->AREXECUTE(items);
        return *counted;
    });
}

}  // namespace

int CZPRDRUK(bool preview, std::string_view status) {
    if (!rt::has_console()) return 0;
    std::optional<PrintRange> r = ask_range(false);
    if (!r) return 0;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return 0;
    // Declared before the index and so destroyed after it, since C++ destroys locals in reverse
    // order.
    TablesKept kept{"PRACOW", "KALEN", "KALENGR", "ABSENC"};
    ws().select(pr->number());
    PrintIndex index("NREWID", employee_condition(pr, *r, std::string(status)));
    if (!index.built()) return 0;
    const std::vector<std::uint32_t> recs =
        employees_taken(*pr, r->chosen, "WYDRUK EWIDENCJI CZASU PRACY DLA GRUPY PRACOWNIKÓW"_cp);
    if (recs.empty()) return 0;
    // The index is still active here, but printing goes by record number, so the order of the
    // sheets comes from `recs` alone.
    return print_time_sheets(preview, recs, r->yyyymm.substr(2));
}

int print_time_sheets(bool preview, const std::vector<std::uint32_t>& records, std::string_view yymm) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    const rt::Date first = yymm_first_day(yymm);
    if (!pr || first.empty()) return 0;
    TablesKept kept{"PRACOW"};
    std::vector<std::uint32_t> sheets;
    for (std::uint32_t rec : records) {
        pr->go_to(rec);
        // Tests only the first of the month: employees whose group has no calendar row for that
        // day are left out before printing and not counted in the result.
        if (has_day(text(pr, "KALEN"), first)) sheets.push_back(rec);
    }
    if (sheets.empty()) return 0;
    const std::string month(yymm);
    return run_report(preview, "Ewidencja czasu pracy", records_value(sheets),
                      [pr, month](NPrint& o, const Value& item) {
                          // Must come first, because CZPRMCAB takes the employee from the current
                          // record.
                          pr->go_to(static_cast<std::uint32_t>(item.number()));
                          for (const std::string& l : CZPRMCAB(month)) o.ADDLINE(Value(l));
                          o.PAGEAFTER();
                      });
}

int OBPRDRUK(bool preview) {
    if (!rt::has_console()) return 0;
    std::optional<PrintRange> r = ask_range(true);
    if (!r) return 0;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return 0;
    TablesKept kept{"PRACOW", "KALEN", "KALENGR", "ABSENC"};
    ws().select(pr->number());
    PrintIndex index("NAZWISKO+IMIE", employee_condition(pr, *r, " "));
    if (!index.built()) return 0;
    const std::vector<std::uint32_t> recs = employees_taken(*pr, r->chosen, "LISTA OBECNOŚCI DLA GRUPY PRACOWNIKÓW"_cp);
    if (recs.empty()) return 0;
    return print_attendance(preview, recs, r->yyyymm, r->with_hours);
}

int print_attendance(bool preview, const std::vector<std::uint32_t>& records, std::string_view yyyymm,
                     bool with_hours) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || records.empty()) return 0;
    TablesKept kept{"PRACOW"};
    Value blocks = Value::array(0);
    // Splits the records into groups of four: ten records give blocks of 4, 4 and 2. Each block is
    // one item of the report.
    for (std::size_t i = 0; i < records.size(); i += 4) {
        Value block = Value::array(0);
        for (std::size_t k = i; k < std::min(records.size(), i + 4); ++k)
            block.array_items().push_back(Value::integer(records[k]));
        blocks.array_items().push_back(block);
    }
    const std::string month(yyyymm);
    int printed = 0;
    // The return value would be the number of blocks, so it is ignored and the employees are
    // counted in `printed`.
    run_report(preview, "Lista obecności"_cp, blocks, [&](NPrint& o, const Value& block) {
        Value columns = Value::array(0);
        for (const Value& rec : block.array_items()) {
            pr->go_to(static_cast<std::uint32_t>(rec.number()));
            const std::size_t before = columns.array_items().size();
            WYPOBPR(columns, month, with_hours);
            // Counts by how much the list grew, as WYPOBPR adds no column for an employee whose
            // calendar group isn't found.
            printed += static_cast<int>(columns.array_items().size() - before);
        }
        for (const std::string& l : LINEOBPR(columns, month)) o.ADDLINE(Value(l));
    });
    return printed;
}

void register_time_sheet_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    // These helpers turn a missing or wrongly typed argument into empty text or false. The
    // registered functions capture them by value because they outlive this call.
    auto text_of = [](Args a, std::size_t i) {
        const Value& v = arg(a, i);
        return v.is_text() ? v.text() : std::string();
    };
    auto flag = [](Args a, std::size_t i) {
        const Value& v = arg(a, i);
        return v.is_logical() && v.logical();
    };
    r.add("CZPRMCAB", [text_of](Args a) {
        const Value& w = arg(a, 1);
        return texts(CZPRMCAB(text_of(a, 0), w.is_number() ? static_cast<int>(w.number()) : 120));
    });
    r.add("CZPRDRUK", [flag, text_of](Args a) {
        const std::string s = text_of(a, 1);
        // An empty status becomes one blank, the value ZWOLN is compared with for the employed.
        return Value::integer(CZPRDRUK(flag(a, 0), s.empty() ? std::string(" ") : s));
    });
    r.add("WYPOBPR", [text_of, flag](Args a) {
        // The result goes back through the first argument, which WYPOBPR extends in place; the
        // function itself returns nil.
        if (!a.empty()) WYPOBPR(a[0], text_of(a, 1), flag(a, 2));
        return Value();
    });
    r.add("LINEOBPR", [text_of](Args a) { return texts(LINEOBPR(arg(a, 0), text_of(a, 1))); });
    r.add("OBPRDRUK", [flag](Args a) { return Value::integer(OBPRDRUK(flag(a, 0))); });
}

}  // namespace hr
