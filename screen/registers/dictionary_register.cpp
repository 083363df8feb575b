/*
 * Sets up the private variables, blocks and callbacks a dictionary register needs, then passes
 * control to the register engine. The variables belong to the object's own scope, so the object
 * must live until run returns, and anything given to declare has to come before run.
 */
#include "screen/registers/dictionary_register.hpp"

#include <span>
#include <utility>

#include "common/alert_hook.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {
Value block(std::function<Value()> fn) {
    return Value(rt::make_native_block([fn = std::move(fn)](std::span<Value>) { return fn(); }));
}
}  // namespace

DictionaryRegister::DictionaryRegister(rt::Console& c, std::string code, std::shared_ptr<RegisterCallbacks> callbacks,
                                       Print print)
    : code_(std::move(code)) {
    for (const char* n : {"NZ", "NT", "ZB", "ZBS"}) privates_.declare(n, Value(code_));
    privates_.declare("GO_TOP", Value(false));
    // The block holds the console by reference, so the console must outlive this object.
    privates_.declare("FUNSPECX", block([&c] { return Value::integer(EWGRMACTIONS(c)); }));
    if (!print)
        // The print dispatcher is above the screen toolkit: reached by name.
        print = [code = code_](bool preview) {
            if (!rt::call_if_registered("GOPRINT", {Value(code), Value(preview)}))
                show_alert("Ta funkcja nie jest jeszcze dostępna"_cp);
        };
    for (bool preview : {false, true})
        privates_.declare(preview ? "CZYM_PRZEG" : "CZYM_DRUK", block([print, preview] {
                              print(preview);
                              return Value();
                          }));
    // Callbacks already registered under this code win, and the ones passed in are then dropped.
    if (callbacks && !find_register(code_)) add_register(code_, std::move(callbacks));
}

void DictionaryRegister::declare(std::string_view name, rt::Value value) { privates_.declare(name, std::move(value)); }

void DictionaryRegister::run(RegisterArgs args) const {
    // Overwrites any code the caller put into the arguments.
    args.code = code_;
    run_register(args);
}

}  // namespace hr
