// Statistic 1 (average employment) over one year for 100,000 employees (HR_BENCH_EMPLOYEES for another count), on an
// installation as `hrinstall --sample 10000` makes it, each employee with a second history row, every fifth with a
// disability row starting mid-year and every one with three absences (one of them unpaid leave, skipped by day): the
// tables read, the history repairs checked, the segments and degree columns computed and kd_st1.dbf written. Meant to
// take at most a second of CPU in a release build.
#include <benchmark/benchmark.h>

#include "support/scratch_root.hpp"
#include "support/sizes.hpp"

#include <unistd.h>
#include <filesystem>

#include "catalog/opener.hpp"
#include "declarations/statistics/statistics.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/paths.hpp"
#include "startup/stores/stores.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

const long kEmployees = benchsupport::employees_or(100000);

using rt::dbf::ws;

void append_rows(const std::vector<std::string>& numbers, int year) {
    auto& pops = rt::dbf::needed_area("POPS");
    auto& popi = rt::dbf::needed_area("POPI");
    auto& ab = rt::dbf::needed_area("ABSENC");
    const rt::Date mid = rt::Date::from_ymd(year, 7, 1);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const Value nr(numbers[i]);
        pops.append_blank();
        pops.put("NREWID", nr);
        pops.put("D_WYNZAS", Value(mid));
        pops.put("ETAT", Value::number(0.75, 5, 3));
        if (i % 5 == 0) {
            popi.append_blank();
            popi.put("NREWID", nr);
            popi.put("DINVOD", Value(mid + static_cast<int>(i % 60)));
            popi.put("GINV", Value::integer(static_cast<int>(i % 7) + 1));
        }
        const char* kinds[] = {"UW", "UB", "CH"};
        for (int k = 0; k < 3; ++k) {
            const rt::Date from = rt::Date::from_ymd(year, 2 + 3 * k, 3 + static_cast<int>(i % 20));
            ab.append_blank();
            ab.put("NREWID", nr);
            ab.put("DATA1", Value(from));
            ab.put("DATA2", Value(from + 4));
            ab.put("TYP_ABSEN", Value(kinds[k]));
        }
    }
    ws().commit_all();
    ws().unlock_everything();
}

struct Data : benchsupport::ScratchRoot {
    int year = rt::Date::today().ymd().year - 1;
    Data() : ScratchRoot("bench-statistics") {
        hr::register_system_functions();
        hr::install::make_installation("haslo", year);
        ws().close_all();
        if (hr::install::add_sample(kEmployees, year) != kEmployees) throw std::runtime_error("sample not made");
        ws().close_all();
        for (int id : {150, 157, 52, 158, 164, 155})
            if (!hr::KELPOPEN(id, std::nullopt, "A")) throw std::runtime_error("cannot open " + std::to_string(id));
        std::vector<std::string> numbers;
        auto& pr = rt::dbf::needed_area("PRACOW");
        for (pr.go_top(); !pr.eof(); pr.skip()) numbers.push_back(pr.get("NREWID").text());
        append_rows(numbers, year);
        auto up = hr::INICKADUP();
        up[19] = Value(true);  // item 20: skipped leaves by day
        hr::ZAPKADRYUP(up);
        std::filesystem::current_path(root);
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_AverageEmployment(benchmark::State& state) {
    Data& d = data();
    hr::stats::Options o;
    o.kind = 1;
    o.from = rt::Date::from_ymd(d.year, 1, 1);
    o.to = rt::Date::from_ymd(d.year, 12, 31);
    o.skip_unpaid = true;
    for (auto _ : state) {
        hr::stats::StatisticRun run(o);
        if (run.compute() != hr::stats::Outcome::Done) state.SkipWithError("statistic not made");
        run.finish(false);
    }
    state.counters["employees"] = kEmployees;
}
BENCHMARK(BM_AverageEmployment)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
