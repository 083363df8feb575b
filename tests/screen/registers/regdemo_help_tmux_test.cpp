// regdemo started as the README says (DOVUR_ROOT naming the installation, the macro file's folder current) and as
// the program starts: the key bar's help from the install folder's help table, the F1 window with includes that
// never loop, key macros from the macro file, Shift+F7 notes saved byte for byte, and --locks recording the record
// being edited in the lock registry.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "catalog/opener.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/macros/macros.hpp"
#include "support/installation.hpp"
#include "support/tmux.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
using testsupport::Tmux;

struct HelpEntry {
    std::string name;
    int module;
    std::string line, text;
};

class RegDemoStart : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        HR_REQUIRE_PROGRAM(testsupport::have_tmux(), "tmux");
        HR_REQUIRE_PROGRAM(testsupport::program_built("regdemo"), "regdemo");
        hr::register_system_functions();
        for (const char* f : {"PRACOW.DBF", "PRACOW.DBT", "PRNAZ.NTX"}) {
            std::filesystem::copy_file(testsupport::fixtures_dir() / f, work() / f);
            std::filesystem::permissions(work() / f,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    }
    std::filesystem::path work() const { return native("C:\\WORK"); }
    static std::string bin(const char* name) {
        return (std::filesystem::path(testsupport::program_dir()) / name).string();
    }

    void help_table(const std::vector<HelpEntry>& entries) {
        ASSERT_TRUE(hr::KELPOPEN(1, std::nullopt, "AP"));
        auto& wa = rt::dbf::Workspace::instance().area(1);
        for (const auto& e : entries) {
            ASSERT_TRUE(wa.append_blank());
            wa.put_text(wa.field_index("POLE"), e.name);
            wa.put_number(wa.field_index("SYSTEM"), e.module);
            wa.put_text(wa.field_index("LINIA"), e.line);
            wa.put_text(wa.field_index("TEKST"), e.text);
            wa.unlock_all();
        }
        wa.commit();
        hr::KELPCLOSE(1);
    }
    // The memo of the first record in the name order, read in a work area of the test's own.
    std::string memo_of_first(const std::string* set = nullptr) {
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(300, (work() / "PRACOW.DBF").string(), "MEMOCHECK", {});
        auto& wa = ws.area(300);
        wa.order_add((work() / "PRNAZ.NTX").string());
        wa.go_top();
        int memo = -1;
        for (int i = 0; i < static_cast<int>(wa.field_count()) && memo < 0; ++i)
            if (wa.field(i).type == 'M') memo = i;
        std::string text = memo < 0 ? "" : wa.get_text(memo);
        if (set != nullptr && memo >= 0) {
            EXPECT_TRUE(wa.lock_record(0));
            wa.put_text(memo, *set);
            wa.commit();
        }
        ws.close(300);
        return text;
    }
};

TEST_F(RegDemoStart, KeyBarHelpMacrosAndNotes) {
    help_table({
        {"_L_SZUKAJ", 6, "Modułowa pomoc szukania"_cp, "Tekst A [#PETLA     ]"},
        {"_L_SZUKAJ", 0, "Ogólna pomoc szukania"_cp, ""},
        {"PETLA", 0, "", "Tekst B [#_L_SZUKAJ ]"},
        {"_L_NASTĘPN"_cp, 0, "Ogólna pomoc: następny"_cp, ""},
        {"_L_POPRZED", 6, "#INNE", ""},
        {"INNE", 0, "Pomoc przekierowana", ""},
    });
    // F2 and F4 type their texts; F3 holds a block that would write a file: it is typed as its text instead.
    hr::READTKLAW();
    auto& defs = rt::memvars().find("TKLAWSTRING")->array_items();
    defs[1] = Value("Makro");
    defs[2] = Value("{|| WRITEARRAY('X.TXT', 'zle')}");
    defs[3] = Value("Cz4");
    ASSERT_TRUE(hr::SAVETKLAW());
    // A long memo with long lines and CR LF line ends.
    std::string notes;
    for (int i = 1; i <= 40; ++i)
        notes += "Wiersz " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(60 + i), 'x') + "\r\n";
    memo_of_first(&notes);

    Tmux t("regdemo_help");
    const std::string table = (work() / "PRACOW.DBF").string(), index = (work() / "PRNAZ.NTX").string();
    ASSERT_TRUE(t.start("cd " + work().string() + " && TERM=xterm-256color DOVUR_ROOT=" + tmp_.path().string() + " " +
                        bin("regdemo") + " " + table + " " + index + "; echo EXIT=$?; sleep 60"));
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();
    EXPECT_NE(t.pane().find("PRACOW.DBF"), std::string::npos) << t.pane();  // the title row

    // The bar's help line: the module entry (it has a text: F1 is offered), the general entry, a redirect.
    EXPECT_TRUE(t.wait_for("Modułowa pomoc szukania")) << t.pane();
    EXPECT_NE(t.last_line().find("F1-POMOC"), std::string::npos) << t.pane();
    t.keys("Right", 400);
    EXPECT_TRUE(t.wait_for("Ogólna pomoc: następny")) << t.pane();
    t.keys("Right", 400);
    EXPECT_TRUE(t.wait_for("Pomoc przekierowana")) << t.pane();
    t.keys("Left", 200);
    t.keys("Left", 400);
    // F1: the entry includes one that includes it back; shown at once, the loop left as written.
    t.keys("F1", 600);
    EXPECT_TRUE(t.wait_for("Tekst A [Tekst B [#_L_SZUKAJ ]]")) << t.pane();
    t.keys("Escape", 400);

    // The macros in the add form: F2 types its text, F3 its block as text, and no file is written.
    t.keys("D", 400);
    ASSERT_TRUE(t.wait_for("Dane rekordu")) << t.pane();
    t.keys("Down", 200);
    t.keys("F2", 400);
    EXPECT_TRUE(t.wait_for("Makro")) << t.pane();
    t.keys("Down", 200);
    t.keys("F3", 400);
    EXPECT_TRUE(t.wait_for("{|| WRITEA")) << t.pane();
    t.keys("Up", 200);
    t.keys("Up", 200);
    t.keys("F4", 400);
    EXPECT_TRUE(t.wait_for("Cz4")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();
    EXPECT_FALSE(std::filesystem::exists(work() / "X.TXT"));

    // Shift+F7: the first record's notes, saved with Ctrl+W without a change.
    t.keys("Home", 400);
    t.keys("S-F7", 600);
    ASSERT_TRUE(t.wait_for("<CTRL+W> - koniec       <ESC> - rezygnacja z zapisu")) << t.pane();
    EXPECT_NE(t.pane().find("Wiersz 1 "), std::string::npos) << t.pane();
    t.keys("C-w", 600);
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.pane();
    EXPECT_EQ(memo_of_first(), notes);
}

// The F1 window with a text longer than it: a click on the scroll bar's bottom or top cell scrolls, a double click
// closes it.
TEST_F(RegDemoStart, HelpWindowScrollsAndClosesWithTheMouse) {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "Linia " + std::to_string(i) + "\r\n";
    help_table({{"_L_SZUKAJ", 6, "Pomoc szukania", text}});

    Tmux t("regdemo_help_mysz");
    const std::string table = (work() / "PRACOW.DBF").string(), index = (work() / "PRNAZ.NTX").string();
    ASSERT_TRUE(t.start("cd " + work().string() + " && TERM=xterm-256color DOVUR_ROOT=" + tmp_.path().string() + " " +
                        bin("regdemo") + " " + table + " " + index + "; echo EXIT=$?; sleep 60"));
    ASSERT_TRUE(t.wait_for("Pomoc szukania")) << t.pane();
    t.keys("F1", 600);
    ASSERT_TRUE(t.wait_for("P O M O C")) << t.pane();
    ASSERT_TRUE(t.wait_for("Linia 18")) << t.pane();
    EXPECT_EQ(t.pane().find("Linia 19"), std::string::npos) << t.pane();
    // SGR mouse reports (1-based column and row): press and release of the left button.
    auto click = [&](int row, int col) {
        const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
        t.keys("-l \"$(printf '\\033[<0;" + at + "M\\033[<0;" + at + "m')\"", 300);
    };
    // The scroll bar: the last column from row 24 - 18 - 1 to row 22 (one click at a time: two quick ones are a
    // double click, which closes).
    click(22, 79);
    ASSERT_TRUE(t.wait_for("Linia 19")) << t.pane();
    EXPECT_EQ(t.pane().find("Linia 1 "), std::string::npos) << t.pane();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    click(5, 79);
    ASSERT_TRUE(t.wait_for("Linia 1 ")) << t.pane();
    EXPECT_EQ(t.pane().find("Linia 19"), std::string::npos) << t.pane();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // A double click of the left button in the text closes the window.
    t.keys("-l \"$(printf '\\033[<0;10;10M\\033[<0;10;10m\\033[<0;10;10M\\033[<0;10;10m')\"", 600);
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();
    EXPECT_EQ(t.pane().find("P O M O C"), std::string::npos) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.pane();
}

// --locks: while a record is edited ("Dane rekordu") the lock registry of the installation holds its row under the
// user, read by another process; the row is gone once the form is left.
TEST_F(RegDemoStart, LockedRecordIsInTheLockRegistry) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool");
    ASSERT_TRUE(hr::KELPOPEN(500, std::nullopt, "AP"));
    hr::KELPCLOSE(500);
    const std::string locks = native("C:\\TQ\\INSTAL\\LOCKS.DBF").string();
    auto rows = [&] {
        return testsupport::run_command(bin("xbtool") + " dump " + locks + " 2>&1 | grep -c 'PRACOW.DBF.*DEMO'").out;
    };

    Tmux t("regdemo_locks");
    const std::string table = (work() / "PRACOW.DBF").string(), index = (work() / "PRNAZ.NTX").string();
    ASSERT_TRUE(t.start("cd " + work().string() + " && TERM=xterm-256color DOVUR_ROOT=" + tmp_.path().string() + " " +
                        bin("regdemo") + " --locks " + table + " " + index + "; echo EXIT=$?; sleep 60"));
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();
    EXPECT_EQ(rows(), "0\n");
    t.keys("A", 600);
    ASSERT_TRUE(t.wait_for("Dane rekordu")) << t.pane();
    EXPECT_EQ(rows(), "1\n") << testsupport::run_command(bin("xbtool") + " dump " + locks).out;
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();
    EXPECT_EQ(rows(), "0\n");
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.pane();
}

}  // namespace
