/*
 * Makes the hiring, dismissal and transfer operations callable by name through the function
 * registry, where each entry turns untyped arguments into a call on the shared console. Operations
 * that need nothing but the console go through one adapter and give back an empty value. NIEWURL
 * and NAGLNOWY unpack their own arguments and do nothing when the expected date or array is not
 * there.
 */
#include "staffing/hiring_by_name.hpp"

#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "staffing/dismissal.hpp"
#include "staffing/hiring.hpp"

namespace hr {

namespace {
using rt::Value;
using namespace rt::args;

void add_action(rt::FunctionRegistry& r, const char* name, void (*fn)(rt::Console&)) {
    r.add(name, [fn](Args) {
        fn(rt::console());
        return Value();
    });
}
}  // namespace

void register_hiring_functions(rt::FunctionRegistry& r) {
    add_action(r, "PRZYJP", PRZYJP);
    add_action(r, "ZWOLNP", ZWOLNP);
    add_action(r, "ANULZWOL", ANULZWOL);
    add_action(r, "PONOPRZYJ", PONOPRZYJ);
    add_action(r, "PRZENZLEC", PRZENZLEC);
    add_action(r, "ZWOLNZLEC", ZWOLNZLEC);
    add_action(r, "ANULZLEC", ANULZLEC);
    r.add("NIEWURL", [](Args a) {
        const Value& d = arg(a, 1);
        std::string number;
        auto& ws = rt::dbf::Workspace::instance();
        if (const int n = ws.area_of("PRACOW"); n != 0 && !ws.area(n).eof())
            number = ws.area(n).get_text(ws.area(n).field_index("NREWID"));
        // "Nie" ends the dialog unconfirmed: Esc waits in the keyboard.
        if (d.is_date() && !NIEWURL(rt::console(), logical_or(a, 0, false), number, d.date()))
            rt::console().put_key(rt::key::Esc);
        // True even after "Nie": the refusal travels as the waiting Esc, not as the result.
        return Value(true);
    });
    r.add("NAGLNOWY", [](Args a) {
        if (arg(a, 0).is_array()) NAGLNOWY(rt::console(), CardValue::from_array(arg(a, 0)));
        return Value();
    });
}

}  // namespace hr
