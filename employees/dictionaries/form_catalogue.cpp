/*
 * Keeps the catalogue of form templates, the FORMUL table, as a screen register for one group of
 * users at a time. EWIFORMUL sets the group letter, rebuilds the list of form kinds, adds the
 * kinds found in DEFES for group "K", and runs the register. Drawing, form, search and checks all
 * read that shared state: the group picks the table order and the kinds on offer, and a row's kind
 * code is turned into its label through the list. An entry is checked by the form's fields and
 * once more before write_form_entry stores it.
 */
#include "employees/dictionaries/form_catalogue.hpp"

#include <algorithm>

#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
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

using rt::fmt::trimmed;

// What one opening of the register keeps: the group letter, the kinds and the values of the last search.
struct CatalogueState {
    std::string group = "K";
    std::vector<FormKind> kinds = fixed_form_kinds();
    std::string search_kind = "   ", search_name = std::string(50, ' '), search_file = std::string(7, ' ');
    // Counts the orderings offered by the search from 1: 1 is by file, 2 by name.
    int search_ordering = 1;
};
// Built at the first call, which also fills the kinds; code that runs while the program's global
// objects start up can therefore use it.
CatalogueState& state() {
    static CatalogueState s;
    return s;
}
const rt::StateReset catalogue_reset("employees: form catalogue", [] { state() = CatalogueState{}; });

// The group decides which two of FORMUL's four orders are used: "K" takes 1 for files and 2 for
// names, any other letter takes 3 and 4.
bool personnel(std::string_view group) { return group == "K"; }
int file_order(std::string_view group) { return personnel(group) ? 1 : 3; }
int name_order(std::string_view group) { return personnel(group) ? 2 : 4; }

// Null when FORMUL is not open. The area is looked up at each call because the table may have been
// opened or closed since the last one.
rt::dbf::WorkArea* formul() {
    auto& ws = rt::dbf::Workspace::instance();
    const int a = ws.area_of("FORMUL");
    return a == 0 ? nullptr : &ws.area(a);
}

// The code must match with its padding: "SW " is found, "SW" is not. The pointer leads into the
// shared list, so it must not be kept across UZUP or reset_form_kinds, which can move or replace
// the elements.
const FormKind* find_kind(std::string_view code) {
    for (const FormKind& k : form_kinds())
        if (k.code == code) return &k;
    return nullptr;
}
// A kind lists its groups as letters, so one marked "KP" belongs to both "K" and "P". Only the
// first letter of the group counts, and an empty group has no kinds.
bool in_group(const FormKind& k, std::string_view group) {
    return !group.empty() && k.modules.find(group[0]) != std::string::npos;
}

// A code missing from the list still gives 20 characters, the width of the fixed labels, so the
// columns after it stay in line. This can happen to a row whose kind came from a DEFES entry that
// is no longer there.
std::string kind_label(std::string_view code) {
    const FormKind* k = find_kind(code);
    return k != nullptr ? k->label : std::string(20, '?');
}

// Whether another row than `editing` has the key in the order (FORMUL's record and order come back).
bool key_used(int order, const std::string& key, std::uint32_t editing, bool by_name) {
    rt::dbf::WorkArea* wa = formul();
    if (wa == nullptr) return false;
    // Both the record and the order are noted, because the search below changes both while the
    // register still shows the table.
    const std::uint32_t before = wa->recno();
    const int was = wa->order();
    wa->set_order(order);
    bool used = false;
    if (wa->seek(Value(key)))
        for (; !wa->eof(); wa->skip()) {
            // The row's key is put together the same way as the wanted one: the kind, then the
            // name in capitals or the file as stored. Equal keys are neighbours in the order, so
            // the first different one ends the walk, and the row being edited is passed over.
            const std::string row =
                wa->get_text(wa->field_index("FORMULARZ")) +
                (by_name ? rt::upper(wa->get_text(wa->field_index("NAZWAF"))) : wa->get_text(wa->field_index("PLIKF")));
            if (row != key) break;
            if (wa->recno() != editing) {
                used = true;
                break;
            }
        }
    // The order goes back before the record, so that the table is placed on its row within the
    // order the caller was using.
    wa->set_order(was);
    if (before > 0) wa->go_to(before);
    return used;
}

}  // namespace

// ------------------------------------------------------------------------------------------------- kinds

const std::vector<FormKind>& fixed_form_kinds() {
    // Built once, at the first call. Each label is 20 characters and each code 3, blanks included;
    // the widths hold after the conversion, where a Polish letter takes one byte instead of two.
    // Codes are compared with their blanks, so a new row must be padded alike.
    static const std::vector<FormKind> kinds = [] {
        const struct {
            const char *label, *code, *modules;
        } rows[] = {{"Świadectwo pracy    ", "SW ", "K"},  {"Wniosek urlopowy    ", "WU ", "K"},
                    {"Formularze własne   ", "$  ", "K"},  {"Angaż               ", "AN ", "K"},
                    {"Przeszeregowanie    ", "P1 ", "K"},  {"Zmiana angażu       ", "ZM ", "K"},
                    {"Ochrona danych osob.", "OD ", "KP"}, {"Zaświadcz. o pracy  ", "PR ", "KP"},
                    {"Zaświad. o zarobkach", "ZR ", "P"},  {"Umowa o dzieło      ", "UD ", "KP"},
                    {"Umowa zlecenie      ", "ZL ", "KP"}, {"Rach. umowy o dzieło", "UZR", "P"},
                    {"Rach. umowy zlecenia", "ZLR", "P"}};
        std::vector<FormKind> out;
        for (const auto& r : rows) out.push_back({rt::utf8_to_cp852(r.label), r.code, r.modules});
        return out;
    }();
    return kinds;
}

// Hands out the live list, not a copy: what UZUP adds shows up at once, and a reference to a
// single element does not survive that growth.
const std::vector<FormKind>& form_kinds() { return state().kinds; }

// Also drops the kinds UZUP has added, so UZUP has to run after it, not before.
void reset_form_kinds() { state().kinds = fixed_form_kinds(); }

// Adds one kind to group "K" for each DEFES row whose code is not yet listed. An NRES of "12"
// gives the code "E12" and the label "ED 12 " followed by 14 characters of the name, 20 in all.
// Because known codes are skipped, running it twice adds nothing new, and of two rows with the
// same number the first one wins. If DEFES cannot be opened the list stays as it is.
void UZUP() {
    auto& ws = rt::dbf::Workspace::instance();
    const bool open = ws.area_of("DEFES") != 0;
    if (!open && !KELPOPEN(kDefesId, std::nullopt, "O")) return;
    {
        // The inner block ends this use of the table before KELPCLOSE closes it below.
        TableUse use(TableUse::IfOpen{}, "DEFES");
        if (use.ok()) {
            auto& wa = use.wa();
            for (wa.go_top(); !wa.eof(); wa.skip()) {
                const std::string nr = wa.get_text(wa.field_index("NRES"));
                const std::string code = "E" + rt::fmt::padr(nr, 2);
                if (find_kind(code) != nullptr) continue;
                const std::string name = rt::fmt::left(wa.get_text(wa.field_index("NAZWAES")), 14);
                state().kinds.push_back({rt::fmt::padr("ED " + nr + " " + name, 20), code, "K"});
            }
        }
    }
    // A table that was already open belongs to the caller and is left open.
    if (!open) KELPCLOSE(kDefesId);
}

// Gives two lists of equal length, labels and codes, where the same index means the same kind. Of
// the 13 fixed kinds, group "K" gets 10 and group "P" gets 7, since four of them serve both.
std::pair<std::vector<std::string>, std::vector<std::string>> F_FORMULARZ(std::string_view group) {
    std::pair<std::vector<std::string>, std::vector<std::string>> out;
    for (const FormKind& k : form_kinds())
        if (in_group(k, group)) {
            out.first.push_back(k.label);
            out.second.push_back(k.code);
        }
    return out;
}

// ------------------------------------------------------------------------------------------------- checks

std::string form_kind_refusal(std::string_view group, std::string_view kind) {
    // A kind that exists but belongs to another group is refused with the same text as a blank
    // one: "ZR " is good for "P" and refused for "K".
    const FormKind* k = find_kind(kind);
    return k != nullptr && in_group(*k, group) ? std::string() : "Pole musi być wypełnione!"_cp;
}

// A name may be used once within its kind, whatever its case; the same name under another kind is
// accepted.
std::string form_name_refusal(std::string_view group, std::string_view kind, std::string_view name,
                              std::uint32_t editing) {
    if (trimmed(name).empty()) return "Pole musi być wypełnione!"_cp;
    // The key has the full width of the index, 3 characters of kind and 50 of name: "SW " and
    // "Umowa" become "SW UMOWA" and 45 blanks. The capitals match those key_used makes of the
    // stored name.
    const std::string key = rt::fmt::padr(kind, 3) + rt::upper(rt::fmt::padr(name, 50));
    return key_used(name_order(group), key, editing, true) ? "Powtórzenie wartości pola!"_cp : std::string();
}

// Tests in turn that the file is filled, that its characters are allowed, and that no other row of
// the same kind uses it. The first test that fails gives the text.
std::string form_file_refusal(std::string_view group, std::string_view kind, std::string_view file,
                              std::uint32_t editing) {
    if (trimmed(file).empty()) return "Pole musi być wypełnione!"_cp;
    // The name becomes part of the template's path in the forms folder: a bare name only.
    for (char ch : trimmed(file))
        if (ch == '\\' || ch == '/' || ch == ':' || ch == '.' || static_cast<unsigned char>(ch) < 32 || ch == 127)
            return "Niedozwolony znak w nazwie pliku formularza"_cp;
    // Ten characters, 3 of kind and 7 of file. Unlike the name, the file is compared as it stands;
    // the form's field already takes it in capitals.
    const std::string key = rt::fmt::padr(kind, 3) + rt::fmt::padr(file, 7);
    return key_used(file_order(group), key, editing, false) ? "Powtórzenie wartości pola!"_cp : std::string();
}

// Stores the entry in the current record. The two group flags are worked out from the kind, not
// from the group the register was opened for: "OD " sets both DOVUR and PLACE, "SW " only DOVUR.
// Without an open table, a current row or a known kind nothing is written and the result is false.
bool write_form_entry(const FormEntry& e) {
    rt::dbf::WorkArea* wa = formul();
    const FormKind* k = find_kind(e.kind);
    if (wa == nullptr || wa->eof() || k == nullptr) return false;
    wa->put("FORMULARZ", Value(e.kind));
    wa->put("NAZWAF", Value(e.name));
    wa->put("PLIKF", Value(e.file));
    wa->put("DOVUR", Value(k->modules.find('K') != std::string::npos));
    wa->put("PLACE", Value(k->modules.find('P') != std::string::npos));
    wa->commit();
    return true;
}

// ------------------------------------------------------------------------------------------------- register

namespace {

// Mode 'A' gives the number of the row being corrected, so that its own name and file do not count
// as repeated. Otherwise it is 0, which fits no row.
std::uint32_t editing_record(char mode) {
    rt::dbf::WorkArea* wa = formul();
    return mode == 'A' && wa != nullptr && !wa->eof() ? wa->recno() : 0;
}

void draw_header(rt::Console& c) {
    RAMA("EWIDENCJA FORMULARZY");
    c.write_at(4, 1, "  Formularz               Nazwa formularza                            Plik    ");
    c.write_at(5, 1, std::string(78, '\xC4'));
}

void draw_row(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = formul();
    if (wa == nullptr || wa->eof()) return;
    std::string line(77, ' ');
    auto place = [&line](int col, std::string_view text) {
        // The line begins at screen column 2, so the file at column 71 lands at offset 69.
        // Anything beyond the 77 characters is cut rather than making the line longer.
        const std::size_t at = static_cast<std::size_t>(col - 2);
        line.replace(at, std::min(text.size(), line.size() - at), text.substr(0, line.size() - at));
    };
    place(3, kind_label(wa->get_text(wa->field_index("FORMULARZ"))) + "   ");
    // Cut to 43 characters: from column 27 the name then ends at 69 and leaves a blank before the
    // file at 71. The form's field shows the same width and scrolls through the rest of the 50.
    place(27, rt::fmt::left(wa->get_text(wa->field_index("NAZWAF")), 43));
    place(71, wa->get_text(wa->field_index("PLIKF")));
    c.write_at(row, 2, line, c.color_attr());
}

void form(rt::Console& c, int row, char mode, FormEntry& e) {
    // Tab opens the kind's list: the register's binding of Tab waits until the form is done.
    const regsupport::FormKeysReleased released;
    const std::string group = state().group;
    const std::uint32_t editing = editing_record(mode);
    auto refuse = [](const std::string& why) {
        if (why.empty()) return true;
        rt::refuse_value(why);
        return false;
    };
    FormFields f;
    DropList kinds;
    // The dropdown shows the labels, but the entry receives the code behind the chosen one.
    const auto [labels, codes] = F_FORMULARZ(group);
    for (std::size_t i = 0; i < labels.size(); ++i) DDARADD(kinds, labels[i], Value(codes[i]));
    f.push_back(dropdown_button(std::move(kinds), field_block(e.kind), row, 3, "foform",
                                [group, refuse, &e](BGet&, bool) { return refuse(form_kind_refusal(group, e.kind)); }));
    // The check reads e.kind when it runs, not when the form is built, so a name is tested against
    // the kind chosen at that moment. The entry is held by reference and must outlive the fields,
    // which it does, as READMODAL returns before this function ends.
    f.push_back(ALERTGET(
        field_block(e.name), "NAZWAF", "@K@S43", {},
        [group, editing, refuse, &e](BGet& g, bool) {
            return refuse(form_name_refusal(group, e.kind, text_of(g.var_get()), editing));
        },
        "", "", "fonazwaf", {}, row, 27));
    f.push_back(ALERTGET(
        field_block(e.file), "PLIKF", "@K@!", {},
        [group, editing, refuse, &e](BGet& g, bool) {
            return refuse(form_file_refusal(group, e.kind, text_of(g.var_get()), editing));
        },
        "", "", "foplikf", {}, row, 71));
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    // Callers see only whether the form was left by Escape or not; every other exit is reported as
    // Enter.
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? key::Esc : key::Enter);
}

// The search: a kind, a name and a file, over the group's name or file order.
void search(rt::Console& c) {
    rt::dbf::WorkArea* wa = formul();
    if (wa == nullptr) return;
    CatalogueState& s = state();
    const std::string group = s.group;
    // The dialog works on copies; the kept values are replaced only once it has returned.
    Value name(s.search_name), file(s.search_file);
    std::string kind = s.search_kind;
    FormFields f;
    {
        DropList kinds;
        // A blank first choice lets the search run without naming a kind. Its three blanks are
        // also the starting value of search_kind.
        DDARADD(kinds, std::string(20, ' '), Value("   "));
        const auto [labels, codes] = F_FORMULARZ(group);
        for (std::size_t i = 0; i < labels.size(); ++i) DDARADD(kinds, labels[i], Value(codes[i]));
        auto g = dropdown_button(std::move(kinds), field_block(kind), 0, 11, "");
        g->ext.prompt = "Formularz: ";
        f.push_back(g);
    }
    f.push_back(ALERTGET(rt::GetSetBlock::of(name), "NAZWAF", "@K@!", {}, {}, "Nazwa formularza: ", "", "fosznazwaf",
                         {}, 1, 0));
    f.push_back(ALERTGET(rt::GetSetBlock::of(file), "PLIKF", "@K", {}, {}, "Nazwa pliku: ", "", "foszplikf", {}, 2, 0));
    // The suggestions: the group's forms in name or file order; the chosen one's name or file goes in.
    const auto suggest = [&c, wa, group](BGet& g, bool by_name) {
        auto field = [wa](const char* n) { return wa->get_text(wa->field_index(n)); };
        DbList l;
        l.area = wa->number();
        l.order = by_name ? name_order(group) : file_order(group);
        l.header = by_name ? rt::fmt::padr("NAZWA FORMULARZA", 40) + " FORMULARZ            PLIK   "
                           : "PLIK    FORMULARZ            " + rt::fmt::padr("NAZWA FORMULARZA", 50);
        l.title = by_name ? "Podpowiedź dla pola Nazwa formularza:"_cp : "Podpowiedź dla pola Nazwa pliku:"_cp;
        l.display = [field, by_name] {
            const std::string kind = kind_label(field("FORMULARZ")), name = rt::fmt::left(field("NAZWAF"), 40);
            return by_name ? name + " " + kind + " " + field("PLIKF") : field("PLIKF") + " " + kind + " " + name;
        };
        regsupport::suggest_from_table(
            c, g, std::move(l), [field, by_name] { return Value(field(by_name ? "NAZWAF" : "PLIKF")); }, true);
    };
    // The fields were added as kind, name, file, so the one before last is the name and the last
    // is the file. A field added after them would shift both.
    f[f.size() - 2]->ext.value = [suggest](BGet& g, bool is_default) {
        if (!is_default) suggest(g, true);
    };
    f.back()->ext.value = [suggest](BGet& g, bool is_default) {
        if (!is_default) suggest(g, false);
    };
    search::SearchArgs a;
    a.fields.assign(f.begin(), f.end());
    search::FieldSpec by_kind;
    by_kind.expr = "FORMUL->FORMULARZ";
    search::FieldSpec by_name;
    by_name.expr = "UPPER(FORMUL->NAZWAF)";
    // The expression puts the stored name in capitals, so the searched text must be too, or a name
    // typed in another case would not be found. Anything that is not text becomes an empty key.
    by_name.key_block = Value(rt::make_native_block([](std::span<Value> args) {
        return !args.empty() && args[0].is_text() ? Value(rt::upper(args[0].text())) : Value("");
    }));
    search::FieldSpec by_file;
    by_file.expr = "FORMUL->PLIKF";
    // In the same order as the fields: kind, name, file.
    a.specs = {by_kind, by_name, by_file};
    // The position in this list is what search_ordering keeps, so changing the order here changes
    // the meaning of the kept number.
    a.orderings = {{"Nazwa pliku", file_order(group), "FORMUL->formularz+FORMUL->plikf"},
                   {"Nazwa formularza", name_order(group), "FORMUL->formularz+FORMUL->nazwaf"}};
    a.default_ordering = s.search_ordering;
    a.columns = Value::array({search::result_column("Formularz", "FORMULARZ", 9),
                              search::result_column("Nazwa formularza", "NAZWAF", 50),
                              search::result_column("Plik", "PLIKF", 7)});
    // Names the flag field that write_form_entry sets from the kind's letters, the one that fits
    // the current group.
    a.extra_for = personnel(group) ? "DOVUR" : "PLACE";
    const search::SearchOutcome out = search::search_register_table(c, a, wa->number());
    // Brought back to the widths of the fields, 3, 50 and 7, so that the next search starts with
    // full-length values.
    s.search_kind = rt::fmt::padr(kind, 3);
    s.search_name = rt::fmt::padr(text_of(name), 50);
    s.search_file = rt::fmt::padr(text_of(file), 7);
    // Any outcome other than 2 is kept as 1, so the next search always starts with an ordering
    // that exists.
    s.search_ordering = out.ordering == 2 ? 2 : 1;
}

RowCallbacks<FormEntry> form_callbacks() {
    return {
        .row = [](int row, char, bool) { draw_row(rt::console(), row); },
        .search = [](int) { search(rt::console()); },
        .group = {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup = [](char mode) { regsupport::menu_bar_setup(mode, {6}, "FORMUL"); },
        .write = [](char, const FormEntry& e) { write_form_entry(e); },
        .fill =
            [](char mode) {
                // Outside mode 'A' the entry stays as FormEntry creates it.
                FormEntry e;
                rt::dbf::WorkArea* wa = formul();
                if (mode == 'A' && wa != nullptr && !wa->eof()) {
                    e.kind = wa->get_text(wa->field_index("FORMULARZ"));
                    e.name = wa->get_text(wa->field_index("NAZWAF"));
                    e.file = wa->get_text(wa->field_index("PLIKF"));
                }
                return e;
            },
        .form = [](int row, char mode, FormEntry& e) { form(rt::console(), row, mode, e); },
        .check =
            [](char mode, const FormEntry& e) {
                // The form's final pass has run; asked again here so that nothing reaches the table without it.
                const std::uint32_t editing = editing_record(mode);
                // The checks stop at the first refusal, so the user sees one message, and they run
                // in the order of the form's fields. The kind comes first because the other two
                // build their keys from it.
                std::string why = form_kind_refusal(state().group, e.kind);
                if (why.empty()) why = form_name_refusal(state().group, e.kind, e.name, editing);
                if (why.empty()) why = form_file_refusal(state().group, e.kind, e.file, editing);
                if (why.empty()) return true;
                alert(rt::console(), why);
                return false;
            },
        .may_delete = [](int) { return true; },
    };
}

}  // namespace

// One object for the whole program: the register run by EWIFORMUL and the functions registered
// under "FORMUL" share it.
std::shared_ptr<RegisterCallbacks> form_register() {
    static const auto r = typed_register(form_callbacks());
    return r;
}

bool EWIFORMUL(std::string_view group) {
    rt::Console& c = rt::console();
    auto& ws = rt::dbf::Workspace::instance();
    const int before = ws.current_number();
    const bool open = ws.area_of("FORMUL") != 0;
    // Returns before the shared state is touched, so a failed opening leaves the earlier group and
    // kinds in place.
    if (!open && !KELPOPEN(kFormulId, std::nullopt, "O")) return false;
    const int area = ws.area_of("FORMUL");
    // Closes FORMUL only if it was opened here and then goes back to the caller's area, also when
    // an exception ends the register.
    struct Close {
        bool opened;
        int before;
        ~Close() {
            if (opened) KELPCLOSE(kFormulId);
            rt::dbf::Workspace::instance().select(before);
        }
    } close{!open, before};
    CatalogueState& s = state();
    // Only the first letter is kept, and an empty group counts as "K".
    s.group = group.empty() ? std::string("K") : std::string(group.substr(0, 1));
    // The kinds are rebuilt at every opening, so that DEFES rows changed or removed since the last
    // time do not linger; group "P" is left with the fixed ones.
    reset_form_kinds();
    if (personnel(s.group)) UZUP();
    // Selected only after UZUP, which may open and close another table in between.
    ws.select(area);
    ws.area(area).set_order(file_order(s.group));
    ws.area(area).go_top();

    const DictionaryRegister reg(c, "FORMUL", form_register());
    reg.run({.top = 6,
             .left = 1,
             .bottom = 22,
             .right = 78,
             .area = Value::integer(area),
             .filter = "",
             .help_names = {"KAF_SZUKAJ", "KAF_NASTEPN", "KAF_POPRZED", "KAF_DOPISZ", "KAF_AKTUALI", "KAF_KASUJ", "",
                            "KAF_WYDRUK", "KAF_F-SPEC", "KAF_ZAKONCZ"}});
    return true;
}

// ------------------------------------------------------------------------------------------------- print

ListPrintJob form_print_job(std::string_view group) {
    ListPrintJob job;
    job.code = "FORMUL";
    job.titles = {"Ewidencja formularzy"};
    job.columns = {{"LP", "", -4}, {"Formularz", "", 20}, {"Nazwa formularza", "", 50}, {"Plik", "", 10}};
    job.header_lines = {std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')};
    // The job opens the table for itself, in the file order of the group, so it can run without
    // the register. The labels still come from the shared list of kinds, so a code not in it
    // prints as question marks.
    TableUse use(kFormulId, "FORMUL", file_order(group));
    if (!use.ok()) return job;
    auto& wa = use.wa();
    int n = 0;
    for (wa.go_top(); !wa.eof(); wa.skip())
        job.lines.push_back({{std::to_string(++n), kind_label(wa.get_text(wa.field_index("FORMULARZ"))),
                              rt::fmt::rtrimmed(wa.get_text(wa.field_index("NAZWAF"))),
                              rt::fmt::rtrimmed(wa.get_text(wa.field_index("PLIKF")))},
                             {}});
    return job;
}

// Prints for the group of the last EWIFORMUL, or for "K" if none has run, since the group is taken
// from the shared state and not from an argument.
int PRINTFORMUL(bool preview) {
    ListPrintJob job = form_print_job(state().group);
    job.preview = preview;
    return run_list_print(job);
}

void register_form_catalogue_functions(rt::FunctionRegistry& r) {
    r.add("EWIFORMUL", [](std::span<Value> a) {
        // A missing argument or one that is not text stands for group "K".
        return Value(EWIFORMUL(!a.empty() && a[0].is_text() ? a[0].text() : std::string("K")));
    });
    r.add("UZUP", [](std::span<Value>) {
        UZUP();
        return Value();
    });
    r.add("F_FORMULARZ", [](std::span<Value> a) {
        // Here an empty text is passed on as it is and gives two empty lists, whereas EWIFORMUL
        // takes it as "K".
        const auto [labels, codes] = F_FORMULARZ(!a.empty() && a[0].is_text() ? a[0].text() : std::string("K"));
        rt::Array l, c;
        for (const auto& s : labels) l.emplace_back(s);
        for (const auto& s : codes) c.emplace_back(s);
        // The caller gets one array of two: the labels first, then the codes under the same
        // indexes.
        return Value::array({Value::array(std::move(l)), Value::array(std::move(c))});
    });
    r.add("PRINTFORMUL", [](std::span<Value> a) {
        return Value::integer(PRINTFORMUL(!a.empty() && a[0].is_logical() && a[0].logical()));
    });
    add_callback_functions(r, "FORMUL", form_register());
}

}  // namespace hr
