/*
 * Turns a text into the lines an editor works on and back again. Loading drops old soft breaks,
 * expands tabs, splits at hard line ends and wraps long lines; saving joins the lines, so wrap
 * points never reach the text.
 */
#include "screen/memo/memo_text.hpp"

namespace hr {

namespace {
constexpr char kSoftCr = '\x8D';
}

std::string remove_soft_breaks(std::string_view text) {
    // One LF preceded by neither CR nor the soft CR returns the text unchanged, so byte 8D stays
    // an ordinary character there.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || (text[i - 1] != '\r' && text[i - 1] != kSoftCr))) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kSoftCr && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string line_end_of(std::string_view text) {
    auto p = text.find_first_of("\r\n");
    if (p == std::string_view::npos) return "\r\n";
    if (text[p] == '\n') return "\n";
    // A CR at the very end of the text counts as a lone CR.
    return p + 1 < text.size() && text[p + 1] == '\n' ? "\r\n" : "\r";
}

std::size_t wrap_cut(std::string_view line, int line_length) {
    if (line_length <= 0 || line.size() <= static_cast<std::size_t>(line_length)) return std::string_view::npos;
    // One character beyond the length is searched, so a blank just past the edge stays on its
    // line: "hello world" at 5 cuts at 6, leaving "hello ".
    auto window = line.substr(0, static_cast<std::size_t>(line_length) + 1);
    auto blank = window.find_last_of(' ');
    if (blank == std::string_view::npos) return static_cast<std::size_t>(line_length);
    return blank + 1;
}

int wrap_line(std::vector<MemoLine>& lines, std::size_t row, int line_length) {
    int added = 0;
    while (row < lines.size()) {
        auto cut = wrap_cut(lines[row].text, line_length);
        // A line whose only excess is that trailing blank gives a cut equal to its size; stopping
        // here avoids adding an empty line.
        if (cut == std::string::npos || cut >= lines[row].text.size()) break;
        std::string rest = lines[row].text.substr(cut);
        lines[row].text.resize(cut);
        // A soft line continues in the next one, so the overflow goes in front of it, and that
        // line is checked next.
        if (lines[row].soft && row + 1 < lines.size()) {
            lines[row + 1].text.insert(0, rest);
        } else {
            // The new line inherits the old break and end, keeping the hard end on the paragraph's
            // last line.
            MemoLine next{std::move(rest), lines[row].soft, lines[row].end};
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(row) + 1, std::move(next));
            lines[row].soft = true;
            lines[row].end.clear();
            ++added;
        }
        ++row;
    }
    return added;
}

std::vector<MemoLine> load_memo_lines(std::string_view text, int line_length, int tab_size) {
    std::string t = remove_soft_breaks(text);
    if (tab_size > 0 && t.find('\t') != std::string::npos) {
        std::string blanks(static_cast<std::size_t>(tab_size), ' ');
        std::string out;
        for (char ch : t) {
            if (ch == '\t')
                out += blanks;
            else
                out += ch;
        }
        t = std::move(out);
    }
    std::vector<MemoLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size()) {
            lines.push_back({t.substr(start), false, {}});
            break;
        }
        if (t[i] != '\r' && t[i] != '\n') continue;
        std::size_t len = t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
        lines.push_back({t.substr(start, i - start), false, t.substr(i, len)});
        i += len - 1;
        start = i + 1;
    }
    if (line_length > 0)
        for (std::size_t r = 0; r < lines.size(); ++r) r += static_cast<std::size_t>(wrap_line(lines, r, line_length));
    return lines;
}

std::string save_memo_lines(const std::vector<MemoLine>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i].text;
        // The last line's end is not written; a text ending in a line end loads with an empty last
        // line, so nothing is lost.
        if (i + 1 < lines.size() && !lines[i].soft) out += lines[i].end;
    }
    return out;
}

}  // namespace hr
