// The table layer on a 1,000,000-record table: index builds on a C 25 key and on a date key, 100,000 random seeks,
// a skip through the whole order with and without a filter, and 100,000 appends under a lock; exclusive opens and
// the shared ones the system normally uses.
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "support/big_table.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <random>

using namespace rt::dbf;

namespace {

IndexSpec key_spec(std::string key) {
    IndexSpec spec;
    spec.key = std::move(key);
    return spec;
}

constexpr std::uint32_t kRecords = 1000000;

struct Data {
    std::filesystem::path dir;
    std::string table, by_name, by_date;
    std::vector<std::string> names;  // a sample of stored names to seek
    Data() {
        install_workareas();
        dir = std::filesystem::temp_directory_path() / ("bench-dbf-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        table = (dir / "DUZA.DBF").string();
        by_name = (dir / "DUZANAZ.NTX").string();
        by_date = (dir / "DUZADAT.NTX").string();
        benchsupport::make_big_table(table, kRecords, [&](std::uint32_t i, const std::string& name) {
            // Keeps the names whose i ends in 1, one in ten, so that the seeks ask only for names
            // the table holds.
            if (i % 10 == 1) names.push_back(name);
        });
        // indexes for the seek and skip runs
        auto& ws = Workspace::instance();
        // Both indexes are built under an exclusive open and everything is closed again, so that
        // each benchmark can reopen the table in its own mode.
        ws.use(1, table, "", {OpenMode::Exclusive, false});
        ws.select(1);
        ws.area(1).order_create(by_name, key_spec("FIELD->NAZWISKO"));
        ws.area(1).order_create(by_date, key_spec("FIELD->DATA"));
        ws.close_all();
    }
    ~Data() {
        Workspace::instance().close_all();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Data& data() {
    static Data d;
    return d;
}

// Starts from a closed workspace, so a benchmark inherits no order or filter from the one before.
// The first call also builds the fixture, through data(), before any timing starts. The returned
// area is good until the next close_all.
WorkArea& open(OpenMode mode, bool with_indexes) {
    auto& ws = Workspace::instance();
    ws.close_all();
    ws.use(1, data().table, "", {mode, false});
    ws.select(1);
    if (with_indexes) {
        ws.area(1).order_add(data().by_name);
        ws.area(1).order_add(data().by_date);
        // Order 1 is the name index, added first. The seeks pass names and the skips follow this
        // order, so swapping the two order_add calls would break the seeks.
        ws.area(1).set_order(1);
    }
    return ws.area(1);
}

// The table is opened without its other indexes, so the timed call does nothing but build this
// one. Every iteration writes to the same path.
void build(benchmark::State& st, const char* key, const char* file) {
    auto& wa = open(OpenMode::Exclusive, false);
    std::string path = (data().dir / file).string();
    for (auto _ : st) wa.order_create(path, key_spec(key));
    Workspace::instance().close_all();
}

void BM_BuildIndexC25(benchmark::State& st) { build(st, "FIELD->NAZWISKO", "B1.NTX"); }
void BM_BuildIndexDate(benchmark::State& st) { build(st, "FIELD->DATA", "B2.NTX"); }

void seeks(benchmark::State& st, OpenMode mode) {
    auto& wa = open(mode, true);
    // A fixed seed gives the exclusive and the shared run the same names in the same order.
    std::mt19937 rng(7);
    const auto& names = data().names;
    std::size_t found = 0;
    for (auto _ : st) {
        for (int i = 0; i < 100000; ++i) found += wa.seek(rt::Value(names[rng() % names.size()]));
    }
    // Every name sought was stored, so each seek must hit: three iterations have to count 300,000.
    // A miss turns the run into an error instead of a misleadingly quick result.
    if (found != static_cast<std::size_t>(st.iterations()) * 100000) st.SkipWithError("a seek missed");
    Workspace::instance().close_all();
}
void BM_Seek100kExclusive(benchmark::State& st) { seeks(st, OpenMode::Exclusive); }
void BM_Seek100kShared(benchmark::State& st) { seeks(st, OpenMode::Shared); }

void skip_all(benchmark::State& st, OpenMode mode, const char* filter) {
    auto& wa = open(mode, true);
    if (filter) wa.set_filter(filter);
    std::uint64_t n = 0;
    for (auto _ : st) {
        // Reset for each pass, so the counter reports the records of one pass and not the sum.
        // With a filter it shows how many records passed it.
        n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) ++n;
    }
    st.counters["records"] = static_cast<double>(n);
    Workspace::instance().close_all();
}
void BM_SkipAllExclusive(benchmark::State& st) { skip_all(st, OpenMode::Exclusive, nullptr); }
void BM_SkipAllShared(benchmark::State& st) { skip_all(st, OpenMode::Shared, nullptr); }
void BM_SkipAllFilterExclusive(benchmark::State& st) { skip_all(st, OpenMode::Exclusive, "FIELD->KWOTA >= 500"); }
void BM_SkipAllFilterShared(benchmark::State& st) { skip_all(st, OpenMode::Shared, "FIELD->KWOTA >= 500"); }

void appends(benchmark::State& st, OpenMode mode) {
    for (auto _ : st) {
        st.PauseTiming();
        std::string t = (data().dir / "DOP.DBF").string();
        // The table is created anew for each iteration, with the clock stopped, so every pass
        // appends to an empty table and an empty index.
        Table::create(t, {{"NR", 'C', 8, 0}, {"NAZWISKO", 'C', 25, 0}, {"DATA", 'D', 8, 0}, {"KWOTA", 'N', 10, 2}});
        auto& ws = Workspace::instance();
        ws.close_all();
        ws.use(1, t, "", {mode, false});
        ws.select(1);
        auto& wa = ws.area(1);
        wa.order_create((data().dir / "DOPNAZ.NTX").string(), key_spec("FIELD->NAZWISKO"));
        // One file lock, taken before the clock runs, covers all 100,000 appends; unlock_all
        // releases it inside the timed part.
        wa.lock_file();
        st.ResumeTiming();
        for (int i = 0; i < 100000; ++i) {
            wa.append_blank(true);
            wa.put_text(0, std::to_string(i));
            // 7919 shares no factor with 100000, so the numbers 0 to 99,999 all come up once, in
            // scattered order: i = 1 gives 7919, i = 13 gives 102947 and so 2947. The index
            // therefore takes distinct keys all over its range rather than at its end. The largest
            // product, about 792 million, still fits an int.
            wa.put_text(1, "Nazwisko" + std::to_string(i * 7919 % 100000));
            wa.put_number(3, i / 100.0);
        }
        // The commit is timed because it belongs to the cost of the appends; closing the tables is
        // not.
        wa.commit();
        wa.unlock_all();
        st.PauseTiming();
        ws.close_all();
        st.ResumeTiming();
    }
}
void BM_Append100kExclusive(benchmark::State& st) { appends(st, OpenMode::Exclusive); }
void BM_Append100kSharedLocked(benchmark::State& st) { appends(st, OpenMode::Shared); }

}  // namespace

BENCHMARK(BM_BuildIndexC25)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildIndexDate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seek100kExclusive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seek100kShared)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SkipAllExclusive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SkipAllShared)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SkipAllFilterExclusive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SkipAllFilterShared)->Unit(benchmark::kMillisecond)->Iterations(3);
// An iteration is one whole run of 100,000 appends, so the time shown is for the batch, not for a
// record.
BENCHMARK(BM_Append100kExclusive)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Append100kSharedLocked)->Unit(benchmark::kMillisecond)->Iterations(2);
