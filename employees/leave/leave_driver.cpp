#include "employees/leave/leave_driver.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "employees/leave/history_rows.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/messages.hpp"
#include "startup/program/program.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

LeaveRules& installed_rules() {
    static LeaveRules r;
    return r;
}

constexpr std::size_t kEmployeeWidth = 6;
constexpr std::size_t kLeaveCodeWidth = 3;

using rt::dbf::ws;

std::string employee_key(std::string_view employee) { return rt::fmt::padr(employee, kEmployeeWidth); }
std::string code_key(std::string_view code) { return rt::fmt::padr(code, kLeaveCodeWidth); }
// STR(DESCEND(date)) as the leave table's orders hold it.
std::string descend_key(rt::Date d) { return rt::fmt::str(rt::fmt::descend(d), rt::settings()); }

rt::Date jan1(int y) { return rt::Date::from_ymd(y, 1, 1); }
rt::Date dec31(int y) { return rt::Date::from_ymd(y, 12, 31); }
int year_of(rt::Date d) { return rt::fmt::year(d); }

// A day of a month, the month's last day when the month is shorter.
rt::Date clamped(int y, int m, int day) {
    int last = 31;
    while (last > 28 && !rt::is_valid_ymd(y, m, last)) --last;
    return rt::Date::from_ymd(y, m, std::min(day, last));
}

// The fields of the current employee the driver reads.
struct Employee {
    std::string number;
    rt::Date hire, dismissed, contract_end, seniority_start, birth;
    double school_years = 0, used_before = 0;
    std::string group;
};

std::optional<Employee> current_employee() {
    int area = ws().area_of("PRACOW");
    if (area == 0) return std::nullopt;
    auto& wa = ws().area(area);
    if (wa.eof()) return std::nullopt;
    auto date = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? rt::Date() : wa.get_date(i);
    };
    auto number = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? 0.0 : wa.get_number(i);
    };
    auto text = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? std::string() : wa.get_text(i);
    };
    Employee e;
    e.number = text("NREWID");
    e.hire = date("D_DEZA");
    e.dismissed = date("D_ZW");
    e.contract_end = date("D_ROZWUM");
    e.seniority_start = date("D_ST");
    e.birth = date("D_UR");
    e.school_years = number("LATAN");
    e.used_before = number("URLDOT");
    e.group = text("KALEN");
    return e;
}

// The rules in force: the installed ones, else the system's own.
LeaveRules rules_in_force() {
    LeaveRules r = installed_rules();
    if (!r.entitlement) r.entitlement = [](const LeaveInputs& in) { return LICZURLNAL(in); };
    if (!r.absence_months) r.absence_months = [](std::string_view emp, int y) { return ILEMABS(emp, y); };
    if (!r.fte_periods) r.fte_periods = [](std::string_view emp, rt::Date since) { return POPSETATY(emp, since); };
    return r;
}

// The position in force on a date, from the employee's history read once for all the dates of a recomputation
// (a seek each would ask the shared index again for every date).
std::string position_on(const std::vector<PositionChange>& history, rt::Date d) {
    for (const PositionChange& c : history)
        if (c.changed <= d) return c.position;
    return {};
}

// The entitlement in whole days on a date.
int entitlement(const LeaveRules& rules, const Employee& e, rt::Date d, const std::string& position, const FteList& fte,
                int absence_months) {
    LeaveInputs in;
    in.school_years = static_cast<int>(e.school_years);
    in.seniority_start = e.seniority_start;
    in.reference = d;
    in.dismissal = e.dismissed;
    in.hire = e.hire;
    in.position = position;
    in.birth = e.birth;
    in.used_before = static_cast<int>(e.used_before);
    in.fte = fte;
    in.contract_end = e.contract_end;
    in.group = e.group;
    in.absence_months = absence_months;
    return static_cast<int>(std::lround(rules.entitlement(in)));
}

double leave_hours(int days, double daily_hours, rt::Date d) {
    if (year_of(d) < 2004) return 0;
    return rt::fmt::round_half_away(days * daily_hours, 2);
}

bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Fields of a leave row.
struct UrlopFields {
    int nrewid, durlod, kodu, dniu, rbgu, opisu, recznie;
    explicit UrlopFields(rt::dbf::WorkArea& wa)
        : nrewid(wa.field_index("NREWID")),
          durlod(wa.field_index("DURLOD")),
          kodu(wa.field_index("KODU")),
          dniu(wa.field_index("DNIU")),
          rbgu(wa.field_index("RBGU")),
          opisu(wa.field_index("OPISU")),
          recznie(wa.field_index("RECZNIE")) {}
    bool ok() const { return nrewid >= 0 && durlod >= 0 && kodu >= 0 && dniu >= 0 && rbgu >= 0 && recznie >= 0; }
};

// An automatic row of the code dated from `from` to `to` still in the table (order 3).
bool automatic_row_in(rt::dbf::WorkArea& wa, const UrlopFields& f, const std::string& emp, const std::string& code,
                      rt::Date from, rt::Date to) {
    wa.set_order(3);
    wa.seek(rt::Value(emp + code + " " + descend_key(to)), true);
    return !wa.eof() && wa.get_text(f.nrewid) == emp && wa.get_text(f.kodu) == code &&
           is_blank(wa.get_text(f.recznie)) && wa.get_date(f.durlod) >= from;
}

}  // namespace

LeaveRules set_leave_rules(LeaveRules rules) { return std::exchange(installed_rules(), std::move(rules)); }
void reset_leave_rules() { installed_rules() = {}; }

std::vector<rt::Date> WYPELDURL(int year, rt::Date start, rt::Date hire, rt::Date seniority_start) {
    std::vector<rt::Date> out{start};
    if (hire.empty() || year_of(hire) > year) return out;
    auto add = [&](rt::Date d) {
        if (!d.empty() && year_of(d) == year && d >= start) out.push_back(d);
    };
    if (!seniority_start.empty())
        for (int m = 1; m <= 12; ++m) add(clamped(year, m, rt::fmt::day(seniority_start)));
    if (year_of(hire) == year)
        for (int m = rt::fmt::month(hire) + 1; m <= 12; ++m) add(clamped(year, m, rt::fmt::day(hire)));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<HistoryChange> POPSZMIANY(std::string_view employee) {
    std::vector<HistoryChange> out;
    if (ws().area_of("POPS") == 0) return out;
    TableUse use(kPopsId, "POPS");
    if (!use.ok()) return out;
    auto& wa = use.wa();
    int nrewid = wa.field_index("NREWID"), changed = wa.field_index("D_WYNZAS"), etat = wa.field_index("ETAT"),
        stano = wa.field_index("STANO");
    if (nrewid < 0 || changed < 0 || etat < 0 || stano < 0 || wa.order_count() == 0) return out;
    auto special = [](const std::string& position) {
        std::string up = rt::upper(position);
        for (const std::string& w : {"UCZEŃ"_cp, std::string("UCZEN"), std::string("SEZON")})
            if (up.find(w) != std::string::npos) return true;
        return false;
    };
    auto same_fte = [](double a, double b) { return std::lround(a * 1000) == std::lround(b * 1000); };
    std::string emp(employee);
    for (wa.seek(rt::Value(emp), false); !wa.eof() && wa.get_text(nrewid) == emp; wa.skip()) {
        HistoryChange row{wa.get_date(changed), wa.get_number(etat), wa.get_text(stano)};
        if (!out.empty()) {
            HistoryChange& last = out.back();
            bool fte_kept = same_fte(row.fte, last.fte) || same_fte(row.fte, 0);
            bool position_kept = row.position == last.position || (!special(row.position) && !special(last.position));
            if (fte_kept && position_kept) {
                last.date = row.date;
                continue;
            }
        }
        out.push_back(std::move(row));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    return out;
}

bool DOPISZURLOP(std::string_view employee, rt::Date date, double days, double hours, std::string_view code) {
    TableUse use(kUrlopId, "URLOP");
    if (!use.ok()) return false;
    auto& wa = use.wa();
    UrlopFields f(wa);
    if (!f.ok() || wa.order_count() < 3) return false;
    std::string emp = employee_key(employee), kod = code_key(code);
    wa.set_order(3);
    if (wa.seek(rt::Value(emp + kod + "T" + descend_key(date)), false)) return false;  // entered by hand
    use.select();
    if (!ADDRECALL()) return false;
    wa.put_text(f.nrewid, emp);
    wa.put_date(f.durlod, date);
    wa.put_text(f.kodu, kod);
    wa.put_number(f.dniu, days);
    wa.put_number(f.rbgu, hours);
    if (f.opisu >= 0) wa.put_text(f.opisu, kod == "UN " ? "Urlop należny"_cp : "Pozostało do wykorzystania"_cp);
    wa.commit();
    wa.unlock_record(wa.recno());
    return true;
}

bool USUNURLOP(std::string_view employee, std::string_view code, int from_year, int to_year) {
    TableUse use(kUrlopId, "URLOP");
    if (!use.ok()) return false;
    auto& wa = use.wa();
    UrlopFields f(wa);
    if (!f.ok() || wa.order_count() < 3) return false;
    auto who = current_employee();
    rt::Date hire = who ? who->hire : rt::Date();
    std::string emp = employee_key(employee), kod = code_key(code);
    rt::Date from = jan1(from_year);
    auto matches = [&] {
        return !wa.eof() && !wa.deleted() && wa.get_text(f.nrewid) == emp && wa.get_text(f.kodu) == kod &&
               is_blank(wa.get_text(f.recznie)) && wa.get_date(f.durlod) >= from && wa.get_date(f.durlod) >= hire;
    };
    wa.set_order(3);
    use.select();
    std::vector<std::uint32_t> rows;
    for (wa.seek(rt::Value(emp + kod + " " + descend_key(dec31(to_year))), true); matches(); wa.skip())
        rows.push_back(wa.recno());
    // All or nothing: every row is locked (each within the lock-retry budget) before any is deleted, so a row
    // another station keeps locked leaves the year's rows as they were.
    std::vector<std::uint32_t> locked;
    bool all = true;
    for (std::uint32_t rec : rows) {
        wa.go_to(rec);
        if (!LOCKREC(false, false, true)) {
            all = false;
            break;
        }
        locked.push_back(rec);
    }
    if (all)
        for (std::uint32_t rec : locked) {
            wa.go_to(rec);
            if (!matches()) continue;  // changed by another station before we had it
            CZYSCREK();
            wa.delete_record();
            wa.commit();
        }
    for (std::uint32_t rec : locked) wa.unlock_record(rec);
    return all;
}

void NALICZURLOP(int from_year, int to_year, double daily_hours) {
    const LeaveRules rules = rules_in_force();
    auto who = current_employee();
    if (!who || who->hire.empty()) return;
    const Employee& e = *who;
    TableUse urlop(kUrlopId, "URLOP");
    if (!urlop.ok()) return;
    auto& wa = urlop.wa();
    UrlopFields f(wa);
    if (!f.ok() || wa.order_count() < 3) return;
    TableUse pops(kPopsId, "POPS");
    const std::string emp = employee_key(e.number), un = code_key("UN");

    int first = std::max(from_year, year_of(e.hire));
    int last = e.dismissed.empty() ? to_year : std::min(to_year, year_of(e.dismissed));
    // A year whose automatic rows could not all be deleted gets nothing written: new rows would stand beside them.
    std::set<int> blocked;
    for (int y = first; y <= last; ++y)
        if (automatic_row_in(wa, f, emp, un, std::max(jan1(y), e.hire), dec31(y))) blocked.insert(y);

    auto date_allowed = [&](rt::Date d) { return d >= e.hire && (e.dismissed.empty() || d <= e.dismissed + 1); };
    const FteList fte = rules.fte_periods(e.number, e.hire);
    const std::vector<PositionChange> positions = history_positions(e.number);
    for (int y = first; y <= last; ++y) {
        if (blocked.contains(y)) continue;
        int written = -1;
        const int absent = rules.absence_months(e.number, y);
        rt::Date start = year_of(e.hire) == y ? e.hire : jan1(y);
        for (rt::Date d : WYPELDURL(y, start, e.hire, e.seniority_start)) {
            if (!date_allowed(d) || year_of(d) != y) continue;
            if (!e.contract_end.empty() && d > e.contract_end + 1 && year_of(d) == year_of(e.contract_end)) continue;
            int days = entitlement(rules, e, d, position_on(positions, d), fte, absent);
            if (days == written) continue;
            DOPISZURLOP(e.number, d, days, leave_hours(days, daily_hours, d), "UN");
            written = days;
        }
    }

    for (const HistoryChange& c : POPSZMIANY(e.number)) {
        int y = year_of(c.date);
        if (!date_allowed(c.date) || y < from_year || y > to_year || blocked.contains(y)) continue;
        int days = entitlement(rules, e, c.date, c.position, fte, rules.absence_months(e.number, y));
        wa.set_order(2);
        wa.seek(rt::Value(emp + un + descend_key(c.date)), true);
        auto own = [&] { return !wa.eof() && !wa.bof() && wa.get_text(f.nrewid) == emp && wa.get_text(f.kodu) == un; };
        if (own() && static_cast<int>(std::lround(wa.get_number(f.dniu))) == days) continue;
        // The next newer row takes the change's date when it already has the entitlement: only an automatic row
        // of the same year (a hand-entered one is never touched, another year's row belongs to that year).
        if (wa.eof())
            wa.go_bottom();
        else
            wa.skip(-1);
        bool moved = false;
        if (own() && is_blank(wa.get_text(f.recznie)) && year_of(wa.get_date(f.durlod)) == y &&
            static_cast<int>(std::lround(wa.get_number(f.dniu))) == days) {
            urlop.select();
            std::uint32_t rec = wa.recno();
            if (LOCKREC()) {
                wa.put_date(f.durlod, c.date);
                wa.commit();
                wa.unlock_record(rec);
                moved = true;
            }
        }
        if (!moved) DOPISZURLOP(e.number, c.date, days, leave_hours(days, daily_hours, c.date), "UN");
    }
    if (!blocked.empty()) show_alert("Nie udało się przeliczyć urlopów należnych;proszę spróbować jeszcze raz"_cp);
}

void LICZURLOP(std::string_view employee, int year) {
    RT_PROC("LICZURLOP");
    auto who = current_employee();
    double hours = who ? group_daily_norm(who->group) : 0.0;
    TableUse urlop(kUrlopId, "URLOP");
    if (!urlop.ok()) return;
    bool screen = rt::has_console();
    // The comment line as a whole: CMT writes only its text.
    auto blank_line = [] {
        CMT(rt::console(), std::string(static_cast<std::size_t>(rt::console().maxcol() + 1), ' '));
    };
    if (screen) {
        blank_line();
        CMT(rt::console(), "Proszę czekać. Trwa przeliczanie urlopów należnych."_cp);
    }
    USUNURLOP(employee, "UN ", year, year);
    NALICZURLOP(year, year, hours);
    if (screen) blank_line();
}

namespace {

const rt::StateReset leave_rules_reset("employees: leave rules", reset_leave_rules);

}  // namespace

}  // namespace hr
