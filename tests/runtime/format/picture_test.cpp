/*
 * Checks picture strings from parsing to output and input. parse_picture splits a string into
 * function flags and a template, and transform applies a picture to numbers, text, dates and
 * logicals. The edit helpers use a parsed Picture to build a template for a field, to filter typed
 * characters position by position and to turn an edited buffer back into a value. The _cp suffix
 * turns Polish letters into the one-byte characters that templates count.
 */
#include "runtime/format/picture.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/text/codepage.hpp"

namespace {

using namespace rt::fmt;
using rt::Date;
using rt::operator""_cp;

TEST(Picture, ParsesFunctionPartAndTemplate) {
    // Function letters follow the @ up to the first blank, and the digits after S give the scroll
    // width.
    Picture p = parse_picture("@!K@S20");
    EXPECT_TRUE(p.upper);
    EXPECT_TRUE(p.clear_on_key);
    EXPECT_EQ(p.scroll, 20);
    EXPECT_EQ(p.templ, "");
    p = parse_picture("@KR 99-999");
    EXPECT_TRUE(p.insert_literals);
    EXPECT_EQ(p.templ, "99-999");
    p = parse_picture("@e 9,999.99");
    EXPECT_TRUE(p.european);
    EXPECT_EQ(p.templ, "9,999.99");
    // A second @ does not start the template: the function part runs on to the blank, so the !
    // still counts.
    p = parse_picture("@K@! NNNNNNNN");
    EXPECT_TRUE(p.upper);
    EXPECT_EQ(p.templ, "NNNNNNNN");
    p = parse_picture("999.99");
    EXPECT_FALSE(p.has_functions);
    EXPECT_EQ(p.templ, "999.99");
    p = parse_picture("@");
    EXPECT_TRUE(p.has_functions);
    EXPECT_EQ(p.templ, "");
    p = parse_picture("@S");
    EXPECT_EQ(p.scroll, 0);
    p = parse_picture("@ZQ( 999");  // unknown letters are ignored
    EXPECT_TRUE(p.zero_blank);
    EXPECT_TRUE(p.parens);
    EXPECT_EQ(p.templ, "999");
}

TEST(Transform, Numbers) {
    Settings s;
    // A minus needs a free place: -1000 overflows 9,999 but prints as -1,000 in 99,999. On
    // overflow asterisks replace the digits and the grouping commas, while the decimal separator
    // stays.
    struct Case {
        double v;
        NumFmt fmt;
        // @E swaps the roles of point and comma in the output, @B moves the blanks to the right,
        // @X adds DB to negative values and @C adds CR to positive ones. With @( 9999 the opening
        // parenthesis uses a free place and the closing one adds a character.
        const char* pic;
        // @Z looks at the value before rounding: 0 becomes blanks, but -0.001 under 99.99 still
        // prints " 0.00".
        const char* out;
    } cases[] = {
        {1234567.5, {0, 1}, "9,999,999.99", "1,234,567.50"},
        {-1234567.5, {0, 1}, "9,999,999.99", "*********.**"},  // no room for the minus; the point stays
        {-123.5, {0, 1}, "9,999,999.99", "     -123.50"},
        {-5, {0, 0}, "9,999", "   -5"},
        {-1000, {0, 0}, "9,999", "*****"},
        {-1000, {0, 0}, "99,999", "-1,000"},
        {12.345, {0, 3}, "9999", "  12"},
        {12.5, {0, 1}, "9999", "  13"},
        {0.5, {0, 1}, ".99", ".50"},
        {1.5, {0, 1}, ".99", ".**"},
        {5, {0, 0}, "9.999", "5.000"},
        {3.14159, {0, 5}, "@E 9.999", "3,142"},
        {1234, {0, 0}, "@K 9,999,999,999", "        1,234"},
        {42, {0, 0}, "999 kg", " 42 kg"},
        {-123, {0, 0}, "9,999", " -123"},  // the minus may take a separator's place
        {42, {0, 0}, "##9", " 42"},
        {0, {0, 0}, "999", "  0"},
        {0, {0, 2}, "@Z 9,999.99", "        "},
        {-0.001, {0, 3}, "@Z 99.99", " 0.00"},
        {1234.5, {0, 1}, "", "      1234.5"},
        {1234.5, {0, 1}, "@E", "      1234,5"},
        {1234.5, {0, 1}, "@B", "1234.5      "},
        {-7, {0, 0}, "@B 9999", "-7  "},
        {-5, {0, 0}, "@( 9999", "  (5)"},
        {-5, {0, 0}, "@( 9", "(5)"},
        {5, {0, 0}, "@( 9999", "   5"},
        {-5, {0, 0}, "@X 999", "  5 DB"},
        {5, {0, 0}, "@X 999", "  5"},
        {5, {0, 0}, "@C 999", "  5 CR"},
        {0, {0, 0}, "@C 999", "  0"},
        {4500, {10, 2}, "", "   4500.00"},
        {1.005, {0, 3}, "99.99", " 1.01"},
        {-0.001, {0, 3}, "99.99", " 0.00"},  // rounds to zero: no minus
        // Infinity and NaN fit no template.
        {HUGE_VAL, {0, 2}, "@E 999,999.99", "*******,**"},
        {-HUGE_VAL, {0, 1}, "@Z 99.9", "**.*"},
        {std::nan(""), {0, 0}, "999", "***"},
        {std::nan(""), {0, 0}, "@X 999", "***"},
    };
    for (const auto& c : cases) EXPECT_EQ(transform(Num{c.v, c.fmt}, c.pic, s), c.out) << c.v << " " << c.pic;
}

TEST(Transform, Text) {
    struct Case {
        std::string v;
        // With @R the template's literals are inserted between the characters, so "0012345" under
        // 99-999 uses up five characters and drops the last two.
        const char* pic;
        // A template fixes the length of the result: "ab" under XXXX is padded to four. Without a
        // template the text keeps its length unless @S cuts it.
        std::string out;
    } cases[] = {
        {"0012345", "@R 99-999", "00-123"},
        {"12345", "@R 99-999", "12-345"},
        {"12", "@R 99-999", "12-   "},
        {"12345", "99-999", "12-45 "},  // without @R a literal stands in for a character
        {"202403", "@R 9999/99", "2024/03"},
        {"abc", "@!", "ABC"},
        {"abc", "X!X", "aBc"},
        {"abc", "@! XXX", "ABC"},
        {"abcdef", "@S3", "abc"},
        {"abcdef", "@!S4", "ABCD"},
        {"ab", "XXXX", "ab  "},
        {"abc", "", "abc"},
        {"abc", "@X", "abc"},
        {"abc", "@K", "abc"},
        {"łódź"_cp, "@!", "ŁÓDŹ"_cp},
        {"łódź"_cp, "!XXX", "Łódź"_cp},
    };
    for (const auto& c : cases) EXPECT_EQ(transform(c.v, c.pic), c.out) << c.v << " " << c.pic;
}

TEST(Transform, DatesAndLogicals) {
    Settings s;
    Date d = Date::from_ymd(2024, 3, 5);
    EXPECT_EQ(transform(d, "", s), "2024.03.05");
    EXPECT_EQ(transform(d, "@D", s), "2024.03.05");
    // @E sets its own order, day, month, year with slashes, whatever the date format says, but it
    // still follows the century flag.
    EXPECT_EQ(transform(d, "@E", s), "05/03/2024");
    EXPECT_EQ(transform(Date(), "@D", s), "    .  .  ");
    s.century = false;
    EXPECT_EQ(transform(d, "@D", s), "24.03.05");
    EXPECT_EQ(transform(d, "@E", s), "05/03/24");

    EXPECT_EQ(transform(true, ""), "T");
    EXPECT_EQ(transform(false, "L"), "F");
    // The template letter picks the answer's letters: Y gives Y or N, while L or an empty picture
    // gives T or F.
    EXPECT_EQ(transform(true, "Y"), "Y");
    EXPECT_EQ(transform(false, "Y"), "N");
    EXPECT_EQ(transform(true, "@R [Y]"), "[Y]");
}

TEST(EditSupport, TemplatesForValuesWithoutOne) {
    Settings s;
    Picture none = parse_picture("");
    EXPECT_EQ(edit_template(none, ValueKind::Text, 4, 0, s), "XXXX");
    EXPECT_EQ(edit_template(parse_picture("@!"), ValueKind::Text, 3, 0, s), "!!!");
    // Width 10 with two decimals leaves 10 - 3 = 7 digits before the point.
    EXPECT_EQ(edit_template(none, ValueKind::Number, 10, 2, s), "9999999.99");
    EXPECT_EQ(edit_template(none, ValueKind::Number, 5, 0, s), "99999");
    // A date takes its template from the date format in Settings, so width and decimals can be 0.
    EXPECT_EQ(edit_template(none, ValueKind::Date, 0, 0, s), "9999.99.99");
    EXPECT_EQ(edit_template(parse_picture("@D"), ValueKind::Date, 0, 0, s), "9999.99.99");
    EXPECT_EQ(edit_template(none, ValueKind::Logical, 1, 0, s), "L");
    // A template in the picture wins over the width and decimals passed in.
    EXPECT_EQ(edit_template(parse_picture("@K 999"), ValueKind::Number, 10, 2, s), "999");
}

TEST(EditSupport, WhatEachPositionAccepts) {
    Picture plain = parse_picture("");
    Picture up = parse_picture("@!");
    // Kept as unsigned char because this letter lies above 127 and would be negative where char is
    // signed.
    const unsigned char l_stroke = static_cast<unsigned char>("ł"_cp[0]);
    const char L_stroke = "Ł"_cp[0];
    EXPECT_EQ(accept_char('9', '5', ValueKind::Text, plain), '5');
    EXPECT_EQ(accept_char('9', 'a', ValueKind::Text, plain), std::nullopt);
    EXPECT_EQ(accept_char('A', l_stroke, ValueKind::Text, plain), static_cast<char>(l_stroke));
    EXPECT_EQ(accept_char('A', '1', ValueKind::Text, plain), std::nullopt);
    EXPECT_EQ(accept_char('N', '1', ValueKind::Text, plain), '1');
    EXPECT_EQ(accept_char('N', '-', ValueKind::Text, plain), std::nullopt);
    // The position's ! raises the letter here; in the next check the @! function does the same for
    // a plain X.
    EXPECT_EQ(accept_char('!', l_stroke, ValueKind::Text, plain), L_stroke);
    EXPECT_EQ(accept_char('X', l_stroke, ValueKind::Text, up), L_stroke);
    EXPECT_EQ(accept_char('X', '-', ValueKind::Text, plain), '-');
    EXPECT_EQ(accept_char('#', ' ', ValueKind::Text, plain), ' ');
    EXPECT_EQ(accept_char('-', '1', ValueKind::Text, plain), std::nullopt);  // a literal
    // @A narrows the X position to letters, so the digit is refused.
    EXPECT_EQ(accept_char('X', '1', ValueKind::Text, parse_picture("@A")), std::nullopt);
    // The typed answer is turned into the position's own letters: y becomes T on L, and t becomes
    // Y on Y.
    EXPECT_EQ(accept_char('L', 'y', ValueKind::Text, plain), 'T');
    EXPECT_EQ(accept_char('Y', 't', ValueKind::Logical, plain), 'Y');
    EXPECT_EQ(accept_char('L', 'n', ValueKind::Logical, plain), 'F');
    EXPECT_EQ(accept_char('L', 'x', ValueKind::Logical, plain), std::nullopt);
    // A minus may be typed on a digit position of a number; a date refuses the same key.
    EXPECT_EQ(accept_char('9', '-', ValueKind::Number, plain), '-');
    EXPECT_EQ(accept_char('9', ' ', ValueKind::Number, plain), std::nullopt);
    EXPECT_EQ(accept_char('#', ' ', ValueKind::Number, plain), ' ');
    EXPECT_EQ(accept_char('.', '5', ValueKind::Number, plain), std::nullopt);
    EXPECT_EQ(accept_char(',', '5', ValueKind::Number, plain), std::nullopt);
    EXPECT_EQ(accept_char('9', '-', ValueKind::Date, plain), std::nullopt);
    EXPECT_TRUE(is_edit_position('9', ValueKind::Date));
    EXPECT_FALSE(is_edit_position('.', ValueKind::Date));
    EXPECT_FALSE(is_edit_position('X', ValueKind::Number));
}

TEST(EditSupport, BuffersBackToValues) {
    Settings s;
    NumFmt shape{10, 2};
    EXPECT_EQ(number_from_buffer("  1,234.50", parse_picture("9,999,999.99"), shape).value, 1234.5);
    // Under @E the points are grouping and the comma marks the decimals, so 1.234,50 reads as
    // 1234.5.
    EXPECT_EQ(number_from_buffer("  1.234,50", parse_picture("@E 9,999,999.99"), shape).value, 1234.5);
    EXPECT_EQ(number_from_buffer("   -12.00", parse_picture(""), shape).value, -12);
    EXPECT_EQ(number_from_buffer("  (12.00)", parse_picture("@( 9999.99"), shape).value, -12);
    EXPECT_EQ(number_from_buffer("    .5", parse_picture(""), shape).value, 0.5);
    EXPECT_EQ(number_from_buffer("      ", parse_picture(""), shape).value, 0);
    EXPECT_EQ(number_from_buffer("   -0.00", parse_picture(""), shape).value, 0);
    EXPECT_FALSE(std::signbit(number_from_buffer("   -0.00", parse_picture(""), shape).value));
    // The value takes the shape passed in, not one worked out from the buffer.
    EXPECT_EQ(number_from_buffer("1", parse_picture(""), shape).fmt, shape);
    // With @R the dash belongs to the picture and is removed; without @R it is part of the stored
    // text.
    EXPECT_EQ(text_from_buffer("00-123", parse_picture("@R 99-999")), "00123");
    EXPECT_EQ(text_from_buffer("00-123", parse_picture("99-999")), "00-123");
    // Characters beyond the end of the template are kept, so xy survives.
    EXPECT_EQ(text_from_buffer("2024/03xy", parse_picture("@R 9999/99")), "202403xy");
    EXPECT_EQ(date_from_buffer("2024.03.15", s), Date::from_ymd(2024, 3, 15));
    EXPECT_TRUE(date_from_buffer("    .  .  ", s).empty());
    // Leading blanks are skipped and lower case counts; an empty buffer is false.
    EXPECT_TRUE(logical_from_buffer(" y"));
    EXPECT_FALSE(logical_from_buffer("F"));
    EXPECT_FALSE(logical_from_buffer(""));
}

}  // namespace
