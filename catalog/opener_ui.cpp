/*
 * Draws the opener's wait text on the last console row, reads keys, and owns the single interface
 * object that opener_ui() hands out. That object starts as a BasicOpenerUi and is exchanged
 * through set_opener_ui. Without a console the status calls do nothing and a key wait becomes a
 * sleep.
 */
#include "catalog/opener_ui.hpp"

#include <chrono>
#include <thread>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/state/state_reset.hpp"

namespace hr {

int BasicOpenerUi::ask(std::string_view text, const std::vector<std::string>& buttons) {
    show_alert(text);
    // An empty button list also answers 1; two or more answer 0, the same as Esc.
    return buttons.size() <= 1 ? 1 : 0;
}

std::string BasicOpenerUi::save_status() {
    if (!rt::has_console()) return {};
    rt::Console& c = rt::console();
    int r = c.screen_rows() - 1;
    return c.save_screen(r, 0, r, c.screen_cols() - 1);
}

void BasicOpenerUi::show_status(std::string_view text) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    int r = c.screen_rows() - 1;
    std::string line(text.substr(0, static_cast<std::size_t>(c.screen_cols())));
    // Padding to full width wipes what a longer earlier text left on the row.
    line.resize(static_cast<std::size_t>(c.screen_cols()), ' ');
    // Subtracting the origin turns the screen row and column into the origin-relative ones
    // write_at takes.
    c.write_at(r - c.origin_row(), -c.origin_col(), line);
    c.refresh();
}

void BasicOpenerUi::restore_status(const std::string& saved) {
    if (!rt::has_console() || saved.empty()) return;
    rt::Console& c = rt::console();
    int r = c.screen_rows() - 1;
    c.restore_screen(r, 0, r, c.screen_cols() - 1, saved);
}

int BasicOpenerUi::wait_key(double seconds) {
    if (rt::has_console()) return rt::wait_key(rt::console(), seconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    return 0;
}

namespace {

std::shared_ptr<OpenerUi>& installed() {
    static std::shared_ptr<OpenerUi> ui = std::make_shared<BasicOpenerUi>();
    return ui;
}

}  // namespace

OpenerUi& opener_ui() { return *installed(); }

// The returned pointer keeps the old object alive; once its last owner lets go, references taken
// earlier from opener_ui() dangle.
std::shared_ptr<OpenerUi> set_opener_ui(std::shared_ptr<OpenerUi> ui) {
    auto prev = installed();
    installed() = ui ? std::move(ui) : std::make_shared<BasicOpenerUi>();
    return prev;
}

namespace {

const rt::StateReset opener_ui_reset("catalog: opener questions", [] { set_opener_ui(nullptr); });

}  // namespace

}  // namespace hr
