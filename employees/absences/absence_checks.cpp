/*
 * Judges the start and end dates of an absence against the employee's hire date, contract end and
 * other absences, and words the refusal or warning. check_absence_date decides from its arguments,
 * while KONDAB gathers those from the current PRACOW and ABSENC rows and shows the result.
 * overlap_refusal runs the same overlap tests on a finished pair of dates. Ranges include both end
 * days.
 */
#include "employees/absences/absence_checks.hpp"

#include "common/alert_hook.hpp"
#include "employees/field_checks.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// An absence that starts on the last day of another therefore counts as inside it.
bool inside(rt::Date d, const AbsenceRow& a) { return a.start <= d && d <= a.end; }

}  // namespace

std::optional<std::string> overlap_refusal(rt::Date start, rt::Date end, const std::vector<AbsenceRow>& absences,
                                           std::uint32_t own) {
    for (const AbsenceRow& a : absences) {
        // With `own` 0 no row is being changed, so no row is skipped.
        if (own != 0 && a.recno == own) continue;
        if (inside(start, a)) return "Data początku zawarta wewnątrz innej absencji"_cp;
        if (inside(end, a)) return "Data końca zawarta wewnątrz innej absencji"_cp;
        // Catches what the two tests above miss: a new absence from the 1st to the 31st has
        // neither end inside one from the 10th to the 12th, yet surrounds it.
        if (start <= a.start && a.end <= end) return "Absencja obejmuje inną absencję"_cp;
    }
    return std::nullopt;
}

DateCheck check_absence_date(int which, rt::Date date, rt::Date start, const AbsenceEmployee& e,
                             const std::vector<AbsenceRow>& absences, std::uint32_t own, bool final_pass) {
    DateCheck r;
    if (date.empty()) {
        r.refusal = "Pole musi byc wypełnione"_cp;
        return r;
    }
    if (which == 2 && !start.empty() && date < start) {
        r.refusal = "Data końca nie może być mniejsza od daty początku absencji"_cp;
        return r;
    }
    if (!e.leave.hire.empty() && date < e.leave.hire) {
        r.refusal = "Absencja przed przyjęciem do pracy ("_cp + rt::fmt::dtoc(e.leave.hire, rt::settings()) + ")";
        return r;
    }
    // The warning does not end the checks, so a refusal found below can accompany it; KONDAB then
    // says only the refusal.
    if (which == 1 && !final_pass && !e.contract_end.empty() && date > e.contract_end)
        r.warning = "Absencja po ukończeniu okresu obowiązywania umowy ("_cp +
                    rt::fmt::dtoc(e.contract_end, rt::settings()) + ")";
    for (const AbsenceRow& a : absences) {
        if (own != 0 && a.recno == own) continue;
        if (which == 1 && inside(date, a)) {
            r.refusal = "Data początku zawarta wewnątrz innej absencji"_cp;
            break;
        }
        if (which == 2 && inside(date, a)) {
            r.refusal = "Data końca zawarta wewnątrz innej absencji"_cp;
            break;
        }
        if (which == 2 && !start.empty() && start <= a.start && a.end <= date) {
            r.refusal = "Absencja obejmuje inną absencję"_cp;
            break;
        }
    }
    return r;
}

bool KONDAB(int which, rt::Date date, rt::Date start, char mode, bool final_pass) {
    auto& ws = rt::dbf::Workspace::instance();
    std::optional<AbsenceEmployee> e;
    if (int area = ws.area_of("PRACOW"); area != 0 && !ws.area(area).eof()) {
        auto& wa = ws.area(area);
        e = find_absence_employee(wa.get_text(wa.field_index("NREWID")));
    }
    // Without a current employee the hire date and contract end stay empty, which skips the checks
    // that need them.
    if (!e) e = AbsenceEmployee{};
    std::uint32_t own = 0;
    if (mode == 'A')
        if (int area = ws.area_of("ABSENC"); area != 0 && !ws.area(area).eof()) own = ws.area(area).recno();
    DateCheck r = check_absence_date(which, date, start, *e, employee_absences(e->leave.number), own, final_pass);
    if (r.refusal) return refuse_field(*r.refusal);
    if (r.warning) show_alert(*r.warning);
    return true;
}

}  // namespace hr
