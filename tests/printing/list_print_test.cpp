// The column layout and the list print on a recording printer output and a recording spreadsheet driver: the
// cells and lines of the layout, the groups' order of headers and footers, the page decision, keep-together,
// split blocks, Esc and spreadsheet rows.
#include <gtest/gtest.h>

#include "employees/list_print.hpp"
#include "list_output.hpp"
#include "printing/lists/list_print.hpp"
#include "printing/lists/outline.hpp"
#include "printing/printer_module.hpp"
#include "printing_fixture.hpp"
#include "runtime/console/device.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "worktime/calendar_print.hpp"

namespace {

using printtest::PrintingTest;
using printtest::RecordingPrinter;
using printtest::RecordingSheet;
using printtest::split_lines;
using rt::operator""_cp;
using rt::Value;

Value texts(std::vector<Value> v) { return Value::array(std::move(v)); }
Value block(rt::NativeBlockFn fn) { return Value(rt::make_native_block(std::move(fn))); }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Tests of the column layout. OUTLINE_SET() stores the layout outside the fixture, and the
// OUTLINE() calls that follow use the one set last.
class Outline : public PrintingTest {
protected:
    // A negative width means right-aligned, a positive one left-aligned. `width` gets the length
    // of a whole line, separators included.
    Value layout(std::vector<long long> widths) {
        Value w = Value::array(0);
        for (long long n : widths) w.array_items().push_back(Value::integer(n));
        width = hr::OUTLINE_SET(w);
        return w;
    }
    int width = 0;
};

TEST_F(Outline, ValuesLaidOutInTheStoredLayout) {
    // The fifth value is nil and comes out as 25 blanks; the sixth has a text, but its width of 0
    // leaves no room for it.
    const Value partly = texts({Value("7"), Value("T"), Value("K1"), Value("Opis"), Value(), Value("x")});
    struct Case {
        std::vector<long long> widths;
        Value values;
        // Nil or an empty text gives a blank between the columns. Of a longer text such as "|;"
        // the first character counts, and it also fills a column whose value is not a text.
        Value separator;
        std::string line;
    } cases[] = {
        {{-4, 1, 8, 25, 25, 0},
         partly,
         Value(),
         "   7 T K1       " + rt::fmt::padr("Opis", 25) + " " + blanks(25) + " "},  // width 0 leaves its separator
        {{-4}, texts({Value("12345")}), Value(), "2345"},                           // right: the last characters
        {{4}, texts({Value("12345")}), Value(), "1234"},                            // left: the first ones
        {{3, 3}, texts({Value("a"), Value::integer(5)}), Value("|;"), "a  ||||"},   // not text: the separator
        {{2, -3}, texts({Value("ab")}), Value(""), "ab    "},                       // a missing value, blank separator
        {{2, 0, 2}, texts({Value("ab"), Value("zz"), Value("cd")}), Value("*"), "ab**cd"},
    };
    for (const Case& cs : cases) {
        layout(cs.widths);
        EXPECT_EQ(hr::OUTLINE(cs.values, cs.separator).text(), cs.line);
    }
    // Set again because the last case left its own layout behind. The widths 4, 1, 8, 25, 25 and 0
    // make 63, and five separators bring that to 68.
    layout({-4, 1, 8, 25, 25, 0});
    EXPECT_EQ(width, 68);
    EXPECT_EQ(hr::OUTLINE(partly).text().size(), 68u);
}

// With a spreadsheet on the printer device, OUTLINE() returns an array of cells instead of a line.
// Six columns give five cells: the one of width 0 drops out.
TEST_F(Outline, SpreadsheetsGetCellsTrimmedForCsvPaddedForTheOthers) {
    layout({-4, 1, 8, 25, 25, 0});
    const Value values = texts({Value("7"), Value("T"), Value("K1"), Value("Opis"), Value(), Value("x")});
    rt::output_device().set_device(rt::DeviceKind::Printer);
    for (bool csv : {true, false}) {
        hr::output_routing().set_spreadsheet(std::make_shared<RecordingSheet>(csv));
        const Value cells = hr::OUTLINE(values);
        ASSERT_TRUE(cells.is_array());
        std::vector<std::string> got;
        for (const Value& v : cells.array_items()) got.push_back(v.text());
        if (csv) {
            EXPECT_EQ(got, (std::vector<std::string>{"7", "T", "K1", "Opis", ""}));
        } else {
            EXPECT_EQ(got, (std::vector<std::string>{"   7", "T", "K1      ", rt::fmt::padr("Opis", 25), blanks(25)}));
        }
    }
    // Device and spreadsheet are not members of the fixture, so they are put back here for the
    // tests that follow.
    rt::output_device().set_device(rt::DeviceKind::Screen);
    hr::output_routing().set_spreadsheet(nullptr);
}

// Called by name, OUTLINE works on the variable itself: -4 turns into {4, 1} and 6 into {6, 0},
// which the sums below fold into 41 and 60. The total is 4 + 1 + 6 = 11.
TEST_F(Outline, ByNameTheWidthsAreConvertedInPlaceAndTheLayoutComesBack) {
    rt::memvars().declare_public("aW") = texts({Value::integer(-4), Value::integer(6)});
    EXPECT_EQ(rt::eval_text("OUTLINE(aW, .T.)").number(), 11);
    EXPECT_EQ(rt::eval_text("aW[1][1] * 10 + aW[1][2]").number(), 41);  // {4, 1}: right-aligned
    EXPECT_EQ(rt::eval_text("aW[2][1] * 10 + aW[2][2]").number(), 60);
    EXPECT_EQ(rt::eval_text("LEN(OUTLINE(,,,.T.))").number(), 2);
    EXPECT_EQ(rt::eval_text("OUTLINE({'12', 'abc'})").text(), "  12 abc   ");
    EXPECT_EQ(rt::eval_text("YOUTLINE({{3, 1}}, {'ab'}, '.')").text(), " ab");
    // XOUTLINE formats with pictures: '999' makes 5 three wide and '@!' turns the text into
    // capitals.
    EXPECT_EQ(rt::eval_text("XOUTLINE({'999', '@!'}, {5, 'ab'}, '-')").text(), "  5-AB");
    EXPECT_EQ(rt::eval_text("XOUTLINE({'99'}, {7})").text(), " 7");
}

// ---- the list print

struct Rec {
    std::string dept, pos;
    int lines = 1;  // detail lines
};

// Runs MYPRINT() on records held in memory with a printer that keeps its text. The key blocks see
// the current record through `current` and `records`, which run() fills before the print starts.
class ListPrint : public PrintingTest {
protected:
    ListPrint() {
        hr::WINCHNG2FILE();
        hr::output_routing().set_local_printer(printer);
    }
    ~ListPrint() override { hr::output_routing().set_local_printer(nullptr); }

    // MYPRINT over the records; details "r<n>" (more lines: "r<n>.<k>").
    int run(std::vector<Rec> recs, hr::MyPrintArgs a = {}) {
        auto at = std::make_shared<std::size_t>(0);
        auto data = std::make_shared<std::vector<Rec>>(std::move(recs));
        // A true argument goes to the first record, false to the next one. The result tells
        // whether there is a record, so with no records the first call already ends the list.
        a.fetch = block([at, data](std::span<Value> args) {
            *at = args[0].logical() ? 0 : *at + 1;
            return Value(*at < data->size());
        });
        // A detail block given by the test stays in force. The default gives a text for a record
        // of one line and an array, one entry per line, for longer ones.
        if (a.detail.is_nil())
            a.detail = block([at, data](std::span<Value> args) {
                const Rec& r = (*data)[*at];
                const std::string n = std::to_string(static_cast<int>(args[0].number()));
                if (r.lines == 1) return Value("r" + n);
                Value lines = Value::array(0);
                for (int k = 1; k <= r.lines; ++k)
                    lines.array_items().push_back(Value("r" + n + "." + std::to_string(k)));
                return lines;
            });
        current = at;
        records = data;
        return hr::MYPRINT(a);
    }
    std::vector<std::string> lines() const { return split_lines(printer->text); }
    // The lines after the leading lines of a headless, titleless print (an empty line, the codes line, the rule).
    std::vector<std::string> body() const {
        auto l = lines();
        return l.size() > 3 ? std::vector<std::string>(l.begin() + 3, l.end()) : std::vector<std::string>{};
    }
    // Gives the key of the current record, the department or the position. It takes the record
    // when it is called, not when it is built, so a test can make the block before run().
    Value key_block(bool dept) {
        return block([this, dept](std::span<Value>) {
            const Rec& r = (*records)[*current];
            return Value(dept ? r.dept : r.pos);
        });
    }
    static Value labelled(const std::string& label) {
        return block([label](std::span<Value> a) { return Value(label + " " + a[0].text()); });
    }
    // The second argument is the number of records in the group; the cast to int keeps the text at
    // "2" instead of "2.000000".
    static Value footer(const std::string& label) {
        return block([label](std::span<Value> a) {
            return Value(label + " " + a[0].text() + ": " + std::to_string(static_cast<int>(a[1].number())));
        });
    }

    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
    std::shared_ptr<std::size_t> current;
    std::shared_ptr<std::vector<Rec>> records;
};

TEST_F(ListPrint, AnEmptySelectionReturnsZeroAndSendsNothing) {
    auto sheet = std::make_shared<RecordingSheet>();
    hr::MyPrintArgs a;
    a.titles = Value("Lista");
    EXPECT_EQ(run({}, a), 0);
    EXPECT_EQ(printer->text, "");
    hr::output_routing().set_spreadsheet(sheet);
    EXPECT_EQ(run({}, a), 0);
    EXPECT_TRUE(sheet->rows.empty());
    hr::output_routing().set_spreadsheet(nullptr);
}

TEST_F(ListPrint, ADepartmentChangeClosesThePositionThenTheDepartmentAndOpensBoth) {
    hr::MyPrintArgs a;
    a.with_headings = false;
    // Groups are listed from the outer to the inner one. The third record keeps position y but
    // changes the department, so the position is closed and opened again as well.
    a.groups = texts({texts({key_block(true), labelled("Dział"_cp), footer("Koniec działu"_cp)}),
                      texts({key_block(false), labelled("Stanowisko"), footer("Koniec stanowiska")})});
    EXPECT_EQ(run({{"A", "x"}, {"A", "y"}, {"B", "y"}}, a), 3);
    EXPECT_EQ(body(),
              (std::vector<std::string>{"Dział A"_cp, "Stanowisko x", "r1", "Koniec stanowiska x: 1", "Stanowisko y",
                                        "r2", "Koniec stanowiska y: 1", "Koniec działu A: 2"_cp, "Dział B"_cp,
                                        "Stanowisko y", "r3", "Koniec stanowiska y: 1", "Koniec działu B: 1"_cp}));
}

TEST_F(ListPrint, TheFooterSeesTheVariablesOfTheLastRecordOfItsGroup) {
    hr::MyPrintArgs a;
    a.with_headings = false;
    // The variables follow the arguments a block gets anyway: in the detail v[0] is the record
    // number, so variable 1 is v[1]; in the footer it is v[2].
    a.detail = texts({block([this](std::span<Value> v) {
        v[1] = Value((*records)[*current].pos);  // report variable 1: the record's position
        return Value("r");
    })});
    // The change of department shows only once the third record is current, so reading that record
    // in the footer would give p3; the variable still holds p2.
    a.groups = texts({texts({key_block(true), Value(), block([](std::span<Value> v) {
                                 return Value("ostatni " + v[2].text());  // key, value, then the variables
                             })})});
    run({{"A", "p1"}, {"A", "p2"}, {"B", "p3"}}, a);
    EXPECT_EQ(body(), (std::vector<std::string>{"r", "r", "ostatni p2", "r", "ostatni p3"}));
}

TEST_F(ListPrint, APageBreaksWhenTheBlockAndTheExtraLinesNoLongerFit) {
    // Page of 10; three leading lines, group A's header and one detail: B's header of the same size fits while
    // twice its lines and the extra ones are at most 6.
    struct Case {
        // Header A has n lines, header B n more, plus the extra: 2*3 + 0 = 6 and 2*2 + 2 = 6 stay
        // on the page, 2*3 + 1 and 2*2 + 3 make 7 and break it. The 6 is the page of 10 less three
        // leading lines and one detail.
        int header_lines, extra;
        bool new_page;
    } cases[] = {{3, 0, false}, {3, 1, true}, {2, 2, false}, {2, 3, true}};
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(10));
    for (const Case& cs : cases) {
        printer->text.clear();
        hr::MyPrintArgs a;
        a.with_headings = false;
        const int n = cs.header_lines;
        a.groups = texts({texts({key_block(true), block([n](std::span<Value> k) {
                                     Value l = Value::array(0);
                                     for (int i = 0; i < n; ++i) l.array_items().push_back(Value("H" + k[0].text()));
                                     return l;
                                 }),
                                 Value(), Value(), Value::integer(cs.extra)})});
        run({{"A", "", 1}, {"B", "", 1}}, a);
        // The first header is the very first block: it never breaks.
        const std::string text = printer->text;
        const auto second = text.find("HB");
        ASSERT_NE(second, std::string::npos);
        // Without a form feed find() gives npos, the largest value, and the comparison is false.
        EXPECT_EQ(text.find('\f') < second, cs.new_page) << cs.header_lines << "+" << cs.extra;
    }
}

TEST_F(ListPrint, KeepTogetherTrueStartsAPageExceptBeforeTheFirstDetail) {
    hr::MyPrintArgs a;
    a.with_headings = false;
    a.groups = texts({texts({key_block(true), labelled("G"), Value(), Value(), Value(true)})});
    run({{"A", ""}, {"A", ""}, {"B", ""}}, a);
    const auto l = lines();
    std::vector<std::string> starts;
    for (const std::string& s : l)
        if (!s.empty() && s[0] == '\f') starts.push_back(s);
    EXPECT_EQ(starts.size(), 1u);  // only group B
    const std::string& t = printer->text;
    EXPECT_LT(t.find('\f'), t.find("G B"));
    EXPECT_GT(t.find('\f'), t.find("r2"));
}

TEST_F(ListPrint, SplitBlocksFillPagesInPortionsAndWholeBlocksMove) {
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(10));
    for (bool split : {true, false}) {
        printer->text.clear();
        hr::MyPrintArgs a;
        a.with_headings = false;
        a.split_blocks = split;
        run({{"A", "", 2}, {"A", "", 12}}, a);
        // every line of the long block is there, in order
        std::vector<std::string> got;
        // Leading lines of the later pages stand between the portions, so only the lines of the
        // second record are picked out.
        for (const std::string& s : lines())
            if (s.rfind("r2.", 0) == 0) got.push_back(s);
        ASSERT_EQ(got.size(), 12u);
        for (int k = 1; k <= 12; ++k) EXPECT_EQ(got[static_cast<std::size_t>(k - 1)], "r2." + std::to_string(k));
        int pages = 1;
        for (char ch : printer->text) pages += ch == '\f';
        // Split: 3 lines fit after r1 (10 - 6 - 1), then 5 per page (10 - 4 - 1): pages 1, 2 and 3. Whole: the
        // block moves to page 2 and runs on.
        EXPECT_EQ(pages, split ? 3 : 2) << split;
        if (split) {
            const auto l = lines();
            EXPECT_EQ(l[5], "r2.1");  // the block starts right under r1.2 on page 1
            EXPECT_EQ(l[8], "");      // after r2.3 the page is full: the next page's leading lines
            EXPECT_EQ(l[9], "\f\r");
        }
    }
}

TEST_F(ListPrint, EscWithPrzerwacEndsWithMinusOneAndTheInterruptedLine) {
    hr::MyPrintArgs a;
    // The keys are queued beforehand because run() returns only when the print is over: Esc
    // interrupts it and P is the answer that ends it.
    input().push_key(rt::key::Esc);
    input().push_text("P");
    EXPECT_EQ(run({{"A", ""}, {"A", ""}}, a), -1);
    const std::string& t = printer->text;
    EXPECT_NE(t.find("\r\nPRZERWANO RAPORT   dnia "), std::string::npos) << t;
    EXPECT_EQ(t.find("r1"), std::string::npos);
    EXPECT_EQ(t.find("KONIEC RAPORTU"), std::string::npos);
}

TEST_F(ListPrint, HeadingsTitleBoxColumnHeadersAndTheClosingLine) {
    hr::MyPrintArgs a;
    a.titles = texts({Value("Lista"), Value("Druga"), Value("Trzecia"), Value("Czwarta")});
    // The length of the column header sets the width of the list, and with it that of the date
    // line, the rules and the title box.
    a.headers = Value("Lp  Nazwa" + blanks(31));  // 40 wide
    EXPECT_EQ(run({{"A", ""}}, a), 1);
    const auto l = lines();
    // An empty line, the date, a rule, four titles, a rule, the header, r1, an empty line and the
    // closing line make 12.
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1].substr(0, 5), "DATA ");
    EXPECT_EQ(l[1].size(), 40u);
    EXPECT_EQ(l[1].substr(l[1].size() - 7), " Str. 1");
    EXPECT_EQ(l[2], std::string(40, '='));
    EXPECT_EQ(l[3].substr(0, 4), "|" + rt::fmt::padc("Lista", 2) + "|");
    // padc() cuts the title to 2 characters, so the row is 1 + 2 + 1 + 35 + 1 = 40 wide.
    EXPECT_EQ(l[6], "|" + rt::fmt::padc("Czwarta", 2) + "|" + blanks(35) + "|");
    EXPECT_EQ(l[7], std::string(40, '-'));
    EXPECT_EQ(l[8], "Lp  Nazwa" + blanks(31));
    EXPECT_EQ(l[9], "r1");
    EXPECT_EQ(l[10], "");
    EXPECT_EQ(l[11].substr(0, 22), "KONIEC RAPORTU   dnia ");
    EXPECT_NE(l[11].find("  WYKONAŁ: "_cp), std::string::npos);
}

TEST_F(ListPrint, ASpreadsheetGetsTheHeadsAndTheRowsWithoutTitlesOrPages) {
    auto sheet = std::make_shared<RecordingSheet>(true);
    hr::output_routing().set_local_printer(nullptr);  // a printer would take the output first
    hr::output_routing().set_spreadsheet(sheet);
    hr::PRNCONFGET(hr::prn::kAutoFeed, Value(false));    // no paper question for a file
    hr::PRNCONFGET(hr::prn::kLines, Value::integer(4));  // pages of four lines would break the list on paper
    using Rows = std::vector<std::vector<std::string>>;
    const Value cells = texts({Value("Nr"), Value("Nazwa")});
    struct Case {
        const char* what;
        Value closing;
        Rows tail;  // after the rows of the records
    } cases[] = {
        {"no closing of its own: no end line", Value(), {}},
        {"closing rows", texts({texts({Value("Razem"), Value("3")}), Value("-----")}), {{"Razem", "3"}}},
        {"a list of closing texts is one row", texts({Value("Razem"), Value("3")}), {{"Razem", "3"}}},
        {"a closing text is a footer, left out", Value("Koniec listy"), {}},
    };
    for (const Case& k : cases) {
        sheet->rows.clear();
        hr::MyPrintArgs a;
        a.titles = texts({Value("Lista"), Value(""), Value("Druga")});
        // Heads given as an array of cells become a row; the line of dashes is a text and leaves
        // none.
        a.headers = texts({cells, Value("--------")});
        a.closing = k.closing;
        // The array returned here is one row of two cells, while on the printer an array stands
        // for several lines.
        a.detail = block([](std::span<Value> c) {
            return texts({Value(std::to_string(static_cast<int>(c[0].number()))), Value("x")});
        });
        EXPECT_EQ(run({{"A", ""}, {"A", ""}, {"A", ""}}, a), 3) << k.what;
        Rows expected = {{"Nr", "Nazwa"}, {"1", "x"}, {"2", "x"}, {"3", "x"}};
        expected.insert(expected.end(), k.tail.begin(), k.tail.end());
        EXPECT_EQ(sheet->rows, expected) << k.what;
    }
    EXPECT_EQ(printer->text, "");
    hr::output_routing().set_spreadsheet(nullptr);
}

TEST_F(ListPrint, RegisterAndCalendarJobsPrintAsListPrints) {
    hr::ListPrintJob job;
    job.titles = {"Rodzina"};
    // The second text of a column is a second line of its heading. Width 0 hides a column together
    // with its separator: 3 + 1 + 12 = 16 characters remain.
    job.columns = {{"Lp", "", -3}, {"Imię"_cp, "i nazwisko", 12}, {"ukryta", "", 0}};
    // Each entry has its cells and then extra lines printed under it; those do not count, so the
    // result is 2.
    job.lines = {{{"1", "Anna Nowak", "x"}, {"  uwagi"}}, {{"2", "Jan", "y"}, {}}};
    EXPECT_EQ(hr::run_list_print(job), 2);
    auto l = lines();
    const auto at = std::find(l.begin(), l.end(), " Lp " + rt::fmt::padr("Imię"_cp, 12));
    ASSERT_NE(at, l.end()) << printer->text;
    EXPECT_EQ(*(at + 1), "    i nazwisko  ");
    EXPECT_EQ(*(at + 2), "  1 Anna Nowak  ");
    EXPECT_EQ(*(at + 3), "  uwagi");
    EXPECT_EQ(*(at + 4), "  2 " + rt::fmt::padr("Jan", 12));

    printer->text.clear();
    hr::CalendarPrintJob cal;
    cal.title = "Kalendarz";
    cal.lines = {"styczeń"_cp, "luty"};
    // Setting an empty sink hands back the installed one, which is called directly here and put
    // back afterwards.
    hr::CalendarPrintSink installed = hr::set_calendar_print_sink({});
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed(cal), 2);
    hr::set_calendar_print_sink(installed);
    l = lines();
    EXPECT_EQ(l[1].size(), 85u);  // the calendar's width
    EXPECT_NE(std::find(l.begin(), l.end(), "styczeń"_cp), l.end());
}

}  // namespace
