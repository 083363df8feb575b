// User-defined reports: the definition file, the name rule, the number agreement, the column choice, the condition
// pieces and the run over a small catalogue and a few employees.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "../employees/card/card_form_fixture.hpp"
#include "../printing/libreoffice.hpp"
#include "../printing/list_output.hpp"
#include "declarations/user_reports/conditions.hpp"
#include "declarations/user_reports/definition.hpp"
#include "declarations/user_reports/designer.hpp"
#include "declarations/user_reports/run.hpp"
#include "declarations/user_reports/screens.hpp"
#include "declarations/user_reports/working_rows.hpp"
#include "employees/history.hpp"
#include "employees/history/row_on_date.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/get/get.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/sets.hpp"
#include "support/child_process.hpp"

namespace {

using rt::Value;
using namespace hr::user_reports;

// ---------------------------------------------------------------- pure pieces

TEST(UserReportWords, KoncowkaAgreesWithTheNumber) {
    // The third ending is what a number takes unless it is 1 or ends in 2 to 4 outside the teens.
    // So 22 and 122 give "znaki", 12 and 112 give "znaków", and 21 gives "znaków" too: the
    // singular belongs to the number 1 alone, not to a last digit of 1.
    const std::vector<std::pair<long, std::string>> cases = {{1, "1 znak"},       {2, "2 znaki"},    {4, "4 znaki"},
                                                             {5, "5 znaków"},     {11, "11 znaków"}, {12, "12 znaków"},
                                                             {14, "14 znaków"},   {21, "21 znaków"}, {22, "22 znaki"},
                                                             {112, "112 znaków"}, {122, "122 znaki"}};
    // The wanted texts are written in UTF-8 and converted here, because KONCOWKA takes its endings
    // and gives its result in code page 852.
    for (const auto& [n, want] : cases) EXPECT_EQ(KONCOWKA("znak", "", "i", "ów"_cp, n), rt::utf8_to_cp852(want)) << n;
    // An asterisk before the word leaves the number out of the result: 22 still chooses the ending
    // "i", but only "znaki" comes back.
    EXPECT_EQ(KONCOWKA("*znak", "", "i", "ów"_cp, 22), "znaki");
    // A blank already standing before the word is not doubled: the result has one blank between 5
    // and "pracowników", just as for a word given without it.
    EXPECT_EQ(KONCOWKA(" pracownik", "", "ów"_cp, "ów"_cp, 5), "5 pracowników"_cp);
}

// Two refusals with different texts. The shape of the name is wrong when it is empty, longer than
// eight characters or holds a blank, a dot or a path sign. A well-shaped name is still refused
// when it belongs to a table or file of the system, because a report's name also names the working
// table it writes. An empty answer means the name may be used.
TEST(UserReportNames, OnlyLettersDigitsAndUnderscoreAndNoSystemFile) {
    const std::string bad = "Błędna nazwa zbioru, nie może być odstępów ani kropki"_cp;
    const std::string taken = "Ta nazwa jest zajęta przez zbiór systemu"_cp;
    // ABCDEFGHI has nine letters and fails on length, while PERSONEL with eight passes the shape
    // and fails as taken. The lower-case "opisy" shows that the comparison with the system's names
    // ignores case, and KD_ST1 that an allowed underscore does not help a taken name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LISTA_1", ""},   {"A B", bad},       {"A.B", bad},        {"..\\X", bad},    {"/tmp/x", bad},
        {"", bad},         {"ABCDEFGHI", bad}, {"PERSONEL", taken}, {"opisy", taken},  {"UZYTK", taken},
        {"KD_ST1", taken}, {"ROBDD", taken},   {"ROBDRUK", taken},  {"PRNREK", taken}, {"KD_DEFI", taken}};
    for (const auto& [name, want] : cases) EXPECT_EQ(name_refusal(name), want) << name;
}

// The paper and the print size give the characters of a line, and what is left after the line
// number is the room for columns. Narrow paper at size 2 has 96 characters; with numbering on,
// five of them go to the number, so derive leaves dl at 91.
TEST(UserReportLayout, LineWidthsAndTheColumnsThatFit) {
    EXPECT_EQ(line_width("S", 1), 136);
    EXPECT_EQ(line_width("S", 5), 272);
    EXPECT_EQ(line_width("W", 2), 96);
    EXPECT_EQ(line_width(" ", 4), 136);
    ReportDefinition d;
    d.p1 = "W", d.p2 = 2, d.p3 = true;
    derive(d);
    ASSERT_EQ(d.dl, 91);
    auto entry = [](const char* code, int w) {
        CatalogueEntry e;
        e.code = code, e.width = w;
        return e;
    };
    // Columns are parted by one character, and there is none after the last: 40 + 1 + 50 = 91
    // fills the line exactly and leaves 0 free. Counting a separator for every column would
    // wrongly refuse the second one.
    ColumnChoice fits(d.dl);
    std::string why;
    EXPECT_TRUE(fits.toggle(entry("  1", 40)));
    EXPECT_TRUE(fits.toggle(entry("  2", 50)));
    EXPECT_EQ(fits.free(), 0);
    // A new choice, so that the limit is tried on a single column: 92 characters do not fit in 91
    // and the reason is given, while a column of exactly 91 is taken. The refused column leaves
    // nothing behind, or the next toggle would fail.
    ColumnChoice wide(d.dl);
    EXPECT_FALSE(wide.toggle(entry("  3", 92), &why));
    EXPECT_EQ(why, "Pole zbyt długie - dopisanie niemożliwe"_cp);
    EXPECT_TRUE(wide.toggle(entry("  3", 91)));

    // Three columns take 10 + 1 + 20 + 1 + 30 = 62 characters. With the middle one gone, its
    // separator goes too and 10 + 1 + 30 = 41 remain taken.
    ColumnChoice three(80);
    three.toggle(entry("  1", 10));
    three.toggle(entry("  2", 20));
    three.toggle(entry("  3", 30));
    EXPECT_EQ(three.free(), 80 - 62);
    three.toggle(entry("  2", 20));  // chosen again: removed
    // Positions count from 1 and close up after a removal, so the third column becomes the second;
    // 0 means that the column is not chosen. The list is the codes joined in their order, three
    // characters each with leading blanks, which is how a definition stores it.
    EXPECT_EQ(three.position("  3"), 2);
    EXPECT_EQ(three.position("  2"), 0);
    EXPECT_EQ(three.free(), 80 - 41);
    EXPECT_EQ(three.list(), "  1  3");
}

// The list of summed columns is a string of three-character codes. FINSUM answers with the place
// of a code counted in codes, not characters, so " 20" in " 10 20 30" is 2, and 0 means absent.
// toggle_sum adds a missing code at the end and cuts out one that is there.
TEST(UserReportSums, FinsumAndTheToggle) {
    EXPECT_EQ(FINSUM(" 10 20 30", " 20"), 2);
    EXPECT_EQ(FINSUM(" 10 20 30", " 40"), 0);
    EXPECT_EQ(toggle_sum(" 10 20", " 30"), " 10 20 30");
    EXPECT_EQ(toggle_sum(" 10 20 30", " 20"), " 10 30");
}

// ---------------------------------------------------------------- conditions

CatalogueEntry field_entry(const char* field, const char* type, int width, const char* description = "Pole") {
    // Builds a catalogue entry by hand with just what the condition functions are tried on; the
    // code is the same for every entry, since no case here depends on it.
    CatalogueEntry e;
    e.code = "  1", e.field = field, e.type = type, e.width = width, e.description = description;
    return e;
}

class UserReportConditions : public ::testing::Test {
protected:
    // The pieces call functions of the program, such as PODAJSTAZ and STANWDNIU, and the golden
    // test compiles every piece it gets, so the functions are registered before each test.
    void SetUp() override { hr::register_system_functions(); }
};

TEST_F(UserReportConditions, GoldenTextsForEachKindOfField) {
    struct Case {
        const char* field;
        const char* type;
        int width;
        const char* op;
        const char* value;
        const char* expr;
    };
    // Each row pins the exact expression for one kind of field. Texts lose their trailing blanks
    // and take the first delimiter they do not contain: an apostrophe, then a double quote, then
    // square brackets. Numbers lose the thousands dots and get a decimal point, so "1.234.567,89"
    // becomes 1234567.89. Dates are compared as DTOS text, and an employee number is padded to six
    // characters and quoted although its type is "A".
    const Case cases[] = {
        {"NAZWISKO", "C", 31, "=", "KOWALSKI  ", "NAZWISKO='KOWALSKI'"},
        {"NAZWISKO", "C", 31, "<>", "O'NEIL", "NAZWISKO<>\"O'NEIL\""},
        {"NAZWISKO", "C", 31, ">=", "A'B\"C", "NAZWISKO>=[A'B\"C]"},
        {"DZIAL", "K", 4, "=", "01", "DZIAL='01'"},
        {"ZASRODZ", "K", 1, "=", "1", "(ZASRODZ='1' .or. ZASRODZ='T')"},
        {"ZASRODZ", "K", 1, "<>", "1", "(ZASRODZ<>'1' .and. ZASRODZ<>'T')"},
        {"ZASRODZ", "K", 1, "=", "2", "ZASRODZ='2'"},
        {"RRMM", "K", 4, "=", "2401", "STU+RRMM='22401'"},
        {"RMWYPL", "K", 4, "<", "9912", "STUW+RMWYPL<'19912'"},
        {"GINV", "B", 2, "=", "1s", "IIF(EMPTY(DINVOD),WYSWINW(INWALIDA(NREWID,D_ZW)),WYSWINW(GINV))='1s'"},
        {"INWALIDA", "K", 1, "<>", "0 ", "WYSWINW(INWALIDA)<>'0'"},
        {"D_URL", "B", 10, ">", "20240301", "DTOS(CTOD(WDDATAURL()))>'20240301'"},
        {"NREWID", "A", 6, "=", "12", "NREWID='    12'"},
        {"ETAT", "A", 5, ">", "0,5", "ETAT>0.5"},
        {"BRUTTO", "A", 12, "<=", "1.234.567,89", "BRUTTO<=1234567.89"},
        {"URLNAL", "N", 4, ">=", "26", "LWDLICZUNAL()>=26"},
        {"URLOP", "N", 7, ">", "8", "LWDLICZUBIEZ()>8"},
        {"POZOSTAJE", "N", 7, "<>", "0", "LWDLICZUZAL()<>0"},
        {"DNI", "N", 4, "<", "10", "DNI<10"},
        {"D_DEZA", "D", 8, ">", "2024.01.15", "DTOS(D_DEZA)>'20240115'"},
        {"D_DEZA", "D", 8, "=", "", "DTOS(D_DEZA)=''"},
        {"D_WYNZAS", "D", 8, ":", "20240101", "STANWDNIU('D_WYNZAS',STOD('20240101'),TYPUMOWY,D_UM)"},
        {"D_ST", "S", 8, ">=", "020300",
         "SUBSTR(PODAJSTAZ(D_ST,D_ZW),1,2)+SUBSTR(PODAJSTAZ(D_ST,D_ZW),10,2)+SUBSTR(PODAJSTAZ(D_ST,D_ZW),20,2)>=' 2 3 "
         "0'"},
    };
    // Comparing texts alone would let a wrong golden text through, so each piece must also compile
    // in the report mode. The reason for a refusal is printed when no piece comes back, which is
    // why it is passed in.
    for (const Case& c : cases) {
        std::string why;
        // Some rows need more than quoting. ZASRODZ counts '1' and 'T' as one value, so "=" joins
        // them with .or. and "<>" must join them with .and., or it would be true for every row.
        // RRMM has a two-digit year and gets a century digit before it: 2401 becomes '22401' and
        // 9912 becomes '19912', which puts 1999 before 2024 in a text comparison.
        const auto p = condition_piece(field_entry(c.field, c.type, c.width), c.op, c.value, &why);
        ASSERT_TRUE(p) << c.field << " " << why;
        EXPECT_EQ(p->expr, c.expr) << c.field;
        EXPECT_NO_THROW(rt::compile(p->expr, rt::CompileMode::Report)) << p->expr;
    }
    // The length of service is typed as six digits, two each for years, months and days. The
    // expression compares blank-padded pairs, so 020300 becomes ' 2 3 0', while the readable text
    // spells the same value out after the field's description padded to 25 characters.
    const std::string label = "Staż pracy"_cp;
    const auto s = condition_piece(field_entry("D_ST", "S", 8, label.c_str()), ">=", "020300");
    EXPECT_EQ(s->readable, rt::fmt::padr("Staż pracy"_cp, 25) + " >= 2 lat, 3 mies., 0 dni");
}

// A string literal has three possible delimiters here, and this value holds an apostrophe, a
// double quote and a closing bracket, so no literal can carry it. It has to be refused with a
// message, since otherwise the rest of the value would be read as part of the expression.
TEST_F(UserReportConditions, AValueWithEveryQuoteIsRefusedAndTheOperatorsFollowTheField) {
    std::string why;
    EXPECT_FALSE(condition_piece(field_entry("NAZWISKO", "C", 31), "=", "a'b\"c]d", &why));
    EXPECT_EQ(why, "Wartość zawiera niedozwolone znaki"_cp);
    // The day must exist: 30 February is refused even in a leap year such as 2024, although the
    // text has the right shape.
    EXPECT_FALSE(condition_piece(field_entry("D_DEZA", "D", 8), "=", "2024.02.30", &why));
    // ZASRODZ is offered equality and inequality only, as its values are codes for which less and
    // greater have no use. A date field such as D_DEZA gets six operators, and DINVOD ends its
    // list with ":", the sign that turns into a STANWDNIU call for the state on a day.
    EXPECT_EQ(operators_for(field_entry("ZASRODZ", "K", 1)), (std::vector<std::string>{"=", "<>"}));
    EXPECT_EQ(operators_for(field_entry("DINVOD", "D", 8)).back(), ":");
    EXPECT_EQ(operators_for(field_entry("D_DEZA", "D", 8)).size(), 6u);
    // The input picture depends on the field as well as on its type. Three fields of type "A" get
    // three different pictures: plain digits for the employee number, three decimals for ETAT and
    // thousands with two decimals for an amount. For type "C" the width sets the number of signs,
    // 3 giving "!!!".
    EXPECT_EQ(PICER("C", 3, "X"), "@K !!!");
    EXPECT_EQ(PICER("A", 6, "NREWID"), "999999");
    EXPECT_EQ(PICER("A", 5, "ETAT"), "@E 9.999");
    EXPECT_EQ(PICER("A", 12, "DO_WYP"), "@E 9,999,999.99");
    EXPECT_EQ(PICER("S", 8, "D_ST"), "@R 99/99/99");
    EXPECT_EQ(PICER("N", 4, "DNI"), "9999");
}

TEST_F(UserReportConditions, JoinsParenthesesAndTheLimit) {
    ConditionBuilder b;
    b.add({"A=1", "a"}, false);
    b.add({"B=2", "b"}, false);
    b.parenthesise();
    b.add({"C=3", "c"}, true);
    EXPECT_EQ(b.expr(), "(A=1 .and. B=2) .or. C=3");
    EXPECT_EQ(b.readable(), "(a I b) LUB c");
    // The builder is filled exactly to its limit, and the next condition must be refused without
    // touching what is there. A half-done add would leave a dangling .or. at the end of an
    // expression that could no longer be compiled.
    ConditionBuilder many;
    for (int i = 0; i < kMaxConditions; ++i) ASSERT_TRUE(many.add({"X=1", "x"}, true));
    const std::string before = many.expr();
    std::string why;
    EXPECT_FALSE(many.add({"Y=1", "y"}, true, &why));
    EXPECT_EQ(why, "Zbyt dużo warunków - dopisanie niemożliwe"_cp);
    EXPECT_EQ(many.expr(), before);
    // A long readable condition is cut to three lines, and the last carries the mark of the cut:
    // its text ends at 75 characters and "..." follows. Here 3 x 75 = 225 of the 300 characters
    // are shown.
    const auto lines = readable_lines(std::string(300, 'x'));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(75), "...");
}

// ---------------------------------------------------------------- definitions on disk

class UserReports : public CardFormFixture {
protected:
    // Opens the tables a report can draw on beyond those of the card fixture. The assertion prints
    // the id, so a table that will not open is known at once instead of failing later in a run.
    void SetUp() override {
        CardFormFixture::SetUp();
        for (int id : {hr::kUrlopId, 155, 164, 171, kOpisyId, kDefesId, 237})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
        hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    }
    // A catalogue row: code, field, type, width, headings, the sets it is offered for.
    static void entry(const char* code, const char* field, const char* type, int width, const char* head,
                      const char* sets, const char* formula = "") {
        // One heading text serves as both the description and the first heading line, and the
        // second heading line stays empty. The texts are converted because the tables hold code
        // page 852.
        cardtest::Row r{{"KOLEJN", Value(code)},         {"OPIS", Value(rt::utf8_to_cp852(head))},
                        {"POLE", Value(field)},          {"TYP", Value(type)},
                        {"DLUG", Value::integer(width)}, {"NAGL1", Value(rt::utf8_to_cp852(head))},
                        {"NAGL2", Value(std::string())}, {"ALGOL", Value(formula)}};
        // Each character of the sets marks one of the ZBIOR fields: digits stand for 1 to 9, and
        // letters go on from there, so "a" is 10 and "b" is 11. "127" therefore offers the column
        // in sets 1, 2 and 7. A number past 10 falls to ZBIOR11, so a letter after "b" would mark
        // that one as well.
        for (char s : std::string(sets)) {
            const int n = s >= 'a' ? s - 'a' + 10 : s - '0';
            r.push_back({n == 1    ? "ZBIOR1"
                         : n == 2  ? "ZBIOR2"
                         : n == 3  ? "ZBIOR3"
                         : n == 4  ? "ZBIOR4"
                         : n == 5  ? "ZBIOR5"
                         : n == 6  ? "ZBIOR6"
                         : n == 7  ? "ZBIOR7"
                         : n == 8  ? "ZBIOR8"
                         : n == 9  ? "ZBIOR9"
                         : n == 10 ? "ZBIOR10"
                                   : "ZBIOR11",
                         Value("X")});
        }
        add("OPISY", r);
    }
    // The codes are three characters wide with leading blanks, as they stand in a definition's
    // column list. ETAT and D_WYNZAS are offered for the history (set 6), TYP_ABSEN and DNI for
    // the absences (set 5). Code 90 has a formula, so its text is computed and not read from a
    // field.
    void catalogue() {
        entry(" 10", "NREWID", "C", 6, "Nr ew.", "127");
        entry(" 20", "NAZWISKO", "C", 12, "Nazwisko", "127");
        entry(" 30", "D_DEZA", "D", 11, "Zatrudniony", "127");
        entry(" 40", "DZIAL", "K", 14, "Dział", "127");
        entry(" 50", "ETAT", "N", 5, "Etat", "6");
        entry(" 60", "TYP_ABSEN", "C", 2, "Absencja", "5");
        entry(" 70", "DNI", "N", 4, "Dni", "5");
        entry(" 80", "D_WYNZAS", "D", 10, "Od dnia", "6");
        entry(" 90", "NAZWISKO", "B", 8, "Duże", "12", "UPPER(LEFT(NAZWISKO,8))");
    }
    // Each employee is there for a case: 3 is dismissed, 2 has the department code 99 that KODY
    // does not describe, and 4 has no department. The hiring dates of 1, 2 and 4 run 2020, 2019,
    // 2021, so an order by date differs from the order by number.
    void people() {
        employee("1", " ", "NOWAK", "JAN", {{"D_DEZA", Value(D(2020, 3, 1))}, {"DZIAL", Value("01")}});
        employee("2", " ", "ADAMSKA", "EWA", {{"D_DEZA", Value(D(2019, 5, 2))}, {"DZIAL", Value("99")}});
        employee("3", "T", "ZWOLNIONY", "PIOTR", {{"D_DEZA", Value(D(2010, 1, 1))}});
        employee("4", " ", "BORUCKI", "ADAM", {{"D_DEZA", Value(D(2021, 7, 9))}});
        add("KODY", {{"TYPKO", Value::integer(12)}, {"KOD", Value("01")}, {"OPIS", Value("KSIEGOWOSC")}});
    }
    // derive has to come last, because it works out the widths and the describing texts from the
    // fields set before it. A test that later changes one of these, such as zb1, and needs the
    // texts to agree calls derive again; a condition or the summed columns can be set afterwards.
    static ReportDefinition definition(const std::string& columns, const std::string& extra = "++") {
        ReportDefinition d;
        d.zb1 = extra;
        d.p3 = true;
        d.lista = columns;
        d.tyt1 = "LISTA TESTOWA";
        derive(d);
        return d;
    }
    // Runs a saved definition without dialogs and gives back the print file's bytes. The results
    // are kept apart: "<refused>" when the run did not end as Done, and an empty text when it
    // ended well but wrote no file.
    static std::string run(const std::string& name, RunOptions o = {}) {
        o.interactive = false;
        o.print_file = "OUT.PRN";
        std::error_code ec;
        // The print file of an earlier run in the same test is removed first; otherwise a run that
        // printed nothing would hand back the old report. The error code takes up the case in
        // which there is no such file.
        std::filesystem::remove(rt::fs::native_path("OUT.PRN"), ec);
        const RunResult r = WYKONAJ(name, o);
        if (r != RunResult::Done) return "<refused>";
        if (!rt::fs::file_exists("OUT.PRN")) return {};
        return testsupport::read_bytes(rt::fs::native_path("OUT.PRN"));
    }
    // Marks a table's last record deleted.
    static void delete_last(std::string_view alias) {
        // Goes to the highest record number, so it must be called straight after the row to be
        // deleted was added. The record is locked before the deletion mark is set, and the change
        // is committed before the lock is given back.
        auto& wa = area(alias);
        wa.go_to(wa.reccount());
        ASSERT_TRUE(wa.lock_record(0));
        wa.delete_record();
        wa.commit();
        wa.unlock_all();
    }
    // The report's lines that begin with a line number (the print file's margin taken off).
    static std::vector<std::string> numbered(const std::string& out) {
        // Picks the detail lines out of a printed report, so that tests can count rows without
        // depending on headings, rulers or the sum line. A line such as "     1      1 NOWAK"
        // comes back as "1      1 NOWAK".
        std::vector<std::string> lines;
        std::string text = out;
        // The print file carries the new-line code as the token ~~NL, and without turning it into
        // a real line end several report lines would be read as one.
        for (std::size_t at; (at = text.find("~~NL")) != std::string::npos;) text.replace(at, 4, "\n");
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t to = text.find('\n', from);
            if (to == std::string::npos) to = text.size();
            std::string l = text.substr(from, to - from);
            from = to + 1;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            const std::size_t start = l.find_first_not_of(' ');
            if (start == std::string::npos) continue;
            const std::size_t end = l.find(' ', start);
            // A line counts when its first word is made of digits and something follows it. A
            // number standing alone on its line is dropped, as are the headings with L.P. and the
            // sums with RAZEM, whose first words are not numbers.
            if (end == std::string::npos || end == l.size() - 1) continue;
            if (l.substr(start, end - start).find_first_not_of("0123456789") == std::string::npos)
                lines.push_back(l.substr(start));
        }
        return lines;
    }
};

// The names in the file are compared as a whole set, so a variable that is missing and one that is
// too many both fail. The second half reads the file back and checks that nothing marks it as an
// older one, which would send it through the conversion again.
TEST_F(UserReports, TheWydFileHoldsExactlyTheDefVariables) {
    ReportDefinition d = definition(" 10 20");
    d.sumy = " 50";
    d.wrnk = "NAZWISKO='A'";
    write_definition("TEST.wyd", d);
    std::set<std::string> names;
    for (const auto& e : rt::read_mem_file(rt::fs::native_path("TEST.wyd"))) names.insert(e.name);
    const std::set<std::string> want = {"DEF_ZB",    "DEF_ZB1",  "DEF_XXX",    "DEF_P1",    "DEF_P2",
                                        "DEF_P3",    "DEF_LR",   "DEF_DL",     "DEF_DLUD",  "DEF_ODST",
                                        "DEF_LISTA", "DEF_SUMY", "DEF_WRNK",   "DEF_LST1",  "DEF_TYT1",
                                        "DEF_TYT2",  "DEF_TYT3", "DEF_TXTDEF", "DEF_TXTPAR"};
    EXPECT_EQ(names, want);
    const auto back = read_definition("TEST.wyd");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->older);
    EXPECT_EQ(back->def.lista, " 10 20");
    EXPECT_EQ(back->def.wrnk, "NAZWISKO='A'");
    // The paper text ends with an open parenthesis on purpose: definition_lines puts the number of
    // characters in a line after it and closes it when the definition is shown.
    EXPECT_EQ(back->def.txtpar, "PAPIER WĄSKI, DRUK 10 CPI (PICA), Z NUMERACJĄ ("_cp);
    EXPECT_EQ(back->def.txtdef, " - PRACOWNICY ");
}

TEST_F(UserReports, AnOlderDefinitionIsConvertedBothWaysAndSaved) {
    // An older file differs in more than its column codes: the print size is the text "2" instead
    // of a number, the numbering is "L" instead of a logical value, and the sets are two-letter
    // codes. Several variables of a present file, such as DEF_SUMY, are not there at all.
    std::vector<rt::MemEntry> old = {{"DEF_ZB", Value("GL")}, {"DEF_ZB1", Value("AB")},
                                     {"DEF_P1", Value("S")},  {"DEF_P2", Value("2")},
                                     {"DEF_P3", Value("L")},  {"DEF_LISTA", Value(" 40 35140286230281")},
                                     {"DEF_WRNK", Value("")}, {"DEF_TYT1", Value("STARY")}};
    rt::write_mem_file(rt::fs::native_path("STARY.wyd"), old);
    auto s = read_definition("STARY.wyd");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->older);
    // The conversion changes the definition in place and returns the messages for the user. Here
    // there is one, for the column that no longer exists, and it agrees with the list: six codes
    // go in and five come out.
    const auto messages = POPRAWDEF1(*s);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "WYDRUKI ZE STAREJ WERSJI KADR!;Kolumna \"PRZEDS.WYRÓŻN.\" została usunięta z wydruku"_cp);
    EXPECT_EQ(s->def.lista, " 35 40135227310");
    EXPECT_EQ(s->def.zb, "PR");
    EXPECT_EQ(s->def.zb1, "ABSENC");
    EXPECT_TRUE(s->def.p3);
    EXPECT_EQ(s->def.p2, 2);
    EXPECT_EQ(s->def.txtdef, " - PRACOWNICY z danymi o ABSENCJI");
    // Single codes through the same table: 282 and 283 have new numbers, while " 10" has no entry
    // and comes back as it is. Codes that were not renumbered must pass through, or the conversion
    // would lose ordinary columns.
    EXPECT_EQ(map_older_code("282"), "315");
    EXPECT_EQ(map_older_code("283"), "340");
    EXPECT_EQ(map_older_code(" 10"), " 10");

    // Run, the conversion is saved: read again, it is no longer an older file.
    catalogue();
    // Of the converted codes this catalogue knows only " 40"; the other four have no description
    // here. The run must still not be refused, because the saved file is what the next lines look
    // at.
    people();
    EXPECT_NE(run("STARY"), "<refused>");
    auto again = read_definition("STARY.wyd");
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->older);
    EXPECT_EQ(again->def.zb1, "ABSENC");
}

// ---------------------------------------------------------------- the run

TEST_F(UserReports, TheWorkingTableUnitesTheOpenTablesFirstNameWinning) {
    // Several open tables share field names, and the working table can hold each name once. The
    // set's insert fails on a second occurrence, so a name let through twice is reported with its
    // text.
    const auto fields = working_structure();
    std::set<std::string> seen;
    for (const auto& f : fields) EXPECT_TRUE(seen.insert(f.name).second) << f.name;
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front().name, "NREWID");
    EXPECT_EQ(fields[1].name, "ZWOLN");  // the employee table's order first
    for (const char* f : {"D_WYNZAS", "GINV", "DATAP", "TYP_ABSEN", "DURLOD"}) EXPECT_TRUE(seen.count(f)) << f;
    // TYPUMOWY of the employee table (first) wins over the history's
    const auto& pr = area("PRACOW");
    const int i = pr.field_index("TYPUMOWY");
    ASSERT_GE(i, 0);
    for (const auto& f : fields) {
        if (f.name == "TYPUMOWY") {
            EXPECT_EQ(f.len, pr.field(i).len);
        }
    }
}

TEST_F(UserReports, EmployedOnlyWithCodesSumsAndTheDateFormatGivenBack) {
    catalogue();
    people();
    ReportDefinition d = definition(" 10 20 30 40");
    write_definition("LISTA.wyd", d);
    // The run changes the date format and the print width for its own use. Both are noted before
    // it and compared after it, since a format left behind would change how the rest of the
    // program shows and reads dates.
    const std::string format = rt::settings().date_format;
    const Value width = hr::PRNCONFGET(hr::prn::kWidth);
    RunOptions o;
    // The sort code is given here without its leading blank, and it still finds the column " 30";
    // other tests pass the full three characters.
    o.sort_code = "30";  // by the date of hiring
    const std::string out = run("LISTA", o);
    const auto lines = numbered(out);
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_NE(lines[0].find("ADAMSKA"), std::string::npos);  // 2019
    EXPECT_NE(lines[1].find("NOWAK"), std::string::npos);    // 2020
    EXPECT_NE(lines[2].find("BORUCKI"), std::string::npos);  // 2021
    EXPECT_EQ(out.find("ZWOLNIONY"), std::string::npos);
    // The dates print with the full year and dashes, which is the run's own format and the reason
    // for giving the old one back. The department shows its description from KODY, and the code
    // 99, which has none, prints as itself followed by the words for a wrong code instead of
    // staying blank.
    EXPECT_NE(lines[0].find("2019-05-02"), std::string::npos);
    EXPECT_NE(lines[1].find("KSIEGOWOSC"), std::string::npos);
    EXPECT_NE(lines[0].find("99- zły kod"_cp), std::string::npos);
    // The headings follow the column widths: "Nr ew." fills its 6 characters, and "Nazwisko" is
    // padded to 12 before the bar. The ruler is drawn to the same widths.
    EXPECT_NE(out.find(" L.P.|Nr ew.|Nazwisko    |Zatrudniony|"), std::string::npos) << out;
    EXPECT_NE(out.find("-----+------+------------+"), std::string::npos);
    EXPECT_EQ(rt::settings().date_format, format);
    EXPECT_EQ(hr::PRNCONFGET(hr::prn::kWidth), width);
}

// With ABSENC as the extra data a line stands for an absence and not for an employee, so the
// condition is tried on each one. NOWAK's CH row falls out while the UW row stays, and the sum
// counts the printed rows alone: 5 + 2 = 7, without the 3 of CH or the 7 of the dismissed
// employee.
TEST_F(UserReports, AbsencesGiveOneLinePerAbsenceAndTheSumLine) {
    catalogue();
    people();
    add("ABSENC", {{"NREWID", Value("     1")}, {"TYP_ABSEN", Value("UW")}, {"DNI", Value::integer(5)}});
    add("ABSENC", {{"NREWID", Value("     1")}, {"TYP_ABSEN", Value("CH")}, {"DNI", Value::integer(3)}});
    add("ABSENC", {{"NREWID", Value("     3")}, {"TYP_ABSEN", Value("UW")}, {"DNI", Value::integer(7)}});
    add("ABSENC", {{"NREWID", Value("     4")}, {"TYP_ABSEN", Value("UW")}, {"DNI", Value::integer(2)}});
    ReportDefinition d = definition(" 10 20 60 70", "ABSENC");
    d.sumy = " 70";
    d.wrnk = "TYP_ABSEN='UW'";
    write_definition("ABS.wyd", d);
    const std::string out = run("ABS");
    const auto lines = numbered(out);
    ASSERT_EQ(lines.size(), 2u) << out;  // the dismissed employee's absence is left out
    EXPECT_NE(lines[0].find("NOWAK"), std::string::npos);
    EXPECT_NE(lines[1].find("BORUCKI"), std::string::npos);
    const std::size_t sum = out.find("RAZEM");
    ASSERT_NE(sum, std::string::npos) << out;
    EXPECT_NE(out.substr(sum, 60).find("   7"), std::string::npos) << out.substr(sum, 60);
}

// With the history as the extra data every row of it is a line, and the ETAT printed is that row's
// own and not the one valid today. Sorting by " 80" orders the rows of all employees together by
// date, so the 2019 row of employee 2 comes before both rows of employee 1.
TEST_F(UserReports, TheHistoryGivesOneLinePerRowWithItsOwnValues) {
    catalogue();
    people();
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2020, 3, 1))}, {"ETAT", Value::number(0.5, 3)}});
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2022, 1, 1))}, {"ETAT", Value::number(1, 3)}});
    add("POPS", {{"NREWID", Value("     2")}, {"D_WYNZAS", Value(D(2019, 5, 2))}, {"ETAT", Value::number(0.75, 3)}});
    ReportDefinition d = definition(" 10 80 50", "POPS");
    write_definition("HIST.wyd", d);
    RunOptions o;
    o.sort_code = " 80";
    const auto lines = numbered(run("HIST", o));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("2019-05-02"), std::string::npos);
    EXPECT_NE(lines[0].find("0.750"), std::string::npos);
    EXPECT_NE(lines[1].find("0.500"), std::string::npos);
    EXPECT_NE(lines[2].find("1.000"), std::string::npos);
}

TEST_F(UserReports, ASumWiderThanOneValueWidensItsColumnAndKeepsTheDecimalPointsInLine) {
    // Eleven full-time employees: 11.000 does not fit the picture 9.999 of one value.
    entry(" 10", "NREWID", "C", 6, "Nr ew.", "127");
    entry("125", "ETAT", "A", 5, "Etat", "1276", "TRANSFORM(ETAT,'9.999')");
    // Eleven times 9999.5 is 109994.5, which needs more digits than the eight characters of the
    // column leave room for, so this column has to widen as the ETAT column does.
    entry("130", "WYNZAS", "N", 8, "Płaca", "126");
    for (int i = 1; i <= 11; ++i) {
        employee(std::to_string(i), " ", "PRACOWNIK", "X", {{"D_DEZA", Value(D(2020, 1, 1))}});
        add("POPS", {{"NREWID", Value(rt::fmt::padl(std::to_string(i), 6))},
                     {"D_WYNZAS", Value(D(2020, 1, 1))},
                     {"ETAT", Value::number(1, 3)},
                     {"WYNZAS", Value::number(9999.5, 2)}});
    }
    ReportDefinition d = definition(" 10125130");
    d.sumy = "125130";
    write_definition("ETATY.wyd", d);
    const std::string out = run("ETATY");
    // A number that does not fit its picture is printed as asterisks, so a single one in the
    // report means that a sum did not get the room it needed.
    EXPECT_EQ(out.find('*'), std::string::npos) << out;
    std::string text = out;  // the print file carries the new-line code as its token
    for (std::size_t at; (at = text.find("~~NL")) != std::string::npos;) text.replace(at, 4, "\r\n");
    std::string sum_line, value_line;
    // The sum line is known by its word and the first value line by the line number 1. The lines
    // are kept whole with their margin, as the places of characters in them are compared below.
    for (const std::string& l : printtest::split_lines(text)) {
        if (l.find("RAZEM") != std::string::npos) sum_line = l;
        if (value_line.empty() && l.find("     1 ") != std::string::npos) value_line = l;
    }
    ASSERT_FALSE(sum_line.empty()) << out;
    ASSERT_FALSE(value_line.empty()) << out;
    // The sums: 11.000 under the values 1.000, 109 994,50 under 9 999,50, each decimal point under the values'.
    const std::size_t etat = sum_line.find("11.000"), pay = sum_line.find("109994,50");
    ASSERT_NE(etat, std::string::npos) << sum_line;
    ASSERT_NE(pay, std::string::npos) << sum_line;
    // 11.000 is one character longer than 1.000, so with the points in line the value starts one
    // place further right. For the pay the point is the fifth character of 9999.50 and the seventh
    // of 109994,50, hence the offsets 4 and 6; the value prints a point there and the sum a comma.
    EXPECT_EQ(value_line.find("1.000"), etat + 1) << value_line << "\n" << sum_line;
    EXPECT_EQ(value_line.find("9999.50") + 4, pay + 6) << value_line << "\n" << sum_line;
}

// The condition given for one run works together with the rule that only the employed are listed:
// ADAMSKA, hired in 2019, falls to the condition, and the dismissed employee 3, hired in 2010,
// falls to both. The formula column cuts and pads the surname to its 8 characters.
TEST_F(UserReports, ARunTimeConditionAndAFormulaColumn) {
    catalogue();
    people();
    write_definition("F.wyd", definition(" 10 90"));
    RunOptions o;
    o.runtime_condition = "DTOS(D_DEZA)>'20200101'";
    const auto lines = numbered(run("F", o));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("NOWAK   "), std::string::npos);
    EXPECT_NE(lines[1].find("BORUCKI "), std::string::npos);
}

// A definition is a file that can hold any expression, so the functions it calls are checked
// before the run does anything. The condition ends in .or. .T. and would keep every row if it were
// evaluated, so a refusal cannot be mistaken for a report that came out empty.
TEST_F(UserReports, AConditionCallingAFileWriterIsRefusedAndNothingIsWritten) {
    catalogue();
    people();
    ReportDefinition d = definition(" 10 20");
    d.wrnk = "ZAPKADRYUP({}) .or. .T.";
    write_definition("ZLY.wyd", d);
    // Takes the size and the time of change of every file below the drive's root. Comparing both
    // catches a file written over with the same length as well as a new one, wherever the called
    // function might put it.
    auto files = [&] {
        std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> m;
        for (const auto& e : std::filesystem::recursive_directory_iterator(rt::fs::native_path("C:\\")))
            if (e.is_regular_file()) m[e.path().string()] = {e.file_size(), e.last_write_time()};
        return m;
    };
    const auto before = files();
    EXPECT_EQ(run("ZLY"), "<refused>");
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(rt::fs::file_exists("ZLY.dbf"));
    EXPECT_TRUE(alerted("niedozwolone"_cp));
    // A condition that is not logical stops the run too.
    d.wrnk = "NAZWISKO";
    write_definition("NIELOG.wyd", d);
    EXPECT_EQ(run("NIELOG"), "<refused>");
    EXPECT_TRUE(alerted("Wydruki ze starej wersji KADR niemożliwe do wykonania !"_cp));
}

// The designer would not accept this name, but a definition file can come to the folder in another
// way, so the run checks the name again. Without that, the working table built under the report's
// name would take the place of the system's own.
TEST_F(UserReports, ANameOfASystemTableIsNeverRunNorReplaced) {
    catalogue();
    people();
    write_definition("PERSONEL.wyd", definition(" 10"));
    const auto size = std::filesystem::file_size(area("PRACOW").table().path());
    EXPECT_EQ(run("PERSONEL"), "<refused>");
    EXPECT_TRUE(alerted("Ta nazwa jest zajęta przez zbiór systemu"_cp));
    EXPECT_EQ(std::filesystem::file_size(area("PRACOW").table().path()), size);
}

// Covers the three things that decide what becomes of a run's table and index: the option of the
// run, a table in use elsewhere, and the setting in the program's parameters.
TEST_F(UserReports, TheWorkingFilesGoWhenAskedAndStayOtherwise) {
    catalogue();
    people();
    write_definition("ROB.wyd", definition(" 10"));
    RunOptions keep;
    keep.keep_working_table = true;
    run("ROB", keep);
    EXPECT_TRUE(rt::fs::file_exists("ROB.dbf"));
    EXPECT_TRUE(rt::fs::file_exists("ROB.ntx"));
    // Held open by another: never erased.
    ws().use(400, "ROB.dbf", "HELD", {rt::dbf::OpenMode::Shared, false});
    // The table is open in a second area, so it cannot be taken over and the call answers false.
    // The index must stay as well: deleting it alone would leave the holder with a table that has
    // lost its index.
    EXPECT_FALSE(erase_working_files("ROB"));
    ws().close(400);
    EXPECT_TRUE(rt::fs::file_exists("ROB.dbf"));
    EXPECT_TRUE(rt::fs::file_exists("ROB.ntx"));
    auto up = hr::INICKADUP();
    up[26] = Value(true);  // item 27: erase the working files
    ASSERT_TRUE(hr::ZAPKADRYUP(up));
    // This run gives no option of its own, so the setting decides and both files left by the
    // earlier run's name are gone at the end. The work area is closed too, so the next report can
    // use it.
    run("ROB");
    EXPECT_FALSE(rt::fs::file_exists("ROB.dbf"));
    EXPECT_FALSE(rt::fs::file_exists("ROB.ntx"));
    EXPECT_FALSE(ws().area(kWorkArea).used());
}

// The pieces of the builder are tried on real rows. The length of service is compared as a
// two-character text, so the 4 is written ' 4' with its blank. On 14 June 2024 the hirings of May
// 2019 and March 2020 give 5 and 4 years and that of July 2021 gives 2, so two rows remain.
TEST_F(UserReports, ConditionPiecesWorkOnTheWorkingTable) {
    catalogue();
    people();
    const std::vector<std::pair<std::string, int>> cases = {
        {"NAZWISKO='NOWAK'", 1},
        {"DTOS(D_DEZA)>='20200101' .and. DTOS(D_DEZA)<'20210101'", 1},
        {"DZIAL='01' .or. DZIAL='99'", 2},
        {"SUBSTR(PODAJSTAZ(D_DEZA,D_ZW),1,2)>=' 4'", 2},  // today is 2024-06-14
    };
    for (const auto& [cond, n] : cases) {
        ReportDefinition d = definition(" 10 20");
        d.wrnk = cond;
        write_definition("C.wyd", d);
        EXPECT_EQ(numbered(run("C")).size(), static_cast<std::size_t>(n)) << cond;
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- xbtool wykonaj

class UserReportTool : public UserReports {
protected:
    // The program is looked for before the fixture is built, so nothing is prepared for a test
    // that cannot run.
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
        UserReports::SetUp();
        catalogue();
        people();
        write_definition("LISTA.wyd", definition(" 10 20 30"));
        // The tool is another process and reads the tables from disk, so what this process has
        // written must be committed before it starts.
        ws().commit_all();
    }
    std::string folder() const { return rt::fs::native_path("C:\\WORK").string(); }
    std::string root() const { return tmp_.path().string(); }
    // Builds the shell command: the tool runs in the working folder with the test's own root, so
    // it finds the same tables. Its error output is joined to the normal one, which is why the
    // tests can look for messages in the one text they get back. Leak detection is off, so that a
    // sanitizer build's exit status stays the tool's own.
    std::string line(const std::string& args) const {
        return "cd '" + folder() + "' && DOVUR_ROOT='" + root() + "' ASAN_OPTIONS=detect_leaks=0 " +
               testsupport::program_dir() + "/xbtool wykonaj " + args + " 2>&1";
    }
    testsupport::CommandResult tool(const std::string& args) const { return testsupport::run_command(line(args)); }
    // The files of the working folder.
    std::set<std::string> files() const {
        // Names only, and of this folder alone without the ones below it; that is enough to find a
        // scratch file left behind.
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder())) out.insert(e.path().filename().string());
        return out;
    }
};

// The same report twice: printed into a file with the working table kept by the setting, then run
// without a print. The setting is changed on disk between the two calls, because the tool reads it
// afresh each time it starts.
TEST_F(UserReportTool, SortedIntoAFileOrLeftForInspection) {
    auto up = hr::INICKADUP();
    up[26] = Value(false);  // item 27: keep the working files
    ASSERT_TRUE(hr::ZAPKADRYUP(up));
    auto r = tool("--sort 30 --print WYN.PRN LISTA");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto lines = numbered(testsupport::read_bytes(rt::fs::native_path("WYN.PRN")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("ADAMSKA"), std::string::npos);
    EXPECT_NE(lines[2].find("BORUCKI"), std::string::npos);
    EXPECT_TRUE(rt::fs::file_exists("LISTA.dbf"));

    up[26] = Value(true);
    ASSERT_TRUE(hr::ZAPKADRYUP(up));
    // The table of the first call is removed, so the one found afterwards must have been made by
    // the second.
    std::filesystem::remove(rt::fs::native_path("LISTA.dbf"));
    r = tool("LISTA.wyd");  // without a print the working table stays whatever item 27 says
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(rt::fs::file_exists("LISTA.dbf"));
    EXPECT_TRUE(rt::fs::file_exists("LISTA.ntx"));
}

// Status 1 means that the command was understood but the report refused, status 2 that the
// arguments themselves are wrong. The sort code shows the border: 999 has the shape of a code and
// is merely unknown, so it gives 1, while 1234 is too long to be one and gives 2.
TEST_F(UserReportTool, RefusalsAndBadArguments) {
    ReportDefinition d = definition(" 10");
    d.wrnk = "ZAPKADRYUP({}) .or. .T.";
    write_definition("ZLY.wyd", d);
    auto r = tool("--print Z.PRN ZLY");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("niedozwolone ZAPKADRYUP"), std::string::npos) << r.out;
    EXPECT_FALSE(rt::fs::file_exists("Z.PRN"));
    r = tool("PERSONEL");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Ta nazwa jest zajęta przez zbiór systemu"), std::string::npos) << r.out;
    r = tool("--sort 999 LISTA");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(tool("").status, 2);
    EXPECT_EQ(tool("--sort").status, 2);
    EXPECT_EQ(tool("--sort 1234 LISTA").status, 2);
    EXPECT_EQ(tool("LISTA OTHER").status, 2);
    EXPECT_EQ(tool("--bad LISTA").status, 2);
}

// A formula that adds a number to a text compiles but fails on each row. The report is still
// written with all its rows, and the status is 1, so a script calling the tool can tell that a
// column came out blank.
TEST_F(UserReportTool, AFormulaThatFailsIsNamedAndTheStatusSaysSo) {
    entry("180", "NAZWISKO", "B", 6, "Zla", "12", "NAZWISKO + 1");
    write_definition("ZLAF.wyd", definition(" 10180"));
    // The catalogue row was added after the set-up had committed the tables, so they are committed
    // once more for the tool to see it.
    ws().commit_all();
    const auto r = tool("--print ZLAF.PRN ZLAF");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("formuła: NAZWISKO + 1 - błąd obliczenia"), std::string::npos) << r.out;
    // The report itself is printed whole, the column blank.
    EXPECT_EQ(numbered(testsupport::read_bytes(rt::fs::native_path("ZLAF.PRN"))).size(), 3u);
}

TEST_F(UserReportTool, TheFieldDescriptionsAreTakenFromTheInstallationsFolder) {
    // A data folder as an installation has it: the descriptions in the install folder, not beside the tables.
    ws().close_all();
    // The tables were closed first so that their files can be moved. Every file with the stem
    // OPISY goes, whatever its extension and case, so that an index moves together with its table
    // and nothing of the name is left beside the other tables.
    const std::filesystem::path installed = rt::fs::native_path("C:\\TQ\\INSTAL\\");
    std::filesystem::create_directories(installed);
    for (const auto& e : std::filesystem::directory_iterator(folder()))
        if (rt::upper(e.path().stem().string()) == "OPISY")
            std::filesystem::rename(e.path(), installed / e.path().filename());
    ASSERT_FALSE(rt::fs::file_exists("C:\\WORK\\OPISY.DBF"));
    const auto r = tool("--print WYN.PRN LISTA");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(numbered(testsupport::read_bytes(rt::fs::native_path("WYN.PRN"))).size(), 3u);
}

// The path lies outside the root that the tool maps its drive to, and its name is in lower case.
// It must be used as given; a name turned to upper case, or sought below the root, would leave
// this file missing.
TEST_F(UserReportTool, APrintOutsideTheInstallationKeepsItsName) {
    testsupport::TempDir outside;
    const std::filesystem::path file = outside.path() / "raport.txt";
    const auto r = tool("--print '" + file.string() + "' LISTA");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(numbered(testsupport::read_bytes(file)).size(), 3u);
}

TEST_F(UserReportTool, WithoutTheFieldDescriptionsNothingIsPrinted) {
    hr::KELPCLOSE(kOpisyId);
    // The file is first shown to be there, so that erasing it is what makes the difference.
    // Without the catalogue no column can be described, and the tool must stop before it opens the
    // print file instead of writing an empty report.
    ASSERT_TRUE(rt::fs::file_exists("OPISY.DBF"));
    rt::fs::erase_file("OPISY.DBF");
    const auto r = tool("--print W.PRN LISTA");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Brak opisów pól wydruków (zbiór OPISY)"), std::string::npos) << r.out;
    EXPECT_FALSE(rt::fs::file_exists("W.PRN"));
}

TEST_F(UserReportTool, AWorkingTableAnotherHoldsIsNeverReplaced) {
    // The first call, which has no print, leaves its working table in the folder. This process
    // then holds it open as shared, and the second call has to give up on replacing it: the bytes
    // are compared, as a table that was emptied and refilled could still look right by its name.
    ASSERT_EQ(tool("LISTA").status, 0);
    const auto before = testsupport::read_bytes(rt::fs::native_path("LISTA.dbf"));
    ws().use(400, "LISTA.dbf", "HELD", {rt::dbf::OpenMode::Shared, false});
    auto r = tool("--print W.PRN LISTA");
    ws().close(400);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Nie udało się utworzyć zbioru tymczasowego\nSpróbuj jeszcze raz"), std::string::npos)
        << r.out;
    EXPECT_EQ(testsupport::read_bytes(rt::fs::native_path("LISTA.dbf")), before);
}

// Two reports of different names run at the same moment in one folder, so any scratch file with a
// fixed name would be fought over or left behind. The erasing of working files is switched on,
// which makes the folder's list of files the same before and after but for the outputs.
TEST_F(UserReportTool, TwoRunsAtOnceLeaveNoScratchFilesBehind) {
    write_definition("DRUGI.wyd", definition(" 20 10"));
    auto up = hr::INICKADUP();
    up[26] = Value(true);
    ASSERT_TRUE(hr::ZAPKADRYUP(up));
    const std::set<std::string> before = files();
    // Both commands go to the background and the shell waits for them. Each writes into its own
    // file and adds its exit status as the last line, so that after the wait the joined text holds
    // both statuses; a failed run shows there as a line ending in 1.
    const auto r = testsupport::run_command("(" + line("--print A.PRN LISTA") + " > a.out; echo $? >> a.out) & (" +
                                            line("--print B.PRN DRUGI") + " > b.out; echo $? >> b.out) & wait; cat '" +
                                            folder() + "/a.out' '" + folder() + "/b.out'");
    EXPECT_EQ(r.out.find("1\n"), std::string::npos) << r.out;
    std::set<std::string> after = files();
    // The two reports and the two captured outputs are expected, so they are taken off before the
    // lists are compared. Anything else that is new, a working table included, makes the test
    // fail.
    for (const char* f : {"A.PRN", "B.PRN", "a.out", "b.out"}) after.erase(f);
    EXPECT_EQ(after, before);
    EXPECT_EQ(numbered(testsupport::read_bytes(rt::fs::native_path("A.PRN"))).size(), 3u);
    EXPECT_EQ(numbered(testsupport::read_bytes(rt::fs::native_path("B.PRN"))).size(), 3u);
}

}  // namespace

namespace {

TEST_F(UserReports, ARejectedRowLeavesNothingInTheNextOne) {
    catalogue();
    entry("120", "STANO", "C", 6, "Stanowisko", "12");
    people();
    // NOWAK (1) has a history row and is left out; ADAMSKA (2) has none and must not show NOWAK's position.
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2020, 3, 1))}, {"STANO", Value("KIER")}});
    // The condition rejects the first employee after that row has been looked up, and ADAMSKA is
    // the next in number order. KIER anywhere in the print would mean that the field kept its
    // value from the rejected row.
    ReportDefinition d = definition(" 10 20120");
    d.wrnk = "NAZWISKO<>'NOWAK'";
    write_definition("R.wyd", d);
    RunOptions o;
    o.keep_working_table = true;
    const std::string out = run("R", o);
    EXPECT_EQ(numbered(out).size(), 2u);
    EXPECT_EQ(out.find("KIER"), std::string::npos) << out;
}

}  // namespace

namespace {

// A refused formula is treated more mildly than a refused condition: a condition stops the whole
// run, while a column's formula leaves its own column blank and the other columns print. The line
// ends right after the employee number, which is what the compared length shows.
TEST_F(UserReports, ARefusedFormulaPrintsBlankAndIsNamedOnce) {
    catalogue();
    entry("140", "NAZWISKO", "B", 6, "Zly", "12", "IIF(ZAPKADRYUP({}),'X','Y')");
    people();
    write_definition("FZ.wyd", definition(" 10140"));
    const auto lines = numbered(run("FZ"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(rt::fmt::rtrim(lines[0]).size(), std::string("1      1").size()) << lines[0];
    int named = 0;
    // Three rows are printed, so a message for each evaluation would come three times; it has to
    // be given once for the formula.
    for (const auto& a : alerts) named += a.find("ZAPKADRYUP") != std::string::npos;
    EXPECT_EQ(named, 1);
}

TEST_F(UserReports, FormulasReadTheLayoutAndAFailingOneLeavesTheReportGoingAndIsNamed) {
    catalogue();
    // The formulas reach the working table's fields through its layout. The name is in lower case
    // on purpose, as field names are found whatever their case, and the difference between the two
    // ways of counting fields must be 0.
    entry("140", "NAZWISKO", "B", 9, "Przez poz.", "12", "FIELDGET(FIELDPOS('nazwisko'))");
    entry("150", "NAZWISKO", "B", 10, "Nazwa", "12", "FIELDNAME(FIELDPOS('IMIE'))");
    entry("160", "NAZWISKO", "B", 4, "Str.", "12", "STR(LEN(DBSTRUCT()) - FCOUNT(), 4)");
    entry("170", "NAZWISKO", "B", 6, "Dziel", "12", "STR(1/0, 6)");
    entry("180", "NAZWISKO", "B", 6, "Zla", "12", "NAZWISKO + 1");
    people();
    write_definition("FP.wyd", definition(" 10140150160170180"));
    const auto lines = numbered(run("FP"));
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& l : lines) {
        // The column of names is 10 wide and is followed by the 0 of the field counts and then the
        // 0 that the division leaves. So the division by zero prints a value and the report goes
        // on, and the box after the print is the one place where the failure can be seen.
        EXPECT_NE(l.find("IMIE       "), std::string::npos) << l;
        EXPECT_NE(l.find("    0      0"), std::string::npos) << l;
    }
    EXPECT_NE(lines[0].find("NOWAK     IMIE"), std::string::npos) << lines[0];
    // One box after the print names the two formulas that failed, each once.
    int boxes = 0;
    // The search uses the part of the word before its Polish letter, so it does not depend on the
    // code page of the alert. The box must name both failing formulas with their reasons and leave
    // out the ones that worked.
    for (const auto& a : alerts)
        if (a.find("formu") != std::string::npos) {
            ++boxes;
            EXPECT_NE(a.find("STR(1/0, 6) - dzielenie przez zero"), std::string::npos) << a;
            EXPECT_NE(a.find("NAZWISKO + 1 - "), std::string::npos) << a;
            EXPECT_EQ(a.find("FIELDPOS"), std::string::npos) << a;
        }
    EXPECT_EQ(boxes, 1);
}

namespace key = rt::key;
constexpr int kReportSnap = key::AltF1 - 9;  // Alt+F10: a snapshot of the screen

// The designer and the lists on the headless console.
class UserReportScreens : public UserReports {
protected:
    UserReportScreens() : install_console_(hc_.console()) {}
    void SetUp() override {
        UserReports::SetUp();
        // With confirmation on, a field that has been filled to its end still waits for a key, so
        // every typed value in these tests is followed by an Enter of its own.
        rt::read_settings().confirm = true;
        // The key is handled while a dialog waits for input, so the whole screen can be noted in
        // the middle of a scripted dialog. The shots are added in the order of the pressed keys,
        // and the tests address them by that order.
        hc_.console().set_key(kReportSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < hc_.console().screen_rows(); ++r) s += hc_.console().screen_text(r) + "\n";
            shots.push_back(s);
        });
    }
    rt::HeadlessBackend& in() { return hc_.input(); }
    bool shot_has(std::size_t i, const std::string& utf8) const {
        // A missing shot counts as text not found, so a dialog that ended too early gives a failed
        // expectation and not a read past the end.
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }
    // The console must stand before its installation: members are built in the order they are
    // declared, and the constructor hands this console to install_console_. On the way out the
    // installation is undone first, while the console still exists.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

// The folder has no definition file at the start of a test, so the list has nothing to show. The
// call must end with the message and not wait for a key, as none is given.
TEST_F(UserReportScreens, WithoutDefinitionsTheListSaysSo) {
    WYD_WKA("W");
    EXPECT_TRUE(alerted("Nie ma zbiorów definiujących wydruki"_cp));
}

// The catalogue is deliberately not filled. The form can still be gone through with Enter, but
// there is no column to choose from, so the designer gives up with a message and no definition
// file is left behind.
TEST_F(UserReportScreens, AnEmptyCatalogueEndsTheDesigner) {
    in().push_text("PUSTY");
    for (int i = 0; i < 10; ++i) in().push_keys({key::Enter});
    EXPECT_FALSE(WYD_DEF("D"));
    EXPECT_TRUE(alerted("Zbiór opisów pusty - wydruku nie można zdefiniować"_cp));
    EXPECT_FALSE(rt::fs::file_exists("PUSTY.wyd"));
}

TEST_F(UserReportScreens, ANewDefinitionFromTheFormToTheFile) {
    catalogue();
    // Enough fields for the list to take the screen's height.
    for (int i = 0; i < 30; ++i) {
        const std::string code = std::to_string(100 + i), head = "Pole " + std::to_string(i);
        entry(code.c_str(), "NAZWISKO", "C", 3, head.c_str(), "127");
    }
    write_definition("JEST.wyd", definition(" 10"));
    // A name with a blank, then one in use, then a good one.
    in().push_text("A B");
    // The refused name stays in the field. Home and eight Del, one for each character the field
    // can hold, clear it before the next name is typed; otherwise the new text would mix with the
    // rest of the old one.
    in().push_keys({key::Enter, key::Home});
    for (int i = 0; i < 8; ++i) in().push_keys({key::Del});
    in().push_text("JEST");
    in().push_keys({key::Enter, key::Home});
    for (int i = 0; i < 8; ++i) in().push_keys({key::Del});
    in().push_text("NOWY");
    for (int i = 0; i < 6; ++i) in().push_keys({key::Enter});
    in().push_text("LISTA OSOB");
    for (int i = 0; i < 4; ++i) in().push_keys({key::Enter});
    // Columns: the first two, then the first again (removed and the second moves up), then it again.
    in().push_keys(
        {key::Enter, key::Down, key::Enter, kReportSnap, key::Up, key::Enter, kReportSnap, key::Enter, key::Esc});
    in().push_keys({key::Esc});    // no fixed condition
    in().push_keys({key::Enter});  // "1 Zapis"
    // All the keys are queued before the call, which takes them as the dialogs ask for them. One
    // key too many or too few shifts everything after it, so a change to the form's fields means
    // counting the Enters here again.
    EXPECT_TRUE(WYD_DEF("D"));
    EXPECT_TRUE(alerted("Błędna nazwa zbioru, nie może być odstępów ani kropki"_cp));
    EXPECT_TRUE(alerted("Wydruk definiowany;o tej nazwie już istnieje"_cp));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "Pozostaje wolne 56 znaków")) << shots[0];  // 75 - 6 - 1 - 12
    // The free width and the chosen columns stay in sight above the list.
    const auto row = [&](std::size_t shot, int r) {
        // Gives one row of a noted screen, counted from 0: the lines are read up to and including
        // that row, and the last one read is returned.
        std::istringstream in(shots[shot]);
        std::string line;
        for (int i = 0; i <= r && std::getline(in, line); ++i) {}
        return line;
    };
    EXPECT_EQ(rt::fmt::rtrim(row(0, 1)), " Pozostaje wolne 56 znaków") << shots[0];
    EXPECT_EQ(rt::fmt::rtrim(row(0, 2)), "  1 Nr ew.     2 Nazwisko") << shots[0];
    EXPECT_TRUE(shot_has(0, "  2 Nazwisko (12 zn.)")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Pozostaje wolne 63 znaki")) << shots[1];  // Nr ew. taken off
    EXPECT_TRUE(shot_has(1, "  1 Nazwisko (12 zn.)")) << shots[1];
    const auto s = read_definition("NOWY.wyd");
    ASSERT_TRUE(s);
    // A column that is taken off and chosen again goes to the end and does not return to its old
    // place, so the number now follows the surname. The used width is 12 + 1 + 6 = 19, the same as
    // in the first order.
    EXPECT_EQ(s->def.lista, " 20 10");
    EXPECT_EQ(s->def.dlud, 19);
    EXPECT_EQ(rt::fmt::trimmed(s->def.tyt1), "LISTA OSOB");
    EXPECT_EQ(s->def.tyt1.size(), 42u);  // narrow paper at 10 CPI: 80 - 38
    EXPECT_EQ(s->def.odst, 1);
    EXPECT_EQ(s->def.wrnk, "");
}

}  // namespace

namespace {

TEST_F(UserReportScreens, TheSortChoiceShowsItsWholeKeyLineOnAnyWidth) {
    catalogue();
    // The console of each round is installed over that of the fixture and goes at the end of the
    // round, so both widths are tried with the same catalogue. The snapshot key has to be set
    // again, since it belongs to a console and not to the program.
    for (int cols : {80, 132}) {
        rt::HeadlessConsole hc(25, cols);
        rt::ConsoleInstall here(hc.console());
        std::string shot;
        hc.console().set_key(kReportSnap, [&](const rt::KeyCallContext&) {
            for (int r = 0; r < hc.console().screen_rows(); ++r) shot += hc.console().screen_text(r) + "\n";
        });
        // The list opens on the first column, so one step down chooses the surname. The snapshot
        // comes first, while the key line at the bottom is still on the screen.
        hc.input().push_keys({kReportSnap, key::Down, key::Enter});
        const CatalogueEntry* by = WEZWI(read_catalogue(), definition(" 10"));
        ASSERT_TRUE(by);
        EXPECT_EQ(rt::fmt::trimmed(by->field), "NAZWISKO");
        // Where it fits, the key line stands as it is; at 80 columns its gaps close up.
        const std::string gap = cols == 80 ? "  " : "    ";
        EXPECT_NE(shot.find("PgUp, PgDn - przeglądanie" + gap + "Enter - wybór kolejności" + gap + "Esc - rezygnacja"),
                  std::string::npos)
            << shot;
        // Esc keeps the order by employee number.
        hc.input().push_keys({key::Esc});
        // A null result is the answer for Esc and means no chosen column, which the run takes as
        // the order by employee number.
        EXPECT_EQ(WEZWI(read_catalogue(), definition(" 10")), nullptr);
    }
}

TEST_F(UserReportScreens, ToACsvFileTheReportGivesItsHeadsRowsAndSumsAsCells) {
    catalogue();
    people();
    // The values of ETAT come from the history, so each of the three employed gets a row valid
    // today. Their sum, 0.5 + 0.75 + 0.5 = 1.75, is what the last line of the file must show.
    for (const auto& [nr, fte] : std::vector<std::pair<const char*, double>>{{"1", 0.5}, {"2", 0.75}, {"4", 0.5}})
        add("POPS", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                     {"D_WYNZAS", Value(D(2019, 1, 1))},
                     {"ETAT", Value::number(fte, 3)}});
    ReportDefinition d = definition(" 10 20 30 40 50");
    d.sumy = " 50";
    write_definition("CSVTEST.wyd", d);
    in().push_keys({key::Esc, key::Esc});                                      // no condition, the number order
    in().push_keys({key::Down, key::Down, key::Down, key::Down, key::Enter});  // "Zbiór CSV"
    in().push_keys({key::Enter});                                              // the date format offered
    in().push_text("RAPORT");                                                  // replaces the name offered
    in().push_keys({key::Enter});
    in().push_text(";");
    in().push_keys({key::Enter});  // the separator
    // Out of the menu once the report is written (the print's own look for Esc does not wait).
    in().push_pause(60000);
    in().push_keys({key::Esc});
    // When the scripted keys do not fit the dialogs, the run ends in an exception. It is caught to
    // put the screen as it stood into the failure, as the message alone does not tell which dialog
    // was waiting.
    try {
        EXPECT_EQ(WYKONAJ("CSVTEST"), RunResult::Done);
    } catch (const std::exception& e) {
        std::string screen;
        for (int r = 0; r < hc_.console().screen_rows(); ++r) screen += hc_.console().screen_text(r) + "\n";
        FAIL() << e.what() << "\n" << screen;
    }
    // Every key must have been used. Keys left over would mean that a dialog was skipped, even if
    // the file happened to come out right.
    EXPECT_EQ(in().pending(), 0u);
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    // The file for the spreadsheet is in the Windows code page 1250, while the program's texts are
    // in 852, so the Polish letters of the expected text are converted the same way.
    auto cp1250 = [](const std::string& cp852) {
        return rt::convert(cp852, rt::CodePage::Cp852, rt::CodePage::Cp1250);
    };
    // The column heads, the rows and the sums; no title (a spreadsheet gets no text lines).
    EXPECT_EQ(testsupport::read_bytes(rt::fs::native_path("RAPORT.CSV")), "L.P.;Nr ew.;Nazwisko;Zatrudniony;" +
                                                                              cp1250("Dział"_cp) +
                                                                              ";Etat\r\n"
                                                                              "1;1;NOWAK;20-03-01;KSIEGOWOSC;0.500\r\n"
                                                                              "2;2;ADAMSKA;19-05-02;" +
                                                                              cp1250("99- zły kod"_cp) +
                                                                              ";0.750\r\n"
                                                                              "3;4;BORUCKI;21-07-09;;0.500\r\n"
                                                                              "RAZEM;;;;;1.750\r\n");

    // What LibreOffice reads: a column each, the numbers as numbers.
    if (!lotest::have_soffice()) GTEST_SKIP() << "soffice";
    const auto sheets = lotest::open_in_libreoffice(rt::fs::native_path("RAPORT.CSV").parent_path(), {"RAPORT.CSV"},
                                                    lotest::kCsvFilter);
    ASSERT_EQ(sheets.size(), 1u);
    const lotest::Sheet& sheet = sheets[0];
    ASSERT_EQ(sheet.size(), 5u);
    EXPECT_EQ(sheet[0].size(), 6u);
    EXPECT_EQ(sheet[0][4].text, "Dział");
    // The line number, the employee number and ETAT must arrive as numbers and the surname as
    // text. A decimal sign that the import does not take for one would turn ETAT into text, which
    // could not be summed.
    for (std::size_t r = 1; r < 4; ++r) {
        ASSERT_EQ(sheet[r].size(), 6u) << r;
        for (std::size_t c : {0u, 1u, 5u}) EXPECT_EQ(sheet[r][c].type, "float") << r << " " << c;
        EXPECT_EQ(sheet[r][2].type, "string") << r;
    }
    EXPECT_EQ(sheet[4][5], (lotest::Cell{"float", "1.75"}));
}

TEST_F(UserReportScreens, TheConditionBuilderWithAHintParenthesesAndAJoin) {
    catalogue();
    people();
    ReportDefinition d = definition(" 10 20");
    // Dział = (its hint: the code 01), I, Nazwisko = NOWAK, Nawiasy, LUB, Nr ew. = 4, Koniec definiowania.
    in().push_keys(
        {key::Down, key::Down, key::Down, key::Enter, key::Enter, key::Tab, key::Enter, key::Enter, key::Enter});
    in().push_keys({key::Down, key::Enter});
    in().push_keys({key::Up, key::Up, key::Enter, key::Enter});
    in().push_text("NOWAK");
    in().push_keys({key::Enter, key::Enter});
    in().push_keys({key::Down, key::Down, key::Enter, key::Enter});
    in().push_keys({key::Up, key::Enter, key::Enter});
    in().push_text("4");
    in().push_keys({key::Enter, key::Enter, kReportSnap, key::Down, key::Down, key::Down, key::Enter});
    const auto c = OGRANICZ(d, read_catalogue(), true);
    ASSERT_TRUE(c);
    // The parentheses matter: they were put in after the second condition, so the .or. offers
    // employee 4 as an alternative to the whole pair. The typed 4 is padded to the six characters
    // of the field, and the hint supplied the code 01, not its description.
    EXPECT_EQ(c->expr, "(DZIAL='01' .and. NAZWISKO='NOWAK') .or. NREWID='     4'");
    EXPECT_NE(c->readable.find(") LUB "), std::string::npos) << c->readable;
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shot_has(0, "(Dział")) << shots[0];
    // Esc at once: no condition.
    in().push_keys({key::Esc});
    // An empty result means that no condition was given, which is something else than a condition
    // with an empty text.
    EXPECT_FALSE(OGRANICZ(d, read_catalogue(), true));
}

}  // namespace

namespace {

TEST_F(UserReports, TheStateOnADayFillsOnlyTheRowItFindsAndTheReportShowsIt) {
    catalogue();
    entry("140", "TYPUMOWY", "C", 2, "Um", "6");
    people();
    ASSERT_TRUE(go_employee("1"));
    auto& pr = area("PRACOW");
    // The contract type is written into the employee's own record, and the three history rows are
    // added without one. That is the state in which the run has something to fill in.
    ASSERT_TRUE(pr.lock_record(0));
    pr.put("TYPUMOWY", Value("UP"));
    pr.commit();
    pr.unlock_all();
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2020, 3, 1))}});
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2022, 1, 1))}});
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2023, 5, 1))}});
    ReportDefinition d = definition(" 10 80140", "POPS");
    // On 1 June 2022 the row of 1 January 2022 is valid: the one of 2020 has been replaced by it
    // and the one of 2023 has not begun. The condition is therefore true for exactly one of the
    // three rows.
    d.wrnk = "STANWDNIU('D_WYNZAS',STOD('20220601'),TYPUMOWY,D_UM)";
    write_definition("NADZIEN.wyd", d);
    const std::string out = run("NADZIEN");
    const auto lines = numbered(out);
    ASSERT_EQ(lines.size(), 1u) << out << (alerts.empty() ? std::string() : alerts.back());
    EXPECT_NE(lines[0].find("2022-01-01 UP"), std::string::npos) << lines[0];
    // Only the row valid on that day got the type; the others (the newest is the one valid today, filled by the
    // run's pass over the employees unless the history is the extra data) stay as they were.
    std::vector<std::string> types;
    for (std::uint32_t r : rows_of("POPS", "1")) types.push_back(field("POPS", r, "TYPUMOWY").text());
    EXPECT_EQ(types, (std::vector<std::string>{"  ", "UP", "  "}));
}

}  // namespace

namespace {

// Compiled in the report mode, the function must not write to the history by itself. It answers
// whether the row is the valid one and notes the record number of a valid row that has no contract
// type, so that the caller can fill it in later.
TEST_F(UserReports, StanwdniuFromAReportTextOnlyReadsAndNamesTheRow) {
    employee("1", " ", "NOWAK", "JAN", {{"TYPUMOWY", Value("UP")}});
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2020, 3, 1))}});
    ASSERT_TRUE(go_employee("1"));
    auto& pops = area("POPS");
    pops.go_top();
    const std::uint32_t row = pops.recno();
    const Value r =
        rt::compile("STANWDNIU('D_WYNZAS',STOD('20210101'),'UP',STOD('20200301'))", rt::CompileMode::Report)->eval();
    EXPECT_TRUE(r.logical());
    EXPECT_EQ(field("POPS", row, "TYPUMOWY").text(), "  ");
    // Taking the noted rows also empties the list, which the second call shows. Rows left in it
    // would be filled in by the next report, whose employees may be others.
    EXPECT_EQ(hr::take_rows_without_contract(), std::vector<std::uint32_t>{row});
    EXPECT_TRUE(hr::take_rows_without_contract().empty());
}

}  // namespace

namespace {

TEST_F(UserReports, AUserRegisterGivesItsOwnRowsWithItsCodeWidth) {
    catalogue();
    // The letter "b" marks ZBIOR11, the set under which the columns of the user's registers are
    // offered.
    entry("310", "KODES", "C", 15, "Kod", "b");
    entry("315", "OPISES", "C", 10, "Opis", "b");
    people();
    add("DEFES", {{"NRES", Value("01")},
                  {"NAZWAES", Value("SZKOLENIA")},
                  {"KODDE", Value(true)},
                  {"DLKODDE", Value::integer(4)}});
    add("EWIDEF",
        {{"NRES", Value("01")}, {"NREWID", Value("     1")}, {"KODES", Value("BHP1")}, {"OPISES", Value("WSTEPNE")}});
    add("EWIDEF",
        {{"NRES", Value("02")}, {"NREWID", Value("     1")}, {"KODES", Value("XXXX")}, {"OPISES", Value("INNE")}});
    add("EWIDEF",
        {{"NRES", Value("01")}, {"NREWID", Value("     4")}, {"KODES", Value("BHP2")}, {"OPISES", Value("OKRESOWE")}});
    // The two digits at the end of the set's name choose the register, so the row with NRES 02 is
    // left out although it belongs to an employed person. The register's own code length of 4
    // replaces the 15 of the catalogue, which is why one blank stands between BHP1 and WSTEPNE.
    write_definition("SZK.wyd", definition(" 10310315", "EWIDEF01"));
    const auto lines = numbered(run("SZK"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("     1 BHP1 WSTEPNE"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("     4 BHP2 OKRESOWE"), std::string::npos) << lines[1];
}

}  // namespace

namespace {

TEST_F(UserReportScreens, NarrowPaperAt12CpiWithNumberingLeaves91) {
    // The widths are chosen for the limit: 40 + 1 + 50 = 91 fills the line to the last character,
    // and 92 is too wide for it even alone.
    entry("500", "NAZWISKO", "C", 40, "Czterdzieści", "1");
    entry("510", "MIASTO", "C", 50, "Pięćdziesiąt", "1");
    entry("520", "ULICA", "C", 92, "Za szeroka", "1");
    in().push_text("W12");
    for (int i = 0; i < 4; ++i) in().push_keys({key::Enter});
    in().push_keys({key::Space, key::Down, key::Enter, key::PgDn});  // 12 CPI, then the form accepted
    in().push_keys({kReportSnap, key::Enter, key::Down, key::Enter, kReportSnap, key::Down, key::Enter, key::Esc});
    in().push_keys({key::Esc, key::Enter});  // no condition; "1 Zapis"
    EXPECT_TRUE(WYD_DEF("D"));
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "Pozostaje wolne 91 znaków")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Pozostaje wolne 0 znaków")) << shots[1];
    EXPECT_TRUE(alerted("Pole zbyt długie - dopisanie niemożliwe"_cp));
    const auto s = read_definition("W12.wyd");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->def.p2, 2);
    EXPECT_EQ(s->def.lr, 96);
    EXPECT_EQ(s->def.dl, 91);
    // The third column was refused, so the list holds the first two codes, and the used width of
    // 91 equals the room there is.
    EXPECT_EQ(s->def.lista, "500510");
    EXPECT_EQ(s->def.dlud, 91);
    EXPECT_EQ(s->def.tyt1.size(), 58u);  // the titles at the new width, 96 - 38
    EXPECT_EQ(s->def.txtpar, "PAPIER WĄSKI, DRUK 12 CPI (ELITE), Z NUMERACJĄ ("_cp);
}

}  // namespace

namespace {

TEST_F(UserReports, TheDefinitionAsShownForChangeOrDeletion) {
    catalogue();
    // The summed column and the condition text are set by hand, and the title is longer than the
    // line allows, so that each part of the listing has something to show. derive is called again
    // because zb1 changes the describing text that the heading line prints.
    ReportDefinition d = definition(" 10 20 70");
    d.zb1 = "ABSENC";
    d.sumy = " 70";
    d.lst1 = "Nazwisko                  > K";
    d.tyt1 = std::string(61, 'T');
    derive(d);
    const auto lines = definition_lines("ABS", d, read_catalogue());
    // The lines come in code page 852, so the text looked for is converted once before the search.
    auto has = [&](const std::string& utf8) {
        const std::string cp = rt::utf8_to_cp852(utf8);
        for (const auto& l : lines)
            if (l.find(cp) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("ZMIANA/KASOWANIE WYDRUKU DEFINIOWANEGO"));
    EXPECT_TRUE(has("WYDRUK DEFINIOWANY: ABS - PRACOWNICY z danymi o ABSENCJI"));
    EXPECT_TRUE(has("PAPIER WĄSKI, DRUK 10 CPI (PICA), Z NUMERACJĄ (80 ZNAKÓW W WIERSZU)"));
    // The title has 61 characters and is cut to 56 with three dots after it. The ruler below shows
    // each column at its real width with its number in the middle: 6 signs for the first, 12 for
    // the second and 4 for the third.
    EXPECT_TRUE(has("Tytuł " + std::string(56, 'T') + "..."));
    EXPECT_TRUE(has("=LP= ==01== =====02===== =03="));
    EXPECT_TRUE(has(" 1 Nr ew."));
    EXPECT_TRUE(has("─Kolumny do sumowania:"));
    EXPECT_TRUE(has("Dni"));
    EXPECT_TRUE(has("Nazwisko                  > K"));
}

}  // namespace

namespace {

TEST_F(UserReportScreens, ADamagedDefinitionSaysSoInBothModes) {
    // The bytes are no saved variables at all, so reading them fails in the change mode and in the
    // run mode alike. The file is still listed, as its name has the right extension, and one Enter
    // picks it.
    testsupport::write_bytes(rt::fs::native_path("ZEPSUTY.wyd"), "nie jest to zbiór zmiennych");
    in().push_keys({key::Enter});
    WYD_WKA("K");
    EXPECT_TRUE(alerted("Nie można odczytać definicji wydruku ZEPSUTY.wyd"_cp));
    // The alerts are cleared between the two modes, or the second check would be met by the
    // message of the first.
    alerts.clear();
    in().push_keys({key::Enter});
    WYD_WKA("W");
    EXPECT_TRUE(alerted("Nie można odczytać definicji wydruku ZEPSUTY.wyd"_cp));
    EXPECT_FALSE(rt::fs::file_exists("ZEPSUTY.dbf"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the working table's rows

TEST(UserReportFields, TheTextsWordsNameTheFieldsAndAnUnknownReachTakesThemAll) {
    // The working table is made small by taking the fields whose names occur in the texts of the
    // columns, conditions and sort. The employee number is in each result even when no text names
    // it, and the result keeps the order of this list, not of the words.
    const std::vector<rt::dbf::FieldDef> all = {{"NREWID", 'C', 6, 0},   {"NAZWISKO", 'C', 31, 0}, {"IMIE", 'C', 15, 0},
                                                {"DZIAL", 'C', 2, 0},    {"D_DEZA", 'D', 8, 0},    {"PLEC", 'C', 1, 0},
                                                {"TYP_ABSEN", 'C', 2, 0}};
    auto names = [&](const std::vector<std::string>& texts) {
        std::string out;
        // The names are joined with blanks, so one comparison checks both which fields are there
        // and their order.
        for (const rt::dbf::FieldDef& f : fields_read(texts, all)) out += (out.empty() ? "" : " ") + f.name;
        return out;
    };
    const std::string every = "NREWID NAZWISKO IMIE DZIAL D_DEZA PLEC TYP_ABSEN";
    // Names are found in any case and after an alias such as rd->. A known function's name is not
    // taken for a field, even with a blank before its parenthesis. Where the fields cannot be told
    // from the text, as with FIELDGET, a macro or a function that reads the record itself, all of
    // them are taken: a field too many costs room, a missing one would break the formula.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"NAZWISKO"}, "NREWID NAZWISKO"},
        {{"", "DTOS(D_DEZA)>='2020' .and. rd->plec='K'"}, "NREWID D_DEZA PLEC"},
        {{"UPPER(LEFT(FIELD->IMIE,8))", "CZYTAJKOD(12,DZIAL)"}, "NREWID IMIE DZIAL"},
        {{"PODAJSTAZ (D_DEZA,DATE())"}, "NREWID D_DEZA"},
        {{"NAZWISKO", "FIELDGET(3)='A'"}, every},  // a field by its position
        {{"&WARUNEK"}, every},                     // a macro
        {{"NAZWISKO", "WDLICZURLBIEZ()"}, every},  // a look-up that reads the record itself
    };
    for (const auto& [texts, want] : cases) EXPECT_EQ(names(texts), want) << texts.back();
}

TEST_F(UserReports, TheWorkingTableHoldsWhatTheColumnsConditionsAndSortRead) {
    catalogue();
    people();
    entry("150", "NAZWISKO", "B", 4, "Drugie", "12", "FIELDGET(2)");
    // Opens the finished table once more in a spare area to list its fields, and closes it again
    // so that the next run can replace a table of the same name.
    auto fields_of = [](const std::string& table) {
        ws().use(400, table, "HELD", {rt::dbf::OpenMode::Shared, false});
        std::string out;
        for (const rt::dbf::FieldDef& f : ws().area(400).structure()) out += (out.empty() ? "" : " ") + f.name;
        ws().close(400);
        return out;
    };
    RunOptions keep;
    keep.keep_working_table = true;
    keep.sort_code = "30";
    // The condition reads a field no column shows; the rows it keeps and their order are as before.
    ReportDefinition d = definition(" 10 20 40");
    d.wrnk = "DTOS(D_DEZA)>='20200101'";
    write_definition("W.wyd", d);
    const auto lines = numbered(run("W", keep));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("NOWAK"), std::string::npos);
    EXPECT_NE(lines[0].find("KSIEGOWOSC"), std::string::npos);
    EXPECT_NE(lines[1].find("BORUCKI"), std::string::npos);
    std::string read;
    // The expected list is filtered out of the full structure and not written down, as the fields
    // keep the order they have there. D_DEZA is in it because the condition and the sort read it,
    // though no column shows it.
    for (const rt::dbf::FieldDef& f : working_structure())
        if (f.name == "NREWID" || f.name == "NAZWISKO" || f.name == "D_DEZA" || f.name == "DZIAL")
            read += (read.empty() ? "" : " ") + f.name;
    EXPECT_EQ(fields_of("W.dbf"), read);
    // None of the chosen fields is a memo, so no memo file may appear beside the table.
    EXPECT_FALSE(rt::fs::file_exists("W.dbt"));
    // A column whose formula takes a field by its position gets every field.
    write_definition("WSZ.wyd", definition(" 10150"));
    EXPECT_EQ(numbered(run("WSZ", keep)).size(), 3u);
    std::string all;
    for (const rt::dbf::FieldDef& f : working_structure()) all += (all.empty() ? "" : " ") + f.name;
    EXPECT_EQ(fields_of("WSZ.dbf"), all);
}

TEST_F(UserReports, EachEmployeeGetsTheHistoryRowValidOnItsDay) {
    catalogue();
    entry("120", "STANO", "C", 6, "Stanowisko", "12");
    employee("1", " ", "OBECNY", "A", {{"TYPUMOWY", Value("UP")}});
    employee("2", " ", "BEZHISTORII", "B");
    employee("3", "T", "ZWOLNIONY", "C", {{"D_ZW", Value(D(2015, 3, 31))}});
    employee("4", " ", "SKASOWANY", "D");
    // The rows give each employee a different way to go wrong. With today at 14 June 2024,
    // employee 1 needs the 2022 row and not the latest one, dated 2030. Employee 3 left on 31
    // March 2015 and needs the 2010 row, not that of 2018. Employee 4 has a newer row that is
    // deleted below.
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2020, 1, 1))}, {"STANO", Value("STARY")}});
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2022, 1, 1))}, {"STANO", Value("DZIS")}});
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2030, 1, 1))}, {"STANO", Value("PRZYSZ")}});
    add("POPS", {{"NREWID", Value("     3")},
                 {"D_WYNZAS", Value(D(2010, 1, 1))},
                 {"STANO", Value("WTEDY")},
                 {"TYPUMOWY", Value("ZL")}});
    add("POPS", {{"NREWID", Value("     3")}, {"D_WYNZAS", Value(D(2018, 1, 1))}, {"STANO", Value("POTEM")}});
    add("POPS", {{"NREWID", Value("     4")}, {"D_WYNZAS", Value(D(2019, 1, 1))}, {"STANO", Value("ZYWY")}});
    add("POPS", {{"NREWID", Value("     4")}, {"D_WYNZAS", Value(D(2021, 1, 1))}, {"STANO", Value("USUNIE")}});
    delete_last("POPS");
    ReportDefinition d = definition(" 10 20120");
    // "AL" takes everybody, the dismissed too; with the definition's usual set employee 3 would
    // not be listed at all.
    d.zb = "AL";
    write_definition("H.wyd", d);
    const auto lines = numbered(run("H"));
    ASSERT_EQ(lines.size(), 4u);
    // number order: the row valid today (not the future one), none, the row valid on the dismissal, the live one
    const std::vector<std::pair<std::string, std::string>> want = {
        {"OBECNY", "DZIS"}, {"BEZHISTORII", ""}, {"ZWOLNIONY", "WTEDY"}, {"SKASOWANY", "ZYWY"}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The surname is padded to its column of 12, and the position follows after one blank. For
        // the employee without history the trailing blanks are cut from both sides, so the line
        // must end with the surname and show nobody else's position.
        const std::string tail(rt::fmt::rtrim(rt::fmt::padr(want[i].first, 12) + " " + want[i].second));
        EXPECT_TRUE(rt::fmt::rtrim(lines[i]).ends_with(tail)) << lines[i];
    }
    // The row each employee's line read got the employee's contract type when it had none; no other row did.
    std::vector<std::string> types;
    for (std::uint32_t r : rows_of("POPS", "1")) types.push_back(field("POPS", r, "TYPUMOWY").text());
    EXPECT_EQ(types, (std::vector<std::string>{"  ", "UP", "  "}));  // newest first
    // The rows come newest first, so the last one is that of 2010, the row the report read. It had
    // a contract type already, and the blank one of the employee must not be written over it.
    EXPECT_EQ(field("POPS", rows_of("POPS", "3").back(), "TYPUMOWY").text(), "ZL");
}

TEST_F(UserReports, RowsOfOneNumberComeInTheOrderOfTheirStatus) {
    catalogue();
    // The number 5 twice: dismissed (first in the table) and employed again; with everybody, the employed first.
    employee("5", "T", "KOWALSKA", "ANNA", {{"D_DEZA", Value(D(2001, 1, 1))}});
    // The rows are added out of order, so the order in the table cannot pass for the wanted one.
    employee("7", " ", "ADAMSKI", "JAN");
    employee("5", " ", "KOWALSKA", "ANNA", {{"D_DEZA", Value(D(2021, 1, 1))}});
    employee("6", "Z", "ZLECENIOBIORCA", "EWA");
    employee("8", " ", "USUNIETY", "OLA");  // deleted: never printed
    delete_last("PRACOW");
    ReportDefinition d = definition(" 10 20 30");
    d.zb = "AL";
    write_definition("ALL.wyd", d);
    // The order within one number must hold for the default order as well as for a sort by
    // surname, where both rows of number 5 have the same key. The blank status of the employed
    // comes before "T", so the 2021 hiring is printed ahead of the 2001 one, although it was added
    // later.
    for (const char* sort : {"", " 20"}) {
        RunOptions o;
        if (*sort) o.sort_code = sort;
        const auto lines = numbered(run("ALL", o));
        ASSERT_EQ(lines.size(), 4u) << sort;
        // The two rows of number 5 have the same name and are told apart by the hiring date. The
        // long surname is looked for as the 12 characters that its column shows.
        const std::vector<std::string> by_number = {"2021-01-01", "2001-01-01", "ZLECENIOBIOR", "ADAMSKI"};
        const std::vector<std::string> by_name = {"ADAMSKI", "2021-01-01", "2001-01-01", "ZLECENIOBIOR"};
        const auto& want = *sort ? by_name : by_number;
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NE(lines[i].find(want[i]), std::string::npos) << lines[i];
    }
}

TEST_F(UserReports, AHistoryRowAnotherProgramHoldsIsPrintedAsItStands) {
    catalogue();
    entry("120", "STANO", "C", 6, "Stanowisko", "12");
    employee("1", " ", "NOWAK", "JAN", {{"TYPUMOWY", Value("UP")}});
    add("POPS", {{"NREWID", Value("     1")}, {"D_WYNZAS", Value(D(2020, 1, 1))}, {"STANO", Value("KIER")}});
    const std::uint32_t row = rows_of("POPS", "1").front();
    const std::string pops = area("POPS").table().path();
    // Another program has the row locked while the report runs: the contract type is not written under its lock.
    int ready[2];
    // The pipe tells this process when the lock is in place; without waiting for it the report
    // might run first and find the row free.
    ASSERT_EQ(pipe(ready), 0);
    // The lock must belong to a separate process to stand for another program. It opens the table
    // for itself, locks the row, writes one byte and then sleeps with the lock held until it is
    // killed.
    const pid_t other = testsupport::spawn([&] {
        auto t = rt::dbf::Table::open(pops, {rt::dbf::OpenMode::Shared, false});
        char c = 'x';
        if (!t->lock_record(row) || write(ready[1], &c, 1) != 1) return 3;
        pause();
        return 0;
    });
    // The parent's copy of the writing end is closed before the read. If the other process fails
    // to get the lock and ends, the read then returns 0 and the test fails instead of waiting for
    // ever.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    write_definition("L.wyd", definition(" 10 20120"));
    const auto lines = numbered(run("L"));
    // The process is ended before the results are checked, as a failed assertion leaves the test
    // at once and would let it sleep on with its lock. Its status is 128 plus the signal's number,
    // which shows that it was still holding the lock when it was killed.
    kill(other, SIGKILL);
    ASSERT_EQ(testsupport::wait_for(other), 128 + SIGKILL);
    ASSERT_EQ(lines.size(), 1u);
    // The report needs only to read the history row, so the lock does not keep the position out of
    // the print; it only puts off the writing of the contract type.
    EXPECT_NE(lines[0].find("NOWAK        KIER"), std::string::npos) << lines[0];
    EXPECT_EQ(field("POPS", row, "TYPUMOWY").text(), "  ");
    // Once it lets go, the next run fills it.
    run("L");
    EXPECT_EQ(field("POPS", row, "TYPUMOWY").text(), "UP");
}

}  // namespace
