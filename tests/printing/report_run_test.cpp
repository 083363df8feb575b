// The report run on a print file: the order of the report's routines, page breaks, Esc, the start verdict, the
// footer, the standard page head and the saved index state.
#include <gtest/gtest.h>

#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;

// Runs the report entry point WYDRUK0 over a small table and compares three things with what is
// expected: the order of the report routines' calls, the bytes of the print file and the state
// left on the output device. Most tests first make the table, define the report routines and set
// variables or configuration, queue the keys the run will read, and only then start it through
// run_to_file. The routines append their names and the line counter to a shared log, which is how
// a test sees the path taken. The last tests call the page head, status line, index state and
// report key helpers directly.
class ReportRun : public PrintingTest {
protected:
    // Runs WYDRUK0 into OUT.PRN and gives the file.
    std::string run_to_file() {
        hr::WINCHNG2FILE();
        rt::output_device().set_printer_file("OUT.PRN");
        hr::WYDRUK0(Value("Raport"));
        // The print file is closed before it is read, so the comparison sees a finished file.
        rt::output_device().close_printer_file();
        return testsupport::read_bytes(dir() / "OUT.PRN");
    }
    static std::string today() { return rt::fmt::dtoc(rt::Date::today(), rt::settings()); }
};

// With no records no WLIN call is made, yet the head, KONWYDR and ENDWYDR still run; the closing
// routine WKON depends on the cargo.
TEST_F(ReportRun, EmptyTableGivesTheHeadTheEndAndTheFooterOnTheNextLine) {
    struct Case {
        bool cargo;
        std::vector<std::string> calls;
    } cases[] = {
        {true, {"WGLO", "WNAG(NIL,NIL,NIL) LW=1", "WKON 0", "KONWYDR", "ENDWYDR"}},
        {false, {"WGLO", "WNAG(NIL,NIL,NIL) LW=1", "KONWYDR", "ENDWYDR"}},  // no cargo: no closing routine
    };
    for (const Case& cs : cases) {
        // The table of the previous pass is still open here, so it is closed before its file is
        // removed and made again. The log is cleared too, or the second pass would also hold the
        // calls of the first.
        rt::dbf::Workspace::instance().close_all();
        std::filesystem::remove(dir() / "RAPDEMO.DBF");
        log.clear();
        make_table(0);
        define_report(cs.cargo);
        std::string out = run_to_file();
        EXPECT_EQ(log, cs.calls);
        std::string head = "\r\n\r\nStrona 1\r\n";
        ASSERT_EQ(out.substr(0, head.size()), head) << out;
        std::string rest = out.substr(head.size());
        if (cs.cargo) {
            ASSERT_EQ(rest.substr(0, 10), "Razem: 0\r\n") << rest;  // WKON on the line after the head
            rest = rest.substr(10);
        }
        // The expected text stops at "GODZ:" because the time that follows differs from run to
        // run.
        const std::string footer = "KONIEC ZESTAWIENIA   DATA: " + today() + " GODZ:";
        EXPECT_EQ(rest.substr(0, footer.size()), footer) << rest;
        EXPECT_NE(rest.find("  WYKONAŁ: "_cp), std::string::npos);
        EXPECT_EQ(rt::output_device().device_name(), "SCREEN");
        EXPECT_FALSE(rt::memvars().exists("LW")) << "the run's variables vanish with it";
    }
}

// On page 1 record n is logged with LW = n + 1, so 65 records fit; the remaining five of the 70 go
// to page 2, where the counter starts again at 2.
TEST_F(ReportRun, PageBreakBeforeTheRecordThatFindsTheLineBeyondThePage) {
    make_table(70);
    define_report();
    std::string out = run_to_file();
    // The head wrote line 2; record 65 wrote line 67, so record 66 finds 67 > 66 and the page breaks before it.
    auto at = std::find(log.begin(), log.end(), "WNAG(66,2,1) LW=1");
    // This must stop the test when the entry is not found, since the next checks read the log
    // entries on both sides of it.
    ASSERT_NE(at, log.end());
    EXPECT_EQ(*(at - 1), "WLIN 65 LW=66");
    EXPECT_EQ(*(at + 1), "WLIN 66 LW=2");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("WNAG", 0) == 0; }), 2);
    // WKON, KONWYDR and ENDWYDR are the last three entries, so the third from the end is the
    // closing routine. Its 70 counts the records of both pages, not those of the last one.
    EXPECT_EQ(log[log.size() - 3], "WKON 70");
    // The file's page break: FF CR, then the new page's head.
    EXPECT_NE(out.find("Rekord 65\f\r\r\nStrona 2\r\nRekord 66"), std::string::npos);
}

TEST_F(ReportRun, ShorterPageFromTheConfiguration) {
    make_table(20);
    define_report();
    // With 10 lines, record 9 leaves the counter at 11, and 11 > 10 breaks the page before record
    // 10. Page 2 takes records 10 to 18 the same way, and page 3 the last two.
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(10));
    std::string out = run_to_file();
    // Nine records a page: 2 lines for the head, records on lines 3 to 11.
    EXPECT_NE(out.find("Rekord 9\f\r\r\nStrona 2"), std::string::npos) << out;
    EXPECT_NE(out.find("Rekord 18\f\r\r\nStrona 3"), std::string::npos) << out;
    EXPECT_NE(out.find("Razem: 20"), std::string::npos);
}

TEST_F(ReportRun, EscAsksAndNieGoesOnWithTheSameRecordWhileTakInterrupts) {
    struct Case {
        const char* answer;
        bool interrupted;
    } cases[] = {{"N", false}, {"T", true}};
    for (const Case& cs : cases) {
        rt::dbf::Workspace::instance().close_all();
        std::filesystem::remove(dir() / "RAPDEMO.DBF");
        log.clear();
        make_table(3);
        define_report();
        // Both keys are queued before the run starts, so Esc is found before the first record and
        // the letter after it answers the question.
        input().push_key(rt::key::Esc);
        input().push_text(cs.answer);
        std::string out = run_to_file();
        if (cs.interrupted) {
            // An interrupted run skips the records, WKON and KONWYDR, but ENDWYDR is still called.
            EXPECT_EQ(log, (std::vector<std::string>{"WGLO", "WNAG(NIL,NIL,NIL) LW=1", "ENDWYDR"}));
            EXPECT_NE(out.find("***** WYDRUK PRZERWANY !!! ***** GODZ:"), std::string::npos) << out;
            EXPECT_EQ(out.find("KONIEC"), std::string::npos);
        } else {
            // After "N" the log equals that of an undisturbed run: record 1 is neither lost nor
            // printed twice.
            EXPECT_EQ(log, (std::vector<std::string>{"WGLO", "WNAG(NIL,NIL,NIL) LW=1", "WLIN 1 LW=2", "WLIN 2 LW=3",
                                                     "WLIN 3 LW=4", "WKON 3", "KONWYDR", "ENDWYDR"}));
            EXPECT_NE(out.find("KONIEC ZESTAWIENIA"), std::string::npos);
        }
    }
}

TEST_F(ReportRun, OtherKeysWaitingAreDroppedSoALaterEscStillCounts) {
    make_table(3);
    define_report();
    input().push_text("x");
    input().push_key(rt::key::Esc);
    input().push_text("T");
    std::string out = run_to_file();
    // The "x" is used up by the key test before record 1, so Esc is met only at the next test.
    // That is why one record is printed before the interruption.
    EXPECT_EQ(log, (std::vector<std::string>{"WGLO", "WNAG(NIL,NIL,NIL) LW=1", "WLIN 1 LW=2", "ENDWYDR"}));
}

TEST_F(ReportRun, StartHookCancellingEndsWithoutOutputOrEndHook) {
    make_table(3);
    define_report();
    for (const char* verdict : {"R", "\x1b"}) {
        log.clear();
        define("STARTWYDR", [](std::span<Value>) {
            rt::memvars().assign("TWYB", Value(""));
            return Value();
        });
        // The routine defined below captures its own copy of the verdict, which it hands to the
        // run through the variable TWYB.
        std::string v = verdict;
        define("STARTWYDR", [v](std::span<Value>) {
            rt::memvars().assign("TWYB", Value(v));
            return Value();
        });
        EXPECT_EQ(run_to_file(), "");
        // A start refused by STARTWYDR does not even reach ENDWYDR, unlike a refusal at the paper
        // prompt, where ENDWYDR is the one routine called.
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

TEST_F(ReportRun, PaperPromptRefusedAtTheStartPrintsNothing) {
    make_table(3);
    define_report();
    // Without automatic feed the run asks for paper before printing, and the queued "R" answers
    // that question.
    hr::PRNCONFGET(hr::prn::kAutoFeed, Value(false));
    input().push_text("R");  // "Rezygnacja"
    EXPECT_EQ(run_to_file(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"ENDWYDR"}));
}

TEST_F(ReportRun, HooksOfTheCallerPrintInsteadOfTheRecordLoop) {
    make_table(2);
    define_report();
    define("MOJDRUK", [this](std::span<Value>) {
        log.push_back("MOJDRUK");
        return Value();
    });
    // The run finds the replacement routine by the name held in this public variable, so it must
    // be set before the run. The head, record and closing routines are then all left out.
    rt::memvars().declare_public("CZYM_DRUK") = Value("MOJDRUK");
    run_to_file();
    EXPECT_EQ(log, (std::vector<std::string>{"MOJDRUK", "ENDWYDR"}));
}

TEST_F(ReportRun, SkipFunctionAndStartFunctionByName) {
    make_table(5);
    define_report();
    define("POCZ", [this](std::span<Value>) {
        log.push_back("POCZ");
        return Value();
    });
    define("CO_DRUGI", [this](std::span<Value>) {
        table().skip(2);
        return Value();
    });
    rt::memvars().declare_public("poczwydr") = Value("POCZ");
    rt::memvars().declare_public("skipwydr") = Value("CO_DRUGI");
    run_to_file();
    // Skipping by two visits records 1, 3 and 5. WKON gets 3, the number of records printed rather
    // than the last record number, and LW still grows by one for each line.
    EXPECT_EQ(log, (std::vector<std::string>{"POCZ", "WGLO", "WNAG(NIL,NIL,NIL) LW=1", "WLIN 1 LW=2", "WLIN 3 LW=3",
                                             "WLIN 5 LW=4", "WKON 3", "KONWYDR", "ENDWYDR"}));
}

TEST_F(ReportRun, ErrorInAReportRoutineGivesTheScreenAndTheCargoBack) {
    make_table(3);
    define_report();
    // A recognisable value is put in the cargo first, so the last check can tell a restored cargo
    // from one the failed run left behind.
    hr::report_cargo() = Value("przed");
    define("WLINT", [](std::span<Value>) -> Value { rt::throw_error(rt::EG_ARG, 1001, "test", "WLINT"); });
    rt::output_device().set_printer_file("OUT.PRN");
    EXPECT_THROW(hr::WYDRUK0(Value("Raport")), rt::Error);
    EXPECT_EQ(rt::output_device().device_name(), "SCREEN");
    EXPECT_EQ(hr::report_cargo(), Value("przed"));
}

TEST_F(ReportRun, MissingRoutineIsTheUndefinedFunctionError) {
    make_table(1);
    rt::memvars().declare_public("ZBS") = Value("BRAK");
    rt::output_device().set_printer_file("OUT.PRN");
    // The error is caught by hand because its sub-code has to be checked as well as its type. No
    // routine called BRAK is defined, so the name in ZBS leads nowhere.
    try {
        hr::WYDRUK0(Value());
        FAIL() << "no error";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().sub_code, 1001);
    }
    EXPECT_EQ(rt::output_device().device_name(), "SCREEN");
}

TEST_F(ReportRun, StandardPageHeadAsGoldenText) {
    rt::output_device().set_printer_file("HEAD.PRN");
    rt::output_device().set_device(rt::DeviceKind::Printer);
    // N_POCZ is called here without WYDRUK0, so the test itself must provide the line counter LW
    // and the page number LS that the head reads.
    rt::PrivateScope vars;
    vars.declare("LW", Value::integer(0));
    vars.declare("LS", Value::integer(1));
    hr::N_POCZ(40, Value("LISTA PRACOWNIKÓW"_cp), Value(" wg działów "_cp), Value());
    const std::string date = "DATA " + rt::fmt::dtoc(rt::Date::today(), rt::settings()) + " ";
    // The width grows to the first title + 38 = 55.
    const std::string l1 = date + rt::fmt::padc("SYSTEM KADROWY", 55 - static_cast<int>(date.size()) - 7) + " Str. 1";
    const std::string expected = "\r\n" + l1 + "\r\n" + std::string(55, '=') + "\r\n" + "|LISTA PRACOWNIKÓW|"_cp +
                                 std::string(35, ' ') + "|\r\n" + "|   wg działów    |"_cp + std::string(35, ' ') +
                                 "|\r\n" + "|" + std::string(17, ' ') + "|" + std::string(35, ' ') + "|\r\n" +
                                 std::string(55, '-');
    // Output returns to the screen before the print file is closed, so nothing is still directed
    // at the file when it goes.
    rt::output_device().set_device(rt::DeviceKind::Screen);
    rt::output_device().close_printer_file();
    // Both sides are converted to UTF-8 so that a mismatch is shown with readable Polish letters.
    EXPECT_EQ(rt::cp852_to_utf8(testsupport::read_bytes(dir() / "HEAD.PRN")), rt::cp852_to_utf8(expected));
    EXPECT_EQ(number("LW"), 6);

    // Page 2: the date line and the rule only; a filter description lists its lines beside the firm lines.
    rt::output_device().set_printer_file("HEAD2.PRN");
    rt::output_device().set_device(rt::DeviceKind::Printer);
    rt::memvars().assign("LS", Value::integer(2));
    rt::memvars().assign("LW", Value::integer(0));
    hr::N_POCZ(50, Value(), Value(), Value());
    rt::output_device().set_device(rt::DeviceKind::Screen);
    rt::output_device().close_printer_file();
    EXPECT_EQ(number("LW"), 2);
    // With no title to widen it, the head keeps the 50 columns asked for.
    EXPECT_NE(testsupport::read_bytes(dir() / "HEAD2.PRN").find(" Str. 2\r\n" + std::string(50, '-')),
              std::string::npos);

    hr::JAKIFILTR({"NR > 5", "DZIAŁ = 1"_cp, "ETAT"});
    rt::output_device().set_printer_file("HEAD3.PRN");
    rt::output_device().set_device(rt::DeviceKind::Printer);
    rt::memvars().assign("LS", Value::integer(1));
    rt::memvars().assign("LW", Value::integer(0));
    // The title needs only 5 + 38 = 43 columns, so the width stays 50. The frame and the 35-column
    // part leave 50 - 3 - 35 = 12 for the title column, the width in which the title and filter
    // lines are centred.
    hr::N_POCZ(50, Value("TYTUŁ"_cp), Value(""), Value());
    rt::output_device().set_device(rt::DeviceKind::Screen);
    rt::output_device().close_printer_file();
    EXPECT_EQ(number("LW"), 7) << "date, '=', the title and three description lines, '-'";
    std::string text = testsupport::read_bytes(dir() / "HEAD3.PRN");
    EXPECT_NE(text.find("|" + rt::fmt::padc("TYTUŁ"_cp, 12) + "|"), std::string::npos);
    EXPECT_NE(text.find("|" + rt::fmt::padc("ETAT", 12) + "|" + std::string(35, ' ') + "|"), std::string::npos);
}

TEST_F(ReportRun, StatusLineAndTheCargoSwitch) {
    rt::PrivateScope vars;
    // This call has to come before LS is declared, as it checks that a missing page number leaves
    // the status row alone.
    hr::KOMESC();  // no LS: nothing
    EXPECT_EQ(c().screen_text(24).find("Trwa"), std::string::npos);
    vars.declare("LS", Value::integer(3));
    hr::KOMESC();
    EXPECT_NE(rt::utf8_to_cp852(c().screen_text(24)).find("Trwa wydruk - klawisz Esc przerywa drukowanie,  strona: 3"),
              std::string::npos)
        << c().screen_text(24);
    vars.declare("czynrstr", Value(true));
    hr::KOMESC();
    EXPECT_EQ(c().screen_text(24).find("strona"), std::string::npos);

    // SETCARGODR returns the previous cargo: nil on the first call, then 5. A nil argument
    // therefore reads the cargo without changing it.
    EXPECT_TRUE(hr::SETCARGODR(Value::integer(5)).is_nil());
    EXPECT_EQ(hr::SETCARGODR(Value()), Value::integer(5)) << "NIL keeps the cargo";
    EXPECT_EQ(hr::report_cargo(), Value::integer(5));
}

TEST_F(ReportRun, RestoringTheIndexStateWithNothingSavedLeavesTheSharedTemporaryIndex) {
    make_table(3);
    // Only the existence of this file matters to the test, so its content need not be a real
    // index.
    testsupport::write_bytes(dir() / "TMPfhs.NTX", "x");
    hr::KTOREIND(true);
    EXPECT_TRUE(std::filesystem::exists(dir() / "TMPfhs.NTX"));
    // KTOREIND(false) saves the current area and KTOREIND(true) restores it. Selecting area 2 in
    // between proves the return to area 1, and only a restore with something saved deletes the
    // temporary index.
    hr::KTOREIND(false);
    rt::dbf::Workspace::instance().select(2);
    hr::KTOREIND(true);
    EXPECT_EQ(rt::dbf::Workspace::instance().current_number(), 1) << "the saved area comes back";
    EXPECT_FALSE(std::filesystem::exists(dir() / "TMPfhs.NTX"));
}

TEST_F(ReportRun, ReportKeyNamesTheCallingSites) {
    auto key_from_a = [] {
        // The object must stay alive while the key is built, because report_callers() is read in
        // the same scope. The two lambdas hold it at different places and so give different keys.
        hr::ReportCaller here;
        return hr::report_key(Value("R"), hr::report_callers());
    };
    auto key_from_b = [] {
        hr::ReportCaller here;
        return hr::report_key(Value(), hr::report_callers());
    };
    EXPECT_EQ(key_from_a(), key_from_a());
    // The second key is built without a title, so "R" is put in front of it; the two can then
    // differ only in their calling sites.
    EXPECT_NE(key_from_a(), "R" + key_from_b());
    EXPECT_EQ(hr::report_key(Value("X"), {{"PRINTLIST", 12}, {"MENU", 40}}), "XPRINTLIST-12-MENU-40");
    // A title that is not text adds nothing, and with no callers the key is empty.
    EXPECT_EQ(hr::report_key(Value::integer(1), {}), "");
    EXPECT_EQ(hr::function_name_of("bool hr::print_list(int, std::string)"), "print_list");
}

}  // namespace
