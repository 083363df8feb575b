/*
 * Makes the list print functions callable by name, handing each its positional arguments. OUTLINE
 * is one name for three actions, told apart by logical arguments.
 */
#include "printing/lists/lists_by_name.hpp"

#include "printing/lists/list_print.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/lists/tmp_report.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

namespace {

bool is_true(Args a, std::size_t i) { return arg(a, i).is_logical() && arg(a, i).logical(); }

}  // namespace

void register_list_functions(rt::FunctionRegistry& r) {
    r.add("OUTLINE", [](Args a) -> Value {
        // The fourth argument is tested before the second, so asking for the stored layout wins
        // over setting a new one; without either flag the values are laid out.
        if (is_true(a, 3)) return outline_value(stored_outline());
        if (is_true(a, 1)) {
            Value widths = arg(a, 0);
            return Value::integer(OUTLINE_SET(widths));
        }
        return OUTLINE(arg(a, 0), arg(a, 2));
    });
    r.add("YOUTLINE", [](Args a) { return YOUTLINE(arg(a, 0), arg(a, 1), arg(a, 2)); });
    r.add("XOUTLINE", [](Args a) { return Value(XOUTLINE(arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.add("MYPRINT", [](Args a) { return Value::integer(MYPRINT(a)); });
    // The new report is returned as an object value, which shares its ownership.
    r.add("NPRINTNEW", [](Args a) { return Value(rt::ObjectRef(NPRINTNEW(arg(a, 0)))); });
    r.add("SPRINTSUM", [](Args a) { return Value(rt::ObjectRef(SPRINTSUM(arg(a, 0)))); });
    register_tmp_report_functions(r);
}

}  // namespace hr
