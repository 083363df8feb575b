/*
 * Gives the employee checks and seniority functions their entries by name. Each entry turns the
 * argument list into C++ types, calls the function and wraps the result as a value. The readers
 * differ in strictness: date_or_empty lets NIL through, text() insists on a text, and the "_or"
 * readers work with a fallback.
 */
#include "employees/employees_by_name.hpp"

#include <string>

#include "employees/container.hpp"
#include "employees/field_checks.hpp"
#include "employees/seniority.hpp"
#include "employees/seniority_start.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// A date argument; NIL is the empty date.
rt::Date date_or_empty(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    // Tested before the type, so an optional date reaches the function as the empty date while any
    // other type goes to bad_args.
    if (v.is_nil()) return {};
    if (!v.is_date()) bad_args(fn, a);
    return v.date();
}
std::string text(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_text()) bad_args(fn, a);
    return v.text();
}

}  // namespace

void register_employee_functions(rt::FunctionRegistry& r) {
    r.add("CONTAINER", [](Args a) {
        // The slot must be a number, and a fraction is cut off: 4.9 names slot 4. The value goes
        // on untested, since slots hold texts, numbers and arrays alike.
        if (!arg(a, 0).is_number()) bad_args("CONTAINER", a);
        return CONTAINER(static_cast<int>(arg(a, 0).number()), arg(a, 1));
    });
    r.add("PODAJSTAZ",
          [](Args a) { return Value(PODAJSTAZ(date_or_empty(a, 0, "PODAJSTAZ"), date_or_empty(a, 1, "PODAJSTAZ"))); });
    r.add("F_PESEL", [](Args a) { return Value(F_PESEL(date_or_empty(a, 0, "F_PESEL"))); });
    r.add("F_CZYPESEL",
          [](Args a) { return Value(F_CZYPESEL(text(a, 0, "F_CZYPESEL"), date_or_empty(a, 1, "F_CZYPESEL"))); });
    r.add("SPRDATE",
          [](Args a) { return Value(SPRDATE(date_or_empty(a, 0, "SPRDATE"), date_or_empty(a, 1, "SPRDATE"))); });
    r.add("SPRD_UR", [](Args a) { return Value(SPRD_UR(date_or_empty(a, 0, "SPRD_UR"))); });
    r.add("ETATD", [](Args a) {
        if (!arg(a, 0).is_number()) bad_args("ETATD", a);
        return Value(ETATD(arg(a, 0).number(), logical_or(a, 1, false)));
    });
    r.add("SPRD_UM", [](Args a) {
        return Value(SPRD_UM(text_or(a, 0), date_or_empty(a, 1, "SPRD_UM"), date_or_empty(a, 2, "SPRD_UM")));
    });
    r.add("SPRUCZRO", [](Args a) { return Value(SPRUCZRO(int_or(a, 0, 0), date_or_empty(a, 1, "SPRUCZRO"))); });
    r.add("DATAZAT", [](Args a) {
        return Value(DATAZAT(text_or(a, 0), date_or_empty(a, 1, "DATAZAT"), date_or_empty(a, 2, "DATAZAT")));
    });
    r.add("LICZSTAZ", [](Args a) {
        SeniorityStart s = LICZSTAZ(text_or(a, 0), date_or_empty(a, 1, "LICZSTAZ"));
        // The two results travel as one array, the total first and the time in the firm second;
        // callers by name depend on this order.
        return Value::array(rt::Array{Value(s.total), Value(s.in_firm)});
    });
    // Read with text() and not text_or, so a call without a text is refused instead of going on
    // with an empty one.
    r.add("NEXTRM", [](Args a) { return Value(NEXTRM(text(a, 0, "NEXTRM"))); });
    r.add("PREVRM", [](Args a) { return Value(PREVRM(text(a, 0, "PREVRM"))); });
}

}  // namespace hr
