// Internals shared by the dialog, progress-box and bottom-line message files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

// The dialogs' module state: the dialog window stack, the type-ahead of the menus, the context menus and the
// spinners of the progress boxes.
struct DialogState {
    struct Entry {
        std::string color;  // the colour before the dialog
        int console_depth;  // console windows open before it
    };
    struct ContextMenu {
        std::array<int, 4> rect{};  // top, left, bottom, right
        std::vector<std::string> labels;
        std::vector<rt::Value> blocks;
    };
    std::vector<Entry> stack;
    std::string kbuffer;
    std::vector<ContextMenu> menus, pending;
    int spin = 0;    // ODOMETER spinner step
    int smiglo = 0;  // SMIGLO step
};
DialogState& dialog_state();

// Colour strings written with colour numbers ("7+/0") in the console's letters ("W+/N").
std::string normalize_color(std::string_view spec);
using rt::fmt::trimmed;
inline int len(const std::string& s) { return static_cast<int>(s.size()); }

// F1 shows the help text of a help name, Shift+F1 edits it; true when the key was one of them.
bool help_key(int k, const std::string& help_name);

// ---- the layout every MYALERT dialog shares

struct Geometry {
    int wrap;       // message wrap width
    int max_width;  // widest content that fits (client width - 4)
    int greatest;   // greatest client height
};
Geometry geometry(const rt::Console& c, bool form);

struct Layout {
    std::vector<std::string> lines;  // message lines kept
    int sep = 0;                     // separating rows (message / footer)
    int content_rows = 0, content_width = 0;
    int width = 0, height = 0;
    int content_top = 0, content_left = 0;
    int inner = 0;  // width - 4
};
// Message lines, content size and dialog size; `list` keeps the message to greatest - 4 lines first.
Layout layout(const Geometry& g, std::vector<std::string> lines, bool has_content, bool has_footer, int content_rows,
              int content_width, bool list, int align);
void draw_message(rt::Console& c, const Layout& l, int align);
void draw_footer(rt::Console& c, const Layout& l, const std::optional<std::string>& footer);

// The kinds of MYALERT (each in its own file).
int run_buttons(rt::Console& c, const AlertArgs& a, const Geometry& g, std::vector<std::string> lines,
                const std::vector<std::pair<int, std::string>>& shown);
int run_choice_list(rt::Console& c, const AlertArgs& a, const Geometry& g, std::vector<std::string> lines);
int run_multi(rt::Console& c, AlertArgs& a, const Geometry& g, std::vector<std::string> lines);
int run_form(rt::Console& c, const AlertArgs& a, std::vector<std::string> lines);
// Whether the value itself is in the selection (the everything marker not considered).
bool MYALCHSED_exact(std::string_view selection, const rt::Value& value);

// Saved around every dialog: event mask (all events meanwhile), cursor position and shape, colour (the dialog
// colour meanwhile) and, on the main screen, the bottom line (cleared meanwhile).
class DialogScope {
public:
    explicit DialogScope(rt::Console& c);
    ~DialogScope();
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    rt::Console& c_;
    int mask_ = 0;
    int row_ = 0, col_ = 0;
    rt::CursorShape shape_{};
    std::string color_;
    std::string bottom_;
    bool saved_bottom_ = false;
};

// DLGALERTPROLOG for the scope of a C++ block; DLGALERTEPILOG also when an exception passes.
class DialogWindow {
public:
    DialogWindow(rt::Console& c, int row, int col, int height, int width, bool title_bar);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

private:
    rt::Console& c_;
};

}  // namespace hr
