#include "catalog/opener_ui.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/alert_hook.hpp"

namespace hr {

namespace {

class ConsoleUi final : public OpenerUi {
public:
    int ask(std::string_view text, const std::vector<std::string>& buttons) override {
        if (buttons.size() <= 1 || !rt::has_console()) {
            show_alert(text);
            return buttons.size() <= 1 ? 1 : 0;
        }
        rt::Console& c = rt::console();
        std::string line(text);
        std::replace(line.begin(), line.end(), ';', ' ');
        for (const auto& b : buttons) line += " [" + b + "]";
        std::string saved = save_status();
        show_status(line);
        int choice = 0;
        for (;;) {
            int k = c.inkey(0);
            if (k == rt::key::Enter) { choice = 1; break; }
            if (k == rt::key::Esc) break;
            auto it = std::find_if(buttons.begin(), buttons.end(), [k](const std::string& b) {
                std::string_view s = b;
                while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
                return !s.empty() && k > 0 && k < 256 &&
                       rt::to_upper(static_cast<unsigned char>(s[0])) == rt::to_upper(static_cast<unsigned char>(k));
            });
            if (it != buttons.end()) { choice = static_cast<int>(it - buttons.begin()) + 1; break; }
        }
        restore_status(saved);
        return choice;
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
        title_ = std::string(title) + " " + std::string(line);
        saved_ = save_status();
        last_ = -1;
    }
    void progress_step(std::uint64_t done, std::uint64_t total) override {
        int pct = total ? static_cast<int>(done * 100 / total) : 100;
        if (pct == last_) return;
        last_ = pct;
        show_status(title_ + " " + std::to_string(pct) + "%");
    }
    void progress_close() override { restore_status(saved_); }

private:
    std::string title_, saved_;
    int last_ = -1;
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
