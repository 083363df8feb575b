/*
 * Sends a register's print request to the routine that can print it. STARTFUN puts blocks carrying
 * the register code into the print and preview hooks; when such a block runs, it calls GOPRINT,
 * which passes a call of dispatch to print_for_hook. dispatch compares the code with a chain of
 * literals and prints directly, asks through a menu or a dialog of conditions first, or falls
 * through to the form printer. The menus and dialogs in this file return nullopt when there is no
 * console or the user backs out, and otherwise hand on the result of the print routine.
 */
#include "declarations/dispatch/print_dispatch.hpp"

#include "declarations/hr_prints.hpp"
#include "declarations/leave_cards.hpp"
#include "declarations/print_support.hpp"
#include "declarations/time_sheets.hpp"
#include "declarations/user_reports/run.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/date_periods.hpp"
#include "common/provinces.hpp"
#include "employees/absences/absence_register.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_registers.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "employees/disability/disability.hpp"
#include "employees/family/family.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "employees/history/history_registers.hpp"
#include "employees/leave/leave_prints.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "employees/parameters/parameters.hpp"
#include "employees/seniority.hpp"
#include "employees/today.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "employees/utilities.hpp"
#include "printing/lists/list_print.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/printer_module.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "worktime/calendar_print.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace prints;

namespace {

using rt::fmt::padl;

}  // namespace

// ---------------------------------------------------------------- the hook of "Wydrukuj"

bool STARTFUN(const Value& letter) {
    // The comparison is exact, so a lower-case letter leaves the hooks alone just as a value that
    // is not text does.
    if (!letter.is_text() || letter.text() != "W") return true;
    // With no ZBS variable, or one that holds no text, the code is empty. It then matches none of
    // the exclusions, and the hooks are still set, with an empty code.
    Value* zbs = rt::memvars().find("ZBS");
    const std::string code = zbs && zbs->is_text() ? std::string(rt::fmt::alltrim(zbs->text())) : std::string();
    if (code == "CZYN" || code == "BA" || code == "KR") return true;
    for (bool preview : {false, true}) {
        const char* name = preview ? "CZYM_PRZEG" : "CZYM_DRUK";
        // A hook variable that does not exist is skipped, so a register that has only one of the
        // two gets only that one replaced.
        if (!rt::memvars().find(name)) continue;
        // The block runs long after STARTFUN has returned, so it holds its own copies of the code
        // and of the flag. Arguments passed to the block are ignored.
        rt::memvars().assign(name, Value(rt::make_native_block([code, preview](std::span<Value>) {
                                 GOPRINT(code, preview);
                                 return Value();
                             })));
    }
    // The slots are filled when the hook is set, not when the print runs. With no table open they
    // get an empty alias and record 0, so nothing from an earlier register stays in them.
    rt::dbf::WorkArea& cur = ws().current();
    CONTAINER(1, Value(cur.used() ? cur.alias() : std::string()));
    CONTAINER(2, Value::integer(cur.used() ? cur.recno() : 0));
    return true;
}

// ---------------------------------------------------------------- the dispatcher

namespace {

std::optional<int> employee_menu(bool preview) {
    if (!rt::has_console()) return std::nullopt;
    const std::string status = slot_text(3);
    // For status "T" the third label is emptied rather than taken out of the list, which keeps
    // "Ewidencja czasu pracy" in fourth place, where the switch below expects it.
    const int pick = alert_list(rt::console(), "Wybór wydruku:"_cp,
                                {"Karta pracownika", "Lista pracowników"_cp, status == "T" ? "" : "Lista obecności"_cp,
                                 "Ewidencja czasu pracy"});
    switch (pick) {
        case 1: return PRINTKARTA(preview);
        // The list depends on the status: one blank gives PRLISTA and "T" gives PRLISTAZW. Any
        // other status ends as nothing printed.
        case 2:
            if (status == " ") return PRLISTA(preview);
            if (status == "T") return PRLISTAZW(preview);
            return std::nullopt;
        case 3: return OBPRDRUK(preview);
        // An empty status is passed on as one blank, the same form that absence_dialog gives its
        // filter.
        case 4: return CZPRDRUK(preview, status.empty() ? " " : status);
        default: return std::nullopt;
    }
}

std::optional<int> contractor_menu(bool preview) {
    if (!rt::has_console()) return std::nullopt;
    const int pick =
        alert_list(rt::console(), "Wybór wydruku:"_cp, {"Karta zleceniobiorcy", "Lista zleceniobiorców"_cp});
    // Both choices use the same routines as employee_menu: the card, and the list that status "T"
    // gets there.
    if (pick == 1) return PRINTKARTA(preview);
    if (pick == 2) return PRLISTAZW(preview);
    return std::nullopt;
}

// "Specyfikacja okresów nieskładkowych": the period, from the hiring to the dismissal (today when none).
std::optional<int> non_contributory_dialog(bool preview) {
    if (!rt::has_console()) return std::nullopt;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    Value from(prints::date(pr, "D_DEZA"));
    const rt::Date end = prints::date(pr, "D_ZW");
    Value to(end.empty() ? today() : end);
    std::optional<int> printed;
    {
        // The guard lives to the end of this block, so it is gone before the print starts, and
        // also when the dialog is cancelled.
        FunctionKeysCleared keys;
        AlertArgs a;
        a.message = "Specyfikacja okresów nieskładkowych"_cp;
        // The fields edit from and to in place, which is why both are declared outside the block
        // and can still be read after it.
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(from), "ODDNIA", "", {}, {}, "od: ", "", "", {}, 1, 0));
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(to), "DODNIA", "", {}, {}, "do: ", "", "", {}, 2, 0));
        a.fields.push_back(BUTTONOK({}, "", 4, 0));
        a.fields.push_back(BUTTONCANCEL({}, "", 4, 8));
        if (MYALERT(rt::console(), a) != 1) return std::nullopt;
    }
    // A value that is no longer a date goes to the print as an empty date.
    printed = PRINTABNIES(preview, from.is_date() ? from.date() : rt::Date{}, to.is_date() ? to.date() : rt::Date{});
    return printed;
}

// "Wydruk absencji": numbers, dates, department and the kinds.
std::optional<int> absence_dialog(bool preview) {
    if (!rt::has_console()) return std::nullopt;
    rt::Console& c = rt::console();
    const rt::Date now = today();
    // Six blanks match the six-character picture of the number fields. A field left untouched is
    // trimmed to an empty string further down.
    Value from_no(std::string(6, ' ')), to_no(std::string(6, ' ')), from{rt::Date{}}, to{rt::Date{}};
    Value dept(std::string(6, ' '));
    DropList depts = DDARNEW(1);
    // The entry for all departments carries six blanks, the starting value of dept, so it is the
    // choice in force until another is made; after trimming it gives an empty department.
    DDARADD(depts, "wszystkie", Value(std::string(6, ' ')));
    for (const CodeChoice& d : active_codes(12, 6, 20)) DDARADD(depts, d.code + " " + d.label, Value(d.code));
    {
        FunctionKeysCleared keys;
        // These hooks put the bounds of the current month into the date fields, which start empty:
        // on 15 May they give 1 May and 31 May.
        auto first_day = [now](BGet& g, bool) { g.var_put(Value(BEGINMONTH(now))); };
        auto last_day = [now](BGet& g, bool) { g.var_put(Value(ENDMONTH(now))); };
        FormFields f{
            ALERTGET(rt::GetSetBlock::of(from_no), "ODNR", "@K XXXXXX", {}, {}, "Od nr ewid: ", "", "", {}, 0, 0),
            ALERTGET(rt::GetSetBlock::of(to_no), "DONR", "@K XXXXXX", {}, {}, "Do nr ewid: ", "", "", {}, 1, 0),
            ALERTGET(rt::GetSetBlock::of(from), "ODDNIA", "@D", {}, {}, "Od dnia: ", "", "", {}, 2, 0),
            ALERTGET(rt::GetSetBlock::of(to), "DODNIA", "@D", {}, {}, "Do dnia: ", "", "", {}, 3, 0),
            dropdown_button(depts, rt::GetSetBlock::of(dept), 4, 0, "DZIAL"),
            BUTTONOK({}, "", 6, 0),
            BUTTONCANCEL({}, "", 6, 8)};
        // The hooks are attached by position in the list above, so a field inserted or moved there
        // shifts these indexes too.
        f[0]->ext.value = employee_number_lookup();
        f[1]->ext.value = employee_number_lookup();
        f[2]->ext.value = first_day;
        f[3]->ext.value = last_day;
        f[4]->ext.prompt = "  Dział: "_cp;
        AlertArgs a;
        a.message = "Wydruk absencji";
        a.fields.assign(f.begin(), f.end());
        if (MYALERT(c, a) != 1) return std::nullopt;
    }
    const std::vector<AbsenceKind> kinds = absence_kinds();
    AlertArgs pick;
    pick.message = "Rodzaj absencji:";
    pick.everything = "Wszystkie";
    // The label shows code and description, while the key is the bare code, which MYALCHSED looks
    // for in the selection below.
    for (const AbsenceKind& k : kinds) pick.items.push_back({k.code + " " + k.description, k.code});
    pick.selection = selection_room(pick.items, everything_marker());
    // No OK button is added to this dialog, so the test is for 0, backing out, and not for 1 as in
    // the dialog before it.
    if (MYALERT(c, pick) == 0) return std::nullopt;
    const std::string picked = pick.selection.value_or(std::string());
    AbsenceFilter filter;
    // Numbers are right-aligned in six characters: "12" becomes four blanks and "12". An empty
    // entry stays empty instead of turning into six blanks.
    auto pad_no = [](const Value& v) {
        const std::string t(rt::fmt::alltrim(v.is_text() ? v.text() : std::string()));
        return t.empty() ? t : padl(t, 6);
    };
    filter.from_no = pad_no(from_no);
    filter.to_no = pad_no(to_no);
    filter.from = from.is_date() ? from.date() : rt::Date{};
    filter.to = to.is_date() ? to.date() : rt::Date{};
    // Only trailing blanks are cut, so a department code that begins with blanks keeps them.
    filter.department = std::string(rt::fmt::rtrim(dept.is_text() ? dept.text() : std::string()));
    filter.status = slot_text(3).empty() ? std::string(" ") : slot_text(3);
    std::vector<std::string> chosen;
    // The selection string is turned back into codes by testing each kind against it.
    for (const AbsenceKind& k : kinds)
        if (MYALCHSED(picked, Value(k.code))) chosen.push_back(std::string(rt::fmt::rtrim(k.code)));
    if (chosen.empty()) return std::nullopt;
    // The list of kinds is set only for a real restriction. With 2 of 5 kinds chosen it holds
    // those two codes; with all 5 chosen filter.kinds stays as constructed. Choosing none has
    // already ended the dialog.
    if (chosen.size() < kinds.size()) filter.kinds = std::move(chosen);
    return PRINTABSWYDR(preview, filter);
}

// "Podaj warunki ograniczające wydruk:" of the tax-office list.
std::optional<int> tax_office_dialog(bool preview) {
    if (!rt::has_console()) return std::nullopt;
    Value symbol(std::string(6, ' ')), town(std::string(20, ' ')), province(std::string(20, ' '));
    {
        FunctionKeysCleared keys;
        AlertArgs a;
        a.message = "Podaj warunki ograniczające wydruk:"_cp;
        FormFields f{
            ALERTGET(rt::GetSetBlock::of(symbol), "KODUS", "@!", {}, {}, "Symbol:      ", "", "", {}, 1, 0),
            ALERTGET(rt::GetSetBlock::of(town), "MIASTO", "", {}, {}, "Miejscowość: "_cp, "", "", {}, 2, 0),
            ALERTGET(rt::GetSetBlock::of(province), "WOJEWOD", "", {}, {}, "Województwo: "_cp, "", "", {}, 3, 0),
            BUTTONOK({}, "", 5, 0), BUTTONCANCEL({}, "", 5, 8)};
        // The look-ups for the symbol and the province do nothing when called with is_default set,
        // so they open only in the other case.
        f[0]->ext.value = [](BGet& g, bool is_default) {
            if (!is_default) PODPUS(rt::console(), g, "Podpowiedź dla pola Kod Urzędu skarbowego:"_cp);
        };
        f[2]->ext.value = [](BGet& g, bool is_default) {
            if (!is_default) PODAJWOJEW(g);
        };
        a.fields.assign(f.begin(), f.end());
        if (MYALERT(rt::console(), a) != 1) return std::nullopt;
    }
    // Trimming on both sides turns a field left blank into an empty string.
    auto t = [](const Value& v) { return std::string(rt::fmt::alltrim(v.is_text() ? v.text() : std::string())); };
    return PRINTUSKARB(preview, t(symbol), t(town), t(province));
}

// The print of a code; nullopt when nothing ran that could have printed (Esc, a form the form printer refused).
std::optional<int> dispatch(const std::string& code, bool preview, const Value& document) {
    // Codes are compared exactly, blanks included; STARTFUN trims ZBS before it gets here, and a
    // direct caller of GOPRINT has to pass the bare code.
    if (code == "PRACOW") return employee_menu(preview);
    if (code == "KP") return contractor_menu(preview);
    if (code == "ANG") return PRINTANG(preview);
    if (code == "ZASWZAS") return PRINTZAS(preview);
    if (code == "STATYS") return PRINTSTAT(preview);
    if (code == "WYDDEF") return user_reports::PRINTWYDDF(preview);
    if (code == "RODZ") return PRINTRODZ(preview);
    if (code == "KAPAR") return PRINTKAPAR(preview);
    if (code == "POPS") return PRINTPOPS(rt::console(), preview);
    if (code == "POPI") return PRINTPOPI(preview);
    if (code == "KZP") return PRINTKZP(preview);
    if (code == "URLOP") return PRINTURLOP(preview);
    if (code == "KALEN") return PRINTKA(rt::console(), preview);
    if (code == "KODY") return print_codes(CodeList::Own, preview);
    if (code == "KODYZUS") return print_codes(CodeList::Insurer, preview);
    if (code == "DEFES") return PRINTDEFES(preview);
    if (code == "FORMUL") return PRINTFORMUL(preview);
    if (code == "EDEF") return PRINTEDEF(preview);
    if (code == "ABSENC") return PRINTAB(preview);
    if (code == "ABNIES") return non_contributory_dialog(preview);
    if (code == "ABSWYDR") return absence_dialog(preview);
    if (code == "ABSKURL") return leave_cards_dialog(preview);
    if (code == "POPZ") return PRINTPOPZ(preview);
    if (code == "USKARB") return tax_office_dialog(preview);
    // Every code not listed above, an empty one included, is taken as a form code. This is the
    // only branch that uses document.
    return print_form_code(code, preview, document);
}

}  // namespace

void GOPRINT(const std::string& code, bool preview, const Value& document) {
    // The lambda refers to the arguments of GOPRINT, so it may run only during this call and must
    // not be kept.
    print_for_hook(preview, [&] { return dispatch(code, preview, document); });
}

}  // namespace hr
