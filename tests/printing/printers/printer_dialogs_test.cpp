// The printer list and settings dialogs: what they show, what their buttons change, and what Esc gives back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "../print_system_fake.hpp"
#include "../printing_fixture.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/pdf/pdf_driver.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/printer_dialogs.hpp"
#include "printing/printers/printer_list.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"
#include "support/installation.hpp"

namespace {

using printtest::PrintingTest;
using rt::Value;
namespace key = rt::key;

hr::PrinterConfig config_named(const std::string& name, int kind, bool deflt) {
    hr::PrinterConfig c = hr::PrinterModule::default_config();
    c[hr::prn::kDevice - 1] = Value(name);
    c[hr::prn::kName - 1] = Value(name);
    c[hr::prn::kKind - 1] = Value::integer(kind);
    c[11] = Value(deflt);
    return c;
}

class PrinterDialogs : public PrintingTest {
protected:
    void SetUp() override {
        hr::INITDEFPRMS();
        hr::session().user = "JAN";
        queues = printtest::install_fake_queue("Biuro", rt::platform::PrintMedia{.name = "iso_a4_210x297mm",
                                                                                 .width_mm = 210,
                                                                                 .length_mm = 297,
                                                                                 .left_mm = 4.2,
                                                                                 .right_mm = 4.2,
                                                                                 .top_mm = 4.2,
                                                                                 .bottom_mm = 4.2});
        c().set_key(key::F10, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
            shots.push_back(s);
        });
    }
    static void store(const std::vector<hr::PrinterConfig>& list) {
        Value v = Value::array(0);
        for (const auto& c : list) v.array_items().push_back(Value::array(c));
        ASSERT_TRUE(hr::UPDATEVALPRM("PRINTERS", "", v));
        hr::PRNGETCONFIG();
    }
    static std::size_t stored_count() { return hr::GETPARVAL("PRINTERS").array_items().size(); }
    testsupport::Installation inst;
    std::shared_ptr<printtest::FakeQueues> queues;
    std::vector<std::string> shots;
};

TEST_F(PrinterDialogs, TheListShowsItsLabelsAndTheVirtualPrinterInstalled) {
    store({config_named("Drukarka wirtualna", 1, true)});
    input().push_keys({key::F10, key::Esc});
    EXPECT_EQ(hr::WINPRNSET(1), 2);
    ASSERT_EQ(shots.size(), 1u);
    const std::string& s = shots[0];
    for (const char* text : {"Parametry wydruków", "                         Drukarka: [Drukarka wirtualna",
                             "         Zainstalowana w systemie: [X]", "              Domyślna w Win KELP: [X]",
                             "                  Drukarka igłowa: (■)", "Konfiguracja", "Test formularza",
                             "Zastąp systemowymi", "Dopisz", "Usuń", "Zapisz"})
        EXPECT_NE(s.find(text), std::string::npos) << text << "\n" << s;
}

// The printer drop-down of the list and a font drop-down of the PDF settings open from the keyboard: Space, Tab and
// Alt+Down each open the list, whose next entry Enter takes.
TEST_F(PrinterDialogs, DropDownsOpenFromTheKeyboard) {
    hr::PrinterConfig pdf = config_named("Emulator drukarki PDF", hr::prn::kKindPdf, false);
    pdf[hr::prn::kName - 1] = Value("Emulator drukarki PDF-T");
    hr::fit_pdf_fonts(pdf);
    store({config_named("Biuro", hr::prn::kKindStd, true), pdf});
    for (int opening : {static_cast<int>(key::Space), static_cast<int>(key::Tab), static_cast<int>(key::AltDown)}) {
        // The list shown again for the printer chosen; Esc drops it.
        shots.clear();
        input().push_keys({opening, key::Down, key::Enter, key::F10, key::Esc});
        EXPECT_EQ(hr::WINPRNSET(1), 2) << opening;
        ASSERT_EQ(shots.size(), 1u) << opening;
        EXPECT_NE(shots[0].find("Drukarka: [Emulator drukarki PDF-T"), std::string::npos) << opening << "\n"
                                                                                          << shots[0];

        // The PDF settings: past the two radio buttons to "Podstawowa", the next font; Esc gives the old one back.
        shots.clear();
        hr::printer_module().config() = pdf;
        input().push_keys({key::Down, key::Down, opening, key::Down, key::Enter, key::F10, key::Esc});
        EXPECT_FALSE(hr::WINPRNSETPARAM(2, "Emulator drukarki PDF-T", 4)) << opening;
        ASSERT_EQ(shots.size(), 1u) << opening;
        EXPECT_NE(shots[0].find("Podstawowa: [Courier-Bold "), std::string::npos) << opening << "\n" << shots[0];
        EXPECT_EQ(hr::PRNCONFGET(hr::prn::kFont).text(), "Courier") << opening;
    }
}

TEST_F(PrinterDialogs, KindSwitchSetsTheCharacterSet) {
    store({config_named("Biuro", 0, true)});
    hr::switch_to(1);
    hr::change_kind(hr::prn::kKindRaw);
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kCharSet).number(), 255);
    hr::change_kind(hr::prn::kKindStd);
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kCharSet).number(), 238);
    hr::change_kind(hr::prn::kKindPdf);
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kFont).text(), "Courier");
    EXPECT_EQ(hr::PRNCONFGET(27).text(), "Courier-Bold");
    EXPECT_EQ(hr::PRNCONFGET(28).text(), "Courier-Oblique");
}

TEST_F(PrinterDialogs, DeletingTheOnlyPrinterAndRefusingDropsEveryChange) {
    store({config_named("Biuro", 0, true)});
    // To "Usuń" and press it; the two messages; "Zapisz" (PgDn) asks, "Rezygnacja" reads the list again.
    for (int i = 0; i < 10; ++i) input().push_key(key::Down);
    input().push_keys({key::Enter, key::Enter, key::Enter, key::PgDn, key::F10, key::Right, key::Enter});
    EXPECT_EQ(hr::WINPRNSET(1), 2);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Usunięto wszystkie drukarki. Zatwierdzić zmiany ?"), std::string::npos) << shots[0];
    EXPECT_EQ(hr::printer_list_state().list.size(), 1u);
    EXPECT_EQ(stored_count(), 1u);
    EXPECT_EQ(hr::GETDEFPRINTERNAME(), "Biuro");
}

TEST_F(PrinterDialogs, RawSettingsCheckTheirLimitsAndEscGivesEverythingBack) {
    store({config_named("Biuro", 1, true)});
    hr::switch_to(1);
    hr::PRNCONFGET(hr::prn::kWidth, Value::integer(80));
    // The width field: 20 is refused (must be over 30), 136 is taken; then Esc gives 80 back.
    input().push_keys({key::F10});
    input().push_text("020");
    input().push_keys({key::Enter, key::F10});
    input().push_text("136");
    input().push_keys({key::Enter, key::Esc});
    EXPECT_FALSE(hr::WINPRNSETPARAM(1, "Biuro", 4));
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kWidth).number(), 80);
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots[0].find("              Szerokość strony: "), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find(" znaków trybu podstawowego"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("                Długość strony: "), std::string::npos) << shots[0];
}

// A raw printer that names no driver prints with the first of PRINTERS.CFG, and its settings show that one.
TEST_F(PrinterDialogs, RawSettingsShowTheDriverAPrinterWithoutOneUses) {
    testsupport::write_bytes(
        rt::fs::native_path("C:\\TQ\\INSTAL\\PRINTERS.CFG"),
        "1,2,3,4,5,6\r\nn,d,i,r,nl,np\r\nTEKST,Czysty tekst,,,13 10,12\r\nESCP,Epson,27 64,27 64,13 10,12\r\n");
    store({config_named("Biuro", 1, true)});
    hr::switch_to(1);
    input().push_keys({key::F10, key::Esc});
    EXPECT_FALSE(hr::WINPRNSETPARAM(1, "Biuro", 4));
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots[0].find("Sterownik: [Czysty tekst"), std::string::npos) << shots[0];
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kDriver).text(), "") << "Esc keeps the printer as it was";
}

TEST_F(PrinterDialogs, MarginQuestion) {
    store({config_named("Biuro", 0, true)});
    struct Case {
        const char* what;
        int left, right;
        std::vector<int> keys;
        const char* message;
        bool accepted;
        int left_after, right_after;
    };
    const Case cases[] = {
        {"one side, back",
         0,
         10,
         {key::F10, key::Left, key::Left, key::Enter},
         "Margines lewy może leżeć poza obszarem drukowania.",
         false,
         7,
         10},
        {"two sides, default",
         0,
         0,
         {key::F10, key::Left, key::Enter},
         "Marginesy lewy, prawy mogą leżeć poza obszarem drukowania.",
         true,
         5,
         5},
        {"confirmed as they are", 0, 10, {key::F10, key::Enter}, "Margines lewy może", true, 0, 10},
    };
    for (const Case& c : cases) {
        shots.clear();
        hr::PrinterConfig before = hr::printer_module().config();
        before[hr::prn::kLeftMargin - 1] = Value::integer(7);
        before[hr::prn::kRightMargin - 1] = Value::integer(10);
        before[hr::prn::kTopMargin - 1] = Value::integer(10);
        before[hr::prn::kBottomMargin - 1] = Value::integer(10);
        hr::PrinterConfig cfg = before;
        cfg[hr::prn::kLeftMargin - 1] = Value::integer(c.left);
        cfg[hr::prn::kRightMargin - 1] = Value::integer(c.right);
        for (int k : c.keys) input().push_key(k);
        EXPECT_EQ(hr::CHKMARGINS(cfg, "LRTB", true, before), c.accepted) << c.what;
        ASSERT_EQ(shots.size(), 1u) << c.what;
        EXPECT_NE(shots[0].find(c.message), std::string::npos) << c.what << "\n" << shots[0];
        EXPECT_EQ(cfg[hr::prn::kLeftMargin - 1].number(), c.left_after) << c.what;
        EXPECT_EQ(cfg[hr::prn::kRightMargin - 1].number(), c.right_after) << c.what;
    }
}

TEST_F(PrinterDialogs, AnotherPaperChecksEveryMarginAgain) {
    hr::PrinterConfig c = config_named("Biuro", hr::prn::kKindStd, true);
    for (int item : {hr::prn::kLeftMargin, hr::prn::kRightMargin, hr::prn::kTopMargin, hr::prn::kBottomMargin})
        c[static_cast<std::size_t>(item - 1)] = Value::integer(0);
    hr::printer_module().config() = c;
    // To "Rodzaj papieru", the next paper; the question, "Zatwierdź"; Esc gives everything back.
    input().push_keys({key::Down, key::Down, key::Down, key::Down, key::Down, key::Space, key::Down, key::Enter,
                       key::F10, key::Enter, key::Esc});
    EXPECT_FALSE(hr::WINPRNSETPARAM(1, "Biuro", 4));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Marginesy lewy, prawy, górny, dolny mogą leżeć poza obszarem"), std::string::npos)
        << shots[0];
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kPaper).number(), c[hr::prn::kPaper - 1].number());
}

TEST_F(PrinterDialogs, AssistantArithmeticAndRulers) {
    // Left column 3, a character 50 pixels wide at 600 pixels per inch: CEILING(100 / 600 * 25.4) = 5 mm.
    EXPECT_EQ(hr::assistant_margin_mm(2, 50, 600), 5);
    EXPECT_EQ(hr::assistant_margin_mm(0, 50, 600), 0);
    EXPECT_EQ(hr::WINTSTPRNWIDTH(12), (std::vector<std::string>{"         1  ", "123456789012"}));
}

TEST_F(PrinterDialogs, TestReportOnThePdfEmulator) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    hr::PrinterConfig c = config_named("Emulator drukarki PDF", hr::prn::kKindPdf, true);
    c[hr::prn::kName - 1] = Value("Emulator drukarki PDF-T");
    hr::fit_pdf_fonts(c);
    hr::printer_module().config() = c;
    hr::WINTSTRPT();
    const std::filesystem::path pdf = std::filesystem::current_path() / "Strona testowa.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = printtest::pdf_tool("pdftotext -layout", testsupport::read_bytes(pdf));
    for (const char* line :
         {"001) Początek testu", "Drukarka: Emulator drukarki PDF-T", "|ąćęłńóśżź", "|ĄĆĘŁŃÓŚŻŹ", "1234567890123456789",
          ") Szerokość strony dla trybu 10 CPI", ") Szerokość strony dla trybu 20 CPI",
          ") Poniżej znajduje się fragment wydrukowany bez marginesów (prawy=lewy=0).", "Koniec testu"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Each ruler as wide as the page at its density: the 595.28 points of A4 hold 82, 99, 140 and 165 columns at 10,
    // 12, 17 and 20 characters an inch; the configuration's density is 10.
    std::vector<std::size_t> rulers;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l.starts_with("1234567890")) rulers.push_back(l.size());
    EXPECT_EQ(rulers, (std::vector<std::size_t>{82, 82, 99, 140, 165, 82})) << text;
    EXPECT_EQ(printtest::pdf_complaints(testsupport::read_bytes(pdf)), "");
}

TEST_F(PrinterDialogs, TestReportOnAPagePrinterMarksItsMarginsAndNumbersItsLines) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    hr::PrinterConfig c = config_named("Biuro", hr::prn::kKindStd, true);
    c[hr::prn::kTopMargin - 1] = Value::integer(20);
    c[hr::prn::kBottomMargin - 1] = Value::integer(20);
    hr::printer_module().config() = c;
    hr::WINTSTRPT();
    ASSERT_EQ(queues->jobs.size(), 1u);
    const std::string text = printtest::pdf_tool("pdftotext -layout", queues->jobs[0].document);
    // The top margin's mark lies over the text of its row; only its words are sure to be read back.
    for (const char* line :
         {"001) Początek testu", "górny margines", ">>>Ustawiony dolny margines", ") Szerokość strony dla trybu 12 CPI",
          ") Szerokość strony dla trybu 17 CPI", "fragment wydrukowany bez marginesów", "Koniec testu"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // Every line but the rulers is numbered, without a gap, up to the mark above the end.
    int expected = 1;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        const std::size_t at = l.find_first_not_of(" \f");
        if (at == std::string::npos || l.size() < at + 4 || l[at + 3] != ')') continue;
        EXPECT_EQ(std::stoi(l.substr(at, 3)), expected) << l;
        expected = std::stoi(l.substr(at, 3)) + 1;
    }
    EXPECT_GT(expected, 25);
    // Each ruler as wide as the page at its density: A4 less the 4.2 millimetres the device cannot print at each
    // side is 2380 pixels at 300 dots an inch, so 79, 95, 134 and 158 columns at 10, 12, 17 and 20 characters an
    // inch (the configuration's own is 10).
    std::vector<std::size_t> rulers;
    std::istringstream again(text);
    for (std::string l; std::getline(again, l);)
        if (l.starts_with("1234567890")) rulers.push_back(l.size());
    EXPECT_EQ(rulers, (std::vector<std::size_t>{79, 79, 95, 134, 158, 79})) << text;
}

TEST_F(PrinterDialogs, TestFormWithoutTheTemplateSaysSo) {
    input().push_keys({key::F10, key::Enter});
    hr::WINTSTFRM();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Brak testowego formularza \\TQ\\INSTAL\\{frmtest.DBF"), std::string::npos) << shots[0];
}

TEST_F(PrinterDialogs, TheDemosTestFormPrintsItsLinesFieldAndPolishLetters) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    ASSERT_TRUE(hr::write_test_form(hr::install_dir()));
    ASSERT_TRUE(hr::write_test_form(hr::install_dir()));  // a second call keeps the one there
    hr::PrinterConfig c = config_named("Emulator drukarki PDF", hr::prn::kKindPdf, true);
    c[hr::prn::kName - 1] = Value("Emulator drukarki PDF-T");
    hr::fit_pdf_fonts(c);
    hr::printer_module().config() = c;
    const auto pdfs = [] {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::current_path()))
            if (e.path().extension() == ".pdf") out.push_back(e.path());
        return out;
    };
    ASSERT_TRUE(pdfs().empty());
    hr::printer_module().set_printer_name("Kadry");
    hr::WINTSTFRM();
    EXPECT_EQ(hr::printer_module().printer_name(), "Kadry");  // the printer current before comes back
    const auto made = pdfs();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].filename(), "Test formularza.pdf");
    const std::string text = printtest::pdf_tool("pdftotext -layout", testsupport::read_bytes(made[0]));
    for (const std::string& line :
         {std::string("TEST FORMULARZA"), std::string("Polskie litery: ąćęłńóśżź ĄĆĘŁŃÓŚŻŹ"),
          "Data wydruku: " + rt::cp852_to_utf8(rt::fmt::dtoc(rt::Date::today(), rt::settings())),
          std::string("tekst podkreślony"), std::string("Koniec formularza")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// The PDF emulator's settings: its own dialog; Esc gives everything back, OK keeps the default folder in the
// system's form.
TEST_F(PrinterDialogs, PdfSettingsEscGivesBackAndOkKeepsTheFolder) {
    rt::fs::make_dirs("C:\\PDFY");
    hr::PrinterConfig c = config_named("Emulator drukarki PDF", hr::prn::kKindPdf, true);
    c[28] = Value(rt::fs::native_path("C:\\PDFY").string());
    store({c});
    hr::switch_to(1);
    input().push_keys({key::F10, key::Esc});
    EXPECT_FALSE(hr::WINPRNSETPARAM(1, "Emulator drukarki PDF", 4));
    ASSERT_FALSE(shots.empty());
    for (const char* text :
         {"Czcionki wbudowane", "    Domyślny folder plików PDF: ", "Marginesy (w punktach)", "Test formularza"})
        EXPECT_NE(shots[0].find(text), std::string::npos) << text << "\n" << shots[0];
    EXPECT_EQ(hr::PRNCONFGET(29).text(), rt::fs::native_path("C:\\PDFY").string()) << "Esc keeps it";
    input().push_keys({key::PgDn});
    EXPECT_TRUE(hr::WINPRNSETPARAM(1, "Emulator drukarki PDF", 4));
    EXPECT_EQ(hr::PRNCONFGET(29).text(), "C:\\PDFY");
}

// The default folder of PDF files typed as a folder of Linux: one on a drive of the system is kept as its drive
// path, one outside every drive is refused (nothing could reach it); the system's own paths stay as they are.
TEST_F(PrinterDialogs, PdfFoldersOfLinuxAreTakenInTheSystemsForm) {
    rt::fs::make_dirs("C:\\PDFY\\LIPIEC");
    const std::string inside = rt::fs::native_path("C:\\PDFY\\LIPIEC").string();
    testsupport::TempDir outside;
    const char* home = std::getenv("HOME");
    const std::string home_before = home ? home : "";
    setenv("HOME", rt::fs::native_path("C:\\PDFY").string().c_str(), 1);
    struct Case {
        std::string typed;
        std::optional<std::string> kept;
    } cases[] = {
        {"", ""},
        {"C:\\PDFY", "C:\\PDFY"},
        {"\\TQ\\PDF", "\\TQ\\PDF"},
        {"/TQ/PDF", "/TQ/PDF"},  // no such folder of Linux: a path of the system with forward slashes
        {inside, "C:\\PDFY\\LIPIEC"},
        {"  " + inside + "/  ", "C:\\PDFY\\LIPIEC"},
        {"~/LIPIEC", "C:\\PDFY\\LIPIEC"},
        {outside.path().string(), std::nullopt},
    };
    for (const Case& k : cases) EXPECT_EQ(hr::pdf_folder(k.typed), k.kept) << k.typed;
    setenv("HOME", home_before.c_str(), 1);
}

// The template's bold code (code 11 of the printer's table) selects the bold face in the PDF, also after a print
// file or a raw printer left its own table current.
TEST_F(PrinterDialogs, TheTemplatesBoldReachesThePdf) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdffonts >/dev/null").status == 0, "pdffonts");
    ASSERT_TRUE(hr::write_test_form(hr::install_dir()));
    hr::PrinterConfig c = config_named("Emulator drukarki PDF", hr::prn::kKindPdf, true);
    c[hr::prn::kName - 1] = Value("Emulator drukarki PDF-T");
    hr::fit_pdf_fonts(c);
    hr::printer_module().config() = c;
    hr::printer_module().set_printer_name("Emulator drukarki PDF-T");
    hr::WINCHNG2FILE();
    hr::W_FORM(Value(hr::install_dir() + "frmtest"), Value(), Value(true), Value("Wzor"));
    const std::filesystem::path pdf = std::filesystem::current_path() / "Wzor.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string fonts = printtest::pdf_info("pdffonts", testsupport::read_bytes(pdf));
    EXPECT_NE(fonts.find("Courier-Bold"), std::string::npos) << fonts;
    EXPECT_NE(printtest::pdf_tool("pdftotext -layout", testsupport::read_bytes(pdf)).find("TEST FORMULARZA"),
              std::string::npos);
}

TEST_F(PrinterDialogs, AddingThePdfEmulatorAndSaving) {
    store({config_named("Biuro", 0, true)});
    hr::switch_to(1);
    // "Dopisz": the devices not listed are the PDF emulator; its identifier "R1".
    EXPECT_EQ(hr::new_devices(), (std::vector<std::string>{"Emulator drukarki PDF"}));
    input().push_keys({key::PgDn});
    input().push_text("R1");
    input().push_keys({key::Enter});
    hr::WINADDPRN();
    const auto& list = hr::printer_list_state().list;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0][hr::prn::kName - 1].text(), "Emulator drukarki PDF-R1");
    EXPECT_EQ(list[1][hr::prn::kName - 1].text(), "Biuro");
    hr::PRNSSAVECONFIG();
    EXPECT_EQ(stored_count(), 2u);
}

}  // namespace
