// The benefits-received report over a payroll-sums fixture: the lines of an employee's block and the closing
// totals, the rows shown by the period, the scopes, the page-fit rules, KD_ZAS.dbf taken for ourselves before it is
// made again or erased, and xbtool zaszas (real processes in one folder included).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "declarations/benefits/benefits_report.hpp"
#include "employees/container.hpp"
#include "payroll_sums_fixture.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/get/message_line.hpp"
#include "support/test_support.hpp"

namespace {

using payrolltest::month_row;
using payrolltest::N;
using rt::Value;

// The tables stand 19 columns in from the left edge of the page.
const std::string kIndent(19, ' ');

// A table row of the report as it must be written: the name padded, the count, the amount as printed.
std::string table_row(const std::string& name, const std::string& count, const std::string& amount) {
    // The row comes to 76 characters after the indent, the width of the dashed lines: a name of
    // 43, a count of 11, an amount passed ready-made at 12, and the borders and blanks between.
    // Names arrive in code page 852, where one byte is one column, so padding by length keeps the
    // borders aligned.
    return kIndent + "| " + rt::fmt::padr(name, 43) + "|" + rt::fmt::padl(count, 11) + "   | " + amount + " |";
}

class BenefitsReport : public CardFormFixture {
protected:
    // Sets up four employees and their payroll rows. Employee 1 has nearly all kinds of benefit, 2
    // is the dismissed one, 3 has a single kind, and 4 has no payroll rows, so no report may list
    // it. The months are written as YYMM, and rows fall on both sides of May 2004, where the
    // printed rows change. The base fixture has to be set up first, since it provides the folders
    // and tables used here.
    void SetUp() override {
        CardFormFixture::SetUp();
        employee("1", " ", "KOWALSKA", "ANNA",
                 {{"PESEL", Value("85010112345")},
                  {"NIP", Value("1234563218")},
                  {"DZIAL", Value("PROD01")},
                  {"AKTYWNY", Value("T")}});
        employee("2", "T", "NOWAK", "PIOTR", {{"DZIAL", Value("PROD02")}});
        employee("3", " ", "ZIELINSKI", "ADAM", {{"DZIAL", Value("ADM")}, {"AKTYWNY", Value("T")}});
        employee("4", " ", "BEZ", "WYPLAT", {{"DZIAL", Value("PROD01")}});
        // The employee records are written out before the payroll file is made, so that code
        // opening the tables afresh finds them.
        ws().commit_all();
        payrolltest::write_payroll_sums({
            month_row("1", "0403",
                      {{"LORODZ", N(2)},
                       {"RODZ", N(170)},
                       {"LOWYCH", N(1)},
                       {"WYCH", N(400)},
                       {"LOPOR", N(1)},
                       {"POROD", N(1000)},
                       {"DNIZCHORF", N(5)},
                       {"ZASCHORF", N(500.50)},
                       {"DNIWCHORF", N(2)},
                       {"WCHORF", N(300)},
                       {"DNIZCHOR", N(10)},
                       {"ZASCHOR", N(1234.56)},
                       {"DNIWCHOR", N(3)},
                       {"WCHOR", N(150)},
                       {"INNYZAS", N(20)},
                       {"WINNE", N(5)}}),
            month_row("1", "0407",
                      {{"LODWYP", N(1)},
                       {"DWYP", N(100)},
                       {"LOPOG", N(1)},
                       {"POGRZEB", N(6000)},
                       {"DNIZREH", N(4)},
                       {"ZASREHAB", N(200)},
                       {"DNIWREH", N(1)},
                       {"WREHAB", N(50)}}),
            month_row("1", "0501", {{"DNIZMAC", N(20)}, {"ZASMACIE", N(2000)}}),
            month_row("2", "0405", {{"DNIZOPIE", N(2)}, {"ZASOPIE", N(80)}}),
            month_row("3", "0406", {{"LOPIEL", N(1)}, {"PIEL", N(153)}}),
            month_row("3", "0502", {{"LOPIEL", N(1)}, {"PIEL", N(153)}}),
        });
    }
    // Closes the report table if a test left it open, without asking for it to be erased.
    void TearDown() override { hr::close_benefits_table(false); }

    // Whatever use of the payroll sums the build stores in the local pointer ends on return, while
    // the report table stays open for the checks. Each test therefore has to close that table
    // before building again.
    hr::BenefitsOutcome build(hr::BenefitsRequest q) {
        std::unique_ptr<hr::TableUse> payroll;
        return hr::build_benefits_report(q, payroll);
    }
    // The default of 200 lines puts the whole report on one page, so tests that do not look at
    // paging see no page breaks.
    static hr::BenefitsRequest request(const char* from, const char* to, int length = 200) {
        hr::BenefitsRequest q;
        q.from = from;
        q.to = to;
        q.lines_per_page = length;
        return q;
    }
    // Every line of KD_ZAS (trailing blanks off) with its page-break mark.
    struct Line {
        std::string text;
        bool page_break;
    };
    // Walks the open report table from the top and leaves it at its end. The build must have
    // succeeded, or there is no table in that area to read.
    static std::vector<Line> lines() {
        std::vector<Line> out;
        auto& t = ws().area(hr::kBenefitsArea);
        for (t.go_top(); !t.eof(); t.skip())
            out.push_back({std::string(rt::fmt::rtrim(t.get_text(0))), t.get_text(1) == "T"});
        // Field 0 holds the printed line and field 1 is "T" where the page ends after that line.
        return out;
    }
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const Line& l : lines()) out.push_back(l.text);
        return out;
    }
    // Returns npos when the line is not there, so callers must test the result before using it as
    // an index.
    static std::size_t index_of(const std::vector<std::string>& all, const std::string& line, std::size_t from = 0) {
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i] == line) return i;
        return std::string::npos;
    }
    // Lists who is in the report, in its order, by taking what follows the number label in the
    // identity lines. An employee whose identity is repeated on a second page would appear twice.
    static std::vector<std::string> numbers_listed() {
        std::vector<std::string> out;
        const std::string label = std::string(48, ' ') + "Nr ewidencyjny: ";
        for (const std::string& l : texts())
            if (l.starts_with(label)) out.push_back(l.substr(label.size()));
        return out;
    }
};

// Employee 1's untaxed benefits add up to 170 + 400 + 1000 + 100 + 6000 + 25 = 7695, with a count
// of 6; the row of other benefits shows "x" and adds nothing to the count. The taxed part is
// 500.50 + 300 + 1234.56 + 200 + 200 = 2435.06 over 25 days. Together they give 10130.06. The
// maternity benefit of January 2005 lies outside the period and must stay at zero.
TEST_F(BenefitsReport, TheLinesOfABlockAndTheClosingTotals) {
    ASSERT_EQ(build(request("2004/01", "2004/12")), hr::BenefitsOutcome::Built);
    const std::vector<std::string> all = texts();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], "Informacja o pobranych zasiłkach"_cp);
    EXPECT_EQ(all[1], "Za okres od 2004/01 do 2004/12   Wszystkie działy"_cp);
    EXPECT_EQ(all[2], "Wszyscy pracownicy pracujący"_cp);
    const std::string pad(48, ' ');
    // The accident row joins two sources: 150 for 3 days of sickness and 50 for 1 day of
    // rehabilitation make 200 for 4 days. Other benefits are likewise 20 and 5 from two columns.
    // Sick pay in section 3 is 500.50 + 300 = 800.50 for 7 days.
    const std::vector<std::string> block = {
        pad + "Imię:           ANNA"_cp,
        pad + "Nazwisko:       KOWALSKA",
        pad + "PESEL:          85010112345",
        pad + "NIP:            1234563218",
        pad + "Nr ewidencyjny: 1",
        "1. ZASIŁKI NIEOPODATKOWANE:"_cp,
        kIndent + std::string(76, '-'),
        kIndent + "| Nazwa zasiłku                              | Liczba zasił.|        Kwota |"_cp,
        kIndent + "|--------------------------------------------+--------------+--------------|",
        table_row("Zasiłek rodzinny"_cp, "2", "      170,00"),
        table_row("Zasiłek pielęgnacyjny"_cp, "0", "        0,00"),
        table_row("Zasiłek wychowawczy"_cp, "1", "      400,00"),
        table_row("Zasiłek porodowy"_cp, "1", "    1.000,00"),
        table_row("Dodatek z tyt. kształcenia i rehabilitacji"_cp, "0", "        0,00"),
        table_row("Dodatek z tyt. rozpoczęcia roku szkolnego"_cp, "1", "      100,00"),
        table_row("Dodatek z tyt. nauki poza domem", "0", "        0,00"),
        table_row("Zasiłek pogrzebowy"_cp, "1", "    6.000,00"),
        table_row("Inne zasiłki"_cp, "x", "       25,00"),
        kIndent + "|" + std::string(74, '-') + "|",
        table_row("RAZEM:", "6", "    7.695,00"),
        kIndent + std::string(76, '-'),
        "2. ŚWIADCZENIA OPODATKOWANE:"_cp,
        kIndent + std::string(76, '-'),
        kIndent + "| Nazwa świadczenia                          |   Liczba dni |        Kwota |"_cp,
        kIndent + "|--------------------------------------------+--------------+--------------|",
        table_row("Wynagrodzenie chorobowe", "5", "      500,50"),
        table_row("Wynagrodzenie chorobowe 100%", "2", "      300,00"),
        kIndent + "|--------------------------------------------+--------------+--------------|",
        table_row("Zasiłek chorobowy do 90 dni"_cp, "10", "    1.234,56"),
        table_row("Zasiłek chorobowy ponad 90 dni"_cp, "0", "        0,00"),
        table_row("Zasiłek chorobowy szpital"_cp, "0", "        0,00"),
        table_row("Zasiłek opiekuńczy"_cp, "0", "        0,00"),
        table_row("Zasiłek macierzyński"_cp, "0", "        0,00"),
        table_row("Świadczenie rehabilitacyjne"_cp, "4", "      200,00"),
        table_row("Zasiłek wyrównawczy"_cp, "0", "        0,00"),
        kIndent + "|--------------------------------------------+--------------+--------------|",
        table_row("Nieszczęśliwe wypadki i choroby zawodowe"_cp, "4", "      200,00"),
        kIndent + "|--------------------------------------------+--------------+--------------|",
        table_row("RAZEM:", "25", "    2.435,06"),
        kIndent + std::string(76, '-'),
        "3. RAZEM ŚWIADCZENIA I ZASIŁKI:"_cp + std::string(50, ' ') + "   10.130,06 zł"_cp,
        "   w tym:",
        "                   - wynagrodzenie za czas choroby                dni      7     "
        "      800,50 zł"_cp,
        "                   - nieszczęśliwych wypadków i chorób zawodowych dni      4     "
        "      200,00 zł"_cp,
        "                   - zasiłki nieopodatkowane"_cp + std::string(37, ' ') + "    7.695,00 zł"_cp,
    };
    const std::size_t at = index_of(all, block.front());
    // Stops here if the block is missing; otherwise the index below would run far outside the
    // vector.
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(all[at + i], block[i]) << i;

    // Employee 3 (employed) follows with its care benefit; then the closing totals of both.
    EXPECT_EQ(numbers_listed(), (std::vector<std::string>{"1", "3"}));
    // Employee 3 adds 153 to employee 1's 10130.06, giving 10283.06. Less the sick pay of 800.50
    // that leaves 9482.56 in benefits: 7848 untaxed in 7 payments and 1634.56 taxed over 18 days,
    // which are 10 of sickness, 4 of rehabilitation and 4 of accidents.
    const std::vector<std::string> closing = {
        std::string(96, '-'),
        "   RAZEM WSZYSCY WYBRANI PRACOWNICY" + std::string(46, ' ') + "   10.283,06 zł"_cp,
        "   w tym:",
        "                   - wynagrodzenie za czas choroby                dni      7     "
        "      800,50 zł"_cp,
        "                   - nieszczęśliwych wypadków i chorób zawodowych dni      4     "
        "      200,00 zł"_cp,
        "                   - zasiłki "_cp + std::string(52, ' ') + "    9.482,56 zł"_cp,
        "                     w tym:",
        "                                                  nieopodatkowane szt.     7     "
        "    7.848,00 zł"_cp,
        "                                                     opodatkowane dni     18     "
        "    1.634,56 zł"_cp,
    };
    ASSERT_GE(all.size(), closing.size());
    // Compared from the end of the report, so the test does not depend on how many lines the
    // blocks before it take.
    for (std::size_t i = 0; i < closing.size(); ++i) EXPECT_EQ(all[all.size() - closing.size() + i], closing[i]) << i;
}

// The childcare and childbirth rows show when the period starts before May 2004, the education
// supplements when it ends after May 2004. A period across the change shows both sets. The rule
// looks at the period alone: rows appear even with zero amounts, and the funeral row appears in
// each case.
TEST_F(BenefitsReport, RowsShownByThePeriod) {
    const struct {
        const char *from, *to;
        bool old_rows, new_rows;
    } cases[] = {
        {"2004/01", "2004/12", true, true},
        {"2003/01", "2004/05", true, false},
        {"2004/05", "2005/12", false, true},
        {"2004/06", "2004/12", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        ASSERT_EQ(build(request(c.from, c.to)), hr::BenefitsOutcome::Built);
        const std::vector<std::string> all = texts();
        // Matches the beginning of a row, so a name may be given shortened and the counts and
        // amounts do not matter.
        auto shown = [&](const std::string& name) {
            for (const std::string& l : all)
                if (l.starts_with(kIndent + "| " + name)) return true;
            return false;
        };
        EXPECT_EQ(shown("Zasiłek wychowawczy"_cp), c.old_rows);
        EXPECT_EQ(shown("Zasiłek porodowy"_cp), c.old_rows);
        EXPECT_EQ(shown("Dodatek z tyt. kształcenia"_cp), c.new_rows);
        EXPECT_EQ(shown("Dodatek z tyt. rozpoczęcia"_cp), c.new_rows);
        EXPECT_EQ(shown("Dodatek z tyt. nauki"), c.new_rows);
        EXPECT_TRUE(shown("Zasiłek pogrzebowy"_cp));
        // The table is let go before the next period builds it again.
        hr::close_benefits_table(false);
    }
}

// The period covers all the payroll rows, so who is listed depends on the scope, department and
// numbers alone. A department is matched by its beginning: PROD takes PROD01 and PROD02 but not
// ADM. A number limit may be given on one side only, and the third header line is worded to match.
TEST_F(BenefitsReport, ScopesDepartmentsAndNumbers) {
    const struct {
        const char* scope;
        const char* dept;
        const char *from_no, *to_no;
        const char* third_header;
        std::vector<std::string> listed;
    } cases[] = {
        {"PR", "", "", "", "Wszyscy pracownicy pracujący", {"1", "3"}},
        {"ZW", "", "", "", "Wszyscy pracownicy zwolnieni", {"2"}},
        {"Aktywni", "", "", "", "Wszyscy pracownicy aktywni", {"1", "3"}},
        {"Nieaktywni", "", "", "", "Wszyscy pracownicy nieaktywni", {"2"}},
        {"Wszyscy", "", "", "", "Wszyscy pracownicy", {"1", "2", "3"}},
        {"Wszyscy", "PROD", "", "", "Wszyscy pracownicy", {"1", "2"}},
        {"Wszyscy", "", "2", "4", "Pracownicy od nr ewid.:      2 do nr ewid.:      4", {"2", "3"}},
        {"PR", "", "3", "", "Pracownicy pracujący od nr ewid.:      3", {"3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " " + c.dept + " " + c.from_no + "-" + c.to_no);
        hr::BenefitsRequest q = request("2004/01", "2005/12");
        q.scope = c.scope;
        q.department = c.dept;
        // Numbers are right-aligned to six characters, as in the header, where "2" appears after
        // five blanks. An empty string means no limit on that side, so it must not be padded.
        q.from_number = *c.from_no ? rt::fmt::padl(c.from_no, 6) : "";
        q.to_number = *c.to_no ? rt::fmt::padl(c.to_no, 6) : "";
        ASSERT_EQ(build(q), hr::BenefitsOutcome::Built);
        EXPECT_EQ(texts()[2], rt::utf8_to_cp852(c.third_header));
        EXPECT_EQ(numbers_listed(), c.listed) << "employee 4 has no payroll rows and never shows";
        // The department appears in the second header line just where one was given; without it
        // the line names all departments.
        if (*c.dept) {
            EXPECT_EQ(texts()[1], "Za okres od 2004/01 do 2005/12   Dział: PROD"_cp);
        }
        hr::close_benefits_table(false);
    }
}

TEST_F(BenefitsReport, PageFitByPageLength) {
    // 2005/01 to 2005/12 (the new rows only): a block is 5 identity lines, 14 of section 1, 19 of section 2 and 5
    // of section 3; employees 1 and 3 each have one.
    const std::string block_end = "                   - zasiłki nieopodatkowane"_cp;
    // The same dashed line opens a table as well as closing it; here it stands for the one that
    // ends section 1.
    const std::string section1_end = kIndent + std::string(76, '-');
    const struct {
        int length;
        std::vector<std::string> breaks_after;  // the beginnings of the lines followed by a page break
        int identities;
    } cases[] = {
        {200, {}, 2},                                                 // everything on one page
        {60, {block_end}, 2},                                         // the second block starts on the next page
        {50, {block_end, block_end}, 2},                              // ... and the closing totals too
        {40, {section1_end, block_end, section1_end, block_end}, 4},  // section 2 after the identity repeated
    };
    // Two blocks of 43 lines need 86, so at 60 the second one moves to a new page. The nine
    // closing lines after a block make 52: they fit on a page of 60 but not on one of 50. At 40 a
    // single block is too long and is divided after section 1, with the identity lines printed
    // again, which gives four of them for two employees.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_EQ(build(request("2005/01", "2005/12", c.length)), hr::BenefitsOutcome::Built);
        std::vector<std::string> breaks;
        int identities = 0;
        for (const Line& l : lines()) {
            // Only the beginning is kept, up to the length of block_end, because that line
            // continues with an amount that differs between employees. The expected texts are cut
            // to the same length below.
            if (l.page_break) breaks.push_back(l.text.substr(0, std::min(l.text.size(), block_end.size())));
            if (l.text.starts_with(std::string(48, ' ') + "Imię:"_cp)) ++identities;
        }
        std::vector<std::string> expected;
        for (const std::string& b : c.breaks_after)
            expected.push_back(b.substr(0, std::min(b.size(), block_end.size())));
        EXPECT_EQ(breaks, expected);
        EXPECT_EQ(identities, c.identities);
        hr::close_benefits_table(false);
    }
}

TEST_F(BenefitsReport, RefusalsAndTheTableOfAnotherStation) {
    // Month 13 is turned down before the report is made, and the reason is shown.
    EXPECT_EQ(build(request("2004/13", "2004/12")), hr::BenefitsOutcome::BadMonth);
    EXPECT_EQ(alerts.back(), "Zły miesiąc"_cp);

    // KD_ZAS.dbf held open elsewhere: left whole, the run ends with its message.
    ASSERT_EQ(build(request("2004/01", "2004/12")), hr::BenefitsOutcome::Built);
    // Taken while the table is still open; the check further down makes sure that the file being
    // protected was a real report and not just its header.
    const std::size_t count = lines().size();
    hr::close_benefits_table(false);
    const std::string before = bytes_of("C:\\WORK\\KD_ZAS.dbf");
    {
        // Holds the file as another station would. The hold ends with this block, and only then
        // can the erase below succeed.
        rt::dbf::OsFile held = rt::dbf::hold_exclusive(native("C:\\WORK\\KD_ZAS.dbf").string());
        EXPECT_EQ(build(request("2005/01", "2005/12")), hr::BenefitsOutcome::TableBusy);
        EXPECT_EQ(alerts.back(), "Nie udało się utworzyć zbioru tymczasowego;Spróbuj jeszcze raz"_cp);
        // Asks for the table to be erased; while the file is held elsewhere this must quietly
        // leave it alone.
        hr::close_benefits_table(true);
        EXPECT_EQ(bytes_of("C:\\WORK\\KD_ZAS.dbf"), before) << "not erased while another holds it";
    }
    EXPECT_GT(count, 3u);
    // The same call now removes the file, although this process did not have it open.
    hr::close_benefits_table(true);
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\KD_ZAS.dbf")));

    // Without payroll sums the run stops before the report table is made, so no empty KD_ZAS.dbf
    // is left in the folder.
    std::filesystem::remove(native("C:\\WORK\\PLASUM.DBF"));
    EXPECT_EQ(build(request("2004/01", "2004/12")), hr::BenefitsOutcome::NoPayroll);
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\KD_ZAS.dbf")));
}

// Payroll sums a caller has open without their indexes: every row is read once, and the report is the same.
// A full disk: the table is not made, the message says why, and nothing of it is left.
TEST_F(BenefitsReport, AFullDiskIsNamedAndLeavesNoTable) {
    namespace fault = rt::fs::fault;
    // A first run makes what the report reads (the payroll sums' indexes); the second fills the disk.
    ASSERT_EQ(build(request("2004/01", "2004/12")), hr::BenefitsOutcome::Built);
    // Erases the first run's table; otherwise the last check could find that old file instead of a
    // leftover of the failed run.
    hr::close_benefits_table(true);
    // Makes the first write that follows fail as if the disk had no space left.
    fault::arm({fault::Kind::write, 1, fault::Effect::enospc});
    const hr::BenefitsOutcome out = build(request("2004/01", "2004/12"));
    // Switched off before the checks, so that a failed expectation or the clean-up does not run
    // into the simulated fault.
    fault::disarm();
    EXPECT_EQ(out, hr::BenefitsOutcome::TableBusy);
    // The outcome is the same as for a table held by another station; the message is what tells
    // the two apart, naming the file and the full disk.
    EXPECT_EQ(alerts.back(), "Nie udało się utworzyć zbioru tymczasowego;KD_ZAS.dbf;Brak miejsca na dysku."_cp);
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\KD_ZAS.dbf")));
}

TEST_F(BenefitsReport, PayrollSumsOpenWithoutTheirIndexes) {
    // Turns the lines into pairs, which can be compared as whole vectors; Line has no comparison
    // of its own.
    auto marked = [] {
        std::vector<std::pair<std::string, bool>> out;
        for (const Line& l : lines()) out.emplace_back(l.text, l.page_break);
        return out;
    };
    // A page of 50 lines brings page breaks into the comparison, so the two runs have to agree on
    // paging as well as on text.
    ASSERT_EQ(build(request("2004/01", "2005/12", 50)), hr::BenefitsOutcome::Built);
    const auto indexed = marked();
    hr::close_benefits_table(false);
    // Stands for a caller that already has the payroll sums open in area 40, without index files.
    ws().use(40, native("C:\\WORK\\PLASUM.DBF").string(), "PLASUM", {rt::dbf::OpenMode::Shared, false});
    ASSERT_EQ(build(request("2004/01", "2005/12", 50)), hr::BenefitsOutcome::Built);
    // The build uses the caller's table as it finds it: the area is still open afterwards and no
    // index order has been set on it.
    EXPECT_EQ(ws().area(40).order(), 0);
    EXPECT_EQ(marked(), indexed);
    // Guards against two empty reports being equal: three header lines and nine lines of totals
    // would be there without any employee.
    EXPECT_GT(indexed.size(), 3u + 9u) << "two employees' blocks between the header and the totals";
    ws().close(40);
}

// TWORZEBAZE and TWORZRAZEM by name write into TMP with the caller's counter, sums and totals.
TEST_F(BenefitsReport, BlockAndTotalsByName) {
    // No payroll row falls in 2030, so the table holds the header and the closing totals and
    // nothing else. It is open for the two functions to add to.
    ASSERT_EQ(build(request("2030/01", "2030/12")), hr::BenefitsOutcome::Built);
    const std::size_t header_and_totals = lines().size();
    // One row for each kind of benefit, four numbers in each. Only the tenth row is filled, with 3
    // days and 450.50 of sick pay, so every other figure in the block must come out as zero.
    Value sums = Value::array(0);
    for (int r = 0; r < 17; ++r)
        sums.array_items().push_back(
            Value::array(rt::Array{Value::integer(r == 9 ? 3 : 0), N(r == 9 ? 450.5 : 0), N(0), N(0)}));
    Value totals, counter = Value::integer(0);
    // The function changes its arguments in place: the totals in position 6 and the line counter
    // in position 7. The results are therefore read from this vector and not from the variables it
    // was filled from. The 60 is the page length.
    std::vector<Value> args{
        Value("ANNA"), Value("KOWALSKA"), Value("1"),         Value("1234563218"), Value("85010112345"), sums,
        totals,        counter,           Value::integer(60), Value("2030/01"),    Value("2030/12")};
    rt::functions().call("TWORZEBAZE", std::span<Value>(args));
    EXPECT_EQ(args[7].number(), 43) << "five identity lines and the three sections";
    // The totals start as an empty value, and the call makes them into an array on first use.
    ASSERT_TRUE(args[6].is_array());
    EXPECT_DOUBLE_EQ(args[6].array_items()[0].array_items()[0].number(), 3);
    EXPECT_DOUBLE_EQ(args[6].array_items()[0].array_items()[1].number(), 450.5);
    // The sick pay is added to the grand total in the first row and again to a row of its own.
    EXPECT_DOUBLE_EQ(args[6].array_items()[4].array_items()[1].number(), 450.5);
    // The counter goes on from the block: 43 + 9 = 52 lines still fit on a page of 60, so no break
    // is needed and the counter simply advances.
    std::vector<Value> closing{args[6], args[7], Value::integer(60)};
    rt::functions().call("TWORZRAZEM", std::span<Value>(closing));
    EXPECT_EQ(closing[1].number(), 52);
    const std::vector<std::string> all = texts();
    EXPECT_EQ(all.size(), header_and_totals + 43 + 9);
    EXPECT_EQ(all.back(),
              "                                                     opodatkowane dni      0     "
              "        0,00 zł"_cp);
    // Sixth from the end is the fourth of the nine closing lines, the one for sick pay.
    EXPECT_EQ(all[all.size() - 6],
              "                   - wynagrodzenie za czas choroby                dni      3     "
              "      450,50 zł"_cp);

    // Totals that no longer fit the caller's page: the break goes after the line an earlier call wrote last.
    std::vector<Value> late{args[6], Value::integer(55), Value::integer(60)};
    rt::functions().call("TWORZRAZEM", std::span<Value>(late));
    // 55 + 9 would be 64, more than the page holds, so the totals start a new page and the counter
    // holds just their own nine lines.
    EXPECT_EQ(late[1].number(), 9);
    const std::vector<Line> now = lines();
    ASSERT_EQ(now.size(), all.size() + 9);
    // Exactly one line may carry the mark, the last one written before this call; the mark is set
    // on a record already in the table, not on a new one.
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].page_break, i == all.size() - 1) << i;
}

// Runs the same fixture against the command-line tool, so that the report table is shared between
// real processes.
class BenefitsTool : public BenefitsReport {
protected:
    void SetUp() override {
        // Comes before the rest of the set-up, so that no fixture is built when the tool is not
        // there to run.
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
        BenefitsReport::SetUp();
        // The tool is another process: tables still open here could keep it from opening them.
        ws().close_all();
    }
    // Runs the tool with WORK as its current folder, where the payroll sums are and where the
    // report is written. Error output is joined to the normal output so that messages can be
    // searched for in either.
    testsupport::CommandResult zaszas(const std::string& args) {
        return testsupport::run_command("cd '" + native("C:\\WORK").string() + "' && DOVUR_ROOT='" +
                                        tmp_.path().string() + "' " + testsupport::program_dir() + "/xbtool zaszas " +
                                        args + " 2>&1");
    }
    // Reads a report made by the tool. It takes a free area and its own alias, so a report this
    // process has open under its usual area is not disturbed, and it closes the file again so that
    // the next run can replace it.
    static std::vector<std::string> table_lines(const std::string& path) {
        auto& w = ws();
        const int area = w.first_free();
        w.use(area, path, "KDZAS", {rt::dbf::OpenMode::Shared, true});
        std::vector<std::string> out;
        auto& t = w.area(area);
        for (t.go_top(); !t.eof(); t.skip()) out.push_back(std::string(rt::fmt::rtrim(t.get_text(0))));
        w.close(area);
        return out;
    }
};

TEST_F(BenefitsTool, BuildsTheTableWithTheDialogsAnswers) {
    // The two numbers given as "1,2" become the limits of a range, as the third header line below
    // shows.
    auto r = zaszas("--scope Wszyscy --dept PROD --numbers 1,2 --page-length 40 2004/01 2004/12");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> all = table_lines(native("C:\\WORK\\KD_ZAS.dbf").string());
    ASSERT_GT(all.size(), 3u);
    EXPECT_EQ(all[1], "Za okres od 2004/01 do 2004/12   Dział: PROD"_cp);
    EXPECT_EQ(all[2], "Pracownicy od nr ewid.:      1 do nr ewid.:      2");

    r = zaszas("2004/01 2004/13");
    // Status 1 means the run was refused, for a bad month or missing payroll sums. Status 2 means
    // the arguments could not be used: a month left out, an unknown scope or a page length that is
    // not a number.
    EXPECT_EQ(r.status, 1);
    // Searched for as plain UTF-8: the tool converts its messages from code page 852 before
    // printing them.
    EXPECT_NE(r.out.find("Zły miesiąc"), std::string::npos) << r.out;
    EXPECT_EQ(zaszas("2004/01").status, 2);
    EXPECT_EQ(zaszas("--scope Inni 2004/01 2004/12").status, 2);
    EXPECT_EQ(zaszas("--page-length x 2004/01 2004/12").status, 2);
    std::filesystem::remove(native("C:\\WORK\\PLASUM.DBF"));
    EXPECT_EQ(zaszas("2004/01 2004/12").status, 1);
}

// By name on the payroll sums opened by a report text.
TEST_F(BenefitsTool, ByNameThroughEval) {
    // Indexes here count from 1. The first row of the sums holds 170 in its second column and the
    // eleventh 150 in its fourth. Three months back from June 2020 is March, "2003" as YYMM. From
    // November 1999 to February 2000 is 4 months with both ends counted, across the turn of the
    // century. The 6350 comes from employee 1's July 2004 row: 100 + 6000 + 200 + 50.
    const auto r =
        testsupport::run_command("cd '" + native("C:\\WORK").string() + "' && " + testsupport::program_dir() +
                                 "/xbtool eval --use PLASUM.DBF 'LEN(WYPAZAS(NIL))' 'WYPAZAS(NIL)[1][2]' "
                                 "'WYPAZAS(NIL)[11][4]' \"ODMIES(STOD('20200615'), 3)\" "
                                 "\"ILOSCMIES('9911', '0002')\" "
                                 "\"LEN(F_PRZECWYN('1', STOD('20040815'), NIL, {}))\" "
                                 "\"F_PRZECWYN('1', STOD('20040815'), NIL, {})[17]\" 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    // The table opened without its indexes: the certificate's sums pass over every row (May to July 2004: the
    // rehabilitation benefits and the untaxed ones of July).
    EXPECT_EQ(r.out, "N\t17\nN\t170.00\nN\t150.00\nC\t2003\nN\t4\nN\t18\nN\t6350.00\n");
}

// Two stations in one folder: this process built the report and has it open (as while its print runs); another
// process building the report is refused with its message and this table stays whole.
TEST_F(BenefitsTool, ASecondBuildInTheSameFolderIsRefused) {
    ASSERT_EQ(build(request("2004/01", "2004/12")), hr::BenefitsOutcome::Built);
    const std::vector<std::string> mine = texts();
    auto r = zaszas("2005/01 2005/12");
    EXPECT_EQ(r.status, 1) << r.out;
    // The tool prints the message on one line, with a blank in place of the semicolon that divides
    // it in a box.
    EXPECT_NE(r.out.find("Nie udało się utworzyć zbioru tymczasowego Spróbuj jeszcze raz"), std::string::npos) << r.out;
    EXPECT_EQ(texts(), mine);
    hr::close_benefits_table(false);
    // Read again from the disk after closing, which shows that the refused process changed neither
    // the open table nor the file behind it.
    EXPECT_EQ(table_lines(native("C:\\WORK\\KD_ZAS.dbf").string()), mine);
    // Once it is closed the other station builds its own.
    r = zaszas("2005/01 2005/12");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(table_lines(native("C:\\WORK\\KD_ZAS.dbf").string())[1],
              "Za okres od 2005/01 do 2005/12   Wszystkie działy"_cp);
}

}  // namespace

namespace {

namespace key = rt::key;

// ZASZAS on the headless console from the card of employee 1.
class BenefitsDialog : public BenefitsReport {
protected:
    // Binds a made-up key to a snapshot, so that a test can place it between real keystrokes and
    // see the screen at that moment. The message line is added below the screen rows, because
    // refusals are shown there.
    BenefitsDialog() : install_console_(hc_.console()) {
        hc_.console().set_key(kSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < hc_.console().screen_rows(); ++r) s += hc_.console().screen_text(r) + "\n";
            shots.push_back(s + rt::cp852_to_utf8(rt::message_line_text()));
        });
    }
    // The handler refers to this object, so it is unbound before the members it uses are gone.
    ~BenefitsDialog() override { hc_.console().set_key(kSnap, {}); }
    void SetUp() override {
        BenefitsReport::SetUp();
        // The dialog offers this year (2024).
        payrolltest::write_payroll_sums({month_row("1", "2402", {{"DNIZOPIE", N(2)}, {"ZASOPIE", N(80)}}),
                                         month_row("3", "2403", {{"LOPIEL", N(1)}, {"PIEL", N(153)}})});
        // Widens the selection so that it does not keep employee 1's card from being reached
        // below.
        hr::CONTAINER(5, Value("Wszyscy"));
        ASSERT_TRUE(go_employee("1"));
        // Counts how often the program's own action for this key runs. The dialog is expected to
        // switch such keys off while it is open.
        hc_.console().set_key(-1, [this](const rt::KeyCallContext&) { ++macro_calls; });
    }
    void TearDown() override {
        hc_.console().set_key(-1, {});
        BenefitsReport::TearDown();
    }
    // Saves the setting and then loads the settings again, since changing the array alone would
    // not reach the code that reads them.
    static void erase_after_print(bool on) {
        auto up = hr::INICKADUP();
        up[26] = Value(on);
        ASSERT_TRUE(hr::ZAPKADRYUP(up));
        hr::KADRYUP(1, true);
    }
    void in_keys(std::initializer_list<int> keys) { hc_.input().push_keys(keys); }
    bool kd_zas() const { return std::filesystem::exists(native("C:\\WORK\\KD_ZAS.dbf")); }

    // A negative code, so it cannot be mistaken for a typed character.
    static constexpr int kSnap = -19;
    // Must be declared before the member that installs it: members are built in this order and
    // destroyed in reverse, so the console exists for as long as it is installed.
    rt::HeadlessConsole hc_{25, 80};
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
    int macro_calls = 0;
};

TEST_F(BenefitsDialog, BadMonthRefusedFunctionKeysClearedEscBuildsNothing) {
    // The first snapshot shows the dialog as it opens. The digits then turn the first month into
    // 2004/13, which is refused in the second snapshot. The key -1 follows to show that its action
    // does not run, and Esc leaves the dialog.
    in_keys({kSnap, '2', '0', '0', '4', '1', '3', kSnap, -1, key::Esc, key::Esc});
    hr::ZASZAS();
    ASSERT_EQ(shots.size(), 2u);
    // The dialog opens with the whole of the current year and with the number of the employee
    // whose card is shown as both limits.
    for (const char* label : {"Informacja o pobieranych zasiłkach", "od 2024/01", "do 2024/12", "dla działu",
                              "Pracownicy   od      1", "do      1"})
        EXPECT_NE(shots[0].find(label), std::string::npos) << label << "\n" << shots[0];
    EXPECT_NE(shots[1].find("Zły miesiąc"), std::string::npos) << shots[1];
    // The key was pressed inside the dialog, so a count of zero shows that its action was switched
    // off there.
    EXPECT_EQ(macro_calls, 0);
    EXPECT_FALSE(kd_zas());
}

TEST_F(BenefitsDialog, AcceptedBuildsOffersTheDestinationsAndErasesWhenAsked) {
    // Both settings are tried in one test: with false the report file outlives the print, with
    // true it must be gone. The second pass also shows that a file left by the first does not stop
    // a new build.
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase);
        erase_after_print(erase);
        shots.clear();
        // The dialog accepted as it opens (employee 1 only), the destination menu left.
        in_keys({key::PgDn, kSnap, key::Esc});
        hr::ZASZAS();
        ASSERT_EQ(shots.size(), 1u);
        // The area must be free again under either setting, even though nothing was printed and
        // the menu was simply left.
        EXPECT_EQ(ws().area_of("TMP"), 0) << "closed after the print";
        EXPECT_EQ(kd_zas(), !erase);
        if (!erase) {
            // Opened by hand in the report's usual area, because the helpers that list lines and
            // numbers read from there.
            ws().use(hr::kBenefitsArea, native("C:\\WORK\\KD_ZAS.dbf").string(), "TMP", {});
            // The scope takes in everyone, yet one employee is listed: the number limits that the
            // dialog filled in from the card did the narrowing.
            EXPECT_EQ(numbers_listed(), std::vector<std::string>{"1"});
            EXPECT_EQ(texts()[2], "Pracownicy od nr ewid.:      1 do nr ewid.:      1");
            hr::close_benefits_table(false);
        }
    }
}

}  // namespace
