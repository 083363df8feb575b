// KELPABROWSE: the array browser in the browsers' window (rows of an array, columns by subscript or expression).
#include <algorithm>

#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/browse.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/browse/browse.hpp"
#include "screen/browse/browse_internal.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace browse_detail;

namespace {

// The value of each column at the current row of `src`: an element of the row, a block, or an expression given the
// row and its number.
std::vector<std::function<Value()>> column_values(const ArrayBrowser& b, rt::Array& rows, rt::ArraySource& src) {
    auto row_value = [&rows, &src]() -> Value { return src.pos() < rows.size() ? rows[src.pos()] : Value(); };

    std::vector<std::function<Value()>> fns;
    for (const auto& k : b.columns) {
        if (!k.is_expr) {
            const int sub = k.subscript;
            fns.push_back([row_value, sub]() -> Value {
                Value r = row_value();
                if (!r.is_array() || sub < 1 || static_cast<std::size_t>(sub) > r.array_items().size()) return {};
                return r.array_items()[static_cast<std::size_t>(sub - 1)];
            });
        } else if (k.block) {
            fns.push_back(k.block);
        } else if (!rt::fmt::alltrim(k.expr).empty()) {
            Value blk(rt::compile_block(k.expr));
            fns.push_back([blk, row_value, &src] {
                return rt::eval_block(blk, {row_value(), Value::integer(static_cast<long long>(src.pos()) + 1)});
            });
        } else {
            fns.push_back([] { return Value(); });
        }
    }
    return fns;
}

}  // namespace

int KELPABROWSE(rt::Console& c, Value& data, const ArrayBrowser& b, int* final_row) {
    if (!data.is_array()) return 0;
    rt::Array& rows = data.array_items();
    rt::ArraySource src([&rows] { return rows.size(); });
    const std::vector<std::function<Value()>> fns = column_values(b, rows, src);
    auto text_at = [&](std::size_t col) { return cell_text(fns[col](), b.columns[col].picture); };

    int content = 0;
    std::vector<int> widths;
    for (std::size_t i = 0; i < b.columns.size(); ++i) {
        int w = b.columns[i].width;
        if (w <= 0) w = std::max(width_of(b.columns[i].heading), rows.empty() ? 0 : width_of(text_at(i)));
        widths.push_back(w);
        content += w + 1;
    }
    const int search_col =
        b.search_column > 0 && b.search_column <= static_cast<int>(b.columns.size()) ? b.search_column : 0;
    const bool upper =
        search_col > 0 && b.columns[static_cast<std::size_t>(search_col - 1)].picture.find('!') != std::string::npos;
    const int title_rows = b.titles.title.empty() ? 0 : 1;
    const int search_rows = search_col > 0 ? 1 : 0;
    const int fixed = title_rows + static_cast<int>(b.titles.header.size()) + 1 +
                      static_cast<int>(b.titles.footer.size()) + search_rows;
    for (const auto& l : b.titles.header) content = std::max(content, width_of(l));
    for (const auto& l : b.titles.footer) content = std::max(content, width_of(l));
    content = std::max(content, width_of(b.titles.title));

    // The first row of the search column's text that begins with `want` (from `from`), -1 when none.
    auto find_row = [&](const std::string& want, std::size_t from) -> long {
        const std::size_t keep = src.pos();
        long found = -1;
        for (std::size_t i = from; i < rows.size() && search_col > 0; ++i) {
            src.set_pos(i);
            std::string t(rt::fmt::ltrim(text_at(static_cast<std::size_t>(search_col - 1))));
            if (upper) t = rt::upper(t);
            if (t.compare(0, want.size(), want) == 0) {
                found = static_cast<long>(i);
                break;
            }
        }
        src.set_pos(keep);
        return found;
    };

    std::size_t start =
        rows.empty()
            ? 0
            : static_cast<std::size_t>(std::clamp<long>(b.start_pos - 1, 0, static_cast<long>(rows.size()) - 1));
    if (!b.start_text.empty())
        if (long f = find_row(upper ? rt::upper(b.start_text) : b.start_text, 0); f >= 0)
            start = static_cast<std::size_t>(f);

    Placement p = place_browser(c, b.box, content, fixed, static_cast<long>(rows.size()));
    BROWSEPROLOG(c, p.top, p.left, p.bottom, p.right);
    const int W = c.maxcol() + 1, H = c.maxrow() + 1;
    int row = 0;
    if (title_rows) c.write_at(row++, 0, aligned(b.titles.title, W, Align::Centre));
    for (const auto& l : b.titles.header) c.write_at(row++, 0, aligned(l, W, b.align));
    const int btop = row;
    const int bbottom = std::max(btop, H - 1 - static_cast<int>(b.titles.footer.size()) - search_rows);
    const int search_row = bbottom + 1;
    for (std::size_t i = 0; i < b.titles.footer.size(); ++i)
        c.write_at(search_row + search_rows + static_cast<int>(i), 0, aligned(b.titles.footer[i], W, b.align));
    if (p.cut) c.write_screen(p.bottom, std::max(p.left, p.right - 3), ">>", c.color_attr());

    rt::Browse br(c, btop, 0, bbottom, W - 1, src);
    int freeze = 0;
    for (std::size_t i = 0; i < b.columns.size(); ++i) {
        rt::BrowseColumn bc;
        bc.heading = b.columns[i].heading;
        std::replace(bc.heading.begin(), bc.heading.end(), ';', ' ');
        bc.block = fns[i];
        bc.width = widths[i];
        bc.picture = b.columns[i].picture;
        br.add_column(std::move(bc));
        if (b.columns[i].frozen && freeze == static_cast<int>(i)) ++freeze;
    }
    br.set_freeze(freeze);
    if (search_col > 0) br.set_col_pos(search_col);
    // The start row on the page: the rows above it first, then down to it.
    const int want_row = std::max(b.start_row, 1);
    const std::size_t above = std::min<std::size_t>(start, static_cast<std::size_t>(want_row - 1));
    src.set_pos(start - above);
    br.stabilize();
    for (std::size_t i = 0; i < above; ++i) br.down();

    const int data_top = btop + 1;
    MoreMarks marks(c, c.origin_row() + data_top, c.origin_row() + bbottom, c.origin_col() + W, "«"_cp, "»"_cp);
    rt::ModalLoop loop(c);
    loop.add_view({btop, 0, bbottom, W});
    std::string& text = module().array_search;
    text.clear();
    int result = 0;
    for (;;) {
        br.stabilize();
        marks.show(br.more_above(), br.more_below());
        if (search_rows) {
            if (text.empty())
                c.write_at(search_row, 0, std::string(static_cast<std::size_t>(W), ' '), c.color_attr());
            else
                c.write_at(search_row, 0, fit(text, W), color_slot(color_var("C_I")));
        }
        rt::draw_message_line(c);
        rt::ModalEvent ev = loop.next();
        rt::clear_message_line(c);
        const int k = ev.key;
        const int pos = rows.empty() ? 0 : static_cast<int>(src.pos()) + 1;
        auto user = std::find_if(b.user_keys.begin(), b.user_keys.end(),
                                 [k](const ArrayBrowser::UserKey& u) { return u.key == k; });
        if (user != b.user_keys.end() && user->action) {
            int at = pos;
            bool end = false, go_on = false;
            user->action(at, end, go_on);
            if (!rows.empty())
                src.set_pos(static_cast<std::size_t>(std::clamp<int>(at, 1, static_cast<int>(rows.size())) - 1));
            br.refresh_all();
            if (end) {
                result = at;
                break;
            }
            if (!go_on) continue;
        }
        if (k == rt::key::Esc) break;
        if (k == rt::key::Enter || k == rt::key::CtrlEnter) {
            if (rows.empty()) continue;
            result = k == rt::key::CtrlEnter ? -1 : pos;
            break;
        }
        if (k == rt::key::LeftDown || k == rt::key::LeftDouble) {
            const int r = c.mrow(), col = c.mcol();
            if (col == W && r == data_top) {
                br.up();
            } else if (col == W && r == bbottom) {
                br.down();
            } else {
                rt::Browse::Hit hit = br.hit_test(r, col);
                br.apply_key(rt::key::LeftDown);
                if (k == rt::key::LeftDouble && hit.row >= 1 && !rows.empty()) {
                    br.stabilize();
                    result = static_cast<int>(src.pos()) + 1;
                    break;
                }
            }
            text.clear();
            continue;
        }
        if (search_col > 0 && (typed_char(k) || k == rt::key::Backspace)) {
            if (k == rt::key::Backspace) {
                if (!text.empty()) text.pop_back();
                if (text.empty()) continue;
            } else {
                text += static_cast<char>(upper ? rt::to_upper(static_cast<unsigned char>(k)) : k);
            }
            long f = find_row(text, 0);
            if (f < 0) {
                text.pop_back();
                rt::refuse_value("Brak szukanej wartosci.");
                rt::announce_refusal(c, {});
            } else {
                src.set_pos(static_cast<std::size_t>(f));
                br.refresh_all();
            }
            continue;
        }
        text.clear();
        br.apply_key(k);
    }
    if (final_row) *final_row = br.row_pos();
    BROWSEEPILOG(c);
    return result;
}

}  // namespace hr
