/*
 * Records the end of an employment or of a contractor's cooperation, and cancels it again. The
 * four public routines work on the current PRACOW record and on the POPS history row valid on the
 * end date. They ask first, then take both records in a RecordGroup, write, finish the group and
 * commit; if a record cannot be had, the group is given up before the first write. ZWOLNP may go
 * on to further documents, and ANULZWOL recounts the leave inside one journalled operation.
 */
#include "staffing/dismissal.hpp"

#include "catalog/journal.hpp"
#include "common/alert_hook.hpp"
#include "common/money.hpp"
#include "declarations/certificate/certificate_pages.hpp"
#include "declarations/zus_runs.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "staffing/hiring_internal.hpp"
#include "staffing/record_group.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace hiring;

namespace {

using rt::dbf::ws;

// What is owed on the employee's newest loan: value with its interest less what was repaid. Nothing while the
// loan fund's rows cannot be read.
bool unpaid_loan(const std::string& number) {
    rt::dbf::WorkArea* k = rt::dbf::open_area("KZP");
    if (!k || k->order_count() < 1) return false;
    // The record and the order in use are noted, because the area may be in use elsewhere; both
    // are put back before returning.
    const std::uint32_t back = k->recno();
    const int back_order = k->order();
    // The order has to be set before the seek, which looks the number up in it.
    k->set_order(1);
    bool owes = false;
    if (k->seek(Value(number))) {
        // A loan of 1000 at 5 percent gives 1050.00 owed: with 1000 repaid there is a debt, with
        // 1050 there is none.
        const double owed = XROUND(field_number(*k, "WARTPOZ") * (1 + field_number(*k, "PROCPOZ") / 100), 2);
        owes = GT(owed - field_number(*k, "SPLACONO"), 0);
    }
    k->set_order(back_order);
    if (back > 0) k->go_to(back);
    return owes;
}

// The employee and, when there is one, its history row valid on the date, taken together; the history table
// stays on that row. False when either cannot be had.
bool take_employee_and_history(RecordGroup& g, const std::string& number, rt::Date date) {
    if (!g.take("PRACOW")) return false;
    // history_row_on puts POPS on the row that take() then takes. With an empty date or no such
    // row the employee alone is enough, which is why callers test record_of("POPS") before writing
    // there.
    if (!date.empty() && history_row_on(number, date)) return g.take("POPS");
    return true;
}

// The history table's row before a look-up, put back after.
class HistoryRow {
public:
    // When the table cannot be opened back_ stays 0, and the destructor then moves nothing.
    HistoryRow() {
        if (auto* h = rt::dbf::open_area("POPS")) back_ = h->recno();
    }
    ~HistoryRow() {
        if (auto* h = rt::dbf::open_area("POPS"); h && back_ > 0) h->go_to(back_);
    }
    HistoryRow(const HistoryRow&) = delete;
    HistoryRow& operator=(const HistoryRow&) = delete;

private:
    std::uint32_t back_ = 0;
};

}  // namespace

void ZWOLNP(rt::Console& c) {
    rt::dbf::WorkArea* p = current_employee();
    if (!p) return;
    const std::string number = field_text(*p, "NREWID");
    const rt::Date hired = field_date(*p, "D_DEZA");
    const rt::Date notice = field_date(*p, "D_ROZWUM");

    // 1. Every question first.
    if (unpaid_loan(number) &&
        alert(c, "UWAGA!!! Pracownik ma niespłaconą pożyczkę.;Czy chcesz zwolnić pracownika mimo wszystko?"_cp,
              {"Tak", "Nie"}, 2) != 1)
        return;
    EndOfWork w;
    w.title = "Zwolnienie pracownika;"_cp + employee_label(*p) + ";Data zatrudnienia " + date_text(hired);
    w.reason = "PS";
    // The notice date is only the proposal, or today without one; after the dialog w.date is the
    // date used throughout.
    w.date = notice.empty() ? today() : notice;
    w.hire = hired;
    w.employee = number;
    w.leave_warning = true;
    if (!end_of_work_dialog(c, w)) return;
    if (alert(c, "Zwolnienie pracownika spowoduje;przeniesienie jego danych;do kartoteki zwolnionych!"_cp,
              {"Rezygnacja", "Zwolnienie"}, 1) != 2)
        return;
    // Asked only for an employee marked active, and still before any record is taken, so none is
    // held while the user thinks.
    const bool active = field_text(*p, "AKTYWNY") == "T" ? stays_active(c) : false;

    // 2. Every record it changes.
    RecordGroup g("Zwolnienie pracownika"_cp, employee_label(*p));
    if (!take_employee_and_history(g, number, w.date)) {
        g.give_up();
        show_alert("Nie udało się zwolnić pracownika"_cp);
        return;
    }
    // 3. Then the writes.
    auto& e = g.at("PRACOW");
    // Read again from the taken record, as it may have changed while the questions were open.
    const bool was_active = field_text(e, "AKTYWNY") == "T";
    put_field(e, "KODZWOLN", Value(w.reason));
    put_field(e, "D_ZW", Value(w.date));
    put_field(e, "ZWOLN", Value(std::string("T")));
    if (was_active && !active) put_field(e, "AKTYWNY", Value(std::string(" ")));
    // Without a history row valid on the date only the employee's record gets it.
    if (g.record_of("POPS") != 0) put_field(g.at("POPS"), "D_ZW", Value(w.date));
    g.finish();
    ws().commit_all();

    // No leave recount here: the year's rows keep the entitlement they hold (the rules would count no period
    // for an employee whose only history row now carries the dismissal date, and write 0).
    if (hr_flag(13)) SWIADPR(c);
    if (hr_flag(25)) ZUSZWUA(c);
}

void ANULZWOL(rt::Console& c) {
    rt::dbf::WorkArea* p = current_employee();
    // A blank ZWOLN means there is no dismissal to cancel.
    if (!p || field_text(*p, "ZWOLN") == " ") return;
    if (alert(c, "Uznanie zwolnienia za niebyłe"_cp, {"Rezygnacja", "Akceptacja"}, 1) != 2) return;
    const std::string number = field_text(*p, "NREWID");
    // Has to be read before the writes below blank it: it is the date by which the history row
    // that carries the dismissal is found.
    const rt::Date old_end = field_date(*p, "D_ZW");
    const rt::Date hired = field_date(*p, "D_DEZA");
    // One operation with the leave verification that follows: a crash anywhere in it leaves all of it or none.
    OperationJournal whole("Uznanie zwolnienia za niebyłe"_cp, employee_label(*p), "PRACOW");
    {
        // Declared before the group, so the group ends first and only then does POPS go back to
        // the row it stood on.
        HistoryRow keep;
        RecordGroup g("Uznanie zwolnienia za niebyłe"_cp, employee_label(*p));
        if (!take_employee_and_history(g, number, old_end)) {
            g.give_up();
            show_alert("Nie udało się przywrócić pracownika"_cp);
            return;
        }
        auto& e = g.at("PRACOW");
        put_field(e, "ZWOLN", Value(std::string(" ")));
        put_field(e, "D_ZW", Value(rt::Date{}));
        put_field(e, "AKTYWNY", Value(std::string("T")));
        if (g.record_of("POPS") != 0) put_field(g.at("POPS"), "D_ZW", Value(rt::Date{}));
        g.finish();
    }
    ws().commit_all();
    // Comes after the commit, so the recount works on rows whose dismissal date is already gone.
    // Without a hire date there is nothing to count from.
    if (!hired.empty()) recount_leave(hired);
    whole.finish();
    show_first_of("T");
}

// Follows the course of ZWOLNP, but without the loan question, the leave warning, the second
// confirmation and the documents afterwards. The reason stored is two blanks.
void ZWOLNZLEC(rt::Console& c) {
    rt::dbf::WorkArea* p = current_employee();
    if (!p) return;
    const std::string number = field_text(*p, "NREWID");
    const rt::Date hired = field_date(*p, "D_DEZA");
    const rt::Date notice = field_date(*p, "D_ROZWUM");
    EndOfWork w;
    w.title = "Zakończenie współpracy ze zleceniobiorcą;"_cp + employee_label(*p) + ";Data rozpoczęcia współpracy "_cp +
              date_text(hired);
    w.reason = "  ";
    w.date = notice.empty() ? today() : notice;
    w.hire = hired;
    w.employee = number;
    if (!end_of_work_dialog(c, w)) return;
    const bool active = field_text(*p, "AKTYWNY") == "T" ? stays_active(c) : false;

    RecordGroup g("Zakończenie współpracy ze zleceniobiorcą"_cp, employee_label(*p));
    if (!take_employee_and_history(g, number, w.date)) {
        g.give_up();
        show_alert(
            "Nie udało się zarejestrować zakończenia współpracy;ze zleceniobiorcą w Kartotece Zleceniobiorców"_cp);
        return;
    }
    auto& e = g.at("PRACOW");
    // Taken from the record now held, not from the value that decided whether to ask. The mark is
    // blanked only if it is set here and the user did not keep it.
    const bool was_active = field_text(e, "AKTYWNY") == "T";
    put_field(e, "KODZWOLN", Value(w.reason));
    put_field(e, "D_ZW", Value(w.date));
    if (was_active && !active) put_field(e, "AKTYWNY", Value(std::string(" ")));
    if (g.record_of("POPS") != 0) put_field(g.at("POPS"), "D_ZW", Value(w.date));
    g.finish();
    ws().commit_all();
    redraw_card();
}

// The counterpart of ANULZWOL for contractors. No leave recount follows, so the record group needs
// no journal of its own around it.
void ANULZLEC(rt::Console& c) {
    rt::dbf::WorkArea* p = current_employee();
    if (!p || field_text(*p, "ZWOLN") == " ") return;
    if (alert(c, "Uznanie zakończenia współpracy za niebyłe"_cp, {"Rezygnacja", "Akceptacja"}, 1) != 2) return;
    const std::string number = field_text(*p, "NREWID");
    // Kept before D_ZW is blanked, since the history row to clear is found by this date.
    const rt::Date old_end = field_date(*p, "D_ZW");
    {
        HistoryRow keep;
        RecordGroup g("Uznanie zakończenia współpracy za niebyłe"_cp, employee_label(*p));
        if (!take_employee_and_history(g, number, old_end)) {
            g.give_up();
            show_alert("Nie udało się anulować zakończenia współpracy pracownika"_cp);
            return;
        }
        auto& e = g.at("PRACOW");
        put_field(e, "D_ZW", Value(rt::Date{}));
        put_field(e, "AKTYWNY", Value(std::string("T")));
        if (g.record_of("POPS") != 0) put_field(g.at("POPS"), "D_ZW", Value(rt::Date{}));
        g.finish();
    }
    // Done after the block, when the group has ended and POPS is back on its former row.
    ws().commit_all();
    redraw_card();
}

}  // namespace hr
