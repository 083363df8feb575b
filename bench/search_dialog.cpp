// The search dialog on 100,000 employees: a search whose only condition is a FOR (a wildcard surname) builds its
// temporary index and reaches the first browser page; meant to stay within 1 s. The browser is the table browser
// KELPBROWSE; the form is confirmed and the browser left with Esc, the form then left with Esc.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/by_name/screen_by_name.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/search/search_dialog.hpp"

using namespace rt::dbf;
using rt::Value;

namespace {

constexpr int kRecords = 100000;

struct Data {
    std::filesystem::path dir;
    std::string table;
    Data() {
        install_workareas();
        hr::register_screen_functions(rt::functions());
        dir = std::filesystem::temp_directory_path() / ("bench-search-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        table = (dir / "PRACOW.DBF").string();
        Table::create(table, {{"NREWID", 'C', 6, 0}, {"NAZW", 'C', 20, 0}, {"IMIE", 'C', 15, 0}});
        auto t = Table::open(table, {OpenMode::Exclusive, false});
        std::string rec = t->blank_record();
        const char* stems[] = {"KOWALSKI", "NOWAK", "WIŚNIEWSKI", "WÓJCIK", "KOWALCZYK", "KAMIŃSKI", "LEWANDOWSKI"};
        for (int i = 0; i < kRecords; ++i) {
            std::string nr = std::to_string(100000 + i);
            std::string name = rt::utf8_to_cp852(stems[i % 7]) + std::to_string(i % 1000);
            rec.replace(1, 6, encode_char(nr, 6));
            rec.replace(7, 20, encode_char(name, 20));
            rec.replace(27, 15, encode_char("JAN", 15));
            t->append_record(rec.data());
        }
        t.reset();
        auto& ws = Workspace::instance();
        ws.use(1, table, "", {OpenMode::Exclusive, false});
        IndexSpec nr;
        nr.key = "NREWID";
        ws.area(1).order_create((dir / "PRNR.NTX").string(), nr);
        IndexSpec nm;
        nm.key = "NAZW";
        ws.area(1).order_create((dir / "PRNAZ.NTX").string(), nm);
        ws.close(1);
        ws.use(40, table, "PRACOW", {OpenMode::Shared, false});
        ws.area(40).order_add((dir / "PRNR.NTX").string());
        ws.area(40).order_add((dir / "PRNAZ.NTX").string());
        ws.select(40);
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

void BM_WildcardSearchToFirstPage(benchmark::State& state) {
    data();
    rt::HeadlessConsole h(25, 80);
    rt::ConsoleInstall install(h.console());
    for (auto _ : state) {
        Value surname(std::string("KOWAL*9") + std::string(13, ' '));
        hr::search::SearchArgs a;
        a.fields = {hr::ALERTGET(rt::GetSetBlock::of(surname), "NAZW", "", {}, {}, "Nazwisko ", {}, {}, {}, 0, 1)};
        hr::search::FieldSpec sn;
        sn.expr = "PRACOW->NAZW";
        sn.order = 2;
        sn.weight = 1;
        a.specs = {sn};
        a.orderings = {{"Numer", 1, "NREWID"}, {"Nazwisko", 2, "NAZW"}};
        a.columns = Value::array({Value::array({Value("Numer"), Value("PRACOW->NREWID"), Value(""), Value(false),
                                                Value(), Value::integer(6)}),
                                  Value::array({Value("Nazwisko"), Value("PRACOW->NAZW"), Value(""), Value(false),
                                                Value(), Value::integer(20)})});
        a.own_area = true;
        // confirm the form, leave the browser (or the notice when no browser is there), leave the form
        h.input().push_keys({rt::key::PgDn, rt::key::Esc, rt::key::Esc});
        hr::search::SZUKAJ_OG(h.console(), a);
    }
}
BENCHMARK(BM_WildcardSearchToFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace
