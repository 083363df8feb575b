/*
 * Computes the personnel statistics: average employment over a period, employment at points in
 * time, people hired or dismissed, and a breakdown by department on one day. The loaders read the
 * tables into Employee records and sort their rows, and the lookups by day depend on that sorting.
 * The repairs write missing dates to POPS and to the loaded rows alike, so they have to run before
 * a statistic that should see them. The statistics then work on the loaded rows, apart from
 * ZATRUD, which also reads ABSENC itself. Table positions and the selected work area are shared
 * with the rest of the program.
 */
#include "declarations/statistics/statistics.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "catalog/locks.hpp"
#include "common/money.hpp"
#include "declarations/print_support.hpp"
#include "employees/utilities.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/stores/stores.hpp"

namespace hr {
// The first history row's date for a hiring date (employees/card/card_save.cpp).
rt::Date first_history_date(rt::Date hire, rt::Date dismissed);
}  // namespace hr

namespace hr::stats {

using rt::operator""_cp;
using rt::Value;

namespace {

// Field readers by index (-1: the field is missing).
struct Fields {
    // The reader holds the work area, not a record, so its results follow whatever record is
    // current.
    rt::dbf::WorkArea& wa;
    int idx(std::string_view name) const { return wa.field_index(name); }
    std::string text(int i) const { return i < 0 ? std::string() : wa.get_text(i); }
    rt::Date date(int i) const { return i < 0 ? rt::Date{} : wa.get_date(i); }
    double number(int i) const { return i < 0 ? 0.0 : wa.get_number(i); }
};

bool newer_first(const HistoryRow& a, const HistoryRow& b) { return a.start > b.start; }

// Both ends count: the 1st to the 31st is 31 days, one day to itself is 1, and a reversed range is
// 0.
int days_between(rt::Date from, rt::Date to) { return to < from ? 0 : to - from + 1; }

}  // namespace

// ---------------------------------------------------------------- small rules

std::vector<std::string> skipped_kinds(const Options& o) {
    std::vector<std::string> k;
    // MW and WZ belong to both the childcare and the maternity option, so a code already in the
    // list is not added twice.
    auto add = [&k](std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (std::find(k.begin(), k.end(), c) == k.end()) k.emplace_back(c);
    };
    if (o.skip_childcare) add({"UY", "YZ", "MW", "WZ"});
    if (o.skip_maternity) add({"MZ", "UM", "M8", "DM", "D8", "MW", "WZ"});
    if (o.skip_paternity) add({"UT"});
    if (o.skip_parental) add({"RO", "R8", "R6"});
    if (o.skip_unpaid) add({"UB", "UC", "SW", "RH", "RK", "RW"});
    return k;
}

bool any_leave_skipped(const Options& o) {
    return o.skip_childcare || o.skip_maternity || o.skip_paternity || o.skip_parental || o.skip_unpaid;
}

std::vector<rt::Date> points(rt::Date from, rt::Date to, Every every) {
    std::vector<rt::Date> out;
    if (from.empty() || to.empty() || to < from) return out;
    if (every == Every::Month) {
        const rt::Ymd start = from.ymd();
        // Each point is worked out from the starting day, not from the point before it. From 31
        // January the series goes to the last day of February and then back to 31 March, instead
        // of staying on the shorter day.
        for (int m = 0;; ++m) {
            // Months are counted from zero so that the division carries the year: a start in
            // November with m = 2 gives 12 / 12 = 1 year more and month 1.
            const int y = start.year + (start.month - 1 + m) / 12, mo = (start.month - 1 + m) % 12 + 1;
            // A day the month lacks (the 31st) falls on its last day.
            int day = start.day;
            rt::Date d = rt::Date::from_ymd(y, mo, day);
            while (d.empty() && day > 28) d = rt::Date::from_ymd(y, mo, --day);
            if (d > to) break;
            out.push_back(d);
        }
        return out;
    }
    const int step = every == Every::Week ? 7 : 1;
    for (rt::Date d = from; d <= to; d = d + step) out.push_back(d);
    return out;
}

// An estimate for weeks and months, not the exact length of points(): the 31 days of January give
// 31 / 7 + 2 = 6, while the weekly points are the five days 1, 8, 15, 22 and 29. For days it is
// exact.
int point_count(rt::Date from, rt::Date to, Every every) {
    const int days = days_between(from, to);
    if (every == Every::Week) return days / 7 + 2;
    if (every == Every::Month) return days / 30 + 2;
    return days;
}

std::string week_day(rt::Date d) {
    static const char* const names[] = {"Niedziela", "Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota"};
    // Day numbers run from 1 for Sunday to 7 for Saturday; a smaller number gives an empty name.
    const int n = d.dow();
    return n < 1 ? std::string() : rt::utf8_to_cp852(names[n - 1]);
}

bool is_apprentice(std::string_view position) {
    // Trailing blanks of the field are ignored, but letter case is not. The spelling without the
    // accent is accepted as well.
    const std::string p = rt::fmt::rtrimmed(position);
    return p == "UCZEŃ"_cp || p == "UCZEN";
}

// Relies on the newest-first order of sort_rows: the first row that began by `day` is the valid
// one. With rows from 1 March and 1 January, 15 February finds the January row. The row's own end
// date is not tested, so callers that need it check it themselves.
const HistoryRow* history_on(const Employee& e, rt::Date day) {
    for (const HistoryRow& h : e.history)
        if (h.start <= day) return &h;
    return nullptr;
}

const DisabilityRow* disability_on(const Employee& e, rt::Date day) {
    // The newest row begun by the day decides alone, and older rows are not consulted once it has
    // ended. With an open row from January and one covering March, a day in April has no
    // disability.
    for (const DisabilityRow& r : e.disability)
        if (r.from <= day) return r.to.empty() || r.to >= day ? &r : nullptr;
    return nullptr;
}

// Returns 0 both without a valid row and for a row whose group is 0, so callers can test for
// disability with a single comparison.
int group_on(const Employee& e, rt::Date day) {
    const DisabilityRow* r = disability_on(e, day);
    return r ? r->group : 0;
}

// Counts the days of the range that fall in a non-zero disability group, looking each day up
// separately because the group may change within the range.
int ILOSCNPSPR(const Employee& e, bool active, rt::Date from, rt::Date to) {
    if (!active || e.disability.empty()) return 0;
    int n = 0;
    for (rt::Date d = from; d <= to; d = d + 1)
        if (group_on(e, d) != 0) ++n;
    return n;
}

int KROTKIINW(bool always, rt::Date from, rt::Date to, const Employee& e) {
    if (!always) return 0;
    // The days left over when disabled ones are taken out: 31 days with 10 of them disabled give
    // 21. Without `always` nothing is deducted.
    return days_between(from, to) - ILOSCNPSPR(e, true, from, to);
}

namespace {

// The kind comes as raw field text, so its trailing blanks are removed before it is compared with
// the bare codes.
bool kind_in(const std::vector<std::string>& kinds, std::string_view kind) {
    while (!kind.empty() && kind.back() == ' ') kind.remove_suffix(1);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// An absence without an end date is still running and reaches any later range. Touching on a
// single day is enough.
bool overlaps(const Absence& a, rt::Date from, rt::Date to) { return a.from <= to && (a.to.empty() || a.to >= from); }

bool on_leave(const Employee& e, const std::vector<std::string>& kinds, rt::Date d) {
    for (const Absence& a : e.absences)
        if (overlaps(a, d, d) && kind_in(kinds, a.kind)) return true;
    return false;
}

// The employee's absences of the kinds (none when `kinds` is nullptr).
std::vector<const Absence*> leaves_of(const Employee& e, const std::vector<std::string>* kinds) {
    // The pointers lead into the employee's own absences and hold as long as that list is not
    // changed.
    std::vector<const Absence*> out;
    if (kinds)
        for (const Absence& a : e.absences)
            if (kind_in(*kinds, a.kind)) out.push_back(&a);
    return out;
}

// The days of [from, to] on one of the leaves, each day once, less those with a disability when disabled
// employees are always counted. Only the leaves' own days are looked at, not every day of the range.
int leave_days(const Employee& e, const std::vector<const Absence*>& leaves, rt::Date from, rt::Date to,
               bool always_disabled) {
    std::vector<std::pair<rt::Date, rt::Date>> spans;
    for (const Absence* a : leaves) {
        // The leave is cut to the range, an open one ending with it, and one wholly outside is
        // dropped because its start falls after its end.
        const rt::Date start = std::max(a->from, from);
        const rt::Date end = a->to.empty() ? to : std::min(a->to, to);
        if (start <= end) spans.emplace_back(start, end);
    }
    // Sorting by start lets one pass avoid counting shared days twice. Leaves on days 5 to 10 and
    // 8 to 12 give 6 days first, then `next` is 11 and just the 11th and 12th are added, 8 in all.
    std::sort(spans.begin(), spans.end());
    int n = 0;
    rt::Date next = from;  // the first day not yet counted
    for (const auto& [start, end] : spans) {
        for (rt::Date d = std::max(start, next); d <= end; d = d + 1)
            if (!(always_disabled && group_on(e, d) != 0)) ++n;
        // A leave lying inside an earlier one must not move this mark back, or later leaves would
        // count days again.
        if (end >= next) next = end + 1;
    }
    return n;
}

bool has_leave(const Employee& e, const std::vector<std::string>& kinds, rt::Date from, rt::Date to) {
    if (kinds.empty()) return false;
    return std::any_of(e.absences.begin(), e.absences.end(),
                       [&](const Absence& a) { return overlaps(a, from, to) && kind_in(kinds, a.kind); });
}

}  // namespace

// Three kinds of answer: nullopt means the employee is left out altogether, 0 means nothing to
// deduct, and any other number is the days of leave to deduct. With `whole_out` the test covers
// the period given last and no days are counted; otherwise it covers `from` to `to`.
std::optional<int> KROTKIURLOP(const Employee& e, const std::vector<std::string>& kinds, bool always_disabled,
                               rt::Date from, rt::Date to, bool whole_out, rt::Date period_from, rt::Date period_to) {
    if (kinds.empty()) return 0;
    bool any = false;
    for (const Absence& a : e.absences)
        if (kind_in(kinds, a.kind) && overlaps(a, whole_out ? period_from : from, whole_out ? period_to : to))
            any = true;
    if (!any) return 0;
    if (whole_out) return std::nullopt;
    return leave_days(e, leaves_of(e, &kinds), from, to, always_disabled);
}

// Periods are sorted oldest first, so where two overlap the earlier one is returned. A period
// without an end covers all later days.
const Period* former_on(const Employee& e, rt::Date day) {
    for (const Period& p : e.former)
        if (p.from <= day && (p.to.empty() || p.to >= day)) return &p;
    return nullptr;
}

std::string firm_name() {
    const Value v = KADPLA(6);
    // The name is cut to 20 characters and trimmed so that it can be compared with the trimmed
    // NAZWA of a former period.
    return rt::fmt::rtrimmed(rt::fmt::left(v.is_text() ? v.text() : std::string(), 20));
}

// ---------------------------------------------------------------- loading

namespace {

// The largest possible index, which no list position can reach, serves as the mark for "no
// employee".
constexpr std::size_t kNoEmployee = static_cast<std::size_t>(-1);

// One table's rows read for the employees `owner` names by number (kNoEmployee: the row is not wanted), in the table's
// own order of a number's rows; `make` turns the current record into a row (nullopt: left out).
template <class Row, class Owner, class Make>
void scan_rows(rt::dbf::WorkArea* wa, std::vector<Employee>& employees, std::vector<Row> Employee::*list, Owner& owner,
               std::string_view only, Make&& make) {
    if (!wa) return;
    // The order and record are noted here and put back at the end, because both ways of reading
    // move the table.
    const int order = wa->order();
    const std::uint32_t rec = wa->recno();
    const int nr = wa->field_index("NREWID");
    if (nr < 0) return;
    auto take = [&] {
        // The row is built by make() after the owner is known, so unwanted rows cost no more than
        // reading their number.
        const std::size_t i = owner(wa->get_text(nr));
        if (i == kNoEmployee) return;
        if (std::optional<Row> r = make()) (employees[i].*list).push_back(std::move(*r));
    };
    if (only.empty()) {
        wa->for_each_record(take);
    } else {
        // Order 1 keeps a number's rows together, so the walk can stop at the first different
        // number. `only` has to equal the field's text exactly, padding included, or the loop ends
        // at once.
        wa->set_order(1);
        for (bool f = wa->seek(Value(std::string(only)), true); f && !wa->eof() && wa->get_text(nr) == only; wa->skip())
            take();
    }
    wa->set_order(order);
    wa->go_to(rec);
}

// Every row of each open table, given to the employees `owner` names.
template <class Owner>
void read_rows(std::vector<Employee>& employees, Owner&& owner, std::string_view only = {}) {
    // Without a firm name no former period could be recognised as the firm's own, and POPZ is then
    // not read at all.
    const std::string firm = firm_name();
    if (rt::dbf::WorkArea* wa = rt::dbf::open_area("POPS")) {
        Fields f{*wa};
        const int start = f.idx("D_WYNZAS"), end = f.idx("D_ZW"), fte = f.idx("ETAT"), pos = f.idx("STANO");
        scan_rows(wa, employees, &Employee::history, owner, only, [&] {
            return std::optional<HistoryRow>(
                HistoryRow{wa->recno(), f.date(start), f.date(end), f.number(fte), f.text(pos)});
        });
    }
    if (rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI")) {
        Fields f{*wa};
        const int from = f.idx("DINVOD"), to = f.idx("DINVDO"), g = f.idx("GINV");
        scan_rows(wa, employees, &Employee::disability, owner, only, [&] {
            return std::optional<DisabilityRow>(DisabilityRow{f.date(from), f.date(to), static_cast<int>(f.number(g))});
        });
    }
    if (rt::dbf::WorkArea* wa = rt::dbf::open_area("POPZ"); wa && !firm.empty()) {
        Fields f{*wa};
        const int from = f.idx("DATAP"), to = f.idx("DATAZ"), name = f.idx("NAZWA");
        scan_rows(wa, employees, &Employee::former, owner, only, [&]() -> std::optional<Period> {
            // Employment elsewhere is dropped, as is a period without a starting date, since
            // neither can be placed in this firm's history.
            if (rt::fmt::rtrimmed(f.text(name)) != firm || f.date(from).empty()) return std::nullopt;
            return Period{f.date(from), f.date(to)};
        });
    }
    if (rt::dbf::WorkArea* wa = rt::dbf::open_area("ABSENC")) {
        Fields f{*wa};
        const int from = f.idx("DATA1"), to = f.idx("DATA2"), kind = f.idx("TYP_ABSEN");
        scan_rows(wa, employees, &Employee::absences, owner, only, [&] {
            return std::optional<Absence>(Absence{f.date(from), f.date(to), f.text(kind)});
        });
    }
}

// The table orders, whatever the scan read them in: history and disability newest first, former periods oldest
// first.
void sort_rows(Employee& e) {
    // history_on, disability_on and the former-period searches take the first match, so these
    // directions decide their answers. The sort is stable, and rows with equal dates keep the
    // order in which they were read.
    std::stable_sort(e.history.begin(), e.history.end(), newer_first);
    std::stable_sort(e.disability.begin(), e.disability.end(),
                     [](const auto& a, const auto& b) { return a.from > b.from; });
    std::stable_sort(e.former.begin(), e.former.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
}

// The card's fields an employee is counted by (the field positions looked up once a table).
struct CardFields {
    explicit CardFields(rt::dbf::WorkArea& pr)
        : f{pr},
          number(f.idx("NREWID")),
          surname(f.idx("NAZWISKO")),
          first_name(f.idx("IMIE")),
          department(f.idx("DZIAL")),
          sex(f.idx("PLEC")),
          pesel(f.idx("PESEL")),
          education(f.idx("WYKSZT")),
          work_kind(f.idx("TYPPRACY")),
          reason(f.idx("KODZWOLN")),
          hired(f.idx("D_DEZA")),
          dismissed(f.idx("D_ZW")) {}
    void fill(Employee& e) const {
        // A record number other than 0 also marks the entry as filled; load_employees discards the
        // entries still at 0.
        e.rec = f.wa.recno();
        e.number = f.text(number);
        e.surname = f.text(surname);
        e.first_name = f.text(first_name);
        e.department = f.text(department);
        e.sex = f.text(sex);
        e.pesel = f.text(pesel);
        e.education = f.text(education);
        e.work_kind = f.text(work_kind);
        e.reason = f.text(reason);
        e.hired = f.date(hired);
        e.dismissed = f.date(dismissed);
    }
    // Has to stay ahead of the index members: members are initialised in the order of their
    // declaration, and the indexes are looked up through this one.
    Fields f;
    int number, surname, first_name, department, sex, pesel, education, work_kind, reason, hired, dismissed;
};

}  // namespace

std::vector<Employee> load_employees() {
    std::vector<Employee> out;
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr) return out;
    // The order of index 1 read from the index alone, then the records a block at a time, each into its place.
    const int order = pr->order();
    const std::uint32_t rec = pr->recno();
    // The order is switched just long enough to read the sequence. The table is then put back,
    // before the records themselves are read.
    pr->set_order(1);
    const std::vector<std::uint32_t> sequence = pr->order_records();
    pr->set_order(order);
    pr->go_to(rec);
    const CardFields card{*pr};
    // With no sequence from the index, the employees come in the order the records are read.
    if (sequence.empty()) {
        out.reserve(pr->reccount());
        pr->for_each_record([&] { card.fill(out.emplace_back()); });
    } else {
        // Maps a record number to its place in the result, with one element more because record
        // numbers start at 1. For the sequence 7, 3 record 3 is read first but lands in place 1,
        // and record 7 in place 0.
        std::vector<std::size_t> slot(static_cast<std::size_t>(pr->reccount()) + 1, kNoEmployee);
        for (std::size_t i = 0; i < sequence.size(); ++i)
            if (sequence[i] < slot.size()) slot[sequence[i]] = i;
        out.resize(sequence.size());
        pr->for_each_record([&] {
            if (pr->recno() < slot.size() && slot[pr->recno()] != kNoEmployee) card.fill(out[slot[pr->recno()]]);
        });
        // An index entry whose record was not read leaves an unfilled place, which is removed
        // here. This must come before the map below, as removal shifts the employees.
        std::erase_if(out, [](const Employee& e) { return e.rec == 0; });
    }
    // A number's rows go to its first record in the table.
    std::unordered_map<std::string_view, std::size_t> by_number;
    // The keys are views into the employees' own number texts, so `out` may not grow, shrink or be
    // reordered while the map is in use.
    by_number.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // When several cards share a number, the one with the lowest record number receives all
        // the rows and the others get none, so nothing is counted twice.
        const auto [it, added] = by_number.try_emplace(out[i].number, i);
        if (!added && out[i].rec < out[it->second].rec) it->second = i;
    }
    read_rows(out, [&](const std::string& nr) {
        const auto it = by_number.find(nr);
        return it == by_number.end() ? kNoEmployee : it->second;
    });
    for (Employee& e : out) sort_rows(e);
    return out;
}

Employee load_employee(std::string_view number) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    std::vector<Employee> one(1);
    Employee& e = one.front();
    // The number is set before the lookup, so without a card the result still carries it together
    // with any rows found for it. Its record number then shows that no card was read.
    e.number = std::string(number);
    if (pr) {
        const int order = pr->order();
        const std::uint32_t rec = pr->recno();
        pr->set_order(8);
        if (pr->seek(Value(std::string(number))) && !pr->eof()) CardFields{*pr}.fill(e);
        pr->set_order(order);
        pr->go_to(rec);
    }
    // The single employee owns the rows with this number. Passing the number on makes the scan
    // seek instead of reading whole tables.
    read_rows(
        one, [&](const std::string& nr) { return nr == e.number ? std::size_t{0} : kNoEmployee; }, number);
    sort_rows(e);
    return std::move(e);
}

// ---------------------------------------------------------------- the repairs

namespace {

// The history row valid on `end` takes it as its dismissal date, under the record's lock.
bool write_end(rt::dbf::WorkArea& pops, Employee& e, rt::Date end) {
    // True means that nothing stands in the way, not that something was written: no end date, no
    // row valid then, the same date already there or no such column all count as done. False is
    // kept for a lock that was not obtained.
    if (end.empty()) return true;
    HistoryRow* row = nullptr;
    // The newest row begun by the end date takes it. With rows from 1 January and 1 March, an end
    // on 15 February goes to the January row.
    for (HistoryRow& h : e.history)
        if (h.start <= end) {
            row = &h;
            break;
        }
    if (!row || row->end == end) return true;
    const int end_field = pops.field_index("D_ZW");
    if (end_field < 0) return true;
    auto& ws = rt::dbf::Workspace::instance();
    // LOCKREC is told no table, so POPS must be selected and standing on the row before the lock
    // is asked for.
    ws.select(pops.number());
    pops.go_to(row->rec);
    if (!LOCKREC(true)) return false;
    pops.put_date(end_field, end);
    // Written out while the lock is still held, so that no other station can get in between.
    pops.commit();
    pops.unlock_record(row->rec);
    // The loaded row follows the table; the statistics see the new end without reloading, and a
    // repeated call finds nothing to do.
    row->end = end;
    return true;
}

// An employee without any history row gets the first one, under the append lock.
bool add_first_row(rt::dbf::WorkArea& pops, Employee& e) {
    auto& ws = rt::dbf::Workspace::instance();
    ws.select(pops.number());
    if (!ADDREC(true)) return false;
    HistoryRow h;
    h.rec = pops.recno();
    h.start = first_history_date(e.hired, e.dismissed);
    pops.put("NREWID", Value(e.number));
    pops.put("D_WYNZAS", Value(h.start));
    // These defaults are written just when they have the expected type, so an unset one leaves the
    // new row's field as the append made it.
    const Value sgm = KADRYUP(10), card = KADRYUP(15), fte = KADRYUP(16);
    if (sgm.is_text()) pops.put("SGM", sgm);
    if (card.is_text()) pops.put("KAR_PRA", card);
    if (fte.is_number()) {
        pops.put("ETAT", fte);
        h.fte = fte.number();
    }
    pops.commit();
    pops.unlock_record(h.rec);
    // The list was empty, so its sorting is not disturbed. The new row has no dismissal date yet;
    // repair_history writes that right afterwards.
    e.history.push_back(h);
    return true;
}

// The first former period in the firm that ended before the hiring date and lies within [from, to].
const Period* former_before_hiring(const Employee& e, rt::Date from, rt::Date to) {
    for (const Period& p : e.former)
        if ((e.hired.empty() || p.to < e.hired) && !p.to.empty() && p.to >= from && p.from <= to) return &p;
    return nullptr;
}

}  // namespace

bool write_former_end(Employee& e, rt::Date end) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (!pops) return true;
    auto& ws = rt::dbf::Workspace::instance();
    const int selected = ws.current_number();
    const std::uint32_t rec = pops->recno();
    const bool ok = write_end(*pops, e, end);
    // write_end moves POPS and selects it, so the record and the selection are both put back here,
    // whether or not the write succeeded.
    pops->go_to(rec);
    ws.select(selected);
    return ok;
}

bool repair_history(std::vector<Employee>& employees, const Options& o) {
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    if (!pops) return true;
    auto& ws = rt::dbf::Workspace::instance();
    const int selected = ws.current_number();
    // Selects the former work area again on whichever return is taken, including the early ones
    // after a failed lock.
    struct Back {
        rt::dbf::Workspace& ws;
        int area;
        ~Back() { ws.select(area); }
    } back{ws, selected};
    // Other kinds than 2 have no points, so for those the loop over points below does nothing.
    const std::vector<rt::Date> pts = o.kind == 2 ? points(o.from, o.to, o.every) : std::vector<rt::Date>{};
    for (Employee& e : employees) {
        // For the state on one day just a former period covering that day matters, and its end is
        // written if it differs from the current dismissal date. No first row is added in this
        // case.
        if (o.kind == 5) {
            if (const Period* p = former_on(e, o.from); p && p->to != e.dismissed)
                if (!write_end(*pops, e, p->to)) return false;
            continue;
        }
        if (o.kind == 1) {
            if (const Period* p = former_before_hiring(e, o.from, o.to))
                if (!write_end(*pops, e, p->to)) return false;
        } else {
            // Neighbouring points usually meet the same former period, so an end date already
            // handled for this employee is not tried again.
            std::vector<rt::Date> written;
            for (rt::Date d : pts)
                if (const Period* p = former_before_hiring(e, d, d);
                    p && std::find(written.begin(), written.end(), p->to) == written.end()) {
                    if (!write_end(*pops, e, p->to)) return false;
                    written.push_back(p->to);
                }
        }
        // The first row has to exist before the dismissal date is written, otherwise there would
        // be no row to take it. A failure stops the run, and what was written for earlier
        // employees stays.
        if (e.history.empty() && !add_first_row(*pops, e)) return false;
        if (!write_end(*pops, e, e.dismissed)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- statistics 1 and 2

namespace {

// The degree columns: "St.Np. 4", "St.Np. 3", "St.Np. 2", "St.Np. 1"; -1 without a degree.
int degree_column(int group) {
    switch (group) {
        case 7: return 0;
        case 1:
        case 4: return 1;
        case 2:
        case 5: return 2;
        case 3:
        case 6: return 3;
        default: return -1;
    }
}

// Statistic 1 adds days here (a half-time post over 10 days is 5), and line1 divides by the length
// of the period. Statistic 2 adds plain posts and heads, which are printed as they are.
struct Amounts {
    double fte = 0, persons = 0;
    std::array<double, 4> fte_degree{}, persons_degree{};
    void add(double f, double p, int column) {
        fte += f;
        persons += p;
        if (column >= 0) {
            fte_degree[static_cast<std::size_t>(column)] += f;
            persons_degree[static_cast<std::size_t>(column)] += p;
        }
    }
    // Fills the degree columns and leaves the totals alone, for days that the totals already hold.
    void add_degree(double f, double p, int column) {
        if (column < 0) return;
        fte_degree[static_cast<std::size_t>(column)] += f;
        persons_degree[static_cast<std::size_t>(column)] += p;
    }
    double fte_degrees() const { return fte_degree[0] + fte_degree[1] + fte_degree[2] + fte_degree[3]; }
    double persons_degrees() const {
        return persons_degree[0] + persons_degree[1] + persons_degree[2] + persons_degree[3];
    }
};

std::string fte_text(double v, int width) {
    // Rounded before formatting, then padded on the left to the column's width.
    return rt::fmt::padl(prints::num(XROUND(v, 3), 9, 3, "@E 99999.999"), width);
}
std::string persons_text(double v, int width) {
    return rt::fmt::padl(prints::num(XROUND(v, 2), 8, 2, "@E 99999.99"), width);
}

// A separator line under a heading: its bars kept, everything else a dash.
std::string separator_of(std::string_view heading) {
    std::string s(heading);
    for (char& c : s)
        if (c != '|') c = '-';
    return s;
}

const char* const kHead1a =
    "|Dział |  Etaty  |Etaty St.Np|  Etaty  |  Etaty  |  Etaty  |  Etaty  |  Osoby |Os.St.Np|  Osoby |  Osoby |  Osoby "
    "|  Osoby |";
const char* const kHead1b =
    "|      | Ogółem  |   Ogółem  | St.Np. 4| St.Np. 3| St.Np. 2| St.Np. 1| Ogółem | Ogółem |St.Np. 4|St.Np. 3|St.Np. "
    "2|"
    "St.Np. 1|";
const char* const kHead2a =
    "| LP|   Data   |  Osoby |Os. St.Np|  Osoby |  Osoby |  Osoby |  Osoby |  Etaty  |Etaty St.Np|  Etaty  |  Etaty  "
    "|  Etaty  |  Etaty  |";
const char* const kHead2b =
    "|   | obliczeń | Ogółem |  Ogółem |St.Np. 4|St.Np. 3|St.Np. 2|St.Np. 1|  Ogółem |   Ogółem  | St.Np. 4| St.Np. 3| "
    "St.Np. 2| St.Np. 1|";

std::string line1(std::string_view label, const Amounts& a, double days) {
    // Turns sums of days into an average: a full post held for 15 of 30 days shows as 0.500. A
    // period without days gives 0 instead of a division by zero.
    auto f = [days](double v) { return days > 0 ? v / days : 0.0; };
    std::string s =
        "|" + rt::fmt::padr(label, 6) + "|" + fte_text(f(a.fte), 9) + "|" + fte_text(f(a.fte_degrees()), 11);
    for (double v : a.fte_degree) s += "|" + fte_text(f(v), 9);
    s += "|" + persons_text(f(a.persons), 8) + "|" + persons_text(f(a.persons_degrees()), 8);
    for (double v : a.persons_degree) s += "|" + persons_text(f(v), 8);
    return s + "|";
}

std::string line2(int n, rt::Date d, const Amounts& a) {
    std::string s = "|" + rt::fmt::str(n, 3) + "|" + rt::fmt::padr(prints::dtoc(d), 10) + "|" +
                    persons_text(a.persons, 8) + "|" + persons_text(a.persons_degrees(), 9);
    for (double v : a.persons_degree) s += "|" + persons_text(v, 8);
    s += "|" + fte_text(a.fte, 9) + "|" + fte_text(a.fte_degrees(), 11);
    for (double v : a.fte_degree) s += "|" + fte_text(v, 9);
    return s + "|";
}

// The days of [from, to] a segment leaves out: a skipped apprentice's days without a disability, and the days of a
// skipped leave (less those with a disability when disabled employees are always counted). Each day once.
struct Exclusions {
    // kinds: nullptr when leaves are not subtracted day by day.
    Exclusions(const Employee& e, bool apprentice_days, const std::vector<std::string>* kinds, bool always_disabled)
        : e(e), apprentice_days(apprentice_days), always_disabled(always_disabled), leaves(leaves_of(e, kinds)) {}
    const Employee& e;
    bool apprentice_days;  // the apprentice counts only while disabled
    bool always_disabled;
    std::vector<const Absence*> leaves;  // the leaves subtracted
    bool on_leave(rt::Date d) const {
        return std::any_of(leaves.begin(), leaves.end(), [d](const Absence* a) { return overlaps(*a, d, d); });
    }
    int count(rt::Date from, rt::Date to) const {
        // Without the apprentice rule the leaves alone decide, and no leaves means nothing is left
        // out.
        if (!apprentice_days) return leaves.empty() ? 0 : leave_days(e, leaves, from, to, always_disabled);
        int n = 0;
        for (rt::Date d = from; d <= to; d = d + 1) {
            const bool disabled = group_on(e, d) != 0;
            // An apprentice's day without a disability goes out, and so does a disabled day on
            // leave unless disabled employees are always counted. In 10 days with 4 disabled, one
            // of them on leave, 7 go out, or 6 under that option.
            if (!disabled || (on_leave(d) && !always_disabled)) ++n;
        }
        return n;
    }
};

struct Department {
    std::string code;
    Amounts amounts;
};

// The reference is good until the next new department is added, since the list may then move.
// Departments are listed in the order in which they first turn up among the employees.
Amounts& department(std::vector<Department>& list, std::string_view code) {
    for (Department& d : list)
        if (d.code == code) return d.amounts;
    list.push_back({std::string(code), {}});
    return list.back().amounts;
}

}  // namespace

namespace {

std::optional<Lines> statistic1(const std::vector<Employee>& employees, const Options& o, const Progress& progress) {
    const std::vector<std::string> kinds = skipped_kinds(o);
    // Chooses between two treatments of skipped leave: taking off its days one by one, or leaving
    // the employee out of the statistic if such leave touches the period.
    const bool by_day = KADRYUP(20).is_logical() && KADRYUP(20).logical();
    Amounts total;
    std::vector<Department> depts;
    std::size_t done = 0;
    for (const Employee& e : employees) {
        // Progress is reported after every 50 employees, and a false answer abandons the statistic
        // without a result.
        if (progress && done > 0 && done % 50 == 0 &&
            !progress(static_cast<double>(done), static_cast<double>(employees.size())))
            return std::nullopt;
        ++done;
        const bool employed = e.hired <= o.to && (e.dismissed.empty() || e.dismissed >= o.from);
        // Someone hired later or dismissed earlier still counts if a former period in the firm
        // reaches into the range.
        if (!employed && !former_before_hiring(e, o.from, o.to)) continue;
        // Left out altogether for a skipped leave in the period.
        if (!by_day && !KROTKIURLOP(e, kinds, o.always_disabled, o.from, o.to, true, o.from, o.to)) continue;
        const bool leaves = by_day && has_leave(e, kinds, o.from, o.to);
        // Walks the period backwards, one history row at a time. In March with a full post from
        // January and a half post from the 16th, it adds 16 * 0.5 = 8 and then 15 * 1 = 15, and 23
        // / 31 prints as 0.742.
        rt::Date end = o.to;
        while (end >= o.from) {
            const HistoryRow* row = history_on(e, end);
            if (!row || (!row->end.empty() && row->end < o.from)) break;
            // Days after the row's own end are not employment, so the segment is shortened to that
            // end.
            if (!row->end.empty() && row->end < end) end = row->end;
            const rt::Date start = std::max(row->start, o.from);
            if (start <= end) {
                const bool apprentice = o.skip_apprentices && is_apprentice(row->position);
                if (!apprentice || o.always_disabled_apprentices) {
                    const Exclusions ex(e, apprentice, leaves ? &kinds : nullptr, o.always_disabled);
                    auto add = [&](rt::Date from, rt::Date to, int column, bool degree_only) {
                        // The days left out are deducted from the very segment being added, so
                        // totals and degree columns follow the same rules.
                        const int days = days_between(from, to) - ex.count(from, to);
                        // A row with no fraction of a post adds no persons either.
                        const double fte = row->fte * days, persons = row->fte != 0 ? days : 0;
                        Amounts& dept = department(depts, rt::fmt::rtrimmed(e.department));
                        if (degree_only) {
                            total.add_degree(fte, persons, column);
                            dept.add_degree(fte, persons, column);
                        } else {
                            total.add(fte, persons, -1);
                            dept.add(fte, persons, -1);
                        }
                    };
                    add(start, end, -1, false);
                    // The whole segment is already in the totals; this second walk spreads its
                    // disabled days over the degree columns. It jumps over a disability row in one
                    // step and goes day by day where there is none.
                    for (rt::Date d = end; d >= start && !e.disability.empty();) {
                        if (const DisabilityRow* r = disability_on(e, d); r && r->group != 0) {
                            const rt::Date from = std::max(r->from, start);
                            add(from, d, degree_column(r->group), true);
                            d = from - 1;
                        } else {
                            d = d - 1;
                        }
                    }
                }
            }
            // Continues on the day before this segment. If the row's start lies after its end, the
            // step is taken from the end instead, so the walk still moves back and finishes.
            end = (start <= end ? start : end) - 1;
        }
    }
    Lines out;
    out.title = "Średnie zatrudnienie za okres "_cp;
    out.second = "od " + prints::dtoc(o.from) + " (" + week_day(o.from) + ")";
    out.third = "do " + prints::dtoc(o.to) + " (" + week_day(o.to) + ")";
    const double days = days_between(o.from, o.to);
    const std::string head1 = rt::utf8_to_cp852(kHead1a), head2 = rt::utf8_to_cp852(kHead1b);
    out.body = {std::string(124, '-'), head1, head2, separator_of(head1)};
    for (const Department& d : depts) out.body.push_back(line1(d.code, d.amounts, days));
    out.body.push_back(separator_of(head1));
    out.body.push_back(line1("RAZEM", total, days));
    out.body.push_back(std::string(124, '-'));
    return out;
}

std::optional<Lines> statistic2(const std::vector<Employee>& employees, const Options& o, const Progress& progress) {
    const std::vector<std::string> kinds = skipped_kinds(o);
    const bool by_day = KADRYUP(20).is_logical() && KADRYUP(20).logical();
    const std::vector<rt::Date> pts = points(o.from, o.to, o.every);
    // Without employees the table has no rows at all, rather than a row of zeros for each point.
    std::vector<Amounts> rows(employees.empty() ? 0 : pts.size());
    std::size_t done = 0;
    for (const Employee& e : employees) {
        if (progress && done > 0 && done % 50 == 0 &&
            !progress(static_cast<double>(done), static_cast<double>(employees.size())))
            return std::nullopt;
        ++done;
        // The test is whether the result is missing, not whether it is 0: an employee without such
        // leave returns 0 and stays in.
        if (!by_day && !KROTKIURLOP(e, kinds, o.always_disabled, o.from, o.to, true, o.from, o.to)) continue;
        const bool leaves = by_day && has_leave(e, kinds, o.from, o.to);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const rt::Date p = pts[i];
            const bool employed = e.hired <= p && (e.dismissed.empty() || e.dismissed >= p);
            // Employment is tested for each point separately, so one person may count at some
            // points and not at others.
            if (!employed && !former_before_hiring(e, p, p)) continue;
            const HistoryRow* row = history_on(e, p);
            if (!row) continue;
            const int group = group_on(e, p);
            // A skipped apprentice still counts at a point where a disability is in force,
            // provided the option for disabled apprentices is set.
            if (o.skip_apprentices && is_apprentice(row->position) && !(o.always_disabled_apprentices && group != 0))
                continue;
            // Leave is tested at the point itself, and a disabled employee stays in when the
            // option says that they are always counted.
            if (leaves && on_leave(e, kinds, p) && !(o.always_disabled && group != 0)) continue;
            rows[i].add(row->fte, row->fte != 0 ? 1 : 0, degree_column(group));
        }
    }
    Lines out;
    out.title = "Zatrudnienie w okresie ";
    out.second = "od " + prints::dtoc(o.from) + "  do " + prints::dtoc(o.to);
    if (o.every == Every::Day) {
        out.third = "codziennie";
    } else if (o.every == Every::Week) {
        const int dow = o.from.dow();
        // The ending follows Polish grammar: Sunday (1), Wednesday (4) and Saturday (7) are
        // feminine and take "każda", the other days "każdy".
        out.third = "co tydzień (każd"_cp + ((dow == 1 || dow == 4 || dow == 7) ? "a " : "y ") + week_day(o.from) + ")";
    } else {
        out.third = "co miesiąc (każdego "_cp + rt::fmt::str(o.from.ymd().day, 2) + "-ego)";
    }
    const std::string head1 = rt::utf8_to_cp852(kHead2a), head2 = rt::utf8_to_cp852(kHead2b);
    out.body = {std::string(133, '-'), head1, head2, separator_of(head1)};
    for (std::size_t i = 0; i < rows.size(); ++i) out.body.push_back(line2(static_cast<int>(i) + 1, pts[i], rows[i]));
    out.body.push_back(std::string(133, '-'));
    return out;
}

}  // namespace

std::optional<Lines> SREZAT(const std::vector<Employee>& employees, const Options& o, const Progress& progress) {
    return o.kind == 2 ? statistic2(employees, o, progress) : statistic1(employees, o, progress);
}

// ---------------------------------------------------------------- statistics 3 and 4

namespace {

// Puts off the question about apprentices until the first one is met and remembers the answer, so
// the user is asked once at most and not at all when there are none. Without a question to ask,
// the option decides.
struct ApprenticeAnswer {
    const Options& o;
    const AskApprentices& ask;
    std::optional<bool> answer;
    bool counted() {
        if (!answer) answer = ask ? ask() : o.apprentices;
        return *answer;
    }
};

}  // namespace

std::optional<Lines> ZATRS(const std::vector<const Employee*>& in_order, const Options& o, const AskApprentices& ask,
                           const Progress& progress) {
    const bool dismissed = o.kind == 4;
    ApprenticeAnswer apprentices{o, ask, {}};
    struct Listed {
        std::string pesel;
        rt::Date from, to;
    };
    std::vector<Listed> listed;
    Lines out;
    out.title = dismissed ? "Pracownicy zwolnieni w okresie " : "Pracownicy przyjęci w okresie "_cp;
    out.second = "od " + prints::dtoc(o.from) + " (" + week_day(o.from) + ")  do " + prints::dtoc(o.to) + " (" +
                 week_day(o.to) + ")";
    out.body = {std::string(94, '-'),
                "|Nr ewid|        Nazwisko i imię            |Etat |Data deza.|"_cp +
                    (dismissed ? "Data zwol.|Przyczyna zwolnienia|" : "Kod działu|     Stanowisko     |"_cp),
                "|-------|-----------------------------------|-----|----------|----------|--------------------|"};
    int count = 0;
    double fte_sum = 0;
    std::size_t done = 0;
    auto in_period = [&o](rt::Date d) { return !d.empty() && d >= o.from && d <= o.to; };
    for (const Employee* e : in_order) {
        if (progress && done > 0 && done % 50 == 0 &&
            !progress(static_cast<double>(done), static_cast<double>(in_order.size())))
            return std::nullopt;
        ++done;
        // The spans to list: a former period in the firm (the first found), then the current employment.
        std::vector<Period> spans;
        // The former periods run oldest first, so the earliest one that fits is taken. Together
        // with the current employment, one card can give two lines.
        for (const Period& p : e->former)
            if (in_period(dismissed ? p.to : p.from)) {
                spans.push_back(p);
                break;
            }
        if (in_period(dismissed ? e->dismissed : e->hired)) spans.push_back({e->hired, e->dismissed});
        for (const Period& span : spans) {
            const rt::Date on = dismissed ? span.to : span.from;
            const HistoryRow* row = history_on(*e, on);
            // For someone hired before their first history row, the row that starts soonest
            // afterwards is used. The list runs newest first, so it is read from the back.
            if (!row && !dismissed)
                for (auto it = e->history.rbegin(); it != e->history.rend() && !row; ++it)
                    if (it->start > on) row = &*it;
            if (row && is_apprentice(row->position) && !apprentices.counted()) continue;
            // The same person with the same dates once; an empty PESEL is nobody's.
            const std::string pesel = rt::fmt::rtrimmed(e->pesel);
            // Two cards with the same PESEL and the same starting date give one line. For
            // dismissals the end must agree as well, so different ends with one start are listed
            // separately.
            if (!pesel.empty() && std::any_of(listed.begin(), listed.end(), [&](const Listed& l) {
                    return l.pesel == pesel && l.from == span.from && (!dismissed || l.to == span.to);
                }))
                continue;
            listed.push_back({pesel, span.from, span.to});
            const std::string name = rt::fmt::padr(
                rt::fmt::rtrimmed(rt::fmt::left(e->surname, 20)) + " " + rt::fmt::rtrimmed(e->first_name), 35);
            // A person without a history row is still listed, with question marks for what is
            // unknown, and is counted among the people but adds nothing to the sum of posts.
            std::string line = "| " + rt::fmt::padr(e->number, 6) + "|" + name + "|" +
                               (row ? prints::num(row->fte, 5, 3, "9.999") : std::string("    ?")) + "|" +
                               rt::fmt::padr(prints::dtoc(span.from), 10) + "|";
            if (dismissed)
                line += rt::fmt::padr(prints::dtoc(span.to), 10) + "|" +
                        rt::fmt::padr(CZYTAJKOD(8, e->reason, 20), 20) + "|";
            else
                line += "  " + rt::fmt::padr(e->department, 6) + "  |" +
                        (row ? rt::fmt::padr(CZYTAJKOD(11, row->position, 20), 20) : rt::fmt::padr("?", 20)) + "|";
            out.body.push_back(line);
            ++count;
            if (row) fte_sum += row->fte;
        }
    }
    out.body.push_back(std::string(94, '-'));
    out.body.push_back(rt::fmt::padc("Razem: " + rt::fmt::str(count, 6) + " pracownik" + (count != 1 ? "ów"_cp : "") +
                                         ", " + rt::fmt::str(XROUND(fte_sum, 3), 8, 3) + " części etatu"_cp,
                                     94));
    return out;
}

// ---------------------------------------------------------------- statistic 5

namespace {

// The groups of statistic 5: none, primary, secondary, higher education; production workers, others.
enum Group { kNone, kPrimary, kSecondary, kHigher, kProduction, kOthers, kGroups };

int education_group(std::string_view code) {
    // The first letter of the code decides. An empty or unknown code gives -1, and such a person
    // is missing from the education columns but still appears under the kind of work and in the
    // totals.
    const char c = code.empty() ? ' ' : code[0];
    if (std::string_view("WDC").find(c) != std::string_view::npos) return kHigher;
    if (std::string_view("SLEOT").find(c) != std::string_view::npos) return kSecondary;
    if (std::string_view("PZKG").find(c) != std::string_view::npos) return kPrimary;
    if (c == 'B') return kNone;
    return -1;
}

// Total, women, men.
struct Sexes {
    std::array<double, 3> fte{}, persons{};
};

}  // namespace

void WYPELTAB(std::array<double, 3>& fte, std::array<double, 3>& persons, double fraction, std::string_view sex) {
    // Position 0 holds the total, 1 women and 2 men. Anything other than "K" is counted as a man,
    // so the two parts add up to the total.
    const std::size_t who = sex == "K" ? 1 : 2;
    fte[0] += fraction;
    fte[who] += fraction;
    persons[0] += 1;
    persons[who] += 1;
}

Lines ZATRUD(const std::vector<const Employee*>& by_department, const Options& o, const AskApprentices& ask) {
    const rt::Date day = o.from;
    ApprenticeAnswer apprentices{o, ask, {}};
    Lines out;
    out.title = "Pracownicy zatrudnieni - stan na dzień "_cp;
    out.second = prints::dtoc(day) + " (" + week_day(day) + ") - działami"_cp;
    const std::string head1 = "| KOD  |BEZ WYKSZT.|PODSTAWOWE |  ŚREDNIE  |  WYŻSZE   ||BEZP. PROD.| POZOSTALI |"_cp;
    const std::string head2 = "|DZIAŁU|Etatów|Osób|Etatów|Osób|Etatów|Osób|Etatów|Osób||Etatów|Osób|Etatów|Osób|"_cp;
    const std::string sep = separator_of(head2);
    out.body = {head1, head2, sep};
    auto cells = [](const std::array<Sexes, kGroups>& g, std::size_t who) {
        std::string s;
        for (int i = 0; i < kGroups; ++i) {
            // The additional bar sets the education groups apart from the two kinds of work,
            // matching the double bar in the headings.
            if (i == kProduction) s += "|";
            s += prints::num(g[static_cast<std::size_t>(i)].fte[who], 6, 1, "9999.9") + "|" +
                 rt::fmt::str(g[static_cast<std::size_t>(i)].persons[who], 4) + "|";
        }
        return s;
    };
    double persons = 0, fte = 0;
    bool first = true;
    // The inner loop moves `i` past one run of equal department texts. The list must therefore be
    // sorted by department, or one department would appear in several blocks.
    for (std::size_t i = 0; i < by_department.size();) {
        const std::string dept = by_department[i]->department;
        std::array<Sexes, kGroups> groups{};
        bool any = false;
        for (; i < by_department.size() && by_department[i]->department == dept; ++i) {
            const Employee& e = *by_department[i];
            const HistoryRow* row = history_on(e, day);
            // Someone without a history row by that day, or with no fraction of a post, is not
            // counted, and a department made up of such people is not printed.
            if (!row || row->fte == 0) continue;
            if (is_apprentice(row->position) && !apprentices.counted()) continue;
            any = true;
            if (const int g = education_group(e.education); g >= 0)
                WYPELTAB(groups[static_cast<std::size_t>(g)].fte, groups[static_cast<std::size_t>(g)].persons, row->fte,
                         e.sex);
            // The field's text is compared untrimmed, hence the blank after the letter. Each
            // counted person falls in exactly one of these two groups.
            const int kind = e.work_kind == "F " ? kProduction : kOthers;
            WYPELTAB(groups[static_cast<std::size_t>(kind)].fte, groups[static_cast<std::size_t>(kind)].persons,
                     row->fte, e.sex);
            persons += 1;
            fte += row->fte;
        }
        if (!any) continue;
        // The separator goes before each department but the first, so the heading's own line is
        // not doubled and none follows the last one.
        if (!first) out.body.push_back(sep);
        first = false;
        out.body.push_back("|" + rt::fmt::padr(dept, 6) + "|" + cells(groups, 0));
        out.body.push_back("| kob. |" + cells(groups, 1));
        out.body.push_back("| męż. |"_cp + cells(groups, 2));
    }
    int unpaid = 0, childcare = 0, military = 0;
    if (rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC")) {
        Fields f{*ab};
        const int from = f.idx("DATA1"), to = f.idx("DATA2"), kind = f.idx("TYP_ABSEN");
        const int order = ab->order();
        const std::uint32_t rec = ab->recno();
        // Read without an index order, so the counts do not depend on which order the table had.
        // The order and record are put back after the loop.
        ab->set_order(0);
        for (ab->go_top(); !ab->eof(); ab->skip()) {
            const rt::Date a = f.date(from), b = f.date(to);
            // Rows are counted, not people: two absences of one person that both cover the day add
            // 2. A row without an end date is still running.
            if (!(a <= day && (b.empty() || b >= day))) continue;
            const std::string k = rt::fmt::rtrimmed(f.text(kind));
            if (k == "UB" || k == "UC") ++unpaid;
            if (k == "UY" || k == "YZ" || k == "MW" || k == "WZ") ++childcare;
            if (k == "SW") ++military;
        }
        ab->set_order(order);
        ab->go_to(rec);
    }
    out.body.push_back(std::string(81, '='));
    // The totals are gathered over all departments, including people whose education code fits no
    // column.
    out.body.push_back(std::string(10, ' ') + "Razem: " + rt::fmt::str(persons, 6) + " pracownik" +
                       (persons > 1 ? "ów"_cp : "") + ", " + rt::fmt::str(XROUND(fte, 3), 8, 3) + " etatu,");
    out.body.push_back(std::string(10, ' ') + "Urlopy Bezpłatne - "_cp + std::to_string(unpaid) +
                       ", Urlopy Wychowawcze - " + std::to_string(childcare) + ", Służba Wojskowa - "_cp +
                       std::to_string(military));
    return out;
}

}  // namespace hr::stats
