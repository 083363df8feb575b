// The full-screen notes editor of the registers (Shift+F7 "Uwagi"): the caller's heading rows 0 to 2, a double
// frame over rows 3 to 22 with the text in rows 4 to 21, the keys on row 23. The screen and the cursor are put back.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/console/console.hpp"

namespace hr {

// Draws the heading rows on the cleared screen.
using NotesHeading = std::function<void(rt::Console&)>;

// The new text when saved with Ctrl+W; nothing when left with Esc.
std::optional<std::string> edit_notes_screen(rt::Console& c, const std::string& text, const NotesHeading& heading);

}  // namespace hr
