// The shell cooperation functions the system calls by name.
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/shell/shell.hpp"

namespace hr {

namespace {

using namespace rt::args;
using rt::Value;

// The order of the texts is kept, and an empty list becomes an empty array rather than nil.
Value texts(const std::vector<std::string>& v) {
    rt::Array out;
    for (const std::string& s : v) out.push_back(Value(s));
    return Value::array(std::move(out));
}

// Adapts a procedure without a result: it runs f and returns a nil Value. f is captured by copy,
// so the registered function does not depend on the argument of this call.
template <class F>
rt::Function nil(F f) {
    return [f](Args a) {
        f(a);
        return Value();
    };
}

}  // namespace

// Each adapter turns the argument list into C++ parameters and the result back into a Value.
// Functions without parameters ignore whatever they are given.
void register_shell_functions(rt::FunctionRegistry& r) {
    r.add("PARENTCALL", [](Args a) {
        int code = 0;
        const bool shell = PARENTCALL(code);
        // The code goes back through the first argument in place, and only when the caller passed
        // one; the return value carries just the yes or no.
        if (!a.empty()) a[0] = Value::integer(code);
        return Value(shell);
    });
    r.add("SETINSTANCEFLAG", nil([](Args a) {
              // An argument that is missing or not a text becomes nullopt, which selects the date
              // and time flag. a[0] is touched only after the test has shown that it is there.
              SETINSTANCEFLAG(arg(a, 0).is_text() ? std::optional<std::string>(a[0].text()) : std::nullopt);
          }));
    r.add("REGADDUSER", [](Args a) { return Value(REGADDUSER(text_or(a, 0))); });
    r.add("REGREADUSER", [](Args) { return Value(REGREADUSER()); });
    r.add("REGADDKEY", [](Args a) { return Value(REGADDKEY(text_or(a, 0), text_or(a, 1))); });
    r.add("REGREADKEY", [](Args a) { return Value(REGREADKEY(text_or(a, 0))); });
    r.add("REGCLEARKEY", [](Args a) { return Value(REGCLEARKEY(text_or(a, 0))); });
    r.add("CHNGUSER", [](Args a) { return Value(CHNGUSER(text_or(a, 0))); });
    r.add("SENDMSGTOUSERS", [](Args a) {
        // An empty text still counts as a text; only a missing or non-text argument makes the
        // function ask for the message itself.
        return Value::integer(
            SENDMSGTOUSERS(arg(a, 0).is_text() ? std::optional<std::string>(a[0].text()) : std::nullopt));
    });
    r.add("GETMSGSTOME", [](Args) { return texts(GETMSGSTOME()); });
    r.add("READMSGSFROMUSERS", nil([](Args) { READMSGSFROMUSERS(); }));
    r.add("CLEARMSGSTOME", nil([](Args) { CLEARMSGSTOME(); }));
    r.add("SETSHELL", nil([](Args) { SETSHELL(); }));
    r.add("CLEARSHELL", nil([](Args) { CLEARSHELL(); }));
    r.add("IAMSHELL", [](Args) { return Value(IAMSHELL()); });
    r.add("SHELLINKEY", [](Args) { return Value::integer(SHELLINKEY()); });
    r.add("WININTERVAL", [](Args) { return Value(WININTERVAL()); });
    r.add("INITLISTACTIVE", [](Args a) {
        return Value(INITLISTACTIVE(arg(a, 0).is_text() ? std::optional<std::string>(a[0].text()) : std::nullopt));
    });
    r.add("ISACTIVEWINDOW", [](Args) { return Value(ISACTIVEWINDOW()); });
    r.add("DISPMOD", nil([](Args) { DISPMOD(); }));
    r.add("GETACTIVEMODS", [](Args a) { return GETACTIVEMODS(arg(a, 0)); });
    r.add("SCANALLMODS", nil([](Args) { SCANALLMODS(); }));
    r.add("GETPROCHANDLER", [](Args a) { return GETPROCHANDLER(arg(a, 0)); });
    r.add("REGCLEAR", nil([](Args) { REGCLEAR(); }));
    r.add("GETPID", [](Args a) { return Value::integer(GETPID(text_or(a, 0))); });
    // The ids keep the order of the process list, so the first element is what GETPID returns for
    // the same program.
    r.add("GETPIDS", [](Args a) {
        rt::Array out;
        for (int id : GETPIDS(text_or(a, 0))) out.push_back(Value::integer(id));
        return Value::array(std::move(out));
    });
    // Without a usable number the look-up runs for process id 0.
    r.add("GETEXENAMEBYPID", [](Args a) { return Value(GETEXENAMEBYPID(int_or(a, 0, 0))); });
    // Switches of the old DOS shell: nothing to switch.
    for (const char* name : {"SETCONT", "SETKEYB", "SETALT", "SETDISPLAY", "SETCLOCK", "SETSAVER"})
        r.add(name, [](Args) { return Value(); });
    r.add("NEWPROGRAM", [](Args) { return Value(NEWPROGRAM()); });
    r.add("SETIDENTPROG", nil([](Args a) { SETIDENTPROG(arg(a, 0)); }));
    // The lambda returns by value, so the caller gets a Value of its own and not a reference into
    // the shell state.
    r.add("GETIDENTPROG", [](Args) { return GETIDENTPROG(); });
}

}  // namespace hr
