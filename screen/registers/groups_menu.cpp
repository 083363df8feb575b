// The checks and switches of the group keys and hot keys, the special-function menu, the key help and key names.
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_hooks.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/groups_internal.hpp"
#include "screen/registers/user_right.hpp"

namespace hr {

using rt::Value;
using rt::operator""_cp;
using namespace groups_detail;

namespace {

// Results of EWGRMACTIONS: kStay when no register switch was requested, kLeave only after next_key
// is set and ENDEWID(9) has been called.
constexpr int kStay = 9;
constexpr int kLeave = 0;

// A refusal: the reason on the message line with one bell (a message box when there is no screen).
void refuse(std::string_view reason) {
    if (!rt::has_console()) {
        show_alert(reason);
        return;
    }
    rt::Console& c = rt::console();
    rt::refuse_value(std::string(reason));
    rt::announce_refusal(c, reason);
    rt::draw_message_line(c);
}

// Converted to the code page once, on first use; being static, the string outlives the returned
// reference.
const std::string& no_right_text() {
    static const std::string t = "Brak uprawnień do wykonania funkcji"_cp;
    return t;
}

// The same two tests as CONDRIGHT but without a message, for deciding which menu options are
// enabled. The right is not asked for when the condition already fails.
bool allowed_quietly(const GroupEntry& e) { return condition_holds(e) && user_right(e.level); }

// Callers switch the keys off before an action and on again after it, so each false needs its
// matching true.
void engine_keys(bool bind) { bind ? SETT() : UNSETT(); }

}  // namespace

// The tests run in a fixed order: a null entry is refused with a message, a false condition ends
// silently, and a missing right is refused with `tail` appended to the text. Callers can therefore
// pass the result of a find directly.
bool CONDRIGHT(const GroupEntry* entry, std::string_view tail) {
    if (!entry) {
        refuse("Błędny opis ewidencji/funkcji"_cp);
        return false;
    }
    if (!condition_holds(*entry)) return false;
    if (!user_right(entry->level)) {
        refuse(no_right_text() + std::string(tail));
        return false;
    }
    return true;
}

void CONDRUNACT(int key) {
    RT_PROC("CONDRUNACT");
    RegisterGroups& g = register_groups();
    // The request is stored before the check, so it is already in place while the condition is
    // evaluated. A refusal must put it back to 0, or a switch to a refused register would stay
    // pending.
    g.next_key = key;
    if (!CONDRIGHT(g.registers.find(key))) {
        g.next_key = 0;
        return;
    }
    ENDEWID(9);
    // The key bar ends as on Esc and the register returns to the runner, which runs the requested one.
    if (rt::has_console()) rt::console().keyboard("\x1b");
}

void CONDHOTKEY(int key) {
    RT_PROC("CONDHOTKEY");
    const GroupEntry* e = register_groups().hot_keys.find(key);
    if (!CONDRIGHT(e)) return;
    // The action runs on a copy because it may change the hot key group, after which e could point
    // to an entry that is gone.
    GroupEntry run = *e;
    engine_keys(false);
    run_entry_action(run);
    engine_keys(true);
    // Called only after the action has ended and the keys are bound again.
    ZAPL_REK();
}

int EWGRMACTIONS(rt::Console& c) {
    RT_PROC("EWGRMACTIONS");
    RegisterGroups& g = register_groups();
    struct Item {
        // items and options are filled in step, so option n of the menu is items[n - 1]; adding to
        // one without the other would run the wrong entry.
        enum Kind { Hot, Register, Active } kind;
        int key;
    };
    std::vector<Item> items;
    std::vector<AlertOption> options;
    std::set<int> listed;
    // The key name is added only the first time a key is listed. If code -40 is in both groups,
    // the hot key shows " (F11)" and the register only its label, since hot keys are offered
    // first. Callers must check the label, which is dereferenced here.
    auto offer = [&](Item::Kind kind, int key, const GroupEntry& e) {
        std::string text = *e.label;
        if (listed.insert(key).second) text += " (" + FKEYDESC(key) + ")";
        items.push_back({kind, key});
        options.push_back({text, allowed_quietly(e)});
    };
    for (const auto& [key, e] : g.hot_keys.entries())
        if (e.label) offer(Item::Hot, key, e);
    // The top of the stack is the register on the screen and is not offered again. With an empty
    // stack the 0 is ignored, because the loop tests the depth too.
    const int top = g.depth > 0 ? g.stack[static_cast<std::size_t>(g.depth - 1)].key : 0;
    for (const auto& [key, e] : g.registers.entries())
        if (!(g.depth > 0 && key == top) && e.label) offer(Item::Register, key, e);
    if (!g.registers.empty()) {
        items.push_back({Item::Active, 0});
        options.push_back({"Aktywne ewidencje"_cp, true});
    }

    AlertArgs a;
    a.message = "Wybierz akcję do wykonania"_cp;
    a.options = std::move(options);
    a.start = 0;
    const int chosen = MYALERT(c, a);
    // A result outside the list, such as 0, means nothing was chosen.
    if (chosen < 1 || chosen > static_cast<int>(items.size())) return kStay;
    const Item it = items[static_cast<std::size_t>(chosen - 1)];

    if (it.kind == Item::Hot) {
        // Looked up again by key, since the pointer from building the list was not kept. The
        // condition was applied when the option was enabled or disabled; only the right is tested
        // again here.
        const GroupEntry* e = g.hot_keys.find(it.key);
        if (!e) return kStay;
        GroupEntry run = *e;
        engine_keys(false);
        if (user_right(run.level))
            run_entry_action(run);
        else
            refuse(no_right_text() + ".");
        engine_keys(true);
        return kStay;
    }
    // The same steps as CONDRUNACT, except that leaving is reported by the return value instead of
    // an Esc put in the keyboard.
    if (it.kind == Item::Register) {
        g.next_key = it.key;
        if (!CONDRIGHT(g.registers.find(it.key))) {
            g.next_key = 0;
            return kStay;
        }
        ENDEWID(9);
        return kLeave;
    }

    // The registers on the stack, from the oldest to the one on the screen.
    std::vector<std::string> labels;
    for (int i = 0; i < g.depth; ++i) {
        const GroupEntry* e = g.registers.find(g.stack[static_cast<std::size_t>(i)].key);
        // An entry that is gone or has no label still takes a line, which keeps the line numbers
        // equal to the stack positions.
        labels.push_back(e && e->label ? *e->label : std::string());
    }
    AlertArgs b;
    b.message = "Aktywne ewidencje"_cp;
    b.options.emplace();
    for (auto& l : labels) b.options->push_back({std::move(l), {}});
    b.start = 0;
    const int depth = g.depth;
    const int pick = labels.empty() ? 0 : MYALERT(c, b);
    // The last line is the register already on the screen, so picking it changes nothing. With a
    // depth of 3, picks 1 and 2 switch and 3 stays.
    if (pick < 1 || pick >= depth) return kStay;
    const int key = g.stack[static_cast<std::size_t>(pick - 1)].key;
    // The chosen register is checked as its key would be: its condition may no longer hold.
    g.next_key = key;
    if (!CONDRIGHT(g.registers.find(key))) {
        g.next_key = 0;
        return kStay;
    }
    g.drop_switch = false;
    ENDEWID(9);
    return kLeave;
}

// Runs an entry given as an array, whether or not it belongs to a group. True means only that the
// action was run; the action's own value is dropped.
bool RUN_ACTION(const Value& entry) {
    RT_PROC("RUN_ACTION");
    if (!entry.is_array()) {
        refuse("Błędny opis ewidencji/funkcji"_cp);
        return false;
    }
    GroupEntry e = GroupEntry::from_array(entry);
    if (!condition_holds(e)) {
        // A false condition queues an Esc, while a missing right only shows the refusal and leaves
        // the keyboard alone.
        if (rt::has_console()) rt::console().keyboard("\x1b");
        return false;
    }
    if (!user_right(e.level)) {
        refuse(no_right_text());
        return false;
    }
    run_entry_action(e);
    return true;
}

void OFF_MODI(int level, const Value& items) {
    // With the right to the level, the items are left as they are. Otherwise each listed number is
    // set to 0; the range test comes before the cast, because converting a double outside the int
    // range is undefined.
    if (user_right(level) || !items.is_array()) return;
    for (const auto& n : items.array_items())
        if (n.is_number() && n.number() >= 1 && n.number() <= std::numeric_limits<int>::max())
            set_bar_item(static_cast<int>(n.number()), Value::integer(0));
}

// Hot keys without a label are left out, while registers are listed even without one, with just
// the key name.
std::string key_help_text() {
    RegisterGroups& g = register_groups();
    const std::string rule = [] {
        std::string r;
        for (int i = 0; i < 76; ++i) r += "─"_cp;
        return r;
    }();
    auto line = [](int key, const GroupEntry& e) {
        std::string name = FKEYDESC(key);
        // Pads the name to 10 characters so that the labels line up: "F1" gets eight spaces. The
        // max keeps resize from cutting a longer name.
        name.resize(std::max<std::size_t>(name.size(), 10), ' ');
        return name + e.label.value_or(std::string());
    };
    std::string text = "Klawisze funkcyjne"_cp;
    text += "\r\n" + rule;
    for (const auto& [key, e] : g.hot_keys.entries())
        if (e.label) text += "\r\n" + line(key, e);
    text += "\r\n" + rule;
    for (const auto& [key, e] : g.registers.entries()) text += "\r\n" + line(key, e);
    return text;
}

void EWGRDESCRIPT(const std::string& name) { form_hooks().put_help_text(name, key_help_text()); }

// ---------------------------------------------------------------- key names

std::string FKEYDESC(int code) {
    auto n = [](int i) { return std::to_string(i); };
    // The single codes must come before the ranges: 23 lies within 1 to 26 and would otherwise be
    // named "CTRL+W". A code that matches nothing gives an empty string.
    switch (code) {
        case 0: return {};
        case 28: return "F1";
        case 32: return "[Spacja]";
        case 281: return "ALT+P";
        case 305: return "ALT+N";
        case 274: return "ALT+E";
        case 401: return "Ctrl+\x19";
        case 397: return "Ctrl+\x18";
        case 30: return "Ctrl+PgDn";
        case 31: return "Ctrl+PgUp";
        case 23: return "Ctrl+End";
        case 29: return "Ctrl+Home";
        case -40: return "F11";
        case -41: return "F12";
        case -42: return "Shift+F11";
        case -43: return "Shift+F12";
        case -44: return "Ctrl+F11";
        case -45: return "Ctrl+F12";
        case -46: return "Alt+F11";
        case -47: return "Alt+F12";
        default: break;
    }
    // F1 has its own code above, so this range starts at F2: -1 gives 1 + 1 = 2 and -9 gives F10.
    // The three ranges below start at F1, as -10 gives -9 + 10 = 1.
    if (code >= -9 && code <= -1) return "F" + n(1 - code);
    if (code >= -19 && code <= -10) return "Shift+F" + n(-9 - code);
    if (code >= -29 && code <= -20) return "Ctrl+F" + n(-19 - code);
    if (code >= -39 && code <= -30) return "Alt+F" + n(-29 - code);
    // Code 3 gives 'A' + 2, so "CTRL+C".
    if (code >= 1 && code <= 26) return std::string("CTRL+") + static_cast<char>('A' + code - 1);
    // The Alt letters by the keyboard's rows (scan code + 256).
    static constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // kFirst[r] is the code of the first letter of kRows[r], so both arrays must keep the same
    // order. Code 287 is 286 + 1, the second letter of the middle row: "ALT+S".
    static constexpr int kFirst[] = {272, 286, 300};
    for (int r = 0; r < 3; ++r) {
        const std::string_view row = kRows[r];
        if (code >= kFirst[r] && code < kFirst[r] + static_cast<int>(row.size()))
            return std::string("ALT+") + row[static_cast<std::size_t>(code - kFirst[r])];
    }
    return {};
}

}  // namespace hr
