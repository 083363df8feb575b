// What the table opener shows and asks: questions with push buttons, error boxes, the status-line wait text, the
// key check between attempts and the progress box. The opener talks only to this interface, so tests script it and
// the dialogs plug in from above when the program runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

class OpenerUi {
public:
    virtual ~OpenerUi() = default;
    // A message box (";" breaks lines) with push buttons; the chosen button's number, 0 when left with Esc.
    virtual int ask(std::string_view text, const std::vector<std::string>& buttons) = 0;
    // The same, `resolved` asked every half second while the question waits: when it is true the question closes
    // and -1 is the answer. Without a way to wait with a question shown, plainly ask().
    virtual int ask_until(std::string_view text, const std::vector<std::string>& buttons,
                          const std::function<bool()>& resolved) {
        (void)resolved;
        return ask(text, buttons);
    }
    // The last screen row: save it, show a text on it, put it back.
    virtual std::string save_status() = 0;
    virtual void show_status(std::string_view text) = 0;
    virtual void restore_status(const std::string& saved) = 0;
    // Waits up to `seconds` for a key; the key's code, 0 when none came.
    virtual int wait_key(double seconds) = 0;
    // A progress box with a title and one line, a bar of done/total, and closing it.
    virtual void progress_open(std::string_view title, std::string_view line) = 0;
    virtual void progress_step(std::uint64_t done, std::uint64_t total) = 0;
    virtual void progress_close() = 0;
};

// What the catalogue can do without the dialogs: questions go to show_alert and get no answer (the only button
// when there is one), the wait text goes to the last screen row of the console, keys come from the console (a
// plain pause without one), no progress box. The dialogs install their own interface over it
// (screen/dialogs/opener_dialogs.hpp).
class BasicOpenerUi : public OpenerUi {
public:
    int ask(std::string_view text, const std::vector<std::string>& buttons) override;
    std::string save_status() override;
    void show_status(std::string_view text) override;
    void restore_status(const std::string& saved) override;
    int wait_key(double seconds) override;
    void progress_open(std::string_view, std::string_view) override {}
    void progress_step(std::uint64_t, std::uint64_t) override {}
    void progress_close() override {}
};

// The installed interface (BasicOpenerUi until one is installed). set_opener_ui returns the previous one; nullptr
// restores the basic one.
OpenerUi& opener_ui();
std::shared_ptr<OpenerUi> set_opener_ui(std::shared_ptr<OpenerUi> ui);

}  // namespace hr
