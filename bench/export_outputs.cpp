// A 100,000-line report into a PDF file through the PDF driver, and 100,000 rows of seven cells into an XML
// spreadsheet, a CSV file and a workbook, each through the output routing as a report sends them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "common/alert_hook.hpp"
#include "printing/pdf/pdf_driver.hpp"
#include "printing/printer_module.hpp"
#include "printing/spreadsheet/drivers.hpp"
#include "runtime/console/device.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/output/output_routing.hpp"

namespace {

using rt::Value;

// Gives a benchmark a folder of its own, named by process id, and makes it the current one, so
// that relative names such as BENCH.pdf land there. The old folder is read when the member is
// initialised, before the constructor body changes it.
struct InTemp {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hr_bench_export_" + std::to_string(::getpid()));
    InTemp() {
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~InTemp() {
        // Leaves the folder before removing it; otherwise the process would stand in a deleted
        // directory and the next InTemp could not read its current path.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void BM_PdfReport(benchmark::State& state) {
    InTemp tmp;
    hr::PrinterModule& m = hr::printer_module();
    // The printer module is shared by the process, so it is put back to its defaults before this
    // benchmark's own items are set.
    m.config() = hr::PrinterModule::default_config();
    m.set_item(13, Value("Courier"));
    m.set_item(27, Value("Courier-Bold"));
    m.set_item(28, Value("Courier-Oblique"));
    m.set_item(hr::prn::kPoints, Value::integer(10));
    // Converted to code page 852 once, outside the timing; the loop pays just for appending the
    // number.
    const std::string body = rt::utf8_to_cp852("│ Pozycja zażółć │ 12 345,67 │ ");
    for (auto _ : state) {
        if (!hr::STARTTOPDF("BENCH")) state.SkipWithError("no driver");
        rt::output_device().set_device(rt::DeviceKind::Printer);
        int row = 0;
        for (int i = 0; i < 100000; ++i) {
            // Tested before the output, so rows 0 to 80 give 81 lines a page and no blank page
            // follows the last line: 100,000 lines make 1,234 full pages and one of 46 lines.
            if (row > 80) {
                hr::output_routing().local_printer()->new_page();
                row = 0;
            }
            hr::WINDEVPOS(row++, 0);
            hr::WINDEVOUT(Value(body + std::to_string(i)));
        }
        rt::output_device().set_device(rt::DeviceKind::Screen);
        hr::ENDTOPDF();
        // Read after ENDTOPDF has closed the report, so the counter shows the finished file's
        // size.
        state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size("BENCH.pdf"));
    }
}
BENCHMARK(BM_PdfReport)->Unit(benchmark::kMillisecond)->Iterations(3);

// One row as text cells of different looks: grouped and plain decimals, a date, a leading equals
// sign. The sixth cell has characters special to XML (&, <, the quotes) and to a CSV file
// separated by semicolons.
Value seven_cells(int i) {
    return Value::array({Value(std::to_string(i)), Value("Pozycja " + std::to_string(i)), Value("1.234,50"),
                         Value("0.25"), Value("09-01-23"), Value(rt::utf8_to_cp852("Kowalski & Syn; \"Łódź\" <b>")),
                         Value("=1+2")});
}

// Sends the rows to a driver the caller has already created and will close itself; D must convert
// to hr::SpreadsheetOutput.
template <class D>
void rows_into(D& driver) {
    // The deleter does nothing because the driver is a local object of the caller; a normal
    // shared_ptr would delete it.
    auto shared = std::shared_ptr<hr::SpreadsheetOutput>(&driver, [](hr::SpreadsheetOutput*) {});
    hr::output_routing().set_spreadsheet(shared);
    rt::output_device().set_device(rt::DeviceKind::Printer);
    for (int i = 0; i < 100000; ++i) hr::WINDEVOUT(seven_cells(i));
    rt::output_device().set_device(rt::DeviceKind::Screen);
    // Takes the driver out of the routing before the caller's object goes out of scope, so that no
    // pointer to it stays behind.
    hr::output_routing().set_spreadsheet(nullptr);
}

void BM_XmlRows(benchmark::State& state) {
    InTemp tmp;
    for (auto _ : state) {
        hr::TXMLDrvr d;
        d.Create("BENCH.XML");
        rows_into(d);
        d.Destroy();
    }
}
BENCHMARK(BM_XmlRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CsvRows(benchmark::State& state) {
    InTemp tmp;
    for (auto _ : state) {
        hr::TCSVDrvr d(';');
        d.Create("BENCH.CSV", false);
        rows_into(d);
        d.Destroy();
    }
}
BENCHMARK(BM_CsvRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WorkbookRows(benchmark::State& state) {
    InTemp tmp;
    for (auto _ : state) {
        hr::TXlsxDrvr d;
        d.Create("BENCH.XLSX");
        rows_into(d);
        if (!d.Close()) state.SkipWithError("not written");
    }
}
BENCHMARK(BM_WorkbookRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
