/*
 * Asks for a range of months and the groups, turns their calendars into text lines and passes them
 * to a replaceable print sink. PRINTKA drives it: ZAKRESKA collects the range, calendar_print_job
 * builds the title and lines, and the sink does the output. The sink and the source of bold codes
 * are shared state, set from outside and cleared by the state reset.
 */
#include "worktime/calendar_print.hpp"

#include <cstdio>

#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_register.hpp"
#include "worktime/calendar_texts.hpp"
#include "worktime/counts.hpp"
#include "worktime/generation.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {
// Both hooks start empty. Without a sink PRINTKA refuses to run; without bold codes the months are
// built with empty ones.
struct PrintSeams {
    CalendarPrintSink sink;
    CalendarBoldCodes bold;
};
// A function-local static is built on first use, so the hooks can be set during start-up whatever
// the order of initialisation.
PrintSeams& seams() {
    static PrintSeams s;
    return s;
}
// Gives exactly the form print_month accepts, such as "2024/03".
std::string ym(int y, int m) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d", y, m);
    return buf;
}
using rt::fmt::trimmed;
}  // namespace

// Hands back the previous sink, so a caller can put it back later.
CalendarPrintSink set_calendar_print_sink(CalendarPrintSink sink) {
    return std::exchange(seams().sink, std::move(sink));
}
CalendarBoldCodes set_calendar_bold_codes(CalendarBoldCodes codes) {
    return std::exchange(seams().bold, std::move(codes));
}
void reset_calendar_print_seams() { seams() = {}; }

// Accepts exactly seven characters with a year from 1000 to 2999: "2024/03" gives 2024 and 3,
// while "2024/13" and "2024/ 3" are refused. The digits are checked first because atoi would
// accept blanks.
std::optional<std::pair<int, int>> print_month(std::string_view t) {
    if (t.size() != 7 || t[4] != '/' || (t[0] != '1' && t[0] != '2')) return std::nullopt;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    int y = std::atoi(std::string(t.substr(0, 4)).c_str()), m = std::atoi(std::string(t.substr(5, 2)).c_str());
    if (m < 1 || m > 12) return std::nullopt;
    return std::make_pair(y, m);
}

// An empty result means that the user left a dialog, that there are no groups or that none was
// marked.
std::optional<CalendarPrintRange> ZAKRESKA(rt::Console& c) {
    Value hr_year = KADRYUP(4);
    rt::Date today = calendar_today();
    int year = hr_year.is_number() && hr_year.number() > 0 ? static_cast<int>(hr_year.number()) : today.ymd().year;
    // Both ends start at the same month, so confirming at once prints a single month.
    Value from(ym(year, today.ymd().month)), to(ym(year, today.ymd().month));
    auto check = [](BGet& g, bool) {
        if (print_month(g.var_get().text())) return true;
        rt::refuse_value("Podaj miesiąc jako RRRR/MM"_cp);
        return false;
    };
    AlertArgs a;
    a.message = "Wydruk kalendarza";
    FormFields f{
        ALERTGET(rt::GetSetBlock::of(from), "ODMIES", "9999/99", {}, check, "Od miesiąca: "_cp, "", "", {}, 0, 0),
        ALERTGET(rt::GetSetBlock::of(to), "DOMIES", "9999/99", {}, check, "do miesiąca: "_cp, "", "", {}, 1, 0)};
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return std::nullopt;
    // Parsed again because the field check only answers yes or no and keeps no numbers.
    auto f_ym = print_month(from.text()), t_ym = print_month(to.text());
    if (!f_ym || !t_ym) return std::nullopt;

    auto all = all_groups();
    if (all.empty()) return std::nullopt;
    AlertArgs pick;
    pick.message = "Wybór grupy kalendarza:"_cp;
    pick.everything = "Wszystkie";
    for (const auto& g : all) pick.items.push_back({g.code + " " + g.name, trimmed(g.code)});
    // Marked at the start: the calendar group the register stands on, else every group, so that Enter prints.
    std::string current;
    // The register's group is read only if KALENGR is open, on a row, and has the field; otherwise
    // current stays empty and everything is marked.
    if (const int a = rt::dbf::Workspace::instance().area_of("KALENGR"); a != 0) {
        rt::dbf::WorkArea& g = rt::dbf::Workspace::instance().area(a);
        if (!g.eof() && g.recno() > 0 && g.field_index("GRUPA") >= 0)
            current = trimmed(g.get_text(g.field_index("GRUPA")));
    }
    pick.selection = selection_room(pick.items, current.empty() ? everything_marker() : current);
    if (MYALERT(c, pick) == 0) return std::nullopt;
    // The marks are compared with trimmed codes, but the range keeps each code as stored, in the
    // order of all_groups.
    CalendarPrintRange r{f_ym->first, f_ym->second, t_ym->first, t_ym->second, {}};
    for (const auto& g : all)
        if (MYALCHSED(*pick.selection, Value(trimmed(g.code)))) r.groups.push_back(g.code);
    if (r.groups.empty()) return std::nullopt;
    return r;
}

// Groups without any rows in the range add no lines, so an empty job means there is nothing to
// print.
CalendarPrintJob calendar_print_job(const CalendarPrintRange& r) {
    CalendarPrintJob job;
    std::string codes;
    for (const auto& g : r.groups) codes += (codes.empty() ? "" : ",") + trimmed(g);
    job.title = "Kalendarz grup" + std::string(r.groups.size() == 1 ? "y " : " ") + codes;
    // One month reads "Za miesiąc 2024/05"; a longer range is given as "od" and "do".
    const bool one = r.from_year == r.to_year && r.from_month == r.to_month;
    job.subtitle = one ? "Za miesiąc "_cp + ym(r.from_year, r.from_month)
                       : " od " + ym(r.from_year, r.from_month) + " do " + ym(r.to_year, r.to_month);
    std::pair<std::string, std::string> bold;
    if (seams().bold) bold = seams().bold();
    for (const auto& g : r.groups) {
        auto grp = find_group(g);
        std::vector<std::string> months;
        // Year and month are compared as one running number, so a range can cross a year: 2023/11
        // to 2024/02 runs from 24287 to 24290, four passes. A start after the end gives no pass.
        for (int y = r.from_year, m = r.from_month; y * 12 + m <= r.to_year * 12 + r.to_month;) {
            rt::Date first = rt::Date::from_ymd(y, m, 1);
            // a month is printed when the group has a row in it
            bool any = false;
            {
                TableUse use(kKalenId, "KALEN");
                if (use.ok()) {
                    KalenFields k(use.wa());
                    // A soft seek stops at the next key if the first of the month is missing, so a
                    // month starting on the 10th is still found. It may also stop in a later month
                    // or another group, hence the checks on group, month and year.
                    use.wa().seek(Value(day_key(g, first)), true);
                    any = !use.wa().eof() && use.wa().get_text(k.grupa) == group_key(g) &&
                          use.wa().get_date(k.dzien).ymd().month == m && use.wa().get_date(k.dzien).ymd().year == y;
                }
            }
            if (any)
                for (auto& l : month_block(g, y, m, bold.first, bold.second)) months.push_back(std::move(l));
            if (++m > 12) m = 1, ++y;
        }
        if (months.empty()) continue;
        // If the group's record is not found, the heading still prints, with an empty name and a
        // norm of 0.
        job.lines.push_back("Grupa: " + trimmed(g) + " " + (grp ? trimmed(grp->name) : std::string()) +
                            " dobowa norma czasu pracy: " + clock_text(grp ? grp->norm : 0));
        job.lines.push_back(std::string(85, '-'));
        for (auto& l : months) job.lines.push_back(std::move(l));
    }
    return job;
}

// The sink is checked before any question is asked. Returns the sink's own result, or 0 when
// nothing was sent to it.
int PRINTKA(rt::Console& c, bool preview) {
    if (!seams().sink) {
        alert(c, "Ta funkcja nie jest jeszcze dostępna"_cp);
        return 0;
    }
    auto r = ZAKRESKA(c);
    if (!r) return 0;
    CalendarPrintJob job = calendar_print_job(*r);
    job.preview = preview;
    if (job.lines.empty()) return 0;
    return seams().sink(job);
}

namespace {

// Built at start-up, it registers the reset so that hooks set in one run do not stay behind after
// a state reset.
const rt::StateReset calendar_print_reset("worktime: calendar print seams", reset_calendar_print_seams);

}  // namespace

}  // namespace hr
