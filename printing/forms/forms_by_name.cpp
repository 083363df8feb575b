/*
 * Binds the form printer's functions to names in the function registry it is given, so that they
 * can be called by name. The entries read their arguments by position, pass them on and wrap the
 * result in a Value, or return NIL where the function returns nothing.
 */
#include "printing/forms/forms_by_name.hpp"

#include "printing/forms/form_lines.hpp"
#include "printing/forms/form_print.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

void register_form_print_functions(rt::FunctionRegistry& r) {
    // .F. tells a caller that counts documents that nothing was printed (the reason was said).
    r.add("W_FORM", [](Args a) { return Value(W_FORM(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3))); });
    r.add("WYDRFOR", [](Args) { return Value(WYDRFOR()); });
    r.add("WNAGFR", [](Args) {
        WNAGFR();
        return Value();
    });
    r.add("WLINFR", [](Args) {
        WLINFR();
        return Value();
    });
    r.add("WSTOPAFR", [](Args) {
        WSTOPAFR();
        return Value();
    });
    r.add("EXCODENUM", [](Args a) { return Value(EXCODENUM(text_or(a, 0))); });
    // Without a logical third argument the table is opened with exclusive false.
    r.add("OTWZB", [](Args a) { return Value(OTWZB(text_or(a, 0), text_or(a, 1), logical_or(a, 2, false))); });
    r.add("NAMEFOR", [](Args a) { return Value(NAMEFOR(arg(a, 0))); });
    r.add("GRAPHINIT", [](Args) {
        GRAPHINIT();
        return Value();
    });
    r.add("FRMWININITPRN", [](Args a) { return Value(FRMWININITPRN(text_or(a, 0))); });
    r.add("GETDEFHEADER", [](Args a) { return GETDEFHEADER(arg(a, 0)); });
    r.add("READFORM", [](Args a) { return Value(READFORM(text_or(a, 0), text_or(a, 1))); });
    r.add("GRAPHPRINT", [](Args a) {
        // Left-out arguments become row 0, count 0 and under_text false.
        GRAPHPRINT(int_or(a, 0, 0), int_or(a, 1, 0), logical_or(a, 2, false));
        return Value();
    });
    r.add("W_FORM1", [](Args) {
        W_FORM1();
        return Value();
    });
    // Calls no function: any arguments are ignored and the text is the same each time.
    r.add("LSPEC", [](Args) { return Value(""); });
}

}  // namespace hr
