/*
 * Runs the country table as a screen register whose rows can be drawn, searched, edited and
 * printed. EWIKRAJE makes sure KRAJP is open, selects it in its order 1 and runs the register; the
 * callbacks then reach the table through krajp() and work on the record it stands on. In mode 'A'
 * an entry is filled from that record, the form edits it under the refusal checks, and the write
 * callback puts it into the current record. The last search's values outlive a single run, and one
 * callbacks object serves both the register and the functions found by name.
 */
#include "employees/dictionaries/country_register.hpp"

#include <functional>
#include <optional>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "employees/register_support.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/dictionary_register.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "screen/search/search_dialog.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;
namespace key = rt::key;

constexpr int kKrajpId = 225;

using rt::fmt::trimmed;

// The area is looked up afresh at every call, since the table may be opened and closed between
// calls. Area number 0 means that KRAJP is not open and gives null, which callers test before they
// read.
rt::dbf::WorkArea* krajp() {
    auto& ws = rt::dbf::Workspace::instance();
    const int a = ws.area_of("KRAJP");
    return a == 0 ? nullptr : &ws.area(a);
}

// The values of the last search, kept for the next one.
struct CountrySearch {
    // The blanks set the widths of the search fields: 2, 30 and 25 characters, the same as in
    // CountryEntry.
    std::string code = "  ", name = std::string(30, ' '), citizenship = std::string(25, ' ');
};
// A static inside the function is built at the first call, so the order in which the program's
// global objects start up does not matter.
CountrySearch& kept_search() {
    static CountrySearch s;
    return s;
}
// The reset assigns a fresh CountrySearch, so the blanks come back at their full widths.
const rt::StateReset search_reset("employees: country search", [] { kept_search() = CountrySearch{}; });

// The record a uniqueness check must leave out. Mode 'A' corrects the current row, so its own code
// is no repetition; any other mode gives 0, which is no row's number, and then every row counts.
std::uint32_t editing_record(char mode) {
    rt::dbf::WorkArea* wa = krajp();
    return mode == 'A' && wa != nullptr && !wa->eof() ? wa->recno() : 0;
}

void draw_header(rt::Console& c) {
    RAMA("EWIDENCJA KRAJÓW"_cp);
    c.write_at(4, 2, "  Kod     Nazwa                                 Obywatelstwo                ");
    c.write_at(5, 1, std::string(78, '\xC4'));
}

void draw_row(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = krajp();
    if (wa == nullptr || wa->eof()) return;
    std::string line(77, ' ');
    auto place = [&line](int col, std::string_view text) {
        // The line starts at screen column 2, so a column becomes an offset by taking 2 away: the
        // citizenship at column 50 starts at offset 48 and its 25 characters end at offset 72.
        // Text past the end is cut, so the line keeps its 77 characters and covers what stood
        // there before.
        const std::size_t at = static_cast<std::size_t>(col - 2);
        line.replace(at, std::min(text.size(), line.size() - at), text.substr(0, line.size() - at));
    };
    place(5, wa->get_text(wa->field_index("KODKRAJU")));
    place(12, wa->get_text(wa->field_index("OPIS")));
    place(50, wa->get_text(wa->field_index("OBYW")));
    c.write_at(row, 2, line, c.color_attr());
}

// Turns a refusal text into a field's verdict: an empty text accepts, any other is shown on the
// message line and refuses.
bool refuse(const std::string& why) {
    if (why.empty()) return true;
    rt::refuse_value(why);
    return false;
}

// Edits the entry in place on the register's own row; the fields stand at columns 5, 12 and 50,
// exactly where draw_row puts the same texts. The record being corrected is fixed once, before the
// reading starts, and is captured by value in the code's check.
void form(rt::Console& c, int row, char mode, CountryEntry& e) {
    const std::uint32_t editing = editing_record(mode);
    FormFields f{ALERTGET(
                     field_block(e.code), "KODKRAJU", "!!", {},
                     [editing](BGet& g, bool) { return refuse(country_code_refusal(text_of(g.var_get()), editing)); },
                     "", "", "kkod", {}, row, 5),
                 ALERTGET(
                     field_block(e.name), "OPIS", "@!", {},
                     [](BGet& g, bool) { return refuse(country_name_refusal(text_of(g.var_get()))); }, "", "", "kopis",
                     {}, row, 12),
                 ALERTGET(field_block(e.citizenship), "OBYW", "@!", {}, {}, "", "", "kobyw", {}, row, 50)};
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    // The caller learns the outcome from the last key alone, so each way out of the form is
    // reduced to two: Escape stays Esc, and anything else counts as Enter.
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? key::Esc : key::Enter);
}

// PODPKRAJ: the countries' suggestion list for a search field; the chosen country's code or name goes in.
void PODPKRAJ(rt::Console& c, BGet& g, bool code) {
    // The blocks below keep this pointer and read whichever record the list stands on when they
    // run. search() has already returned if the table is closed, so the pointer is set when the
    // list is opened from there.
    rt::dbf::WorkArea* wa = krajp();
    DbList l;
    l.area = wa == nullptr ? 0 : wa->number();
    l.order = 1;
    l.header = "  Kod " + rt::fmt::padr("Opis", 30);
    l.title = "Podpowiedź dla pola Kod kraju:"_cp;
    l.display = [wa] {
        return " " + wa->get_text(wa->field_index("KODKRAJU")) + " " + wa->get_text(wa->field_index("OPIS"));
    };
    regsupport::suggest_from_table(
        c, g, std::move(l), [wa, code] { return Value(wa->get_text(wa->field_index(code ? "KODKRAJU" : "OPIS"))); },
        code);
}

// SZUKKR: the search dialog over the code, the name and the citizenship.
void search(rt::Console& c) {
    rt::dbf::WorkArea* wa = krajp();
    if (wa == nullptr) return;
    CountrySearch& s = kept_search();
    // The fields edit these local values; the kept search is changed only after the dialog has
    // returned.
    Value code(s.code), name(s.name), citizenship(s.citizenship);
    FormFields f{
        ALERTGET(rt::GetSetBlock::of(code), "KODKRAJU", "!!", {}, {}, "Kod kraju: ", "", "szkodkraju", {}, 0, 0),
        ALERTGET(rt::GetSetBlock::of(name), "OPIS", "@!", {}, {}, "Opis:      ", "", "szopiskraj", {}, 1, 0),
        ALERTGET(rt::GetSetBlock::of(citizenship), "OBYW", "@!", {}, {}, "Obywatelstwo:   ", "", "szobywkraj", {}, 2,
                 0)};
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i]->ext.value = [&c, by_code = i == 0](BGet& g, bool is_default) {
            // The list opens only for a call with is_default false; otherwise the block does
            // nothing.
            if (!is_default) PODPKRAJ(c, g, by_code);
        };
    search::SearchArgs a;
    a.fields.assign(f.begin(), f.end());
    search::FieldSpec by_code, by_name, by_citizenship;
    by_code.expr = "KODKRAJU";
    by_code.order = 1;
    by_code.weight = 1;
    // The names are stored in mixed case, the fields take capitals: compared case-blind.
    const Value upper_key(rt::make_native_block([](std::span<Value> args) {
        return !args.empty() && args[0].is_text() ? Value(rt::upper(args[0].text())) : Value("");
    }));
    by_name.expr = "UPPER(OPIS)";
    by_name.key_block = upper_key;
    by_citizenship.expr = "UPPER(OBYW)";
    by_citizenship.key_block = upper_key;
    // The specs stand in the same order as the fields in a.fields: code, name, citizenship. A
    // field added to one list needs its spec at the same place in the other.
    a.specs = {by_code, by_name, by_citizenship};
    a.orderings = {{"Kod kraju", 1, "KODKRAJU"}};
    a.columns = Value::array({search::result_column("Kod", "KODKRAJU", 3), search::result_column("Opis", "OPIS", 30),
                              search::result_column("Obywatelstwo", "OBYW", 25)});
    search::search_register_table(c, a, wa->number());
    // Padded back to the starting widths, so that the next search opens fields of full length even
    // if a value came back shorter.
    s.code = rt::fmt::padr(text_of(code), 2);
    s.name = rt::fmt::padr(text_of(name), 30);
    s.citizenship = rt::fmt::padr(text_of(citizenship), 25);
}

RowCallbacks<CountryEntry> country_callbacks() {
    return {
        .row = [](int row, char, bool) { draw_row(rt::console(), row); },
        .search = [](int) { search(rt::console()); },
        .group = {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup = [](char mode) { regsupport::menu_bar_setup(mode, {6}, "KRAJ"); },
        .write =
            [](char, const CountryEntry& e) {
                // No row is appended here: the values go into the record the table stands on, so
                // that record must already be the right one. At the end of the table nothing is
                // written.
                rt::dbf::WorkArea* wa = krajp();
                if (wa == nullptr || wa->eof()) return;
                wa->put("KODKRAJU", Value(e.code));
                wa->put("OPIS", Value(e.name));
                wa->put("OBYW", Value(e.citizenship));
                wa->commit();
            },
        .fill =
            [](char mode) {
                // A new entry keeps the blanks of CountryEntry; only mode 'A' copies the current
                // row.
                CountryEntry e;
                rt::dbf::WorkArea* wa = krajp();
                if (mode == 'A' && wa != nullptr && !wa->eof()) {
                    e.code = wa->get_text(wa->field_index("KODKRAJU"));
                    e.name = wa->get_text(wa->field_index("OPIS"));
                    e.citizenship = wa->get_text(wa->field_index("OBYW"));
                }
                return e;
            },
        .form = [](int row, char mode, CountryEntry& e) { form(rt::console(), row, mode, e); },
        .check = [](char, const CountryEntry&) { return true; },
        .may_delete = [](int) { return true; },
    };
}

}  // namespace

// Refuses a blank code first, then one that another row has. The search relies on KRAJP's current
// order being the code order, which EWIKRAJE sets as order 1. With the table closed only the blank
// test is made.
std::string country_code_refusal(std::string_view code, std::uint32_t editing) {
    if (trimmed(code).empty()) return "Pole musi być wypełnione!"_cp;
    rt::dbf::WorkArea* wa = krajp();
    if (wa == nullptr) return {};
    // Seeking moves the table, and the register behind the form still needs its row, so the record
    // is noted here and restored before returning.
    const std::uint32_t before = wa->recno();
    const std::string key = rt::fmt::padr(code, 2);
    bool used = false;
    // Rows with the same code are neighbours in this order, so the walk ends at the first
    // different code. When record 7 is corrected and keeps "DE", finding 7 itself proves nothing
    // and the walk goes on; a second "DE" row makes it a repetition.
    if (wa->seek(Value(key)))
        for (; !wa->eof() && wa->get_text(wa->field_index("KODKRAJU")) == key; wa->skip())
            if (wa->recno() != editing) {
                used = true;
                break;
            }
    if (before > 0) wa->go_to(before);
    return used ? "Powtórzenie wartości pola!"_cp : std::string();
}

std::string country_name_refusal(std::string_view name) {
    return trimmed(name).empty() ? "Pole musi być wypełnione!"_cp : std::string();
}

// Built once and then shared, so EWIKRAJE and the functions registered under "KR" use the same
// object.
std::shared_ptr<RegisterCallbacks> country_register() {
    static const auto r = typed_register(country_callbacks());
    return r;
}

// Returns true even when the table cannot be opened; the result does not tell whether the register
// was shown.
bool EWIKRAJE() {
    rt::Console& c = rt::console();
    auto& ws = rt::dbf::Workspace::instance();
    const int before = ws.current_number();
    const bool open = ws.area_of("KRAJP") != 0;
    const std::string folder = class_directory("00_ZA2");
    if (!open && !KELPOPEN(kKrajpId, std::nullopt, "AP", std::nullopt,
                           folder.empty() ? std::nullopt : std::optional<std::string>(folder)))
        return true;
    // Undoes the opening on every way out, an exception included. It closes KRAJP only if it was
    // opened here, so a table the caller had open stays open, and it selects the caller's area
    // last, after the closing. The register object is declared later and therefore goes first,
    // while the table is still open.
    struct Close {
        bool opened;
        int before;
        ~Close() {
            if (opened) KELPCLOSE(kKrajpId);
            rt::dbf::Workspace::instance().select(before);
        }
    } close{!open, before};
    const int area = ws.area_of("KRAJP");
    ws.select(area);
    ws.area(area).set_order(1);
    ws.area(area).go_top();
    const DictionaryRegister reg(c, "KR", country_register(), [](bool preview) { PRINTKRAJE(preview); });
    reg.run({.top = 6,
             .left = 1,
             .bottom = 20,
             .right = 78,
             .area = Value::integer(area),
             .filter = "",
             .help_names = {"EKR_SZUKAJ", "EKR_NASTEP", "EKR_POPRZE", "EKR_DOPISZ", "EKR_AKTUAL", "EKR_KASUJ", "",
                            "EKR_WYDRUK", "EKR_F-SPEC", "EKR_ZAKONC"}});
    return true;
}

// Collects the rows in the table's current order, numbered from 1, and puts the table back on its
// record. KRAJP is not opened here: when it is closed the job has its titles and columns but no
// lines.
ListPrintJob country_print_job() {
    ListPrintJob job;
    job.code = "KR";
    job.titles = {"Ewidencja krajów"_cp};
    job.columns = {{"LP", "", -5}, {"Kod", "", 4}, {"Opis", "", 30}, {"Obywatelstwo", "", 25}};
    // The rule is measured from the columns, so they must be set before it.
    job.header_lines = {std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')};
    rt::dbf::WorkArea* wa = krajp();
    if (wa == nullptr) return job;
    const std::uint32_t before = wa->recno();
    int n = 0;
    for (wa->go_top(); !wa->eof(); wa->skip())
        job.lines.push_back({{std::to_string(++n), wa->get_text(wa->field_index("KODKRAJU")),
                              wa->get_text(wa->field_index("OPIS")), wa->get_text(wa->field_index("OBYW"))},
                             {}});
    if (before > 0) wa->go_to(before);
    return job;
}

// A closed table and an empty one end alike, in the alert, because both give a job without lines.
void PRINTKRAJE(bool preview) {
    ListPrintJob job = country_print_job();
    job.preview = preview;
    if (job.lines.empty()) {
        show_alert("Brak danych do wydruku!");
        return;
    }
    run_list_print(job);
}

void register_country_register_functions(rt::FunctionRegistry& r) {
    r.add("EWIKRAJE", [](std::span<Value>) { return Value(EWIKRAJE()); });
    // The preview is asked for only by a logical true as the first argument; a missing argument or
    // one of another type means a plain print.
    r.add("PRINTKRAJE", [](std::span<Value> a) {
        PRINTKRAJE(!a.empty() && a[0].is_logical() && a[0].logical());
        return Value();
    });
    add_callback_functions(r, "KR", country_register());
}

}  // namespace hr
