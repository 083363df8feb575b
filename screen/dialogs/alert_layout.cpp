// The layout every MYALERT dialog shares: message wrapped and kept, content area, dialog size.
#include <algorithm>

#include "runtime/format/strings.hpp"
#include "screen/dialogs/dialog_internal.hpp"

namespace hr {

using rt::Console;

Geometry geometry(const Console& c, bool form) {
    int rows = c.screen_rows(), cols = c.screen_cols();
    Geometry g;
    g.wrap = std::max(cols - 9, 1);
    g.max_width = std::max(cols - 2 - 4, 1);
    g.greatest = form ? rows - 5 : std::max((rows - 5) / 2 - 5, rows - 1);
    g.greatest = std::clamp(g.greatest, 3, rows - 2);  // the frame must fit on the screen too
    return g;
}

Layout layout(const Geometry& g, std::vector<std::string> lines, bool has_content, bool has_footer, int content_rows,
              int content_width, bool list, int align) {
    Layout l;
    auto sep_for = [&](int msg) { return (msg > 0 && has_content ? 1 : 0) + (has_footer ? 1 : 0); };
    const int total = g.greatest - 2;  // rows for the message, the separating rows and the content
    int lines_n = static_cast<int>(lines.size());
    int keep;
    if (list) {
        // The message keeps at most greatest - 4 lines and leaves the list at least one row.
        keep = std::clamp(g.greatest - 4, 0, lines_n);
        while (keep > 0 && keep + sep_for(keep) + 1 > total) --keep;
        content_rows = std::clamp(content_rows, 0, std::max(total - keep - sep_for(keep), 1));
    } else {
        // The content keeps what it needs up to greatest - 2 rows; the message what remains.
        content_rows = std::clamp(content_rows, 0, std::max(total - (has_footer ? 1 : 0), 0));
        keep = lines_n;
        while (keep > 0 && keep + sep_for(keep) + content_rows > total) --keep;
    }
    lines.resize(static_cast<std::size_t>(keep));
    l.sep = sep_for(keep);
    l.content_rows = content_rows;
    l.content_width = std::min(content_width, g.max_width);
    int longest = 0;
    for (const auto& s : lines) longest = std::max(longest, len(s));
    l.width = std::max(longest, l.content_width) + 4;
    l.inner = l.width - 4;
    l.height = static_cast<int>(lines.size()) + content_rows + l.sep + 2;
    l.content_top = 1 + static_cast<int>(lines.size()) + l.sep;
    l.content_left = align == 0 ? 2 + (l.inner - l.content_width) / 2 : 2;
    l.lines = std::move(lines);
    return l;
}

void draw_message(Console& c, const Layout& l, int align) {
    rt::Attr a = c.color_attr();
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const std::string& s = l.lines[i];
        int col = 2;
        if (align == 0)
            col = 2 + (l.inner - len(s)) / 2;
        else if (align == 1)
            col = 2 + l.inner - len(s);
        c.write_at(1 + static_cast<int>(i), col, s, a);
    }
}

void draw_footer(Console& c, const Layout& l, const std::optional<std::string>& footer) {
    if (!footer) return;
    c.write_at(l.content_top - 1, l.content_left, rt::fmt::padr(*footer, l.content_width), c.color_attr());
}

}  // namespace hr
