/*
 * Makes the help functions callable by name through the function registry and hands the same
 * functions to the form hooks, so that forms reach help without calling it directly. Most wrappers
 * check the type of an argument before a plain C++ string is taken from it. Procedures that have
 * no result answer NIL.
 */
#include "screen/help/help_by_name.hpp"

#include "runtime/xbase/args.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/help/help.hpp"

namespace hr {

namespace {
using rt::Value;
using namespace rt::args;
}  // namespace

void install_help_services() {
    // Starts from a copy of the hooks set now, so the ones that are not help, such as the
    // clipboard pair, survive when the whole set is written back.
    FormHooks h = form_hooks();
    h.help_item = [](const std::string& name) { return GETHELPITEM(Value(name)); };
    h.show_help_line = [](const Value& item) { DISPHELPLINE(item); };
    h.show_help_text = [](const Value& item) { return DISPHELPTEXT(item); };
    h.edit_help = [](const std::string& name) { EDITHELP(Value(name)); };
    h.put_help_text = [](const std::string& name, const std::string& text) { HLPPUT(name, text); };
    set_form_hooks(std::move(h));
}

void register_help_functions(rt::FunctionRegistry& r) {
    r.add("GETHELPITEM", [](Args a) { return GETHELPITEM(arg(a, 0)); });
    r.add("FINDHELPRECORD", [](Args a) {
        // A name that is not text gives false before the help table is searched; without a second
        // argument the current module is taken.
        return Value(arg(a, 0).is_text() && FINDHELPRECORD(arg(a, 0).text(), int_or(a, 1, help_module())));
    });
    r.add("GETHELPLINE", [](Args a) { return Value(GETHELPLINE(arg(a, 0))); });
    r.add("DISPHELPLINE", [](Args a) {
        DISPHELPLINE(arg(a, 0));
        return Value();
    });
    r.add("DISPHELPTEXT", [](Args a) { return Value(DISPHELPTEXT(arg(a, 0))); });
    r.add("EDITHELP", [](Args a) { return Value(EDITHELP(arg(a, 0))); });
    r.add("HLPPUT", [](Args a) {
        if (arg(a, 0).is_text() && arg(a, 1).is_text()) HLPPUT(arg(a, 0).text(), arg(a, 1).text());
        return Value();
    });
    r.add("HLPGET", [](Args a) {
        auto t = arg(a, 0).is_text() ? HLPGET(arg(a, 0).text()) : std::nullopt;
        // NIL tells a missing entry from one stored with an empty text.
        return t ? Value(*t) : Value();
    });
    r.add("HLPDEL", [](Args a) {
        if (arg(a, 0).is_text()) HLPDEL(arg(a, 0).text());
        return Value();
    });
    r.add("HLPINIT", [](Args) {
        HLPINIT();
        return Value();
    });
    r.add("SETHELPING", [](Args a) {
        // Only a logical argument becomes a new setting; a number or a text is passed on as no
        // value.
        return Value(SETHELPING(arg(a, 0).is_logical() ? std::optional<bool>(arg(a, 0).logical()) : std::nullopt));
    });
    r.add("CHKFORHELP", [](Args) { return Value(CHKFORHELP()); });
}

}  // namespace hr
