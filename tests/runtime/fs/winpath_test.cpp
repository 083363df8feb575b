/*
 * Checks the string work on DOS-style paths: finding the drive, adding or stripping the trailing
 * backslash, joining, splitting and changing the extension. The cases give and expect plain
 * strings, so nothing has to exist on disk. Tables send one input through several functions, which
 * ties split_path to the single-part functions: both must cut the path at the same places.
 */
#include "runtime/fs/winpath.hpp"

#include <gtest/gtest.h>

#include "runtime/text/codepage.hpp"

namespace {

using rt::operator""_cp;
using namespace rt::fs;

// A drive is a letter followed by a colon, and it comes back in upper case: "a:" gives 'A', while
// "1:" and a lone "C" give nothing.
TEST(WinPath, DriveLetter) {
    EXPECT_EQ(drive_letter("C:\\ARCH\\KADRY.000"), 'C');
    EXPECT_EQ(drive_letter("a:KADRY.000"), 'A');
    EXPECT_EQ(drive_letter("\\TQ\\INSTAL\\"), std::nullopt);
    EXPECT_EQ(drive_letter("1:\\X"), std::nullopt);
    EXPECT_EQ(drive_letter("C"), std::nullopt);
    EXPECT_EQ(drive_letter(""), std::nullopt);
}

TEST(WinPath, TrailingBackslash) {
    struct Case {
        const char* in;
        const char* with;
        const char* without;
    };
    // "C:" gets no backslash, because "C:\" would mean the drive's root instead of its current
    // folder. For the same reason "\" and "C:\" keep theirs when stripped, while a doubled
    // trailing backslash goes completely.
    const Case cases[] = {
        {"\\TQ\\INSTAL", "\\TQ\\INSTAL\\", "\\TQ\\INSTAL"},
        {"\\TQ\\INSTAL\\", "\\TQ\\INSTAL\\", "\\TQ\\INSTAL"},
        {"\\TQ\\INSTAL\\\\", "\\TQ\\INSTAL\\\\", "\\TQ\\INSTAL"},
        {"/tq/instal/", "/tq/instal/", "/tq/instal"},
        {"", "", ""},
        {"C:", "C:", "C:"},
        {"C:\\", "C:\\", "C:\\"},
        {"\\", "\\", "\\"},
        {"KADPLA", "KADPLA\\", "KADPLA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(with_backslash(c.in), c.with) << c.in;
        EXPECT_EQ(without_backslash(c.in), c.without) << c.in;
    }
}

TEST(WinPath, Join) {
    EXPECT_EQ(join("\\TQ\\INSTAL\\", "UZ.DBF"), "\\TQ\\INSTAL\\UZ.DBF");
    EXPECT_EQ(join("\\TQ\\INSTAL", "UZ.DBF"), "\\TQ\\INSTAL\\UZ.DBF");
    EXPECT_EQ(join("\\TQ\\INSTAL\\", "\\UZ.DBF"), "\\TQ\\INSTAL\\UZ.DBF");
    EXPECT_EQ(join("", "UZ.DBF"), "UZ.DBF");
    // No separator goes in after a bare drive: the name stays relative to the drive's current
    // folder.
    EXPECT_EQ(join("C:", "KADRY.000"), "C:KADRY.000");
    EXPECT_EQ(join(".\\", "LAST_006.CFG"), ".\\LAST_006.CFG");
}

TEST(WinPath, Split) {
    struct Case {
        const char* in;
        const char* folder;
        const char* name;
        const char* stem;
        const char* ext;
    };
    // The folder keeps its final separator or colon, so folder and name put together give the
    // input back. The extension starts after the last dot of the name, so ".hidden" has an empty
    // stem.
    const Case cases[] = {
        {"\\TQ\\KADPLA\\PRACOW.DBF", "\\TQ\\KADPLA\\", "PRACOW.DBF", "PRACOW", "DBF"},
        {"C:\\ARCH\\KADRY.000", "C:\\ARCH\\", "KADRY.000", "KADRY", "000"},
        {"C:KADRY.000", "C:", "KADRY.000", "KADRY", "000"},
        {"\\TQ\\INSTAL\\", "\\TQ\\INSTAL\\", "", "", ""},
        {"kadryup.mem", "", "kadryup.mem", "kadryup", "mem"},
        {"a/b.c/README", "a/b.c/", "README", "README", ""},
        {"X.TAR.GZ", "", "X.TAR.GZ", "X.TAR", "GZ"},
        {"\\.hidden", "\\", ".hidden", "", "hidden"},
    };
    for (const auto& c : cases) {
        PathParts p = split_path(c.in);
        EXPECT_EQ(p.folder, c.folder) << c.in;
        EXPECT_EQ(p.name, c.name) << c.in;
        EXPECT_EQ(p.stem, c.stem) << c.in;
        EXPECT_EQ(p.extension, c.ext) << c.in;
        EXPECT_EQ(folder_part(c.in), c.folder) << c.in;
        EXPECT_EQ(file_part(c.in), c.name) << c.in;
        EXPECT_EQ(extension_of(c.in), c.ext) << c.in;
    }
}

TEST(WinPath, ChangeExtension) {
    EXPECT_EQ(change_extension("\\A\\X.DBF", "NTX"), "\\A\\X.NTX");
    // The new extension may come with or without its dot; the result has one dot either way.
    EXPECT_EQ(change_extension("\\A\\X.DBF", ".DBT"), "\\A\\X.DBT");
    EXPECT_EQ(change_extension("\\A\\X", "DBF"), "\\A\\X.DBF");
    EXPECT_EQ(change_extension("\\A.B\\X", "DBF"), "\\A.B\\X.DBF");  // the folder's dot is not the file's
    EXPECT_EQ(change_extension("\\A\\X.DBF", ""), "\\A\\X");
    EXPECT_EQ(change_extension("RejLog01.INI", "CSV"), "RejLog01.CSV");
}

TEST(WinPath, PolishNamesAreBytes) {
    // Code page 852 bytes pass through untouched, whatever their value.
    std::string folder = "\\KADRY\\ŁÓDŹ"_cp;
    EXPECT_EQ(join(folder, "ZAŻÓŁĆ.DBF"_cp), "\\KADRY\\ŁÓDŹ\\ZAŻÓŁĆ.DBF"_cp);
    EXPECT_EQ(extension_of("ŻÓŁW.ŚĆŃ"_cp), "ŚĆŃ"_cp);
}

}  // namespace
