// The cell grid and the interface a console backend offers: the terminal (ncursesw's terminfo for output, our own
// input decoder) for the program, and an in-memory twin for tests.
#pragma once

#include "runtime/console/color.hpp"
#include "runtime/console/input_decoder.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct Cell {
    unsigned char ch = ' ';
    Attr attr = make_attr(7, 0);
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Grid {
public:
    Grid() = default;
    Grid(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool contains(int r, int c) const { return r >= 0 && c >= 0 && r < rows_ && c < cols_; }
    Cell& at(int r, int c) { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
    const Cell& at(int r, int c) const { return cells_[static_cast<std::size_t>(r * cols_ + c)]; }
    // New size, keeping what fits at the top left; new cells blank.
    void resize(int rows, int cols);
    friend bool operator==(const Grid&, const Grid&) = default;

private:
    int rows_ = 0, cols_ = 0;
    std::vector<Cell> cells_;
};

enum class CursorShape { None = 0, Normal = 1, Insert = 2, Block = 3, HalfBlock = 4 };

struct CursorState {
    int row = 0, col = 0;  // screen cell
    CursorShape shape = CursorShape::Normal;
    friend bool operator==(const CursorState&, const CursorState&) = default;
};

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;
    // The device's size in cells (the console keeps at least 25 x 80 whatever it says).
    virtual int rows() = 0;
    virtual int cols() = 0;
    // Shows the grid and the cursor. Backends send only what changed since the last call.
    virtual void present(const Grid& grid, const CursorState& cursor) = 0;
    // Waits up to timeout_ms (negative: without limit) for input and appends what came. Returns false on timeout.
    // A change of the device's size is a Key event with code key::Resize.
    virtual bool wait_input(std::int64_t timeout_ms, std::vector<InputEvent>& out) = 0;
    // Sound: the terminal can only ring its bell; the pause is the console's.
    virtual void tone(double frequency, double ticks) = 0;
    virtual void set_title(std::string_view utf8) = 0;
};

}  // namespace rt
