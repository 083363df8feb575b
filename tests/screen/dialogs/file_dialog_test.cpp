// The console file and folder dialogs, the save dialog's access loop and the proposed name from the clock.
#include "screen/dialogs/file_dialog.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/console/headless.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

namespace {

using rt::operator""_cp;
namespace key = rt::key;
namespace fs = std::filesystem;

constexpr int kSnap = key::F10;

class FileDialogTest : public ::testing::Test {
protected:
    FileDialogTest() : install_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < c().screen_rows(); ++r) s += rt::cp852_to_utf8(c().screen_bytes(r)) + "\n";
            shots_.push_back(s);
        });
        rt::fs::DriveMap m;
        m.root = dir_.path();
        rt::fs::set_drive_map(m);
        for (const char* d : {"C/TQ/a", "C/TQ/B", "D/X"}) fs::create_directories(dir_ / d);
        for (const char* f : {"C/TQ/x.txt", "C/TQ/Y.TXT", "C/TQ/z.dbf", "C/TQ/a/k.txt", "D/X/d.txt"})
            std::ofstream(dir_ / f) << "x";
        old_cwd_ = fs::current_path();
        fs::current_path(dir_ / "C" / "TQ");
    }
    ~FileDialogTest() override {
        c().set_key(kSnap, {});
        fs::current_path(old_cwd_);
        rt::fs::reset_drive_map();
    }

    rt::Console& c() { return hc_.console(); }
    void type(std::string_view text) {
        for (char ch : text) hc_.input().push_key(static_cast<unsigned char>(ch));
    }
    void keys(std::initializer_list<int> k) { hc_.input().push_keys(k); }
    static bool shows(const std::string& shot, std::string_view text) { return shot.find(text) != std::string::npos; }
    static int row_of(const std::string& shot, std::string_view text) {
        auto at = shot.find(text);
        if (at == std::string::npos) return -1;
        return static_cast<int>(std::count(shot.begin(), shot.begin() + static_cast<long>(at), '\n'));
    }

    testsupport::TempDir dir_;
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
    std::vector<std::string> shots_;
    fs::path old_cwd_;
};

hr::FileDialogArgs open_args() {
    hr::FileDialogArgs a;
    a.title = "Wybierz plik";
    return a;
}

TEST_F(FileDialogTest, ShowsTitleFolderDrivesFoldersAndMatchingFilesWithTheNameFocused) {
    hr::FileDialogArgs a = open_args();
    a.filters = {{"Teksty", "*.txt"}, {"Tabele", "*.dbf"}};
    keys({kSnap, key::Esc});
    EXPECT_TRUE(hr::file_dialog(c(), a).empty());
    ASSERT_EQ(shots_.size(), 1u);
    const std::string& s = shots_[0];
    EXPECT_TRUE(shows(s, "Wybierz plik"));
    EXPECT_TRUE(shows(s, "C:\\TQ\\"));
    EXPECT_TRUE(shows(s, "Nazwa pliku: "));
    EXPECT_EQ(row_of(s, "Pliki typu: "), row_of(s, "Teksty"));
    EXPECT_TRUE(shows(s, "[ Otwórz ]"));
    EXPECT_TRUE(shows(s, "[ Anuluj ]"));
    EXPECT_FALSE(shows(s, "z.dbf"));
    // Drives at the top, then "..", the folders and the files.
    const int c_drive = row_of(s, "[C:]"), d_drive = row_of(s, "[D:]"), up = row_of(s, "  .."), fa = row_of(s, "a\\"),
              fb = row_of(s, "B\\"), x = row_of(s, "x.txt"), y = row_of(s, "Y.TXT");
    ASSERT_GE(c_drive, 0);
    EXPECT_LT(c_drive, d_drive);
    EXPECT_LT(d_drive, up);
    EXPECT_LT(up, fa);
    EXPECT_LT(fa, fb);
    EXPECT_LT(fb, x);
    EXPECT_LT(x, y);
}

TEST_F(FileDialogTest, TypedNamesAreTakenFromTheShownFolder) {
    struct Case {
        const char* typed;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"nowy", "TXT", "C:\\TQ\\nowy.TXT"},         // the default extension added
        {"nowy.prn", "TXT", "C:\\TQ\\nowy.prn"},     // a name with one kept
        {"a\\k.txt", "", "C:\\TQ\\a\\k.txt"},        // a path below the folder
        {"..\\TQ\\x.txt", "", "C:\\TQ\\x.txt"},      // ".." worked out
        {"D:\\X\\d.txt", "", "D:\\X\\d.txt"},        // another drive
        {"\\TQ\\B\\n.txt", "", "C:\\TQ\\B\\n.txt"},  // the shown folder's drive
        {"x", "txt", "C:\\TQ\\x.txt"},
    };
    for (const auto& cs : cases) {
        hr::FileDialogArgs a = open_args();
        a.extension = cs.extension;
        type(cs.typed);
        keys({key::Enter});
        auto got = hr::file_dialog(c(), a);
        ASSERT_EQ(got.size(), 1u) << cs.typed;
        EXPECT_EQ(got[0], cs.expected) << cs.typed;
        EXPECT_EQ(hc_.input().pending(), 0u);
    }
}

TEST_F(FileDialogTest, TheFirstCharacterTypedReplacesTheProposedName) {
    struct Case {
        const char* what;
        std::vector<int> before;  // keys before the text
        const char* typed;
        const char* expected;
    } cases[] = {
        {"typed at once: a new name", {}, "LISTA", "C:\\TQ\\LISTA.PDF"},
        {"Enter at once: the proposed name", {}, "", "C:\\TQ\\raport.PDF"},
        {"a cursor key first keeps it for editing", {key::End}, "2", "C:\\TQ\\raport.PDF2"},
        {"back in the field from the list: replaced again", {key::Down, key::ShiftTab}, "NOWY", "C:\\TQ\\NOWY.PDF"},
    };
    for (const Case& k : cases) {
        hr::FileDialogArgs a;
        a.kind = hr::FileDialogKind::save;
        a.name = "raport.PDF";
        a.extension = "PDF";
        a.filters = {{"Pliki PDF", "*.PDF"}};
        for (int b : k.before) keys({b});
        type(k.typed);
        keys({key::Enter});
        const auto got = hr::file_dialog(c(), a);
        ASSERT_EQ(got.size(), 1u) << k.what;
        EXPECT_EQ(got[0], k.expected) << k.what;
        EXPECT_EQ(hc_.input().pending(), 0u) << k.what;
    }
}

TEST_F(FileDialogTest, FoldersAreEnteredByEnterByNameAndByDrive) {
    // Down from the name field goes to the list, which starts on "..": [C:] [D:] .. a\ B\ x.txt Y.TXT z.dbf.
    // Shift+Tab from the list goes back to the name.
    struct Case {
        std::vector<int> keys;
        const char* typed_after;
        const char* expected;
    } cases[] = {
        // Enter on a\, then k.txt chosen from the list.
        {{key::Down, key::Down, key::Enter, key::Down, key::Enter}, "", "C:\\TQ\\a\\k.txt"},
        // "a" typed enters the folder; the next name is taken there.
        {{'a', key::Enter}, "n.txt", "C:\\TQ\\a\\n.txt"},
        // The drive D: from the list, then a path typed.
        {{key::Down, key::Up, key::Enter, key::ShiftTab}, "X\\d.txt", "D:\\X\\d.txt"},
        // ".." from the list goes up to C:\.
        {{key::Down, key::Enter, key::ShiftTab}, "q.txt", "C:\\q.txt"},
    };
    for (const auto& cs : cases) {
        for (int k : cs.keys) hc_.input().push_key(k);
        if (*cs.typed_after) {
            type(cs.typed_after);
            keys({key::Enter});
        }
        auto got = hr::file_dialog(c(), open_args());
        ASSERT_EQ(got.size(), 1u) << cs.expected;
        EXPECT_EQ(got[0], cs.expected);
        EXPECT_EQ(hc_.input().pending(), 0u) << cs.expected;
    }
}

TEST_F(FileDialogTest, CancelReturnsNothingAndNoDialogChangesTheCurrentFolder) {
    const fs::path before = fs::current_path();
    for (auto k : {std::vector<int>{'a', key::Enter, key::Esc},                              // Esc in the name field
                   std::vector<int>{key::Down, key::Down, key::Down, key::Enter, key::Esc},  // in the list
                   std::vector<int>{key::ShiftTab, key::Enter}}) {                           // the Cancel button
        for (int x : k) hc_.input().push_key(x);
        EXPECT_TRUE(hr::file_dialog(c(), open_args()).empty());
        EXPECT_EQ(fs::current_path(), before);
        EXPECT_EQ(hc_.input().pending(), 0u);
    }
}

TEST_F(FileDialogTest, TheFilterDropDownAndATypedMaskChooseTheFilesListed) {
    hr::FileDialogArgs a = open_args();
    a.filters = {{"Teksty", "*.txt"}, {"Tabele i teksty", "*.dbf;*.TXT"}};
    // Tab Tab: the filter; Enter opens the drop-down, Down Enter takes the second.
    keys({key::Tab, key::Tab, key::Enter, key::Down, key::Enter, kSnap, key::Esc});
    hr::file_dialog(c(), a);
    // The filter index chooses the starting filter; a typed mask lists through it.
    a.filter_index = 2;
    keys({kSnap});
    type("*.dbf");
    keys({key::Enter, kSnap, key::Esc});
    hr::file_dialog(c(), a);
    ASSERT_EQ(shots_.size(), 3u);
    EXPECT_EQ(row_of(shots_[0], "Pliki typu: "), row_of(shots_[0], "Tabele i teksty"));
    EXPECT_TRUE(shows(shots_[0], "z.dbf"));
    EXPECT_TRUE(shows(shots_[0], "x.txt"));
    EXPECT_TRUE(shows(shots_[1], "z.dbf"));
    EXPECT_TRUE(shows(shots_[1], "Y.TXT"));
    EXPECT_TRUE(shows(shots_[2], "z.dbf"));
    EXPECT_FALSE(shows(shots_[2], "Y.TXT"));
}

TEST_F(FileDialogTest, SeveralFilesAreMarkedWithSpaceOrIns) {
    hr::FileDialogArgs a = open_args();
    a.multi = true;
    // The list from "..": a\ B\ x.txt Y.TXT z.dbf; x.txt marked by Space (the cursor moves on), z.dbf by Ins.
    keys({key::Down, key::Down, key::Down, key::Down, key::Space, key::Down, key::Ins, kSnap, key::Enter});
    auto got = hr::file_dialog(c(), a);
    EXPECT_EQ(got, (std::vector<std::string>{"C:\\TQ\\x.txt", "C:\\TQ\\z.dbf"}));
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(shows(shots_[0], "■ x.txt"));
    EXPECT_TRUE(shows(shots_[0], "■ z.dbf"));
    EXPECT_FALSE(shows(shots_[0], "■ Y.TXT"));
    // The Windows form: one file its full name, several the folder and each name after a byte 0.
    keys({key::Down, key::Down, key::Down, key::Down, key::Space, key::Space, key::Enter});
    EXPECT_EQ(hr::WIN_GETOPENFILENAME(c(), "", {}, {}, 524288 | hr::kOfnAllowMultiSelect),
              std::string("C:\\TQ") + '\0' + "x.txt" + '\0' + "Y.TXT");
    type("x.txt");
    keys({key::Enter});
    EXPECT_EQ(hr::WIN_GETOPENFILENAME(c(), "", {}, {}, 524288 | hr::kOfnAllowMultiSelect), "C:\\TQ\\x.txt");
    // Without the flag Space marks nothing.
    keys({key::Down, key::Down, key::Down, key::Down, key::Space, key::Enter});
    EXPECT_EQ(hr::WIN_GETOPENFILENAME(c(), ""), "C:\\TQ\\x.txt");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAndNoGoesBackToTheDialog) {
    // x.txt exists: "Nie" returns to the dialog, where Esc cancels; "Tak" takes it.
    type("x.txt");
    keys({key::Enter, kSnap, key::Enter, key::Esc});
    EXPECT_EQ(hr::WIN_GETSAVEFILENAME(c()), "");
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(shows(shots_[0], "Zbiór C:\\TQ\\x.txt już istnieje."));
    EXPECT_TRUE(shows(shots_[0], "Zastąpić?"));
    type("x.txt");
    keys({key::Enter, 'T'});
    EXPECT_EQ(hr::WIN_GETSAVEFILENAME(c()), "C:\\TQ\\x.txt");
    // Without flag 2 no question.
    type("x.txt");
    keys({key::Enter});
    EXPECT_EQ(hr::WIN_GETSAVEFILENAME(c(), "", {}, {}, hr::kOfnExplorer), "C:\\TQ\\x.txt");
    EXPECT_EQ(hc_.input().pending(), 0u);
    // The default title.
    keys({kSnap, key::Esc});
    hr::WIN_GETSAVEFILENAME(c());
    EXPECT_TRUE(shows(shots_.back(), "Wybierz docelowy katalog i nazwę pliku"));
    EXPECT_TRUE(shows(shots_.back(), "[ Zapisz ]"));
}

TEST_F(FileDialogTest, AFileThatCannotBeWrittenIsRefusedAndTheDialogShownAgain) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
    const fs::path ro = dir_ / "C" / "TQ" / "ro.txt";
    std::ofstream(ro) << "keep";
    fs::permissions(ro, fs::perms::owner_read);
    type("ro.txt");
    keys({key::Enter, kSnap, key::Enter, key::Esc});
    EXPECT_EQ(hr::WIN_GETSAVEFILENAME(c(), "", {}, {}, hr::kOfnExplorer), "");
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(shows(shots_[0], "Brak dostępu do zbioru: C:\\TQ\\ro.txt"));
    // Neither emptied nor replaced.
    EXPECT_EQ(testsupport::read_bytes(ro), "keep");
}

TEST_F(FileDialogTest, OpenSaveFileCreatesTheChosenFileUnderTheProposedName) {
    std::tm t{};
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_hour = 9;
    t.tm_min = 27;
    t.tm_sec = 38;
    std::ofstream(dir_ / "C" / "TQ" / "L1409273.PRN") << "old";
    keys({key::Enter, 'T'});  // the proposed name with the default extension; "Tak" to replace it
    int handle = -1;
    std::string name;
    EXPECT_TRUE(hr::WIN_OPENSAVEFILE(c(), handle, name, {}, {}, 524290, "", "PRN", 1, true, t));
    EXPECT_EQ(name, "C:\\TQ\\L1409273.PRN");
    ASSERT_GE(handle, 0);
    ::close(handle);
    EXPECT_EQ(fs::file_size(dir_ / "C" / "TQ" / "L1409273.PRN"), 0u);
    keys({key::Esc});
    name = "x";
    EXPECT_FALSE(hr::WIN_OPENSAVEFILE(c(), handle, name));
    EXPECT_EQ(name, "x");
}

TEST(AutoSaveName, MonthLetterDayHourMinuteAndTensOfSeconds) {
    struct Case {
        int mon, day, hour, min, sec;
        const char* expected;
    } cases[] = {
        {11, 14, 9, 27, 38, "L1409273"},
        {0, 1, 0, 5, 9, "A0100050"},
        {5, 30, 23, 59, 59, "F3023595"},
    };
    for (const auto& cs : cases) {
        std::tm t{};
        t.tm_mon = cs.mon;
        t.tm_mday = cs.day;
        t.tm_hour = cs.hour;
        t.tm_min = cs.min;
        t.tm_sec = cs.sec;
        EXPECT_EQ(hr::auto_save_name(t), cs.expected);
    }
}

TEST_F(FileDialogTest, FolderPickerReturnsTheFolderAndShowsThePathWithAStartFolder) {
    // Without a start folder: an edit box (flag 16 of 80); Enter on "a\" enters it, "Wybierz" returns it.
    keys({kSnap, key::Down, key::Down, key::Enter, key::Tab, key::Enter});
    EXPECT_EQ(hr::C_BROWSEFORFOLDER(c()), "C:\\TQ\\a");
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(shows(shots_[0], "Wybierz folder"));
    EXPECT_TRUE(shows(shots_[0], "Nazwa folderu: "));
    EXPECT_TRUE(shows(shots_[0], "[ Wybierz ]"));
    EXPECT_FALSE(shows(shots_[0], "x.txt"));
    // A typed folder.
    type("B");
    keys({key::Enter});
    EXPECT_EQ(hr::C_BROWSEFORFOLDER(c()), "C:\\TQ\\B");
    // With a start folder: no edit box whatever the flags, the highlighted folder's path on the status line.
    keys({key::Down, kSnap, key::Esc});
    EXPECT_EQ(hr::C_BROWSEFORFOLDER(c(), "Gdzie?", 80, "C:\\TQ"), "");
    ASSERT_EQ(shots_.size(), 2u);
    EXPECT_FALSE(shows(shots_[1], "Nazwa folderu: "));
    EXPECT_TRUE(shows(shots_[1], "C:\\TQ\\a")) << shots_[1];
    keys({key::Down, key::Tab, key::Enter});
    EXPECT_EQ(hr::C_BROWSEFORFOLDER(c(), "Gdzie?", 80, "C:\\TQ"), "C:\\TQ\\a");
}

TEST_F(FileDialogTest, AFolderOutsideTheDrivesIsShownAndReturnedRelative) {
    testsupport::TempDir outside;
    fs::create_directories(outside / "sub");
    std::ofstream(outside / "sub" / "f.txt") << "x";
    fs::current_path(outside.path());
    // [C:] [D:] sub\: no ".." above the current folder.
    keys({kSnap, key::Down, key::Enter, key::Down, key::Enter});
    EXPECT_EQ(hr::file_dialog(c(), open_args()), std::vector<std::string>{"sub\\f.txt"});
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(shows(shots_[0], ".\\"));
    EXPECT_FALSE(shows(shots_[0], "  .."));
    type("g.txt");
    keys({key::Enter});
    EXPECT_EQ(hr::file_dialog(c(), open_args()), std::vector<std::string>{"g.txt"});
    keys({key::Tab, key::Tab, key::Enter});
    EXPECT_EQ(hr::C_BROWSEFORFOLDER(c()), ".");
}

TEST_F(FileDialogTest, AMissingFolderInATypedNameIsRefusedWithItsName) {
    type("nie\\ma.txt");
    keys({key::Enter, kSnap, key::Enter, key::Esc});
    EXPECT_TRUE(hr::file_dialog(c(), open_args()).empty());
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(shows(shots_[0], "Brak katalogu: C:\\TQ\\nie\\"));
}

TEST_F(FileDialogTest, TheMouseChoosesFromTheListAndPressesTheButtons) {
    // A double click on a file chooses it; a click on "Anuluj" cancels. Positions from the screen as drawn.
    keys({kSnap, key::Esc});
    hr::file_dialog(c(), open_args());
    ASSERT_EQ(shots_.size(), 1u);
    const std::string& s = shots_[0];
    const int xrow = row_of(s, "x.txt");
    ASSERT_GE(xrow, 0);
    // Column of x.txt on its row (UTF-8 rows hold frame characters of several bytes: count cells).
    auto cells_before = [&](std::string_view text) {
        const auto at = s.find(text);
        const auto row_start = s.rfind('\n', at) + 1;
        return static_cast<int>(rt::utf8_to_cp852(s.substr(row_start, at - row_start)).size());
    };
    const int xcol = cells_before("x.txt");
    hc_.input().push_mouse(key::LeftDouble, xrow, xcol);
    EXPECT_EQ(hr::file_dialog(c(), open_args()), std::vector<std::string>{"C:\\TQ\\x.txt"});
    hc_.input().push_mouse(key::LeftDown, row_of(s, "[ Anuluj ]"), cells_before("[ Anuluj ]") + 2);
    EXPECT_TRUE(hr::file_dialog(c(), open_args()).empty());
}

}  // namespace
