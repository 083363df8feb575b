// reportdemo: the report destination menu in a real terminal, on a small report.
//   reportdemo [--records N] [--page-length L] [--printer NAME] [--result FILE] [--report list|object|tmp] [--pdf]
//              [--wrapper]
// RAPDEMO.DBF is made afresh in the current folder (NR N 3, NAZWA C 20; record n holds n and "Pozycja " + n; 5
// records unless N is given) and stands on record 2 (the top when there are fewer). The report "DEMO" writes a page
// head "Strona " + LS (between the printer's bold codes), one line per record (its name) and a closing "Razem: " + the
// count; its preview shows a title and the names. --printer makes a configuration for the print system's destination
// NAME current (a page printer, no eject; the name is not checked here: a wrong one fails when printed). FILE gets
// "wydruk=" + WYDRUK()'s result and "recno=" + the record afterwards.
// --report list prints the table as a list print (groups of ten records), --report object as a report object
// (60-character lines, "Razem: " + the count at the end), --report tmp as a temporary report (the names, and
// "Suma" kept with five lines after the eighth); the result file's first line is then "tmpreport=" + its result.
// The module identity is "DEZA" and the export settings are the program's, read from DODPAR.MEM of the current
// folder when there is one; while a spreadsheet driver takes the output a record is one row of seven cells (number,
// name, an amount, a quarter, a date, a text with the characters XML escapes, a text that looks like a formula).
// --pdf makes the PDF emulator's configuration current, so that "Drukarka" writes a PDF file.
// --wrapper sets the print and preview hooks as a register's print does: CALLPRINT of a routine that writes the
// trimmed name of every record from the top, one a row, on the printer device (.F. for the print, .T. for the
// preview).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "printing/lists/list_print.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/lists/tmp_report.hpp"
#include "printing/print_files/print_call.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "printing/spreadsheet/spreadsheet_output.hpp"
#include "runtime/console/clock.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/output/output_routing.hpp"
#include "startup/identity.hpp"
#include "startup/stores/stores.hpp"
#include "system/system_by_name.hpp"

using rt::Value;

namespace {

double var(const char* name) {
    Value* v = rt::memvars().find(name);
    return v && v->is_number() ? v->number() : 0;
}

std::string number_text(double v) { return rt::fmt::str_trimmed(rt::fmt::Num{v, {0, 0}}, rt::settings()); }

// LW + 1, then the text at row LW, column 0, through the output routing.
void next_line(const std::string& text) {
    rt::memvars().assign("LW", Value::integer(static_cast<long long>(var("LW")) + 1));
    hr::WINDEVPOS(static_cast<int>(var("LW")), 0);
    hr::WINDEVOUT(Value(text));
}

std::string name_of_record() {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    return std::string(rt::fmt::alltrim(wa.get("NAZWA").text()));
}

void make_table(int records) {
    std::filesystem::remove("RAPDEMO.DBF");
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    rt::dbf::Workspace::create("RAPDEMO.DBF", {{"NR", 'N', 3, 0}, {"NAZWA", 'C', 20, 0}});
    ws.use(1, "RAPDEMO.DBF", "RAPDEMO", {rt::dbf::OpenMode::Exclusive});
    ws.select(1);
    rt::dbf::WorkArea& wa = ws.current();
    for (int i = 1; i <= records; ++i) {
        wa.append_blank();
        wa.put("NR", Value::integer(i));
        wa.put("NAZWA", Value("Pozycja " + std::to_string(i)));
    }
    wa.commit();
    wa.go_top();
    if (records >= 2) wa.go_to(2);
}

// The record as one row of cells, while a spreadsheet driver takes the output.
Value record_cells() {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    const double nr = wa.get("NR").number();
    return Value::array(
        {Value(number_text(nr)), Value(name_of_record()),
         Value(std::string(rt::fmt::alltrim(rt::devout_pict_text(Value::number(nr * 1234.5, 2), "@E 999,999.99")))),
         Value(std::string(rt::fmt::alltrim(rt::fmt::str(nr / 4, 6, 2)))),
         Value(rt::devout_text(Value(rt::Date::from_ymd(2009, 1, 22) + static_cast<int>(nr)))),
         Value(rt::utf8_to_cp852("Kowalski & Syn; \"Łódź\" <b>")), Value("=1+2")});
}

void register_report() {
    auto& r = rt::functions();
    r.add("WGLODEMO", [](std::span<Value> a) {
        if (!a.empty()) a[0] = Value::integer(0);
        return Value();
    });
    r.add("WNAGDEMO", [](std::span<Value>) {
        next_line(hr::PRNPARGET(Value::integer(11)).text() + "Strona " + number_text(var("LS")) +
                  hr::PRNPARGET(Value::integer(12)).text());
        return Value();
    });
    r.add("WLINDEMO", [](std::span<Value> a) {
        if (hr::ISPRNEXCEL()) {
            hr::WINDEVOUT(record_cells());
        } else {
            next_line(name_of_record());
        }
        if (!a.empty() && a.back().is_number()) a.back() = Value::number(a.back().number() + 1, 0);
        return Value();
    });
    r.add("WKONDEMO", [](std::span<Value> a) {
        next_line("Razem: " + (!a.empty() && a[0].is_number() ? number_text(a[0].number()) : std::string()));
        return Value();
    });
    r.add("ENAGDEMO", [](std::span<Value>) {
        hr::WINDEVPOS(4, 2);
        hr::WINDEVOUT(Value(rt::utf8_to_cp852("Podgląd raportu DEMO")));
        return Value();
    });
    r.add("ELINDEMO", [](std::span<Value> a) {
        hr::WINDEVPOS(a.empty() || !a[0].is_number() ? 5 : static_cast<int>(a[0].number()), 2);
        hr::WINDEVOUT(Value(name_of_record()));
        return Value();
    });
}

rt::dbf::WorkArea& demo_table() { return rt::dbf::Workspace::instance().area(1); }

std::string trimmed_name() { return std::string(rt::fmt::rtrim(demo_table().get("NAZWA").text())); }

// CZYM_DRUK of "--report list": the names in groups of ten, numbered.
Value list_report() {
    return Value(rt::make_native_block([](std::span<Value>) {
        Value widths = Value::array({Value::integer(-4), Value::integer(60)});
        hr::OUTLINE_SET(widths);
        hr::MyPrintArgs a;
        a.fetch = Value(rt::make_native_block([](std::span<Value> args) {
            rt::dbf::WorkArea& wa = demo_table();
            if (!args.empty() && args[0].is_logical() && args[0].logical()) {
                wa.go_top();
            } else {
                wa.skip(1);
            }
            return Value(!wa.eof());
        }));
        auto counter = rt::make_native_block([](std::span<Value> args) {
            return !args.empty() && args[0].is_number() ? Value::number(args[0].number() + 1, 0) : Value::integer(1);
        });
        auto line = rt::make_native_block([](std::span<Value> args) {
            const double n = !args.empty() && args[0].is_number() ? args[0].number() : 0;
            return hr::OUTLINE(
                Value::array({Value(rt::fmt::str(rt::fmt::Num{n, {0, 0}}, 4, 0)), Value(trimmed_name())}));
        });
        a.detail = Value::array({Value(line), Value(counter)});
        auto key = rt::make_native_block([](std::span<Value>) {
            return Value::integer(static_cast<long long>((demo_table().get("NR").number() - 1) / 10));
        });
        auto header = rt::make_native_block([](std::span<Value> args) {
            return Value(rt::utf8_to_cp852("Dziesiątka ") + number_text(args.empty() ? 0 : args[0].number()));
        });
        auto footer = rt::make_native_block([](std::span<Value> args) {
            const double k = !args.empty() && args[0].is_number() ? args[0].number() : 0;
            const double v = args.size() > 1 && args[1].is_number() ? args[1].number() : 0;
            return Value(rt::utf8_to_cp852("Koniec dziesiątki ") + number_text(k) + ": " + number_text(v));
        });
        a.groups = Value::array({Value::array({Value(key), Value(header), Value(footer)})});
        a.titles = Value::array({Value("Lista demonstracyjna")});
        a.headers = Value::array({hr::OUTLINE(Value::array({Value("Lp"), Value("Nazwa")}))});
        hr::MYPRINT(a);
        return Value();
    }));
}

// CZYM_DRUK of "--report object".
Value object_report() {
    return Value(rt::make_native_block([](std::span<Value>) {
        auto report = hr::NPRINTNEW([](hr::NPrint& o, const Value& item) {
            if (item.is_nil()) {
                o.ADDLINE(Value("Razem: " + number_text(o.RECCOUNT())));
            } else {
                o.ADDLINE(Value(rt::fmt::padr(trimmed_name(), 60)));
            }
        });
        report->NAME("Demo obiektowy");
        report->RHEADER("Raport obiektowy", 1);
        report->DBEXECUTE();
        return Value();
    }));
}

// The fill block of "--report tmp".
Value tmp_fill() {
    return Value(rt::make_native_block([](std::span<Value>) {
        rt::dbf::WorkArea& wa = demo_table();
        int n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) {
            hr::TMPADDLINE(trimmed_name());
            if (++n == 8) hr::TMPADDLINE(std::string(" ") + char(5) + "Suma");
        }
        rt::memvars().assign("TMPHEAD", Value::array({Value("Raport tymczasowy"), Value(""), Value("Nr  Nazwa")}));
        return Value(true);
    }));
}

// The wrapper's routine: every record's trimmed name on its row through the output routing; the count.
Value names_routine() {
    return Value(rt::make_native_block([](std::span<Value>) {
        rt::output_device().set_device("PRINTER");
        rt::dbf::WorkArea& wa = demo_table();
        int row = 0;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) {
            hr::WINDEVPOS(row++, 0);
            hr::WINDEVOUT(Value(std::string(rt::fmt::alltrim(wa.get("NAZWA").text()))));
        }
        rt::output_device().set_device("SCREEN");
        return Value::integer(row);
    }));
}

// CZYM_DRUK (preview false) or CZYM_PRZEG (true) of "--wrapper".
Value wrapper_hook(bool preview) {
    return Value(rt::make_native_block([preview](std::span<Value>) {
        return Value::number(hr::CALLPRINT(names_routine(), preview, Value::integer(0)), 0);
    }));
}

// The configuration the printer list makes for a printer of the print system.
void use_printer(const std::string& name) {
    hr::PrinterModule& m = hr::printer_module();
    m.config() = hr::PrinterModule::default_config();
    m.set_item(hr::prn::kDevice, Value(name));
    m.set_item(hr::prn::kName, Value(name));
    m.set_item(hr::prn::kEject, Value(false));
    m.set_item(hr::prn::kKind, Value::integer(hr::prn::kKindStd));
    m.set_printer_name(name);
}

// The PDF emulator's configuration becomes the current one, so that "Drukarka" writes a PDF file.
void use_pdf() {
    hr::PrinterModule& m = hr::printer_module();
    m.config() = hr::PrinterModule::default_config();
    m.set_item(hr::prn::kDevice, Value("Emulator drukarki PDF"));
    m.set_item(hr::prn::kName, Value("Emulator drukarki PDF-DEMO"));
    m.set_item(hr::prn::kKind, Value::integer(hr::prn::kKindPdf));
    m.set_item(13, Value("Courier"));
    m.set_item(27, Value("Courier-Bold"));
    m.set_item(28, Value("Courier-Oblique"));
    m.set_item(hr::prn::kPoints, Value::integer(10));
    m.set_printer_name("Emulator drukarki PDF-DEMO");
}

// The module identity and the export settings as the program has them at start-up, then DODPAR.MEM of the current
// folder when there is one.
void export_settings() {
    hr::module_identity().ns = "DEZA";
    rt::Memvars& m = rt::memvars();
    m.declare_public("DODEXCDIR") = Value("");
    m.declare_public("DODEXCOPEN") = Value(true);
    m.declare_public("DODXMLEXE") = Value("");
    m.declare_public("DODXMLPAR") = Value("%F%");
    m.declare_public("DODXMLOPEN") = Value(false);
    m.declare_public("DODCSVCOMA") = Value(false);
    m.declare_public("DODCALCFRM") = Value("yy-mm-dd");
    m.declare_public("DODASKFRM") = Value(true);
    hr::CZYT_DOD_PAR();
}

}  // namespace

int main(int argc, char** argv) {
    int records = 5;
    int page_length = 0;
    std::string result_file = "/dev/null";
    std::string printer;
    std::string report;
    bool pdf = false;
    bool wrapper = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--records" && i + 1 < argc)
            records = std::max(0, std::stoi(argv[++i]));
        else if (a == "--page-length" && i + 1 < argc)
            page_length = std::stoi(argv[++i]);
        else if (a == "--pdf")
            pdf = true;
        else if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (a == "--result" && i + 1 < argc)
            result_file = argv[++i];
        else if (a == "--report" && i + 1 < argc &&
                 (std::string(argv[i + 1]) == "list" || std::string(argv[i + 1]) == "object" ||
                  std::string(argv[i + 1]) == "tmp"))
            report = argv[++i];
        else if (a == "--wrapper")
            wrapper = true;
        else {
            std::cerr << "usage: reportdemo [--records N] [--page-length L] [--printer NAME] [--result FILE] "
                         "[--report list|object|tmp] [--pdf] [--wrapper]\n";
            return 2;
        }
    }
    try {
        rt::settings() = rt::fmt::Settings::system_defaults();
        hr::register_system_functions();
        make_table(records);
        export_settings();
        if (!printer.empty()) use_printer(printer);
        if (pdf) use_pdf();
        if (page_length > 0) hr::PRNCONFGET(hr::prn::kLines, Value::integer(page_length));
        register_report();
        rt::PrivateScope vars;
        vars.declare("ZBS", Value("DEMO"));
        if (report == "list") vars.declare("CZYM_DRUK", list_report());
        if (report == "object") vars.declare("CZYM_DRUK", object_report());
        if (wrapper) {
            vars.declare("CZYM_DRUK", wrapper_hook(false));
            vars.declare("CZYM_PRZEG", wrapper_hook(true));
        }
        bool printed = false;
        {
            rt::Console c(std::make_unique<rt::TerminalBackend>(), std::make_shared<rt::SystemClock>());
            rt::ConsoleInstall install(c);
            hr::install_dialog_hooks();
            c.set_title("reportdemo");
            c.clear();
            if (report == "tmp") {
                printed = hr::TMPREPORT(tmp_fill());
            } else {
                printed = hr::WYDRUK();
            }
        }
        std::ofstream out(result_file);
        out << (report == "tmp" ? "tmpreport=" : "wydruk=") << (printed ? ".T." : ".F.") << "\n"
            << "recno=" << rt::dbf::Workspace::instance().area(1).recno() << "\n";
        rt::dbf::Workspace::instance().close_all();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "reportdemo: " << e.what() << "\n";
        return 1;
    }
}
