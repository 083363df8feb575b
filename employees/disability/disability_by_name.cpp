#include "employees/disability/disability.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date();
}
char letter_arg(Args a, std::size_t i, char def) {
    const std::string t = text_or(a, i);
    return t.empty() ? def : t[0];
}
// The engine's value array, handed by reference after the callback's own arguments.
Value& values_arg(Args a) {
    static Value none;
    return a.size() > 3 ? a[3] : none = Value();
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
        return Value::array({texts(line.cells), texts(line.below)});
    });
    r.add("US_POPI", [](Args a) {
        values_arg(a) = US_POPI(letter_arg(a, 0, 'D'));
        return Value();
    });
    r.add("RP_POPI", [](Args a) {
        RP_POPI(letter_arg(a, 0, 'D'), values_arg(a));
        return Value(true);
    });
    r.add("DS_POPI", [](Args a) {
        DS_POPI(rt::console(), int_or(a, 0, 10));
        return Value();
    });
    r.add("NAGPOPI", [](Args) {
        NAGPOPI(rt::console());
        return Value();
    });
    r.add("GT_POPI", [](Args a) {
        GT_POPI(rt::console(), int_or(a, 0, 10), letter_arg(a, 1, 'D'), values_arg(a));
        return Value();
    });
    r.add("STR_POPI", [](Args a) {
        STR_POPI(letter_arg(a, 0, 'M'));
        return Value();
    });
    r.add("EWIPOPI", [](Args) { return Value(EWIPOPI()); });
    r.add("SZUKPOPI", [](Args) {
        per_employee_search();
        return Value();
    });
    r.add("SP_POPI", [](Args) { return Value(true); });
    r.add("KAS_POPI", [](Args) { return Value(true); });
}

}  // namespace hr
