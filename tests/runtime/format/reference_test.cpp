// The reference results in expressions.tsv for every line that is one of this piece's functions applied to
// literals, translated by hand into calls. Each case is looked up in the file by its expression text (and the
// SET EXACT in force there), so the expected result always comes from the file itself.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

namespace {

using namespace rt::fmt;
using rt::Date;
using rt::operator""_cp;
using Result = std::variant<std::string, Num, Date, bool>;

// Used by the cases and by as_tsv alike, so a number is computed and then shown under the same
// settings. A changed default in Settings shows up here as mismatches against the file.
const Settings kSet{};  // the settings the file was made with: ANSI + century, epoch 1940, decimals 2

// Builds the number a literal in an expression stands for: the value comes from the digits, and
// the width and decimals come from literal_fmt reading the same characters. Both have to see the
// text as it is written in the expression, because STR with one argument shows the number by that
// format. The cases give a negative operand as negate(lit("123")), with the minus applied to a
// literal that has no sign of its own.
Num lit(const char* text) {
    // The std:: has to stay: the using directive above also brings in the stod of rt::fmt, which
    // turns text into a date.
    double v = std::stod(text);
    return {v, literal_fmt(text)};
}
// The literals here are UTF-8 and the functions under test work on CP852 bytes, where a Polish
// letter is a single byte. "Łódź" is 7 bytes in UTF-8 but 4 after this call, so positions and
// widths in the cases count letters. Any literal with Polish letters has to go through here before
// it reaches a function.
std::string cp(const std::string& utf8) { return rt::utf8_to_cp852(utf8); }
// Puts text into the string alternative of Result and so gives a case's lambda the type Result.
// The argument has to be CP852 already, since as_tsv converts it back to UTF-8 or writes out its
// bytes in hex.
Result text(const std::string& cp852) { return cp852; }

// The result as the file writes it.
std::string as_tsv(const Result& r) {
    // The result must equal the rest of the file's line character for character: a type letter (C,
    // N, D or L), a tab, then the value. Text, numbers and dates are put in quotes, while hex text
    // and logicals are not. A change to the spacing or quotes here fails the cases of that type,
    // even when the functions are right.
    if (auto* s = std::get_if<std::string>(&r)) {
        // Kept in CP852 so that find looks for one whole letter by its single byte. In UTF-8 the
        // same search would match halves of letters. It is static, so the conversion runs once.
        static const std::string polish = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"_cp;
        bool plain = true;
        // One byte outside printable ASCII and the Polish letters is enough to turn the whole text
        // into hex. DESCEND("ABC") gives the bytes BF BE BD; BE and BD are Polish letters but BF
        // is not, so the line reads hex:BFBEBD. DESCEND("Ż") turns BD into 43 and is shown as the
        // plain text "C". Empty text has no byte to fail the test and comes out as two quotes.
        for (unsigned char c : *s)
            plain = plain && ((c >= 0x20 && c < 0x7F) || polish.find(static_cast<char>(c)) != std::string::npos);
        if (plain) return "C\t\"" + rt::cp852_to_utf8(*s) + "\"";
        static const char* hex = "0123456789ABCDEF";
        std::string out = "C\thex:";
        // The bytes are taken as unsigned because the shift below is an index into hex: a signed
        // char above 0x7F would give a negative one.
        for (unsigned char c : *s) {
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        return out;
    }
    // A number is compared in the form STR gives it, leading blanks and decimals included. A case
    // therefore checks the width and decimals a function passes on as well as the value, but a
    // difference beyond the last decimal shown goes unnoticed.
    if (auto* n = std::get_if<Num>(&r)) return "N\t\"" + str(*n, kSet) + "\"";
    // Dates are compared in DTOS form, which does not depend on the date format in the settings,
    // so cases for CTOD and STOD check the day itself.
    if (auto* d = std::get_if<Date>(&r)) return "D\t\"" + dtos(*d) + "\"";
    return std::get<bool>(r) ? "L\t.T." : "L\t.F.";
}

// expression + exact flag -> "type<TAB>result" from the file.
std::map<std::pair<std::string, bool>, std::string> load_reference() {
    // The flag is part of the key because the same comparison can stand in the file twice with
    // different results: "ABC"="AB" is looked up once with EXACT off and once with it on. If an
    // expression is repeated under the same flag, the later line replaces the earlier one.
    std::map<std::pair<std::string, bool>, std::string> out;
    // A file that cannot be opened is not reported here. The loop then reads nothing and the map
    // stays empty, which the test checks before it runs a case.
    std::ifstream in(testsupport::fixtures_dir() / "expressions.tsv");
    std::string line;
    // Lines ahead of the first SET EXACT mark are filed as EXACT OFF.
    bool exact = false;
    while (std::getline(in, line)) {
        // rfind with position 0 tries the start of the line alone, so it is a prefix test. Both
        // marks have to be looked for before comments are skipped, since they begin with #
        // themselves and would be dropped by that test. The flag holds for the lines that follow
        // until the next mark.
        if (line.rfind("# SET EXACT ON", 0) == 0) exact = true;
        if (line.rfind("# SET EXACT OFF", 0) == 0) exact = false;
        if (line.empty() || line[0] == '#') continue;
        // The line is cut at its first tab. The second tab, between the type letter and the value,
        // stays in the stored result, which is the form as_tsv builds.
        auto tab = line.find('\t');
        out[{line.substr(0, tab), exact}] = line.substr(tab + 1);
    }
    return out;
}

// One line of the file and the call that stands for it. expr is the search key, so it has to match
// the file's text exactly: the same spaces, the same quotes, and Polish letters in UTF-8. eval is
// kept as a function so that nothing under test runs while the table is being built; the calls
// happen inside the test, where a failure can be tied to its expression.
struct Case {
    const char* expr;
    std::function<Result()> eval;
    // Picks which of the file's two sections the expression is looked up in. It does not reach
    // eval, so a comparison case states the setting twice, here and in the last argument of cmp,
    // and the two must agree. A case that leaves it out belongs to EXACT OFF.
    bool exact = false;
};

// Evaluates one comparison operator on two UTF-8 literals. The operators == and $ have functions
// of their own and do not look at exact; the others are read from the sign of one compare call.
// With EXACT off, compare("ABC", "AB") is 0, so = and >= are true while <, > and != are false.
// With EXACT on the same pair is positive, and > and != become true.
Result cmp(const char* a, const char* op, const char* b, bool exact) {
    std::string x = cp(a), y = cp(b);
    // As a std::string the operator is compared by its characters; == between two const char
    // pointers would compare addresses.
    std::string o = op;
    if (o == "==") return exact_equal(x, y);
    // The left operand is the text looked for and the right one is the text searched: "AB"$"XABY"
    // asks whether AB occurs in XABY.
    if (o == "$") return contains(x, y);
    int c = compare(x, y, exact);
    if (o == "=") return c == 0;
    if (o == "!=") return c != 0;
    if (o == "<") return c < 0;
    if (o == ">") return c > 0;
    if (o == ">=") return c >= 0;
    // Whatever has not matched by now is taken as <=, so op must be one of the eight operators
    // this function handles. A misspelt one would give a wrong answer rather than an error.
    return c <= 0;
}

// The order of the rows does not matter, as each is looked up by its key. Operands go through lit
// where the function takes a number with its format, and as plain doubles where the call itself
// gives width and decimals. A division inside an expression goes through div with kSet, so its
// decimals follow the settings. CHR(0) is written std::string(1, '\0') because a literal would end
// at the zero byte. The years 39 and 40 in the CTOD rows lie on either side of the epoch 1940.
const Case kCases[] = {
    // STR with one argument: the value's own width and decimals.
    {"STR(123)", [] { return text(str(lit("123"), kSet)); }},
    {"STR(-123)", [] { return text(str(negate(lit("123")), kSet)); }},
    {"STR(123.45)", [] { return text(str(lit("123.45"), kSet)); }},
    {"STR(0)", [] { return text(str(lit("0"), kSet)); }},
    {"STR(1234567890)", [] { return text(str(lit("1234567890"), kSet)); }},
    {"STR(12345678901)", [] { return text(str(lit("12345678901"), kSet)); }},
    {"STR(10/4)", [] { return text(str(div(lit("10"), lit("4"), kSet), kSet)); }},
    {"STR(1/3)", [] { return text(str(div(lit("1"), lit("3"), kSet), kSet)); }},
    {"STR(VAL(\"3.5\"))", [] { return text(str(val("3.5"), kSet)); }},
    {"STR(-0.5)", [] { return text(str(negate(lit("0.5")), kSet)); }},
    // STR with a width and decimals: rounding halves away from zero on the decimal value, asterisks on overflow.
    {"STR(123,5)", [] { return text(str(123, 5)); }},
    {"STR(123,2)", [] { return text(str(123, 2)); }},
    {"STR(-5,3)", [] { return text(str(-5, 3)); }},
    {"STR(-5,1)", [] { return text(str(-5, 1)); }},
    {"STR(3.7,3)", [] { return text(str(3.7, 3)); }},
    {"STR(2.5,1)", [] { return text(str(2.5, 1)); }},
    {"STR(3.5,1)", [] { return text(str(3.5, 1)); }},
    {"STR(-2.5,2)", [] { return text(str(-2.5, 2)); }},
    {"STR(0.4,1)", [] { return text(str(0.4, 1)); }},
    {"STR(123456,6)", [] { return text(str(123456, 6)); }},
    {"STR(1.005,10,2)", [] { return text(str(1.005, 10, 2)); }},
    {"STR(2.675,10,2)", [] { return text(str(2.675, 10, 2)); }},
    {"STR(1.125,10,2)", [] { return text(str(1.125, 10, 2)); }},
    {"STR(-1.125,10,2)", [] { return text(str(-1.125, 10, 2)); }},
    {"STR(1234.5678,8,2)", [] { return text(str(1234.5678, 8, 2)); }},
    {"STR(1234.5678,7,2)", [] { return text(str(1234.5678, 7, 2)); }},
    {"STR(-0.005,6,2)", [] { return text(str(-0.005, 6, 2)); }},
    {"STR(0.5,3,0)", [] { return text(str(0.5, 3, 0)); }},
    {"STR(123.456,6,3)", [] { return text(str(123.456, 6, 3)); }},
    {"STR(5,6,3)", [] { return text(str(5, 6, 3)); }},
    {"STR(-5,6,3)", [] { return text(str(-5, 6, 3)); }},
    {"STR(99.995,6,2)", [] { return text(str(99.995, 6, 2)); }},
    {"STR(1/3,10,5)", [] { return text(str(div(lit("1"), lit("3"), kSet).value, 10, 5)); }},
    {"STR(2/3,5,3)", [] { return text(str(div(lit("2"), lit("3"), kSet).value, 5, 3)); }},
    {"STR(10/3,20,10)", [] { return text(str(div(lit("10"), lit("3"), kSet).value, 20, 10)); }},
    {"STRZERO(5,3)", [] { return text(strzero(5, 3)); }},
    {"STRZERO(-5,4)", [] { return text(strzero(-5, 4)); }},
    {"STRZERO(12.5,6,2)", [] { return text(strzero(12.5, 6, 2)); }},
    // TRANSFORM
    {"TRANSFORM(1234.5,\"@E 999,999.99\")", [] { return text(transform(lit("1234.5"), "@E 999,999.99", kSet)); }},
    {"TRANSFORM(-1234.5,\"@E 999,999.99\")",
     [] { return text(transform(negate(lit("1234.5")), "@E 999,999.99", kSet)); }},
    {"TRANSFORM(1234567.891,\"@E 999,999.99\")",
     [] { return text(transform(lit("1234567.891"), "@E 999,999.99", kSet)); }},
    {"TRANSFORM(0.5,\"@E 999,999.99\")", [] { return text(transform(lit("0.5"), "@E 999,999.99", kSet)); }},
    {"TRANSFORM(1234.5,\"999,999.99\")", [] { return text(transform(lit("1234.5"), "999,999.99", kSet)); }},
    {"TRANSFORM(0,\"@Z 99.99\")", [] { return text(transform(lit("0"), "@Z 99.99", kSet)); }},
    {"TRANSFORM(0.001,\"@Z 99.99\")", [] { return text(transform(lit("0.001"), "@Z 99.99", kSet)); }},
    {"TRANSFORM(5,\"@Z 99.99\")", [] { return text(transform(lit("5"), "@Z 99.99", kSet)); }},
    {"TRANSFORM(5,\"99.99\")", [] { return text(transform(lit("5"), "99.99", kSet)); }},
    {"TRANSFORM(-5,\"99.99\")", [] { return text(transform(negate(lit("5")), "99.99", kSet)); }},
    {"TRANSFORM(123.456,\"99.99\")", [] { return text(transform(lit("123.456"), "99.99", kSet)); }},
    {"TRANSFORM(99.995,\"99.99\")", [] { return text(transform(lit("99.995"), "99.99", kSet)); }},
    {"TRANSFORM(\"zażółć gęślą jaźń\",\"@!\")", [] { return text(transform(cp("zażółć gęślą jaźń"), "@!")); }},
    {"TRANSFORM(\"abc\",\"!!\")", [] { return text(transform(std::string("abc"), "!!")); }},
    {"TRANSFORM(STOD(\"20240315\"),\"@D\")", [] { return text(transform(stod("20240315"), "@D", kSet)); }},
    // Dates
    {"DTOC(STOD(\"20240315\"))", [] { return text(dtoc(stod("20240315"), kSet)); }},
    {"DTOS(CTOD(\"2024.03.15\"))", [] { return text(dtos(ctod("2024.03.15", kSet))); }},
    {"CTOD(\"2024.02.30\")", [] { return Result(ctod("2024.02.30", kSet)); }},
    {"CTOD(\"24.03.15\")", [] { return Result(ctod("24.03.15", kSet)); }},
    {"CTOD(\"39.12.31\")", [] { return Result(ctod("39.12.31", kSet)); }},
    {"CTOD(\"40.01.01\")", [] { return Result(ctod("40.01.01", kSet)); }},
    {"STOD(\"\")", [] { return Result(stod("")); }},
    {"DTOC(CTOD(\"\"))", [] { return text(dtoc(ctod("", kSet), kSet)); }},
    {"DTOS(STOD(\"\"))", [] { return text(dtos(stod(""))); }},
    {"STOD(\"20241301\")", [] { return Result(stod("20241301")); }},
    {"DTOC(STOD(\"19000101\"))", [] { return text(dtoc(stod("19000101"), kSet)); }},
    {"STOD(\"20240301\")-1", [] { return Result(stod("20240301") - 1); }},
    {"STOD(\"20241231\")+1", [] { return Result(stod("20241231") + 1); }},
    {"STOD(\"20240315\")-STOD(\"20240101\")", [] { return Result(integer(stod("20240315") - stod("20240101"))); }},
    {"STOD(\"20240101\")-STOD(\"20240315\")", [] { return Result(integer(stod("20240101") - stod("20240315"))); }},
    {"DOW(STOD(\"20240315\"))", [] { return Result(dow_num(stod("20240315"))); }},
    {"YEAR(STOD(\"20240315\"))", [] { return Result(year_num(stod("20240315"))); }},
    {"MONTH(STOD(\"20240315\"))", [] { return Result(month_num(stod("20240315"))); }},
    {"DAY(STOD(\"20240315\"))", [] { return Result(day_num(stod("20240315"))); }},
    {"YEAR(CTOD(\"\"))", [] { return Result(year_num(ctod("", kSet))); }},
    {"STOD(\"20240229\")+365", [] { return Result(stod("20240229") + 365); }},
    {"DTOS(STOD(\"20231231\")+1)", [] { return text(dtos(stod("20231231") + 1)); }},
    // EMPTY of text
    {"EMPTY(\"\")", [] { return Result(empty_text("")); }},
    {"EMPTY(\"  \")", [] { return Result(empty_text("  ")); }},
    {"EMPTY(CHR(9)+CHR(13)+CHR(10)+\" \")", [] { return Result(empty_text("\t\r\n ")); }},
    {"EMPTY(CHR(0))", [] { return Result(empty_text(std::string(1, '\0'))); }},
    {"EMPTY(\"x\")", [] { return Result(empty_text("x")); }},
    // DESCEND
    {"DESCEND(\"ABC\")", [] { return text(descend(std::string_view("ABC"))); }},
    {"DESCEND(\"\")", [] { return text(descend(std::string_view(""))); }},
    {"DESCEND(CHR(0))", [] { return text(descend(std::string(1, '\0'))); }},
    {"DESCEND(\" \")", [] { return text(descend(std::string_view(" "))); }},
    {"DESCEND(\"0\")", [] { return text(descend(std::string_view("0"))); }},
    {"DESCEND(\"Ż\")", [] { return text(descend(cp("Ż"))); }},
    {"DESCEND(5)", [] { return Result(descend(lit("5"), kSet)); }},
    {"DESCEND(-2.5)", [] { return Result(descend(negate(lit("2.5")), kSet)); }},
    {"DESCEND(0)", [] { return Result(descend(lit("0"), kSet)); }},
    {"DESCEND(STOD(\"20240101\"))", [] { return Result(descend(stod("20240101"))); }},
    {"DESCEND(CTOD(\"\"))", [] { return Result(descend(ctod("", kSet))); }},
    {"DESCEND(DESCEND(\"Łódź\"))", [] { return text(descend(descend(cp("Łódź")))); }},
    {"STR(DESCEND(STOD(\"19991231\")))", [] { return text(str(descend(stod("19991231")), kSet)); }},
    {"DESCEND(DTOS(STOD(\"20240101\")))", [] { return text(descend(dtos(stod("20240101")))); }},
    // Strings
    {"SUBSTR(\"Łódź Kaliska\",2,3)", [] { return text(substr(cp("Łódź Kaliska"), 2, 3)); }},
    {"SUBSTR(\"Łódź\",3)", [] { return text(substr(cp("Łódź"), 3)); }},
    {"SUBSTR(\"Łódź\",0,2)", [] { return text(substr(cp("Łódź"), 0, 2)); }},
    {"SUBSTR(\"Łódź\",-2)", [] { return text(substr(cp("Łódź"), -2)); }},
    {"SUBSTR(\"Łódź\",10)", [] { return text(substr(cp("Łódź"), 10)); }},
    {"LEFT(\"Źdźbło\",3)", [] { return text(left(cp("Źdźbło"), 3)); }},
    {"RIGHT(\"Źdźbło\",2)", [] { return text(right(cp("Źdźbło"), 2)); }},
    {"PADR(\"Łąka\",8,\"*\")", [] { return text(padr(cp("Łąka"), 8, '*')); }},
    {"PADL(\"Łąka\",8,\"ż\")", [] { return text(padl(cp("Łąka"), 8, cp("ż")[0])); }},
    {"PADC(\"Łąka\",9,\".\")", [] { return text(padc(cp("Łąka"), 9, '.')); }},
    {"PADR(\"Łąkowski\",4)", [] { return text(padr(cp("Łąkowski"), 4)); }},
    {"PADL(123,6)", [] { return text(padl(str_trimmed(lit("123"), kSet), 6)); }},
    {"ALLTRIM(\"  Ślęża  \")", [] { return text(std::string(alltrim(cp("  Ślęża  ")))); }},
    {"LTRIM(\"  Ślęża  \")", [] { return text(std::string(ltrim(cp("  Ślęża  ")))); }},
    {"RTRIM(\"  Ślęża  \")", [] { return text(std::string(rtrim(cp("  Ślęża  ")))); }},
    {"AT(\"ł\",\"Michał Łukasz\")", [] { return Result(integer(double(at(cp("ł"), cp("Michał Łukasz"))))); }},
    {"AT(\"Ł\",\"Michał Łukasz\")", [] { return Result(integer(double(at(cp("Ł"), cp("Michał Łukasz"))))); }},
    {"RAT(\"a\",\"Małgorzata\")", [] { return Result(integer(double(rat("a", cp("Małgorzata"))))); }},
    {"AT(\"\",\"abc\")", [] { return Result(integer(double(at("", "abc")))); }},
    {"STRTRAN(\"ąąą\",\"ą\",\"a\")", [] { return text(strtran(cp("ąąą"), cp("ą"), "a")); }},
    {"STRTRAN(\"Żółw żółty\",\"ół\",\"OL\")", [] { return text(strtran(cp("Żółw żółty"), cp("ół"), "OL")); }},
    {"STRTRAN(\"aaaa\",\"a\",\"b\",2,2)", [] { return text(strtran("aaaa", "a", "b", 2, 2)); }},
    {"REPLICATE(\"Ź\",3)", [] { return text(replicate(cp("Ź"), 3)); }},
    {"REPLICATE(\"ab\",0)", [] { return text(replicate("ab", 0)); }},
    {"SPACE(3)", [] { return text(space(3)); }},
    {"SPACE(0)", [] { return text(space(0)); }},
    {"ISALPHA(\"ą\")", [] { return Result(isalpha_first(cp("ą"))); }},
    {"ISUPPER(\"Ą\")", [] { return Result(isupper_first(cp("Ą"))); }},
    {"ISLOWER(\"ż\")", [] { return Result(islower_first(cp("ż"))); }},
    {"ISDIGIT(\"7\")", [] { return Result(isdigit_first("7")); }},
    {"\"A  \"-\"B\"", [] { return text(minus("A  ", "B")); }},
    {"LEN(STR(1/3))", [] { return Result(integer(double(str(div(lit("1"), lit("3"), kSet), kSet).size()))); }},
    // VAL and the numeric functions
    {"VAL(\"12.50\")", [] { return Result(val("12.50")); }},
    {"VAL(\"  -3.7  \")", [] { return Result(val("  -3.7  ")); }},
    {"VAL(\"1e3\")", [] { return Result(val("1e3")); }},
    {"VAL(\"abc\")", [] { return Result(val("abc")); }},
    {"VAL(\"12abc\")", [] { return Result(val("12abc")); }},
    {"VAL(\"\")", [] { return Result(val("")); }},
    {"VAL(\"1,5\")", [] { return Result(val("1,5")); }},
    {"VAL(\".5\")", [] { return Result(val(".5")); }},
    {"VAL(\"-0\")", [] { return Result(val("-0")); }},
    {"VAL(\"123456789012\")", [] { return Result(val("123456789012")); }},
    {"INT(3.7)", [] { return Result(int_(lit("3.7"))); }},
    {"INT(-3.7)", [] { return Result(int_(negate(lit("3.7")))); }},
    {"INT(0.5)", [] { return Result(int_(lit("0.5"))); }},
    {"ROUND(2.5,0)", [] { return Result(round(lit("2.5"), 0)); }},
    {"ROUND(-2.5,0)", [] { return Result(round(negate(lit("2.5")), 0)); }},
    {"ROUND(3.5,0)", [] { return Result(round(lit("3.5"), 0)); }},
    {"ROUND(1.005,2)", [] { return Result(round(lit("1.005"), 2)); }},
    {"ROUND(2.675,2)", [] { return Result(round(lit("2.675"), 2)); }},
    {"ROUND(1234.5678,-2)", [] { return Result(round(lit("1234.5678"), -2)); }},
    {"ROUND(0.125,2)", [] { return Result(round(lit("0.125"), 2)); }},
    {"ROUND(-0.125,2)", [] { return Result(round(negate(lit("0.125")), 2)); }},
    {"ROUND(1/3,4)", [] { return Result(round(div(lit("1"), lit("3"), kSet), 4)); }},
    {"MOD(7,3)", [] { return Result(mod(lit("7"), lit("3"), kSet)); }},
    {"MOD(-7,3)", [] { return Result(mod(negate(lit("7")), lit("3"), kSet)); }},
    {"MOD(7,-3)", [] { return Result(mod(lit("7"), negate(lit("3")), kSet)); }},
    {"MOD(-7,-3)", [] { return Result(mod(negate(lit("7")), negate(lit("3")), kSet)); }},
    {"MOD(7.5,2)", [] { return Result(mod(lit("7.5"), lit("2"), kSet)); }},
    {"7%3", [] { return Result(modulo(lit("7"), lit("3"), kSet)); }},
    {"-7%3", [] { return Result(modulo(negate(lit("7")), lit("3"), kSet)); }},
    {"10/3", [] { return Result(div(lit("10"), lit("3"), kSet)); }},
    {"1/3*3", [] { return Result(mul(div(lit("1"), lit("3"), kSet), lit("3"))); }},
    {"2^10", [] { return Result(power(lit("2"), lit("10"), kSet)); }},
    {"-7/2", [] { return Result(div(negate(lit("7")), lit("2"), kSet)); }},
    // Text comparison under EXACT off and on
    {"\"ABC\"=\"AB\"", [] { return cmp("ABC", "=", "AB", false); }},
    {"\"AB\"=\"ABC\"", [] { return cmp("AB", "=", "ABC", false); }},
    {"\"\"=\"X\"", [] { return cmp("", "=", "X", false); }},
    {"\"X\"=\"\"", [] { return cmp("X", "=", "", false); }},
    {"\"ABC\"==\"AB\"", [] { return cmp("ABC", "==", "AB", false); }},
    {"\"AB \"=\"AB\"", [] { return cmp("AB ", "=", "AB", false); }},
    {"\"AB\"=\"AB \"", [] { return cmp("AB", "=", "AB ", false); }},
    {"\"AB\"==\"AB \"", [] { return cmp("AB", "==", "AB ", false); }},
    {"\"abc\"=\"ABC\"", [] { return cmp("abc", "=", "ABC", false); }},
    {"\"ABC\"<\"ABD\"", [] { return cmp("ABC", "<", "ABD", false); }},
    {"\"AB\"<\"ABC\"", [] { return cmp("AB", "<", "ABC", false); }},
    {"\"ABC\"<\"AB\"", [] { return cmp("ABC", "<", "AB", false); }},
    {"\"ABC\">\"AB\"", [] { return cmp("ABC", ">", "AB", false); }},
    {"\"ABC\">=\"AB\"", [] { return cmp("ABC", ">=", "AB", false); }},
    {"\"ABC\"!=\"AB\"", [] { return cmp("ABC", "!=", "AB", false); }},
    {"\"a\"<\"B\"", [] { return cmp("a", "<", "B", false); }},
    {"\"Z\"<\"a\"", [] { return cmp("Z", "<", "a", false); }},
    {"\"ą\"<\"b\"", [] { return cmp("ą", "<", "b", false); }},
    {"\"Ą\"<\"B\"", [] { return cmp("Ą", "<", "B", false); }},
    {"\"Ł\"<\"M\"", [] { return cmp("Ł", "<", "M", false); }},
    {"\"L\"<\"Ł\"", [] { return cmp("L", "<", "Ł", false); }},
    {"\"Ż\"<\"a\"", [] { return cmp("Ż", "<", "a", false); }},
    {"\"z\"<\"ż\"", [] { return cmp("z", "<", "ż", false); }},
    {"\"Ź\"<\"Ż\"", [] { return cmp("Ź", "<", "Ż", false); }},
    {"\"ó\"<\"p\"", [] { return cmp("ó", "<", "p", false); }},
    {"\"AB\"$\"XABY\"", [] { return cmp("AB", "$", "XABY", false); }},
    {"\"\"$\"abc\"", [] { return cmp("", "$", "abc", false); }},
    {"\"ABC\"=\"AB\"", [] { return cmp("ABC", "=", "AB", true); }, true},
    {"\"AB\"=\"ABC\"", [] { return cmp("AB", "=", "ABC", true); }, true},
    {"\"\"=\"X\"", [] { return cmp("", "=", "X", true); }, true},
    {"\"X\"=\"\"", [] { return cmp("X", "=", "", true); }, true},
    {"\"AB \"=\"AB\"", [] { return cmp("AB ", "=", "AB", true); }, true},
    {"\"AB\"=\"AB \"", [] { return cmp("AB", "=", "AB ", true); }, true},
    {"\"AB\"==\"AB \"", [] { return cmp("AB", "==", "AB ", true); }, true},
    {"\"ABC\"<\"AB\"", [] { return cmp("ABC", "<", "AB", true); }, true},
    {"\"ABC\">\"AB\"", [] { return cmp("ABC", ">", "AB", true); }, true},
    {"\"ABC\"!=\"AB\"", [] { return cmp("ABC", "!=", "AB", true); }, true},
};

// Goes from the table to the file and not back: a case without a line in the file fails, but a
// line without a case is not noticed. A new expression in the file is therefore tested once a row
// has been added for it.
TEST(Reference, MatchesExpressionsFile) {
    auto ref = load_reference();
    // Stops the test here, because with an empty map each case would be reported as missing and
    // hide the real cause.
    ASSERT_FALSE(ref.empty()) << "expressions.tsv not found";
    for (const auto& c : kCases) {
        auto it = ref.find({c.expr, c.exact});
        // A missing line is recorded as a failure and the loop goes on, so one run names all of
        // them. The continue is needed because the comparison below would otherwise read through
        // the end iterator. A likely reason is an expr that differs from the file in a space or a
        // quote, or a wrong exact flag.
        if (it == ref.end()) {
            ADD_FAILURE() << "not in the file: " << c.expr;
            continue;
        }
        // EXPECT lets the remaining cases run after a mismatch. Both sides are in the file's own
        // notation, so the failure message shows the type letter, the width and the blanks as they
        // differ.
        EXPECT_EQ(as_tsv(c.eval()), it->second) << c.expr << (c.exact ? " (EXACT ON)" : "");
    }
}

}  // namespace
