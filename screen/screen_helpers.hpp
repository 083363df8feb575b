// Small screen utilities on the installed console: saving screen areas, saving key bindings, the cursor shape,
// a vertical scroll bar.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/console/console.hpp"

namespace hr {

// A saved screen area (window-relative coordinates). Restored after the terminal changed size, it is drawn again
// by the layers that were under it (Console::repaint_below); a saved whole screen is then the whole new screen.
struct ScreenArea {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::string saved;
    int size_changes = -1;  // the console's count when saved; -1: restore the bytes whatever happened
    int layers = 0;         // the layers there were
    bool whole = false;
};
// The whole screen (of the current window) / the given rectangle.
ScreenArea SSCREEN();
ScreenArea SSCREEN(int top, int left, int bottom, int right);
void RSCREEN(const ScreenArea& area);
// The whole screen saved now and given back when the object goes, at whatever size the terminal then has.
struct ScreenGivenBack {
    ScreenArea saved = SSCREEN();
    ScreenGivenBack() = default;
    ScreenGivenBack(const ScreenGivenBack&) = delete;
    ScreenGivenBack& operator=(const ScreenGivenBack&) = delete;
    ~ScreenGivenBack() { RSCREEN(saved); }
};

// Previous bindings: {key code, previous block (empty when none)}.
using SavedKeys = std::vector<std::pair<int, rt::KeyBlock>>;
// Binds every key of the list to the block (an empty block removes the binding); returns the previous bindings.
SavedKeys SAVESETKEY(const std::vector<int>& keys, rt::KeyBlock block = {});
// Binds them back.
void RESTSETKEY(const SavedKeys& saved);
// Keys unbound for as long as the object lives (a piece that answers them itself, or fields a key macro would type
// into), bound back afterwards.
class KeysSetAside {
public:
    explicit KeysSetAside(const std::vector<int>& keys);
    ~KeysSetAside();
    KeysSetAside(const KeysSetAside&) = delete;
    KeysSetAside& operator=(const KeysSetAside&) = delete;

private:
    SavedKeys saved_;
};

// Sets the cursor shape; returns the previous one.
rt::CursorShape CURSOR(rt::CursorShape shape);

// A vertical scroll bar in one column from top to bottom for `position` of `total` items (see the arrows and
// thumb rules in the code); blank when everything fits. The cursor stays where it was.
void VSCROLLBAR(int top, int column, int bottom, long total, long position, int offset = 0);

}  // namespace hr
