// The table browser KELPBROWSE and the multi-select MYLISTCHOOSE: the runtime's browse object in a modal window
// over the records of a key prefix, with the typed search seeking in the controlling order.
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
#include "screen/forms/form_controls.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace browse_detail;

namespace {

const std::vector<std::string>& choose_footer() {
    static const std::vector<std::string> lines = {"Spacja zaznacz/ odwołaj"_cp, "+      zaznacz wszystko"_cp,
                                                   "-      odwołaj wszystko"_cp, "Enter  zatwierdź  wybór"_cp,
                                                   "Esc    przerwij   wybór"_cp};
    return lines;
}

bool has_bang(const std::string& picture) { return picture.find('!') != std::string::npos; }

class TableRun {
public:
    TableRun(rt::Console& c, const TableBrowser& b, bool multi, bool single)
        : c_(c), b_(b), multi_(multi), single_(single), wa_(rt::dbf::Workspace::instance().current()) {}

    // KELPBROWSE: the record number (0 Esc or nothing); MYLISTCHOOSE: the marks in `chosen_`.
    std::uint32_t run();
    std::vector<std::uint32_t> chosen_;
    bool confirmed_ = false;

private:
    bool marked(std::uint32_t r) const { return std::find(chosen_.begin(), chosen_.end(), r) != chosen_.end(); }
    bool mark(std::uint32_t r);  // false when the limit refused it
    void mark_all();
    bool seek_text(rt::Browse& br, ScopeSource& src);
    void draw_search(int row, int width);
    // The first record shown: the start key's, the last or the first in scope.
    void start_position(ScopeSource& src);
    // The columns shown (the ">" mark first in the multi-select), their values and widths.
    struct Columns {
        std::vector<BrowserColumn> cols;
        std::vector<std::function<Value()>> fns;
        int freeze = 0, search_col = 0, content = 0;
        bool upper = false;  // the searched column's picture upper-cases what is typed
    };
    Columns columns();
    // Space, "+" and "-" of the multi-select.
    void mark_key(int k);

    rt::Console& c_;
    const TableBrowser& b_;
    bool multi_, single_;
    rt::dbf::WorkArea& wa_;
    std::string text_;
    ScopeSource* src_ = nullptr;
};

bool TableRun::mark(std::uint32_t r) {
    if (marked(r)) return true;
    if (chosen_.size() >= kMaxChosen) {
        rt::refuse_value("Została przekroczona maksymalna liczba rekordów do zaznaczenia."_cp);
        rt::announce_refusal(c_, {});
        return false;
    }
    chosen_.push_back(r);
    return true;
}

void TableRun::mark_all() {
    const std::uint32_t here = wa_.recno();
    src_->go_top();
    if (src_->in_scope()) {
        do {
            if (!mark(wa_.recno())) break;
        } while (src_->skip(1) == 1);
    }
    wa_.go_to(here);
}

// Seeks search prefix + typed text: on the page first, then in the order. False when nothing was found (the
// record stays).
bool TableRun::seek_text(rt::Browse& br, ScopeSource& src) {
    const std::string want = b_.search.prefix + text_;
    const std::string wb = src.bytes_of(Value(want));
    if (src.has_prefix() && wb.compare(0, src.prefix_bytes().size(), src.prefix_bytes()) != 0) return true;
    if (src.key_begins(wb)) return true;
    const std::uint32_t here = wa_.recno();
    const int cur = br.row_pos() - 1;
    const long above = -src.skip(-cur);
    int found = -1;
    for (int i = 0; i < br.row_count(); ++i) {
        if (i > 0 && src.skip(1) == 0) break;
        if (src.key_begins(wb)) {
            found = i;
            break;
        }
    }
    wa_.go_to(here);
    if (found >= 0) {
        for (long d = found - above; d > 0; --d) br.down();
        for (long d = found - above; d < 0; ++d) br.up();
        return true;
    }
    if (wa_.seek(Value(want), false)) {
        while (src.key_begins(wb) && !src.in_scope()) wa_.skip(1);
        if (src.key_begins(wb) && src.in_scope()) {
            br.refresh_all();
            return true;
        }
    }
    wa_.go_to(here);
    rt::refuse_value("Brak szukanej wartości."_cp);
    rt::announce_refusal(c_, {});
    return false;
}

void TableRun::draw_search(int row, int width) {
    if (text_.empty())
        c_.write_at(row, 0, std::string(static_cast<std::size_t>(width), ' '), c_.color_attr());
    else
        c_.write_at(row, 0, fit(text_, width), color_slot(color_var("C_I")));
}

void TableRun::start_position(ScopeSource& src) {
    if (b_.search.start_key && wa_.controlling() != nullptr && wa_.seek(*b_.search.start_key, false) && src.in_scope())
        return;  // found: stays
    if (b_.search.start_bottom)
        src.go_bottom();
    else
        src.go_top();
}

TableRun::Columns TableRun::columns() {
    Columns cs;
    cs.cols = b_.columns;
    cs.search_col = b_.search.column;
    if (multi_) {
        BrowserColumn m;
        m.heading = "";
        m.picture = "!";
        m.width = 1;
        m.frozen = true;
        m.block = [this] { return Value(marked(wa_.recno()) ? ">" : " "); };
        cs.cols.insert(cs.cols.begin(), std::move(m));
        if (cs.search_col > 0) ++cs.search_col;
    }
    while (cs.freeze < static_cast<int>(cs.cols.size()) && cs.cols[static_cast<std::size_t>(cs.freeze)].frozen)
        ++cs.freeze;
    for (auto& k : cs.cols) {
        cs.fns.push_back(value_fn(k));
        if (k.width <= 0) k.width = std::max(width_of(k.heading), width_of(cell_text(cs.fns.back()(), k.picture)));
        cs.content += k.width + 1;
    }
    cs.upper = cs.search_col > 0 && cs.search_col <= static_cast<int>(cs.cols.size()) &&
               has_bang(cs.cols[static_cast<std::size_t>(cs.search_col - 1)].picture);
    return cs;
}

void TableRun::mark_key(int k) {
    if (k == rt::key::Space) {
        auto it = std::find(chosen_.begin(), chosen_.end(), wa_.recno());
        if (it != chosen_.end())
            chosen_.erase(it);
        else
            mark(wa_.recno());
    } else if (k == '+') {
        mark_all();
    } else {
        chosen_.clear();
    }
}

std::uint32_t TableRun::run() {
    if (!wa_.used()) return 0;
    const std::uint32_t saved = wa_.recno();
    std::function<bool()> cond = b_.condition;
    if (!cond && b_.condition_block.is_block())
        cond = [blk = b_.condition_block] {
            Value v = rt::eval_block(blk);
            return !v.is_logical() || v.logical();
        };
    ScopeSource src(wa_, scope_prefix(b_.search.scope), cond);
    src_ = &src;
    start_position(src);
    if (src.empty()) {
        alert(c_, "Brak rekordów spełniających warunki."_cp);
        wa_.go_to(saved);
        return 0;
    }

    Columns cs = columns();
    const std::vector<BrowserColumn>& cols = cs.cols;
    const int search_col = cs.search_col;
    int content = cs.content;

    const std::vector<std::string>& footer = b_.titles.footer.empty() && multi_ ? choose_footer() : b_.titles.footer;
    const int title_rows = b_.titles.title.empty() ? 0 : 1;
    const int search_rows = search_col > 0 ? 1 : 0;
    const int fixed =
        title_rows + static_cast<int>(b_.titles.header.size()) + 1 + static_cast<int>(footer.size()) + search_rows;
    for (const auto& l : b_.titles.header) content = std::max(content, width_of(l));
    for (const auto& l : footer) content = std::max(content, width_of(l));
    content = std::max(content, width_of(b_.titles.title));
    const long more = src.skip(max_data_rows(c_, fixed));
    src.skip(-more);

    Placement p = place_browser(c_, b_.box, content, fixed, more + 1);
    BROWSEPROLOG(c_, p.top, p.left, p.bottom, p.right);
    const int W = c_.maxcol() + 1, H = c_.maxrow() + 1;
    int row = 0;
    if (title_rows) c_.write_at(row++, 0, aligned(b_.titles.title, W, Align::Centre));
    for (const auto& l : b_.titles.header) c_.write_at(row++, 0, aligned(l, W, b_.align));
    const int btop = row;
    const int bbottom = H - 1 - static_cast<int>(footer.size()) - search_rows;
    const int search_row = bbottom + 1;
    for (std::size_t i = 0; i < footer.size(); ++i)
        c_.write_at(search_row + search_rows + static_cast<int>(i), 0, aligned(footer[i], W, b_.align));
    if (p.cut) c_.write_screen(p.bottom, std::max(p.left, p.right - 3), ">>", c_.color_attr());

    rt::Browse br(c_, btop, 0, std::max(bbottom, btop), W - 1, src);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        rt::BrowseColumn bc;
        bc.heading = cols[i].heading;
        std::replace(bc.heading.begin(), bc.heading.end(), ';', ' ');
        bc.block = cs.fns[i];
        bc.width = cols[i].width;
        bc.picture = cols[i].picture;
        br.add_column(std::move(bc));
    }
    br.set_freeze(cs.freeze);
    if (search_col > 0) br.set_col_pos(search_col);
    const int data_top = btop + 1;
    MoreMarks marks(c_, c_.origin_row() + data_top, c_.origin_row() + bbottom, c_.origin_col() + W,
                    multi_ ? std::string("\x18") : "«"_cp, multi_ ? std::string("\x19") : "»"_cp);

    rt::ModalLoop loop(c_);
    loop.add_view({btop, 0, bbottom, W});
    std::uint32_t result = 0;
    text_.clear();
    for (;;) {
        br.stabilize();
        marks.show(br.more_above(), br.more_below());
        if (search_rows) draw_search(search_row, W);
        rt::draw_message_line(c_);
        rt::ModalEvent ev = loop.next();
        rt::clear_message_line(c_);
        const int k = ev.key;
        if (k == rt::key::Esc) {
            wa_.go_to(saved);
            chosen_.clear();
            break;
        }
        if (k == rt::key::Enter) {
            if (multi_ && chosen_.empty() && !single_) {
                rt::refuse_value(choose_footer()[0]);
                rt::announce_refusal(c_, {});
                continue;
            }
            result = wa_.recno();
            confirmed_ = true;
            break;
        }
        if (k == rt::key::LeftDown || k == rt::key::LeftDouble) {
            const int r = c_.mrow(), col = c_.mcol();
            if (col == W && r == data_top) {
                br.up();
            } else if (col == W && r == bbottom) {
                br.down();
            } else {
                rt::Browse::Hit h = br.hit_test(r, col);
                br.apply_key(rt::key::LeftDown);
                if (k == rt::key::LeftDouble && h.row >= 1) {
                    br.stabilize();
                    result = wa_.recno();
                    if (multi_ && chosen_.empty()) mark(result);
                    confirmed_ = true;
                    break;
                }
            }
            text_.clear();
            continue;
        }
        if (multi_ && (k == rt::key::Space || k == '+' || k == '-')) {
            mark_key(k);
            // like any key that is not typed: the next character starts a new search
            text_.clear();
            br.refresh_all();
            continue;
        }
        if (search_col > 0 && typed_char(k, multi_ ? 33 : 32)) {
            const char ch = static_cast<char>(cs.upper ? rt::to_upper(static_cast<unsigned char>(k)) : k);
            text_ += ch;
            if (!seek_text(br, src)) text_.pop_back();
            continue;
        }
        if (search_col > 0 && k == rt::key::Backspace) {
            if (!text_.empty()) {
                text_.pop_back();
                if (!text_.empty()) seek_text(br, src);
            }
            continue;
        }
        text_.clear();
        br.apply_key(k);
    }
    BROWSEEPILOG(c_);
    return result;
}

}  // namespace

std::uint32_t KELPBROWSE(rt::Console& c, const TableBrowser& b) {
    TableRun run(c, b, false, false);
    return run.run();
}

std::vector<std::uint32_t> MYLISTCHOOSE(rt::Console& c, const TableBrowser& b, bool single) {
    TableRun run(c, b, true, single);
    run.chosen_ = module().marks;
    run.run();
    module().marks.clear();
    if (!run.confirmed_) return {};
    return run.chosen_;
}

bool MYLISTBOX(rt::Console& c, BGet& field, TableBrowser b, const std::function<Value()>& value) {
    field.assign();
    Value v = field.var_get();
    std::string typed = v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : cell_text(v, {});
    if (!typed.empty()) b.search.start_key = Value(b.search.prefix + typed);
    const std::uint32_t rec = KELPBROWSE(c, b);
    if (rec == 0) return false;
    if (value) {
        field.var_put(value());
    } else if (b.search.column > 0 && b.search.column <= static_cast<int>(b.columns.size())) {
        field.var_put(value_fn(b.columns[static_cast<std::size_t>(b.search.column - 1)])());
    }
    field.reset();
    return true;
}

void BROWSESTART(rt::Browse& b) {
    for (int i = 0; i < 3; ++i) b.up();
}

}  // namespace hr
