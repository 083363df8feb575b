/*
 * Makes the worktime functions callable by name from a runtime argument list. Each registered
 * wrapper checks or defaults its arguments, calls the typed function and packs the result back
 * into a Value. Several wrappers take the group or day from the shared calendar screen state
 * instead of from arguments, so their effect depends on what that state holds at the moment of the
 * call. An empty day there is replaced by today's date.
 */
#include "worktime/worktime_by_name.hpp"

#include <string>

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/args.hpp"
#include "worktime/calendar_dialogs.hpp"
#include "worktime/calendar_ewikalen.hpp"
#include "worktime/calendar_print.hpp"
#include "worktime/calendar_register.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"
#include "worktime/generation.hpp"
#include "worktime/time_units.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// The whole argument list and the called function's name go to bad_args, so the error concerns the
// caller's function and not this helper. The date and text variants below work the same way.
double num(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_number()) bad_args(fn, a);
    return v.number();
}
rt::Date date(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_date()) bad_args(fn, a);
    return v.date();
}
std::string group(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_text()) bad_args(fn, a);
    return v.text();
}
// Hours leave as numbers with two decimals, matching the hundredths used in the calculations.
Value hours(double h) { return Value::number(h, 2); }

// LICZRBGDZIEN: arguments that are missing come from the current KALEN row.
Value liczrbgdzien(Args a) {
    DayHours h{};
    bool missing = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (arg(a, i).is_number())
            h[i] = arg(a, i).number();
        else
            missing = true;
    }
    // KALEN is read at its current position, with no seek, so the caller must already stand on the
    // wanted day. If the table is not open or is at its end, the missing hours stay 0.
    if (missing) {
        auto& ws = rt::dbf::Workspace::instance();
        int area = ws.area_of("KALEN");
        if (area != 0 && !ws.area(area).eof()) {
            CalendarDay row = read_day(ws.area(area), KalenFields(ws.area(area)));
            // Only the gaps are filled: with two numbers passed, period 1 comes from the arguments
            // and periods 2 to 4 from the row.
            for (std::size_t i = 0; i < 8; ++i)
                if (!arg(a, i).is_number()) h[i] = row.hours[i];
        }
    }
    return hours(day_hours(h));
}

Value absences(Args a) {
    std::string employee = text_or(a, 0);
    std::string kinds = text_or(a, 1);
    rt::Array out;
    // Each absence becomes a three-element array in the fixed order from, to, kind, which callers
    // index by position.
    for (const auto& s : ABSENC2TAB(employee, kinds))
        out.push_back(Value::array(rt::Array{Value(s.from), Value(s.to), Value(s.kind)}));
    return Value::array(std::move(out));
}

Value generujrok(Args a) {
    YearSettings s;
    std::string g = group(a, 0, "GENERUJROK");
    int year = static_cast<int>(num(a, 1, "GENERUJROK"));
    const Value& h = arg(a, 2);
    // A short array is padded with 0 and non-numeric items also become 0. Nil keeps the default
    // hours of YearSettings, and any other type is an argument error.
    if (h.is_array()) {
        const auto& items = h.array_items();
        for (std::size_t i = 0; i < 8; ++i)
            s.hours[i] = i < items.size() && items[i].is_number() ? items[i].number() : 0;
    } else if (!h.is_nil()) {
        bad_args("GENERUJROK", a);
    }
    // Omitted flags count as true, so a caller must pass false explicitly to switch one off.
    s.free_saturdays = logical_or(a, 3, true);
    s.sundays_holidays = logical_or(a, 4, true);
    s.holidays = logical_or(a, 5, true);
    s.pattern = text_or(a, 6);
    // All eight hours are checked before anything is generated, so one bad value such as 7.60
    // returns 0 with no generation started.
    for (double v : s.hours)
        if (!is_clock_time(v)) return Value::integer(0);
    return Value::integer(generate_year(g, year, s));
}

// GENERUJKA([group record number, month YYYYMM]): one group and the month's year, or the chosen groups and the
// year after the register's current day.
Value generujka(Args a) {
    // Stays unset unless a positive record number is given; GENERUJKA then receives no group, only
    // the year.
    std::optional<std::string> g;
    auto& st = calendar_screen_state();
    int year = (st.day.empty() ? calendar_today() : st.day).ymd().year + 1;
    if (auto recno = int_opt(a, 0); recno && *recno > 0) {
        TableUse use(kKalengrId, "KALENGR");
        if (!use.ok()) return Value(false);
        // The group is addressed by physical record number, so a number past the table's end is
        // caught by the eof test and returns false.
        use.wa().go_to(static_cast<std::uint32_t>(*recno));
        if (use.wa().eof()) return Value(false);
        g = use.wa().get("GRUPA").text();
        std::string month = text_or(a, 1);
        // Only the first four characters count: "202503" gives 2025. A shorter or omitted month
        // falls back to the current year, not to the next one computed above.
        year = month.size() >= 4 ? std::atoi(month.substr(0, 4).c_str()) : calendar_today().ymd().year;
    }
    return Value(GENERUJKA(rt::console(), g, year));
}

}  // namespace

// Wrappers that use the screen state read it inside their lambdas, at call time, so registration
// does not freeze a group or day.
void register_worktime_functions(rt::FunctionRegistry& r) {
    r.add("CZAS", [](Args a) { return hours(CZAS(num(a, 0, "CZAS"))); });
    r.add("RBGTOCZAS", [](Args a) { return hours(RBGTOCZAS(num(a, 0, "RBGTOCZAS"))); });
    r.add("LICZRBGDZIEN", liczrbgdzien);
    r.add("DAYPR", [](Args a) {
        // Alerts are shown only when the fifth argument is true; otherwise an empty hook is
        // passed.
        return Value::integer(DAYPR(group(a, 0, "DAYPR"), text_or(a, 1), date(a, 2, "DAYPR"), date(a, 3, "DAYPR"),
                                    logical_or(a, 4, false) ? AlertHook(show_alert) : AlertHook()));
    });
    r.add("RBGPR", [](Args a) {
        return hours(RBGPR(group(a, 0, "RBGPR"), text_or(a, 1), date(a, 2, "RBGPR"), date(a, 3, "RBGPR")));
    });
    r.add("F_DNIMIES",
          [](Args a) { return Value::integer(F_DNIMIES(group(a, 0, "F_DNIMIES"), text_or(a, 1), text_or(a, 2))); });
    r.add("F_RBGMIES", [](Args a) { return hours(F_RBGMIES(group(a, 0, "F_RBGMIES"), text_or(a, 1), text_or(a, 2))); });
    r.add("CZYTAJKALEN", [](Args a) { return Value(CZYTAJKALEN(group(a, 0, "CZYTAJKALEN"))); });
    r.add("ABSENC2TAB", absences);
    r.add("GENERUJROK", generujrok);
    r.add("GENERUJKA", generujka);
    register_calendar_callbacks(r);
    r.add("AKTUALIZKA", [](Args) {
        auto& st = calendar_screen_state();
        return Value(AKTUALIZKA(rt::console(), st.group, st.day.empty() ? calendar_today() : st.day));
    });
    r.add("DOPISZGRUPE", [](Args a) {
        std::string code;
        bool added = DOPISZGRUPE(rt::console(), code);
        // The new group's code goes back through the first argument, and only when a group was
        // added and the caller supplied that argument.
        if (added && !a.empty()) a[0] = Value(code);
        return Value(added);
    });
    r.add("AKTGRUPYN",
          [](Args a) { return Value(AKTGRUPYN(rt::console(), text_or(a, 0, calendar_screen_state().group))); });
    r.add("KASUJGRUPE", [](Args) { return Value(KASUJGRUPE(rt::console(), calendar_screen_state().group)); });
    r.add("KASUJGRUPYROK", [](Args) {
        auto& st = calendar_screen_state();
        // Uses the year of the screen day itself, whereas GENERUJKA without a record number takes
        // the year after it.
        return Value(KASUJGRUPYROK(rt::console(), st.group, (st.day.empty() ? calendar_today() : st.day).ymd().year));
    });
    r.add("PRINTKA", [](Args a) { return Value::integer(PRINTKA(rt::console(), logical_or(a, 0, false))); });
    r.add("SPRGRKALEN", [](Args a) {
        const Value& v = arg(a, 0);
        // The cast yields null for an object of another class, so a non-object and a wrong object
        // are rejected by the same test.
        auto g = v.is_object() ? std::dynamic_pointer_cast<BGet>(v.object()) : nullptr;
        if (!g) bad_args("SPRGRKALEN", a);
        return Value(SPRGRKALEN(rt::console(), *g, int_or(a, 1, 0), int_or(a, 2, 0)));
    });
}

}  // namespace hr
