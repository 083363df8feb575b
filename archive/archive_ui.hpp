// What the backup and the restore ask and show. The console form uses the system's dialogs; tests answer with
// scripts. A question's result is the chosen button (1-based), 0 for Esc.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/records.hpp"

namespace hr::arc {

// A line of a multi-select list; not selectable lines are shown but cannot be marked.
struct PickItem {
    std::string label;
    bool selectable = true;
};

// A finished report: the head (title, subtitle, column header line) and its lines.
struct Report {
    std::string title, subtitle, header;
    std::vector<std::string> lines;
};

class ArchiveUi {
public:
    virtual ~ArchiveUi() = default;
    virtual int ask(std::string_view message, const std::vector<std::string>& buttons) = 0;
    // A message with the single button "Przerwij" (or the default one).
    virtual void tell(std::string_view message) { ask(message, {}); }
    // A choice list under the message: the chosen line (1-based), 0 for Esc.
    virtual int choose(std::string_view message, const std::vector<std::string>& items, int start) = 0;
    // A multi-select list: the marked lines (1-based, in list order) and the line the cursor was on; nullopt for
    // Esc.
    struct Picked {
        std::vector<int> marked;
        int highlighted = 0;
    };
    virtual std::optional<Picked> pick(std::string_view message, const std::vector<PickItem>& items,
                                       std::string_view help) = 0;
    // The backup dialog over the run state: name, description and compression editable only for part 1, the drive
    // always, from `drives` (labels whose first letter is the drive). False when cancelled.
    virtual bool backup_dialog(RunState& state, std::string_view title, const std::vector<std::string>& drives) = 0;
    // The restore's folder form for a group: the entered folder, nullopt when cancelled.
    virtual std::optional<std::string> folder_form(std::string_view group, std::string_view folder) = 0;
    virtual void progress(std::string_view title, std::string_view text, double total, double done) = 0;
    // A text on the status line; empty clears it.
    virtual void status(std::string_view text) = 0;
    // Prints a report through the destination menu.
    virtual void print(const Report& report) = 0;
    // Takes the screen back as it was before the run's boxes.
    virtual void restore_screen() {}
};

// The system's dialogs on the installed console.
class ConsoleArchiveUi : public ArchiveUi {
public:
    ConsoleArchiveUi();
    ~ConsoleArchiveUi() override;
    int ask(std::string_view message, const std::vector<std::string>& buttons) override;
    int choose(std::string_view message, const std::vector<std::string>& items, int start) override;
    std::optional<Picked> pick(std::string_view message, const std::vector<PickItem>& items,
                               std::string_view help) override;
    bool backup_dialog(RunState& state, std::string_view title, const std::vector<std::string>& drives) override;
    std::optional<std::string> folder_form(std::string_view group, std::string_view folder) override;
    void progress(std::string_view title, std::string_view text, double total, double done) override;
    void status(std::string_view text) override;
    void print(const Report& report) override;
    void restore_screen() override;

private:
    std::string screen_;
};

}  // namespace hr::arc
