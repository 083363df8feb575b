#include "catalog/retry.hpp"

#include "catalog/opener_ui.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/xbase/memvar.hpp"

namespace hr {

double wait_budget(const char* variable) {
    rt::Value* v = rt::memvars().find(variable);
    return v && v->is_number() ? v->number() : 5.0;
}

namespace {

// Whether Esc was pressed; what else was typed meanwhile stays for what follows the wait.
bool esc_pressed(rt::Console& c) { return c.take_key(rt::key::Esc); }

// The lock loops: attempt; stop when nothing is left or on Esc; text, tone, half a second off; ask at 0.
bool run_lock_loop(const RetryLoop& loop, OpenerUi& ui) {
    double left = loop.budget;
    for (;;) {
        if (loop.attempt()) return true;
        if (left <= 0) return false;
        if (rt::has_console() && esc_pressed(rt::console())) return false;
        ui.show_status(loop.message ? loop.message(left) : std::string());
        // The tone is the pause between attempts; without a console the same time passes on the clock, or a
        // batch run would give up at once.
        if (rt::has_console())
            rt::console().tone(200, 5.1);
        else
            ui.wait_key(5.1 / 18.2);
        left -= 0.5;
        if (left <= 0 && loop.ask_again) {
            ui.show_status("");
            if (loop.ask_again()) left = loop.budget;
        }
    }
}

}  // namespace

bool run_retry(const RetryLoop& loop) {
    OpenerUi& ui = opener_ui();
    std::string saved = ui.save_status();
    bool done = false;
    if (loop.tone_pause) {
        done = run_lock_loop(loop, ui);
        ui.restore_status(saved);
        return done;
    }
    double left = loop.budget;
    for (;;) {
        if (loop.attempt()) {
            done = true;
            break;
        }
        ui.show_status(loop.message ? loop.message(left) : std::string());
        int key = ui.wait_key(0.5);
        if (key == rt::key::Esc) break;
        left -= 0.5;
        if (left < 0) {
            if (!loop.ask_again || !loop.ask_again()) break;
            left = loop.budget;
        }
    }
    ui.restore_status(saved);
    return done;
}

}  // namespace hr
