// The definitions of the user-defined registers (table DEFES, register code DEFES).
#include <algorithm>
#include <functional>

#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/values.hpp"
#include "employees/document_emission.hpp"
#include "employees/field_checks.hpp"
#include "employees/register_support.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "screen/search/search_dialog.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;
namespace key = rt::key;

// Shows, edits, searches and prints the table of register definitions, and hands single
// definitions to the code that runs a register. EWIDEFES opens and positions the table, declares
// the memory variables the engine works with, and runs the register; the engine then works through
// the set built by callbacks(). In that set, fill supplies a RegisterDefinition, definition_form
// edits it and write_definition stores it in the current row. definition_of turns a row into a
// definition for drawing, form filling, look-up by number and printing. The search keeps its last
// values in a static record shared between calls.
rt::dbf::WorkArea* defes() { return rt::dbf::open_area("DEFES"); }

// The values of the last search, kept for the next one in the run.
struct DefinitionSearch {
    std::string number = "  ";
    std::string name = std::string(25, ' ');
    // One-based place in the list of orderings given to the search: 1 is by code, 2 by name.
    int ordering = 1;
};
DefinitionSearch& kept_search() {
    static DefinitionSearch s;
    return s;
}
// Assigns a fresh record, so a reset brings back blank fields and ordering 1. The record is a
// function-local static built on first use, so this registration does not depend on the order in
// which globals are set up.
const rt::StateReset search_reset("employees: user register definition search", [] { kept_search() = {}; });

std::string box(bool on) { return on ? "[X]" : "[ ]"; }

void draw_header(rt::Console& c) {
    RAMA("DEFINICJA EWIDENCJI SŁOWNIKOWYCH"_cp);
    c.dispbox(3, 0, 23, 79, 1);
    c.write_at(4, 1, " Kod  Nazwa ewidencji            Data  Czy Data do  Czy  Dług  Nr    Nr rubr. "_cp);
    c.write_at(5, 1, "                                  do   obowiązuje?  kod  kodu  dod.  na św.pr "_cp);
    c.write_at(6, 1, std::string(78, '\xC4'));
}

// Builds the whole 78-character line first and writes it once from column 1. The columns 3, 7, 35,
// 43, 53, 59, 66 and 73 are the same ones definition_form places its fields at, so a change to one
// must be made in the other and in the headings of draw_header.
void draw_row(rt::Console& c, int row) {
    rt::dbf::WorkArea* wa = defes();
    if (wa == nullptr || wa->eof()) return;
    const RegisterDefinition d = definition_of(*wa);
    std::string line(78, ' ');
    regsupport::place_at(line, 1, 3, d.number);
    regsupport::place_at(line, 1, 7, d.name);
    regsupport::place_at(line, 1, 35, box(d.end_dates));
    regsupport::place_at(line, 1, 43, box(d.end_required));
    regsupport::place_at(line, 1, 53, box(d.codes));
    regsupport::place_at(line, 1, 59, rt::fmt::padl(std::to_string(d.code_length), 2));
    regsupport::place_at(line, 1, 66, std::to_string(d.card_slot));
    regsupport::place_at(line, 1, 73, d.certificate_item);
    c.write_at(row, 1, line, c.color_attr());
}

// Another definition holds the number.
bool number_taken(std::string_view number, std::uint32_t editing) {
    rt::dbf::WorkArea* wa = defes();
    if (wa == nullptr) return false;
    // The check runs on the same work area the register is browsing, so position and order are
    // noted here and put back at the end; otherwise the row being edited would no longer be the
    // current one.
    const std::uint32_t before = wa->recno();
    const int order = wa->order();
    if (wa->order_count() > 0) wa->set_order(1);
    // Padded to the two characters of the key, so a one-character number such as "7" is sought and
    // compared as "7 ".
    const std::string key = rt::fmt::padr(number, 2);
    bool taken = false;
    // Rows with the same number stand together in order 1, so the walk ends at the first different
    // number. The row being edited is passed over; with editing 0, as for a new definition, no row
    // is passed over, because record numbers start at 1.
    if (wa->seek(Value(key)))
        for (; !wa->eof() && wa->get_text(wa->field_index("NRES")) == key; wa->skip())
            if (wa->recno() != editing) {
                taken = true;
                break;
            }
    // The order goes back first and the record after it, so the final position is the noted record
    // in the caller's order.
    wa->set_order(order);
    if (before > 0) wa->go_to(before);
    return taken;
}

// Edits d in place and reports the outcome through the console's last key: Esc when the form was
// left by Escape, Enter otherwise. Nothing is written to the table here.
void definition_form(rt::Console& c, int row, char mode, RegisterDefinition& d) {
    rt::dbf::WorkArea* wa = defes();
    const std::uint32_t editing = mode == 'A' && wa != nullptr && !wa->eof() ? wa->recno() : 0;
    // The check boxes work on these Values rather than on the bools in d. Until the form ends, the
    // hooks below must therefore look at the Values to learn the present state of a box.
    Value end_dates(d.end_dates), required(d.end_required), codes(d.codes);
    FormFields f;
    f.push_back(ALERTGET(
        field_block(d.number), "NRES", "!!", {},
        [editing](BGet& g, bool) {
            const std::string n = text_of(g.var_get());
            if (rt::fmt::trim_blanks(n).empty()) return refuse_field("Pole musi być wypełnione!"_cp);
            if (number_taken(n, editing)) return refuse_field("Powtórzenie wartości pola!"_cp);
            return true;
        },
        "", "", "deskod", {}, row, 3));
    f.push_back(ALERTGET(field_block(d.name), "NAZWAES", "@K!", {}, {}, "", "", "desnazwa", {}, row, 7));
    f.push_back(check_box_field(end_dates, row, 35, "", CheckBoxText::After, {}, "desdata2de"));
    // The required box counts only while end dates are on.
    f.push_back(check_box_field(
        required, row, 43, "", CheckBoxText::After,
        [&end_dates, &required](BGet& g, bool) {
            if (end_dates.is_logical() && end_dates.logical()) return true;
            required = Value(false);
            g.reset();
            g.show(rt::console());
            return false;
        },
        "desobd2de"));
    f.push_back(check_box_field(codes, row, 53, "", CheckBoxText::After, {}, "deskodde"));
    // With codes switched off, the first hook sets the length to 0, redraws the field and returns
    // false. The second hook checks a typed length against the state of the codes box.
    auto length = ALERTGET(
        field_block(d.code_length), "DLKODDE", "99",
        [&codes, &d](BGet& g, bool) {
            if (codes.is_logical() && codes.logical()) return true;
            d.code_length = 0;
            g.reset();
            g.show(rt::console());
            return false;
        },
        [&codes](BGet& g, bool) {
            // d.codes still holds the state from before the form, so a probe is filled with the
            // box as it is now and the length as typed. Those two values are all that
            // code_length_refusal reads.
            RegisterDefinition probe;
            probe.codes = codes.is_logical() && codes.logical();
            probe.code_length = static_cast<int>(number_of(g.var_get()));
            const std::string why = code_length_refusal(probe);
            return why.empty() || refuse_field(why);
        },
        "", "", "desdlkodde", {}, row, 59);
    f.push_back(length);
    f.push_back(ALERTGET(field_block(d.card_slot), "NRPDOD", "9", {}, {}, "", "", "desdlpdod", {}, row, 66));
    f.push_back(
        ALERTGET(field_block(d.certificate_item), "NRWSWPRES", "@!", {}, {}, "", "", "desnrwswpr", {}, row, 73));
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    d.end_dates = end_dates.is_logical() && end_dates.logical();
    d.end_required = required.is_logical() && required.logical();
    d.codes = codes.is_logical() && codes.logical();
    // Needed because a box can be switched off after its dependent field was filled in. For
    // example, required is ticked, then end dates are unticked and the form is confirmed: required
    // is cleared here.
    settle_definition_boxes(d);
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? key::Esc : key::Enter);
}

// Writes into the row the table stands on, so a new row must have been added and made current
// before the call; at end of file nothing is written. The number is stored in upper case.
void write_definition(const RegisterDefinition& d) {
    rt::dbf::WorkArea* wa = defes();
    if (wa == nullptr || wa->eof()) return;
    wa->put("NRES", Value(rt::upper(d.number)));
    wa->put("NAZWAES", Value(d.name));
    wa->put("DATA2DE", Value(d.end_dates));
    wa->put("OBD2DE", Value(d.end_required));
    wa->put("KODDE", Value(d.codes));
    wa->put("DLKODDE", Value::integer(d.code_length));
    wa->put("NRPDOD", Value::integer(d.card_slot));
    wa->put("NRWSWPRES", Value(d.certificate_item));
    wa->commit();
}

// A look-up of the search form over the definitions.
void definition_lookup(rt::Console& c, BGet& g, bool by_number) {
    rt::dbf::WorkArea* wa = defes();
    if (wa == nullptr) return;
    DbList l;
    l.area = wa->number();
    // The look-up by number uses index order 1; the one by name uses order 0, which is plain
    // record order.
    l.order = by_number ? 1 : 0;
    // The area is fetched again at each call instead of keeping the pointer from above, and a
    // closed table or end of file gives an empty line.
    l.display = [by_number] {
        rt::dbf::WorkArea* w = defes();
        if (w == nullptr || w->eof()) return std::string();
        const std::string n = w->get_text(w->field_index("NRES")), name = w->get_text(w->field_index("NAZWAES"));
        return by_number ? " " + n + " " + name : name + " " + n;
    };
    l.header = by_number ? "KOD NAZWA EWIDENCJI" : rt::fmt::padr("NAZWA EWIDENCJI", 25) + " KOD";
    l.title = by_number ? "Podpowiedź dla pola Kod:"_cp : "Podpowiedź dla pola Nazwa ewidencji:"_cp;
    l.always = true;
    const char* field = by_number ? "NRES" : "NAZWAES";
    MYDBDEFAULT(
        c, g,
        [field] {
            rt::dbf::WorkArea* w = defes();
            return w == nullptr || w->eof() ? Value() : Value(w->get_text(w->field_index(field)));
        },
        l);
}

// Seeds the two fields from the last search, runs the dialog and moves the table to the chosen
// record. The look-ups on both fields open only for an explicit request, not when the value hook
// is called for a default.
void search_definitions(rt::Console& c) {
    rt::dbf::WorkArea* wa = defes();
    if (wa == nullptr) return;
    DefinitionSearch& kept = kept_search();
    Value number(kept.number), name(kept.name);
    FormFields f;
    f.push_back(ALERTGET(rt::GetSetBlock::of(number), "NRES", "!!", {}, {}, "Kod: ", "", "dessznres", {}, 0, 0));
    f.back()->ext.value = [&c](BGet& g, bool is_default) {
        if (!is_default) definition_lookup(c, g, true);
    };
    f.push_back(ALERTGET(rt::GetSetBlock::of(name), "NAZWAES", "@K!", {}, {}, "Nazwa ewidencji: ", "", "dessznazwaes",
                         {}, 1, 0));
    f.back()->ext.value = [&c](BGet& g, bool is_default) {
        if (!is_default) definition_lookup(c, g, false);
    };
    search::SearchArgs a;
    a.fields.assign(f.begin(), f.end());
    search::FieldSpec by_number;
    by_number.expr = "NRES";
    by_number.order = 1;
    by_number.weight = search::kForcedWeight;
    search::FieldSpec by_name;
    by_name.expr = "NAZWAES";
    a.specs = {by_number, by_name};
    // The places in this list are the values kept in ordering, so adding or swapping entries also
    // changes what 1 and 2 mean below.
    a.orderings = {{"Kod", 1, "NRES"}, {"Nazwa ewidencji", 0, "NAZWAES"}};
    a.default_ordering = kept.ordering;
    a.columns = Value::array(
        {search::result_column("Kod", "NRES", 3), search::result_column("Nazwa ewidencji", "NAZWAES", 25)});
    a.area = wa->number();
    a.own_area = true;
    search::SearchOutcome out;
    search::SZUKAJ_OG(c, a, &out);
    // The values are kept even when no row was chosen, and padded to the field widths of 2 and 25
    // so the next form starts with full-length text.
    kept.number = rt::fmt::padr(text_of(number), 2);
    kept.name = rt::fmt::padr(text_of(name), 25);
    // Whatever the dialog reports other than 2 is kept as 1, so the default handed to the next
    // search is one of the two orderings.
    kept.ordering = out.ordering == 2 ? 2 : 1;
    // A chosen value of 0 means no record was picked, and the table stays where the search left
    // it.
    if (out.chosen > 0) wa->go_to(out.chosen);
}

// Neither the check before saving nor the one before deleting refuses anything here; the rules for
// a definition are applied inside the form, by its field hooks and by settle_definition_boxes.
RowCallbacks<RegisterDefinition> callbacks() {
    return {
        .row = [](int row, char, bool) { draw_row(rt::console(), row); },
        .search = [](int) { search_definitions(rt::console()); },
        .group = {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup = [](char mode) { regsupport::menu_bar_setup(mode, {6}, "DEFES"); },
        .write = [](char, RegisterDefinition& d) { write_definition(d); },
        .fill =
            [](char mode) {
                rt::dbf::WorkArea* wa = defes();
                // Mode 'A' starts from the current row; other modes, and an empty table, start
                // from a default definition.
                if (mode == 'A' && wa != nullptr && !wa->eof()) return definition_of(*wa);
                return RegisterDefinition{};
            },
        .form = [](int row, char mode, RegisterDefinition& d) { definition_form(rt::console(), row, mode, d); },
        .check = [](char, const RegisterDefinition&) { return true; },
        .may_delete = [](int) { return true; },
    };
}

}  // namespace

// The length that entries really use: 0 when codes are off, whatever is stored, otherwise the
// stored length held between 0 and kMaxEntryCode. A stored -1 gives 0.
int RegisterDefinition::entry_code_length() const { return codes ? std::clamp(code_length, 0, kMaxEntryCode) : 0; }

RegisterDefinition definition_of(rt::dbf::WorkArea& wa) {
    RegisterDefinition d;
    if (wa.eof()) return d;
    d.number = wa.get_text(wa.field_index("NRES"));
    d.name = wa.get_text(wa.field_index("NAZWAES"));
    d.end_dates = wa.get_logical(wa.field_index("DATA2DE"));
    d.end_required = wa.get_logical(wa.field_index("OBD2DE"));
    d.codes = wa.get_logical(wa.field_index("KODDE"));
    d.code_length = static_cast<int>(wa.get_number(wa.field_index("DLKODDE")));
    d.card_slot = static_cast<int>(wa.get_number(wa.field_index("NRPDOD")));
    d.certificate_item = wa.get_text(wa.field_index("NRWSWPRES"));
    return d;
}

// Gives nullopt both when the table cannot be opened and when the number is absent, so a caller
// cannot tell the two apart.
std::optional<RegisterDefinition> find_definition(std::string_view number) {
    TableUse use(kDefesId, "DEFES", 1, "A");
    if (!use.ok()) return std::nullopt;
    if (!use.wa().seek(Value(rt::fmt::padr(number, 2)))) return std::nullopt;
    return definition_of(use.wa());
}

// Keeps two rules: an end date can be required only where end dates exist, and a code length is
// kept only where codes exist.
void settle_definition_boxes(RegisterDefinition& d) {
    if (!d.end_dates) d.end_required = false;
    if (!d.codes) d.code_length = 0;
}

// Returns the message to show, or an empty string when the definition is acceptable. Codes on with
// length 0 is refused; codes off with length 0 passes.
std::string code_length_refusal(const RegisterDefinition& d) {
    if (d.codes && d.code_length <= 0) return "Długość kodu musi być większa od zera,;jeśli kod ma być wymagany"_cp;
    return {};
}

std::shared_ptr<RegisterCallbacks> definitions_register() {
    static const auto r = typed_register(callbacks());
    return r;
}

bool EWIDEFES() {
    rt::Console& c = rt::console();
    auto& ws = rt::dbf::Workspace::instance();
    const int before = ws.current_number();
    const bool open = ws.area_of("DEFES") != 0;
    if (!open && !KELPOPEN(kDefesId, std::nullopt, "A")) return false;
    // Closes the table only if this call opened it, then selects the area that was current before.
    // Being declared before the private variables and the kept hot keys, it is destroyed after
    // them, so the table is still open while they are undone.
    struct Close {
        bool opened;
        int before;
        ~Close() {
            if (opened) KELPCLOSE(kDefesId);
            rt::dbf::Workspace::instance().select(before);
        }
    } close{!open, before};
    const int area = ws.area_of("DEFES");
    ws.select(area);
    ws.area(area).set_order(1);
    ws.area(area).go_top();

    rt::PrivateScope priv;
    for (const char* n : {"NZ", "NT", "ZB", "ZBS"}) priv.declare(n, Value("DEFES"));
    priv.declare("GO_TOP", Value(false));
    auto block = [](std::function<Value()> fn) {
        return Value(rt::make_native_block([fn = std::move(fn)](std::span<Value>) { return fn(); }));
    };
    priv.declare("FUNSPECX", block([&c] { return Value::integer(EWGRMACTIONS(c)); }));
    for (bool preview : {false, true})
        priv.declare(preview ? "CZYM_PRZEG" : "CZYM_DRUK", print_block("DEFES", preview));
    const HotKeysKept keep_keys;
    // The set of callbacks is added once; later calls find it already registered under the same
    // code.
    if (!find_register("DEFES")) add_register("DEFES", definitions_register());
    RegisterArgs a;
    // Rows 7 to 22 and columns 1 to 78 are the inside of the frame drawn by draw_header, below its
    // headings, and match the 78 characters draw_row writes.
    a.top = 7;
    a.left = 1;
    a.bottom = 22;
    a.right = 78;
    a.area = Value::integer(area);
    a.scope = Value("");
    a.code = "DEFES";
    a.help_names = {"DES_SZUKAJ", "DES_NASTEPN", "DES_POPRZED", "DES_DOPISZ", "DEF_AKTUALI", "DES_KASUJ",
                    "",           "DES_WYDRUK",  "DES_F-SPEC",  "DES_ZAKONCZ"};
    run_register(a);
    return true;
}

ListPrintJob definitions_print_job() {
    ListPrintJob job;
    job.code = "DEFES";
    job.titles = {"Definicja ewidencji słownikowych"_cp};
    job.columns = {{"LP", "", -4},
                   {"Kod", "", 3},
                   {"Nazwa ewidencji", "", 25},
                   {"Data", "do", 4},
                   {"Czy Data do", "obowiązuje?"_cp, 11},
                   {"Czy", "kod", 3},
                   {"Dług"_cp, "kodu", -4},
                   {"Nr", "dod", -3},
                   {"Nr rubr.", "na św.pr"_cp, 8}};
    job.header_lines = {std::string(static_cast<std::size_t>(list_print_width(job.columns)), '-')};
    TableUse use(kDefesId, "DEFES", 1, "A");
    // When the table cannot be opened the job goes back with titles and headings but no lines.
    if (!use.ok()) return job;
    auto& wa = use.wa();
    auto yes_no = [](bool b) { return std::string(b ? "Tak" : "Nie"); };
    int n = 0;
    for (wa.go_top(); !wa.eof(); wa.skip()) {
        const RegisterDefinition d = definition_of(wa);
        // One cell for each of the nine columns above, in the same order; a column added there
        // needs its cell here. The leading blanks move the yes/no words in under the wider
        // headings.
        job.lines.push_back(
            {{std::to_string(++n), d.number, d.name, " " + yes_no(d.end_dates), "   " + yes_no(d.end_required),
              yes_no(d.codes), rt::fmt::padl(std::to_string(d.code_length), 2), std::to_string(d.card_slot),
              d.certificate_item},
             {}});
    }
    return job;
}

int PRINTDEFES(bool preview) {
    ListPrintJob job = definitions_print_job();
    job.preview = preview;
    return run_list_print(job);
}

}  // namespace hr
