// The benefits-received report over 10,000 employees with twelve payroll-sum rows each (120,000 rows of PLASUM):
// every employee's payroll-sum rows found and summed into the 17 benefit rows, and its block of 45 lines
// written into KD_ZAS.dbf with the page-fit rules, then the closing totals. Meant to stay under 1.5 s of CPU in a
// release build.
#include <benchmark/benchmark.h>

#include "support/scratch_root.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "catalog/opener.hpp"
#include "declarations/benefits/benefits_report.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

constexpr int kEmployees = 10'000;
constexpr int kMonths = 12;

using rt::dbf::ws;

const char* const kBenefitFields[] = {
    "LORODZ",   "RODZ",    "LOPIEL",   "PIEL",      "LOWYCH",   "WYCH",      "LODWYP",   "DWYP",     "LOPOG",
    "POGRZEB",  "INNYZAS", "WINNE",    "DNIZCHORF", "ZASCHORF", "DNIWCHORF", "WCHORF",   "DNIZCHOR", "ZASCHOR",
    "DNIWCHOR", "WCHOR",   "DNIDCHOR", "DCHOR",     "DNISCHOR", "SCHOR",     "DNIZOPIE", "ZASOPIE",  "DNIZMAC",
    "ZASMACIE", "DNIZREH", "ZASREHAB", "DNIWREH",   "WREHAB",   "DNIZWYR",   "ZASWYROW", "DNIWWYR",  "WWYROW"};

std::string number_of(int i) {
    std::string s = std::to_string(i);
    return std::string(6 - s.size(), ' ') + s;
}

// Drops a table's index files, so that the next open builds them over the rows appended without them.
void drop_indexes(const std::string& prefix) {
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path())) {
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".NTX" && name.rfind(prefix, 0) == 0)
            std::filesystem::remove(e.path());
    }
}

struct Data : benchsupport::ScratchRoot {
    Data() : ScratchRoot("bench-benefits") {
        rt::fs::make_dirs("C:\\WORK");
        rt::fs::change_dir("C:\\WORK");
        hr::register_system_functions();
        // The employees: the catalogue's table, filled without its indexes, which the open below builds.
        if (!hr::KELPOPEN(150, std::nullopt, "AE")) throw std::runtime_error("PRACOW");
        ws().close_all();
        drop_indexes("PR");
        ws().use(1, "PERSONEL.DBF", "P", {rt::dbf::OpenMode::Exclusive, false});
        auto& p = ws().area(1);
        for (int i = 1; i <= kEmployees; ++i) {
            p.append_blank();
            p.put("NREWID", Value(number_of(i)));
            p.put("ZWOLN", Value(" "));
            p.put("NAZWISKO", Value("NAZWISKO" + std::to_string(i)));
            p.put("IMIE", Value("IMIE"));
            p.put("PESEL", Value("85010112345"));
        }
        p.commit();
        ws().close(1);

        std::vector<rt::dbf::FieldDef> fields{{"NREWID", 'C', 6, 0}, {"STU", 'C', 1, 0},  {"RRMM", 'C', 4, 0},
                                              {"SLP", 'C', 3, 0},    {"STUW", 'C', 1, 0}, {"RMWYPL", 'C', 4, 0}};
        for (const char* f : kBenefitFields) fields.push_back({f, 'N', 12, 2});
        rt::dbf::Workspace::create("PLASUM.DBF", fields);
        ws().use(1, "PLASUM.DBF", "S", {rt::dbf::OpenMode::Exclusive, false});
        auto& s = ws().area(1);
        for (int i = 1; i <= kEmployees; ++i)
            for (int m = 1; m <= kMonths; ++m) {
                s.append_blank();
                const std::string mm = std::string(m < 10 ? "0" : "") + std::to_string(m);
                s.put("NREWID", Value(number_of(i)));
                s.put("STU", Value("2"));
                s.put("RRMM", Value("24" + mm));
                s.put("SLP", Value("1"));
                s.put("STUW", Value("2"));
                s.put("RMWYPL", Value("24" + mm));
                s.put("RODZ", Value::number(95.5 + m, 2));
                s.put("LORODZ", Value::integer(1));
                s.put("DNIZCHOR", Value::integer(i % 5));
                s.put("ZASCHOR", Value::number(123.45 * (i % 5), 2));
                s.put("DNIZCHORF", Value::integer(m % 3));
                s.put("ZASCHORF", Value::number(50.25 * (m % 3), 2));
            }
        s.commit();
        ws().close(1);
        // The indexes built once, outside the timing.
        if (!hr::KELPOPEN(150) || !hr::KELPOPEN(163)) throw std::runtime_error("tables");
        ws().close_all();
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_BenefitsReport10000Employees(benchmark::State& state) {
    data();
    hr::BenefitsRequest q;
    q.from = "2024/01";
    q.to = "2024/12";
    q.scope = "Wszyscy";
    q.lines_per_page = 66;
    std::uint32_t lines = 0;
    for (auto _ : state) {
        std::unique_ptr<hr::TableUse> payroll;
        if (hr::build_benefits_report(q, payroll) != hr::BenefitsOutcome::Built) state.SkipWithError("not built");
        lines = ws().area(hr::kBenefitsArea).reccount();
        hr::close_benefits_table(false);
    }
    state.counters["lines"] = lines;
    // HR_BENCH_KEEP=FILE: the last run's KD_ZAS.dbf copied there, to compare two builds' tables byte for byte.
    if (const char* keep = std::getenv("HR_BENCH_KEEP"))
        std::filesystem::copy_file(rt::fs::native_path("KD_ZAS.dbf"), keep,
                                   std::filesystem::copy_options::overwrite_existing);
}
BENCHMARK(BM_BenefitsReport10000Employees)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
