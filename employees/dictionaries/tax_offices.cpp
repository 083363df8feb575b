/*
 * Runs the register of tax offices kept in USKARB: browsing with a data panel, the entry form, the
 * search dialog and a change of symbol that also rewrites PRACOW and the employer store. An
 * office's ten values travel by an index from 0 to 9, which ties a table field and its screen
 * place in kPanel to the member office_field returns. EWIUSKARB opens the tables, adds the hot
 * keys and starts the register, which works through tax_office_callbacks. These act on the record
 * where USKARB stands, so code that seeks must put the record back.
 */
#include "employees/dictionaries/tax_offices.hpp"

#include <functional>

#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/provinces.hpp"
#include "common/values.hpp"
#include "employees/dictionaries/office_refresh.hpp"
#include "employees/register_support.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/picture.hpp"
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
#include "startup/stores/stores.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;
namespace key = rt::key;
using rt::dbf::ws;

using rt::fmt::trimmed;

rt::dbf::WorkArea* uskarb() { return rt::dbf::open_area("USKARB"); }

// The panel's places of the ten values (row, column) and their pictures.
struct PanelField {
    const char* field;
    int row, col;
    const char* picture;
    const char* help;
};
// The position here is the index the loops use, so the rows must stay in the order of
// office_field. Three positions are also tested by number: 0 is the symbol, 2 the postal code, 4
// the province.
constexpr PanelField kPanel[10] = {
    {"KODUS", 6, 35, "@!K", "uskodus"},      {"NAZWAUS", 8, 35, "@!K", "usnazwa"},
    {"KOD", 10, 35, "@KR 99-999", "uskod"},  {"MIASTO", 12, 35, "@!K", "usmiasto"},
    {"WOJEWOD", 14, 35, "@!K", "uswojewod"}, {"ULICA", 16, 35, "@!K", "usulica"},
    {"NRDOM", 16, 65, "@!K", "usnrdom"},     {"BANK", 18, 35, "@!K", "usbank"},
    {"NRRACH", 20, 35, "@!K", "usrach"},     {"KONTOKS", 22, 35, "@!K", "uskontoks"},
};

// Gives a pointer into the caller's own object, so one call serves both reading and filling. The
// index is not checked and must lie in 0-9; 4, for example, gives the province, paired with
// WOJEWOD.
std::string* office_field(TaxOffice& o, int i) {
    std::string* fields[] = {&o.symbol, &o.name,  &o.post_code, &o.town,    &o.province,
                             &o.street, &o.house, &o.bank,      &o.account, &o.ledger};
    return fields[i];
}

TaxOffice read_office(rt::dbf::WorkArea& wa) {
    TaxOffice o;
    for (int i = 0; i < 10; ++i) *office_field(o, i) = wa.get_text(wa.field_index(kPanel[i].field));
    return o;
}

void draw_panel(rt::Console& c, const TaxOffice& shown, bool highlight) {
    TaxOffice o = shown;
    const rt::Attr attr = color_slot(color_var(highlight ? "C_1" : "C_S"));
    for (int i = 0; i < 10; ++i) {
        // The postal code is held as five digits without the hyphen; @R adds it for display alone,
        // so 00950 shows as 00-950.
        const std::string text =
            i == 2 ? rt::fmt::transform(*office_field(o, i), std::string_view("@R 99-999")) : *office_field(o, i);
        c.write_at(kPanel[i].row, kPanel[i].col, text, attr);
    }
}

void draw_header(rt::Console& c) {
    RAMA("KODY URZĘDÓW SKARBOWYCH"_cp);
    c.write_at(4, 1, "KOD URZĘDU"_cp);
    // CP852 line signs: a tee on row 3, an inverted one on row 23 and bars between them. They part
    // the symbol list in columns 1-10 from the panel.
    c.write_at(3, 11, "\xC2");
    c.write_at(23, 11, "\xC1");
    for (int r = 4; r <= 22; ++r) c.write_at(r, 11, "\xB3");
    c.write_at(4, 30, " U R Z Ą D    S K A R B O W Y "_cp);
    const struct {
        int row;
        const char* label;
    } labels[] = {{6, "SYMBOL:"},       {8, "NAZWA:"},        {10, "KOD:"},
                  {12, "MIEJSCOWOŚĆ:"}, {14, "WOJEWÓDZTWO:"}, {16, "ADRES:      Ul."},
                  {18, "BANK:"},        {20, "Nr RACHUNKU:"}, {22, "KONTO KSIĘGOWE:"}};
    for (const auto& l : labels) c.write_at(l.row, 19, rt::utf8_to_cp852(l.label));
    c.write_at(16, 62, "Nr");
}

bool refuse(const std::string& why) {
    if (why.empty()) return true;
    rt::refuse_value(why);
    return false;
}

// The fields are bound to the members of o, so what is typed comes back to the caller in it. Mode
// 'D' starts at index 0 and asks for the symbol; other modes start at 1, because employees refer
// to an office by its symbol and changing it belongs to change_office_symbol.
void office_form(rt::Console& c, char mode, TaxOffice& o) {
    FormFields f;
    for (int i = mode == 'D' ? 0 : 1; i < 10; ++i) {
        FieldCheck valid;
        // Record 0 excludes nothing from the comparison, as DBF records are numbered from 1: a new
        // office has no symbol of its own to skip.
        if (i == 0) valid = [](BGet& g, bool) { return refuse(office_symbol_refusal(text_of(g.var_get()), 0)); };
        auto g = ALERTGET(field_block(*office_field(o, i)), kPanel[i].field, kPanel[i].picture, {}, std::move(valid),
                          "", "", kPanel[i].help, {}, kPanel[i].row, kPanel[i].col);
        if (i == 4)
            g->ext.value = [](BGet& b, bool is_default) {
                if (!is_default) PODAJWOJEW(b);
            };
        f.push_back(g);
    }
    READMODAL(f);
    // Leaves the way the form ended in the last key: Esc when abandoned, Enter for any other exit.
    c.set_last_key(last_form_exit() == rt::ExitState::Escape ? key::Esc : key::Enter);
}

// The values of the last search, kept for the next one.
struct OfficeSearch {
    std::string symbol = std::string(6, ' '), town = std::string(20, ' '), province = std::string(20, ' '),
                ledger = std::string(13, ' ');
    int ordering = 1;
};
OfficeSearch& kept_search() {
    static OfficeSearch s;
    return s;
}
// The static in kept_search lives as long as the program, so a state reset has to blank it
// explicitly.
const rt::StateReset search_reset("employees: tax office search", [] { kept_search() = OfficeSearch{}; });

// A suggestion list over the offices in `order`, each row shown by `display`; the chosen row's `field` goes in.
void office_suggestion(rt::Console& c, BGet& g, int order, const char* field, const std::string& header,
                       const std::string& title, std::function<std::string(rt::dbf::WorkArea&)> display) {
    DbList l;
    l.area = ws().area_of("USKARB");
    l.order = order;
    l.header = header;
    l.title = title;
    l.display = [area = l.area, display] { return display(ws().area(area)); };
    const int area = l.area;
    regsupport::suggest_from_table(
        c, g, std::move(l),
        [area, field] { return Value(ws().area(area).get_text(ws().area(area).field_index(field))); }, true);
}

// SZUKUSKARB: the search dialog over the symbol, town, province and ledger account, each with its suggestion.
void SZUKUSKARB(rt::Console& c) {
    rt::dbf::WorkArea* wa = uskarb();
    if (wa == nullptr) return;
    OfficeSearch& s = kept_search();
    // The form edits these local values through their blocks, so they must outlive the search
    // call; afterwards they go to the kept search.
    Value symbol(s.symbol), town(s.town), province(s.province), ledger(s.ledger);
    auto get = [](Value& v, const char* field, const char* prompt, const char* help, int row) {
        return ALERTGET(rt::GetSetBlock::of(v), field, "@!K", {}, {}, rt::utf8_to_cp852(prompt), "", help, {}, row, 0);
    };
    auto text = [](rt::dbf::WorkArea& w, const char* field) { return w.get_text(w.field_index(field)); };
    FormFields f{get(symbol, "KODUS", "Symbol:         ", "usszkodus", 0),
                 get(town, "MIASTO", "Miasto:         ", "usszmiasto", 1),
                 get(province, "WOJEWOD", "Województwo:    ", "usszwojew", 2),
                 get(ledger, "KONTOKS", "Konto księgowe: ", "usszkonto", 3)};
    f[0]->ext.value = [&c, text](BGet& g, bool is_default) {
        if (is_default) return;
        office_suggestion(c, g, 1, "KODUS", "SYMBOL NAZWA URZĘDU SKARBOWEGO        MIASTO"_cp,
                          "Podpowiedź dla pola Symbol Urzędu Skarbowego:"_cp, [text](rt::dbf::WorkArea& w) {
                              return text(w, "KODUS") + " " + text(w, "NAZWAUS") + " " + text(w, "MIASTO");
                          });
    };
    f[1]->ext.value = [&c, text](BGet& g, bool is_default) {
        if (is_default) return;
        office_suggestion(c, g, 2, "MIASTO", "MIASTO               SYMBOL NAZWA URZĘDU SKARBOWEGO"_cp,
                          "Podpowiedź dla pola Miasto Urzędu Skarbowego:"_cp, [text](rt::dbf::WorkArea& w) {
                              return text(w, "MIASTO") + " " + text(w, "KODUS") + " " + text(w, "NAZWAUS");
                          });
    };
    f[2]->ext.value = [](BGet& g, bool is_default) {
        if (!is_default) PODAJWOJEW(g);
    };
    f[3]->ext.value = [&c, text](BGet& g, bool is_default) {
        if (is_default) return;
        office_suggestion(c, g, 1, "KONTOKS", "KONTO KSIĘGOWE SYMBOL NAZWA URZĘDU SKARBOWEGO"_cp,
                          "Podpowiedź dla pola Konto księgowe Urzędu Skarbowego:"_cp, [text](rt::dbf::WorkArea& w) {
                              return text(w, "KONTOKS") + "  " + text(w, "KODUS") + " " + text(w, "NAZWAUS");
                          });
    };
    search::SearchArgs a;
    a.fields.assign(f.begin(), f.end());
    search::FieldSpec by_symbol, by_town, by_province, by_ledger;
    by_symbol.expr = "KODUS";
    by_symbol.order = 1;
    by_symbol.weight = 1;
    by_town.expr = "MIASTO";
    by_town.order = 2;
    by_town.weight = 1;
    by_province.expr = "WOJEWOD";
    by_ledger.expr = "KONTOKS";
    // Same sequence as the fields in f. Symbol and town name an index order and a weight; province
    // and ledger account give just their field.
    a.specs = {by_symbol, by_town, by_province, by_ledger};
    a.orderings = {{"Symbol", 1, "KODUS"}, {"Miejscowość"_cp, 2, "MIASTO"}};
    a.default_ordering = s.ordering == 2 ? 2 : 1;
    a.columns =
        Value::array({search::result_column("Symbol", "KODUS", 6), search::result_column("Nazwa", "NAZWAUS", 30),
                      search::result_column("Miasto", "MIASTO", 20)});
    const search::SearchOutcome out = search::search_register_table(c, a, wa->number());
    // Kept whatever the outcome of the dialog, which is consulted for the ordering alone. Padding
    // restores the field width: a four-character symbol gets two blanks to make 6.
    s.symbol = rt::fmt::padr(text_of(symbol), 6);
    s.town = rt::fmt::padr(text_of(town), 20);
    s.province = rt::fmt::padr(text_of(province), 20);
    s.ledger = rt::fmt::padr(text_of(ledger), 13);
    s.ordering = out.ordering == 2 ? 2 : 1;
}

// Mode 'D' stands for a new office, started from blanks, and 'A' for the current one. The
// callbacks that read or write a record do nothing, or give a blank office, when USKARB is not
// open or stands at its end.
RowCallbacks<TaxOffice> tax_office_callbacks() {
    return {
        .row =
            [](int row, char, bool highlight) {
                rt::dbf::WorkArea* wa = uskarb();
                if (wa == nullptr || wa->eof()) return;
                rt::Console& c = rt::console();
                c.write_at(row, 3, wa->get_text(wa->field_index("KODUS")), c.color_attr());
                if (highlight) draw_panel(c, read_office(*wa), true);
            },
        .search = [](int) { SZUKUSKARB(rt::console()); },
        .group = {},
        .header = [] { draw_header(rt::console()); },
        .bar_setup = [](char mode) { regsupport::menu_bar_setup(mode, {6}, "USKARB"); },
        .write =
            [](char mode, const TaxOffice& o) {
                rt::dbf::WorkArea* wa = uskarb();
                if (wa == nullptr || wa->eof()) return;
                TaxOffice v = o;
                // The symbol is written for a new office alone. On an update index 0 is skipped,
                // so PRACOW rows that carry the symbol keep matching.
                for (int i = mode == 'D' ? 0 : 1; i < 10; ++i)
                    wa->put(std::string_view(kPanel[i].field), Value(*office_field(v, i)));
                wa->commit();
            },
        .fill =
            [](char mode) {
                rt::dbf::WorkArea* wa = uskarb();
                return mode == 'A' && wa != nullptr && !wa->eof() ? read_office(*wa) : TaxOffice{};
            },
        .form = [](int, char mode, TaxOffice& o) { office_form(rt::console(), mode, o); },
        .check = [](char, const TaxOffice&) { return true; },
        .may_delete =
            [](int) {
                return alert(rt::console(),
                             "Uwaga! Wykasowanie urzędu może spowodować, że będzie;odwołanie do nieistniejącego "
                             "Urzędu Skarbowego."_cp,
                             {"Kasowanie", "Rezygnacja"}, 1) == 1;
            },
    };
}

}  // namespace

// Seeks in order 1 and walks the run of equal keys, passing over the record `editing`. When USKARB
// is not open the answer is empty, which callers read as accepted. The seek moves the table, so
// order and record are restored at the end.
std::string office_symbol_refusal(std::string_view symbol, std::uint32_t editing) {
    if (trimmed(symbol).empty()) return "Pole musi być wypełnione!"_cp;
    rt::dbf::WorkArea* wa = uskarb();
    if (wa == nullptr) return {};
    const std::uint32_t before = wa->recno();
    const int order = wa->order();
    wa->set_order(1);
    // The loop compares the whole field text, so a typed "0471" has to become six characters to
    // equal a stored KODUS.
    const std::string key = rt::fmt::padr(symbol, 6);
    bool used = false;
    // One match does not decide it: the first may be the edited record itself, with another office
    // of the same symbol behind it.
    if (wa->seek(Value(key)))
        for (; !wa->eof() && wa->get_text(wa->field_index("KODUS")) == key; wa->skip())
            if (wa->recno() != editing) {
                used = true;
                break;
            }
    wa->set_order(order);
    if (before > 0) wa->go_to(before);
    return used ? "Powtórzenie wartości pola!"_cp : std::string();
}

// Takes two locks in a fixed sequence, the office record and then the whole of PRACOW, before it
// writes anything. Every early return after the first lock gives back what is held and restores
// the caller's work area. The employer store comes last, once both tables are written.
SymbolChange change_office_symbol(std::string_view symbol) {
    rt::dbf::WorkArea* office = uskarb();
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (office == nullptr || emp == nullptr || office->eof()) return SymbolChange::Refused;
    const std::string fresh = rt::fmt::padr(symbol, 6);
    const AreaState caller = SS_AREA();
    const std::uint32_t record = office->recno();
    const std::string failed = "Nie udało się zaktualizować symbolu Urzędu Skarbowego !;Spróbuj jeszcze raz."_cp;
    // LOCKREC and LOCKFILE name no table and act on the selected area, so each needs a select
    // before it.
    ws().select(office->number());
    if (!LOCKREC()) {
        show_alert(failed);
        SR_AREA(caller);
        return SymbolChange::NotLocked;
    }
    const std::string old = office->get_text(office->field_index("KODUS"));
    // Another station may have taken the symbol since it was typed.
    const std::string why = office_symbol_refusal(fresh, record);
    // The check seeks through the table; the record is set again so that the later put and unlock
    // meet the locked office.
    office->go_to(record);
    // An unchanged symbol also gives Refused, but without a message, as there is nothing to
    // explain.
    if (!why.empty() || old == fresh) {
        if (!why.empty()) show_alert(why);
        office->unlock_record(record);
        SR_AREA(caller);
        return SymbolChange::Refused;
    }
    ws().select(emp->number());
    if (!LOCKFILE()) {
        show_alert(failed);
        office->unlock_record(record);
        SR_AREA(caller);
        return SymbolChange::NotLocked;
    }
    const std::uint32_t emp_record = emp->recno();
    const int kodus = emp->field_index("KODUS");
    for (emp->go_top(); !emp->eof(); emp->skip())
        if (emp->get_text(kodus) == old) emp->put("KODUS", Value(fresh));
    // PRACOW stays locked until the office record is committed too, so no other station can write
    // to the employees halfway through.
    emp->commit();
    office->put("KODUS", Value(fresh));
    office->commit();
    emp->unlock_all();
    if (emp_record > 0) emp->go_to(emp_record);
    Items employer = INICKADPLA();
    // Item 24 is index 23. A shorter store or a non-text item is passed over, and the text is
    // padded to 6 to be comparable with the old symbol.
    if (employer.size() >= 24 && employer[23].is_text() && rt::fmt::padr(employer[23].text(), 6) == old) {
        employer[23] = Value(fresh);
        if (ZAPKADPLA(employer)) KADPLA(1, true);
    }
    office->go_to(record);
    office->unlock_record(record);
    SR_AREA(caller);
    return SymbolChange::Changed;
}

void ZMIANASYMB() {
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* wa = uskarb();
    if (wa == nullptr || wa->eof()) return;
    // Captured by the validator, so the office's own symbol typed again passes the check;
    // change_office_symbol then finds nothing to change.
    const std::uint32_t record = wa->recno();
    std::string symbol = wa->get_text(wa->field_index("KODUS"));
    FormFields f{ALERTGET(
        field_block(symbol), "KODUS", "@!K", {},
        [record](BGet& g, bool) { return refuse(office_symbol_refusal(text_of(g.var_get()), record)); }, "", "",
        "uskodus", {}, 6, 35)};
    READMODAL(f);
    if (last_form_exit() != rt::ExitState::Escape) change_office_symbol(symbol);
    wa->go_to(record);
    ZAPL_REK();
    // Read from the table, not from the edited text, so after Esc or a refusal the panel shows the
    // symbol still stored.
    c.write_at(6, 35, wa->get_text(wa->field_index("KODUS")), color_slot(color_var("C_1")));
}

std::shared_ptr<RegisterCallbacks> office_register() {
    static const auto r = typed_register(tax_office_callbacks());
    return r;
}

// Opens the tables that are not open yet and closes just those, so a caller already using them
// keeps them. PRACOW is needed for the change of symbol, which rewrites the employees.
bool EWIUSKARB() {
    rt::Console& c = rt::console();
    const int before = ws().current_number();
    const bool office_open = ws().area_of("USKARB") != 0, emp_open = ws().area_of("PRACOW") != 0;
    if (!office_open && !KELPOPEN(kUskarbTableId, std::nullopt, "O")) return false;
    if (!emp_open && !KELPOPEN(150, std::nullopt, "O")) {
        // The guard below does not exist yet, so USKARB has to be closed by hand if it was opened
        // here.
        if (!office_open) KELPCLOSE(kUskarbTableId);
        return false;
    }
    // The destructor runs however the function is left, by an exception too; the caller's area is
    // selected after the closing.
    struct Close {
        bool office, emp;
        int before;
        ~Close() {
            if (office) KELPCLOSE(kUskarbTableId);
            if (emp) KELPCLOSE(150);
            rt::dbf::Workspace::instance().select(before);
        }
    } close{!office_open, !emp_open, before};
    const int area = ws().area_of("USKARB");
    ws().select(area);
    ws().area(area).set_order(1);
    ws().area(area).go_top();
    const DictionaryRegister reg(c, "USKARB", office_register());
    HKEYADD(key::fkey(2, rt::ModCtrl), {.action = rt::make_native_block([](std::span<Value>) {
                                            ZMIANASYMB();
                                            return Value();
                                        }),
                                        .label = "Globalna zmiana symbolu urzędu "_cp,
                                        .level = 4});
    HKEYADD(key::fkey(3, rt::ModCtrl), {.action = rt::make_native_block([](std::span<Value>) {
                                            UZURZSKARB();
                                            return Value();
                                        }),
                                        .label = "Uzupełnienie bazy urzędów skarbowych "_cp,
                                        .level = 4});
    // Rows 5-22 and columns 1-10 fill the strip that draw_header closes off with the line in
    // column 11.
    reg.run({.top = 5,
             .left = 1,
             .bottom = 22,
             .right = 10,
             .area = Value::integer(area),
             .filter = "",
             .help_names = {"KOD_SZUKAJ", "KOD_NASTEPN", "KOD_POPRZED", "KOD_DOPISZ", "KOD_AKTUALI", "KOD_KASUJ", "",
                            "KOD_WYDRUK", "KOD_F-SPEC", "KOD_ZAKONCZ"}});
    return true;
}

void register_tax_office_functions(rt::FunctionRegistry& r) {
    r.add("EWIUSKARB", [](std::span<Value>) { return Value(EWIUSKARB()); });
    r.add("ZMIANASYMB", [](std::span<Value>) {
        ZMIANASYMB();
        return Value();
    });
    add_callback_functions(r, "USKARB", office_register());
}

}  // namespace hr
