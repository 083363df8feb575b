/*
 * Puts the printing functions into the registry under the names that reports use and adapts
 * positional arguments to the C++ signatures. An entry supplies a default or an empty value for
 * what the caller left out, calls the function and wraps its result in a Value, an empty one where
 * there is nothing to return. The groups for lists, print files and printers are registered first,
 * then the functions named here. At the end the register engine's service is pointed at the same
 * destination menu, so both ways in share one way of finding the report's callers.
 */
#include "printing/by_name/printing_by_name.hpp"

#include "printing/lists/list_seams.hpp"
#include "printing/lists/lists_by_name.hpp"
#include "printing/preview.hpp"
#include "printing/print_file.hpp"
#include "printing/print_files/print_files_by_name.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/printer_open.hpp"
#include "printing/printers/printers_by_name.hpp"
#include "printing/report_run.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

namespace {

Value nothing(Args) { return Value(); }

// Turns a function without parameters or result into a registry entry. The function is a template
// argument, so an instance needs no captured state; whatever arguments the caller passes are
// ignored.
template <void (*F)()>
Value action(Args) {
    F();
    return Value();
}

// The callers of a function called by name: its procedure frames outside its own, then the kept report callers.
std::vector<CallSite> by_name_callers(std::string_view own) {
    // Only the leading frames with the function's own name are dropped. With the frames WYDRUK,
    // WYDRUK, RAPORT, WYDRUK the result starts at RAPORT and still holds the last WYDRUK, because
    // skipping ends at the first other name.
    std::vector<CallSite> sites;
    bool skipping = true;
    for (const rt::ProcEntry& e : rt::call_stack()) {
        if (skipping && e.name == own) continue;
        skipping = false;
        sites.push_back({e.name, e.line});
    }
    for (CallSite& s : report_callers()) sites.push_back(std::move(s));
    return sites;
}

// A null pointer becomes an empty Value instead of a reference to no object, so a caller by name
// can test for "no printer".
Value object_value(std::shared_ptr<PrinterObject> p) { return p ? Value(rt::ObjectRef(std::move(p))) : Value(); }

Value lines_value(const std::vector<std::string>& lines) {
    Value a = Value::array(0);
    for (const std::string& l : lines) a.array_items().push_back(Value(l));
    return a;
}

}  // namespace

void register_printing_functions(rt::FunctionRegistry& r) {
    register_list_functions(r);
    register_print_file_functions(r);
    register_printers_functions(r);
    install_list_prints();
    r.add("WYDRUK", [](Args a) {
        WydrukArgs w;
        w.export_block = arg(a, 0);
        w.export_label = arg(a, 1);
        w.report_name = arg(a, 2);
        // The pointer goes to the argument itself, not to a copy, because WYDRUK writes the
        // destination and printer it ended with back through it. With three arguments or fewer it
        // is not set, and WYDRUK then neither preselects nor reports back.
        if (a.size() > 3) w.preselection = &a[3];
        return Value(WYDRUK(w, by_name_callers("WYDRUK")));
    });
    r.add("WYDRUK0", [](Args a) {
        WYDRUK0(arg(a, 0));
        return Value();
    });
    r.add("WYDRUKUJ", [](Args a) {
        WYDRUKUJ(arg(a, 0), arg(a, 1));
        return Value();
    });
    r.add("SPR_STRONY", [](Args a) { return Value(SPR_STRONY(int_or(a, 0, 0), int_opt(a, 1))); });
    r.add("POCZDR", [](Args) { return Value(POCZDR()); });
    r.add("KONDR", [](Args a) {
        // Only the third argument counts; the first two may be passed but are not read.
        KONDR(arg(a, 2));
        return Value();
    });
    r.add("PAPIER", [](Args) { return Value(PAPIER()); });
    r.add("PRNREADY", [](Args a) { return Value(PRNREADY(text_or(a, 0))); });
    r.add("KOMESC", action<KOMESC>);
    r.add("N_POCZ", [](Args a) {
        N_POCZ(int_or(a, 0, 80), arg(a, 1), arg(a, 2), arg(a, 3));
        return Value();
    });
    r.add("SETCARGODR", [](Args a) { return SETCARGODR(arg(a, 0)); });
    r.add("KTOREIND", [](Args a) {
        // What counts is that an argument was passed, not its value: a call with false also gives
        // KTOREIND(true).
        KTOREIND(!a.empty());
        return Value();
    });
    // An array is handed on as the new description, a logical of either value clears it, and
    // anything else, such as no argument, changes nothing. In all these cases the lines then in
    // force are returned.
    r.add("JAKIFILTR", [](Args a) {
        const Value& v = arg(a, 0);
        if (v.is_array()) {
            std::vector<std::string> lines;
            // An element that is not text becomes an empty line rather than being skipped, so the
            // later lines keep their positions.
            for (const Value& l : v.array_items()) lines.push_back(l.is_text() ? l.text() : std::string());
            JAKIFILTR(std::move(lines));
        } else if (v.is_logical()) {
            clear_filter_description();
        }
        return lines_value(JAKIFILTR());
    });
    r.add("EKRAN0", action<EKRAN0>);
    r.add("PRZEGLADAJ", action<PRZEGLADAJ>);
    r.add("STRONA", action<STRONA>);
    r.add("PRZEPGDN", action<PRZEPGDN>);
    r.add("PRZEPGUP", action<PRZEPGUP>);
    r.add("PRZEPOCZ", action<PRZEPOCZ>);
    r.add("PRZEKON", action<PRZEKON>);
    r.add("PRZEGORA", action<PRZEGORA>);
    r.add("PRZEDOL", action<PRZEDOL>);
    r.add("SPR_GR", action<SPR_GR>);
    r.add("SPR_DL", action<SPR_DL>);
    r.add("PRNSETOUTFILE", [](Args) { return Value(PRNSETOUTFILE()); });
    r.add("VALIDDEVICE", [](Args a) { return Value(VALIDDEVICE(text_or(a, 0)).ok()); });
    r.add("PRNCONFGET", [](Args a) {
        // The optional tells reading from setting. With one argument it stays without a value; an
        // empty Value passed explicitly as the second argument is still handed over as something
        // to set.
        std::optional<Value> v;
        if (a.size() > 1) v = a[1];
        return PRNCONFGET(int_or(a, 0, 0), v);
    });
    r.add("PRNPARGET", [](Args a) {
        std::optional<Value> v;
        if (a.size() > 1) v = a[1];
        return PRNPARGET(arg(a, 0), v);
    });
    r.add("WINCHNG2FILE", action<WINCHNG2FILE>);
    r.add("WINCHNG2PRN", action<WINCHNG2PRN>);
    r.add("GETDEFPRINTERNAME", [](Args) { return Value(GETDEFPRINTERNAME()); });
    r.add("PRNWIDTH", [](Args a) { return Value(PRNWIDTH(int_or(a, 0, 80))); });
    r.add("PRNWIDMAX", [](Args) { return Value::integer(PRNWIDMAX()); });
    r.add("GETDEFPRINTER", [](Args) { return object_value(GETDEFPRINTER()); });
    r.add("SETOBJPRINTER", [](Args a) {
        const Value& v = arg(a, 0);
        std::shared_ptr<PrinterObject> p;
        // An empty argument is allowed and hands on a null pointer. An object of another type also
        // leaves p null but is not empty itself, so it ends in bad_args like a number or a text
        // would.
        if (v.is_object()) p = std::dynamic_pointer_cast<PrinterObject>(v.object());
        if (!p && !v.is_nil()) rt::args::bad_args("SETOBJPRINTER", a);
        return object_value(SETOBJPRINTER(std::move(p)));
    });
    r.add("GETLENPAGEINCH", [](Args) { return Value::number(GETLENPAGEINCH(), 1); });
    r.add("PRNLENGTHPRN", [](Args) { return PRNLENGTHPRN(); });
    r.add("PRNWIDTHPRN", [](Args) { return PRNWIDTHPRN(); });
    // The services are looked up when the call is made, not at registration, so a replacement
    // installed later is the one that gets used.
    r.add("WININITPRN", [](Args a) { return Value(printer_services().WININITPRN(text_or(a, 0))); });
    r.add("WINENDPRN", [](Args) {
        printer_services().WINENDPRN();
        return Value();
    });
    r.add("STARTPRINTDOC", [](Args a) {
        STARTPRINTDOC(text_or(a, 0));
        return Value();
    });
    r.add("ENDPRINTDOC", action<ENDPRINTDOC>);
    r.add("PRNOUTCODE", [](Args a) {
        PRNOUTCODE(int_or(a, 0, 0));
        return Value();
    });
    r.add("PRNDEVOUT", [](Args a) {
        PRNDEVOUT(arg(a, 0));
        return Value();
    });
    r.add("PRNDEVOUTPICT", [](Args a) {
        PRNDEVOUTPICT(arg(a, 0), text_or(a, 1));
        return Value();
    });
    r.add("FRMPRNDEVOUT", [](Args a) {
        FRMPRNDEVOUT(text_or(a, 0));
        return Value();
    });
    r.add("KS2METHOD", [](Args a) {
        KS2METHOD(text_or(a, 0));
        return Value();
    });
    r.add("WINCONVERT", [](Args a) {
        // The result is an array of pieces, where a piece holds its text and an array of its
        // tokens: text "abc" with tokens "T1" and "T2" becomes {"abc", {"T1", "T2"}}. A piece
        // without tokens still has its second element, an empty array.
        Value pieces = Value::array(0);
        for (const TextPiece& p : WINCONVERT(text_or(a, 0))) {
            Value tokens = Value::array(0);
            for (const std::string& t : p.tokens) tokens.array_items().push_back(Value(t));
            Value piece = Value::array(0);
            piece.array_items().push_back(Value(p.text));
            piece.array_items().push_back(tokens);
            pieces.array_items().push_back(piece);
        }
        return pieces;
    });
    r.add("PRNDRAWBMP", [](Args a) {
        PRNDRAWBMP(text_or(a, 0), num_or(a, 1, 1), num_or(a, 2, 1), num_or(a, 3, 0), num_or(a, 4, 0));
        return Value();
    });
    for (const char* hook : {"STARTWYDR", "ENDWYDR", "KONWYDR", "WYDSZUK", "STARTGR"}) r.add(hook, nothing);

    // The register engine's "Wydrukuj" opens the destination menu.
    RegisterServices services = register_services();
    services.wydruk = [] {
        // Declared before the call so that it already exists when the callers are collected and
        // lasts until the menu closes.
        ReportCaller here;
        WYDRUK({}, by_name_callers("WYDRUK"));
    };
    // The whole set of services was taken and only one member changed, so the others go back as
    // they were.
    set_register_services(std::move(services));
}

}  // namespace hr
