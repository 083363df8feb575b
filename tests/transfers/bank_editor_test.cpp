/*
 * Runs the editor of the bank assignments on a headless console. Each test queues its keys first,
 * because hr::ABANKEWID returns only when the dialog has ended, and then judges the returned flag,
 * the screen copies and the assignments file. The assignments are held in memory as well as in the
 * file, so it matters whether a check comes after a new hr::ABANKINIT.
 */
#include <gtest/gtest.h>

#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "support/installation.hpp"
#include "transfers/bank_editor.hpp"
#include "transfers/bank_standards.hpp"

namespace {

namespace key = rt::key;
constexpr int kSnap = key::F10;

class BankEditor : public InstallationFixture {
protected:
    BankEditor() : install_console_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    // The handler captures this, so it is taken off here, while hc_ and shots still exist.
    ~BankEditor() override { c().set_key(kSnap, {}); }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

TEST_F(BankEditor, AnAssignmentAddedIsWrittenOnEnter) {
    in().push_keys({kSnap, key::Ins, kSnap});
    in().push_text("121020");
    in().push_keys({key::Enter, key::Down});
    in().push_text("C:\\EXP");
    in().push_keys({key::Enter, kSnap, key::Enter});
    EXPECT_TRUE(hr::ABANKEWID(c()));
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0].find("Standardy konwersji"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Ins-dopisanie Del-usunięcie Alt+P-zmiana   Enter-wyjście z zapisem"), std::string::npos)
        << shots[0];
    EXPECT_NE(shots[1].find("Przypisanie standardu"), std::string::npos) << shots[1];
    EXPECT_NE(shots[2].find("121020"), std::string::npos) << shots[2];
    // Reading the file again makes the next two checks prove what was written, not what the editor
    // left in memory.
    hr::ABANKINIT();
    EXPECT_EQ(hr::ABANKSCAN("121020").value_or("?"), "Zorba");
    EXPECT_EQ(hr::ABANKPATHSCAN("121020").value_or("?").substr(0, 6), "C:\\EXP");
}

TEST_F(BankEditor, EscLeavesWithoutWriting) {
    hr::ABANKINIT();
    hr::ABANKPUT("121020", rt::Value::array(rt::Array{rt::Value("KB24"), rt::Value("")}));
    ASSERT_TRUE(hr::ABANKWRITE());
    const std::string before = bytes_of(hr::kStdBankFile);
    in().push_keys({key::Del, key::Esc});
    EXPECT_FALSE(hr::ABANKEWID(c()));
    EXPECT_EQ(bytes_of(hr::kStdBankFile), before);
    // No hr::ABANKINIT comes before this check: Esc must also bring back the deleted assignment in
    // memory.
    EXPECT_EQ(hr::ABANKSCAN("121020").value_or("?"), "KB24");
}

}  // namespace
