/*
 * Works out whether a new or changed absence exceeds a yearly allowance or a benefit period, and
 * returns the texts to show. absence_limits first adds up the year for OZ, OP and UZ, then joins
 * related absences into a chain and compares its length with the benefit period table. It reads no
 * employee or absence rows itself: SPRLIMABS loads them, calls it and flattens the findings into
 * one list. The row being changed must be named by its record number, or its days count twice.
 */
#include "employees/absences/absence_limits.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "catalog/table_use.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "worktime/absence_days.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"
#include "worktime/time_units.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trim_blanks;

// Blanks are trimmed from `kind` only, so the lists must hold their codes without padding.
bool one_of(std::string_view kind, const std::vector<std::string>& kinds) {
    return std::find(kinds.begin(), kinds.end(), trim_blanks(kind)) != kinds.end();
}

rt::Date jan1(int y) { return rt::Date::from_ymd(y, 1, 1); }
rt::Date dec31(int y) { return rt::Date::from_ymd(y, 12, 31); }

}  // namespace

// absence_limits returns at once for a kind missing here, so a kind added to the tables below has
// no effect until it is in this list too.
bool has_limits(std::string_view kind) {
    static const std::vector<std::string> kinds = {"OP", "OZ", "UZ", "CD", "CS", "CW", "CZ", "WD", "WP",
                                                   "DM", "D8", "MZ", "M8", "RO", "R8", "R6", "UT"};
    return one_of(kind, kinds);
}

// Order matters where a kind stands in two rows: a CD chain of 280 days is reported against 270,
// and one of 200 days falls through to the 182 row. CW is only in the 270 row, so 200 days of it
// raise nothing.
std::span<const BenefitPeriodLimit> benefit_period_limits() {
    static const std::vector<BenefitPeriodLimit> limits = {
        {{"CD", "CS", "CW", "CZ", "WD", "WP"}, 270, "270 dni okresu zasiłkowego"_cp, "chorobowego"},
        {{"CD", "CS", "CZ", "WD", "WP"}, 182, "182 dni okresu zasiłkowego"_cp, "chorobowego"},
        {{"RO", "DM", "D8"},
         42,
         "6 tygodni dodatkowego urlopu macierzyńskiego"_cp,
         "dodatkowego urlopu macierzyńskiego"_cp},
        {{"MZ", "M8"}, 140, "20 tygodni urlopu macierzyńskiego"_cp, "urlopu macierzyńskiego"_cp},
        {{"R6"}, 182, "26 tygodni urlopu rodzicielskiego 60%"_cp, "urlopu rodzicielskiego"},
        {{"R8"}, 224, "32 tygodnie urlopu rodzicielskiego 80%"_cp, "urlopu rodzicielskiego"},
        {{"UT"}, 14, "2 tygodnie urlopu ojcowskiego"_cp, "urlopu ojcowskiego"},
    };
    return limits;
}

// The first rule that holds the kind is the one used. CD and CS chain with each other, while the
// kinds of the other two rules chain only with their own kind.
std::span<const BenefitPeriodRule> benefit_period_rules() {
    static const std::vector<BenefitPeriodRule> rules = {
        {{"CD", "CS"}, {"CD", "CS"}, true, 60},
        {{"CW", "CZ", "WD", "WP"}, {}, true, 60},
        {{"DM", "D8", "MZ", "M8", "RO", "R8", "R6", "UT"}, {}, false, 1},
    };
    return rules;
}

// Walks the spans by start date and adds up their lengths, starting again at each gap that is too
// wide until the chain holds the new absence. With gap 60, 1-10 January and 1-5 March of a common
// year lie 50 days apart and give 10 + 5 = 15; with gap 1 only the span at `index` would count.
int benefit_chain_days(std::vector<Span> spans, std::size_t index, int gap) {
    if (index >= spans.size()) return 0;
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return spans[a].start < spans[b].start; });
    int length = 0;
    bool holds_new = false;
    rt::Date chain_end;
    for (std::size_t i : order) {
        const Span& s = spans[i];
        if (!chain_end.empty() && s.start - chain_end > gap) {
            // The first break after the new absence closes its chain; a break before it only
            // discards the earlier days.
            if (holds_new) break;
            length = 0;
        }
        length += s.end - s.start + 1;
        // Keeps the latest end, so a short span lying within a longer one does not move the
        // chain's end back and open a false gap.
        chain_end = chain_end.empty() ? s.end : std::max(chain_end, s.end);
        if (i == index) holds_new = true;
    }
    return holds_new ? length : 0;
}

// Works on whole hundredths: 16.00 gives "16", 12.50 gives "12.5" and 12.25 stays "12.25".
std::string message_number(double v) {
    const std::int64_t h = hundredths(v);
    if (h % 100 == 0) return std::to_string(h / 100);
    std::string s(rt::fmt::alltrim(rt::fmt::str(static_cast<double>(h) / 100.0, 20, 2)));
    if (s.back() == '0') s.pop_back();
    return s;
}

LimitFindings absence_limits(const LimitQuery& q, const std::vector<AbsenceRow>& absences) {
    LimitFindings f;
    const std::string kind = trim_blanks(q.kind);
    if (!has_limits(kind) || q.start.empty() || q.end.empty()) return f;
    const std::string& group = q.employee.leave.group;
    const std::string& number = q.employee.leave.number;
    const int year = q.start.ymd().year;
    const rt::Date first = jan1(year), last = dec31(year);

    std::vector<AbsenceRow> others;
    // Rows lacking either date are left out, since the sums and chains below subtract dates.
    for (const AbsenceRow& a : absences)
        if ((q.own == 0 || a.recno != q.own) && !a.start.empty() && !a.end.empty()) others.push_back(a);

    // An absence's share of the year: its stored days (hours) when it lies wholly inside, else its part inside.
    auto inside = [&](const AbsenceRow& a) { return a.start >= first && a.end <= last; };
    // Adds the new absence to the others of its kind in the year of its start, in DAYSI days when
    // `working`, else in calendar days. An earlier absence from 30 December to 3 January gives the
    // new year 3 calendar days.
    auto year_days = [&](bool working) {
        int sum = 0;
        for (const AbsenceRow& a : others) {
            if (trim_blanks(a.kind) != kind || a.end < first || a.start > last) continue;
            if (inside(a))
                sum += a.days;
            else if (working)
                sum += DAYSI(group, std::max(a.start, first), std::min(a.end, last), kind);
            else
                sum += std::min(a.end, last) - std::max(a.start, first) + 1;
        }
        // Days after 31 December are not charged to the start's year: a new absence from 30
        // December to 3 January adds 2 calendar days.
        const rt::Date to = std::min(q.end, last);
        return sum + (working ? DAYSI(group, q.start, to, kind) : to - q.start + 1);
    };
    // Sums whole hundredths so that fractions of hours do not pile up rounding errors before the
    // comparison with the limit.
    auto year_hours = [&] {
        std::int64_t sum = 0;
        for (const AbsenceRow& a : others) {
            if (trim_blanks(a.kind) != kind || a.end < first || a.start > last) continue;
            sum +=
                hundredths(inside(a) ? a.hours : RBGPR(group, number, std::max(a.start, first), std::min(a.end, last)));
        }
        // Hours that were entered are taken whole, even if the absence runs past the year; only
        // the RBGPR figure is cut at 31 December.
        sum += hundredths(q.hours ? *q.hours : RBGPR(group, number, q.start, std::min(q.end, last)));
        return static_cast<double>(sum) / 100.0;
    };

    if (kind == "OZ" && q.child_care_hours) {
        if (q.start.ymd().year != q.end.ymd().year || q.start.ymd().month != q.end.ymd().month)
            f.notice =
                "Absencja nie powinna obejmować przełomu miesiąca;ze względu na trudność rozliczenia. Proszę "
                "zarejestrować;absencję oddzielnie na każdy miesiąc."_cp;
        const std::int64_t fte = std::llround(q.employee.fte * 1000);
        // 16 hours scaled by the fte in thousandths and rounded up to a full hour: 0.5 gives 8,
        // and 0.33 gives 5.28, so 6. An fte of 0 makes the limit 0.
        const std::int64_t limit = (16 * fte + 999) / 1000;
        const double hours = year_hours();
        if (hundredths(hours) > limit * 100)
            f.questions.push_back(
                "W roku kalendarzowym przysługuje "_cp + std::to_string(limit) +
                " godz. opieki nad dzieckiem.;Po wprowadzeniu tej absencji pracownik będzie;miał "_cp +
                message_number(hours) + " godz. opieki nad dzieckiem."_cp);
    } else if (kind == "OZ") {
        const int days = year_days(true);
        if (days > 2)
            f.questions.push_back(
                "W roku kalendarzowym przysługują 2 dni opieki nad dzieckiem.;Po wprowadzeniu tej absencji "
                "pracownik będzie;miał "_cp +
                std::to_string(days) + " dni opieki nad dzieckiem."_cp);
    } else if (kind == "OP") {
        // Care allowance counts calendar days, unlike OZ and UZ, which go through DAYSI.
        const int days = year_days(false);
        if (days > 60)
            f.questions.push_back(
                "W roku kalendarzowym przysługują tylko 60 dni;zasiłku opiekuńczego.;Po wprowadzeniu tej absencji "
                "pracownik będzie;miał "_cp +
                std::to_string(days) + " dni zasiłku opiekuńczego."_cp);
    } else if (kind == "UZ") {
        const int days = year_days(true);
        if (days > 4)
            f.questions.push_back(
                "W roku kalendarzowym przysługują tylko 4 dni;urlopu na żądanie.;Po wprowadzeniu tej absencji "
                "pracownik będzie;miał "_cp +
                std::to_string(days) + " dni urlopu na żądanie."_cp);
    }

    for (const BenefitPeriodRule& rule : benefit_period_rules()) {
        if (!one_of(kind, rule.kinds)) continue;
        std::vector<Span> spans;
        for (const AbsenceRow& a : others) {
            const bool related = rule.related.empty() ? trim_blanks(a.kind) == kind : one_of(a.kind, rule.related);
            if (related && (!rule.same_kodch || trim_blanks(a.kodch) == trim_blanks(q.kodch)))
                spans.push_back({a.start, a.end});
        }
        // The new absence goes in last, which is why its index is the size less one.
        spans.push_back({q.start, q.end});
        const int length = benefit_chain_days(spans, spans.size() - 1, rule.gap);
        for (const BenefitPeriodLimit& l : benefit_period_limits()) {
            if (!one_of(kind, l.kinds) || length <= l.more_than) continue;
            f.questions.push_back("Pracownik przekroczył "_cp + l.text +
                                  ";Po wprowadzeniu tej absencji pracownik będzie;miał "_cp + std::to_string(length) +
                                  " dni " + l.tail + ".");
            // One question per chain is enough: a longer limit exceeded implies the shorter one
            // listed after it.
            break;
        }
        break;
    }
    return f;
}

std::vector<std::string> SPRLIMABS(std::string_view employee, rt::Date start, rt::Date end, std::string_view kind,
                                   std::string_view kodch, std::optional<double> hours, std::uint32_t own) {
    std::vector<std::string> out;
    auto e = find_absence_employee(employee);
    if (!e) return out;
    LimitQuery q;
    q.employee = *e;
    q.start = start;
    q.end = end;
    q.kind = std::string(kind);
    q.kodch = std::string(kodch);
    q.hours = hours;
    q.own = own;
    // The year of the start alone decides between hours and days, also for an absence that ends in
    // the next year.
    q.child_care_hours = !start.empty() && child_care_in_hours(employee, start.ymd().year);
    if (!q.child_care_hours) q.hours.reset();
    LimitFindings f = absence_limits(q, employee_absences(employee));
    if (f.notice) out.push_back(*f.notice);
    out.insert(out.end(), f.questions.begin(), f.questions.end());
    return out;
}

}  // namespace hr
