// A form template of 70 lines with 20 fields (variables of the caller, a field of its record, pictures and an
// evaluated picture) printed into a print file with W_FORM, 1,000 times: each print reads the template's files,
// compiles its texts once and fills every line.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "printing/forms/form_print.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/memvar.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

constexpr int kLines = 70;
constexpr int kFields = 20;

// Everything a print needs, built once: a scratch folder, a headless console, the caller's
// variables, the template's two files and an open table with one record. The console is declared
// before the install that refers to it, so it is also destroyed after it.
struct Data {
    std::filesystem::path dir;
    rt::HeadlessConsole console;
    rt::ConsoleInstall install{console.console()};
    rt::PrivateScope vars;
    Data() {
        hr::register_system_functions();
        dir = std::filesystem::temp_directory_path() / ("bench-form-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        auto& ws = rt::dbf::Workspace::instance();
        rt::dbf::Workspace::create("{UMOWA.dbf",
                                   {{"LINIA", 'C', 80, 0}, {"NRLINII", 'N', 3, 0}, {"ZNAKI", 'C', 42, 0}});
        // Opened exclusively just to be filled, one record per line of the form, and closed again
        // below because each print reads the template's files itself.
        ws.use(1, "{UMOWA.dbf", "", {rt::dbf::OpenMode::Exclusive, false});
        for (int i = 1; i <= kLines; ++i) {
            ws.area(1).append_blank();
            ws.area(1).put("LINIA", Value("Linia " + std::to_string(i) + " formularza ........................"));
            ws.area(1).put("NRLINII", Value::integer(i));
            if (i % 10 == 0) ws.area(1).put("ZNAKI", Value(std::string("005\x0B   030\x0C   ")));
        }
        ws.close(1);
        rt::dbf::Workspace::create("OSOBY.DBF", {{"NAZWISKO", 'C', 30, 0}});
        ws.use(1, "OSOBY.DBF", "OSOBY", {rt::dbf::OpenMode::Exclusive, false});
        ws.area(1).append_blank();
        ws.area(1).put("NAZWISKO", Value("Kowalski"));
        // The table stays open and selected, so that the name NAZWISKO in the template finds the
        // field of its current record.
        ws.select(1);

        // Four parallel lists with one entry per field in the same order: zm and pi end each entry
        // with byte 1, while wi and ko use three digits each without a separator.
        std::string zm, pi, wi, ko;
        for (int f = 1; f <= kFields; ++f) {
            const std::string n = std::to_string(f);
            vars.declare("ED_" + n, Value("wartosc " + n));
            // Of the 20 fields, 5, 10, 15 and 20 read the record, 1, 6, 11 and 16 are expressions
            // with UPPER, and the other twelve are plain variables.
            zm += (f % 5 == 0 ? "NAZWISKO" : f % 5 == 1 ? "UPPER(ED_" + n + ")" : "ED_" + n) + '\x01';
            // Fields without a picture still add their end byte; without it the later pictures
            // would move to the wrong fields.
            pi += std::string(f % 4 == 0 ? "@!" : f % 4 == 1 ? "IIF(.T., '@!', '')" : "") + '\x01';
            char line[8], col[8];
            // The remainder plus one stays within 1 to kLines: field 1 gives 008, field 10 gives
            // 001 and field 11 gives 008 again.
            std::snprintf(line, sizeof line, "%03d", (f * 7) % kLines + 1);
            std::snprintf(col, sizeof col, "%03d", 40);
            wi += line;
            ko += col;
        }
        rt::write_mem_file("{UMOWA.mem", {{"F_ZMMAX", Value(std::to_string(kFields))},
                                          {"F_ZM", Value(zm)},
                                          {"F_PI", Value(pi)},
                                          {"F_WI", Value(wi)},
                                          {"F_KO", Value(ko)},
                                          {"F_DR", Value(std::string(3 * kFields, ' '))}});
        // This kLines is the printer module's item, not the constant above: the item gets 66,
        // while the form has 70 lines.
        hr::PRNCONFGET(hr::prn::kLines, Value::integer(66));
    }
    // Closes the tables and leaves the folder before deleting it, since both the open files and
    // the current directory lie inside.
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

void BM_FormIntoPrintFile(benchmark::State& state) {
    // Called for its effect: the first call builds the fixture and changes the current folder,
    // which must happen before the relative print file name is used.
    data();
    hr::WINCHNG2FILE();
    rt::output_device().set_printer_file("WYDRUK.PRN");
    // The print file is set before the loop and closed after it, so neither step is in the time of
    // a print.
    for (auto _ : state) hr::W_FORM(Value("UMOWA"), {}, Value(true));
    rt::output_device().close_printer_file();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormIntoPrintFile)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
