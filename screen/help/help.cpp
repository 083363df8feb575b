/*
 * Looks up help entries by field name and module, shows their short line at the bottom of the
 * screen and their long text in a window. GETHELPITEM returns an array of the line and a record
 * number; DISPHELPLINE draws the first, and DISPHELPTEXT uses the second to read the text, expand
 * it and run a read-only editor on it. CHKFORHELP opens the table when needed and switches help
 * off when it cannot. The on flag and the stored replacement texts are shared state. Look-ups move
 * the table's record, so the functions that start them hold a KeepRecord.
 */
#include "screen/help/help.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/memo/memo_editor.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/screen_helpers.hpp"
#include "screen/session_facts.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

constexpr int kHelpId = 1;
// Both the name's width in the table's key and the number of characters taken after "#" in a text.
constexpr std::size_t kNameWidth = 10;
constexpr int kMaxIncludeDepth = 8;
// Limits what includes and stored texts may add; a text that is longer from the start is not cut.
constexpr std::size_t kMaxHelpText = 64 * 1024;
constexpr int kMaxHelpRows = 18;

struct HelpState {
    bool on = true;
    // A list and not a map, because the order of insertion is the order in which markers are
    // replaced.
    std::vector<std::pair<std::string, std::string>> store;
};

HelpState& state() {
    static HelpState s;
    return s;
}

using rt::dbf::ws;

// In open mode the area is searched for and may be missing, which gives 0; otherwise the fixed
// number is used.
int help_area() { return GETOPENMODE() ? SELDICTSCAN(kHelpId).value_or(0) : kHelpId; }

rt::dbf::WorkArea* help_table() {
    int a = help_area();
    if (a <= 0) return nullptr;
    auto& wa = ws().area(a);
    // The area counts as help only with all three fields present, so a different table opened
    // there is not read by mistake.
    return wa.used() && wa.field_index("POLE") >= 0 && wa.field_index("TEKST") >= 0 && wa.field_index("LINIA") >= 0
               ? &wa
               : nullptr;
}

// The help name as the table keeps it: no alias, no control characters, padded, upper case.
std::string help_key_name(std::string name) {
    // For example "prac->nazwisko" becomes "NAZWISKO" followed by two blanks.
    if (auto p = name.find("->"); p != std::string::npos) name.erase(0, p + 2);
    std::erase_if(name, [](char ch) { return ch == '\r' || ch == '\n' || ch == '\a'; });
    return rt::upper(rt::fmt::padr(name, static_cast<std::int64_t>(kNameWidth)));
}

// Right-aligned in two characters: 7 gives " 7" and 12 gives "12".
std::string module_key(int module) { return rt::fmt::padl(std::to_string(module), 2).substr(0, 2); }

// Keeps the help table's record across a look-up.
class KeepRecord {
public:
    explicit KeepRecord(rt::dbf::WorkArea* wa) : wa_(wa), rec_(wa ? wa->recno() : 0) {}
    ~KeepRecord() {
        // The table may have been closed in the meantime, and a null table or record 0 leaves
        // nothing to go back to.
        if (wa_ && wa_->used() && rec_ > 0) wa_->go_to(rec_);
    }
    KeepRecord(const KeepRecord&) = delete;
    KeepRecord& operator=(const KeepRecord&) = delete;

private:
    rt::dbf::WorkArea* wa_;
    std::uint32_t rec_;
};

// The text of an entry for the includes: empty when there is none.
std::string entry_text(const std::string& name, int module) {
    // A successful search leaves the table on the entry, so the text must be read before anything
    // moves it. The caller is the one to restore the record.
    if (!FINDHELPRECORD(name, module)) return {};
    return remove_soft_breaks(help_table()->get_text(help_table()->field_index("TEKST")));
}

// Copies text to out and replaces "#name" by the text of that entry, itself expanded first. open
// is the chain of entries now being expanded, not of all that were used, so the same entry may be
// included twice side by side.
void expand_includes(const std::string& text, int module, std::vector<std::string>& open, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto hash = text.find('#', i);
        if (hash == std::string::npos) {
            out.append(text, i, std::string::npos);
            return;
        }
        out.append(text, i, hash - i);
        // Takes a fixed ten characters, blanks included: in "#ADRES     dalej" the name is ADRES
        // with its five blanks, and the text goes on at "dalej".
        std::string raw = text.substr(hash + 1, kNameWidth);
        std::string name = help_key_name(raw);
        std::string inner;
        // An entry that includes itself, directly or through others, would never end.
        bool looping = std::find(open.begin(), open.end(), name) != open.end();
        // The chain begins with the text's own entry, so a size of up to 8 here allows eight
        // levels of includes.
        if (!looping && static_cast<int>(open.size()) <= kMaxIncludeDepth && !rt::fmt::alltrim(name).empty())
            inner = entry_text(raw, module);
        if (inner.empty()) {
            // A "#" that leads to no text is an ordinary character: it is kept, and scanning goes
            // on right behind it.
            out += '#';
            i = hash + 1;
            continue;
        }
        // Built apart from out so that its size can be checked before it is added.
        std::string expanded;
        open.push_back(name);
        expand_includes(inner, module, open, expanded);
        open.pop_back();
        // Counts what is written, the expansion and the rest of the text; above the limit the
        // include stays as plain text.
        if (out.size() + expanded.size() + (text.size() - hash) > kMaxHelpText) {
            out += '#';
            i = hash + 1;
            continue;
        }
        out += expanded;
        i = hash + 1 + raw.size();
    }
}

std::string text_var(const char* name) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string();
}

}  // namespace

int help_module() { return session_facts().module_number(); }

bool CHKFORHELP() {
    if (help_table()) return true;
    // The help's work area holds another table (a tool or a test that took area 1): never close it for help.
    if (int a = help_area(); a > 0 && ws().area(a).used()) {
        state().on = false;
        return false;
    }
    // Opening a table can change the selected work area, which the caller expects to find as it
    // was.
    int previous = ws().current().number();
    bool ok = false;
    rt::ProtectedSection own_errors;
    try {
        ok = KELPOPEN(kHelpId, std::nullopt, "EH");
    } catch (const rt::Error&) {
        ok = false;
    }
    ws().select(previous);
    // Opening may succeed for a table without the needed fields, so the check is repeated.
    if (!ok || !help_table()) {
        state().on = false;
        return false;
    }
    return true;
}

// Returns the setting from before the call; without an argument it just reads it.
bool SETHELPING(std::optional<bool> on) {
    bool old = state().on;
    if (on) state().on = *on;
    return old;
}

bool FINDHELPRECORD(const std::string& name, int module) {
    auto* wa = help_table();
    if (!wa) return false;
    std::string key = help_key_name(name);
    // The module's own entry wins over the general one of module 0. For NAZWISKO in module 7 the
    // keys are "NAZWISKO   7" and then "NAZWISKO   0". The table stays on the found record.
    if (wa->seek(rt::Value(key + module_key(module)))) return true;
    return wa->seek(rt::Value(key + module_key(0)));
}

rt::Value GETHELPITEM(const rt::Value& name) {
    // A failed check is remembered, so later calls return at once until help is switched on again
    // or reset.
    if (state().on) state().on = CHKFORHELP();
    if (!state().on || !name.is_text()) return {};
    auto* wa = help_table();
    // Must exist before the first search; its destructor puts the record back on each way out.
    KeepRecord keep(wa);
    const int module = help_module();
    if (!FINDHELPRECORD(name.text(), module)) return {};
    const int line_idx = wa->field_index("LINIA"), text_idx = wa->field_index("TEKST");
    std::string line = wa->get_text(line_idx);
    // A line starting with "#" points to another entry, whose line and text are used instead. This
    // is followed once: a second "#" line is shown as it is.
    if (!line.empty() && line[0] == '#') {
        if (!FINDHELPRECORD(line.substr(1), module)) return {};
        line = wa->get_text(line_idx);
    }
    // Read from the entry the search ended on. A record number of 0 tells the callers that there
    // is no long text to open.
    bool has_text = !rt::fmt::alltrim(wa->get_text(text_idx)).empty();
    return rt::Value::array(
        {rt::Value(std::string(rt::fmt::alltrim(line))), rt::Value::integer(has_text ? wa->recno() : 0)});
}

std::string GETHELPLINE(const rt::Value& item) {
    rt::Console& c = rt::console();
    const int width = c.maxcol() + 1;
    // A blank row rather than an empty text, so the previous help line is wiped.
    if (!item.is_array()) return std::string(static_cast<std::size_t>(width), ' ');
    const auto& a = item.array_items();
    std::string line = !a.empty() && a[0].is_text() ? a[0].text() : std::string();
    // The hint takes 10 columns, so on an 80-column screen the line is centred in the remaining
    // 70.
    std::string suffix = a.size() > 1 && a[1].is_number() && a[1].number() > 0 ? " F1-POMOC " : "";
    return rt::fmt::padc(line, width - static_cast<int>(suffix.size())) + suffix;
}

void DISPHELPLINE(const rt::Value& item) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    if (c.window_tag() == "ID_W_DLG") return;
    std::string ck = text_var("C_K");
    rt::Attr attr = c.color_attr();
    if (!ck.empty()) {
        // Setting the colour for a moment turns the colour text into an attribute; the old colour
        // is back before anything is drawn.
        std::string old = c.set_color(ck);
        attr = c.color_attr();
        c.set_color(old);
    }
    c.write_screen(c.screen_rows() - 1, 0, GETHELPLINE(item), attr);
}

std::string expand_help_text(const std::string& text, int module, const std::string& self) {
    // The first entry is the text's own (empty for a text of no entry): the size is the include depth.
    std::vector<std::string> open{self.empty() ? std::string() : help_key_name(self)};
    std::string out;
    {
        // The inner block ends the KeepRecord as soon as the includes are done.
        KeepRecord keep(help_table());
        expand_includes(text, module, open, out);
    }
    for (const auto& [name, value] : state().store) {
        // Markers are replaced after the includes, so those inside included entries are replaced
        // too. A stored text may itself contain the marker of a name stored later.
        std::string marker = "$" + name;
        // Searching resumes behind the inserted value, so a value that contains its own marker
        // does not loop for ever.
        for (auto p = out.find(marker); p != std::string::npos; p = out.find(marker, p + value.size())) {
            if (out.size() - marker.size() + value.size() > kMaxHelpText) break;
            out.replace(p, marker.size(), value);
        }
    }
    return out;
}

std::string expand_help_text(const std::string& text, int module) { return expand_help_text(text, module, {}); }

// Counts lines up to the first empty one, with a limit of 18 and a minimum of 4: 2 lines give 4
// and 25 give 18. 0 means there is nothing to show.
int help_window_rows(const std::string& text, int width) {
    auto lines = load_memo_lines(text, std::max(width, 6), 3);
    int n = 0;
    for (const auto& l : lines) {
        if (l.text.empty() || n >= kMaxHelpRows) break;
        ++n;
    }
    return n == 0 ? 0 : std::max(n, 4);
}

bool DISPHELPTEXT(const rt::Value& item) {
    if (!rt::has_console()) return false;
    rt::Console& c = rt::console();
    // The keys of the window are the editor's own; Home, End and the mouse buttons are recorded and come to the
    // key function as Ctrl+T.
    static constexpr int kTaken[] = {6, 1, 5, 24, 19, 4, 3, 18, 9, 271, 28};
    std::vector<std::pair<int, int>> ranges;
    for (int k : kTaken) ranges.emplace_back(k, k);
    ranges.emplace_back(-47, -1);
    // The codes of the mouse buttons are settings, known only at run time.
    const int btn = mouse_option("DODMOUSEBTN"), dbl = mouse_option("DODMOUSEDBL"),
              dblrev = mouse_option("DODMOUSEDBLREV");
    for (int k : {btn, dbl, dblrev}) ranges.emplace_back(k, k);
    std::vector<std::map<int, rt::KeyBlock>> saved;
    for (auto [from, to] : ranges) {
        // Blocks set by the program are put aside and cleared, so they cannot run while help is
        // open. saved has the same order as ranges.
        saved.push_back(c.save_keys(from, to));
        c.restore_keys(from, to, {});
    }
    struct Recorded {
        int key = 0, row = 0, col = 0;
    } recorded;
    // Set after the clearing above, which would remove them. They refer to local variables and
    // must be gone before this function returns.
    for (int k : {static_cast<int>(rt::key::Home), static_cast<int>(rt::key::End), btn, dbl, dblrev})
        c.set_key(k, [&recorded, &c, k](const rt::KeyCallContext&) {
            recorded = {k, c.mrow(), c.mcol()};
            c.put_key(20);
        });
    const auto shape = c.set_cursor_shape(rt::CursorShape::None);
    const int cur_row = c.row(), cur_col = c.col();
    std::string old_color = c.color();
    if (std::string ch = text_var("C_H"); !ch.empty()) c.set_color(ch);

    bool shown = false;
    // Without a positive record number or a usable table no window opens, but the key and cursor
    // settings below are still put back.
    auto* wa = (item.is_array() && item.array_items().size() > 1 && item.array_items()[1].is_number() &&
                item.array_items()[1].number() > 0 && CHKFORHELP())
                   ? help_table()
                   : nullptr;
    if (wa) {
        std::string text, name;
        {
            KeepRecord keep(wa);
            wa->go_to(static_cast<std::uint32_t>(item.array_items()[1].number()));
            text = wa->get_text(wa->field_index("TEKST"));
            name = wa->get_text(wa->field_index("POLE"));
        }
        text = expand_help_text(remove_soft_breaks(text), help_module(), name);
        const int maxrow = c.maxrow(), maxcol = c.maxcol();
        const int rows = help_window_rows(text, maxcol - 2);
        if (rows > 0) {
            shown = true;
            // With maxrow 24 and 10 rows the box is 11 to 23, its title on 12 and the text on 13
            // to 22; row 24 is left for the key hint.
            const int top = maxrow - rows - 3, bottom = maxrow - 1;
            std::string last_row = c.save_screen(maxrow, 0, maxrow, maxcol);
            std::string box = c.save_screen(top, 0, bottom, maxcol);
            CMT(c, "Strzałki - przewijanie, Esc - wyjście"_cp);
            c.dispbox(top, 0, bottom, maxcol, rt::frame_single() + " ");
            c.write_at(top + 1, 2, rt::fmt::padc("P O M O C", maxcol - 3));
            MemoOptions o;
            o.top = top + 2;
            o.left = 2;
            o.bottom = bottom - 1;
            o.right = maxcol - 1;
            o.edit = false;
            int last_line = -1;
            o.user = [&](int mode, int line, int, TextEditor& e) -> int {
                if (mode == MemoIdle) {
                    int total = static_cast<int>(e.lines().size());
                    // The bar is drawn only for a text longer than the window, and again only when
                    // the current line has changed.
                    if (total > rows + 1 && line != last_line) {
                        last_line = line;
                        VSCROLLBAR(maxrow - rows - 1, maxcol, maxrow - 2, total * 10L, line * 10L);
                    }
                    return MemoDefault;
                }
                if (mode == MemoInit || e.last_key() != 20) return MemoDefault;
                // Copied and cleared, so one recorded key or click is acted on once.
                Recorded r = recorded;
                recorded = {};
                if (r.key == rt::key::End) return rt::key::CtrlPgDn;
                if (r.key == rt::key::Home) return rt::key::CtrlPgUp;
                if (r.key == dbl) return rt::key::CtrlW;
                if (r.key == dblrev) return rt::key::Esc;
                // The scroll bar lies in the last column; clicks on its top and bottom cells move
                // one line.
                if (r.key == btn && r.col == maxcol) {
                    if (r.row == maxrow - rows - 1) return rt::key::Up;
                    if (r.row == maxrow - 2) return rt::key::Down;
                }
                return MemoIgnore;
            };
            MEMOEDIT(c, text, o);
            c.restore_screen(top, 0, bottom, maxcol, box);
            c.restore_screen(maxrow, 0, maxrow, maxcol, last_row);
        }
    }
    c.set_color(old_color);
    c.set_cursor(cur_row, cur_col);
    c.set_cursor_shape(shape);
    // Removed before the saved blocks return; in the other order this would delete the program's
    // own blocks.
    for (int k : {static_cast<int>(rt::key::Home), static_cast<int>(rt::key::End), btn, dbl, dblrev}) c.set_key(k, {});
    std::size_t i = 0;
    for (auto [from, to] : ranges) c.restore_keys(from, to, std::move(saved[i++]));
    return shown;
}

void HLPPUT(const std::string& name, const std::string& text) {
    // An empty name would turn every "$" in a help text into a marker.
    if (name.empty()) return;
    auto& s = state().store;
    auto it = std::find_if(s.begin(), s.end(), [&](const auto& p) { return p.first == name; });
    // A known name keeps its place, and so its turn in the replacement order.
    if (it != s.end())
        it->second = text;
    else
        s.emplace_back(name, text);
}

void HLPDEL(const std::string& name) {
    std::erase_if(state().store, [&](const auto& p) { return p.first == name; });
}

// nullopt means an unknown name, which differs from a stored empty text.
std::optional<std::string> HLPGET(const std::string& name) {
    for (const auto& [n, t] : state().store)
        if (n == name) return t;
    return std::nullopt;
}

// Clears the stored texts alone; reset_help_state also switches help back on.
void HLPINIT() { state().store.clear(); }

const std::vector<std::pair<std::string, std::string>>& help_store() { return state().store; }

void reset_help_state() { state() = HelpState{}; }

namespace {

const rt::StateReset help_reset("screen: help", reset_help_state);

}  // namespace

}  // namespace hr
