#include "catalog/retry.hpp"

#include "catalog/opener_ui.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/memvar.hpp"

namespace hr {

double wait_budget(const char* variable) {
    rt::Value* v = rt::memvars().find(variable);
    return v && v->is_number() ? v->number() : 5.0;
}

bool run_retry(const RetryLoop& loop) {
    OpenerUi& ui = opener_ui();
    std::string saved = ui.save_status();
    double left = loop.budget;
    bool done = false;
    for (;;) {
        if (loop.attempt()) {
            done = true;
            break;
        }
        ui.show_status(loop.message ? loop.message(left) : std::string());
        int key = 0;
        if (loop.tone_pause) {
            if (rt::has_console()) {
                key = rt::console().inkey();
                rt::console().tone(200, 5.1);
            }
        } else {
            key = ui.wait_key(0.5);
        }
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
