/*
 * Makes the disability functions callable by name: the wrappers turn a loosely typed argument list
 * into C++ types and the result back into a Value. Defaults stand in for unusable arguments, so
 * the functions behind them need no type checks of their own.
 */
#include "employees/disability/disability.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    // A value that is no date becomes an empty date, so INWALIDA called by name with a text in
    // that place answers for today.
    return v.is_date() ? v.date() : rt::Date();
}
char letter_arg(Args a, std::size_t i, char def) {
    const std::string t = text_or(a, i);
    return t.empty() ? def : t[0];
}
Value texts(const std::vector<std::string>& list) {
    rt::Array out;
    for (const auto& s : list) out.emplace_back(s);
    return Value::array(std::move(out));
}

}  // namespace

void register_disability_functions(rt::FunctionRegistry& r) {
    r.add("WYSWINW", [](Args a) { return Value(WYSWINW(arg(a, 0))); });
    r.add("POPISZUK", [](Args a) { return Value(POPISZUK(text_or(a, 0), date_arg(a, 1))); });
    r.add("INWALIDA", [](Args a) { return Value::integer(INWALIDA(text_or(a, 0), date_arg(a, 1))); });
    r.add("KONDINV", [](Args a) {
        return Value(
            KONDINV(int_or(a, 0, 1), date_arg(a, 1), date_arg(a, 2), letter_arg(a, 3, 'D'), logical_or(a, 4, false)));
    });
    r.add("OPISINW", [](Args) { return Value(OPISINW(rt::console())); });
    r.add("PRINTPOPI", [](Args a) { return Value::integer(PRINTPOPI(logical_or(a, 0, false))); });
    r.add("APOPILINE", [](Args a) {
        const ListPrintLine line = APOPILINE(int_or(a, 0, 1), int_or(a, 1, 80));
        // The order is fixed: first the cells of the print line, then the lines printed under it.
        return Value::array({texts(line.cells), texts(line.below)});
    });
    r.add("EWIPOPI", [](Args) { return Value(EWIPOPI()); });
    add_callback_functions(r, "POPI", disability_register());
}

}  // namespace hr
