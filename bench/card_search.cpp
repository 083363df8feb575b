// The employee card file's search by surname on 100,000 employees, on an installation as `hrinstall --sample
// 100000` makes it (the installation and the sample generator themselves): a surname typed, the number range left
// at its default ("do: 999999"), the form confirmed. The surname leads through its index, so the search reads only
// the employees it finds; meant to stay within 20 ms of CPU. The browser opens on the employees found and Enter
// takes the first.
// HR_BENCH_ROOT=DIR keeps the installation in DIR and uses it again on the next run (it takes minutes to make).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "catalog/opener.hpp"
#include "employees/card/search.hpp"
#include "employees/container.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

constexpr long kEmployees = 100000;
constexpr int kEmployeeTable = 150;

using rt::dbf::ws;

struct Data {
    std::filesystem::path root;
    bool keep = false;
    Data() {
        if (const char* r = std::getenv("HR_BENCH_ROOT"); r && *r) {
            root = r;
            keep = true;
        } else {
            root = std::filesystem::temp_directory_path() / ("bench-card-search-" + std::to_string(getpid()));
        }
        std::filesystem::create_directories(root);
        rt::fs::set_root(std::filesystem::absolute(root));
        // as the installer tells an installation there
        const bool made = rt::fs::resolve("\\TQ\\INSTAL\\UZYTK.DBF").exists;
        hr::register_system_functions();
        const int year = rt::Date::today().ymd().year;
        if (!made) {
            hr::install::make_installation("haslo", year);
            ws().close_all();
            if (hr::install::add_sample(kEmployees, year) != kEmployees) throw std::runtime_error("sample not made");
            ws().close_all();
        } else {
            hr::install::use_data_classes();
        }
        if (!hr::KELPOPEN(kEmployeeTable, std::nullopt, "A")) throw std::runtime_error("cannot open PRACOW");
        if (ws().current().reccount() < kEmployees) throw std::runtime_error("fewer employees than wanted");
        hr::CONTAINER(5, Value("PR"));
    }
    ~Data() {
        ws().close_all();
        if (keep) return;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Data& data() {
    static Data d;
    return d;
}

// How many of the view's employees (not dismissed) the search finds: the surname is a prefix of theirs.
std::size_t matches(const std::string& surname) {
    auto& wa = ws().current();
    const int name = wa.field_index("NAZWISKO"), left = wa.field_index("ZWOLN");
    const std::uint32_t was = wa.recno();
    std::size_t n = 0;
    for (std::uint32_t r = 1; r <= wa.reccount(); ++r) {
        wa.go_to(r);
        n += !wa.deleted() && wa.get_text(name).rfind(surname, 0) == 0 && wa.get_text(left) == " ";
    }
    wa.go_to(was);
    return n;
}

void surname_search(benchmark::State& state, const char* surname_utf8) {
    data();
    rt::HeadlessConsole h(25, 80);
    rt::ConsoleInstall install(h.console());
    const std::string surname = rt::utf8_to_cp852(surname_utf8);
    state.counters["matches"] = static_cast<double>(matches(surname));
    std::size_t found = 0;
    for (auto _ : state) {
        hr::reset_employee_search();
        hr::employee_search_criteria().surname = surname + std::string(31 - surname.size(), ' ');
        h.input().push_keys({rt::key::PgDn, rt::key::Enter});  // the form confirmed as it stands, the first taken
        hr::SZUKPRACOW();
        auto& wa = ws().current();
        found += !wa.eof() && wa.get_text(wa.field_index("NAZWISKO")).rfind(surname, 0) == 0;
    }
    if (found != static_cast<std::size_t>(state.iterations())) state.SkipWithError("the search found nobody");
}

// a surname of women only (about 600 found) and one of both (about 1,250)
void BM_SurnameSearch100k(benchmark::State& state) { surname_search(state, "WIŚNIEWSKA"); }
void BM_CommonSurnameSearch100k(benchmark::State& state) { surname_search(state, "KOWALCZYK"); }
BENCHMARK(BM_SurnameSearch100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommonSurnameSearch100k)->Unit(benchmark::kMillisecond);

}  // namespace
