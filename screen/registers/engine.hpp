// The register engine: one call lists the records of a work area in a window with a highlighted current record and
// runs the key bar "Szukaj", "Następny", "Poprzedni", "Dopisz", "Aktualizuj", "Kasuj", "Grupa", "Wydrukuj",
// "F-spec", "Zakończ" over it. Everything that depends on the table is done by the register's callbacks
// (register.hpp), found by the register code; the fixed-name hooks and the services it calls are in
// engine_hooks.hpp. docs/registers.md shows a whole register.
//
// The engine keeps its state itself; RegisterState below is the typed view of it for C++ callbacks. Only the names
// code outside the engine reaches (AM_P, AM_K, MW_K, PR, S_F, NT, WSK_KON, BLAD: docs/registers.md says why) are
// PRIVATE variables of its frame. Options a register declares before the call (GO_TOP, PGDN, PGUP, PGDNUP,
// FUNSPECX, SZUK, Dopi ...) are read by name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The arguments of EWIDENGR, typed.
struct RegisterArgs {
    int top = 4, left = 0, bottom = 22, right = 78;  // the list window; column right+1 holds the "more" marks
    rt::Value area{};                                // work area number or alias; NIL: the current one
    rt::Value scope{};                               // NIL or "": the whole table; a block, or the text of one
    std::string filter = ".T.";                      // a logical expression
    std::string code{};                              // the register code (NT)
    bool reuse = true;                               // "Dopisz" reuses a deleted record first
    std::optional<std::string> func_text{};          // FUNC_C: replaces the actions 1-3 and 7-9
    int lines_per_record = 1;
    std::vector<std::string> help_names{};  // ten help names; empty: the defaults "_L_SZUKAJ" ...
};

// Runs a register until the user leaves it (the C++ entry; EWIDENGR is the same by name). An unknown register
// code, or a callback that an enabled action reaches and the register does not supply, is a run-time error
// (rt::Error naming the code, or the callback's name) and the engine does not start.
void run_register(const RegisterArgs& args);
// EWIDENGR(top, left, bottom, right, area, scope, filter, code, reuse, funcText, linesPerRecord, helpNames).
rt::Value EWIDENGR(std::span<rt::Value> args);
// The typed arguments of an xBase argument list, with the defaults applied.
RegisterArgs register_args(std::span<const rt::Value> args);

// A typed view of the running engine's state (the innermost engine). Reads and writes go to the state itself.
class RegisterState {
public:
    // The list window (the column after `right` holds the "more" marks) and the page.
    int top() const;
    int left() const;
    int bottom() const;
    int right() const;
    int lines_per_record() const;
    int page_records() const;  // records a page holds
    int page_bottom() const;   // the last screen row the page's records use
    // The current record's row on the page, counted in records from 0.
    int cursor_row() const;
    void set_cursor_row(int row);
    bool has_record() const;  // false while the list is empty
    int rows_filled() const;  // page rows the last drawing of the page's bottom filled
    int chosen_item() const;  // the key-bar item last chosen
    char action() const;      // the running action's letter, ' ' while the bar waits
    rt::Value scope() const;
    std::string code() const;
    bool wrote() const;  // the running action wrote or deleted a record
    rt::Value& values();
    // Key-bar item n (1-based): a text, or 0 when hidden.
    rt::Value item(int n) const;
};
// The running engine's state, nullptr when no register runs.
RegisterState* running_register();

// Key-bar item n (1-based) of the running register, or of a bar set up before its register runs (the AM_K its
// caller's frame declared): a label, or 0 to hide the item. A register's own texts (OFF_MODI) change the same
// bar. Nothing when there is no bar or no such item.
void set_bar_item(int n, rt::Value v);

// ---- routines of the running engine (no-ops while none runs)
bool ISE_F();
void CZPOL();
void WYSCAL(int skip, int row, int count);
void ZAPL_REK();
void ZGAS_REK();
void USTZERO();
void LUP();
void LDOWN();
void LPGUP();
void LPGDN();
void LHOME();
void LEND();
void PFSZUKAJ();
void PFDOPISZ();
void PFAKTUAL();
void PFKASUJ();
void PFGRUPA();
void PFWYDRUK();
// SETT: navigation keys bound, key macros off, the group keys bound (SET_T); UNSETT the reverse.
void SETT();
void UNSETT();
void SECUNSETT();
void SECSETT();

// ---- routines that work without a running engine
// ISINSCOPE: .T. for an empty scope; otherwise the current index key begins with the scope's value (exact
// comparison off) and the record is not deleted; with SETCONJ(.T.) the running register's filter must hold too.
bool ISINSCOPE(const rt::Value& scope);
// SCOPEHOME: the first record of the scope; .T. unless at end of file.
bool SCOPEHOME(const rt::Value& scope);
bool SETCONJ(std::optional<bool> flag);
// MW_LINIA: the screen row of the register menu line (default 0); returns the old one.
int MW_LINIA(std::optional<int> row = {});
bool SETMWEWID(std::optional<bool> flag = {});
// SETTABKLAW: without blocks binds Tab, Ctrl+F1 and Alt+F1 to TABKLAW; returns the three previous bindings.
struct TabKeys {
    rt::KeyBlock tab, ctrl_f1, alt_f1;
};
TabKeys SETTABKLAW(std::optional<TabKeys> keys = {});

int MOUSEINLIST(int top, int left, int bottom, int right, int row, int col);
int HITTEST(int top, int left, int bottom, int right, int row, int col, int cursor_row, int lines);
bool MOUSEINDOWN(int row, int col, std::optional<int> r = {}, std::optional<int> c = {});
bool MOUSEINUP(int row, int col, std::optional<int> r = {}, std::optional<int> c = {});
bool MOUSEINESC(int row, int col);

// Module state back to a fresh process's (menu line row, SETCONJ, the leaving-by-switch flag, the saved bindings).
void reset_register_engine();

}  // namespace hr
