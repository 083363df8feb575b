// The text of the memo editor: lines with their breaks, word wrap, and the way back to one text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

struct MemoLine {
    std::string text;
    // The line was broken by word wrap: it goes on in the next line with nothing between them.
    bool soft = false;
    // The hard line end after the line as the text had it ("\r\n", "\n" or "\r"); empty for a soft break and for
    // the last line.
    std::string end;
};

// Takes out the soft breaks that earlier versions and the suite's other modules wrote (the byte 8D before LF). In a
// text whose own line ends are bare LF (an LF preceded by neither CR nor 8D), 8D before LF is the letter "Ź" and
// stays.
std::string remove_soft_breaks(std::string_view text);

// The line end of a text: the first one it has, CR LF for a text without any.
std::string line_end_of(std::string_view text);

// Where word wrap cuts a line: after its last blank within the first line_length + 1 characters (the blank stays
// with the first part), or at line_length when there is none. npos when the line fits.
std::size_t wrap_cut(std::string_view line, int line_length);

// Splits a text into lines at CR LF, LF or CR; soft breaks are taken out, tabs become tab_size blanks (none when
// tab_size <= 0), and with line_length > 0 long lines are wrapped.
std::vector<MemoLine> load_memo_lines(std::string_view text, int line_length, int tab_size);

// Wraps one line in place (a soft-broken line passes its rest on to the next line); returns how many lines were
// added.
int wrap_line(std::vector<MemoLine>& lines, std::size_t row, int line_length);

// The lines joined by their hard line ends; a wrap point adds nothing, so an unchanged text comes back byte for byte.
std::string save_memo_lines(const std::vector<MemoLine>& lines);

}  // namespace hr
