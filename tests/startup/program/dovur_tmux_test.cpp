// The real program in a real terminal on a demo installation: login, the main menu, the end question and what
// the run leaves in the installation's files; a second run with a typed-ahead menu path.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "support/demo_program.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Tmux;

class DovurProgram : public testsupport::DemoProgramTest {
protected:
    // The user's NRMOD as the users table holds it.
    std::string nrmod() const { return records_of(dump_file(inst("UZYTK.DBF").string())).at(0).at("NRMOD"); }
};

TEST_F(DovurProgram, LogsInShowsTheMenuAndEndsWithTheEndQuestion) {
    Tmux t("dovur_e2e");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    ASSERT_TRUE(t.wait_for("Poziom uprawnień: 0")) << t.pane();
    const std::string menu = t.pane();
    for (const char* text : {"SYSTEM KADROWY", "1 Kartoteka pracowników", "A Administracja", "Administrator (0)"})
        EXPECT_NE(menu.find(text), std::string::npos) << text << "\n" << menu;

    // While it runs, the running-module list holds this run.
    EXPECT_NE(testsupport::read_bytes(inst("RejStart.ini")).find("=ADMIN"), std::string::npos);

    // Esc chooses the end item; "Tak" ends the program.
    t.keys("Escape", 400);
    ASSERT_TRUE(t.wait_for("Koniec pracy modułu DOVUR ?")) << t.pane();
    t.keys("T");
    EXPECT_EQ(status(), 0);

    char ym[8];
    const std::time_t now = std::time(nullptr);
    std::strftime(ym, sizeof ym, "%Y%m", std::localtime(&now));
    const std::string log = testsupport::read_bytes(inst("LOGS") / ("RejLog" + std::string(ym) + ".ini"));
    EXPECT_NE(log.find("[ADMIN]"), std::string::npos) << log;
    EXPECT_NE(log.find("=Login-"), std::string::npos) << log;
    EXPECT_NE(log.find("-Logout-"), std::string::npos) << log;
    EXPECT_EQ(testsupport::read_bytes(inst("RejStart.ini")).find("=ADMIN"), std::string::npos);
    EXPECT_NE(testsupport::read_bytes(work() / "LAST_ID.CFG").find("ADMIN"), std::string::npos);
    EXPECT_NE(testsupport::read_bytes(work() / "LAST_006.CFG").find("A2 N1 1N1 1"), std::string::npos);
    EXPECT_EQ(nrmod(), "6");

    // Second run: the identifier offered from LAST_ID.CFG, the menu path typed ahead on the command line.
    Tmux t2("dovur_e2e2");
    ASSERT_TRUE(start(t2, "KEYB=AI"));
    login(t2, false);
    ASSERT_TRUE(t2.wait_for("Wersja bibliotek: 850.016 24.12.10 08:07")) << t2.pane();
    t2.keys("Enter", 300);
    t2.keys("Escape", 400);
    // One data set only: the choice says so.
    t2.keys("O", 400);
    ASSERT_TRUE(t2.wait_for("jednego zestawu danych")) << t2.pane();
    t2.keys("Enter", 400);
    // Ctrl+Q writes the where-am-I report anywhere in the menus.
    t2.keys("C-q", 400);
    for (int i = 0; i < 40 && !fs::exists(work() / "Gdzie.TXT"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string gdzie = testsupport::read_bytes(work() / "Gdzie.TXT");
    EXPECT_EQ(gdzie.rfind("Module: DEZA/DOVUR/SYSTEM KADROWY/\r\n", 0), 0u) << gdzie;
    t2.keys("Escape", 400);
    ASSERT_TRUE(t2.wait_for("Koniec pracy modułu DOVUR ?")) << t2.pane();
    t2.keys("T");
    EXPECT_EQ(status(), 0);
}

// The process id of the run the running-module list holds for ADMIN (0 when none), and the list's section.
std::pair<pid_t, std::string> running_admin(const std::string& list) {
    std::string section;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        if (line.size() > 2 && line.front() == '[') section = line.substr(1, line.size() - 2);
        const std::size_t dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && line.size() > 6 &&
            line.compare(line.size() - 6, 6, "=ADMIN") == 0 && line.find_first_not_of("0123456789") == dash)
            return {static_cast<pid_t>(std::stol(line.substr(0, dash))), section};
    }
    return {0, section};
}

// A terminal closed (SIGHUP) or a request to stop (SIGTERM) ends the run as the end of work does: its entry leaves
// the running-module list, the login log gets its logout, no lock file stays in the install folder. Entries of
// processes that are gone are dropped when the list is written; one of a process that runs stays.
TEST_F(DovurProgram, HangupAndTerminateEndLikeTheEndOfWork) {
    std::string section;
    pid_t gone = 0;
    for (int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        if (!section.empty()) {
            // A run that was killed outright, and one still running (this test), left by other processes.
            std::fflush(nullptr);
            gone = ::fork();
            if (gone == 0) ::_exit(0);
            ::waitpid(gone, nullptr, 0);
            const std::string head = "[" + section + "]\r\n";
            std::string list = testsupport::read_bytes(inst("RejStart.ini"));
            const std::size_t at = list.find(head);
            ASSERT_NE(at, std::string::npos) << list;
            list.insert(at + head.size(), std::to_string(gone) + "-2026.01.02 10:00:00=MARTWY\r\n" +
                                              std::to_string(::getpid()) + "-2026.01.02 10:00:00=ZYWY\r\n");
            testsupport::write_bytes(inst("RejStart.ini"), list);
        }
        Tmux t(sig == SIGHUP ? "dovur_hup" : "dovur_term");
        ASSERT_TRUE(start(t));
        login(t);
        ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
        const auto [pid, sect] = running_admin(testsupport::read_bytes(inst("RejStart.ini")));
        ASSERT_GT(pid, 0) << testsupport::read_bytes(inst("RejStart.ini"));
        section = sect;
        if (gone != 0) {
            const std::string list = testsupport::read_bytes(inst("RejStart.ini"));
            EXPECT_EQ(list.find("=MARTWY"), std::string::npos) << list;
            EXPECT_NE(list.find("=ZYWY"), std::string::npos) << list;
        }
        ASSERT_EQ(::kill(pid, sig), 0);
        EXPECT_EQ(status(), 0);
        const std::string list = testsupport::read_bytes(inst("RejStart.ini"));
        EXPECT_EQ(list.find(std::to_string(pid) + "-"), std::string::npos) << list;
        char ym[8];
        const std::time_t now = std::time(nullptr);
        std::strftime(ym, sizeof ym, "%Y%m", std::localtime(&now));
        const std::string log = testsupport::read_bytes(inst("LOGS") / ("RejLog" + std::string(ym) + ".ini"));
        const std::size_t entry = log.find("*" + std::to_string(pid) + "=Login-");
        ASSERT_NE(entry, std::string::npos) << log;
        EXPECT_NE(log.find("-Logout-", entry), std::string::npos) << log;
        for (const auto& e : fs::directory_iterator(inst("")))
            EXPECT_NE(e.path().extension().string(), ".LCK") << e.path();
    }
}

TEST_F(DovurProgram, LeavingTheLoginEndsWithStatusZeroAndWritesNoLoginLog) {
    Tmux t("dovur_e2e_esc");
    ASSERT_TRUE(start(t));
    ASSERT_TRUE(t.wait_for("Podaj identyfikator użytkownika")) << t.pane();
    t.keys("Escape", 400);
    EXPECT_EQ(status(), 0);
    EXPECT_FALSE(fs::exists(inst("LOGS")));
}

}  // namespace

namespace {

TEST_F(DovurProgram, NoUsersTableEndsWithStatusTwo) {
    fs::remove(inst("UZYTK.DBF"));
    Tmux t("dovur_e2e_nousers");
    ASSERT_TRUE(start(t));
    // The opener's error box, answered with Enter until the program has ended.
    int result = -1;
    for (int i = 0; i < 20 && result < 0; ++i) {
        t.keys("Enter", 300);
        if (ended()) result = status();
    }
    EXPECT_EQ(result, 2) << t.pane();
}

}  // namespace
