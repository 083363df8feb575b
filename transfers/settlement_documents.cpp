/*
 * Adds settlement documents to DOBR, books payments on them, and keeps the cash reports and the id
 * table in step with them. DOFADD, DONADD and DOKADD share one path: new_document makes and fills
 * a row, and finish_document commits and unlocks it. In between, DOKADD enters the amount in a
 * report through WYRAMODIFY or RK1FIND and deletes the row if that fails. Each report's opening
 * balance carries on from the one before, so a change to one report is passed on to the later ones
 * of its code. Much of the code works on the selected area and its current row, so the order of
 * selects and moves matters.
 */
#include "transfers/settlement_documents.hpp"

#include <algorithm>
#include <cmath>

#include "catalog/changes/changes.hpp"
#include "catalog/locks.hpp"
#include "catalog/opener.hpp"
#include "catalog/opener_ui.hpp"
#include "catalog/retry.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/money.hpp"
#include "common/values.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/program/program.hpp"
#include "startup/users/user.hpp"
#include "transfers/currency.hpp"
#include "transfers/settlement.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// These numbers go to TableUse and KELPOPEN together with the table's alias or mode; a number and
// its alias have to be changed together.
constexpr int kIds = 64;
constexpr int kDocuments = 65;
constexpr int kPayments = 66;
constexpr int kReports = 67;
constexpr int kCashDesks = 58;
// Orders of the reports table: by year and ident; by code, year and number; by code and start date.
constexpr int kByCodeYearNumber = 4;
constexpr int kByCodeStart = 6;
// Orders of the documents table: by id; by report and position; by code, year, number and position.
constexpr int kById = 1;
constexpr int kByReportPosition = 4;
constexpr int kByReportOfCode = 7;

using rt::dbf::ws;
using rt::fmt::trimmed;
std::string field_text(rt::dbf::WorkArea& wa, const char* f) { return text_of(wa.get(f)); }
double field_number(rt::dbf::WorkArea& wa, const char* f) { return number_of(wa.get(f)); }
rt::Date field_date(rt::dbf::WorkArea& wa, const char* f) { return date_of(wa.get(f)); }
// Amounts are rounded by XROUND to 2 decimals. Rates are passed with 8 decimals and go to the
// field without that rounding.
void put_number(rt::dbf::WorkArea& wa, const char* f, double v, int decimals = 2) {
    wa.put(f, rt::Value::number(decimals == 2 ? XROUND(v, 2) : v, decimals));
}
// The first four characters of the YYYYMMDD text, used as the year part of index keys.
std::string year_of(rt::Date d) { return rt::fmt::left(rt::fmt::dtos(d), 4); }

// The list is read in steps of three characters and the kind must be exactly two long, so field
// text is trimmed before it gets here.
bool in_kinds(std::string_view list, std::string_view kind) {
    if (kind.size() != 2) return false;
    for (std::size_t i = 0; i + 2 <= list.size(); i += 3)
        if (list.substr(i, 2) == kind) return true;
    return false;
}
bool cash_kind(std::string_view kind) { return in_kinds(kCashKinds, kind); }

// An empty date counts as missing, so the other one wins; two empty dates give an empty one.
rt::Date later(rt::Date a, rt::Date b) { return a.empty() ? b : b.empty() ? a : std::max(a, b); }

// The report's name in messages.
std::string report_name(bool bank) { return bank ? "wyciąg"_cp : std::string("raport"); }

// The system currency's rate on the date (MOBWALSYST; 1 when it is not declared).
double system_rate(rt::Date date) {
    const rt::Value* v = rt::memvars().find("MOBWALSYST");
    if (v == nullptr || !v->is_text() || trimmed(v->text()).empty()) return 1;
    // Preset to 1, which stands if the lookup below does not set a rate.
    double rate = 1;
    KURSPOBIERZ(rate, trimmed(v->text()), date, RateKind::average);
    return rate;
}

// Locks record `rec` of the area within the wait budget PRNTF, the seconds left shown; Esc or a spent budget asks
// whether to go on.
bool lock_report(rt::dbf::WorkArea& wa, std::uint32_t rec, const std::string& name) {
    while (true) {
        // Each round starts with a fresh loop and a full budget, so choosing to go on gives the
        // whole waiting time again.
        RetryLoop loop;
        loop.attempt = [&wa, rec] { return wa.lock_record(rec, true); };
        const double budget = wait_budget("PRNTF");
        loop.budget = budget;
        loop.tone_pause = true;
        loop.message = [&name, budget](double left) {
            return "Proszę czekać na dostęp do zbioru "_cp + name + "ów ..."_cp + " " +
                   countdown_text(left, countdown_decimals(budget));
        };
        if (run_retry(loop)) return true;
        const std::string question =
            "Aktualny lub jeden z kolejnych "_cp + name + "ów;"_cp + "jest aktualnie używany z innego stanowiska.;"_cp +
            "Kontynuować próbę zablokowania "_cp + name + "u,;" + "czy zrezygnować - rezygnacja spowoduje,;"_cp +
            "przerwanie wykonywanej operacji."_cp;
        // Any answer but the first gives up. Records locked earlier are left to the caller to
        // release.
        if (opener_ui().ask(question, {"Kontynuacja", "Rezygnacja"}) != 1) return false;
    }
}

// The stored average rate of the current report.
void store_rate(rt::dbf::WorkArea& wa) { wa.put("KURS_WYPL", rt::Value::number(SETRKKURS(), 8)); }

}  // namespace

// Writes to the row the current area stands on and does not commit, so the report has to be
// selected and locked by the caller.
void SETKURSWYPL() { store_rate(ws().current()); }

// Finds the report of the cash code that starts on the wanted day, or creates it, adds the value
// to its debit or credit total and shifts the opening balances of the later reports. All the
// code's reports from that day on are locked first; if one cannot be locked or is closed, false is
// returned with no figure changed. `report` receives the IDENT on success.
bool RK1FIND(std::string_view code, rt::Date date, std::string& report, bool debit, double value, bool by_month) {
    const std::string c = rt::fmt::padr(trimmed(code), 3);
    const rt::Ymd ymd = date.ymd();
    // By month, a document of the 17th looks for the report that starts on the 1st.
    const rt::Date r = by_month ? rt::Date::from_ymd(ymd.year, ymd.month, 1) : date;
    TableUse reports(kReports, "RKASOWY", kByCodeStart, "OHP");
    if (!reports.ok()) return false;
    reports.select();
    rt::dbf::WorkArea& wa = reports.wa();
    std::vector<std::uint32_t> locked;
    auto release = [&] {
        for (std::uint32_t rec : locked) wa.unlock_record(rec);
    };
    // The record numbers are gathered before any locking, so the walk along the index is finished
    // by the time the code starts jumping between rows.
    std::vector<std::uint32_t> from_r;
    for (wa.seek(rt::Value(c + rt::fmt::dtos(r)), true); !wa.eof() && rt::fmt::left(field_text(wa, "IDENT"), 3) == c;
         wa.skip(1))
        from_r.push_back(wa.recno());
    for (std::uint32_t rec : from_r) {
        wa.go_to(rec);
        if (!LOCKREC(false, false, true)) {
            release();
            return false;
        }
        locked.push_back(rec);
    }
    std::uint32_t used = 0;
    std::size_t used_at = locked.size();
    // The loop has no early exit because each report has to be tested for closure, including those
    // before the chosen one.
    for (std::size_t i = locked.size(); i-- > 0;) {
        wa.go_to(locked[i]);
        if (!trimmed(field_text(wa, "UZ_ZAMYK")).empty()) {
            release();
            return false;
        }
        const rt::Date start = field_date(wa, "ODDATY");
        // The list begins at `r`, so `start <= r` can hold just for reports starting on that very
        // day. Going backwards with `used == 0` picks the last of them.
        if (used == 0 && year_of(start) == year_of(r) && start <= r) {
            used = locked[i];
            used_at = i;
        }
    }
    if (used == 0) {
        // The number after the code's last report of the year.
        int number = 1;
        wa.set_order(kByCodeYearNumber);
        // The last match of code and year is wanted: if it is "KA1007", the new number is 8 and
        // the new IDENT "KA1008". Without a match the numbering starts at 1.
        if (wa.seek(rt::Value(c + year_of(r)), false, true))
            number = static_cast<int>(rt::fmt::val(rt::fmt::right(field_text(wa, "IDENT"), 3)).value) + 1;
        // The opening balances: the closing ones of the report before it.
        double opening = 0, opening_pln = 0;
        wa.set_order(kByCodeStart);
        // Lands on the first key at or after `r`; the row before it is the candidate. With nothing
        // at or after, the candidate is the table's last row.
        wa.seek(rt::Value(c + rt::fmt::dtos(r)), true);
        if (wa.eof()) {
            wa.go_bottom();
        } else {
            wa.skip(-1);
        }
        // The candidate may belong to another code, or there may be none, and then the balances
        // stay 0.
        if (!wa.bof() && !wa.eof() && rt::fmt::left(field_text(wa, "IDENT"), 3) == c && field_date(wa, "ODDATY") < r) {
            // An opening 100 with debits of 50 and credits of 30 closes at 120, which becomes the
            // new report's opening balance.
            opening = field_number(wa, "BILANS") + field_number(wa, "WINIEN") - field_number(wa, "MA");
            opening_pln = field_number(wa, "BILANSS") + field_number(wa, "WINIENS") - field_number(wa, "MAS");
        }
        if (!ADDREC(false, true)) {
            release();
            return false;
        }
        used = wa.recno();
        // Added to the list so that release() unlocks the new row as well.
        locked.push_back(used);
        wa.put("IDENT", rt::Value(c + rt::fmt::padl(std::to_string(number), 3, '0')));
        wa.put("ORYG_NR", rt::Value(rt::fmt::padl(std::to_string(number), 3, '0')));
        wa.put("ODDATY", rt::Value(r));
        // In the month case the end date is the document's own day, while the start stays on the
        // 1st.
        wa.put("DODATY", rt::Value(later(date, r)));
        put_number(wa, "BILANS", opening);
        put_number(wa, "BILANSS", opening_pln);
        used_at = 0;
        // Every report locked before lies after the new one.
        std::rotate(locked.begin(), locked.end() - 1, locked.end());
    }
    wa.go_to(used);
    report = field_text(wa, "IDENT");
    put_number(wa, debit ? "WINIEN" : "MA", field_number(wa, debit ? "WINIEN" : "MA") + value);
    // A debit of 40 raises each later opening balance by 40 and a credit of 40 lowers it by 40.
    // Skipping one would break the chain of balances.
    for (std::size_t i = used_at + 1; i < locked.size(); ++i) {
        wa.go_to(locked[i]);
        put_number(wa, "BILANS", field_number(wa, "BILANS") + (debit ? value : -value));
    }
    // Committed while the locks are still held, so that other stations do not get at half-changed
    // balances.
    wa.commit();
    release();
    return true;
}

// Returns the earliest and the last document date of the current report, and in `latest` the
// record number of the last one. Both dates are empty and `latest` is 0 when there are no
// documents or the table cannot be opened.
std::pair<rt::Date, rt::Date> MAXMINDOKDATE(std::uint32_t& latest) {
    latest = 0;
    rt::dbf::WorkArea& report = ws().current();
    const std::string ident = field_text(report, "IDENT");
    // IDENT is the code and the number, but the index has the year between them: "KA1007" begun in
    // 2023 gives "KA12023007".
    const std::string key = rt::fmt::left(ident, 3) + year_of(field_date(report, "ODDATY")) + rt::fmt::right(ident, 3);
    TableUse documents(kDocuments, "DOBR", kByReportOfCode, "OHP");
    rt::Date earliest, last;
    if (!documents.ok()) return {earliest, last};
    rt::dbf::WorkArea& wa = documents.wa();
    for (wa.seek(rt::Value(key), true); !wa.eof() && field_text(wa, "IDENT") == ident; wa.skip(1)) {
        const rt::Date d = field_date(wa, "DATA");
        if (earliest.empty() || d < earliest) earliest = d;
        // With `>=`, the last row in index order wins among documents of the same latest day.
        if (last.empty() || d >= last) {
            last = d;
            latest = wa.recno();
        }
    }
    return {earliest, last};
}

// Recomputes the current report's totals from its documents instead of adjusting the stored ones.
// With `store` they are put into the report row, but locking and committing it is up to the
// caller. `last` receives the latest date among the documents counted.
Turnover LICZOBROTY(bool store, rt::Date& last) {
    rt::dbf::WorkArea& report = ws().current();
    const std::string ident = field_text(report, "IDENT");
    const std::string key = rt::fmt::left(ident, 3) + year_of(field_date(report, "ODDATY")) + rt::fmt::right(ident, 3);
    Turnover t;
    last = rt::Date();
    {
        TableUse documents(kDocuments, "DOBR", kByReportOfCode, "OHP");
        if (documents.ok()) {
            rt::dbf::WorkArea& wa = documents.wa();
            for (wa.seek(rt::Value(key), true); !wa.eof() && field_text(wa, "IDENT") == ident; wa.skip(1)) {
                const double v = field_number(wa, "WARTOSC");
                // The side depends on the sign too, and the absolute value is added: a "KP" of -50
                // counts as 50 on the credit side. Kinds without a side are left out of both the
                // totals and the date.
                const std::optional<bool> side = DO_STRONA(trimmed(field_text(wa, "RODZAJ")), v);
                if (!side) continue;
                const double pln = KURS_KURS(v, field_number(wa, "KURS"), 1);
                (*side ? t.debit : t.credit) += std::fabs(v);
                (*side ? t.debit_pln : t.credit_pln) += std::fabs(pln);
                last = later(last, field_date(wa, "DATA"));
            }
        }
    }
    t = {XROUND(t.debit, 2), XROUND(t.credit, 2), XROUND(t.debit_pln, 2), XROUND(t.credit_pln, 2)};
    if (store) {
        put_number(report, "WINIEN", t.debit);
        put_number(report, "MA", t.credit);
        put_number(report, "WINIENS", t.debit_pln);
        put_number(report, "MAS", t.credit_pln);
    }
    return t;
}

// Replaces a document's old value with the new one in the current report and carries the
// difference to the later reports of the same code. Adding a document means an old value of 0. A
// booked report is refused even with `force`, which lifts just the check for a closed one. On
// failure `message` holds the reason and no figure has been changed.
bool WYRAMODIFY(bool bank, const rt::Value& debit, rt::Date date, double old_value, double new_value, double old_rate,
                double new_rate, std::string& message, bool force) {
    const std::string name = report_name(bank);
    rt::dbf::WorkArea& wa = ws().current();
    if (!trimmed(field_text(wa, "UZ_KSIE")).empty()) {
        message = "Operacja niewykonywalna, ponieważ aktualny;"_cp + name + " jest zaksięgowany !"_cp;
        return false;
    }
    if (!trimmed(field_text(wa, "UZ_ZAMYK")).empty() && !force) {
        message = "Operacja niewykonywalna, ponieważ aktualny;"_cp + name + " jest zamknięty !"_cp;
        return false;
    }
    // The side comes as a loose value: nil stands for a kind without a side, and anything else
    // that is not logical is a wrong parameter.
    if (debit.is_nil()) {
        message = "Nierozpoznany dokument!"_cp;
        return false;
    }
    if (!debit.is_logical()) {
        message = "Błędny typ parametru"_cp;
        return false;
    }
    const bool on_debit = debit.logical();
    // Row and order are kept because the walk and the updates below move both; release() puts them
    // back.
    const std::uint32_t current = wa.recno();
    const int order = wa.order();
    // The report and every later one of its cash code.
    std::vector<std::uint32_t> reports;
    const std::string code = rt::fmt::left(field_text(wa, "IDENT"), 3);
    wa.set_order(kByCodeStart);
    wa.go_to(current);
    // The key ends with the report number, so of several reports starting on one day those with
    // lower numbers stay out.
    for (wa.seek(
             rt::Value(code + rt::fmt::dtos(field_date(wa, "ODDATY")) + rt::fmt::right(field_text(wa, "IDENT"), 3)));
         !wa.eof() && rt::fmt::left(field_text(wa, "IDENT"), 3) == code; wa.skip(1))
        reports.push_back(wa.recno());
    // The update loop skips the first entry as the current report, so that report has to be at the
    // front even if the search did not put it there.
    if (reports.empty() || reports.front() != current) reports.insert(reports.begin(), current);
    std::vector<std::uint32_t> locked;
    auto release = [&] {
        for (std::uint32_t rec : locked) wa.unlock_record(rec);
        wa.set_order(order);
        wa.go_to(current);
    };
    // All reports are locked before the first write, so giving up here needs nothing undone.
    for (std::uint32_t rec : reports) {
        if (!lock_report(wa, rec, name)) {
            release();
            message = "Błąd blokady "_cp + name + "ów!"_cp;
            return false;
        }
        locked.push_back(rec);
    }
    const double sys = system_rate(date);
    // From 100 to 130 the difference is 30; taking a document out, from 100 to 0, gives -100.
    const double d = XROUND(new_value - old_value, 2);
    // Each value is converted at its own rate, so a change of rate alone moves these totals while
    // `d` stays 0.
    const double ds = XROUND(KURS_KURS(new_value, new_rate, sys) - KURS_KURS(old_value, old_rate, sys), 2);
    // MAXMINDOKDATE below and the writes here use the current row, and locking may have left the
    // area on another one.
    wa.go_to(current);
    put_number(wa, on_debit ? "WINIEN" : "MA", field_number(wa, on_debit ? "WINIEN" : "MA") + d);
    put_number(wa, on_debit ? "WINIENS" : "MAS", field_number(wa, on_debit ? "WINIENS" : "MAS") + ds);
    std::uint32_t latest = 0;
    const auto [earliest, last] = MAXMINDOKDATE(latest);
    // The document's own date is compared as well because its row may not carry the report's IDENT
    // yet: DOKADD writes that after this call.
    wa.put("DODATY", rt::Value(latest == 0 ? date : later(date, last)));
    // The start date can be moved back but not forward, and stays as it is when the report has no
    // documents yet.
    if (!earliest.empty() && date < earliest) wa.put("ODDATY", rt::Value(date));
    // The rate is taken after the new figures are in the row.
    store_rate(wa);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        wa.go_to(reports[i]);
        // A debit difference of 30 adds 30 to each later opening balance; a credit difference of
        // 30 takes 30 off.
        put_number(wa, "BILANS", field_number(wa, "BILANS") + (on_debit ? d : -d));
        put_number(wa, "BILANSS", field_number(wa, "BILANSS") + (on_debit ? ds : -ds));
        store_rate(wa);
    }
    wa.commit();
    release();
    // An empty message goes with success, so text from an earlier call does not linger.
    message.clear();
    return true;
}

namespace {

// The change register's row of an added document (the documents table current, on the new row).
void register_addition() {
    rt::Value snapshot;
    if (REJZMIA_START(snapshot, "D")) REJZMIA_ZAP({}, "D");
}

// The documents table selected, a new row of a new id made and filled; false when it could not be.
bool new_document(bool& opened_here, const std::function<void(rt::dbf::WorkArea&)>& fill) {
    // Tells the caller whether to close the table at the end; one that was open before stays open.
    opened_here = ws().area_of("DOBR") == 0;
    if (opened_here && !KELPOPEN(kDocuments, std::nullopt, "OHP")) return false;
    const int area = ws().area_of("DOBR");
    if (area == 0) return false;
    ws().select(area);
    // The row is left uncommitted so that all its fields are filled before the commit. The caller
    // ends with finish_document or, like DOKADD on failure, deletes the row.
    if (!DO_NEW(true)) return false;
    rt::dbf::WorkArea& wa = ws().area(area);
    fill(wa);
    wa.put("UZ_ZMIANA", rt::Value(USER_STR()));
    wa.put("DAT_ZMIANA", rt::Value(rt::Date::today()));
    return true;
}

void finish_document(bool change_register) {
    rt::dbf::WorkArea& wa = rt::dbf::needed_area("DOBR");
    // Work done since the row was made may have selected another area, and the change register
    // reads the current one.
    ws().select(wa.number());
    // The addition is registered while the row is still locked, before the commit.
    if (change_register) register_addition();
    wa.commit();
    wa.unlock_record(wa.recno());
}

}  // namespace

// Adds an invoice document. The kind and its side are tested before anything is opened, so a
// refusal leaves no trace.
bool DOFADD(const InvoiceDocument& d) {
    // kInvoiceKinds has no closing dot, so one is put in to keep the user's kinds on the
    // three-character step. A user kind must also be on the debit or credit list to have a side.
    if (!in_kinds(std::string(kInvoiceKinds) + "." + GETDRDLIST(), d.kind) || !DO_STRONA(d.kind, d.value)) return false;
    const AreaState caller = SS_AREA();
    bool opened = false;
    const bool ok = new_document(opened, [&d](rt::dbf::WorkArea& wa) {
        std::string customer = d.customer, payer = d.second_customer;
        // Without the customer handling an invoice of a known second customer is his, paid by the first.
        const rt::Value* handling = rt::memvars().find("MOBNAKL");
        // A missing or non-logical variable counts as switched off.
        const bool handling_on = handling != nullptr && handling->is_logical() && handling->logical();
        if (!handling_on && in_kinds("FA.KF.FW", d.kind) && !trimmed(d.second_customer).empty() &&
            SEEKINKL(d.second_customer)) {
            // With customer A and a known second customer B, the row gets B in KLIENT and A in
            // PLATNIK.
            customer = d.second_customer;
            payer = d.customer;
        }
        wa.put("IDENT", rt::Value(d.report));
        wa.put("DOKUMENT", rt::Value(d.number));
        wa.put("KLIENT", rt::Value(customer));
        wa.put("PLATNIK", rt::Value(payer));
        wa.put("RODZAJ", rt::Value(d.kind));
        wa.put("DATA", rt::Value(d.date));
        wa.put("TERMIN", rt::Value(d.due));
        put_number(wa, "WARTOSC", d.value);
        wa.put("WALUTA", rt::Value(d.currency));
        put_number(wa, "KURS", d.rate, 8);
        wa.put("ORYGINAL", rt::Value(d.issuer_number));
        wa.put("ORYGDATA", rt::Value(d.issuer_date));
        wa.put("TRESC", rt::Value(d.text));
        wa.put("RODZOP", rt::Value(d.operation));
        wa.put("KONTO_P", rt::Value(d.account));
        wa.put("KONTO_4", rt::Value(d.account4));
        // Text and number must come from the same five characters: each one is a digit in
        // KONWERTID, so an unpadded id would give a different number.
        const std::string advance = d.advance_id.empty() ? empty_document_id() : rt::fmt::padr(d.advance_id, 5, '\0');
        wa.put("DOKIDZAL", rt::Value(advance));
        wa.put("NDOKIDZAL", rt::Value::number(KONWERTID(advance), 0));
        wa.put("UMOWA", rt::Value(d.contract));
        wa.put("NRZAMOW", rt::Value(d.order_number));
        wa.put("R_ODS", rt::Value(d.interest ? "T" : "N"));
        wa.put("NIP", rt::Value(d.nip));
        put_number(wa, "VAT", d.vat);
        put_number(wa, "VAT_MPP", d.split_vat);
    });
    if (ok) finish_document(true);
    // Closing the table and returning to the caller's area happen after a failure too; the area is
    // restored last because the steps before it can change the selection.
    if (opened) KELPCLOSE(kDocuments);
    SR_AREA(caller);
    return ok;
}

// Takes the path of DOFADD, but accepts just the two kinds of kNoteKinds, none of the user's, and
// leaves the change register alone.
bool DONADD(const NoteDocument& d) {
    if (!in_kinds(kNoteKinds, d.kind) || !DO_STRONA(d.kind, d.value)) return false;
    const AreaState caller = SS_AREA();
    bool opened = false;
    const bool ok = new_document(opened, [&d](rt::dbf::WorkArea& wa) {
        wa.put("IDENT", rt::Value(d.report));
        wa.put("DOKUMENT", rt::Value(d.number));
        wa.put("RODZAJ", rt::Value(d.kind));
        wa.put("KLIENT", rt::Value(d.customer));
        wa.put("DATA", rt::Value(d.date));
        wa.put("TERMIN", rt::Value(d.due));
        wa.put("TRESC", rt::Value(d.text));
        wa.put("NAZWA", rt::Value(d.name));
        put_number(wa, "WARTOSC", d.value);
        wa.put("WALUTA", rt::Value(d.currency));
        put_number(wa, "KURS", d.rate, 8);
        wa.put("ORYGINAL", rt::Value(d.issuer_number));
        wa.put("ORYGDATA", rt::Value(d.issuer_date));
    });
    if (ok) finish_document(false);
    if (opened) KELPCLOSE(kDocuments);
    SR_AREA(caller);
    return ok;
}

// Adds a cash document and enters it in a report. The row is made first, without IDENT and
// position; the report is then updated, and those two fields are filled once it has accepted the
// amount.
bool DOKADD(const CashDocument& d) {
    const std::optional<bool> debit = DO_STRONA(d.kind, d.value);
    if (!cash_kind(d.kind) || !debit) return false;
    const AreaState caller = SS_AREA();
    bool opened = false;
    const bool ok = new_document(opened, [&d](rt::dbf::WorkArea& wa) {
        wa.put("DOKUMENT", rt::Value(d.number));
        wa.put("KLIENT", rt::Value(d.customer));
        wa.put("RODZAJ", rt::Value(d.kind));
        wa.put("DATA", rt::Value(d.date));
        wa.put("TRESC", rt::Value(d.text));
        wa.put("NAZWA", rt::Value(d.name));
        put_number(wa, "WARTOSC", d.value);
        wa.put("WALUTA", rt::Value(d.currency));
        put_number(wa, "KURS", d.rate, 8);
        wa.put("RODZOP", rt::Value(d.operation));
        wa.put("KONTO_P", rt::Value(d.account));
        wa.put("KONTO_4", rt::Value(d.account4));
        wa.put("DATA_WPL", rt::Value(d.payment_date));
        put_number(wa, "VAT", d.vat);
    });
    if (!ok) {
        if (opened) KELPCLOSE(kDocuments);
        SR_AREA(caller);
        return false;
    }
    rt::dbf::WorkArea& doc = rt::dbf::needed_area("DOBR");
    // The report functions select other areas, so the new row is remembered in order to come back
    // to it.
    const std::uint32_t row = doc.recno();
    std::string report;
    std::string message;
    bool entered = false;
    if (!trimmed(d.report).empty()) {
        TableUse reports(kReports, "RKASOWY", 1, "OHP");
        if (reports.ok()) {
            rt::dbf::WorkArea& wa = reports.wa();
            // WYRAMODIFY works on the selected area, which has to be the reports table standing on
            // this report.
            reports.select();
            if (wa.seek(rt::Value(year_of(d.date) + d.report))) {
                // The side already accounts for the sign, hence the absolute value: a "KP" of -50
                // enters 50 on the credit side. A report that is not found leaves `entered` false
                // and the message empty.
                entered = WYRAMODIFY(d.bank, rt::Value(*debit), d.date, 0, std::fabs(d.value), d.rate, d.rate, message);
                report = field_text(wa, "IDENT");
            }
        }
    } else {
        // Without a given report, the one for the cash code and the date is looked up, or started
        // if there is none.
        entered = RK1FIND(d.cash_code, d.date, report, *debit, std::fabs(d.value));
    }
    ws().select(doc.number());
    doc.go_to(row);
    if (!entered) {
        show_alert(message.empty() ? "Błąd podczas wyszukiwania raportu kasowego"_cp : message);
        CZYSCREK();
        // Takes the new row out again, so no document is left without a report.
        doc.delete_record();
        doc.commit();
        doc.unlock_record(row);
        if (opened) KELPCLOSE(kDocuments);
        SR_AREA(caller);
        return false;
    }
    int position = d.position;
    if (position <= 0) {
        // After the report's last document.
        position = 1;
        const int order = doc.order();
        doc.set_order(kByReportPosition);
        // The last document of the report is wanted: position 12 gives 13, and an empty report
        // keeps 1. The new row cannot be found here because its IDENT is not written yet.
        if (doc.seek(rt::Value(year_of(d.date) + report), false, true))
            position = static_cast<int>(field_number(doc, "RAPORTLP")) + 1;
        // Order and row are put back, otherwise the fields below would land in the document just
        // found.
        doc.set_order(order);
        doc.go_to(row);
    }
    doc.put("IDENT", rt::Value(report));
    doc.put("RAPORTLP", rt::Value::integer(position));
    finish_document(true);
    if (opened) KELPCLOSE(kDocuments);
    SR_AREA(caller);
    return true;
}

// Changes the value of the interest note tied to a payment and dates it today. A note that has
// been settled, even in part, is refused.
bool DONMODI(std::uint32_t payment, double value) {
    TableUse payments(kPayments, "DZAP", 1, "OHP");
    if (!payments.ok()) return false;
    payments.wa().go_to(payment);
    const std::string note = field_text(payments.wa(), "DOKIDNOTY");
    TableUse documents(kDocuments, "DOBR", kById, "OHP");
    if (!documents.ok()) return false;
    rt::dbf::WorkArea& wa = documents.wa();
    documents.select();
    // The order of the tests matters: the lock applies to the row the search has just found. An
    // empty id means the payment has no note.
    if (note == empty_document_id() || !wa.seek(rt::Value(note)) || !LOCKREC(false, true, true)) {
        show_alert("Brak noty odsetkowej.");
        return false;
    }
    const std::uint32_t row = wa.recno();
    if (!EQ(field_number(wa, "ROZLICZONE"), 0)) {
        wa.unlock_record(row);
        show_alert("Dokument rozliczony, zmiana noty niemożliwa."_cp);
        return false;
    }
    put_number(wa, "WARTOSC", value);
    wa.put("DATA", rt::Value(rt::Date::today()));
    wa.commit();
    wa.unlock_record(row);
    return true;
}

// Books amounts on the current payment row and on its documents. The amounts are added to what is
// stored, so negative ones take a payment back. Both tables must be open, with DZAP standing on
// the payment.
bool DZ_ZAPL(std::uint32_t document1, std::uint32_t document2, double amount1, double amount2, double rate_difference,
             const PaymentBooking& b) {
    const int payments_area = ws().area_of("DZAP");
    const int documents_area = ws().area_of("DOBR");
    if (payments_area == 0 || documents_area == 0) return false;
    rt::dbf::WorkArea& p = ws().area(payments_area);
    rt::dbf::WorkArea& d = ws().area(documents_area);
    const AreaState caller = SS_AREA();
    // The payment row stays locked when the caller holds it already.
    const std::uint32_t payment = p.recno();
    // Remembered because a lock that the caller already held must survive this call.
    const bool lock_here = !p.is_locked(payment);
    ws().select(payments_area);
    if (lock_here && !LOCKREC(false, false, true)) {
        SR_AREA(caller);
        return false;
    }
    put_number(p, "WARTOSC", field_number(p, "WARTOSC") + amount1);
    put_number(p, "WARTOSCDO", field_number(p, "WARTOSCDO") + amount2);
    put_number(p, "ROZNICAKUR", field_number(p, "ROZNICAKUR") + rate_difference);
    p.put("UZ_ZMIANA", rt::Value(USER_STR()));
    p.put("DAT_ZMIANA", rt::Value(rt::Date::today()));
    p.commit();
    if (lock_here) p.unlock_record(payment);

    ws().select(documents_area);
    d.go_to(document1);
    if (!LOCKREC(false, false, true)) {
        SR_AREA(caller);
        return false;
    }
    // For document 1 the sum is kept because the steps below depend on whether it has come back to
    // 0, as with 100 settled and an amount of -100.
    const double settled = XROUND(field_number(d, "ROZLICZONE") + amount1, 2);
    put_number(d, "ROZLICZONE", settled);
    std::string text = b.text;
    if (EQ(settled, 0)) {
        // "ZA" serves as a signal from here on: the wanted text becomes empty and the question
        // asks about clearing the field.
        text = "ZA";
        d.put("D_CARGO", rt::Value(""));
    }
    // Comes after the clearing above, so a value given by the caller wins.
    if (b.cargo) d.put("D_CARGO", rt::Value(*b.cargo));
    if (cash_kind(trimmed(field_text(d, "RODZAJ"))) && !text.empty()) {
        const std::string now = trimmed(field_text(d, "TRESC"));
        const std::string wanted = text == "ZA" ? std::string() : text;
        // Mode 2 replaces the text, mode 1 fills it just when it is empty, and mode 3 asks if it
        // would change. Without a console mode 3 leaves it alone, as does any other mode.
        bool change = b.text_mode == 2 || (b.text_mode == 1 && now.empty());
        if (b.text_mode == 3 && now != trimmed(wanted) && rt::has_console()) {
            const std::string question = text == "ZA" ? "Wyczyścić pole treść"_cp : "Zmienić pole treść na:;"_cp + text;
            change = alert(rt::console(), question, {"Tak", "Nie"}, 1) == 1;
        }
        if (change) d.put("TRESC", rt::Value(wanted));
    }
    // An optional left unset keeps what the document has.
    if (b.operation) d.put("RODZOP", rt::Value(*b.operation));
    if (b.account) d.put("KONTO_P", rt::Value(*b.account));
    if (b.account4) d.put("KONTO_4", rt::Value(*b.account4));
    d.commit();
    d.unlock_record(document1);
    // A record number of 0 means there is no second document.
    if (document2 != 0) {
        d.go_to(document2);
        if (LOCKREC(false, false, true)) {
            put_number(d, "ROZLICZONE", field_number(d, "ROZLICZONE") + amount2);
            d.commit();
            d.unlock_record(document2);
        }
    }
    SR_AREA(caller);
    return true;
}

namespace {

// Gives null when DOBR is not open; each caller has its own answer for that, such as true, 0 or an
// empty string.
rt::dbf::WorkArea* documents_area() {
    const int area = ws().area_of("DOBR");
    return area == 0 ? nullptr : &ws().area(area);
}

}  // namespace

// Tells whether the current document's report is neither booked nor closed. Documents that are not
// cash kinds, and those whose report is not found, give true.
bool OK_DO_RAP() {
    rt::dbf::WorkArea* d = documents_area();
    if (d == nullptr || !cash_kind(trimmed(field_text(*d, "RODZAJ")))) return true;
    TableUse reports(kReports, "RKASOWY", 1, "OHP");
    if (!reports.ok() || !reports.wa().seek(rt::Value(year_of(field_date(*d, "DATA")) + field_text(*d, "IDENT"))))
        return true;
    return trimmed(field_text(reports.wa(), "UZ_KSIE")).empty() &&
           trimmed(field_text(reports.wa(), "UZ_ZAMYK")).empty();
}

// Looks at the document with the given id, or at the current one without an id. The result is 4
// for a cash kind with UZ_EMISJA and UZ_ZAMYK both empty, else 0.
int ALLOWKOBR(std::optional<std::string> id) {
    rt::dbf::WorkArea* d = documents_area();
    if (d == nullptr) return 0;
    const std::uint32_t here = d->recno();
    const int order = d->order();
    if (id) {
        d->set_order(kById);
        if (!d->seek(rt::Value(rt::fmt::padr(*id, 5, '\0')))) {
            d->set_order(order);
            d->go_to(here);
            return 0;
        }
    }
    int bits = 0;
    if (cash_kind(trimmed(field_text(*d, "RODZAJ"))) && trimmed(field_text(*d, "UZ_EMISJA")).empty() &&
        trimmed(field_text(*d, "UZ_ZAMYK")).empty())
        bits |= 4;
    // Order and row go back on this path as well, so the caller's place in the table is kept
    // whatever the answer.
    d->set_order(order);
    d->go_to(here);
    return bits;
}

std::string IDDOKUM(bool long_form) {
    rt::dbf::WorkArea* d = documents_area();
    if (d == nullptr) return {};
    const std::string ident = field_text(*d, "IDENT");
    if (cash_kind(trimmed(field_text(*d, "RODZAJ")))) {
        // IDENT "KA1007" at position 12 reads "KA1/007/000012", then padded to the fixed width of
        // the chosen form.
        const std::string label =
            rt::fmt::left(ident, 3) + "/" + rt::fmt::substr(ident, 4, 3) + "/" +
            rt::fmt::padl(std::to_string(static_cast<long long>(field_number(*d, "RAPORTLP"))), 6, '0');
        return rt::fmt::padr(label, long_form ? 47 : 21);
    }
    return rt::fmt::left(ident, 6) + " " + field_text(*d, long_form ? "ORYGINAL" : "DOKUMENT");
}

// Builds a key from the letter, the year, IDENT and the position in six characters, so "KA1007" of
// 2023 starts "K2023KA1007". It gives nullopt unless the current document is a cash kind.
std::optional<std::string> UST_FILTR() {
    rt::dbf::WorkArea* d = documents_area();
    if (d == nullptr || !cash_kind(trimmed(field_text(*d, "RODZAJ")))) return std::nullopt;
    const std::string ident = field_text(*d, "IDENT");
    std::string kind = "K";
    {
        TableUse desks(kCashDesks, "KA", 1, "OHP");
        // The letter turns to "B" when the table has the code under "B"; if the table cannot be
        // opened, "K" stays.
        if (desks.ok() && desks.wa().seek(rt::Value("B" + rt::fmt::left(ident, 3)))) kind = "B";
    }
    return kind + year_of(field_date(*d, "DATA")) + ident + rt::fmt::str(field_number(*d, "RAPORTLP"), 6);
}

bool KAS_STPOZ() {
    if (!UST_FILTR()) return false;
    say_unavailable();
    return false;
}

std::vector<std::pair<std::string, std::string>> USERTAB() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const LoggedUser& u : H_LOAD()) out.emplace_back(u.number, u.ident);
    return out;
}

std::string USERID(std::string_view number) {
    const std::string ident = WEZ_UZYT(number);
    // As many "?" as a login id has characters.
    return ident.empty() ? std::string(8, '?') : ident;
}

int RKB_USER_LEVEL() { return H_MODLEVEL(3); }

bool DELIDOBR(std::string_view id) {
    TableUse ids(kIds, "IDOBR", 1, "OHP");
    if (!ids.ok()) return false;
    ids.select();
    rt::dbf::WorkArea& wa = ids.wa();
    // The id is padded as it is stored. REMOVEREC is told no table, so it relies on the select
    // above and on the row just found.
    if (!wa.seek(rt::Value(rt::fmt::padr(id, 5, '\0'))) || !REMOVEREC(false, true)) return false;
    wa.commit();
    wa.unlock_record(wa.recno());
    return true;
}

namespace {

// Deleted rows and placeholders with the empty id are left out. Sorting makes two tables
// comparable whatever their row order, and duplicates are kept, so an id held twice in one table
// and once in the other shows up as a difference.
std::vector<std::string> ids_in(rt::dbf::WorkArea& wa) {
    std::vector<std::string> out;
    for (wa.go_top(); !wa.eof(); wa.skip(1))
        if (!wa.deleted()) {
            const std::string id = field_text(wa, "DOKID");
            if (id != empty_document_id()) out.push_back(id);
        }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// False can mean differing ids as well as a table that could not be opened.
bool OBSPRCHECKID() {
    TableUse documents(kDocuments, "DOBR", 1, "OHP");
    TableUse ids(kIds, "IDOBR", 1, "OHP");
    if (!documents.ok() || !ids.ok()) return false;
    return ids_in(documents.wa()) == ids_in(ids.wa());
}

// Refills the id table from the documents. Returns 0 when done, 1 when the file tested below
// exists and nothing was touched, -1 when a table could not be opened, and 2 when the check
// afterwards found a difference.
int REBUILDID(bool check) {
    if (rt::fs::file_exists("\\TQ\\INSTAL\\ARCDEF.DBF")) return 1;
    std::vector<std::string> wanted;
    {
        TableUse documents(kDocuments, "DOBR", 1, "OHP");
        if (!documents.ok()) return -1;
        // The ids are read before the id table is emptied, so a failure to open the documents
        // leaves the old ids in place.
        wanted = ids_in(documents.wa());
    }
    {
        // Opened in mode "X" because emptying a table with zap needs exclusive use. The block ends
        // before the check, which opens the same table again in shared mode.
        TableUse ids(kIds, "IDOBR", 1, "X");
        if (!ids.ok()) return -1;
        rt::dbf::WorkArea& wa = ids.wa();
        wa.zap();
        for (const std::string& id : wanted) {
            wa.append_blank();
            wa.put("DOKID", rt::Value(id));
        }
        wa.commit();
    }
    if (check && !OBSPRCHECKID()) return 2;
    return 0;
}

// Converts the value of the current DZAP row from its KURSOD to its KURSDO and returns it without
// storing it; 0 when DZAP is not open.
double PRZELICZ() {
    if (rt::has_console()) {
        rt::Console& c = rt::console();
        c.write_at(c.screen_rows() - 1, 0, "przelicza");
    }
    const int area = ws().area_of("DZAP");
    if (area == 0) return 0;
    rt::dbf::WorkArea& p = ws().area(area);
    return KURS_KURS(field_number(p, "WARTOSC"), field_number(p, "KURSOD"), field_number(p, "KURSDO"));
}

bool UPGR440() {
    TableUse payments(kPayments, "DZAP", 1, "X");
    if (!payments.ok()) return false;
    rt::dbf::WorkArea& wa = payments.wa();
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        // Just rows with neither a second value nor a rate difference are filled, so rows already
        // converted keep their figures on a second run. PRZELICZ finds the table by its alias and
        // reads the row this loop stands on.
        if (EQ(field_number(wa, "WARTOSCDO"), 0) && EQ(field_number(wa, "ROZNICAKUR"), 0))
            put_number(wa, "WARTOSCDO", PRZELICZ());
    }
    wa.commit();
    return true;
}

}  // namespace hr
