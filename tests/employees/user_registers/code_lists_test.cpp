// The user registers' code list KODYEDEF.TXT: read as written by hand, written back sorted, the changes of this
// process applied over what another station wrote meanwhile, an unreadable file never written over, and two
// processes writing at once keeping both their codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "employees/user_registers/code_lists.hpp"
#include "runtime/text/codepage.hpp"
#include "support/child_process.hpp"
#include "support/installation.hpp"

using rt::operator""_cp;

namespace {

class CodeLists : public InstallationFixture {
protected:
    std::string file() const { return hr::code_list_file(); }
    std::string on_disk() const { return bytes_of(file()); }
    void write(const std::string& bytes) const { put_bytes(file(), bytes); }
    static std::vector<hr::CodePair> pairs() { return hr::code_list(); }
};

TEST_F(CodeLists, AFileWrittenByHandIsRead) {
    write("A2 A2 C3 01AC3 ABCA2 C4 02XYC5 DRUGI");
    hr::ADESLOWINIT(file());
    EXPECT_EQ(pairs(), (std::vector<hr::CodePair>{{"01A", "ABC"}, {"02XY", "DRUGI"}}));
    EXPECT_EQ(hr::ASLOWSCAN("02XY"), "DRUGI");
    EXPECT_FALSE(hr::ASLOWSCAN("02X").has_value());
    EXPECT_FALSE(hr::code_list_unreadable());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(CodeLists, PutsAreWrittenSortedByTheKeysBytes) {
    hr::ADESLOWINIT(file());  // no file yet: an empty list
    EXPECT_TRUE(pairs().empty());
    hr::ASLOWPUT("02B", "druga");
    hr::ASLOWPUT("01AC", "pierwszy");
    hr::ASLOWPUT("01A", "pierwszy");
    hr::ASLOWPUT("01AC", "pierwszy");  // a key put again keeps one pair
    ASSERT_TRUE(hr::ASLOWWRITE(file()));
    EXPECT_EQ(on_disk(), "A3 A2 C3 01AC8 PIERWSZYA2 C4 01ACC8 PIERWSZYA2 C3 02BC5 DRUGA");
    // Read back, the same pairs.
    hr::ADESLOWINIT(file());
    EXPECT_EQ(pairs().size(), 3u);
    EXPECT_EQ(pairs().front().first, "01A");
}

TEST_F(CodeLists, ThisProcesssChangesGoOverWhatAnotherStationWroteMeanwhile) {
    write("A2 A2 C3 01AC1 AA2 C3 01BC1 B");
    hr::ADESLOWINIT(file());
    // Another station adds 01C and changes 01A's description meanwhile.
    write("A3 A2 C3 01AC1 XA2 C3 01BC1 BA2 C3 01CC1 C");
    hr::ASLOWPUT("02Z", "nowy");
    hr::ASLOWREMOVE("01B");
    ASSERT_TRUE(hr::ASLOWWRITE(file()));
    EXPECT_EQ(on_disk(), "A3 A2 C3 01AC1 XA2 C3 01CC1 CA2 C3 02ZC4 NOWY");
    // What was written is the list in memory now.
    EXPECT_EQ(pairs(), (std::vector<hr::CodePair>{{"01A", "X"}, {"01C", "C"}, {"02Z", "NOWY"}}));
    // A second write applies nothing twice.
    write("A1 A2 C3 01AC1 X");
    ASSERT_TRUE(hr::ASLOWWRITE(file()));
    EXPECT_EQ(on_disk(), "A1 A2 C3 01AC1 X");
}

TEST_F(CodeLists, AFileThatCannotBeReadIsNeverWrittenOver) {
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"garbage", "to nie jest lista"},
        {"not pairs", "A1 N1 5"},
        {"a pair with a number", "A1 A2 C3 01AN1 5"},
        {"a pair of three", "A1 A3 C3 01AC1 BC1 C"},
        {"cut short", "A2 A2 C3 01AC1 A"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.why);
        alerts.clear();
        write(k.bytes);
        hr::ADESLOWINIT(file());
        EXPECT_TRUE(pairs().empty());
        EXPECT_TRUE(hr::code_list_unreadable());
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], "Błąd odczytu zbioru kodów ewidencji definiowanych: "_cp + file());
        hr::ASLOWPUT("01Q", "nowy");
        EXPECT_FALSE(hr::ASLOWWRITE(file()));
        EXPECT_EQ(on_disk(), k.bytes);
    }
    // Readable at the load, garbage by the time of the write: still never written over.
    write("A1 A2 C3 01AC1 A");
    hr::ADESLOWINIT(file());
    write("uszkodzony");
    hr::ASLOWPUT("01Q", "nowy");
    EXPECT_FALSE(hr::ASLOWWRITE(file()));
    EXPECT_EQ(on_disk(), "uszkodzony");
}

TEST_F(CodeLists, AnEmptyFileIsAnEmptyList) {
    write("");
    hr::ADESLOWINIT(file());
    EXPECT_FALSE(hr::code_list_unreadable());
    hr::ASLOWPUT("01A", "a");
    EXPECT_TRUE(hr::ASLOWWRITE(file()));
    EXPECT_EQ(on_disk(), "A1 A2 C3 01AC1 A");
}

TEST_F(CodeLists, OneRegistersPairsAndTheExistenceTests) {
    write("A4 A2 C3 01AC1 AA2 C3 02AC1 BA2 C4 02BBC1 CA2 C3 03AC1 D");
    hr::ADESLOWINIT(file());
    EXPECT_EQ(hr::AECLONE(hr::code_list(), "02"), (std::vector<hr::CodePair>{{"02A", "B"}, {"02BB", "C"}}));
    EXPECT_TRUE(hr::AECLONE(hr::code_list(), "04").empty());
    EXPECT_TRUE(hr::LNOTEXIST("02B"));
    EXPECT_FALSE(hr::LNOTEXIST("02BB"));
    EXPECT_TRUE(hr::LEXIST("02C"));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(hr::LEXIST("02BB"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Istnieje już kod BB w tej ewidencji"_cp);
    EXPECT_EQ(hr::code_key("02", "BB  "), "02BB");
}

TEST_F(CodeLists, TwoProcessesWritingAtOnceKeepBothTheirCodes) {
    constexpr int kRounds = 25;
    auto writer = [this](char who) {
        return testsupport::spawn([this, who] {
            for (int i = 0; i < kRounds; ++i) {
                hr::ADESLOWINIT(file());
                hr::ASLOWPUT(std::string("0") + who + std::to_string(100 + i), "kod");
                if (!hr::ASLOWWRITE(file())) return 1;
            }
            return 0;
        });
    };
    const pid_t a = writer('1'), b = writer('2');
    EXPECT_EQ(testsupport::wait_for(a), 0);
    EXPECT_EQ(testsupport::wait_for(b), 0);
    hr::ADESLOWINIT(file());
    EXPECT_FALSE(hr::code_list_unreadable());
    EXPECT_EQ(pairs().size(), 2u * kRounds);
    for (char who : {'1', '2'})
        for (int i = 0; i < kRounds; ++i)
            EXPECT_TRUE(hr::ASLOWSCAN(std::string("0") + who + std::to_string(100 + i)).has_value()) << who << i;
}

}  // namespace
