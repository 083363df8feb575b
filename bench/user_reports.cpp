// User-defined reports into a print file:
// - with absences as extra data over 10,000 employees and 100,000 absence rows: the working table built from the
//   joined rows that meet a condition, sorted by a date column, and printed with a code column, a date column and a
//   summed column. Meant to stay under 10 seconds in a release build;
// - of all employees of a 100,000-employee firm as `hrinstall --sample` makes it (HR_BENCH_EMPLOYEES for another
//   count): number, surname, first name, department (a code looked up) and date of hire, sorted by surname. Meant
//   to take at most two seconds of CPU. Beside it, on the same firm: the same with every field in the working
//   table, the employed with a condition and sums, and formula columns.
#include <benchmark/benchmark.h>

#include "support/scratch_root.hpp"
#include "support/sizes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "catalog/opener.hpp"
#include "declarations/user_reports/run.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "startup/stores/stores.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

constexpr int kEmployees = 10000;
constexpr int kAbsencesEach = 10;

using rt::dbf::ws;

struct Data : benchsupport::ScratchRoot {
    Data() : ScratchRoot("bench-user-reports") {
        hr::register_system_functions();
        const int year = rt::Date::today().ymd().year;
        hr::install::make_installation("haslo", year);
        ws().close_all();
        for (int id : {150, 155})
            if (!hr::KELPOPEN(id, std::nullopt, "AE")) throw std::runtime_error("cannot open " + std::to_string(id));
        auto& pr = rt::dbf::needed_area("PRACOW");
        auto& ab = rt::dbf::needed_area("ABSENC");
        const rt::Date start = rt::Date::from_ymd(year - 1, 1, 1);
        const char* kinds[] = {"UW", "CH", "UB", "OP"};
        for (int i = 1; i <= kEmployees; ++i) {
            const std::string nr = rt::fmt::padl(std::to_string(i), 6);
            pr.append_blank();
            pr.put("NREWID", Value(nr));
            pr.put("ZWOLN", Value(i % 10 == 0 ? "T" : " "));
            pr.put("NAZWISKO", Value("PRACOWNIK" + std::to_string(i)));
            pr.put("D_DEZA", Value(start - i % 3000));
            pr.put("DZIAL", Value("01"));
            for (int k = 0; k < kAbsencesEach; ++k) {
                ab.append_blank();
                ab.put("NREWID", Value(nr));
                ab.put("TYP_ABSEN", Value(kinds[(i + k) % 4]));
                ab.put("DATA1", Value(start + (i * 7 + k * 31) % 360));
                ab.put("DATA2", Value(start + (i * 7 + k * 31) % 360 + 2));
                ab.put("DNI", Value::integer(1 + (i + k) % 5));
            }
        }
        ws().commit_all();
        ws().close_all();
        std::filesystem::current_path(root / "C");
        hr::user_reports::ReportDefinition d;
        d.zb1 = "ABSENC";
        d.lista = " 10 20200205215";
        d.sumy = "215";
        d.wrnk = "DNI>0 .and. DTOS(DATA1)>='" + std::to_string(year - 1) + "0101'";
        d.tyt1 = "ABSENCJE";
        hr::user_reports::derive(d);
        hr::user_reports::write_definition("ABSENCJE.wyd", d);
        hr::PRNCONFGET(hr::prn::kDevice, Value("ABS.PRN"));
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_UserReportAbsences(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        std::filesystem::remove(d.root / "C" / "ABS.PRN");
        hr::user_reports::RunOptions o;
        o.interactive = false;
        o.sort_code = "205";
        o.print_file = "ABS.PRN";
        if (hr::user_reports::WYKONAJ("ABSENCJE", o) != hr::user_reports::RunResult::Done)
            state.SkipWithError("the report did not run");
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.root / "C" / "ABS.PRN"));
}
BENCHMARK(BM_UserReportAbsences)->Unit(benchmark::kMillisecond)->Iterations(1);

// The firm's installation: HR_BENCH_ROOT=DIR keeps it in DIR and uses it again on the next run (it takes a while to
// make). Besides FIRMA, each into its own print file there: PELNY, FIRMA with a condition that
// takes a field by its position (the working table with every field); WARUNEK, the employed with a condition on
// fields among no columns, the history's position, full-time equivalent and pay, sums of the last two; STAZ, every
// employee with the seniority and the disability degree as formulas.
struct Firm {
    const int employees = benchsupport::employees_or(100000);
    std::filesystem::path root;
    bool keep = false;
    Firm() {
        if (const char* r = std::getenv("HR_BENCH_ROOT"); r && *r) {
            root = r;
            keep = true;
        } else {
            root = std::filesystem::temp_directory_path() / ("bench-user-reports-firm-" + std::to_string(getpid()));
        }
        std::filesystem::create_directories(root);
        rt::fs::set_root(std::filesystem::absolute(root));
        hr::register_system_functions();
        const int year = rt::Date::today().ymd().year;
        if (!rt::fs::resolve("\\TQ\\INSTAL\\UZYTK.DBF").exists) {
            hr::install::make_installation("haslo", year);
            ws().close_all();
            if (hr::install::add_sample(employees, year) != employees) throw std::runtime_error("sample not made");
            ws().close_all();
        } else {
            hr::install::use_data_classes();
        }
        std::filesystem::current_path(root / "C");
        hr::user_reports::ReportDefinition d;
        d.zb = "AL";
        d.lista = " 10 20 25 60 80";
        d.tyt1 = "PRACOWNICY";
        hr::user_reports::derive(d);
        hr::user_reports::write_definition("FIRMA.wyd", d);
        d.wrnk = "FIELDGET(1)<>'X'";
        hr::user_reports::write_definition("PELNY.wyd", d);
        hr::user_reports::ReportDefinition w;
        w.zb = "PR";
        w.lista = " 10 20120125130";
        w.sumy = "125130";
        w.wrnk = "PLEC='K' .and. DTOS(D_DEZA)>='2005'";
        w.tyt1 = "KOBIETY";
        hr::user_reports::derive(w);
        hr::user_reports::write_definition("WARUNEK.wyd", w);
        hr::user_reports::ReportDefinition s;
        s.zb = "AL";
        s.lista = " 10 20 90 95";
        s.tyt1 = "STAZ";
        hr::user_reports::derive(s);
        hr::user_reports::write_definition("STAZ.wyd", s);
        hr::PRNCONFGET(hr::prn::kDevice, Value("FIRMA.PRN"));
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    }
    Firm(const Firm&) = delete;
    Firm& operator=(const Firm&) = delete;
    ~Firm() {
        ws().close_all();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        if (keep) return;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Firm& firm() {
    static Firm f;
    return f;
}

// One definition of the firm into <name>.PRN, sorted by a catalogue entry ("" by number).
void run_firm_report(benchmark::State& state, const char* name, const char* sort) {
    Firm& f = firm();
    const std::string print = std::string(name) + ".PRN";
    for (auto _ : state) {
        std::filesystem::remove(f.root / "C" / print);
        hr::user_reports::RunOptions o;
        o.interactive = false;
        if (*sort) o.sort_code = sort;
        o.print_file = print;
        if (hr::user_reports::WYKONAJ(name, o) != hr::user_reports::RunResult::Done)
            state.SkipWithError("the report did not run");
    }
    state.counters["employees"] = f.employees;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.root / "C" / print));
}

void BM_UserReportAllEmployees(benchmark::State& state) { run_firm_report(state, "FIRMA", " 20"); }
BENCHMARK(BM_UserReportAllEmployees)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same report as the program prints it: a terminal console (writing to /dev/null) on the real clock, whose
// status line the print keeps and whose keyboard it looks at for Esc. Counts what went to the terminal.
void BM_UserReportAllEmployeesOnTheScreen(benchmark::State& state) {
    const int sink = ::open("/dev/null", O_WRONLY);
    rt::TerminalOptions o;
    o.interactive = false;
    o.out_fd = sink;
    o.term = "xterm-256color";
    auto backend = std::make_unique<rt::TerminalBackend>(o);
    rt::TerminalBackend* terminal = backend.get();
    rt::Console console(std::move(backend), std::make_shared<rt::SystemClock>());
    rt::ConsoleInstall installed(console);
    console.refresh();
    const std::size_t writes = terminal->writes(), bytes = terminal->bytes_written();
    run_firm_report(state, "FIRMA", " 20");
    state.counters["terminal writes"] = static_cast<double>(terminal->writes() - writes);
    state.counters["terminal bytes"] = static_cast<double>(terminal->bytes_written() - bytes);
    ::close(sink);
}
BENCHMARK(BM_UserReportAllEmployeesOnTheScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

// The other definitions of the firm: every field in the working table, a condition with sums, formula columns.
void BM_UserReportEveryField(benchmark::State& state) { run_firm_report(state, "PELNY", " 20"); }
BENCHMARK(BM_UserReportEveryField)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_UserReportConditionAndSums(benchmark::State& state) { run_firm_report(state, "WARUNEK", "130"); }
BENCHMARK(BM_UserReportConditionAndSums)->Unit(benchmark::kMillisecond)->Iterations(1);
void BM_UserReportFormulas(benchmark::State& state) { run_firm_report(state, "STAZ", " 80"); }
BENCHMARK(BM_UserReportFormulas)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
