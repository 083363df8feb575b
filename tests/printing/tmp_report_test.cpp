// Temporary reports: the lines collected by the fill block printed at once on the current destination, the line
// that must keep lines free below it, the page head, and the table gone afterwards.
#include <gtest/gtest.h>

#include "list_output.hpp"
#include "printing/lists/tmp_report.hpp"
#include "printing/printer_module.hpp"
#include "printing/report_run.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using printtest::PrintingTest;
using printtest::split_lines;
using rt::Value;

class TmpReport : public PrintingTest {
protected:
    // Twelve names and, after the eighth, a blank, CHR(5) and "Suma"; printed at once into OUT.PRN, then the
    // destination menu is left with Esc. The lines of the file.
    std::vector<std::string> run(int page_length) {
        hr::PRNCONFGET(hr::prn::kLines, Value::integer(page_length));
        hr::WINCHNG2FILE();
        rt::output_device().set_printer_file("OUT.PRN");
        input().push_pause(1);
        input().push_key(rt::key::Esc);
        Value fill(rt::make_native_block([this](std::span<Value>) {
            areas_seen = rt::dbf::Workspace::instance().current_number();
            for (int i = 1; i <= 12; ++i) {
                hr::TMPADDLINE("Nazwa " + std::to_string(i) + "   ");
                if (i == 8) hr::TMPADDLINE(std::string(" ") + char(5) + "Suma");
            }
            rt::memvars().assign("TMPHEAD", Value::array({Value("Raport tymczasowy"), Value(""), Value("Nr  Nazwa")}));
            return Value(true);
        }));
        result = hr::TMPREPORT(fill, Value(), Value("T"));
        rt::output_device().close_printer_file();
        return split_lines(testsupport::read_bytes(dir() / "OUT.PRN"));
    }
    int areas_seen = 0;
    bool result = true;
};

TEST_F(TmpReport, SumaKeepsFiveLinesFreeOrGoesToTheNextPage) {
    struct Case {
        int page_length;
        bool next_page;
    } cases[] = {{66, false}, {20, false}, {19, true}};  // printed at once the lines count from 0: "Suma" at 15
    for (const Case& cs : cases) {
        std::filesystem::remove(dir() / "OUT.PRN");
        const auto lines = run(cs.page_length);
        EXPECT_EQ(areas_seen, hr::kTmpArea);
        EXPECT_FALSE(result);  // the menu was left without a destination
        std::size_t suma = 0, eighth = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("Suma") != std::string::npos) suma = i;
            if (lines[i].find("Nazwa 8") != std::string::npos) eighth = i;
        }
        ASSERT_GT(suma, 0u);
        EXPECT_EQ(lines[suma], "Suma");
        const bool broke = [&] {
            for (std::size_t i = eighth; i < suma; ++i)
                if (lines[i].find('\f') != std::string::npos) return true;
            return false;
        }();
        EXPECT_EQ(broke, cs.next_page) << cs.page_length;
        EXPECT_EQ(suma == eighth + 1, !cs.next_page);
        EXPECT_EQ(lines[eighth].rfind("Nazwa 8", 0), 0u);
        EXPECT_EQ(lines[eighth].find("Nazwa 8 "), std::string::npos);  // trimmed at the right
        // the page head: the standard head and the column header line under it
        std::size_t header = 0;
        for (std::size_t i = 0; i < lines.size() && !header; ++i)
            if (lines[i] == "Nr  Nazwa") header = i;
        EXPECT_GT(header, 0u);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir()))
        EXPECT_NE(e.path().extension().string(), ".DBF") << e.path();  // no temporary table remains
    EXPECT_FALSE(rt::dbf::Workspace::instance().area(hr::kTmpArea).used());
}

TEST_F(TmpReport, TheRoutinesAreFoundByTheReportCode) {
    for (const char* name : {"TMPREPORT", "TMPADDLINE", "TMPOPEN", "WGLOTMP", "WNAGTMP", "WLINTMP", "ENAGTMP",
                             "ELINTMP", "OUTLINE", "YOUTLINE", "XOUTLINE", "MYPRINT", "NPRINTNEW"})
        EXPECT_TRUE(rt::functions().contains(name)) << name;
    const Value name = rt::eval_text("TMPOPEN()");
    ASSERT_TRUE(name.is_text());
    EXPECT_EQ(name.text()[0], '$');
    EXPECT_TRUE(rt::dbf::Workspace::instance().area(hr::kTmpArea).used());
    rt::eval_text("TMPADDLINE('abc')");
    EXPECT_EQ(rt::dbf::Workspace::instance().area(hr::kTmpArea).reccount(), 1u);
    rt::dbf::Workspace::instance().area(hr::kTmpArea).close();
}

}  // namespace
