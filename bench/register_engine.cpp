// The register engine's movements over 100,000 records in scope (between records of other keys), the table opened
// shared as the system opens it: Home, End, PgDn and PgUp of a page of 20 rows. Each is meant to stay within 0.1 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/register.hpp"
#include "screen/registers/registers_by_name.hpp"

using namespace rt::dbf;

namespace {

// Times single movements of a register from inside its own key handling. in_register queues a
// bound key and runs the register; the key's handler runs the whole benchmark loop, positions the
// register untimed before each measured movement, and at the end queues Esc (27) so that the
// register returns. Table and index are built once, on the first call of data(), and stay open in
// area 40 for the benchmarks that follow.
constexpr int kInScope = 100000;

class Register : public hr::RegisterCallbacks {
public:
    bool supplies(hr::Slot) const override { return true; }
    void row(int row, char, bool, rt::Value&) override {
        // The text comes from the current work area, so what is drawn is the record the engine
        // stands on when it calls.
        auto& wa = Workspace::instance().current();
        rt::console().write_at(row, 1, wa.get_text(1), rt::console().color_attr());
    }
    void header(rt::Value&) override {}
    void bar_setup(char, rt::Value&) override {}
    void search(int, rt::Value&) override {}
    void group(rt::Value&) override {}
    void fill(char, rt::Value&) override {}
    void form(int, char, rt::Value&) override {}
    bool check(char, rt::Value&) override { return false; }
    void write(char, rt::Value&) override {}
    bool may_delete(int, rt::Value&) override { return false; }
};

struct Data {
    std::filesystem::path dir;
    std::string table, index;
    Data() {
        install_workareas();
        hr::register_register_functions(rt::functions());
        hr::add_register("BENCH", std::make_shared<Register>());
        rt::memvars().declare_public("PRNPRZER") = rt::Value::integer(0);  // the end-of-list notice does not wait
        dir = std::filesystem::temp_directory_path() / ("bench-reg-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        table = (dir / "REJ.DBF").string();
        index = (dir / "REJ.NTX").string();
        Table::create(table, {{"GRP", 'C', 2, 0}, {"NR", 'C', 8, 0}});
        auto t = Table::open(table, {OpenMode::Exclusive, false});
        std::string rec = t->blank_record();
        auto add = [&](const char* grp, int nr) {
            // Byte 0 of a record is the deletion mark, so GRP takes bytes 1-2 and NR bytes 3-10.
            rec.replace(1, 2, encode_char(grp, 2));
            // Adding 10000000 keeps NR at eight digits, so its text order is also its number
            // order: 5 gives 10000005 and 99999 gives 10099999.
            rec.replace(3, 8, encode_char(std::to_string(10000000 + nr), 8));
            t->append_record(rec.data());
        };
        for (int i = 0; i < 1000; ++i) add("0", i);
        for (int i = 0; i < kInScope; ++i) add("A", i);
        for (int i = 0; i < 1000; ++i) add("B", i);
        // Gives up the exclusive handle, because the same file is opened exclusively again just
        // below.
        t.reset();
        auto& ws = Workspace::instance();
        ws.use(1, table, "", {OpenMode::Exclusive, false});
        IndexSpec spec;
        spec.key = "GRP+NR";
        ws.area(1).order_create(index, spec);
        ws.close(1);
        ws.use(40, table, "REJ", {OpenMode::Shared, false});
        ws.area(40).order_add(index);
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

// Runs the register and measures `move` from inside it (a bound key runs the loop while the key bar waits).
void in_register(benchmark::State& state, void (*prepare)(), void (*move)()) {
    data();
    rt::HeadlessConsole h(25, 80);
    rt::ConsoleInstall install(h.console());
    h->set_key(-41, [&](const rt::KeyCallContext&) {
        for (auto _ : state) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
            move();
        }
        // Pushed only now: the end-of-list notice empties the keyboard buffer.
        h.input().push_key(27);
    });
    h.input().push_key(-41);
    hr::RegisterArgs a;
    // Rows 3 to 22 inclusive make the page of 20 rows.
    a.top = 3;
    a.bottom = 22;
    a.area = rt::Value::integer(40);
    // The value carries its own quotes: it is three characters long, not a bare A.
    a.scope = rt::Value(std::string("\"A\""));
    a.code = "BENCH";
    hr::run_register(a);
}

// Five pages down from the top is about 100 records into the 100,000, which leaves room to page
// either way.
void to_middle() {
    hr::LHOME();
    for (int i = 0; i < 5; ++i) hr::LPGDN();
}

void BM_Home(benchmark::State& s) { in_register(s, hr::LEND, hr::LHOME); }
void BM_End(benchmark::State& s) { in_register(s, hr::LHOME, hr::LEND); }
void BM_PgDn(benchmark::State& s) { in_register(s, to_middle, hr::LPGDN); }
void BM_PgUp(benchmark::State& s) { in_register(s, to_middle, hr::LPGUP); }
// Here the movement starts from the end, so it times a page down with no further page to show.
void BM_PgDnAtTheEnd(benchmark::State& s) { in_register(s, hr::LEND, hr::LPGDN); }

}  // namespace

// With no fixed iteration count the library chooses one and may call the function several times;
// in_register therefore sets up its console on each call, while the table is reused.
BENCHMARK(BM_Home)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_End)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgDn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgDnAtTheEnd)->Unit(benchmark::kMillisecond);
