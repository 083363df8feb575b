/*
 * Shows the lines of a file in a rectangle and lets keys scroll and search them. VIEWFILE draws a
 * frame and gives its inside to view_lines, VIEWTXT gives a fixed rectangle; view_lines opens the
 * file, makes its lines the open viewer's and runs a Viewer until Esc. The Viewer paints the page,
 * waits for a key and moves a ListCursor, which steps the same FileLines that the drawing reads,
 * so a routine that moves the lines has to leave them on the current row. F2 and F3 search through
 * search_lines, which shows the running count.
 */
#include "screen/viewer/viewer.hpp"

#include <algorithm>
#include <functional>
#include <string>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/get/list_cursor.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine.hpp"
#include "screen/screen_helpers.hpp"
#include "screen/viewer/file_lines.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

constexpr int kShift = 10;
constexpr std::size_t kSearchWidth = 20;

// The search settings of one viewer: the text, forwards, case.
struct SearchForm {
    // Starts as blanks over the whole field width; trimmed() takes them off again before a search.
    Value text{std::string(kSearchWidth, ' ')};
    Value forward{true};
    Value case_sensitive{false};

    // "Szukanie": false on Esc.
    bool ask(rt::Console& c) {
        // The three fields are tied to the members, so the answers stay in the form and F3 can
        // search again without asking.
        BGetRef field = ALERTGET(rt::GetSetBlock::of(text), "cSearcher", {}, {}, {}, "Łańcuch "_cp, {}, {}, {}, 0, 0);
        BGetRef fwd = check_box_field(forward, 1, 0, " w przód"_cp, CheckBoxText::After, {}, "lSearchFwd");
        BGetRef cs =
            check_box_field(case_sensitive, 2, 0, " rozróżniaj małe/duże"_cp, CheckBoxText::After, {}, "lCase");
        // Eight blanks are as wide as the label "Łańcuch " of the text field, so the check boxes
        // stand under its input.
        fwd->ext.prompt = std::string(8, ' ');
        cs->ext.prompt = std::string(8, ' ');
        AlertArgs a;
        a.message = "Szukanie";
        a.fields = {field, fwd, cs};
        return MYALERT(c, a) == 1;
    }
    std::string trimmed() const { return std::string(rt::fmt::alltrim(text.is_text() ? text.text() : std::string())); }
};

// The viewer's rectangle (inclusive), asked again after the terminal changed size.
using Placement = std::function<rt::ViewRect()>;

class Viewer {
public:
    Viewer(rt::Console& c, FileLines& lines, Placement placement)
        : c_(c), lines_(lines), source_(lines), placement_(std::move(placement)), cursor_(source_, 1) {
        // The cursor was built with one row; place() asks for the rectangle and gives it the real
        // height.
        place();
    }

    void run() {
        cursor_.go_top();
        rt::ModalLoop loop(c_);
        const int view = loop.add_view(rect());
        // After a size change the page takes the new rectangle and is drawn again, also under a dialog.
        const rt::ScreenLayer layer(c_, [this, &loop, view] {
            // place() has to come first, because rect() and draw() work from the fields it sets.
            place();
            loop.move_view(view, rect());
            draw();
            key_line();
        });
        for (;;) {
            key_line();
            draw();
            const int k = loop.next().key;
            // The file may have changed during the wait, so the bytes held are dropped before the
            // key moves anything.
            lines_.refresh();
            switch (k) {
                case rt::key::Esc: return;
                case rt::key::Left: first_col_ = std::max(1, first_col_ - kShift); break;
                case rt::key::Right:
                    // Shifts only while the current line still has text to show afterwards. With
                    // 25 characters the first column goes 1, 11, 21 and stops there, as 21 is
                    // above 25 - 10. This relies on draw() having put the lines back on the
                    // current one.
                    if (first_col_ <= static_cast<int>(lines_.line().size()) - kShift) first_col_ += kShift;
                    break;
                case rt::key::F2: search(true); break;
                // Without a text from an earlier search, F3 asks first, as F2 does.
                case rt::key::F3: search(form_.trimmed().empty()); break;
                case rt::key::Down:
                case rt::key::WheelBackward: cursor_.move(1); break;
                case rt::key::Up:
                case rt::key::WheelForward: cursor_.move(-1); break;
                case rt::key::PgDn: cursor_.page(1); break;
                case rt::key::PgUp: cursor_.page(-1); break;
                case rt::key::Home: cursor_.go_top(); break;
                case rt::key::End: cursor_.go_bottom(); break;
                default: break;
            }
        }
    }

private:
    rt::ViewRect rect() const { return {top_, left_, top_ + rows_ - 1, left_ + width_ - 1}; }
    // Both edges belong to the rectangle, so top 3 and bottom 22 give 20 rows. A terminal too
    // small for the rectangle still leaves one row and one column.
    void place() {
        const rt::ViewRect r = placement_();
        top_ = r.top;
        left_ = r.left;
        rows_ = std::max(1, r.bottom - r.top + 1);
        width_ = std::max(1, r.right - r.left + 1);
        cursor_.set_rows(rows_);
    }
    void key_line() {
        // A longer message left there (the print run's count, a search prompt) must not show around the keys.
        c_.fill(c_.maxrow(), 0, c_.maxrow(), c_.maxcol(), ' ', c_.color_attr());
        CMT(c_, "Strzałki,PgUp,PgDn,Home,End, F2-szukaj, F3-ponów, Esc-wyjście"_cp);
    }

    // The page around the current line; the lines stand on the current line afterwards.
    void draw() {
        cursor_.settle();
        const rt::Attr normal = c_.color_attr(rt::ClrStandard), current = c_.color_attr(rt::ClrEnhanced);
        // `offset` is the distance of the drawn row from the current line. skip() returns what it
        // really moved: with page row 5 but only 3 lines above, it starts at -3 and the current
        // line is highlighted in row 3.
        long offset = lines_.empty() ? 0 : lines_.skip(-cursor_.page_row());
        for (int r = 0; r < rows_; ++r) {
            bool shown = !lines_.empty();
            if (shown && r > 0) {
                shown = lines_.skip(1) == 1;
                if (shown) ++offset;
            }
            std::string text;
            if (shown && static_cast<std::size_t>(first_col_ - 1) < lines_.line().size())
                text = lines_.line().substr(static_cast<std::size_t>(first_col_ - 1));
            // Padding to the full width wipes what a longer line left in the row before.
            text = rt::fmt::padr(text, width_);
            c_.write_at(top_ + r, left_, text, shown && offset == 0 ? current : normal);
            if (!shown) {
                for (int rest = r + 1; rest < rows_; ++rest)
                    c_.write_at(top_ + rest, left_, std::string(static_cast<std::size_t>(width_), ' '), normal);
                break;
            }
        }
        // Undoes the walk: from page row 5 on a page of 20 full rows `offset` ends at 14, and
        // going back 14 lines reaches the current one.
        lines_.skip(-offset);
    }

    void search(bool ask) {
        if (ask && !form_.ask(c_)) return;
        const std::string text = form_.trimmed();
        const bool forward = form_.forward.is_logical() && form_.forward.logical();
        const bool cs = form_.case_sensitive.is_logical() && form_.case_sensitive.logical();
        long passed = 0;
        const bool found = search_lines(lines_, text, cs, forward, &passed);
        if (!found) {
            alert(c_, "Brak: " + text);
            return;
        }
        // Forwards the page starts at the line found; backwards the highlight goes up to it.
        if (forward) {
            cursor_.place(0, true);
        } else {
            // The match lies one line beyond those passed. From page row 12 with 4 lines passed
            // the highlight goes to row 7; a match above the page's top gives row 0.
            cursor_.place(static_cast<int>(std::max<long>(0, cursor_.page_row() - (passed + 1))));
        }
    }

    rt::Console& c_;
    FileLines& lines_;
    // Has to be declared before cursor_, which is built on it.
    FileLinesSource source_;
    Placement placement_;
    int top_ = 0, left_ = 0, rows_ = 1, width_ = 1;
    rt::ListCursor cursor_;
    int first_col_ = 1;
    SearchForm form_;
};

}  // namespace

// `passed` is written only after a line that did not match, so it keeps the caller's value when
// the first line tried is a hit; the caller sets it to 0 beforehand.
bool search_lines(FileLines& lines, std::string_view text, bool case_sensitive, bool forward, long* passed) {
    const bool screen = rt::has_console();
    const bool found = lines.search(text, case_sensitive, forward, [&](long n) {
        if (passed) *passed = n;
        if (screen) CMT(rt::console(), "Przeszukano: "_cp + std::to_string(n));
    });
    if (screen) {
        rt::Console& c = rt::console();
        c.write_at(c.maxrow(), 0, std::string(static_cast<std::size_t>(c.maxcol() + 1), ' '));
    }
    return found;
}

namespace {

void view_lines(std::string_view file, Placement placement) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(file, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (ec) {
        alert(c, "Brak dostępu do zbioru: "_cp + std::string(file) + ";" + dos_error_text(rt::fs::dos_code(ec)));
        return;
    }
    // release() hands the descriptor over to `lines`, which closes it; `fd` no longer does.
    FileLines lines(fd.release());
    // Declared after `lines`, so the registration ends before the lines themselves go away.
    OpenFileLines open(lines);
    // F2 and F3 are the viewer's own while it runs: a key macro bound to them would otherwise take them first.
    const KeysSetAside own_keys({rt::key::F2, rt::key::F3});
    Viewer(c, lines, std::move(placement)).run();
}

}  // namespace

void VIEWTXT(std::string_view file, int top, int left, int bottom, int right) {
    view_lines(file, [=] { return rt::ViewRect{top, left, bottom, right}; });
}

void VIEWFILE(std::string_view file) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    // Declared before the layer below, so the screen is given back only when that layer is gone.
    const ScreenGivenBack screen;
    const int menu_row_before = MW_LINIA();
    const std::string title = "Przeglądanie zbioru: "_cp + std::string(file);
    // The title rows and the frame follow the terminal's size.
    const auto frame = [&c, &title] {
        RAMA0(title);
        c.dispbox(MW_LINIA(), 0, c.maxrow() - 1, c.maxcol(), rt::frame_single(), color_var("C_S"));
    };
    {
        const rt::ScreenLayer layer(c, frame);
        // Drawn once by hand before the viewer starts; the layer repeats it after a size change.
        frame();
        // One cell inside the box on each side: on 25 rows by 80 columns with MW_LINIA() at 3 the
        // box covers rows 3 to 23 and the text rows 4 to 22, columns 1 to 78.
        view_lines(file, [&c] { return rt::ViewRect{MW_LINIA() + 1, 1, c.maxrow() - 2, c.maxcol() - 1}; });
    }
    MW_LINIA(menu_row_before);
}

}  // namespace hr
