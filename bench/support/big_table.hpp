// The big table of the table engine's benchmarks: `count` records of a number (C 8), a name of syllables with the
// code page's Polish letters (C 25), a date (D) and an amount (N 10.2), the same on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "runtime/dbf/workarea.hpp"

namespace benchsupport {

// Makes the table at `path`; `each` (may be empty) is told every record's number and name as it is added.
inline void make_big_table(const std::string& path, std::uint32_t count,
                           const std::function<void(std::uint32_t, const std::string&)>& each = {}) {
    using namespace rt::dbf;
    Table::create(path, {{"NR", 'C', 8, 0}, {"NAZWISKO", 'C', 25, 0}, {"DATA", 'D', 8, 0}, {"KWOTA", 'N', 10, 2}});
    auto t = Table::open(path, {OpenMode::Exclusive, false});
    std::mt19937 rng(12345);
    const char* syl[] = {"ko", "wal",  "ski",  "no",       "wak", "ma", "zur", "lis",
                         "ZA", "\x9d", "\xa5", "\x98\x86", "ew",  "ba", "ro"};
    std::string rec = t->blank_record();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        int parts = 2 + static_cast<int>(rng() % 4);
        for (int p = 0; p < parts; ++p) name += syl[rng() % 15];
        name += std::to_string(rng() % 1000);
        rec.replace(1, 8, encode_char(std::to_string(i + 1), 8));
        rec.replace(9, 25, encode_char(name, 25));
        rec.replace(
            34, 8,
            encode_date(rt::Date::from_ymd(1950 + static_cast<int>(rng() % 70), 1 + static_cast<int>(rng() % 12),
                                           1 + static_cast<int>(rng() % 28))));
        rec.replace(42, 10, *encode_number(static_cast<double>(rng() % 100000) / 100.0, 10, 2));
        t->append_record(rec.data());
        if (each) each(i + 1, name);
    }
}

}  // namespace benchsupport
