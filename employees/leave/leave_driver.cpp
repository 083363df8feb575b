#include "employees/leave/leave_driver.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "employees/leave/history_rows.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/structure.hpp"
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

const std::string& due_leave_text() {
    static const std::string text = "Urlop należny"_cp;
    return text;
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
    if (f.opisu >= 0) wa.put_text(f.opisu, kod == "UN " ? due_leave_text() : "Pozostało do wykorzystania"_cp);
    wa.commit();
    wa.unlock_record(wa.recno());
    return true;
}

namespace {

// What USUNURLOP deletes: the employee's automatic rows of the code dated from the first year on and not before
// the hire date.
struct Deletable {
    const UrlopFields& f;
    std::string emp, kod;
    rt::Date from, hire;
    int to_year;
    bool operator()(rt::dbf::WorkArea& wa) const {
        return !wa.eof() && !wa.deleted() && wa.get_text(f.nrewid) == emp && wa.get_text(f.kodu) == kod &&
               is_blank(wa.get_text(f.recznie)) && wa.get_date(f.durlod) >= from && wa.get_date(f.durlod) >= hire;
    }
    // Read in order 3 from the newest row of the last year down to the first that is not one of them.
    std::vector<std::uint32_t> rows(rt::dbf::WorkArea& wa) const {
        std::vector<std::uint32_t> out;
        wa.set_order(3);
        for (wa.seek(rt::Value(emp + kod + " " + descend_key(dec31(to_year))), true); (*this)(wa); wa.skip())
            out.push_back(wa.recno());
        return out;
    }
};

Deletable deletable(const UrlopFields& f, std::string_view employee, std::string_view code, int from_year,
                    int to_year) {
    auto who = current_employee();
    return {f, employee_key(employee), code_key(code), jan1(from_year), who ? who->hire : rt::Date(), to_year};
}

}  // namespace

bool USUNURLOP(std::string_view employee, std::string_view code, int from_year, int to_year) {
    TableUse use(kUrlopId, "URLOP");
    if (!use.ok()) return false;
    auto& wa = use.wa();
    UrlopFields f(wa);
    if (!f.ok() || wa.order_count() < 3) return false;
    const Deletable matches = deletable(f, employee, code, from_year, to_year);
    use.select();
    const std::vector<std::uint32_t> rows = matches.rows(wa);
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
            if (!matches(wa)) continue;  // changed by another station before we had it
            CZYSCREK();
            wa.delete_record();
            wa.commit();
        }
    for (std::uint32_t rec : locked) wa.unlock_record(rec);
    return all;
}

namespace {

// What a recomputation of one employee's automatic rows reads besides the rows themselves, read once whether it
// only plans or also writes.
struct DueInputs {
    LeaveRules rules;
    Employee e;
    FteList fte;
    std::vector<PositionChange> positions;
    std::vector<HistoryChange> changes;
    std::map<int, int> absent_by_year;

    DueInputs(LeaveRules r, Employee who)
        : rules(std::move(r)),
          e(std::move(who)),
          fte(rules.fte_periods(e.number, e.hire)),
          positions(history_positions(e.number)),
          changes(POPSZMIANY(e.number)) {}
    int absent(int y) {
        auto it = absent_by_year.find(y);
        if (it == absent_by_year.end()) it = absent_by_year.emplace(y, rules.absence_months(e.number, y)).first;
        return it->second;
    }
};

// Where the recomputation finds and puts the employee's automatic "UN" rows: the leave table, or a plan of it.
class DueRows {
public:
    virtual ~DueRows() = default;
    // The newest automatic row dated on or before `to` is dated on or after `from` (order 3's soft seek).
    virtual bool automatic_in(rt::Date from, rt::Date to) = 0;
    // DOPISZURLOP.
    virtual void add(rt::Date d, int days, double hours) = 0;
    // Order 2's soft seek to a date: the days of the row found when it is one of the employee's.
    virtual std::optional<int> sought_days(rt::Date d) = 0;
    // The row before the one sought, when it is the employee's automatic row of year `y` with `days`, is dated `d`.
    virtual bool move_previous(rt::Date d, int y, int days) = 0;
};

// The recomputation: the candidate dates of each year, then the history's changes. The years that still held an
// automatic row come back (nothing was written for them).
std::set<int> recount_due(DueRows& rows, DueInputs& in, int from_year, int to_year, double daily_hours) {
    const Employee& e = in.e;
    const int first = std::max(from_year, year_of(e.hire));
    const int last = e.dismissed.empty() ? to_year : std::min(to_year, year_of(e.dismissed));
    // A year whose automatic rows could not all be deleted gets nothing written: new rows would stand beside them.
    std::set<int> blocked;
    for (int y = first; y <= last; ++y)
        if (rows.automatic_in(std::max(jan1(y), e.hire), dec31(y))) blocked.insert(y);

    auto date_allowed = [&](rt::Date d) { return d >= e.hire && (e.dismissed.empty() || d <= e.dismissed + 1); };
    for (int y = first; y <= last; ++y) {
        if (blocked.contains(y)) continue;
        int written = -1;
        const int absent = in.absent(y);
        rt::Date start = year_of(e.hire) == y ? e.hire : jan1(y);
        for (rt::Date d : WYPELDURL(y, start, e.hire, e.seniority_start)) {
            if (!date_allowed(d) || year_of(d) != y) continue;
            if (!e.contract_end.empty() && d > e.contract_end + 1 && year_of(d) == year_of(e.contract_end)) continue;
            int days = entitlement(in.rules, e, d, position_on(in.positions, d), in.fte, absent);
            if (days == written) continue;
            rows.add(d, days, leave_hours(days, daily_hours, d));
            written = days;
        }
    }

    for (const HistoryChange& c : in.changes) {
        int y = year_of(c.date);
        if (!date_allowed(c.date) || y < from_year || y > to_year || blocked.contains(y)) continue;
        int days = entitlement(in.rules, e, c.date, c.position, in.fte, in.absent(y));
        if (rows.sought_days(c.date) == days) continue;
        // The next newer row takes the change's date when it already has the entitlement: only an automatic row
        // of the same year (a hand-entered one is never touched, another year's row belongs to that year).
        if (!rows.move_previous(c.date, y, days)) rows.add(c.date, days, leave_hours(days, daily_hours, c.date));
    }
    return blocked;
}

// The leave table itself.
class TableDueRows : public DueRows {
public:
    TableDueRows(TableUse& use, const UrlopFields& f, std::string number)
        : use_(use), wa_(use.wa()), f_(f), number_(std::move(number)), emp_(employee_key(number_)) {}
    bool automatic_in(rt::Date from, rt::Date to) override { return automatic_row_in(wa_, f_, emp_, un_, from, to); }
    void add(rt::Date d, int days, double hours) override { DOPISZURLOP(number_, d, days, hours, "UN"); }
    std::optional<int> sought_days(rt::Date d) override {
        wa_.set_order(2);
        wa_.seek(rt::Value(emp_ + un_ + descend_key(d)), true);
        if (!own()) return std::nullopt;
        return static_cast<int>(std::lround(wa_.get_number(f_.dniu)));
    }
    bool move_previous(rt::Date d, int y, int days) override {
        if (wa_.eof())
            wa_.go_bottom();
        else
            wa_.skip(-1);
        if (!own() || !is_blank(wa_.get_text(f_.recznie)) || year_of(wa_.get_date(f_.durlod)) != y ||
            static_cast<int>(std::lround(wa_.get_number(f_.dniu))) != days)
            return false;
        use_.select();
        const std::uint32_t rec = wa_.recno();
        if (!LOCKREC()) return false;
        wa_.put_date(f_.durlod, d);
        wa_.commit();
        wa_.unlock_record(rec);
        return true;
    }

private:
    bool own() { return !wa_.eof() && !wa_.bof() && wa_.get_text(f_.nrewid) == emp_ && wa_.get_text(f_.kodu) == un_; }
    TableUse& use_;
    rt::dbf::WorkArea& wa_;
    const UrlopFields& f_;
    const std::string number_, emp_, un_ = code_key("UN");
};

// A plan of the leave table: the employee's "UN" rows read once, those USUNURLOP would delete taken out, and the
// recomputation's rows put in memory. It tells whether the recomputation would give back the rows it deletes, in
// every value a user or a program reads; anything it cannot be sure of counts as a change.
class PlannedDueRows : public DueRows {
public:
    PlannedDueRows(rt::dbf::WorkArea& wa, const UrlopFields& f, const std::string& emp, const Deletable& deleted)
        : wa_(wa), f_(f), emp_(emp), written_(written_by_the_recount(f)) {
        const std::vector<std::uint32_t> gone = deleted.rows(wa);
        wa.set_order(2);
        for (wa.seek(rt::Value(emp + un_), true);
             !wa.eof() && wa.get_text(f.nrewid) == emp && wa.get_text(f.kodu) == un_; wa.skip()) {
            if (std::find(gone.begin(), gone.end(), wa.recno()) != gone.end()) {
                if (!blank_besides_the_written()) unsure_ = true;
                deleted_.push_back(stored_fields());
                continue;
            }
            rows_.push_back(row(wa.get_date(f.durlod), static_cast<int>(std::lround(wa.get_number(f.dniu))),
                                wa.get_text(f.recznie)));
        }
        if (deleted_.size() != gone.size()) unsure_ = true;  // a deleted row outside the employee's "UN" rows
        sort();
    }

    bool automatic_in(rt::Date from, rt::Date to) override {
        const std::string at = descend_key(to);
        for (const Row& r : rows_)
            if (is_blank(r.recznie) && r.key >= at) return r.date >= from;
        return false;
    }
    void add(rt::Date d, int days, double hours) override {
        for (const Row& r : rows_)
            if (r.date == d) {
                if (r.recznie == "T") return;  // entered by hand
                unsure_ = true;                // two rows of one date: the orders would tell them apart by record
            }
        auto image = written_fields(d, days, hours);
        if (!image) {
            unsure_ = true;
            return;
        }
        added_.push_back(std::move(*image));
        rows_.push_back(row(d, days, std::string(static_cast<std::size_t>(wa_.field(f_.recznie).len), ' ')));
        sort();
    }
    std::optional<int> sought_days(rt::Date d) override {
        const std::string at = descend_key(d);
        sought_ = 0;
        while (sought_ < rows_.size() && rows_[sought_].key < at) ++sought_;
        if (sought_ == rows_.size()) return std::nullopt;
        return rows_[sought_].days;
    }
    bool move_previous(rt::Date, int y, int days) override {
        if (sought_ == 0) return false;
        const Row& r = rows_[sought_ - 1];
        if (!is_blank(r.recznie) || year_of(r.date) != y || r.days != days) return false;
        unsure_ = true;  // a row moved: a change
        return true;
    }

    // True when the recomputation would leave every row as it found it.
    bool unchanged(const std::set<int>& blocked) {
        if (unsure_ || !blocked.empty() || added_.size() != deleted_.size()) return false;
        std::sort(added_.begin(), added_.end());
        std::sort(deleted_.begin(), deleted_.end());
        return added_ == deleted_;
    }

private:
    struct Row {
        rt::Date date;
        int days;
        std::string recznie;
        std::string key;  // the date as order 2 holds it
    };
    static Row row(rt::Date date, int days, std::string recznie) {
        return {date, days, std::move(recznie), descend_key(date)};
    }
    // Order 2 (rows of one date keep the order they were read in: the index's, by record).
    void sort() {
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    }
    std::string field_bytes(int idx) const {
        const auto& fd = wa_.field(idx);
        return wa_.record_buffer().substr(static_cast<std::size_t>(fd.offset), static_cast<std::size_t>(fd.len));
    }
    // The bytes of the fields DOPISZURLOP writes, as the current record holds them.
    std::string stored_fields() const {
        std::string out;
        for (int idx : written_) out += field_bytes(idx);
        return out;
    }
    // The same bytes of a row DOPISZURLOP would write; none when a value does not fit its field.
    std::optional<std::string> written_fields(rt::Date d, int days, double hours) const {
        std::string out;
        for (int idx : written_) {
            const auto& fd = wa_.field(idx);
            if (idx == f_.nrewid)
                out += rt::dbf::encode_char(emp_, fd.len);
            else if (idx == f_.kodu)
                out += rt::dbf::encode_char(un_, fd.len);
            else if (idx == f_.durlod)
                out += rt::dbf::encode_date(d);
            else if (idx == f_.opisu)
                out += rt::dbf::encode_char(due_leave_text(), fd.len);
            else {
                auto n = rt::dbf::encode_number(idx == f_.dniu ? days : hours, fd.len, fd.dec);
                if (!n) return std::nullopt;
                out += *n;
            }
        }
        return out;
    }
    // The fields DOPISZURLOP writes.
    static std::vector<int> written_by_the_recount(const UrlopFields& f) {
        std::vector<int> out{f.nrewid, f.durlod, f.kodu, f.dniu, f.rbgu};
        if (f.opisu >= 0) out.push_back(f.opisu);
        return out;
    }
    // Every other field of the current record holds what a cleared record holds (a blank reads as the same).
    bool blank_besides_the_written() const {
        for (int idx = 0; idx < static_cast<int>(wa_.field_count()); ++idx) {
            if (std::find(written_.begin(), written_.end(), idx) != written_.end()) continue;
            const std::string bytes = field_bytes(idx);
            switch (wa_.field(idx).type) {
                case 'N':
                case 'M':
                    if (bytes.find_first_not_of(" 0.") != std::string::npos) return false;
                    break;
                case 'L':
                    if (bytes != " " && bytes != "F" && bytes != "f" && bytes != "N" && bytes != "n") return false;
                    break;
                default:
                    if (!is_blank(bytes)) return false;
            }
        }
        return true;
    }

    rt::dbf::WorkArea& wa_;
    const UrlopFields& f_;
    const std::string emp_, un_ = code_key("UN");
    const std::vector<int> written_;
    std::vector<Row> rows_;
    std::vector<std::string> deleted_, added_;
    std::size_t sought_ = 0;
    bool unsure_ = false;
};

// The recomputation writing to the leave table, the user told once about years it had to leave alone.
void write_due(TableUse& urlop, const UrlopFields& f, DueInputs& in, int from_year, int to_year, double daily_hours) {
    TableDueRows rows(urlop, f, in.e.number);
    if (!recount_due(rows, in, from_year, to_year, daily_hours).empty())
        show_alert("Nie udało się przeliczyć urlopów należnych;proszę spróbować jeszcze raz"_cp);
}

}  // namespace

void NALICZURLOP(int from_year, int to_year, double daily_hours) {
    auto who = current_employee();
    if (!who || who->hire.empty()) return;
    TableUse urlop(kUrlopId, "URLOP");
    if (!urlop.ok()) return;
    UrlopFields f(urlop.wa());
    if (!f.ok() || urlop.wa().order_count() < 3) return;
    TableUse pops(kPopsId, "POPS");
    DueInputs in(rules_in_force(), *who);
    write_due(urlop, f, in, from_year, to_year, daily_hours);
}

bool recount_due_leave(std::string_view employee, int from_year, int to_year, double daily_hours) {
    auto who = current_employee();
    TableUse urlop(kUrlopId, "URLOP");
    const std::optional<UrlopFields> f = urlop.ok() ? std::optional<UrlopFields>(urlop.wa()) : std::nullopt;
    if (!who || who->hire.empty() || !f || !f->ok() || urlop.wa().order_count() < 3) {
        const bool deleted = USUNURLOP(employee, "UN ", from_year, to_year);
        NALICZURLOP(from_year, to_year, daily_hours);
        return deleted;
    }
    TableUse pops(kPopsId, "POPS");
    DueInputs in(rules_in_force(), *who);
    {
        PlannedDueRows plan(urlop.wa(), *f, employee_key(who->number),
                            deletable(*f, employee, "UN ", from_year, to_year));
        if (plan.unchanged(recount_due(plan, in, from_year, to_year, daily_hours))) return true;
    }
    const bool deleted = USUNURLOP(employee, "UN ", from_year, to_year);
    write_due(urlop, *f, in, from_year, to_year, daily_hours);
    return deleted;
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
    recount_due_leave(employee, year, year, hours);
    if (screen) blank_line();
}

namespace {

const rt::StateReset leave_rules_reset("employees: leave rules", reset_leave_rules);

}  // namespace

}  // namespace hr
