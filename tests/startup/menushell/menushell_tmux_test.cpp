// The menu shell in a real terminal on a demo installation: the script read up to its unknown keyword, a submenu
// the user has no rights for left out, a message from another user, a program run in its item's folder with the
// menu back afterwards, the open-modules box, the user menu editor at its limit writing the script it reads back,
// and the end question; the script of a fresh installation starting the module.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/demo_program.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Tmux;

class MenuShellProgram : public testsupport::DemoProgramTest {
protected:
    bool start_shell(Tmux& t) {
        const std::string cmd = "cd " + work().string() + " && LANG=C.UTF-8 DOVUR_ROOT=" + root() +
                                " DOVUR_REGISTRY=" + registry() + " " + bin("menushell") + "; echo $? > " +
                                (dir / "status").string() + "; sleep 30";
        fs::remove(dir / "status");
        return t.start(cmd);
    }
    static bool eventually(const std::function<bool()>& f) {
        for (int i = 0; i < 100; ++i) {
            if (f()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(MenuShellProgram, RunsTheScriptsMenusProgramsEditorAndEnd) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("menushell"), "menushell");
    testsupport::write_bytes(inst("wmenu.scr"),
                             "# demo\r\n"
                             "SUBMENU;Programy;P;0;\r\n"
                             "ACTION;Znacznik;Z;0;\r\n"
                             "C:\\TQ\\PROBA;touch ran.txt;N;N;N\r\n"
                             "END\r\n"
                             "SUBMENU;Place;L;0;\r\n"
                             "ACTION;Lista plac;L;22;\r\n"
                             ";true;N;N;N\r\n"
                             "END\r\n"
                             "FUNCTION;;O;MODULY\r\n"
                             "FUNCTION;;U;DEFUSER\r\n"
                             "FUNCTION;;K;ENDMENU\r\n"
                             "MENU;bez znaczenia\r\n"
                             "FUNCTION;Ukryta;H;REJESTR\r\n");
    fs::create_directories(dir / "root" / "C" / "TQ" / "PROBA");
    // The administrator's own menu, full: fifteen items.
    std::string user;
    for (int i = 1; i <= 15; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        user += "ACTION;Poz" + n + "; ;0;;\r\n;true;Nie;Nie;Nie;\r\n";
    }
    testsupport::write_bytes(inst("wmenu.scr000.scr"), user);

    Tmux t("menushell_e2e");
    ASSERT_TRUE(start_shell(t));
    login(t);
    ASSERT_TRUE(t.wait_for("P Programy")) << t.pane();
    const std::string menu = t.pane();
    EXPECT_NE(menu.find("TQ-KELP"), std::string::npos) << menu;
    EXPECT_NE(menu.find("O Otwarte moduły"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Place"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Ukryta"), std::string::npos) << menu;

    // A message sent to the user meanwhile is shown while the menu waits, and its file is gone.
    testsupport::write_bytes(inst("MSGS") / "$$$-ADMIN-Ala ma kota OLA", "");
    ASSERT_TRUE(t.wait_for("Ala ma kota OLA")) << t.pane();
    EXPECT_FALSE(fs::exists(inst("MSGS") / "$$$-ADMIN-Ala ma kota OLA"));
    t.keys("Enter", 400);

    // The program runs in its item's folder, and the menu comes back.
    t.keys("P", 400);
    ASSERT_TRUE(t.wait_for("Z Znacznik")) << t.pane();
    t.keys("Z", 400);
    EXPECT_TRUE(eventually([&] { return fs::exists(dir / "root" / "C" / "TQ" / "PROBA" / "ran.txt"); }));
    ASSERT_TRUE(t.wait_for("Z Znacznik")) << t.pane();
    t.keys("Escape", 400);

    t.keys("O", 400);
    ASSERT_TRUE(t.wait_for("Brak otwartych modułów.")) << t.pane();
    t.keys("Enter", 400);

    // The editor offers no new item while there are fifteen; one removed, the script is written without it.
    t.keys("U", 400);
    ASSERT_TRUE(t.wait_for("--- DEFINIOWANIE MENU ---")) << t.pane();
    t.keys("-", 400);
    ASSERT_TRUE(t.wait_for("Definicja menu")) << t.pane();
    EXPECT_EQ(t.pane().find("Nowa pozycja"), std::string::npos) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("[Poz01] Wybierz operację")) << t.pane();
    EXPECT_EQ(t.pane().find("Wstaw"), std::string::npos) << t.pane();
    t.keys("Right Enter", 400);
    ASSERT_TRUE(t.wait_for("--- Nowa pozycja ---")) << t.pane();
    t.keys("Escape", 400);
    ASSERT_TRUE(t.wait_for("Zapisać zmiany?")) << t.pane();
    t.keys("T", 600);
    EXPECT_EQ(testsupport::read_bytes(inst("wmenu.scr000.scr")), user.substr(user.find("ACTION;Poz02")));

    // Read back: the user menu shows what was written.
    ASSERT_TRUE(t.wait_for("U Menu użytkownika")) << t.pane();
    t.keys("U", 400);
    ASSERT_TRUE(t.wait_for("Poz02")) << t.pane();
    EXPECT_EQ(t.pane().find("Poz01"), std::string::npos) << t.pane();
    t.keys("Escape", 400);

    t.keys("K", 400);
    ASSERT_TRUE(t.wait_for("Zakończyć pracę?")) << t.pane();
    t.keys("T");
    EXPECT_EQ(status(), 0);
}

// The script a fresh installation comes with: the module starts from it in the working folder, logs in there, and
// the menu is back when it ends.
TEST_F(MenuShellProgram, AFreshInstallationsScriptStartsTheModule) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("menushell"), "menushell");
    Tmux t("menushell_fresh");
    ASSERT_TRUE(start_shell(t));
    login(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("K System kadrowy DOVUR")) << t.pane();
    EXPECT_EQ(t.pane().find("Brak skryptu"), std::string::npos) << t.pane();
    t.keys("K", 600);
    login(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("0", 600);
    ASSERT_TRUE(t.wait_for("Koniec pracy modułu DOVUR ?")) << t.pane();
    t.keys("T", 600);
    ASSERT_TRUE(t.wait_for("K System kadrowy DOVUR")) << t.pane();
    t.keys("Z", 400);
    ASSERT_TRUE(t.wait_for("Zakończyć pracę?")) << t.pane();
    t.keys("T");
    EXPECT_EQ(status(), 0);
    // The module kept its station files in the working folder.
    EXPECT_TRUE(fs::is_directory(dir / "root" / "C" / "WORK"));
}

}  // namespace
