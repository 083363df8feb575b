/*
 * Lets the opener ask questions and show progress on the console. Questions go to the alert
 * dialogs, or to BasicOpenerUi when there is no console. Progress runs from progress_open through
 * progress_step to progress_close: opening saves the whole screen, each step redraws the box, and
 * closing restores what was saved.
 */
#include "screen/dialogs/opener_dialogs.hpp"

#include <string>

#include "runtime/console/console.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"

namespace hr {

namespace {

class ConsoleUi final : public BasicOpenerUi {
public:
    int ask(std::string_view text, const std::vector<std::string>& buttons) override {
        if (!rt::has_console()) return BasicOpenerUi::ask(text, buttons);
        return alert(rt::console(), text, buttons);
    }
    int ask_until(std::string_view text, const std::vector<std::string>& buttons,
                  const std::function<bool()>& resolved) override {
        // The fallback takes only the text and the buttons, so the resolved condition has no part
        // in it.
        if (!rt::has_console()) return BasicOpenerUi::ask(text, buttons);
        AlertArgs a;
        a.message = std::string(text);
        a.options.emplace();
        for (const std::string& b : buttons) a.options->push_back({b, {}});
        a.resolved = resolved;
        return MYALERT(rt::console(), a);
    }
    void progress_open(std::string_view title, std::string_view line) override {
        title_ = std::string(title);
        line_ = std::string(line);
        if (!rt::has_console()) return;
        // Only the first opening saves the screen. Opening again before closing just changes the
        // texts; another save would capture the box itself.
        if (!open_) {
            rt::Console& c = rt::console();
            screen_ = c.save_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1);
            open_ = true;
        }
        // A total of 1 with 0 done draws an empty bar at 0%.
        ODOMETER1(rt::console(), title_, line_, 1, 0);
    }
    void progress_step(std::uint64_t done, std::uint64_t total) override {
        // Steps without an open box draw nothing. ODOMETER1 takes the total first, the reverse of
        // the order here.
        if (open_) ODOMETER1(rt::console(), title_, line_, static_cast<double>(total), static_cast<double>(done));
    }
    void progress_close() override {
        if (!open_ || !rt::has_console()) return;
        rt::Console& c = rt::console();
        c.restore_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1, screen_);
        open_ = false;
    }

private:
    std::string title_, line_, screen_;
    bool open_ = false;
};

}  // namespace

std::shared_ptr<OpenerUi> console_opener_ui() { return std::make_shared<ConsoleUi>(); }

}  // namespace hr
