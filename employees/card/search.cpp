/*
 * Runs the employee search form over PRACOW and gives the search engine its input fields, key
 * rules, filter, result columns and orderings. SZUKPRACOW copies the remembered criteria into
 * local values which the fields edit, attaches a look-up to each field except the three dropdowns,
 * and stores the values back after the search. The view in CONTAINER slot 5 becomes a ZWOLN letter
 * that limits the employee look-ups and the search itself. An active department restriction also
 * changes the order numbers, the weights, the department key and the filter. The form's fields and
 * the list from employee_search_fields follow the same sequence and must be changed together.
 */
#include "employees/card/search.hpp"

#include <optional>

#include "common/alert_hook.hpp"
#include "employees/card/header.hpp"
#include "employees/card/number_lookup.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card/sorted_lookup.hpp"
#include "employees/container.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/registers/engine.hpp"
#include "screen/search/search_dialog.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::fmt::trim_blanks;

// Looked up afresh on each call, also whenever an employee picker opens, so a table that is not
// open then gives null instead of a stale area.
rt::dbf::WorkArea* employees() {
    auto& ws = rt::dbf::Workspace::instance();
    const int n = ws.area_of("PRACOW");
    return n > 0 && ws.area(n).used() ? &ws.area(n) : nullptr;
}

// Gives "" for a column the table lacks and for a value that is not text, so the list lines and
// pickers need no checks of their own.
std::string field_text(rt::dbf::WorkArea& wa, std::string_view name) {
    if (wa.field_index(name) < 0) return {};
    const Value v = wa.get(name);
    return v.is_text() ? v.text() : std::string();
}

// A typed date (as the search dialog gives it, in the current date format) as the text DTOS gives.
std::string date_key(std::string s) { return rt::fmt::dtos(rt::fmt::ctod(s, rt::settings())); }

}  // namespace

// A view other than ZW and ZL, an unknown one included, gives a blank, which is the ZWOLN value of
// employed people.
std::string view_letter(std::string_view view) {
    if (view == "ZW") return "T";
    if (view == "ZL") return "Z";
    return " ";
}

// One copy serves the whole process: SZUKPRACOW fills its form from it and writes back to it, so
// the criteria last from one search to the next until they are reset.
EmployeeSearchCriteria& employee_search_criteria() {
    static EmployeeSearchCriteria c;
    return c;
}
void reset_employee_search() { employee_search_criteria() = EmployeeSearchCriteria{}; }

// Under a restriction with base order 2, SZUKIND(2) gives 10, while SZUKIND(1) and SZUKIND(3)
// still give 1 and 3.
int SZUKIND(int n) {
    if (auto r = department_restriction(); r && r->base_order == n) return 10;
    return n;
}

// Goes with SZUKIND: under a restriction with base order 2 only order 2 keeps the weight 0.5 and
// the others get 0. Without a restriction the weight is 0.5 for every order.
double SZUKWAGA(int n) {
    if (auto r = department_restriction(); r && r->base_order != n) return 0;
    return 0.5;
}

// Each key function must build text of the same shape as its key expression, which starts with
// ZWOLN for the indexed fields. Where an expression comes twice, the two entries are the ends of a
// range and the one with true is its start. Entries with order 0 have an empty key expression and
// weight 0.
std::vector<SearchField> employee_search_fields(std::string_view letter_in) {
    const std::string letter(letter_in);
    // A pattern with wildcards matches the whole key: any view letter (the view is a condition of its own).
    auto wild = [](const std::string& v) { return v.find_first_of("*?") != std::string::npos; };
    // With a blank view letter, "KOW" becomes " KOW" and "KOW*" becomes "?KOW*".
    auto prefixed = [letter, wild](std::string v) { return (wild(v) ? "?" : letter) + v; };
    std::string restriction;
    if (auto r = department_restriction()) restriction = trim_blanks(r->code);
    // Numbers are right-aligned to six characters behind the letter, so "123" in the blank view
    // becomes four blanks and "123".
    auto number = [letter](std::string v) { return letter + rt::fmt::padl(trim_blanks(v), 6); };
    std::vector<SearchField> f;
    f.push_back({"PRACOW->nrewid", SZUKIND(1), true, SZUKWAGA(1), "PRACOW->zwoln+PRACOW->nrewid", number});
    f.push_back({"PRACOW->nrewid", SZUKIND(1), false, SZUKWAGA(1), "PRACOW->zwoln+PRACOW->nrewid", number});
    f.push_back({"PRACOW->nazwisko", SZUKIND(2), false, SZUKWAGA(2), "PRACOW->zwoln+PRACOW->nazwisko", prefixed});
    f.push_back({"PRACOW->imie", 0, false, 0, "", {}});
    // Under restriction "12", typing "3" searches for "123", and typing "123" leaves it as it is;
    // the view letter then goes in front. Without a restriction the empty code compares equal and
    // nothing is added.
    f.push_back({"PRACOW->dzial", SZUKIND(3), false, SZUKWAGA(3), "PRACOW->zwoln+PRACOW->dzial",
                 [letter, restriction, wild](std::string v) {
                     // The field starts from the restriction's code: a code typed in full is not prefixed twice.
                     if (v.compare(0, restriction.size(), restriction) != 0) v = restriction + v;
                     return (wild(v) ? "?" : letter) + v;
                 }});
    // Both ends of the range are compared as DTOS text, which begins with the year, so text order
    // is also date order.
    f.push_back({"dtos(PRACOW->d_deza)", 0, true, 0, "", date_key});
    f.push_back({"dtos(PRACOW->d_deza)", 0, false, 0, "", date_key});
    for (const char* e : {"PRACOW->typpracy", "PRACOW->plec", "PRACOW->zawoducz", "PRACOW->zawodwyk", "PRACOW->wykszt",
                          "PRACOW->miasto"})
        f.push_back({e, 0, false, 0, "", {}});
    return f;
}

// The result is true for every code, so as a field check it shows the description and never
// rejects what was typed.
bool PISZOPIS(int row, int col, int type, const std::string& code) {
    say(row, col, code_text(type, code, 20), "C_K");
    return true;
}

namespace {

// The list of the view's employees in `order` the pickers below open; none without the employees' table.
std::optional<DbList> employee_list(int order, const std::string& letter, const std::string& title,
                                    const std::function<std::string()>& line) {
    rt::dbf::WorkArea* wa = employees();
    if (!wa) return std::nullopt;
    DbList l;
    l.area = wa->number();
    l.order = order;
    // The employee keys begin with ZWOLN, so the view letter as prefix holds the list to the
    // people of the view.
    l.prefix = Value(letter);
    l.display = line;
    l.title = title;
    l.always = true;
    return l;
}

// A picker over the employees of the view in `order`: the field takes `value` of the record chosen.
ValueFn employee_picker(int order, std::string letter, std::string title, std::function<std::string()> line,
                        std::function<Value()> value) {
    // Captured by copy because this function runs later, when the look-up is opened; the list too
    // is built only then. Without the employees' table the field keeps its value.
    return [=](BGet& g, bool) {
        if (auto l = employee_list(order, letter, title, line)) MYDBDEFAULT(rt::console(), g, value, *l);
    };
}

// The number fields' picker: everyone of the view in number order, opened on the number typed.
ValueFn number_picker(std::string letter, std::string title, std::function<std::string()> line) {
    return [=](BGet& g, bool) {
        if (auto l = employee_list(1, letter, title, line)) pick_employee_number(rt::console(), g, *l);
    };
}

// A picker over the employees of the view sorted by `field` (then `then`), no index of the table leading with it:
// the field takes `field` of the record chosen. `order` is where the list runs when no sorting can be had.
ValueFn sorted_picker(std::string field, std::string then, int order, std::string letter,
                      std::function<std::string()> line) {
    return [=](BGet& g, bool) {
        if (auto l = employee_list(order, letter, "", line)) pick_employee_by(rt::console(), g, *l, field, then);
    };
}

// A picker over the codes of a type in KODY: the field takes the code chosen.
ValueFn code_picker(int type, std::string header, std::string title) {
    return [=](BGet& g, bool) {
        auto& ws = rt::dbf::Workspace::instance();
        const int n = ws.area_of("KODY");
        if (n <= 0 || !ws.area(n).used()) return;
        auto& k = ws.area(n);
        DbList l;
        l.area = n;
        l.order = 1;
        // The type is padded to two characters for the prefix: 12 gives "12", and 5 would give a
        // blank and "5".
        l.prefix = Value(rt::fmt::padl(std::to_string(type), 2));
        // The code takes seven characters, so the description starts under the second heading of
        // the header text, whose "KOD" is also followed by four blanks.
        l.display = [&k] { return rt::fmt::padr(field_text(k, "KOD"), 7) + field_text(k, "OPIS"); };
        l.header = header;
        l.title = title;
        l.always = true;
        MYDBDEFAULT(
            rt::console(), g, [&k] { return Value(field_text(k, "KOD")); }, l);
    };
}

// A missing column or a value that is not a date gives ten blanks, which keeps the rest of the
// line in place beside ten-character dates.
std::string date_text(rt::dbf::WorkArea& wa, const char* name) {
    const Value v = wa.field_index(name) >= 0 ? wa.get(name) : Value();
    return v.is_date() ? rt::fmt::dtoc(v.date(), rt::settings()) : std::string(10, ' ');
}

}  // namespace

void SZUKPRACOW() {
    rt::dbf::WorkArea* wa = employees();
    if (!wa) return;
    rt::dbf::WorkArea& emp = *wa;
    // A slot 5 that is not text counts as view PR, which leads to the blank letter.
    const std::string letter = view_letter(CONTAINER(5).is_text() ? CONTAINER(5).text() : std::string("PR"));
    EmployeeSearchCriteria& c = employee_search_criteria();
    const auto restriction = department_restriction();
    // The restriction's code is proposed only when the remembered department is blank; "12" is
    // stored padded with four blanks.
    if (restriction && trim_blanks(c.department).empty()) c.department = rt::fmt::padr(restriction->code, 6);
    // The form fields edit these locals through GetSetBlock::of, so they must live until the
    // search returns. The remembered criteria change only when the values are copied back at the
    // end.
    Value from(c.number_from), to(c.number_to), surname(c.surname), first(c.first_name), dept(c.department),
        kind(c.kind_of_work), sex(c.sex), learned(c.learned), performed(c.performed), date_from(c.hired_from),
        date_to(c.hired_to), education(c.education), town(c.town);
    // When the slot holds no array, or its list has no labels, the dropdown still gets one entry,
    // with two blanks as its value.
    auto dropdown = [](const Value& slot, const char* all) {
        DropList l = slot.is_array() ? DropList::from_array(slot) : DropList{};
        if (l.labels.empty()) {
            l.labels.push_back(all);
            l.values.emplace_back("  ");
            l.default_pos = 1;
        }
        return l;
    };
    // The number typed is right-aligned on leaving.
    FieldCheck right_aligned = [](BGet& g, bool) {
        const Value v = g.var_get();
        // "45" becomes four blanks and "45", the same alignment the number key uses. A blank field
        // is left alone, and the buffer is refreshed so that the field shows the new value.
        if (v.is_text() && !trim_blanks(v.text()).empty()) {
            g.var_put(Value(rt::fmt::padl(trim_blanks(v.text()), 6)));
            g.update_buffer();
        }
        return true;
    };
    // Makes a check for codes of one type that writes the description seven columns to the right
    // of the field's start; a value that is not text is looked up as an empty code.
    auto describe = [](int type) {
        return FieldCheck([type](BGet& g, bool) {
            const Value v = g.var_get();
            return PISZOPIS(g.row, g.col + 7, type, v.is_text() ? v.text() : std::string());
        });
    };
    // The surname takes exactly 20 characters, padded or cut, so the first name after it starts in
    // the same column on each line.
    auto number_line = [&emp] {
        return field_text(emp, "NREWID") + " " + rt::fmt::padr(field_text(emp, "NAZWISKO"), 20).substr(0, 20) + " " +
               field_text(emp, "IMIE") + " " + field_text(emp, "DZIAL");
    };
    auto name_line = [&emp] {
        return rt::fmt::padr(field_text(emp, "NAZWISKO"), 20).substr(0, 20) + " " + field_text(emp, "IMIE") + " " +
               field_text(emp, "NREWID") + " " + field_text(emp, "DZIAL");
    };
    auto first_name_line = [&emp] {
        return rt::fmt::padr(field_text(emp, "IMIE"), 15) + " " +
               rt::fmt::padr(field_text(emp, "NAZWISKO"), 20).substr(0, 20) + " " + field_text(emp, "NREWID") + " " +
               field_text(emp, "DZIAL");
    };
    auto date_line = [&emp, number_line] { return date_text(emp, "D_DEZA") + " " + number_line(); };
    auto town_line = [&emp] {
        return field_text(emp, "MIASTO") + " " + field_text(emp, "NREWID") + " " +
               rt::fmt::padr(field_text(emp, "NAZWISKO"), 20).substr(0, 20) + " " + field_text(emp, "IMIE") + " " +
               field_text(emp, "DZIAL") + " " + field_text(emp, "ULICA") + " " + field_text(emp, "NRDOM") + " " +
               field_text(emp, "NRMIE");
    };
    // Gives back a function that reads the named field when called, so the picker gets the value
    // of the record chosen and not of the one current now.
    auto of = [&emp](const char* name) { return [&emp, name] { return Value(field_text(emp, name)); }; };
    auto hired = [&emp] { return emp.field_index("D_DEZA") >= 0 ? emp.get("D_DEZA") : Value(rt::Date()); };
    const std::string number_title = "Podpowiedź dla pola Nr Ewidencyjny:"_cp;
    const std::string codes = "KOD    OPIS KODU ";

    // Positions matter here: the prompts and look-ups below address the fields by index from 0 to
    // 12, and the specs are added in the same sequence. Inserting a field means renumbering those
    // lines and adding an entry to employee_search_fields.
    FormFields f{
        ALERTGET(rt::GetSetBlock::of(from), "OD", "@K999999", {}, right_aligned, "Nr ewidencyjny      od: ", "",
                 "prsznrewod", {}, 0, 1),
        ALERTGET(rt::GetSetBlock::of(to), "DO", "@K999999", {}, right_aligned, "do: ", "", "prsznrewdo", {}, 0, 34),
        ALERTGET(rt::GetSetBlock::of(surname), "NAZWISKO", "@!K@S20", {}, {}, "Nazwisko: ", "", "prsznazwis", {}, 1, 1),
        ALERTGET(rt::GetSetBlock::of(first), "IMIE", "@!K", {}, {}, "Imię: "_cp, "", "prszimie", {}, 1, 32),
        ALERTGET(rt::GetSetBlock::of(dept), "DZIAL", "@!K", {}, describe(12), "Dział:    "_cp, "", "prszdzial", {}, 2,
                 1),
        ALERTGET(rt::GetSetBlock::of(date_from), "DATAOD", "@D", {}, {}, "Data zatrudnienia od: ", "", "prszdataod", {},
                 3, 1),
        ALERTGET(rt::GetSetBlock::of(date_to), "DATADO", "@D", {}, {}, "do: ", "", "prszdatado", {}, 3, 34),
        dropdown_button(dropdown(CONTAINER(7), "WSZYSTKIE"), rt::GetSetBlock::of(kind), 5, 1, "prsztyppra"),
        dropdown_button(DropList{{"WSZYSTKIE", "Kobieta", "Mężczyzna"_cp}, {Value(" "), Value("K"), Value("M")}, 1},
                        rt::GetSetBlock::of(sex), 5, 32, "prszplec"),
        ALERTGET(rt::GetSetBlock::of(learned), "ZAWUCZ", "@!K", {}, describe(13), "Zawód wyuczony:   "_cp, "",
                 "prszzawucz", {}, 6, 1),
        ALERTGET(rt::GetSetBlock::of(performed), "ZAWWYK", "@!K", {}, describe(13), "Zawód wykonywany: "_cp, "",
                 "prszzawwyk", {}, 7, 1),
        dropdown_button(dropdown(CONTAINER(8), "WSZYSTKIE"), rt::GetSetBlock::of(education), 8, 1, "prszwykszt"),
        ALERTGET(rt::GetSetBlock::of(town), "MIASTO", "@!K", {}, {}, "Miasto:           ", "", "prszmiasto", {}, 9, 1)};
    // dropdown_button takes no caption in these calls, so the three dropdowns get theirs here.
    f[7]->ext.prompt = "Rodzaj pracy:     ";
    f[8]->ext.prompt = "Płeć: "_cp;
    f[11]->ext.prompt = "Wykształcenie:    "_cp;
    f[0]->ext.value = number_picker(letter, number_title, number_line);
    f[1]->ext.value = number_picker(letter, number_title, number_line);
    f[2]->ext.value = employee_picker(2, letter, "", name_line, of("NAZWISKO"));
    f[3]->ext.value = sorted_picker("IMIE", "NAZWISKO", 2, letter, first_name_line);
    f[4]->ext.value = code_picker(12, codes, "");
    // Both date look-ups run in order 1, by number; the hire date only stands first on the line
    // and does not sort the list.
    f[5]->ext.value = employee_picker(1, letter, "", date_line, hired);
    f[6]->ext.value = employee_picker(1, letter, "", date_line, hired);
    f[9]->ext.value = code_picker(13, codes, "");
    f[10]->ext.value = code_picker(13, codes, "");
    f[12]->ext.value = sorted_picker("MIASTO", "NREWID", 1, letter, town_line);

    search::SearchArgs a;
    a.fields = f;
    a.area = emp.number();
    for (const SearchField& sf : employee_search_fields(letter)) {
        search::FieldSpec spec;
        spec.expr = sf.expression;
        spec.order = sf.order;
        spec.range_start = sf.range_start;
        spec.weight = search::normalise_weight(sf.weight, sf.order);
        spec.key_expr = sf.key_expression;
        // Fields without a key function, such as the first name and the town, get no key block.
        // The function is copied into the block because sf ends with the loop, while the block
        // stays in a.specs.
        if (sf.key_of)
            spec.key_block = Value(rt::make_native_block([key_of = sf.key_of](std::span<Value> args) {
                // A missing argument or one that is not text is handled as empty text, so the key
                // functions only ever receive strings.
                const Value v = args.empty() ? Value() : args[0];
                return Value(key_of(v.is_text() ? v.text() : std::string()));
            }));
        a.specs.push_back(spec);
    }
    // Only the view's people, and under a restriction only its departments, whichever index the search takes.
    a.extra_for = "PRACOW->ZWOLN==" + search::expr_literal(Value(letter));
    // Both parts stand in parentheses so that the AND joins them as wholes. For code "12" the
    // second part is FIELD->ZWOLN==" ".AND.LEFT(FIELD->DZIAL,2)==CHR(49)+CHR(50).
    if (restriction) a.extra_for = "(" + a.extra_for + ").AND.(" + restriction_condition(restriction->code) + ")";
    // Builds a column as an array of six items, where only the heading, expression and picture
    // differ; the last three are the same for each column.
    auto col = [](std::string head, const char* expr, const char* picture) {
        return Value::array({Value(head), Value(expr), Value(picture), Value(false), Value(), Value()});
    };
    // The hire date goes through its picture as DTOS text, so 20240315 is shown as 2024.03.15.
    a.columns =
        Value::array({col("NR EWID", "PRACOW->NREWID", "999999"), col("NAZWISKO", "PRACOW->NAZWISKO", "@!@S20"),
                      col("IMIĘ"_cp, "PRACOW->IMIE", ""), col("DZIAŁ"_cp, "PRACOW->DZIAL", ""),
                      col("DATA DEZA", "DTOS(PRACOW->D_DEZA)", "@R 9999.99.99"), col("MIASTO", "PRACOW->MIASTO", "")});
    a.orderings = {
        {"Nr Ewid", 0, "PRACOW->NREWID"}, {"Nazwisko", 0, "PRACOW->NAZWISKO"},       {"Imię"_cp, 0, "PRACOW->IMIE"},
        {"Dział"_cp, 0, "PRACOW->DZIAL"}, {"Data Deza.", 0, "DTOS(PRACOW->D_DEZA)"}, {"Miasto", 0, "PRACOW->MIASTO"}};
    // Tab, Ctrl+F1 and Alt+F1 are the form's own (look-ups) while it runs, then as they were.
    struct KeysBack {
        // SETTABKLAW returns the keys it replaces, and the destructor puts them back even when the
        // search throws. The object must therefore exist before SZUKAJ_OG is called.
        TabKeys keys = SETTABKLAW(TabKeys{});
        ~KeysBack() { SETTABKLAW(keys); }
    } back;
    // No outcome is examined here: once the call returns, the values are stored, so the next
    // search starts from what was typed last.
    search::SZUKAJ_OG(rt::console(), a);

    // A value that is not of the expected type becomes "" or a default date, so each criterion
    // keeps its own type.
    auto txt = [](const Value& v) { return v.is_text() ? v.text() : std::string(); };
    auto dt = [](const Value& v) { return v.is_date() ? v.date() : rt::Date(); };
    c.number_from = txt(from), c.number_to = txt(to), c.surname = txt(surname), c.first_name = txt(first);
    c.department = txt(dept), c.kind_of_work = txt(kind), c.sex = txt(sex), c.learned = txt(learned);
    c.performed = txt(performed), c.hired_from = dt(date_from), c.hired_to = dt(date_to);
    c.education = txt(education), c.town = txt(town);
}

namespace {

// Hands reset_employee_search to the common state reset, so that remembered criteria do not carry
// over into a fresh state.
const rt::StateReset employee_search_reset("employees: employee search", reset_employee_search);

}  // namespace

}  // namespace hr
