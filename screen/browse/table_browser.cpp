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

// The first line serves twice: run() also shows it as the refusal when Enter is pressed with
// nothing marked.
const std::vector<std::string>& choose_footer() {
    static const std::vector<std::string> lines = {"Spacja zaznacz/ odwołaj"_cp, "+      zaznacz wszystko"_cp,
                                                   "-      odwołaj wszystko"_cp, "Enter  zatwierdź  wybór"_cp,
                                                   "Esc    przerwij   wybór"_cp};
    return lines;
}

// In a picture "!" stands for upper case, so text typed for such a column is raised before it is
// sought.
bool has_bang(const std::string& picture) { return picture.find('!') != std::string::npos; }

// One run of the modal table, shared by the plain browser and the multi-select. run() positions
// the area, builds the columns, sizes the window and then loops over keys; the marks and the typed
// text are the state its helpers work on.
class TableRun {
public:
    TableRun(rt::Console& c, const TableBrowser& b, bool multi, bool single)
        : c_(c), b_(b), multi_(multi), single_(single), wa_(rt::dbf::Workspace::instance().current()) {}

    // KELPBROWSE: the record number (0 Esc or nothing); MYLISTCHOOSE: the marks in `chosen_`.
    std::uint32_t run();
    // Record numbers in the order they were marked, without duplicates from mark(). The caller may
    // fill it before run() to start with marks set.
    std::vector<std::uint32_t> chosen_;
    // Tells a confirmed run from one left with Esc, which the marks alone can't do.
    bool confirmed_ = false;

private:
    bool marked(std::uint32_t r) const { return std::find(chosen_.begin(), chosen_.end(), r) != chosen_.end(); }
    bool mark(std::uint32_t r);  // false when the limit refused it
    void mark_all();
    bool seek_text(rt::Browse& br, ScopeSource& src);
    // A typed character or Backspace in the search column: seeks the text typed so far.
    void search_key(rt::Browse& br, ScopeSource& src, int k, bool upper);
    // The first record shown: the start key's, the last or the first in scope.
    void start_position(ScopeSource& src);
    // The columns shown (the ">" mark first in the multi-select), their values and widths.
    struct Columns {
        // cols and fns run in parallel, one value function for each column.
        std::vector<BrowserColumn> cols;
        std::vector<std::function<Value()>> fns;
        // search_col counts from 1, and 0 means no typed search. content is the sum of the widths
        // with one more for each column.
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
    // Points to a local of run() and is valid only while that runs; mark_all needs it.
    ScopeSource* src_ = nullptr;
};

bool TableRun::mark(std::uint32_t r) {
    // Checked before the limit, so a record already marked never causes a refusal.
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
            // Stops at the first refusal; otherwise the message would come up again for every
            // remaining record.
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
    // With the scope prefix "0102" and "01" typed so far, the bytes don't begin with the prefix
    // yet: the text is kept and the record stays, so the rest can be typed. Text that departs from
    // the prefix is kept the same way.
    if (src.has_prefix() && wb.compare(0, src.prefix_bytes().size(), src.prefix_bytes()) != 0) return true;
    // The highlighted record already fits the longer text, so nothing has to move.
    if (src.key_begins(wb)) return true;
    const std::uint32_t here = wa_.recno();
    const int cur = br.row_pos() - 1;
    // The number of records really stepped back, which may be smaller than asked near the start of
    // the scope. It is the index of the current record in the loop below.
    const long above = -src.skip(-cur);
    int found = -1;
    for (int i = 0; i < br.row_count(); ++i) {
        if (i > 0 && src.skip(1) == 0) break;
        if (src.key_begins(wb)) {
            found = i;
            break;
        }
    }
    // The browse object must find its own record again before it is told to move.
    wa_.go_to(here);
    if (found >= 0) {
        // The difference is the number of rows to move: with the current record at index 3 and the
        // match at 1 it is -2, two steps up.
        for (long d = found - above; d > 0; --d) br.down();
        for (long d = found - above; d < 0; ++d) br.up();
        return true;
    }
    // The seek knows nothing of the condition, so it may hit a record left out of the table. The
    // loop then walks over the matching keys until one is in scope.
    if (wa_.seek(Value(want), false)) {
        while (src.key_begins(wb) && !src.in_scope()) wa_.skip(1);
        if (src.key_begins(wb) && src.in_scope()) {
            // The match lies outside the page, so all rows have to be read anew around it.
            br.refresh_all();
            return true;
        }
    }
    wa_.go_to(here);
    rt::refuse_value("Brak szukanej wartości."_cp);
    rt::announce_refusal(c_, {});
    return false;
}

void TableRun::search_key(rt::Browse& br, ScopeSource& src, int k, bool upper) {
    if (k == rt::key::Backspace) {
        if (text_.empty()) return;
        text_.pop_back();
        // The result is ignored on purpose of the key: the shortened text stays even if it isn't
        // found, and empty text leaves the record alone.
        if (!text_.empty()) seek_text(br, src);
        return;
    }
    text_ += static_cast<char>(upper ? rt::to_upper(static_cast<unsigned char>(k)) : k);
    // A character without a match is taken back: after "KO", a refused "X" leaves "KO".
    if (!seek_text(br, src)) text_.pop_back();
}

void TableRun::start_position(ScopeSource& src) {
    // The start key counts only with a controlling order, an exact hit and a record in scope.
    // Failing one of these, the table opens at its end or its start.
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
        // Evaluated for whatever record the area stands on while a row is read, so marks show
        // after a refresh without being stored in the table.
        m.block = [this] { return Value(marked(wa_.recno()) ? ">" : " "); };
        cs.cols.insert(cs.cols.begin(), std::move(m));
        // The mark column goes in front, so a search column 2 becomes 3.
        if (cs.search_col > 0) ++cs.search_col;
    }
    // Counts only the unbroken run of frozen columns at the left; one that follows an unfrozen
    // column isn't held.
    while (cs.freeze < static_cast<int>(cs.cols.size()) && cs.cols[static_cast<std::size_t>(cs.freeze)].frozen)
        ++cs.freeze;
    for (auto& k : cs.cols) {
        cs.fns.push_back(value_fn(k));
        // A missing width is measured from the heading and the current record alone. This is why
        // run() positions the area before it calls columns().
        if (k.width <= 0) k.width = std::max(width_of(k.heading), width_of(cell_text(cs.fns.back()(), k.picture)));
        cs.content += k.width + 1;
    }
    // The range is tested before indexing, as the caller's column number may be 0 or beyond the
    // last.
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
            // As with the filter of a pick list, only a logical false leaves the record out.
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

    const Columns cs = columns();
    BrowserFrame frame(
        c_, {b_.titles.title, b_.titles.header, b_.titles.footer.empty() && multi_ ? choose_footer() : b_.titles.footer,
             b_.align, cs.search_col > 0});
    // Counts at most one page of records below the current one, then goes back by the same number.
    // more + 1 includes the current record, so a short table gets a low window.
    const long more = src.skip(max_data_rows(c_, frame.fixed_rows()));
    src.skip(-more);
    frame.open(b_.box, cs.content, more + 1, multi_ ? std::string("\x18") : "«"_cp,
               multi_ ? std::string("\x19") : "»"_cp);

    rt::Browse br(c_, frame.top(), 0, frame.bottom(), frame.width() - 1, src);
    for (std::size_t i = 0; i < cs.cols.size(); ++i)
        br.add_column(browse_column(cs.cols[i].heading, cs.fns[i], cs.cols[i].width, cs.cols[i].picture));
    br.set_freeze(cs.freeze);
    if (cs.search_col > 0) br.set_col_pos(cs.search_col);

    rt::ModalLoop loop(c_);
    loop.add_view(frame.view());
    std::uint32_t result = 0;
    text_.clear();
    for (;;) {
        br.stabilize();
        frame.show(br, text_);
        rt::ModalEvent ev = loop.next();
        rt::clear_message_line(c_);
        const int k = ev.key;
        if (k == rt::key::Esc) {
            // Esc undoes everything: the record, the marks and, through the result 0, the choice.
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
            if (frame.mouse(br, k)) {
                result = wa_.recno();
                // Choosing with the mouse needs no mark beforehand: the record clicked becomes the
                // only one.
                if (multi_ && chosen_.empty()) mark(result);
                confirmed_ = true;
                break;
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
        // In the multi-select typed characters start at 33, which leaves out the space, as that
        // key marks.
        if (cs.search_col > 0 && (typed_char(k, multi_ ? 33 : 32) || k == rt::key::Backspace)) {
            search_key(br, src, k, cs.upper);
            continue;
        }
        // Any other key ends the typed search, so the next character begins a new text.
        text_.clear();
        br.apply_key(k);
    }
    frame.close();
    return result;
}

}  // namespace

std::uint32_t KELPBROWSE(rt::Console& c, const TableBrowser& b) {
    TableRun run(c, b, false, false);
    return run.run();
}

std::vector<std::uint32_t> MYLISTCHOOSE(rt::Console& c, const TableBrowser& b, bool single) {
    TableRun run(c, b, true, single);
    // The marks left in the module are used once: they are cleared after the run, and the next
    // call starts without them unless they are set again.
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
    // Sets only where the table opens; unlike the prefix in MYDBDEFAULT it doesn't narrow the
    // records listed.
    if (!typed.empty()) b.search.start_key = Value(b.search.prefix + typed);
    const std::uint32_t rec = KELPBROWSE(c, b);
    if (rec == 0) return false;
    if (value) {
        // The caller's function decides what goes into the field. Without one the searched column
        // supplies it, read from the chosen record, on which KELPBROWSE leaves the area.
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
