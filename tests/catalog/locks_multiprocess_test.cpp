// Locks between real processes: a record held by another process makes LOCKREC count down and ask, and succeeds
// once released; two processes reusing deleted records never take the same one. Every process opens its tables
// after the fork: open file descriptions inherited across a fork would share their locks.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "catalog/locks.hpp"
#include "catalog_fixture.hpp"
#include "holder.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/driver.hpp"

namespace {

using cattest::Holder;
using rt::Value;

// Answers the retry question by calling a hook first (the test lets the holder go there).
class AnsweringUi : public ScriptUi {
public:
    int ask(std::string_view text, const std::vector<std::string>& buttons) override {
        // The hook gets the number of questions recorded so far, 0 for the first, and runs before
        // the scripted answer is returned, so whatever it changes is in place when the loop tries
        // again.
        if (before_answer) before_answer(static_cast<int>(asked.size()));
        return ScriptUi::ask(text, buttons);
    }
    std::function<void(int)> before_answer;
};

class LockProcesses : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        // Installed after the base SetUp so that the lock functions report to this object. Tests
        // here must read aui for statuses, questions and waits.
        aui = std::make_shared<AnsweringUi>();
        hr::set_opener_ui(aui);
        path = native("C:\\WORK\\LISTA.DBF").string();
    }
    void make_list() {
        std::error_code ec;
        // The error code keeps a missing file from throwing. Removing the table lets a test that
        // calls this repeatedly start from three records each time, without those appended
        // earlier.
        std::filesystem::remove(path, ec);
        make_table("C:\\WORK\\LISTA.DBF", {fld("NAZW", 'C', 10), fld("KTO", 'N', 6)},
                   {{Value("")}, {Value("ADAM")}, {Value("EWA")}});
        rt::dbf::OpenOptions o;
        // Exclusive mode lets record 1 be deleted without locking it first. The area is closed
        // again below, so no open table is inherited by a later fork.
        o.mode = rt::dbf::OpenMode::Exclusive;
        ws().use(2, path, "LISTA", o);
        ws().area(2).go_to(1);
        ws().area(2).delete_record();
        ws().area(2).commit();
        ws().close(2);
    }
    void open_list() {
        ws().use(1, path, "LISTA", {});
        ws().select(1);
    }
    // Status texts are padded with blanks to centre them, and a blank text clears the row.
    // Trimming the first kind and dropping the second leaves just the countdown lines.
    std::vector<std::string> countdown() const {
        std::vector<std::string> out;
        for (const auto& s : aui->statuses) {
            auto b = s.find_first_not_of(' ');
            if (b != std::string::npos) out.push_back(s.substr(b));
        }
        return out;
    }
    std::shared_ptr<AnsweringUi> aui;
    std::string path;
};

TEST_F(LockProcesses, RecordHeldElsewhereCountsDownAsksAndRetrySucceedsAfterRelease) {
    make_list();
    std::string p = path;
    auto other = std::make_unique<Holder>([p] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(1, p, "LISTA", {});
        w.area(1).go_to(2);
        return w.area(1).lock_record(0);
    });
    ASSERT_TRUE(other->taken());
    rt::HeadlessConsole hc;  // the tone's pause runs on its manual clock
    rt::ConsoleInstall install(hc.console());
    rt::memvars().declare_public("PRNTR") = Value("nie liczba");  // not a number: 5 seconds
    open_list();
    ws().current().go_to(2);
    aui->answers = {1};  // Ponowić dostęp
    // The holder lets go during the first question, after the whole budget has failed. Answer 1
    // then restarts the loop, which finds the record free.
    aui->before_answer = [&](int n) {
        if (n == 0) other->release();
    };
    EXPECT_TRUE(hr::LOCKREC(true));
    EXPECT_TRUE(ws().current().is_locked(2));
    ASSERT_EQ(aui->asked.size(), 1u);
    EXPECT_EQ(aui->asked[0].text, "UWAGA!;Rekord chwilowo niedostępny"_cp);
    auto shown = countdown();
    // The budget falls by 0.5 from 5.0, giving ten lines from 5.0 down to 0.5. Each line has one
    // tone as its pause, hence ten tones below.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "Proszę czekać na dostęp do rekordu z LISTA (5.0 s., ESC-rezygnacja)"_cp);
    EXPECT_EQ(shown.back(), "Proszę czekać na dostęp do rekordu z LISTA (0.5 s., ESC-rezygnacja)"_cp);
    EXPECT_EQ(hc.input().tones().size(), 10u);
}

TEST_F(LockProcesses, GivingUpReturnsFalseAndTableLockWaitsForPrntf) {
    make_list();
    std::string p = path;
    Holder other([p] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(1, p, "LISTA", {});
        w.area(1).go_to(1);
        return w.area(1).lock_record(0);
    });
    ASSERT_TRUE(other.taken());
    rt::memvars().declare_public("PRNTR") = Value::integer(1);
    rt::memvars().declare_public("PRNTF") = Value::integer(2);
    open_list();
    ws().current().go_to(1);
    aui->answers = {2};
    EXPECT_FALSE(hr::LOCKREC(true));
    EXPECT_EQ(countdown().size(), 2u);
    // Statuses are cleared between the two calls but waited is not, so the sum checked below
    // covers both: 2 + 4 pauses of 5.1 / 18.2 s, about 1.68 s.
    aui->statuses.clear();
    aui->answers = {2};
    EXPECT_FALSE(hr::LOCKFILE(true));
    EXPECT_EQ(countdown().size(), 4u);
    EXPECT_EQ(aui->asked.back().text, "UWAGA!;Zbiór chwilowo niedostępny"_cp);
    // Without a console each pause still takes the tone's time (5.1 clock ticks).
    EXPECT_NEAR(aui->waited, 6 * 5.1 / 18.2, 1e-9);
    // Budget 0: one attempt, nothing shown.
    rt::memvars().declare_public("PRNTR") = Value::integer(0);
    aui->statuses.clear();
    aui->asked.clear();
    EXPECT_FALSE(hr::LOCKREC(true));
    EXPECT_TRUE(aui->statuses.empty());
    EXPECT_TRUE(aui->asked.empty());
}

TEST_F(LockProcesses, AppendHeldElsewhereFailsAndThePreviousRecordStaysCurrent) {
    make_list();
    std::string p = path;
    Holder other([p] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(1, p, "LISTA", {});
        // Going through the driver takes the append lock without adding a record, so the count
        // must still be 3 after the failed ADDREC.
        return w.area(1).driver().lock_append(1, w.area(1).table());
    });
    ASSERT_TRUE(other.taken());
    rt::memvars().declare_public("PRNTR") = Value::integer(1);
    open_list();
    ws().current().go_to(3);
    aui->answers = {2};
    EXPECT_FALSE(hr::ADDREC(true));
    EXPECT_EQ(ws().current().recno(), 3u);
    EXPECT_EQ(ws().current().reccount(), 3u);
    ASSERT_EQ(aui->asked.size(), 1u);
    EXPECT_EQ(aui->asked[0].text, "UWAGA!;Zapisanie danych chwilowo niemożliwe"_cp);
    EXPECT_EQ(countdown().front(), "Proszę czekać na dostęp do rekordu (1.0 s., ESC-rezygnacja)"_cp);
    other.release();
}

// Two processes, started together, each take a record with ADDRECALL and mark it; the parent collects the records.
TEST_F(LockProcesses, TwoProcessesReusingDeletedRecordsNeverTakeTheSameOne) {
    for (int round = 0; round < 40; ++round) {
        make_list();
        // The go pipe releases the children, and the back pipe brings their record numbers to the
        // parent.
        int go[2], back[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(back), 0);
        pid_t kids[2];
        for (int k = 0; k < 2; ++k) {
            kids[k] = fork();
            if (kids[k] == 0) {
                close(go[1]);
                close(back[0]);
                // Record numbers start at 1, so 0 reports that nothing was taken. It is sent after
                // an exception too, and the parent's read still gets its four bytes.
                std::uint32_t rec = 0;
                try {
                    auto& w = rt::dbf::Workspace::instance();
                    w.use(1, path, "LISTA", {});
                    w.select(1);
                    // The table is already open when the child blocks on the start byte, so the
                    // two processes reach ADDRECALL as close together as possible.
                    char x;
                    (void)!read(go[0], &x, 1);
                    if (hr::ADDRECALL()) {
                        auto& a = w.area(1);
                        a.put("NAZW", Value(std::string("PROC") + std::to_string(k)));
                        a.put("KTO", Value::integer(k + 1));
                        // The mark is committed while the record is still locked; unlocking first
                        // would let the other process see the record before its new contents.
                        a.commit();
                        rec = a.recno();
                        a.unlock_all();
                    }
                } catch (...) {}
                (void)!write(back[1], &rec, sizeof rec);
                // Leaves without running the parent's test teardown or exit handlers in the child.
                _exit(0);
            }
        }
        close(go[0]);
        // With the parent's copy closed, a child that dies early ends the read below instead of
        // blocking it for good.
        close(back[1]);
        // One byte for each child, since each reads exactly one.
        char start[2] = {'g', 'g'};
        (void)!write(go[1], start, 2);
        close(go[1]);
        std::vector<std::uint32_t> got;
        for (int k = 0; k < 2; ++k) {
            std::uint32_t rec = 0;
            ASSERT_EQ(read(back[0], &rec, sizeof rec), static_cast<ssize_t>(sizeof rec));
            got.push_back(rec);
        }
        close(back[0]);
        for (pid_t kid : kids) waitpid(kid, nullptr, 0);
        std::set<std::uint32_t> recs(got.begin(), got.end());
        // Record 1 is the sole deleted one, so one process reuses it and the other appends record
        // 4 to the three existing. Results arrive in either order, hence the set; a record taken
        // twice would collapse to one element.
        ASSERT_EQ(recs, (std::set<std::uint32_t>{1, 4})) << "round " << round << ": " << got[0] << ", " << got[1];
        // The table holds both marks, each once, and nothing deleted.
        ws().use(3, path, "LISTA", {});
        auto& a = ws().area(3);
        EXPECT_EQ(a.reccount(), 4u);
        std::set<double> marks;
        for (std::uint32_t r : {1u, 4u}) {
            a.go_to(r);
            EXPECT_FALSE(a.deleted());
            marks.insert(a.get_number(a.field_index("KTO")));
        }
        EXPECT_EQ(marks, (std::set<double>{1, 2})) << "round " << round;
        // Must be closed before the next round forks.
        ws().close(3);
    }
}

// The narrow case made certain: between our look at the deleted head record and our lock on it, another process
// reuses it completely (locks, recalls, writes, unlocks). Locking must not hand us the record a second time.
class BeforeRecordLock : public rt::dbf::DriverDecorator {
public:
    using DriverDecorator::DriverDecorator;
    bool lock_record(int area, rt::dbf::Table& t, std::uint32_t recno) override {
        // The hook is emptied before it is called, so it runs once and later locks go straight to
        // the wrapped driver.
        if (hook) std::exchange(hook, {})();
        return DriverDecorator::lock_record(area, t, recno);
    }
    std::function<void()> hook;
};

TEST_F(LockProcesses, AddrecallSkipsARecordReusedElsewhereBeforeItsLock) {
    make_list();
    int go[2], back[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(back), 0);
    // The fork comes before the parent opens the table, and the child opens its own after the
    // start byte.
    pid_t kid = fork();
    if (kid == 0) {
        close(go[1]);
        close(back[0]);
        std::uint32_t rec = 0;
        char x;
        (void)!read(go[0], &x, 1);
        try {
            auto& w = rt::dbf::Workspace::instance();
            w.use(1, path, "LISTA", {});
            w.select(1);
            if (hr::ADDRECALL()) {
                w.area(1).put("KTO", Value::integer(9));
                w.area(1).commit();
                rec = w.area(1).recno();
                w.area(1).unlock_all();
            }
            w.close(1);
        } catch (...) {}
        (void)!write(back[1], &rec, sizeof rec);
        _exit(0);
    }
    close(go[0]);
    close(back[1]);
    auto driver = std::make_shared<BeforeRecordLock>(std::make_shared<rt::dbf::DefaultDriver>());
    std::uint32_t other = 0;
    // The write wakes the child and the read blocks until it has reused record 1, unlocked it and
    // closed the table. The parent's lock attempt then goes ahead on a record it had seen as
    // deleted.
    driver->hook = [&] {
        (void)!write(go[1], "g", 1);
        (void)!read(back[0], &other, sizeof other);
    };
    ws().use(1, path, "LISTA", {}, driver);
    ws().select(1);
    ASSERT_TRUE(hr::ADDRECALL());
    waitpid(kid, nullptr, 0);
    close(go[1]);
    close(back[0]);
    EXPECT_EQ(other, 1u);
    // After locking record 1 the parent has to find it live again and move on, appending record 4.
    // The 9 checked below shows that the child's data was neither blanked nor overwritten.
    EXPECT_EQ(ws().current().recno(), 4u);
    ws().current().go_to(1);
    EXPECT_EQ(ws().current().get_number(ws().current().field_index("KTO")), 9);
}

}  // namespace
