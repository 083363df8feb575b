// The destination menu: what it offers, what it runs, and what it puts back whatever happened.
#include <gtest/gtest.h>

#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/report_run.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// Services of the later printing parts that log what the menu asks of them.
struct LoggingServices : hr::PrinterServices {
    // Not owned: it points at the fixture's services_log, so a test can still read the calls after
    // another services object has been installed.
    std::vector<std::string>* log;
    // Destination codes offered in addition to those the base class offers.
    std::vector<int> offered;
    bool printer_exists = false;
    // Follows the WININITPRN/WINENDPRN pair; a test reads it after the menu has returned to see
    // whether a printer was left open.
    bool open = false;
    // The answer WINCHOICEPRNPROPERTY gives. The tests use 1 for a printer picked under
    // "Drukarki...".
    int picked = 0;
    explicit LoggingServices(std::vector<std::string>* l, std::vector<int> offers = {})
        : log(l), offered(std::move(offers)) {}
    // The base class is asked first, so the list can add a destination but cannot take one away.
    bool offers(int code) const override {
        return hr::PrinterServices::offers(code) || std::count(offered.begin(), offered.end(), code) > 0;
    }
    bool WININITPRN(std::string_view) override {
        log->push_back("WININITPRN");
        open = true;
        return true;
    }
    void WINENDPRN() override {
        log->push_back("WINENDPRN");
        open = false;
    }
    bool PRNSGETDEFAULT() override {
        log->push_back("PRNSGETDEFAULT");
        return true;
    }
    int PRNSCHOICE() override {
        log->push_back("PRNSCHOICE");
        return 0;
    }
    // Answers for any printer name alike and leaves no trace in the log, so the expected call
    // lists do not contain it.
    bool WINCHKPRINTER(std::string_view) override { return printer_exists; }
    // The "RAP " prefix sets the key lookups apart from the other calls; the tests filter the log
    // by it, either to keep only the keys or to drop them.
    bool WINPRNGETFROMRAP(std::string_view key) override {
        log->push_back("RAP " + std::string(key));
        return false;
    }
    int WINCHOICEPRNPROPERTY() override {
        log->push_back("WINCHOICEPRNPROPERTY");
        return picked;
    }
    bool PRNTOCSV(std::string_view report) override {
        log->push_back("PRNTOCSV " + std::string(report));
        return true;
    }
};

// Adds to the printing fixture what the menu tests need: screen shots taken by a queued key, and
// services that log.
class ReportMenu : public PrintingTest {
protected:
    // F10 is used as a camera. A test queues it right after the key that opens a box, and the
    // handler stores the whole screen, rows joined by newlines, as it stands when the key is read.
    // The next queued key then goes on with the same box.
    ReportMenu() {
        c().set_key(key::F10, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
            shots.push_back(s);
        });
    }
    // Ownership passes to the system with the move, so the reference is taken beforehand. It holds
    // only as long as this object stays installed; a second call gives a new object, which logs
    // into the same services_log.
    LoggingServices& install_services(std::vector<int> offers = {}) {
        auto s = std::make_unique<LoggingServices>(&services_log, std::move(offers));
        LoggingServices& ref = *s;
        hr::set_printer_services(std::move(s));
        return ref;
    }
    // The variables are declared without a value: the declaration alone hides an entry. With these
    // six declared, only an export block can still put an entry into the menu.
    void hide_all_but_export() {
        for (const char* v : {"czy_ekr", "czy_druk", "czy_zb", "czy_xml", "czy_excel", "czy_prn"})
            rt::memvars().declare_public(v);
    }
    std::vector<std::string> shots;
    std::vector<std::string> services_log;
};

// Reads the labels without opening the menu. The rows show that "czy_druk" takes away three
// entries at once ("Drukarka", "Drukarki...", "Dostosowanie..."), and that the entry for print
// files needs such a file in the current folder and "czy_prn" undeclared.
TEST_F(ReportMenu, OffersDestinationsByTheSwitchesAndThePrintFilesHere) {
    const std::vector<std::string> all = {"Ekran",        "Drukarka", "Zbiór"_cp,    "Zbiór XML"_cp,
                                          "Zbiór CSV"_cp, "Excel",    "Drukarki...", "Dostosowanie..."};
    const std::string files = "Obsługa zbiorów wydrukowych"_cp;
    struct Case {
        std::vector<const char*> declared;
        bool prn_file;
        std::vector<std::string> labels;
    } cases[] = {
        {{}, false, all},
        {{"czy_ekr", "czy_zb", "czy_xml", "czy_excel"}, false, {"Drukarka", "Drukarki...", "Dostosowanie..."}},
        {{"czy_ekr", "czy_zb", "czy_xml", "czy_excel"}, true, {"Drukarka", "Drukarki...", "Dostosowanie...", files}},
        {{"czy_ekr", "czy_zb", "czy_xml", "czy_excel", "czy_druk"}, true, {files}},
        {{"czy_ekr", "czy_zb", "czy_xml", "czy_excel", "czy_druk", "czy_prn"}, true, {}},
        {{"czy_ekr", "czy_zb", "czy_xml", "czy_excel", "czy_druk"}, false, {}},
    };
    // Variables and the print file outlive a pass, so both are cleared first; otherwise a switch
    // from one row would hide entries in the next.
    for (const Case& cs : cases) {
        rt::memvars().clear();
        std::filesystem::remove(dir() / "stary.prn");
        for (const char* v : cs.declared) rt::memvars().declare_public(v);
        if (cs.prn_file) testsupport::write_bytes(dir() / "stary.prn", "x");  // any case of the extension
        EXPECT_EQ(hr::destination_labels({}), cs.labels) << cs.declared.size() << " " << cs.prn_file;
    }
    // The caller's own export comes last in the list, under its label. The last row above left no
    // print file behind, so the entry for print files is not expected here.
    hr::WydrukArgs a;
    a.export_block = Value(rt::compile_block("1"));
    a.export_label = Value("Wyślij"_cp);
    rt::memvars().clear();
    rt::memvars().declare_public("czy_druk");
    EXPECT_EQ(hr::destination_labels(a),
              (std::vector<std::string>{"Ekran", "Zbiór"_cp, "Zbiór XML"_cp, "Zbiór CSV"_cp, "Excel", "Wyślij"_cp}));
    // Without a label the entry gets the default name.
    a.export_label = Value();
    EXPECT_EQ(hr::destination_labels(a).back(), "Eksport");
}

TEST_F(ReportMenu, EscAtOnceIsFalse) {
    input().push_key(key::Esc);
    EXPECT_FALSE(hr::WYDRUK());
    // The empty box still waits for a key, so this second call needs an Esc of its own.
    hide_all_but_export();  // nothing to offer: the box, Esc, false
    input().push_key(key::Esc);
    EXPECT_FALSE(hr::WYDRUK());
}

// Neither choice counts as a printout, so the menu stays open after both and WYDRUK returns false
// at the final Esc.
TEST_F(ReportMenu, PrinterChoiceAndAnEmptyPrinterListDoNotCount) {
    // "Drukarki..." (its question left with Esc), then "Drukarka" with an empty printer list.
    input().push_keys(
        {key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, key::Enter, key::F10, key::Esc});
    // The cursor is still on the 7th entry, so five steps up lead to the 2nd, "Drukarka". Enter
    // after the shot closes the message and Esc leaves the menu.
    input().push_keys({key::Up, key::Up, key::Up, key::Up, key::Up, key::Enter, key::F10, key::Enter, key::Esc});
    EXPECT_FALSE(hr::WYDRUK());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Wybór drukarki"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Zmiana właściwości"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("Brak drukarki."), std::string::npos) << shots[1];
}

// Starts from record 2 to show that the print covers the whole table and then returns there. WGLOT
// sets the cargo to 0, each of the five WLINT calls adds 1, and WKONT writes "Razem: 5".
TEST_F(ReportMenu, PrintFileEndToEndAndThePrinterOutputBackAsItWas) {
    make_table(5);
    define_report();
    table().go_to(2);
    // With a second argument PRNCONFGET stores the value, with one it reads it. A recognisable
    // device name set here must be back after the run.
    hr::PRNCONFGET(hr::prn::kDevice, Value("DAWNY"));
    input().push_keys({key::Down, key::Down, key::Enter, key::Enter});  // "Zbiór", the default name
    // The print looks at the keyboard while its rows go out, since WLINT moves the clock on. The
    // pause keeps the Esc meant for the menu apart from the keys that start the print.
    input().push_pause(10);
    input().push_key(key::Esc);
    EXPECT_TRUE(hr::WYDRUK());
    std::string out = testsupport::read_bytes(dir() / "WYDRUK.PRN");
    EXPECT_NE(out.find("Strona 1\r\nRekord 1\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Razem: 5\r\nKONIEC ZESTAWIENIA"), std::string::npos) << out;
    EXPECT_EQ(rt::output_device().printer_file(), "") << "no print file before, none after";
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDevice), Value("DAWNY"));
    EXPECT_EQ(table().recno(), 2u);
}

// The error must reach the caller of WYDRUK and not end in the menu, yet everything changed for
// the run has to be undone on the way out.
TEST_F(ReportMenu, ErrorInTheReportPutsTableOutputAndConfigurationBack) {
    make_table(5);
    define_report();
    // Must come after define_report, which registers its own WLINT; define replaces whatever is
    // registered under the name.
    define("WLINT", [](std::span<Value>) -> Value { rt::throw_error(rt::EG_ARG, 1001, "test", "WLINT"); });
    // The filter has a compiled condition but no text, so it can only be put back from the
    // condition itself.
    rt::dbf::WorkArea::FilterState filter{rt::compile("FIELD->NR > 1"), ""};
    table().set_filter(filter);
    table().go_to(3);
    input().push_keys({key::Down, key::Down, key::Enter, key::Enter});
    // No Esc is queued behind the file name: the exception leaves the menu too.
    EXPECT_THROW(hr::WYDRUK(), rt::Error);
    EXPECT_EQ(rt::output_device().device_name(), "SCREEN");
    EXPECT_EQ(rt::output_device().printer_file(), "");
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDevice), Value(""));
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kPrinting), Value(false));
    EXPECT_EQ(table().recno(), 3u);
    EXPECT_EQ(table().filter_state().condition, filter.condition);
}

// Two states that are easy to lose: a position past the last record, which no record number in the
// table describes, and a filter whose text is empty. Restoring the filter from its text would
// leave the table unfiltered.
TEST_F(ReportMenu, EndOfTableAndAFilterWithoutTextComeBack) {
    make_table(5);
    rt::dbf::WorkArea::FilterState filter{rt::compile("FIELD->NR > 1"), ""};
    table().set_filter(filter);
    table().go_bottom();
    table().skip(1);
    ASSERT_TRUE(table().eof());
    hide_all_but_export();
    hr::WydrukArgs a;
    // The block disturbs both on purpose, dropping the filter and moving to the first record. It
    // returns NIL, and the menu still counts it as run.
    a.export_block = Value(rt::make_native_block([this](std::span<Value>) {
        table().set_filter("");
        table().go_top();
        log.push_back("export");
        return Value();
    }));
    // Export is the only entry left, so Enter chooses it without moving.
    input().push_keys({key::Enter, key::Esc});
    EXPECT_TRUE(hr::WYDRUK(a));
    EXPECT_EQ(log, (std::vector<std::string>{"export"}));
    EXPECT_TRUE(table().eof());
    EXPECT_EQ(table().filter_state().condition, filter.condition);
    EXPECT_EQ(table().filter(), "");
}

// With a device configured and reported as existing, "Zbiór" opens the printer before it asks for
// the name. The first Esc refuses the name, the second leaves the menu; the printer has to be
// closed exactly once.
TEST_F(ReportMenu, RefusedFileNameClosesThePrinterOpenedForItsPageSize) {
    define_report();
    LoggingServices& s = install_services();
    s.printer_exists = true;
    hr::PRNCONFGET(hr::prn::kDevice, Value("HP"));
    input().push_keys({key::Down, key::Down, key::Enter, key::Esc, key::Esc});
    EXPECT_FALSE(hr::WYDRUK());
    EXPECT_FALSE(s.open);
    EXPECT_EQ(std::count(services_log.begin(), services_log.end(), "WINENDPRN"), 1);
}

TEST_F(ReportMenu, OnePlaceGivesOneKeyAnotherCallerAnother) {
    install_services();
    // Both lambdas make the same call with the same report name, so only the place of the call can
    // make their keys differ. Merged into one, the third key would equal the first.
    auto from_here = [] { return hr::WYDRUK({.report_name = Value("LISTA")}); };
    auto from_there = [] { return hr::WYDRUK({.report_name = Value("LISTA")}); };
    for (int i = 0; i < 2; ++i) {
        input().push_key(key::Esc);
        from_here();
    }
    input().push_key(key::Esc);
    from_there();
    // Leaves one key per call: two from the first place, one from the second.
    std::erase_if(services_log, [](const std::string& l) { return l.rfind("RAP ", 0) != 0; });
    ASSERT_EQ(services_log.size(), 3u);
    EXPECT_EQ(services_log[0], services_log[1]);
    EXPECT_NE(services_log[0], services_log[2]);
    EXPECT_EQ(services_log[0].rfind("RAP LISTA", 0), 0u) << services_log[0];
    {
        // While this object lives, it counts as an outer caller. The block ends it, so that it
        // does not reach beyond this one call.
        hr::ReportCaller outer;
        input().push_key(key::Esc);
        from_here();
    }
    std::erase_if(services_log, [](const std::string& l) { return l.rfind("RAP ", 0) != 0; });
    ASSERT_EQ(services_log.size(), 4u);
    EXPECT_NE(services_log[3], services_log[0]) << "the kept callers are part of the key";
}

// The order of the calls is the point. The first WININITPRN directly follows the pick, with no
// PRNSGETDEFAULT between them; the second has PRNSGETDEFAULT ahead of it, so the pick served for
// one printout only.
TEST_F(ReportMenu, PrinterPickedUnderPrintersStaysForThePrinterOtherwiseTheDefault) {
    make_table(1);
    define_report();
    LoggingServices& s = install_services({8});
    s.picked = 1;
    // "Drukarki..." (7th), then "Drukarka": no default asked before it, the printer opened and closed.
    input().push_keys({key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, key::Enter});
    // Home goes to the first entry whatever the cursor was on, and one step down is "Drukarka".
    input().push_keys({key::Home, key::Down, key::Enter});
    input().push_pause(10);
    input().push_key(key::Enter);  // "Drukarka" again, the last chosen: now the default first
    input().push_pause(10);
    input().push_key(key::Esc);
    // The keys above are only queued, so setting the file here still comes before anything is
    // printed.
    rt::output_device().set_printer_file("OUT.PRN");  // the stand-in printer writes through the device
    EXPECT_TRUE(hr::WYDRUK());
    std::vector<std::string> calls;
    // The key lookups are left out, since this list is about the printer calls alone.
    for (const std::string& l : services_log)
        if (l.rfind("RAP", 0) != 0) calls.push_back(l);
    EXPECT_EQ(calls, (std::vector<std::string>{"WINCHOICEPRNPROPERTY", "WININITPRN", "WINENDPRN", "PRNSGETDEFAULT",
                                               "PRNSGETDEFAULT", "WININITPRN", "WINENDPRN", "PRNSGETDEFAULT",
                                               "PRNSGETDEFAULT"}));
}

// No key is queued: code 12 in the first element leads straight to PRNTOCSV. The array goes in by
// pointer, and after the call its first element is read for the destination that ran.
TEST_F(ReportMenu, PreselectionRunsItsDestinationAtOnceAndTellsWhatRan) {
    install_services({12});
    Value pre = Value::array(2);
    pre.array_items()[0] = Value::integer(12);
    pre.array_items()[1] = Value("");
    EXPECT_TRUE(hr::WYDRUK({.report_name = Value("R"), .preselection = &pre}));
    EXPECT_NE(std::find(services_log.begin(), services_log.end(), "PRNTOCSV R"), services_log.end());
    ASSERT_TRUE(pre.is_array());
    EXPECT_EQ(pre.array_items()[0], Value::integer(12));
}

TEST_F(ReportMenu, AReportWithoutItsRoutinesIsNotAvailableAndNothingRuns) {
    make_table(3);
    // Each row prepares a report, then gives the expected answers of report_can_run for printing
    // (false) and for the preview (true). Variables are cleared between rows, but registered
    // functions stay, so a row must remove or define again what an earlier one left: the third
    // removes the ENAGT that the second defined.
    struct Case {
        const char* what;
        std::function<void()> set;
        bool prints, previews;
    } cases[] = {
        {"no routines, no hooks", [] { rt::memvars().declare_public("ZBS") = Value("BRAK"); }, false, false},
        {"the record routine missing",
         [this] {
             define_report();
             rt::functions().remove("WLINT");
             // The head and record routines are enough for a preview; no other "E" routine is
             // defined.
             for (const char* n : {"ENAGT", "ELINT"}) define(n, [](std::span<Value>) { return Value(); });
         },
         false, true},
        {"the preview's head missing",
         [this] {
             define_report();
             rt::functions().remove("ENAGT");
             define("ELINT", [](std::span<Value>) { return Value(); });
         },
         true, false},
        {"hooks naming nothing (empty or unknown)",
         [this] {
             // The "W" routines are all there, yet printing is refused: a hook that is declared
             // takes their place even when it names nothing that can be called.
             define_report();
             rt::memvars().declare_public("CZYM_DRUK") = Value("");
             rt::memvars().declare_public("CZYM_PRZEG") = Value("NIEMA_TAKIEJ");
         },
         false, false},
        {"hooks as blocks",
         [] {
             // The reverse case: no routines for this code, but a block in the hook is enough.
             rt::memvars().declare_public("ZBS") = Value("BRAK");
             for (const char* n : {"CZYM_DRUK", "CZYM_PRZEG"})
                 rt::memvars().declare_public(n) = Value(rt::compile_block("1"));
         },
         true, true},
    };
    const std::string unavailable = "Ta funkcja nie jest jeszcze dostępna";
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        rt::memvars().clear();
        cs.set();
        EXPECT_EQ(hr::report_can_run(false), cs.prints);
        EXPECT_EQ(hr::report_can_run(true), cs.previews);
        // Only the rows where neither works go through the menu, as all three entries tried below
        // must be refused.
        if (cs.prints || cs.previews) continue;
        LoggingServices& s = install_services();
        s.printer_exists = true;
        // "Ekran", "Drukarka", "Zbiór": each says so (a shot of its box), the menu stays; Esc ends it.
        input().push_keys({key::Enter, key::F10, key::Enter});
        // The cursor stays on the entry just refused, so one step down reaches the next. For
        // "Zbiór" the refusal comes before any question about the file name.
        input().push_keys({key::Down, key::Enter, key::F10, key::Enter});
        input().push_keys({key::Down, key::Enter, key::F10, key::Enter, key::Esc});
        shots.clear();
        EXPECT_FALSE(hr::WYDRUK());
        ASSERT_EQ(shots.size(), 3u);
        for (const std::string& shot : shots) EXPECT_NE(shot.find(unavailable), std::string::npos) << shot;
        EXPECT_FALSE(s.open) << "the printer opened for the run is closed again";
        EXPECT_FALSE(std::filesystem::exists(dir() / "WYDRUK.PRN"));
        EXPECT_EQ(rt::output_device().printer_file(), "");
    }
}

// Goes in through the hook that the registers call, not through WYDRUK directly. The key lookup as
// the first logged call shows that the menu was reached.
TEST_F(ReportMenu, RegisterPrintOpensTheMenu) {
    install_services();
    input().push_key(key::Esc);
    hr::register_services().wydruk();
    ASSERT_EQ(services_log.size(), 2u);
    EXPECT_EQ(services_log[0].rfind("RAP ", 0), 0u);
}

}  // namespace
