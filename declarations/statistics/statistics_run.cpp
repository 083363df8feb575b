/*
 * Carries one statistics run from checking the options to a filled report table. compute() is the
 * path: it validates the dates, opens the tables, creates the report table, loads the employees,
 * hands them to the routine for the chosen kind and writes the returned lines. The result stays
 * open in kStatArea until finish() closes it. The destructor calls finish(false) and then closes
 * the tables the run itself opened, so the StatisticRun must live as long as anyone reads the
 * result through that area.
 */
#include <filesystem>

#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "declarations/print_support.hpp"
#include "declarations/report_table.hpp"
#include "declarations/statistics/statistics.hpp"
#include "employees/table_ids.hpp"
#include "employees/utilities.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr::stats {

using rt::operator""_cp;
using rt::Value;

namespace {

struct TableToOpen {
    int id;
    const char* alias;
};
constexpr TableToOpen kTables[] = {{kPracowId, "PRACOW"}, {kPopsId, "POPS"}, {52, "POPI"},
                                   {kPopzId, "POPZ"},     {kKodyId, "KODY"}, {kAbsencId, "ABSENC"}};

std::filesystem::path native(int kind) { return rt::fs::native_path(table_name(kind)); }

// A temporary index of PRACOW on `key` over the records `keep` admits: the records in that order. Without it (the
// index could not be made) the order by number.
std::vector<const Employee*> in_key_order(const std::vector<Employee>& employees, const std::string& key,
                                          const std::function<bool(const Employee&)>& keep, bool& built) {
    // The result points into `employees`, so that vector must neither be resized nor destroyed
    // while the order is in use.
    std::vector<const Employee*> out;
    auto& ws = rt::dbf::Workspace::instance();
    const int pr_area = ws.area_of("PRACOW");
    built = false;
    if (pr_area == 0) return out;
    rt::dbf::WorkArea& pr = ws.area(pr_area);
    std::unordered_map<std::uint32_t, const Employee*> by_record;
    for (const Employee& e : employees) by_record.emplace(e.rec, &e);
    const int selected = ws.select(pr_area);
    const int order = pr.order();
    const std::uint32_t rec = pr.recno();
    auto collect = [&] {
        for (pr.go_top(); !pr.eof(); pr.skip())
            if (auto it = by_record.find(pr.recno()); it != by_record.end() && keep(*it->second))
                out.push_back(it->second);
    };
    {
        // The braces end the index's life before the order and record are put back below; `built`
        // carries its outcome out of the block.
        prints::PrintIndex index(key, [&pr, &by_record, &keep] {
            auto it = by_record.find(pr.recno());
            return it != by_record.end() && keep(*it->second);
        });
        built = index.built();
        if (built) collect();
    }
    if (!built) {
        // PRACOW's own order 8 knows nothing of `keep`, but collect() tests it again for each
        // record, so both paths admit the same employees.
        pr.set_order(8);
        collect();
    }
    pr.set_order(order);
    pr.go_to(rec);
    ws.select(selected);
    return out;
}

// Gives the index expression for kinds 3 and 4. A value other than 1, 3 or 4, such as 2, sorts by
// surname and first name.
const char* order_key(int order) {
    switch (order) {
        case 1: return "NREWID";
        case 3: return "DZIAL+NAZWISKO";
        case 4: return "DTOS(D_DEZA)";
        default: return "NAZWISKO+IMIE";
    }
}

}  // namespace

std::string table_name(int kind) { return "kd_st" + std::to_string(kind) + ".dbf"; }

std::optional<std::string> refusal(const Options& o) {
    if (o.kind < 1 || o.kind > 5) return std::nullopt;
    if (o.kind == 5) return std::nullopt;
    if (o.from.empty() || o.to.empty()) return "Data musi być podana"_cp;
    if (o.to < o.from) return "Data końcowa nie może być wcześniejsza niż początkowa"_cp;
    // The limit is inclusive: 120 points pass and 121 are refused. The count comes after the range
    // checks, so point_count gets two filled dates in order.
    if (o.kind == 2 && point_count(o.from, o.to, o.every) > 120)
        return "Zbyt dużo dni obliczeń;Może byc maksymalnie 120"_cp;
    return std::nullopt;
}

StatisticRun::StatisticRun(Options o, AskApprentices ask, Progress progress)
    : o_(std::move(o)), ask_(std::move(ask)), progress_(std::move(progress)) {}

StatisticRun::~StatisticRun() {
    try {
        finish(false);
        // Closes in reverse order of opening.
        for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) KELPCLOSE(*it);
    } catch (...) {
        // Closing what the run opened must not throw over the run's own error.
    }
}

bool StatisticRun::open_tables() {
    auto& ws = rt::dbf::Workspace::instance();
    const int selected = ws.current_number();
    for (const TableToOpen& t : kTables) {
        // A table that already has an area is used as it is and not noted in opened_, so the
        // destructor leaves it open for whoever opened it.
        if (ws.area_of(t.alias) != 0) continue;
        if (!KELPOPEN(t.id, std::nullopt, "O")) {
            ws.select(selected);
            // Tables opened before the failure are already in opened_, so the destructor still
            // closes them.
            return false;
        }
        opened_.push_back(t.id);
    }
    ws.select(selected);
    return true;
}

bool StatisticRun::make_table() {
    if (!make_report_table(kStatArea, native(o_.kind).string(), {{"LINIA", 'C', 133, 0, 0}})) {
        show_alert(report_table_refused());
        return false;
    }
    // Set only after success, so finish() doesn't try to close a table that was not made.
    table_open_ = true;
    return true;
}

void StatisticRun::write(const Lines& lines) {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().area(kStatArea);
    auto add = [&wa](const std::string& line) {
        wa.append_blank();
        wa.put_text(0, line);
    };
    add(lines.title);
    add(lines.second);
    add(lines.third);
    for (const std::string& l : lines.body) add(l);
    wa.commit();
    // Leaves the table on its first record, the title, ready for reading.
    wa.go_top();
}

Outcome StatisticRun::compute() {
    if (auto r = refusal(o_)) {
        show_alert(*r);
        return Outcome::Refused;
    }
    if (!open_tables()) return Outcome::Refused;
    if (!make_table()) return Outcome::Refused;
    std::vector<Employee> employees = load_employees();
    // Kinds 1, 2 and 5 pass through repair_history first, and a false from it ends the run before
    // anything is calculated.
    if ((o_.kind == 1 || o_.kind == 2 || o_.kind == 5) && !repair_history(employees, o_)) return Outcome::Refused;
    std::optional<Lines> lines;
    if (o_.kind <= 2) {
        lines = SREZAT(employees, o_, progress_);
    } else if (o_.kind <= 4) {
        bool built = false;
        // `built` is not looked at here: kinds 3 and 4 accept the fallback order, while kind 5
        // below refuses to run without its DZIAL index.
        const auto order = in_key_order(
            employees, order_key(o_.order), [](const Employee&) { return true; }, built);
        lines = ZATRS(order, o_, ask_, progress_);
    } else {
        const rt::Date day = o_.from;
        bool built = false;
        const auto order = in_key_order(
            employees, "DZIAL",
            [day](const Employee& e) {
                // Both ends count: someone hired on 1 March and dismissed on 15 March passes this
                // test for the 15th, but on the 16th only former_on can admit them.
                return (e.hired <= day && (e.dismissed.empty() || e.dismissed >= day)) || former_on(e, day);
            },
            built);
        if (!built) {
            show_alert("Realizacja obliczeń zatrudnienia na dzień "_cp + prints::dtoc(day) + ";" +
                       "chwilowo niemożliwa;Spróbuj jeszcze raz"_cp);
            return Outcome::Refused;
        }
        lines = ZATRUD(order, o_, ask_);
    }
    if (!lines) {
        show_alert("Obliczenia zostały przerwane"_cp);
        return Outcome::Interrupted;
    }
    write(*lines);
    return Outcome::Done;
}

void StatisticRun::finish(bool erase_when_set) {
    if (!table_open_) return;
    // Cleared before the closing work, so a second call, such as the destructor's after an
    // explicit finish(), does nothing.
    table_open_ = false;
    const Value erase = KADRYUP(27);
    // The file is erased only when the caller allows it and the setting is a logical true; a
    // setting of another type keeps it.
    close_report_table(kStatArea, native(o_.kind).string(), erase_when_set && erase.is_logical() && erase.logical());
}

}  // namespace hr::stats
