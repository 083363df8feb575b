/*
 * Keeps the program's eight-slot colour scheme: reads it from COLOR.CFG, lets the user edit it,
 * and writes it back. The live scheme is the one array behind colour_slots(), shared by the
 * functions here. A change reaches the screen in two steps: ASSIGN_COLORS derives the C_* public
 * variables from the slots, and set_colour_from gives one of them to the console. UST_KOLORC shows
 * the full order of load, assign and set; KOLOR edits in a menu loop, and RUNCOLORS edits a single
 * role.
 */
#include "screen/colours/colours.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "common/alert_hook.hpp"
#include "common/textfiles.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/frame/frame.hpp"
#include "screen/help/help.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

constexpr const char* kFile = "COLOR.CFG";

// The position in kRoles is the menu number and is not the slot number: the fifth entry uses slot
// 7, which is index 6 of the scheme.
struct Role {
    const char* label;  // UTF-8 source text
    const char* help;
    int slot;  // 1-based
};
// Dialog order.
constexpr Role kRoles[] = {
    {"Tekst normalny", "__C_NORMAL", 1},       {"Tekst podświetlony", "__C_ENHANC", 2},
    {"Aktualne pole danych", "__C_GETACT", 3}, {"Pozostałe pola danych", "__C_GETPAS", 4},
    {"Aktywne menu", "__C_MENUAC", 7},         {"Nieaktywne menu", "__C_MENUPA", 8},
    {"Tekst komunikatów", "__C_COMENT", 5},    {"Tekst podpowiedzi", "__C_HELP", 6},
};

std::string label_of(const Role& r) { return rt::utf8_to_cp852(r.label); }

void set_var(const char* name, const std::string& value) {
    auto& vars = rt::memvars();
    // The variable is declared public on first use, so it stays visible after the calling
    // procedure ends.
    if (!vars.exists(name)) vars.declare_public(name);
    vars.assign(name, rt::Value(value));
}

std::string text_var(const char* name) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string();
}

// One role picked, the scheme marked changed when it differs.
bool pick_role(int item) {
    // item is the 1-based menu position and is not checked here; both callers make sure it lies in
    // range.
    const Role& r = kRoles[item - 1];
    // A reference into the live scheme, so the assignment below changes the shared state at once,
    // before any question about saving.
    std::string& slot = colour_slots()[static_cast<std::size_t>(r.slot - 1)];
    std::string label = label_of(r);
    std::erase(label, ' ');
    std::string chosen = MYCOLOR(3, 0, slot, label);
    if (chosen == slot) return false;
    slot = chosen;
    ASSIGN_COLORS();
    return true;
}

// The save question after a change: false when the user went back (Esc).
bool offer_save(const ColourSlots& before) {
    int answer = alert(rt::console(), "Zapisać zmienioną definicję kolorów ?"_cp, {"Tak", "Nie"});
    if (answer == 0) return false;
    // Answer 1 is "Tak" and 2 is "Nie". After "Nie" nothing is written, but the new colours stay
    // in memory.
    if (answer == 1 && !write_color_cfg(colour_slots())) {
        show_alert("Błąd zapisu zbioru COLOR.CFG;;Definicje kolorów nie zostały zapisane !"_cp);
        // After a failed write the scheme goes back to the caller's snapshot. The C_* variables
        // still hold the rejected colours until the caller runs ASSIGN_COLORS, and the result is
        // still true, so KOLOR ends.
        colour_slots() = before;
    }
    return true;
}

}  // namespace

const ColourSlots& default_colour_slots() {
    static const ColourSlots d = {"N+/W*", "B+/W*", "W+/N", "N/BG*", "B+/W", "B/GR*", "N/W", "B+/W"};
    return d;
}

ColourSlots& colour_slots() {
    static ColourSlots s = default_colour_slots();
    return s;
}

// The last line that splits into exactly eight fields wins; blank lines and lines starting with a
// semicolon are skipped. Without such a line the slots keep their values, apart from the final
// adjustment.
void apply_color_cfg(const std::string& text, ColourSlots& slots) {
    std::optional<std::vector<std::string>> candidate;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find_first_of("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Moving start past the end of the text is what stops the loop after a last line without a
        // line break. A CR LF pair yields an extra empty line, which is skipped.
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        std::string_view t = rt::fmt::alltrim(line);
        if (t.empty() || t[0] == ';') continue;
        auto fields = split_fields(t, ",");
        if (fields.size() == 8) candidate = std::move(fields);
    }
    if (candidate)
        for (std::size_t i = 0; i < 8; ++i)
            if (!(*candidate)[i].empty()) slots[i] = (*candidate)[i];
    // With both slots at N/W the current data field would look the same as the others, so the
    // current one is changed to W+/W.
    if (slots[2] == "N/W" && slots[3] == "N/W") slots[2] = "W+/W";
}

std::string color_cfg_line(const ColourSlots& slots) {
    std::string line;
    for (const auto& s : slots) line += s + ", ";
    return line + "\r\n";
}

// A path that cannot be resolved or a file that cannot be opened leaves the scheme as it stands,
// so a missing COLOR.CFG is no error.
void GET_COLORS() {
    std::filesystem::path path;
    rt::ProtectedSection own_errors;
    try {
        path = rt::fs::native_path(kFile);
    } catch (const std::exception&) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    apply_color_cfg(text, colour_slots());
}

// Builds the five-part colour strings, with the third and fourth parts fixed at N/N. With the
// default scheme C_S becomes "N+/W*, W+/N, N/N, N/N, N/BG*", taken from slots 1, 3 and 4.
std::array<std::pair<const char*, std::string>, 8> colour_variables(const ColourSlots& s) {
    auto spec = [](const std::string& standard, const std::string& enhanced, const std::string& unselected) {
        return standard + ", " + enhanced + ", N/N, N/N, " + unselected;
    };
    return {{{"C_S", spec(s[0], s[2], s[3])},
             {"C_1", spec(s[1], s[2], s[3])},
             {"C_I", spec(s[3], s[0], s[0])},
             {"C_I1", spec(s[2], s[0], s[0])},
             {"C_R", spec(s[7], s[2], s[3])},
             {"C_R1", spec(s[6], s[2], s[3])},
             {"C_K", spec(s[4], s[2], s[3])},
             {"C_H", spec(s[5], s[2], s[3])}}};
}

void ASSIGN_COLORS() {
    for (const auto& [name, value] : colour_variables(colour_slots())) set_var(name, value);
}

void set_colour_from(const char* variable) {
    if (!rt::has_console()) return;
    std::string v = text_var(variable);
    // An unset variable, or one that is not text, reads as empty and leaves the console colour
    // alone.
    if (!v.empty()) rt::console().set_color(v);
}

void UST_KOLORC() {
    GET_COLORS();
    ASSIGN_COLORS();
    set_colour_from("C_S");
}

std::string COLORGET() { return colour_slots()[3] + ", " + colour_slots()[2]; }

// Writes a temporary file first and renames it over COLOR.CFG only after write, fsync and close
// have all succeeded, so a failure on the way leaves the old file whole.
bool write_color_cfg(const ColourSlots& slots) {
    const std::string line = color_cfg_line(slots);
    std::error_code ec;
    // Created in the target's own folder so that the rename stays within one file system.
    rt::fs::TempFile tmp = rt::fs::make_temp_file(rt::fs::folder_part(kFile), "$", ".TMP", ec);
    if (ec) return false;
    if (!rt::fs::write_all(tmp.fd().get(), line) || ::fsync(tmp.fd().get()) != 0 || !tmp.fd().close()) {
        tmp.remove();
        return false;
    }
    if (!rt::fs::rename_file(tmp.path(), kFile, rt::fs::Overwrite::yes, ec)) {
        tmp.remove();
        return false;
    }
    tmp.keep();
    return true;
}

void KOLOR() {
    if (!rt::has_console()) return;
    // Taken before GET_COLORS reads the file again, so a failed save returns to the scheme in
    // force on entry, not to the one in the file.
    const ColourSlots before = colour_slots();
    RAMA();
    GET_COLORS();
    ASSIGN_COLORS();
    bool changed = false;
    int last = 1;
    for (;;) {
        set_colour_from("C_S");
        RAMA0("USTAWIANIE KOLORÓW"_cp);
        AlertArgs a;
        a.message = "Wybierz";
        std::vector<AlertOption> opts;
        for (const auto& r : kRoles) {
            opts.push_back({label_of(r), std::nullopt});
            a.help.per_option.emplace_back(r.help);
        }
        a.help.given_per_option = true;
        a.options = std::move(opts);
        a.start = last;
        int item = MYALERT(rt::console(), a);
        if (item > 0) {
            last = item;
            // pick_role stands on the left so that it runs every time; with changed first, the ||
            // would skip the dialog after the first change.
            changed = pick_role(item) || changed;
            continue;
        }
        // Leaving the menu ends the loop at once if nothing changed. Otherwise the save question
        // decides, and Esc there returns to the menu.
        if (!changed || offer_save(before)) break;
    }
    // Needed because offer_save may have put the old scheme back after a failed write.
    ASSIGN_COLORS();
}

void RUNCOLORS(const std::string& item) {
    if (!rt::has_console()) return;
    int n = 0;
    try {
        // Text that does not start with a number, or a number too large for int, throws and ends
        // the call quietly; "3abc" is read as 3.
        n = std::stoi(std::string(rt::fmt::alltrim(item)));
    } catch (const std::exception&) {
        return;
    }
    if (n < 1 || n > 8) return;
    const ColourSlots before = colour_slots();
    // The answer is not used: with no menu to return to, Esc acts like "Nie" and keeps the new
    // colours in memory unsaved.
    if (pick_role(n)) offer_save(before);
    ASSIGN_COLORS();
}

void reset_colour_state() { colour_slots() = default_colour_slots(); }

namespace {

// Constructed during static initialisation to register the reset with the runtime. The reset
// restores the slots only; the C_* variables follow at the next ASSIGN_COLORS.
const rt::StateReset colours_reset("screen: colours", reset_colour_state);

}  // namespace

}  // namespace hr
