#include "worktime/generation.hpp"

#include <algorithm>
#include <map>

#include "catalog/locks.hpp"
#include "common/date_periods.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trimmed;

// The table lock of KALEN for the length of a bulk change; the table's changes are committed before it goes.
class KalenLock {
public:
    explicit KalenLock(TableUse& use) : use_(use) {
        use_.select();
        locked_ = LOCKFILE(false);
    }
    ~KalenLock() {
        if (!locked_) return;
        try {
            use_.wa().commit();
            use_.wa().unlock_all();
        } catch (...) {}
    }
    bool locked() const { return locked_; }

private:
    TableUse& use_;
    bool locked_ = false;
};

// The group's row of the day, appended with its group and day when missing; false when no row could be had.
bool day_row(rt::dbf::WorkArea& wa, const KalenFields& k, std::string_view group, rt::Date day) {
    if (seek_day(wa, group, day)) return true;
    if (!ADDREC(false, true)) return false;
    wa.put_text(k.grupa, group_key(group));
    wa.put_date(k.dzien, day);
    return true;
}

// Record numbers of the group's rows from `from` on while `keep` holds for the day.
template <class Keep>
std::vector<std::uint32_t> rows_of(rt::dbf::WorkArea& wa, const KalenFields& k, std::string_view group, rt::Date from,
                                   Keep keep) {
    std::vector<std::uint32_t> out;
    const std::string g = group_key(group);
    wa.seek(rt::Value(from.empty() ? g : day_key(group, from)), true);
    for (; !wa.eof(); wa.skip()) {
        if (wa.get_text(k.grupa) != g || !keep(wa.get_date(k.dzien))) break;
        out.push_back(wa.recno());
    }
    return out;
}

void remove_rows(rt::dbf::WorkArea& wa, const std::vector<std::uint32_t>& rows, const CalendarProgress& progress) {
    long done = 0;
    for (auto r : rows) {
        wa.go_to(r);
        CZYSCREK();
        wa.delete_record();
        if (progress) progress(++done, static_cast<long>(rows.size()));
    }
}

}  // namespace

bool year_has_rows(std::string_view group, int year) {
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return false;
    rt::dbf::WorkArea& wa = use.wa();
    KalenFields k(wa);
    wa.seek(rt::Value(day_key(group, rt::Date::from_ymd(year, 1, 1))), true);
    return !wa.eof() && wa.get_text(k.grupa) == group_key(group) && wa.get_date(k.dzien).ymd().year == year;
}

std::optional<std::string> pattern_refusal(std::string_view pattern, const std::vector<std::string>& groups, int year) {
    std::string code = trimmed(pattern);
    if (!find_group(pattern)) return "Brak grupy "_cp + code + "w kalendarzu"_cp;
    for (const auto& g : groups)
        if (group_key(g) == group_key(pattern))
            return "Generowanie nie może odbyć się na podstawie tej samej grupy,;dla której generujemy kalendarz na rok!"_cp;
    TableUse use(kKalenId, "KALEN");
    if (!use.ok() || !seek_day(use.wa(), pattern, rt::Date::from_ymd(year, 1, 1)))
        return "W kalendarzu brak danych na rok "_cp + std::to_string(year) + " dla grupy "_cp + code;
    return std::nullopt;
}

int generate_year(std::string_view group, int year, const YearSettings& s, const CalendarProgress& progress) {
    if (year < 1 || !find_group(group)) return 0;
    const bool with_pattern = !trimmed(s.pattern).empty();
    if (with_pattern && pattern_refusal(s.pattern, {std::string(group)}, year)) return 0;
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return 0;
    rt::dbf::WorkArea& wa = use.wa();
    KalenFields k(wa);
    const rt::Date first = rt::Date::from_ymd(year, 1, 1), last = rt::Date::from_ymd(year, 12, 31);
    std::map<int, CalendarDay> pattern;  // by month * 100 + day
    KalenLock lock(use);
    if (!lock.locked()) return 0;
    if (with_pattern) {
        for (auto r : rows_of(wa, k, s.pattern, first, [&](rt::Date d) { return d <= last; })) {
            wa.go_to(r);
            auto v = wa.get_date(k.dzien).ymd();
            pattern[v.month * 100 + v.day] = read_day(wa, k);
        }
    }
    const auto holidays = public_holidays(year);
    const long total = last - first + 1;
    int written = 0;
    for (rt::Date d = first; d <= last; d = d + 1) {
        CalendarDay day;
        const int dow = d.dow();  // 1 Sunday .. 7 Saturday
        auto v = d.ymd();
        if (s.holidays && std::binary_search(holidays.begin(), holidays.end(), d)) {
            day.type = 'W';
        } else if (auto p = pattern.find(v.month * 100 + v.day); p != pattern.end()) {
            day = p->second;
        } else if (dow == 1 && s.sundays_holidays) {
            day.type = 'W';
        } else if (dow == 7 && s.free_saturdays) {
            day.type = 'O';
        } else {
            day.hours = s.hours;
        }
        if (!day_row(wa, k, group, d)) break;
        write_day(wa, k, day);
        ++written;
        if (progress) progress(written, total);
    }
    return written;
}

std::vector<CycleEntry> build_cycle(double start, const double work[4], const double free[4]) {
    std::vector<CycleEntry> out;
    std::int64_t s = czas_hundredths(start);  // decimal hundredths of the current clock time
    auto clock = [](std::int64_t h) { return RBGTOCZAS(static_cast<double>(((h % 2400) + 2400) % 2400) / 100.0); };
    for (int i = 0; i < 4; ++i) {
        std::int64_t w = hundredths(work[i]), f = hundredths(free[i]);
        if (w > 0) {
            CycleEntry e{clock(s), clock(s + w), ' '};
            out.push_back(e);
            s = (s + w) % 2400;
        }
        if (f > 0) {
            if (s + f >= 2400) out.push_back({0, 0, 'O'});
            s = (s + f) % 2400;
        }
    }
    return out;
}

namespace {
const char* const kWeekdayCodes[7] = {"PON", "WTO", "ŚRO", "CZW", "PIĄ", "SOB", "NIE"};
}

std::string weekday_codes(const std::set<int>& days) {
    std::string out;
    for (int d : days)
        if (d >= 1 && d <= 7) out += rt::utf8_to_cp852(kWeekdayCodes[d - 1]);
    return out;
}

std::set<int> weekdays_of(std::string_view codes) {
    std::set<int> out;
    for (int d = 1; d <= 7; ++d)
        if (codes.find(rt::utf8_to_cp852(kWeekdayCodes[d - 1])) != std::string_view::npos) out.insert(d);
    return out;
}

int iso_weekday(rt::Date d) {
    int dow = d.dow();  // 1 Sunday
    return dow == 1 ? 7 : dow - 1;
}

namespace {

bool empty_period(const CalendarDay& d, int p) {
    return hundredths(d.hours[static_cast<std::size_t>(2 * p)]) == 0 &&
           hundredths(d.hours[static_cast<std::size_t>(2 * p + 1)]) == 0;
}
void set_period(CalendarDay& d, int p, double from, double to) {
    d.hours[static_cast<std::size_t>(2 * p)] = from;
    d.hours[static_cast<std::size_t>(2 * p + 1)] = to;
}
void clear_from(CalendarDay& d, int p) {
    for (; p < 4; ++p) set_period(d, p, 0, 0);
}

// The weekly lines on one day, in their precedence.
void weekly_day(CalendarDay& day, int weekday, const FillSettings& s) {
    bool applied[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const WeekLine& l = s.lines[i];
        if (l.weekdays.empty() || !l.weekdays.count(weekday)) continue;
        if (s.skip_free && day.type == 'O' && l.type == 'O') continue;
        if (s.skip_holidays_weekly && day.type == 'W') continue;
        if (i == 0) {
            set_period(day, 0, l.from, l.to);
            clear_from(day, 1);
        } else if (i == 1) {
            if (empty_period(day, 0) || !applied[0]) {
                set_period(day, 0, l.from, l.to);
                clear_from(day, 1);
            } else {
                set_period(day, 1, l.from, l.to);
                clear_from(day, 2);
            }
        } else {
            if (empty_period(day, 0) || (!applied[0] && !applied[1])) {
                set_period(day, 0, l.from, l.to);
                set_period(day, 1, 0, 0);
                set_period(day, 2, 0, 0);
            } else if (empty_period(day, 1) || !applied[1]) {
                set_period(day, 1, l.from, l.to);
                set_period(day, 2, 0, 0);
            } else {
                set_period(day, 2, l.from, l.to);
            }
            set_period(day, 3, 0, 0);
        }
        day.type = l.type;
        applied[i] = true;
    }
}

}  // namespace

bool fill_calendar(std::string_view group, rt::Date from, rt::Date to, const FillSettings& s,
                   const CalendarProgress& progress) {
    if (from.empty() || to.empty() || to < from) return false;
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return false;
    rt::dbf::WorkArea& wa = use.wa();
    KalenFields k(wa);
    KalenLock lock(use);
    if (!lock.locked()) return false;
    const auto cycle = s.cyclic ? build_cycle(s.start, s.work, s.free) : std::vector<CycleEntry>{};
    std::size_t next = 0;
    const long total = to - from + 1;
    long done = 0;
    for (rt::Date d = from; d <= to; d = d + 1) {
        if (!day_row(wa, k, group, d)) break;
        CalendarDay day = read_day(wa, k);
        if (s.cyclic) {
            if (!cycle.empty() && !(day.type == 'W' && s.skip_holidays_cyclic)) {
                const CycleEntry& e = cycle[next];
                set_period(day, 0, e.from, e.to);
                if (day.type != 'W') day.type = e.type;
                next = (next + 1) % cycle.size();
            }
        } else {
            weekly_day(day, iso_weekday(d), s);
        }
        write_day(wa, k, day);
        if (progress) progress(++done, total);
    }
    return true;
}

DeleteResult delete_group(std::string_view group, const CalendarProgress& progress) {
    {
        TableUse use(kKalenId, "KALEN");
        if (!use.ok()) return DeleteResult::LockFailed;
        rt::dbf::WorkArea& wa = use.wa();
        KalenFields k(wa);
        KalenLock lock(use);
        if (!lock.locked()) return DeleteResult::LockFailed;
        remove_rows(wa, rows_of(wa, k, group, {}, [](rt::Date) { return true; }), progress);
    }
    TableUse use(kKalengrId, "KALENGR");
    if (!use.ok()) return DeleteResult::LockFailed;
    use.select();
    if (!use.wa().seek(rt::Value(group_key(group)))) return DeleteResult::Deleted;
    if (!LOCKREC(false)) return DeleteResult::LockFailed;
    CZYSCREK();
    use.wa().delete_record();
    use.wa().commit();
    use.wa().unlock_all();
    return DeleteResult::Deleted;
}

DeleteResult delete_group_year(std::string_view group, int year, const CalendarProgress& progress) {
    TableUse use(kKalenId, "KALEN");
    if (!use.ok()) return DeleteResult::LockFailed;
    rt::dbf::WorkArea& wa = use.wa();
    KalenFields k(wa);
    KalenLock lock(use);
    if (!lock.locked()) return DeleteResult::LockFailed;
    auto rows = rows_of(wa, k, group, rt::Date::from_ymd(year, 1, 1), [&](rt::Date d) { return d.ymd().year == year; });
    if (rows.empty()) return DeleteResult::Nothing;
    remove_rows(wa, rows, progress);
    return DeleteResult::Deleted;
}

bool add_group(std::string_view code, std::string_view name, double norm) {
    if (rt::fmt::alltrim(code).empty()) return false;
    TableUse use(kKalengrId, "KALENGR");
    if (!use.ok()) return false;
    use.select();
    rt::dbf::WorkArea& wa = use.wa();
    if (wa.seek(rt::Value(group_key(code)))) return false;
    if (!ADDREC(false)) return false;
    wa.put("GRUPA", rt::Value(group_key(code)));
    wa.put("NAZWA", rt::Value(std::string(name)));
    wa.put("DOBRBG", rt::Value::number(norm, 2));
    wa.commit();
    wa.unlock_all();
    return true;
}

bool update_group(std::string_view code, std::string_view name, double norm) {
    TableUse use(kKalengrId, "KALENGR");
    if (!use.ok()) return false;
    use.select();
    rt::dbf::WorkArea& wa = use.wa();
    if (!wa.seek(rt::Value(group_key(code)))) return false;
    if (!LOCKREC(false)) return false;
    wa.put("NAZWA", rt::Value(std::string(name)));
    wa.put("DOBRBG", rt::Value::number(norm, 2));
    wa.commit();
    wa.unlock_all();
    return true;
}

}  // namespace hr
