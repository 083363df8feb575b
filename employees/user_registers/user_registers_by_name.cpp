/*
 * Makes the user-defined registers callable by name: lambdas read the argument list, call the
 * typed function and wrap its result in a Value. Where a definition is needed it comes from a
 * register number in the arguments or from the register now running, which exists only inside
 * EWIEDEF. With neither, the call shows nothing and returns a neutral result.
 */
#include "common/values.hpp"
#include "employees/user_registers/code_lists.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// The running register's definition, or the one of a number given by name.
std::optional<RegisterDefinition> definition_arg(Args a, std::size_t i) {
    // A text argument decides alone: a number that DEFES lacks gives nullopt and does not fall
    // back to the running register.
    if (arg(a, i).is_text()) return find_definition(arg(a, i).text());
    return running_definition();
}

}  // namespace

void register_user_register_functions(rt::FunctionRegistry& r) {
    register_code_list_functions(r);
    add_callback_functions(r, "DEFES", definitions_register());
    add_callback_functions(r, "EDEF", entries_register());
    r.add("EWIDEFES", [](Args) { return Value(EWIDEFES()); });
    r.add("PRINTDEFES", [](Args a) { return Value::integer(PRINTDEFES(logical_or(a, 0, false))); });
    r.add("WYBIERZEDEF", [](Args) { return Value(WYBIERZEDEF()); });
    r.add("EWIEDEF", [](Args a) { return Value(EWIEDEF(text_or(a, 0))); });
    r.add("UWAGI", [](Args) { return Value(UWAGI(rt::console())); });
    r.add("F_FORMUL", [](Args a) {
        if (const auto d = definition_arg(a, 0)) F_FORMUL(rt::console(), *d);
        return Value();
    });
    r.add("PRINTDATKO", [](Args a) { return Value::integer(PRINTDATKO(logical_or(a, 0, false))); });
    r.add("PRINTEDEF", [](Args a) { return Value::integer(PRINTEDEF(logical_or(a, 0, false))); });
    r.add("AEDEFLINE", [](Args a) {
        const auto d = running_definition();
        // No number can be passed here, so outside EWIEDEF the result is an empty Value, not an
        // array.
        if (!d) return Value();
        const ListPrintLine line = AEDEFLINE(*d, int_or(a, 0, 1), int_or(a, 1, 80));
        rt::Array cells;
        for (const auto& c : line.cells) cells.emplace_back(c);
        // The texts below the row follow its cells in one flat array: four cells and one text give
        // five items, the text last.
        for (const auto& b : line.below) cells.emplace_back(b);
        return Value::array(std::move(cells));
    });
    r.add("WYBIERZKED", [](Args) { return Value(WYBIERZKED()); });
    r.add("KODYED", [](Args a) {
        if (const auto d = definition_arg(a, 0)) KODYED(rt::console(), *d);
        return Value();
    });
    r.add("PODAJKODOPIS", [](Args a) {
        const auto d = definition_arg(a, 1);
        // The chosen code is written back through the first argument, so an empty list has to stop
        // here, before a[0] is taken.
        if (!d || a.empty()) return Value::integer(0);
        std::string description;
        const int row = PODAJKODOPIS(rt::console(), a[0], *d, description);
        // The description goes back through the fifth argument, only after a real choice and only
        // when the caller passed that many.
        if (row > 0 && a.size() > 4) a[4] = Value(description);
        return Value::integer(row);
    });
    r.add("DOPISZKODOPIS", [](Args a) {
        const auto d = definition_arg(a, 2);
        // False would refuse the field, so without a definition the code is let through.
        if (!d) return Value(true);
        return Value(DOPISZKODOPIS(rt::console(), text_of(arg(a, 0)), logical_or(a, 1, false), *d));
    });
}

}  // namespace hr
