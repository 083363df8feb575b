/*
 * Makes the dictionary functions callable by name with loosely typed arguments. Each entry takes
 * its arguments out of the span, converts them, calls the C++ function and wraps the result in a
 * Value, an empty one where there is nothing to return. A type number or a field of the wrong kind
 * ends in bad_args, while most optional arguments fall back to a default. The registers' own
 * modules add their functions to the same registry at the end.
 */
#include "employees/dictionaries/dictionaries_by_name.hpp"

#include <memory>

#include "employees/dictionaries/code_checks.hpp"
#include "employees/dictionaries/code_registers.hpp"
#include "employees/dictionaries/code_types.hpp"
#include "employees/dictionaries/code_upgrades.hpp"
#include "employees/dictionaries/countries.hpp"
#include "employees/dictionaries/country_register.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "employees/dictionaries/office_refresh.hpp"
#include "employees/dictionaries/tax_offices.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Accepts the type as a number or as text: 9 and "9" both give 9, and text that does not begin
// with a number gives 0. The function has no return after bad_args, so it relies on that call
// never coming back.
int type_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (v.is_number()) return static_cast<int>(v.number());
    if (v.is_text()) return std::atoi(v.text().c_str());
    bad_args(fn, a);
}

// The cast gives null for an object of another class, which is then refused just like a value that
// is no object. The shared pointer returned keeps the field alive while the caller works with it.
std::shared_ptr<rt::Get> get_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (v.is_object())
        if (auto g = std::dynamic_pointer_cast<rt::Get>(v.object())) return g;
    bad_args(fn, a);
}

}  // namespace

void register_dictionary_functions(rt::FunctionRegistry& r) {
    r.add("NAZWSL", [](Args a) { return Value(NAZWSL(type_arg(a, 0, "NAZWSL"))); });
    r.add("NAZWSLZUS", [](Args a) { return Value(NAZWSLZUS(type_arg(a, 0, "NAZWSLZUS"))); });
    r.add("NUMRSL", [](Args a) {
        if (!arg(a, 0).is_text()) bad_args("NUMRSL", a);
        return Value::integer(NUMRSL(arg(a, 0).text()));
    });
    r.add("DLKOD", [](Args a) { return Value::integer(DLKOD(type_arg(a, 0, "DLKOD"))); });
    r.add("DLOPIS", [](Args a) { return Value::integer(DLOPIS(type_arg(a, 0, "DLOPIS"))); });
    r.add("CZYTAJKODZUS",
          [](Args a) { return Value(CZYTAJKODZUS(type_arg(a, 0, "CZYTAJKODZUS"), text_or(a, 1), int_or(a, 2, 0))); });
    r.add("SPRKOD", [](Args a) {
        auto g = get_arg(a, 1, "SPRKOD");
        return Value(
            SPRKOD(rt::console(), type_arg(a, 0, "SPRKOD"), *g, {int_or(a, 2, 0), int_or(a, 3, 0), int_or(a, 4, 0)}));
    });
    r.add("SPRKODZUS", [](Args a) {
        auto g = get_arg(a, 1, "SPRKODZUS");
        // The description gets a place only when both the third and the fourth argument are
        // numbers; with one of them missing the place stays empty rather than becoming 0.
        std::optional<DescriptionPlace> place;
        if (arg(a, 2).is_number() && arg(a, 3).is_number())
            place = DescriptionPlace{int_or(a, 2, 0), int_or(a, 3, 0), int_or(a, 4, 0)};
        return Value(SPRKODZUS(rt::console(), type_arg(a, 0, "SPRKODZUS"), *g, place));
    });
    r.add("PODAJKODKR", [](Args a) { return Value(PODAJKODKR(text_or(a, 0))); });
    // Without a width: the whole field.
    r.add("PODAJOPISKR", [](Args a) { return Value(PODAJOPISKR(text_or(a, 0), int_or(a, 1, 30))); });
    r.add("PODAJOBYWKR", [](Args a) { return Value(PODAJOBYWKR(text_or(a, 0), int_or(a, 1, 25))); });
    r.add("UZTYTUB", [](Args) { return Value::integer(UZTYTUB(rt::console())); });
    r.add("UPGR830", [](Args) {
        UPGR830();
        return Value();
    });
    r.add("UPGR655", [](Args) {
        UPGR655();
        return Value();
    });
    register_code_register_functions(r);
    register_form_catalogue_functions(r);
    register_country_register_functions(r);
    register_tax_office_functions(r);
    register_office_refresh_functions(r);
}

}  // namespace hr
