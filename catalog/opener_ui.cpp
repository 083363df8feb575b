#include "catalog/opener_ui.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"
#include "common/alert_hook.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"

namespace hr {

namespace {

class ConsoleUi final : public OpenerUi {
public:
    int ask(std::string_view text, const std::vector<std::string>& buttons) override {
        if (!rt::has_console()) {
            show_alert(text);
            return buttons.size() <= 1 ? 1 : 0;
        }
        return alert(rt::console(), text, buttons);
    }
    std::string save_status() override {
        if (!rt::has_console()) return {};
        rt::Console& c = rt::console();
        int r = c.screen_rows() - 1;
        return c.save_screen(r, 0, r, c.screen_cols() - 1);
    }
    void show_status(std::string_view text) override {
        if (!rt::has_console()) return;
        rt::Console& c = rt::console();
        int r = c.screen_rows() - 1;
        std::string line(text.substr(0, static_cast<std::size_t>(c.screen_cols())));
        line.resize(static_cast<std::size_t>(c.screen_cols()), ' ');
        c.write_at(r - c.origin_row(), -c.origin_col(), line);
        c.refresh();
    }
    void restore_status(const std::string& saved) override {
        if (!rt::has_console() || saved.empty()) return;
        rt::Console& c = rt::console();
        int r = c.screen_rows() - 1;
        c.restore_screen(r, 0, r, c.screen_cols() - 1, saved);
    }
    int wait_key(double seconds) override {
        if (rt::has_console()) return rt::console().inkey(seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
        return 0;
    }
    void progress_open(std::string_view title, std::string_view line) override {
        title_ = std::string(title);
        line_ = std::string(line);
        if (!rt::has_console()) return;
        if (!open_) {
            rt::Console& c = rt::console();
            screen_ = c.save_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1);
            open_ = true;
        }
        ODOMETER1(rt::console(), title_, line_, 1, 0);
    }
    void progress_step(std::uint64_t done, std::uint64_t total) override {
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

std::shared_ptr<OpenerUi>& installed() {
    static std::shared_ptr<OpenerUi> ui = console_opener_ui();
    return ui;
}

}  // namespace

std::shared_ptr<OpenerUi> console_opener_ui() { return std::make_shared<ConsoleUi>(); }

OpenerUi& opener_ui() { return *installed(); }

std::shared_ptr<OpenerUi> set_opener_ui(std::shared_ptr<OpenerUi> ui) {
    auto prev = installed();
    installed() = ui ? std::move(ui) : console_opener_ui();
    return prev;
}

}  // namespace hr
