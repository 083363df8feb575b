/*
 * Makes the certificate and benefits functions callable by name with dynamic arguments. The
 * wrappers check the arguments, turn arrays into typed sums, totals or a pay result, call the
 * typed function of the same name, and write what changed back into the caller's array. Wrong
 * arguments end in bad_args, which the code relies on not to return. Sums and totals cross over as
 * hundredths, through value_hundredths and hundredths_value.
 */
#include "declarations/benefits/benefits_by_name.hpp"

#include <cmath>

#include "declarations/benefits/benefits_report.hpp"
#include "declarations/benefits/certificate.hpp"
#include "declarations/benefits/pay_result.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// An array argument filled in place (a NIL one passed by reference becomes a new array).
rt::Array& array_arg(Args a, std::size_t i, const char* fn) {
    // The returned reference points into a[i], so writing through it changes the caller's array. A
    // missing argument has no place to write to and is refused, while NIL is first replaced by an
    // empty array.
    if (i >= a.size()) bad_args(fn, a);
    if (a[i].is_nil()) a[i] = Value::array(0);
    if (!a[i].is_array()) bad_args(fn, a);
    return a[i].array_items();
}

BenefitSums sums_of(const Value& v) {
    // Missing rows and cells stay 0, so an empty array or one of 3 rows is a valid start; surplus
    // rows and columns are ignored.
    BenefitSums s{};
    if (!v.is_array()) return s;
    const rt::Array& rows = v.array_items();
    for (std::size_t r = 0; r < s.size() && r < rows.size(); ++r)
        if (rows[r].is_array())
            for (std::size_t c = 0; c < 4 && c < rows[r].array_items().size(); ++c)
                s[r][c] = value_hundredths(rows[r].array_items()[c]);
    return s;
}
void put_sums(rt::Array& to, const BenefitSums& s) {
    to.resize(s.size());
    for (std::size_t r = 0; r < s.size(); ++r) {
        rt::Array row(4);
        for (std::size_t c = 0; c < 4; ++c) row[c] = hundredths_value(s[r][c]);
        to[r] = Value::array(std::move(row));
    }
}
BenefitTotals totals_of(const Value& v) {
    // Read like the sums, but with two cells a row: count and amount.
    BenefitTotals t{};
    if (!v.is_array()) return t;
    const rt::Array& rows = v.array_items();
    for (std::size_t r = 0; r < t.size() && r < rows.size(); ++r)
        if (rows[r].is_array())
            for (std::size_t c = 0; c < 2 && c < rows[r].array_items().size(); ++c)
                t[r][c] = value_hundredths(rows[r].array_items()[c]);
    return t;
}
void put_totals(rt::Array& to, const BenefitTotals& t) {
    to.resize(t.size());
    for (std::size_t r = 0; r < t.size(); ++r)
        to[r] = Value::array(rt::Array{hundredths_value(t[r][0]), hundredths_value(t[r][1])});
}

// The report table TMP with the caller's line counter.
template <class F>
Value on_report_table(Args a, std::size_t counter_at, const char* fn, F f) {
    auto& ws = rt::dbf::Workspace::instance();
    const int area = ws.area_of("TMP");
    if (area == 0) bad_args(fn, a);
    // The page length is the argument right behind the counter, 60 when absent.
    BenefitLines out(ws.area(area), int_or(a, counter_at + 1, 60));
    out.counter = int_or(a, counter_at, 0);
    f(out);
    // Must come after f: lines still kept in memory would otherwise be missing from TMP.
    out.write();
    // The counter goes back to the caller, so the next call continues on the same page.
    if (counter_at < a.size()) a[counter_at] = Value::integer(out.counter);
    return Value();
}

}  // namespace

void register_benefit_functions(rt::FunctionRegistry& r) {
    r.add("ZASPRA", [](Args) {
        ZASPRA();
        return Value();
    });
    r.add("ZASZAS", [](Args) {
        ZASZAS();
        return Value();
    });
    // F_PRZECWYN(number, date, parameters, @result): the result array filled (an empty one to its 18 items).
    r.add("F_PRZECWYN", [](Args a) {
        const Value& d = arg(a, 1);
        if (!d.is_date() && !d.is_nil()) bad_args("F_PRZECWYN", a);
        rt::Array& items = array_arg(a, 3, "F_PRZECWYN");
        // Built from the items before the call, since they are overwritten with the new result
        // below.
        const Value given = Value::array(items);
        // Without parameters, those of the certificate store.
        const PayRequest q = arg(a, 2).is_array() ? pay_request(arg(a, 2)) : CertificateData::from_store().request();
        const PayResult r = F_PRZECWYN(text_or(a, 0), d.is_date() ? d.date() : rt::Date{}, q,
                                       PayResult::from_array(given), rt::has_console());
        items = r.to_array().array_items();
        return a[3];
    });
    // F_KWOZAS(result, item, value): the result array changed in place.
    r.add("F_KWOZAS", [](Args a) {
        rt::Array& items = array_arg(a, 0, "F_KWOZAS");
        auto result = PayResult::from_array(a[0]);
        // An array that does not make a result is refused before its items are touched.
        if (!result) bad_args("F_KWOZAS", a);
        F_KWOZAS(*result, int_opt(a, 1), arg(a, 2));
        items = result->to_array().array_items();
        return a[0];
    });
    r.add("ODMIES", [](Args a) {
        const Value& d = arg(a, 0);
        if (!d.is_date()) bad_args("ODMIES", a);
        return Value(ODMIES(d.date(), int_or(a, 1, 0)));
    });
    r.add("ILOSCMIES", [](Args a) { return Value::integer(ILOSCMIES(text_or(a, 0), text_or(a, 1))); });
    // WYPAZAS(@sums): the current payroll-sum row added (17 rows of four made on first use).
    r.add("WYPAZAS", [](Args a) {
        rt::Array& items = array_arg(a, 0, "WYPAZAS");
        BenefitSums s = sums_of(a[0]);
        auto& ws = rt::dbf::Workspace::instance();
        // The row is the current record of the selected work area, so the caller selects and
        // positions the payroll sums first.
        PayRowReader row(ws.area(ws.current_number()));
        WYPAZAS(row, s);
        put_sums(items, s);
        return a[0];
    });
    // TWORZEBAZE(first name, surname, number, NIP, PESEL, sums, @totals, @counter, page lines, from, to)
    r.add("TWORZEBAZE", [](Args a) {
        return on_report_table(a, 7, "TWORZEBAZE", [&](BenefitLines& out) {
            // The totals run on over the employees: read from the argument, added to, and stored
            // back after the call. NIL starts them at 0 and leaves an array in its place.
            BenefitTotals t = totals_of(arg(a, 6));
            const EmployeeIdentity who{text_or(a, 0), text_or(a, 1), text_or(a, 2), text_or(a, 3), text_or(a, 4)};
            TWORZEBAZE(out, who, sums_of(arg(a, 5)), t, text_or(a, 9), text_or(a, 10));
            put_totals(array_arg(a, 6, "TWORZEBAZE"), t);
        });
    });
    // TWORZRAZEM(totals, @counter, page lines)
    r.add("TWORZRAZEM", [](Args a) {
        // The totals are only read here, so nothing but the counter is stored back.
        return on_report_table(a, 1, "TWORZRAZEM", [&](BenefitLines& out) { TWORZRAZEM(out, totals_of(arg(a, 0))); });
    });
}

}  // namespace hr
