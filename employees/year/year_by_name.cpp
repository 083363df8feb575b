/*
 * Makes the year functions callable by name: an entry converts the arguments to the types the
 * function takes, calls it and wraps the result in a Value. A date argument of another type
 * becomes an empty date, while a year that is not a number, or a leave row that is not an array of
 * at least three items, goes to bad_args. The functions with dialogs run on rt::console() and
 * return an empty Value.
 */
#include "employees/year/year_by_name.hpp"

#include "employees/year/new_year.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date();
}
int year_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_number()) bad_args(fn, a);
    return static_cast<int>(v.number());
}

}  // namespace

void register_year_functions(rt::FunctionRegistry& r) {
    r.add("DOPISZBZ", [](Args a) {
        return Value(DOPISZBZ(text_or(a, 0), date_arg(a, 1), date_arg(a, 2), year_arg(a, 3, "DOPISZBZ"),
                              year_arg(a, 4, "DOPISZBZ"), num_or(a, 5, 0)));
    });
    r.add("DOPISZURLDOD", [](Args a) {
        const Value& row = arg(a, 2);
        if (!row.is_array() || row.array_items().size() < 3) bad_args("DOPISZURLDOD", a);
        const auto& items = row.array_items();
        // The items are code, days, hours and an optional description. An item of the wrong type
        // becomes empty or 0, so only the array's shape is enforced.
        LeaveCopy copy{items[0].is_text() ? items[0].text() : std::string(),
                       items[1].is_number() ? static_cast<int>(items[1].number()) : 0,
                       items[2].is_number() ? items[2].number() : 0.0,
                       items.size() > 3 && items[3].is_text() ? items[3].text() : std::string()};
        return Value(DOPISZURLDOD(text_or(a, 0), date_arg(a, 1), copy));
    });
    r.add("PRZENURLDOD", [](Args a) {
        int mode = int_or(a, 2, kCarryYes);
        const bool ok = PRZENURLDOD(year_arg(a, 0, "PRZENURLDOD"), text_or(a, 1), mode);
        // The mode goes in and out: the answer is written back to the third argument, so the
        // caller can pass a "for all" answer on to the next employee.
        if (a.size() > 2) a[2] = Value::integer(mode);
        return Value(ok);
    });
    r.add("NROK", [](Args) {
        NROK(rt::console());
        return Value();
    });
    r.add("WESTGLOB", [](Args) {
        WESTGLOB(rt::console());
        return Value();
    });
    r.add("WEURLGLOB", [](Args) {
        WEURLGLOB(rt::console());
        return Value();
    });
    r.add("WERYSTAZ", [](Args) { return Value(WERYSTAZ()); });
    r.add("WERYURLOP", [](Args a) {
        return Value(WERYURLOP(logical_or(a, 0, false), logical_or(a, 1, false), year_arg(a, 2, "WERYURLOP"),
                               year_arg(a, 3, "WERYURLOP")));
    });
}

}  // namespace hr
