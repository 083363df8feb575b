/*
 * Draws progress boxes and one-row bars, and steps two spinners. The box functions share draw_box
 * for the frame, centred for the texts and draw_bar for the bars, whose figures come from
 * progress_bar_text and progress_bar_done. Nothing drawn is saved here, so a caller that wants the
 * screen back must save it first. The spinner positions live in dialog_state() and carry over from
 * call to call.
 */
#include "screen/dialogs/odometer.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/dialog_internal.hpp"

namespace hr {

using rt::Console;
using rt::operator""_cp;

namespace {

constexpr int kBar = 53;
constexpr int kBoxWidth = 61;

// Written as a negation so that a NaN total also gives 0, as zero and negative totals do, with no
// division. Work beyond the total counts as complete.
double fraction(double total, double done) {
    if (!(total > 0)) return 0;
    return std::clamp(done / total, 0.0, 1.0);
}

char spinner_step() {
    static constexpr char kSteps[4] = {'|', '/', '-', '\\'};
    int& s = dialog_state().spin;
    char ch = kSteps[s % 4];
    s = (s + 1) % 4;
    return ch;
}

// The text is cut at the done count and written in two colours, so the percentage may change
// colour in the middle.
void draw_bar(Console& c, int row, int col, double total, double done) {
    std::string text = progress_bar_text(total, done);
    int n = progress_bar_done(total, done);
    c.write_at(row, col, text.substr(0, static_cast<std::size_t>(n)), color_slot(color_var("C_I1")));
    c.write_at(row, col + n, text.substr(static_cast<std::size_t>(n)), color_slot(color_var("C_S")));
}

// A blank box of `rows` x 61 with a double frame two columns in; returns its top-left corner.
std::pair<int, int> draw_box(Console& c, int rows) {
    // With maxrow 24, maxcol 79 and 8 rows, the box starts at row 8 (8.5 cut down) and column 9
    // (9.5 cut down).
    int top = static_cast<int>(c.maxrow() / 2.0 - (rows - 1) / 2.0);
    int left = static_cast<int>(c.maxcol() / 2.0 - 30);
    rt::Attr a = color_slot(color_var("C_K"));
    c.fill(top, left, top + rows - 1, left + kBoxWidth - 1, ' ', a);
    // The frame stands at left + 2 and left + 58. Content of 53 cells from left + 4 therefore
    // leaves one blank on either side.
    c.dispbox(top, left + 2, top + rows - 1, left + kBoxWidth - 3, 2, rt::color_pair_text(a));
    return {top, left};
}

// Longer text is cut to 53 cells and shorter text padded to 53, so the frame is not overwritten.
void centred(Console& c, int row, int left, std::string_view text) {
    c.write_at(row, left, rt::fmt::padc(rt::fmt::left(text, kBar), kBar), color_slot(color_var("C_K")));
}

}  // namespace

// The percentage replaces as many cells as it has characters, which keeps the length at 53. For 50
// of 200, "25%" stands from cell 26.
std::string progress_bar_text(double total, double done) {
    std::string bar = rt::fmt::replicate("░"_cp, kBar);
    std::string pct = std::string(rt::fmt::alltrim(rt::fmt::str(fraction(total, done) * 100, 3, 0))) + "%";
    bar.replace(kBar / 2, pct.size(), pct);
    return bar;
}

// Rounded down: 50 of 200 gives 13 cells (13.25), and the bar is full only when the fraction
// reaches 1.
int progress_bar_done(double total, double done) { return static_cast<int>(fraction(total, done) * kBar); }

void ODOMETER1(Console& c, std::string_view title, std::string_view text, double total, double done, bool spin) {
    c.disp_begin();
    auto [top, left] = draw_box(c, 8);
    std::string t(title);
    if (spin) t += std::string(" ") + spinner_step();
    centred(c, top + 1, left + 4, t);
    centred(c, top + 3, left + 4, text);
    draw_bar(c, top + 4, left + 4, total, done);
    c.disp_end();
}

void ODOMETER0(Console& c, std::string_view title) {
    c.disp_begin();
    auto [top, left] = draw_box(c, 5);
    centred(c, top + 2, left + 4, std::string(title) + " " + spinner_step());
    c.disp_end();
}

void ODOMETER2(Console& c, std::string_view title, std::string_view text1, double total1, double done1,
               std::string_view text2, double total2, double done2, bool spin) {
    c.disp_begin();
    auto [top, left] = draw_box(c, 10);
    std::string t(title);
    if (spin) t += std::string(" ") + spinner_step();
    centred(c, top + 1, left + 4, t);
    centred(c, top + 3, left + 4, text1);
    draw_bar(c, top + 4, left + 4, total1, done1);
    centred(c, top + 6, left + 4, text2);
    draw_bar(c, top + 7, left + 4, total2, done2);
    c.disp_end();
}

void ODOMETERYY(Console& c, int row, double total, double done, std::string_view text) {
    std::string t = text.empty() ? std::string("Przetwarzanie") : std::string(text);
    int width = static_cast<int>(t.size()) + 1 + kBar;
    // The default text has 13 characters, so text, blank and bar take 67 cells and start at column
    // 6 of 80. A wider line starts at 0.
    int col = std::max(0, (c.maxcol() + 1 - width) / 2);
    c.disp_begin();
    c.write_at(row, col, t + " ", color_slot(color_var("C_K")));
    draw_bar(c, row, col + static_cast<int>(t.size()) + 1, total, done);
    c.disp_end();
}

// Uses a counter of its own, so its steps do not disturb the spinner of the boxes.
void SMIGLO(Console& c, int row, int col) {
    static const std::string kSteps[4] = {"\\", "|", "/", "─"_cp};
    int& s = dialog_state().smiglo;
    c.write_at(row, col, kSteps[s % 4], color_slot(color_var("C_K")));
    s = (s + 1) % 4;
    c.refresh();
}

}  // namespace hr
