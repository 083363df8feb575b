/*
 * Makes the loan fund callable by name through a function registry. Each entry converts its
 * arguments, calls the C++ function and wraps the result as a Value. The wrappers keep no state of
 * their own.
 */
#include "common/values.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// An argument that is not a date becomes an empty date.
rt::Date date_arg(Args a, std::size_t i) { return arg(a, i).is_date() ? arg(a, i).date() : rt::Date(); }

}  // namespace

void register_loan_fund_functions(rt::FunctionRegistry& r) {
    add_callback_functions(r, "KZP", loan_register());
    r.add("EWIKZP", [](Args) { return Value(EWIKZP()); });
    r.add("DS_WKLAD", [](Args) {
        DS_WKLAD();
        return Value();
    });
    r.add("SPRRRMM", [](Args a) { return Value(SPRRRMM(text_of(arg(a, 0)), logical_or(a, 1, false))); });
    r.add("WYLICZDATE", [](Args a) { return Value(WYLICZDATE(date_arg(a, 0), int_or(a, 1, 0))); });
    r.add("KZPSZUK", [](Args a) { return Value(KZPSZUK(text_of(arg(a, 0)), date_arg(a, 1))); });
    r.add("KONDPOZ", [](Args a) {
        const std::string mode = text_of(arg(a, 3));
        // An empty mode text counts as 'D', so mode[0] is read only from a text that has a
        // character.
        return Value(KONDPOZ(int_or(a, 0, 1), date_arg(a, 1), date_arg(a, 2), mode.empty() ? 'D' : mode[0],
                             logical_or(a, 4, false)));
    });
    // WYSWILE(kind, getlist, values, changed): the loan in slots 15 to 25 of the values, settled in place.
    r.add("WYSWILE", [](Args a) {
        // Without an array as third argument nothing is settled, and the answer is still true. The
        // recalculation works on a copy, so store_row must carry the result back.
        if (a.size() > 2 && a[2].is_array()) {
            Loan l = row_of<Loan>(a[2]);
            recalculate_loan(int_or(a, 0, 1), l, logical_or(a, 3, true));
            store_row(l, a[2]);
        }
        return Value(true);
    });
    r.add("POZRATA", [](Args) { return Value::number(POZRATA(), 2); });
    r.add("POZSKLADKA", [](Args) { return Value::number(POZSKLADKA(), 2); });
    r.add("POZWPISOWE", [](Args) { return Value::number(POZWPISOWE(), 2); });
    r.add("PRINTKZP", [](Args a) { return Value::integer(PRINTKZP(logical_or(a, 0, false))); });
}

}  // namespace hr
