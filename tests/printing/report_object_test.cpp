// The report object into a print file and on a recording routing: pages of exactly the page length, the body lines
// each page holds, whole blocks moved, the end line, empty reports, reserve, stay-on, strips, spreadsheet rows and
// the mended cases (no file named after a printer, over-long pages kept whole, "Do zbioru" keeping an appended
// file's earlier content).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "list_output.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/printer_module.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "support/small_disk.hpp"

namespace {

using printtest::PrintingTest;
using printtest::RecordingPrinter;
using printtest::RecordingSheet;
using printtest::split_lines;
using rt::operator""_cp;
using rt::Value;

class ReportObject : public PrintingTest {
protected:
    ReportObject() {
        hr::WINCHNG2FILE();
        hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    }

    static Value items(int n) {
        Value a = Value::array(0);
        for (int i = 1; i <= n; ++i) a.array_items().push_back(Value::integer(i));
        return a;
    }
    // Item i gives the line "L<i>" (lines per item from `per_item`, 1 by default); the closing call none.
    static std::shared_ptr<hr::NPrint> report(std::function<int(int)> per_item = {}) {
        return hr::NPRINTNEW([per_item](hr::NPrint& o, const Value& item) {
            if (!item.is_number()) return;
            const int i = static_cast<int>(item.number());
            const int n = per_item ? per_item(i) : 1;
            for (int k = 1; k <= n; ++k)
                o.ADDLINE(Value("L" + std::to_string(i) + (n > 1 ? "." + std::to_string(k) : "")));
        });
    }
    std::string file() const { return testsupport::read_bytes(dir() / "OUT.PRN"); }
    // The pages of the print file (split at the new-page code), each as its lines.
    std::vector<std::vector<std::string>> pages() const {
        std::vector<std::vector<std::string>> out;
        const std::string t = file();
        std::size_t at = 0;
        for (;;) {
            const std::size_t ff = t.find("\f\r", at);
            out.push_back(split_lines(t.substr(at, ff == std::string::npos ? std::string::npos : ff - at)));
            if (ff == std::string::npos) break;
            at = ff + 2;
        }
        return out;
    }
    static int items_on(const std::vector<std::string>& page) {
        int n = 0;
        for (const std::string& l : page) n += !l.empty() && l[0] == 'L';
        return n;
    }
};

TEST_F(ReportObject, PagesHaveThePageLengthAndTheBodyTheHeadingLeaves) {
    struct Case {
        int ishead, records;
        std::vector<int> per_page;
    } cases[] = {
        {1, 130, {60, 64, 6}},
        {2, 130, {60, 60, 10}},
        {0, 70, {66, 4}},
    };
    for (const Case& cs : cases) {
        std::filesystem::remove(dir() / "OUT.PRN");
        auto r = report();
        r->ISHEAD(cs.ishead);
        r->AREXECUTE(items(cs.records));
        EXPECT_EQ(r->RECCOUNT(), cs.records);
        const auto p = pages();
        ASSERT_EQ(p.size(), cs.per_page.size()) << cs.ishead;
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].size(), 66u) << cs.ishead << " page " << i + 1;
            EXPECT_EQ(items_on(p[i]), cs.per_page[i]) << cs.ishead << " page " << i + 1;
        }
        const auto& last = p.back();
        if (cs.ishead > 0) {
            EXPECT_EQ(last[64], "");
            EXPECT_EQ(last[65].substr(0, 21), "KONIEC WYDRUKU, DATA ");
            EXPECT_NE(last[65].find(" GODZ:"), std::string::npos);
            EXPECT_NE(last[65].find("  WYKONAŁ: "_cp), std::string::npos);
            EXPECT_EQ(p[0][0].substr(0, 5), "DATA ");
            EXPECT_EQ(p[0][0].substr(p[0][0].size() - 7), " Str. 1");
        } else {
            EXPECT_EQ(file().find("KONIEC WYDRUKU"), std::string::npos);
        }
    }
}

TEST_F(ReportObject, ABlockThatDoesNotFitMovesWhole) {
    // 55 single lines leave 5 free on page 1 of 60; a 10-line block moves to page 2.
    auto r = report([](int i) { return i == 56 ? 10 : 1; });
    r->ISHEAD(1);
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(66));
    r->AREXECUTE(items(56));
    (void)r;
    auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(items_on(p[0]), 55);
    EXPECT_EQ(items_on(p[1]), 10);
    EXPECT_EQ(p[1][2], "L56.1");
}

TEST_F(ReportObject, EmptyReportsByIsEmpty) {
    make_table(0);
    struct Case {
        int isempty;
        bool printed, said;
    } cases[] = {{0, false, false}, {1, true, false}, {128, true, true}};
    std::string screen;
    c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
        for (int row = 0; row < 25; ++row) screen += rt::utf8_to_cp852(c().screen_text(row)) + "\n";
    });
    for (const Case& cs : cases) {
        std::filesystem::remove(dir() / "OUT.PRN");
        screen.clear();
        if (cs.said) {
            input().push_pause(1);  // the run's Esc test takes only what waits before it
            input().push_keys({rt::key::F10, rt::key::Enter});
        }
        auto r = report();
        r->ISEMPTY(cs.isempty);
        r->DBEXECUTE();
        EXPECT_EQ(screen.find("Brak danych do wydruku.") != std::string::npos, cs.said) << cs.isempty;
        const std::string t = file();
        if (cs.printed) {
            EXPECT_EQ(split_lines(t).size(), 66u);
            EXPECT_NE(t.find("KONIEC WYDRUKU, DATA "), std::string::npos);
        } else {
            EXPECT_EQ(t, "");
        }
    }
    c().set_key(rt::key::F10, {});
}

TEST_F(ReportObject, AThousandRowsShowTheirStatusAFewTimesASecondAndEscStillStopsAtOnce) {
    // Each row takes a millisecond of the console's clock; at item `esc_at` the user presses Esc and answers "Tak".
    // What a run gives: the terminal's presents, the lines printed and the last item the report reached.
    struct Run {
        int presents, printed, last;
    };
    const auto run = [this](int esc_at) {
        std::filesystem::remove(dir() / "OUT.PRN");
        const int presents_before = input().presents();
        int last = 0;
        auto r = hr::NPRINTNEW([this, esc_at, &last](hr::NPrint& o, const Value& item) {
            if (!item.is_number()) return;
            const int i = static_cast<int>(item.number());
            last = i;
            clock().advance(1);
            if (i == esc_at) input().push_keys({rt::key::Esc, rt::key::Right, rt::key::Enter});
            o.ADDLINE(Value("L" + std::to_string(i)));
        });
        r->ISHEAD(1);
        r->AREXECUTE(items(999));
        int printed = 0;
        for (const auto& page : pages()) printed += items_on(page);
        return Run{input().presents() - presents_before, printed, last};
    };
    const Run whole = run(0);
    EXPECT_EQ(whole.printed, 999);
    EXPECT_LE(whole.presents, 100);
    // Esc at row 500 is seen within a tenth of a second of the run: at most a hundred rows later.
    const Run stopped = run(500);
    EXPECT_GE(stopped.last, 500);
    EXPECT_LE(stopped.last, 600);
    EXPECT_LT(stopped.printed, 999);
    EXPECT_EQ(input().pending(), 0u);
}

TEST_F(ReportObject, ReserveBeyondThePageIsIgnoredStayOnRepeatsAnItem) {
    bool repeated = false;
    auto r = hr::NPRINTNEW([&](hr::NPrint& o, const Value& item) {
        if (!item.is_number()) return;
        o.RESERVE(66);  // ignored: as long as the page
        o.ADDLINE(Value("L" + std::to_string(static_cast<int>(item.number()))));
        if (item.number() == 2 && !repeated) {
            repeated = true;
            o.STAYON();
        }
    });
    r->AREXECUTE(items(3));
    EXPECT_EQ(r->RECCOUNT(), 3);
    auto p = pages();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0][6], "L1");
    EXPECT_EQ(p[0][7], "L2");
    EXPECT_EQ(p[0][8], "L2");
    EXPECT_EQ(p[0][9], "L3");
    r->RESERVE(65);
    r->RESERVE(-1);
}

TEST_F(ReportObject, AWideReportIsCutIntoStripsAfterTak) {
    // A dot-matrix printer 136 columns wide; the report is 200.
    hr::PRNCONFGET(hr::prn::kKind, Value::integer(hr::prn::kKindRaw));
    hr::PRNCONFGET(hr::prn::kWidth, Value::integer(136));
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(20));
    input().push_pause(1);
    input().push_text("T");
    auto r = hr::NPRINTNEW([](hr::NPrint& o, const Value& item) {
        if (!item.is_number()) return;
        const int i = static_cast<int>(item.number());
        o.ADDLINE(Value(std::string(136, 'a' + static_cast<char>(i % 26)) +
                        std::string(64, 'A' + static_cast<char>(i % 26))));
    });
    r->AREXECUTE(items(20));
    EXPECT_EQ(r->strip_starts(), std::vector<int>{137});
    EXPECT_EQ(r->PGWIDTH(), 200);
    const auto p = pages();
    // the main part: pages 1 and 2 (14 and 6 items on 20-line pages), then the strip's two pages
    ASSERT_EQ(p.size(), 4u);
    for (std::size_t i = 0; i < 2; ++i)
        for (const std::string& l : p[i]) EXPECT_LE(l.size(), 136u);
    EXPECT_EQ(p[0][1].size(), 136u);
    const std::string mark = "<1><1>";
    EXPECT_EQ(p[0][1].substr(136 - 3, 3), mark.substr(0, 3));  // centred on column 137: its left half ends at 136
    EXPECT_EQ(p[2][1].substr(0, 3), mark.substr(3));           // and the right half starts the strip
    EXPECT_EQ(p[2][6], std::string(64, 'B'));                  // item 1's columns 137-200
    EXPECT_EQ(p[2].size(), 20u);
    for (const auto& e : std::filesystem::directory_iterator(dir()))
        EXPECT_NE(e.path().filename().string()[0], '$') << e.path();
}

TEST_F(ReportObject, ASpreadsheetGetsTheRowsAndTheTableLinesCutAtTheirBarsNotTheTitlesOrFooters) {
    hr::PRNCONFGET(hr::prn::kPrinting, Value(true));
    hr::PRNCONFGET(hr::prn::kAutoFeed, Value(false));  // a file gets no paper question
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(8));
    auto sheet = std::make_shared<RecordingSheet>();
    hr::output_routing().set_spreadsheet(sheet);
    const std::string wide(150, 'W');  // on paper: wider than the printer, "Podzielić wydruk?"
    auto r = hr::NPRINTNEW([&wide](hr::NPrint& o, const Value& item) {
        o.ADDPHEADER(Value("naglowek"));
        if (!item.is_number()) {
            o.ADDLINE(Value("|----------+--------|"));
            o.ADDLINE(Value("Razem: 2"));
            return;
        }
        const int i = static_cast<int>(item.number());
        o.ADDLINE(Value::array({Value("a"), Value(std::to_string(i))}));
        if (i == 1) o.ADDLINE(Value("|" + rt::fmt::padc("Nagłówek"_cp, 19) + "|"));  // spans both columns
        o.ADDLINE(Value("|" + rt::fmt::padr(" poz " + std::to_string(i), 10) + "|" +
                        rt::fmt::padl(i == 1 ? "1,5" : "3,0", 8) + "|"));
        if (i == 2) o.ADDLINE(Value(wide));
    });
    r->RHEADER("Tytul", 1);
    r->RHEADER("Podtytul", 3);
    r->ADDRFOOTER(Value("stopka"));
    r->AREXECUTE(items(2));
    // No titles; the text lines of the table cut at their bars; the lines of text beside it (a line wider than the
    // paper, the sum, the footer) left out.
    EXPECT_EQ(sheet->rows, (std::vector<std::vector<std::string>>{
                               {"a", "1"}, {"Nagłówek"_cp, ""}, {"poz 1", "1,5"}, {"a", "2"}, {"poz 2", "3,0"}}));
    hr::output_routing().set_spreadsheet(nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir() / "OUT.PRN"));
}

TEST_F(ReportObject, APrinterRunMakesNoFileNamedAfterThePrinter) {
    hr::PRNCONFGET(hr::prn::kDevice, Value("Emulator drukarki PDF"));
    hr::PRNCONFGET(hr::prn::kPrinting, Value(true));
    auto printer = std::make_shared<RecordingPrinter>();
    hr::output_routing().set_local_printer(printer);
    auto r = report();
    r->AREXECUTE(items(3));
    hr::output_routing().set_local_printer(nullptr);
    EXPECT_NE(printer->text.find("L3\r\n"), std::string::npos);
    EXPECT_EQ(split_lines(printer->text).size(), 66u);
    for (const auto& e : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(e.path().filename().string().find("Emulator"), std::string::npos) << e.path();
}

TEST_F(ReportObject, AnItemLongerThanAPageGoesOnOverTheNextPages) {
    for (bool divide : {false, true}) {
        std::filesystem::remove(dir() / "OUT.PRN");
        auto r = report([](int i) { return i == 2 ? 70 : 1; });
        r->DIVIDEBLOCK(divide);
        r->AREXECUTE(items(3));
        const auto p = pages();
        std::vector<std::string> got;
        for (const auto& page : p) {
            EXPECT_EQ(page.size(), 66u) << divide;
            for (const std::string& l : page)
                if (!l.empty() && l[0] == 'L') got.push_back(l);
        }
        ASSERT_EQ(got.size(), 72u) << divide;
        EXPECT_EQ(got[1], "L2.1");
        EXPECT_EQ(got[70], "L2.70");
        EXPECT_EQ(got[71], "L3");
    }
}

TEST_F(ReportObject, DivideBlockEndsWhenHeadersLeaveNoFreeLine) {
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(10));
    auto r = hr::NPRINTNEW([](hr::NPrint& o, const Value& item) {
        if (!item.is_number()) return;
        for (int k = 0; k < 4; ++k) o.ADDPHEADER(Value("H"));  // 2 + 4 + 4 fill the page
        o.ADDLINE(Value("L1"));
        o.ADDLINE(Value("L2"));
    });
    r->ISHEAD(2);
    r->DIVIDEBLOCK(true);
    r->AREXECUTE(items(1));
    const std::string t = file();
    EXPECT_NE(t.find("L1"), std::string::npos);
    EXPECT_NE(t.find("L2"), std::string::npos);
}

TEST_F(ReportObject, DoZbioruKeepsWhatAnAppendedFileHeldBefore) {
    // The run appends to OUT.PRN holding an earlier report; a write limit makes its writes fail.
    testsupport::write_bytes(dir() / "OUT.PRN", std::string(100, 'e'));
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 150;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // "Do zbioru"; at the name the limit is lifted, then the new print file's name
    bool asked = false;
    c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
        asked = true;
        setrlimit(RLIMIT_FSIZE, &old);
    });
    input().push_pause(1);
    input().push_text("D");
    input().push_key(rt::key::F10);
    input().push_text("NOWY");
    input().push_key(rt::key::CtrlY);  // the rest of the offered "WYDRUK" goes
    input().push_key(rt::key::Enter);
    auto r = report();
    r->AREXECUTE(items(2));
    c().set_key(rt::key::F10, {});
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(asked);

    EXPECT_EQ(testsupport::read_bytes(dir() / "OUT.PRN"), std::string(100, 'e'));
    const std::string moved = testsupport::read_bytes(dir() / "NOWY.PRN");
    EXPECT_NE(moved.find("L2"), std::string::npos);
    EXPECT_NE(moved.find("KONIEC WYDRUKU"), std::string::npos);
}

// A print file on a disk that fills up: the box names the full disk; "Do zbioru" (once room is made) moves what the
// run wrote so far, with nothing of the failed write twice, into the file named, and the failed file goes; leaving
// the module takes the run's part out of the print file.
TEST_F(ReportObject, APrintFileOnAFullDiskIsNamedAndNotLeftHalfWritten) {
    testsupport::SmallDisk disk(128 * 1024);
    if (!disk.ready()) GTEST_SKIP() << "mounting a small disk needs the right to mount";
    auto r = report();
    r->AREXECUTE(items(12000));
    const std::string whole = file();
    ASSERT_GT(whole.size(), 64u * 1024);
    struct Back {
        std::filesystem::path cwd = std::filesystem::current_path();
        ~Back() { std::filesystem::current_path(cwd); }
    } back;
    std::filesystem::current_path(disk.path());
    auto room_for = [&](std::uintmax_t bytes) {
        disk.empty();
        disk.fill();
        const auto filler = disk.path() / "FILLER";
        std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - bytes);
    };

    room_for(16 * 1024);
    std::string box;
    int called = 0;
    c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
        if (++called == 1) {
            for (int row = 0; row < c().screen_rows(); ++row) box += c().screen_text(row) + "\n";
        } else {
            disk.empty();  // room made before the new file is named
        }
    });
    input().push_pause(1);
    input().push_key(rt::key::F10);
    input().push_text("D");
    input().push_key(rt::key::F10);
    input().push_text("NOWY");
    input().push_key(rt::key::CtrlY);
    input().push_key(rt::key::Enter);
    report()->AREXECUTE(items(12000));
    EXPECT_EQ(called, 2);
    EXPECT_NE(box.find("Brak miejsca na dysku dla zbioru: OUT.PRN"), std::string::npos) << box;
    EXPECT_FALSE(std::filesystem::exists(disk.path() / "OUT.PRN"));
    // the same print but for the time in its end line
    const std::string moved = testsupport::read_bytes(disk.path() / "NOWY.PRN");
    const std::size_t end = whole.rfind("GODZ:");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(moved.size(), whole.size());
    EXPECT_TRUE(moved.compare(0, end, whole, 0, end) == 0);

    std::filesystem::remove(disk.path() / "NOWY.PRN");
    hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
    room_for(16 * 1024);
    rt::set_program_end([](int status) { throw rt::ProgramEnd{status}; });
    input().push_pause(1);
    input().push_keys({rt::key::End, rt::key::Enter});  // "Wyjście z modułu"
    try {
        report()->AREXECUTE(items(12000));
        ADD_FAILURE() << "the module did not end";
    } catch (const rt::ProgramEnd& e) {
        EXPECT_EQ(e.status, 1);
    }
    c().set_key(rt::key::F10, {});
    EXPECT_FALSE(std::filesystem::exists(disk.path() / "OUT.PRN"));
}

TEST_F(ReportObject, TheVariantWithSumsCarriesPageSumsFromPageToPage) {
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(20));
    auto r = hr::SPRINTSUM(Value(rt::make_native_block([](std::span<Value> a) {
        auto* o = dynamic_cast<hr::NPrint*>(a[0].object().get());
        if (a[1].is_number())
            o->ADDLINE(
                Value::array({Value::array({Value("Poz"), Value::array({a[1], Value("9999"), Value::integer(1)})}),
                              Value::array({Value::integer(22), Value::integer(-5)})}));
        return Value();
    })));
    r->ISHEAD(0);
    r->ISPAGESUM(true);
    r->AREXECUTE(items(20));
    const auto p = pages();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0][0], rt::fmt::padr("Poz", 23) + "    1");
    // 17 lines of body, then the page's sum, the sum brought forward and the running total
    EXPECT_EQ(p[0][17], rt::fmt::padr("Obroty strony", 23) + "  153");
    EXPECT_EQ(p[0][18], rt::fmt::padr("Obroty z przeniesienia", 23) + "    0");
    EXPECT_EQ(p[0][19], rt::fmt::padr("Obroty do przeniesienia", 23) + "  153");
    EXPECT_EQ(p[1][17], rt::fmt::padr("Obroty strony", 23) + "   57");
    EXPECT_EQ(p[1][18], rt::fmt::padr("Obroty z przeniesienia", 23) + "  153");
    EXPECT_EQ(p[1][19], rt::fmt::padr("Obroty do przeniesienia", 23) + "  210");
}

}  // namespace
