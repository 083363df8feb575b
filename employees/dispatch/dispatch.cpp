/*
 * Runs the action behind a function key pressed on the employee screens: documents and
 * certificates, seniority, the notes memo, staffing moves and the order change. POMOC gathers the
 * view, page and register code into a Situation and passes it to dispatch_key, which chooses by
 * key and then mostly by view (PR, ZW or ZL); a key with no action for the view does nothing. The
 * ED_ variables, the released register keys and the saved work area belong to POMOC's frame and
 * last until it returns. pay_change_document finds those variables by name, so it has to run
 * inside that frame.
 */
#include "employees/dispatch/dispatch.hpp"

#include <string>
#include <vector>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/container.hpp"
#include "employees/dispatch/dispatch_internal.hpp"
#include "employees/dispatch/order_change.hpp"
#include "employees/dispatch/register_hooks.hpp"
#include "employees/dispatch/staffing_moves.hpp"
#include "employees/document_emission.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "employees/history.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/seniority.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/memo/notes_screen.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/groups.hpp"
#include "startup/program/unavailable.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace dispatch;
namespace key = rt::key;

namespace {

// Each modifier has its own block of ten: Shift+Fn is -(9+n), Ctrl+Fn is -(19+n) and Alt+Fn is
// -(29+n), so Shift+F4 is -13, Ctrl+F4 is -23 and Alt+F9 is -38.
constexpr int kShiftF4 = -13, kShiftF6 = -15, kShiftF7 = -16, kShiftF9 = -18;
constexpr int kCtrlF4 = -23, kCtrlF6 = -25, kCtrlF8 = -27, kCtrlF9 = -28, kAltF9 = -38;

// What the dispatcher reads before it acts.
struct Situation {
    std::string view;    // slot 5
    int page = 1;        // slot 4
    std::string letter;  // slot 3
    std::string code;    // NT of the running register
};

// A numbered choice box without a title, the first item the default; empty items are not shown and the others
// keep their numbers. The chosen item's number, 0 for Esc.
int choose(rt::Console& c, const std::vector<std::string>& items) { return alert_list(c, "", items, 1); }

// Looks the number up under the first order, then puts back the order and the record, so a
// register standing on RODZINA keeps its place. A table that cannot be had or an empty number
// counts as no family.
bool has_family_rows(const std::string& number) {
    rt::dbf::WorkArea* fam = rt::dbf::open_area("RODZINA");
    if (!fam || number.empty()) return false;
    const std::uint32_t recno = fam->recno();
    const int order = fam->order();
    if (fam->order_count() > 0) fam->set_order(1);
    const bool found = fam->seek(Value(number));
    fam->set_order(order);
    if (recno > 0) fam->go_to(recno);
    return found;
}

// The work-certificate periods (texts: start date in the first 10, end date in the last 10 characters) and
// whether the employee has any to offer.
struct Periods {
    // Set from the hook's result, not from the number of items. It decides whether
    // employed_documents shows the work certificate; dismissed_documents does not look at it.
    bool offered = false;
    std::vector<std::string> items;
};
// Without a hook the list stays empty, and issue_certificate then asks for a certificate with two
// empty dates.
Periods certificate_periods() {
    Periods p;
    if (const auto& periods = employee_documents().certificate_periods) p.offered = periods(p.items);
    return p;
}
rt::Date period_date(const std::string& text, bool end) {
    // In "01.02.2020 - 31.12.2021" (23 characters) the start is characters 0 to 9 and the end
    // begins at 23 - 10 = 13. The size test keeps the subtraction from wrapping below zero on a
    // shorter text, which is then taken whole. ctod reads the part by the current date settings,
    // so the hook must write its dates in that format.
    std::string part = end ? text.substr(text.size() >= 10 ? text.size() - 10 : 0) : text.substr(0, 10);
    return rt::fmt::ctod(part, rt::settings());
}

// Several periods lead to a question, one period is used directly, and none gives empty dates. In
// the question, Esc (0) and "Rezygnacja" (1) match neither branch and issue nothing.
void issue_certificate(rt::Console& c, const Situation& s, const Periods& p) {
    const auto& certificate = employee_documents().work_certificate;
    if (p.items.size() > 1) {
        const int how = choose(c, {"Rezygnacja", "Świadectwo pracy dla pojedynczych okresów"_cp,
                                   "Wspólne świadectwo pracy dla wielu okresów"_cp});
        if (how == 2) {
            const int pick = alert_list(c, "Wybierz okres", p.items, 1);
            if (pick < 1) return;
            const std::string& period = p.items[static_cast<std::size_t>(pick - 1)];
            run_or_unavailable(certificate, c, period_date(period, false), period_date(period, true));
        } else if (how == 3) {
            // The joint certificate leaves the start empty. In view PR it still passes an end
            // date, taken from the first item of the list; in other views both dates are empty.
            if (s.view == "PR")
                run_or_unavailable(certificate, c, rt::Date(), period_date(p.items.front(), true));
            else
                run_or_unavailable(certificate, c, rt::Date(), rt::Date());
        }
        return;
    }
    if (p.items.size() == 1) {
        const std::string& period = p.items.front();
        run_or_unavailable(certificate, c, period_date(period, false), period_date(period, true));
        return;
    }
    run_or_unavailable(certificate, c, rt::Date(), rt::Date());
}

// ---------------------------------------------------------------- F9

void absence_prints(rt::Console& c) {
    const int pick = choose(
        c, {"0 Rezygnacja", "1 Karty urlopowe", "2 Wydruk absencji", "3 Specyfikacja okresów nieskładkowych"_cp});
    // The box counts from 1 while the labels count from 0, so "1 Karty urlopowe" returns 2 and
    // maps to codes[0], and "3 Specyfikacja..." returns 4 and maps to codes[2]. Esc and "0
    // Rezygnacja" stop here, which keeps the index from going negative.
    if (pick < 2) return;
    if (!employee_documents().print) {
        say_unavailable();
        return;
    }
    static const char* const codes[] = {"ABSKURL", "ABSWYDR", "ABNIES"};
    const std::string code = codes[pick - 2];
    // The leave card alone also gets the current ABSENC record number in slot 2, or 0 when the
    // table cannot be had.
    if (pick == 2) {
        rt::dbf::WorkArea* abs = rt::dbf::open_area("ABSENC");
        CONTAINER(2, Value::integer(abs ? abs->recno() : 0));
    }
    // wydruk() takes no arguments, so the print and preview blocks are set up as memory variables
    // before the call. A variable that already exists is overwritten and keeps the new block
    // afterwards; a missing one is declared in this scope and goes away with it.
    rt::PrivateScope scope;
    for (auto [name, preview] : {std::pair{"CZYM_DRUK", false}, std::pair{"CZYM_PRZEG", true}}) {
        if (rt::memvars().find(name))
            rt::memvars().assign(name, print_block(code, preview));
        else
            scope.declare(name, print_block(code, preview));
    }
    register_services().wydruk();
}

// "Przeszeregowanie" / "Zmiana angażu": the form of the document variables, then the document.
void pay_change_document(rt::Console& c, bool regrading) {
    // The history record and the cursor row are noted before the form opens, because its date
    // check searches the history. Both are put back at the end, whether the form was accepted or
    // cancelled.
    rt::dbf::WorkArea* hist = rt::dbf::open_area("POPS");
    const std::uint32_t hist_row = hist ? hist->recno() : 0;
    RegisterState* reg = running_register();
    const int top_row = reg ? reg->cursor_row() : 0;
    const std::string number = employee_number();

    // The result of find() is dereferenced unchecked, so the name must already be declared. POMOC
    // declares all the ED_ names used here before it dispatches the key.
    auto var = [](const char* name) -> Value& { return *rt::memvars().find(name); };
    auto today_default = [](BGet& g, bool is_default) {
        if (is_default) g.var_put(Value(today()));
    };
    FormFields f;
    BGetRef date = ALERTGET(
        rt::GetSetBlock::of(var("ED_DATA")), "ED_DATA", "", {},
        [number](BGet& g, bool) {
            // The date is accepted when POPSSZUK finds history for this employee on it. A value
            // that is no date is looked up as an empty date, and the refusal then ends without a
            // date.
            Value d = g.var_get();
            if (POPSSZUK(number, d.is_date() ? d.date() : rt::Date())) return true;
            const std::string when = d.is_date() ? rt::fmt::dtoc(d.date(), rt::settings()) : std::string();
            rt::refuse_value("W historii zatrudnienia brak danych na dzień "_cp + when);
            return false;
        },
        "Data zmiany umowy:         ", "", "anzmdata", {}, 0, 0);
    date->ext.value = today_default;
    f.push_back(date);
    BGetRef issued = ALERTGET(rt::GetSetBlock::of(var("ED_WYST")), "ED_WYST", "", {}, {},
                              "Data wystawienia umowy:    ", "", "andatawyst", {}, 1, 0);
    issued->ext.value = today_default;
    f.push_back(issued);
    auto label = [](std::string text, int row) {
        ButtonSpec s;
        s.kind = ButtonKind::Display;
        s.display = [text] { return text; };
        s.row = row;
        s.col = 0;
        return BUTTONNEW(std::move(s));
    };
    f.push_back(label("Miejsce wykonywania pracy:", 2));
    f.push_back(
        ALERTGET(rt::GetSetBlock::of(var("ED_MIEJS1")), "ED_MIEJS1", "", {}, {}, "", "", "anmiejsce", {}, 3, 0));
    f.push_back(
        ALERTGET(rt::GetSetBlock::of(var("ED_MIEJS2")), "ED_MIEJS2", "", {}, {}, "", "", "anmiejsce", {}, 4, 0));
    f.push_back(label("Inne warunki zatrudnienia:", 5));
    // The four lines take rows 6 to 9: ED_INNE1 goes to 5 + 1 and ED_INNE4 to 5 + 4, between the
    // label on row 5 and the buttons on row 11.
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "ED_INNE" + std::to_string(i);
        f.push_back(
            ALERTGET(rt::GetSetBlock::of(var(name.c_str())), name, "@K", {}, {}, "", "", "aninne", {}, 5 + i, 0));
    }
    f.push_back(BUTTONOK({}, "", 11, 0));
    f.push_back(BUTTONCANCEL({}, "", 11, 8));
    AlertArgs a;
    a.message = regrading ? "PRZESZEREGOWANIE" : "ZMIANA ANGAŻU"_cp;
    a.fields.assign(f.begin(), f.end());
    // Only result 1 emits the document. This happens before the history record is restored, so
    // emit_document runs with POPS wherever the form left it.
    if (MYALERT(c, a) == 1) {
        if (regrading)
            emit_document(c, "P1", "PRZESZEREGOWANIE");
        else
            emit_document(c, "ZM", "ZMIANA ANGAŻU"_cp);
    }
    if (hist && hist_row > 0) hist->go_to(hist_row);
    if (reg) reg->set_cursor_row(top_row);
}

void employed_documents(rt::Console& c, const Situation& s) {
    const EmployeeDocuments& d = employee_documents();
    // The periods are fetched before the menu since `offered` decides whether item 8 appears. The
    // same list then goes to issue_certificate, so the hook is not asked twice.
    const Periods p = certificate_periods();
    const int pick = choose(c, {"Rezygnacja", "Angaż"_cp, "Formularze ZUS", "Przeszeregowanie", "Zmiana angażu"_cp,
                                "Wniosek urlopowy", "Formularze własne"_cp, p.offered ? "Świadectwo pracy"_cp : ""});
    switch (pick) {
        case 2: run_or_unavailable(d.employment_letter, c); break;
        case 3: {
            const bool family = has_family_rows(employee_number());
            // Without family rows the second text is empty and therefore hidden, so 2 cannot be
            // chosen.
            const int form = choose(c, {"ZUS ZUA", family ? "ZUS ZCNA" : ""});
            if (form == 1) run_or_unavailable(d.zus_zua, c, false);
            if (form == 2) run_or_unavailable(d.zus_zcna, c);
            break;
        }
        case 4: pay_change_document(c, true); break;
        case 5: pay_change_document(c, false); break;
        case 6: run_or_unavailable(d.leave_application, c); break;
        case 7: run_or_unavailable(d.own_forms, c); break;
        case 8: issue_certificate(c, s, p); break;
        default: break;
    }
}

void dismissed_documents(rt::Console& c, const Situation& s) {
    const EmployeeDocuments& d = employee_documents();
    const int pick = choose(c, {"Rezygnacja", "Świadectwo pracy"_cp, "Formularze ZUS", "Formularze własne"_cp});
    if (pick == 2) {
        // Here the periods are fetched only once the certificate has been picked, as the menu
        // shows that item unconditionally.
        issue_certificate(c, s, certificate_periods());
    } else if (pick == 3) {
        const bool family = has_family_rows(employee_number());
        const int form = choose(c, {"ZUS ZWUA", family ? "ZUS ZCNA" : ""});
        if (form == 1) run_or_unavailable(d.zus_zwua, c);
        if (form == 2) run_or_unavailable(d.zus_zcna, c);
    } else if (pick == 4) {
        run_or_unavailable(d.own_forms, c);
    }
}

void contractor_forms(rt::Console& c) {
    const EmployeeDocuments& d = employee_documents();
    // A filled D_ZW shows the ZWUA form. dispatch_key tests the same field on Ctrl+F4 to choose
    // between ending the cooperation and cancelling its end.
    const bool ended = !date_field("PRACOW", "D_ZW").empty();
    const bool family = has_family_rows(employee_number());
    const int pick =
        choose(c, {"Rezygnacja", "Formularz ZUS ZZA", "Formularz ZUS ZUA", ended ? "Formularz ZUS ZWUA" : "",
                   family ? "Formularz ZUS ZCNA" : "", "Formularze własne"_cp});
    switch (pick) {
        case 2: run_or_unavailable(d.zus_zza, c); break;
        case 3: run_or_unavailable(d.zus_zua, c, true); break;
        case 4: run_or_unavailable(d.zus_zwua, c); break;
        case 5: run_or_unavailable(d.zus_zcna, c); break;
        case 6: run_or_unavailable(d.own_forms, c); break;
        default: break;
    }
}

// ---------------------------------------------------------------- other keys

void seniority_verification(rt::Console& c, const Situation& s) {
    // Both calculations run whatever page is open; the rest merely redraws two values that page 3
    // displays. PRACOW is read after them, so the redraw uses the fields as they stand then.
    WERYSTAZ();
    LICZURLOP(employee_number(), hr_year());
    if (s.page != 3) return;
    // For a dismissed employee the seniority stops at the dismissal date and does not grow with
    // today's date.
    const rt::Date until = s.view == "ZW" ? date_field("PRACOW", "D_ZW") : today();
    register_services().kolor1();
    c.write_at(13, 16, PODAJSTAZ(date_field("PRACOW", "D_ST"), until));
    c.write_at(14, 16, PODAJSTAZ(date_field("PRACOW", "D_ST_Z"), until));
    register_services().kolors();
}

std::string code_description(int type, const std::string& code, int width) {
    return rt::fmt::padr(CZYTAJKOD(type, code, width), width);
}

void notes(rt::Console& c) {
    rt::dbf::WorkArea* emp = rt::dbf::open_area("PRACOW");
    if (!emp || emp->eof()) return;
    // LOCKREC() below is not told which area to lock, so PRACOW has to be the selected one. POMOC
    // selects the earlier area again when it returns.
    rt::dbf::Workspace::instance().select(emp->number());
    const std::string old_text = emp->get_text(emp->field_index("UWAGI"));
    const auto text = edit_notes_screen(c, old_text, [&](rt::Console& con) {
        con.write_at(0, 0, "                     *** UWAGI OPISOWE O PRACOWNIKU ***");
        con.write_at(1, 1,
                     "PRACOWNIK: " + emp->get_text(emp->field_index("NREWID")) + "  " +
                         rt::fmt::rtrimmed(text_field("PRACOW", "NAZWISKO")) + " " +
                         rt::fmt::rtrimmed(text_field("PRACOW", "IMIE")));
        con.write_at(2, 1, "Dział: "_cp + code_description(12, text_field("PRACOW", "DZIAL"), 20));
        std::string position;
        // POPS may stand on another employee's row or on none. The position is taken only when the
        // numbers match; otherwise an empty code is looked up.
        if (text_field("POPS", "NREWID") == employee_number()) position = text_field("POPS", "STANO");
        con.write_at(2, 41, "Stanowisko:" + code_description(11, position, 50));
    });
    // Leaving without a text, or with the text unchanged, takes no lock and writes nothing.
    // Otherwise the order is lock, put, commit, unlock, so the record is written out before others
    // can lock it. When the lock fails the stored notes stay as they were and the typed text is
    // dropped after the message.
    if (text && *text != old_text) {
        if (LOCKREC()) {
            emp->put("UWAGI", Value(*text));
            emp->commit();
            emp->unlock_record(emp->recno());
        } else {
            show_alert("Nie udało się zaktualizować danych o pracowniku;proszę spróbować jeszcze raz"_cp);
        }
    }
    SET_T();
    c.set_cursor_shape(rt::CursorShape::None);
}

void certificates(rt::Console& c, const Situation& s) {
    const EmployeeDocuments& d = employee_documents();
    if (s.view == "ZL") {
        run_or_unavailable(d.employment_certificate);
        return;
    }
    // As in the absence menu, the result is one more than the digit in the label: "1 Zaświadczenie
    // o zasiłkach" returns 2.
    const int pick = choose(c, {"0 Rezygnacja", "1 Zaświadczenie o zasiłkach"_cp, "2 Zaświadczenie o pracy"_cp});
    if (pick == 2) run_or_unavailable(d.benefits_certificate);
    if (pick == 3) run_or_unavailable(d.employment_certificate);
}

void dispatch_key(rt::Console& c, int k, const Situation& s) {
    const bool pr = s.view == "PR", zw = s.view == "ZW", zl = s.view == "ZL";
    switch (k) {
        case key::F8: ZMIENEKR(c); break;
        case key::F9:
            // The absence register is tested before the views, so F9 there opens the absence
            // prints for employed, dismissed and contractor views alike.
            if (s.code == "ABSENC")
                absence_prints(c);
            else if (pr)
                employed_documents(c, s);
            else if (zw)
                dismissed_documents(c, s);
            else if (zl)
                contractor_forms(c);
            break;
        case kShiftF4:
            if (pr) {
                ANGAZ_GR();
                register_services().kolor1();
                ZAPL_REK();
                register_services().kolors();
            }
            break;
        case kShiftF6:
            if (pr || zw) seniority_verification(c, s);
            break;
        case kShiftF7: notes(c); break;
        case kAltF9: certificates(c, s); break;
        case kCtrlF4:
            if (zw)
                run_staffing_move(c, staffing_moves().cancel_dismissal);
            else if (zl)
                run_staffing_move(c, date_field("PRACOW", "D_ZW").empty() ? staffing_moves().end_cooperation
                                                                          : staffing_moves().cancel_end_of_cooperation);
            break;
        case kCtrlF6:
            // One key moves both ways: from ZW or ZL it rehires, from PR it moves the employee to
            // the contractors.
            if (zw || zl)
                run_staffing_move(c, staffing_moves().rehire);
            else if (pr)
                run_staffing_move(c, staffing_moves().to_contractors);
            break;
        case kCtrlF8:
            // The order change is skipped while slot 1 holds "PRZYJ"; it does not depend on the
            // view.
            if (slot_text(1) != "PRZYJ") change_employee_order(c);
            break;
        case kCtrlF9:
            if (zw) run_or_unavailable(employee_documents().certificate_duplicate, c);
            break;
        case kShiftF9:
            if (zl) run_or_unavailable(employee_documents().contract_forms, c);
            break;
        default: break;
    }
}

}  // namespace

void POMOC(rt::Console& c, std::optional<int> key) {
    const int k = key.value_or(c.last_key());
    Situation s;
    s.view = slot_text(5);
    s.letter = slot_text(3);
    Value page = CONTAINER(4);
    // A slot that holds no number counts as page 1, so Shift+F6 then recalculates without
    // redrawing.
    s.page = page.is_number() ? static_cast<int>(page.number()) : 1;
    s.code = register_code();

    // Taken before the look-ups and actions below, which may select other areas.
    const AreaState area = SS_AREA();
    // These variables are declared afresh on each call, so what is typed into the form does not
    // carry over to the next key press. The texts are padded or filled to 60 characters, which
    // gives the form fields their full length from the start.
    rt::PrivateScope docs;
    docs.declare("ED_DATA", Value(today()));
    docs.declare("ED_WYST", Value(today()));
    Value place = KADPLA(17);
    docs.declare("ED_MIEJS1", Value(rt::fmt::padr(place.is_text() ? place.text() : std::string(), 60)));
    docs.declare("ED_MIEJS2", Value(std::string(60, ' ')));
    for (int i = 1; i <= 4; ++i) docs.declare("ED_INNE" + std::to_string(i), Value(std::string(60, '.')));

    // The register's keys are released only while a register owns them.
    const bool in_register = running_register() != nullptr;
    if (in_register) UNSETT();
    struct Rebind {
        AreaState area;
        bool in_register;
        // A destructor does this so that the keys and the work area also come back when an action
        // throws. `rebind` is declared after `docs` and so is destroyed first: SETT runs while the
        // ED_ variables still exist. Area 0 means none was selected, and nothing is selected back.
        ~Rebind() {
            if (in_register) SETT();
            if (area.area > 0) rt::dbf::Workspace::instance().select(area.area);
        }
    } rebind{area, in_register};
    dispatch_key(c, k, s);
}

}  // namespace hr
