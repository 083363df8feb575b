// Working days and hours of one employee's year: DAYPR plus RBGPR over a whole year on a calendar of 100 groups and
// 10 years (365,000 rows), the table open shared as the reports and the closing of an HR year keep it while they
// count every employee. Goal: under 2 ms for the pair. Also the pair when the functions open and close the table
// themselves, and one month (the register's header).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>

#include "catalog/opener.hpp"
#include "runtime/dbf/structure.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"
#include "system/system_by_name.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"

namespace {

// The years run from 2015 to 2024 and include three leap years, so the table gets 3,653 days for
// each of 100 groups, 365,300 rows.
constexpr int kGroups = 100, kFirstYear = 2015, kYears = 10;

// Codes run from G0 to G99, at most three characters, so each fits the three-byte group field
// whole and stays distinct.
std::string group_code(int g) { return "G" + std::to_string(g); }

struct Data {
    std::filesystem::path root;
    Data() {
        root = std::filesystem::temp_directory_path() / ("bench-calendar-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        rt::fs::set_root(root);
        rt::fs::make_dirs("C:\\WORK");
        rt::fs::change_dir("C:\\WORK");
        hr::register_system_functions();
        hr::KELPOPEN(hr::kKalenId, std::nullopt, "ACE");
        std::string path = rt::fs::native_path("C:\\WORK\\KALEN.DBF").string();
        {
            // The inner block ends this exclusive open before KELPOPEN takes the table again
            // below.
            auto t = rt::dbf::Table::open(path, {rt::dbf::OpenMode::Exclusive, false});
            // One buffer serves every row. Byte 0 is the DBF deletion flag, so the fields start at
            // 1: group 1-3, date 4-11, day mark 12, then eight five-byte numbers up to byte 52.
            // Each row overwrites all of them, so nothing carries over from the day before.
            std::string rec = t->blank_record();
            for (int g = 0; g < kGroups; ++g) {
                // The end date is exclusive: the last row of a group is 31 December 2024.
                for (rt::Date d = rt::Date::from_ymd(kFirstYear, 1, 1);
                     d < rt::Date::from_ymd(kFirstYear + kYears, 1, 1); d = d + 1) {
                    int dow = d.dow();
                    bool off = dow == 1 || dow == 7;
                    rec.replace(1, 3, rt::dbf::encode_char(group_code(g), 3));
                    rec.replace(4, 8, rt::dbf::encode_date(d));
                    rec.replace(12, 1, off ? (dow == 1 ? "W" : "O") : " ");
                    for (int i = 0; i < 8; ++i) {
                        // A working day gets 8 in the first number and 16 in the second, the rest
                        // 0; a day off gets eight zeros. With two decimals 16.00 fills the five
                        // bytes exactly. The second number (i = 1) starts at 13 + 5 = 18.
                        double v = off ? 0 : i == 0 ? 8 : i == 1 ? 16 : 0;
                        rec.replace(static_cast<std::size_t>(13 + 5 * i), 5, *rt::dbf::encode_number(v, 5, 2));
                    }
                    t->append_record(rec.data());
                }
            }
        }
        hr::KELPOPEN(hr::kKalenId, std::nullopt, "ICE");  // the index built once
    }
    // Tables are closed before their folder is deleted, and the error code keeps a failed removal
    // from throwing out of the destructor.
    ~Data() {
        rt::dbf::Workspace::instance().close_all();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Built on the first call and shared by the benchmarks here. They call it before their loops, so
// filling the table is never timed.
Data& data() {
    static Data d;
    return d;
}

void BM_YearDaysAndHoursSharedOpen(benchmark::State& state) {
    data();
    hr::KELPOPEN(hr::kKalenId);
    std::mt19937 rng(7);
    for (auto _ : state) {
        std::string g = group_code(static_cast<int>(rng() % kGroups));
        int y = kFirstYear + static_cast<int>(rng() % kYears);
        rt::Date from = rt::Date::from_ymd(y, 1, 1), to = rt::Date::from_ymd(y, 12, 31);
        benchmark::DoNotOptimize(hr::DAYPR(g, "", from, to));
        benchmark::DoNotOptimize(hr::RBGPR(g, "", from, to));
    }
    hr::KELPCLOSE(hr::kKalenId);
}
BENCHMARK(BM_YearDaysAndHoursSharedOpen)->Unit(benchmark::kMillisecond);

// The same seed as the shared run gives the same sequence of groups and years, so the two differ
// in who opens the table, not in what is counted.
void BM_YearDaysAndHoursOpeningTheTable(benchmark::State& state) {
    data();
    std::mt19937 rng(7);
    for (auto _ : state) {
        std::string g = group_code(static_cast<int>(rng() % kGroups));
        int y = kFirstYear + static_cast<int>(rng() % kYears);
        rt::Date from = rt::Date::from_ymd(y, 1, 1), to = rt::Date::from_ymd(y, 12, 31);
        benchmark::DoNotOptimize(hr::DAYPR(g, "", from, to));
        benchmark::DoNotOptimize(hr::RBGPR(g, "", from, to));
    }
}
BENCHMARK(BM_YearDaysAndHoursOpeningTheTable)->Unit(benchmark::kMillisecond);

void BM_MonthCountsSharedOpen(benchmark::State& state) {
    data();
    hr::KELPOPEN(hr::kKalenId);
    std::mt19937 rng(7);
    for (auto _ : state) {
        std::string g = group_code(static_cast<int>(rng() % kGroups));
        benchmark::DoNotOptimize(hr::F_DNIMIES(g, "", "2004"));
        benchmark::DoNotOptimize(hr::F_RBGMIES(g, "", "2004"));
    }
    hr::KELPCLOSE(hr::kKalenId);
}
BENCHMARK(BM_MonthCountsSharedOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
