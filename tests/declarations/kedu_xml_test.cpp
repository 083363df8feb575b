/*
 * Checks the text layer of the export without writing a file or opening a dialog: the lines of a
 * block, the conversion and escaping of one value, dates in both directions, and the head and tail
 * of the document. BLOKXML leaves its lines in code page 852 and CNVUTF8 gives UTF-8, so their
 * expectations differ in encoding. The last test reaches the same functions by name from xBase
 * expressions, which works only after they have been registered.
 */
#include "declarations/kedu_xml.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }

hr::KeduLines lines_of(std::initializer_list<std::string> l) { return hr::KeduLines(l); }

// A p number is the item's place in its list, counting items that are left out: after "Nowak", a
// blank and an empty text, "x" becomes p4. Lists are counted the same way, so with one child name
// for two lists the second is p2. Cleaning comes before trimming: "\ta\r\nb\x01\x7f" turns into
// blanks around "a  b", whose two inner blanks stay.
TEST(KeduBlock, ElementsKeepTheirPositionsNestAndEscape) {
    struct Case {
        const char* what;
        std::string name;
        Value values;
        std::vector<std::string> children;
        // Left empty, the start tag has no id_bloku. The number applies to the outer block only,
        // never to the lists nested in it.
        std::optional<long> number;
        hr::KeduLines expected;
    } cases[] = {
        {"empty and blank values are left out, the next keeps its number",
         "I",
         arr({Value("  Nowak  "), Value("   "), Value(""), Value("x")}),
         {},
         {},
         lines_of({"<I>", "<p1>Nowak</p1>", "<p4>x</p4>", "</I>"})},
        {"NIL counts as empty", "I", arr({Value(), Value("a")}), {}, {}, lines_of({"<I>", "<p2>a</p2>", "</I>"})},
        {"block number as id_bloku",
         "IV",
         arr({Value("1")}),
         {},
         3,
         lines_of({"<IV id_bloku=\"3\">", "<p1>1</p1>", "</IV>"})},
        {"a block of empty values is still its start and end tag",
         "V",
         arr({Value(" "), Value("")}),
         {},
         {},
         lines_of({"<V>", "</V>"})},
        {"no values at all", "V", arr({}), {}, 7, lines_of({"<V id_bloku=\"7\">", "</V>"})},
        {"nested lists named by the child names, without a block number",
         "IV",
         arr({arr({Value("a"), Value(" ")}), arr({Value(""), Value("b")})}),
         {"A", "B"},
         1,
         lines_of({"<IV id_bloku=\"1\">", "<A>", "<p1>a</p1>", "</A>", "<B>", "<p2>b</p2>", "</B>", "</IV>"})},
        {"nested lists without child names are p + position; grandchildren too",
         "X",
         arr({Value("t"), arr({arr({Value("g")})})}),
         {},
         {},
         lines_of({"<X>", "<p1>t</p1>", "<p2>", "<p1>", "<p1>g</p1>", "</p1>", "</p2>", "</X>"})},
        {"fewer child names than lists: the rest are p + position",
         "X",
         arr({arr({Value("a")}), arr({Value("b")})}),
         {"A"},
         {},
         lines_of({"<X>", "<A>", "<p1>a</p1>", "</A>", "<p2>", "<p1>b</p1>", "</p2>", "</X>"})},
        {"the five entities; markup in a value stays text",
         "E",
         arr({Value("a&b <c> \"d\" 'e' ]]> &amp;")}),
         {},
         {},
         lines_of({"<E>", "<p1>a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos; ]]&gt; &amp;amp;</p1>", "</E>"})},
        {"control bytes are blanks before trimming; only controls is left out",
         "C",
         arr({Value(std::string("\ta\r\nb\x01\x7f")), Value(std::string("\t\r\n\x1f"))}),
         {},
         {},
         lines_of({"<C>", "<p1>a  b</p1>", "</C>"})},
        {"Polish letters stay in code page 852 in the lines",
         "P",
         arr({Value("Łódź"_cp)}),
         {},
         {},
         lines_of({"<P>", "<p1>" + "Łódź"_cp + "</p1>", "</P>"})},
    };
    for (const auto& c : cases) {
        // A line is already there, which shows that BLOKXML appends and does not clear the list.
        hr::KeduLines lines{"kept"};
        hr::BLOKXML(c.name, c.values, lines, c.children, c.number);
        hr::KeduLines expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(lines, expected) << c.what;
    }
}

TEST(KeduBlock, ValuesThatAreNotTextsOrListsAreAnArgumentError) {
    // Numbers, logicals and dates are not converted on the way: a caller has to pass a text, for a
    // date the result of DDATAXML.
    for (Value v : {Value::integer(5), Value(true), Value(rt::Date::from_ymd(2024, 1, 1))}) {
        hr::KeduLines lines;
        EXPECT_THROW(hr::BLOKXML("I", arr({v}), lines), rt::Error) << v.type_letter();
    }
}

// The independent table: glibc's CP852 converter.
std::string iconv_cp852(unsigned char b) {
    iconv_t cd = iconv_open("UTF-8", "CP852");
    // EXPECT is used because gtest's fatal ASSERT macros work only in functions that return void.
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    // iconv moves these pointers along as it works, so the distance from out to op is the length
    // of the result. Eight bytes are ample for the one character converted.
    char* ip = in;
    char* op = out;
    std::size_t il = 1, ol = sizeof out;
    std::size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    EXPECT_NE(rc, static_cast<std::size_t>(-1)) << int(b);
    return std::string(out, static_cast<std::size_t>(op - out));
}

TEST(KeduUtf8, UpperHalfOfCodePage852AgreesWithIconv) {
    // Starts at 128 because the lower half differs on purpose: CNVUTF8 escapes markup characters
    // and blanks control bytes there, which iconv does not.
    for (int b = 128; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(hr::CNVUTF8(one), iconv_cp852(static_cast<unsigned char>(b))) << "byte " << b;
    }
    // The letters the payer's program must read.
    EXPECT_EQ(hr::CNVUTF8("ą"_cp), "\xC4\x85");
    EXPECT_EQ(hr::CNVUTF8("Ż"_cp), "\xC5\xBB");
    EXPECT_EQ(hr::CNVUTF8("Ä"_cp), "\xC3\x84");
    EXPECT_EQ(hr::CNVUTF8("Ď"_cp), "\xC4\x8E");
}

TEST(KeduUtf8, OneValueMadeSafeWithoutTrimming) {
    // Outer blanks stay here, since trimming is BLOKXML's part. The control byte case passes its
    // length, 7, so that the zero byte does not end the text; its five control bytes become five
    // blanks. The expected text for Ż is split because the "a" that follows would be read as part
    // of the hex escape.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  a & b  ", "  a &amp; b  "},
        {"<p1>", "&lt;p1&gt;"},
        {"\"'", "&quot;&apos;"},
        {std::string("a\tb\r\n\x00\x7f", 7), "a b    "},
        {"Kowalska-Żak"_cp,
         "Kowalska-\xC5\xBB"
         "ak"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::CNVUTF8(c.in), c.out) << c.in;
}

TEST(KeduDates, BothWays) {
    struct Case {
        rt::Date date;
        std::string xml;
    } cases[] = {
        {rt::Date::from_ymd(2024, 2, 29), "2024-02-29"},
        {rt::Date::from_ymd(1999, 12, 1), "1999-12-01"},
        {rt::Date::from_ymd(812, 3, 4), "0812-03-04"},
        {rt::Date(), ""},
    };
    // Each pair has to hold in both directions: the year is padded to four digits, as in 0812, and
    // an empty date and an empty text stand for each other.
    for (const auto& c : cases) {
        EXPECT_EQ(hr::DDATAXML(c.date), c.xml);
        EXPECT_EQ(hr::C2DATA(c.xml), c.date) << c.xml;
    }
    // Forms that C2DATA reads but DDATAXML does not write. Eight digits are taken day first, so
    // 29022024 is 29 February 2024, and outer blanks are ignored. An impossible date, a month 13
    // or a one-digit month gives an empty date rather than an error.
    struct Read {
        std::string text;
        rt::Date date;
    } reads[] = {
        {"29022024", rt::Date::from_ymd(2024, 2, 29)},
        {"01121999", rt::Date::from_ymd(1999, 12, 1)},
        {" 2024-01-05 ", rt::Date::from_ymd(2024, 1, 5)},
        {"2023-02-29", rt::Date()},
        {"31132024", rt::Date()},
        {"2024-1-5", rt::Date()},
        {"ab-cd", rt::Date()},
        {"        ", rt::Date()},
    };
    for (const auto& r : reads) EXPECT_EQ(hr::C2DATA(r.text), r.date) << r.text;
}

TEST(KeduEnvelope, HeadOfEachSchemaVersion) {
    // The part that the heads compared in full below have in common; only the KEDU start tag
    // before it changes with the version.
    const std::string program =
        "<naglowek.KEDU>\r\n<program>\r\n<producent>Marventa Sp.z o.o.</producent>\r\n<symbol>WIN Kelp</symbol>\r\n"
        "<wersja>850.002</wersja>\r\n</program>\r\n</naglowek.KEDU>\r\n";
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    EXPECT_EQ(hr::kedu_head(), decl +
                                   "<KEDU wersja_schematu=\"1\" xmlns=\"http://www.zus.pl/2018/KEDU_5\"\r\n"
                                   " xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n" +
                                   program);
    EXPECT_EQ(hr::kedu_head("5_2"), decl +
                                        "<KEDU wersja_schematu=\"1\" xmlns=\"http://www.zus.pl/2020/KEDU_5_2\"\r\n"
                                        " xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"\r\n"
                                        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
                                        " xsi:schemaLocation=\"http://www.zus.pl/2020/KEDU_5_2 kedu_5_2.xsd\">\r\n" +
                                        program);
    EXPECT_NE(hr::kedu_head("5_4").find(" xsi:schemaLocation=\"http://www.zus.pl/2021/KEDU_5_4 kedu_5_4.xsd\">\r\n"),
              std::string::npos);
    // An empty or unknown version falls back to the KEDU_4 head, whereas leaving the argument out
    // gives KEDU_5. This head indents its attribute lines by six blanks, the newer ones by one.
    for (const char* v : {"4", "", "6"}) {
        std::string h = hr::kedu_head(v);
        EXPECT_NE(h.find("xmlns=\"http://www.zus.pl/2013/KEDU_4\"\r\n      xmlns:xs="), std::string::npos) << v;
        EXPECT_NE(h.find("\r\n      xsi:schemaLocation=\"http://www.zus.pl/2013/KEDU_4 kedu_4.xsd\">\r\n"),
                  std::string::npos)
            << v;
    }
    EXPECT_EQ(hr::kedu_tail(), "</KEDU>\r\n");
}

TEST(KeduByName, FunctionsReachableFromExpressions) {
    // Has to come first: the expressions below find these functions by name only once they are
    // registered.
    hr::register_system_functions();
    rt::PrivateScope scope;
    auto text = [](const std::string& e) { return rt::eval_text(e).text(); };
    EXPECT_EQ(text("CNVUTF8('a<b')"), "a&lt;b");
    EXPECT_EQ(text("DDATAXML(STOD('20240105'))"), "2024-01-05");
    // DTOS writes the year first, so the day-first 05012024 comes back as 20240105.
    EXPECT_EQ(rt::eval_text("DTOS(C2DATA('05012024'))").text(), "20240105");
    EXPECT_TRUE(rt::eval_text("EMPTY(C2DATA(''))").logical());
    // BLOKXML, NAGLDOKXML and STOPKADOKXML append to the array they are given.
    rt::eval_text("L := {}");
    rt::eval_text("NAGLDOKXML(L)");
    rt::eval_text("BLOKXML('IV', {{' a ', ''}, 'b'}, L, {'A'}, 2)");
    rt::eval_text("STOPKADOKXML(L)");
    // xBase arrays count from 1 and NAGLDOKXML has put four lines in front, so the block fills
    // L[5] to L[10]. The value ' a ' is trimmed and the empty one after it is dropped.
    EXPECT_EQ(text("L[5] + L[6] + L[7] + L[8] + L[9] + L[10]"), "<IV id_bloku=\"2\"><A><p1>a</p1></A><p2>b</p2></IV>");
    // Four lines from NAGLDOKXML, six from the block and two from STOPKADOKXML.
    EXPECT_EQ(rt::eval_text("LEN(L)").number(), 12);
    EXPECT_THROW(rt::eval_text("BLOKXML('I', {'a'}, 'not an array')"), rt::Error);
}

}  // namespace
