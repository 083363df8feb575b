// Several real processes on one table: lock conflicts, concurrent appends, key updates and deletions with indexes
// open, and a process killed in the middle of appending.
#include "fixture_util.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <map>
#include <random>
#include "support/child_process.hpp"

using namespace rt::dbf;

namespace {

using rt::dbf::ws;

using testsupport::spawn;
using testsupport::wait_for;

// Runs the same table through several real processes, each test starting from a fresh table in its
// own temporary directory. A child does its work in a lambda whose return value becomes its exit
// code, and the parent judges that code through wait_for, so a failure inside a child shows only
// as a nonzero code. Where indexes matter they are built first and closed again, and every process
// then opens table and indexes shared for itself. After the children end, the parent reads the
// table back and checks the indexes against the records.
class MultiProcess : public ::testing::Test {
protected:
    void SetUp() override {
        install_workareas();
        ws().set_hide_deleted(true);
        table = (dir / "WSPOL.DBF").string();
        byid = (dir / "WSID.NTX").string();
        byval = (dir / "WSVAL.NTX").string();
        Workspace::create(table, {{"ID", 'C', 12, 0}, {"VAL", 'N', 8, 0}, {"NOTE", 'M', 10, 0}});
    }
    void TearDown() override { ws().close_all(); }

    // Needs the table free, since it opens it exclusively, and closes everything at the end so
    // that the shared opens that follow are not refused. The VAL index is conditional: a record
    // with a negative VAL has no entry, so an update that crosses zero must add or remove one.
    void build_indexes() {
        ws().use(1, table, "", {OpenMode::Exclusive, false});
        IndexSpec id;
        id.key = "FIELD->ID";
        ws().area(1).order_create(byid, id);
        IndexSpec val;
        val.key = "FIELD->VAL";
        val.for_cond = "FIELD->VAL >= 0";
        ws().area(1).order_create(byval, val);
        ws().close_all();
    }
    // The indexes are added in a fixed order, which makes ID order 1 and VAL order 2; the
    // verify_order calls rely on these numbers.
    WorkArea& open_shared(bool with_indexes) {
        ws().use(1, table, "", {OpenMode::Shared, false});
        ws().select(1);
        if (with_indexes) {
            ws().area(1).order_add(byid);
            ws().area(1).order_add(byval);
        }
        return ws().area(1);
    }
    // A failed append only means that another process was in the way, so it is tried again after
    // half a millisecond. After 2000 failures it returns false, which the children turn into exit
    // code 3 instead of hanging.
    bool append_retry(WorkArea& wa) {
        for (int i = 0; i < 2000; ++i) {
            if (wa.append_blank()) return true;
            usleep(500);
        }
        return false;
    }
    void run_workers(bool with_indexes) {
        const int kProcs = 4, kPerProc = 120;
        if (with_indexes) build_indexes();
        std::vector<pid_t> kids;
        for (int p = 0; p < kProcs; ++p) {
            kids.push_back(spawn([&, p] {
                auto& wa = open_shared(with_indexes);
                // Each worker gets its own fixed seed (1, 7920, 15839, 23758), so the workers draw
                // different sequences, the same in each run. The records hit still vary, because
                // the draw is reduced by the record count of the moment.
                std::mt19937 rng(static_cast<unsigned>(p * 7919 + 1));
                for (int i = 0; i < kPerProc; ++i) {
                    if (!append_retry(wa)) return 3;
                    wa.put("ID", rt::Value("P" + std::to_string(p) + "-" + std::to_string(i)));
                    wa.put("VAL", rt::Value::integer(i));
                    if (i % 10 == 0)
                        wa.put("NOTE", rt::Value("notatka " + std::to_string(p) + "/" + std::to_string(i)));
                    wa.unlock_all();
                    // With i = 1 the worker updates a record, with i = 2 it deletes one. Where
                    // both conditions hold, as for i = 29, the inner test on i % 4 comes first and
                    // the record is updated.
                    if (i % 4 == 1 || i % 9 == 2) {
                        std::uint32_t n = wa.reccount();
                        // The worker has already appended a record itself, so n is at least 1 and
                        // the remainder below is defined; adding 1 turns 0..n-1 into record
                        // numbers 1..n.
                        std::uint32_t r = 1 + static_cast<std::uint32_t>(rng() % n);
                        wa.go_to(r);
                        // Tried once only: if another worker holds the record, this step is
                        // dropped. The number of updates and deletions therefore varies, and the
                        // checks at the end do not count them.
                        if (wa.lock_record(0)) {
                            // Gives -300 to 699, so some updates take a record out of the
                            // conditional VAL index. The cast comes before the subtraction because
                            // the generator's result is unsigned and would wrap instead of going
                            // negative.
                            if (i % 4 == 1)
                                wa.put("VAL", rt::Value::integer(static_cast<long long>(rng() % 1000) - 300));
                            else
                                wa.delete_record();
                            wa.unlock_all();
                        }
                    }
                }
                return 0;
            }));
        }
        for (pid_t k : kids) EXPECT_EQ(wait_for(k), 0);

        auto& wa = open_shared(with_indexes);
        EXPECT_EQ(wa.reccount(), static_cast<std::uint32_t>(kProcs * kPerProc));
        std::map<std::string, int> ids;
        // Deleted records must be counted too, and record order is used so that the count does not
        // depend on an index being right. A count of 0 for an ID means a lost append, 2 a
        // duplicated one.
        ws().set_hide_deleted(false);
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip(1)) ids[dbftest::trimmed(wa.get("ID").text())]++;
        ws().set_hide_deleted(true);
        for (int p = 0; p < kProcs; ++p)
            for (int i = 0; i < kPerProc; ++i)
                EXPECT_EQ(ids["P" + std::to_string(p) + "-" + std::to_string(i)], 1) << p << "/" << i;
        if (with_indexes) {
            EXPECT_EQ(wa.verify_order(1), std::nullopt);
            EXPECT_EQ(wa.verify_order(2), std::nullopt);
        }
    }

    testsupport::TempDir dir;
    std::string table, byid, byval;
};

}  // namespace

TEST_F(MultiProcess, LocksExcludeOtherProcesses) {
    auto& wa = open_shared(false);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(wa.append_blank());
    }
    wa.unlock_all();
    ASSERT_TRUE(wa.lock_record(5));
    // Each failed expectation sets its own bit, so the exit code tells which one broke: 5, for
    // instance, means that both record 5 and the file lock were granted. The child opens its own
    // Table because an inherited one would share the parent's locks.
    pid_t k = spawn([&] {
        auto t = Table::open(table, {OpenMode::Shared, false});
        int bad = 0;
        if (t->lock_record(5)) bad |= 1;
        if (!t->lock_record(6)) bad |= 2;
        if (t->lock_file()) bad |= 4;
        try {
            Table::open(table, {OpenMode::Exclusive, false});
            bad |= 8;
        } catch (const DbError& e) {
            if (e.os_code() != kDosSharingViolation) bad |= 16;
        }
        t->unlock_record(6);
        return bad;
    });
    EXPECT_EQ(wait_for(k), 0);
    // and a file lock held here shuts every record lock out
    wa.unlock_all();
    ASSERT_TRUE(wa.lock_file());
    k = spawn([&] {
        auto t = Table::open(table, {OpenMode::Shared, false});
        return t->lock_record(3) ? 1 : 0;
    });
    EXPECT_EQ(wait_for(k), 0);
    wa.unlock_all();
    // Once the parent has let go, both locks must be granted again; the append lock is tried only
    // if the record lock succeeded.
    k = spawn([&] {
        auto t = Table::open(table, {OpenMode::Shared, false});
        return t->lock_record(3) && t->lock_append() ? 0 : 1;
    });
    EXPECT_EQ(wait_for(k), 0);
}

TEST_F(MultiProcess, ConcurrentAppendsUpdatesAndDeletes) { run_workers(false); }

// The children open the table one after another while the first ones already write: none of them may take
// another's update under way for a crash and rebuild the indexes under the writers' feet.
TEST_F(MultiProcess, ConcurrentWorkWithIndexesOpen) { run_workers(true); }

// The append lock is held only for the few writes of an append: an append waits for it a moment (given the moment
// it is free) and gives up after about half a second.
TEST_F(MultiProcess, AnAppendWaitsForTheAppendLockAndThenGivesUp) {
    for (int hold_ms : {150, 3000}) {
        SCOPED_TRACE(hold_ms);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // The holder writes its byte only after it has the lock, and the parent reads that byte
        // before it appends, so the append cannot slip in ahead of the lock.
        pid_t holder = spawn([&] {
            OsFile f = OsFile::open(table, true);
            if (!f.lock_range(kLockBase, 1, true, false)) return 2;
            (void)!write(ready[1], "x", 1);
            usleep(static_cast<useconds_t>(hold_ms) * 1000);
            return 0;
        });
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        auto& wa = open_shared(false);
        EXPECT_EQ(wa.append_blank(), hold_ms < 500);
        wa.unlock_all();
        ws().close_all();
        // Spares the test the rest of the three seconds; the kernel drops the holder's lock when
        // the process ends.
        if (hold_ms >= 500) kill(holder, SIGKILL);
        wait_for(holder);
        close(ready[0]);
        close(ready[1]);
    }
}

// Indexes rebuilt in a shared open (after a crash, or on request) keep every other process's index changes
// waiting until the new files are written: one made in between would be lost.
TEST_F(MultiProcess, ARebuildHoldsOtherWritersOff) {
    build_indexes();
    auto& wa = open_shared(true);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(append_retry(wa));
        wa.put("ID", rt::Value("R" + std::to_string(i)));
    }
    wa.unlock_all();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t k = -1;
    bool held_off = false;
    // The callback can run many times during one rebuild, so k lets only the first call start the
    // child.
    wa.reindex([&](std::uint32_t, std::uint32_t) {
        if (k != -1) return;
        // in the middle of reading the records: a writer elsewhere must wait
        k = spawn([&] {
            close(fds[0]);
            // another area: the inherited one shares this process's locks
            ws().use(2, table, "KID", {OpenMode::Shared, false});
            ws().select(2);
            auto& w = ws().area(2);
            w.order_add(byid);
            w.order_add(byval);
            if (!append_retry(w)) return 3;
            w.put("ID", rt::Value("CHILD"));
            w.unlock_all();
            char c = 'x';
            return write(fds[1], &c, 1) == 1 ? 0 : 4;
        });
        pollfd p{fds[0], POLLIN, 0};
        // A poll result of 0 means that 300 ms passed without the child's byte, so its append had
        // not finished. The rebuild cannot go on until this callback returns.
        held_off = poll(&p, 1, 300) == 0;
    });
    // With the parent's own write end closed, the read below returns 0 if the child ended without
    // writing, instead of blocking forever.
    close(fds[1]);
    char c = 0;
    EXPECT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
    ASSERT_NE(k, -1);
    EXPECT_EQ(wait_for(k), 0);
    EXPECT_TRUE(held_off) << "the child's append went through during the rebuild";
    EXPECT_EQ(wa.reccount(), 4u);
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
    EXPECT_EQ(wa.verify_order(2), std::nullopt);
    EXPECT_TRUE(wa.seek(rt::Value("CHILD")));
}

TEST_F(MultiProcess, KilledWhileAppendingLosesNoCommittedRecord) {
    build_indexes();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The loop has no end of its own: the child runs until it is killed or an append or write
    // fails. It sends i only after unlock_all, so each number in the pipe stands for a finished
    // append.
    pid_t k = spawn([&] {
        close(fds[0]);
        auto& wa = open_shared(true);
        for (std::uint32_t i = 0;; ++i) {
            if (!append_retry(wa)) return 3;
            wa.put("ID", rt::Value("K" + std::to_string(i)));
            wa.put("VAL", rt::Value::integer(i));
            wa.unlock_all();
            if (write(fds[1], &i, sizeof i) != sizeof i) return 4;
        }
    });
    close(fds[1]);
    std::uint32_t last = 0, got = 0;
    while (last < 300 && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    // Numbers may still lie in the pipe after the kill. The loop below drains them up to end of
    // file, because those records were reported as finished too and must be checked.
    kill(k, SIGKILL);
    EXPECT_EQ(wait_for(k), 128 + SIGKILL);
    while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
    close(fds[0]);

    auto& wa = open_shared(true);
    // The child may have appended more than it reported, so the count is a lower bound: with last
    // = 300 there are at least 301 records. K0 is in record 1, hence the i + 1 below.
    ASSERT_GE(wa.reccount(), last + 1);
    for (std::uint32_t i = 0; i <= last; ++i) {
        wa.go_to(i + 1);
        ASSERT_EQ(dbftest::trimmed(wa.get("ID").text()), "K" + std::to_string(i));
        ASSERT_EQ(wa.get("VAL").number(), static_cast<double>(i));
    }
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
    EXPECT_EQ(wa.verify_order(2), std::nullopt);
}
