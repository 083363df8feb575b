/*
 * Adapts the certificate functions to calls by name: each lambda reads its arguments from an
 * untyped list, calls the typed function and wraps the result as a Value. Results the caller
 * expects by reference go back into the argument list, such as the periods of CZYWIELESW and the
 * flags of WYPSWP. The certificate variables travel through the memvars instead: WYPSWP puts them
 * there one by one, and POBEDEF gathers the visible ones into a map and writes back what changed.
 */
#include "declarations/certificate/certificate_by_name.hpp"

#include <string>
#include <vector>

#include "declarations/certificate/certificate.hpp"
#include "declarations/certificate/certificate_pages.hpp"
#include "declarations/certificate/certificate_store.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/memvar.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// A value that is not a date becomes the empty date, which SWIADPR takes as a common certificate
// (`from`) or as the dismissal date (`to`).
rt::Date date_or_empty(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date{};
}

// A certificate variable for the caller: the visible one, else a PRIVATE of the caller's frame.
void put_visible(const std::string& name, const Value& v) {
    if (Value* slot = rt::memvars().find(name)) {
        *slot = v;
        return;
    }
    // The level is one below the current depth, so depth 3 declares at level 2; at depth 1 it
    // stays 1, so level 0 is never asked for.
    const int depth = rt::memvars().depth();
    rt::memvars().declare_private_in(depth > 1 ? depth - 1 : 1, name, v);
}

Value texts_array(const std::vector<std::string>& items) {
    Value out = Value::array();
    for (const auto& s : items) out.array_items().emplace_back(s);
    return out;
}

}  // namespace

void register_certificate_functions(rt::FunctionRegistry& r) {
    // CZYWIELESW(@periods): the list is filled in place.
    r.add("CZYWIELESW", [](Args a) {
        std::vector<std::string> periods;
        const bool more = CZYWIELESW(periods);
        // An argument that is not an array is left alone and only the logical result comes back;
        // an array loses its old entries first.
        if (arg(a, 0).is_array()) {
            rt::Array& list = a[0].array_items();
            list.clear();
            for (const auto& p : periods) list.emplace_back(p);
        }
        return Value(more);
    });
    r.add("SWIADPR", [](Args a) { return Value(SWIADPR(rt::console(), date_or_empty(a, 0), date_or_empty(a, 1))); });
    // WYPSWP(from, to, @more unpaid, @more childcare, @more military, common): the variables go to the caller.
    r.add("WYPSWP", [](Args a) {
        const WorkCertificate c = WYPSWP(date_or_empty(a, 0), date_or_empty(a, 1), logical_or(a, 5, false));
        for (const auto& [name, value] : c.vars) put_visible(name, value);
        const bool flags[] = {c.more_unpaid, c.more_childcare, c.more_military};
        // Flag i belongs to argument i + 2, so the childcare flag (i = 1) goes to the fourth
        // argument; a shorter call gets only the flags it has places for.
        for (std::size_t i = 0; i < 3; ++i)
            if (a.size() > i + 2) a[i + 2] = Value(flags[i]);
        return Value();
    });
    // POBEDEF(to): the points' lines among the caller's certificate variables.
    r.add("POBEDEF", [](Args a) {
        CertificateVars vars;
        for (const auto& [name, slot] : rt::memvars().visible("SWP_*")) vars[name] = *slot;
        // The copy taken before the call lets the loop below write back only new or changed
        // values, so untouched variables are not assigned again.
        const CertificateVars before = vars;
        POBEDEF(vars, date_or_empty(a, 0));
        for (const auto& [name, value] : vars) {
            auto it = before.find(name);
            if (it == before.end() || !(it->second == value)) put_visible(name, value);
        }
        return Value();
    });
    r.add("SUMANIES", [](Args a) {
        std::vector<std::string> days;
        // Argument 0 is the screen row, so the five day counts start at index 1.
        for (std::size_t i = 1; i <= 5; ++i) days.push_back(text_or(a, i));
        return Value(SUMANIES(rt::console(), int_or(a, 0, 0), days));
    });
    r.add("ZAPDUPSW", [](Args) { return Value(ZAPDUPSW()); });
    r.add("SWPRARCH", [](Args) {
        SWPRARCH(rt::console());
        return Value();
    });
    r.add("PRNDRVRLIST", [](Args) {
        Value out = Value::array();
        for (const auto& fields : PRNDRVRLIST()) out.array_items().push_back(texts_array(fields));
        return out;
    });

    r.add("KADRYZAS", [](Args a) {
        const Value& reload = arg(a, 1);
        // Everything except NIL and a logical false asks for a reload, so a number 0 or an empty
        // text reloads the file too.
        const bool again = !reload.is_nil() && !(reload.is_logical() && !reload.logical());
        return KADRYZAS(int_or(a, 0, 0), again);
    });
    r.add("INICKADZAS", [](Args) {
        Value out = Value::array();
        for (const auto& v : INICKADZAS()) out.array_items().push_back(v);
        return out;
    });
    r.add("ZAPKADRYZAS", [](Args a) {
        const Value& items = arg(a, 0);
        if (!items.is_array()) bad_args("ZAPKADRYZAS", a);
        return Value(ZAPKADRYZAS(std::vector<Value>(items.array_items().begin(), items.array_items().end())));
    });
    r.add("USTPAR_ZASW", [](Args) {
        USTPAR_ZASW(rt::console());
        return Value();
    });
}

}  // namespace hr
