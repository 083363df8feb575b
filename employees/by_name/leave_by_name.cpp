/*
 * Makes the leave rules, balances, prints and the leave register callable by name. Adapters turn
 * positional arguments into typed values, with the wider inputs of the due-leave calculation
 * gathered in a LeaveInputs, and give back numbers with a fixed or derived count of decimals.
 * Dates are read leniently, whereas a year or an FTE list of the wrong shape ends in bad_args.
 * Screen functions fetch the console when they are called, not when they are registered.
 */
#include "employees/by_name/leave_by_name.hpp"

#include <string>

#include "employees/absences/leave_register.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_prints.hpp"
#include "employees/leave/leave_rules.hpp"
#include "employees/today.hpp"
#include "employees/year/leave_verification.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// A date argument; anything but a date (NIL, an empty text) is the empty date.
rt::Date date_or(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date{};
}
// A year may come as a number or as a date: both 2023 and 10 May 2023 give 2023. An empty date has
// no year and is refused. No return follows bad_args, so it must not come back.
int year_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (v.is_number()) return static_cast<int>(v.number());
    if (v.is_date() && !v.date().empty()) return v.date().ymd().year;
    bad_args(fn, a);
}

// The FTE periods as the employment history gives them: {start, FTE, end}, latest first.
FteList fte_list(Args a, std::size_t i, const char* fn) {
    // NIL means no periods. A value that is not an array, or an item with fewer than two fields,
    // is refused, but a field of the wrong type inside an item only falls back to an empty date or
    // 0.
    FteList out;
    const Value& v = arg(a, i);
    if (v.is_nil()) return out;
    if (!v.is_array()) bad_args(fn, a);
    for (const Value& item : v.array_items()) {
        if (!item.is_array() || item.array_items().size() < 2) bad_args(fn, a);
        const auto& f = item.array_items();
        FtePeriod p;
        p.start = f[0].is_date() ? f[0].date() : rt::Date{};
        // The FTE is held in whole thousandths so that periods compare exactly: 0.75 becomes 750.
        p.fte_milli = f[1].is_number() ? fte_thousandths(f[1].number()) : 0;
        // The size is tested before the third field is touched, since items of two fields are
        // allowed; the end then stays empty.
        p.end = f.size() > 2 && f[2].is_date() ? f[2].date() : rt::Date{};
        out.push_back(p);
    }
    return out;
}

Value hours(double h) { return Value::number(h, 2); }

// Arguments are matched purely by position. The one at index 4 is not read, so the indexes after
// it must not be moved up.
Value liczurlnal(Args a) {
    LeaveInputs in;
    in.school_years = int_or(a, 0, 0);
    in.seniority_start = date_or(a, 1);
    in.reference = date_or(a, 2);
    // The catalogue's fill passes the dismissal date of a dismissed employee, which may be empty.
    if (in.reference.empty()) in.reference = today();
    in.addend = num_or(a, 3, 0);
    in.dismissal = date_or(a, 5);
    in.hire = date_or(a, 6);
    in.position = text_or(a, 7);
    in.birth = date_or(a, 8);
    in.used_before = int_or(a, 9, 0);
    in.fte = fte_list(a, 10, "LICZURLNAL");
    in.contract_end = date_or(a, 11);
    in.group = text_or(a, 12);
    in.absence_months = int_or(a, 13, 0);
    // The result takes its decimals from the addend: an addend written 2.5 gives one decimal, a
    // missing one gives none.
    const Value& addend = arg(a, 3);
    int decimals = addend.is_number() ? addend.num().fmt.decimals : 0;
    return Value::number(LICZURLNAL(in), decimals);
}

}  // namespace

void register_leave_functions(rt::FunctionRegistry& r) {
    r.add("LICZURLNAL", liczurlnal);
    r.add("ILEMABS", [](Args a) { return Value::integer(ILEMABS(text_or(a, 0), year_arg(a, 1, "ILEMABS"))); });
    r.add("KODURLNAL", [](Args a) {
        return Value::integer(KODURLNAL(int_or(a, 0, 0), date_or(a, 1), date_or(a, 2), date_or(a, 3), text_or(a, 4),
                                        date_or(a, 5), fte_list(a, 6, "KODURLNAL"), text_or(a, 7)));
    });
    r.add("PIERWSZYROBOCZY", [](Args a) { return Value(PIERWSZYROBOCZY(text_or(a, 0), date_or(a, 1))); });
    // ILEMIES needs two real dates, while ILELAT below insists only on the first and passes an
    // empty date for a missing second.
    r.add("ILEMIES", [](Args a) {
        if (!arg(a, 0).is_date() || !arg(a, 1).is_date()) bad_args("ILEMIES", a);
        return Value::integer(ILEMIES(date_or(a, 0), date_or(a, 1)));
    });
    r.add("ILELAT", [](Args a) {
        if (!arg(a, 0).is_date()) bad_args("ILELAT", a);
        return Value::integer(ILELAT(date_or(a, 0), date_or(a, 1)));
    });

    // The date found is an output argument. It is written back only when the caller passed a third
    // item, because the argument list has no slot for it otherwise.
    r.add("OSTATNIUN", [](Args a) {
        rt::Date found;
        int days = OSTATNIUN(text_or(a, 0), date_or(a, 1), &found);
        if (a.size() > 2) a[2] = Value(found);
        return Value::integer(days);
    });
    r.add("OSTATNIBZ", [](Args a) {
        return hours(OSTATNIBZ(text_or(a, 0), date_or(a, 1), year_arg(a, 2, "OSTATNIBZ"), num_opt(a, 3)));
    });
    r.add("SUMAEU", [](Args a) { return hours(SUMAEU(text_or(a, 0), date_or(a, 1), year_arg(a, 2, "SUMAEU"))); });
    r.add("NALURLDOD", [](Args a) {
        return Value::integer(NALURLDOD(text_or(a, 0), year_arg(a, 1, "NALURLDOD"), logical_or(a, 2, false)));
    });
    r.add("NALUDRBG",
          [](Args a) { return hours(NALUDRBG(text_or(a, 0), year_arg(a, 1, "NALUDRBG"), logical_or(a, 2, false))); });
    r.add("LICZURLZAL", [](Args a) { return hours(LICZURLZAL(num_or(a, 0, 0), num_or(a, 1, 0))); });
    r.add("PODAJURLOP", [](Args a) { return Value(PODAJURLOP(num_or(a, 0, 0), num_or(a, 1, 0))); });

    r.add("PRINTURLOP", [](Args a) { return Value::integer(PRINTURLOP(logical_or(a, 0, false))); });
    // Items that are not positive numbers are skipped, as the cast to unsigned would turn a
    // negative one into a huge record number. Anything but an array leaves the list empty.
    r.add("PRINTURWROK", [](Args a) {
        std::vector<std::uint32_t> records;
        const Value& list = arg(a, 0);
        if (list.is_array())
            for (const Value& v : list.array_items())
                if (v.is_number() && v.number() > 0) records.push_back(static_cast<std::uint32_t>(v.number()));
        return Value::integer(PRINTURWROK(records, year_arg(a, 1, "PRINTURWROK"), logical_or(a, 2, false)));
    });

    r.add("EWIURLOP", [](Args) { return Value(EWIURLOP(rt::console())); });
    // The callbacks are registered under the same code, URLOP, that the register itself uses; a
    // different code here would leave it without them.
    add_callback_functions(r, "URLOP", leave_register());
    r.add("ZESTURLOP", [](Args) {
        ZESTURLOP(rt::console());
        return Value();
    });

    r.add("WE1URLGLOB", [](Args) { return Value(WE1URLGLOB(rt::console())); });

    r.add("LICZPOZOSTRBG", [](Args a) { return Value(LICZPOZOSTRBG(text_or(a, 0), year_arg(a, 1, "LICZPOZOSTRBG"))); });
    r.add("LICZURLDOD", [](Args a) { return Value(LICZURLDOD(text_or(a, 0), year_arg(a, 1, "LICZURLDOD"))); });
    r.add("LICZUDRBG", [](Args a) { return Value(LICZUDRBG(text_or(a, 0), year_arg(a, 1, "LICZUDRBG"))); });
}

}  // namespace hr
