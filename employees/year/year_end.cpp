/*
 * Computes and writes what a year end leaves in the leave table: the closing balances (BZ) and the
 * additional leave carried into the next year; it also verifies the seniority and leave of the
 * current PRACOW record. Balances run forward: a year starts from the balance before it, gains its
 * entitlement and other rows, loses the leave used and is written on 31 December. Years before
 * 2004 are counted in days, later ones in whole hundredths of hours. Old automatic BZ rows have to
 * be deleted before DOPISZBZ runs, as WERYURLOP does.
 */
#include "employees/year/year_end.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "catalog/journal.hpp"
#include "catalog/locks.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "employees/history.hpp"
#include "employees/leave/history_rows.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/leave/leave_rules.hpp"
#include "employees/seniority_start.hpp"
#include "employees/utilities.hpp"
#include "employees/year/year_employee.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::dbf::ws;
rt::Date jan1(int y) { return rt::Date::from_ymd(y, 1, 1); }
rt::Date dec31(int y) { return rt::Date::from_ymd(y, 12, 31); }
int year_of(rt::Date d) { return rt::fmt::year(d); }
std::string key6(std::string_view s) { return rt::fmt::padr(s, 6); }
std::string code3(std::string_view s) { return rt::fmt::padr(s, 3); }
// The date is inverted, so an ascending index gives an employee's newest row first.
std::string descend_key(rt::Date d) { return rt::fmt::str(rt::fmt::descend(d), rt::settings()); }
using rt::fmt::trimmed;
// Hours are summed and compared as whole hundredths, which keeps tests for zero and equality
// exact: 7.58 becomes 758.
std::int64_t cents(double v) { return std::llround(v * 100); }

// The first years are kept in days, from 2004 in hours.
constexpr int kHoursFrom = 2004;
// From 2009 a cash equivalent lowers the balance.
constexpr int kCashLowersFrom = 2009;

struct UrlopRow {
    std::uint32_t recno = 0;
    rt::Date date;
    std::string code;  // trimmed
    int days = 0;
    double hours = 0;
    bool by_hand = false;
    bool in_hours = false;  // SPROZL "G"
    std::string description;
};

UrlopRow read_urlop(rt::dbf::WorkArea& wa) {
    auto text = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? std::string() : wa.get_text(i);
    };
    auto number = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? 0.0 : wa.get_number(i);
    };
    UrlopRow r;
    r.recno = wa.recno();
    int d = wa.field_index("DURLOD");
    r.date = d < 0 ? rt::Date() : wa.get_date(d);
    r.code = trimmed(text("KODU"));
    r.days = static_cast<int>(std::lround(number("DNIU")));
    r.hours = number("RBGU");
    r.by_hand = text("RECZNIE") == "T";
    r.in_hours = text("SPROZL") == "G";
    r.description = text("OPISU");
    return r;
}

// The employee's leave rows dated from `from` to `to`, newest first.
std::vector<UrlopRow> leave_rows(std::string_view employee, rt::Date from, rt::Date to) {
    std::vector<UrlopRow> out;
    TableUse use(kUrlopId, "URLOP", 1);
    if (!use.ok()) return out;
    auto& wa = use.wa();
    const int f_emp = wa.field_index("NREWID");
    const std::string emp = key6(employee);
    // The key is the number followed by the inverted date, so the search starts at `to` and walks
    // back in time; the first row older than `from` ends it. The rows are returned as copies, and
    // an unusable table gives an empty list.
    for (wa.seek(rt::Value(emp + descend_key(to)), true); !wa.eof() && wa.get_text(f_emp) == emp; wa.skip()) {
        if (wa.deleted()) continue;
        UrlopRow r = read_urlop(wa);
        if (r.date < from) break;
        if (r.date <= to) out.push_back(std::move(r));
    }
    return out;
}

// The leave used in the year by the UW and UZ absences starting on or after the hire date: days before 2004,
// hundredths of hours from then on. A crossing absence counts with its part inside the year.
std::int64_t used_leave(const YearEmployee& e, int year) {
    TableUse use(kAbsencId, "ABSENC", 1);
    if (!use.ok()) return 0;
    auto& wa = use.wa();
    const int f_emp = wa.field_index("NREWID"), f_from = wa.field_index("DATA1"), f_to = wa.field_index("DATA2"),
              f_kind = wa.field_index("TYP_ABSEN"), f_days = wa.field_index("DNI"), f_hours = wa.field_index("ARBG");
    if (f_emp < 0 || f_from < 0 || f_to < 0 || f_kind < 0 || f_days < 0 || f_hours < 0) return 0;
    struct Used {
        rt::Date from, to;
        int days;
        double hours;
    };
    // Collected before anything is counted, so the walk through ABSENC is over when DAYPR and
    // RBGPR are called.
    std::vector<Used> used;
    const std::string emp = key6(e.number);
    for (wa.seek(rt::Value(emp), true); !wa.eof() && wa.get_text(f_emp) == emp; wa.skip()) {
        const std::string kind = wa.get_text(f_kind);
        const rt::Date from = wa.get_date(f_from), to = wa.get_date(f_to);
        if ((kind != "UW" && kind != "UZ") || from.empty() || from < e.hire) continue;
        if (year_of(from) != year && year_of(to) != year) continue;
        used.push_back({from, to, static_cast<int>(wa.get_number(f_days)), wa.get_number(f_hours)});
    }
    std::int64_t sum = 0;
    for (const Used& u : used) {
        const bool crossing = u.from < jan1(year) || u.to > dec31(year);
        // An absence from 29 December 2023 to 5 January 2024 counts for 2024 from 1 to 5 January.
        // Its stored days and hours cover the whole absence, so the part is counted anew from the
        // calendar.
        const rt::Date a = std::max(u.from, jan1(year)), b = std::min(u.to, dec31(year));
        // An absence inside the year counts with its stored days or hours; stored hours of 0 are
        // replaced by a count from the calendar.
        if (year < kHoursFrom)
            sum += crossing ? DAYPR(e.group, e.number, a, b) : u.days;
        else if (crossing)
            sum += cents(RBGPR(e.group, e.number, a, b));
        else
            sum += cents(u.hours) != 0 ? cents(u.hours) : cents(RBGPR(e.group, e.number, u.from, u.to));
    }
    return sum;
}

std::string position_on(std::string_view employee, rt::Date d) {
    // A successful POPSSZUK leaves POPS on the row that is read below; without one the position is
    // empty.
    if (!POPSSZUK(employee, d)) return {};
    auto& wa = rt::dbf::needed_area("POPS");
    int f = wa.field_index("STANO");
    return f < 0 ? std::string() : wa.get_text(f);
}

// An automatic row of the code on the date still in the table.
bool automatic_row_on(std::string_view employee, std::string_view code, rt::Date date) {
    for (const UrlopRow& r : leave_rows(employee, date, date))
        if (r.code == code && !r.by_hand) return true;
    return false;
}

// A row of the employee on the date with the code, days and hours of `row`.
bool same_row_present(std::string_view employee, rt::Date date, const LeaveCopy& row) {
    for (const UrlopRow& r : leave_rows(employee, date, date))
        if (r.code == trimmed(row.code) && r.days == row.days && cents(r.hours) == cents(row.hours)) return true;
    return false;
}

}  // namespace

bool DOPISZBZ(std::string_view employee, rt::Date hire, rt::Date dismissal, int first, int last, double norm) {
    RT_PROC("DOPISZBZ");
    std::optional<YearEmployee> found = find_year_employee(employee);
    if (!found) return false;
    YearEmployee e = *found;
    // The caller's dates replace those of the record, and used_leave then drops absences that
    // began before this hire date.
    e.hire = hire;
    e.dismissal = dismissal;
    const int from = std::max(first, year_of(hire));
    // `last` itself gets no row: first 2022 and last 2025 without a dismissal give 2022, 2023 and
    // 2024. A dismissal in 2024 moves the end to 2023, so the year of dismissal is not closed.
    const int to = (dismissal.empty() ? last : std::min(last, year_of(dismissal))) - 1;
    // Having no year to close is a success, not a failure.
    if (hire.empty() || from > to) return true;

    // Keeps POPS in use for the whole loop, where position_on reads it by alias.
    TableUse pops(kPopsId, "POPS");
    const FteList fte = POPSETATY(e.number, hire);
    const std::int64_t n_cents = cents(norm);
    // The balance: days while the years are kept in days, then hundredths of hours.
    std::int64_t balance = from - 1 < kHoursFrom ? std::llround(OSTATNIBZ(e.number, hire, from - 1, 1.0))
                                                 : cents(OSTATNIBZ(e.number, hire, from - 1, norm));
    // The unit follows the year before `from`: starting at 2004 the opening balance is that of
    // 2003, still in days.
    bool in_days = from - 1 < kHoursFrom;
    bool all_written = true;
    for (int x = from; x <= to; ++x) {
        const bool hours = x >= kHoursFrom;
        if (hours && in_days) {
            // Happens once, on entering the first year kept in hours: 5 days at a norm of 8 hours
            // become 5 * 800 = 4000, that is 40.00 hours.
            balance *= n_cents;
            in_days = false;
        }
        const int absent = ILEMABS(e.number, x);
        LeaveInputs in;
        in.school_years = e.school_years;
        in.seniority_start = e.seniority_start;
        in.reference = dec31(x);
        in.dismissal = dismissal;
        in.hire = hire;
        in.position = position_on(e.number, dec31(x));
        in.birth = e.birth;
        in.used_before = e.used_before;
        in.fte = fte;
        in.contract_end = e.contract_end;
        in.group = e.group;
        in.absence_months = absent;
        const std::int64_t entitled = std::lround(LICZURLNAL(in));

        bool entitlement_met = false;
        for (const UrlopRow& r : leave_rows(e.number, std::max(jan1(x), hire), dec31(x))) {
            if (r.code == "UN") {
                // Rows come newest first, so the newest UN row counts and older ones in the same
                // year are passed over.
                if (entitlement_met) continue;
                entitlement_met = true;
                // The larger of the computed and the recorded entitlement is taken: 26 days at 8
                // hours are 20800, which wins over a row of 200.00 hours, 20000. A year without a
                // UN row gains no entitlement.
                balance +=
                    hours ? std::max(entitled * n_cents, cents(r.hours)) : std::max<std::int64_t>(entitled, r.days);
            } else if (r.code == "EU" && x >= kCashLowersFrom) {
                balance -= cents(r.hours);
            } else if (r.code != "BZ") {
                balance += hours ? cents(r.hours) : r.days;
            }
        }
        balance -= used_leave(e, x);
        // A negative balance is cut to 0 only in a year kept in hours with absence months;
        // otherwise the debt passes into the next year.
        if (hours && balance < 0 && absent > 0) balance = 0;

        const rt::Date end = dec31(x);
        // No second automatic balance is put beside an old one. The year is skipped and the result
        // becomes false, but the computed balance still runs on into the following years.
        if (automatic_row_on(e.number, "BZ", end)) {
            all_written = false;  // left by a deletion another station refused
            continue;
        }
        if (hours) {
            const double h = static_cast<double>(balance) / 100.0;
            // Only full days are given: 4100 hundredths at a norm of 800 make 5 days, while the
            // hours keep the whole 41.00. A norm of 0 gives 0 days instead of a division by zero.
            const int days = n_cents == 0 ? 0 : static_cast<int>(balance / n_cents);
            DOPISZURLOP(e.number, end, days, h, "BZ");
        } else {
            DOPISZURLOP(e.number, end, static_cast<double>(balance), 0, "BZ");
        }
    }
    return all_written;
}

bool DOPISZURLDOD(std::string_view employee, rt::Date date, const LeaveCopy& row) {
    RT_PROC("DOPISZURLDOD");
    // An identical row is not added twice, so a repeated closing does not double the leave. False
    // thus means either already present or not added; carry_additional tells the two apart.
    if (same_row_present(employee, date, row)) return false;
    TableUse use(kUrlopId, "URLOP", 1);
    if (!use.ok()) return false;
    auto& wa = use.wa();
    // ADDRECALL is given no area, so URLOP has to be the selected one when it is called.
    use.select();
    if (!ADDRECALL(false, true)) return false;
    auto put_text = [&](const char* f, std::string_view v) {
        int i = wa.field_index(f);
        if (i >= 0) wa.put_text(i, v);
    };
    put_text("NREWID", key6(employee));
    wa.put_date(wa.field_index("DURLOD"), date);
    put_text("KODU", code3(row.code));
    wa.put_number(wa.field_index("DNIU"), row.days);
    wa.put_number(wa.field_index("RBGU"), row.hours);
    put_text("OPISU", row.description);
    // A blank marks the row as automatic, since read_urlop takes only "T" as entered by hand.
    put_text("RECZNIE", " ");
    // Written out before the lock is released, so that another station does not get the record
    // half filled.
    wa.commit();
    wa.unlock_record(wa.recno());
    return true;
}

bool carry_additional(int year, std::string_view employee, int& mode, const CarryQuestion& ask) {
    std::optional<YearEmployee> e = find_year_employee(employee);
    // A refusal for everyone or a stopped run is respected without a question; nothing had to be
    // written, so the answer is true.
    if (!e || mode == kCarryStopped || mode == kCarryNoAll) return true;
    std::vector<UrlopRow> rows;
    int days = 0;
    for (const UrlopRow& r : leave_rows(employee, std::max(jan1(year - 1), e->hire), dec31(year - 1))) {
        // What remains after the entitlement, balances, cash equivalents and rows settled in hours
        // is the additional leave, counted in days.
        if (r.code == "UN" || r.code == "BZ" || r.code == "EU" || r.in_hours) continue;
        days += r.days;
        rows.push_back(r);
    }
    if (days <= 0) return true;
    // Only a plain yes or no is asked about again, with the previous answer preselected; "yes for
    // all" goes straight to the copying.
    if (mode == kCarryYes || mode == kCarryNo) {
        const std::string text = "Pracowni"_cp + (e->female ? "cy " : "kowi ") + trimmed(e->number) + " " +
                                 trimmed(e->surname) + " " + trimmed(e->first_name) +
                                 ";przysługiwał urlop dodatkowy w wysokości "_cp + std::to_string(days) + " dni.;" +
                                 "Czy przenieść wartość tego urlopu na następny rok?"_cp;
        mode = ask(text, mode);
    }
    if (mode != kCarryYes && mode != kCarryYesAll) return true;
    bool all = true;
    // Oldest first, as they were entered.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const LeaveCopy copy{it->code, it->days, it->hours, it->description};
        // DOPISZURLDOD also gives false for a row that is already there, so the row is looked for
        // again: only one still missing counts as a failure.
        if (!DOPISZURLDOD(employee, jan1(year), copy) && !same_row_present(employee, jan1(year), copy)) all = false;
    }
    return all;
}

CarryQuestion carry_question(rt::Console& c) {
    return [&c](const std::string& text, int deflt) {
        // The number of the chosen button becomes the mode as it is, so the order of the buttons
        // has to match the kCarry values.
        return alert(c, text, {"[Tak]", "[Tak dla wszystkich]", "[Nie]", "[Nie dla wszystkich]"}, deflt);
    };
}

bool PRZENURLDOD(int year, std::string_view employee, int& mode) {
    RT_PROC("PRZENURLDOD");
    // Without a console nobody can answer, and the 0 given instead is not a yes, so nothing is
    // carried. A "yes for all" passed in still carries, because it needs no question.
    if (!rt::has_console()) return carry_additional(year, employee, mode, [](const std::string&, int) { return 0; });
    return carry_additional(year, employee, mode, carry_question(rt::console()));
}

bool WERYSTAZ() {
    RT_PROC("WERYSTAZ");
    const int area = ws().area_of("PRACOW");
    if (area == 0 || ws().area(area).eof()) return false;
    auto& wa = ws().area(area);
    const std::string number = wa.get_text(wa.field_index("NREWID"));
    TableUse popz(kPopzId, "POPZ"), absences(kAbsencId, "ABSENC");
    const SeniorityStart s = LICZSTAZ(number, wa.get_date(wa.field_index("D_DEZA")));
    const std::uint32_t rec = wa.recno();
    // A lock the caller already holds is used as it is and left in place at the end; only a lock
    // taken here is released.
    const bool held = wa.is_locked(rec);
    const int before = ws().current_number();
    // LOCKREC works on the selected area, so PRACOW is selected just for the call and the earlier
    // selection comes back even when the lock is refused.
    ws().select(area);
    const bool locked = held || LOCKREC(false, false, true);
    ws().select(before);
    if (!locked) {
        show_alert("Nie udało się zaktualizować stażu pracownika"_cp);
        return false;
    }
    wa.put_date(wa.field_index("D_ST"), s.total);
    wa.put_date(wa.field_index("D_ST_Z"), s.in_firm);
    wa.commit();
    if (!held) wa.unlock_record(rec);
    return true;
}

bool WERYURLOP(bool entitlement, bool balance, int first, int last) {
    RT_PROC("WERYURLOP");
    const int area = ws().area_of("PRACOW");
    // The caller must have PRACOW open and on the employee; otherwise nothing is done and the
    // result is false.
    if (area == 0 || ws().area(area).eof()) return false;
    auto& wa = ws().area(area);
    const std::string number = wa.get_text(wa.field_index("NREWID"));
    const rt::Date hire = wa.get_date(wa.field_index("D_DEZA")), dismissal = wa.get_date(wa.field_index("D_ZW"));
    const double norm = group_daily_norm(wa.get_text(wa.field_index("KALEN")));
    OperationJournal journal("Weryfikacja urlopów"_cp, employee_label(wa), "PRACOW");
    // The counters are recounted for `last` alone, while the steps below cover the range from
    // `first`. A failure here does not stop them.
    bool ok = recount_leave_counters(number, last);
    if (entitlement) {
        ok = recount_due_leave(number, first, last, norm) && ok;
    }
    if (balance) {
        // Old balances must be gone before DOPISZBZ, which skips a year end that still has an
        // automatic one. If the deletion is refused, no new balances are computed.
        if (USUNURLOP(number, "BZ ", first, last))
            ok = DOPISZBZ(number, hire, dismissal, first, last, norm) && ok;
        else
            ok = false;
    }
    // Finished whatever `ok` says; the caller learns of a failure from the result alone.
    journal.finish();
    return ok;
}

}  // namespace hr
