/*
 * Pins the rules by which mask_match compares a DOS wildcard mask with a file name, mainly through
 * a table that one loop runs through. Separate tests cover letters outside ASCII, the cost of a
 * mask with many stars, and has_wildcards.
 */
#include "runtime/fs/mask.hpp"

#include <gtest/gtest.h>

#include "runtime/text/codepage.hpp"

namespace {

using rt::operator""_cp;
using rt::fs::mask_match;

struct MaskCase {
    const char* mask;
    const char* name;
    bool match;
};

TEST(Mask, WindowsRules) {
    const MaskCase cases[] = {
        // a prefix and an extension
        {"L*.DBF", "L.DBF", true},
        {"L*.DBF", "LISTA.DBF", true},
        {"L*.DBF", "lista.dbf", true},
        {"L*.DBF", "KLISTA.DBF", false},
        {"L*.DBF", "LISTA.DBT", false},
        {"L*.DBF", "LISTA.DBFX", false},
        {"L*.DBF", "L.X.DBF", true},
        {"*.DBF", "X.DBF.BAK", false},
        {"*.DBF", "DBF", false},
        // "?" is one character, or nothing at a dot or the end
        {"POD????.MEM", "POD2024.MEM", true},
        {"POD????.MEM", "pod1.mem", true},
        {"POD????.MEM", "POD.MEM", true},
        {"POD????.MEM", "POD12345.MEM", false},
        {"POD????.MEM", "POD2024.MEMO", false},
        {"POD????.MEM", "XPOD2024.MEM", false},
        {"A?B", "AXB", true},
        {"A?B", "AB", false},
        {"A?B", "A.B", false},
        {"A??", "A", true},
        {"A??", "ABCD", false},
        // everything
        {"*.*", "KADRY.000", true},
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*", "README", true},
        {"*", "A.B.C", true},
        // no extension
        {"*.", "README", true},
        {"*.", "KADRY.000", false},
        {"A.*", "A", true},
        {"A.*", "A.DBF", true},
        {"A.*", "AB.DBF", false},
        {"*.?", "A", true},
        {"*.?", "A.B", true},
        {"*.?", "A.BC", false},
        // stars inside
        {"RejLog*.INI", "RejLog202401.ini", true},
        {"K*Y*.MEM", "KADRYUP.MEM", true},
        {"K*Y*.MEM", "KADR.MEM", false},
        {"*UP.MEM", "kadryup.mem", true},
        // literal names and the empty mask
        {"KADRYUP.MEM", "kadryup.mem", true},
        {"KADRYUP.MEM", "KADRYUP.ME", false},
        {"", "X", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_match(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

TEST(Mask, PolishLettersIgnoreCase) {
    // Both sides are code page bytes, where an ASCII-only case fold would leave the accented
    // letters different.
    EXPECT_TRUE(mask_match("ŁÓDŹ*.DBF"_cp, "łódź2024.dbf"_cp));
    EXPECT_TRUE(mask_match("ZA??Ć.*"_cp, "zażóć.txt"_cp));
    EXPECT_FALSE(mask_match("ŁÓDŹ.DBF"_cp, "LODZ.DBF"));
}

TEST(Mask, ManyStarsStayFast) {
    // Memoised: a pathological mask must not take exponential time.
    std::string name(200, 'A');
    // The name holds no B, so the answer is certain only once all ways to spread the stars over
    // 200 letters are ruled out.
    EXPECT_FALSE(mask_match("*A*A*A*A*A*A*A*A*A*A*A*A*B", name));
}

TEST(Mask, Wildcards) {
    EXPECT_TRUE(rt::fs::has_wildcards("*.PRN"));
    EXPECT_TRUE(rt::fs::has_wildcards("A?"));
    EXPECT_FALSE(rt::fs::has_wildcards("\\TQ\\INSTAL\\UZ.DBF"));
}

}  // namespace
