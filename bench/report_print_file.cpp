// A report of one line per record over 100,000 records into a print file through the generic record loop
// WYDRUKUJ: the report's routines called by name, a page break every 66 lines, positioned output through the
// output routing. The table is opened shared, as the system opens its tables.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/output/output_routing.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

// Times a whole report, from the first record to the closed print file. Data builds the table,
// installs a headless console and registers by name the routines that print the heading, the
// record lines and the ending; each iteration then declares the private variables, goes back to
// the first record and calls WYDRUKUJ. The printing routines look up the line counter LW among the
// memory variables, so it has to be declared before they run.
constexpr int kRecords = 100000;

struct Data {
    std::filesystem::path dir;
    rt::HeadlessConsole console;
    // Has to stay below console, from which it is built; members are destroyed in reverse order,
    // so the install ends before the console does.
    rt::ConsoleInstall install{console.console()};
    Data() {
        hr::register_system_functions();
        dir = std::filesystem::temp_directory_path() / ("bench-report-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        auto& ws = rt::dbf::Workspace::instance();
        {
            rt::dbf::Workspace::create("RAPORT.DBF", {{"NR", 'N', 6, 0}, {"NAZWA", 'C', 30, 0}});
            auto t = rt::dbf::Table::open("RAPORT.DBF", {rt::dbf::OpenMode::Exclusive, false});
            std::string rec = t->blank_record();
            for (int i = 1; i <= kRecords; ++i) {
                // NR fills bytes 1-6 and NAZWA bytes 7-36, after the deletion mark in byte 0. Six
                // digits are just enough for the last number, 100000.
                rec.replace(1, 6, *rt::dbf::encode_number(i, 6, 0));
                rec.replace(7, 30, rt::dbf::encode_char("Pozycja " + std::to_string(i), 30));
                t->append_record(rec.data());
            }
        }
        ws.use(1, "RAPORT.DBF", "RAPORT", {});
        ws.select(1);
        auto& r = rt::functions();
        r.add("WGLOB", [](std::span<Value> a) {
            a[0] = Value::integer(0);
            return Value();
        });
        // Moves LW on before printing: with LW at 1 the text goes to row 2, column 0, and LW stays
        // at 2.
        auto line = [](const Value& text) {
            Value* lw = rt::memvars().find("LW");
            *lw = Value::number(lw->number() + 1, 0);
            hr::WINDEVPOS(static_cast<int>(lw->number()), 0);
            hr::WINDEVOUT(text);
        };
        r.add("WNAGB", [line](std::span<Value>) {
            line(Value("Strona"));
            return Value();
        });
        r.add("WLINB", [line](std::span<Value> a) {
            line(rt::dbf::Workspace::instance().current().get(1));
            // Counts the record in the first argument; the routine's return value stays empty.
            a[0] = Value::number(a[0].number() + 1, 0);
            return Value();
        });
        r.add("WKONB", [line](std::span<Value>) {
            line(Value("Razem"));
            return Value();
        });
    }
    ~Data() {
        rt::dbf::Workspace::instance().close_all();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(dir);
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_ReportToPrintFile(benchmark::State& state) {
    data();
    for (auto _ : state) {
        hr::WINCHNG2FILE();
        rt::output_device().set_printer_file("WYDRUK.PRN");
        // The scope ends with the iteration, so NZ, LW, LS and LP start afresh for each report.
        rt::PrivateScope vars;
        vars.declare("NZ", Value("B"));
        vars.declare("LW", Value::integer(1));
        vars.declare("LS", Value::integer(1));
        vars.declare("LP", Value::integer(0));
        rt::dbf::Workspace::instance().current().go_top();
        hr::WYDRUKUJ(Value(), Value("bench"));
        // Closing inside the loop makes finishing the file part of the measured time.
        rt::output_device().close_printer_file();
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_ReportToPrintFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
