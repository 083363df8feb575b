// The formulas of a report over the payroll sums: "F_PDPODST() + F_ZASP()" compiled once in the report mode and
// evaluated over 100,000 rows of PLASUM opened shared, as a report's loop runs it (each call of a look-up watched
// so that it leaves the work areas where they were).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "declarations/formulas/formulas.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/expr.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

// Fills one wide table with repeating sums, reopens it shared and times a compiled formula being
// evaluated on each of its records. The table is built once, on the first call of data(), before
// the timed loop, and stays open in area 1 until the process ends. The formula takes no arguments,
// so the record the loop stands on in the selected area is what changes between evaluations.
constexpr int kRows = 100'000;

// Each name becomes an N 12,2 field. Only six of them get values below; the others stay as
// append_blank leaves them but still widen the record, to 1 + 6 + 56 * 12 = 679 bytes.
const char* const kFields[] = {
    "WYNZAS",     "PREREG",     "PREUZ",      "DODFUN",     "DODSTAZ",    "NADGODZ",    "P_INNEPRZY", "R_INNEPRZY",
    "S_INNEPRZY", "T_INNEPRZY", "E_INNEPRZY", "D_INNEPRZY", "I_INNEPRZY", "Z_INNEPRZY", "WYNURLOP",   "WYNOPDZ",
    "WYNUROK",    "WYNPOSZP",   "POTCHOR",    "POTURBEZ",   "POTINNE",    "POTOPDZ",    "POTUROK",    "POTPOSZP",
    "POTWYCHNZ",  "POTUSPR",    "UEMERYTUB",  "URENTAUB",   "UCHORKW",    "U3FPODSTKW", "ZASCHOR",    "DCHOR",
    "SCHOR",      "SCHOR2",     "WCHOR",      "ZASOPIE",    "ZASMACIE",   "ZASMACIE8",  "ZASDMACIE",  "ZASDMACIE8",
    "ZASRMACIE",  "ZASRMACIE8", "ZASRMACIE6", "ZASOMACIE",  "ZASREHAB",   "ZASPREHAB",  "WREHAB",     "ZASWYROW",
    "WWYROW",     "P0ZASMAC",   "ZASCHORF",   "WCHORF",     "ZASFWYROW",  "P0WARTOSC",  "PPK_FIRPPM", "PPK_FIRDPM",
};

struct Data {
    std::filesystem::path dir;
    Data() {
        hr::register_system_functions();
        dir = std::filesystem::temp_directory_path() / ("bench-formulas-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The table is created and opened by its bare name, so this folder has to be current
        // first.
        std::filesystem::current_path(dir);
        std::vector<rt::dbf::FieldDef> fields{{"NREWID", 'C', 6, 0}};
        for (const char* f : kFields) fields.push_back({f, 'N', 12, 2});
        rt::dbf::Workspace::create("PLASUM.DBF", fields);
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(1, "PLASUM.DBF", "PLASUM", {rt::dbf::OpenMode::Exclusive, false});
        auto& wa = ws.area(1);
        for (int i = 0; i < kRows; ++i) {
            wa.append_blank();
            // The remainders vary the sums from row to row and repeat them in each run: row 1234
            // gets WYNZAS 3234, POTCHOR 34, ZASCHOR 21, P0WARTOSC 400 and ZASCHORF 50.
            wa.put("WYNZAS", Value::number(3000 + i % 1000, 2));
            wa.put("POTCHOR", Value::number(i % 300, 2));
            wa.put("UEMERYTUB", Value::number(292.8, 2));
            wa.put("ZASCHOR", Value::number(i % 7 * 10.5, 2));
            wa.put("P0WARTOSC", Value::number(i % 5 * 100, 2));
            wa.put("ZASCHORF", Value::number(i % 3 * 50, 2));
        }
        wa.commit();
        ws.close(1);
        ws.use(1, "PLASUM.DBF", "PLASUM", {rt::dbf::OpenMode::Shared, false});
        ws.select(1);
    }
    ~Data() {
        rt::dbf::Workspace::instance().close_all();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(dir);
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_TaxBaseAndBenefitsOver100kRows(benchmark::State& state) {
    data();
    auto& wa = rt::dbf::Workspace::instance().area(1);
    const rt::ExprRef formula = rt::compile("F_PDPODST() + F_ZASP()", rt::CompileMode::Report);
    double total = 0;
    for (auto _ : state) {
        // Cleared for each pass, so the total is the sum of one pass, not of all three.
        total = 0;
        for (wa.go_top(); !wa.eof(); wa.skip()) total += formula->eval().number();
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TaxBaseAndBenefitsOver100kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
