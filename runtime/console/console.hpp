// The character-cell console: a grid of code page 852 cells with colour attributes, a stack of modal child windows,
// the cursor, sound, and the keyboard and mouse queue. Every screen of the system draws through it; the backend
// (terminal or headless) only shows the grid and delivers input.
#pragma once

#include "runtime/console/backend.hpp"
#include "runtime/console/clock.hpp"
#include "runtime/console/color.hpp"
#include "runtime/console/keys.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Frames of DISPBOX: corners and sides in the order top-left, top, top-right, right, bottom-right, bottom,
// bottom-left, left, and an optional ninth fill character.
std::string frame_single();
std::string frame_double();

// Thrown by the headless backend when a test waits for a key it never scripted (instead of hanging).
class InputExhausted : public std::runtime_error {
public:
    InputExhausted() : std::runtime_error("console input script exhausted") {}
};

struct WindowOptions {
    std::string title;                 // code page 852, centred on the top frame line
    bool frame = true;                 // a single-line frame around the client area
    std::optional<std::string> color;  // colour string of the window; default: the current one
    std::string tag;                   // an identifier the caller can ask for (e.g. the dialogs' tag)
};

// What a SET KEY binding is called with: the routine and line of the wait state and the variable being read.
struct KeyCallContext {
    std::string proc;
    int line = 0;
    std::string var;
};
using KeyBlock = std::function<void(const KeyCallContext&)>;

class Console {
public:
    Console(std::unique_ptr<ConsoleBackend> backend, std::shared_ptr<Clock> clock);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // --- geometry (of the current window: the whole screen when none is open)
    int maxrow() const;
    int maxcol() const;
    int screen_rows() const { return grid_.rows(); }
    int screen_cols() const { return grid_.cols(); }

    // --- colours
    // SETCOLOR: applies a colour string, returns the previous one.
    std::string set_color(std::string_view spec);
    std::string color() const { return colors_.text(); }
    Attr color_attr(int slot = ClrStandard) const { return colors_[slot]; }

    // --- output; coordinates are relative to the current window and clipped to it
    void devpos(int row, int col) { set_cursor(row, col); }
    // DEVOUT/DISPOUT: writes at the cursor and moves it; the colour is a colour string (its first pair) or the
    // standard colour when empty.
    void devout(std::string_view text, std::string_view color = {});
    // Writes at a position without moving the cursor.
    void write_at(int row, int col, std::string_view text, Attr attr);
    void write_at(int row, int col, std::string_view text, std::string_view color = {});
    // SCROLL: rows > 0 up, < 0 down; cols > 0 left, < 0 right; both 0 clears. Uncovered cells take the standard
    // colour.
    void scroll(int top, int left, int bottom, int right, int rows, int cols = 0);
    // DISPBOX: frame 1 single, 2 double, or a frame string of 8 or 9 characters.
    void dispbox(int top, int left, int bottom, int right, int frame, std::string_view color = {});
    void dispbox(int top, int left, int bottom, int right, std::string_view frame, std::string_view color = {});
    // CLEAR: the whole window in the standard colour, cursor home.
    void clear();
    void fill(int top, int left, int bottom, int right, unsigned char ch, Attr attr);
    // Writes in screen coordinates whatever window is open (the message line on the last row).
    void write_screen(int row, int col, std::string_view text, Attr attr);
    // DISPBEGIN/DISPEND: nothing is shown until the outermost DISPEND.
    void disp_begin();
    void disp_end();
    int disp_count() const { return disp_depth_; }
    // Shows the grid now (drawing is otherwise shown before waiting for input, at DISPEND and every few ms).
    void refresh();

    // SAVESCREEN/RESTSCREEN: two bytes per cell (character, attribute), row by row; an opaque text.
    std::string save_screen(int top, int left, int bottom, int right) const;
    void restore_screen(int top, int left, int bottom, int right, std::string_view saved);
    // A cell of the current window (a blank cell outside).
    Cell cell(int row, int col) const;

    // --- layers: what a size change repaints
    // A piece that owns part of the screen while it runs (the title rows, a menu, a register) pushes a painter.
    // When the size changes, the screen is cleared and every painter runs again from the bottom, each inside the
    // window that was current when it was pushed; windows keep their contents and move up or left to fit. Without
    // a painter under the windows the screen keeps what fits, as it was.
    int push_layer(std::function<void()> paint);
    void pop_layer(int id);
    int layer_count() const { return static_cast<int>(layers_.size()); }
    // How many times the size has changed: a screen saved before the last change is out of date.
    int size_changes() const { return size_changes_; }
    // While the painters run after a size change: whether they do, and a copy of what the screen held before it
    // in a rectangle of the current window (for pieces drawn at fixed places, whose cells stay valid).
    bool repainting() const { return previous_ != nullptr; }
    void keep_previous(int top, int left, int bottom, int right);
    // Puts back a rectangle of the current window (coordinates relative to it) as the first `count` painters draw
    // it, the rest of the screen unchanged: how a screen saved before a size change is restored.
    void repaint_below(int count, int top, int left, int bottom, int right);

    // --- cursor (window-relative)
    int row() const;
    int col() const;
    void set_cursor(int row, int col);
    CursorShape cursor_shape() const;
    CursorShape set_cursor_shape(CursorShape shape);  // returns the previous shape

    void set_title(std::string_view cp852);
    const std::string& title() const { return title_; }

    // TONE: rings the bell and keeps the duration (ticks of 1/18.2 s) as a pause.
    void tone(double frequency, double ticks);

    // --- modal child windows
    // Opens a window whose outer rectangle (frame included) is given in screen coordinates; drawing then goes to
    // its client area. Returns the new depth.
    int open_window(int top, int left, int bottom, int right, const WindowOptions& opts = {});
    // Closes the topmost window: what it covered comes back, with the colour and cursor of the one under it.
    void close_window();
    int window_depth() const { return static_cast<int>(windows_.size()); }
    // The tag of the current window ("" for the screen).
    std::string window_tag() const;
    // The current window's client origin on the screen.
    int origin_row() const;
    int origin_col() const;

    // --- keyboard and mouse
    // INKEY(): no wait. inkey(seconds): 0 waits without limit; mask -1 means the SET EVENTMASK setting.
    int inkey();
    int inkey(double seconds, int mask = -1);
    int next_key(int mask = -1);
    // Takes what is waiting (no wait): the code, or 0.
    int poll_key(int mask);
    // Takes the first waiting event of this code, wherever it stands; the others stay waiting (keys typed ahead
    // while a wait looks for Esc). True when there was one.
    bool take_key(int code);
    int last_key() const { return last_key_; }
    void set_last_key(int code) { last_key_ = code; }
    // Modifier flags of the last event INKEY returned.
    int last_mods() const { return last_mods_; }
    // Mouse position of the last mouse event, relative to the current window.
    int mrow() const { return mouse_row_ - origin_row(); }
    int mcol() const { return mouse_col_ - origin_col(); }
    // The text of the last Paste event (code page 852).
    const std::string& paste_text() const { return paste_text_; }
    // KEYBOARD: replaces the type-ahead with the characters of a text; put_key appends one code.
    void keyboard(std::string_view cp852);
    void put_key(int code, int mods = 0);
    // Puts a key in front of the type-ahead: a key one piece read and hands on to the next is read again first.
    void put_key_first(int code, int mods = 0);
    void clear_typeahead();
    int event_mask() const { return event_mask_; }
    int set_event_mask(int mask);
    // Double-click interval in milliseconds.
    void set_double_click_ms(int ms) { double_click_ms_ = ms; }

    // --- SET KEY
    // Binds a block to a code (an empty block removes the binding); returns the previous binding.
    KeyBlock set_key(int code, KeyBlock block);
    const KeyBlock* key_block(int code) const;
    // Runs the binding of a code, if any; returns whether there was one.
    bool run_key(int code, const KeyCallContext& ctx);
    std::map<int, KeyBlock> save_keys(int from, int to) const;
    void restore_keys(int from, int to, std::map<int, KeyBlock> saved);

    // --- reading back (tests, and the help line code)
    // A screen row (absolute) as UTF-8 text with the console's pictures.
    std::string screen_text(int row, int col = 0, int len = -1) const;
    std::string screen_bytes(int row, int col = 0, int len = -1) const;
    const Cell& screen_cell(int row, int col) const { return grid_.at(row, col); }
    std::string screen_color(int row, int col) const { return color_pair_text(grid_.at(row, col).attr); }
    const Grid& grid() const { return grid_; }

    Clock& clock() { return *clock_; }
    ConsoleBackend& backend() { return *backend_; }

private:
    struct Window {
        int top, left, bottom, right;      // outer, screen coordinates
        int ctop, cleft, cbottom, cright;  // client area
        std::string covered;               // save_screen of the outer rectangle
        ColorSet parent_colors;
        CursorState parent_cursor;
        std::string tag;
    };
    struct Layer {
        int id;
        std::function<void()> paint;
        std::size_t depth;  // the window depth it draws in
    };
    struct Pending {
        int code;
        int mods;
        int row, col;  // screen coordinates of a mouse event
        std::string text;
    };

    Grid& g() { return grid_; }
    // Client rectangle of the current window, screen coordinates.
    int ctop() const;
    int cleft() const;
    int cbottom() const;
    int cright() const;
    void put(int srow, int scol, unsigned char ch, Attr attr);  // screen coordinates, clipped to the client area
    Attr attr_of(std::string_view color) const;
    void touched();
    void present();
    void check_size();
    // After a size change: the windows moved to fit, the painters run from the bottom.
    void relayout(const Grid& previous);
    // The painters pushed at a window depth (`top`: and deeper).
    void paint_layers(std::size_t depth, bool top);
    // Moves events from the backend into the queue, waiting up to timeout_ms.
    bool pump(std::int64_t timeout_ms);
    void accept(const InputEvent& e);
    int take(int mask, bool remove);

    std::unique_ptr<ConsoleBackend> backend_;
    std::shared_ptr<Clock> clock_;
    Grid grid_;
    ColorSet colors_;
    CursorState cursor_;  // screen coordinates
    std::vector<Window> windows_;
    std::vector<Layer> layers_;
    int next_layer_id_ = 1;
    int size_changes_ = 0;
    const Grid* previous_ = nullptr;
    std::string title_;
    int disp_depth_ = 0;
    bool dirty_ = true;
    std::int64_t last_present_ = 0;

    std::deque<Pending> queue_;
    int last_key_ = 0;
    int last_mods_ = 0;
    int mouse_row_ = 0, mouse_col_ = 0;
    std::string paste_text_;
    int event_mask_ = MaskKeyboard;
    int double_click_ms_ = 500;
    int last_down_code_ = 0;
    std::int64_t last_down_ms_ = -1'000'000;
    int last_down_row_ = -1, last_down_col_ = -1;
    std::map<int, KeyBlock> keys_;
};

// Saves the SET KEY bindings of a range of codes and puts them back when it goes out of scope.
class KeyBindingsScope {
public:
    KeyBindingsScope(Console& c, int from, int to) : c_(c), from_(from), to_(to), saved_(c.save_keys(from, to)) {}
    ~KeyBindingsScope() { c_.restore_keys(from_, to_, std::move(saved_)); }
    KeyBindingsScope(const KeyBindingsScope&) = delete;
    KeyBindingsScope& operator=(const KeyBindingsScope&) = delete;

private:
    Console& c_;
    int from_, to_;
    std::map<int, KeyBlock> saved_;
};

// A painter for as long as the object lives (Console::push_layer).
class ScreenLayer {
public:
    ScreenLayer(Console& c, std::function<void()> paint) : c_(c), id_(c.push_layer(std::move(paint))) {}
    ~ScreenLayer() { c_.pop_layer(id_); }
    ScreenLayer(const ScreenLayer&) = delete;
    ScreenLayer& operator=(const ScreenLayer&) = delete;

private:
    Console& c_;
    int id_;
};

// The program's console. Installed by the program (terminal) or a test (headless) for the code that reaches the
// console without being handed one.
Console& console();
bool has_console();
class ConsoleInstall {
public:
    explicit ConsoleInstall(Console& c);
    ~ConsoleInstall();
    ConsoleInstall(const ConsoleInstall&) = delete;
    ConsoleInstall& operator=(const ConsoleInstall&) = delete;

private:
    Console* previous_;
};

}  // namespace rt
