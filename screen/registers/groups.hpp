// Register groups and hot keys: the register group table (the registers a menu action runs together, each under the
// key that switches to it), the hot-key table (the extra actions of the register on the screen), the group runner
// EWGRDO with its return stack of eight slots, the special-function menu EWGRMACTIONS and the key names FKEYDESC.
//
// The tables are typed here; the array forms ({key, {action, label, level, condition, help}} pairs) exist only for
// the callers by name. The running register engine's routines (ISE_F, ISINSCOPE, SCOPEHOME, SETT, UNSETT, ZAPL_REK)
// and the form engine's state are called in C++; its cursor row and scope are the PRIVATE PR and S_F of the
// register on the screen (GO_TOP and AM_K likewise), so the group code never keeps a copy of its state.
//
//   hr::EWGRCLEAR();
//   hr::EWGRADD(-31, {.action = block, .label = "Demo"_cp});   // Alt+F2; the block runs the register
//   hr::EWGRDO(rt::Value::integer(-31));                       // until the group's last register is left
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {
class Console;
class FunctionRegistry;
}  // namespace rt

namespace hr {

// One entry of either table.
struct GroupEntry {
    rt::BlockRef action;               // what runs; none only when an array form held no block
    std::optional<std::string> label;  // padded with "." to the common width; a hot key without one is not listed
    int level = 6;                     // the rights level USER_RIGHT must allow; 6: no check
    rt::BlockRef condition;            // must give .T. for the entry to be allowed; none: always
    std::string help;                  // help name

    // {action, label, level, condition, help}; an entry without condition shows a block returning .T.
    rt::Value to_array() const;
    // From an array of five items as to_array() gives it (missing or mistyped items take the defaults).
    static GroupEntry from_array(const rt::Value& a);
};

// What an entry is built from (EWGRADD, HKEYADD and the CHANGE routines apply the defaults).
struct EntrySpec {
    rt::BlockRef action = {};
    std::optional<std::string> label = {};
    std::optional<int> level = {};
    rt::BlockRef condition = {};
    std::optional<std::string> help = {};
};

// One slot of the register return stack.
struct StackSlot {
    int key = 0;            // 1 the register's key in the group table
    int order = 0;          // 2 order of its table saved on leaving (0: nothing saved)
    long recno = 0;         // 3 record saved with it
    int row = 0;            // 4 cursor row PR on leaving
    rt::Value scope;        // 5 scope S_F on leaving (0 in a new slot)
    int area = 0;           // 6 work area current on leaving
    int caller_order = 0;   // 7 order of the caller's table saved when the register returned
    long caller_recno = 0;  // 8 record of the caller's table
    int caller_area = 0;    // 10 work area current when the register returned
    int focus = 0;          // 11 which area had the focus (1 list or header, 2 the detail lines)
    bool cleared = false;   // a slot given up: {0, 0, 0, 0}

    static StackSlot fresh(int key);
    rt::Value to_array() const;
    static StackSlot from_array(const rt::Value& a);
};

inline constexpr int kStackSlots = 8;

// A table: entries under their keys in the order they were added; a key occurs once.
class EntryTable {
public:
    using Pair = std::pair<int, GroupEntry>;
    GroupEntry* find(int key);
    const GroupEntry* find(int key) const;
    // Replaces the entry of a known key in place, else appends.
    void put(int key, GroupEntry e);
    std::optional<GroupEntry> remove(int key);
    // The pair of old_key becomes {new_key, e} in place (another pair under new_key goes); the old entry, nullopt
    // (no change) when old_key is absent.
    std::optional<GroupEntry> change(int old_key, int new_key, GroupEntry e);
    void clear() { pairs_.clear(); }
    bool empty() const { return pairs_.empty(); }
    const std::vector<Pair>& entries() const { return pairs_; }
    std::vector<Pair>& entries() { return pairs_; }

private:
    std::vector<Pair> pairs_;
};

// The module state of the groups, for the whole run.
struct RegisterGroups {
    EntryTable hot_keys;
    EntryTable registers;
    int label_width = 0;
    std::array<StackSlot, kStackSlots> stack{};
    int depth = 0;            // slots in use; slot depth (1-based) is the register on the screen
    int next_key = 0;         // 0: none
    bool drop_switch = true;  // .F. after a choice from "Aktywne ewidencje"
    // Codes this module bound on the console: true for a hot key, false for a register key (a hot key on a
    // register's code wins). Only these are released, so a binding another module made stays.
    std::map<int, bool> bound;
};
RegisterGroups& register_groups();
// Empty tables and stack, width 0, nothing bound (a fresh process's state; the console's bindings are left alone).
void reset_register_groups();

// ---------------------------------------------------------------- the tables

// Adds or replaces (in place) the register / hot key under `key`.
void EWGRADD(int key, EntrySpec spec);
void HKEYADD(int key, EntrySpec spec);
// Empties both tables / the hot keys / the registers.
void EWGRCLEAR();
void AHKEYDEL();
void AEWGRDEL();
// Removes an entry; the removed entry (its label is the xBase result), nullopt when absent.
std::optional<GroupEntry> HKEYDEL(int key);
std::optional<GroupEntry> EWGRDEL(int key);
// The tables in their array form: {{key, entry}, ...}. A fresh array each time (the tables are typed inside).
rt::Value GETHOTKEYS();
rt::Value GETACTIONS();
// Replace a table by the pairs of an array form (NIL: empty): the old table's keys are released first, the new
// ones bound (hot keys always, register keys only while a group runs). A malformed table is an argument error and
// changes nothing.
void HKEYSET(const rt::Value& table);
void EWGRSET(const rt::Value& table);
// The hot-key table as it stands now, put back when the guard goes (a register adding its own keys for its run).
class HotKeysKept {
public:
    HotKeysKept() : saved_(GETHOTKEYS()) {}
    ~HotKeysKept() {
        try {
            HKEYSET(saved_);
        } catch (...) {
            // A destructor must not throw; the keys of the run stay bound.
        }
    }
    HotKeysKept(const HotKeysKept&) = delete;
    HotKeysKept& operator=(const HotKeysKept&) = delete;

private:
    rt::Value saved_;
};
// Replace the entry under old_key, in place, by one under new_key built as the adding functions build it. The old
// entry; nullopt (no change) when old_key is absent. Another entry already under new_key is removed.
std::optional<GroupEntry> HKEYCHANGE(int old_key, int new_key, EntrySpec spec);
std::optional<GroupEntry> EWGRCHANGE(int old_key, int new_key, EntrySpec spec);

const GroupEntry* GETEWID(int key);
const GroupEntry* GETFUNC(int key);
// The entry's condition: false when the entry is absent, true when it has none.
bool EVALCONDEWID(int key);
bool EVALCONDFUNC(int key);

// ---------------------------------------------------------------- key binding

// While a group runs: register keys to the switch handler, then hot keys to the hot-key handler; otherwise the hook
// LOCALSET / LOCALUNSET (by name, when registered).
void SET_T();
void UNSET_T();
void HKKEYSET();
void EGKEYSET();
void HKKEYUNSET();
void EGKEYUNSET();

// ---------------------------------------------------------------- the runner and its stack

// Runs the group from the register under `key` until its last register is left (Esc along the stack, or any other
// way out without a switch). A key that is not a number runs nothing.
void EWGRDO(const rt::Value& key);

// The entry allowed? Absent: "Błędny opis ewidencji/funkcji"; condition false: silently no; level neither 6 nor
// allowed by USER_RIGHT: "Brak uprawnień do wykonania funkcji" (+ `tail`). Refusals are said on the message line.
bool CONDRIGHT(const GroupEntry* entry, std::string_view tail = {});
// A register key pressed while the key bar waits: switch to that register when allowed.
void CONDRUNACT(int key);
// A hot key pressed while the key bar waits: run its action when allowed.
void CONDHOTKEY(int key);

// Around the register engine, with the caller's table selected: put back the caller's order and record kept in
// the top slot (true when it did), and keep them there afterwards.
bool EWGRPROLOG();
void EWGREPILOG();
// Called by the engine at its start: resume a saved position or place the current record (POZYCJA).
void STARTGREWID();
// Called by the engine after every action and by the switches: with item 9 and the flag on (none: on) while a
// group runs, the register's state goes into the top slot. Always true.
bool ENDEWID(int item, std::optional<bool> leaving_by_switch = {});
// The cursor row PR for the current record: at the top unless fewer than a page of the register's records follow;
// the page is the running register's (one record without one), a record is in it when ISE_F says so.
void POZYCJA();
void POZYCJA(int page_records, const std::function<bool()>& in_register);

bool ISACTIV(int key);
bool ISONTOP(int key);
// Replaces the top slot; the old one (nullopt while no group runs, nothing changed).
std::optional<StackSlot> SETIMAGE(const StackSlot& slot);

// ---------------------------------------------------------------- menus, texts

// The special-function menu of every register of a group: 9 stay in the register, 0 leave it for another.
int EWGRMACTIONS(rt::Console& c);
// Runs an entry after its condition (failing: Esc into the keyboard) and right; true when it ran.
bool RUN_ACTION(const rt::Value& entry);
// Sets the listed key-bar items (AM_K of the running engine) to 0 when the user lacks the level's right.
void OFF_MODI(int level, const rt::Value& items);
// The key help of the tables into the help store (form_hooks().put_help_text) under `name`.
void EWGRDESCRIPT(const std::string& name = "KLAWISZEFUNKCYJNE");
// The text EWGRDESCRIPT stores.
std::string key_help_text();

// The name of a key for menus and help ("" for 0 and unknown codes).
std::string FKEYDESC(int code);

// Registers the functions above by name.
void register_group_functions(rt::FunctionRegistry& r);

}  // namespace hr
