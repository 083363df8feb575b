// The page printer: its pixel arithmetic at 300 dots per inch on A4, opening and closing it from the configuration,
// and the PDF pages it composes and hands to the print system (a recording one here; cups_printing_test.cpp runs a
// real scheduler).
#include <gtest/gtest.h>

#include <regex>

#include "print_system_fake.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/std_printer.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;

// 5 mm left and right, 4 mm top and 6 mm bottom the device cannot print on.
const rt::platform::PrintMedia kA4WithMargins{.name = "iso_a4_210x297mm",
                                              .width_mm = 210,
                                              .length_mm = 297,
                                              .left_mm = 5,
                                              .right_mm = 5,
                                              .top_mm = 4,
                                              .bottom_mm = 6};

// A bitmap of 2 x 2 pixels, 24 bits a pixel.
std::string tiny_bmp() {
    std::string b = "BM";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    auto u16 = [&](std::uint16_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    };
    u32(54 + 16);
    u32(0);
    u32(54);
    u32(40);
    u32(2);
    u32(2);
    u16(1);
    u16(24);
    u32(0);
    u32(16);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);  // red, green, padding
    b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);  // blue, white, padding
    return b;
}

class StdPrinterTest : public PrintingTest {
protected:
    template <class F>
    std::string with_alert(F f) {
        std::string shot;
        c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
        });
        input().push_keys({rt::key::F10, rt::key::Enter});
        f();
        return shot;
    }
    // A configuration of kind 0 for the queue, as the printer list makes one.
    static void use_queue(const std::string& name) {
        hr::PrinterModule& m = hr::printer_module();
        m.set_item(hr::prn::kDevice, Value(name));
        m.set_item(hr::prn::kName, Value(name));
        m.set_item(hr::prn::kEject, Value(false));
        m.set_printer_name(name);
    }
    // Prints the lines as one document through the module's functions; the job's PDF.
    std::string print_lines(const std::vector<std::string>& lines, std::string_view doc = "Dokument") {
        EXPECT_TRUE(hr::printer_services().WININITPRN("R"));
        hr::STARTPRINTDOC(doc);
        int row = 0;
        for (const std::string& l : lines) {
            hr::printer_module().printer()->set_prc(row++, 0);
            hr::PRNDEVOUT(Value(l));
        }
        hr::ENDPRINTDOC();
        hr::printer_services().WINENDPRN();
        EXPECT_EQ(queues->jobs.size(), 1u);
        return queues->jobs.empty() ? std::string() : queues->jobs.back().document;
    }
    std::shared_ptr<printtest::FakeQueues> queues = printtest::install_fake_queue("Q", kA4WithMargins);
};

TEST_F(StdPrinterTest, MarginsInMillimetresAndPixels) {
    hr::Win_StdPrn p("Q");
    ASSERT_TRUE(p.create());
    EXPECT_EQ(p.page_width(), 2480);
    EXPECT_EQ(p.page_height(), 3508);
    // What the device starts with: its own margins, rounded outwards to whole pixels.
    EXPECT_EQ(p.min_left_margin(), 60);
    EXPECT_EQ(p.min_top_margin(), 48);
    EXPECT_EQ(p.print_width(), 2360);
    EXPECT_EQ(p.print_height(), 3389);
    EXPECT_EQ(p.max_right_margin(), 2420);
    EXPECT_EQ(p.max_bottom_margin(), 3437);

    // With millimetres: the pixel position; without: the margin in millimetres.
    struct Case {
        int side;
        double mm, px;
    } positions[] = {{1, 10, 118}, {2, 10, 2362}, {3, 10, 118}, {4, 10, 3390}, {1, 0, 0}, {2, 0, 2480}};
    for (const Case& c : positions) EXPECT_EQ(p.set_margin_mm(c.side, c.mm), c.px) << c.side << " " << c.mm;
    EXPECT_EQ(p.set_left_margin_mm(10), 10);
    EXPECT_EQ(p.left_margin(), 118);
    EXPECT_EQ(p.set_top_margin_mm(12), 12);
    EXPECT_EQ(p.set_right_margin_mm(15), 15);
    EXPECT_EQ(p.right_margin(), 2480 - 177);
    EXPECT_EQ(p.set_bottom_margin_mm(20), 20);
    EXPECT_EQ(p.bottom_margin(), 3508 - 236);

    // Margins inside what the device cannot print are pulled back to its edge.
    EXPECT_EQ(p.set_right_margin_mm(0), 6);
    EXPECT_EQ(p.right_margin(), 2420);
    EXPECT_EQ(p.set_bottom_margin_mm(0), 7);
    EXPECT_EQ(p.bottom_margin(), 3437);
    EXPECT_EQ(p.set_left_margin_mm(0), 6);
    EXPECT_EQ(p.left_margin(), 60);
    // A right margin left of the left one is refused.
    p.set_left_margin_mm(100);
    EXPECT_EQ(p.set_right_margin_mm(150), 6);
    // Reading changes nothing.
    EXPECT_EQ(p.set_left_margin_mm(), 100);
}

TEST_F(StdPrinterTest, PicturesStylesAndDensity) {
    hr::Win_StdPrn p("Q");
    ASSERT_TRUE(p.create());
    p.set_font(hr::FontRequest{"Courier New CE", 12, 10, 238});
    p.set_line_height(50);
    EXPECT_EQ(p.char_width(), 30);

    p.set_image("logo.bmp", 3, 5, 10, 2.5, false);
    ASSERT_EQ(p.pictures().size(), 1u);
    const hr::Win_StdPrn::Picture& pic = p.pictures()[0];
    EXPECT_EQ(std::vector<double>({pic.x, pic.y, pic.width, pic.height}), std::vector<double>({60, 200, 300, 125}));

    // Superscript: half the size, the base line half a line up; both back afterwards.
    EXPECT_FALSE(p.super_script(true));
    EXPECT_EQ(p.point_size(), 6);
    EXPECT_EQ(p.rise(), 25);
    EXPECT_TRUE(p.super_script(true));
    EXPECT_EQ(p.point_size(), 6);
    // A subscript ends the superscript first.
    EXPECT_FALSE(p.sub_script(true));
    EXPECT_EQ(p.rise(), 0);
    EXPECT_EQ(p.point_size(), 6);
    EXPECT_TRUE(p.sub_script(false));
    EXPECT_EQ(p.point_size(), 12);
    EXPECT_FALSE(p.super_script(false));
    EXPECT_EQ(p.point_size(), 12);

    // Double width halves the density and gives the one before.
    EXPECT_EQ(p.dbl_width(true), 10);
    EXPECT_EQ(p.recalc_width(), 5);
    EXPECT_EQ(p.dbl_width(true), 5);
    // A font change keeps double width on the new density.
    p.set_font(hr::font_density(12));
    EXPECT_EQ(p.recalc_width(), 6);
    EXPECT_EQ(p.dbl_width(false), 6);
    EXPECT_EQ(p.recalc_width(), 12);
    // A superscript survives a density change.
    p.super_script(true);
    p.set_font(hr::font_density(17));
    EXPECT_EQ(p.point_size(), 6);
    EXPECT_EQ(p.rise(), 25);

    // Draft quality: the page stays, the pixels follow the resolution.
    hr::Win_StdPrn q("Q");
    q.print_quality(600);
    ASSERT_TRUE(q.create());
    q.set_font(hr::font_density(10));
    EXPECT_EQ(q.char_width(), 60);
    EXPECT_EQ(q.page_width(), 4961);
    q.print_quality(300);
    EXPECT_EQ(q.char_width(), 30);
    EXPECT_EQ(q.page_width(), 2480);
    EXPECT_NEAR(q.min_left_margin(), 60, 1);
}

TEST_F(StdPrinterTest, OpeningCopiesWhatTheDeviceGaveIntoTheConfiguration) {
    use_queue("Q");
    hr::PRNCONFGET(hr::prn::kLeftMargin, Value::integer(10));
    hr::PRNCONFGET(hr::prn::kTopMargin, Value::integer(10));
    ASSERT_TRUE(rt::eval_text("WININITPRN('R')").logical());
    auto* p = dynamic_cast<hr::Win_StdPrn*>(hr::GETDEFPRINTER().get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hr::output_routing().local_printer(), hr::GETDEFPRINTER());
    EXPECT_EQ(hr::PRNCONFGET(11).text(), "Q");
    EXPECT_EQ(hr::PRNCONFGET(13).text(), "Courier New CE");
    EXPECT_EQ(hr::PRNCONFGET(15).number(), 14);
    EXPECT_EQ(hr::PRNCONFGET(16).number(), 10);
    EXPECT_EQ(hr::PRNCONFGET(4).number(), p->max_col());
    EXPECT_EQ(hr::PRNCONFGET(3).number(), p->max_row());
    // 10 mm each side at 10 characters per inch: (2420 - 118) / 30 = 76 whole columns.
    EXPECT_EQ(p->max_col(), 75);
    // The row after the last one still fits whole.
    EXPECT_LE((p->max_row() + 2) * p->line_height(), p->bottom_margin() - p->top_margin());
    EXPECT_GT((p->max_row() + 3) * p->line_height(), p->bottom_margin() - p->top_margin());
    std::vector<int> margins;
    for (int i = 23; i <= 26; ++i) margins.push_back(static_cast<int>(hr::PRNCONFGET(i).number()));
    EXPECT_EQ(margins, (std::vector<int>{10, 6, 10, 7}));
    EXPECT_DOUBLE_EQ(hr::GETLENPAGEINCH(), 7.5);
    EXPECT_EQ(hr::PRNWIDTH(100), "~~W14   ");
    rt::eval_text("WINENDPRN()");
    EXPECT_EQ(hr::GETDEFPRINTER(), nullptr);
    EXPECT_EQ(hr::output_routing().local_printer(), nullptr);
    EXPECT_TRUE(queues->jobs.empty());
}

TEST_F(StdPrinterTest, WhatCannotBeOpenedSaysWhy) {
    struct Case {
        std::string name;
        int kind;
        bool accepting;
        std::string message;
    } cases[] = {
        {"", 0, true, "Brak drukarki."},
        {"NIEMA", 0, true, "Błąd podczas próby przygotowania do wydruku drukarki:"},
        {"Q", 0, false, "Błąd podczas próby przygotowania do wydruku drukarki:"},
        {"Q", 1, false, "Błąd podczas próby przygotowania do wydruku drukarki:"},
        // The PDF driver knows no report font of that name.
        {"Q", 2, true, "Brak lub błąd odczytu plików z fontami."},
    };
    // No driver file here: the raw printer's warning about it is not wanted.
    rt::memvars().declare_public("bezpardruk") = Value(true);
    for (const Case& c : cases) {
        queues->dests["Q"].accepting = c.accepting;
        use_queue(c.name);
        hr::PRNCONFGET(hr::prn::kKind, Value::integer(c.kind));
        bool opened = true;
        const std::string shot = with_alert([&] { opened = hr::printer_services().WININITPRN("R"); });
        EXPECT_FALSE(opened) << c.name << " " << c.kind;
        EXPECT_NE(shot.find(c.message), std::string::npos) << shot;
        if (c.message.starts_with("Błąd")) {
            EXPECT_NE(shot.find(c.name), std::string::npos) << shot;
        }
        EXPECT_EQ(hr::GETDEFPRINTER(), nullptr);
    }
    EXPECT_TRUE(queues->jobs.empty());
}

TEST_F(StdPrinterTest, TheDocumentIsOneJobOfComposedPages) {
    use_queue("Q");
    const std::string pdf = print_lines({"Pierwszy wiersz", "Kol1      Kol2      Kol3", "A         B         C",
                                         "~~BON   " + "Łódź żółć"_cp + "~~BOFF  "},
                                        "Lista płac"_cp);
    const printtest::FakeQueues::Job& job = queues->jobs.front();
    EXPECT_EQ(job.destination, "Q");
    EXPECT_EQ(job.format, "application/pdf");
    EXPECT_EQ(job.title, "Lista płac");
    ASSERT_TRUE(pdf.starts_with("%PDF"));

    const std::string info = printtest::pdf_info("pdfinfo", pdf);
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string text = printtest::pdf_tool("pdftotext -layout", pdf);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GE(lines.size(), 4u) << text;
    EXPECT_NE(lines[0].find("Pierwszy wiersz"), std::string::npos) << text;
    // The table's columns stay one above the other.
    EXPECT_EQ(lines[1].find("Kol2"), lines[2].find("B")) << text;
    EXPECT_EQ(lines[1].find("Kol3"), lines[2].find("C")) << text;
    EXPECT_NE(lines[3].find("Łódź żółć"), std::string::npos) << text;
    const std::string fonts = printtest::pdf_info("pdffonts", pdf);
    EXPECT_TRUE(std::regex_search(fonts, std::regex("Bold"))) << fonts;
    EXPECT_TRUE(std::regex_search(fonts, std::regex("DejaVuSansMono,"))) << fonts;
}

TEST_F(StdPrinterTest, PaperAndOrientationFromTheConfiguration) {
    use_queue("Q");
    struct Case {
        int paper;
        bool landscape;
        std::string size;
    } cases[] = {
        {9, false, "595.276 x 841.89 pts (A4)"},  {9, true, "841.89 x 595.276 pts (A4)"},
        {8, false, "841.89 x 1190.55 pts (A3)"},  {1, false, "612 x 792 pts (letter)"},
        {48, false, "595.276 x 841.89 pts (A4)"},  // names no form
    };
    for (const Case& c : cases) {
        queues->jobs.clear();
        hr::PRNCONFGET(hr::prn::kPaper, Value::integer(c.paper));
        hr::PRNCONFGET(hr::prn::kLandscape, Value(c.landscape));
        const std::string info = printtest::pdf_info("pdfinfo", print_lines({"x"}));
        EXPECT_NE(info.find(c.size), std::string::npos) << c.paper << " " << c.landscape << "\n" << info;
    }
}

TEST_F(StdPrinterTest, PicturesOnThePagesTheyBelongTo) {
    testsupport::write_bytes(dir() / "logo.bmp", tiny_bmp());
    use_queue("Q");
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    hr::STARTPRINTDOC("Obrazki");
    hr::PrinterObject& p = *hr::GETDEFPRINTER();
    p.set_image("logo.bmp", 1, 1, 4, 2, true);  // page 1 and every later page
    p.set_image("brak.bmp", 1, 5, 4, 2, true);  // not there: left out
    hr::PRNDEVOUT(Value("strona 1"));
    p.new_page();
    p.set_image("logo.bmp", 20, 10, 4, 2, false);  // at the end of page 2 and of every later page
    hr::PRNDEVOUT(Value("strona 2"));
    p.new_page();
    hr::PRNDEVOUT(Value("strona 3"));
    hr::PRNDRAWBMP("logo.bmp", 30, 30, 2, 1);  // at once, this page only
    hr::ENDPRINTDOC();
    hr::printer_services().WINENDPRN();
    ASSERT_EQ(queues->jobs.size(), 1u);
    const std::string list = printtest::pdf_info("pdfimages -list", queues->jobs[0].document);
    std::vector<int> pages;
    std::istringstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        int page = 0;
        if (f >> page) pages.push_back(page);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 2, 3, 3, 3})) << list;
}

TEST_F(StdPrinterTest, TheOemSetDrawsCodePage852) {
    use_queue("Q");
    hr::PRNCONFGET(hr::prn::kCharSet, Value::integer(255));
    const std::string pdf = print_lines({rt::utf8_to_cp852("┌──┐ Łódź ╔═╗ ░▒▓█ ■"), rt::utf8_to_cp852("│ż │")});
    const std::string text = printtest::pdf_tool("pdftotext -layout", pdf);
    EXPECT_NE(text.find("┌──┐ Łódź ╔═╗ ░▒▓█ ■"), std::string::npos) << text;
    EXPECT_NE(text.find("│ż │"), std::string::npos) << text;
    // Every font a reader can map back to the text: no complaint of poppler.
    EXPECT_EQ(printtest::pdf_complaints(pdf), "");
}

TEST_F(StdPrinterTest, OneDocumentModeKeepsOneDocumentAcrossRuns) {
    use_queue("Q");
    hr::printer_module().set_one_document(true);
    std::shared_ptr<hr::PrinterObject> first;
    for (const char* run : {"pierwszy", "drugi"}) {
        ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
        if (!first) first = hr::GETDEFPRINTER();
        EXPECT_EQ(hr::GETDEFPRINTER(), first) << "the same object";
        hr::STARTPRINTDOC(run);
        hr::PRNDEVOUT(Value(run));
        hr::ENDPRINTDOC();
        hr::printer_services().WINENDPRN();
        EXPECT_EQ(hr::GETDEFPRINTER(), nullptr);
    }
    EXPECT_TRUE(queues->jobs.empty()) << "still one open document";
    // Switched off, the document ends as one job: the second run on a page of its own.
    auto* p = dynamic_cast<hr::Win_StdPrn*>(first.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pages(), 2);
    hr::printer_module().set_one_document(false);
    p->set_one_document(false);
    p->end_doc();
    ASSERT_EQ(queues->jobs.size(), 1u);
    EXPECT_EQ(queues->jobs[0].title, "pierwszy");
    const std::string text = printtest::pdf_tool("pdftotext -layout", queues->jobs[0].document);
    EXPECT_LT(text.find("pierwszy"), text.find('\f')) << text;
    EXPECT_GT(text.find("drugi"), text.find('\f')) << text;
}

TEST_F(StdPrinterTest, ARefusedJobIsNeverReportedAsPrinted) {
    use_queue("Q");
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    hr::STARTPRINTDOC("Dokument");
    hr::PRNDEVOUT(Value("tekst"));
    queues->refusal = "The printer or class is not accepting jobs.";
    const std::string shot = with_alert([] { hr::ENDPRINTDOC(); });
    EXPECT_NE(shot.find("Błąd podczas drukowania na drukarce:"), std::string::npos) << shot;
    EXPECT_NE(shot.find("not accepting jobs"), std::string::npos) << shot;
    hr::printer_services().WINENDPRN();
    EXPECT_TRUE(queues->jobs.empty());
}

TEST_F(StdPrinterTest, DefaultDocumentName) {
    use_queue("Q");
    print_lines({"x"}, "");
    const std::string title = queues->jobs.at(0).title;
    EXPECT_TRUE(
        std::regex_match(title, std::regex(R"(test_printing \[\d{2,4}[-./]\d\d[-./]\d{2,4} - \d\d:\d\d:\d\d\])")))
        << title;
}

TEST_F(StdPrinterTest, TheServiceStaysInstalledBesideOthers) {
    // A later part installs its own services over these: opening the page printer is still there.
    struct Later : hr::PrinterServices {
        bool PRNTOCSV(std::string_view) override { return true; }
    };
    hr::set_printer_services(std::make_unique<Later>());
    use_queue("Q");
    EXPECT_TRUE(hr::printer_services().WININITPRN("R"));
    EXPECT_NE(dynamic_cast<hr::Win_StdPrn*>(hr::GETDEFPRINTER().get()), nullptr);
    hr::printer_services().WINENDPRN();
}

}  // namespace
