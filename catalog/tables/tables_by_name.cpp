#include "catalog/tables/tables_by_name.hpp"

#include "catalog/tables/row_functions.hpp"
#include "common/insurance_title.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

void register_table_row_functions(rt::FunctionRegistry& r) {
    r.add("TOUE", [](Args a) { return Value(arg(a, 0).is_text() && TOUE(arg(a, 0).text())); });

    // Fill of the employee's TYTUB widened from four characters to six: the old four and the two digits.
    r.add("CAT_FILL_TYTUB", [](Args) -> Value {
        auto& wa = rt::dbf::Workspace::instance().current();
        if (!wa.used()) return {};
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
