// The write path of the table layer on records of C 5, C 25, D and N 10.2: 1,000,000 exclusive appends without an
// index (upgrade and reorganisation), 100,000 shared appends with two indexes open (append, write, unlock: what
// every record the system adds goes through), 2 and 4 processes appending 50,000 each to one table with one index,
// and the size of an index after 100,000 random inserts against a fresh build of the same keys.
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <random>

using namespace rt::dbf;

namespace {

// The same records for every run: a code, a name, a date and an amount.
struct Gen {
    std::mt19937 rng;
    explicit Gen(unsigned seed) : rng(seed) {}
    std::string code() {
        return std::string(1, static_cast<char>('A' + rng() % 26)) + std::to_string(1000 + rng() % 9000);
    }
    std::string name() {
        static const char* syl[] = {"ko", "wal", "ski", "no", "wak", "ma", "zur", "lis",
                                    "ZA", "Ł",   "ą",   "ść", "ew",  "ba", "ro"};
        std::string n;
        int parts = 2 + static_cast<int>(rng() % 4);
        for (int p = 0; p < parts; ++p) n += syl[rng() % 15];
        return n + std::to_string(rng() % 1000);
    }
    rt::Date date() {
        return rt::Date::from_ymd(1950 + static_cast<int>(rng() % 70), 1 + static_cast<int>(rng() % 12),
                                  1 + static_cast<int>(rng() % 28));
    }
    double amount() { return static_cast<double>(rng() % 10000000) / 100.0; }
    void fill(WorkArea& wa) {
        wa.put_text(0, code());
        wa.put_text(1, name());
        wa.put_date(2, date());
        wa.put_number(3, amount());
    }
};

// A scratch folder, removed at exit.
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        install_workareas();
        path = std::filesystem::temp_directory_path() / ("bench-dbfw-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        Workspace::instance().close_all();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& dir() {
    static Scratch s;
    return s.path;
}

std::string fresh_table(const char* name) {
    std::string t = (dir() / name).string();
    Table::create(t, {{"KOD", 'C', 5, 0}, {"NAZWISKO", 'C', 25, 0}, {"DATA", 'D', 8, 0}, {"KWOTA", 'N', 10, 2}});
    return t;
}

IndexSpec key(const char* k) {
    IndexSpec s;
    s.key = k;
    return s;
}

void BM_ExclusiveAppend1M(benchmark::State& st) {
    auto& ws = Workspace::instance();
    for (auto _ : st) {
        st.PauseTiming();
        ws.close_all();
        std::string t = fresh_table("EXCL.DBF");
        Gen g(1);
        st.ResumeTiming();
        ws.use(1, t, "", {OpenMode::Exclusive, false});
        ws.select(1);
        auto& wa = ws.area(1);
        for (int i = 0; i < 1000000; ++i) {
            wa.append_blank();
            g.fill(wa);
        }
        ws.close_all();
    }
}

// Opens a table shared with the indexes (built on an empty table first when `create`).
WorkArea& open_shared(const std::string& t, const std::vector<std::pair<std::string, const char*>>& idx, bool create) {
    auto& ws = Workspace::instance();
    ws.close_all();
    ws.use(1, t, "", {OpenMode::Shared, false});
    ws.select(1);
    auto& wa = ws.area(1);
    for (const auto& [path, k] : idx) {
        if (create)
            wa.order_create(path, key(k));
        else
            wa.order_add(path);
    }
    return wa;
}

void BM_SharedAppend100kTwoIndexes(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        std::string t = fresh_table("SHR.DBF");
        std::vector<std::pair<std::string, const char*>> idx = {{(dir() / "SHRNAZ.NTX").string(), "FIELD->NAZWISKO"},
                                                                {(dir() / "SHRDAT.NTX").string(), "DTOS(FIELD->DATA)"}};
        auto& wa = open_shared(t, idx, true);
        Gen g(2);
        st.ResumeTiming();
        for (int i = 0; i < 100000; ++i) {
            wa.append_blank();
            g.fill(wa);
            wa.unlock_all();
        }
        st.PauseTiming();
        Workspace::instance().close_all();
        st.ResumeTiming();
    }
    st.counters["us_per_record"] =
        benchmark::Counter(100000.0 * static_cast<double>(st.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// `procs` processes append 50,000 records each to one table with one index.
void processes(benchmark::State& st, int procs) {
    for (auto _ : st) {
        st.PauseTiming();
        std::string t = fresh_table("PROC.DBF");
        std::string ix = (dir() / "PROCNAZ.NTX").string();
        open_shared(t, {{ix, "FIELD->NAZWISKO"}}, true);
        Workspace::instance().close_all();
        std::fflush(nullptr);
        st.ResumeTiming();
        std::vector<pid_t> kids;
        for (int p = 0; p < procs; ++p) {
            pid_t pid = fork();
            if (pid == 0) {
                int rc = 0;
                try {
                    auto& wa = open_shared(t, {{ix, nullptr}}, false);
                    Gen g(static_cast<unsigned>(10 + p));
                    for (int i = 0; i < 50000; ++i) {
                        while (!wa.append_blank()) {}
                        g.fill(wa);
                        wa.unlock_all();
                    }
                    Workspace::instance().close_all();
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%s\n", e.what());
                    rc = 1;
                }
                _exit(rc);
            }
            kids.push_back(pid);
        }
        bool ok = true;
        for (pid_t k : kids) {
            int s = 0;
            waitpid(k, &s, 0);
            ok = ok && WIFEXITED(s) && WEXITSTATUS(s) == 0;
        }
        if (!ok) st.SkipWithError("a process failed");
    }
}
void BM_Processes2x50k(benchmark::State& st) { processes(st, 2); }
void BM_Processes4x50k(benchmark::State& st) { processes(st, 4); }

// 100,000 random inserts into an index opened shared, against a fresh build over the same records.
void BM_IndexSizeAfterRandomInserts(benchmark::State& st) {
    double grown = 0, fresh = 0;
    for (auto _ : st) {
        std::string t = fresh_table("RND.DBF");
        std::string ix = (dir() / "RNDNAZ.NTX").string();
        auto& wa = open_shared(t, {{ix, "FIELD->NAZWISKO"}}, true);
        Gen g(3);
        for (int i = 0; i < 100000; ++i) {
            wa.append_blank();
            g.fill(wa);
            wa.unlock_all();
        }
        Workspace::instance().close_all();
        grown = static_cast<double>(std::filesystem::file_size(ix));
        auto& w2 = open_shared(t, {}, false);
        w2.order_create((dir() / "RNDNEW.NTX").string(), key("FIELD->NAZWISKO"));
        Workspace::instance().close_all();
        fresh = static_cast<double>(std::filesystem::file_size(dir() / "RNDNEW.NTX"));
    }
    st.counters["grown_MB"] = grown / 1e6;
    st.counters["fresh_MB"] = fresh / 1e6;
    st.counters["ratio"] = grown / fresh;
}

}  // namespace

// Each figure is the best of three runs, in wall-clock time.
double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define WRITE_BENCH(fn)                 \
    BENCHMARK(fn)                       \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(1)                 \
        ->Repetitions(3)                \
        ->UseRealTime()                 \
        ->ComputeStatistics("min", best)

WRITE_BENCH(BM_ExclusiveAppend1M);
WRITE_BENCH(BM_SharedAppend100kTwoIndexes);
WRITE_BENCH(BM_Processes2x50k);
WRITE_BENCH(BM_Processes4x50k);
BENCHMARK(BM_IndexSizeAfterRandomInserts)->Unit(benchmark::kMillisecond)->Iterations(1);
