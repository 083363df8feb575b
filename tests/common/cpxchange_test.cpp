#include "common/cpxchange.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"

using rt::operator""_cp;

namespace {

using hr::CPXCHANGE;

std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// The glibc converter, independent of our tables.
std::string iconv_convert(const std::string& in, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv_open ") + from + " " + to);
    std::string out(in.size() * 4 + 8, '\0');
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("iconv failed");
    out.resize(out.size() - ol);
    return out;
}

const char* const kLetters[] = {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż",
                                "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"};

TEST(Cpxchange, LodzFrom852To1250) {
    std::ptrdiff_t added = -1;
    EXPECT_EQ(CPXCHANGE(bytes({0x9D, 0xA2, 0x64, 0xAB}), 2, 1, &added), bytes({0xA3, 0xF3, 0x64, 0x9F}));
    EXPECT_EQ(added, 0);
}

TEST(Cpxchange, OverstrikeAddsLetterAndBackspace) {
    std::ptrdiff_t added = 0;
    EXPECT_EQ(CPXCHANGE(bytes({0xBE}), 2, 3, &added), bytes({0x7A, 0x08, 0x27}));
    EXPECT_EQ(added, 2);
    std::string word = "Łódź"_cp;  // four letters, three of them Polish
    std::string out = CPXCHANGE(word, 2, 3, &added);
    EXPECT_EQ(out, "L\x08/o\x08'dz\x08'");
    EXPECT_EQ(added, 6);
}

TEST(Cpxchange, TextWithoutPolishLettersUnchanged) {
    std::string plain = "Kowalski Jan, ul. Prosta 12 - 3/4 {}[]~";
    for (int from = 1; from <= 6; ++from)
        for (int to : {1, 2, 5, 6}) {
            if (from == 3 || from == 4) continue;  // those tables hold plain ASCII marks and letters
            std::ptrdiff_t added = -1;
            EXPECT_EQ(CPXCHANGE(plain, from, to, &added), plain) << from << "->" << to;
            EXPECT_EQ(added, 0);
        }
}

TEST(Cpxchange, ZeroTargetOrEmptyTextUnchanged) {
    std::ptrdiff_t added = -1;
    std::string t = "żółw"_cp;
    EXPECT_EQ(CPXCHANGE(t, 2, 0, &added), t);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(CPXCHANGE("", 2, 3, &added), "");
    EXPECT_EQ(added, 0);
}

TEST(Cpxchange, TableNumbersChecked) {
    EXPECT_THROW(CPXCHANGE("a", 0, 1), std::invalid_argument);
    EXPECT_THROW(CPXCHANGE("a", 2, 7), std::invalid_argument);
    EXPECT_THROW(CPXCHANGE("a", 7, 2), std::invalid_argument);
    EXPECT_THROW(CPXCHANGE("a", 2, -1), std::invalid_argument);
}

// Every Polish letter between the real code pages agrees with glibc's iconv, in both directions.
TEST(Cpxchange, AllLettersAgreeWithIconv) {
    struct Cp {
        int table;
        const char* name;
    };
    const Cp cps[] = {{1, "CP1250"}, {2, "CP852"}, {5, "ISO-8859-2"}};
    for (const char* letter : kLetters) {
        std::string utf8 = letter;
        for (const Cp& from : cps)
            for (const Cp& to : cps) {
                std::string src = iconv_convert(utf8, "UTF-8", from.name);
                std::string want = iconv_convert(utf8, "UTF-8", to.name);
                std::ptrdiff_t added = -1;
                EXPECT_EQ(CPXCHANGE(src, from.table, to.table, &added), want)
                    << letter << " " << from.name << "->" << to.name;
                EXPECT_EQ(added, 0);
            }
    }
}

// Mazovia, plain ASCII and the overstrike marks have no converter to check against: the table's own bytes.
TEST(Cpxchange, AllLettersToPrinterTables) {
    const unsigned char mazovia[] = {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7,
                                     0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1};
    const char ascii[] = "acelnoszzACELNOSZZ";
    std::string all;
    for (const char* l : kLetters) all += rt::utf8_to_cp852(l);
    std::string maz;
    for (unsigned char b : mazovia) maz.push_back(static_cast<char>(b));
    EXPECT_EQ(CPXCHANGE(all, 2, 6), maz);
    EXPECT_EQ(CPXCHANGE(maz, 6, 2), all);
    EXPECT_EQ(CPXCHANGE(all, 2, 4), ascii);
    std::ptrdiff_t added = 0;
    std::string over = CPXCHANGE(all, 2, 3, &added);
    EXPECT_EQ(added, 36);
    const char marks18[] =
        ",',/'''''"
        ",',/'''''";
    std::string want2;
    for (int i = 0; i < 18; ++i) want2 += std::string{ascii[i], '\x08', marks18[i]};
    EXPECT_EQ(over, want2);
    // Windows-1250 and ISO-8859-2 sources reach the printer tables the same way.
    EXPECT_EQ(CPXCHANGE(CPXCHANGE(all, 2, 1), 1, 6), maz);
    EXPECT_EQ(CPXCHANGE(CPXCHANGE(all, 2, 5), 5, 4), ascii);
}

// Every table pair for all 18 letters. The expected bytes of each table come from outside our table: iconv for
// the real code pages, the printers' own lists for Mazovia, plain letters and overstrike marks.
TEST(Cpxchange, AllLettersEveryTablePair) {
    const char ascii[] = "acelnoszzACELNOSZZ";
    const char marks[] =
        ",',/'''''"
        ",',/'''''";
    const unsigned char mazovia[] = {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7,
                                     0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1};
    // letters[table][i]: the bytes of letter i in that table (overstrike: letter, backspace, mark).
    std::vector<std::vector<std::string>> letters(7);
    for (int i = 0; i < 18; ++i) {
        letters[1].push_back(iconv_convert(kLetters[i], "UTF-8", "CP1250"));
        letters[2].push_back(iconv_convert(kLetters[i], "UTF-8", "CP852"));
        letters[3].push_back(std::string{ascii[i], '\x08', marks[i]});
        letters[4].push_back(std::string(1, ascii[i]));
        letters[5].push_back(iconv_convert(kLetters[i], "UTF-8", "ISO-8859-2"));
        letters[6].push_back(std::string(1, static_cast<char>(mazovia[i])));
    }
    for (int from : {1, 2, 5, 6})
        for (int to = 1; to <= 6; ++to)
            for (int i = 0; i < 18; ++i) {
                std::ptrdiff_t added = -1;
                EXPECT_EQ(CPXCHANGE(letters[from][i], from, to, &added), letters[to][i])
                    << kLetters[i] << " " << from << "->" << to;
                EXPECT_EQ(added, to == 3 ? 2 : 0);
            }
    // Plain letters and overstrike marks are ambiguous as a source: the first letter of the table that has them
    // wins (z is ź, "'" is ć).
    EXPECT_EQ(CPXCHANGE("acelnoszACELNOSZ", 4, 2), rt::utf8_to_cp852("ąćęłńóśźĄĆĘŁŃÓŚŹ"));
    EXPECT_EQ(CPXCHANGE(",'/", 3, 2), rt::utf8_to_cp852("ąćł"));
}

TEST(Cpxchange, BoxLines) {
    std::string box = bytes({0xC4, 0xB3});  // ─ │ in code page 852
    EXPECT_EQ(CPXCHANGE(box, 2, 1), bytes({0x97, 0x7C}));
    EXPECT_EQ(CPXCHANGE(box, 2, 6), box);
    EXPECT_EQ(CPXCHANGE(box, 2, 4), box);
    // ISO-8859-2 would read C4 and B3 as Ä and ł.
    EXPECT_EQ(CPXCHANGE(box, 2, 5), "-|");
    // Text from Windows keeps its plain vertical bar; the em dash becomes the one line code page 852 has.
    EXPECT_EQ(CPXCHANGE(bytes({0x7C, 0x97}), 1, 2), bytes({0x7C, 0xC4}));
    // ł in ISO-8859-2 (B3) is the letter, not the vertical line.
    EXPECT_EQ(CPXCHANGE(bytes({0xB3}), 5, 2), bytes({0x88}));
}

}  // namespace
