// Waiting for another station: a table held exclusively by another process, Esc during the wait, a folder the
// archive holds, and file replacements refused while another process has the table open.
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>

#include "catalog/retry.hpp"
#include "catalog_fixture.hpp"
#include "common/alert_hook.hpp"
#include "holder.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/dialogs/opener_dialogs.hpp"

namespace {

using cattest::Holder;
using rt::Value;

class MultiProcess : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        make_table("C:\\TQ\\INSTAL\\UZYTKP.DBF",
                   {fld("NR_UZYTK", 'C', 2), fld("KATEX", 'C', 15), fld("UWAGI", 'C', 40)}, {{Value("01")}});
        path = native("C:\\TQ\\INSTAL\\UZYTKP.DBF").string();
    }
    std::function<bool()> hold_table(rt::dbf::OpenMode mode) {
        std::string p = path;
        return [p, mode] {
            rt::dbf::OpenOptions o;
            o.mode = mode;
            rt::dbf::Workspace::instance().use(77, p, "HELD", o);
            return true;
        };
    }
    std::string wait_text() const { return "Proszę czekać na dostęp do zbioru \\TQ\\INSTAL\\UZYTKP.DBF ..."_cp; }
    std::string path;
};

TEST_F(MultiProcess, WaitsTheBudgetForATableHeldExclusivelyThenFails) {
    Holder other(hold_table(rt::dbf::OpenMode::Exclusive));
    ASSERT_TRUE(other.taken());
    EXPECT_FALSE(hr::KELPOPEN(4));
    // Five seconds in half-second steps: eleven attempts, each followed by the wait text.
    EXPECT_EQ(ui->statuses.size(), 11u);
    for (const auto& s : ui->statuses) EXPECT_EQ(s, wait_text());
    EXPECT_DOUBLE_EQ(ui->waited, 5.5);
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_NE(ui->asked[0].text.find("(DOS 32)"), std::string::npos) << ui->asked[0].text;
    EXPECT_NE(ui->asked[0].text.find("\\TQ\\INSTAL\\UZYTKP.DBF"), std::string::npos) << ui->asked[0].text;
    EXPECT_EQ(ui->asked[0].buttons, std::vector<std::string>{"   Naciśnij ENTER lub ESC   "_cp});
    EXPECT_FALSE(ws().area(4).used());
    // Once the other station lets go the table opens.
    other.release();
    ui->asked.clear();
    EXPECT_TRUE(hr::KELPOPEN(4));
}

TEST_F(MultiProcess, BudgetComesFromPrntf) {
    rt::memvars().declare_public("PRNTF") = Value::integer(1);
    Holder other(hold_table(rt::dbf::OpenMode::Exclusive));
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "E"));
    EXPECT_EQ(ui->statuses.size(), 3u);
    EXPECT_TRUE(ui->asked.empty());  // E: no box
}

TEST_F(MultiProcess, EscGivesUpAtOnce) {
    Holder other(hold_table(rt::dbf::OpenMode::Exclusive));
    ui->keys = {rt::key::Esc};
    EXPECT_FALSE(hr::KELPOPEN(4));
    EXPECT_EQ(ui->statuses.size(), 1u);
    EXPECT_DOUBLE_EQ(ui->waited, 0.5);
    EXPECT_EQ(ui->asked.size(), 1u);
}

TEST_F(MultiProcess, SharedOpenWaitsForExclusiveHolderOnlyWhenAskingExclusive) {
    ASSERT_TRUE(hr::KELPOPEN(4, std::nullopt, "C"));  // indexes built beforehand
    ui->statuses.clear();
    Holder other(hold_table(rt::dbf::OpenMode::Shared));
    EXPECT_TRUE(hr::KELPOPEN(4, std::nullopt, "H"));
    EXPECT_TRUE(ui->statuses.empty());
    ws().close(4);
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "X"));
    EXPECT_EQ(ui->statuses.size(), 11u);
}

TEST_F(MultiProcess, ConsoleInterfaceWaitsOnTheConsoleClock) {
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    hr::set_opener_ui(hr::console_opener_ui());
    Holder other(hold_table(rt::dbf::OpenMode::Exclusive));
    // Nothing typed during the wait; then Enter closes the error box.
    hc.input().push_pause(5600);
    hc.input().push_key(rt::key::Enter);
    auto t0 = hc.clock().now_ms();
    EXPECT_FALSE(hr::KELPOPEN(4));
    EXPECT_EQ(hc.clock().now_ms() - t0, 5600);
    EXPECT_EQ(hc.input().pending(), 0u);
    // The last row is put back after the wait, the box is gone.
    EXPECT_EQ(hc.console().screen_text(24).find("Proszę"), std::string::npos);
    EXPECT_EQ(hc.console().window_depth(), 0);
    // Esc in the type-ahead ends the wait at once; Enter closes the box.
    hc.input().push_key(rt::key::Esc);
    hc.input().push_key(rt::key::Enter);
    t0 = hc.clock().now_ms();
    EXPECT_FALSE(hr::KELPOPEN(4));
    EXPECT_EQ(hc.clock().now_ms() - t0, 0);
    hr::set_opener_ui(ui);
}

TEST_F(MultiProcess, ConsoleInterfaceShowsTheProgressBoxAndRestoresTheScreen) {
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    hr::set_opener_ui(hr::console_opener_ui());
    hc.console().write_at(10, 10, "ekran");
    std::string before = hc.console().screen_text(10);
    EXPECT_TRUE(hr::KELPOPEN(4, std::nullopt, "I"));
    EXPECT_EQ(hc.console().screen_text(10), before);
    hr::set_opener_ui(ui);
}

TEST_F(MultiProcess, ArchiveHeldFolderIsRefused) {
    Holder archive([] {
        static hr::PathLock lock;  // lives until the child ends
        return hr::LOCKPATH("\\TQ\\INSTAL\\", lock);
    });
    ASSERT_TRUE(archive.taken());
    EXPECT_FALSE(hr::ISPATHFREE("\\TQ\\INSTAL\\"));
    ui->answers = {1, 2};  // "Powtórz", then "Przerwij"
    EXPECT_FALSE(hr::KELPOPEN(4));
    ASSERT_EQ(ui->asked.size(), 2u);
    EXPECT_EQ(ui->asked[0].text, "Brak dostępu do katalogu zbioru: \\TQ\\INSTAL\\UZYTKP.DBF"_cp);
    EXPECT_EQ(ui->asked[0].buttons, (std::vector<std::string>{"Powtórz"_cp, "Przerwij"_cp}));
    // E fails at once; L skips the test.
    ui->asked.clear();
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "E"));
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_TRUE(hr::KELPOPEN(4, std::nullopt, "L"));
    ws().close(4);
    // The archive ends without deleting its marker: nobody holds it, so the next open removes it.
    archive.release();
    EXPECT_TRUE(rt::fs::file_exists("\\TQ\\INSTAL\\PATHLOCK.$$$"));
    EXPECT_TRUE(hr::KELPOPEN(4));
    EXPECT_FALSE(rt::fs::file_exists("\\TQ\\INSTAL\\PATHLOCK.$$$"));
}

TEST_F(MultiProcess, LockPathInThisProcess) {
    hr::PathLock lock;
    ASSERT_TRUE(hr::LOCKPATH("\\TQ\\INSTAL\\", lock));
    EXPECT_FALSE(hr::ISPATHFREE("\\TQ\\INSTAL\\"));
    hr::PathLock second;
    EXPECT_FALSE(hr::LOCKPATH("\\TQ\\INSTAL\\", second));
    hr::UNLOCKPATH(lock);
    EXPECT_TRUE(hr::ISPATHFREE("\\TQ\\INSTAL\\"));
    EXPECT_FALSE(rt::fs::file_exists("\\TQ\\INSTAL\\PATHLOCK.$$$"));
}

// A station killed while it made its marker leaves the marker's temporary name ("$<pid>_<n>.LCK"): the next
// LOCKPATH removes it once its process is gone, and never one whose process still runs.
TEST_F(MultiProcess, MarkerTemporariesOfKilledProcessesAreRemoved) {
    const std::string folder = "\\TQ\\INSTAL\\";
    // Each child makes and locks a temporary name as LOCKPATH does, says its name, and waits.
    auto start_maker = [&](pid_t& pid) {
        int from[2];
        if (::pipe(from) != 0) return std::string();
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            std::error_code ec;
            static rt::fs::TempFile mine = rt::fs::make_temp_file(folder, "$", ".LCK", ec);
            ::flock(mine.fd().get(), LOCK_EX | LOCK_NB);
            const std::string name = mine.native().filename().string() + "\n";
            (void)!::write(from[1], name.data(), name.size());
            for (;;) ::pause();
        }
        ::close(from[1]);
        std::string name;
        char c;
        while (::read(from[0], &c, 1) == 1 && c != '\n') name += c;
        ::close(from[0]);
        return name;
    };
    pid_t killed = 0, running = 0;
    const std::string dead_name = start_maker(killed);
    const std::string live_name = start_maker(running);
    ASSERT_FALSE(dead_name.empty());
    ASSERT_FALSE(live_name.empty());
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    const std::filesystem::path dir = native(folder);
    ASSERT_TRUE(std::filesystem::exists(dir / dead_name));

    hr::PathLock lock;
    ASSERT_TRUE(hr::LOCKPATH(folder, lock));
    EXPECT_FALSE(std::filesystem::exists(dir / dead_name));
    EXPECT_TRUE(std::filesystem::exists(dir / live_name));
    hr::UNLOCKPATH(lock);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    ASSERT_TRUE(hr::LOCKPATH(folder, lock));
    hr::UNLOCKPATH(lock);
    // Nothing of the marker is left once every holder is done.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().extension().string(), ".LCK") << e.path();
    EXPECT_FALSE(rt::fs::file_exists(folder + "PATHLOCK.$$$"));
}

// Two stations take and drop the marker (sometimes dropping it as a process that dies would: closed, not deleted)
// and test the folder in between. Whoever holds the marker is alone, and the marker is its file.
TEST_F(MultiProcess, FolderMarkerRaceTwoProcesses) {
    constexpr int kRounds = 10000;  // per process
    struct Shared {
        std::atomic<int> holders;
        std::atomic<int> overlap;
        std::atomic<int> not_ours;
    };
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* sh = new (mem) Shared{};
    const std::string folder = "\\TQ\\INSTAL\\";
    const std::filesystem::path marker = native("C:\\TQ\\INSTAL").string() + "/PATHLOCK.$$$";
    auto run = [&](int seed) {
        int taken = 0;
        for (int i = 0; i < kRounds; ++i) {
            hr::PathLock lock;
            if ((i + seed) % 3 == 0) (void)hr::ISPATHFREE(folder);
            if (!hr::LOCKPATH(folder, lock)) continue;
            ++taken;
            if (sh->holders.fetch_add(1) != 0) sh->overlap.fetch_add(1);
            struct stat a {
            }, b{};
            if (::fstat(lock.fd.get(), &a) != 0 || ::stat(marker.c_str(), &b) != 0 || a.st_ino != b.st_ino)
                sh->not_ours.fetch_add(1);
            (void)hr::ISPATHFREE(folder);  // must not remove a held marker
            if (::stat(marker.c_str(), &b) != 0 || a.st_ino != b.st_ino) sh->not_ours.fetch_add(1);
            sh->holders.fetch_sub(1);
            if ((i + seed) % 5 == 0)
                lock.fd.close();  // left behind: the next one takes it over
            else
                hr::UNLOCKPATH(lock);
        }
        return taken;
    };
    pid_t child = ::fork();
    if (child == 0) _exit(run(1) > 0 ? 0 : 1);
    int mine = run(0);
    int st = 0;
    ::waitpid(child, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_GT(mine, 0);
    EXPECT_EQ(sh->overlap.load(), 0);
    EXPECT_EQ(sh->not_ours.load(), 0);
    ::munmap(mem, sizeof(Shared));
    // No temporary file is left beside the marker; a marker nobody holds is taken over.
    for (const auto& e : std::filesystem::directory_iterator(marker.parent_path()))
        EXPECT_NE(e.path().extension(), ".LCK") << e.path();
    {
        Holder died([&] {
            static hr::PathLock lock;
            return hr::LOCKPATH(folder, lock);
        });
        ASSERT_TRUE(died.taken());
        hr::PathLock busy;
        EXPECT_FALSE(hr::LOCKPATH(folder, busy));
        EXPECT_FALSE(hr::ISPATHFREE(folder));
    }
    hr::PathLock lock;
    ASSERT_TRUE(hr::LOCKPATH(folder, lock));
    EXPECT_FALSE(hr::ISPATHFREE(folder));
    hr::UNLOCKPATH(lock);
    EXPECT_TRUE(hr::ISPATHFREE(folder));
}

TEST_F(MultiProcess, LockPathByName) {
    Value taken = rt::eval_text("INFO := NIL, LOCKPATH('\\TQ\\INSTAL\\', @INFO)");
    ASSERT_TRUE(taken.is_logical() && taken.logical());
    EXPECT_EQ(rt::eval_text("INFO[2]").text(), "\\TQ\\INSTAL\\PATHLOCK.$$$");
    EXPECT_FALSE(hr::ISPATHFREE("\\TQ\\INSTAL\\"));
    EXPECT_TRUE(rt::eval_text("UNLOCKPATH(INFO)").logical());
    EXPECT_FALSE(rt::fs::file_exists("\\TQ\\INSTAL\\PATHLOCK.$$$"));
    EXPECT_FALSE(rt::eval_text("UNLOCKPATH(INFO)").logical());
}

TEST_F(MultiProcess, UpgradeRefusedWhileAnotherProcessHasTheTableOpen) {
    // UZYTKP lacks nothing; give it an old layout first.
    rt::fs::erase_file("\\TQ\\INSTAL\\UZYTKP.DBF");
    make_table("C:\\TQ\\INSTAL\\UZYTKP.DBF", {fld("NR_UZYTK", 'C', 2)}, {{Value("01")}});
    std::string before = bytes_of("C:\\TQ\\INSTAL\\UZYTKP.DBF");
    Holder other(hold_table(rt::dbf::OpenMode::Shared));
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "P"));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text.rfind("Błąd aktualizacj zbioru \\TQ\\INSTAL\\UZYTKP.DBF;"_cp, 0), 0u)
        << ui->asked[0].text;
    EXPECT_NE(ui->asked[0].text.find("(DOS 32)"), std::string::npos);
    EXPECT_EQ(bytes_of("C:\\TQ\\INSTAL\\UZYTKP.DBF"), before);
    other.release();
    ui->asked.clear();
    EXPECT_TRUE(hr::KELPOPEN(4, std::nullopt, "P"));
    EXPECT_EQ(ws().area(4).field_count(), 3u);
}

TEST_F(MultiProcess, IndexBuildRefusedWhileAnotherProcessHasTheTableOpen) {
    Holder other(hold_table(rt::dbf::OpenMode::Shared));
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "H"));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text.rfind("Błąd tworzenia indeksów zbioru \\TQ\\INSTAL\\UZYTKP.DBF;"_cp, 0), 0u)
        << ui->asked[0].text;
    EXPECT_NE(ui->asked[0].text.find("(DOS 32)"), std::string::npos);
    EXPECT_FALSE(rt::fs::file_exists("\\TQ\\INSTAL\\UZYTKP.NTX"));
    other.release();
    EXPECT_TRUE(hr::KELPOPEN(4, std::nullopt, "H"));
    EXPECT_TRUE(rt::fs::file_exists("\\TQ\\INSTAL\\UZYTKP.NTX"));
    EXPECT_TRUE(ws().area(4).table().shared());
}

TEST(RetryLoop, RunsUntilDoneOrBudgetSpent) {
    auto ui = std::make_shared<ScriptUi>();
    auto old = hr::set_opener_ui(ui);
    int tries = 0;
    hr::RetryLoop loop;
    loop.budget = 1.0;
    loop.attempt = [&] { return ++tries == 2; };
    loop.message = [](double left) { return std::to_string(static_cast<int>(left * 10)); };
    EXPECT_TRUE(hr::run_retry(loop));
    EXPECT_EQ(ui->statuses, std::vector<std::string>{"10"});
    tries = -100;
    ui->statuses.clear();
    EXPECT_FALSE(hr::run_retry(loop));
    EXPECT_EQ(ui->statuses, (std::vector<std::string>{"10", "5", "0"}));
    // Asked to start again once the budget is spent.
    int asks = 0;
    loop.ask_again = [&] { return ++asks < 2; };
    ui->statuses.clear();
    EXPECT_FALSE(hr::run_retry(loop));
    EXPECT_EQ(asks, 2);
    EXPECT_EQ(ui->statuses.size(), 6u);
    hr::set_opener_ui(old);
}

}  // namespace
