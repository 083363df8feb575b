// The function registry: one case-insensitive table from a name to a callable, used by the expression evaluator and
// by every call "by name" in the system (register callbacks, per-report routines, hooks with fixed names, formula
// functions). Each subsystem registers its functions explicitly at start-up.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {

// Arguments arrive as writable slots: an argument passed by reference (@x) is written back to its variable after
// the call. Missing trailing arguments are simply absent (args.size() tells); NIL may be passed explicitly.
using Function = std::function<Value(std::span<Value> args)>;

class FunctionRegistry {
public:
    struct Entry {
        std::string name;  // as registered (upper case)
        Function fn;
        bool runtime_own = false;  // a standard function of the runtime: called without a procedure frame
        // Reads its arguments and gives a value, nothing else: no assignment, field write, record movement, file,
        // registry, screen or process effect. Only such functions may run in texts that come from files.
        bool pure = false;
        // A report look-up: may read tables and the parameter stores, leaves every work area on the record, order
        // and end of table where it found them, and writes nothing. Texts of report and form templates may call it.
        bool report = false;
    };

    // Adds a function. A name that is already registered is a programming error (two subsystems claiming one
    // name): std::logic_error naming it, and the registered function stays.
    void add(std::string_view name, Function fn);
    bool remove(std::string_view name);
    // nullptr when absent. An entry stays valid for the registry's life: remove() only empties it.
    const Entry* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Calls by name; an unknown name raises rt::Error BASE/1001 "Undefined function".
    Value call(std::string_view name, std::span<Value> args) const;
    Value call(std::string_view name, std::vector<Value> args = {}) const;
    std::vector<std::string> names() const;

private:
    friend FunctionRegistry& functions();
    std::unordered_map<std::string, std::unique_ptr<Entry>> map_;
};

// The process-wide registry, holding the standard functions from its first use.
FunctionRegistry& functions();
// Puts the process-wide registry back to the standard functions alone (a fresh process's state; tests reset it
// after each test). Entries stay, so expressions compiled before call the function registered under the name now.
void reset_functions();

// Registers the runtime's standard functions (strings, numbers, dates, arrays, EVAL, TYPE, ...). Idempotent.
void register_standard_functions(FunctionRegistry& r);

// Whether `name` (upper case) is one of the pure functions: the one list of them, in pure_functions.cpp.
bool is_pure_function(std::string_view name);
// Whether `name` (upper case) is one of the report look-ups: the one list of them, in pure_functions.cpp.
bool is_report_function(std::string_view name);

// EMPTY(): NIL, a blank text (blanks, tabs, CR, LF), 0, the empty date, .F., an empty array or hash, no object.
bool is_empty(const Value& v);

}  // namespace rt
