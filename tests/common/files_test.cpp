/*
 * Exercises the file helpers against a temporary folder that the fixture maps as drive C: line
 * reading, parsed text files, binary files, name checks and existence checks. Tests write raw
 * bytes through the host path, then call the helpers with DOS paths and compare results, error
 * codes and collected alerts. The name and province functions at the end need no folder. The
 * pick-list test replaces the choice hook and puts the earlier one back when done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/alert_hook.hpp"
#include "common/binaryfile.hpp"
#include "common/filenames.hpp"
#include "common/provinces.hpp"
#include "common/textfiles.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

namespace {

using namespace hr;
using rt::operator""_cp;

// Drive C is a fresh folder; messages are collected.
class FilesTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::vector<std::string> alerts;

    // The current drive map is copied and only C is replaced, so other drives keep their folders.
    // The alert hook stores into this fixture's own vector, which is why each test installs it
    // anew.
    void SetUp() override {
        auto map = rt::fs::drive_map();
        map.drives['C'] = dir.path();
        rt::fs::set_drive_map(map);
        set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    // Writes bytes as given, with no line-end translation, so a test controls every CR, LF and
    // Ctrl-Z in the file.
    void write(const std::string& name, const std::string& bytes) { testsupport::write_bytes(dir / name, bytes); }

    // Reads a file to its end in pieces bounded by max_length. The lines stay optional so that an
    // empty line, which holds "", is distinct from the end of the file, which holds no value.
    std::vector<std::optional<std::string>> lines_of(const std::string& name, int max_length = 1024) {
        std::vector<std::optional<std::string>> out;
        int fd = OPENTEXTFILE("C:\\" + name, false);
        EXPECT_GE(fd, 0);
        for (;;) {
            std::optional<std::string> line;
            // Reaching the end is not an error: the code is still 0, and the missing line is what
            // ends the loop.
            EXPECT_EQ(FREADLINE(fd, line, max_length), 0);
            if (!line) break;
            out.push_back(line);
        }
        ::close(fd);
        return out;
    }
};

using Lines = std::vector<std::optional<std::string>>;

TEST_F(FilesTest, FreadlineCrLfAndLfOnly) {
    write("a.txt", "one\r\ntwo\nthree\r\n\r\nlast");
    EXPECT_EQ(lines_of("a.txt"), (Lines{"one", "two", "three", "", "last"}));
    write("b.txt", "x\n\ny\n");
    // The file was written as b.txt, so this also shows that a DOS name is matched without regard
    // to case.
    EXPECT_EQ(lines_of("B.TXT"), (Lines{"x", "", "y"}));
}

TEST_F(FilesTest, FreadlineLongLinesComeInPieces) {
    write("long.txt", "abcdefghij\r\nxy\r\n");
    // A limit of 3 yields pieces of four characters: "abcdefghij" comes back as "abcd", "efgh" and
    // the rest "ij". The short line "xy" follows as a piece of its own.
    EXPECT_EQ(lines_of("long.txt", 3), (Lines{"abcd", "efgh", "ij", "xy"}));
    // A CR LF split across the end of a piece gives no empty line.
    write("split.txt", "abc\r\nd\r\n");
    // With four bytes per piece the first one ends between CR and LF: "abc" plus CR. The LF left
    // over must be taken as part of the same line end.
    EXPECT_EQ(lines_of("split.txt", 3), (Lines{"abc", "d"}));
}

// Ctrl-Z (0x1A) ends the text wherever it stands. At the start of a line it yields no further
// line, even an empty one; after "two" the characters before it still count as a line.
TEST_F(FilesTest, FreadlineStopsAtCtrlZ) {
    write("z.txt", "one\r\n\x1A\r\nnever\r\n");
    EXPECT_EQ(lines_of("z.txt"), (Lines{"one"}));
    write("z2.txt", "one\r\ntwo\x1A");
    EXPECT_EQ(lines_of("z2.txt"), (Lines{"one", "two"}));
}

// With "|" as the separator the empty field between two bars is kept, and the last piece needs no
// separator after it.
TEST_F(FilesTest, FreadlineOtherSeparatorAndBadHandle) {
    write("s.txt", "a|b||c");
    int fd = OPENTEXTFILE("C:\\s.txt", false);
    ASSERT_GE(fd, 0);
    std::vector<std::string> got;
    for (;;) {
        std::optional<std::string> line;
        ASSERT_EQ(FREADLINE(fd, line, 1024, "|"), 0);
        if (!line) break;
        got.push_back(*line);
    }
    ::close(fd);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "", "c"}));
    // Starts with a value so that the check below proves a failed read clears the caller's line
    // instead of leaving stale text.
    std::optional<std::string> line = "x";
    EXPECT_EQ(FREADLINE(-1, line), 6);
    EXPECT_FALSE(line);
}

TEST_F(FilesTest, OpenTextFileReportsOnlyWhenAsked) {
    int code = 0;
    // The code comes back through the optional pointer whether or not a message is shown; here the
    // flag is false and the alert list must stay empty.
    EXPECT_EQ(OPENTEXTFILE("C:\\MISSING.TXT", false, &code), -1);
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(OPENTEXTFILE("C:\\MISSING.TXT", true), -1);
    ASSERT_EQ(alerts.size(), 1u);
    // rfind with position 0 tests for a prefix: the message must begin with the file name, while
    // the reason after the semicolon is left open.
    EXPECT_EQ(alerts[0].rfind("Brak dostępu do zbioru C:\\MISSING.TXT;"_cp, 0), 0u) << alerts[0];
}

TEST_F(FilesTest, ReadTextFile) {
    write("p.cfg", "; driver list\r\n  ;indented comment  \r\nEPSON, 1 , x,\r\n\r\na,,b\nlast\r\n");
    std::vector<TextFileLine> seen;
    EXPECT_TRUE(READTEXTFILE("C:\\p.cfg", [&](const TextFileLine& l) {
        seen.push_back(l);
        // Returning false asks for the next line; true would end the reading.
        return false;
    }));
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_TRUE(seen[0].comment);
    EXPECT_EQ(seen[0].text, "; driver list");
    EXPECT_EQ(seen[0].number, 0);
    EXPECT_EQ(seen[1].text, ";indented comment");
    EXPECT_EQ(seen[2].fields, (std::vector<std::string>{"EPSON", "1", "x"}));  // trailing separator: no empty field
    EXPECT_EQ(seen[2].number, 1);
    EXPECT_TRUE(seen[3].fields.empty());
    EXPECT_EQ(seen[3].number, 2);
    EXPECT_EQ(seen[4].fields, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(seen[5].fields, (std::vector<std::string>{"last"}));
    EXPECT_EQ(seen[5].number, 4);
}

// Also pins the result: true means the file could be read, even if it held only comments or the
// callback ended it early. A missing file gives false, without a message here.
TEST_F(FilesTest, ReadTextFileStopsWhenAskedAndOnlyComments) {
    write("c.txt", ";a\r\n;b\r\n");
    int n = 0;
    EXPECT_TRUE(READTEXTFILE("C:\\c.txt", [&](const TextFileLine& l) {
        EXPECT_TRUE(l.comment);
        EXPECT_EQ(l.number, 0);
        ++n;
        return false;
    }));
    EXPECT_EQ(n, 2);
    write("d.txt", "1;2\r\n3;4\r\n5;6\r\n");
    n = 0;
    // With ";" as the separator, "3;4" splits into "3" and "4". The callback returns true on the
    // second line, so the third is not delivered and n stays 2.
    EXPECT_TRUE(READTEXTFILE(
        "C:\\d.txt", [&](const TextFileLine& l) { return ++n == 2 && l.fields[0] == "3"; }, false, ";"));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(READTEXTFILE("C:\\none.txt", [](const TextFileLine&) { return false; }));
    EXPECT_TRUE(alerts.empty());
}

// One object is taken through create, append, open and erase in turn. It holds one file at a time,
// so each stage must close before the next can open, and the position, count and buffer checked
// here belong to the latest operation.
TEST_F(FilesTest, BinaryFileLifecycle) {
    auto f = FILENEW();
    EXPECT_EQ(f->HANDLE(), -1);
    EXPECT_EQ(f->class_name(), "BINARYFILE");
    ASSERT_TRUE(f->CREATE("  c:\\data.bin  "));
    EXPECT_EQ(f->FILENAME(), "c:\\data.bin");  // the spelling given is the name on disk
    EXPECT_FALSE(f->CREATE("C:\\OTHER.BIN"));  // still open
    EXPECT_FALSE(f->OPEN("C:\\OTHER.BIN"));
    // The length is given explicitly because the data holds a zero byte; a plain literal would
    // stop after "AB".
    EXPECT_TRUE(f->WRITE(std::string("AB\0CD", 5)));
    EXPECT_EQ(f->COUNT(), 5);
    EXPECT_EQ(f->POSITION(), 5);
    EXPECT_TRUE(f->SEEK(1, 0));
    EXPECT_EQ(f->POSITION(), 1);
    EXPECT_TRUE(f->READ(3));
    EXPECT_EQ(f->BUFFER(), std::string("B\0C", 3));
    EXPECT_EQ(f->POSITION(), 4);
    // A short read returns false although ERROR stays 0. Callers tell the end of the file from a
    // failure by that code, and the byte that was read is in BUFFER with COUNT 1.
    EXPECT_FALSE(f->READ(10));  // only one byte left
    EXPECT_EQ(f->COUNT(), 1);
    EXPECT_EQ(f->BUFFER(), "D");
    EXPECT_EQ(f->ERROR(), 0);
    // Origin 2 counts from the end: 5 bytes minus 2 puts the position at 3. Moving also empties
    // the buffer.
    EXPECT_TRUE(f->SEEK(-2, 2));
    EXPECT_EQ(f->POSITION(), 3);
    EXPECT_EQ(f->BUFFER(), "");
    EXPECT_TRUE(f->CLOSE());
    EXPECT_EQ(f->HANDLE(), -1);
    // A second close has no handle to work on, so it fails with code 6 instead of passing
    // silently.
    EXPECT_FALSE(f->CLOSE());
    EXPECT_EQ(f->ERROR(), 6);
    EXPECT_EQ(testsupport::read_bytes(dir / "data.bin"), std::string("AB\0CD", 5));

    // Appending opens at the end of the existing data, position 5, so "EF" extends the five bytes
    // to seven.
    ASSERT_TRUE(f->APPEND("C:\\data.bin"));
    EXPECT_EQ(f->POSITION(), 5);
    EXPECT_TRUE(f->WRITE("EF"));
    EXPECT_TRUE(f->CLOSE());
    EXPECT_EQ(testsupport::read_bytes(dir / "data.bin"), std::string("AB\0CDEF", 7));

    // Mode 0 opens for reading, so the write below must fail and leave a code.
    ASSERT_TRUE(f->OPEN("C:\\DATA.BIN", 0));
    EXPECT_FALSE(f->WRITE("x"));  // read-only
    EXPECT_NE(f->ERROR(), 0);
    // Erasing works while the file is still open from the line above, and repeating it on a name
    // that is gone counts as success.
    EXPECT_TRUE(f->ERASE());
    EXPECT_FALSE(std::filesystem::exists(dir / "data.bin"));
    EXPECT_TRUE(f->ERASE());  // already gone

    // Two names differing only in case: the exact one is used.
    write("bf.bin", "lower");
    write("BF.BIN", "upper");
    // Mode 2 allows writing without truncating: one byte over "lower" gives "Lower". CREATE below
    // empties the other file first, so "upper" becomes just "U".
    ASSERT_TRUE(f->OPEN("C:\\bf.bin", 2));
    EXPECT_TRUE(f->WRITE("L"));
    EXPECT_TRUE(f->CLOSE());
    ASSERT_TRUE(f->CREATE("C:\\BF.BIN"));
    EXPECT_TRUE(f->WRITE("U"));
    EXPECT_TRUE(f->CLOSE());
    EXPECT_EQ(testsupport::read_bytes(dir / "bf.bin"), "Lower");
    EXPECT_EQ(testsupport::read_bytes(dir / "BF.BIN"), "U");
}

// Failures come back as false with a code. A missing file gives 2, a missing folder 3, and an
// operation on an object with nothing open 6.
TEST_F(FilesTest, BinaryFileFailuresNeverThrow) {
    BINARYFILE f;
    EXPECT_FALSE(f.OPEN("C:\\NOPE.BIN"));
    EXPECT_EQ(f.ERROR(), 2);
    EXPECT_FALSE(f.OPEN("C:\\NODIR\\NOPE.BIN"));
    EXPECT_EQ(f.ERROR(), 3);
    EXPECT_FALSE(f.READ(1));
    EXPECT_EQ(f.ERROR(), 6);
    EXPECT_FALSE(f.SEEK(0));
    EXPECT_FALSE(f.WRITE("x"));
    ASSERT_TRUE(f.APPEND("C:\\NEW.BIN"));  // missing: created
    EXPECT_TRUE(f.WRITE("1"));
    EXPECT_TRUE(f.CLOSE());
    EXPECT_EQ(testsupport::read_bytes(dir / "NEW.BIN"), "1");
}

// Result 0 accepts the name; 1 is a blank name where one is required, 2 a wildcard, 3 a file that
// cannot be created and 4 one that does not exist. Mode 0 does not ask whether the file exists, 1
// tries creation and removes the file, 2 requires the file, and 3 creates and keeps it.
TEST_F(FilesTest, NewValidFile) {
    std::string field = "          ";
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, 0), 1);
    // With the third argument false a blank field is accepted, even in the mode that requires an
    // existing file.
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", false, 2), 0);
    field = "C:\\A*    ";
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, 0), 2);
    field = "C:\\REP        ";
    // The field is changed in place before the check: its 14 characters stay 14, because ".TXT"
    // takes four of the eight trailing blanks.
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, 2), 4);
    EXPECT_EQ(field, "C:\\REP.TXT    ");  // the extension went in, the length stayed
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "REP.TXT"));  // created and deleted again
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, 3), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "REP.TXT"));  // kept
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, 2), 0);
    field = "C:\\NODIR\\X.TXT";
    EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, 1), 3);
    // No room for the extension: refused, the field left as typed (never "abcdefgh.T").
    for (int mode : {0, 1, 2, 3}) {
        field = "abcdefgh  ";
        // "abcdefgh" and ".TXT" need 12 characters and the field has 10. Cutting to fit would name
        // a different file, so the refusal uses the mode's own code: 4 where the file must exist,
        // otherwise 3.
        EXPECT_EQ(NEWVALIDFILE(field, "TXT", true, mode), mode == 2 ? 4 : 3) << mode;
        EXPECT_EQ(field, "abcdefgh  ");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "abcdefgh.T"));
}

TEST_F(FilesTest, CanCreateAndIsFile) {
    // The answer comes without leaving a trace: the file must not exist afterwards.
    EXPECT_TRUE(CAN_CREATE("C:\\NEW.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "NEW.TXT"));
    EXPECT_FALSE(CAN_CREATE("  "));
    EXPECT_FALSE(CAN_CREATE("C:\\A?.TXT"));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(CAN_CREATE("C:\\NODIR\\X.TXT", true));
    ASSERT_EQ(alerts.size(), 1u);
    // Semicolons separate the lines of a message, so the file name gets a line of its own.
    EXPECT_EQ(alerts[0], "Utworzenie zbioru;C:\\NODIR\\X.TXT;nie jest możliwe!!!"_cp);
    EXPECT_FALSE(CAN_CREATE("", true));
    EXPECT_EQ(alerts.back(), "Nazwa zbioru nie może być pusta"_cp);

    write("PRACOW.DBF", "");
    // Without an extension argument DBF is assumed; with "NTX" the same base name is not found.
    EXPECT_TRUE(IS_FILE("C:\\pracow"));
    EXPECT_TRUE(IS_FILE("C:\\PRACOW.DBF"));
    EXPECT_FALSE(IS_FILE("C:\\PRACOW", "NTX"));
}

// A name counts as having an extension when a dot in its last component is followed by at most
// three characters. Dots in folder names do not count. Trailing blanks are kept behind the added
// extension, so the result may be longer than the input.
TEST(FileNames, Extension) {
    struct Case {
        const char* name;
        const char* ext;
        const char* want;
    };
    const Case cases[] = {
        {"PRACOW", "DBF", "PRACOW.DBF"},
        {"PRACOW    ", "DBF", "PRACOW.DBF    "},
        {"PRACOW.DBF", "NTX", "PRACOW.DBF"},
        {"RAPORT.HTML", "DBF", "RAPORT.HTML.DBF"},  // a four-letter extension gets one appended too
        {"A.B", "TXT", "A.B"},
        {"\\DIR.X\\NAME", "DBF", "\\DIR.X\\NAME.DBF"},
        {"NAME", ".TXT", "NAME.TXT"},
        {"C:\\X.\\NAME.PRN  ", "DBF", "C:\\X.\\NAME.PRN  "},
    };
    for (const auto& c : cases) EXPECT_EQ(EXTENSION(c.name, c.ext), c.want) << c.name;
    EXPECT_EQ(EXTENSION("PRACOW"), "PRACOW.DBF");
}

// Each of the nine characters that file names may not hold is replaced by the first character of
// the second argument, an underscore by default. With an empty second argument the character is
// dropped: "a:b" becomes "ab".
TEST(FileNames, Chkgenfname) {
    EXPECT_EQ(CHKGENFNAME("a*b?c/d\\e:f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(CHKGENFNAME("a:b", "-x"), "a-b");
    EXPECT_EQ(CHKGENFNAME("a:b", ""), "ab");
    EXPECT_EQ(CHKGENFNAME(""), "");
    EXPECT_EQ(CHKGENFNAME("Raport płac.txt"_cp), "Raport płac.txt"_cp);
}

TEST(FileNames, CanOpenAndFiles) {
    EXPECT_TRUE(CAN_OPEN(20));
    EXPECT_TRUE(CAN_OPEN(0));
    // The limit depends on the system, so only its range is checked: above 20 and no more than
    // 255.
    int n = FILES();
    EXPECT_GT(n, 20);
    EXPECT_LE(n, 255);
}

// JAKIEWOJ translates both ways: a letter gives the name padded to 20 characters, and a name,
// padded or not, gives the letter. Anything unknown gives an empty string.
TEST(Provinces, ListsAndLookUp) {
    ASSERT_EQ(GETWOJ().size(), 16u);
    ASSERT_EQ(GETWOJR().size(), 16u);
    for (const auto& n : GETWOJ()) EXPECT_EQ(n.size(), 20u);
    EXPECT_EQ(GETWOJ()[4], "ŁÓDZKIE             "_cp);
    EXPECT_EQ(GETWOJR()[4], "E");
    EXPECT_EQ(GETWOJR().front(), "D");
    EXPECT_EQ(GETWOJR().back(), "Z");
    EXPECT_EQ(JAKIEWOJ("S"), "ŚLĄSKIE             "_cp);
    EXPECT_EQ(JAKIEWOJ("ŚWIĘTOKRZYSKIE"_cp), "T");
    EXPECT_EQ(JAKIEWOJ("WARMIŃSKO-MAZURSKIE "_cp), "N");
    EXPECT_EQ(JAKIEWOJ("X"), "");
    EXPECT_EQ(JAKIEWOJ("MAZOWSZE"), "");
    // The two lists run in parallel, so position i must hold a name and its letter. This loop
    // catches an entry moved in just one of them.
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(JAKIEWOJ(GETWOJR()[i]), GETWOJ()[i]);
        EXPECT_EQ(JAKIEWOJ(GETWOJ()[i]), GETWOJR()[i]);
    }
}

}  // namespace

namespace {

TEST(Provinces, PickListPutsTheChosenNameIntoTheField) {
    rt::Value var{std::string("MAZOWIECKIE         ")};
    // The field reads and writes var through its set-get block, so the choice can be checked on
    // var afterwards.
    auto field = rt::Get::make(1, 1, rt::GetSetBlock::of(var), "WOJ");
    std::string title;
    int initial = -1;
    // The hook stands in for the list on the screen. Its answer is counted from 1, so 5 picks
    // GETWOJ()[4], and 0 means the list was left.
    auto prev = set_choice_hook([&](std::string_view t, const std::vector<std::string>& items, int init) {
        title = std::string(t);
        initial = init;
        EXPECT_EQ(items.size(), 16u);
        return 5;  // ŁÓDZKIE
    });
    EXPECT_EQ(PODAJWOJEW(*field), 5);
    EXPECT_EQ(title, "Podpowiedź dla pola Województwo:"_cp);
    // The list opens on the field's present value: MAZOWIECKIE is seventh. After the first choice
    // it opens on 5.
    EXPECT_EQ(initial, 7);
    EXPECT_EQ(var.text(), "ŁÓDZKIE             "_cp);
    // Leaving the list changes nothing.
    set_choice_hook([&](std::string_view, const std::vector<std::string>&, int init) {
        initial = init;
        return 0;
    });
    EXPECT_EQ(PODAJWOJEW(*field), 0);
    EXPECT_EQ(initial, 5);
    EXPECT_EQ(var.text(), "ŁÓDZKIE             "_cp);
    set_choice_hook(nullptr);
    // With no hook installed there is nothing to ask the user with, and the call throws instead of
    // inventing an answer.
    EXPECT_THROW(PODAJWOJEW(*field), std::logic_error);
    set_choice_hook(prev);
}

}  // namespace
