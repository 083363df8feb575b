// Index-key evaluation speed: a catalogue key is compiled once and evaluated against 1,000,000 records' worth of
// field values served by an in-memory work area (the table layer's cost is not measured here).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/workarea_access.hpp"

namespace {

constexpr int kRecords = 4096;  // distinct records cycled through, so the values keep changing

// Stands in for the table layer: one area, number 1 with the alias PRACOW, whose records are built
// beforehand. Evaluated keys read their fields through it, and next() moves the record between
// evaluations.
class BenchWorkArea : public rt::WorkAreaAccess {
public:
    BenchWorkArea() {
        for (int i = 0; i < kRecords; ++i) {
            char buf[32];
            // 7919 shares no factor with 100000, so the 4,096 numbers are all different and come
            // in scattered order: record 1 has 07919, record 13 has 02947.
            std::snprintf(buf, sizeof buf, "%05d", (i * 7919) % 100000);
            Rec r;
            r.values.resize(5);
            r.values[0] = rt::Value(std::string(buf));
            // Days stop at 28, so each date is valid in whatever month it falls: record 30 has
            // 1990-07-03.
            r.values[1] = rt::Value(rt::Date::from_ymd(1990 + i % 30, 1 + i % 12, 1 + i % 28));
            // Padded with blanks like a fixed-width field: 9 + 5 + 11 = 25 characters, and the
            // first name below takes 15.
            r.values[2] = rt::Value(std::string("Kowalski-") + buf + std::string(11, ' '));
            r.values[3] = rt::Value(std::string("Jan") + std::string(12, ' '));
            r.values[4] = rt::Value::number(1000.0 + i * 1.25, 10, 2);
            records_.push_back(std::move(r));
        }
    }
    // Wraps from record 4095 to 0, so any number of evaluations can be run.
    void next() { rec_ = (rec_ + 1) % kRecords; }

    int current_area() const override { return 1; }
    int area_of_alias(std::string_view a) const override { return a == "PRACOW" ? 1 : 0; }
    int field_slot(int, std::string_view name) const override {
        // A name's position here is its slot in Rec::values, so this list and the constructor must
        // keep the same order. The comparison is exact, and an unknown name gives -1.
        static const char* names[] = {"NREWID", "DATA1", "NAZWISKO", "IMIE", "PENSJA"};
        for (int i = 0; i < 5; ++i)
            if (name == names[i]) return i;
        return -1;
    }
    // The slot must be one that field_slot found, 0 to 4. Copying the value out is part of the
    // time measured.
    void read_field(int, int slot, rt::Value& out) override {
        out = records_[rec_].values[static_cast<std::size_t>(slot)];
    }
    void write_field(int, int, const rt::Value&) override {}
    int select_area(int a) override { return a; }

private:
    struct Rec {
        std::vector<rt::Value> values;
    };
    std::vector<Rec> records_;
    int rec_ = 0;
};

void run_key(benchmark::State& state, const char* key) {
    BenchWorkArea wa;
    // Installed before the key is compiled and kept until after the last evaluation, so field
    // lookups at either stage reach it.
    rt::set_workarea_access(&wa);
    auto compiled = rt::compile(key);
    std::size_t bytes = 0;
    for (auto _ : state) {
        rt::Value v = compiled->eval();
        // The length is added up and handed to DoNotOptimize below, so the compiler cannot drop
        // the evaluation as unused.
        bytes += v.text().size();
        benchmark::DoNotOptimize(v);
        wa.next();
    }
    state.counters["evals_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(bytes);
    // wa is local, so the global pointer to it must be cleared before the function returns.
    rt::set_workarea_access(nullptr);
}

// Five characters of number and eight of date: record 1 gives 0791919910202. These 13 characters
// are the size BM_CopyShortText copies.
void BM_NrewidDtos(benchmark::State& s) { run_key(s, "FIELD->NREWID+DTOS(FIELD->DATA1)"); }
// DESCEND of a date gives a number in xBase, so STR makes it text before it is joined to the
// employee number.
void BM_NrewidStrDescend(benchmark::State& s) { run_key(s, "FIELD->NREWID+STR(DESCEND(FIELD->DATA1))"); }
// Joins 25 and 15 characters before UPPER runs, which makes the 40 characters that BM_CopyLongText
// copies.
void BM_UpperNameFirst(benchmark::State& s) { run_key(s, "UPPER(FIELD->NAZWISKO+FIELD->IMIE)"); }
void BM_NrewidDescendPay(benchmark::State& s) { run_key(s, "FIELD->NREWID+DESCEND(STR(FIELD->PENSJA,10,2))"); }

// Copying values: a text up to 15 bytes stays inside the value (no allocation), a longer one is copied.
void copy_value(benchmark::State& state, rt::Value v) {
    for (auto _ : state) {
        rt::Value c = v;
        benchmark::DoNotOptimize(c);
    }
}
void BM_CopyShortText(benchmark::State& s) { copy_value(s, rt::Value("0001220240315")); }
void BM_CopyLongText(benchmark::State& s) { copy_value(s, rt::Value(std::string(40, 'x'))); }
void BM_CopyNumber(benchmark::State& s) { copy_value(s, rt::Value::number(1234.5, 10, 2)); }
void BM_CopyArray(benchmark::State& s) { copy_value(s, rt::Value::array(10)); }

BENCHMARK(BM_CopyShortText);
BENCHMARK(BM_CopyLongText);
BENCHMARK(BM_CopyNumber);
BENCHMARK(BM_CopyArray);

BENCHMARK(BM_NrewidDtos)->Iterations(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_NrewidStrDescend)->Iterations(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_UpperNameFirst)->Iterations(1000000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_NrewidDescendPay)->Iterations(1000000)->Unit(benchmark::kNanosecond);

}  // namespace
