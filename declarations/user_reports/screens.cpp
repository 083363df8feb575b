/*
 * Shows the screens around a user-defined report: choosing a definition, viewing, changing or
 * deleting it, choosing the sort order, and opening the print menu. A choice starts from the file
 * list and either runs the report at once or reads its definition, lays it out as text lines and
 * acts on the button pressed. The screens hand the real work on to the run, the designer and the
 * print. The sort choice keeps its offered entries in a shared list, because it returns a pointer
 * into that list.
 */
#include "declarations/user_reports/screens.hpp"

#include <algorithm>
#include <filesystem>

#include "common/alert_hook.hpp"
#include "declarations/hr_prints.hpp"
#include "declarations/user_reports/run.hpp"
#include "employees/register_support.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/frame/frame.hpp"
#include "startup/stores/stores.hpp"

namespace hr::user_reports {

using rt::operator""_cp;
using rt::Value;

namespace {

// Widths are counted in bytes, one per column in the screen's code page. A 38-character heading in
// 78 columns gets (78 - 38) / 2 = 20 blanks in front; a text as wide as the field or wider is cut
// to it.
std::string centred(const std::string& s, int width) {
    if (static_cast<int>(s.size()) >= width) return s.substr(0, static_cast<std::size_t>(width));
    const int left = (width - static_cast<int>(s.size())) / 2;
    return rt::fmt::padr(std::string(static_cast<std::size_t>(left), ' ') + s, width);
}

// A setting that is not a logical value counts as switched off.
bool kadryup27() {
    const Value v = KADRYUP(27);
    return v.is_logical() && v.logical();
}

}  // namespace

std::vector<std::string> CZYTWYD() {
    std::error_code ec;
    std::vector<std::string> names;
    for (const rt::fs::DirEntry& e : rt::fs::list_dir("*.WYD", {}, ec)) {
        const std::size_t dot = e.name.rfind('.');
        // Names are put in upper case before the sort, so the order does not depend on how the
        // files' names are written.
        names.push_back(rt::upper(e.name.substr(0, dot)));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Builds plain text without touching the screen. Columns and sums missing from the catalogue still
// appear, under their codes, so a definition that refers to a removed entry can be viewed.
std::vector<std::string> definition_lines(const std::string& name, const ReportDefinition& d,
                                          const std::vector<CatalogueEntry>& catalogue) {
    std::vector<std::string> out;
    out.push_back(centred("ZMIANA/KASOWANIE WYDRUKU DEFINIOWANEGO", 78));
    out.push_back(centred("WYDRUK DEFINIOWANY: " + name + d.txtdef, 78));
    out.push_back("─Parametry wydruku:"_cp);
    out.push_back(" " + d.txtpar + KONCOWKA("ZNAK", "", "I", "ÓW"_cp, d.lr) + " W WIERSZU)");
    for (const std::string* t : {&d.tyt1, &d.tyt2, &d.tyt3}) {
        std::string s = rt::fmt::trimmed(*t);
        // A title of 61 characters or more becomes 56 plus three dots, 59 in all.
        if (s.size() > 60) s = s.substr(0, 56) + "...";
        out.push_back(std::string(t == &d.tyt1 ? "Tytuł "_cp : "      ") + s);
    }
    out.push_back("─Rozkład kolumn:"_cp);
    std::string ruler = d.p3 ? "=LP= " : "";
    const std::vector<std::string> cols = d.columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const CatalogueEntry* e = find_entry(catalogue, cols[i]);
        // Each column needs at least two places for its number; an unknown one is given three.
        // With a width of 7 the number starts at (7 - 2) / 2 = 2, so the first column reads
        // "==01===".
        const int w = std::max(e ? e->width : 3, 2);
        std::string seg(static_cast<std::size_t>(w), '=');
        const std::string num = rt::fmt::padl(std::to_string(i + 1), 2, '0');
        seg.replace(static_cast<std::size_t>((w - 2) / 2), 2, num);
        ruler += seg + " ";
    }
    out.push_back(ruler.substr(0, std::min<std::size_t>(ruler.size(), 78)));
    out.push_back("─Nazwy wybranych kolumn:"_cp);
    std::string row;
    for (std::size_t i = 0; i < cols.size() && i < 12; ++i) {
        const CatalogueEntry* e = find_entry(catalogue, cols[i]);
        const std::string item =
            rt::fmt::padl(std::to_string(i + 1), 2) + " " + rt::fmt::padr(e ? e->description : cols[i], 22);
        // Three items of 26 make a full row of 78 columns; a last row of one or two is added after
        // the loop.
        row += rt::fmt::padr(item, 26);
        if (i % 3 == 2) {
            out.push_back(row);
            row.clear();
        }
    }
    if (!row.empty()) out.push_back(row);
    out.push_back("─Kolumny do sumowania:"_cp);
    row.clear();
    const std::vector<std::string> sums = d.summed();
    for (std::size_t i = 0; i < sums.size() && i < 6; ++i) {
        const CatalogueEntry* e = find_entry(catalogue, sums[i]);
        row += rt::fmt::padr(e ? rt::fmt::trimmed(e->description) : sums[i], 25) + " ";
        if (i % 3 == 2) {
            out.push_back(row);
            row.clear();
        }
    }
    if (!row.empty()) out.push_back(row);
    out.push_back("─Ograniczenie stałe:"_cp);
    std::string lst = rt::fmt::trimmed(d.lst1);
    // The cut leaves at most 237 + 3 = 240 characters, which the loop below splits into three
    // lines of 78 and one of 6. An empty condition adds no line.
    if (lst.size() > 237) lst = lst.substr(0, 237) + "...";
    for (std::size_t i = 0; i < lst.size(); i += 78) out.push_back(lst.substr(i, 78));
    return out;
}

// The whole screen is saved first and put back after the answer, so the caller finds it as it was.
int WYSDRUK(const std::string& name, const ReportDefinition& d, const std::vector<CatalogueEntry>& catalogue) {
    rt::Console& c = rt::console();
    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    c.scroll(1, 0, c.maxrow() - 1, c.maxcol(), 0);
    int r = 1;
    for (const std::string& l : definition_lines(name, d, catalogue)) {
        // Keeps the bottom rows for the buttons: with maxrow 24 the lines fill rows 1 to 19 at
        // most, and the button box is then placed at row 19. Further lines are dropped.
        if (r >= c.maxrow() - 4) break;
        c.write_at(r++, 1, l);
    }
    AlertArgs a;
    a.options.emplace();
    for (const char* o : {"Kasowanie", "Zmiana", "Wyjście"}) a.options->push_back({rt::utf8_to_cp852(o), {}});
    a.deflt = 2;
    a.row = std::min(r + 1, c.maxrow() - 5);
    const int choice = MYALERT(c, a);
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    // Esc comes back as 0 and is turned into 3, the same as "Wyjście".
    return choice == 0 ? 3 : choice;
}

// Mode "W" runs the report and returns before the clean-up at the end; any other mode opens the
// definition, and the clean-up then follows whichever button was pressed.
void WYD_WKA(const std::string& mode) {
    const std::vector<std::string> names = CZYTWYD();
    if (names.empty()) {
        show_alert("Nie ma zbiorów definiujących wydruki"_cp);
        return;
    }
    std::vector<std::string> items;
    for (const std::string& n : names) items.push_back(rt::fmt::padr(n, 8));
    const int chosen = alert_list(rt::console(), "Wybierz wydruk:", items, 1);
    if (chosen < 1) return;
    // The list answers from 1, the vector counts from 0. The name is taken from the unpadded list,
    // since the items shown carry blanks up to 8 characters.
    const std::string name = names[static_cast<std::size_t>(chosen - 1)];
    if (mode == "W") {
        WYKONAJ(name);
        return;
    }
    std::optional<StoredDefinition> s = read_definition(definition_file(name));
    if (!s) {
        show_alert("Nie można odczytać definicji wydruku "_cp + definition_file(name));
        return;
    }
    POPRAWDEF1(*s);
    const std::vector<CatalogueEntry> catalogue = read_catalogue();
    const int action = WYSDRUK(name, s->def, catalogue);
    if (action == 1) {
        std::error_code ec;
        const auto r = rt::fs::resolve(definition_file(name), ec);
        // The removal goes through the resolved native path and takes an error code, so a file
        // that cannot be deleted raises no exception here.
        if (!ec && r.exists) std::filesystem::remove(r.native, ec);
    } else if (action == 2) {
        // DZBIOR exists only while the designer runs; the scope ends with this branch.
        rt::PrivateScope scope;
        scope.declare("DZBIOR", Value(name));
        WYD_DEF("Z", name);
    }
    // Every report's working files alike, whether it was the first of the list or not.
    if (kadryup27() && !reserved_name(name)) erase_working_files(name);
}

namespace {

// The entries the sort choice offered; the one chosen is handed out by address.
std::vector<CatalogueEntry>& offered_sort_entries() {
    // One list for the whole program: each sort choice overwrites it, so a pointer handed out
    // earlier must not be used after the next choice.
    static std::vector<CatalogueEntry> offered;
    return offered;
}
// The reset empties the list, which also ends the life of any pointer into it.
const rt::StateReset offered_reset("user reports: the sort choice's entries", [] { offered_sort_entries().clear(); });

}  // namespace

// The result points into the shared list, not into the catalogue passed in, and holds until the
// next call. An empty offer returns nullptr without showing a box.
const CatalogueEntry* WEZWI(const std::vector<CatalogueEntry>& catalogue, const ReportDefinition& d) {
    std::vector<CatalogueEntry>& offered = offered_sort_entries();
    offered = offered_entries(catalogue, d.zb, d.zb1);
    if (offered.empty()) return nullptr;
    rt::Console& c = rt::console();
    // This line is 77 characters long. At 80 columns only 74 fit, so both four-blank gaps shrink
    // to two and it becomes 73.
    std::string keys = "\x18\x19, PgUp, PgDn - przeglądanie    Enter - wybór kolejności    Esc - rezygnacja"_cp;
    // A box is six columns narrower than the screen: at 80 columns the gaps close up rather than the line being cut.
    if (static_cast<int>(keys.size()) > c.screen_cols() - 6) keys = rt::fmt::strtran(keys, "    ", "  ");
    std::vector<std::string> rows;
    for (const CatalogueEntry& e : offered)
        // as wide as the key line below them
        rows.push_back(rt::fmt::padr(rt::fmt::padr(e.description, 40) + " " + rt::fmt::trimmed(e.table),
                                     static_cast<std::int64_t>(keys.size())));
    AlertArgs a;
    a.message = "Proszę podać kolejność na wydruku: "_cp;
    a.options.emplace();
    for (const std::string& l : rows) a.options->push_back({l, {}});
    a.footer = keys;
    a.start = 1;
    // The rows end in blanks that bring them to the width of the key line, so trimming is turned
    // off.
    a.trim = false;
    const int n = MYALERT(c, a);
    if (n < 1 || n > static_cast<int>(offered.size())) return nullptr;
    return &offered[static_cast<std::size_t>(n - 1)];
}

// Needs a run in progress, as the hooks print through PRINTWYDDF. The hooks and the caller object
// are locals, so they last until the menu returns.
void print_through_menu() {
    regsupport::VariablesSetForNow hooks;
    for (bool preview : {false, true})
        hooks.put(preview ? "CZYM_PRZEG" : "CZYM_DRUK", Value(rt::make_native_block([preview](std::span<Value>) {
                      // The flag is captured by value, because the loop variable is gone by the
                      // time the menu calls the block.
                      print_for_hook(preview, [preview] { return PRINTWYDDF(preview); });
                      return Value();
                  })));
    RAMA("Wydruki definiowane");
    ReportCaller here;
    WYDRUK();
}

}  // namespace hr::user_reports
