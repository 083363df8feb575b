// The passes a clerk runs over every employee of a 100,000-employee firm as `hrinstall --sample` makes it
// (HR_BENCH_EMPLOYEES for another count): the new HR year (closing the open one for every employed person), the
// seniority verification and the leave verification of everybody employed, and the group pay change's list (its
// index over the firm and one employee's pay changed). Each runs on a fresh copy of the firm's installation, made
// outside the timing; the verifications also a second time on a copy they went through once. Each is meant to take a
// few seconds at most. The counters give the tables opened during the pass, per employee.
//
// HR_BENCH_ROOT=DIR keeps the firm in DIR and uses it again on the next run (it takes a while to make).
#include <benchmark/benchmark.h>

#include "support/sizes.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "catalog/opener.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "employees/year/new_year.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/paths.hpp"
#include "startup/stores/stores.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

namespace fs = std::filesystem;
using rt::dbf::ws;

// Counts the tables opened through the driver.
class CountingDriver : public rt::dbf::DriverDecorator {
public:
    using DriverDecorator::DriverDecorator;
    std::unique_ptr<rt::dbf::Table> open(const rt::dbf::OpenRequest& req) override {
        ++opens;
        return DriverDecorator::open(req);
    }
    long opens = 0;
};

struct Firm {
    const int employees = benchsupport::employees_or(100000);
    const int year = rt::Date::today().ymd().year;
    fs::path master, work;
    bool keep = false;
    Firm() {
        if (const char* r = std::getenv("HR_BENCH_ROOT"); r && *r) {
            master = r;
            keep = true;
        } else {
            master = fs::temp_directory_path() / ("bench-passes-firm-" + std::to_string(getpid()));
        }
        work = fs::temp_directory_path() / ("bench-passes-work-" + std::to_string(getpid()));
        fs::create_directories(master);
        rt::fs::set_root(fs::absolute(master));
        hr::register_system_functions();
        if (!rt::fs::resolve("\\TQ\\INSTAL\\UZYTK.DBF").exists) {
            hr::install::make_installation("haslo", year);
            ws().close_all();
            if (hr::install::add_sample(employees, year) != employees) throw std::runtime_error("sample not made");
            ws().close_all();
        }
    }
    Firm(const Firm&) = delete;
    Firm& operator=(const Firm&) = delete;
    ~Firm() {
        ws().close_all();
        fs::current_path(fs::temp_directory_path());
        std::error_code ec;
        fs::remove_all(work, ec);
        if (!keep) fs::remove_all(master, ec);
    }
    // A fresh copy of the installation, made the root, its data set's folders known.
    void fresh_copy() {
        ws().close_all();
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::copy(master, work, fs::copy_options::recursive);
        rt::fs::set_root(fs::absolute(work));
        fs::current_path(work / "C");
        hr::install::use_data_classes();
    }
};

Firm& firm() {
    static Firm f;
    return f;
}

// Runs `pass` once on a fresh copy, timing only the pass; the tables it opened, per employee, as a counter. With
// `again`, the copy has been through the pass once already, outside the timing: a clerk's routine run, which finds
// little to change.
template <class Pass>
void run_pass(benchmark::State& state, Pass&& pass, bool again = false) {
    Firm& f = firm();
    long opens = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.fresh_copy();
        if (again) {
            if (!pass(f)) state.SkipWithError("the first pass did not run");
            ws().close_all();
        }
        auto counting = std::make_shared<CountingDriver>(rt::dbf::default_driver());
        auto previous = rt::dbf::set_default_driver(counting);
        state.ResumeTiming();
        if (!pass(f)) state.SkipWithError("the pass did not run");
        state.PauseTiming();
        opens += counting->opens;
        rt::dbf::set_default_driver(previous);
        ws().close_all();
        state.ResumeTiming();
    }
    state.counters["employees"] = f.employees;
    state.counters["tables opened per employee"] = static_cast<double>(opens) / f.employees;
}

void BM_NewHrYear(benchmark::State& state) {
    run_pass(state, [](Firm& f) {
        const hr::YearClosing done = hr::close_hr_year(f.year + 1, [](const std::string&, int) { return 4; });
        return done.ran && done.stored;
    });
}
BENCHMARK(BM_NewHrYear)->Unit(benchmark::kMillisecond)->Iterations(1);

bool verify_seniority(Firm&) {
    const auto failed = hr::verify_seniority_of_employed();
    return failed && failed->empty();
}

void BM_SeniorityVerification(benchmark::State& state) { run_pass(state, verify_seniority); }
BENCHMARK(BM_SeniorityVerification)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SeniorityVerificationAgain(benchmark::State& state) { run_pass(state, verify_seniority, true); }
BENCHMARK(BM_SeniorityVerificationAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

bool verify_leave(Firm& f) {
    // Everybody employed, as the chooser's "all" gives them.
    if (!hr::KELPOPEN(150, std::nullopt, "")) return false;
    std::vector<std::uint32_t> everybody;
    auto& wa = ws().current();
    const int zwoln = wa.field_index("ZWOLN");
    for (wa.go_top(); !wa.eof(); wa.skip())
        if (wa.get_text(zwoln) == " ") everybody.push_back(wa.recno());
    // As the program's chooser leaves them: closed before the pass, which takes its tables to itself.
    hr::KELPCLOSE(150);
    const auto failed = hr::verify_leave_of(everybody, true, true, f.year, f.year);
    return failed && failed->empty();
}

void BM_LeaveVerification(benchmark::State& state) { run_pass(state, verify_leave); }
BENCHMARK(BM_LeaveVerification)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LeaveVerificationAgain(benchmark::State& state) { run_pass(state, verify_leave, true); }
BENCHMARK(BM_LeaveVerificationAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

// The group pay change's list: the index over the firm's employees the list shows, then one employee's pay changed.
void BM_GroupPayList(benchmark::State& state) {
    run_pass(state, [](Firm& f) {
        if (!hr::KELPOPEN(157, std::nullopt, "") || !hr::KELPOPEN(150, std::nullopt, "")) return false;
        auto& wa = ws().current();
        if (!wa.lock_file()) return false;
        hr::GroupPayState& s = hr::group_pay_state();
        s.date = rt::Date::from_ymd(f.year, 1, 1);
        const std::unique_ptr<hr::TempIndex> index = hr::group_pay_index(wa);
        if (!index) return false;
        wa.go_top();
        const std::string number = wa.get_text(wa.field_index("NREWID"));
        std::optional<hr::PayCells> cells = hr::group_pay_cells(number, s.date);
        if (!cells) return false;
        cells->basic += 100;
        if (hr::store_pay_cells(number, s.date, *cells) != hr::PayChange::Written) return false;
        wa.unlock_all();
        return true;
    });
}
BENCHMARK(BM_GroupPayList)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
