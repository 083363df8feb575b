// The report options screen (OBWYDR): standards, the filter editor, type, order, summary or printer settings, and
// the run's filter. The report definition provides its PRIVATE variables (TNAE, TNAZ, TPIK, TTYP, TOPTYP, TINF,
// TSORT, ZBD, ZBS, T, MASTER_FILTR) before calling it.
#include <algorithm>

#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printers/printer_dialogs.hpp"
#include "printing/printers/report_options.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/modal_loop.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/registers/key_bar.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

namespace {

using rt::fmt::trimmed;

// A variable that is missing or not an array gives an empty list, so the callers test sizes
// instead of the variable itself.
std::vector<std::string> texts_of(const char* name) {
    std::vector<std::string> out;
    if (const Value* v = rt::memvars().find(name); v && v->is_array())
        for (const Value& e : v->array_items()) out.push_back(e.is_text() ? e.text() : text_of(e));
    return out;
}

// The default stands in for a missing variable and for one that isn't text; an existing but empty
// text is returned as it is.
std::string text_var(const char* name, std::string deflt = {}) {
    const Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : deflt;
}

// The state of one OBWYDR call. It lives on that call's stack, and the other functions reach it
// through active(). The lists are copies made on entry; `set` is the part a standard file stores.
struct OptionsScreen {
    FilterColumns columns;
    std::vector<std::string> types, type_names, infos, sorts;
    std::string prefix;  // ZBD
    bool screen = true;  // T = "E"
    ReportOptionsSet set;
    // The name shown in the panel; empty for the unnamed standard.
    std::string standard;
    int current_row = 0;  // of the filter editor
};

// Returns a reference to the pointer so that OBWYDR can set it and put it back. It is null while
// no options screen runs, which the functions below test first.
OptionsScreen*& active() {
    static OptionsScreen* s = nullptr;
    return s;
}

const rt::StateReset options_screen_reset("printing: report options screen", [] { active() = nullptr; });

rt::dbf::WorkArea& table() { return rt::dbf::Workspace::instance().current(); }

// The value of a column on the current record: its type and width.
Value column_value(const OptionsScreen& s, int column) {
    // Columns count from 1. An index outside the fields gives empty text, so the caller sees a
    // text column of width 0.
    if (column < 1 || column > static_cast<int>(s.columns.fields.size())) return Value("");
    try {
        rt::ProtectedSection guard;
        return rt::eval_text(s.columns.fields[static_cast<std::size_t>(column - 1)]);
    } catch (const rt::Error&) {
        // An expression that fails on the current record counts as empty text too, so the editor
        // goes on without a type or width for it.
        return Value("");
    }
}

// Codes are two characters wide, as FilterRow stores them, and the labels are UTF-8 until DEFWYDF1
// converts them. "$ " is left out because its label and its availability depend on the column's
// type.
const std::vector<std::pair<std::string, std::string>>& relations() {
    static const std::vector<std::pair<std::string, std::string>> r = {
        {"= ", "=  równe  "},     {"# ", "#  nierówne      "},         {"> ", ">  większe    "},
        {"< ", "<  mniejsze   "}, {">=", ">= większe równe         "}, {"<=", "<= mniejsze równe        "}};
    return r;
}

// Rows end at the first column 0 or at the end of the vector: columns 2, 5, 0, 3 count as 2. Code
// that appends or checks rows must cut the vector to this length first.
std::size_t row_count(const OptionsScreen& s) {
    std::size_t n = 0;
    while (n < s.set.rows.size() && s.set.rows[n].column != 0) ++n;
    return n;
}

void say(int row, int col, const std::string& text) { rt::console().write_at(row, col, text); }

constexpr int kFilterRows = 14;       // shown in the filter box
constexpr std::size_t kInfoRows = 6;  // of a type's description

}  // namespace

// The pointer leads into OBWYDR's local state, so it must not be kept after that call returns.
ReportOptionsSet* active_options() { return active() ? &active()->set : nullptr; }
const FilterColumns* active_columns() { return active() ? &active()->columns : nullptr; }

// Puts back the defaults of ReportOptionsSet, rows and filter included; the name of the standard
// stays.
void ZERODEF() {
    if (OptionsScreen* s = active()) s->set = ReportOptionsSet{};
}

// Drops the rows but not the filter text built from them.
void ZEROTAB() {
    if (OptionsScreen* s = active()) s->set.rows.clear();
}

void ZEROSTAND() {
    OptionsScreen* s = active();
    if (!s) return;
    ZERODEF();
    // The first type of the report's list, or the text of ZBS when the report lists no types.
    s->set.type = !s->types.empty() ? s->types.front() : text_var("ZBS");
    // The table's present order becomes the default, at least 1: an order of 0 is stored as "1".
    s->set.sort = std::to_string(std::max(1, table().order()));
    ZEROTAB();
}

void PINFDISP(int row, const std::string& text) {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    // Padding to 31 wipes what a longer earlier text left. On an 80-column screen the text takes
    // columns 48 to 78.
    say(row, c.screen_cols() - 32, rt::fmt::padr(text, 31));
}

// n counts from 1. A line past the last description is drawn blank, which removes deleted rows
// from the box. Outside 1 to 14 nothing is drawn.
void FILC(int n) {
    OptionsScreen* s = active();
    if (!s || !rt::has_console() || n < 1 || n > kFilterRows) return;
    const std::vector<std::string> lines = FLT2NPOCZ(s->set.rows, s->columns);
    const std::size_t at = static_cast<std::size_t>(n - 1);
    say(3 + n, 1, rt::fmt::padr(at < lines.size() ? lines[at] : std::string(), 40));
}

void RAMFIL() {
    if (!active() || !rt::has_console()) return;
    say(3, 1, rt::fmt::padr("F I L T R", 40));
    for (int n = 1; n <= kFilterRows; ++n) FILC(n);
    RAMFIL1();
}

void RAMFIL1() {
    OptionsScreen* s = active();
    if (!s || !rt::has_console()) return;
    say(18, 1, std::string(s->set.case_sensitive ? "[X]" : "[ ]") + " rozróżnianie wielkich i małych liter"_cp);
}

void KOMCHOICE1() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    say(c.screen_rows() - 2, 0, rt::fmt::padr("F2 Strzałki ( ) 9 0 & + F6 End  Esc "_cp, c.screen_cols()));
    PROGINFO("Strzałki pionowe-wybór pozycji. Strzałka w prawo-aktualizacja. F2-rozróżnianie"_cp);
}

void KOMGET() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    say(c.screen_rows() - 2, 0,
        rt::fmt::padr("Strzałki Home End Del Backsp Ins ^Y ^U PgUp PgDn Enter Esc"_cp, c.screen_cols()));
    PROGINFO("Wprowadź zawartość pola i zatwierdź klawiszem Enter."_cp);
}

void PROGINFO(const std::string& text) {
    if (rt::has_console()) CMT(rt::console(), text);
}

std::optional<std::string> RAMWYDZ() {
    if (!rt::has_console()) return std::nullopt;
    // Six blanks give the entry its width, matching the six positions of the picture below.
    Value typed(std::string(6, ' '));
    AlertArgs a;
    a.message = "Wprowadź nową nazwę zbioru"_cp;
    a.fields = {ALERTGET(rt::GetSetBlock::of(typed), "ZBIOR", "@! NNNNNN", {}, {}, "", "", "_WO_ZBIOR")};
    if (MYALERT(rt::console(), a) != 1) return std::nullopt;
    // A name confirmed while blank comes back as an empty text, not nullopt; DEFWYDZ refuses both.
    return trimmed(typed.text());
}

std::vector<std::string> NWYBUZ1() {
    OptionsScreen* s = active();
    std::vector<std::string> names;
    if (!s) return names;
    for (const rt::fs::DirEntry& e : rt::fs::list_dir(s->prefix + "*.DEW")) {
        std::string n = rt::upper(e.name);
        // Cuts the prefix and the four characters of ".DEW": with the prefix "KAD", "KADLISTA.DEW"
        // has 12 characters, and 12 - 3 - 4 = 5 leave "LISTA". This relies on the listed name
        // starting with the prefix.
        n = n.substr(s->prefix.size(), n.size() - s->prefix.size() - 4);
        // A file named by the prefix alone is the unnamed standard that OBWYDR loads and saves
        // itself, so it isn't offered.
        if (!n.empty()) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    // Added after the sort so that it stays item 1; DEFWYDS takes choice 1 as the reset and higher
    // choices as standards.
    names.insert(names.begin(), "Zerowanie warunków"_cp);
    return names;
}

bool TKASOW() { return rt::has_console() && alert(rt::console(), "Kasować?"_cp, {"TAK", "NIE"}) == 1; }

// Redraws the panels at the right and then the filter box from the current state; the argument has
// no effect.
void PINFORM(int /*n*/) {
    OptionsScreen* s = active();
    if (!s || !rt::has_console()) return;
    std::string type_name;
    // Type codes and names are parallel lists. A code without a name leaves the panel line blank.
    for (std::size_t i = 0; i < s->types.size(); ++i)
        if (s->types[i] == s->set.type && i < s->type_names.size()) type_name = rt::upper(s->type_names[i]);
    // Text that isn't a number gives 0, which the range check below turns into an empty name.
    const int sort = std::atoi(s->set.sort.c_str());
    const std::string sort_name =
        sort >= 1 && sort <= static_cast<int>(s->sorts.size()) ? s->sorts[static_cast<std::size_t>(sort - 1)] : "";
    PINFDISP(3, "Skierowanie: " + std::string(s->screen ? "EKRAN" : "DRUKARKA"));
    PINFDISP(5, "Standard: " + s->standard);
    PINFDISP(7, "Typ: " + type_name);
    PINFDISP(9, "Uporządk.wg.: "_cp + sort_name);
    PINFDISP(11,
             s->screen ? "Podsumowanie: " + s->set.sum : "Zbiór: "_cp + text_of(printer_module().item(prn::kDevice)));
    PINFDISP(13, "Waluta: ");
    RAMFIL();
}

bool DEFWYD(const std::string& name) {
    OptionsScreen* s = active();
    if (!s) return false;
    PROGINFO("Wczytywanie zbioru "_cp + name + "...");
    const std::optional<LoadedStandard> loaded = load_report_standard(s->prefix + name + ".DEW", s->types);
    // A missing or damaged file leaves the current options as they were, whereas a readable but
    // invalid one resets them below. Both return false.
    if (!loaded) return false;
    if (!loaded->valid) {
        ZEROSTAND();
        return false;
    }
    // The options are replaced in one step, after the checks, so a failed load never leaves them
    // half changed.
    s->set = loaded->set;
    s->standard = name;
    return true;
}

// nullopt asks for a name, while an empty text is a name in itself: it writes the file named by
// the prefix alone, as OBWYDR does before a run.
bool DEFWYDZ(std::optional<std::string> given) {
    OptionsScreen* s = active();
    if (!s) return false;
    std::string name = given.value_or("");
    if (!given) {
        const std::optional<std::string> typed = RAMWYDZ();
        if (!typed || typed->empty()) return false;
        name = *typed;
        s->standard = name;
    }
    PROGINFO("Zapisywanie zbioru..."_cp);
    return save_report_standard(s->prefix + name + ".DEW", s->set);
}

void DEFWYDS() {
    OptionsScreen* s = active();
    if (!s || !rt::has_console()) return;
    rt::Console& c = rt::console();
    PROGINFO("Wczytywanie zdefiniowanych standardów..."_cp);
    for (;;) {
        // Read again on each pass, so a deleted standard is gone from the list shown next.
        const std::vector<std::string> items = NWYBUZ1();
        // Del on a standard chooses it to be deleted.
        bool del = false;
        // The handler notes Del and then feeds Enter, which makes the list return the highlighted
        // item as if it had been chosen; `del` tells the two cases apart.
        const rt::KeyBlock before = c.set_key(key::Del, [&](const rt::KeyCallContext&) {
            del = true;
            c.put_key(key::Enter);
        });
        const int choice = alert_list(c, "", items);
        // Put back before anything else runs, because the handler refers to `del`, which ends with
        // this pass of the loop.
        c.set_key(key::Del, before);
        // Item 1 is the reset entry and has no file, so Del on it just shows the list again.
        if (del && choice > 1) {
            if (TKASOW()) {
                // A failed deletion raises no error; the standard simply appears in the list
                // again.
                std::error_code ec;
                rt::fs::erase_file(s->prefix + items[static_cast<std::size_t>(choice - 1)] + ".DEW", ec);
            }
            continue;
        }
        if (del) continue;
        if (choice == 1) ZEROSTAND();
        if (choice > 1) DEFWYD(items[static_cast<std::size_t>(choice - 1)]);
        // Esc comes here as well, with neither branch taken, and keeps the current options.
        return;
    }
}

// Edits a copy of the row and stores it after the value is confirmed, so leaving earlier changes
// nothing. Esc in the column or relation list ends the entry of a new row, but for an existing row
// it keeps the old choice and goes on.
bool DEFWYDF1(std::size_t index) {
    OptionsScreen* s = active();
    if (!s || !rt::has_console()) return false;
    rt::Console& c = rt::console();
    // Any index at or past the last row means a new one, which is appended wherever the index
    // points.
    const bool fresh = index >= row_count(*s);
    FilterRow r = fresh ? FilterRow{} : s->set.rows[index];
    const int column = alert_list(c, "", s->columns.names, std::max(1, r.column));
    if (column < 1) {
        if (fresh) return false;
    } else if (column != r.column) {
        r.column = column;
        const Value v = column_value(*s, column);
        // The old value may have another type than the new column, so it restarts as 0, an empty
        // date or an empty text.
        r.value = v.is_number() ? Value::integer(0) : v.is_date() ? Value(rt::Date{}) : Value(std::string());
    }
    // The current record supplies the type and the text width of the column; nothing else here
    // describes them.
    const Value sample = column_value(*s, r.column);
    std::vector<std::string> labels;
    std::vector<std::string> codes;
    for (const auto& [code, label] : relations()) {
        labels.push_back(rt::utf8_to_cp852(label));
        codes.push_back(code);
    }
    // "$ " compares the month of a date or searches within a text; a numeric column doesn't get
    // it.
    if (!sample.is_number()) {
        labels.push_back(sample.is_date() ? "$  miesiąc równy"_cp : "$  zawiera "_cp);
        codes.emplace_back("$ ");
    }
    const auto at = std::find(codes.begin(), codes.end(), r.relation);
    const int rel = alert_list(c, "", labels, at == codes.end() ? 1 : static_cast<int>(at - codes.begin() + 1));
    if (rel < 1) {
        if (fresh) return false;
    } else {
        r.relation = codes[static_cast<std::size_t>(rel - 1)];
    }
    // The value, with the column's picture or one of its width.
    std::string picture = r.column <= static_cast<int>(s->columns.pictures.size())
                              ? s->columns.pictures[static_cast<std::size_t>(r.column - 1)]
                              : "";
    Value edited = r.value;
    // This relation compares a month number, so the entry becomes a two-digit number even though
    // the column is a date. A month entered earlier is kept; a date gives way to 0.
    if (sample.is_date() && r.relation == "$ ") {
        picture = "99";
        if (!edited.is_number()) edited = Value::integer(0);
    } else if (sample.is_text()) {
        // The entry is as wide as the column's text. Without a picture, a column of 60 characters
        // is edited in a window of 40 that scrolls.
        const std::size_t width = sample.text().size();
        edited = Value(rt::fmt::padr(edited.is_text() ? edited.text() : "", width));
        if (picture.empty()) picture = width > 40 ? "@XS40" : "";
    }
    AlertArgs a;
    a.fields = {ALERTGET(rt::GetSetBlock::of(edited), "WARUNEK", picture, {}, {},
                         s->columns.names[static_cast<std::size_t>(r.column - 1)] + " " + r.relation, "",
                         "_WO_WARUNE")};
    KOMGET();
    if (MYALERT(c, a) != 1) return false;
    // Removes the padding added for the entry, so it doesn't become part of the condition.
    r.value = edited.is_text() ? Value(trimmed(edited.text())) : edited;
    if (fresh) {
        // Cuts off an end row with column 0 and whatever follows it. A row appended behind it
        // would not be counted by row_count.
        s->set.rows.resize(row_count(*s));
        s->set.rows.push_back(r);
    } else {
        s->set.rows[index] = r;
    }
    return true;
}

// The menu form of the keys & + ( ) 9 0 of DEFWYDF, with the same limit of two parentheses a side.
// Esc leaves the row unchanged.
void DEFWYDF2(std::size_t index) {
    OptionsScreen* s = active();
    if (!s || index >= row_count(*s) || !rt::has_console()) return;
    FilterRow& r = s->set.rows[index];
    const int choice = alert_list(rt::console(), "",
                                  {"& łączone przez I"_cp, "U łączone przez LUB"_cp, "( Lewy nawias",
                                   "  Kasowanie lewego nawiasu", ") Prawy nawias", "  Kasowanie prawego nawiasu"});
    switch (choice) {
        case 1: r.join = '&'; break;
        case 2: r.join = 'U'; break;
        case 3:
            if (r.left.size() < 2) r.left += "(";
            break;
        case 4:
            if (!r.left.empty()) r.left.pop_back();
            break;
        case 5:
            if (r.right.size() < 2) r.right += ")";
            break;
        case 6:
            if (!r.right.empty()) r.right.pop_back();
            break;
        default: break;
    }
}

// Edits the rows in place and builds the filter text when End accepts them. Until then the filter
// still belongs to the earlier rows.
void DEFWYDF() {
    OptionsScreen* s = active();
    if (!s || !rt::has_console()) return;
    rt::Console& c = rt::console();
    // Taken before the first row is entered, so Esc undoes that row too, along with the case
    // setting.
    const ReportOptionsSet undo = s->set;
    std::size_t at = 0;
    if (row_count(*s) == 0) DEFWYDF1(0);
    KOMCHOICE1();
    for (;;) {
        PINFORM(0);
        say(4 + static_cast<int>(at), 0, ">");
        const int k = rt::wait_key(c, 0);
        say(4 + static_cast<int>(at), 0, " ");
        const std::size_t n = row_count(*s);
        // Null on the empty line below the last row, where the row keys do nothing and Right adds
        // a row. It must not be used after a case that changes the vector.
        FilterRow* r = at < n ? &s->set.rows[at] : nullptr;
        switch (k) {
            case key::F2: s->set.case_sensitive = !s->set.case_sensitive; break;
            case key::Up:
                if (at > 0) --at;
                break;
            case key::Down:
                // The cursor may go one past the last row, to the line for a new one: with 3 rows
                // it runs from 0 to 3. Index 13 is the last of the 14 lines shown.
                if (at < n && at < 13) ++at;
                break;
            case '(':
                if (r && r->left.size() < 2) r->left += "(";
                break;
            case ')':
                if (r && r->right.size() < 2) r->right += ")";
                break;
            case '9':
                if (r && !r->left.empty()) r->left.pop_back();
                break;
            case '0':
                if (r && !r->right.empty()) r->right.pop_back();
                break;
            case '&':
                if (r) r->join = '&';
                break;
            case '+':
                if (r) r->join = 'U';
                break;
            case key::Del:
                // The rows below move up, so the cursor then stands on the next row or on the
                // empty line and needs no correction.
                if (r) s->set.rows.erase(s->set.rows.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case key::Right:
                DEFWYDF1(at);
                KOMCHOICE1();
                break;
            case key::F6: DEFWYDF2(at); break;
            case key::Esc: s->set = undo; return;
            case key::End:
                if (row_count(*s) == 0) {
                    s->set.filter.clear();
                    return;
                }
                // An end row must go before the checks: SPRLUB clears the join of the last
                // element, which has to be a real condition.
                s->set.rows.resize(row_count(*s));
                // SPRLUB changes the joins, so it runs after the parentheses have passed. If
                // either check fails, the editor stays open with the rows kept.
                if (SPRNAW(s->set.rows) && SPRLUB(s->set.rows)) {
                    s->set.filter = SYNFILTR(s->set.rows, s->columns, s->set.case_sensitive);
                    return;
                }
                break;
            default: break;
        }
    }
}

void DEFWYDT() {
    OptionsScreen* s = active();
    if (!s || s->type_names.empty() || !rt::has_console()) return;
    const auto at = std::find(s->types.begin(), s->types.end(), s->set.type);
    // The chosen type's longer description beside the list, 23 characters a line.
    const std::size_t type_at = static_cast<std::size_t>(at - s->types.begin());
    // The description belongs to the type set on entry and doesn't follow the highlight in the
    // list.
    const std::string info = type_at < s->infos.size() ? trimmed(s->infos[type_at]) : std::string();
    std::vector<std::string> info_lines;
    // Text of 50 characters gives lines of 23, 23 and 4. Six lines hold 138 characters, and the
    // rest is not shown.
    for (std::size_t i = 0; i < info.size() && info_lines.size() < kInfoRows; i += 23)
        info_lines.push_back(info.substr(i, 23));
    for (std::size_t i = 0; i < kInfoRows; ++i)
        PINFDISP(15 + static_cast<int>(i), i < info_lines.size() ? " " + info_lines[i] : std::string());
    const int choice =
        alert_list(rt::console(), "", s->type_names, at == s->types.end() ? 1 : static_cast<int>(type_at + 1));
    for (std::size_t i = 0; i < kInfoRows; ++i) PINFDISP(15 + static_cast<int>(i), "");
    // The list shows the names but the code is stored, so a name without a code at its position
    // changes nothing.
    if (choice >= 1 && choice <= static_cast<int>(s->types.size()))
        s->set.type = s->types[static_cast<std::size_t>(choice - 1)];
}

// The order is kept as the text of its position in the list, counted from 1: the third entry is
// stored as "3". Esc keeps the old one.
void DEFWYDU() {
    OptionsScreen* s = active();
    if (!s || s->sorts.empty() || !rt::has_console()) return;
    const int choice = alert_list(rt::console(), "", s->sorts, std::max(1, std::atoi(s->set.sort.c_str())));
    if (choice >= 1) s->set.sort = std::to_string(choice);
}

void DEFWYDP() {
    OptionsScreen* s = active();
    if (!s) return;
    // Follows the label of button 7: on the screen it toggles the summary, where any value but
    // "TAK" becomes "TAK"; for the printer it opens the settings.
    if (s->screen) {
        s->set.sum = s->set.sum == "TAK" ? "NIE" : "TAK";
    } else {
        PRNSETCONFIG();
    }
}

void DEFWYDWL() { show_not_available(); }

bool OBWYDR() {
    if (!rt::has_console()) return false;
    rt::Console& c = rt::console();
    OptionsScreen s;
    s.columns = {texts_of("TNAE"), texts_of("TNAZ"), texts_of("TPIK")};
    s.types = texts_of("TTYP");
    s.type_names = texts_of("TOPTYP");
    s.infos = texts_of("TINF");
    s.sorts = texts_of("TSORT");
    s.prefix = trimmed(text_var("ZBD"));
    // Any value but "D" means the screen, as does a missing variable.
    s.screen = rt::upper(trimmed(text_var("T", "E"))) != "D";
    // The earlier pointer is kept so that a nested call gives the outer screen its state back.
    // Back is declared after `s` and so is destroyed first: the pointer never outlives the state
    // it points to, even when an exception leaves the function.
    OptionsScreen* previous = std::exchange(active(), &s);
    struct Back {
        OptionsScreen* previous;
        ~Back() { active() = previous; }
    } back{previous};
    const std::string saved = c.save_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1);
    ZERODEF();
    // The empty name loads the options saved by the last run of a report with this prefix; without
    // a usable file the screen starts from the defaults.
    if (!DEFWYD("")) ZEROSTAND();
    s.standard.clear();
    c.clear();
    PINFORM(0);
    KeyBarArgs bar;
    bar.row = 1;
    // The position of a label is the number HACHOICE returns, so the switch below and the help
    // list must keep the same order.
    bar.labels = {Value("Wykonaj"),
                  Value("Standard"),
                  Value("Filtr"),
                  Value("Uporządkowanie"_cp),
                  Value("Typ"),
                  Value("Zapis"),
                  Value(s.screen ? "Podsumowanie" : "Parametry"),
                  Value("Waluta"),
                  Value("Rezygnacja")};
    bar.help = {"_WO_WYKONA",
                "_WO_STANDA",
                "_WO_FILTR",
                "_WO_PORZĄD"_cp,
                "_WO_TYP",
                "_WO_ZAPIS",
                s.screen ? "_WO_PODSUM" : "_WO_PARAME",
                "_WO_WALUTA",
                "_WO_REZYGN"};
    bool run = false;
    for (;;) {
        const int choice = HACHOICE(c, bar);
        // The bar reopens on the button used last.
        bar.deflt = std::max(1, choice);
        if (choice == 0 || choice == 9) break;
        switch (choice) {
            case 2: DEFWYDS(); break;
            case 3: DEFWYDF(); break;
            case 4: DEFWYDU(); break;
            case 5: DEFWYDT(); break;
            case 6: DEFWYDZ(std::nullopt); break;
            case 7: DEFWYDP(); break;
            case 8: DEFWYDWL(); break;
            default: break;
        }
        // Handled outside the switch, since a break inside it would leave the switch and not the
        // loop.
        if (choice == 1) {
            run = true;
            break;
        }
        PINFORM(0);
    }
    if (run) {
        // Saves the options under the empty name, where the next call picks them up. The run goes
        // on even if this fails.
        DEFWYDZ("");
        rt::memvars().declare_private("NZ") = Value(s.set.type);
        const int sort = std::atoi(s.set.sort.c_str());
        // An order without a name in the list, or with a blank one, is not set and the table keeps
        // its own.
        if (sort >= 1 && sort <= static_cast<int>(s.sorts.size()) &&
            !trimmed(s.sorts[static_cast<std::size_t>(sort - 1)]).empty()) {
            try {
                rt::ProtectedSection guard;
                table().set_order(sort);
            } catch (const rt::Error&) {
                // The report has no index of that number: its order stays.
            }
        }
        PROGINFO("Zakładanie filtra..."_cp);
        const std::string master = trimmed(text_var("MASTER_FILTR"));
        const std::string own = trimmed(s.set.filter);
        // The parentheses keep an .or. on either side from reaching past the .and.: "A=1" and
        // "B=2.or.C=3" give "(A=1).and.(B=2.or.C=3)". With one part empty, the other is used
        // alone.
        const std::string filter = master.empty() ? own : own.empty() ? master : "(" + master + ").and.(" + own + ")";
        try {
            rt::ProtectedSection guard;
            table().set_filter(filter);
        } catch (const rt::Error&) {
            table().set_filter("");
        }
        if (!s.screen) JAKIFILTR(FLT2NPOCZ(s.set.rows, s.columns));
        // Setting a filter doesn't move the record pointer, so this goes to the first record that
        // passes it.
        table().go_top();
        if (s.screen && s.set.sum == "TAK") {
            // The flag is set in both branches so that the value of an earlier run doesn't carry
            // over.
            WYDLIBSUM(Value(true));
            PROGINFO("Sumowanie..."_cp);
            rt::call_if_registered("PROGSUMA");
            // Summing may leave the table on another record, so the report is given the first one
            // again.
            table().go_top();
        } else {
            WYDLIBSUM(Value(false));
        }
    }
    c.restore_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1, saved);
    return run;
}

}  // namespace hr
