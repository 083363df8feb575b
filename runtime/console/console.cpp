/*
 * Keeps the screen as a grid of character cells in memory and turns backend events into a queue of
 * key codes. Window-relative drawing goes through put, which clips to the topmost window's client
 * area, and then through touched, which marks the grid dirty and presents it at intervals unless a
 * DISPBEGIN is open. Input runs from pump through accept into queue_, and take hands it out by
 * mask. Windows form a stack: each holds the cells it covered and its parent's colours and cursor,
 * so close_window can undo open_window. A Resize event makes accept call check_size, which
 * rebuilds the grid and lets relayout move the windows and rerun the painters.
 */
#include "runtime/console/console.hpp"

#include "runtime/text/codepage.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

// Callers index the result by byte, 0 to 7, so each picture has to be a single code page byte; in
// UTF-8 a box character takes three. With no ninth character, dispbox leaves the inside of the box
// alone.
std::string frame_single() { return "┌─┐│┘─└│"_cp; }
std::string frame_double() { return "╔═╗║╝═╚║"_cp; }

// Keeps the top left part common to both sizes. Going from 80 to 100 columns copies columns 0 to
// 79 and leaves 80 to 99 as the new Grid made them; check_size then gives those their colour.
void Grid::resize(int rows, int cols) {
    if (rows == rows_ && cols == cols_) return;
    Grid n(rows, cols);
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c) n.at(r, c) = at(r, c);
    *this = std::move(n);
}

namespace {
// The grid never gets smaller than this: a backend reporting 20 by 60 still gets a grid of 25 by
// 80.
constexpr int kMinRows = 25, kMinCols = 80;
// Limits how often a long run of drawing calls shows the grid; see touched.
constexpr std::int64_t kPresentEveryMs = 40;
}  // namespace

Console::Console(std::unique_ptr<ConsoleBackend> backend, std::shared_ptr<Clock> clock)
    : backend_(std::move(backend)), clock_(std::move(clock)) {
    // Only the clock has a fallback. The backend is dereferenced on the next line, so it must not
    // be null.
    if (!clock_) clock_ = std::make_shared<SystemClock>();
    grid_ = Grid(std::max(kMinRows, backend_->rows()), std::max(kMinCols, backend_->cols()));
    for (int r = 0; r < grid_.rows(); ++r)
        for (int c = 0; c < grid_.cols(); ++c) grid_.at(r, c) = Cell{' ', colors_[ClrStandard]};
    // Drawing is first shown 40 ms after this moment at the earliest, unless something presents
    // sooner; dirty_ starts true, so the first wait for input does.
    last_present_ = clock_->now_ms();
}

Console::~Console() = default;

// ---------------------------------------------------------------- geometry

int Console::ctop() const { return windows_.empty() ? 0 : windows_.back().ctop; }
int Console::cleft() const { return windows_.empty() ? 0 : windows_.back().cleft; }
// Bounds are inclusive, so a grid of 25 rows gives 24 here.
int Console::cbottom() const { return windows_.empty() ? grid_.rows() - 1 : windows_.back().cbottom; }
int Console::cright() const { return windows_.empty() ? grid_.cols() - 1 : windows_.back().cright; }
int Console::origin_row() const { return ctop(); }
int Console::origin_col() const { return cleft(); }
// The highest relative row, not a count: a client area on screen rows 5 to 10 gives 5, and its
// rows are 0 to 5.
int Console::maxrow() const { return cbottom() - ctop(); }
int Console::maxcol() const { return cright() - cleft(); }

// ---------------------------------------------------------------- colours

std::string Console::set_color(std::string_view spec) {
    // Taken before apply changes the colours, so a caller can pass it back to set_color later.
    std::string old = colors_.text();
    colors_.apply(spec);
    return old;
}

// Only the part before the first comma counts. Without a comma, find gives npos and substr takes
// the whole text. A pair that does not parse falls back to the standard colour instead of failing.
Attr Console::attr_of(std::string_view color) const {
    if (color.empty()) return colors_[ClrStandard];
    auto comma = color.find(',');
    auto a = parse_color_pair(color.substr(0, comma));
    return a ? *a : colors_[ClrStandard];
}

// ---------------------------------------------------------------- output

void Console::put(int srow, int scol, unsigned char ch, Attr attr) {
    if (srow < ctop() || srow > cbottom() || scol < cleft() || scol > cright()) return;
    // The client area alone is not enough: after the screen shrinks, a window taller or wider than
    // the grid still reaches past its edge, because relayout moves windows but does not cut them.
    if (!grid_.contains(srow, scol)) return;
    grid_.at(srow, scol) = Cell{ch, attr};
}

// The first call after the interval has passed presents at once. Calls within it only leave dirty_
// set, and the next wait for input or the outermost disp_end shows the rest.
void Console::touched() {
    dirty_ = true;
    if (disp_depth_ == 0 && clock_->now_ms() - last_present_ >= kPresentEveryMs) present();
}

void Console::present() {
    // Works on a copy, so hiding and clamping the cursor for the backend does not change where the
    // next devout writes.
    CursorState cs = cursor_;
    bool inside = cs.row >= ctop() && cs.row <= cbottom() && cs.col >= cleft() && cs.col <= cright() &&
                  grid_.contains(cs.row, cs.col);
    if (!inside) cs.shape = CursorShape::None;
    // The backend gets a position on the grid even for a hidden cursor: column 83 of an 80-column
    // grid is sent as 79.
    cs.row = std::clamp(cs.row, 0, grid_.rows() - 1);
    cs.col = std::clamp(cs.col, 0, grid_.cols() - 1);
    backend_->present(grid_, cs);
    dirty_ = false;
    last_present_ = clock_->now_ms();
}

void Console::refresh() {
    // Inside DISPBEGIN this does nothing; the outermost disp_end shows the grid if it is dirty.
    if (disp_depth_ == 0) present();
}

// Text does not wrap. The cursor moves past clipped characters too: five characters from column 78
// of an 80-column screen draw two cells and leave the cursor at column 83, where present hides it.
void Console::devout(std::string_view text, std::string_view color) {
    Attr a = attr_of(color);
    int r = cursor_.row, c = cursor_.col;
    for (unsigned char ch : text) put(r, c++, ch, a);
    cursor_.col = c;
    touched();
}

void Console::write_at(int row, int col, std::string_view text, Attr attr) {
    int r = ctop() + row, c = cleft() + col;
    for (unsigned char ch : text) put(r, c++, ch, attr);
    touched();
}

void Console::write_at(int row, int col, std::string_view text, std::string_view color) {
    write_at(row, col, text, attr_of(color));
}

// Both ends are inclusive. Cells outside the client area are dropped one by one in put, so a
// rectangle that is partly outside still fills its visible part.
void Console::fill(int top, int left, int bottom, int right, unsigned char ch, Attr attr) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) put(ctop() + r, cleft() + c, ch, attr);
    touched();
}

// Writes to the grid directly, since put would clip to the current window. Each cell is checked by
// itself, so a negative column shows the tail of the text.
void Console::write_screen(int row, int col, std::string_view text, Attr attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (grid_.contains(row, col + static_cast<int>(i)))
            grid_.at(row, col + static_cast<int>(i)) = Cell{static_cast<unsigned char>(text[i]), attr};
    touched();
}

void Console::clear() {
    fill(0, 0, maxrow(), maxcol(), ' ', colors_[ClrStandard]);
    set_cursor(0, 0);
}

void Console::scroll(int top, int left, int bottom, int right, int rows, int cols) {
    // Clipped first, so that h and w below count only cells inside the client area and cells from
    // outside it are not pulled in.
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, maxrow());
    right = std::min(right, maxcol());
    if (top > bottom || left > right) return;
    Attr blank = colors_[ClrStandard];
    int h = bottom - top + 1, w = right - left + 1;
    // A shift by the whole height or width or more leaves no old cell inside, so it comes to the
    // same as clearing.
    if ((rows == 0 && cols == 0) || std::abs(rows) >= h || std::abs(cols) >= w) {
        fill(top, left, bottom, right, ' ', blank);
        return;
    }
    // Source and target overlap, so the old cells are copied out first; moving them in place would
    // overwrite cells still to be read.
    std::vector<Cell> old(static_cast<std::size_t>(h * w));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) old[static_cast<std::size_t>(r * w + c)] = cell(top + r, left + c);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Each target cell looks up where its content came from. With rows = 1 and h = 3, row
            // 0 takes old row 1, row 1 takes old row 2, and row 2 would need row 3, which is
            // outside, so it turns blank.
            int sr = r + rows, sc = c + cols;
            Cell v = (sr >= 0 && sr < h && sc >= 0 && sc < w) ? old[static_cast<std::size_t>(sr * w + sc)]
                                                              : Cell{' ', blank};
            put(ctop() + top + r, cleft() + left + c, v.ch, v.attr);
        }
    touched();
}

void Console::dispbox(int top, int left, int bottom, int right, int frame, std::string_view color) {
    // Any number other than 2 draws the single frame.
    dispbox(top, left, bottom, right, frame == 2 ? frame_double() : frame_single(), color);
}

void Console::dispbox(int top, int left, int bottom, int right, std::string_view frame, std::string_view color) {
    if (top > bottom || left > right) return;
    Attr a = attr_of(color);
    // A frame string that is too short gives blanks for the missing pieces.
    auto fc = [&](std::size_t i) -> unsigned char { return i < frame.size() ? frame[i] : ' '; };
    int r0 = ctop() + top, r1 = ctop() + bottom, c0 = cleft() + left, c1 = cleft() + right;
    // The sides leave out the corners, which are drawn afterwards. In a box one row high the
    // bottom side is skipped and the top one stays; a box one column wide likewise keeps its left
    // side.
    for (int c = c0 + 1; c < c1; ++c) {
        put(r0, c, fc(1), a);
        if (r1 != r0) put(r1, c, fc(5), a);
    }
    for (int r = r0 + 1; r < r1; ++r) {
        put(r, c0, fc(7), a);
        if (c1 != c0) put(r, c1, fc(3), a);
    }
    // The order matters when the box is one row or column: the later corner wins. In a one-row box
    // the ends therefore show the bottom corners, frame characters 6 and 4.
    put(r0, c0, fc(0), a);
    put(r0, c1, fc(2), a);
    put(r1, c1, fc(4), a);
    put(r1, c0, fc(6), a);
    if (frame.size() >= 9)
        for (int r = r0 + 1; r < r1; ++r)
            for (int c = c0 + 1; c < c1; ++c) put(r, c, fc(8), a);
    touched();
}

void Console::disp_begin() { ++disp_depth_; }

void Console::disp_end() {
    // An end without a begin is ignored, so the depth cannot go negative. Only the step from 1 to
    // 0 presents, and only if something was drawn.
    if (disp_depth_ > 0 && --disp_depth_ == 0 && dirty_) present();
}

// The string carries no size, so restoring needs a rectangle of the same shape. Cells outside the
// window are stored as blank cells, so 2 rows by 3 columns always give 12 bytes.
std::string Console::save_screen(int top, int left, int bottom, int right) const {
    std::string s;
    if (top > bottom || left > right) return s;
    s.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1) * 2));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            Cell v = cell(r, c);
            s += static_cast<char>(v.ch);
            s += static_cast<char>(v.attr);
        }
    return s;
}

void Console::restore_screen(int top, int left, int bottom, int right, std::string_view saved) {
    std::size_t i = 0;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            if (i + 2 > saved.size()) {
                touched();
                return;  // a short save restores what it holds
            }
            put(ctop() + r, cleft() + c, static_cast<unsigned char>(saved[i]), static_cast<Attr>(saved[i + 1]));
            // Advances for cells that put clips as well, so the remaining cells stay in step with
            // the saved text.
            i += 2;
        }
    touched();
}

Cell Console::cell(int row, int col) const {
    int r = ctop() + row, c = cleft() + col;
    // Lets save_screen and scroll read any position without a check of their own.
    if (r < ctop() || r > cbottom() || c < cleft() || c > cright() || !grid_.contains(r, c)) return Cell{};
    return grid_.at(r, c);
}

// ---------------------------------------------------------------- cursor, title, sound

int Console::row() const { return cursor_.row - ctop(); }
int Console::col() const { return cursor_.col - cleft(); }

// The position is not clamped: a cursor outside the client area is kept as given and only hidden
// by present. Nothing is shown here; the move appears with the next present.
void Console::set_cursor(int row, int col) {
    cursor_.row = ctop() + row;
    cursor_.col = cleft() + col;
    dirty_ = true;
}

CursorShape Console::cursor_shape() const { return cursor_.shape; }

CursorShape Console::set_cursor_shape(CursorShape shape) {
    auto old = cursor_.shape;
    cursor_.shape = shape;
    dirty_ = true;
    return old;
}

void Console::set_title(std::string_view cp852) {
    // The copy kept for title() stays in code page 852, while the backend receives UTF-8.
    title_ = std::string(cp852);
    backend_->set_title(cp852_to_utf8(cp852));
}

void Console::tone(double frequency, double ticks) {
    // The sleep below blocks, so pending drawing is shown first; otherwise the user would look at
    // an old screen during the pause.
    if (dirty_ && disp_depth_ == 0) present();
    backend_->tone(frequency, ticks);
    // 18.2 ticks make 1000 ms, so one tick pauses for 55 ms.
    if (ticks > 0) clock_->sleep_ms(static_cast<std::int64_t>(std::lround(ticks * 1000.0 / 18.2)));
}

// ---------------------------------------------------------------- windows

int Console::open_window(int top, int left, int bottom, int right, const WindowOptions& opts) {
    // The far edges are clamped from the near ones, so a reversed rectangle becomes one row or
    // column and the window has at least one cell.
    top = std::clamp(top, 0, grid_.rows() - 1);
    left = std::clamp(left, 0, grid_.cols() - 1);
    bottom = std::clamp(bottom, top, grid_.rows() - 1);
    right = std::clamp(right, left, grid_.cols() - 1);
    Window w{};
    w.top = top;
    w.left = left;
    w.bottom = bottom;
    w.right = right;
    // A frame needs at least 3 by 3 cells to leave one client cell inside. Smaller windows open
    // without a frame, and so without a title.
    bool framed = opts.frame && bottom - top >= 2 && right - left >= 2;
    w.ctop = framed ? top + 1 : top;
    w.cleft = framed ? left + 1 : left;
    w.cbottom = framed ? bottom - 1 : bottom;
    w.cright = framed ? right - 1 : right;
    w.covered.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1) * 2));
    // Read straight from the grid, since save_screen works relative to the parent window and would
    // lose cells outside it. This has to come before the window is painted.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            w.covered += static_cast<char>(grid_.at(r, c).ch);
            w.covered += static_cast<char>(grid_.at(r, c).attr);
        }
    // Saved before the window's own colour is applied, so that closing brings back the parent's
    // colours.
    w.parent_colors = colors_;
    w.parent_cursor = cursor_;
    w.tag = opts.tag;
    if (opts.color) colors_.apply(*opts.color);
    Attr a = colors_[ClrStandard];
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) grid_.at(r, c) = Cell{' ', a};
    if (framed) {
        std::string f = frame_single();
        // Drawn directly on the grid: the new window is not on the stack yet, so put would clip to
        // the parent's client area.
        for (int c = left + 1; c < right; ++c) {
            grid_.at(top, c) = Cell{static_cast<unsigned char>(f[1]), a};
            grid_.at(bottom, c) = Cell{static_cast<unsigned char>(f[5]), a};
        }
        for (int r = top + 1; r < bottom; ++r) {
            grid_.at(r, left) = Cell{static_cast<unsigned char>(f[7]), a};
            grid_.at(r, right) = Cell{static_cast<unsigned char>(f[3]), a};
        }
        grid_.at(top, left) = Cell{static_cast<unsigned char>(f[0]), a};
        grid_.at(top, right) = Cell{static_cast<unsigned char>(f[2]), a};
        grid_.at(bottom, right) = Cell{static_cast<unsigned char>(f[4]), a};
        grid_.at(bottom, left) = Cell{static_cast<unsigned char>(f[6]), a};
        if (!opts.title.empty()) {
            int width = right - left - 1;
            // A title wider than the frame loses whole words from its end (never a word cut mid-way), or goes.
            std::string title = opts.title;
            // The 2 stands for the blank on each side. With width 12, "Delete old file" needs 17
            // cells and drops its last word; "Delete old" needs exactly 12 and stays.
            while (!title.empty() && static_cast<int>(title.size()) + 2 > width) {
                auto sp = title.find_last_of(' ');
                // Cuts at the last blank and also drops blanks before it, so a run of blanks
                // leaves none at the end. A single word that is too long has no blank and becomes
                // empty, which ends the loop.
                title = sp == std::string::npos ? std::string()
                                                : title.substr(0, title.find_last_not_of(' ', sp) == std::string::npos
                                                                      ? 0
                                                                      : title.find_last_not_of(' ', sp) + 1);
            }
            std::string t = title.empty() ? std::string() : " " + title + " ";
            // Centred between the corners, with an odd cell going to the right: with left 10 and
            // width 20, " Title " takes 7 cells, so it starts at 11 + 6 = 17.
            int c0 = left + 1 + (width - static_cast<int>(t.size())) / 2;
            for (std::size_t i = 0; i < t.size(); ++i)
                grid_.at(top, c0 + static_cast<int>(i)) = Cell{static_cast<unsigned char>(t[i]), a};
        }
    }
    cursor_.row = w.ctop;
    cursor_.col = w.cleft;
    // Pushed before touched, so that a present there judges the cursor by the new client area and
    // not by the parent's.
    windows_.push_back(std::move(w));
    touched();
    return window_depth();
}

void Console::close_window() {
    if (windows_.empty()) return;
    // Taken off the stack first, so that touched at the end already works with the parent's
    // geometry.
    Window w = std::move(windows_.back());
    windows_.pop_back();
    std::size_t i = 0;
    for (int r = w.top; r <= w.bottom; ++r)
        for (int c = w.left; c <= w.right; ++c) {
            if (grid_.contains(r, c))
                grid_.at(r, c) = Cell{static_cast<unsigned char>(w.covered[i]), static_cast<Attr>(w.covered[i + 1])};
            // Advances also for cells off the grid, because covered holds two bytes for every cell
            // of the outer rectangle.
            i += 2;
        }
    // Colour changes, cursor moves and cursor shapes set while the window was open end with it.
    colors_ = w.parent_colors;
    cursor_ = w.parent_cursor;
    touched();
}

std::string Console::window_tag() const { return windows_.empty() ? std::string() : windows_.back().tag; }

// ---------------------------------------------------------------- input

void Console::check_size() {
    int rows = std::max(kMinRows, backend_->rows()), cols = std::max(kMinCols, backend_->cols());
    if (rows == grid_.rows() && cols == grid_.cols()) return;
    // Painters and relayout need the cells as they were, and resize drops those that no longer
    // fit.
    const Grid previous = grid_;
    // New cells belong to the screen under all the windows, so they take its colour, which the
    // bottom window saved as its parent's.
    Attr a = (windows_.empty() ? colors_ : windows_.front().parent_colors)[ClrStandard];
    int old_rows = grid_.rows(), old_cols = grid_.cols();
    grid_.resize(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (r >= old_rows || c >= old_cols) grid_.at(r, c) = Cell{' ', a};
    dirty_ = true;
    // Counted before relayout, so painters already see the new number.
    ++size_changes_;
    relayout(previous);
}

// ---------------------------------------------------------------- layers

int Console::push_layer(std::function<void()> paint) {
    // Ids only go up, so an id kept after its layer was popped does not match a later one.
    const int id = next_layer_id_++;
    layers_.push_back(Layer{id, std::move(paint), windows_.size()});
    return id;
}

void Console::pop_layer(int id) {
    // Layers may be popped in any order; an id that is not there does nothing.
    std::erase_if(layers_, [id](const Layer& l) { return l.id == id; });
}

void Console::paint_layers(std::size_t depth, bool top) {
    const ColorSet colors = colors_;
    const CursorState cursor = cursor_;
    // Goes by index and reads the size again each time, since a painter that pushes a layer may
    // make the vector move its elements. For the same reason l is not used once the painter has
    // started.
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const Layer& l = layers_[i];
        // The top window's painters take also those pushed deeper than the windows now open.
        if (l.depth != depth && !(top && l.depth > depth)) continue;
        std::function<void()> paint = l.paint;  // a painter may push or pop layers
        if (paint) paint();
        // Each painter starts with the same colours, whatever the one before it set.
        colors_ = colors;
    }
    cursor_ = cursor;
}

// Works in three passes: takes the windows off a copy of the old screen to learn what each one
// held, rebuilds the bottom screen, then puts the windows back from the bottom up, each moved to
// fit and followed by its own painters. At the end the colours are as before and the cursor has
// moved with the top window.
void Console::relayout(const Grid& previous) {
    if (windows_.empty() && layers_.empty()) return;
    // From here repainting() is true and keep_previous has a source; Back clears the pointer
    // before the caller's grid goes away.
    previous_ = &previous;
    // The stack is emptied so that the bottom painters draw with the whole screen as their client
    // area.
    std::vector<Window> wins = std::move(windows_);
    windows_.clear();
    const ColorSet colors = colors_;
    const CursorState cursor = cursor_;
    // Nothing is shown until all is drawn; the next wait shows it.
    ++disp_depth_;
    // Lowers the depth itself instead of calling disp_end, which would present. Setting dirty_
    // leaves the showing to a later present.
    struct Back {
        Console& c;
        std::vector<Window>& rest;
        std::size_t next = 0;
        ~Back() {
            // Also when a painter throws: the stack of windows stays whole.
            for (; next < rest.size(); ++next) c.windows_.push_back(std::move(rest[next]));
            c.previous_ = nullptr;
            --c.disp_depth_;
            c.dirty_ = true;
        }
    } back{*this, wins};

    // What each window holds, and the screen under all of them: the windows peeled off from the top.
    Grid peeled = previous;
    std::vector<std::vector<Cell>> contents(wins.size());
    // From the top window down: only when the upper window's covered cells are back is the full
    // content of the one below visible. After the last step peeled holds the bare screen.
    for (std::size_t i = wins.size(); i-- > 0;) {
        const Window& w = wins[i];
        std::size_t k = 0;
        for (int r = w.top; r <= w.bottom; ++r)
            for (int c = w.left; c <= w.right; ++c, k += 2) {
                contents[i].push_back(peeled.contains(r, c) ? peeled.at(r, c) : Cell{});
                if (peeled.contains(r, c) && k + 1 < w.covered.size())
                    peeled.at(r, c) =
                        Cell{static_cast<unsigned char>(w.covered[k]), static_cast<Attr>(w.covered[k + 1])};
            }
    }

    colors_ = wins.empty() ? colors : wins.front().parent_colors;
    // If a painter owns the bottom screen, old cells are not kept, since they could mix with what
    // it draws for the new size.
    const bool base_painted = std::any_of(layers_.begin(), layers_.end(), [](const Layer& l) { return l.depth == 0; });
    for (int r = 0; r < grid_.rows(); ++r)
        for (int c = 0; c < grid_.cols(); ++c)
            grid_.at(r, c) = !base_painted && peeled.contains(r, c) ? peeled.at(r, c) : Cell{' ', colors_[ClrStandard]};
    paint_layers(0, wins.empty());

    // After the loop these hold the shift of the last window, the top one, which the cursor
    // follows; they stay 0 without windows.
    int dr = 0, dc = 0;
    for (; back.next < wins.size(); ++back.next) {
        Window w = std::move(wins[back.next]);
        // Up and left until it fits, never past the top left corner.
        dr = std::max(std::min(0, grid_.rows() - 1 - w.bottom), -w.top);
        // Columns 60 to 99 on an 80-column grid give -20, so the window moves to 40 to 79. Columns
        // 10 to 99 would also need -20 but can only move 10, so they become 0 to 89 and the last
        // ten stay off the grid. On a larger grid the shift is 0.
        dc = std::max(std::min(0, grid_.cols() - 1 - w.right), -w.left);
        w.top += dr, w.bottom += dr, w.ctop += dr, w.cbottom += dr;
        w.left += dc, w.right += dc, w.cleft += dc, w.cright += dc;
        // The cells under the window have been redrawn and the window may have moved, so the old
        // covered text no longer fits and is collected again.
        w.covered.clear();
        std::size_t k = 0;
        for (int r = w.top; r <= w.bottom; ++r)
            for (int c = w.left; c <= w.right; ++c, ++k) {
                // A cell off the grid still adds its two bytes, because close_window counts on two
                // for each cell of the rectangle.
                const Cell under = grid_.contains(r, c) ? grid_.at(r, c) : Cell{};
                w.covered += static_cast<char>(under.ch);
                w.covered += static_cast<char>(under.attr);
                if (grid_.contains(r, c)) grid_.at(r, c) = contents[back.next][k];
            }
        // The colours in force inside this window were saved by the next window when it opened.
        // The top window has none above it and uses the current ones.
        colors_ = back.next + 1 < wins.size() ? wins[back.next + 1].parent_colors : colors;
        windows_.push_back(std::move(w));
        // Runs after the push, so the painters draw relative to this window's moved client area.
        paint_layers(windows_.size(), back.next + 1 == wins.size());
    }
    colors_ = colors;
    cursor_ = cursor;
    cursor_.row += dr;
    cursor_.col += dc;
}

void Console::keep_previous(int top, int left, int bottom, int right) {
    // Outside a size change there is nothing to copy from, so the call does nothing.
    if (!previous_) return;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            const int sr = ctop() + r, sc = cleft() + c;
            // Copies to the same screen position; cells that were not on the old grid keep what
            // they have.
            if (previous_->contains(sr, sc)) put(sr, sc, previous_->at(sr, sc).ch, previous_->at(sr, sc).attr);
        }
    touched();
}

void Console::repaint_below(int count, int top, int left, int bottom, int right) {
    // Painters may draw anywhere in the window, so the whole grid is saved and all but the
    // rectangle is put back afterwards.
    const Grid saved = grid_;
    const ColorSet colors = colors_;
    const CursorState cursor = cursor_;
    const std::size_t depth = windows_.size();
    ++disp_depth_;
    // Lowers the depth again even when a painter throws.
    struct Back {
        Console& c;
        ~Back() { --c.disp_depth_; }
    } back{*this};
    fill(top, left, bottom, right, ' ', colors_[ClrStandard]);
    // count is a position in the layer list from the bottom. Layers of other window depths use up
    // a place in it but are not run.
    for (std::size_t i = 0; i < layers_.size() && static_cast<int>(i) < count; ++i) {
        if (layers_[i].depth != depth) continue;
        std::function<void()> paint = layers_[i].paint;
        if (paint) paint();
        colors_ = colors;
    }
    cursor_ = cursor;
    const int t = ctop() + top, l = cleft() + left, b = ctop() + bottom, rr = cleft() + right;
    // Also puts back cells inside the rectangle but outside the client area, as the fill above was
    // clipped there and never cleared them.
    for (int r = 0; r < grid_.rows(); ++r)
        for (int c = 0; c < grid_.cols(); ++c)
            if ((r < t || r > b || c < l || c > rr || r < ctop() || r > cbottom() || c < cleft() || c > cright()) &&
                saved.contains(r, c))
                grid_.at(r, c) = saved.at(r, c);
    dirty_ = true;
}

void Console::accept(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Key:
            // The grid is rebuilt before the event is queued, so code that reads the Resize key
            // already finds the new size.
            if (e.code == key::Resize) check_size();
            queue_.push_back(Pending{e.code, e.mods, 0, 0, {}});
            return;
        case InputEvent::Kind::Char: {
            // ASCII passes unchanged; other characters go through the code page. A refused one
            // queues nothing and gives a beep of one tick.
            int b = e.ch < 0x80 ? static_cast<int>(e.ch) : unicode_to_cp852(e.ch);
            // A character the code page lacks, or one that only looks like a control byte's picture: refused.
            if (b < 32 || b == 0x7F) {
                tone(100, 1);
                return;
            }
            queue_.push_back(Pending{b, e.mods, 0, 0, {}});
            return;
        }
        case InputEvent::Kind::Mouse: {
            int code = e.code;
            std::int64_t now = clock_->now_ms();
            // A second press counts as double when button, cell and time all match. With the
            // default of 500 ms, presses at 1000 and 1300 give a plain and a double click, and one
            // at 1400 is plain again.
            if (code == key::LeftDown || code == key::RightDown || code == key::MiddleDown) {
                if (code == last_down_code_ && now - last_down_ms_ <= double_click_ms_ && e.row == last_down_row_ &&
                    e.col == last_down_col_) {
                    code = code == key::LeftDown    ? key::LeftDouble
                           : code == key::RightDown ? key::RightDouble
                                                    : key::MiddleDouble;
                    last_down_code_ = 0;  // a third click starts afresh
                } else {
                    last_down_code_ = code;
                    last_down_ms_ = now;
                    last_down_row_ = e.row;
                    last_down_col_ = e.col;
                }
            }
            queue_.push_back(Pending{code, e.mods, e.row, e.col, {}});
            return;
        }
        case InputEvent::Kind::Paste: {
            std::string text;
            std::size_t lacking = 0;
            // There is no step in the loop header because decode_utf8 moves i forward itself.
            for (std::size_t i = 0; i < e.text.size();) {
                long cp = detail::decode_utf8(e.text, i);
                int b = cp < 0 ? -1 : cp < 0x80 ? static_cast<int>(cp) : unicode_to_cp852(static_cast<char32_t>(cp));
                // Unlike typed characters, ASCII control characters such as tab and newline are
                // kept in pasted text. Refused are bad UTF-8, characters the code page lacks, and
                // those above ASCII that map below 32.
                if (b < 0 || (cp >= 0x80 && b < 32)) {
                    ++lacking;
                    continue;
                }
                text += static_cast<char>(b);
            }
            // One beep however many characters were dropped; the rest is still delivered as a
            // single event.
            if (lacking) tone(100, 1);
            queue_.push_back(Pending{key::Paste, 0, 0, 0, std::move(text)});
            return;
        }
    }
}

bool Console::pump(std::int64_t timeout_ms) {
    std::vector<InputEvent> evs;
    bool got = backend_->wait_input(timeout_ms, evs);
    for (const auto& e : evs) accept(e);
    return got;
}

// Events at the front that the mask refuses are thrown away for good, even when remove is false.
// The first one that passes is returned, and 0 means none was left.
int Console::take(int mask, bool remove) {
    while (!queue_.empty()) {
        Pending& p = queue_.front();
        if (!passes_mask(p.code, mask)) {
            queue_.pop_front();
            continue;
        }
        int code = p.code;
        if (remove) {
            last_key_ = code;
            last_mods_ = p.mods;
            // Mouse position and pasted text change only with an event of their own kind, so a key
            // read later does not disturb them.
            if (key::is_mouse(code)) {
                mouse_row_ = p.row;
                mouse_col_ = p.col;
            }
            if (code == key::Paste) paste_text_ = std::move(p.text);
            queue_.pop_front();
        }
        return code;
    }
    return 0;
}

int Console::inkey() {
    if (dirty_ && disp_depth_ == 0) present();
    // The backend is asked only when nothing is queued. If the mask refuses all that waits, the
    // result is 0 for this call.
    if (queue_.empty()) pump(0);
    return take(event_mask_, true);
}

int Console::inkey(double seconds, int mask) {
    if (mask < 0) mask = event_mask_;
    if (dirty_ && disp_depth_ == 0) present();
    bool forever = seconds <= 0;
    // Fixed once at the start, so events the mask refuses do not make the wait longer.
    std::int64_t deadline = forever ? 0 : clock_->now_ms() + static_cast<std::int64_t>(std::llround(seconds * 1000));
    for (;;) {
        if (int code = take(mask, true)) return code;
        // -1 asks pump to wait without limit.
        std::int64_t wait = -1;
        if (!forever) {
            wait = deadline - clock_->now_ms();
            if (wait <= 0) {
                // One last look without waiting, for input that arrived just as the time ran out.
                pump(0);
                return take(mask, true);
            }
        }
        pump(wait);
        if (dirty_ && disp_depth_ == 0) present();  // a resize redraws
    }
}

// Ignores the event mask and leaves the other events in their order.
bool Console::take_key(int code) {
    if (dirty_ && disp_depth_ == 0) present();
    pump(0);
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->code == code) {
            last_key_ = code;
            last_mods_ = it->mods;
            // The fields were read before this, since erasing destroys the entry.
            queue_.erase(it);
            return true;
        }
    return false;
}

// The mask is used as given: unlike next_key, a negative value is not replaced by the event mask.
int Console::poll_key(int mask) {
    if (dirty_ && disp_depth_ == 0) present();
    if (queue_.empty()) pump(0);
    return take(mask, true);
}

int Console::next_key(int mask) {
    if (mask < 0) mask = event_mask_;
    if (queue_.empty()) pump(0);
    // Only looks: the event stays queued, and last_key and last_mods do not change.
    return take(mask, false);
}

void Console::keyboard(std::string_view cp852) {
    queue_.clear();
    // Read as unsigned, so bytes above 127 give positive codes: 0x82 becomes 130.
    for (unsigned char b : cp852) queue_.push_back(Pending{b, 0, 0, 0, {}});
}

void Console::put_key(int code, int mods) { queue_.push_back(Pending{code, mods, 0, 0, {}}); }

void Console::put_key_first(int code, int mods) { queue_.push_front(Pending{code, mods, 0, 0, {}}); }

void Console::clear_typeahead() {
    queue_.clear();
    std::vector<InputEvent> evs;
    backend_->wait_input(0, evs);  // what the device already sent is part of the type-ahead too
}

int Console::set_event_mask(int mask) {
    int old = event_mask_;
    event_mask_ = mask;
    return old;
}

// ---------------------------------------------------------------- SET KEY

KeyBlock Console::set_key(int code, KeyBlock block) {
    KeyBlock old;
    auto it = keys_.find(code);
    if (it != keys_.end()) {
        old = std::move(it->second);
        keys_.erase(it);
    }
    // An empty block is not stored, so key_block returns null for that code.
    if (block) keys_[code] = std::move(block);
    return old;
}

// The pointer refers to the entry in the map and is valid only until that binding is removed.
const KeyBlock* Console::key_block(int code) const {
    auto it = keys_.find(code);
    return it == keys_.end() ? nullptr : &it->second;
}

bool Console::run_key(int code, const KeyCallContext& ctx) {
    auto it = keys_.find(code);
    if (it == keys_.end()) return false;
    KeyBlock b = it->second;  // the block may rebind its own key
    b(ctx);
    return true;
}

// Both ends of the range are included. The blocks are copied, so the bindings stay active.
std::map<int, KeyBlock> Console::save_keys(int from, int to) const {
    std::map<int, KeyBlock> out;
    for (auto it = keys_.lower_bound(from); it != keys_.end() && it->first <= to; ++it) out.insert(*it);
    return out;
}

void Console::restore_keys(int from, int to, std::map<int, KeyBlock> saved) {
    // Bindings made since the save are removed first; otherwise a code that was unbound then would
    // stay bound.
    for (auto it = keys_.lower_bound(from); it != keys_.end() && it->first <= to;) it = keys_.erase(it);
    for (auto& [k, b] : saved) keys_[k] = std::move(b);
}

// ---------------------------------------------------------------- reading back

std::string Console::screen_bytes(int row, int col, int len) const {
    std::string s;
    if (row < 0 || row >= grid_.rows()) return s;
    // A negative column shortens the result: column -2 with length 5 ends before column 3 and
    // gives the three bytes of columns 0 to 2.
    int end = len < 0 ? grid_.cols() : std::min(grid_.cols(), col + len);
    for (int c = std::max(col, 0); c < end; ++c) s += static_cast<char>(grid_.at(row, c).ch);
    return s;
}

std::string Console::screen_text(int row, int col, int len) const {
    return cp852_to_utf8_glyphs(screen_bytes(row, col, len));
}

// ---------------------------------------------------------------- the program's console

namespace {
// Not owned: an installed console has to outlive its ConsoleInstall.
Console* g_console = nullptr;
}

Console& console() {
    if (!g_console) throw std::logic_error("no console installed");
    return *g_console;
}

bool has_console() { return g_console != nullptr; }

// Installs may nest. Each one puts back the console it found, so they have to end in the reverse
// order of their creation.
ConsoleInstall::ConsoleInstall(Console& c) : previous_(g_console) { g_console = &c; }
ConsoleInstall::~ConsoleInstall() { g_console = previous_; }

}  // namespace rt
