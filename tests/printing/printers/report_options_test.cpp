// The report options library: the filter rows' checks, the expression they build and its description, the code
// chooser and the small routines of the printer module.
#include <gtest/gtest.h>

#include "../printing_fixture.hpp"
#include "printing/printer_module.hpp"
#include "printing/printers/report_options.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// Shortens the rows in the tests. The column counts from 1 within the report's columns, the
// relation is two characters wide and padded with a space, and a blank join means that no row is
// joined after this one.
hr::FilterRow row(int column, const char* relation, Value value, char join = ' ', const char* left = "",
                  const char* right = "") {
    return hr::FilterRow{column, relation, std::move(value), join, left, right};
}

// Three lists read side by side: the heading for descriptions, the field for the expression and
// the picture for showing a value. The empty picture of the date column leaves its value
// unformatted.
const hr::FilterColumns kColumns{{"Nazwisko", "Kwota", "Data"}, {"NAZWISKO", "KWOTA", "DATA"}, {"@!", "999.99", ""}};

// The rows' checks and the expression builder need no table or screen, so most of these tests pass
// rows straight to the functions; tests that load a standard or run the screen make a table first.
class ReportOptions : public PrintingTest {
protected:
    // Returns the screen as it was while f's alert waited. The keys are queued before the call,
    // F10 for the picture and Enter to close the window; with no alert the text stays empty.
    std::string alert_text(const std::function<void()>& f) {
        std::string shot;
        c().set_key(key::F10, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
        });
        input().push_keys({key::F10, key::Enter});
        f();
        return shot;
    }
};

TEST_F(ReportOptions, ParenthesesMustBalance) {
    // Two are opened in the first row and both closed in the second, so the count has to run over
    // the rows together and not within one row.
    std::vector<hr::FilterRow> rows = {row(1, "= ", Value("A"), '&', "(("),
                                       row(2, "> ", Value::integer(1), ' ', "", "))")};
    EXPECT_TRUE(hr::SPRNAW(rows));
    rows[1].right = ")";
    const std::string shot = alert_text([&] { EXPECT_FALSE(hr::SPRNAW(rows)); });
    EXPECT_NE(shot.find("Błędne ustawienie nawiasów !!"), std::string::npos) << shot;
    // A right parenthesis before its left one.
    rows = {row(1, "= ", Value("A"), '&', "", ")"), row(2, "= ", Value("B"), ' ', "(")};
    alert_text([&] { EXPECT_FALSE(hr::SPRNAW(rows)); });
}

TEST_F(ReportOptions, RelationsAndJoins) {
    // The check also mends the joins: a blank one before another row becomes '&', a chosen 'U' is
    // kept, and the last row's is blanked because nothing follows it.
    std::vector<hr::FilterRow> rows = {row(1, "= ", Value("A")), row(2, "> ", Value::integer(1), 'U'),
                                       row(3, "< ", Value::integer(2), '&')};
    EXPECT_TRUE(hr::SPRLUB(rows));
    EXPECT_EQ(rows[0].join, '&');
    EXPECT_EQ(rows[1].join, 'U');
    EXPECT_EQ(rows[2].join, ' ');
    // A relation left blank cannot be mended, so the rows are refused with a message.
    rows[1].relation = "  ";
    const std::string shot = alert_text([&] { EXPECT_FALSE(hr::SPRLUB(rows)); });
    EXPECT_NE(shot.find("Błędnie zdefiniowane relacje !"), std::string::npos) << shot;
}

TEST_F(ReportOptions, ExpressionOfEachRelationAndType) {
    struct Case {
        hr::FilterRow r;
        bool case_sensitive;
        const char* expected;
    };
    // With "$" the sides change places, since the value is looked for inside the field. Ignoring
    // case wraps both sides in upper(). For a date column "$" compares a month's number. A text
    // that has a double quote in it is put between single quotes.
    const Case cases[] = {
        {row(1, "= ", Value("KOW")), true, "NAZWISKO= \"KOW\""},
        {row(1, "= ", Value("KOW")), false, "upper(NAZWISKO)= upper(\"KOW\")"},
        {row(1, "$ ", Value("KOW")), false, "upper(\"KOW\")$ upper(NAZWISKO)"},
        {row(1, "$ ", Value("KOW")), true, "\"KOW\"$ NAZWISKO"},
        {row(1, "# ", Value("\"x")), true, "NAZWISKO# '\"x'"},
        {row(2, ">=", Value::number(12.5, 1)), false, "KWOTA>=12.5"},
        {row(3, "<=", Value(rt::Date::from_ymd(2024, 5, 31))), false, "DATA<=ctod(\"2024.05.31\")"},
        {row(3, "$ ", Value::integer(5)), false, "5= month(DATA)"},
    };
    // The date is written into the expression in the current format, so the format and the century
    // are fixed before the expressions are built.
    rt::settings().date_format = "yyyy.mm.dd";
    rt::settings().century = true;
    for (const Case& c : cases) EXPECT_EQ(hr::SYNFILTR({c.r}, kColumns, c.case_sensitive), c.expected);

    const std::vector<hr::FilterRow> rows = {row(1, "= ", Value("A"), '&', "("),
                                             row(2, "> ", Value::integer(1), 'U', "", ")"),
                                             row(2, "< ", Value::integer(9))};
    // '&' is written as .and. and 'U' as .or., each after its row's right parenthesis, so the
    // grouping made on the screen is kept.
    EXPECT_EQ(hr::SYNFILTR(rows, kColumns, true), "(NAZWISKO= \"A\".and.KWOTA> 1).or.KWOTA< 9");
}

TEST_F(ReportOptions, AValueWithBothQuotesStaysOneLiteral) {
    // Put between double quotes as it stands, this text would end after the first letter and the
    // rest would be evaluated as an expression. Neither kind of quote alone can hold it.
    const std::string evil = "a\"+QOUT('x')+\"b'";
    const std::string lit = hr::filter_literal(Value(evil));
    // The literal is judged by evaluating it: whatever form it takes, it must give back the same
    // text.
    const Value back = rt::eval_text(lit);
    ASSERT_TRUE(back.is_text()) << lit;
    EXPECT_EQ(back.text(), evil);
    EXPECT_EQ(rt::eval_text(hr::filter_literal(Value("\"q"))).text(), "\"q");
}

TEST_F(ReportOptions, DescriptionLinesForTheReportHead) {
    const std::vector<hr::FilterRow> rows = {row(1, "= ", Value("kow"), '&', "("),
                                             row(2, "> ", Value::integer(5), 'U', "", ")"),
                                             row(2, "< ", Value::integer(9))};
    const std::vector<std::string> lines = hr::FLT2NPOCZ(rows, kColumns);
    ASSERT_EQ(lines.size(), 3u);
    // The picture "@!" turns "kow" into capitals, and '&' is shown to the reader as "i".
    EXPECT_EQ(lines[0], "( Nazwisko= \"KOW\"  i ");
    // The picture "999.99" makes the number six characters wide, so two spaces stand before 5.00
    // besides the one that belongs to the relation. 'U' is shown as "lub".
    EXPECT_EQ(lines[1], " Kwota>   5.00 ) lub ");
    EXPECT_EQ(lines[2], " Kwota<   9.00 ");
}

TEST_F(ReportOptions, AStandardSavedAndLoadedBackWithItsRows) {
    // Dates are stored as text in the current format, so the same settings must hold when the
    // standard is saved and when it is loaded.
    rt::settings().date_format = "yyyy.mm.dd";
    rt::settings().century = true;
    // The table gives the filter a field NR to work on, because loading a standard also tries its
    // filter.
    make_table(3);
    hr::ReportOptionsSet set;
    set.type = "2";
    set.sort = "1";
    set.sum = "TAK";
    set.case_sensitive = true;
    set.rows = {row(1, "$ ", Value("Poz"), '&', "(("), row(2, "> ", Value::number(12.5, 1), 'U', "", ")"),
                row(3, "<=", Value(rt::Date::from_ymd(2024, 5, 31)), ' ', "", ")")};
    set.filter = "NR>1";
    ASSERT_TRUE(hr::save_report_standard("RAPA.DEW", set));
    // The row's fixed layout: two characters for the left parentheses, two for the right, two for
    // the column's number, one for the join and two for the relation, then the value's type letter
    // and the value.
    EXPECT_EQ(hr::dew_row_text(set.rows[0]), "((   1&$ CPoz");
    EXPECT_EQ(hr::dew_row_text(set.rows[2]), "  )  3 <=D2024.05.31");

    // The second argument lists the types the report has; the saved "2" must be among them for the
    // standard to be valid.
    const auto loaded = hr::load_report_standard("RAPA.DEW", {"1", "2"});
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->valid);
    EXPECT_EQ(loaded->set.type, "2");
    EXPECT_EQ(loaded->set.sum, "TAK");
    EXPECT_TRUE(loaded->set.case_sensitive);
    ASSERT_EQ(loaded->set.rows.size(), 3u);
    // Comparing the text form covers each part of a row at once, the value's type included.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(hr::dew_row_text(loaded->set.rows[i]), hr::dew_row_text(set.rows[i]));
}

TEST_F(ReportOptions, AStandardWhoseFilterFailsOrTypeIsUnknownIsNotTaken) {
    make_table(1);
    struct Case {
        const char* what;
        std::string filter, type;
        bool valid;
    };
    // Each refused case has a single reason: in the last one the filter is empty, so the unknown
    // type alone makes the standard invalid.
    const Case cases[] = {
        {"a plain filter", "NR>0 .and. \"Poz\"$NAZWA", "1", true},
        {"a field that is not there", "BRAK>1", "1", false},
        {"a function the restricted mode refuses", "FERASE(\"RAPDEMO.DBF\")=0", "1", false},
        {"a type the report does not have", "", "9", false},
    };
    for (const Case& c : cases) {
        hr::ReportOptionsSet set;
        set.type = c.type;
        set.filter = c.filter;
        // Saving does not judge the content, so the refused standards are written as well; the
        // verdict comes with loading.
        ASSERT_TRUE(hr::save_report_standard("RAPB.DEW", set)) << c.what;
        const auto loaded = hr::load_report_standard("RAPB.DEW", {"1", "2"});
        // A standard that was read but cannot be used still gives a result, with valid set to
        // false. An empty result means that there is no such file, as the last check shows.
        ASSERT_TRUE(loaded) << c.what;
        EXPECT_EQ(loaded->valid, c.valid) << c.what;
    }
    // The filter with FERASE was refused before it could run, so the table's file is still there.
    EXPECT_TRUE(std::filesystem::exists(dir() / "RAPDEMO.DBF"));
    EXPECT_FALSE(hr::load_report_standard("BRAK.DEW", {}));
}

TEST_F(ReportOptions, TheScreenBuildsAFilterAndRunsWithIt) {
    make_table(5);
    rt::Memvars& mv = rt::memvars();
    auto texts = [](std::initializer_list<const char*> items) {
        Value a = Value::array(0);
        for (const char* i : items) a.array_items().push_back(Value(i));
        return a;
    };
    // The screen takes its description of the report from memory variables, so they are declared
    // before OBWYDR runs. The first three arrays go side by side: heading, field and picture of
    // each column.
    mv.declare_private("TNAE") = texts({"Numer", "Nazwa"});
    mv.declare_private("TNAZ") = texts({"NR", "NAZWA"});
    mv.declare_private("TPIK") = texts({"999", "@!"});
    mv.declare_private("TTYP") = texts({"A", "B"});
    mv.declare_private("TOPTYP") = texts({"Pelny", "Skrocony"});
    mv.declare_private("TINF") = texts({"Wszystkie kolumny raportu z sumami na koncu strony", ""});
    mv.declare_private("TSORT") = texts({"Numer"});
    mv.declare_private("ZBD") = Value("RAP");
    mv.declare_private("T") = Value("D");
    std::vector<std::string> shots;
    // F10 is pressed twice below, once in the value's entry and once in the list of types, so the
    // pictures are kept apart in a vector.
    c().set_key(key::F10, [&](const rt::KeyCallContext&) {
        std::string shot;
        for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
        shots.push_back(shot);
    });
    // "Filtr": a new row, column "Numer", relation ">", value 3; End builds the filter. "Typ": the second.
    // "Wykonaj" saves the default standard and sets the filter.
    input().push_keys({key::Right, key::Right, key::Enter, key::Enter, key::Down, key::Down, key::Enter, key::F10});
    input().push_text("3");
    input().push_keys({key::Enter, key::End});
    input().push_keys({key::Right, key::Right, key::Enter, key::F10, key::Down, key::Enter});
    input().push_keys({key::Home, key::Enter});
    EXPECT_TRUE(hr::OBWYDR());
    // "Numer" was chosen on the screen, but the filter set on the table names its field, NR.
    EXPECT_EQ(table().filter(), "NR> 3");
    // The variable gets the chosen type's own code: Down moved to the second type, whose entry in
    // TTYP is "B".
    EXPECT_EQ(mv.find("NZ")->text(), "B");
    // The default standard's file is named after the variable ZBD, here "RAP".
    EXPECT_TRUE(std::filesystem::exists(dir() / "RAP.DEW"));
    ASSERT_EQ(hr::JAKIFILTR().size(), 1u);
    // The description uses the heading and the picture: "999" makes the value three characters
    // wide, "  3".
    EXPECT_EQ(hr::JAKIFILTR()[0], " Numer>   3 ");
    ASSERT_EQ(shots.size(), 2u);
    // The value's entry with its key help.
    EXPECT_NE(shots[0].find("Strzałki Home End Del Backsp Ins ^Y ^U PgUp PgDn Enter Esc"), std::string::npos)
        << shots[0];
    // The type list with the chosen type's description beside it, 23 characters a line, and the filter's row.
    for (const char* line : {" Wszystkie kolumny rapor", " tu z sumami na koncu st", " rony", " Numer>   3"})
        EXPECT_NE(shots[1].find(line), std::string::npos) << line << "\n" << shots[1];
}

TEST_F(ReportOptions, CodeChooserOffersTheTokenLabels) {
    hr::WINCHNG2PRN();
    EXPECT_EQ(hr::printer_module().code_labels().size(), 26u);
    std::string shot;
    c().set_key(key::F10, [&](const rt::KeyCallContext&) {
        for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
    });
    input().push_keys({key::F10, key::Enter});
    // The chooser opens on its first entry, and that is code number 5: the four driver columns
    // before it are not offered.
    EXPECT_EQ(hr::PRNGETCODE(), 5);
    EXPECT_NE(shot.find("Zmiana wiersza"), std::string::npos) << shot;
    input().push_keys({key::Esc});
    // Esc gives 0 whatever code was passed in, so a caller must treat 0 as nothing chosen.
    EXPECT_EQ(hr::PRNGETCODE(6), 0);

    // With no labels there is nothing to list, so a warning comes up in place of the chooser and
    // the result is again 0.
    hr::printer_module().code_labels().clear();
    shot = alert_text([] { EXPECT_EQ(hr::PRNGETCODE(), 0); });
    EXPECT_NE(shot.find("Nie zainicjowany sterownik drukarki"), std::string::npos) << shot;
}

TEST_F(ReportOptions, OneDocumentModeOnlyForThePagePrinter) {
    hr::PRNCONFGET(hr::prn::kKind, Value::integer(hr::prn::kKindPdf));
    EXPECT_FALSE(hr::SETONEDOCUMENT(Value(true)));
    EXPECT_FALSE(hr::printer_module().one_document());
    hr::PRNCONFGET(hr::prn::kKind, Value::integer(hr::prn::kKindStd));
    // The function returns the mode as it was before the call, which is why switching it on gives
    // false here.
    EXPECT_FALSE(hr::SETONEDOCUMENT(Value(true)));
    EXPECT_TRUE(hr::printer_module().one_document());
    // A value that is not a logical one switches the mode off; the result is the earlier state,
    // true.
    EXPECT_TRUE(hr::SETONEDOCUMENT(Value("x")));
    EXPECT_FALSE(hr::printer_module().one_document());
}

TEST_F(ReportOptions, MarginConvertersWithoutAPrinterGiveZero) {
    // No printer was started in this test, so there is nothing to convert the margin with; the
    // converters give 0 for a logical and for an empty value alike.
    EXPECT_EQ(hr::RECALCLEFTMARGIN(Value(true), 10), 0);
    EXPECT_EQ(hr::RECALCBOTTOMMARGIN(Value(), 10), 0);
    EXPECT_TRUE(hr::ISLPT("lpt1"));
    EXPECT_FALSE(hr::ISLPT("LPT2"));
}

}  // namespace
