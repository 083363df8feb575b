/*
 * Counts the days of an absence and finds the day after its end, in calendar days or in working
 * days read from a group's calendar. Both functions first ask counts_working_days and, for its
 * kinds, step day by day through a DaysOff cursor. The cursor only reads forward, so days must be
 * asked for in ascending order.
 */
#include "worktime/absence_days.hpp"

#include <optional>
#include <string>

#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

using rt::operator""_cp;

bool counts_working_days(std::string_view kind) {
    const std::string k = rt::fmt::trim_blanks(kind);
    for (const char* w : {"UW", "UZ", "NN", "NU", "UO", "PP", "SK", "OZ"})
        if (k == w) return true;
    return false;
}

namespace {

// Walks the group's calendar rows from `from` on in date order; `next_day_off(d)` answers for days in ascending
// order whether d is a day off (no row: not off).
class DaysOff {
public:
    DaysOff(std::string_view group, rt::Date from) : use_(kKalenId, "KALEN"), group_(group_key(group)) {
        if (!use_.ok()) return;
        k_.emplace(use_.wa());
        // Without the table or either of its fields row_ stays false, so no day is taken as a day
        // off.
        if (k_->grupa < 0 || k_->dzien < 0) return;
        use_.wa().seek(rt::Value(day_key(group, from)), true);
        load();
    }
    // Whether the day has a row; `off` tells whether that row is a day off.
    bool row_of(rt::Date d, bool& off) {
        while (row_ && row_day_ < d) {
            use_.wa().skip();
            load();
        }
        if (!row_ || row_day_ != d) return false;
        off = row_off_;
        return true;
    }

private:
    void load() {
        auto& wa = use_.wa();
        // The group is compared here because the walk can run on into another group's rows.
        row_ = !wa.eof() && wa.get_text(k_->grupa) == group_;
        if (!row_) return;
        row_day_ = wa.get_date(k_->dzien);
        row_off_ = is_day_off(read_day(wa, *k_).hours);
    }

    TableUse use_;
    std::string group_;
    std::optional<KalenFields> k_;
    bool row_ = false;
    rt::Date row_day_;
    bool row_off_ = false;
};

}  // namespace

int DAYSI(std::string_view group, rt::Date from, rt::Date to, std::string_view kind, const AlertHook& warn) {
    if (from.empty() || to.empty() || to < from) return 0;
    // Both ends count: the 1st to the 5th gives 5.
    int days = to - from + 1;
    if (!counts_working_days(kind)) return days;
    DaysOff cal(group, from);
    bool missing = false;
    for (rt::Date d = from; d <= to; d = d + 1) {
        bool off = false;
        if (!cal.row_of(d, off))
            missing = true;
        else if (off)
            --days;
    }
    if (missing && warn) warn("Brak pełnego kalendarza dla grupy "_cp + rt::fmt::trim_blanks(group) + "!!!"_cp);
    return days;
}

rt::Date DATASI(std::string_view group, rt::Date from, int days, std::string_view kind) {
    if (from.empty() || days <= 0) return from;
    if (!counts_working_days(kind)) return from + days;
    DaysOff cal(group, from);
    rt::Date d = from;
    // With a Friday start, two days and a free weekend, Friday and Monday are counted and the
    // result is Tuesday.
    for (int counted = 0; counted < days; d = d + 1) {
        bool off = false;
        if (!cal.row_of(d, off) || !off) ++counted;
    }
    return d;
}

}  // namespace hr
