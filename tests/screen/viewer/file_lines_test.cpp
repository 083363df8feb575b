// Stepping through the lines of a file and searching them: every step lands on a line's start, forwards and back
// agree, and a line of more than 1024 bytes shows its first 1024 and hides no later line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "screen/viewer/file_lines.hpp"
#include "support/test_support.hpp"

namespace {

using rt::operator""_cp;

// Checks a line reader over files the tests write themselves. open() writes the given bytes to one
// temporary file and keeps a single reader on it in lines_, so a test works with one file at a
// time. forwards() and backwards() walk a whole file from opposite ends and return the lines in
// file order, which lets both be compared with the same expected list. Further tests cover step
// counts, byte positions, text searches and reading through the raw descriptor.
class FileLinesTest : public ::testing::Test {
protected:
    // The returned reference is good until the next call: assigning lines_ destroys the reader
    // made before.
    hr::FileLines& open(const std::string& bytes) {
        const auto path = tmp_.path() / "plik.prn";
        testsupport::write_bytes(path, bytes);
        lines_ = std::make_unique<hr::FileLines>(::open(path.c_str(), O_RDONLY));
        return *lines_;
    }
    static std::vector<std::string> forwards(hr::FileLines& l) {
        std::vector<std::string> out;
        l.go_first();
        if (l.empty()) return out;
        // The first line is current already, so it is taken before any step; the empty() test
        // above keeps a file without lines from yielding one.
        do out.push_back(l.line());
        while (l.next());
        return out;
    }
    static std::vector<std::string> backwards(hr::FileLines& l) {
        std::vector<std::string> out;
        l.go_last();
        if (l.empty()) return out;
        do out.insert(out.begin(), l.line());
        while (l.previous());
        return out;
    }

private:
    testsupport::TempDir tmp_;
    std::unique_ptr<hr::FileLines> lines_;
};

TEST_F(FileLinesTest, LinesForwardsAndBackwardsAgree) {
    const std::string long_line(3000, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line ends at the pair CR LF: in A2 FF CR CR LF the first CR is followed by another CR and
    // stays in the text. A final CR LF closes the last line and does not start an empty one.
    const std::vector<Case> cases = {
        {"plain", "a\r\nbb\r\nccc\r\n", {"a", "bb", "ccc"}},
        {"last line without CR LF", "a\r\nbb", {"a", "bb"}},
        {"empty file", "", {}},
        {"one empty line", "\r\n", {""}},
        {"empty lines", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
        {"3000 bytes between short ones",
         "krótka\r\n"_cp + long_line + "\r\nnastępna\r\n"_cp,
         {"krótka"_cp, std::string(1024, 'x'), "następna"_cp}},
        {"3000 bytes at the end", "a\r\n" + long_line, {"a", std::string(1024, 'x')}},
        {"FF CR inside a line", "strona 1\r\nkoniec\f\rstrona 2\r\n", {"strona 1", "koniec\f\rstrona 2"}},
        {"page break as the device writes it", "A2\f\r\r\nB1\r\n", {"A2\f\r", "B1"}},
        {"lone CR and LF are text", "a\rb\nc\r\r\nd\r\n", {"a\rb\nc\r", "d"}},
    };
    for (const Case& c : cases) {
        hr::FileLines& l = open(c.bytes);
        EXPECT_EQ(forwards(l), c.lines) << c.what;
        // backwards() begins with go_last(), so it does not depend on where the walk before left
        // the reader.
        EXPECT_EQ(backwards(l), c.lines) << c.what;
    }
}

TEST_F(FileLinesTest, EndsAndSkips) {
    hr::FileLines& l = open("jeden\r\ndwa\r\ntrzy\r\ncztery");
    l.go_first();
    EXPECT_EQ(l.position(), 0);
    EXPECT_FALSE(l.previous()) << "nothing before position 0";
    EXPECT_EQ(l.line(), "jeden");
    EXPECT_EQ(l.skip(2), 2);
    EXPECT_EQ(l.line(), "trzy");
    // jeden with its CR LF takes 7 bytes and dwa takes 5, so trzy starts at 12.
    EXPECT_EQ(l.position(), 12);
    EXPECT_EQ(l.skip(5), 1) << "only as far as lines exist";
    EXPECT_EQ(l.line(), "cztery");
    EXPECT_FALSE(l.next());
    EXPECT_EQ(l.line(), "cztery") << "a failed step changes nothing";
    // A move up is counted negative, and from cztery just three lines lie above.
    EXPECT_EQ(l.skip(-10), -3);
    EXPECT_EQ(l.line(), "jeden");
    l.go_last();
    EXPECT_EQ(l.line(), "cztery");
}

TEST_F(FileLinesTest, LinesAcrossTheReadWindow) {
    // Many lines, with a CR LF split at every possible place of a 64 KB window somewhere in the file.
    std::string bytes;
    std::vector<std::string> want;
    // 200000 bytes reach past three windows of 65536, and the 0 to 36 dots vary the line length,
    // so the line ends fall at shifting offsets.
    for (int i = 0; bytes.size() < 200000; ++i) {
        std::string line = "wiersz " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '.');
        bytes += line + "\r\n";
        want.push_back(line);
    }
    hr::FileLines& l = open(bytes);
    EXPECT_EQ(forwards(l), want);
    EXPECT_EQ(backwards(l), want);
}

TEST_F(FileLinesTest, Searches) {
    hr::FileLines& l = open("ZAŻÓŁĆ GĘŚLĄ JAŹŃ\r\nbez liter\r\nPozycja 17\r\nostatni\r\n"_cp);
    enum Start { Second, Last };
    struct Case {
        const char* what;
        Start start;
        std::string text;
        bool case_sensitive, forward;
        bool found;
        std::string current;
    };
    // A search begins at the line next to the current one and does not wrap: forward from ostatni
    // it does not come round to Pozycja 17.
    const std::vector<Case> cases = {
        {"forward from the last line finds nothing and stays", Last, "Pozycja", false, true, false, "ostatni"},
        {"backward finds above and makes it current", Last, "pozycja 17", false, false, true, "Pozycja 17"},
        {"case off: lower case finds upper case, Polish letters too", Last, "gęślą"_cp, false, false, true,
         "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"_cp},
        {"case on: it does not", Last, "gęślą"_cp, true, false, false, "ostatni"},
        {"the current line itself is not searched", Second, "bez", false, true, false, "bez liter"},
    };
    for (const Case& c : cases) {
        l.go_first();
        if (c.start == Last) l.go_last();
        if (c.start == Second) l.next();
        const std::int64_t before = l.position();
        const bool found = l.search(c.text, c.case_sensitive, c.forward);
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(l.line(), c.current) << c.what;
        if (!c.found) {
            EXPECT_EQ(l.position(), before) << c.what;
        }
    }
}

TEST_F(FileLinesTest, FreadlnReadsOneLineAndMovesBehindIt) {
    hr::FileLines& l = open("ab\r\ncd");
    // This is the descriptor the reader itself uses, so its offset may be anywhere and is set to 0
    // before reading.
    const int fd = l.handle();
    ::lseek(fd, 0, SEEK_SET);
    std::string line;
    ASSERT_TRUE(hr::FREADLN(fd, line));
    EXPECT_EQ(line, "ab");
    // ab and its CR LF are 4 bytes: the offset stands at the next line, not where a larger read
    // would have ended.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 4);
    ASSERT_TRUE(hr::FREADLN(fd, line));
    EXPECT_EQ(line, "cd");
    EXPECT_FALSE(hr::FREADLN(fd, line)) << "nothing left";
}

}  // namespace
