/*
 * Binds the row functions to the names that catalogue expressions call. Each lambda turns the
 * call's arguments into plain C++ values, runs the function and wraps its result in a Value. The
 * title fill has its logic here and works on the record of the current work area.
 */
#include "catalog/tables/tables_by_name.hpp"

#include "catalog/tables/row_functions.hpp"
#include "common/insurance_title.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

void register_table_row_functions(rt::FunctionRegistry& r) {
    // An argument that is not text gives false without a search.
    r.add("TOUE", [](Args a) { return Value(arg(a, 0).is_text() && TOUE(arg(a, 0).text())); });
    r.add("CYFRY", [](Args a) { return Value(CYFRY(text_or(a, 0))); });
    r.add("WALKL", [](Args) { return Value(WALKL()); });
    // The default 0 lies outside classes 1 to 6, so a call without a number gives false.
    r.add("RABKL", [](Args a) { return Value(RABKL(int_or(a, 0, 0))); });
    r.add("LAST_DAY", [](Args a) { return Value(LAST_DAY(text_or(a, 0), text_or(a, 1))); });
    r.add("WEZ_DATA", [](Args a) { return Value(WEZ_DATA(text_or(a, 0))); });
    r.add("WST_DATA", [](Args a) { return Value(WST_DATA(text_or(a, 0))); });
    r.add("RK1DOBR", [](Args a) {
        // Anything but a date becomes the empty date, which RK1DOBR writes as four blanks.
        rt::Date d = arg(a, 0).is_date() ? arg(a, 0).date() : rt::Date();
        return Value(RK1DOBR(d, text_or(a, 1), text_or(a, 2)));
    });
    r.add("SETIDENT", [](Args a) { return Value(SETIDENT(text_or(a, 0))); });
    r.add("DLIND", [](Args) { return Value::integer(DLIND()); });
    r.add("F_STPROC", [](Args) { return F_STPROC(); });
    r.add("CAT_FILL_P_CHOR", [](Args) { return payroll_sickness_flag(); });
    r.add("CAT_FILL_P_PIT", [](Args) { return payroll_tax_form_flag(); });
    r.add("INITKPRMEM", [](Args a) {
        INITKPRMEM(text_or(a, 0));
        return Value();
    });

    // Fill of the employee's TYTUB widened from four characters to six: the old four and the two digits.
    r.add("CAT_FILL_TYTUB", [](Args) -> Value {
        auto& wa = rt::dbf::Workspace::instance().current();
        if (!wa.used()) return {};
        // A field the table lacks reads as an empty Value, which the type tests below turn into ""
        // or 0.
        auto field = [&wa](const char* name) {
            int i = wa.field_index(name);
            return i >= 0 ? wa.get(i) : Value();
        };
        Value title = field("TYTUB"), emeryt = field("EMERYT"), inv = field("INWALIDA");
        return Value(insurance_title_code(title.is_text() ? title.text() : std::string(),
                                          emeryt.is_text() ? emeryt.text() : std::string(),
                                          inv.is_number() ? static_cast<int>(inv.number()) : 0));
    });
}

}  // namespace hr
