// NTX engine on a million entries: bulk builds (C 25 names, dates), random seeks, a full skip, inserts.
#include "runtime/ntx/ntx.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <random>

using namespace rt::ntx;

namespace {

constexpr std::uint32_t kRecords = 1000000;

// A folder of this run's files, removed at exit.
struct Scratch {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ntxbench-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(dir); }
    // Uses the error code form of remove_all, so a failed removal at exit does not throw out of
    // the destructor.
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The folder is made on the first call and lasts until the process ends, which lets benchmarks
// share an index file by name.
std::filesystem::path scratch(const char* name) {
    static Scratch s;
    return s.dir / name;
}

// Surnames-like C 25 keys (code page 852 letters included) in record order.
const KeyList& name_keys() {
    // Built on the first call and kept to the end of the process. Callers fetch the list before
    // their timed loop, so its making is not measured.
    static const KeyList keys = [] {
        // A hex escape takes in every hex digit that follows it, so a name such as D\xa5 + browsk
        // is split in two literals: the b would otherwise become part of the escape. The 16 stems
        // must match the remainder taken below.
        static const char* stems[] = {"Kowalsk",
                                      "Nowak",
                                      "Wi\x98niewsk",
                                      "W\xa2jcik",
                                      "Kami\xe4sk",
                                      "Lewandowsk",
                                      "Zieli\xe4sk",
                                      "Szyma\xe4sk",
                                      "Wo\xab"
                                      "niak",
                                      "D\xa5"
                                      "browsk",
                                      "\x9d\xa5kowsk",
                                      "\xbd"
                                      "ak",
                                      "Mazur",
                                      "Krawczyk",
                                      "Piotrowsk",
                                      "Grabowsk"};
        KeyList k(25);
        k.reserve(kRecords);
        // The fixed seed gives the same keys on each run of a build, so results can be compared.
        std::mt19937 rng(1);
        char buf[32];
        for (std::uint32_t r = 1; r <= kRecords; ++r) {
            // The longest key is 10 + 1 + 5 = 16 characters, within both the buffer and the key
            // size of 25. There are 4.8 million combinations for a million draws, so some keys
            // repeat under different record numbers.
            int n = std::snprintf(buf, sizeof buf, "%s%c%05u", stems[rng() % 16], "aiy"[rng() % 3],
                                  unsigned(rng() % 100000));
            k.add(std::string_view(buf, n), r);
        }
        return k;
    }();
    return keys;
}

// Dates as YYYYMMDD text from 1950 to 2024, with days up to 28 so that each is valid. At most 75 *
// 12 * 28 = 25,200 dates share a million entries, about 40 records each, so this list has long
// runs of equal keys where the names have few.
const KeyList& date_keys() {
    static const KeyList keys = [] {
        KeyList k(8);
        k.reserve(kRecords);
        std::mt19937 rng(2);
        char buf[16];
        for (std::uint32_t r = 1; r <= kRecords; ++r) {
            std::snprintf(buf, sizeof buf, "%04u%02u%02u", 1950 + unsigned(rng() % 75), 1 + unsigned(rng() % 12),
                          1 + unsigned(rng() % 28));
            k.add(buf, r);
        }
        return k;
    }();
    return keys;
}

// The keys are handed over ready-made in a KeyList; the expression is chosen to suit them. Any
// type other than Date gets the surname expression.
IndexSpec spec(KeyType t, int size) {
    IndexSpec s;
    s.key_expr = t == KeyType::Date ? "FIELD->DATA" : "FIELD->NAZWISKO";
    s.type = t;
    s.key_size = size;
    return s;
}

OpenOptions options(KeyType type, bool shared, bool read_only) {
    OpenOptions o;
    o.type = type;
    o.shared = shared;
    o.read_only = read_only;
    return o;
}

void BM_BuildC25(benchmark::State& state) {
    const auto& keys = name_keys();
    // Each iteration creates the same file name again, so every build after the first meets the
    // file of the one before.
    for (auto _ : state)
        Index::create(scratch("c25.ntx"), spec(KeyType::Character, 25), keys,
                      options(KeyType::Character, false, false));
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_BuildC25)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildDate(benchmark::State& state) {
    const auto& keys = date_keys();
    for (auto _ : state)
        Index::create(scratch("d8.ntx"), spec(KeyType::Date, 8), keys, options(KeyType::Date, false, false));
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_BuildDate)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 random seeks of existing keys; shared = with the update lock and the header check each time.
void BM_Seek100k(benchmark::State& state) {
    const auto& keys = name_keys();
    // The argument comes from the registration: 0 opens the index for one user, 1 opens it shared.
    const bool shared = state.range(0);
    auto path = scratch("seek.ntx");
    // Whichever seek or skip benchmark runs first builds seek.ntx, and the others reuse it. They
    // must therefore agree on keys and specification and leave the file unchanged; the inserts
    // work on a file of their own.
    if (!std::filesystem::exists(path))
        Index::create(path, spec(KeyType::Character, 25), keys, options(KeyType::Character, false, false));
    auto idx = Index::open(path, options(KeyType::Character, shared, false));
    std::mt19937 rng(3);
    std::vector<std::uint32_t> probe(100000);
    // Positions in the key list, drawn before the timing so that the random generator is not
    // measured. A position may come up more than once.
    for (auto& p : probe) p = rng() % keys.size();
    Cursor c(*idx);
    c.first();  // warm the cache as a working program would be
    for (bool ok = c.first(); ok; ok = c.next()) {}
    for (auto _ : state) {
        std::size_t found = 0;
        // Every probe is a key that was put into the index, so the number found must equal the
        // number of probes.
        for (auto p : probe) found += c.seek(keys.key(p));
        if (found != probe.size()) state.SkipWithError("a key was not found");
    }
    state.SetItemsProcessed(state.iterations() * probe.size());
}
BENCHMARK(BM_Seek100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Seeks on a cold cache: the index freshly opened every iteration.
void BM_Seek100kCold(benchmark::State& state) {
    const auto& keys = name_keys();
    auto path = scratch("seek.ntx");
    if (!std::filesystem::exists(path))
        Index::create(path, spec(KeyType::Character, 25), keys, options(KeyType::Character, false, false));
    std::mt19937 rng(3);
    std::vector<std::uint32_t> probe(100000);
    for (auto& p : probe) p = rng() % keys.size();
    for (auto _ : state) {
        // Opening and closing the index are part of the time here. Nothing empties the operating
        // system's file cache, so cold refers to the index's own cache.
        auto idx = Index::open(path, options(KeyType::Character, true, false));
        // Declared after the index it refers to, so it is destroyed first.
        Cursor c(*idx);
        for (auto p : probe) c.seek(keys.key(p));
    }
}
BENCHMARK(BM_Seek100kCold)->Unit(benchmark::kMillisecond);

void BM_SkipAll(benchmark::State& state) {
    const auto& keys = name_keys();
    const bool shared = state.range(0);
    auto path = scratch("seek.ntx");
    if (!std::filesystem::exists(path))
        Index::create(path, spec(KeyType::Character, 25), keys, options(KeyType::Character, false, false));
    auto idx = Index::open(path, options(KeyType::Character, shared, false));
    Cursor c(*idx);
    // An untimed pass over all entries, so that the first measured pass does not pay for loading
    // the cache.
    for (bool ok = c.first(); ok; ok = c.next()) {}
    for (auto _ : state) {
        std::size_t n = 0;
        // Counts the entry first() stands on and then each one next() reaches; a total other than
        // the number of keys means the walk lost or repeated entries.
        for (bool ok = c.first(); ok; ok = c.next()) ++n;
        if (n != keys.size()) state.SkipWithError("lost entries");
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_SkipAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole order in batches of 256 entries under one lock each (shared).
void BM_SkipAllReadAhead(benchmark::State& state) {
    const auto& keys = name_keys();
    auto path = scratch("seek.ntx");
    if (!std::filesystem::exists(path))
        Index::create(path, spec(KeyType::Character, 25), keys, options(KeyType::Character, false, false));
    auto idx = Index::open(path, options(KeyType::Character, true, false));
    Cursor c(*idx);
    std::vector<Entry> batch;
    for (auto _ : state) {
        // first() already stands on an entry, which is counted here because the batches bring the
        // ones after it: 1 + 999,999. With full batches that is 3,906 of 256 and one of 63, and
        // then an empty one ends the loop. An empty index would start from 0.
        std::size_t n = c.first() ? 1 : 0;
        for (;;) {
            // Emptied before each read so that it holds one batch at a time; the vector keeps its
            // memory between rounds.
            batch.clear();
            std::size_t got = c.read_ahead(batch, 256);
            if (!got) break;
            n += got;
        }
        if (n != keys.size()) state.SkipWithError("lost entries");
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_SkipAllReadAhead)->Unit(benchmark::kMillisecond);

// 100,000 inserts into the million-entry index (each one a complete update: lock, pages, header).
void BM_Insert100k(benchmark::State& state) {
    const auto& keys = name_keys();
    const bool shared = state.range(0);
    for (auto _ : state) {
        // The inserts enlarge the index, so each iteration needs a newly built one; building and
        // opening it stay outside the timing.
        state.PauseTiming();
        auto path = scratch("ins.ntx");
        Index::create(path, spec(KeyType::Character, 25), keys, options(KeyType::Character, false, false));
        auto idx = Index::open(path, options(KeyType::Character, shared, false));
        std::mt19937 rng(4);
        state.ResumeTiming();
        // The keys already exist in the index, but the record numbers run from 1,000,001 to
        // 1,100,000, past those used by the build, so each pair of key and record is new.
        for (std::uint32_t i = 0; i < 100000; ++i) idx->insert(keys.key(rng() % keys.size()), kRecords + 1 + i);
        // Inside the timing, so that the cost of flushing is counted with the inserts.
        idx->flush();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Insert100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
