// A print as a reader sees it: the pages of a print file (code page 852, lines ended by CR LF, a page break FF CR)
// and of pdftotext -layout (pages ended by a form feed), as UTF-8 lines, so that the same print sent to a file and
// to a PDF can be compared line by line.
#pragma once

#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"

namespace printtest {

using Pages = std::vector<std::vector<std::string>>;

// The lines of a print file by page, UTF-8, trailing blanks cut.
inline Pages print_file_pages(const std::string& cp852) {
    Pages pages(1);
    std::string line;
    auto end_line = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        pages.back().push_back(rt::cp852_to_utf8(line));
        line.clear();
    };
    for (std::size_t i = 0; i < cp852.size(); ++i) {
        const char c = cp852[i];
        if (c == '\r' && i + 1 < cp852.size() && cp852[i + 1] == '\n') {
            end_line();
            ++i;
        } else if (c == '\f') {
            if (!line.empty()) end_line();
            pages.emplace_back();
            if (i + 1 < cp852.size() && cp852[i + 1] == '\r') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) end_line();
    return pages;
}

// The lines of pdftotext's text by page, trailing blanks cut.
inline Pages pdf_text_pages(const std::string& utf8) {
    Pages pages(1);
    std::string line;
    for (char c : utf8) {
        if (c == '\n' || c == '\f') {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            pages.back().push_back(line);
            line.clear();
            if (c == '\f') pages.emplace_back();
        } else {
            line += c;
        }
    }
    if (!line.empty()) pages.back().push_back(line);
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

// A line with each run of blanks as one blank and none at either end: pdftotext places words by their position,
// so the width of a gap between them may differ by a blank.
inline std::string words(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == ' ') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The lines that hold text, by page, as words().
inline Pages text_lines(const Pages& pages) {
    Pages out;
    for (const auto& p : pages) {
        out.emplace_back();
        for (const std::string& l : p)
            if (!words(l).empty()) out.back().push_back(words(l));
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Every page's text lines one after another.
inline std::vector<std::string> all_lines(const Pages& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace printtest
