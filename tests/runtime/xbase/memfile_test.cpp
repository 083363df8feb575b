// .MEM files against the reference files: values read, bytes written back, damage reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <vector>

#include "runtime/format/number.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/sets.hpp"
#include "support/test_support.hpp"

namespace {

using rt::Value;
using rt::operator""_cp;
namespace fs = std::filesystem;

// Checks reading, writing, saving and restoring .MEM files, mostly against two fixture files whose
// contents are known exactly. Parsing and building are tested on byte strings, while the save and
// restore tests go through the global variable table and a temporary directory. That table is
// shared by the whole process, so the fixture empties it before and after each test. Numbers are
// compared through their formatted text as well, because the width and decimals stored with them
// must survive.
class MemFileTest : public ::testing::Test {
protected:
    void SetUp() override { rt::memvars().clear(); }
    void TearDown() override { rt::memvars().clear(); }
    static std::string fixture(const char* name) { return testsupport::read_bytes(testsupport::fixtures_dir() / name); }
    static std::string str_of(const Value& v) { return rt::fmt::str(v.num(), rt::settings()); }
};

TEST_F(MemFileTest, ZmienneReadsToTheDescribedValues) {
    auto e = rt::parse_mem(fixture("ZMIENNE.MEM"));
    ASSERT_EQ(e.size(), 15u);
    std::vector<std::string> names;
    for (auto& x : e) names.push_back(x.name);
    // The entries stand in descending name order, and the indexes used below rely on it.
    EXPECT_EQ(names, (std::vector<std::string>{"K_ZERO", "K_ULAMEK", "K_UJEMNA", "K_SPACJE", "K_PUSTY", "K_PRAWDA",
                                               "K_POLSKI", "K_KROTKI", "K_FALSZ", "K_DZIES", "K_DUZA", "K_DLUGI",
                                               "K_DATAPU", "K_DATA", "K_CALK"}));
    EXPECT_EQ(str_of(e[0].value), "         0");
    EXPECT_EQ(str_of(e[1].value), "         0.33");
    // The text above is rounded to two decimals, but the stored double keeps the full third.
    EXPECT_DOUBLE_EQ(e[1].value.number(), 1.0 / 3);
    EXPECT_EQ(str_of(e[2].value), "       -17.25");
    EXPECT_EQ(e[3].value.text(), "  x  ");
    EXPECT_EQ(e[4].value.text(), "");
    EXPECT_EQ(e[5].value, Value(true));
    EXPECT_EQ(e[6].value.text(), "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ"_cp);
    EXPECT_EQ(e[7].value.text(), "Abc");
    EXPECT_EQ(e[8].value, Value(false));
    EXPECT_EQ(str_of(e[9].value), "      1234.56");
    EXPECT_EQ(str_of(e[10].value), " 9876543210123");
    // Counts code page 852 bytes, one for each character; in UTF-8 the Polish letters would make
    // it longer.
    EXPECT_EQ(e[11].value.text().size(), 300u);
    EXPECT_EQ(e[11].value.text().substr(0, 20), "okresowe ŻÓŁTY jaźń "_cp);
    EXPECT_EQ(std::count(e[11].value.text().begin(), e[11].value.text().end(), '\r'), 4);
    EXPECT_TRUE(e[12].value.date().empty());
    EXPECT_EQ(e[13].value.date(), rt::Date::from_ymd(2024, 3, 15));
    EXPECT_EQ(e[13].value.date().jdn(), 2460385);
    EXPECT_EQ(str_of(e[14].value), "        42");
}

TEST_F(MemFileTest, Nazwy10ReadsToTheDescribedValues) {
    auto e = rt::parse_mem(fixture("NAZWY10.MEM"));
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].name, "STAWKAGODZ");
    EXPECT_EQ(str_of(e[0].value), "        23.5");
    EXPECT_EQ(str_of(e[1].value), "      2024");
    EXPECT_EQ(e[2].value.text(), "");
    EXPECT_EQ(str_of(e[3].value), "        -0.125");
    EXPECT_EQ(e[4].value.text(), "Przedsiębiorstwo Usługowe \"Łódź\" Sp. z o.o."_cp);
    EXPECT_EQ(str_of(e[5].value), "        26");
    EXPECT_TRUE(e[6].value.date().empty());
    EXPECT_EQ(e[7].value.date(), rt::Date::from_ymd(2024, 1, 2));
    EXPECT_EQ(e[8].value, Value(false));
    EXPECT_EQ(e[9].name, "CZYAKTYWNY");
    EXPECT_EQ(e[9].value, Value(true));
}

// Parsing must keep whatever building needs, such as entry order and number widths, or the bytes
// would differ.
TEST_F(MemFileTest, EntriesWriteBackByteForByte) {
    for (const char* f : {"ZMIENNE.MEM", "NAZWY10.MEM"}) {
        SCOPED_TRACE(f);
        std::string bytes = fixture(f);
        EXPECT_EQ(rt::build_mem(rt::parse_mem(bytes)), bytes);
    }
}

TEST_F(MemFileTest, RestoreThenSaveWithMaskGivesTheSameFile) {
    testsupport::TempDir dir;
    // As when the file was made: other variables exist but stay out of the K_* save.
    rt::PrivateScope scope;
    // K_TABL matches the K_* mask but is an array, which a .MEM file doesn't hold, so the save
    // below still counts 15. X_INNA is left out by the mask.
    scope.declare("K_TABL", Value::array(3));
    scope.declare("X_INNA", Value("inna"));
    EXPECT_EQ(rt::restore_memvars(rt::memvars(), testsupport::fixtures_dir() / "ZMIENNE.MEM"), 15u);
    EXPECT_EQ(rt::save_memvars(rt::memvars(), dir / "OUT.MEM", "K_*"), 15u);
    EXPECT_EQ(testsupport::read_bytes(dir / "OUT.MEM"), fixture("ZMIENNE.MEM"));

    // Without this the "*" save below would also write the K_ variables from the first half.
    rt::memvars().clear();
    rt::restore_memvars(rt::memvars(), testsupport::fixtures_dir() / "NAZWY10.MEM");
    rt::save_memvars(rt::memvars(), dir / "ALL.MEM", "*");
    EXPECT_EQ(testsupport::read_bytes(dir / "ALL.MEM"), fixture("NAZWY10.MEM"));
    // Only the file itself is left: the temporary one was renamed over it.
    int files = 0;
    for ([[maybe_unused]] auto& p : fs::directory_iterator(dir.path())) ++files;
    // These are OUT.MEM and ALL.MEM.
    EXPECT_EQ(files, 2);
}

TEST_F(MemFileTest, RestoreAssignsVisibleVariablesAndMakesTheRestPrivate) {
    // The name is exactly ten characters long, so the entry in the file matches it in full and
    // assigns to this PUBLIC.
    rt::memvars().declare_public("ROKKADROWY") = Value::integer(1999);
    {
        rt::PrivateScope scope;
        scope.declare("NazwaFirmyPelna", Value("stara"));  // only one visible name starts with NAZWAFIRMY
        rt::restore_memvars(rt::memvars(), testsupport::fixtures_dir() / "NAZWY10.MEM");
        EXPECT_TRUE(rt::memvars().is_public("rokkadrowy"));
        EXPECT_EQ(rt::memvars().find("rokkadrowy")->number(), 2024);
        // The file holds the ten-character NAZWAFIRMY; the value went to the longer visible
        // variable that starts with it.
        EXPECT_EQ(rt::memvars().find("NAZWAFIRMYPELNA")->text().substr(0, 5), "Przed");
        EXPECT_EQ(rt::memvars().type_of("CZYAKTYWNY"), 'L');
    }
    EXPECT_FALSE(rt::memvars().exists("CZYAKTYWNY"));  // it was a PRIVATE of the popped frame
    // The restored value outlives the scope because it was assigned to the PUBLIC instead of to a
    // new PRIVATE.
    EXPECT_EQ(rt::memvars().find("rokkadrowy")->number(), 2024);
}

TEST_F(MemFileTest, NamesEqualInTheirFirstTenCharactersAreReportedNotMerged) {
    testsupport::TempDir dir;
    // Both names are cut to STAWKAGODZ in the file, so a restore could not tell them apart.
    rt::memvars().declare_public("STAWKAGODZINOWA") = Value::integer(1);
    rt::memvars().declare_public("STAWKAGODZ_NOC") = Value::integer(2);
    try {
        rt::save_memvars(rt::memvars(), dir / "X.MEM");
        FAIL();
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().sub_code, rt::base_sub::kMemNameClash);
        EXPECT_NE(std::string(e.what()).find("STAWKAGODZINOWA"), std::string::npos);
    }
    // The clash must be found before anything appears under the target name.
    EXPECT_FALSE(fs::exists(dir / "X.MEM"));
    // Saving one of them is fine: the name is cut to ten characters.
    rt::save_memvars(rt::memvars(), dir / "Y.MEM", "STAWKAGODZI*");
    auto e = rt::read_mem_file(dir / "Y.MEM");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].name, "STAWKAGODZ");
}

// The array and the code block are dropped without an error, and the remaining entries keep their
// order: N comes first, then the name in upper case.
TEST_F(MemFileTest, OtherTypesAreSkippedAndNumbersKeepTheirShape) {
    std::vector<rt::MemEntry> in{{"A", Value::array(1)},
                                 {"N", Value::number(2.5, 7, 3)},
                                 {"lowercase", Value("t")},
                                 {"B", Value(rt::make_native_block([](std::span<Value>) { return Value(); }))}};
    auto out = rt::parse_mem(rt::build_mem(in));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].value.num().fmt, (rt::fmt::NumFmt{7, 3}));
    EXPECT_EQ(out[1].name, "LOWERCASE");
}

TEST_F(MemFileTest, DamagedFilesAreClearErrors) {
    std::string good = fixture("ZMIENNE.MEM");
    const std::vector<rt::MemEntry> all = rt::parse_mem(good);
    // A file may end without its end-of-file mark right after an entry (the suite's other programs write no
    // more); any other truncation, the empty file aside, is an error naming the file.
    std::map<std::size_t, std::size_t> ends;  // file length -> entries before it
    // Builds a file from the first k entries and takes one byte off for the end-of-file mark. With
    // k = 0 the length is 0, which is why the empty file counts as valid with no entries.
    for (std::size_t k = 0; k <= all.size(); ++k)
        ends[rt::build_mem(std::vector<rt::MemEntry>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k)))
                 .size() -
             1] = k;
    // Tries each length short of the full file. The last one, a single byte short, lacks just the
    // end mark and must still give all the entries.
    for (std::size_t n = 0; n < good.size(); ++n) {
        try {
            auto got = rt::parse_mem(std::string_view(good).substr(0, n), "ZMIENNE.MEM");
            // A length that parses must be an entry boundary, and the handler below checks the
            // reverse: a length that fails must not be one.
            ASSERT_TRUE(ends.count(n)) << "truncated inside an entry at " << n << " bytes was accepted";
            EXPECT_EQ(got.size(), ends[n]);
        } catch (const rt::Error& e) {
            EXPECT_FALSE(ends.count(n)) << n;
            EXPECT_EQ(e.info().gen_code, rt::EG_CORRUPTION);
            EXPECT_EQ(e.info().file_name, "ZMIENNE.MEM");
        }
    }
    // Offsets are entry start plus position in the entry. Three numbers of 32 + 8 bytes precede
    // K_SPACJE, which therefore starts at 120; its length is at byte 16. That text has 5
    // characters and a NUL, so a length of 5 ends on a space instead of the NUL. K_DATA starts at
    // 814, and + 32 + 7 is the last byte of its value. Changing the fixture file moves these
    // offsets.
    struct {
        const char* what;
        std::size_t offset;
        char byte;
    } damage[] = {
        {"unknown type", 11, 'X'},
        {"text length wrong", 120 + 16, '\xFF'},
        {"text without its NUL", 120 + 16, '\x05'},
        {"name not NUL-padded", 8, 'Z'},
        {"name empty", 0, '\0'},
        {"date not a day number", 814 + 32 + 7, '\x7F'},
    };
    for (const auto& d : damage) {
        SCOPED_TRACE(d.what);
        // A fresh copy each time, so one damaged byte is the sole cause of the error.
        std::string bad = good;
        bad[d.offset] = d.byte;
        EXPECT_THROW(rt::parse_mem(bad, "Z.MEM"), rt::Error);
    }
}

TEST_F(MemFileTest, DecimalsAboveTheWidthAndEndlessFilesAreRefused) {
    rt::MemEntry e{"X", Value::number(1.5, 5, 2)};
    std::string bytes = rt::build_mem({e});
    // Byte 16 holds the width, here 5, and byte 17 the decimals, so this makes 6 decimals in a
    // number 5 wide.
    bytes[17] = 6;  // decimals
    try {
        rt::parse_mem(bytes, "X.MEM");
        ADD_FAILURE();
    } catch (const rt::Error& err) {
        EXPECT_NE(err.info().description.find("6 decimals in a number 5 wide"), std::string::npos);
    }
    // Reading stops at the file's size; something that is not a file is refused before reading.
    EXPECT_THROW(rt::read_mem_file("/dev/zero"), rt::Error);
}

TEST_F(MemFileTest, MissingFileReportsTheOsCode) {
    testsupport::TempDir dir;
    try {
        rt::read_mem_file(dir / "NONE.MEM");
        FAIL();
    } catch (const rt::Error& e) {
        // 2 is ENOENT, the system's code for a file that doesn't exist.
        EXPECT_EQ(e.info().os_code, 2);
        EXPECT_EQ(e.info().gen_code, rt::EG_OPEN);
    }
    EXPECT_THROW(rt::restore_memvars(rt::memvars(), dir / "NONE.MEM"), rt::Error);
}

}  // namespace

// A saved file keeps the mode of the one it replaces, whatever the umask; a new one gets the installation's.
TEST_F(MemFileTest, SavingKeepsTheModeOfTheReplacedFile) {
    testsupport::TempDir dir;
    const std::filesystem::path f = dir / "PARAM.MEM";
    const std::vector<rt::MemEntry> entries{{"A", rt::Value("x")}};
    // The umasks are chosen to show if they leak into the result. In the fourth case 077 would cut
    // 0664 to 0600, yet 0664 must remain; in the fifth, 022 would cut the installation's 0660 to
    // 0640 for a new file.
    struct Case {
        mode_t umask_then;
        mode_t before;        // 0: no file yet
        mode_t installation;  // of files
        mode_t after;
    } cases[] = {{002, 0660, 0640, 0660}, {022, 0640, 0660, 0640}, {027, 0600, 0640, 0600}, {077, 0664, 0640, 0664},
                 {022, 0, 0660, 0660},    {027, 0, 0640, 0640},    {077, 0, 0660, 0660}};
    for (const Case& c : cases) {
        // Removes the file left by the previous case, or a case with before == 0 would replace a
        // file instead of creating one.
        std::filesystem::remove(f);
        rt::fs::set_installation_permissions(rt::fs::Permissions{c.installation, 0});
        if (c.before != 0) {
            rt::write_mem_file(f, entries);
            // Sets the mode explicitly, because the write above gave the new file the
            // installation's mode.
            std::filesystem::permissions(f, static_cast<std::filesystem::perms>(c.before));
        }
        // The umask belongs to the whole process, so it is changed for this one write and put back
        // at once.
        const mode_t old = ::umask(c.umask_then);
        rt::write_mem_file(f, entries);
        ::umask(old);
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky
        // bits.
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << "umask " << c.umask_then << " before " << c.before;
    }
}
