#include "employees/family/family.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

char letter_arg(Args a, std::size_t i, char def) {
    const std::string t = text_or(a, i);
    return t.empty() ? def : t[0];
}
// The engine's value array, handed by reference after the callback's own arguments.
Value& values_arg(Args a) {
    static Value none;
    return a.size() > 3 ? a[3] : none = Value();
}

}  // namespace

void register_family_functions(rt::FunctionRegistry& r) {
    r.add("PODAJZASRODZ", [](Args a) { return Value(PODAJZASRODZ(text_or(a, 0))); });
    r.add("PRINTRODZ", [](Args a) { return Value::integer(PRINTRODZ(logical_or(a, 0, false))); });
    r.add("US_RODZ", [](Args a) {
        values_arg(a) = US_RODZ(letter_arg(a, 0, 'D'));
        return Value();
    });
    r.add("RP_RODZ", [](Args a) {
        RP_RODZ(letter_arg(a, 0, 'D'), values_arg(a));
        return Value(true);
    });
    r.add("DS_RODZ", [](Args a) {
        DS_RODZ(rt::console(), int_or(a, 0, 12));
        return Value();
    });
    r.add("NAGRODZ", [](Args) {
        NAGRODZ(rt::console());
        return Value();
    });
    r.add("GT_RODZ", [](Args a) {
        GT_RODZ(rt::console(), letter_arg(a, 1, 'D'), values_arg(a));
        return Value();
    });
    r.add("STR_RODZ", [](Args a) {
        STR_RODZ(letter_arg(a, 0, 'M'));
        return Value();
    });
    r.add("SP_RODZ", [](Args) { return Value(true); });
    r.add("KAS_RODZ", [](Args) { return Value(true); });
    r.add("EWIRODZ", [](Args) { return Value(EWIRODZ()); });
    r.add("SZUKRODZ", [](Args) {
        per_employee_search();
        return Value();
    });
    r.add("GRUPRODZ", [](Args) { return Value(); });
}

}  // namespace hr
