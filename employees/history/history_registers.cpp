/*
 * Runs two registers of the current employee, the employment history in POPS and the earlier
 * employments in POPZ, and prints the first as a list. Each register is a set of callbacks around
 * a value struct: fill reads or creates the value, the form edits it in place, and write stores it
 * in the row the table stands on and recounts what depends on it. The employee is not passed
 * between them but read from the current PRACOW row, which must therefore stay put. The work areas
 * are shared as well, so code that moves POPS puts it back on its row.
 */
#include "employees/history/history_registers.hpp"

#include <algorithm>
#include <functional>
#include <memory>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/money.hpp"
#include "common/values.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card/header.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "employees/dictionaries/code_picker.hpp"
#include "employees/dictionaries/code_table.hpp"
#include "employees/field_checks.hpp"
#include "employees/history.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "runtime/xbase/transform.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/registers/engine.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

namespace {

// The horizontal line character of code page 852, a single byte; the screen texts are in that code
// page too, not in UTF-8.
constexpr char kRule = '\xC4';

using rt::dbf::ws;

using rt::fmt::trim_blanks;

// Without a PRACOW area, at its end or for an unknown field the text is empty. employee_number()
// is then empty and contractor() false, so the screens fall back to the layout of an ordinary
// employee.
std::string employee_field(std::string_view name) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof() || pr->field_index(name) < 0) return {};
    return text_of(pr->get(name));
}
// Gives an empty date under the same conditions as employee_field. Dates compare with an empty one
// as later, so an unknown hire date refuses no change date.
rt::Date employee_date(std::string_view name) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof() || pr->field_index(name) < 0) return {};
    return date_of(pr->get(name));
}
std::string employee_number() { return employee_field("NREWID"); }
bool contractor() { return employee_field("ZWOLN") == "Z"; }

std::string date_text(rt::Date d) { return rt::fmt::dtoc(d, "yyyy.mm.dd"); }
std::string pictured_value(const Value& v, const std::string& picture) { return rt::transform_value(v, picture); }
// The picture follows the change date of the row the amount belongs to, not today's date, so two
// rows of one list may show their amounts in different formats.
std::string amount_text(double v, rt::Date changed) {
    return pictured_value(Value::number(v, 2), history_amount_picture(changed));
}

// Field checks return this result directly as their own verdict, so showing the message and
// refusing the value are one step.
bool refuse(const std::string& message) { return refuse_field(message); }

// The detail lines under the list, in the standard colour whichever row drew them.
void detail(int row, int col, std::string_view text) {
    rt::console().write_at(row, col, text, color_slot(color_var("C_S")));
}

// The active codes of a type in their display order, each labelled by `label` of its code and description.
DropList active_codes(int type, int code_width, int label_width,
                      const std::function<std::string(const std::string&, const std::string&)>& label) {
    // The table arrives as two parallel arrays, labels first and codes second. Entry 0 of both is
    // passed over and the shorter array sets the end: four labels and three codes give the entries
    // 1 and 2. Anything but an array of at least two parts gives an empty list.
    DropList l;
    const Value t = INICTABKODY(type, code_width, label_width);
    if (!t.is_array() || t.array_items().size() < 2) return l;
    const auto& labels = t.array_items()[0].array_items();
    const auto& codes = t.array_items()[1].array_items();
    for (std::size_t i = 1; i < labels.size() && i < codes.size(); ++i)
        DDARADD(l, label(text_of(codes[i]), text_of(labels[i])), codes[i]);
    return l;
}

// A value that is not a code of the type becomes the list's first code.
void first_code_unless_known(std::string& code, int type, const DropList& l) {
    // The code is looked up among the dictionary rows and not in the list, so a code that is known
    // stays even if the list does not offer it. With an empty list the value is left as it is.
    if (!trim_blanks(code).empty() && find_own_code(type, trim_blanks(code))) return;
    if (!l.values.empty()) code = text_of(l.values.front());
}

// Tab, Ctrl+F1 and Alt+F1 belong to the form while it runs.
struct TabKeysReleased {
    // The call sets empty keys and hands back the previous ones; the destructor puts those back on
    // every way out of the form, early returns included.
    TabKeys saved = SETTABKLAW(TabKeys{});
    ~TabKeysReleased() { SETTABKLAW(saved); }
};

// Only installs the hook: the field keeps its value until the form calls ext.value, the same hook
// that opens the code picker on the position field.
void suggest_today(BGet& g) {
    g.ext.value = [](BGet& b, bool) { b.var_put(Value(today())); };
}

// SPRKOD of the code dictionaries; the description stands one column right of the field.
bool check_code(int type, BGet& g, int width) {
    // A field at column 10 that is 6 wide ends at column 15, so its description starts at 10 + 6 +
    // 1 = 17 and column 16 stays free.
    return SPRKOD(rt::console(), type, g, {g.row, g.col + g.display_width() + 1, width});
}

// ------------------------------------------------------------------------------------------------- screens

void pops_header() {
    // The fixed rows must agree with EWIPOPS and draw_pops: the list occupies rows 10 to 17, the
    // rule on row 18 closes it, and rows 19 to 22 are the detail area, whose labels on row 19 are
    // drawn only here.
    rt::Console& c = rt::console();
    draw_per_employee_frame("HISTORIA ZATRUDNIENIA W FIRMIE");
    c.fill(8, 1, 22, 78, ' ', c.color_attr());
    say(8, 1, " Data zm.        Stanowisko     Typ pracy             Data obow.  Data zwoln. ");
    say(9, 1, std::string(78, kRule));
    say(18, 1, std::string(78, kRule));
    say(19, 1, "                            System:             Karta Pracy:      Etat:       ");
    draw_employee_order(23);
}

// There is no detail area here, so a single rule on row 9 is enough and the list may run down to
// row 22, the bottom set in EWIPOPZ.
void popz_header() {
    rt::Console& c = rt::console();
    draw_per_employee_frame("POPRZEDNIE ZATRUDNIENIE");
    c.fill(8, 1, 22, 78, ' ', c.color_attr());
    say(8, 1, " Data od    Data do    Sposób Rozwiązania Umowy Nazwa Zakładu Pracy   Staż "_cp);
    say(9, 1, std::string(78, kRule));
    draw_employee_order(25);
}

void draw_pops(int row) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPS");
    if (!wa || wa->eof()) return;
    const PopsValue v = read_pops(*wa);
    // D_ZW is read straight from the table beside the value struct; a table without that field
    // shows an empty date.
    const rt::Date zw = wa->field_index("D_ZW") >= 0 ? date_of(wa->get("D_ZW")) : rt::Date();
    rt::Console& c = rt::console();
    const rt::Attr colour = c.color_attr();
    c.write_at(row, 2, date_text(v.d_wynzas), colour);
    // The pieces of the row adjoin: ten characters from column 2 end at 11, six blanks reach 17,
    // and the position takes 18 to 32. Nothing of an earlier row's text or highlight is left
    // between them, so a change of one width means moving its neighbours.
    c.write_at(row, 12, std::string(6, ' '), colour);
    c.write_at(row, 18, rt::fmt::padr(v.stano, 15), colour);
    c.write_at(row, 33, CZYTAJKOD(6, v.typumowy, 20) + "  ", colour);
    c.write_at(row, 55, date_text(v.d_um) + "   ", colour);
    c.write_at(row, 68, date_text(zw), colour);
    // The detail area shows the row drawn last: the cursor's row is drawn last.
    detail(19, 2, CZYTAJKOD(11, v.stano, 26));
    detail(19, 37, label_of({"Godzinowy", "Miesięczny"_cp}, {"G", "M"}, v.sgm));
    detail(19, 62, label_of({"Tak", "Nie"}, {"T", "N"}, v.kar_pra));
    detail(19, 73, pictured_value(Value::number(v.etat, 3), FRMGB("9.999")));
    const std::string pct = FRMGB("999.9");
    // A contractor has one amount, so the three component lines are skipped. The label is padded
    // to 67 characters from column 1 and ends just before the amount at column 68, and rows 21 and
    // 22 are blanked because this branch writes nothing else there.
    if (contractor()) {
        detail(20, 1, rt::fmt::padr("                               Domyślna wartość zlecenia  Stawka: "_cp, 67));
        detail(20, 68, amount_text(v.wynzas, v.d_wynzas));
        detail(21, 1, std::string(78, ' '));
        detail(22, 1, std::string(78, ' '));
        return;
    }
    // The labels go first, since they span the row and would wipe values already written at
    // columns 30, 45 and 68.
    detail(20, 1, rt::fmt::padr(" Płaca zasadnicza     Grupa:                              Stawka: "_cp, 67));
    detail(21, 1, " Dodatek funkcyjny    Grupa:       Procent:               Stawka:            ");
    detail(22, 1, " Premia regulaminowa  Grupa:       Procent:               Stawka:            ");
    detail(20, 30, v.grwynzas);
    detail(20, 68, amount_text(v.wynzas, v.d_wynzas));
    detail(21, 30, v.grdodfun);
    detail(21, 45, pictured_value(Value::number(v.prdodfun, 1), pct));
    detail(21, 68, amount_text(v.dodfun, v.d_wynzas));
    detail(22, 30, v.grprereg);
    detail(22, 45, pictured_value(Value::number(v.prprereg, 1), pct));
    detail(22, 68, amount_text(v.prereg, v.d_wynzas));
}

void draw_popz(int row) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPZ");
    if (!wa || wa->eof()) return;
    const PopzValue v = read_popz(*wa);
    rt::Console& c = rt::console();
    const rt::Attr colour = c.color_attr();
    c.write_at(row, 2, date_text(v.datap) + " ", colour);
    c.write_at(row, 13, date_text(v.dataz) + " ", colour);
    c.write_at(row, 24, CZYTAJKOD(8, v.przyczyna, 24) + " ", colour);
    // The name has columns 49 to 69, up to where the seniority begins. Only the displayed text is
    // put in upper case here, not the stored one.
    c.write_at(row, 49, rt::fmt::padr(rt::upper(v.nazwa), 21), colour);
    c.write_at(row, 70, " " + label_of({"Firma", "Ogólny"_cp, "Nie"}, {"F", "O", "N"}, v.staz) + "  ", colour);
}

// ------------------------------------------------------------------------------------------------- forms

// Whether another of the employee's history rows has the change date `d` (the row being changed aside).
bool change_date_taken(rt::Date d, std::uint32_t editing) {
    // The search moves POPS, so its row is kept and restored before returning. The walk ends at
    // the first row of another employee, which means the order in force must keep one employee's
    // rows together. An empty date counts as not taken; the date field's own check refuses it.
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPS");
    if (wa == nullptr || d.empty()) return false;
    const std::uint32_t back = wa->recno();
    const std::string nr = employee_number();
    bool repeated = false;
    if (wa->seek(Value(nr), true))
        for (; !wa->eof() && text_of(wa->get("NREWID")) == nr; wa->skip())
            if (wa->recno() != editing && date_of(wa->get("D_WYNZAS")) == d) {
                repeated = true;
                break;
            }
    wa->go_to(back);
    return repeated;
}

// The position, a code of the position dictionary with its description.
BGetRef position_field(PopsValue& v) {
    auto stano = ALERTGET(field_block(v.stano), "STANO", "@!K", {}, {},
                          "Stanowisko: ", " " + CZYTAJKOD(11, v.stano, 28), "pskstano", {}, 0, 24);
    stano->valid_check = [](BGet& g, bool) { return check_code(11, g, 28); };
    // After the picker the check runs at once, with its verdict dropped, to bring the description
    // beside the field in line with the code just picked.
    stano->ext.value = [picker = code_picker(11, 50, "Podpowiedź dla pola Kod Stanowiska:"_cp)](BGet& g, bool d) {
        picker(g, d);
        check_code(11, g, 28);
    };
    return stano;
}

// The validity date, entered only for a fixed-term contract (emptied otherwise).
BGetRef validity_field(rt::Console& c, PopsValue& v, rt::Date hired) {
    // The flag is the first character of the code row's DODAT: T makes the contract fixed-term,
    // while another character, an empty text or an unknown code does not. It is looked up at each
    // call, so a contract type changed a moment ago in the form counts.
    auto fixed_term = [&v] {
        auto row = find_own_code(6, trim_blanks(v.typumowy));
        return row && !row->dodat.empty() && row->dodat[0] == 'T';
    };
    auto until =
        ALERTGET(field_block(v.d_um), "D_UM", "@D", {}, {}, "Data obowiązywania: "_cp, "", "psd_um", {}, 1, 41);
    // For other contracts the field is skipped and emptied, because write_pops_row may copy this
    // date into the employee's D_ROZWUM and a leftover would become the contract's end. The
    // variable is set before the buffer is refreshed and shown, otherwise the old date would stay
    // on the screen.
    until->when_check = [&c, fixed_term](BGet& g, bool) {
        if (fixed_term()) return true;
        g.var_put(Value(rt::Date()));
        g.update_buffer();
        g.show(c);
        return false;
    };
    until->valid_check = [&v, hired](BGet& g, bool) {
        // SPRD_UM reads the contract's flag from the current code row.
        const std::string type = v.typumowy;
        // The use must last until SPRD_UM has returned, as that check reads the row the dictionary
        // stands on. When the code is not found the table is moved past its last row, so that the
        // flag of some unrelated code is not taken for this contract's.
        KodyUse use(1);
        if (use.ok() && !seek_own_code(use.wa(), 6, type)) {
            use.wa().go_bottom();
            use.wa().skip(1);
        }
        return SPRD_UM(type, date_of(g.var_get()), hired);
    };
    suggest_today(*until);
    return until;
}

// 7. The FTE and the pay block: per component a group, a percent and an amount, the percent and the amount
// excluding each other; 8. for a contractor, only the default contract value.
void pay_fields(FormFields& f, PopsValue& v, bool for_contractor, const std::string& start_picture,
                const std::function<void(const char*)>& redisplay) {
    // Zero passes, as only values below it are refused. The check serves alone for amounts without
    // a percent and as the first step of the excluding check.
    auto not_negative = [](BGet& g, bool) {
        if (number_of(g.var_get()) < 0) return refuse("Wartość nie może być ujemna"_cp);
        return true;
    };
    // Percent and amount of one component exclude each other.
    auto excluding = [redisplay, not_negative](double& other, const char* other_name) {
        // The returned check runs long after pay_fields has ended, so it holds copies of redisplay
        // and not_negative; only the other field is a reference, into the caller's value, which
        // must outlive the form.
        return [&other, redisplay, not_negative, other_name](BGet& g, bool final_pass) {
            if (!not_negative(g, final_pass)) return false;
            // Typing 10 percent while the amount is 500 sets the amount to 0 and redraws it. A
            // value of 0 leaves the other field alone, and the final pass only checks the sign, so
            // the closing check does not alter what was entered.
            if (!final_pass && number_of(g.var_get()) > 0 && other != 0) {
                other = 0;
                redisplay(other_name);
            }
            return true;
        };
    };
    // A button used only for its drawing: its when check is false, so the cursor passes over it
    // and the line can stand in the field list like any other element.
    auto rule = [](int row) {
        ButtonSpec s;
        s.kind = ButtonKind::Display;
        s.display = [] { return std::string(71, kRule); };
        s.row = row;
        s.col = 0;
        s.when = [](BGet&, bool) { return false; };
        return BUTTONNEW(s);
    };
    // The name given here is the key by which the date check and redisplay find the field,
    // compared in lower case: WYNZAS is found as wynzas. The starting picture lasts until a change
    // date is accepted.
    auto amount = [&](double& field, const char* name, int row, int col, const char* help, FieldCheck valid) {
        auto g = ALERTGET(field_block(field, 2), name, start_picture, {}, std::move(valid), "Stawka: ", "", help, {},
                          row, col);
        f.push_back(g);
    };
    // The prompts come in as plain literals and are converted to code page 852 here, where other
    // texts carry the _cp suffix. The groups have no check.
    auto group = [&](std::string& field, const char* name, int row, const char* prompt, const char* help) {
        f.push_back(ALERTGET(field_block(field), name, "@!", {}, {}, rt::utf8_to_cp852(prompt), "", help, {}, row, 0));
    };
    auto percent = [&](double& field, const char* name, int row, const char* help, FieldCheck valid) {
        f.push_back(ALERTGET(field_block(field, 1), name, FRMGB("999.9"), {}, std::move(valid), "Procent: ", "", help,
                             {}, row, 35));
    };
    // A contractor's form offers neither the FTE nor the components, so those members of the value
    // are saved just as the fill callback supplied them.
    if (!for_contractor) {
        auto fte = ALERTGET(field_block(v.etat, 3), "ETAT", FRMGB("9.999"), {}, {}, "Etat: ", "", "psetat", {}, 2, 55);
        fte->valid_check = [](BGet& g, bool final_pass) { return ETATD(number_of(g.var_get()), final_pass); };
        f.push_back(fte);
        f.push_back(rule(3));
        group(v.grwynzas, "GRWYNZAS", 4, "Płaca zasadnicza    Grupa: ", "psgrwynzas");
        amount(v.wynzas, "WYNZAS", 4, 53, "pswynzas", not_negative);
        group(v.grdodfun, "GRDODFUN", 5, "Dodatek funkcyjny   Grupa: ", "psgrdodfun");
        percent(v.prdodfun, "PRDODFUN", 5, "psprdodfun", excluding(v.dodfun, "dodfun"));
        amount(v.dodfun, "DODFUN", 5, 53, "psdodfun", excluding(v.prdodfun, "prdodfun"));
        group(v.grprereg, "GRPREREG", 6, "Premia regulaminowa Grupa: ", "psgrprereg");
        percent(v.prprereg, "PRPREREG", 6, "psprprereg", excluding(v.prereg, "prereg"));
        amount(v.prereg, "PREREG", 6, 53, "psprereg", excluding(v.prprereg, "prprereg"));
    } else {
        f.push_back(rule(3));
        f.push_back(ALERTGET(field_block(v.wynzas, 2), "WYNZAS", start_picture, {}, not_negative,
                             "Domyślna wartość zlecenia  Stawka: "_cp, "", "pswynzas", {}, 4, 9));
    }
}

// The fields are bound to the members of v, so edits go straight into it, whichever way the form
// ends. The function returns nothing; the outcome is left in the console's last key, Enter for
// saving and Esc for giving up.
void pops_form(rt::Console& c, char mode, PopsValue& v) {
    TabKeysReleased tab_keys;
    const bool for_contractor = contractor();
    const rt::Date hired = employee_date("D_DEZA");
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    // Zero stands for a new row: record numbers start at 1, so change_date_taken then compares
    // every row of the employee instead of leaving one out.
    const std::uint32_t editing = mode == 'A' && pops && !pops->eof() ? pops->recno() : 0;
    // The amounts start with the picture of the row under the cursor.
    const rt::Date under_cursor = pops && !pops->eof() ? date_of(pops->get("D_WYNZAS")) : v.d_wynzas;
    const std::string start_picture = history_amount_picture(under_cursor);

    const DropList contracts = active_codes(6, 2, 20, [](const std::string&, const std::string& d) { return d; });
    first_code_unless_known(v.typumowy, 6, contracts);

    // The checks reach other fields of the form by name; the list lives as long as the form is read.
    FormFields fields;
    // The lambdas hold a pointer to the list and not a copy, so a check set on the first field
    // also finds the fields pushed after it.
    FormFields* f = &fields;
    auto named = [f](const char* name) -> BGet* {
        for (auto& g : *f)
            if (rt::lower(g->name) == name) return g.get();
        return nullptr;
    };
    auto redisplay = [&c, named](const char* name) {
        if (BGet* g = named(name)) {
            g->update_buffer();
            g->show(c);
        }
    };

    // 1. The change date: unique for the employee, not before the hire date; then the amounts' pictures.
    auto date =
        ALERTGET(field_block(v.d_wynzas), "D_WYNZAS", "@D", {}, {}, "Data zmiany: ", "", "psd_wynzas", {}, 0, 0);
    date->valid_check = [&c, named, hired, editing](BGet& g, bool) {
        const rt::Date d = date_of(g.var_get());
        // The order of the tests picks the message; an empty date gets through this one and is
        // refused by the next. The hire date itself is allowed: for 2020.03.15 the day before is
        // refused and that day accepted.
        if (change_date_taken(d, editing)) return refuse("Powtórzenie wartości pola!"_cp);
        if (d.empty()) return refuse("Pole nie może być puste"_cp);
        if (d < hired)
            return refuse("Data obowiązywania stawki jest wcześniejsza;od daty przyjęcia do pracy ("_cp +
                          date_text(hired) + ") !");
        // USTALPIC: the amounts take the picture of the accepted date.
        for (const char* n : {"wynzas", "dodfun", "prereg"})
            if (BGet* a = named(n)) {
                // A contractor's form has only wynzas among these, so the lookups of the other two
                // give null and are passed over.
                a->set_picture(history_amount_picture(d));
                a->show(c);
            }
        return true;
    };
    suggest_today(*date);
    f->push_back(date);

    // 2. The position.
    f->push_back(position_field(v));

    // 3. The contract type, a drop-down of the active contract codes.
    auto contract = dropdown_button(contracts, field_block(v.typumowy), 1, 2, "ps_typumowy");
    contract->ext.prompt = "Typ umowy: ";
    f->push_back(contract);

    // 4. The validity date, only for a fixed-term contract.
    f->push_back(validity_field(c, v, hired));

    // 5, 6. The pay system and the work card (kept only under the hourly system).
    DropList systems;
    DDARADD(systems, "Godzinowy", Value("G"));
    DDARADD(systems, "Miesięczny"_cp, Value("M"));
    // Choosing the monthly system sets the work card to N at once and redraws it, and the card's
    // own when check then keeps the cursor out of it. Under the hourly system the card keeps its
    // value and can be entered.
    auto system = dropdown_button(systems, field_block(v.sgm), 2, 5, "pssgm", [&v, redisplay](BGet&, bool) {
        if (v.sgm == "M") {
            v.kar_pra = "N";
            redisplay("pskar_pra");
        }
        return true;
    });
    system->ext.prompt = "System: ";
    f->push_back(system);
    DropList yes_no;
    DDARADD(yes_no, "Tak", Value("T"));
    DDARADD(yes_no, "Nie", Value("N"));
    auto card = dropdown_button(yes_no, field_block(v.kar_pra), 2, 31, "pskar_pra");
    card->ext.prompt = "Karta Pracy: ";
    card->when_check = [&v](BGet&, bool) { return v.sgm == "G"; };
    f->push_back(card);

    pay_fields(*f, v, for_contractor, start_picture, redisplay);

    AlertArgs a;
    a.message = (mode == 'A' ? "Aktualizacja"_cp : "Dopisanie"_cp) + " historii zatrudnienia w firmie";
    // The alert gets handles to the same field objects, so what named finds and redraws is what
    // stands on the screen.
    a.fields.assign(f->begin(), f->end());
    const bool saved = MYALERT(c, a) == 1;
    c.set_last_key(saved ? key::Enter : key::Esc);
}

// Unlike the history form, this one is edited inside the list: the fields lie on the given row at
// columns 2, 13, 24, 49 and 70, the ones draw_popz uses apart from the blank it puts before the
// seniority. Move the two together.
void popz_form(rt::Console& c, int row, PopzValue& v) {
    TabKeysReleased tab_keys;
    const DropList reasons = active_codes(
        8, 2, 21, [](const std::string& k, const std::string& d) { return rt::fmt::padr(k, 2) + " " + d; });
    first_code_unless_known(v.przyczyna, 8, reasons);
    FormFields f;
    auto filled_date = [](const rt::Date& other, bool is_from) {
        // The other date is captured by reference, so the check sees what it holds at that moment
        // and not at the form's start. The flag sets the order of the arguments: with a start of
        // 2001.05.01, checking the end 2001.04.30 passes the start first and the end second.
        return [&other, is_from](BGet& g, bool) {
            const rt::Date d = date_of(g.var_get());
            if (d.empty()) return refuse("Pole musi być wypełnione!"_cp);
            const rt::Date o = other;
            return is_from ? DATAZAT("P", d, o) : DATAZAT("P", o, d);
        };
    };
    auto from =
        ALERTGET(field_block(v.datap), "DATAP", "@D", {}, filled_date(v.dataz, true), "", "", "pzdatap", {}, row, 2);
    suggest_today(*from);
    f.push_back(from);
    auto to =
        ALERTGET(field_block(v.dataz), "DATAZ", "@D", {}, filled_date(v.datap, false), "", "", "pzdataz", {}, row, 13);
    suggest_today(*to);
    f.push_back(to);
    f.push_back(dropdown_button(reasons, field_block(v.przyczyna), row, 24, "pzprzyczyn"));
    f.push_back(ALERTGET(
        field_block(v.nazwa), "NAZWA", "@!", {},
        [](BGet& g, bool) {
            if (trim_blanks(text_of(g.var_get())).empty()) return refuse("Pole musi być wypełnione!"_cp);
            return true;
        },
        "", "", "pznazwa", {}, row, 49));
    DropList kinds;
    DDARADD(kinds, "Firma", Value("F"));
    DDARADD(kinds, "Ogólny"_cp, Value("O"));
    DDARADD(kinds, "Nie", Value("N"));
    f.push_back(dropdown_button(kinds, field_block(v.staz), row, 70, "pzstaz"));
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    // Only Esc counts as giving up; every other way of leaving the form is reported as Enter and
    // leads to saving.
    const bool escaped = last_form_exit() == rt::ExitState::Escape;
    c.set_last_key(escaped ? key::Esc : key::Enter);
}

// ------------------------------------------------------------------------------------------------- saving

void write_pops_row(char mode, const PopsValue& after) {
    // Writes over the row POPS stands on. In mode D that row is taken as already added, so the
    // comparison starts from an empty value and not from the row's contents. In the other modes
    // the old values must be read before write_pops, which overwrites them.
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPS");
    if (!wa || wa->eof()) return;
    const std::uint32_t row = wa->recno();
    const bool adding = mode == 'D';
    const PopsValue before = adding ? PopsValue{} : read_pops(*wa);
    const bool leave = history_change_affects_leave(before, after, adding);
    const std::string nr = employee_number();
    write_pops(*wa, nr, after);
    wa->commit();

    // The employee's contract end follows only the row valid today: a back-dated row leaves it alone.
    if (adding || before.d_um != after.d_um) {
        // POPSSZUK leaves POPS on the row valid today, which is compared with the saved one. With
        // rows of 1 January and 1 June and today 1 July, saving January finds June, so the
        // employee's contract end stays. A row dated in the future does not match either. POPS
        // then returns to the saved row.
        const bool current = POPSSZUK(nr, today()) && wa->recno() == row;
        wa->go_to(row);
        rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
        if (current && pr && !pr->eof()) {
            // LOCKREC takes no area and works on the selected one, so PRACOW is selected for the
            // lock and the former area selected again afterwards, also when the lock fails. By
            // then the history row is already committed; the alert concerns only the employee's
            // date.
            const int was = ws().current_number();
            ws().select(pr->number());
            if (LOCKREC()) {
                pr->put("D_ROZWUM", Value(after.d_um));
                pr->commit();
                pr->unlock_record(pr->recno());
            } else {
                show_alert("Nie udało się zmienić daty rozwiązania umowy;w Kartotece Pracowników"_cp);
            }
            ws().select(was);
        }
    }
    // The leave recount and the header redraw may move POPS, so each is followed by a return to
    // the saved row, from which the list goes on.
    if (leave) LICZURLOP(nr, hr_year());
    wa->go_to(row);
    redraw_employee_header();
    wa->go_to(row);
}

// Follows the same pattern as the history save: old values first, then the write and commit. If
// the change touches seniority, WERYSTAZ runs before the leave is recounted for the working year;
// otherwise storing the row is all that happens.
void write_popz_row(char mode, const PopzValue& after) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPZ");
    if (!wa || wa->eof()) return;
    const std::uint32_t row = wa->recno();
    const bool adding = mode == 'D';
    const PopzValue before = adding ? PopzValue{} : read_popz(*wa);
    const std::string nr = employee_number();
    write_popz(*wa, nr, after);
    wa->commit();
    if (previous_change_affects_seniority(before, after, adding)) {
        WERYSTAZ();
        LICZURLOP(nr, hr_year());
    }
    wa->go_to(row);
}

// The answers count from 1, so only 2, TAK, permits the deletion; any other result, not just NIE,
// keeps the row. The last argument is 1, the number of NIE.
bool may_delete_pops(rt::Console& c) {
    return alert(c,
                 "UWAGA! Usunięcie informacji z Historii Zatrudnienia;w firmie jest operacją nieodwracalną!;;Czy na "
                 "pewno chcesz skasować?"_cp,
                 {"NIE", "TAK"}, 1) == 2;
}

}  // namespace

// ------------------------------------------------------------------------------------------------- PPK count

void PPKSTAZ(rt::Console& c, std::string_view employee, rt::Date ref) {
    const PpkCount count = PPKSTAZDANE(employee, ref);
    alert(c, ppk_text(count, ref));
}

// ------------------------------------------------------------------------------------------------- print

ListPrintJob history_print_job() {
    // Collects all lines in memory before printing, so POPS is back on its row and in its order by
    // the time run_list_print starts.
    ListPrintJob job;
    job.code = "POPS";
    const std::string nr = employee_number();
    const bool for_contractor = contractor();
    job.titles = {"Historia zatrudnienia w firmie pracownika "_cp + trim_blanks(nr),
                  trim_blanks(employee_field("NAZWISKO")) + " " + trim_blanks(employee_field("IMIE"))};
    // A width of 0 hides the contract column for an ordinary employee instead of leaving it out.
    // Every line thus has ten cells matching ten columns, and the loops below can use one index
    // for both.
    job.columns = {{"LP", "", -4},        {"Data", "", 10},
                   {"Kod", "", 6},        {"Stanowisko", "", 25},
                   {"Typ umowy", "", 20}, {"Data obow.", "", 10},
                   {"System", "", 6},     {"Karta", "", 5},
                   {"Etat", "", -5},      {"Zlecenie", "", for_contractor ? -10 : 0}};
    // An employee's line has no contract column: the pay of each row goes on a second line.
    const int width = list_print_width(job.columns);
    if (!for_contractor) {
        // Both texts are 66 characters long, like the pay line below, and are pushed to the right
        // edge. The amounts end at positions 18, 42 and 66 in heading and line alike, so a change
        // to one needs the same change in the other.
        job.header_lines = {rt::fmt::padl("Wynagr. zasadnicze     Dodatek funkcyjny      Premia regulaminowa ", width),
                            rt::fmt::padl("Grupa       Stawka  Grupa     %     Stawka  Grupa     %     Stawka", width)};
        // A spreadsheet gets the pay of the second line as columns of the row.
        for (const auto& c : job.columns)
            if (c.width != 0) job.sheet_heads.push_back(c.heading);
        // These eight headings must keep the order in which the pay values are appended to
        // sheet_cells below.
        for (const char* h : {"Wynagr. zasadnicze grupa", "Wynagr. zasadnicze stawka", "Dodatek funkcyjny grupa",
                              "Dodatek funkcyjny %", "Dodatek funkcyjny stawka", "Premia regulaminowa grupa",
                              "Premia regulaminowa %", "Premia regulaminowa stawka"})
            job.sheet_heads.emplace_back(h);
    }
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPS");
    if (!wa) return job;
    const std::uint32_t back = wa->recno();
    const bool back_eof = wa->eof();
    const int order = wa->order();
    if (wa->order_count() > 0) wa->set_order(1);
    const rt::Date dismissed = employee_date("D_ZW");
    const std::string pct = FRMGB("999.9");
    int n = 0;
    if (wa->seek(Value(nr), true))
        for (; !wa->eof() && text_of(wa->get("NREWID")) == nr; wa->skip()) {
            const PopsValue v = read_pops(*wa);
            // A row marking a dismissal prints a fixed text in place of the position and contract
            // type, has no FTE and gets no pay line.
            const bool marker = dismissal_marker(v.stano, v.typumowy, v.etat);
            // An empty dismissal date counts as earlier than any date.
            const bool idle = XROUND(v.etat, 3) == 0 && v.d_wynzas > dismissed;
            ListPrintLine r;
            r.cells.push_back(std::to_string(++n));
            r.cells.push_back(date_text(v.d_wynzas));
            if (marker) {
                // Both branches add three cells, code, position and contract type, which keeps the
                // later cells under their own headings.
                r.cells.insert(r.cells.end(), {"", "PRACOWNIK ZWOLNIONY", ""});
            } else {
                r.cells.push_back(trim_blanks(v.stano));
                r.cells.push_back(CZYTAJKOD(11, v.stano, 25));
                r.cells.push_back(CZYTAJKOD(6, v.typumowy, 20));
            }
            // An idle row leaves the validity date, system and card blank. After a dismissal on
            // 2023.05.31 a row of 2023.06.01 with FTE 0 is idle, but one dated 2023.05.31 is not,
            // as the comparison is strict.
            r.cells.push_back(idle ? "" : date_text(v.d_um));
            r.cells.push_back(idle ? "" : v.sgm == "M" ? "Mies" : v.sgm == "G" ? "Godz" : "");
            r.cells.push_back(idle ? "" : label_of({"Tak", "Nie"}, {"T", "N"}, v.kar_pra));
            r.cells.push_back(marker ? "" : pictured_value(Value::number(v.etat, 3), FRMGB("9.999")));
            r.cells.push_back(for_contractor ? amount_text(v.wynzas, v.d_wynzas) : "");
            if (!for_contractor) {
                // Drops the cell of the hidden column just as its heading was dropped, leaving
                // nine cells; the eight pay values then bring an employee's row to seventeen.
                for (std::size_t i = 0; i < job.columns.size(); ++i)
                    if (job.columns[i].width != 0) r.sheet_cells.push_back(r.cells[i]);
            }
            if (!for_contractor && !marker) {
                auto g = [](const std::string& s) { return rt::fmt::padr(s, 3); };
                auto amt = [&](double x) { return rt::fmt::padl(amount_text(x, v.d_wynzas), 10); };
                auto p = [&](double x) { return rt::fmt::padl(pictured_value(Value::number(x, 1), pct), 5); };
                // The pay part is 66 characters long, so a list 100 wide gets 34 leading blanks
                // and the line ends at the list's right edge. A list narrower than 66 gets no
                // indent.
                r.below.push_back(std::string(static_cast<std::size_t>(std::max(width - 66, 0)), ' ') + "  " +
                                  g(v.grwynzas) + "   " + amt(v.wynzas) + "    " + g(v.grdodfun) + " " + p(v.prdodfun) +
                                  " " + amt(v.dodfun) + "    " + g(v.grprereg) + " " + p(v.prprereg) + " " +
                                  amt(v.prereg));
                r.sheet_cells.insert(r.sheet_cells.end(), {v.grwynzas, amt(v.wynzas), v.grdodfun, p(v.prdodfun),
                                                           amt(v.dodfun), v.grprereg, p(v.prprereg), amt(v.prereg)});
            }
            job.lines.push_back(std::move(r));
        }
    wa->set_order(order);
    // End of file cannot be restored by record number, so it is reached again by stepping past the
    // last row. The order is put back first, so that the last row is the one of the caller's
    // order.
    if (back_eof) {
        wa->go_bottom();
        wa->skip(1);
    } else {
        wa->go_to(back);
    }
    return job;
}

int PRINTPOPS(rt::Console&, bool preview) {
    ListPrintJob job = history_print_job();
    job.preview = preview;
    return run_list_print(job);
}

// ------------------------------------------------------------------------------------------------- registers

namespace {

const std::vector<std::string>& history_help_names() {
    static const std::vector<std::string> names = {"_L_SZUKAJ",  "_L_NASTĘPN"_cp, "_L_POPRZED", "_K_DOPISZ",
                                                   "_K_AKTUALI", "_K_KASUJ",      "",           "_K_WYDRUKU",
                                                   "_K_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    return names;
}

// Ctrl+F3: the count up to the current row's change date when its FTE is 0, else up to the hire date.
void ppk_key() {
    // The row's number is compared because an employee without history rows may leave POPS on
    // somebody else's. An own row of 2024.03.01 with FTE 0 counts up to that date; with FTE 0.5
    // the hire date stands.
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPS");
    rt::Date ref = employee_date("D_DEZA");
    if (wa && !wa->eof() && text_of(wa->get("NREWID")) == employee_number() &&
        XROUND(number_of(wa->get("ETAT")), 3) == 0)
        ref = date_of(wa->get("D_WYNZAS"));
    PPKSTAZ(rt::console(), employee_number(), ref);
}

}  // namespace

// Hands the drawing, form and saving above to the register engine. The check callback accepts
// everything, because the rules sit on the form's fields and a refused field has already held the
// user there.
const RowCallbacks<PopsValue>& history_callbacks() {
    static const RowCallbacks<PopsValue> cb{
        .row = [](int row, char, bool) { draw_pops(row); },
        .search = [](int) { per_employee_search(); },
        .group = {},
        .header = pops_header,
        .bar_setup = [](char) { per_employee_bar(false, "POPS"); },
        .write = write_pops_row,
        .fill =
            [](char mode) {
                // Only mode A on an existing row starts from stored values. Every other case, an
                // empty table included, starts from a new value, whose defaults depend on whether
                // the employee is a contractor.
                rt::dbf::WorkArea* wa = rt::dbf::open_area("POPS");
                return mode == 'A' && wa && !wa->eof() ? read_pops(*wa) : new_pops_value(contractor());
            },
        .form = [](int, char mode, PopsValue& v) { pops_form(rt::console(), mode, v); },
        .check = [](char, const PopsValue&) { return true; },
        .may_delete = [](int) { return may_delete_pops(rt::console()); },
    };
    return cb;
}

// Differs from the history in two ways that matter when changing it: the form is given the screen
// row, as it is edited within the list, and deletion is allowed here without a question.
const RowCallbacks<PopzValue>& previous_employment_callbacks() {
    static const RowCallbacks<PopzValue> cb{
        .row = [](int row, char, bool) { draw_popz(row); },
        .search = [](int) { per_employee_search(); },
        .group = [] {},
        .header = popz_header,
        .bar_setup = [](char) { per_employee_bar(true, "POPZ"); },
        .write = write_popz_row,
        .fill =
            [](char mode) {
                rt::dbf::WorkArea* wa = rt::dbf::open_area("POPZ");
                return mode == 'A' && wa && !wa->eof() ? read_popz(*wa) : new_popz_value();
            },
        .form = [](int row, char, PopzValue& v) { popz_form(rt::console(), row, v); },
        .check = [](char, const PopzValue&) { return true; },
        .may_delete = [](int) { return true; },
    };
    return cb;
}

// Built at the first call and shared from then on, so EWIPOPS and the functions registered under
// the POPS name work with the same callback object.
std::shared_ptr<RegisterCallbacks> history_register() {
    static const auto r = typed_register(history_callbacks());
    return r;
}

std::shared_ptr<RegisterCallbacks> previous_employment_register() {
    static const auto r = typed_register(previous_employment_callbacks());
    return r;
}

bool EWIPOPS() {
    PerEmployeeRegister r;
    r.code = "POPS";
    r.callbacks = history_register();
    r.table_id = kPopsId;
    r.alias = "POPS";
    // Eight list rows, lying between the rules that pops_header draws on rows 9 and 18; a larger
    // bottom would overwrite the rule and the detail area.
    r.top = 10;
    r.bottom = 17;
    r.help_names = history_help_names();
    // The key is added for this register only, since the count it shows refers to the POPS row
    // under the cursor.
    r.hot_keys.push_back({key::fkey(3, rt::ModCtrl),
                          {.action = rt::make_native_block([](std::span<Value>) {
                               ppk_key();
                               return Value();
                           }),
                           .label = "PPK Wyliczenie stażu w bieżącym roku"_cp}});
    return run_per_employee_register(r);
}

bool EWIPOPZ() {
    PerEmployeeRegister r;
    r.code = "POPZ";
    r.callbacks = previous_employment_register();
    r.table_id = 158;  // POPZ
    r.alias = "POPZ";
    r.top = 10;
    // Thirteen rows, 10 to 22, the whole area that popz_header clears below its rule.
    r.bottom = 22;
    r.help_names = history_help_names();
    r.hiring_keys = true;
    return run_per_employee_register(r);
}

namespace {

using namespace rt::args;

// Lets a procedure be registered as a function: it runs the call and gives an empty value as the
// result.
Value none(std::function<void()> fn) {
    fn();
    return Value();
}
// A missing argument or one of another type becomes an empty date, and text_arg likewise gives an
// empty text, so a short call goes on with empty values instead of reading past the arguments.
rt::Date date_arg(std::span<Value> a, std::size_t i) {
    return a.size() > i && a[i].is_date() ? a[i].date() : rt::Date();
}
std::string text_arg(std::span<Value> a, std::size_t i) {
    return a.size() > i && a[i].is_text() ? a[i].text() : std::string();
}

}  // namespace

// Makes the registers, their callbacks and the counts callable by name, with the typed parameters
// unpacked from the argument list and the results packed into values.
void register_history_functions(rt::FunctionRegistry& r) {
    r.add("EWIPOPS", [](std::span<Value>) { return Value(EWIPOPS()); });
    r.add("EWIPOPZ", [](std::span<Value>) { return Value(EWIPOPZ()); });
    add_callback_functions(r, "POPS", history_register());
    add_callback_functions(r, "POPZ", previous_employment_register());
    r.add("POPSETATY", [](std::span<Value> a) { return fte_periods_value(POPSETATY(text_arg(a, 0), date_arg(a, 1))); });
    r.add("PPKSTAZDANE", [](std::span<Value> a) {
        const PpkCount c = PPKSTAZDANE(text_arg(a, 0), date_arg(a, 1));
        // Callers read the result by position, so the order of days, ninety and three months is
        // part of the contract.
        return Value::array(rt::Array{Value::integer(c.days), Value(c.ninety), Value(c.three_months)});
    });
    r.add("PPKSTAZ",
          [](std::span<Value> a) { return none([&] { PPKSTAZ(rt::console(), text_arg(a, 0), date_arg(a, 1)); }); });
    r.add("PRINTPOPS", [](std::span<Value> a) {
        // Preview needs an explicit logical true; with no argument, or one of another type, the
        // list is run without preview.
        return Value::integer(PRINTPOPS(rt::console(), a.size() > 0 && a[0].is_logical() && a[0].logical()));
    });
}

}  // namespace hr
