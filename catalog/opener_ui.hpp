// What the table opener shows and asks: questions with push buttons, error boxes, the status-line wait text, the
// key check between attempts and the progress box. The opener talks only to this interface, so tests script it and
// the dialogs plug in when the program runs.
#pragma once

#include <cstdint>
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

// The installed interface (the console one by default). set_opener_ui returns the previous one; nullptr restores
// the default.
OpenerUi& opener_ui();
std::shared_ptr<OpenerUi> set_opener_ui(std::shared_ptr<OpenerUi> ui);

// The console interface: questions and error boxes are MYALERT dialogs, the progress box is ODOMETER1, the wait
// text goes to the last screen row. Without a console, messages go through show_alert and questions get no answer.
std::shared_ptr<OpenerUi> console_opener_ui();

}  // namespace hr
