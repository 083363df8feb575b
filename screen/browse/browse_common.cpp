// The scope of the browsers, their window stack, the helpers no caller of this module reaches, and the typed
// shapes of the xBase arguments.
#include <algorithm>

#include "common/values.hpp"
#include "runtime/dbf/order.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/browse/browse_internal.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::Value;

namespace browse_detail {

// Built at the first call, so it is ready in whatever order the program's static objects are
// initialised. reset_browsers replaces its contents, so pointers to elements must not be kept
// across a reset.
BrowseModule& module() {
    static BrowseModule m;
    return m;
}

// ------------------------------------------------------------------------------------------------ helpers

std::string fit(std::string s, int width) {
    // resize both cuts and pads. A negative width is taken as 0, since the cast would otherwise
    // turn it into a huge size.
    s.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return s;
}

// A text as wide as the field or wider is cut on the right whatever the alignment. When centring,
// an odd blank goes to the right: 5 characters in a width of 10 leave room for 5, with 2 before
// and 3 after.
std::string aligned(const std::string& s, int width, Align a) {
    if (width_of(s) >= width) return s.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    int room = width - width_of(s);
    int before = a == Align::Centre ? room / 2 : a == Align::Right ? room : 0;
    return fit(std::string(static_cast<std::size_t>(before), ' ') + s, width);
}

// An empty text gives no line at all, but empty pieces within a text are kept: "a;;b" gives three
// lines and "a;" gives two. The count matters because the browser window reserves a row for each
// header and footer line.
std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        auto at = s.find(';', from);
        out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// A block takes precedence over the expression text, and a blank text gives NIL. The expression is
// compiled once here and only evaluated on each later call.
std::function<Value()> value_fn(const BrowserColumn& col) {
    if (col.block) return col.block;
    if (rt::fmt::alltrim(col.expr).empty()) return [] { return Value(); };
    rt::ExprRef e = rt::compile(col.expr);
    return [e] { return e->eval(); };
}

std::string cell_text(const Value& v, const std::string& picture) {
    const auto& s = rt::settings();
    // Every branch of this switch returns, so the plain formatting below applies only without a
    // picture; a type other than these four shows as empty text.
    if (!picture.empty()) {
        switch (v.type()) {
            case rt::Type::Text: return rt::fmt::transform(v.text(), picture);
            case rt::Type::Number: return rt::fmt::transform(v.num(), picture, s);
            case rt::Type::Date: return rt::fmt::transform(v.date(), picture, s);
            case rt::Type::Logical: return rt::fmt::transform(v.logical(), picture);
            default: return {};
        }
    }
    switch (v.type()) {
        case rt::Type::Text: return v.text();
        case rt::Type::Number: return rt::fmt::str(v.num(), s);
        case rt::Type::Date: return rt::fmt::dtoc(v.date(), s);
        case rt::Type::Logical: return v.logical() ? "T" : "F";
        default: return {};
    }
}

// Seven screen rows stay free and two go to the frame: 25 rows with 3 fixed ones leave 13 for
// data. The result is at least 1, even on a screen too small for it.
int max_data_rows(const rt::Console& c, int fixed_rows) { return std::max(1, c.screen_rows() - 7 - 2 - fixed_rows); }

Placement place_browser(const rt::Console& c, const BrowserBox& box, int content_width, int fixed_rows,
                        long data_rows) {
    Placement p;
    const int srows = c.screen_rows(), scols = c.screen_cols();
    const int max_inner = std::max(scols - 4, 1);
    p.cut = content_width > max_inner;
    // A given box is used as it stands, and `cut` is judged by its own inner width: left 10 and
    // right 40 leave 29 columns inside the frame.
    if (box.given()) {
        p.top = box.top;
        p.left = box.left;
        p.bottom = box.bottom;
        p.right = box.right;
        p.cut = content_width > p.right - p.left - 1;
        return p;
    }
    const int inner_w = std::clamp(content_width, 1, max_inner);
    const long rows = std::clamp<long>(data_rows, 1, max_data_rows(c, fixed_rows));
    const int outer_h = static_cast<int>(rows) + fixed_rows + 2;
    const int outer_w = inner_w + 2;
    // A single side of 0 or more overrides the computed one. Example: on 25 rows, 10 data rows and
    // 3 fixed ones need a height of 15, so the top is 3 + (25 - 3 - 15) / 2 = 6 and the bottom is
    // 20.
    p.top = box.top >= 0 ? box.top : 3 + std::max(0, (srows - 3 - outer_h) / 2);
    p.left = box.left >= 0 ? box.left : std::max(0, (scols - outer_w) / 2);
    p.bottom = box.bottom >= 0 ? box.bottom : std::min(p.top + outer_h - 1, srows - 1);
    p.right = box.right >= 0 ? box.right : std::min(p.left + outer_w - 1, scols - 1);
    return p;
}

MoreMarks::MoreMarks(rt::Console& c, int top_row, int bottom_row, int col, std::string up, std::string down)
    : c_(c), top_(top_row), bottom_(bottom_row), col_(col), up_(std::move(up)), down_(std::move(down)) {
    // The cells are saved so that show() can put the frame back, character and attribute. The
    // frame must therefore already be on the screen when this object is built.
    top_cell_ = c.screen_cell(top_, col_);
    bottom_cell_ = c.screen_cell(bottom_, col_);
}

void MoreMarks::show(bool above, bool below) {
    const rt::Attr mark = color_slot(color_var("C_I"));
    if (above)
        c_.write_screen(top_, col_, up_, mark);
    else
        c_.write_screen(top_, col_, std::string(1, static_cast<char>(top_cell_.ch)), top_cell_.attr);
    // With a single data row both marks share one cell. The upper mark wins; without this return
    // the lower branch would overwrite it.
    if (bottom_ == top_ && above) return;
    if (below)
        c_.write_screen(bottom_, col_, down_, mark);
    else
        c_.write_screen(bottom_, col_, std::string(1, static_cast<char>(bottom_cell_.ch)), bottom_cell_.attr);
}

}  // namespace browse_detail

using namespace browse_detail;

// ------------------------------------------------------------------------------------------------ windows

void BROWSEPROLOG(rt::Console& c, int top, int left, int bottom, int right) {
    const int rows = c.screen_rows(), cols = c.screen_cols();
    // Bottom and right are limited first, because top and left are clamped against them to leave
    // room for the frame and a line inside. On 25 rows, top 24 and bottom 30 become 22 and 24.
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, cols - 1);
    top = std::clamp(top, 0, std::max(bottom - 2, 0));
    left = std::clamp(left, 0, std::max(right - 2, 0));
    rt::WindowOptions o;
    o.frame = true;
    o.color = color_var("C_K");
    o.tag = kDialogTag;
    // Colour and depth are noted before the window opens, as they describe the state to return to.
    // Each call needs a matching BROWSEEPILOG, and nested browsers unwind in reverse order.
    module().windows.push_back({c.color(), c.window_depth()});
    c.open_window(top, left, bottom, right, o);
    c.clear();
}

void BROWSEEPILOG(rt::Console& c) {
    auto& st = module().windows;
    // Without an open prologue there is nothing to undo.
    if (st.empty()) return;
    BrowseModule::Window w = st.back();
    st.pop_back();
    // The last key is kept across the clean-up so that the caller can still see which key ended
    // the browser. Closing down to the saved depth also removes windows left open above the
    // browser's own.
    const int last = c.last_key();
    while (c.window_depth() > w.depth) c.close_window();
    c.set_color(w.color);
    c.set_last_key(last);
}

// Counts prologues still waiting for their epilogue, not the console's windows, of which there may
// be more.
int browse_window_depth() { return static_cast<int>(module().windows.size()); }

// ------------------------------------------------------------------------------------------------ helpers by name

bool MYBLOCKTOP(const Value& prefix) {
    auto& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used()) return false;
    ScopeSource s(wa, scope_prefix(prefix));
    s.go_top();
    // With nothing in scope, the work area is moved past its last record, so the caller does not
    // go on with a record that lies outside the scope.
    if (!s.in_scope()) {
        wa.go_bottom();
        wa.skip(1);
        return false;
    }
    return true;
}

bool MYBLOCKBOTTOM(const Value& prefix) {
    auto& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used()) return false;
    ScopeSource s(wa, scope_prefix(prefix));
    s.go_bottom();
    // An empty scope ends in the same place as in MYBLOCKTOP, past the last record.
    if (!s.in_scope()) {
        wa.go_bottom();
        wa.skip(1);
        return false;
    }
    return true;
}

// Moves over records that meet the condition and returns how many were counted, negative when
// going back. Rejected records are stepped over without counting: with n = 3 and only two matches
// ahead, it returns 2 and stands on the second.
long CONDSKIP(long n, const std::function<bool()>& condition) {
    auto& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used() || n == 0) return 0;
    const int dir = n > 0 ? 1 : -1;
    long moved = 0;
    // Starts as the present record, which is itself not tested, so a search without a match
    // returns to where it began.
    std::uint32_t last_good = wa.recno();
    while (moved != n) {
        wa.skip(dir);
        // Running off either end goes back to the last counted record, so that the position agrees
        // with the returned count.
        if (wa.eof() || (dir < 0 && wa.bof())) {
            wa.go_to(last_good);
            break;
        }
        if (!condition || condition()) {
            last_good = wa.recno();
            moved += dir;
        }
    }
    return moved;
}

void SETCHECK(const std::vector<std::uint32_t>& records) {
    auto& m = module().marks;
    m.clear();
    // Zeros, repeats and records beyond kMaxChosen are dropped silently, and the first appearance
    // sets the order: 5, 3, 5, 0 becomes 5, 3.
    for (auto r : records)
        if (r != 0 && std::find(m.begin(), m.end(), r) == m.end() && m.size() < kMaxChosen) m.push_back(r);
}

// Drops marks, search texts, the last folder and the window stack together. No console window is
// closed here.
void reset_browsers() { module() = BrowseModule{}; }

// ------------------------------------------------------------------------------------------------ xBase shapes

namespace {

// A missing element reads like a NIL one. The result is a reference into the array or to the
// static NIL, so it must not outlive the array.
const Value& item(const Value& a, std::size_t i) {
    static const Value nil;
    if (!a.is_array() || a.array_items().size() <= i) return nil;
    return a.array_items()[i];
}

}  // namespace

// Entries that are not arrays are skipped, so the result can be shorter than the argument.
std::vector<BrowserColumn> browser_columns(const Value& columns, bool array_browser) {
    std::vector<BrowserColumn> out;
    if (!columns.is_array()) return out;
    for (const Value& c : columns.array_items()) {
        if (!c.is_array()) continue;
        BrowserColumn k;
        k.heading = text_of(item(c, 0));
        const Value& second = item(c, 1);
        k.picture = text_of(item(c, 2));
        k.frozen = item(c, 3).is_logical() && item(c, 3).logical();
        if (item(c, 5).is_number()) k.width = static_cast<int>(item(c, 5).number());
        if (array_browser) {
            // This flag decides how the second element is read: {"Name", 2} shows subscript 2,
            // whereas with true in fifth place the second element is a block or an expression
            // text. A subscript that is not a number becomes 0.
            k.is_expr = item(c, 4).is_logical() && item(c, 4).logical();
            if (k.is_expr) {
                if (second.is_block())
                    k.block = [b = second] { return rt::eval_block(b); };
                else
                    k.expr = text_of(second);
            } else {
                k.subscript = second.is_number() ? static_cast<int>(second.number()) : 0;
            }
        } else if (second.is_block()) {
            k.block = [b = second] { return rt::eval_block(b); };
        } else {
            k.expr = text_of(second);
        }
        out.push_back(std::move(k));
    }
    return out;
}

// A plain text is the title alone; an array holds title, header and footer. Anything else leaves
// the window without texts.
BrowserTitles browser_titles(const Value& titles) {
    BrowserTitles t;
    if (titles.is_text()) {
        t.title = titles.text();
    } else if (titles.is_array()) {
        t.title = text_of(item(titles, 0));
        t.header = split_lines(text_of(item(titles, 1)));
        t.footer = split_lines(text_of(item(titles, 2)));
    }
    return t;
}

BrowserSearch browser_search(const Value& search) {
    BrowserSearch s;
    if (!search.is_array()) return s;
    s.prefix = text_of(item(search, 0));
    // One element serves two purposes: a logical chooses whether to start at the bottom, and
    // another value is the key to start from. NIL and an empty text count as not given.
    const Value& start = item(search, 1);
    if (start.is_logical())
        s.start_bottom = start.logical();
    else if (!start.is_nil() && !(start.is_text() && start.text().empty()))
        s.start_key = start;
    if (item(search, 2).is_number()) s.column = static_cast<int>(item(search, 2).number());
    s.scope = item(search, 3);
    return s;
}

// -1 marks a side as not given, which keeps 0 usable as a real coordinate; place_browser tests
// each side for >= 0.
BrowserBox browser_box(std::span<const Value> args) {
    BrowserBox b;
    auto at = [&](std::size_t i) {
        return i < args.size() && args[i].is_number() ? static_cast<int>(args[i].number()) : -1;
    };
    b.top = at(0);
    b.left = at(1);
    b.bottom = at(2);
    b.right = at(3);
    return b;
}

namespace {

// Nothing refers to this object by name; it is there to hand reset_browsers to the state reset
// during static initialisation.
const rt::StateReset browsers_reset("screen: browsers", reset_browsers);

}  // namespace

}  // namespace hr
