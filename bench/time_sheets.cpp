// The working-time sheets of 1,000 employees for one month into a print file, on an installation as `hrinstall
// --sample 1000` makes it (its generated calendar, the sample's absences): per employee the month's calendar rows,
// absences and yearly row read, the sheet's lines laid out, and the report object's pages written. Meant to stay
// under 3 seconds in a release build.
#include <benchmark/benchmark.h>

#include "support/scratch_root.hpp"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "catalog/opener.hpp"
#include "declarations/time_sheets.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

constexpr long kEmployees = 1000;

using rt::dbf::ws;

struct Data : benchsupport::ScratchRoot {
    rt::HeadlessConsole console;
    rt::ConsoleInstall install{console.console()};
    std::vector<std::uint32_t> records;
    int year = rt::Date::today().ymd().year;
    Data() : ScratchRoot("bench-time-sheets") {
        hr::register_system_functions();
        hr::install::make_installation("haslo", year);
        ws().close_all();
        if (hr::install::add_sample(kEmployees, year) != kEmployees) throw std::runtime_error("sample not made");
        ws().close_all();
        for (int id : {150, 151, 155, 164, 165, 171})
            if (!hr::KELPOPEN(id, std::nullopt, "A")) throw std::runtime_error("cannot open " + std::to_string(id));
        auto& pr = rt::dbf::needed_area("PRACOW");
        pr.set_order(1);
        for (pr.go_top(); !pr.eof(); pr.skip()) records.push_back(pr.recno());
        std::filesystem::current_path(root);
        hr::WINCHNG2FILE();
        hr::PRNCONFGET(hr::prn::kDevice, Value("SHEETS.PRN"));
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_TimeSheets1000(benchmark::State& state) {
    Data& d = data();
    const std::string yymm = std::to_string(d.year % 100 + 100).substr(1) + "03";
    int printed = 0;
    for (auto _ : state) {
        std::filesystem::remove(d.root / "SHEETS.PRN");
        printed = hr::print_time_sheets(false, d.records, yymm);
    }
    state.counters["sheets"] = printed;
}
BENCHMARK(BM_TimeSheets1000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
