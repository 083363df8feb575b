/*
 * Decides whether an annual-leave entry fits the employee's balance for the year. A change is
 * charged only for what it adds to an old annual-leave row. Years before 2004 are weighed in days
 * and leave the hours as entered; later years are weighed in hours, which may come back reduced.
 * The answer is an accepted flag with the hours to store, and questions and refusals go through
 * the AbsenceUi passed in.
 */
#include "employees/absences/leave_settlement.hpp"

#include "employees/absences/absence_limits.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "worktime/time_units.hpp"

namespace hr {

using rt::operator""_cp;

// Blanks are trimmed first, so a kind padded as "UW " still matches.
bool is_annual_leave(std::string_view kind) {
    const std::string k = rt::fmt::trim_blanks(kind);
    return k == "UW" || k == "UZ";
}

SettlementResult ROZLICZURLOP(char mode, const AbsenceEmployee& e, int year, int days, double hours,
                              const std::optional<AbsenceRow>& old, AbsenceUi& ui) {
    // Accepted with the entered hours is the starting state, so the early returns below let the
    // entry through unchanged.
    SettlementResult r{true, hours};
    if (mode == 'K') return r;
    const bool old_leave = mode == 'A' && old && is_annual_leave(old->kind);
    const std::vector<std::string> buttons = {"Rezygnacja", "Akceptacja urlopu"};
    const LeaveSummary s = leave_summary(e.leave, year);
    if (year < 2004) {
        const int entered = days - (old_leave ? old->days : 0);
        if (entered <= 0) return r;
        const double extra = OSTATNIBZ(e.leave.number, e.leave.hire, year - 1) -
                             SUMAEU(e.leave.number, e.leave.hire, year) +
                             NALUDRBG(e.leave.number, year, e.leave.dismissed) - e.leave.used_days;
        const double due = s.entitlement_days + extra;
        const double difference = due - entered;
        if (hundredths(difference) < 0) {
            const std::string q = "Urlop przysługujący: "_cp + rt::fmt::str(due, 3, 0) +
                                  ";Urlop wprowadzony:   " + rt::fmt::str(entered, 3, 0) + ";Różnica:            "_cp +
                                  rt::fmt::str(difference, 4, 0) +
                                  ";Taka ilość urlopu nie przysługuje pracownikowi."_cp;
            r.accepted = ui.ask(q, buttons, 1) == 2;
        }
        return r;
    }
    const double old_hours = old_leave ? old->hours : 0.0;
    // Compared as whole hundredths, so binary fractions cannot tip the balance. A change from 8 to
    // 24 hours enters 1600.
    const std::int64_t entered = hundredths(hours) - hundredths(old_hours);
    if (entered <= 0) return r;
    const std::int64_t available = hundredths(s.remaining_hours);
    if (available < 0) {
        ui.refuse("Pracownik wykorzystał już więcej urlopu niż mu;przysługuje ("_cp +
                  message_number(available / 100.0) +
                  " rbg). Proszę zweryfikować urlop należny;w ewidencji urlopów należnych (Limit nieobecności) - "
                  "Shift+F6"_cp);
        r.accepted = false;
    } else if (available == 0) {
        ui.refuse(
            "Pracownik wykorzystał już urlop w całości.;Proszę zweryfikować urlop należny;w ewidencji urlopów "
            "należnych;(Limit nieobecności) - Shift+F6"_cp);
        r.accepted = false;
    } else if (available - entered < 0) {
        const std::string q = "Urlop przysługujący: "_cp + message_number(available / 100.0) +
                              ";Urlop wprowadzony:   " + message_number(entered / 100.0);
        r.accepted = ui.ask(q, buttons, 1) == 2;
        // The remaining balance is already net of the old row, whose hours are therefore added
        // back: with 10 hours left and an old row of 8, an accepted 24 becomes 18.
        if (r.accepted) r.hours = (available + hundredths(old_hours)) / 100.0;
    }
    return r;
}

}  // namespace hr
