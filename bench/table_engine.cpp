// The table engine on one 1,100,000-record table (C 8, C 25, D, N 10.2; about 63 MB): an index build in a fresh
// process as the reindex tool and the installer run it (a C 25 key and a date key; its CPU time, peak resident
// memory and page faults), a skip through the whole order of a table opened shared, and 2 and 4 programs appending
// 25,000 records each to a copy of the table with its C 25 index (wall time, and the CPU time of all of them).
//
// HR_BENCH_TABLE_DIR=DIR keeps the table and its index there for the next run (made when missing, about half a
// minute), so that two builds measured one after the other read the same files.
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "support/big_table.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace rt::dbf;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRecords = 1100000;
constexpr int kAppendsPerWriter = 25000;

IndexSpec key_spec(std::string key) {
    IndexSpec spec;
    spec.key = std::move(key);
    return spec;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

struct Data {
    fs::path dir;
    bool keep = false;
    fs::path table() const { return dir / "DUZA.DBF"; }
    fs::path by_name() const { return dir / "DUZANAZ.NTX"; }

    Data() {
        install_workareas();
        if (const char* d = std::getenv("HR_BENCH_TABLE_DIR")) {
            dir = d;
            keep = true;
        } else {
            dir = fs::temp_directory_path() / ("bench-engine-" + std::to_string(getpid()));
        }
        fs::create_directories(dir);
        if (fs::exists(table()) && fs::exists(by_name())) return;
        benchsupport::make_big_table(table().string(), kRecords);
        auto& ws = Workspace::instance();
        ws.use(1, table().string(), "", {OpenMode::Exclusive, false});
        ws.area(1).order_create(by_name().string(), key_spec("FIELD->NAZWISKO"));
        ws.close_all();
    }
    ~Data() {
        Workspace::instance().close_all();
        if (keep) return;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Data& data() {
    static Data d;
    return d;
}

// ---- the index build in a process of its own --------------------------------------------------------------------

// The child: opens the table exclusively and builds one index, as `xbtool reindex` and the installer do.
int build_child(const char* table, const char* key, const char* out) {
    try {
        install_workareas();
        auto& ws = Workspace::instance();
        ws.use(1, table, "", {OpenMode::Exclusive, false});
        ws.area(1).order_create(out, key_spec(key));
        ws.close_all();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

void fresh_process_build(benchmark::State& st, const char* key, const char* file) {
    const std::string table = data().table().string();
    const std::string out = (data().dir / file).string();
    double cpu = 0, rss = 0, minflt = 0, wall = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            execl("/proc/self/exe", "bench_table_engine", "--build-index", table.c_str(), key, out.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage ru{};
        wait4(pid, &status, 0, &ru);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            st.SkipWithError("the build failed");
            break;
        }
        cpu = seconds(ru.ru_utime) + seconds(ru.ru_stime);
        rss = static_cast<double>(ru.ru_maxrss) / 1024.0;
        minflt = static_cast<double>(ru.ru_minflt);
        st.SetIterationTime(cpu);
    }
    st.counters["cpu_ms"] = cpu * 1000;
    st.counters["wall_ms"] = wall * 1000;
    st.counters["peak_rss_MB"] = rss;
    st.counters["page_faults"] = minflt;
    std::error_code ec;
    fs::remove(out, ec);
}

void BM_IndexBuildFreshProcessC25(benchmark::State& st) { fresh_process_build(st, "FIELD->NAZWISKO", "B1.NTX"); }
void BM_IndexBuildFreshProcessDate(benchmark::State& st) { fresh_process_build(st, "FIELD->DATA", "B2.NTX"); }

// ---- the skip through an order, shared --------------------------------------------------------------------------

void BM_SharedSkipThroughOrder(benchmark::State& st) {
    auto& ws = Workspace::instance();
    ws.close_all();
    ws.use(1, data().table().string(), "", {OpenMode::Shared, false});
    ws.select(1);
    auto& wa = ws.area(1);
    wa.order_add(data().by_name().string());
    wa.set_order(1);
    std::uint64_t n = 0;
    for (auto _ : st) {
        n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) ++n;
    }
    if (n != kRecords) st.SkipWithError("the pass missed records");
    st.counters["records"] = static_cast<double>(n);
    ws.close_all();
}

// ---- concurrent writers -------------------------------------------------------------------------------------------

// A writer: appends kAppendsPerWriter records to the table with its index, each locked, filled and unlocked as the
// system adds a record.
int writer_child(const char* table, const char* index, int seed) {
    try {
        install_workareas();
        auto& ws = Workspace::instance();
        ws.use(1, table, "", {OpenMode::Shared, false});
        ws.select(1);
        auto& wa = ws.area(1);
        wa.order_add(index);
        std::mt19937 rng(static_cast<unsigned>(seed));
        for (int i = 0; i < kAppendsPerWriter; ++i) {
            while (!wa.append_blank()) {}
            wa.put_text(0, std::to_string(seed * 1000000 + i));
            wa.put_text(1, "Nowak" + std::to_string(rng() % 100000));
            wa.put_number(3, static_cast<double>(rng() % 100000) / 100.0);
            wa.unlock_all();
        }
        ws.close_all();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// `procs` programs of their own append to a copy of the table with its C 25 index at the same time.
void writers(benchmark::State& st, int procs) {
    const fs::path t = data().dir / "PISZ.DBF", ix = data().dir / "PISZNAZ.NTX";
    double cpu = 0;
    for (auto _ : st) {
        st.PauseTiming();
        Workspace::instance().close_all();
        fs::copy_file(data().table(), t, fs::copy_options::overwrite_existing);
        fs::copy_file(data().by_name(), ix, fs::copy_options::overwrite_existing);
        std::error_code ec;
        fs::remove(fs::path(t.string() + ".UPD"), ec);
        std::fflush(nullptr);
        st.ResumeTiming();
        std::vector<pid_t> kids;
        for (int p = 0; p < procs; ++p) {
            pid_t pid = fork();
            if (pid == 0) {
                const std::string seed = std::to_string(10 + p);
                execl("/proc/self/exe", "bench_table_engine", "--writer", t.c_str(), ix.c_str(), seed.c_str(),
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            kids.push_back(pid);
        }
        bool ok = true;
        cpu = 0;
        for (pid_t k : kids) {
            int s = 0;
            rusage ru{};
            wait4(k, &s, 0, &ru);
            ok = ok && WIFEXITED(s) && WEXITSTATUS(s) == 0;
            cpu += seconds(ru.ru_utime) + seconds(ru.ru_stime);
        }
        if (!ok) st.SkipWithError("a writer failed");
    }
    st.counters["writers_cpu_ms"] = cpu * 1000;
    std::error_code ec;
    fs::remove(t, ec);
    fs::remove(ix, ec);
}
void BM_Writers2(benchmark::State& st) { writers(st, 2); }
void BM_Writers4(benchmark::State& st) { writers(st, 4); }

}  // namespace

BENCHMARK(BM_IndexBuildFreshProcessC25)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_IndexBuildFreshProcessDate)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_SharedSkipThroughOrder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Writers2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Writers4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--build-index") == 0) return build_child(argv[2], argv[3], argv[4]);
    if (argc == 5 && std::strcmp(argv[1], "--writer") == 0) return writer_child(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
