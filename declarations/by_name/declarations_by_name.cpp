/*
 * Makes the declaration functions callable by name with dynamically typed arguments.
 * register_declaration_functions lets the other groups register their own and adds the XML, block,
 * date and number functions itself. The lambdas check and unpack arguments through the small
 * helpers, call the typed function and wrap its result in a Value. Functions that produce lines go
 * through appending, which puts them into the array the caller passed.
 */
#include "declarations/by_name/declarations_by_name.hpp"

#include <string>
#include <vector>

#include "declarations/benefits/benefits_by_name.hpp"
#include "declarations/certificate/certificate_by_name.hpp"
#include "declarations/dispatch/print_dispatch.hpp"
#include "declarations/documents/documents_by_name.hpp"
#include "declarations/formulas/formulas_by_name.hpp"
#include "declarations/hr_prints.hpp"
#include "declarations/kedu13.hpp"
#include "declarations/kedu_xml.hpp"
#include "declarations/leave_cards.hpp"
#include "declarations/statistics/statistics.hpp"
#include "declarations/time_sheets.hpp"
#include "declarations/user_reports/user_reports_by_name.hpp"
#include "declarations/zus_by_name.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// The reference points into the argument itself, so it holds only while the arguments do. bad_args
// has to leave the function, since the next line reads the value as text; the helpers below rely
// on the same.
const std::string& text(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_text()) bad_args(fn, a);
    return v.text();
}
double num(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_number()) bad_args(fn, a);
    return v.number();
}
rt::Date date(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_date()) bad_args(fn, a);
    return v.date();
}
// An array of texts (NIL: none).
std::vector<std::string> texts(Args a, std::size_t i, const char* fn) {
    // Copies the items, so one array can serve both as source and as target of the new lines. A
    // single item that is not a text refuses the whole call.
    const Value& v = arg(a, i);
    std::vector<std::string> out;
    if (v.is_nil()) return out;
    if (!v.is_array()) bad_args(fn, a);
    for (const auto& it : v.array_items()) {
        if (!it.is_text()) bad_args(fn, a);
        out.push_back(it.text());
    }
    return out;
}
// The lines array the caller gave, which receives what is appended.
rt::Array& lines_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_array()) bad_args(fn, a);
    return v.array_items();
}
void append(rt::Array& to, const std::vector<std::string>& lines) {
    for (const auto& l : lines) to.emplace_back(l);
}

// Appends what `f` adds to a fresh list to the caller's lines array.
template <class F>
Value appending(Args a, std::size_t lines_at, const char* fn, F f) {
    // The target is checked before f runs, so a wrong one is refused before any lines are made.
    // The caller's array grows only after f returns, so an exception in f leaves it unchanged.
    rt::Array& to = lines_arg(a, lines_at, fn);
    std::vector<std::string> added;
    f(added);
    append(to, added);
    return Value();
}

// Shared by LICZBA1 and LICZBA2, which have the same signature. The number and the width are
// required; the third argument falls back to 2 and the fourth to false. A fractional width is cut,
// so 8.9 becomes 8.
Value number_field(Args a, const char* fn, std::string (*f)(double, int, int, bool)) {
    double n = num(a, 0, fn);
    int width = static_cast<int>(num(a, 1, fn));
    return Value(f(n, width, int_or(a, 2, 2), logical_or(a, 3, false)));
}

}  // namespace

void register_declaration_functions(rt::FunctionRegistry& r) {
    register_hr_print_functions(r);
    register_time_sheet_functions(r);
    register_leave_card_functions(r);
    register_formula_functions(r);
    register_document_functions(r);
    register_certificate_functions(r);
    stats::register_statistics_functions(r);
    register_benefit_functions(r);
    r.add("CNVUTF8", [](Args a) { return Value(CNVUTF8(text(a, 0, "CNVUTF8"))); });
    r.add("DDATAXML", [](Args a) { return Value(DDATAXML(date(a, 0, "DDATAXML"))); });
    r.add("C2DATA", [](Args a) { return Value(C2DATA(text(a, 0, "C2DATA"))); });
    r.add("BLOKXML", [](Args a) {
        const std::string& name = text(a, 0, "BLOKXML");
        std::vector<std::string> children = texts(a, 3, "BLOKXML");
        // Kept optional so that an omitted number stays distinct from 0. NIL means none, another
        // type is refused, and a fraction is cut: 3.7 becomes 3.
        std::optional<long> number;
        if (arg(a, 4).is_number())
            number = static_cast<long>(arg(a, 4).number());
        else if (!arg(a, 4).is_nil())
            bad_args("BLOKXML", a);
        return appending(a, 2, "BLOKXML", [&](KeduLines& out) { BLOKXML(name, arg(a, 1), out, children, number); });
    });
    r.add("NAGLDOKXML", [](Args a) { return appending(a, 0, "NAGLDOKXML", [](KeduLines& out) { NAGLDOKXML(out); }); });
    r.add("STOPKADOKXML",
          [](Args a) { return appending(a, 0, "STOPKADOKXML", [](KeduLines& out) { STOPKADOKXML(out); }); });

    r.add("BLOK", [](Args a) {
        const std::string& name = text(a, 0, "BLOK");
        std::vector<std::string> lines = texts(a, 1, "BLOK");
        // The index handed to appending is the place of the target array among the arguments:
        // third here and in BLOKXML, second in BLODIPL and BLODAU, first in NAGLDOKXML and
        // STOPKADOKXML.
        return appending(a, 2, "BLOK", [&](Kedu13Lines& out) { BLOK(name, lines, out); });
    });
    r.add("BLODIPL", [](Args a) {
        std::vector<std::string> lines = texts(a, 0, "BLODIPL");
        return appending(a, 1, "BLODIPL", [&](Kedu13Lines& out) { BLODIPL(lines, out); });
    });
    r.add("BLODAU", [](Args a) {
        std::vector<std::string> lines = texts(a, 0, "BLODAU");
        return appending(a, 1, "BLODAU", [&](Kedu13Lines& out) { BLODAU(lines, out); });
    });
    r.add("LICZBA0",
          [](Args a) { return Value(LICZBA0(num(a, 0, "LICZBA0"), static_cast<int>(num(a, 1, "LICZBA0")))); });
    r.add("LICZBA1", [](Args a) { return number_field(a, "LICZBA1", LICZBA1); });
    r.add("LICZBA2", [](Args a) { return number_field(a, "LICZBA2", LICZBA2); });
    r.add("LICZET", [](Args a) { return Value(LICZET(num(a, 0, "LICZET"))); });
    r.add("DOBRADATA", [](Args a) { return Value(DOBRADATA(date(a, 0, "DOBRADATA"))); });
    r.add("D2DDMM", [](Args a) { return Value(D2DDMM(date(a, 0, "D2DDMM"))); });

    register_zus_functions(r);
    register_user_report_functions(r);
}

}  // namespace hr
