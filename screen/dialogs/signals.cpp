/*
 * Sounds the bell and raises the error signal, and registers both by name through wrappers that
 * ignore their arguments and return an empty value.
 */
#include "screen/dialogs/signals.hpp"

#include <span>
#include "runtime/xbase/functions.hpp"

#include "runtime/console/console.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/messages.hpp"

namespace hr {

void BELL() {
    if (!rt::has_console()) return;
    rt::Value* v = rt::memvars().find("PRNBELL");
    // The count is cut to an integer, so 2.9 sounds twice; zero or less sounds nothing.
    int times = v && v->is_number() ? static_cast<int>(v->number()) : 1;
    rt::Console& c = rt::console();
    for (int i = 0; i < times; ++i) {
        c.tone(100, 2);
        c.tone(0, 1);
    }
}

void BLAD() {
    BELL();
    if (rt::has_console()) PRZERWA(rt::console());
    // Outside the console test on purpose of order: BLAD becomes 1 even with no console.
    rt::memvars().assign("BLAD", rt::Value::integer(1));
}

namespace {

using Args = std::span<rt::Value>;

}  // namespace

void register_signal_functions(rt::FunctionRegistry& r) {
    r.add("BELL", [](Args) {
        BELL();
        return rt::Value();
    });
    r.add("BLAD", [](Args) {
        BLAD();
        return rt::Value();
    });
}

}  // namespace hr
