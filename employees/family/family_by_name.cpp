/*
 * Makes the family register callable by name through the function registry: its label, print and
 * entry point, plus the callbacks filed under the code RODZ.
 */
#include "employees/family/family.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

void register_family_functions(rt::FunctionRegistry& r) {
    using rt::Value;
    using namespace rt::args;
    r.add("PODAJZASRODZ", [](Args a) { return Value(PODAJZASRODZ(text_or(a, 0))); });
    r.add("PRINTRODZ", [](Args a) { return Value::integer(PRINTRODZ(logical_or(a, 0, false))); });
    r.add("EWIRODZ", [](Args) { return Value(EWIRODZ()); });
    add_callback_functions(r, "RODZ", family_register());
}

}  // namespace hr
