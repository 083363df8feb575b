// The prints the menus offer, each sent to a print file and to the PDF emulator: pdftotext reads back every line the
// print file holds, whole, with its Polish letters, page by page, with the head on every page. On a print scheduler of
// the test's own, the page printer's job holds the same text and the raw queue gets the print file's text with the
// codes of the driver in PRINTERS.CFG.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>

#include "../employees/card/card_form_fixture.hpp"
#include "../printing/page_text.hpp"
#include "../printing/print_system_fake.hpp"
#include "../printing/private_cups.hpp"
#include "declarations/hr_prints.hpp"
#include "declarations/time_sheets.hpp"
#include "declarations/user_reports/definition.hpp"
#include "declarations/user_reports/run.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_registers.hpp"
#include "employees/family/family.hpp"
#include "employees/history/history_registers.hpp"
#include "employees/leave/leave_prints.hpp"
#include "employees/utilities.hpp"
#include "printing/lists/list_seams.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/printer_list.hpp"
#include "printing/printers/printer_open.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"
#include "worktime/calendar_print.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/generation.hpp"

namespace {

using cardtest::D;
using printtest::Pages;
using rt::Value;

// One print of the table. The name only labels failures, and the run is a closure that sets its
// own starting state, so the same print can go first to a file and then to a printer.
struct Print {
    const char* name;
    // Gives a number above zero when something was printed; into_file and on_printer fail the
    // print on zero or less.
    std::function<int()> run;
};

// The hours of the end lines: two runs of one print may end in different seconds.
std::string without_time(std::string line) {
    // The mask is as wide as the time it covers (12:34:56 becomes hh:mm:ss), so the columns after
    // it keep their places.
    return std::regex_replace(line, std::regex("\\d\\d:\\d\\d:\\d\\d"), "hh:mm:ss");
}

// Both sides of a comparison must pass through here: text_lines lays the lines out alike, then the
// clock times are masked.
Pages comparable(const Pages& pages) {
    Pages out = printtest::text_lines(pages);
    for (auto& p : out)
        for (std::string& l : p) l = without_time(l);
    return out;
}

// A4 upright at 10 points: INT(841.89 / 10) - 1 rows, and one kept for the line a run may write past its length.
constexpr int kPdfLines = 82;

// One set of data for all the prints, and the two ways out for each: into_file gives the print
// file's bytes, on_printer sends the same print to whichever printer the configuration names.
// same_text then compares the two, page by page.
class PrintsOnPages : public CardFormFixture {
protected:
    // Relies on hc_ being declared before install_console_: members are built in that order and
    // destroyed in reverse, so the console outlives its installation.
    PrintsOnPages() : install_console_(hc_.console()) {}

    void SetUp() override {
        CardFormFixture::SetUp();
        // These tables must be open before the rows below are added. A failed ASSERT leaves SetUp
        // at once, and gtest then skips the test body.
        for (int id : {hr::kAbsencId, hr::kKodyId, hr::kKalenId, hr::kKalengrId, hr::kFamilyTableId, hr::kUrlopId})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
        // The group key is padded to three characters, and the calendar print asks for it in the
        // same padded form. The employees name the group in KALEN.
        add("KALENGR",
            {{"GRUPA", Value("S  ")}, {"NAZWA", Value("Biuro główne"_cp)}, {"DOBRBG", Value::number(8, 5, 2)}});
        hr::YearSettings s;
        s.hours = {7, 15, 0, 0, 0, 0, 0, 0};
        // The year has to be 2024, since the absences, the attendance list, the time sheets and
        // the calendar print all fall in it.
        ASSERT_GT(hr::generate_year("S", 2024, s), 0);
        // The first argument keeps the code lists apart. Employee 1 refers to Z, D1 and ST1 from
        // here, and the absences to the three codes of type 9. The descriptions are given in UTF-8
        // because code() converts them; the rows added directly need _cp.
        code(8, "01", "Wypowiedzenie umowy przez pracodawcę");
        code(2, "Z", "Żonaty");
        code(11, "ST1", "Główny księgowy");
        code(12, "D1", "Dział księgowości");
        code(9, "UW", "Urlop wypoczynkowy");
        code(9, "CD", "Choroba");
        code(9, "NN", "Nieobecność nieusprawiedliwiona");
        // Polish letters stand in most of the text fields, so a letter lost on the way to a page
        // shows up as a difference. The raw queue test also looks for this surname.
        employee("1", " ", "ŻÓŁKIEWSKI"_cp, "ŁUKASZ"_cp,
                 {{"PLEC", Value("M")},
                  {"IMIEO", Value("JERZY")},
                  {"IMIEM", Value("ŚWIĘTOSŁAWA"_cp)},
                  {"D_UR", Value(D(1980, 2, 3))},
                  {"MIEJUR", Value("ŁÓDŹ"_cp)},
                  {"ULICA", Value("GĘŚLA"_cp)},
                  {"NRDOM", Value("3")},
                  {"NRMIE", Value("4")},
                  {"KOD", Value("90001")},
                  {"MIASTO", Value("ŁÓDŹ"_cp)},
                  {"PESEL", Value("80020312345")},
                  {"DZIAL", Value("D1")},
                  {"D_DEZA", Value(D(2020, 1, 1))},
                  {"D_ST", Value(D(2020, 1, 1))},
                  {"STANCYW", Value("Z")},
                  {"KALEN", Value("S")},
                  {"DO_NR", Value("ABC123")},
                  {"DO_WYD", Value("PREZYDENT MIASTA ŁODZI"_cp)},
                  {"DO_DWYD", Value(D(2015, 5, 6))},
                  {"DO_WA", Value(D(2025, 5, 6))}});
        // The number is right-aligned to six characters, as absence() writes it too. STANO must
        // match the code of type 11 above.
        add("POPS", {{"NREWID", Value("     1")},
                     {"D_WYNZAS", Value(D(2020, 1, 1))},
                     {"STANO", Value("ST1")},
                     {"ETAT", Value::number(1, 5, 3)},
                     {"SGM", Value("M")},
                     {"WYNZAS", Value::number(12345.67, 13, 2)}});
        // Enough employees for the list to take two pages.
        for (int n = 2; n <= 150; ++n)
            employee(std::to_string(n), " ", "PRACOWNIK" + std::to_string(n), "ŹDZISŁAW"_cp,
                     {{"DZIAL", Value("D1")}, {"KALEN", Value("S")}, {"D_DEZA", Value(D(2021, 3, n % 28 + 1))}});
        // Employees 1 to 6 are those the attendance list takes for June 2024. The second absence
        // grows with the number: employee 1 is away from 17 to 19 June, employee 6 from 17 to 24
        // June.
        for (int n = 1; n <= 6; ++n) {
            absence(n, "UW", D(2024, 6, 3), D(2024, 6, 7));
            absence(n, "CD", D(2024, 6, 17), D(2024, 6, 18 + n));
        }
        // A single day, so that the first and last dates are equal and DNI comes to 1. It lies
        // after employee 2's other absence, which ends on 20 June.
        absence(2, "NN", D(2024, 6, 24), D(2024, 6, 24));
        // Four relatives of employee 1, born on 5 April of 2011 to 2014. RPESEL agrees with the
        // date: for n = 1 it is 11240512345, where 24 is April plus the 20 that marks births from
        // 2000 on.
        for (int n = 1; n <= 4; ++n)
            add("RODZINA", {{"NREWID", Value("     1")},
                            {"NAZWR", Value("ŻÓŁKIEWSKA"_cp)},
                            {"IMIER", Value("ŁUCJA"_cp + std::to_string(n))},
                            {"D_URR", Value(D(2010 + n, 4, 5))},
                            {"POKREW", Value("córka"_cp)},
                            {"RPESEL", Value("1" + std::to_string(n) + "240512345")}});
        statistics_table();
        user_report();
        // Must come before the record number is read in the next line, because the rows added
        // above and the two calls before it may leave PRACOW elsewhere.
        go_employee("1");
        hr::CONTAINER(2, Value::integer(area("PRACOW").recno()));
        hr::CONTAINER(3, Value(" "));
    }
    void TearDown() override {
        // A print that throws skips the close in on_printer, so the printer is closed here, while
        // the base fixture's folders and tables still exist.
        hr::close_printer();
        CardFormFixture::TearDown();
    }

    // Only the description is converted to code page 852; the code itself is stored as given and
    // has to be plain ASCII.
    static void code(int type, const std::string& kod, const std::string& opis_utf8) {
        add("KODY",
            {{"TYPKO", Value::integer(type)}, {"KOD", Value(kod)}, {"OPIS", Value(rt::utf8_to_cp852(opis_utf8))}});
    }
    // DNI counts calendar days with both ends included: 3 to 7 June gives 7 - 3 + 1 = 5.
    static void absence(int nr, const char* kind, rt::Date a, rt::Date b) {
        add("ABSENC", {{"NREWID", Value(rt::fmt::padl(std::to_string(nr), 6))},
                       {"DATA1", Value(a)},
                       {"DATA2", Value(b)},
                       {"TYP_ABSEN", Value(kind)},
                       {"DNI", Value::integer(b.jdn() - a.jdn() + 1)}});
    }
    // A statistics table as the statistics leave it (alias TMP): three header lines, then lines 140 wide.
    static void statistics_table() {
        rt::dbf::Workspace::create("KD_ST1.DBF", {{"LINIA", 'C', 200, 0}});
        // The area is left open on purpose: the statistics print finds it by the alias TMP.
        ws().use(ws().first_free(), "KD_ST1.DBF", "TMP", {});
        rt::dbf::WorkArea& t = area("TMP");
        auto line = [&t](const std::string& text) {
            t.append_blank();
            t.put("LINIA", Value(text));
        };
        line("STATYSTYKA ZATRUDNIENIA"_cp);
        line("Stan na dzień 30.06.2024"_cp);
        line("Dział księgowości"_cp);
        for (int n = 1; n <= 100; ++n) {
            // The text is in code page 852 before it is padded, one byte a letter. Padded as
            // UTF-8, the two-byte letters would count double and shift the columns. The width is
            // 40 here plus ten columns of 10.
            std::string l = rt::fmt::padr("Wiersz " + std::to_string(n) + " łączna liczba zatrudnionych"_cp, 40);
            // Each number occurs once in the table, from 10 in the first row to 1009 in the last,
            // so a swapped row or column cannot pass unnoticed.
            for (int col = 0; col < 10; ++col) l += rt::fmt::padl(std::to_string(n * 10 + col), 10);
            line(l);
        }
        t.commit();
        t.unlock_all();
    }
    // A user-defined report over every employee: a code column, Polish letters, the history's FTE summed.
    static void user_report() {
        using namespace hr::user_reports;
        // An ASSERT in this helper leaves only the helper; the rest of SetUp still runs before
        // gtest skips the test body.
        for (int id : {164, 171, kOpisyId, kDefesId, 237}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
        // Adds one field description. Each digit in the last argument marks one set: "127" puts an
        // X in ZBIOR1, ZBIOR2 and ZBIOR7.
        auto entry = [](const char* code, const char* field, const char* type, int width, const char* head,
                        const char* sets) {
            cardtest::Row r{{"KOLEJN", Value(code)},         {"OPIS", Value(rt::utf8_to_cp852(head))},
                            {"POLE", Value(field)},          {"TYP", Value(type)},
                            {"DLUG", Value::integer(width)}, {"NAGL1", Value(rt::utf8_to_cp852(head))}};
            // The empty first entry lets a digit serve as the index of its own set. Only the
            // digits 1 to 9 may be passed, as 0 would name a field without a name.
            static const char* const kSets[] = {"",       "ZBIOR1", "ZBIOR2", "ZBIOR3", "ZBIOR4",
                                                "ZBIOR5", "ZBIOR6", "ZBIOR7", "ZBIOR8", "ZBIOR9"};
            for (char set : std::string(sets)) r.push_back({kSets[set - '0'], Value("X")});
            add("OPISY", r);
        };
        // The codes are three characters wide with a leading blank, because the definition below
        // strings them together without separators.
        entry(" 10", "NREWID", "C", 6, "Nr ew.", "127");
        entry(" 20", "NAZWISKO", "C", 12, "Nazwisko", "127");
        entry(" 25", "IMIE", "C", 10, "Imię", "127");
        entry(" 30", "D_DEZA", "D", 11, "Zatrudniony", "127");
        entry(" 40", "DZIAL", "K", 20, "Dział", "127");
        entry(" 50", "ETAT", "N", 5, "Etat", "6");
        ReportDefinition d;
        d.zb1 = "++";
        d.p3 = true;
        // Six codes of three characters each, in the order of the columns. The leading blank
        // belongs to the first code, so the string must not be trimmed.
        d.lista = " 10 20 25 30 40 50";
        d.sumy = " 50";
        d.tyt1 = "ZESTAWIENIE ETATÓW"_cp;
        // Called once the fields above are set and before the definition is written, so that what
        // it derives is saved too. The print later runs the file by its name without the
        // extension.
        derive(d);
        write_definition("ETATY.wyd", d);
    }
    // Record numbers of employees 1 to count, at most the 150 that SetUp adds. It moves PRACOW and
    // leaves it on the last of them, which is why several prints go back to employee 1 first.
    static std::vector<std::uint32_t> records(int count) {
        std::vector<std::uint32_t> out;
        for (int n = 1; n <= count; ++n) {
            go_employee(std::to_string(n));
            out.push_back(area("PRACOW").recno());
        }
        return out;
    }

    // The prints of the table.
    static std::vector<Print> prints() {
        // The tests pick prints by position: 0 is the card, 1 the list and 5 the time sheets. A
        // new print belongs at the end, or those indexes must change.
        return {
            {"karta pracownika", [] { return hr::PRINTKARTA(false); }},
            {"lista pracowników", [] { return hr::PRLISTA(false); }},
            {"absencje pracowników", [] { return hr::PRINTABSWYDR(false, hr::AbsenceFilter{}); }},
            {"okresy nieskładkowe",
             [] {
                 // An earlier print may have left PRACOW on another employee. Without this the
                 // file and the printer runs could start from different people.
                 go_employee("1");
                 return hr::PRINTABNIES(false, D(2024, 1, 1), D(2024, 12, 31));
             }},
            {"lista obecności", [] { return hr::print_attendance(false, records(6), "202406", true); }},
            {"ewidencja czasu pracy", [] { return hr::print_time_sheets(false, records(2), "2406"); }},
            {"statystyka",
             [] {
                 // The print is given no alias, so the statistics table has to be made the current
                 // area first.
                 ws().select(ws().area_of("TMP"));
                 return hr::PRINTSTAT(false);
             }},
            {"rodzina",
             [] {
                 go_employee("1");
                 return hr::PRINTRODZ(false);
             }},
            {"historia zatrudnienia",
             [] {
                 go_employee("1");
                 return hr::PRINTPOPS(rt::console(), false);
             }},
            {"zestawienie urlopów", [] { return hr::PRINTURWROK(records(30), 2024, false); }},
            {"kody absencji",
             [] {
                 // The code type is not an argument of the print but goes through the container; 9
                 // is the type under which UW, CD and NN were added.
                 hr::CONTAINER(6, Value::integer(9));
                 return hr::print_codes(hr::CodeList::Own, false);
             }},
            {"kalendarz",
             [] {
                 hr::CalendarPrintRange r{2024, 1, 2024, 12, {"S  "}};
                 // The whole year for the one group that generate_year filled.
                 return hr::print_calendar_job(hr::calendar_print_job(r));
             }},
            {"wydruk definiowany",
             [] {
                 hr::user_reports::RunOptions o;
                 // No questions may be asked, since nobody answers at the headless console. The
                 // output is already set up by into_file or on_printer, hence the option after
                 // this one.
                 o.interactive = false;
                 o.on_open_printer = true;
                 // The result is turned into 1 or 0 to fit the rule that a print returns more than
                 // zero on success.
                 return hr::user_reports::WYKONAJ("ETATY", o) == hr::user_reports::RunResult::Done ? 1 : 0;
             }},
        };
    }

    // "Zbiór": the print into a print file with pages of `lines` lines; the file's bytes.
    std::string into_file(const Print& p, int lines) {
        // The error is ignored because the file need not exist yet. Erasing it keeps an earlier
        // print's text from being taken for this one's.
        std::error_code ec;
        rt::fs::erase_file("OUT.PRN", ec);
        // Replaces the whole configuration, so lines and device are set after it. A caller that
        // wants a printer next has to configure it again.
        hr::printer_module().config() = hr::PrinterModule::default_config();
        hr::PRNCONFGET(hr::prn::kLines, Value::integer(lines));
        hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
        hr::WINCHNG2FILE();
        rt::output_device().set_printer_file("OUT.PRN", true);
        EXPECT_GT(p.run(), 0) << p.name;
        // Closed before it is read, so that the bytes returned are the complete file.
        rt::output_device().close_printer_file();
        return testsupport::read_bytes(rt::fs::native_path("OUT.PRN"));
    }
    // "Drukarka" on the configuration: the printer opened, the print, the printer closed.
    static void on_printer(const Print& p) {
        // A failure here returns from this function only. The callers go on and notice the lack of
        // a document or job themselves.
        ASSERT_TRUE(hr::open_printer("WYDRUK")) << p.name;
        hr::PRNCONFGET(hr::prn::kPrinting, Value(true));
        EXPECT_GT(p.run(), 0) << p.name;
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
        // The document or job is complete only after the close, so callers read it after this
        // function returns.
        hr::close_printer();
    }
    static void use_pdf_emulator() {
        hr::PrinterConfig c = hr::PrinterModule::default_config();
        // The hr::prn constants count from 1 and the configuration from 0, hence the - 1 at each
        // index.
        c[hr::prn::kDevice - 1] = Value("Emulator drukarki PDF");
        c[hr::prn::kName - 1] = Value("Emulator drukarki PDF-T");
        c[hr::prn::kKind - 1] = Value::integer(hr::prn::kKindPdf);
        // kPdfLines is worked out for this size, so the two must change together. The size is also
        // set before fit_pdf_fonts looks at the configuration.
        c[hr::prn::kPoints - 1] = Value::integer(10);
        hr::fit_pdf_fonts(c);
        hr::printer_module().config() = c;
        hr::printer_module().set_printer_name("Emulator drukarki PDF-T");
    }
    // The print on the PDF emulator: what pdftotext reads in its file, and poppler's complaints.
    std::string into_pdf(const Print& p, std::string* complaints = nullptr) {
        use_pdf_emulator();
        // The last print's document goes first: an existing one would be offered in the save dialog.
        const std::filesystem::path file = rt::fs::native_path("WYDRUK.pdf");
        std::filesystem::remove(file);
        on_printer(p);
        // The error output goes to a file of its own, so that poppler's messages never mix with
        // the text to be compared.
        const testsupport::CommandResult r =
            testsupport::run_command("pdftotext -layout '" + file.string() + "' - 2>" + (tmp_ / "err").string());
        EXPECT_EQ(r.status, 0) << p.name;
        if (complaints) *complaints = testsupport::read_bytes(tmp_ / "err");
        return r.out;
    }
    // The print file's pages against the PDF text's, line by line.
    static void same_text(const std::string& what, const std::string& print_file, const std::string& pdf_text) {
        const Pages want = comparable(printtest::print_file_pages(print_file));
        const Pages got = comparable(printtest::pdf_text_pages(pdf_text));
        // Two empty results would be equal, so a print file without pages stops the comparison.
        ASSERT_FALSE(want.empty()) << what;
        EXPECT_EQ(got.size(), want.size()) << what << "\n" << pdf_text;
        // Runs to the shorter of the two: with a page too many or too few, the count fails above
        // and the pages both have are still compared.
        for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
            EXPECT_EQ(got[i], want[i]) << what << ", page " << i + 1;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(PrintsOnPages, EveryPrintOnThePdfEmulatorHoldsTheLinesOfItsPrintFile) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    for (const Print& p : prints()) {
        // An exception is recorded with the print's name and the screen as it stood, and the loop
        // goes on with the next print.
        try {
            // The print file first: what a print file leaves current must not reach the PDF.
            const std::string file = into_file(p, kPdfLines);
            std::string complaints;
            const std::string pdf = into_pdf(p, &complaints);
            same_text(p.name, file, pdf);
            // The text may read back correctly from a damaged document; poppler's complaints show
            // that case.
            EXPECT_EQ(complaints, "") << p.name;
        } catch (const std::exception& e) {
            std::string screen;
            for (int r = 0; r < hc_->screen_rows(); ++r) screen += hc_->screen_text(r) + "\n";
            ADD_FAILURE() << p.name << ": " << e.what() << "\n" << rt::cp852_to_utf8(screen);
        }
    }
}

TEST_F(PrintsOnPages, ALongListRepeatsItsHeadOnEveryPage) {
    HR_REQUIRE_PROGRAM(testsupport::run_command("command -v pdftotext >/dev/null").status == 0, "pdftotext");
    const Pages pages = comparable(printtest::pdf_text_pages(into_pdf(prints()[1])));
    // One page has room for some 80 rows, so 150 employees need a second one.
    ASSERT_EQ(pages.size(), 2u);
    std::size_t rows = 0;
    for (const auto& page : pages) {
        ASSERT_GT(page.size(), 2u);
        EXPECT_TRUE(page[0].starts_with("DATA ")) << page[0];
        // The page number comes from the element's position in the vector, so the loop variable
        // must stay a reference; a copy would have an unrelated address.
        EXPECT_TRUE(page[0].ends_with("Str. " + std::to_string(&page - &pages[0] + 1))) << page[0];
        EXPECT_NE(std::find(page.begin(), page.end(), "LP Nr ewid Nazwisko Imię Dział Data deza."), page.end());
        // Employee 1 has another surname and gets a pattern of its own, which also requires it to
        // be the first row. The others match as "2. 2 PRACOWNIK2" does.
        for (const std::string& l : page) rows += std::regex_search(l, std::regex("^\\d+\\. \\d+ PRACOWNIK|^1\\. 1 "));
    }
    // The 149 generated employees and employee 1, each counted once over both pages.
    EXPECT_EQ(rows, 150u);
}

// A print scheduler of the test's own with a page printer's queue "STD" and a raw queue "IGLOWA" on the ESC/P driver.
class PrintsOnQueues : public PrintsOnPages {
protected:
    void SetUp() override {
        PrintsOnPages::SetUp();
        // A failed ASSERT in the base SetUp returns only from there, so it is checked before a
        // scheduler is started.
        if (HasFatalFailure()) return;
        HR_REQUIRE_PROGRAM(printtest::have_cups_scheduler(), "cupsd, lpadmin, cupsreject or pdftotext");
        HR_START_PRIVATE_CUPS(cups, "STD");
        // Both queues capture into the same folder, so cups.jobs() counts the jobs of either.
        ASSERT_EQ(cups.admin("lpadmin -p IGLOWA -E -v capture:" + cups.out_folder()).status, 0);
        // The second line names the columns and the third gives their codes in decimal: 27 64 is
        // ESC @, for both i and r, 27 77 18 is ESC M 0x12 for w12 and 27 80 15 is ESC P 0x0F for
        // w17. The raw queue test expects these bytes.
        testsupport::write_bytes(rt::fs::native_path("C:\\TQ\\INSTAL\\PRINTERS.CFG"),
                                 "1,2,3,4,5,6,7,8,9,10,11,12\r\nn,d,i,r,nl,np,w10,w12,w17,w20,bon,boff\r\n"
                                 "ESCP,Epson,27 64,27 64,13 10,12,27 80 18,27 77 18,27 80 15,27 77 15,27 69,27 70\r\n");
    }
    static void use_queue(const std::string& name, int kind) {
        hr::PrinterConfig c = hr::PrinterModule::default_config();
        c[hr::prn::kDevice - 1] = Value(name);
        c[hr::prn::kName - 1] = Value(name);
        c[hr::prn::kKind - 1] = Value::integer(kind);
        c[hr::prn::kEject - 1] = Value(false);
        // The raw queue needs a driver; ESCP is the name of the row written to PRINTERS.CFG in
        // SetUp.
        if (kind == hr::prn::kKindRaw) {
            c[hr::prn::kDriver - 1] = Value("ESCP");
            c[hr::prn::kCharSet - 1] = Value::integer(255);
        }
        hr::printer_module().config() = c;
        hr::printer_module().set_printer_name(name);
    }
    // The page length the printer of the configuration gives the run.
    static int page_lines() {
        // Opening the printer sets the page length, which is read before the close. EXPECT is used
        // because ASSERT cannot return from a function with a result. The tests count jobs, so
        // they rely on this empty open and close sending none.
        EXPECT_TRUE(hr::open_printer("WYDRUK"));
        const int lines = static_cast<int>(hr::PRNCONFGET(hr::prn::kLines).number());
        hr::close_printer();
        return lines;
    }
    printtest::PrivateCups cups;
};

TEST_F(PrintsOnQueues, ThePagePrintersJobHoldsThePrintFilesText) {
    const std::vector<Print> all = prints();
    std::size_t jobs = 0;
    for (const Print& p : {all[0], all[1], all[5]}) {
        use_queue("STD", hr::prn::kKindStd);
        // The print file must have the printer's own page length, or the two would break their
        // pages at different lines.
        const int lines = page_lines();
        const std::string file = into_file(p, lines);
        // Chosen again because into_file put the default configuration in its place.
        use_queue("STD", hr::prn::kKindStd);
        on_printer(p);
        const std::vector<std::string> got = cups.jobs(++jobs);
        // The list grows by one job a print, and the newest is last. Without this check a missing
        // job would let the previous print's be compared.
        ASSERT_EQ(got.size(), jobs) << cups.log("error_log");
        EXPECT_TRUE(got.back().starts_with("%PDF")) << p.name;
        same_text(p.name, file, printtest::pdf_tool("pdftotext -layout", got.back()));
        EXPECT_EQ(printtest::pdf_complaints(got.back()), "") << p.name;
    }
}

// The raw job: the print file's text in code page 852 with the driver's codes for the density, new lines and new
// pages, and its initialisation and reset around it.
TEST_F(PrintsOnQueues, TheRawQueueGetsTheTextWithTheDriversCodes) {
    const std::vector<Print> all = prints();
    std::size_t jobs = 0;
    for (const Print& p : {all[0], all[1], all[5]}) {
        use_queue("IGLOWA", hr::prn::kKindRaw);
        const std::string file = into_file(p, 66);
        use_queue("IGLOWA", hr::prn::kKindRaw);
        on_printer(p);
        const std::vector<std::string> got = cups.jobs(++jobs);
        ASSERT_EQ(got.size(), jobs) << cups.log("error_log");
        std::string job = got.back();
        ASSERT_TRUE(job.starts_with("\x1b@")) << p.name;
        ASSERT_TRUE(job.ends_with("\x1b@")) << p.name;
        // The card (116) and the sheet (122) need 17 characters an inch; the list (84) 12.
        const std::string density = p.name == all[1].name ? "\x1bM\x12" : "\x1bP\x0f";
        // Looked for before the codes are erased below. The choice of density compares name
        // pointers, not text, which works because p is a copy of an element of all and shares its
        // pointer.
        EXPECT_NE(job.find(density), std::string::npos) << p.name;
        for (const char* code : {"\x1b@", "\x1bP\x12", "\x1bM\x12", "\x1bP\x0f", "\x1bM\x0f"})
            for (std::size_t at; (at = job.find(code)) != std::string::npos;) job.erase(at, std::strlen(code));
        // The raw printer's page break is the driver's FF; the print file's is FF CR.
        const Pages want = comparable(printtest::print_file_pages(file));
        // The form feeds are brought to the print file's form so that one function splits both
        // texts into pages.
        const Pages have = comparable(printtest::print_file_pages(std::regex_replace(job, std::regex("\f"), "\f\r")));
        EXPECT_EQ(have, want) << p.name;
        // Equal texts could both have lost the Polish letters; this finds the surname in the job
        // in its code page 852 bytes.
        EXPECT_NE(job.find("ŻÓŁKIEWSKI"_cp), std::string::npos) << p.name;
    }
}

}  // namespace
