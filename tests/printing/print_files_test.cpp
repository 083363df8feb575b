// Print files: the manager's lines, the print-call wrapper (what runs, what it shows, what it leaves behind), the
// manager's actions and the page printer on a recording printer object.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "printing/print_files/print_call.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// A printer object that keeps the text of each line it is given, and its document calls.
class LinePrinter : public hr::PrinterObject {
public:
    // Starts with one empty entry, so text_out can append to the last line without first asking
    // whether there is one.
    std::vector<std::string> lines{""};
    std::vector<std::string> calls;

    bool create() override { return true; }
    void start_doc(std::string_view n) override { calls.push_back("StartDoc " + std::string(n)); }
    void end_doc() override { calls.push_back("EndDoc"); }
    void text_out(std::string_view t) override {
        lines.back() += t;
        // The column grows by the number of bytes, which is the number of characters for
        // single-byte code page text.
        col_ += static_cast<int>(t.size());
    }
    void new_line() override {
        lines.emplace_back();
        ++row_;
        col_ = 0;
    }
    // A page break goes into the call list and resets the position, but it adds nothing to the
    // lines. The recorded text therefore shows where lines ended, and the calls show where pages
    // did.
    void new_page() override {
        calls.push_back("NewPage");
        row_ = col_ = 0;
    }
    int max_col() const override { return 79; }
    // The last row is 59, counted from 0, so a position of row 60 already lies past the page; the
    // full-page test below relies on that.
    int max_row() const override { return 59; }
    int char_set(std::optional<int>) override { return 255; }
    std::string char_prn_width(int) override { return ""; }
    void set_font(const hr::FontRequest&) override {}
    void set_prc(int r, int c) override {
        row_ = r;
        col_ = c;
    }
    int prow() const override { return row_; }
    int pcol() const override { return col_; }
    // The lines written, the empty one after the last new line left out.
    std::vector<std::string> text() const {
        std::vector<std::string> t = lines;
        // Drops a single empty entry at most. Lines {"a", "", ""} become {"a", ""}, so an empty
        // line that was really sent to the printer stays visible to the tests.
        if (!t.empty() && t.back().empty()) t.pop_back();
        return t;
    }

private:
    int row_ = 0, col_ = 0;
};

// The printer services with the recording object as every printer.
class LineServices : public hr::PrinterServices {
public:
    // The object is shared with the test, which can still read what was recorded after WINENDPRN
    // has taken the printer away from the module.
    explicit LineServices(std::shared_ptr<LinePrinter> p) : p_(std::move(p)) {}
    bool WININITPRN(std::string_view) override {
        hr::printer_module().set_printer(p_);
        return true;
    }
    void WINENDPRN() override {
        // Recorded before the module lets go of the object, so "Close" stands in the same list as
        // the document calls and its place after EndDoc can be checked.
        p_->calls.push_back("Close");
        hr::printer_module().set_printer(nullptr);
    }

private:
    std::shared_ptr<LinePrinter> p_;
};

// Tests queue all their keys beforehand and put F10 wherever they want to see the screen. Its
// handler takes a picture and counts the temporary files at that moment, and the next key in the
// queue then answers whatever is waiting. The two vectors grow together, so the same index in both
// means the same moment.
class PrintFiles : public PrintingTest {
protected:
    PrintFiles() {
        c().set_key(key::F10, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
            shots.push_back(s);
            temp_files_seen.push_back(temp_files().size());
        });
    }
    void write(const std::string& name, const std::string& bytes) { testsupport::write_bytes(dir() / name, bytes); }
    std::vector<std::string> temp_files() const {
        std::vector<std::string> t;
        // Looks in the test's own folder for names that begin with "$ps", the start of the name
        // the viewer shows for a preview. The search from position 0 compared with 0 is a prefix
        // test.
        for (const auto& e : std::filesystem::directory_iterator(dir()))
            if (e.path().filename().string().rfind("$ps", 0) == 0) t.push_back(e.path().filename().string());
        return t;
    }
    // A routine that writes its lines on the printer device through the output routing and returns `result`.
    static Value routine(std::vector<std::string> lines, double result, std::vector<std::string>* log = nullptr,
                         std::string name = {}) {
        // The block keeps its own copy of the lines, the result and the name, but only a pointer
        // to the log, so the log has to live as long as the block is called.
        return Value(rt::make_native_block([=](std::span<Value> a) {
            if (log) log->push_back(name + "(" + text_of(a.empty() ? Value() : a[0]) + ")");
            rt::output_device().set_device(rt::DeviceKind::Printer);
            // Starts from the row the printer is on and moves down before each line. From row 0
            // the first line lands on row 1, and a second routine goes on below the first one's
            // last line.
            int row = rt::output_device().prow();
            for (const std::string& l : lines) {
                hr::WINDEVPOS(++row, 0);
                hr::WINDEVOUT(Value(l));
            }
            // The routine gives the output back to the screen itself. The failing routine further
            // down leaves this out, so there the wrapper has to do it.
            rt::output_device().set_device(rt::DeviceKind::Screen);
            return Value::number(result, 0);
        }));
    }
    std::vector<std::string> shots;
    std::vector<std::size_t> temp_files_seen;
};

TEST_F(PrintFiles, ManagerLineSizes) {
    struct Case {
        std::uintmax_t bytes;
        const char* shown;
    };
    // The number is cut down to whole units and set right in four places: 1500 / 1024 gives 1kB,
    // and 1048575, one byte short of a megabyte, still shows as 1023kB. The unit "B" gets a
    // trailing blank so that both unit forms take two characters.
    for (const Case& k : std::vector<Case>{{0, "   0B "},
                                           {1023, "1023B "},
                                           {1024, "   1kB"},
                                           {1500, "   1kB"},
                                           {1048575, "1023kB"},
                                           {2 * 1048576, "   2MB"}})
        EXPECT_EQ(hr::file_size_text(k.bytes), k.shown) << k.bytes;

    const rt::Date d = rt::Date::from_ymd(2026, 12, 16);
    // The size field begins after 13 characters. "WYDRUK.PRN" is 10 long and gets 3 blanks, then "
    // 1kB" follows with its own three, which makes the six blanks seen here.
    const std::string line = hr::FILELINE({"WYDRUK.PRN", 1500, d, "10:11:12"});
    EXPECT_EQ(line, "WYDRUK.PRN      1kB " + rt::fmt::dtoc(d, rt::settings()) + " 10:11:12");
    // By name over a directory entry {name, size, date, time, attributes}.
    Value entry = Value::array({Value("A.PRN"), Value::integer(0), Value(d), Value("00:00:01"), Value("A")});
    EXPECT_EQ(rt::eval_block(Value(rt::compile_block("{|e| FILELINE(e)}")), {entry}).text(),
              "A.PRN           0B  " + rt::fmt::dtoc(d, rt::settings()) + " 00:00:01");
}

TEST_F(PrintFiles, WrapperRunsTheRoutinesInOrderWithTheArgument) {
    std::vector<std::string> log;
    // The routines return 1, 2 and 3 and the wrapper returns their sum, 6. The log shows that they
    // ran in the order of the array and that the argument reached them all.
    Value list = Value::array({routine({}, 1, &log, "a"), routine({}, 2, &log, "b"), routine({}, 3, &log, "c")});
    EXPECT_EQ(hr::CALLPRINT(list, false, Value("x")), 6);
    EXPECT_EQ(log, (std::vector<std::string>{"a(x)", "b(x)", "c(x)"}));
    EXPECT_EQ(hr::CALLPRINT(routine({}, 4, &log, "d"), false, Value::integer(7)), 4) << "one block";
    EXPECT_EQ(log.back(), "d(7)");
    EXPECT_FALSE(rt::memvars().exists("UCIECZKA")) << "the wrapper's own variable";
}

TEST_F(PrintFiles, PreviewShowsWhatTheRoutinesPrintedUntilOneIsInterrupted) {
    // Sets a printer file, a device name and the printer's code table before the call. The wrapper
    // has to change the output to reach its temporary file, and the checks at the end compare
    // these three with what was set here.
    rt::output_device().set_printer_file("STARY.PRN");
    hr::PRNCONFGET(hr::prn::kDevice, Value("Drukarka biurowa"));
    hr::WINCHNG2PRN();
    std::vector<std::string> log;
    Value stop(rt::make_native_block([&](std::span<Value>) {
        log.push_back("stop");
        // A routine reports an interruption through this variable and not through its result. The
        // wrapper looks at it after the routine returns and starts no further one.
        rt::memvars().assign("UCIECZKA", Value(true));
        return Value::integer(0);
    }));
    // The sum is 2 + 0. The third routine would add 5 and print "nigdy", so both the result and
    // the picture would show it if it ran.
    Value list = Value::array(
        {routine({"Pierwsza linia", "Druga linia"}, 2, &log, "a"), stop, routine({"nigdy"}, 5, &log, "c")});
    // F10 takes the picture while the viewer is open, Esc then leaves it and lets the wrapper
    // clean up.
    input().push_keys({key::F10, key::Esc});
    EXPECT_EQ(hr::CALLPRINT(list, true, Value()), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a(NIL)", "stop"}));
    ASSERT_EQ(shots.size(), 1u) << "a positive sum is shown";
    EXPECT_NE(shots[0].find("Przeglądanie zbioru: $ps"), std::string::npos);
    EXPECT_NE(shots[0].find("Pierwsza linia"), std::string::npos);
    EXPECT_EQ(shots[0].find("nigdy"), std::string::npos);
    EXPECT_EQ(temp_files_seen[0], 1u) << "the file exists while it is shown";
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(rt::output_device().printer_file(), "STARY.PRN");
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDevice).text(), "Drukarka biurowa");
    EXPECT_FALSE(hr::printer_module().file_codes());
}

TEST_F(PrintFiles, PreviewOfNothingShowsNothingAndLeavesNothing) {
    hr::PRNCONFGET(hr::prn::kDevice, Value(""));
    // One routine returning 0 makes the sum 0, while a positive sum is what brings up the viewer.
    // The temporary file has to go on this path too, although nobody looked at it.
    EXPECT_EQ(hr::CALLPRINT(routine({}, 0), true, Value()), 0);
    EXPECT_TRUE(shots.empty());
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(rt::output_device().printer_file(), "");
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDevice).text(), "");
}

TEST_F(PrintFiles, ARunTimeErrorInARoutinePutsEverythingBack) {
    rt::output_device().set_printer_file("STARY.PRN");
    hr::PRNCONFGET(hr::prn::kDevice, Value("STARY.PRN"));
    // Chooses the file code table, the opposite of the preview test, so that together the two
    // tests tell putting the table back from setting it to a fixed value.
    hr::WINCHNG2FILE();
    Value failing(rt::make_native_block([](std::span<Value>) -> Value {
        rt::output_device().set_device(rt::DeviceKind::Printer);
        hr::WINDEVOUT(Value("zaczęty"_cp));
        // Adding 1 to a text raises a run-time error, so the return below is not reached. At that
        // point the device is still the printer and a line has been started, the least convenient
        // moment for the wrapper to put things back.
        rt::eval_block(Value(rt::compile_block("{|x| x + 1}")), {Value("a")});
        return Value::integer(1);
    }));
    EXPECT_THROW(hr::CALLPRINT(Value::array({routine({"x"}, 1), failing}), true, Value()), rt::Error);
    EXPECT_TRUE(temp_files().empty());
    EXPECT_EQ(rt::output_device().printer_file(), "STARY.PRN");
    EXPECT_EQ(rt::output_device().device(), rt::DeviceKind::Screen);
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDevice).text(), "STARY.PRN");
    EXPECT_TRUE(hr::printer_module().file_codes());
    EXPECT_FALSE(rt::memvars().exists("UCIECZKA"));
}

TEST_F(PrintFiles, NoTemporaryFileNoRoutine) {
    // The current folder is gone: nothing can be made in it.
    const auto gone = dir() / "znikniety";
    std::filesystem::create_directory(gone);
    // The process stands in a folder that is then removed, so creating a file by a relative name
    // fails there whatever rights the user has.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    std::vector<std::string> log;
    input().push_keys({key::F10, key::Enter});
    const double r = hr::CALLPRINT(routine({"x"}, 1, &log, "a"), true, Value());
    // Goes back to the existing folder before anything is checked, so that a failed assertion
    // cannot leave the process in the removed one.
    std::filesystem::current_path(dir());
    // A result of -1 tells a temporary file that could not be made from a sum of 0, where the
    // routines ran and printed nothing.
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(shots.size(), 1u);
    // The message is looked for in two parts because a picture holds one screen row per line, and
    // words on different rows do not form one string.
    EXPECT_NE(shots[0].find("Nie można utworzyć tymczasowego"), std::string::npos);
    EXPECT_NE(shots[0].find("zbioru wydrukowego"), std::string::npos);
}

TEST_F(PrintFiles, ManagerListsViewsAndDeletes) {
    input().push_keys({key::F10, key::Enter});
    // With no matching file the manager shows a message in place of the list and returns false;
    // Enter closes the message.
    EXPECT_FALSE(hr::PRNVIEWPRN());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Brak zbiorów: *.prn"), std::string::npos);
    shots.clear();

    // The lower-case name is written first and would also come last in plain byte order, so the
    // files are told apart by the listing and not by when they were made. C.TXT is there to be
    // filtered out by the *.prn mask.
    write("b.prn", "druga\r\n");
    write("A.PRN", "pierwsza\r\n");
    write("C.TXT", "nie\r\n");
    // the list; the first file; "Przeglądaj"; the viewer; back in the list, the first file; "Usuń"; the list again
    input().push_keys({key::F10, key::Enter, key::F10, key::Enter, key::F10, key::Esc});
    // Right moves from "Przeglądaj" to "Usuń" and Enter deletes at once, with no question in
    // between. An added question would take the keys meant for the list and shift the pictures.
    input().push_keys({key::Enter, key::Right, key::Enter, key::F10, key::Esc});
    EXPECT_TRUE(hr::PRNVIEWPRN());
    ASSERT_EQ(shots.size(), 4u);
    const std::string& list = shots[0];
    EXPECT_NE(list.find("Wybierz zbiór:"), std::string::npos);
    const auto a = list.find("A.PRN"), b = list.find("b.prn");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b) << "name order, any case";
    EXPECT_EQ(list.find("C.TXT"), std::string::npos);
    EXPECT_NE(shots[1].find("Wybrany zbiór: A.PRN"), std::string::npos);
    // Ten bytes: the eight letters of "pierwsza" and the line end of two.
    EXPECT_NE(shots[1].find("rozmiar: 10"), std::string::npos);
    EXPECT_NE(shots[1].find("Drukuj strony"), std::string::npos);
    EXPECT_NE(shots[2].find("Przeglądanie zbioru: A.PRN"), std::string::npos);
    EXPECT_NE(shots[2].find("pierwsza"), std::string::npos);
    EXPECT_EQ(shots[3].find("A.PRN"), std::string::npos) << "read again after deleting";
    EXPECT_FALSE(std::filesystem::exists(dir() / "A.PRN"));
    EXPECT_TRUE(std::filesystem::exists(dir() / "b.prn"));

    // Deleting the last file ends the manager.
    input().push_keys({key::Enter, key::Right, key::Enter});
    // No Esc is queued, since the emptied list closes the manager by itself. The result is true,
    // unlike the start with no files at all, which gives false.
    EXPECT_TRUE(hr::PRNVIEWPRN());
    EXPECT_FALSE(std::filesystem::exists(dir() / "b.prn"));
}

TEST_F(PrintFiles, TheDefaultServicesRunTheManager) {
    hr::PrinterServices defaults;
    EXPECT_TRUE(defaults.offers(5));
    // A later part's services derive from the defaults and keep it.
    LineServices derived(std::make_shared<LinePrinter>());
    EXPECT_TRUE(derived.offers(5));
    input().push_keys({key::F10, key::Enter});
    // The derived services do not override PRNVIEWPRN, so this call runs the manager of the base
    // class with a mask given by the caller.
    EXPECT_FALSE(derived.PRNVIEWPRN("*.prn"));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Brak zbiorów"), std::string::npos);
    EXPECT_EQ(shots[0].find("nie jest jeszcze"), std::string::npos);
}

// Installs services that hand out one recording object, and writes a file of three pages. A page
// break there is "\f\r" at the beginning of a line, so the line with the break also carries the
// next page's first text: page A has two lines, B two and C one.
class PagePrinter : public PrintFiles {
protected:
    PagePrinter() {
        hr::set_printer_services(std::make_unique<LineServices>(printer));
        hr::PRNCONFGET(hr::prn::kAutoFeed, Value(true));
        write("TRZY.PRN",
              "Strona A wiersz 1\r\nStrona A wiersz 2\r\n\f\rStrona B wiersz 1\r\nStrona B wiersz 2\r\n"
              "\f\rStrona C wiersz 1\r\n");
    }
    // Initialised together with the other members before the constructor's body runs, so it
    // already exists when the body passes it to the services.
    std::shared_ptr<LinePrinter> printer = std::make_shared<LinePrinter>();
};

TEST_F(PagePrinter, ARangeSendsOnlyItsPages) {
    // Fills in the form: "2" as the first page, Enter to the next field, "2" as the last page, and
    // PgDn to accept the whole form.
    input().push_text("2");
    input().push_key(key::Enter);
    input().push_text("2");
    input().push_key(key::PgDn);
    hr::PRNPAGES("TRZY.PRN");
    EXPECT_EQ(printer->text(), (std::vector<std::string>{"Strona B wiersz 1", "Strona B wiersz 2", ""}))
        << "page 1 only seen; the line holding the second break gives page 2 its last, empty line";
    EXPECT_EQ(printer->calls.front(), "StartDoc Plik wydrukowy");
    EXPECT_EQ(printer->calls.back(), "Close");
    EXPECT_EQ(rt::output_device().device(), rt::DeviceKind::Screen);
}

TEST_F(PagePrinter, WithoutTheQuestionEveryPage) {
    // The second argument set to true skips the range form, so no keys are needed and printing
    // covers the first page through the last.
    hr::PRNPAGES("TRZY.PRN", Value(true));
    const std::vector<std::string> t = printer->text();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "Strona A wiersz 1");
    EXPECT_EQ(t.back(), "Strona C wiersz 1");
}

TEST_F(PagePrinter, FormAsksTheRange) {
    input().push_keys({key::F10, key::Esc});
    hr::PRNPAGES("TRZY.PRN");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Wydruk stron zbioru: TRZY.PRN"), std::string::npos);
    EXPECT_NE(shots[0].find("od strony    1"), std::string::npos);
    EXPECT_NE(shots[0].find("do strony 9999"), std::string::npos);
    // Leaving the form has to come before the document is begun: not even StartDoc or Close is
    // recorded.
    EXPECT_TRUE(printer->calls.empty()) << "Esc prints nothing";
}

TEST_F(PagePrinter, EscStopsAfterTheLineAndEndsTheDocument) {
    // The key waits in the queue before printing begins. The printing looks for it after a line
    // has gone out, which is why exactly one line is printed and not none.
    input().push_key(key::Esc);
    // PRNPAGESP is called directly, below the level of PRNPAGES, so the test itself opens the
    // file, routes the output to the printer and closes the descriptor afterwards.
    rt::output_device().set_device(rt::DeviceKind::Printer);
    const int fd = ::open((dir() / "TRZY.PRN").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A stopped printout still returns true. The document is then ended and the printer closed in
    // that order, as after a complete one.
    EXPECT_TRUE(hr::PRNPAGESP(fd, 1, 3, "Dokument"));
    ::close(fd);
    EXPECT_EQ(printer->text(), (std::vector<std::string>{"Strona A wiersz 1"}));
    EXPECT_EQ(printer->calls, (std::vector<std::string>{"StartDoc Dokument", "EndDoc", "Close"}));
}

TEST_F(PagePrinter, FileTextBreaksWhereThePageIsFull) {
    hr::printer_services().WININITPRN("");
    rt::output_device().set_device(rt::DeviceKind::Printer);
    // Row 60 is one past the object's last row, 59, so the page counts as full before the first
    // character is sent.
    printer->set_prc(60, 0);
    hr::FILEDEVOUT("dalej\r\n\f\rnowa\r\n");
    EXPECT_EQ(printer->calls, (std::vector<std::string>{"NewPage", "NewPage"}))
        << "a full page breaks before the text; the page break itself breaks once more";
    // Comes after the comparison because it adds "Close" to the calls.
    hr::printer_services().WINENDPRN();
}

TEST_F(PagePrinter, AFileThatCannotBeReadIsSaid) {
    input().push_keys({key::F10, key::Enter});
    hr::PRNPAGES("BRAK.PRN", Value(true));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Brak dostępu do zbioru: BRAK.PRN"), std::string::npos);
    EXPECT_TRUE(printer->calls.empty());
}

TEST_F(PagePrinter, OlderPagePrinterConvertsAndLeavesOutEmptyLines) {
    // The literal is split after \xf3 because the letter d is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    write("WIN.PRN",
          "\xb3\xf3"
          "d\x9f\r\n\r\nszeroki wiersz\r\n");  // "łódź" in Windows-1250, an empty line
    rt::output_device().set_device(rt::DeviceKind::Printer);
    const int fd = ::open((dir() / "WIN.PRN").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The width of the longest line without its line end: "szeroki wiersz" has 7 + 1 + 6 = 14
    // characters. The same descriptor is printed next from the first line on, so measuring must
    // not cost the printing any text.
    EXPECT_EQ(hr::SZERWIER(fd), 14);
    // No range means the whole file. "1250" names the character set the file is in, and the text
    // reaches the printer in the program's own code page.
    EXPECT_TRUE(hr::PRNPAGESP1(fd, std::nullopt, std::nullopt, "1250", false));
    EXPECT_EQ(printer->text(), (std::vector<std::string>{"łódź"_cp, "szeroki wiersz"}));
    ::close(fd);
}

// The older routine that appends to the print file: what the user answers about an existing file decides whether
// it is emptied, appended to or left alone.
TEST_F(PrintFiles, OlderPrintFileOpenAsksAboutAnExistingFile) {
    struct Case {
        std::vector<int> keys;
        bool opened;
        std::string after;
    };
    // Enter alone takes the first answer, and Right moves on by one: one step reaches "Dopisać",
    // three reach "Zaniechać". Esc counts as leaving the file alone.
    const std::vector<Case> cases = {
        {{key::F10, key::Enter}, true, "nowe"},                                  // "Skasować"
        {{key::Right, key::Enter}, true, "stare\r\nnowe"},                       // "Dopisać"
        {{key::Right, key::Right, key::Right, key::Enter}, false, "stare\r\n"},  // "Zaniechać"
        {{key::Esc}, false, "stare\r\n"},
    };
    for (const Case& t : cases) {
        // Written anew for each case, since the case before may have emptied or extended it.
        write("OUT.PRN", "stare\r\n");
        hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
        for (int k : t.keys) input().push_key(k);
        int fd = hr::OPENPRNFILE("");
        EXPECT_EQ(fd >= 0, t.opened);
        if (fd >= 0) {
            EXPECT_TRUE(hr::write_print_file(fd, "nowe", ""));
            ::close(fd);
        }
        EXPECT_EQ(testsupport::read_bytes(dir() / "OUT.PRN"), t.after);
    }
    // F10 is queued in the first case alone, so the first picture shows the question about the
    // existing file.
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots[0].find("Zbiór OUT.PRN istnieje."), std::string::npos);

    // A file that is not there yet is created without a question.
    hr::PRNCONFGET(hr::prn::kDevice, Value("NOWY.PRN"));
    int fd = hr::OPENPRNFILE("");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(hr::write_print_file(fd, "a", ""));
    ::close(fd);
    EXPECT_EQ(testsupport::read_bytes(dir() / "NOWY.PRN"), "a");
}

}  // namespace
