// The error handler's functions callable by name.
#include <span>

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/errors/errorsys.hpp"

namespace hr {

namespace {

using namespace rt::args;
using rt::Value;

// The reference points at the error held by the argument, so it is good only while the arguments
// live. bad_args must not return, since the pointer is used right after it.
const rt::ErrorInfo& error_arg(Args a, std::size_t i, const char* fn) {
    const rt::ErrorInfo* e = rt::error_of(arg(a, i));
    if (!e) bad_args(fn, a);
    return *e;
}

// Last key, row and column as the handler passes them (missing: unknown).
int key_arg(Args a) { return int_or(a, 1, INT32_MIN); }

}  // namespace

// Each entry turns positional arguments into typed ones and wraps the result as a Value. Functions
// without a result return NIL.
void register_error_functions(rt::FunctionRegistry& r) {
    r.add("ERRORSYS", [](Args) {
        ERRORSYS();
        return Value();
    });
    r.add("DEFERROR", [](Args a) { return DEFERROR(error_arg(a, 0, "DEFERROR")); });
    // The arguments are the error, last key, row and column; a missing row or column becomes -1,
    // which the report prints as unknown.
    r.add("ERRORTODBF", [](Args a) {
        return Value(ERRORTODBF(error_arg(a, 0, "ERRORTODBF"), key_arg(a), int_or(a, 2, -1), int_or(a, 3, -1)));
    });
    r.add("ERRORTOFILE", [](Args a) {
        return Value(ERRORTOFILE(error_arg(a, 0, "ERRORTOFILE"), key_arg(a), int_or(a, 2, -1), int_or(a, 3, -1)));
    });
    r.add("PRNREDIRECT", [](Args) {
        PRNREDIRECT();
        return Value();
    });
    r.add("WINDOW", [](Args a) {
        return Value(
            WINDOW(int_or(a, 0, 0), int_or(a, 1, 0), int_or(a, 2, 0), int_or(a, 3, 0), int_or(a, 4, 1), arg(a, 5)));
    });
    r.add("CALLSTACK", [](Args) { return Value(CALLSTACK()); });
    r.add("E_OFFSET", [](Args) { return Value::integer(E_OFFSET()); });
    r.add("E_INFO", [](Args) { return Value(E_INFO()); });
    r.add("E_ERROR", [](Args a) { return Value(E_ERROR(error_arg(a, 0, "E_ERROR"))); });
    r.add("E_SYSINFO", [](Args) { return Value(E_SYSINFO()); });
    r.add("E_ARGUMENTS", [](Args a) { return Value(E_ARGUMENTS(error_arg(a, 0, "E_ARGUMENTS"))); });
    r.add("E_USERS", [](Args) { return Value(E_USERS()); });
    r.add("E_CALLSTACK", [](Args a) { return Value(E_CALLSTACK(error_arg(a, 0, "E_CALLSTACK"))); });
    r.add("E_DATABASES", [](Args) { return Value(E_DATABASES()); });
    r.add("E_ENVIRONMENT",
          [](Args a) { return Value(E_ENVIRONMENT(int_or(a, 0, INT32_MIN), int_or(a, 1, -1), int_or(a, 2, -1))); });
    r.add("E_SCREEN", [](Args) { return Value(E_SCREEN()); });
    r.add("E_REGINFO", [](Args a) { return Value(E_REGINFO(text_or(a, 0))); });
    r.add("ERRTYPE", [](Args a) { return Value(ERRTYPE(error_arg(a, 0, "ERRTYPE"))); });
    r.add("ERRDESC", [](Args a) { return Value(ERRDESC(error_arg(a, 0, "ERRDESC"))); });
    r.add("ERRDOS", [](Args a) { return Value(ERRDOS(error_arg(a, 0, "ERRDOS"))); });
    r.add("ERRDOSDESC", [](Args a) { return Value(ERRDOSDESC(int_or(a, 0, 0))); });
    r.add("ERREXECUTE", [](Args a) {
        Value result;
        // Argument 0 receives the result, argument 1 is the block, and the rest are passed to the
        // block. The size test matters because subspan past the end of a shorter list is
        // undefined.
        Value err = ERREXECUTE(result, arg(a, 1), a.size() > 2 ? a.subspan(2) : Args{});
        if (!a.empty()) a[0] = result;  // seen by the caller when passed by reference
        return err;
    });
    r.add("MYERROR", [](Args a) -> Value {
        // Works on a copy, so the mark set below goes out with the thrown error while the argument
        // keeps its own state.
        rt::ErrorInfo e = error_arg(a, 0, "MYERROR");
        e.answered = true;  // leaves the protected code; nobody else is asked
        throw rt::Error(std::move(e));
    });
    r.add("S2B", [](Args a) { return S2B(arg(a, 0), arg(a, 1)); });
    // Does nothing and returns NIL, yet a call by this name still succeeds.
    r.add("ERRSYSLINK", [](Args) { return Value(); });
    r.add("NETERR", [](Args a) {
        // Hands back the flag as it was before the call. Only a logical argument changes it, so a
        // call without arguments is a pure query.
        bool old = rt::neterr();
        if (arg(a, 0).is_logical()) rt::set_neterr(a[0].logical());
        return Value(old);
    });
}

}  // namespace hr
