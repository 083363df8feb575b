// The employee look-up asked before the per-employee actions of the menus.
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/screen_helpers.hpp"
#include "startup/menus/kto.hpp"
#include "startup/menus/menu_actions.hpp"
#include "startup/menus/menus.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// A field holding anything but text reads as "", so callers can compare and pad without testing
// the type.
std::string field_text(rt::dbf::WorkArea& wa, std::string_view name) {
    const Value v = wa.get(name);
    return v.is_text() ? v.text() : std::string();
}

// The position's name from the employee's history row, when he has one.
std::string position_of(const std::string& number) {
    // Looks the employee up in POPS by number, then has the installed code_name turn STANO into a
    // name of at most 20 characters. The result is "" when the table can't be had, no row is his
    // or no look-up is installed. The record POPS stood on is put back.
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (pops == nullptr) return {};
    const std::uint32_t rec = pops->recno();
    std::string name;
    // The row counts only if its NREWID equals the number, so landing on another employee's row
    // gives no position.
    if (pops->seek(Value(number), true) && !pops->eof() && field_text(*pops, "NREWID") == number) {
        const Value code = pops->get("STANO");
        if (const auto& code_name = menu_actions().code_name; code_name && code.is_text())
            name = code_name(11, code.text(), 20);
    }
    pops->go_to(rec);
    return name;
}

}  // namespace

std::vector<EmployeeLine> employed_lines(rt::dbf::WorkArea& wa) {
    std::vector<EmployeeLine> lines;
    // The walk moves the table, so the record is kept and restored; KTO calls this merely to learn
    // whether anyone is employed.
    const std::uint32_t rec = wa.recno();
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        if (field_text(wa, "ZWOLN") != " ") continue;
        const std::string number = field_text(wa, "NREWID");
        // Padding and cutting make the surname exactly 20 characters and the first name 15, which
        // keeps the columns under the list's heading.
        const std::string surname = rt::fmt::padr(field_text(wa, "NAZWISKO"), 20).substr(0, 20);
        const std::string first = rt::fmt::padr(field_text(wa, "IMIE"), 15).substr(0, 15);
        lines.push_back({wa.recno(), number + " " + surname + " " + first + " " + position_of(number)});
    }
    wa.go_to(rec);
    return lines;
}

// A pick list of the employed; the record chosen, or 0.
std::uint32_t pick_employee(rt::dbf::WorkArea& wa, std::string_view title) {
    const std::vector<EmployeeLine> lines = employed_lines(wa);
    if (lines.empty() || !rt::has_console()) return 0;
    std::vector<std::string> items;
    for (const EmployeeLine& l : lines) items.push_back(l.text);
    const int k = alert_list(
        rt::console(), std::string(title) + ";" + "NREWID NAZWISKO             IMIĘ            STANOWISKO"_cp, items);
    // The list counts from 1, the vector from 0: answer 3 gives lines[2]. Anything below 1 means
    // nothing was chosen.
    return k >= 1 ? lines[static_cast<std::size_t>(k - 1)].recno : 0;
}

bool SPRNREWID(std::string& number, std::string& surname) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("PRACOW");
    if (wa == nullptr) return false;
    // "12" becomes "    12", and the key sought below is a space and these six characters.
    number = rt::fmt::padl(std::string(rt::fmt::alltrim(number)), 6);
    const int before = wa->order();
    wa->set_order(1);
    const bool found = wa->seek(Value(" " + number));
    // Restored before the pick list, which walks the table in its current order. On success the
    // table stays on the record found.
    wa->set_order(before);
    if (found) {
        surname = rt::fmt::padr(field_text(*wa, "NAZWISKO"), 31);
        return true;
    }
    const std::uint32_t rec = pick_employee(*wa, "Podpowiedź dla pola Nr Ewidencyjny:"_cp);
    if (rec == 0) {
        surname = std::string(31, ' ');
        return false;
    }
    // pick_employee leaves the table where it was, so the move to the chosen record is made here.
    wa->go_to(rec);
    number = field_text(*wa, "NREWID");
    surname = rt::fmt::padr(field_text(*wa, "NAZWISKO"), 31);
    return true;
}

bool SPRNAZW(std::string& number, std::string& surname) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("PRACOW");
    if (wa == nullptr) return false;
    const int before = wa->order();
    wa->set_order(2);
    // Trailing blanks are cut from the surname first; the field in the dialog is padded to 31 and
    // they would become part of the key.
    const bool found = wa->seek(Value(" " + std::string(rt::fmt::rtrim(surname))));
    wa->set_order(before);
    if (found) {
        number = field_text(*wa, "NREWID");
        return true;
    }
    const std::uint32_t rec = pick_employee(*wa, "Podpowiedź dla pola Nazwisko:"_cp);
    // Both arguments stay as they were, unlike SPRNREWID, which blanks the surname.
    if (rec == 0) return false;
    wa->go_to(rec);
    number = field_text(*wa, "NREWID");
    surname = rt::fmt::padr(field_text(*wa, "NAZWISKO"), 31);
    return true;
}

// Asks for an employee by number or surname and returns true when button 1 ended the dialog and
// the number check had succeeded. The checks move PRACOW to the employee, and that position is
// what the action run afterwards works on.
bool KTO() {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("PRACOW");
    if (wa == nullptr || !rt::has_console()) return false;
    if (employed_lines(*wa).empty()) {
        show_alert("W kartotece brak pracowników"_cp);
        return false;
    }
    const ScreenArea saved = SSCREEN();
    Value number(std::string(6, ' ')), surname(std::string(31, ' '));
    bool number_ok = false;
    std::string surname_checked = surname.text();
    FormFields f;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(number), "NREWID", "", {},
        [&](BGet&, bool) {
            // The checks work on strings and the form on Values, so both are copied out and back;
            // then every field's buffer is refreshed, since a check on one field may fill the
            // other.
            std::string n = number.text(), s = surname.text();
            number_ok = SPRNREWID(n, s);
            number = Value(n);
            surname = Value(s);
            surname_checked = s;
            for (auto& g : f) g->update_buffer();
            return number_ok;
        },
        "Nr ewidencyjny ", {}, "sz_nrewid", {}, 0, 1));
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(surname), "NAZWISKO", "@!S20", {},
        [&](BGet&, bool) {
            // Passes without a search while no number is accepted or the surname is what the last
            // check left. Otherwise merely stepping through the field would search again and could
            // open the pick list.
            if (!number_ok || surname.text() == surname_checked) return true;
            std::string n = number.text(), s = surname.text();
            const bool ok = SPRNAZW(n, s);
            number = Value(n);
            surname = Value(s);
            surname_checked = s;
            for (auto& g : f) g->update_buffer();
            return ok;
        },
        "Nazwisko ", {}, "sz_nazwisk", {}, 2, 1));
    AlertArgs a;
    a.message = "Wyszukanie pracownika :";
    for (auto& g : f) a.fields.push_back(g);
    const int result = MYALERT(rt::console(), a);
    RSCREEN(saved);
    return result == 1 && number_ok;
}

}  // namespace hr
