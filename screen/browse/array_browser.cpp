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

// One run of the array browser.
class ArrayRun {
public:
    ArrayRun(rt::Console& c, rt::Array& rows, const ArrayBrowser& b)
        : c_(c),
          rows_(rows),
          b_(b),
          src_([&rows] { return rows.size(); }),
          fns_(column_values(b, rows, src_)),
          frame_(c, {b.titles.title, b.titles.header, b.titles.footer, b.align, search_col() > 0}) {}

    int run(int* final_row);

private:
    // The 1-based column typing searches in, 0 when none.
    int search_col() const {
        return b_.search_column > 0 && b_.search_column <= static_cast<int>(b_.columns.size()) ? b_.search_column : 0;
    }
    // The searched column's picture upper-cases what is typed.
    bool upper() const {
        const int sc = search_col();
        return sc > 0 && b_.columns[static_cast<std::size_t>(sc - 1)].picture.find('!') != std::string::npos;
    }
    std::string text_at(std::size_t col) { return cell_text(fns_[col](), b_.columns[col].picture); }
    // The given widths, else the heading's or the first row's; their sum with the separators.
    int measure_columns();
    // The first row from `from` whose search-column text begins with `want`, -1 when none.
    long find_row(const std::string& want, std::size_t from);
    // The start row: the given position, or the first row that begins with the start text.
    std::size_t start_row();
    void add_columns(rt::Browse& br);
    // A user key's action; true when the browse ends (`result_` set), false with `go_on_` telling whether the key
    // is handled further.
    bool user_key(rt::Browse& br, const ArrayBrowser::UserKey& u, int pos);
    // A typed character or Backspace in the search column.
    void search_key(rt::Browse& br, int k);

    rt::Console& c_;
    rt::Array& rows_;
    const ArrayBrowser& b_;
    rt::ArraySource src_;
    std::vector<std::function<Value()>> fns_;
    std::vector<int> widths_;
    BrowserFrame frame_;
    std::string& text_ = module().array_search;
    int result_ = 0;
    bool go_on_ = false;
};

int ArrayRun::measure_columns() {
    int content = 0;
    for (std::size_t i = 0; i < b_.columns.size(); ++i) {
        int w = b_.columns[i].width;
        if (w <= 0) w = std::max(width_of(b_.columns[i].heading), rows_.empty() ? 0 : width_of(text_at(i)));
        widths_.push_back(w);
        content += w + 1;
    }
    return content;
}

long ArrayRun::find_row(const std::string& want, std::size_t from) {
    const int sc = search_col();
    const bool up = upper();
    const std::size_t keep = src_.pos();
    long found = -1;
    for (std::size_t i = from; i < rows_.size() && sc > 0; ++i) {
        src_.set_pos(i);
        std::string t(rt::fmt::ltrim(text_at(static_cast<std::size_t>(sc - 1))));
        if (up) t = rt::upper(t);
        if (t.compare(0, want.size(), want) == 0) {
            found = static_cast<long>(i);
            break;
        }
    }
    src_.set_pos(keep);
    return found;
}

std::size_t ArrayRun::start_row() {
    std::size_t start =
        rows_.empty()
            ? 0
            : static_cast<std::size_t>(std::clamp<long>(b_.start_pos - 1, 0, static_cast<long>(rows_.size()) - 1));
    if (!b_.start_text.empty())
        if (long f = find_row(upper() ? rt::upper(b_.start_text) : b_.start_text, 0); f >= 0)
            start = static_cast<std::size_t>(f);
    return start;
}

void ArrayRun::add_columns(rt::Browse& br) {
    int freeze = 0;
    for (std::size_t i = 0; i < b_.columns.size(); ++i) {
        br.add_column(browse_column(b_.columns[i].heading, fns_[i], widths_[i], b_.columns[i].picture));
        if (b_.columns[i].frozen && freeze == static_cast<int>(i)) ++freeze;
    }
    br.set_freeze(freeze);
    if (search_col() > 0) br.set_col_pos(search_col());
}

bool ArrayRun::user_key(rt::Browse& br, const ArrayBrowser::UserKey& u, int pos) {
    int at = pos;
    bool end = false;
    go_on_ = false;
    u.action(at, end, go_on_);
    if (!rows_.empty())
        src_.set_pos(static_cast<std::size_t>(std::clamp<int>(at, 1, static_cast<int>(rows_.size())) - 1));
    br.refresh_all();
    if (end) result_ = at;
    return end;
}

void ArrayRun::search_key(rt::Browse& br, int k) {
    if (k == rt::key::Backspace) {
        if (!text_.empty()) text_.pop_back();
        if (text_.empty()) return;
    } else {
        text_ += static_cast<char>(upper() ? rt::to_upper(static_cast<unsigned char>(k)) : k);
    }
    const long f = find_row(text_, 0);
    if (f < 0) {
        text_.pop_back();
        rt::refuse_value("Brak szukanej wartosci.");
        rt::announce_refusal(c_, {});
    } else {
        src_.set_pos(static_cast<std::size_t>(f));
        br.refresh_all();
    }
}

int ArrayRun::run(int* final_row) {
    const int content = measure_columns();
    const std::size_t start = start_row();
    frame_.open(b_.box, content, static_cast<long>(rows_.size()), "«"_cp, "»"_cp);

    rt::Browse br(c_, frame_.top(), 0, frame_.bottom(), frame_.width() - 1, src_);
    add_columns(br);
    // The start row on the page: the rows above it first, then down to it.
    const std::size_t above = std::min<std::size_t>(start, static_cast<std::size_t>(std::max(b_.start_row, 1) - 1));
    src_.set_pos(start - above);
    br.stabilize();
    for (std::size_t i = 0; i < above; ++i) br.down();

    rt::ModalLoop loop(c_);
    loop.add_view(frame_.view());
    text_.clear();
    for (;;) {
        br.stabilize();
        frame_.show(br, text_);
        rt::ModalEvent ev = loop.next();
        rt::clear_message_line(c_);
        const int k = ev.key;
        const int pos = rows_.empty() ? 0 : static_cast<int>(src_.pos()) + 1;
        auto user = std::find_if(b_.user_keys.begin(), b_.user_keys.end(),
                                 [k](const ArrayBrowser::UserKey& u) { return u.key == k; });
        if (user != b_.user_keys.end() && user->action) {
            if (user_key(br, *user, pos)) break;
            if (!go_on_) continue;
        }
        if (k == rt::key::Esc) break;
        if (k == rt::key::Enter || k == rt::key::CtrlEnter) {
            if (rows_.empty()) continue;
            result_ = k == rt::key::CtrlEnter ? -1 : pos;
            break;
        }
        if (k == rt::key::LeftDown || k == rt::key::LeftDouble) {
            if (frame_.mouse(br, k) && !rows_.empty()) {
                result_ = static_cast<int>(src_.pos()) + 1;
                break;
            }
            text_.clear();
            continue;
        }
        if (search_col() > 0 && (typed_char(k) || k == rt::key::Backspace)) {
            search_key(br, k);
            continue;
        }
        text_.clear();
        br.apply_key(k);
    }
    if (final_row) *final_row = br.row_pos();
    frame_.close();
    return result_;
}

}  // namespace

int KELPABROWSE(rt::Console& c, Value& data, const ArrayBrowser& b, int* final_row) {
    if (!data.is_array()) return 0;
    ArrayRun run(c, data.array_items(), b);
    return run.run(final_row);
}

}  // namespace hr
