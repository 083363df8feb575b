/*
 * Runs a text-mode dialog for choosing files or a folder, and wraps it in calls for saving,
 * opening and browsing. A wrapper fills FileDialogArgs and calls file_dialog, whose loop draws,
 * takes one event and passes it to the focused part, until accepting gives paths or the user
 * leaves with an empty list. Folders are kept normalised with a trailing backslash, and an empty
 * string means the current folder, so names can simply be appended. The entries and the list view
 * share one index order and are rebuilt together. The layout must be worked out before anything is
 * drawn or read.
 */
#include "screen/dialogs/file_dialog.hpp"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/alert_hook.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/mask.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/dialog_internal.hpp"
#include "screen/forms/list_view.hpp"

namespace hr {

using rt::operator""_cp;
namespace key = rt::key;

namespace {

// ---------------------------------------------------------------- names

bool absolute(std::string_view p) { return rt::fs::drive_letter(p).has_value(); }

// A path with "." and ".." worked out, "\" as separator; a drive path keeps "X:\" at its head. A relative path
// cannot climb above the current folder (the path layer refuses it too).
std::string normalize(std::string_view path) {
    std::string head;
    std::string_view rest = path;
    if (auto d = rt::fs::drive_letter(path)) {
        head = std::string(1, *d) + ":\\";
        // Drops just the letter and colon. A separator after them makes an empty part, which is
        // skipped, so "C:docs" and "C:\docs" both give "C:\docs".
        rest.remove_prefix(2);
    }
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        // Empty parts come from doubled, leading or trailing separators.
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // With nothing left to remove, ".." is ignored: "a\..\..\b" gives "b".
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char ch : rest) {
        if (rt::fs::is_separator(ch)) {
            flush();
        } else {
            part += ch;
        }
    }
    // The last part has no separator behind it, so it is still waiting here.
    flush();
    std::string out = head;
    // The head already ends in a backslash, so the first part is joined without one.
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    return out;
}

// A folder as the dialog keeps it: normalised, ending in "\" unless it is the current folder itself ("").
std::string as_folder(std::string_view path) {
    std::string f = normalize(path);
    // A drive root such as "C:\" already has its backslash and must not get a second.
    if (!f.empty() && f.back() != '\\') f += '\\';
    return f;
}

// A typed name taken from the shown folder: a drive path as it is, "\..." on the shown folder's drive.
std::string combine(const std::string& folder, std::string_view typed) {
    if (absolute(typed)) return normalize(typed);
    if (!typed.empty() && rt::fs::is_separator(typed.front())) {
        // The shown folder has a drive letter when it is absolute; otherwise the current drive is
        // used. With "D:\docs\" shown, "\x\y" becomes "D:\x\y".
        char d = absolute(folder) ? folder[0] : rt::fs::current_drive();
        return normalize(std::string(1, d) + ":" + std::string(typed));
    }
    // Plain joining works because a folder is either empty or ends in a backslash.
    return normalize(folder + std::string(typed));
}

// The starting folder: the one given, else the current one; outside the drives relative to the current folder.
std::string start_folder(std::string_view given) {
    // If the current folder cannot be read, the base stays empty, which still stands for the
    // current folder.
    std::string base = rt::fs::current_dir().value_or(std::string());
    if (!base.empty()) base = as_folder(base);
    std::string f = given.empty() ? base : as_folder(combine(base, given));
    // A start folder that does not exist gives way to the current one, so the dialog does not open
    // on a folder it cannot list.
    if (!f.empty() && !rt::fs::dir_exists(f)) f = base;
    return f;
}

std::string parent_folder(const std::string& folder) {
    // The current folder in its empty form and a drive root, three characters long, have no parent
    // here and come back unchanged.
    if (folder.empty() || (absolute(folder) && folder.size() <= 3)) return folder;
    // Normalising works out the "..": "C:\a\b\" becomes "C:\a\", and the relative "a\" becomes the
    // empty current folder.
    return as_folder(folder + "..");
}

std::vector<std::string> masks_of(std::string_view pattern) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : pattern) {
        if (ch == ';') {
            // Blanks around a mask are dropped and empty masks skipped, so "*.txt; ;*.doc" gives
            // two masks.
            if (!rt::fmt::trim_blanks(cur).empty()) out.push_back(rt::fmt::trim_blanks(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!rt::fmt::trim_blanks(cur).empty()) out.push_back(rt::fmt::trim_blanks(cur));
    // The result has at least one mask, so an empty pattern lists files instead of hiding them.
    if (out.empty()) out.emplace_back("*.*");
    return out;
}

// ---------------------------------------------------------------- the list

enum class Kind { drive, up, dir, file };

// Holds the bare name, from which paths are built. The marker, brackets and trailing backslash
// seen in the list belong to the labels alone.
struct Entry {
    Kind kind;
    std::string name;  // drive: "C:"
};

// Collects the rows in display order: drives, the parent, folders, then files that fit a mask.
std::vector<Entry> read_entries(const std::string& folder, const std::vector<std::string>& masks, bool files) {
    std::vector<Entry> out;
    for (char d = 'A'; d <= 'Z'; ++d) {
        std::error_code ec;
        // The form with an error code does not throw, so a drive that cannot be examined is simply
        // left out.
        if (std::filesystem::is_directory(rt::fs::drive_folder(d), ec)) out.push_back({Kind::drive, {d, ':'}});
    }
    // Offered under the same condition that lets parent_folder move: not for the empty current
    // folder and not for a drive root.
    if (!folder.empty() && !(absolute(folder) && folder.size() <= 3)) out.push_back({Kind::up, ".."});
    std::error_code ec;
    // Everything is listed and the masks are applied to files afterwards; a mask given here would
    // hide folders too.
    auto listed = rt::fs::list_dir(folder + "*", {.files = files, .dirs = true}, ec);
    // After a failed listing the drives and the parent row remain, so the user can still leave the
    // folder.
    if (ec) listed.clear();
    for (const auto& e : listed)
        if (e.is_dir) out.push_back({Kind::dir, e.name});
    for (const auto& e : listed) {
        if (e.is_dir) continue;
        // One matching mask is enough, and a file that fits several is still added once.
        if (std::any_of(masks.begin(), masks.end(),
                        [&](const std::string& m) { return rt::fs::mask_match(m, e.name); }))
            out.push_back({Kind::file, e.name});
    }
    return out;
}

// ---------------------------------------------------------------- the dialog

enum class Focus { name, list, filter, ok, cancel };

// State of one dialog from construction to the end of run(). The argument structure is held by
// reference and must outlive the object. The list and the edit field do not exist until layout()
// and reload() have run, so methods that use them must not be called earlier.
class FileDialog {
public:
    FileDialog(rt::Console& c, const FileDialogArgs& a) : c_(c), a_(a) {
        // At least one filter is needed, both for the clamp below and for every later access by
        // index.
        filters_ = a.filters.empty() ? std::vector<FileFilter>{{"Wszystkie pliki", "*.*"}} : a.filters;
        // Turns the caller's index, counted from 1, into one counted from 0 and keeps it in range:
        // with three filters, 0 gives the first and 9 gives the last.
        filter_ = std::clamp(a.filter_index, 1, static_cast<int>(filters_.size())) - 1;
        masks_ = masks_of(filters_[static_cast<std::size_t>(filter_)].pattern);
        std::string proposed = rt::fmt::trim_blanks(a.name);
        std::string start = a.folder;
        // A proposed name with a folder starts there.
        if (picker()) {
            proposed.clear();
        } else if (auto parts = rt::fs::split_path(proposed); !parts.folder.empty()) {
            // The folder inside the name is taken from the given start folder, and the bare name
            // alone stays in the field. With an existing "C:\w", the name "docs\a.txt" starts in
            // "C:\w\docs" and proposes "a.txt".
            start = combine(start_folder(a.folder), parts.folder);
            proposed = parts.name;
        }
        folder_ = start_folder(start);
        // Padded because an edit field cannot grow beyond the length of its variable; typed()
        // trims the blanks off again.
        name_var_ = rt::Value(rt::fmt::padr(proposed, kNameMax));
        // File dialogs have the name field in all cases, a folder dialog just when the edit box is
        // asked for. Without it the focus starts in the list.
        has_name_ = !picker() || a.edit_box;
        focus_ = has_name_ ? Focus::name : Focus::list;
    }

    std::vector<std::string> run();

private:
    static constexpr int kNameMax = 260;
    bool picker() const { return a_.kind == FileDialogKind::folder; }
    bool has_filter() const { return !picker(); }

    void layout();
    void reload(std::string_view select_name = {});
    void draw();
    void draw_status();
    // While the field is being edited its newest text is in the edit buffer. After the focus
    // leaves, move_focus has assigned it, so the variable is up to date.
    std::string typed() const {
        return rt::fmt::trim_blanks(focus_ == Focus::name ? get_->buffer() : name_var_.text());
    }
    void set_typed(const std::string& s) {
        name_var_ = rt::Value(rt::fmt::padr(s, kNameMax));
        // A field being edited must reload its buffer, or it would go on showing the old text and
        // typed() would return it.
        if (get_->has_focus()) get_->reset();
    }
    void move_focus(Focus f);
    void next_focus(int step);
    void enter_folder(const std::string& f, std::string_view select_name = {}) {
        folder_ = f;
        // Marks and the moved flag belong to the folder being left. They go before reload, which
        // uses the marks to build the labels.
        marked_.clear();
        picked_ = false;
        reload(select_name);
    }
    void choose_filter();
    void list_moved();
    // Accepting (Enter in the name field or the list, the OK button): the result, or nullopt to stay.
    std::optional<std::vector<std::string>> accept(bool from_list);
    std::optional<std::vector<std::string>> accept_folder(bool from_list);
    const Entry* current() const {
        // For an empty folder the view still holds one blank row, so emptiness is tested on the
        // entries and not on the view.
        if (entries_.empty()) return nullptr;
        return &entries_[static_cast<std::size_t>(lv_->cur())];
    }
    std::string folder_shown() const { return folder_.empty() ? std::string(".\\") : folder_; }
    std::string result_folder(const std::string& f) const {
        std::string r = f;
        if (r.empty()) return ".";
        // The trailing backslash goes, except at a drive root: "C:\a\" gives "C:\a", "a\" gives
        // "a", and "C:\" stays. The empty folder was already answered as ".".
        if (r.size() > 3 || !absolute(r)) r.pop_back();
        return r;
    }

    rt::Console& c_;
    const FileDialogArgs& a_;
    std::vector<FileFilter> filters_;
    int filter_ = 0;
    std::vector<std::string> masks_;
    std::string folder_;
    // The variable behind the edit field, which reads and writes it through its block.
    rt::Value name_var_;
    bool has_name_ = true;
    bool picked_ = false;  // the list's cursor moved since the folder was shown
    // The list row at the last draw; a difference at the next draw is how a cursor move is
    // noticed.
    int last_cur_ = 0;
    Focus focus_ = Focus::name;
    std::vector<Entry> entries_;
    // Kept by name and not by index, since a reload may give the same file another row.
    std::set<std::string> marked_;
    std::unique_ptr<ListView> lv_;
    std::shared_ptr<rt::Get> get_;
    int h_ = 0, w_ = 0, list_rows_ = 0, name_row_ = 0, filter_row_ = 0, button_row_ = 0, field_col_ = 0;
    int ok_col_ = 0, cancel_col_ = 0;
    std::string ok_text_, cancel_text_ = "Anuluj";
};

void FileDialog::layout() {
    w_ = std::min(c_.screen_cols() - 2, 72);
    h_ = std::min(c_.screen_rows() - 2, 20);
    // Rows are counted up from the bottom. On an 80 by 25 screen the inside is 72 by 20: path on
    // row 0, list on 1 to 15, name on 16, filter on 17, buttons on 18 and status on 19.
    button_row_ = h_ - 2;
    filter_row_ = has_filter() ? button_row_ - 1 : button_row_;
    name_row_ = has_name_ ? filter_row_ - (has_filter() ? 1 : 0) : filter_row_;
    // Without a filter the filter row coincides with the buttons, so the name field has to move up
    // one: with 20 rows it is on 17 and the list takes 1 to 16.
    if (!has_filter() && has_name_) name_row_ = button_row_ - 1;
    const int below = (has_name_ ? 1 : 0) + (has_filter() ? 1 : 0) + 2;  // fields, buttons, status line
    list_rows_ = std::max(h_ - 1 - below, 3);
    const std::string label = picker() ? "Nazwa folderu: "_cp : "Nazwa pliku: "_cp;
    // The filter field starts in this column as well, and its label is one character shorter than
    // the file name label.
    field_col_ = 1 + static_cast<int>(label.size());
    ok_text_ = a_.kind == FileDialogKind::save ? "Zapisz" : a_.kind == FileDialogKind::open ? "Otwórz"_cp : "Wybierz";
    // A button is its text plus four characters for brackets and blanks. With a width of 72,
    // "Anuluj" starts at column 60 and "Zapisz" at 48, leaving two blanks between them.
    cancel_col_ = w_ - 2 - static_cast<int>(cancel_text_.size()) - 4;
    ok_col_ = cancel_col_ - 2 - static_cast<int>(ok_text_.size()) - 4;
    // "K": the first character typed replaces the proposed name; a cursor key first keeps it for editing.
    get_ = rt::Get::make(name_row_, field_col_, rt::GetSetBlock::of(name_var_), "NAZWA",
                         "@KS" + std::to_string(std::max(w_ - field_col_ - 1, 5)));
}

// Rereads the folder, builds one label for each entry in the same order and replaces the view.
// Pointers into the old entries are invalid afterwards.
void FileDialog::reload(std::string_view select_name) {
    entries_ = read_entries(folder_, masks_, !picker());
    std::vector<std::string> labels;
    int at = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        std::string label;
        // Each label begins with two columns for the mark or blanks, so names line up and the
        // letter search can skip a fixed lead.
        switch (e.kind) {
            case Kind::drive: label = "  [" + e.name + "]"; break;
            case Kind::up: label = "  .."; break;
            case Kind::dir: label = "  " + e.name + "\\"; break;
            case Kind::file: label = (marked_.count(e.name) ? "■ "_cp : "  ") + e.name; break;
        }
        labels.push_back(rt::fmt::left(label, w_ - 3));
        // The wanted name is compared without regard to case and drives are passed over. If it is
        // not in the list, the cursor starts on the first row.
        if (!select_name.empty() && e.kind != Kind::drive && rt::upper(e.name) == rt::upper(select_name))
            at = static_cast<int>(i);
        else if (select_name.empty() && at == 0 && e.kind != Kind::drive)
            at = static_cast<int>(i);
    }
    // Gives the view one blank row to stand on in an empty folder; entries_ stays empty, which
    // current() checks.
    if (labels.empty()) labels.emplace_back();
    lv_ = std::make_unique<ListView>(std::move(labels), 1, 1, list_rows_, w_ - 3);
    lv_->start_at(at, list_rows_ / 2);
    // Remembered at once, so the starting position of a new list is not taken for a move by the
    // user.
    last_cur_ = lv_->cur();
}

void FileDialog::draw() {
    rt::Attr n = c_.color_attr(rt::ClrStandard);
    std::string shown = folder_shown();
    const int room = w_ - 2;
    // The end of a long path says more than its start: with 70 columns, "..." is followed by the
    // last 67 characters.
    if (static_cast<int>(shown.size()) > room)
        shown = "..." + shown.substr(shown.size() - static_cast<std::size_t>(room - 3));
    c_.write_at(0, 1, rt::fmt::padr(shown, room), n);
    // The list's highlight shows only while it has the focus.
    if (focus_ == Focus::list) {
        lv_->current.reset();
    } else {
        lv_->current = n;
    }
    lv_->draw(c_);
    // The list's cursor settles when drawn: a move is seen here.
    if (lv_->cur() != last_cur_) {
        last_cur_ = lv_->cur();
        // Comes before the name field is drawn, so a file name copied from the list shows in the
        // same pass.
        list_moved();
    }
    if (has_name_) {
        c_.write_at(name_row_, 1, picker() ? "Nazwa folderu: "_cp : "Nazwa pliku: "_cp, n);
        get_->display(c_);
    }
    if (has_filter()) {
        const std::string text = filters_[static_cast<std::size_t>(filter_)].description;
        // Leaves room for the blank and the arrow. With a width of 72 and the field at column 14
        // this is 55, so the arrow ends at column 70, the right edge of its mouse area.
        const int fw = w_ - field_col_ - 3;
        c_.write_at(filter_row_, 1, "Pliki typu: "_cp, n);
        c_.write_at(filter_row_, field_col_, rt::fmt::padr(rt::fmt::left(text, fw), fw) + " ↓"_cp,
                    focus_ == Focus::filter ? c_.color_attr(rt::ClrEnhanced) : n);
    }
    c_.write_at(button_row_, ok_col_, "[ " + ok_text_ + " ]", focus_ == Focus::ok ? c_.color_attr(rt::ClrEnhanced) : n);
    c_.write_at(button_row_, cancel_col_, "[ " + cancel_text_ + " ]",
                focus_ == Focus::cancel ? c_.color_attr(rt::ClrEnhanced) : n);
    draw_status();
    // Done last, after all the writing, so the cursor ends in the field. With the focus elsewhere
    // it is hidden.
    if (focus_ == Focus::name) {
        c_.set_cursor_shape(rt::CursorShape::Normal);
        get_->place_cursor(c_);
    } else {
        c_.set_cursor_shape(rt::CursorShape::None);
    }
}

void FileDialog::draw_status() {
    std::string status;
    if (a_.status_path) {
        const Entry* e = current();
        status = folder_shown();
        // The highlighted folder counts once the user has moved in the list; until then the line
        // shows the open folder, matching what accept_folder would return.
        if (picked_ && e && e->kind == Kind::dir) status = folder_ + e->name;
        if (picked_ && e && e->kind == Kind::drive) status = e->name + "\\";
    }
    // Written even when there is no status, padded to full width, so an earlier longer text leaves
    // nothing behind.
    c_.write_at(h_ - 1, 1, rt::fmt::padr(rt::fmt::left(status, w_ - 2), w_ - 2), c_.color_attr(rt::ClrStandard));
}

void FileDialog::move_focus(Focus f) {
    if (focus_ == Focus::name) {
        // The text must reach the variable before the field loses the focus, because typed() reads
        // the variable from then on.
        get_->assign();
        get_->kill_focus();
    }
    focus_ = f;
    if (focus_ == Focus::name) get_->set_focus();
}

void FileDialog::next_focus(int step) {
    static constexpr Focus order[] = {Focus::name, Focus::list, Focus::filter, Focus::ok, Focus::cancel};
    int i = 0;
    while (order[i] != focus_) ++i;
    for (;;) {
        // Adding 5 keeps the remainder from going negative: one step back from index 0 gives 4.
        // The loop ends because the list and both buttons are never skipped.
        i = (i + step + 5) % 5;
        if (order[i] == Focus::name && !has_name_) continue;
        if (order[i] == Focus::filter && !has_filter()) continue;
        break;
    }
    move_focus(order[i]);
}

void FileDialog::choose_filter() {
    std::vector<std::string> items;
    for (const auto& f : filters_) items.push_back(f.description);
    int chosen = alert_list(c_, "Pliki typu: "_cp, items, filter_ + 1);
    // The list counts from 1; zero or less means nothing was chosen, and the present filter and
    // masks stay.
    if (chosen <= 0) return;
    filter_ = chosen - 1;
    masks_ = masks_of(filters_[static_cast<std::size_t>(filter_)].pattern);
    reload();
}

void FileDialog::list_moved() {
    picked_ = true;
    const Entry* e = current();
    // The name field follows the cursor over files alone, so passing a folder keeps the typed
    // name. While files are marked the field is left empty, since the marks decide the result.
    if (!picker() && e && e->kind == Kind::file && marked_.empty()) set_typed(e->name);
}

// From the list this opens the highlighted row and keeps the dialog going. From the button or the
// name field it settles the result: typed text first, then a highlighted folder, then the folder
// shown.
std::optional<std::vector<std::string>> FileDialog::accept_folder(bool from_list) {
    const Entry* e = current();
    if (from_list && e) {
        if (e->kind == Kind::drive) {
            enter_folder(e->name + "\\");
        } else if (e->kind == Kind::up) {
            std::string left = folder_;
            // The folder just left is passed as the name to select, so going up from "C:\a\b\"
            // puts the cursor on "b".
            enter_folder(parent_folder(folder_), rt::fs::file_part(rt::fs::without_backslash(left)));
        } else {
            enter_folder(as_folder(folder_ + e->name));
        }
        return std::nullopt;
    }
    std::string text = has_name_ ? typed() : std::string();
    if (!text.empty()) {
        std::string p = combine(folder_, text);
        // The path is empty when the text leads back to the current folder, for example ".." typed
        // in "a\"; "." is tested in its place.
        if (!rt::fs::dir_exists(p.empty() ? std::string(".") : p)) {
            alert(c_, "Brak katalogu: "_cp + p);
            return std::nullopt;
        }
        return std::vector<std::string>{result_folder(as_folder(p))};
    }
    // The folder highlighted in the list, else the one shown.
    if (picked_ && e && e->kind == Kind::dir)
        return std::vector<std::string>{result_folder(as_folder(folder_ + e->name))};
    return std::vector<std::string>{result_folder(folder_)};
}

// Tries the possible meanings in turn: a folder row, marked files, a mask, a folder name and at
// last a file name. Those before the file name either return files or change the list and keep the
// dialog open.
std::optional<std::vector<std::string>> FileDialog::accept(bool from_list) {
    if (picker()) return accept_folder(from_list);
    const Entry* e = current();
    // Enter on a drive, folder or parent row opens it even when files are marked; changing the
    // folder then drops the marks.
    if (from_list && e && e->kind != Kind::file) return accept_folder(true);
    if (!marked_.empty()) {
        // Walking the entries returns the files in the order shown, not in the order of the set.
        std::vector<std::string> out;
        for (const Entry& x : entries_)
            if (x.kind == Kind::file && marked_.count(x.name)) out.push_back(folder_ + x.name);
        return out;
    }
    std::string text = typed();
    // Enter on a file row takes that file, whatever text is in the name field.
    if (from_list && e && e->kind == Kind::file) text = e->name;
    if (text.empty()) return std::nullopt;
    if (rt::fs::has_wildcards(text)) {
        // A typed mask lists the folder through it.
        masks_ = masks_of(text);
        // The mask must leave the field, or the next accept would read it as a mask again.
        set_typed({});
        reload();
        return std::nullopt;
    }
    std::string p = combine(folder_, text);
    // Typing a folder name opens that folder instead of returning it as a file.
    if (rt::fs::dir_exists(p.empty() ? std::string(".") : p)) {
        set_typed({});
        enter_folder(as_folder(p));
        return std::nullopt;
    }
    const std::string holder = rt::fs::folder_part(p);
    // An empty holder means the current folder, which needs no check.
    if (!holder.empty() && !rt::fs::dir_exists(holder)) {
        alert(c_, "Brak katalogu: "_cp + holder);
        return std::nullopt;
    }
    // The default extension is added to a name without one, unless a file of exactly that name
    // exists: "raport" with "txt" becomes "raport.txt", but an existing "raport" is taken as it
    // is.
    if (rt::fs::extension_of(rt::fs::file_part(p)).empty() && !a_.extension.empty() && !rt::fs::file_exists(p))
        p += "." + a_.extension;
    // Asked after the extension is added, so the question is about the final name. Any answer but
    // the first, "Tak", returns to the dialog.
    if (a_.kind == FileDialogKind::save && a_.overwrite_prompt && rt::fs::file_exists(p)) {
        if (alert(c_, "Zbiór "_cp + p + " już istnieje.;Zastąpić?"_cp, {"Tak", "Nie"}, 2) != 1) return std::nullopt;
    }
    return std::vector<std::string>{p};
}

std::vector<std::string> FileDialog::run() {
    // Declared before the closing guard and therefore destroyed after it: the window closes first,
    // then the bottom line, colour and cursor come back.
    DialogScope scope(c_);
    // Has to come first, since it sets the size of the window opened next and creates the edit
    // field.
    layout();
    DLGALERTPROLOG(c_, -1, -1, h_, w_, std::nullopt, true,
                   a_.title.empty() ? std::optional<std::string>() : std::optional<std::string>(a_.title));
    // Closes the window on each way out of the loop, exceptions included.
    struct Close {
        rt::Console& c;
        ~Close() { DLGALERTEPILOG(c); }
    } close{c_};
    // A proposed name that is a file of the list stands there.
    reload(typed());
    if (focus_ == Focus::name) get_->set_focus();

    rt::ModalLoop loop(c_);
    loop.context = {"FILEDIALOG", 0, {}};
    const int list_view = loop.add_view(lv_->rect());
    const int name_view = loop.add_view({name_row_, field_col_, name_row_, w_ - 2});
    const int filter_view = loop.add_view({filter_row_, field_col_, filter_row_, w_ - 2});
    const int ok_view =
        loop.add_view({button_row_, ok_col_, button_row_, ok_col_ + 3 + static_cast<int>(ok_text_.size())});
    const int cancel_view =
        loop.add_view({button_row_, cancel_col_, button_row_, cancel_col_ + 3 + static_cast<int>(cancel_text_.size())});
    loop.on_resize = [&] { draw(); };
    for (;;) {
        // The list may have been replaced during the last turn, so its mouse area is taken anew
        // from the current view.
        loop.move_view(list_view, lv_->rect());
        draw();
        rt::ModalEvent e = loop.next();
        // Leaves from any focus; the empty result is how callers recognise a cancel.
        if (e.key == key::Esc) return {};
        std::optional<std::vector<std::string>> done;
        if (e.is_mouse()) {
            const bool click = e.key == key::LeftDown || e.key == key::LeftDouble;
            // The wheel moves the list wherever the pointer is, but a click alone takes the focus
            // there.
            if (e.view == list_view || e.key == key::WheelForward || e.key == key::WheelBackward) {
                if (click && focus_ != Focus::list) move_focus(Focus::list);
                if (lv_->apply(e, e.view == list_view) == ListView::Act::Choose) done = accept(true);
            } else if (click && e.view == name_view && has_name_) {
                // The field takes the focus first, so that the position is set in an active edit
                // field.
                move_focus(Focus::name);
                get_->set_pos(e.col);
            } else if (click && e.view == filter_view && has_filter()) {
                move_focus(Focus::filter);
                choose_filter();
            } else if (click && e.view == ok_view) {
                done = accept(false);
            } else if (click && e.view == cancel_view) {
                return {};
            }
        } else if (e.key == key::Tab) {
            next_focus(1);
        } else if (e.key == key::ShiftTab) {
            next_focus(-1);
        } else {
            switch (focus_) {
                case Focus::name:
                    if (e.key == key::Enter) {
                        get_->assign();
                        done = accept(false);
                    } else if (e.key == key::Down || e.key == key::Up || e.key == key::PgDn || e.key == key::PgUp) {
                        // These keys have no use in a one-line field, so they lead into the list.
                        move_focus(Focus::list);
                    } else {
                        rt::get_apply_key(c_, *get_, e.key);
                        // A key may mark the field as finished. That state is cleared because this
                        // loop, not the field, decides when editing ends.
                        get_->exit_state = rt::ExitState::None;
                    }
                    break;
                case Focus::list: {
                    const Entry* cur = current();
                    if ((e.key == key::Space || e.key == key::Ins) && a_.multi && cur && cur->kind == Kind::file) {
                        // Copied because the reload below replaces the entries and leaves cur
                        // pointing at nothing.
                        const std::string name = cur->name;
                        // Works as a toggle: erase returns 0 when the name was not marked, and
                        // then it is added.
                        if (!marked_.erase(name)) marked_.insert(name);
                        const int at = lv_->cur();
                        reload(name);
                        // Moves on one row, so repeated presses mark files one after another. The
                        // reload was needed to redraw the mark in the label.
                        lv_->select(at + 1);
                        set_typed({});
                        break;
                    }
                    switch (lv_->apply(e, false)) {
                        case ListView::Act::Choose: done = accept(true); break;
                        case ListView::Act::Escape: return {};
                        case ListView::Act::None:
                            // The 2 skips the mark columns, so a letter is matched against the
                            // name itself.
                            if (int i = lv_->find_by_letter(e.key, 2); i >= 0) lv_->select(i);
                            break;
                    }
                    break;
                }
                case Focus::filter:
                    if (e.key == key::Enter || e.key == key::Space || e.key == key::Down || e.key == key::AltDown ||
                        e.key == key::F4)
                        choose_filter();
                    break;
                case Focus::ok:
                    if (e.key == key::Enter || e.key == key::Space) done = accept(false);
                    break;
                case Focus::cancel:
                    if (e.key == key::Enter || e.key == key::Space) return {};
                    break;
            }
        }
        if (done) return *done;
    }
}

// Packs the chosen files into one string. A single file is its full path; several become the
// folder and then each bare name after a zero character: "C:\a", "x.txt", "y.txt". This relies on
// all names sharing the first one's folder, which holds because marks come from one listing. No
// names give an empty string.
std::string windows_multi(const std::vector<std::string>& names) {
    if (names.size() == 1) return names.front();
    std::string out;
    if (names.empty()) return out;
    out = rt::fs::without_backslash(rt::fs::folder_part(names.front()));
    for (const auto& n : names) {
        out += '\0';
        out += rt::fs::file_part(n);
    }
    return out;
}

}  // namespace

// The dialog object lives just for this call, so its reference to args cannot outlast them.
std::vector<std::string> file_dialog(rt::Console& c, const FileDialogArgs& args) {
    FileDialog d(c, args);
    return d.run();
}

// Builds an eight-character name from the month as a letter A to L, then day, hour, minute and
// tens of seconds: 5 March, 14:07:38 gives "C0514073". Two calls within the same ten seconds give
// the same name.
std::string auto_save_name(const std::tm& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%02d%02d%02d%d", 'A' + std::clamp(t.tm_mon, 0, 11), t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec / 10);
    return buf;
}

std::string WIN_GETSAVEFILENAME(rt::Console& c, std::string name, std::optional<std::string> title,
                                std::vector<FileFilter> filters, int flags, std::string folder, std::string extension,
                                int index) {
    FileDialogArgs a;
    a.kind = FileDialogKind::save;
    a.title = title.value_or("Wybierz docelowy katalog i nazwę pliku"_cp);
    a.name = std::move(name);
    a.filters = std::move(filters);
    a.filter_index = index;
    a.folder = std::move(folder);
    a.extension = std::move(extension);
    a.overwrite_prompt = (flags & kOfnOverwritePrompt) != 0;
    for (;;) {
        auto chosen = file_dialog(c, a);
        if (chosen.empty()) return {};
        const std::string& p = chosen.front();
        // A new name is returned without trying to create it; the trial opening below is for
        // existing files.
        if (!rt::fs::file_exists(p)) return p;
        // Opened for writing as it is: neither emptied nor created.
        std::error_code ec;
        rt::fs::Fd fd = rt::fs::open_file(p, rt::fs::Access::write, rt::fs::Disposition::open_existing, ec);
        if (!ec) return p;
        alert(c, "Brak dostępu do zbioru: "_cp + p + ";" + dos_error_text(rt::fs::dos_code(ec)));
        // The refused path is proposed again so the user can change it. It already contains its
        // folder, so the start folder is cleared and not applied a second time.
        a.name = p;
        a.folder.clear();
    }
}

// Like WIN_GETOPENFILENAME, but without a proposed name and with the paths as a list, so the
// caller need not take a packed string apart.
std::vector<std::string> open_file_names(rt::Console& c, std::string_view title, std::vector<FileFilter> filters,
                                         int flags, std::string folder, std::string extension, int index) {
    FileDialogArgs a;
    a.kind = FileDialogKind::open;
    a.title = std::string(title);
    a.filters = std::move(filters);
    a.filter_index = index;
    a.folder = std::move(folder);
    a.extension = std::move(extension);
    a.multi = (flags & kOfnAllowMultiSelect) != 0;
    return file_dialog(c, a);
}

std::string WIN_GETOPENFILENAME(rt::Console& c, std::string name, std::optional<std::string> title,
                                std::vector<FileFilter> filters, int flags, std::string folder, std::string extension,
                                int index) {
    FileDialogArgs a;
    a.kind = FileDialogKind::open;
    a.title = title.value_or("Wybierz plik");
    a.name = std::move(name);
    a.filters = std::move(filters);
    a.filter_index = index;
    a.folder = std::move(folder);
    a.extension = std::move(extension);
    // Without this flag Space and Ins do not mark files, and the result is at most one path.
    a.multi = (flags & kOfnAllowMultiSelect) != 0;
    return windows_multi(file_dialog(c, a));
}

bool WIN_OPENSAVEFILE(rt::Console& c, int& handle, std::string& name, std::optional<std::string> title,
                      std::vector<FileFilter> filters, int flags, std::string folder, std::string extension, int index,
                      bool auto_name, std::optional<std::tm> now) {
    std::string proposed = name;
    // The automatic name replaces the caller's proposal. A given time is used in place of the
    // clock, which makes the name repeatable.
    if (auto_name) {
        std::tm t{};
        if (now) {
            t = *now;
        } else {
            std::time_t s = std::time(nullptr);
            localtime_r(&s, &t);
        }
        proposed = auto_save_name(t);
    }
    std::string chosen = WIN_GETSAVEFILENAME(c, proposed, std::move(title), std::move(filters), flags,
                                             std::move(folder), std::move(extension), index);
    // After a cancel, and after a failed open below, handle and name keep the values they came in
    // with.
    if (chosen.empty()) return false;
    std::error_code ec;
    // Empties an existing file, so it must follow the dialog, where the overwrite question and the
    // access test take place.
    rt::fs::Fd fd = rt::fs::open_file(chosen, rt::fs::Access::read_write, rt::fs::Disposition::create_always, ec);
    if (ec) return false;
    // Gives up ownership: the file stays open after the return, and closing the handle is now up
    // to the caller.
    handle = fd.release();
    name = chosen;
    return true;
}

std::string C_BROWSEFORFOLDER(rt::Console& c, std::optional<std::string> title, int flags,
                              std::optional<std::string> start) {
    FileDialogArgs a;
    a.kind = FileDialogKind::folder;
    a.title = title.value_or("Wybierz folder");
    if (start) {
        // With a start folder the flags do not count: the status line shows the path instead.
        a.folder = *start;
        a.status_path = true;
        a.edit_box = false;
    } else {
        a.edit_box = (flags & kBifEditBox) != 0;
    }
    auto chosen = file_dialog(c, a);
    // A cancel gives an empty string, which cannot be confused with choosing the current folder,
    // since that returns ".".
    return chosen.empty() ? std::string() : chosen.front();
}

std::vector<FileFilter> file_filters(const rt::Value& v) {
    std::vector<FileFilter> out;
    if (!v.is_array()) return out;
    for (const auto& item : v.array_items()) {
        if (!item.is_array()) continue;
        const auto& pair = item.array_items();
        // A malformed element is skipped and the others are kept; items beyond the second are
        // ignored. A filter index therefore counts the pairs that remain, not the elements of the
        // array.
        if (pair.size() < 2 || !pair[0].is_text() || !pair[1].is_text()) continue;
        out.push_back({pair[0].text(), pair[1].text()});
    }
    return out;
}

}  // namespace hr
