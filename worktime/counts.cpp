#include "worktime/counts.hpp"

#include "common/date_periods.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

using rt::operator""_cp;

std::vector<AbsenceSpan> ABSENC2TAB(std::string_view employee, std::string_view kinds) {
    std::vector<AbsenceSpan> out;
    if (rt::fmt::alltrim(employee).empty()) return out;
    TableUse use(kAbsencId, "ABSENC");
    if (!use.ok()) return out;
    rt::dbf::WorkArea& wa = use.wa();
    const int f_emp = wa.field_index("NREWID"), f_from = wa.field_index("DATA1"), f_to = wa.field_index("DATA2"),
              f_kind = wa.field_index("TYP_ABSEN");
    if (f_emp < 0 || f_from < 0 || f_to < 0 || f_kind < 0) return out;
    const std::string key = rt::fmt::padr(employee, wa.field(f_emp).len);
    wa.seek(rt::Value(key), true);
    for (; !wa.eof(); wa.skip()) {
        if (wa.get_text(f_emp) != key) break;
        std::string kind = wa.get_text(f_kind);
        if (kinds.find(kind) == std::string_view::npos) continue;
        out.push_back({wa.get_date(f_from), wa.get_date(f_to), std::move(kind)});
    }
    return out;
}

namespace {

bool in_absence(const std::vector<AbsenceSpan>& ws, rt::Date d) {
    for (const auto& a : ws)
        if (a.from <= d && (a.to.empty() || d <= a.to)) return true;
    return false;
}

std::vector<AbsenceSpan> ws_absences(std::string_view employee) { return ABSENC2TAB(employee, "WS"); }

// Calls f(day, hours) for every row of the group in the range, from a soft seek on its first day.
template <class F>
void scan_rows(TableUse& use, std::string_view group, rt::Date from, rt::Date to, F f) {
    rt::dbf::WorkArea& wa = use.wa();
    KalenFields k(wa);
    if (k.grupa < 0 || k.dzien < 0) return;
    const std::string g = group_key(group);
    wa.seek(rt::Value(day_key(group, from)), true);
    for (; !wa.eof(); wa.skip()) {
        if (wa.get_text(k.grupa) != g) break;
        rt::Date d = wa.get_date(k.dzien);
        if (d > to) break;
        if (d < from) continue;
        f(d, read_day(wa, k));
    }
}

using rt::fmt::trimmed;

}  // namespace

int DAYPR(std::string_view group, std::string_view employee, rt::Date from, rt::Date to, const AlertHook& check) {
    if (from.empty() || to.empty() || to < from) return 0;
    const auto ws = ws_absences(employee);
    TableUse use(kKalenId, "KALEN");
    int days = to - from + 1;
    if (!use.ok()) return days;
    if (check) {
        rt::dbf::WorkArea& wa = use.wa();
        KalenFields k(wa);
        const std::string g = group_key(group);
        wa.seek(rt::Value(g), true);
        if (wa.eof() || k.grupa < 0 || wa.get_text(k.grupa) != g)
            check("Brak grupy "_cp + trimmed(group) + " w kalendarzu!!!"_cp);
        else if (!seek_day(wa, group, from))
            check("Brak pełnego kalendarza dla grupy "_cp + trimmed(group) + " na rok "_cp +
                  std::to_string(from.ymd().year) + "!!!"_cp);
    }
    scan_rows(use, group, from, to, [&](rt::Date d, const CalendarDay& day) {
        if (is_day_off(day.hours) || in_absence(ws, d)) --days;
    });
    return days;
}

double RBGPR(std::string_view group, std::string_view employee, rt::Date from, rt::Date to) {
    if (from.empty() || to.empty() || to < from) return 0;
    const auto ws = ws_absences(employee);
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return 0;
    std::int64_t sum = 0;
    scan_rows(use, group, from, to, [&](rt::Date d, const CalendarDay& day) {
        if (!in_absence(ws, d)) sum += day_hundredths(day.hours);
    });
    return static_cast<double>(sum) / 100.0;
}

rt::Date yymm_first_day(std::string_view yymm) {
    if (yymm.size() < 4) return {};
    for (std::size_t i = 0; i < 4; ++i)
        if (yymm[i] < '0' || yymm[i] > '9') return {};
    int yy = (yymm[0] - '0') * 10 + (yymm[1] - '0');
    int mm = (yymm[yymm.size() - 2] - '0') * 10 + (yymm[yymm.size() - 1] - '0');
    return rt::Date::from_ymd(rt::fmt::epoch_year(yy, rt::settings().epoch), mm, 1);
}

int F_DNIMIES(std::string_view group, std::string_view employee, std::string_view yymm) {
    rt::Date first = yymm_first_day(yymm);
    if (first.empty()) return 0;
    return DAYPR(group, employee, first, ENDMONTH(first));
}

double F_RBGMIES(std::string_view group, std::string_view employee, std::string_view yymm) {
    rt::Date first = yymm_first_day(yymm);
    if (first.empty()) return 0;
    return RBGPR(group, employee, first, ENDMONTH(first));
}

namespace {
CalendarGroup group_row(rt::dbf::WorkArea& wa) {
    CalendarGroup g;
    int c = wa.field_index("GRUPA"), n = wa.field_index("NAZWA"), d = wa.field_index("DOBRBG");
    if (c >= 0) g.code = wa.get_text(c);
    if (n >= 0) g.name = wa.get_text(n);
    if (d >= 0) g.norm = wa.get_number(d);
    return g;
}
}  // namespace

std::optional<CalendarGroup> find_group(std::string_view group) {
    if (rt::fmt::alltrim(group).empty()) return std::nullopt;
    TableUse use(kKalengrId, "KALENGR");
    if (!use.ok()) return std::nullopt;
    if (!use.wa().seek(rt::Value(group_key(group)))) return std::nullopt;
    return group_row(use.wa());
}

std::vector<CalendarGroup> all_groups() {
    std::vector<CalendarGroup> out;
    TableUse use(kKalengrId, "KALENGR");
    if (!use.ok()) return out;
    for (use.wa().go_top(); !use.wa().eof(); use.wa().skip()) out.push_back(group_row(use.wa()));
    return out;
}

std::string CZYTAJKALEN(std::string_view group) {
    auto g = find_group(group);
    return g ? g->name : std::string("?");
}

double group_daily_norm(std::string_view group) {
    auto g = find_group(group);
    return g ? CZAS(g->norm) : 0.0;
}

}  // namespace hr
