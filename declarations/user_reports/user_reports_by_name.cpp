/*
 * Makes the user-defined reports callable by name from expression texts. Each entry checks or
 * softens its arguments, calls the matching function of the reports' own namespace and wraps the
 * answer in a value. Entries that work with file names bridge two forms: names with the extension
 * outside, without it inside.
 */
#include "declarations/user_reports/user_reports_by_name.hpp"

#include "common/alert_hook.hpp"
#include "declarations/user_reports/definition.hpp"
#include "declarations/user_reports/run.hpp"
#include "declarations/user_reports/screens.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/memvar.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// For required arguments: anything but text is passed to bad_args under the function's name.
std::string text_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_text()) bad_args(fn, a);
    return v.text();
}
// For optional arguments: anything but text counts as empty.
std::string text_or_empty(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? v.text() : std::string();
}

}  // namespace

void register_user_report_functions(rt::FunctionRegistry& r) {
    r.add("WYD_DEF", [](Args a) {
        const std::string mode = text_arg(a, 0, "WYD_DEF");
        std::string name;
        // Only mode "Z" needs a name, taken from the variable DZBIOR that WYD_WKA declares; if it
        // is missing or not text, the name stays empty.
        if (mode == "Z") {
            const Value* dz = rt::memvars().find("DZBIOR");
            if (dz && dz->is_text()) name = dz->text();
        }
        return Value(user_reports::WYD_DEF(mode, name));
    });
    r.add("WYD_WKA", [](Args a) {
        user_reports::WYD_WKA(text_arg(a, 0, "WYD_WKA"));
        return Value();
    });
    r.add("WYKONAJ", [](Args a) {
        std::string name = text_arg(a, 0, "WYKONAJ");
        // Cuts at the last dot, so "LISTA.wyd", the form CZYTWYD returns below, runs as "LISTA".
        if (const auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
        return Value(user_reports::WYKONAJ(name) == user_reports::RunResult::Done);
    });
    r.add("PRINTWYDDF", [](Args a) {
        const Value& p = arg(a, 0);
        // Without a logical argument this prints rather than previews.
        return Value::integer(user_reports::PRINTWYDDF(p.is_logical() && p.logical()));
    });
    r.add("CZYTWYD", [](Args) {
        Value out = Value::array(0);
        for (const std::string& n : user_reports::CZYTWYD()) out.array_items().emplace_back(n + ".wyd");
        return out;
    });
    r.add("KONCOWKA", [](Args a) {
        // The number is the fifth argument and required; the endings before it may be left out.
        // Its fraction is dropped.
        const Value& n = arg(a, 4);
        if (!n.is_number()) bad_args("KONCOWKA", a);
        return Value(user_reports::KONCOWKA(text_arg(a, 0, "KONCOWKA"), text_or_empty(a, 1), text_or_empty(a, 2),
                                            text_or_empty(a, 3), static_cast<long>(n.number())));
    });
    r.add("NAZWAFILE", [](Args a) {
        const std::string why = user_reports::name_refusal(text_arg(a, 0, "NAZWAFILE"));
        // The reason is shown here, so the caller only gets true for an accepted name.
        if (!why.empty()) show_alert(why);
        return Value(why.empty());
    });
    r.add("FINSUM",
          [](Args a) { return Value::integer(user_reports::FINSUM(text_or_empty(a, 0), text_or_empty(a, 1))); });
}

}  // namespace hr
