// The export settings dialog from the running program: "A Administracja" -> "E Współpraca z Excelem".
#include <gtest/gtest.h>

#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

// Drives the dialog by keystrokes in a terminal session, then reads the memory file it saved with
// xbtool. The test waits for a text on the screen before it types on, since the program runs in a
// process of its own.
class ExportSettings : public testsupport::DemoProgramTest {};

TEST_F(ExportSettings, DialogChangesAndSavesTheSettings) {
    Tmux t("export_settings");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("A Administracja")) << t.pane();
    t.keys("A", 500);
    t.keys("E", 600);
    ASSERT_TRUE(t.wait_for("Parametry wydruków do Excela, XML i CSV")) << t.pane();
    EXPECT_TRUE(t.wait_for("%F% symbolizuje nazwę pliku wraz ze ścieżką")) << t.pane();
    EXPECT_NE(t.pane().find("Otwierać arkusz po wydruku: [X]"), std::string::npos) << t.pane();
    t.keys("Space", 300);  // the check box changes at once
    EXPECT_NE(t.pane().find("Otwierać arkusz po wydruku: [ ]"), std::string::npos) << t.pane();
    // The blanks after the folder are typed on purpose, to show that they are not stored.
    t.keys("Down 'C:\\ARKUSZE   ' Down Down Down Down Down 'dd.mm.yyyy' PgDn", 800);
    // The menu being back shows that the dialog has closed, so the file is read after the save.
    ASSERT_TRUE(t.wait_for("1 Parametry systemu")) << t.pane();
    const std::string mem =
        testsupport::run_command(bin("xbtool") + " mem '" + (work() / "DODPAR.MEM").string() + "' 2>&1").out;
    EXPECT_NE(mem.find("DODEXCOPEN\tL\t.F.\n"), std::string::npos) << mem;
    // xbtool prints a backslash doubled, and C++ doubles each again, hence four here for one in
    // the value.
    EXPECT_NE(mem.find("DODEXCDIR\tC\tC:\\\\ARKUSZE\n"), std::string::npos) << mem;  // stored trimmed
    EXPECT_NE(mem.find("DODCALCFRM\tC\tdd.mm.yyyy\n"), std::string::npos) << mem;
    EXPECT_NE(mem.find("DODASKFRM\tL\t.T.\n"), std::string::npos) << mem;
    quit(t);
}

}  // namespace
