// The start-up functions the system calls by name (expressions, callbacks, INIT and EXIT procedures).
#include "startup/by_name/startup_by_name.hpp"

#include <optional>
#include <span>
#include <utility>

#include "common/arraytext.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "startup/settings/lock_tracking.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"
#include "startup/trace.hpp"

namespace hr {

namespace {

using namespace rt::args;

std::string text_arg(Args a, std::size_t i) { return text_or(a, i); }
// Gives nullopt for an argument that isn't a number, so the functions below can tell a missing
// slot from slot 0. The cast drops a fraction: 2.7 becomes slot 2.
std::optional<long> slot_arg(Args a, std::size_t i) {
    if (!arg(a, i).is_number()) return std::nullopt;
    return static_cast<long>(arg(a, i).number());
}
// No value becomes NIL, which keeps it apart from an empty text.
rt::Value opt_text(const std::optional<std::string>& s) { return s ? rt::Value(*s) : rt::Value(); }

}  // namespace

// Each lambda adapts one C++ function to the registry's form: it picks the arguments it needs by
// position and wraps the result, or returns NIL for a procedure without one. The quoted name is
// the one callers use; where it ends in "$", as in TRACE_START$, the C++ function goes without
// that sign.
void register_startup_functions() {
    rt::FunctionRegistry& r = rt::functions();

    // Typed array text.
    r.add("A2S", [](Args a) { return rt::Value(A2S(arg(a, 0), arg(a, 1))); });
    // Takes one value off the front of the text and leaves the rest in the first argument, so
    // repeated calls on the same variable read one value after another. A first argument that
    // isn't text gives NIL and stays as it is.
    r.add("S2A", [](Args a) -> rt::Value {
        if (!arg(a, 0).is_text()) return {};
        // rest is a view into this copy, so the copy has to live until the remainder is taken
        // below.
        std::string text = a[0].text();
        std::string_view rest(text);
        rt::Value v = S2A(rest, arg(a, 1));
        a[0] = rt::Value(std::string(rest));  // seen by the caller when passed by reference
        return v;
    });
    r.add("WRITEARRAY", [](Args a) { return rt::Value(WRITEARRAY(text_arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.add("READARRAY", [](Args a) {
        rt::Value v;
        bool ok = READARRAY(text_arg(a, 0), v, arg(a, 2));
        // The second argument receives the value even when the read failed, so callers have to
        // look at the returned flag. A call with one argument has no second place to write to,
        // hence the size test.
        if (a.size() > 1) a[1] = v;
        return rt::Value(ok);
    });

    r.add("KELPPARSFL", [](Args) { return rt::Value(KELPPARSFL(rt::console())); });

    // The traces start afresh when a register group ends.
    RegisterServices services = register_services();
    // Only this hook is replaced: the services are fetched, changed and set back, so the other
    // hooks stay as they were.
    services.traces_init = [] {
        TRACEINIT();
        TR35INIT();
    };
    set_register_services(std::move(services));

    // Navigation trace.
    r.add("TRACEINIT", [](Args) {
        TRACEINIT();
        return rt::Value();
    });
    r.add("TRACESET", [](Args a) { return rt::Value(TRACESET(slot_arg(a, 0), arg(a, 1))); });
    // TRACEGET takes a plain number, so a missing slot becomes 0 here, while TRACESET and
    // TRACEEXIST are told that it is missing.
    r.add("TRACEGET", [](Args a) { return TRACEGET(slot_arg(a, 0).value_or(0)); });
    r.add("TRACEEXIST", [](Args a) { return rt::Value(TRACEEXIST(slot_arg(a, 0))); });
    r.add("TRACEREAD", [](Args) {
        TRACEREAD();
        return rt::Value();
    });
    r.add("TRACESAVE", [](Args) { return rt::Value(TRACESAVE()); });
    r.add("TRACE_START$", [](Args) {
        TRACE_START();
        return rt::Value();
    });
    r.add("TRACE_STOP$", [](Args) {
        TRACE_STOP();
        return rt::Value();
    });

    // Form trace.
    r.add("TR35INIT", [](Args) {
        TR35INIT();
        return rt::Value();
    });
    r.add("TR35SET", [](Args a) {
        TR35SET(text_arg(a, 0), arg(a, 1));
        return rt::Value();
    });
    r.add("TR35GET", [](Args a) { return TR35GET(text_arg(a, 0)); });
    r.add("TR35EXIST", [](Args a) { return rt::Value(TR35EXIST(text_arg(a, 0))); });
    r.add("TR35CLEAR", [](Args a) {
        TR35CLEAR(text_arg(a, 0));
        return rt::Value();
    });
    r.add("TR35SAVE", [](Args) {
        TR35SAVE();
        return rt::Value();
    });
    r.add("TR35START$", [](Args) {
        TR35START();
        return rt::Value();
    });
    r.add("TR35_STOP$", [](Args) {
        TR35_STOP();
        return rt::Value();
    });

    // The second argument counts only when it is a logical value; anything else means false.
    r.add("XTYPE", [](Args a) { return rt::Value(XTYPE(arg(a, 0), arg(a, 1).is_logical() && arg(a, 1).logical())); });

    // Parameter registry.
    r.add("INITDEFPRMS", [](Args) {
        INITDEFPRMS();
        return rt::Value();
    });
    r.add("INITVALPRMS", [](Args a) {
        INITVALPRMS(text_arg(a, 0));
        return rt::Value();
    });
    r.add("READVALPRMS", [](Args a) {
        READVALPRMS(text_arg(a, 0), text_arg(a, 1));
        return rt::Value();
    });
    r.add("READDEFPRMS", [](Args) {
        READDEFPRMS();
        return rt::Value();
    });
    r.add("CHECKDEFPRMS", [](Args) {
        CHECKDEFPRMS();
        return rt::Value();
    });
    r.add("DEFPRMSTOINI", [](Args) { return rt::Value(DEFPRMSTOINI()); });
    r.add("GETPARVAL", [](Args a) { return GETPARVAL(text_arg(a, 0)); });
    r.add("GETPARRIGHT", [](Args a) -> rt::Value {
        // NIL stands for no right, so a caller can tell it from a right of 0.
        std::optional<int> right = GETPARRIGHT(text_arg(a, 0));
        return right ? rt::Value::integer(*right) : rt::Value();
    });
    r.add("GETPARLEVEL", [](Args a) { return opt_text(GETPARLEVEL(text_arg(a, 0))); });
    // Here and in SETINIPAR a second argument that isn't a number is passed on as 0.
    r.add("GETINIPAR", [](Args a) { return GETINIPAR(text_arg(a, 0), static_cast<int>(slot_arg(a, 1).value_or(0))); });
    r.add("SETPARVAL", [](Args a) { return rt::Value(SETPARVAL(text_arg(a, 0), arg(a, 1))); });
    r.add("SETINIPAR", [](Args a) {
        return rt::Value(SETINIPAR(text_arg(a, 0), static_cast<int>(slot_arg(a, 1).value_or(0)), arg(a, 2)));
    });
    r.add("SETPARDEF", [](Args a) -> rt::Value {
        std::optional<ParamEntry> e = ParamEntry::from_array(arg(a, 1));
        // An array that doesn't describe a parameter raises an argument error with all the
        // arguments of the call. The throw also keeps the next line from reading an empty e.
        if (!e) rt::throw_arg_error(0, "SETPARDEF", std::vector<rt::Value>(a.begin(), a.end()));
        SETPARDEF(text_arg(a, 0), std::move(*e));
        return {};
    });
    r.add("UPDATEVALPRM", [](Args a) { return rt::Value(UPDATEVALPRM(text_arg(a, 0), text_arg(a, 1), arg(a, 2))); });
    r.add("WRITEVALPRM", [](Args a) { return rt::Value(WRITEVALPRM(text_arg(a, 0), text_arg(a, 1))); });
    r.add("WRITEVALPRMS", [](Args a) { return rt::Value(WRITEVALPRMS(text_arg(a, 0))); });
    r.add("WRITEDEFPRMS", [](Args) { return rt::Value(WRITEDEFPRMS()); });
    r.add("VALPRMSTOINI", [](Args) { return rt::Value(VALPRMSTOINI()); });
    r.add("VALPRNTOINI", [](Args) { return rt::Value(VALPRNTOINI()); });
    r.add("MOVEREG", [](Args) {
        MOVEREG();
        return rt::Value();
    });
    r.add("VALLOCPRMTOINI", [](Args) {
        VALLOCPRMTOINI();
        return rt::Value();
    });

    // Per-report printers.
    r.add("WRITEPRNTORAP", [](Args a) { return rt::Value(WRITEPRNTORAP(text_arg(a, 0), arg(a, 1))); });
    r.add("READPRNTORAP", [](Args a) {
        rt::Value v;
        bool ok = READPRNTORAP(text_arg(a, 0), v);
        // As with READARRAY, the value is written back even after a failed read.
        if (a.size() > 1) a[1] = v;
        return rt::Value(ok);
    });
    r.add("CLEARPRNTORAP", [](Args a) { return rt::Value(CLEARPRNTORAP(text_arg(a, 0))); });
}

}  // namespace hr
