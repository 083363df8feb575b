/*
 * Fills the named SWP_ values of a work certificate from the employee record, the employment
 * history, absences, payroll sums and user-defined registers. prepare_certificate settles the end
 * date, asks certificate_refusal whether the history allows a certificate for it, finds the start
 * with certificate_start and then runs WYPSWP. WYPSWP reads history and absences once and passes
 * them to helpers that each fill their own points of the form. The helpers lean on the order of
 * the rows: history comes newest first, absences in order of start. POBEDEF runs last because
 * register entries replace values set before it.
 */
#include "declarations/certificate/certificate.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "catalog/table_use.hpp"
#include "common/money.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/table_ids.hpp"
#include "employees/utilities.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "worktime/absence_days.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Date;
using rt::Value;

namespace {

constexpr int kAbsencId = 155;
constexpr int kDanerokuId = 151;
constexpr int kEwidefId = 237;

// A table without the field gives an empty text, as does a value of another type. field_date and
// field_number follow the same rule with an empty date and 0, so a missing field can't be told
// from an empty one.
std::string field_text(rt::dbf::WorkArea& w, std::string_view name) {
    const int i = w.field_index(name);
    if (i < 0) return {};
    const Value v = w.get(i);
    return v.is_text() ? v.text() : std::string();
}
Date field_date(rt::dbf::WorkArea& w, std::string_view name) {
    const int i = w.field_index(name);
    if (i < 0) return {};
    const Value v = w.get(i);
    return v.is_date() ? v.date() : Date{};
}
double field_number(rt::dbf::WorkArea& w, std::string_view name) {
    const int i = w.field_index(name);
    if (i < 0) return 0;
    const Value v = w.get(i);
    return v.is_number() ? v.number() : 0;
}

using rt::fmt::trimmed;
std::string dtoc(Date d) { return rt::fmt::dtoc(d, rt::settings()); }
std::string digits(long long n) { return std::to_string(n); }
// Two decimals without leading blanks.
std::string two_decimals(double v) { return trimmed(rt::fmt::str(XROUND(v, 2), 20, 2)); }
// Padded to the width; a longer text is kept whole.
std::string line(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : rt::fmt::padr(s, static_cast<std::int64_t>(width));
}
Date dec31(int year) { return Date::from_ymd(year, 12, 31); }
int year_of(Date d) { return d.ymd().year; }

// An empty number marks that there is no current employee; history_rows, absences and POBEDEF test
// it and then do nothing.
struct Employee {
    std::string number;
    Date hired, dismissed;
    std::string reason, group;
    double used_days = 0, used_hours = 0, on_demand_hours = 0;
    int on_demand_days = 0, additional = 0;
};

// Takes the record PRACOW stands on, without searching. With the table not open, or past its end,
// the defaults are returned.
Employee current_employee() {
    Employee e;
    TableUse p(TableUse::IfOpen{}, "PRACOW", 0);
    if (!p.ok() || p.wa().eof()) return e;
    rt::dbf::WorkArea& w = p.wa();
    e.number = field_text(w, "NREWID");
    e.hired = field_date(w, "D_DEZA");
    e.dismissed = field_date(w, "D_ZW");
    e.reason = field_text(w, "KODZWOLN");
    e.group = field_text(w, "KALEN");
    e.used_days = field_number(w, "POZOSTAJE");
    e.used_hours = field_number(w, "POZOSTRBG");
    e.on_demand_days = static_cast<int>(field_number(w, "URLOPZ"));
    e.on_demand_hours = field_number(w, "URLOPZRBG");
    e.additional = static_cast<int>(field_number(w, "URLDOD"));
    return e;
}

struct HistoryRow {
    Date date, dismissed;
    std::string position;
    double fraction = 0;
};

// The employee's history rows, newest first.
std::vector<HistoryRow> history_rows(const std::string& number) {
    std::vector<HistoryRow> out;
    if (number.empty()) return out;
    TableUse h(157, "POPS", 1, "E");
    if (!h.ok()) return out;
    rt::dbf::WorkArea& w = h.wa();
    if (!w.seek(Value(number), true)) return out;
    // Rows of one employee lie together in this order, so the walk ends at the first other number.
    for (; !w.eof() && field_text(w, "NREWID") == number; w.skip())
        out.push_back(
            {field_date(w, "D_WYNZAS"), field_date(w, "D_ZW"), field_text(w, "STANO"), field_number(w, "ETAT")});
    return out;
}

// The position of the row valid on the date (the newest dated on or before it); size() when there is none.
std::size_t row_on(const std::vector<HistoryRow>& rows, Date d) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].date <= d) return i;
    return rows.size();
}

// unsettled is DNI less ROZLICZ; childcare_release and non_contributory skip an absence where it
// is zero or negative.
struct Absence {
    Date from, to;
    std::string kind;
    double hours = 0;
    int unsettled = 0;
};

// The employee's absences in start order.
std::vector<Absence> absences(const std::string& number) {
    std::vector<Absence> out;
    if (number.empty()) return out;
    TableUse a(kAbsencId, "ABSENC", 1, "E");
    if (!a.ok()) return out;
    rt::dbf::WorkArea& w = a.wa();
    if (!w.seek(Value(number), true)) return out;
    for (; !w.eof() && field_text(w, "NREWID") == number; w.skip())
        out.push_back({field_date(w, "DATA1"), field_date(w, "DATA2"), trimmed(field_text(w, "TYP_ABSEN")),
                       field_number(w, "ARBG"), static_cast<int>(field_number(w, "DNI") - field_number(w, "ROZLICZ"))});
    return out;
}

bool kind_in(const std::string& kind, std::initializer_list<const char*> kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}
// Both ends count as inside, so an absence ending on the period's first day still overlaps. One
// without a start date overlaps nothing.
bool overlaps(const Absence& a, Date from, Date to) { return !a.from.empty() && a.from <= to && a.to >= from; }

std::string period_text(Date from, Date to) { return dtoc(from) + " - " + dtoc(to); }

// Absences of the kinds clipped to the period, joined into parts where one starts the day after the other ends.
std::vector<std::pair<Date, Date>> parts_of(const std::vector<Absence>& all, Date from, Date to,
                                            std::initializer_list<const char*> kinds) {
    std::vector<std::pair<Date, Date>> parts;
    for (const Absence& a : all) {
        if (!kind_in(a.kind, kinds) || !overlaps(a, from, to)) continue;
        // An absence without an end date counts as the single day it starts on.
        const Date s = std::max(a.from, from), e = std::min(a.to.empty() ? a.from : a.to, to);
        if (!parts.empty() && s <= parts.back().second + 1)
            parts.back().second = std::max(parts.back().second, e);
        else
            parts.emplace_back(s, e);
    }
    return parts;
}

std::string days_and_parts(const std::vector<std::pair<Date, Date>>& parts) {
    long long days = 0;
    // Calendar days with both ends counted: 1-5 March is 5 - 1 + 1 = 5 days.
    for (const auto& [s, e] : parts) days += (e - s) + 1;
    return "w wymiarze "_cp + digits(days) + " dni, w " + digits(static_cast<long long>(parts.size())) + " części"_cp +
           (parts.size() > 1 ? "ach" : "");
}

// An empty text stays empty instead of becoming a row of blanks; other texts are padded to the
// width and never cut.
void put_line(CertificateVars& v, const std::string& name, const std::string& text, std::size_t width) {
    v[name] = Value(text.empty() ? std::string() : line(text, width));
}

// Work-time fraction as the history shows it ("0.750").
std::string fraction_text(double f) { return trimmed(rt::fmt::str(f, 5, 3)); }

// Fills up to five rows of fraction, from and to, newest first, in SWP_111 to SWP_153.
// Neighbouring history rows with the same fraction become one entry whose date moves back. With
// 0.5 from 1 July and 1.0 from both 1 March and 1 January, the result is 0.500 from 1 July to the
// end, then 1.000 from 1 January to 30 June.
void work_time_rows(CertificateVars& v, const std::vector<HistoryRow>& rows, std::size_t end_row, Date from, Date to) {
    struct Entry {
        double fraction;
        Date date;
    };
    std::vector<Entry> entries;
    for (std::size_t i = end_row; i < rows.size(); ++i) {
        const HistoryRow& r = rows[i];
        // The row in force at the end is exempt from this test, since it may well have begun
        // before the period; its date is then raised to the period's start.
        if (i != end_row && r.date < from) break;
        if (r.fraction <= 0) continue;
        const Date d = std::max(r.date, from);
        // Half of the third decimal, the last one printed, so fractions that differ by rounding
        // noise count as equal.
        if (!entries.empty() && std::abs(entries.back().fraction - r.fraction) < 0.0005) {
            entries.back().date = d;
        } else {
            if (entries.size() == 5) break;
            entries.push_back({r.fraction, d});
        }
    }
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string base = "SWP_1" + std::to_string(k + 1);
        if (k < entries.size()) {
            v[base + "1"] = Value(fraction_text(entries[k].fraction));
            v[base + "2"] = Value(dtoc(entries[k].date));
            // An entry ends the day before the next newer one begins; the newest runs to the end
            // of the period.
            v[base + "3"] = Value(dtoc(k == 0 ? to : entries[k - 1].date - 1));
        } else {
            // Unused rows are still set, so the form finds every variable.
            for (const char* s : {"1", "2", "3"}) v[base + s] = Value(std::string());
        }
    }
}

// Lists up to three positions held before the final one. If the end row holds P3 and the older
// rows P3, P2, P2, P1, the walk finds P2 and P1 and prints P1 first. A repeat is recognised
// against the last position kept, so a return to an earlier post is listed again.
void earlier_positions(CertificateVars& v, const std::vector<HistoryRow>& rows, std::size_t end_row, Date from) {
    std::vector<std::string> found;  // newest first
    std::string last = end_row < rows.size() ? rows[end_row].position : std::string();
    for (std::size_t i = end_row + 1; i < rows.size() && found.size() < 3; ++i) {
        const HistoryRow& r = rows[i];
        if (r.date < from) break;
        if (r.fraction <= 0 || r.position == last) continue;
        last = r.position;
        found.push_back(trimmed(rt::fmt::substr(CZYTAJKOD(11, trimmed(r.position)), 1, 50)));
    }
    std::reverse(found.begin(), found.end());  // oldest first
    for (std::size_t k = 0; k < 3; ++k)
        put_line(v, "SWP_2" + std::to_string(k + 1), k < found.size() ? found[k] : std::string(), 72);
}

// Three groups of absence kinds, each joined by parts_of and left blank when there is none. The
// basis is printed as an open phrase with nothing filled in after it.
void leaves_in_parts(WorkCertificate& c, const std::vector<Absence>& all, Date from, Date to) {
    CertificateVars& v = c.vars;
    const auto paternity = parts_of(all, from, to, {"UT"});
    put_line(v, "SWP_531", paternity.empty() ? "" : days_and_parts(paternity), 72);
    put_line(v, "SWP_532", "", 72);
    put_line(v, "SWP_533", "", 72);

    const auto parental = parts_of(all, from, to, {"RO", "R8", "R6"});
    put_line(v, "SWP_541", parental.empty() ? "" : "na podstawie ", 72);
    put_line(v, "SWP_542", parental.empty() ? "" : days_and_parts(parental), 72);
    put_line(v, "SWP_543", parental.empty() ? "" : "w tym na podstawie art.182(1C)$3 KP w    częściach"_cp, 72);

    const auto childcare = parts_of(all, from, to, {"UY", "YZ", "MW", "WZ"});
    std::string joined;
    for (const auto& [s, e] : childcare) joined += (joined.empty() ? "" : ", ") + period_text(s, e);
    put_line(v, "SWP_551", childcare.empty() ? "" : "na podstawie ", 72);
    // The ending follows the count: "w okresie" for one period, "w okresach" for several. The list
    // of periods may exceed 72 characters, as put_line doesn't cut it.
    put_line(v, "SWP_552",
             childcare.empty() ? "" : "w okres" + std::string(childcare.size() == 1 ? "ie" : "ach") + " " + joined, 72);
    put_line(v, "SWP_553", childcare.empty() ? "" : days_and_parts(childcare), 72);
    // Tells the caller that there are more than two joined parts.
    c.more_childcare = childcare.size() > 2;
}

// Each absence of the kinds clipped to the period, newest first.
std::vector<std::string> periods_newest_first(const std::vector<Absence>& all, Date from, Date to,
                                              std::initializer_list<const char*> kinds) {
    std::vector<std::string> out;
    for (const Absence& a : all)
        if (kind_in(a.kind, kinds) && overlaps(a, from, to))
            out.push_back(period_text(std::max(a.from, from), std::min(a.to.empty() ? a.from : a.to, to)));
    std::reverse(out.begin(), out.end());
    return out;
}

struct PayrollSums {
    long long sick_paid = 0, unpaid = 0;
    double equivalent_hours = 0, equivalent_amount = 0;
};

// The payroll-sum rows of the end year from the start month (January when the period starts earlier).
PayrollSums payroll_sums(const std::string& number, Date from, Date to) {
    PayrollSums s;
    TableUse t(kPlasumId, "PLASUM", 1, "E");
    if (!t.ok() || number.empty()) return s;
    rt::dbf::WorkArea& w = t.wa();
    const int year = year_of(to);
    // A period from 10 May 2022 to 31 August 2024 takes 2024 from month 1; one from 15 March 2024
    // takes it from month 3.
    const int first_month = year_of(from) == year ? from.ymd().month : 1;
    if (!w.seek(Value(number), true)) return s;
    for (; !w.eof() && field_text(w, "NREWID") == number; w.skip()) {
        // RRMM holds two digits of the year and two of the month, and STU picks the century:
        // "2403" is March 2024, or March 1924 when STU is "1". Shorter texts can't be split and
        // are skipped.
        const std::string rrmm = field_text(w, "RRMM");
        if (rrmm.size() < 4) continue;
        const int row_year = (field_text(w, "STU") == "1" ? 1900 : 2000) + std::atoi(rrmm.substr(0, 2).c_str());
        const int month = std::atoi(rrmm.substr(2, 2).c_str());
        if (row_year != year || month < first_month) continue;
        s.sick_paid +=
            std::llround(field_number(w, "DNIZCHORF") + field_number(w, "DNINZCHORF") + field_number(w, "DNIWCHORF"));
        s.unpaid += std::llround(field_number(w, "DNINPCHORF"));
        s.equivalent_hours += field_number(w, "EKWURLIL");
        s.equivalent_amount += field_number(w, "EKWURLKW");
    }
    return s;
}

// Works in hours throughout. Up to 2003 the used leave is kept in days and is multiplied by the
// group's daily norm: 10 days at a norm of 8 are 80 hours. From 2004 the hours field is taken as
// it is.
void leave_used(CertificateVars& v, const Employee& e, Date from, Date to, const PayrollSums& sums) {
    const int year = year_of(to);
    const double norm = group_daily_norm(e.group);
    double used = year < 2004 ? e.used_days * norm : e.used_hours;
    used = used - OSTATNIBZ(e.number, from, year - 1, norm) + SUMAEU(e.number, from, year);
    // A negative balance is shown as 0.
    v["SWP_51"] = Value::number(std::max(0.0, XROUND(used, 2)), 7, 2);
    v["SWP_51AA"] = Value(digits(e.on_demand_days));
    v["SWP_51AB"] = Value::number(e.on_demand_hours, 6, 2);
    std::string remark;
    if (sums.equivalent_hours != 0 || sums.equivalent_amount != 0)
        remark = "Wypłacono ekwiwalent za urlop za "_cp + two_decimals(sums.equivalent_hours) +
                 " godzin w wysokości "_cp + two_decimals(sums.equivalent_amount) + " zł"_cp;
    // POBEDEF may replace this remark with a register entry for point 4 ending in 1.
    put_line(v, "SWP_51A", remark, 72);
}

// The first row of the given year decides; with no such row the release is shown in days.
bool childcare_in_hours(const std::string& number, int year) {
    TableUse t(kDanerokuId, "DANEROKU", 1, "E");
    if (!t.ok()) return false;
    rt::dbf::WorkArea& w = t.wa();
    for (w.seek(Value(number), true); !w.eof() && field_text(w, "NREWID") == number; w.skip())
        if (static_cast<int>(field_number(w, "ROK")) == year) return field_text(w, "ROPIEKADZ") == "G";
    return false;
}

std::string childcare_release(const Employee& e, const std::vector<Absence>& all, Date from, Date to) {
    const int year = year_of(to);
    const bool hours = childcare_in_hours(e.number, year);
    double sum_hours = 0;
    long long days = 0;
    for (const Absence& a : all) {
        if (a.kind != "OZ" || !overlaps(a, from, to) || year_of(a.to.empty() ? a.from : a.to) != year) continue;
        if (a.unsettled <= 0) continue;
        if (hours) {
            sum_hours += a.hours;
        } else {
            const Date last = std::min(a.to.empty() ? a.from : a.to, dec31(year_of(a.from)));
            // The smaller of the unsettled days and what DAYSI counts for the dates, so neither
            // figure is exceeded.
            days += std::min(a.unsettled, DAYSI(e.group, a.from, last, a.kind));
        }
    }
    if (hours) {
        if (sum_hours == 0) return {};
        const double whole = std::round(sum_hours);
        return (std::abs(sum_hours - whole) < 0.005 ? digits(static_cast<long long>(whole)) : two_decimals(sum_hours)) +
               " godz.";
    }
    if (days == 0) return {};
    return digits(days) + (days == 1 ? " dzień"_cp : std::string(" dni"));
}

// Adds the unsettled days of these kinds by calendar year. For a certificate ending in 2024,
// SWP_5131 gets the total of the years before 2021 and SWP_5132 to SWP_5135 get 2021 to 2024.
void non_contributory(CertificateVars& v, const Employee& e, const std::vector<Absence>& all, Date from, Date to) {
    const int y = year_of(to);
    std::map<int, long long> by_year;
    for (const Absence& a : all) {
        if (!kind_in(a.kind, {"CD", "CS", "RH", "RW", "RK", "OP", "UY", "MW", "WP", "WD", "CW", "CZ", "UB"}) ||
            !overlaps(a, from, to) || a.unsettled <= 0)
            continue;
        const Date end = a.to.empty() ? a.from : a.to;
        const int start_year = year_of(a.from);
        if (year_of(end) == start_year) {
            by_year[start_year] += a.unsettled;
        } else {
            // An absence across New Year is split: with 15 unsettled days, 8 of them counted up to
            // 31 December, the start year gets 8 and the end year 7. The minimum keeps the
            // remainder from going negative.
            const int first = std::min(a.unsettled, DAYSI(e.group, a.from, dec31(start_year), a.kind));
            by_year[start_year] += first;
            by_year[year_of(end)] += a.unsettled - first;
        }
    }
    long long before = 0;
    for (const auto& [year, days] : by_year)
        if (year < y - 3) before += days;
    v["SWP_5131"] = Value(digits(before));
    // Indexing the map adds a missing year with 0, so years without such absences print as "0".
    for (int k = 0; k < 4; ++k) v["SWP_513" + std::to_string(k + 2)] = Value(digits(by_year[y - 3 + k]));
}

}  // namespace

// ---- periods ----

bool CZYWIELESW(std::vector<std::string>& periods) {
    periods.clear();
    TableUse p(TableUse::IfOpen{}, "PRACOW", 0);
    if (!p.ok() || p.wa().eof()) return false;
    const std::string number = field_text(p.wa(), "NREWID");
    const bool dismissed = field_text(p.wa(), "ZWOLN") == "T";
    std::vector<HistoryRow> rows = history_rows(number);
    std::reverse(rows.begin(), rows.end());  // oldest first
    Date start;
    for (const HistoryRow& r : rows) {
        if (start.empty()) start = r.date;
        if (r.dismissed.empty()) continue;
        periods.push_back(dtoc(start) + "   " + dtoc(r.dismissed));
        start = Date{};
    }
    std::reverse(periods.begin(), periods.end());
    return periods.size() > (dismissed ? 1u : 0u);
}

// No value means that the certificate may be made. The history row in force on the date must carry
// that very date as its dismissal; a dismissal one day off is refused too.
std::optional<std::string> certificate_refusal(Date to) {
    const Employee e = current_employee();
    const std::vector<HistoryRow> rows = history_rows(e.number);
    const std::size_t i = row_on(rows, to);
    if (i == rows.size()) return "W historii zatrudnienia brak danych na dzień "_cp + dtoc(to);
    if (rows[i].dismissed != to)
        return "W historii zatrudnienia brak informacji o dacie zwolnienia na dzień "_cp + dtoc(to);
    return std::nullopt;
}

// A given start is used as it is. Otherwise the walk goes back through employments that follow
// each other without a gap. With a hire on 1 March 2023 and an earlier row from 1 January 2022
// dismissed on 28 February 2023, the start becomes 1 January 2022. A still older row dismissed on
// 31 October 2021 leaves a gap and ends the walk.
Date certificate_start(Date from, Date to) {
    if (!from.empty()) return from;
    const Employee e = current_employee();
    // An employee hired again after the period starts the walk at the day after its end.
    Date start = e.hired.empty() || e.hired > to ? to + 1 : e.hired;
    for (const HistoryRow& r : history_rows(e.number)) {
        if (r.date >= start) continue;
        if (!r.dismissed.empty() && r.dismissed != start - 1) break;
        start = r.date;
    }
    return start;
}

// Expects a settled period: from and to are used as given, and the checks belong to
// prepare_certificate.
WorkCertificate WYPSWP(Date from, Date to, bool /*common*/) {
    WorkCertificate c;
    CertificateVars& v = c.vars;
    const Employee e = current_employee();
    const std::vector<HistoryRow> rows = history_rows(e.number);
    const std::size_t end_row = row_on(rows, to);

    v["SWP_DEZA"] = Value(from);
    v["SWP_ZWOL"] = Value(to);
    v["SWP_DATA"] = Value(to);
    work_time_rows(v, rows, end_row, from, to);
    // These points get blanks first, so the form finds them even when nothing fills them. This has
    // to stay ahead of POBEDEF, which writes to several of them.
    for (const char* n : {"SWP_T1",   "SWP_T2",   "SWP_T3",   "SWP_31A",  "SWP_32",   "SWP_41",  "SWP_56",
                          "SWP_5111", "SWP_5112", "SWP_5113", "SWP_5122", "SWP_5123", "SWP_611", "SWP_612",
                          "SWP_621",  "SWP_71",   "SWP_72",   "SWP_73",   "SWP_74",   "SWP_75"})
        v[n] = Value(std::string());
    earlier_positions(v, rows, end_row, from);
    // A blank code is not looked up, and the point stays empty.
    const std::string reason = trimmed(e.reason).empty() ? std::string() : trimmed(CZYTAJKOD(8, trimmed(e.reason)));
    put_line(v, "SWP_31", reason, 83);

    const std::vector<Absence> all = absences(e.number);
    const std::vector<std::string> unpaid = periods_newest_first(all, from, to, {"UB", "UC"});
    // SWP_52 holds the whole list, while the three numbered lines show the newest three;
    // more_unpaid tells that the list goes on.
    Value list = Value::array();
    for (const auto& p : unpaid) list.array_items().emplace_back(p);
    v["SWP_52"] = list;
    for (std::size_t k = 0; k < 3; ++k)
        put_line(v, "SWP_52" + std::to_string(k + 1), k < unpaid.size() ? unpaid[k] : std::string(), 72);
    c.more_unpaid = unpaid.size() > 3;
    leaves_in_parts(c, all, from, to);

    const PayrollSums sums = payroll_sums(e.number, from, to);
    leave_used(v, e, from, to, sums);
    v["SWP_57"] = Value(childcare_release(e, all, from, to));
    v["SWP_58"] = Value(digits(sums.sick_paid));
    v["SWP_59"] = Value(digits(sums.unpaid));

    const std::vector<std::string> military = periods_newest_first(all, from, to, {"SW"});
    for (std::size_t k = 0; k < 2; ++k)
        put_line(v, "SWP_510" + std::to_string(k + 1), k < military.size() ? military[k] : std::string(), 72);
    c.more_military = military.size() > 2;
    put_line(v, "SWP_5121",
             e.additional != 0 ? "Urlop dodatkowy: " + rt::fmt::str(e.additional, 2) + " dni" : std::string(), 72);
    non_contributory(v, e, all, from, to);

    // Has to be the last step: it overwrites points such as SWP_51A, SWP_521 and SWP_551 that were
    // filled above.
    POBEDEF(v, to);
    return c;
}

// With no end date the dismissal date of the current record is taken. When refusal is set,
// certificate stays at its defaults and must not be printed.
PreparedCertificate prepare_certificate(Date from, Date to) {
    PreparedCertificate p;
    if (to.empty()) to = current_employee().dismissed;
    p.refusal = certificate_refusal(to);
    if (p.refusal) return p;
    p.certificate = WYPSWP(certificate_start(from, to), to, from.empty());
    return p;
}

// ---- user-defined registers ----

std::vector<std::string> certificate_lines(const std::string& text, std::size_t lines, std::size_t width) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size() && out.size() < lines; at += width)
        out.push_back(line(text.substr(at, width), width));
    return out;
}

// Collects the register definitions that name a certificate point, joins the employee's entries
// for each into one text and spreads it over that point's lines. Definitions without matching
// entries leave the point as it was.
void POBEDEF(CertificateVars& v, Date to) {
    const Employee e = current_employee();
    if (e.number.empty()) return;
    struct Definition {
        std::string register_no, point;
        bool end_date = false, code = false;
    };
    std::vector<Definition> defs;
    {
        TableUse d(kDefesId, "DEFES", 1, "E");
        if (!d.ok()) return;
        rt::dbf::WorkArea& w = d.wa();
        for (w.go_top(); !w.eof(); w.skip()) {
            const std::string point = trimmed(field_text(w, "NRWSWPRES"));
            // Only the first character is tested here; for points beginning with 4 the last
            // character picks the lines further down.
            if (point.empty() || point[0] < '2' || point[0] > '6') continue;
            const Value d2 = w.get("DATA2DE"), kd = w.get("KODDE");
            defs.push_back(
                {field_text(w, "NRES"), point, d2.is_logical() && d2.logical(), kd.is_logical() && kd.logical()});
        }
    }
    if (defs.empty()) return;
    TableUse en(kEwidefId, "EWIDEF", 2, "E");
    if (!en.ok()) return;
    rt::dbf::WorkArea& w = en.wa();
    for (const Definition& d : defs) {
        std::string text;
        // The search key is the employee number directly followed by the register number, so the
        // rows of that pair lie together and the loop ends with them.
        if (w.seek(Value(e.number + d.register_no), true))
            for (; !w.eof() && field_text(w, "NREWID") == e.number && field_text(w, "NRES") == d.register_no;
                 w.skip()) {
                const Date at = field_date(w, "DATA1ES");
                // Entries dated before the hire in the employee record or after the certificate's
                // end are left out.
                if (at < e.hired || at > to) continue;
                // An entry reads "od", the start date, "do" and the end date if the definition
                // asks for it, a dash, the code if asked for, and the description. Several are
                // joined with commas.
                std::string entry = "od " + dtoc(at);
                if (d.end_date) entry += " do " + dtoc(field_date(w, "DATA2ES"));
                entry += " - ";
                if (d.code) entry += trimmed(field_text(w, "KODES")) + " ";
                entry += trimmed(field_text(w, "OPISES"));
                text += (text.empty() ? "" : ", ") + entry;
            }
        if (text.empty()) continue;
        std::vector<std::string> names;
        std::size_t width = 72;
        // Picks the lines a point may use and their width. A point 4 with an unlisted last
        // character leaves names empty, so no lines are cut and nothing is written.
        switch (d.point[0]) {
            case '2': names = {"SWP_21", "SWP_22", "SWP_23"}; break;
            case '3':
                names = {"SWP_32"};
                width = 59;
                break;
            case '4':
                switch (d.point.back()) {
                    case '1': names = {"SWP_51A"}; break;
                    case '2': names = {"SWP_521", "SWP_522", "SWP_523"}; break;
                    case '3': names = {"SWP_551", "SWP_552", "SWP_553"}; break;
                    case '7': names = {"SWP_5101", "SWP_5102"}; break;
                    case '8': names = {"SWP_5111", "SWP_5112", "SWP_5113"}; break;
                    case '9': names = {"SWP_5121", "SWP_5122", "SWP_5123"}; break;
                    default: break;
                }
                break;
            case '5':
                names = {"SWP_611", "SWP_612", "SWP_621"};
                width = 48;
                break;
            case '6': names = {"SWP_71", "SWP_72", "SWP_73", "SWP_74"}; break;
            default: break;
        }
        const std::vector<std::string> lines = certificate_lines(text, names.size(), width);
        // There are at most as many lines as names, so the index stays in range. Names beyond the
        // end of the text keep what WYPSWP put there.
        for (std::size_t k = 0; k < lines.size(); ++k) v[names[k]] = Value(lines[k]);
    }
}

}  // namespace hr
