// Help authoring on Shift+F1: the entries of a help name for the current module and the general one are created,
// changed or deleted in place. Only with RMAKE set and the administrator logged in: the help table is shared by
// every module and every station.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "catalog/catalog.hpp"
#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/help/help.hpp"
#include "screen/memo/memo_editor.hpp"
#include "screen/session_facts.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// An empty RMAKE counts as unset. The user number is compared as two-character text, a blank and a
// zero, so a plain "0" would not match.
bool authoring_allowed() {
    const char* rmake = std::getenv("RMAKE");
    if (!rmake || !*rmake) return false;
    return session_facts().user_number() == " 0";
}

// A missing variable and one that is not text both give an empty string, on which the callers
// leave the colour as it is.
std::string color_var(const char* name) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string();
}

// Edits the line and the text of the current entry; false when the author gave up on the line.
bool EDITXTHELP(rt::Console& c, const std::string& name, rt::dbf::WorkArea& wa) {
    const int maxrow = c.maxrow(), maxcol = c.maxcol();
    const int top = std::max(maxrow - 15, 0);
    // The editor takes at most the bottom 16 rows: with maxrow 24 that is rows 9 to 24, and on a
    // short screen top stops at 0.
    std::string saved = c.save_screen(top, 0, maxrow, maxcol);
    const int line_idx = wa.field_index("LINIA"), text_idx = wa.field_index("TEKST");
    // The form edits this local value, which lives outside the loop: after an abandoned text
    // editor the author finds the line as last typed, while the text starts again from the
    // record's.
    rt::Value line(wa.get_text(line_idx));
    std::string text = wa.get_text(text_idx);
    for (;;) {
        AlertArgs a;
        a.message = "Podaj dolną linię helpa: "_cp + name;
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(line), "LINIA", "@S60"));
        if (MYALERT(c, a) == 0) {
            c.restore_screen(top, 0, maxrow, maxcol, saved);
            return false;
        }
        c.dispbox(top, 0, maxrow, maxcol, rt::frame_single() + " ");
        // 76 at 80 columns; inside a dialog's window (Shift+F1 on a dialog's field) the frame stays whole.
        const int inner = std::max(maxcol - 3, 1);
        c.write_at(top + 1, 2, rt::fmt::padc("P O M O C dla "_cp + name, inner));
        c.write_at(top + 2, 2, rt::fmt::padc(rt::fmt::alltrim(line.text()), inner));
        std::string old_color = c.color();
        if (std::string ck = color_var("C_K"); !ck.empty()) c.set_color(ck);
        MemoOptions o;
        o.top = top + 3;
        o.left = 1;
        o.bottom = maxrow - 1;
        o.right = maxcol - 1;
        // The second answer, "Tak", lets Esc through; with the first one the editor goes on.
        o.confirm_escape = [&c] { return alert(c, "Wyjście bez zapisu ?"_cp, {"Nie", "Tak"}) == 2; };
        TextEditor editor(c, text, o);
        const bool saved_text = editor.run();
        c.set_color(old_color);
        if (saved_text) {
            // Line and text go into the record together, and only once the text editor has ended
            // with a save.
            wa.put_text(line_idx, line.text());
            wa.put_text(text_idx, editor.text());
            c.restore_screen(top, 0, maxrow, maxcol, saved);
            return true;
        }
        c.restore_screen(top, 0, maxrow, maxcol, saved);
    }
}

}  // namespace

// Takes the keys and the colour, looks up both entries of the name, builds a menu from what exists
// and acts on the pick. Once the keys are taken, every way out has to pass through finish, or they
// stay without their blocks.
bool EDITHELP(const rt::Value& name) {
    if (!authoring_allowed() || !rt::has_console()) return true;
    rt::Console& c = rt::console();
    static constexpr int kTaken[] = {9, 271, 28, 22, 4, 19, 5, 24, 18, 3, 31, 30, 1, 6, 13, 27, 23};
    std::map<int, std::map<int, rt::KeyBlock>> saved_keys;
    for (int k : kTaken) {
        // While authoring runs, a block bound to one of these keys, for example Enter (13) or Esc
        // (27), must not fire inside the prompts.
        saved_keys[k] = c.save_keys(k, k);
        c.restore_keys(k, k, {});
    }
    std::string old_color = c.color();
    if (std::string ch = color_var("C_H"); !ch.empty()) c.set_color(ch);
    // Moves the saved blocks back to the console, so it may run only once per call.
    auto finish = [&] {
        c.set_color(old_color);
        for (auto& [k, b] : saved_keys) c.restore_keys(k, k, std::move(b));
        return true;
    };
    if (!name.is_text() || rt::fmt::alltrim(name.text()).empty()) {
        show_alert("Brak nazwy dla pozycji helpa");
        return finish();
    }
    if (!CHKFORHELP()) {
        show_alert("Zbiór HELP'a nie jest dostępny"_cp);
        return finish();
    }
    auto& ws = rt::dbf::Workspace::instance();
    // The area found by SELDICTSCAN is used in open mode; when it finds none, and in the other
    // mode, area 1 is taken.
    const int area = GETOPENMODE() ? SELDICTSCAN(1).value_or(1) : 1;
    const int previous = ws.select(area);
    auto& wa = ws.current();
    // The table stays open for others, so the record it stands on is noted before the seeks move
    // it and is set again at the end.
    const std::uint32_t remembered = wa.recno();
    const std::string shown = rt::upper(rt::fmt::alltrim(name.text()));
    // The seek key is the name in capitals padded to 10, then the module right-aligned in 2:
    // "wiek" in module 6 gives "WIEK", six blanks and " 6".
    const std::string key = rt::upper(rt::fmt::padr(shown, 10));
    const int module = help_module();
    const std::string mod_text = std::to_string(module);
    // Returns 0 for not found; record numbers start at 1, so the two cannot be confused.
    auto exact = [&](int m) -> std::uint32_t {
        return wa.seek(rt::Value(key + rt::fmt::padl(std::to_string(m), 2))) ? wa.recno() : 0;
    };
    const std::uint32_t rec_mod = exact(module), rec_gen = exact(0);
    struct Choice {
        char action;  // M modify, D delete, C create
        int module;
        std::uint32_t rec;
    };
    std::vector<std::string> labels;
    std::vector<Choice> choices;
    // Labels and choices grow in step, so pick n means choices[n - 1]. With a module entry but no
    // general one the menu is modify, delete, create, and pick 3 creates for module 0.
    auto offer = [&](std::uint32_t rec, int m, const std::string& suffix) {
        if (rec) {
            labels.push_back("Modyfikacja" + suffix);
            choices.push_back({'M', m, rec});
            labels.push_back("Usunięcie"_cp + suffix);
            choices.push_back({'D', m, rec});
        } else {
            labels.push_back("Tworzenie" + suffix);
            choices.push_back({'C', m, 0});
        }
    };
    offer(rec_mod, module, " helpa dla systemu " + mod_text);
    offer(rec_gen, 0, " helpa ogólnego"_cp);
    int pick = alert_list(c, "Help dla pola " + shown, labels, 1);
    if (pick > 0 && pick <= static_cast<int>(choices.size())) {
        const Choice ch = choices[static_cast<std::size_t>(pick - 1)];
        if (ch.action == 'D') {
            if (alert(c, "Usunąć help: "_cp + shown + " ??????????", {"Nie", "Tak"}) == 2) {
                // The seeks left the table on another record or at its end, so the chosen one is
                // set again before it is locked.
                wa.go_to(ch.rec);
                if (LOCKREC()) {
                    CZYSCREK();
                    wa.delete_record();
                }
            }
        } else if (ch.action == 'C') {
            if (ADDREC()) {
                // The key fields are filled before the editor opens; the name goes in as padded
                // for the seek, so the new entry can be found by it.
                wa.put_text(wa.field_index("POLE"), key);
                wa.put_number(wa.field_index("SYSTEM"), ch.module);
                EDITXTHELP(c, shown, wa);
            }
        } else {
            wa.go_to(ch.rec);
            if (LOCKREC()) EDITXTHELP(c, shown, wa);
        }
        // Done after every pick, also when the author gave up, so that no lock outlives the menu
        // and keeps other stations waiting.
        wa.commit();
        wa.unlock_all();
    }
    if (remembered > 0) wa.go_to(remembered);
    ws.select(previous);
    return finish();
}

}  // namespace hr
