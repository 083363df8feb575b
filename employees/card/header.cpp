#include "employees/card/header.hpp"

#include <algorithm>

#include "employees/card/card_layout.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "employees/disability_rows.hpp"
#include "employees/history.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/transform.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

// The first history row's date rule of the card save (card_save.hpp, which cannot be included beside history.hpp).
rt::Date first_history_date(rt::Date hire, rt::Date dismissed);

using rt::operator""_cp;
using rt::Value;

namespace {

Value field(rt::dbf::WorkArea* wa, std::string_view name) {
    if (!wa || wa->field_index(name) < 0) return Value();
    return wa->get(name);
}
std::string text_of(rt::dbf::WorkArea* wa, std::string_view name) {
    const Value v = field(wa, name);
    return v.is_text() ? v.text() : std::string();
}
rt::Date date_of(rt::dbf::WorkArea* wa, std::string_view name) {
    const Value v = field(wa, name);
    return v.is_date() ? v.date() : rt::Date();
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The reference date of the header: the dismissal date in the dismissed view, otherwise today.
rt::Date reference_date(rt::dbf::WorkArea* pr) {
    const Value letter = CONTAINER(3);
    if (letter.is_text() && letter.text() == "T") return date_of(pr, "D_ZW");
    return today();
}

bool hiring() {
    const Value v = CONTAINER(1);
    return v.is_text() && v.text() == "PRZYJ";
}

bool employee_has_rows(rt::dbf::WorkArea& pops, std::string_view employee) {
    return pops.seek(Value(std::string(employee)), false) && !pops.eof() && pops.get("NREWID").text() == employee;
}

}  // namespace

std::string label_of(const std::vector<std::string>& labels, const std::vector<std::string>& values,
                     std::string_view value) {
    std::size_t width = 0;
    for (const auto& l : labels) width = std::max(width, l.size());
    for (std::size_t i = 0; i < values.size() && i < labels.size(); ++i)
        if (values[i] == value) return rt::fmt::padr(labels[i], static_cast<std::int64_t>(width));
    return std::string(width, '?');
}

std::string pictured(const Value& v, std::string_view picture) { return rt::transform_value(v, picture); }

std::string code_text(int type, const std::string& code, int width) { return CZYTAJKOD(type, code, width); }

void say(int row, int col, std::string_view text, std::string_view colour_var) {
    if (colour_var.empty())
        rt::console().write_at(row, col, text);
    else
        rt::console().write_at(row, col, text, color_var(colour_var));
}

void say_in_cell(int page, int n, std::string_view text, std::string_view colour_var) {
    const CardCell& c = card_cell(page, n);
    say(c.row, c.col, text, colour_var);
}

void describe_in_cell(int page, int n, int type, const std::string& code) {
    const CardCell& c = card_cell(page, n);
    say(c.description_row, c.description_col, code_text(type, code, c.description_width));
}

bool DODAJPOPS(std::string_view employee, rt::Date hired, rt::Date dismissed) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    // No employee (an empty view leaves the employee table past its end): there is nobody to write a row for.
    if (!pops || blank(employee)) return false;
    if (employee_has_rows(*pops, employee)) {
        // Every row lies after the reference date: nothing valid, the pay values show empty.
        pops->go_bottom();
        pops->skip(1);
        return false;
    }
    if (!pops->append_blank()) return false;
    pops->put("NREWID", Value(std::string(employee)));
    pops->put("D_WYNZAS", Value(first_history_date(hired, dismissed)));
    const Value sgm = KADRYUP(10), card = KADRYUP(15), fte = KADRYUP(16);
    if (sgm.is_text()) pops->put("SGM", sgm);
    if (card.is_text()) pops->put("KAR_PRA", card);
    if (fte.is_number()) pops->put("ETAT", fte);
    pops->commit();
    pops->unlock_record(pops->recno());
    return true;
}

bool UMOWAWPOPS(std::string_view contract_type, rt::Date contract_date) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (!pops || pops->eof() || pops->field_index("TYPUMOWY") < 0) return true;
    if (!blank(text_of(pops, "TYPUMOWY")) || blank(contract_type)) return true;
    const std::uint32_t rec = pops->recno();
    const bool had = pops->is_locked(rec);
    if (!had && !pops->lock_record(0, true)) return true;
    pops->put("TYPUMOWY", Value(std::string(contract_type)));
    if (pops->field_index("D_UM") >= 0) pops->put("D_UM", Value(contract_date));
    pops->commit();
    if (!had) pops->unlock_record(rec);
    return true;
}

bool DODZWPOPS(std::string_view employee, rt::Date dismissed) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (!pops || dismissed.empty() || pops->field_index("D_ZW") < 0) return false;
    const std::uint32_t back = pops->recno();
    const bool back_eof = pops->eof();
    bool wrote = false;
    if (POPSSZUK(employee, dismissed) && date_of(pops, "D_ZW") != dismissed) {
        const std::uint32_t rec = pops->recno();
        if (pops->lock_record(0, true)) {
            pops->put("D_ZW", Value(dismissed));
            pops->commit();
            pops->unlock_record(rec);
            wrote = true;
        }
    }
    if (back_eof) {
        pops->go_bottom();
        pops->skip(1);
    } else {
        pops->go_to(back);
    }
    return wrote;
}

void EKR_NAGL() {
    // The employee's screens are laid out for 25 x 80: on a larger screen what lies beside and below them is
    // blanked, so that nothing of the menus under them shows.
    if (rt::has_console()) {
        rt::Console& c = rt::console();
        const rt::Attr a = c.color_attr();
        if (c.maxcol() > 79) c.fill(2, 80, c.maxrow() - 1, c.maxcol(), ' ', a);
        if (c.maxrow() > 24) c.fill(24, 0, c.maxrow() - 1, 79, ' ', a);
    }
    const std::string h(1, '\xC4');
    auto rule = [&](int n) { return rt::fmt::replicate(h, n); };
    std::string row3 = "┌──────Nr ewid─Nazwisko─────────────Imię────────────Dział─"_cp;
    row3 += department_restriction() ? "(jest ograniczenie)"_cp : rule(19);
    row3 += rule(2) + "\xBF";
    say(3, 0, row3);
    say(4, 0, rt::fmt::padr("│PRAC:"_cp, 79) + "\xB3");
    say(5, 0, "│Stanowisko:                             Etat:      Stawka:        Karta:      │"_cp);
    const Value letter = CONTAINER(3);
    const bool until = (letter.is_text() && !blank(letter.text())) || hiring();
    say(6, 0,
        "│Emeryt:           St.niepełnospr:     Zatrudnienie od            "_cp + (until ? "do" : "  ") +
            "           \xB3");
}

void PISZ_NAGL() {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return;
    const std::string nr = text_of(pr, "NREWID");
    const rt::Date hired = date_of(pr, "D_DEZA"), dismissed = date_of(pr, "D_ZW");
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (pops && !pr->eof() && !blank(nr)) {
        if (POPSSZUK(nr, reference_date(pr)))
            UMOWAWPOPS(text_of(pr, "TYPUMOWY"), date_of(pr, "D_UM"));
        else
            DODAJPOPS(nr, hired, dismissed);
        DODZWPOPS(nr, dismissed);
    }
    // The header's cells (card_layout.hpp); a choice shows its label one column in, as the form's button does.
    auto show = [](int n, const std::string& s, std::string_view colour = {}) { say_in_cell(0, n, s, colour); };
    show(1, nr);
    show(2, card_cell_text(card_cell(0, 2), field(pr, "NAZWISKO")));
    show(3, text_of(pr, "IMIE"));
    show(4, text_of(pr, "DZIAL"));
    describe_in_cell(0, 4, 12, text_of(pr, "DZIAL"));
    const std::string stano = text_of(pops, "STANO");
    show(5, rt::fmt::padr(stano, 6));
    describe_in_cell(0, 5, 11, stano);
    const Value etat = field(pops, "ETAT");
    show(6, card_cell_text(card_cell(0, 6), etat.is_number() ? etat : Value::integer(0)));
    show(7, " " + label_of({"Godz.", "Mies."}, {"G", "M"}, text_of(pops, "SGM")));
    show(8, " " + label_of({"Tak", "Nie"}, {"T", "N"}, text_of(pops, "KAR_PRA")));
    show(9, " " + label_of({"Tak", "Nie", "Renta"}, {"T", "N", "R"}, text_of(pr, "EMERYT")) + "  ");
    // The disability degree's label, from the disability history, right of the label's colon (where the form's
    // button starts).
    const CardCell& degree = card_cell(0, 10);
    say(degree.row, degree.col + 1, WYSWINW(INWALIDA(nr, dismissed)));
    show(11, pictured(Value(hired), "@D"));
    const Value letter = CONTAINER(3);
    if (letter.is_text() && !blank(letter.text()) && !dismissed.empty())
        show(71, pictured(Value(dismissed), "@D"));
    else
        show(71, std::string(10, ' '), "C_S");
}

}  // namespace hr
