// Look-ups over a code table of 100,000 records (between codes of other types), the table opened shared as the
// system opens it: the look-up list opened on its first page and left with Esc, the table browser the same, and
// the pick list's search seeking a code beyond the page. Each is meant to stay within 0.1 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/browse/browse.hpp"
#include "screen/browse/browse_by_name.hpp"

using namespace rt::dbf;

namespace {

constexpr int kCodes = 100000;
constexpr int kArea = 30;

struct Data {
    std::filesystem::path dir;
    Data() {
        install_workareas();
        hr::register_browse_functions(rt::functions());
        dir = std::filesystem::temp_directory_path() / ("bench-lookup-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string table = (dir / "KODY.DBF").string(), index = (dir / "KODY.NTX").string();
        Table::create(table, {{"TYP", 'C', 2, 0}, {"KOD", 'C', 8, 0}, {"NAZWA", 'C', 30, 0}});
        auto t = Table::open(table, {OpenMode::Exclusive, false});
        std::string rec = t->blank_record();
        // Offsets again skip the deletion flag: type at 1, code at 3, name at 11. Adding to
        // 10000000 keeps each code at eight digits, so text order equals number order: number
        // 99999 becomes 10099999.
        auto add = [&](const char* typ, int nr) {
            rec.replace(1, 2, encode_char(typ, 2));
            rec.replace(3, 8, encode_char(std::to_string(10000000 + nr), 8));
            rec.replace(11, 30, encode_char("Pozycja " + std::to_string(nr), 30));
            t->append_record(rec.data());
        };
        // The same code numbers also exist under types 01 and 21, which sort before and after 11.
        // A list of type 11 therefore begins and ends inside the index, not at its ends, and a
        // code alone does not identify a record.
        for (int i = 0; i < 1000; ++i) add("01", i);
        for (int i = 0; i < kCodes; ++i) add("11", i);
        for (int i = 0; i < 1000; ++i) add("21", i);
        // The handle must go before the next line's exclusive open of the same file.
        t.reset();
        auto& ws = Workspace::instance();
        ws.use(1, table, "", {OpenMode::Exclusive, false});
        IndexSpec spec;
        // Type first, then code: the records of one type lie together, and within a type a code
        // can be sought directly.
        spec.key = "TYP+KOD";
        ws.area(1).order_create(index, spec);
        ws.close(1);
        ws.use(kArea, table, "KODY", {OpenMode::Shared, false});
        ws.area(kArea).order_add(index);
        // The display function in list() reads the current work area, so this area has to stay
        // selected while the benchmarks run.
        ws.select(kArea);
    }
    ~Data() {
        Workspace::instance().close_all();
        std::filesystem::remove_all(dir);
    }
};

Data& data() {
    static Data d;
    return d;
}

hr::DbList list() {
    hr::DbList l;
    // Field numbers count from 0, so 1 and 2 are the code and the name; the type is not shown.
    l.display = [] {
        auto& wa = Workspace::instance().current();
        return wa.get_text(1) + " " + wa.get_text(2);
    };
    l.header = "Kod      Nazwa";
    l.prefix = rt::Value("11");
    l.title = "Kody";
    // Eight is the full width of KOD, enough for a whole code to be typed.
    l.search_length = 8;
    return l;
}

void BM_LookUpOpens(benchmark::State& state) {
    data();
    rt::HeadlessConsole h(25, 80);
    rt::ConsoleInstall install(h.console());
    for (auto _ : state) {
        // Esc (27) is queued before the call because nobody types at a headless console; each
        // iteration needs its own key to leave the list.
        h.input().push_key(27);
        benchmark::DoNotOptimize(hr::MYDBLIST(h.console(), list()));
    }
}

void BM_LookUpSeeksBeyondThePage(benchmark::State& state) {
    data();
    rt::HeadlessConsole h(25, 80);
    rt::ConsoleInstall install(h.console());
    for (auto _ : state) {
        // The digits spell the code of the last record of type 11, 99,999 records past the first,
        // so paging forward could not stand in for a seek. The Esc after them closes the list.
        for (char ch : std::string("10099999")) h.input().push_key(ch);
        h.input().push_key(27);
        benchmark::DoNotOptimize(hr::MYDBLIST(h.console(), list()));
    }
}

void BM_TableBrowserOpens(benchmark::State& state) {
    data();
    rt::HeadlessConsole h(25, 80);
    rt::ConsoleInstall install(h.console());
    hr::TableBrowser b;
    hr::BrowserColumn code, name;
    code.heading = "Kod";
    code.expr = "KOD";
    name.heading = "Nazwa";
    name.expr = "NAZWA";
    b.columns = {code, name};
    b.search.prefix = "11";
    b.search.scope = rt::Value("11");
    b.search.column = 1;
    b.search.start_bottom = true;
    // The browser description is built once outside the loop; only the queued Esc and the browser
    // call are timed.
    for (auto _ : state) {
        h.input().push_key(27);
        benchmark::DoNotOptimize(hr::KELPBROWSE(h.console(), b));
    }
}

}  // namespace

BENCHMARK(BM_LookUpOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookUpSeeksBeyondThePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableBrowserOpens)->Unit(benchmark::kMillisecond);
