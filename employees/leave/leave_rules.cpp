/*
 * Works out annual leave from seniority, position, hire date, FTE periods and absences. LICZURLNAL
 * picks the calculation by the year of the reference date and adds the caller's addend; KODURLNAL
 * gives the figure without the first-year, hire-year and absence reductions. From 2004 both weight
 * the base through weigh, which asks PIERWSZYROBOCZY in which month an FTE period starts to count.
 * ILEMABS reads the absence table on its own, and its result enters from_2004 as
 * LeaveInputs::absence_months, so it has to be known before LICZURLNAL is called.
 */
#include "employees/leave/leave_rules.hpp"

#include <algorithm>
#include <cmath>

#include "employees/today.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

int year_of(rt::Date d) { return d.ymd().year; }
rt::Date jan1(int y) { return rt::Date::from_ymd(y, 1, 1); }
rt::Date dec31(int y) { return rt::Date::from_ymd(y, 12, 31); }
rt::Date first_of_month(rt::Date d) {
    rt::Ymd v = d.ymd();
    return rt::Date::from_ymd(v.year, v.month, 1);
}
rt::Date first_of_next_month(rt::Date d) {
    rt::Ymd v = d.ymd();
    return v.month == 12 ? jan1(v.year + 1) : rt::Date::from_ymd(v.year, v.month + 1, 1);
}
bool is_month_end(rt::Date d) { return !d.empty() && (d + 1).ymd().day == 1; }

// Rounding up on an exact fraction (den > 0): the whole part, plus 1 when a positive fraction is left.
std::int64_t round_up(std::int64_t num, std::int64_t den) {
    if (den <= 0) return 0;
    // Integer division drops the fraction toward zero, so only a positive remainder adds 1: 5/12
    // gives 1, -5/12 gives 0.
    return num / den + (num % den > 0 ? 1 : 0);
}

// The weighted entitlement is kept exactly as a count of 1/12000 days: base x FTE thousandths x months.
constexpr std::int64_t kWholeDay = 12 * 1000;

// Step 2 of the rules: the base weighted by the FTE periods, from the latest, each from the first of its month (or
// of the next month when it starts after the month's first working day) up to where the later one began.
std::int64_t weigh(int base, FteList fte, std::string_view group, rt::Date reference, int year, rt::Date p,
                   bool skip_first) {
    std::int64_t w = 0;
    // `fte` must not be empty. It is a copy, so moving the oldest period's start back to 1
    // January, which closes a gap at the start of the year, does not reach the caller's list.
    if (fte.back().start > jan1(year)) fte.back().start = jan1(year);
    for (std::size_t i = 0; i < fte.size(); ++i) {
        if (i == 0 && skip_first) continue;
        const FtePeriod& f = fte[i];
        if (f.start > reference) continue;
        bool earliest = i + 1 == fte.size();
        rt::Date from =
            earliest || PIERWSZYROBOCZY(group, f.start) ? first_of_month(f.start) : first_of_next_month(f.start);
        // Base 26, half time from 10 April with working days before it, full time earlier: the
        // later period counts 8 months from 1 May (26 x 500 x 8 = 104000), the earlier one 4
        // months (26 x 1000 x 4 = 104000), and 208000 / 12000 rounds up to 18 days.
        if (f.start <= p && p >= jan1(year)) {
            int months = ILEMIES(std::max(from, jan1(year)), std::min(p, jan1(year + 1)));
            w += std::int64_t{base} * f.fte_milli * months;
        }
        // The next older period ends where this one began to count, so no month is counted twice.
        // A period skipped above leaves p alone, and the older one takes over its months.
        p = from;
    }
    return w;
}

int base_from_2004(const LeaveInputs& in, int year, int s) {
    if (!in.birth.empty() && is_apprentice(in.position)) return year - year_of(in.birth) < 18 ? 26 : 20;
    return s < 10 ? 20 : 26;
}

int from_2004(const LeaveInputs& in, int year) {
    const int s = seniority_years(in.seniority_start, in.school_years, in.reference);
    const int base = base_from_2004(in, year, s);

    // p is the first day no longer counted: a contract ending 15 June counts the whole of June and
    // makes p 1 July. A dismissal date leaves p at the next 1 January and makes weigh pass over
    // the latest period instead.
    rt::Date p = jan1(year + 1);
    if (in.dismissal.empty() && !in.contract_end.empty() && year_of(in.contract_end) == year)
        p = first_of_next_month(in.contract_end);
    const rt::Date p0 = p;

    std::int64_t w = std::int64_t{base} * kWholeDay;
    if (!in.fte.empty()) w = weigh(base, in.fte, in.group, in.reference, year, p, !in.dismissal.empty());
    std::int64_t days = round_up(w, kWholeDay);
    // Kept before the steps below change `days`, because the absence deduction is a share of the
    // full entitlement.
    const std::int64_t full = days;
    const std::int64_t year_months = ILEMIES(jan1(year), p0);

    // The first year of working life.
    if (!in.seniority_start.empty() && year_of(in.seniority_start) == year) {
        rt::Date to = in.reference;
        // From 1 September to 31 December ILEMIES counts 3 months; moving the end to 1 January
        // gives all 4.
        if (to == dec31(year) && !is_month_end(in.seniority_start)) to = to + 1;
        int m = ILEMIES(in.seniority_start, to);
        if (m < 12) {
            if (is_apprentice(in.position))
                days = m < 6 ? 0 : 12;
            else
                days = m < 1 ? 0 : round_up(m * w, year_months * kWholeDay);
        }
    }
    // The hire year, less what the previous employer gave.
    if (!in.hire.empty() && ILEMIES(first_of_month(in.hire), jan1(year + 1)) <= 12) {
        std::int64_t share = round_up(ILEMIES(first_of_month(in.hire), p0) * w, year_months * kWholeDay);
        // Hired in May with 26 days for the year and 10 already used: the share is 8/12 of 26,
        // rounded up to 18, but 26 - 10 = 16 is less and stands.
        days = std::max<std::int64_t>(0, std::min<std::int64_t>(days - in.used_before, share));
    }
    // Months of long absence.
    if (in.absence_months < 0) {
        days = 0;
    } else if (in.absence_months > 0) {
        // Kept as one fraction so that it is rounded once: 26 days with 3 months of absence give
        // (312 - 78) / 12 = 19.5, so 20.
        days = std::max<std::int64_t>(0, round_up(days * 12 - full * in.absence_months, 12));
    }
    return static_cast<int>(days);
}

int from_1997(const LeaveInputs& in, int year) {
    const int s = seniority_years(in.seniority_start, in.school_years, in.reference);
    int base;
    if (!in.birth.empty() && is_apprentice(in.position))
        base = year - year_of(in.birth) < 18 ? 26 : 20;
    else
        base = s < 6 ? 18 : s < 10 ? 20 : 26;

    // Seasonal work: one and a half days a month.
    if (is_seasonal(in.position) && !in.hire.empty())
        return static_cast<int>(round_up(std::int64_t{ILEMIES(in.hire, in.reference)} * 3, 2));
    // Counted from the seniority start without the school years, which can only raise the base:
    // under 6 months gives nothing, under 12 half the base.
    int worked = ILEMIES(in.seniority_start, in.reference);
    if (worked < 12) return worked < 6 ? 0 : base / 2;
    if (!in.hire.empty()) {
        int n = ILEMIES(first_of_month(in.hire), jan1(year + 1));
        if (n < 12) return static_cast<int>(std::min<std::int64_t>(base - in.used_before, round_up(n * base, 12)));
    }
    return base;
}

int before_1997(const LeaveInputs& in) {
    const int s = seniority_years(in.seniority_start, in.school_years, in.reference);
    if (s < 1) return 0;
    return s < 3 ? 14 : s < 6 ? 17 : s < 10 ? 20 : 26;
}

}  // namespace

// 31 January to 28 February of a common year is 1 month, both being month-ends; to 27 February it
// is 0.
int ILEMIES(rt::Date a, rt::Date b) {
    rt::Ymd x = a.ymd(), y = b.ymd();
    int n = (y.year - x.year) * 12 + (y.month - x.month);
    bool both_month_ends = is_month_end(b) && is_month_end(a);
    if (y.day < x.day && n > 0 && !both_month_ends) --n;
    return n;
}

int ILELAT(rt::Date date, rt::Date end) { return year_of(end.empty() ? today() : end) - year_of(date); }

bool PIERWSZYROBOCZY(std::string_view group, rt::Date date) {
    if (date.empty()) return false;
    // Answered before KALEN is opened, so the first of a month qualifies even without a calendar.
    if (date.ymd().day == 1) return true;
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return false;
    auto& wa = use.wa();
    KalenFields f(wa);
    for (rt::Date d = first_of_month(date); d < date; d = d + 1) {
        if (!seek_day(wa, group, d)) return false;
        if (!is_day_off(read_day(wa, f).hours)) return false;
    }
    return true;
}

std::int64_t fte_thousandths(double fte) { return std::llround(fte * 1000); }

int seniority_years(rt::Date seniority_start, int school_years, rt::Date at) {
    int years = 0;
    // An empty or later start gives no years of its own, but the school years are still added.
    if (!seniority_start.empty() && !at.empty() && seniority_start <= at) {
        rt::Ymd s = seniority_start.ymd(), a = at.ymd();
        years = a.year - s.year;
        if (a.month < s.month || (a.month == s.month && a.day < s.day)) --years;
    }
    return years + school_years;
}

bool is_apprentice(std::string_view position) {
    std::string p = rt::upper(position);
    return p.find("UCZEŃ"_cp) != std::string::npos || p.find("UCZEN") != std::string::npos;
}

bool is_seasonal(std::string_view position) { return rt::upper(position).find("SEZON") != std::string::npos; }

double LICZURLNAL(const LeaveInputs& in) {
    int year = year_of(in.reference);
    int days = year >= 2004 ? from_2004(in, year) : year >= 1997 ? from_1997(in, year) : before_1997(in);
    return days + in.addend;
}

int KODURLNAL(int school_years, rt::Date seniority_start, rt::Date reference, rt::Date hire, std::string_view position,
              rt::Date birth, const FteList& fte, std::string_view group) {
    const bool given = !reference.empty();
    if (!given) {
        reference = today();
        rt::Value open = KADRYUP(4);
        // With 2023 open and today in 2024 the reference becomes 31 December 2023; when the
        // setting is not a number, today stays.
        if (open.is_number()) reference = std::min(reference, dec31(static_cast<int>(open.number())));
    }
    const int year = year_of(reference);
    const int s = seniority_years(seniority_start, school_years, reference);
    int base;
    if (!birth.empty() && is_apprentice(position)) {
        base = year - year_of(birth) < 18 ? 26 : 20;
    } else if (year <= 2003 && is_seasonal(position) && !hire.empty()) {
        return static_cast<int>(round_up(std::int64_t{ILEMIES(hire, reference)} * 3, 2));
    } else if (year <= 2003 && s < 6) {
        base = 18;
    } else {
        base = s < 10 ? 20 : 26;
    }
    // `given` makes weigh leave out the latest FTE period when the caller passed a date; with an
    // empty date that period counts.
    if (year >= 2004 && !fte.empty())
        return static_cast<int>(round_up(weigh(base, fte, group, reference, year, jan1(year + 1), given), kWholeDay));
    return base;
}

int ILEMABS(std::string_view employee, int year) {
    TableUse use(kAbsencId, "ABSENC");
    if (!use.ok()) return 0;
    auto& wa = use.wa();
    const int f_emp = wa.field_index("NREWID"), f_from = wa.field_index("DATA1"), f_to = wa.field_index("DATA2"),
              f_kind = wa.field_index("TYP_ABSEN");
    std::string emp(employee.substr(0, 6));
    emp.resize(6, ' ');
    auto mine = [&] { return !wa.eof() && wa.get_text(f_emp) == emp; };
    // The search key is the employee followed by the date, so the rows must be ordered that way;
    // the test after it makes sure the row found is this employee's and starts in year y.
    auto first_starting_in = [&](int y) {
        wa.seek(rt::Value(emp + rt::fmt::dtos(jan1(y))), true);
        return mine() && year_of(wa.get_date(f_from)) == y;
    };

    if (first_starting_in(year)) {
        std::uint32_t first = wa.recno();
        // The row just before may be an absence begun earlier and ending in this year. If it is
        // not, the walk goes back to the first row of the year.
        wa.skip(-1);
        bool reaching_in =
            !wa.bof() && mine() && wa.get_date(f_from) < jan1(year) && year_of(wa.get_date(f_to)) == year;
        if (!reaching_in) wa.go_to(first);
    } else if (!first_starting_in(year - 1)) {
        return 0;
    }

    long days = 0, months = 0, long_days = 0, long_months = 0;
    bool long_ones = false, began_before = false, ends_after = false;
    for (; mine() && wa.get_date(f_from) <= dec31(year); wa.skip()) {
        std::string kind = wa.get_text(f_kind);
        bool unpaid = kind == "UC" || kind == "UB" || kind == "SW" || kind == "NN";
        bool long_absence = kind == "YZ" || kind == "UY";
        rt::Date from = wa.get_date(f_from), to = wa.get_date(f_to);
        if ((!unpaid && !long_absence) || from.empty() || to.empty()) continue;
        rt::Date a = std::max(from, jan1(year)), b = std::min(to, dec31(year));
        // b - a leaves out the last day, so a one-day absence adds nothing, and one that ended
        // before the year comes out negative and is dropped.
        if (b - a <= 0) continue;
        rt::Ymd x = a.ymd(), y = b.ymd();
        long m = (y.year - x.year) * 12 + (y.month - x.month) - (y.day > x.day ? 1 : 0);
        if (long_absence) {
            long_ones = true;
            long_days += b - a;
            long_months += m;
            if (from < jan1(year)) began_before = true;
            if (to > dec31(year)) ends_after = true;
        } else {
            days += b - a;
            months += m;
        }
    }
    if (began_before && ends_after) return -1;
    // YZ and UY totals are added only when one of those absences began before the year; otherwise
    // the UC, UB, SW and NN rows alone make the result.
    if (!long_ones || began_before) {
        days += long_days;
        months += long_months;
    }
    // Counting days as well lets short absences add up: two of 20 days make 40, so at least 1
    // month.
    return static_cast<int>(std::max(months, days / 30));
}

}  // namespace hr
