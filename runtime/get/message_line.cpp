/*
 * Keeps the reason a value was refused and shows it centred on the last screen row. One shared
 * record carries the text through its stages: left by the check, pending once the reader announces
 * it, shown once drawn. Clearing writes back the cells that the message covered.
 */
#include "runtime/get/message_line.hpp"

#include <algorithm>
#include <optional>

#include "runtime/state/state_reset.hpp"

namespace rt {

namespace {

struct MessageLine {
    std::optional<std::string> check_reason;  // said by the check, not yet announced
    bool check_rang = false;
    std::string pending;  // to be drawn
    std::string shown;    // on the screen now
    std::string covered;  // what the row held before
    int row = -1;
};

MessageLine& line() {
    static MessageLine m;
    return m;
}

}  // namespace

void refuse_value(std::string reason, bool rang) {
    line().check_reason = std::move(reason);
    line().check_rang = rang;
}

void announce_refusal(Console& c, std::string_view fallback) {
    MessageLine& m = line();
    // An empty reason gives way to the fallback text, but its rang flag still counts below: a
    // check that rang and said nothing gets no second bell.
    std::string reason = m.check_reason && !m.check_reason->empty() ? *m.check_reason : std::string(fallback);
    if (!m.check_reason || !m.check_rang) c.tone(100, 1);
    m.check_reason.reset();
    m.check_rang = false;
    m.pending = std::move(reason);
}

void draw_message_line(Console& c) {
    MessageLine& m = line();
    if (m.pending.empty()) return;
    // An earlier message must go first, or its text would be saved as what the row held before.
    clear_message_line(c);
    const int row = c.screen_rows() - 1, cols = c.screen_cols();
    m.covered.clear();
    for (int col = 0; col < cols; ++col) {
        const Cell& cell = c.screen_cell(row, col);
        // Two bytes a column, character then attribute: column 3 is at bytes 6 and 7.
        m.covered += static_cast<char>(cell.ch);
        m.covered += static_cast<char>(cell.attr);
    }
    // One line: the breaks of a box's text (";") become blanks.
    std::replace(m.pending.begin(), m.pending.end(), ';', ' ');
    std::string text = m.pending.substr(0, static_cast<std::size_t>(cols));
    // A text of 20 characters on 80 columns gets 30 blanks before it; the resize below fills the
    // rest.
    std::string padded((cols - static_cast<int>(text.size())) / 2, ' ');
    padded += text;
    padded.resize(static_cast<std::size_t>(cols), ' ');
    c.write_screen(row, 0, padded, c.color_attr(ClrStandard));
    m.row = row;
    m.shown = std::move(m.pending);
    m.pending.clear();
}

void clear_message_line(Console& c) {
    MessageLine& m = line();
    if (m.row < 0) return;
    // The screen may have shrunk since the drawing, so a row that no longer exists is not written.
    if (m.row < c.screen_rows())
        for (int col = 0; col < c.screen_cols() && 2 * col + 1 < static_cast<int>(m.covered.size()); ++col)
            c.write_screen(m.row, col, std::string(1, m.covered[static_cast<std::size_t>(2 * col)]),
                           static_cast<Attr>(m.covered[static_cast<std::size_t>(2 * col + 1)]));
    m.row = -1;
    m.shown.clear();
    m.covered.clear();
}

void reset_message_line() { line() = MessageLine{}; }

const std::string& message_line_text() { return line().shown; }

namespace {

const StateReset message_line_reset("runtime: message line", reset_message_line, ResetStage::Runtime);

}  // namespace

}  // namespace rt
