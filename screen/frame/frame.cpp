/*
 * Paints the fixed parts of the screen: two title rows, the corner text and the main box.
 * title_row0, title_row1 and S only build texts from the session facts and memory variables, while
 * the painting functions put them on the console and return at once when there is none. RAMA draws
 * the box and then leaves the title to RAMA0. Colours are read from memory variables at each call,
 * so a change shows at the next painting.
 */
#include "screen/frame/frame.hpp"

#include <fstream>

#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/session_facts.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// A variable that is missing or not a text gives an empty string, which callers take as not set.
std::string text_var(const char* name) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string();
}

std::string single_blanks(std::string s) {
    // Removes one blank of a pair and searches again from the same place, so a run of any length
    // shrinks to one.
    for (auto p = s.find("  "); p != std::string::npos; p = s.find("  ", p)) s.erase(p, 1);
    return s;
}

// Kilobytes of memory the machine has available.
long available_kb() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long value = 0;
    std::string unit;
    // Reads a name, a number and a unit at a time and stops at the wanted name. If the file cannot
    // be read the result is 0, which S shows as "0k".
    while (in >> key >> value >> unit)
        if (key == "MemAvailable:") return value;
    return 0;
}

void write_row(int row, const std::string& text, const char* colour_var) {
    rt::Console& c = rt::console();
    std::string colour = text_var(colour_var);
    // An empty view is passed when the variable gives no colour.
    c.write_at(row, 0, text, colour.empty() ? std::string_view() : std::string_view(colour));
}

}  // namespace

std::string S() {
    std::string maker = text_var("S");
    rt::Value* mem = rt::memvars().find("MEMMEMO");
    if (mem && mem->is_logical() && mem->logical()) {
        // Padded to the maker's name, never cut: a cut number would be a wrong one.
        std::string kb = std::to_string(available_kb()) + "k";
        // With a maker's name of 12 characters "81234k" gets 6 blanks in front, so the text still
        // ends in the same column and covers the old one.
        return kb.size() < maker.size() ? rt::fmt::padl(kb, static_cast<std::int64_t>(maker.size())) : kb;
    }
    return maker;
}

std::string title_row0(const std::string& title, const std::optional<std::string>& subtitle, int width) {
    std::string head = session_facts().module_name();
    // A given subtitle, even an empty one, replaces the session's; only nullopt falls back to it.
    if (subtitle) {
        head += " " + *subtitle;
    } else if (std::string sub = session_facts().module_subtitle(); !sub.empty()) {
        head += " " + sub;
    }
    std::string s = S();
    // The 2 stands for the blanks on both sides of the title. Width 80 with a head of 10 and a
    // corner text of 12 leaves 56, and 10 + 1 + 56 + 1 + 12 = 80. Texts too long for the row would
    // make it negative, hence the max below.
    const auto room = static_cast<std::int64_t>(width - 2) - static_cast<std::int64_t>(head.size() + s.size());
    return head + " " + rt::fmt::padc(title, std::max<std::int64_t>(room, 0)) + " " + s;
}

std::string title_row1(int width) {
    const SessionFacts& facts = session_facts();
    std::string set = single_blanks(rt::fmt::trimmed(facts.dataset_item(2)));
    std::string dept = rt::fmt::trimmed(facts.dataset_item(3));
    std::string dept_part = dept.empty() ? std::string() : " Oddział:"_cp + dept;
    std::string set_part = set.empty() ? std::string() : "Zestaw danych:" + set;
    // The left part is padded to what the department leaves, so the department ends in the last
    // column: a 14-character part leaves 66 of 80.
    return rt::fmt::padr(set_part, width - static_cast<std::int64_t>(dept_part.size())) + dept_part;
}

void RAMA0(const std::optional<std::string>& title, const std::optional<std::string>& subtitle) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    const int width = c.screen_cols();
    write_row(0, title_row0(title.value_or(""), subtitle, width), "C_K");
    write_row(1, title_row1(width), "C_K");
    MW_LINIA(2);
}

void RAMA(const std::optional<std::string>& title, const std::optional<std::string>& subtitle) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    std::string cs = text_var("C_S");
    // The blank after the frame characters is the fill, so the inside of the box is cleared too.
    c.dispbox(3, 0, c.maxrow() - 1, c.maxcol(), rt::frame_single() + " ", cs);
    RAMA0(title, subtitle);
}

void RAMA1(const std::optional<std::string>& title) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    const int width = c.screen_cols();
    std::string s = S();
    // One blank, the title field, one blank and the corner text add up to the width: 1 + 66 + 1 +
    // 12 = 80.
    write_row(0, " " + rt::fmt::padc(title.value_or(""), width - 2 - static_cast<std::int64_t>(s.size())) + " " + s,
              "C_K");
    write_row(1, std::string(static_cast<std::size_t>(width), ' '), "C_K");
    MW_LINIA(2);
}

void DISPMEMO() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    std::string s = S();
    std::string ck = text_var("C_K");
    const int row = c.row(), col = c.col();
    // Right-aligned by its length: with maxcol 79 and 12 characters it starts in column 68.
    // Without C_K it is white on black.
    c.write_at(0, c.maxcol() + 1 - static_cast<int>(s.size()), s, ck.empty() ? std::string("w/n") : ck);
    c.set_cursor(row, col);
}

void SUKS() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    // The banner is padded to this width, which clears the rest of the row.
    const int width = c.screen_cols();
    // The maker's name alone: no contact text is configured.
    write_row(1, rt::fmt::padr(text_var("S") + " sp.z o.o.", width), "C_K");
}

}  // namespace hr
