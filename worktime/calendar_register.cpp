/*
 * Draws the month grid and header lines of a group's calendar, finds the day a navigation key
 * leads to, and lets one day be searched, edited and written back. The drawing functions share
 * calendar_screen_state(): draw_calendar_header records the month it drew, and draw_calendar_day
 * compares its day with that record to decide whether the header must be drawn again. An edit
 * passes from GT_KALEN, which changes a CalendarDay in memory, to RP_KALEN, which stores it under
 * a record lock and raises day_changed. The month counts on screen are then refreshed when the
 * next non-current day is drawn.
 */
#include "worktime/calendar_register.hpp"

#include "catalog/locks.hpp"
#include "common/date_periods.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_reader.hpp"
#include "worktime/calendar_texts.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

CalendarScreenState& calendar_screen_state() {
    static CalendarScreenState s;
    return s;
}

// Also drops the today hook, the last searched date and the taken colours. The shown month becomes
// 0/0, which matches no real date, so the next draw_calendar_day draws the header again.
void reset_calendar_screen_state() { calendar_screen_state() = CalendarScreenState{}; }

rt::Date calendar_today() {
    auto& s = calendar_screen_state();
    return s.today ? s.today() : rt::Date::today();
}

// Keeps a copy, so a later change of the colour variables reaches the dates after the next call.
// Until the first call colour_of reads the variables directly.
void take_calendar_colours() {
    auto& s = calendar_screen_state();
    s.c_s = color_var("C_S");
    s.c_k = color_var("C_K");
    s.c_h = color_var("C_H");
}

namespace {

using rt::fmt::trimmed;

// Type W takes the C_K colour and O takes C_H; a blank or any other type falls to the working-day
// colour C_S.
std::string colour_of(char type) {
    auto& s = calendar_screen_state();
    switch (type) {
        case 'W': return s.c_k.empty() ? color_var("C_K") : s.c_k;
        case 'O': return s.c_h.empty() ? color_var("C_H") : s.c_h;
        default: return s.c_s.empty() ? color_var("C_S") : s.c_s;
    }
}

// Box characters of code page 852.
constexpr char kH = '\xC4', kV = '\xB3';
// The joint at grid line `line` (0 top .. 6 bottom) and column line `col` (0 left .. 7 right).
char joint(int line, int col) {
    static const char top[3] = {'\xDA', '\xC2', '\xBF'}, mid[3] = {'\xC3', '\xC5', '\xB4'},
                      bottom[3] = {'\xC0', '\xC1', '\xD9'};
    const char* row = line == 0 ? top : line == 6 ? bottom : mid;
    return row[col == 0 ? 0 : col == 7 ? 2 : 1];
}
// Neighbouring cells share their border column, so the step is 11 although a frame is 12 wide.
// Column 3 has its left border at 34 and its right one at 45, which is the left border of column
// 4.
int cell_left(int column) { return 1 + 11 * column; }
// A week takes two screen rows, its content and the line below it, so week 0 is written on row 11
// and week 5 on row 21.
int content_row(int week) { return kGridTop + 1 + 2 * week; }

// The single frame of one cell with the joints of its place.
void single_frame(rt::Console& c, int week, int column) {
    // This undoes the double frame of draw_calendar_day. The corners belong to up to four cells,
    // so joint() picks them by grid position instead of using plain box corners. The date inside
    // is not touched.
    int top = kGridTop + 2 * week, left = cell_left(column);
    std::string color = color_var("C_S");
    for (int line : {week, week + 1}) {
        int r = kGridTop + 2 * line;
        c.write_at(r, left, std::string(1, joint(line, column)), color);
        c.write_at(r, left + 1, std::string(10, kH), color);
        c.write_at(r, left + 11, std::string(1, joint(line, column + 1)), color);
    }
    c.write_at(top + 1, left, std::string(1, kV), color);
    c.write_at(top + 1, left + 11, std::string(1, kV), color);
}

void month_counts(rt::Console& c, std::string_view group, int year, int month) {
    // The count functions take the month as two digits of the year and two of the month: March
    // 2024 becomes "2403".
    char yymm[8];
    std::snprintf(yymm, sizeof yymm, "%02d%02d", year % 100, month);
    // Blanking first removes the tail of a longer earlier text. The width stops short of the last
    // column, so the columns at both screen edges stay as they are.
    c.write_at(kMonthRow, 1, rt::fmt::padr("", c.maxcol() - 1));
    c.write_at(kMonthRow, 1, month_header(year, month, F_DNIMIES(group, "", yymm), F_RBGMIES(group, "", yymm)));
}

}  // namespace

void draw_month_grid(rt::Console& c, std::string_view group, int year, int month) {
    static const char* const heads[7] = {"Poniedz.", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota", "Niedziela"};
    const std::string color = color_var("C_S");
    // From column 1: column 0 is the screen frame's.
    std::string head;
    for (auto h : heads) head += " " + rt::fmt::padr(rt::utf8_to_cp852(h), 10);
    c.write_at(kGridHeadRow, 1, head, color);
    // The seven horizontal lines go on every second row from kGridTop; the loop after this one
    // fills the six rows between them with bars and blanks, which also wipes the dates of the
    // month shown before.
    for (int line = 0; line <= 6; ++line) {
        std::string l;
        for (int col = 0; col < 7; ++col) l += std::string(1, joint(line, col)) + std::string(10, kH);
        l += joint(line, 7);
        c.write_at(kGridTop + 2 * line, 1, l, color);
    }
    for (int w = 0; w < 6; ++w) {
        std::string l;
        for (int col = 0; col < 7; ++col) l += std::string(1, kV) + std::string(10, ' ');
        l += kV;
        c.write_at(content_row(w), 1, l, color);
    }
    rt::Date first = rt::Date::from_ymd(year, month, 1), last = ENDMONTH(first);
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return;
    KalenFields k(use.wa());
    for (rt::Date d = first; d <= last; d = d + 1) {
        // A day without a row keeps its cell blank. The dates are written after the grid because
        // drawing the grid clears the cells.
        if (!seek_day(use.wa(), group, d)) continue;
        GridCell g = grid_cell(d);
        c.write_at(content_row(g.week), cell_left(g.column) + 1, rt::fmt::dtoc(d, rt::settings()),
                   colour_of(read_day(use.wa(), k).type));
    }
}

void draw_calendar_header(rt::Console& c, std::string_view group, rt::Date day) {
    auto v = day.ymd();
    auto g = find_group(group);
    month_counts(c, group, v.year, v.month);
    c.write_at(kGroupRow, 1, rt::fmt::padr("", c.maxcol() - 1));
    c.write_at(kGroupRow, 1, group_header(group_key(group), g ? g->name : std::string(), g ? g->norm : 0));
    draw_month_grid(c, group, v.year, v.month);
    // The state is recorded after the drawing. Since the counts have just been computed afresh, a
    // pending day_changed is settled here too.
    auto& s = calendar_screen_state();
    s.shown_year = v.year;
    s.shown_month = v.month;
    s.day_changed = false;
}

void draw_calendar_day(rt::Console& c, std::string_view group, rt::Date day, bool current) {
    auto& s = calendar_screen_state();
    auto v = day.ymd();
    // The comparison covers the month but not the group, so a caller that switches group within
    // the same month has to call draw_calendar_header itself.
    if (v.year != s.shown_year || v.month != s.shown_month) draw_calendar_header(c, group, day);
    GridCell g = grid_cell(day);
    if (!current) {
        single_frame(c, g.week, g.column);
        // The counts are computed again once per change, when the cursor leaves a day, and not for
        // each cell drawn.
        if (s.day_changed) {
            month_counts(c, group, v.year, v.month);
            s.day_changed = false;
        }
        return;
    }
    // The double frame covers the same 12 by 3 characters that single_frame later restores, so
    // both must use the same top and left.
    int top = kGridTop + 2 * g.week, left = cell_left(g.column);
    c.dispbox(top, left, top + 2, left + 11, 2, color_var("C_S"));
    // Without a row these defaults remain: the date is still written, in the working-day colour,
    // and the two lines below show zero hours and the working type.
    CalendarDay d;
    {
        TableUse use(kKalenId, "KALEN");
        if (use.ok() && seek_day(use.wa(), group, day)) d = read_day(use.wa(), KalenFields(use.wa()));
        c.write_at(content_row(g.week), left + 1, rt::fmt::dtoc(day, rt::settings()), colour_of(d.type));
    }
    for (int r : {kDayRow, kPeriodsRow}) c.write_at(r, 1, rt::fmt::padr("", c.maxcol() - 1));
    c.write_at(kDayRow, 1, day_line(day, d));
    c.write_at(kPeriodsRow, 1, periods_line(d));
}

rt::Date first_day(std::string_view group) {
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return {};
    KalenFields k(use.wa());
    // The soft seek on the bare group code stops at the first key not below it, which is the
    // group's earliest day because the date follows the code in the key. It may also stop in a
    // later group, hence the check of the group field.
    use.wa().seek(Value(group_key(group)), true);
    if (use.wa().eof() || use.wa().get_text(k.grupa) != group_key(group)) return {};
    return use.wa().get_date(k.dzien);
}

rt::Date last_day(std::string_view group) {
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return {};
    KalenFields k(use.wa());
    // The last argument asks for the last row matching the group code, so one seek finds the
    // latest day.
    if (!use.wa().seek(Value(group_key(group)), false, true)) return {};
    return use.wa().get_date(k.dzien);
}

// Returns nothing for a key that is not a navigation key, so the caller can handle it otherwise.
// At either end of the group the nearest stored day comes back with a message; if the group has no
// rows or the table does not open, the day stays at from.
std::optional<CalendarMove> calendar_move(std::string_view group, rt::Date from, int key) {
    auto v = from.ymd();
    auto same_day = [&](int year) {
        rt::Date d = rt::Date::from_ymd(year, v.month, v.day);
        // A date missing in the other year falls back to the end of its month: 29 February 2024
        // moved one year on gives 28 February 2025.
        return d.empty() ? ENDMONTH(rt::Date::from_ymd(year, v.month, 1)) : d;
    };
    rt::Date target;
    bool forward = true;
    switch (key) {
        // PgDn leads to the first of the next month, and PgUp to the first of the previous one:
        // from 15 March 2024 it steps to 1 March, back to 29 February and then to 1 February.
        case key::PgDn: target = ENDMONTH(from) + 1; break;
        case key::PgUp: target = BEGINMONTH(BEGINMONTH(from) - 1), forward = false; break;
        case key::Down: target = from + 1; break;
        case key::Up: target = from - 1, forward = false; break;
        case key::End: target = rt::Date::from_ymd(v.year, 12, 31); break;
        case key::Home: target = rt::Date::from_ymd(v.year, 1, 1), forward = false; break;
        case key::CtrlDown: target = from + 7; break;
        case key::CtrlUp: target = from - 7, forward = false; break;
        // The console codes of the Ctrl function keys run downwards, so Ctrl+F2 is one below
        // Ctrl+F1 and Ctrl+F3 two below.
        case key::CtrlF1 - 1: target = same_day(v.year + 1); break;
        case key::CtrlF1 - 2: target = same_day(v.year - 1), forward = false; break;
        default: return std::nullopt;
    }
    // The start of the group has to be tested before the seek, since a soft seek for an earlier
    // date would land on the first row without any sign that the limit was passed.
    if (!forward) {
        rt::Date first = first_day(group);
        if (first.empty() || target < first) return CalendarMove{first.empty() ? from : first, "Początek zbioru."_cp};
    }
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return CalendarMove{from, ""};
    KalenFields k(use.wa());
    // When the target has no row, the soft seek gives the next stored day of the group. Running
    // out of the table or into another group means that nothing is stored from the target on.
    use.wa().seek(Value(day_key(group, target)), true);
    if (use.wa().eof() || use.wa().get_text(k.grupa) != group_key(group)) {
        rt::Date last = last_day(group);
        return CalendarMove{last.empty() ? from : last, "Koniec zbioru."};
    }
    return CalendarMove{use.wa().get_date(k.dzien), ""};
}

std::optional<rt::Date> SZUKKALEN(rt::Console& c, std::string_view group) {
    auto& s = calendar_screen_state();
    Value day(s.last_search.empty() ? calendar_today() : s.last_search);
    AlertArgs a;
    a.fields = {ALERTGET(rt::GetSetBlock::of(day), "SZUKDZIEN", "", {}, {}, "Szukaj dnia:", "", "", {}, 0, 0)};
    if (MYALERT(c, a) != 1 || !day.is_date() || day.date().empty()) return std::nullopt;
    // Remembered before the lookup, so a date that was not found is offered again next time. A
    // cancelled or empty entry leaves the earlier one.
    s.last_search = day.date();
    TableUse use(kKalenId, "KALEN");
    if (use.ok() && seek_day(use.wa(), group, day.date())) return day.date();
    alert(c, "Brak daty "_cp + rt::fmt::dtoc(day.date(), rt::settings()) + " w kalendarzu w grupie " + trimmed(group));
    return std::nullopt;
}

bool GT_KALEN(rt::Console& c, std::string_view group, rt::Date date, CalendarDay& day) {
    // The form edits these copies, and day is changed only after confirmation. The field blocks
    // refer to these locals, so the form must run inside this call.
    Value hours[8];
    for (std::size_t i = 0; i < 8; ++i) hours[i] = Value::number(day.hours[i], 5, 2);
    Value work(!is_day_off(day.hours));
    // The radio number stands for the type while the form is open: 1 is blank, 2 is O and 3 is W.
    // It is turned back into the letter after confirmation.
    int kind = day.type == 'O' ? 2 : day.type == 'W' ? 3 : 1;
    auto worked = [&work](BGet&, bool) { return work.is_logical() && work.logical(); };
    auto current = [&hours] {
        DayHours h;
        for (std::size_t i = 0; i < 8; ++i) h[i] = hours[i].is_number() ? hours[i].number() : 0;
        return h;
    };
    FormFields f;
    // Captures the list by reference, so fields added further down are redrawn as well. It is
    // needed because one field's action changes values that others display.
    auto redraw = [&f] {
        for (auto& g : f) g->show(rt::console());
    };
    ButtonSpec box;
    box.kind = ButtonKind::CheckBox;
    box.display = [&work] { return std::string(work.logical() ? "[X]" : "[ ]"); };
    // Clearing the tick zeroes all eight hours and moves the type to 3; setting it moves the type
    // to 1 and leaves the hours as they are.
    box.action = [&](BGet&) {
        work = Value(!work.logical());
        kind = work.logical() ? 1 : 3;
        if (!work.logical())
            for (auto& h : hours) h = Value::number(0, 5, 2);
        redraw();
        return Value(true);
    };
    f.push_back(BUTTONNEW(box));
    f.back()->ext.description = " Praca";
    for (int p = 0; p < 4; ++p) {
        for (int e = 0; e < 2; ++e) {
            // Even positions are starts and odd ones ends, as in DayHours: the end of the third
            // period (p = 2, e = 1) is position 5. The blocks copy it because it ends with each
            // loop pass.
            int i = 2 * p + e;
            double offered = p == 0 ? (e == 0 ? 8 : 16) : 0;
            f.push_back(ALERTGET(
                rt::GetSetBlock::of(hours[i]), e == 0 ? "GODZOD" : "GODZDO", "99.99", worked,
                [&, i](BGet& g, bool) {
                    Value v = g.var_get();
                    if (!is_clock_time(v.is_number() ? v.number() : -1)) {
                        rt::refuse_value(clock_time_refusal());
                        return false;
                    }
                    // Runs after the single value has passed as a clock time, and compares it with
                    // the neighbouring periods in their present form state.
                    if (auto why = period_field_refusal(current(), i)) return refuse_with(*why);
                    // Equal start and end in the first period, such as 8.00 and 8.00, mean no
                    // work, so the type moves to 3. Later periods do not affect it.
                    if (i < 2 && hundredths(hours[0].number()) == hundredths(hours[1].number())) {
                        kind = 3;
                        redraw();
                    }
                    return true;
                },
                e == 0 ? "od godz. " : "do godz. ", "", "", {}, 1 + p, e == 0 ? 0 : 18));
            f.back()->ext.value = [offered](BGet& g, bool is_default) {
                if (is_default) g.var_put(Value::number(offered, 5, 2));
            };
        }
    }
    ButtonSpec hint;
    hint.kind = ButtonKind::Display;
    hint.row = 5;
    hint.display = [] { return std::string("(podaj czas w godzinach, minutach)"); };
    f.push_back(BUTTONNEW(hint));
    ButtonSpec line;
    line.kind = ButtonKind::Display;
    line.row = 6;
    line.display = [] { return std::string(34, kH); };
    f.push_back(BUTTONNEW(line));
    const char* labels[3] = {" Roboczy", " Dzień wolny", " Święto"};
    for (int r = 1; r <= 3; ++r) {
        ButtonSpec s;
        s.kind = ButtonKind::Radio;
        s.row = 6 + r;
        s.display = [&kind, r] { return std::string(kind == r ? "(*)" : "( )"); };
        s.action = [&kind, r, &redraw](BGet&) {
            kind = r;
            redraw();
            return Value();
        };
        // The working type can be chosen only while the tick is set; the other two are open in
        // both states.
        if (r == 1) s.when = worked;
        f.push_back(BUTTONNEW(s));
        f.back()->ext.description = rt::utf8_to_cp852(labels[r - 1]);
    }
    f.push_back(BUTTONOK({}, "", 11, 0));
    f.push_back(BUTTONCANCEL({}, "", 11, 8));
    AlertArgs a;
    a.message = "Dzień: "_cp + rt::fmt::dtoc(date, rt::settings()) + "    Kalendarz grupy: " + trimmed(group);
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return false;
    day.hours = current();
    day.type = kind == 2 ? 'O' : kind == 3 ? 'W' : ' ';
    return true;
}

bool RP_KALEN(std::string_view group, rt::Date date, const CalendarDay& day) {
    TableUse use(kKalenId, "KALEN");
    if (!use.ok() || !seek_day(use.wa(), group, date)) return false;
    // LOCKREC is given no area, so the table has to be the selected one before the call.
    use.select();
    rt::dbf::WorkArea& wa = use.wa();
    KalenFields k(wa);
    if (!LOCKREC(false)) return false;
    // Read under the lock, so the comparison is with the values that are really being replaced.
    CalendarDay before = read_day(wa, k);
    bool changed = before.type != day.type;
    // Compared in hundredths, so a rounding difference in the stored doubles does not count as a
    // change. The row is written either way.
    for (std::size_t i = 0; i < 8; ++i) changed = changed || hundredths(before.hours[i]) != hundredths(day.hours[i]);
    write_day(wa, k, day);
    // Committed before the lock is released, so that the next holder of the lock finds the new
    // values.
    wa.commit();
    wa.unlock_record(wa.recno());
    if (changed) calendar_screen_state().day_changed = true;
    return true;
}

namespace {

const rt::StateReset calendar_screen_reset("worktime: calendar screen", reset_calendar_screen_state);

}  // namespace

}  // namespace hr
