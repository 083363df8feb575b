// A list print with two group levels and a report object, each over 100,000 records into a print file: the
// blocks called per record, the page decisions and the output through the output routing (list print) or the
// object's own print file (report object). The table is opened shared, as the system opens its tables.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "printing/lists/list_print.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

constexpr int kRecords = 100000;

// Fixture for both benchmarks: the table is written once, then opened in area 1 and left selected,
// with output switched to a file. The console comes before the install that refers to it.
struct Data {
    std::filesystem::path dir;
    rt::HeadlessConsole console;
    rt::ConsoleInstall install{console.console()};
    Data() {
        hr::register_system_functions();
        dir = std::filesystem::temp_directory_path() / ("bench-lists-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        {
            rt::dbf::Workspace::create("LISTA.DBF", {{"DZIAL", 'C', 4, 0}, {"STAN", 'C', 4, 0}, {"NAZWA", 'C', 30, 0}});
            // The exclusive handle ends with this block, so the table is free when the workspace
            // opens it below.
            auto t = rt::dbf::Table::open("LISTA.DBF", {rt::dbf::OpenMode::Exclusive, false});
            // One buffer serves all records. Byte 0 is the DBF deletion mark, so the fields start
            // at 1, 5 and 9; the offsets hold as long as encode_char returns exactly the width
            // asked for.
            std::string rec = t->blank_record();
            for (int i = 1; i <= kRecords; ++i) {
                // The department changes every 1,000 records and the post below every 50, so a new
                // department also starts a new post: record 999 has 0 and 19, record 1000 has 1
                // and 20. The highest post, 2000, still fits its four characters.
                rec.replace(1, 4, rt::dbf::encode_char(std::to_string(i / 1000), 4));
                rec.replace(5, 4, rt::dbf::encode_char(std::to_string(i / 50), 4));
                rec.replace(9, 30, rt::dbf::encode_char("Pozycja " + std::to_string(i), 30));
                t->append_record(rec.data());
            }
        }
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(1, "LISTA.DBF", "LISTA", {});
        ws.select(1);
        hr::WINCHNG2FILE();
    }
    ~Data() {
        // The table must be closed and the folder left before the files are removed.
        rt::dbf::Workspace::instance().close_all();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(dir);
    }
};

Data& data() {
    static Data d;
    return d;
}

// Reads whichever area is selected at the time of the call; the blocks below rely on area 1
// staying selected.
rt::dbf::WorkArea& table() { return rt::dbf::Workspace::instance().current(); }
Value block(rt::NativeBlockFn fn) { return Value(rt::make_native_block(std::move(fn))); }

void BM_ListPrintTwoGroups(benchmark::State& state) {
    data();
    Value widths = Value::array({Value::integer(-6), Value::integer(30)});
    hr::OUTLINE_SET(widths);
    hr::MyPrintArgs a;
    // True asks for the first record, false for the next. The result says whether a record is
    // there, so an empty table gives false at once.
    a.fetch = block([](std::span<Value> args) {
        if (args[0].logical()) {
            table().go_top();
        } else {
            table().skip(1);
        }
        return Value(!table().eof());
    });
    // Prints the number it is handed, six wide, which 100,000 just fills, and the name without its
    // trailing blanks.
    a.detail = block([](std::span<Value> args) {
        return hr::OUTLINE(Value::array(
            {Value(rt::fmt::str(args[0].num(), 6, 0)), Value(std::string(rt::fmt::rtrim(table().get(2).text())))}));
    });
    // The field number is captured by value because the block is called long after this helper has
    // returned.
    auto key = [](int field) { return block([field](std::span<Value>) { return table().get(field); }); };
    auto text = [](const char* label) {
        return block([label](std::span<Value> args) { return Value(label + args[0].text()); });
    };
    // Outer group first. Each group holds its key block, the heading text and the closing text.
    a.groups = Value::array({Value::array({key(0), text("Dzial "), text("Koniec dzialu ")}),
                             Value::array({key(1), text("Stanowisko "), text("Koniec stanowiska ")})});
    a.titles = Value("Lista");
    a.headers = Value("    Lp Nazwa");
    for (auto _ : state) {
        rt::output_device().set_printer_file("LISTA.PRN");
        // The same arguments serve every iteration, since the fetch block goes back to the top
        // when asked for the first record. The count returned guards against timing a print that
        // stopped early.
        const int n = hr::MYPRINT(a);
        rt::output_device().close_printer_file();
        if (n != kRecords) state.SkipWithError("not every record printed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ListPrintTwoGroups)->Unit(benchmark::kMillisecond);

void BM_ReportObject(benchmark::State& state) {
    data();
    hr::PRNCONFGET(hr::prn::kDevice, Value("OBIEKT.PRN"));
    hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    for (auto _ : state) {
        // Each run starts without the file of the run before; on the first run there is nothing to
        // remove, which is no error.
        std::filesystem::remove("OBIEKT.PRN");
        // A nil item stands for no record and adds the total line; for other items the text comes
        // from the table's current record, not from the item.
        auto r = hr::NPRINTNEW([](hr::NPrint& o, const Value& item) {
            if (item.is_nil()) {
                o.ADDLINE(Value("Razem"));
            } else {
                o.ADDLINE(Value(rt::fmt::padr(rt::fmt::rtrim(table().get(2).text()), 60)));
            }
        });
        // Nothing here moves the table back to its first record, so the run depends on DBEXECUTE
        // for that; the count check below would show records left out.
        r->DBEXECUTE();
        if (r->RECCOUNT() != kRecords) state.SkipWithError("not every record collected");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReportObject)->Unit(benchmark::kMillisecond);

}  // namespace
