/*
 * Runs the file-name checks as the VALID of a one-field modal read on a headless console, with
 * drive C: mapped to a temporary folder. Keys are queued before the read starts; Enter triggers
 * the check, which reaches the field through the read in progress and not through an argument. The
 * outcome is then read back from the variable, the screen and the disk.
 */
#include "screen/dialogs/file_name_fields.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/console/headless.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/get.hpp"
#include "support/test_support.hpp"

using namespace hr;

namespace {

// The check as a VALID of the field being read: the field gets the extension and is drawn again.
class NewValidFileInRead : public ::testing::Test {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    rt::Value var{std::string("C:\\REP        ")};
    std::vector<int> codes;
    testsupport::TempDir dir;

    void SetUp() override {
        // Starts from the map in force and replaces only C, so other drive letters keep their
        // mapping.
        auto map = rt::fs::drive_map();
        map.drives['C'] = dir.path();
        rt::fs::set_drive_map(map);
    }
    void write(const std::string& name, const std::string& bytes) { testsupport::write_bytes(dir / name, bytes); }

    bool read_with(int mode) {
        rt::GetList gets{rt::Get::make(1, 5, rt::GetSetBlock::of(var), "FILE")};
        gets[0]->valid = [this, mode](rt::Get&) {
            // One code is recorded per run of the check, and only 0 lets the user leave the field.
            codes.push_back(NEWVALIDFILE("TXT", true, mode));
            return codes.back() == 0;
        };
        return rt::read_modal(h.console(), gets);
    }
};

TEST_F(NewValidFileInRead, ExtensionGoesIntoTheFieldAndTheFileIsKept) {
    h.input().push_key(rt::key::Enter);
    read_with(3);
    EXPECT_EQ(codes, (std::vector<int>{0}));
    // C:\REP is 6 characters and 8 spaces, 14 in all; the extension uses up 4 of the spaces, so
    // the width stays 14.
    EXPECT_EQ(var.text(), "C:\\REP.TXT    ");
    EXPECT_EQ(h->screen_text(1, 5, 14), "C:\\REP.TXT    ");
    EXPECT_TRUE(std::filesystem::exists(dir / "REP.TXT"));
}

TEST_F(NewValidFileInRead, MissingFileKeepsTheUserInTheField) {
    h.input().push_keys({rt::key::Enter, rt::key::Esc});
    read_with(2);
    // A single entry: Enter ran the check and got 4, and Esc left the field without running it
    // again.
    EXPECT_EQ(codes, (std::vector<int>{4}));
}

// VALIDFILE tells the reason on the bottom line with a bell and waits for a key; the test stops the script at that
// wait to read the row.
TEST_F(NewValidFileInRead, ValidFileNamesTheMissingFileOnTheBottomLine) {
    rt::GetList gets{rt::Get::make(1, 5, rt::GetSetBlock::of(var), "FILE")};
    gets[0]->valid = [](rt::Get&) { return VALIDFILE("TXT", true, 2); };
    h.input().push_key(rt::key::Enter);
    EXPECT_THROW(rt::read_modal(h.console(), gets), rt::InputExhausted);
    // The message is centred: 22 characters in 80 columns start at (80 - 22) / 2 = 29.
    EXPECT_EQ(h->screen_text(24, 0, 80).find("Brak zbioru C:\\REP.TXT"), 29u);
    EXPECT_FALSE(h.input().tones().empty());
}

TEST_F(NewValidFileInRead, ValidFileClearsTheBottomLineForACorrectName) {
    write("REP.TXT", "x");
    // Old text is put on the row first, so that blanks afterwards prove the check cleared it.
    h->write_at(24, 0, "stary komunikat", 7);
    rt::GetList gets{rt::Get::make(1, 5, rt::GetSetBlock::of(var), "FILE")};
    bool ok = false;
    gets[0]->valid = [&ok](rt::Get&) { return ok = VALIDFILE("TXT", true, 2); };
    h.input().push_key(rt::key::Enter);
    rt::read_modal(h.console(), gets);
    EXPECT_TRUE(ok);
    EXPECT_EQ(h->screen_text(24, 0, 80), std::string(80, ' '));
}

TEST(NewValidFileOutsideRead, IsAProgrammingError) { EXPECT_THROW(NEWVALIDFILE("TXT", true, 0), std::logic_error); }

}  // namespace
