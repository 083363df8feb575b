// Our writers killed at the weak points of a record write, beside a writer that behaves as the suite's other
// programs do (mimic.hpp): what the dead writer left is put right by the next open, nothing the other programs
// write is taken for a crash, and no index is rebuilt while anybody else writes.
#include "fixture_util.hpp"
#include "mimic.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/probe.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include "support/child_process.hpp"

using namespace rt::dbf;
using rt::operator""_cp;

namespace {

using rt::dbf::ws;

using testsupport::spawn;
using testsupport::wait_for;

// The probe point at which a child kills itself (never the test process itself).
bool g_armed = false;
Probe g_kill_at = Probe::IndexRebuilt;
int g_kill_countdown = 0;
int g_rebuilds = 0;
void kill_probe(Probe p) {
    if (p == Probe::IndexRebuilt) ++g_rebuilds;
    if (g_armed && p == g_kill_at && --g_kill_countdown <= 0) raise(SIGKILL);
}

class Crash : public ::testing::Test {
protected:
    void SetUp() override {
        install_workareas();
        ws().set_hide_deleted(true);
        table = (dir / "KRASZ.DBF").string();
        byid = (dir / "KRID.NTX").string();
        byval = (dir / "KRVAL.NTX").string();
        dbftest::make_id_val_table(table, byid, byval);
        g_rebuilds = 0;
        set_probe(kill_probe);
    }
    void TearDown() override {
        ws().close_all();
        set_probe(nullptr);
    }

    WorkArea& open_shared() {
        ws().use(1, table, "", {OpenMode::Shared, false});
        ws().select(1);
        ws().area(1).order_add(byid);
        ws().area(1).order_add(byval);
        return ws().area(1);
    }
    dbftest::Mimic mimic() { return dbftest::Mimic(table, {{byid, 1, 12, 'C'}, {byval, 13, 8, 'N'}}); }
    static std::string record(const std::string& id, int val) {
        char v[16];
        std::snprintf(v, sizeof v, "%8d", val);
        return " " + dbftest::dbf_pad(id, 12) + v;
    }
    // Our writer in a child: `work` runs on the shared area; the child kills itself at the probe point.
    pid_t our_writer(Probe at, int countdown, std::function<void(WorkArea&)> work) {
        return spawn([=, this] {
            g_armed = true;
            g_kill_at = at;
            g_kill_countdown = countdown;
            work(open_shared());
            return 0;
        });
    }
    void expect_sound(WorkArea& wa) {
        EXPECT_EQ(wa.verify_order(1), std::nullopt);
        EXPECT_EQ(wa.verify_order(2), std::nullopt);
    }
    // An exclusive session that appended `n` records ("E0", 10000 ...), committing after the one of index
    // `commit_at` if given, and died with its index pages in memory.
    void kill_exclusive_session(int n, int commit_at = -1) {
        pid_t k = spawn([&] {
            ws().use(1, table, "", {OpenMode::Exclusive, false});
            ws().select(1);
            auto& wa = ws().area(1);
            wa.order_add(byid);
            wa.order_add(byval);
            for (int i = 0; i < n; ++i) {
                wa.append_blank();
                wa.put("ID", rt::Value("E" + std::to_string(i)));
                wa.put("VAL", rt::Value::integer(10000 + i));
                if (i == commit_at) wa.commit();
            }
            wa.flush();
            raise(SIGKILL);
            return 0;
        });
        ASSERT_EQ(wait_for(k), 128 + SIGKILL);
    }
    // Another program holding the lock of record `recno` (and the table and its indexes open) until release().
    struct Holder {
        pid_t pid = 0;
        int stop = -1;
        void release() {
            if (stop < 0) return;
            close(stop);
            stop = -1;
            EXPECT_EQ(wait_for(pid), 0);
        }
        ~Holder() { release(); }
    };
    void hold_record(Holder& h, std::uint32_t recno) {
        int ready[2], stop[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(stop), 0);
        h.pid = spawn([&] {
            close(ready[0]);
            close(stop[1]);
            auto f = OsFile::open(table, true);
            if (!f.try_flock(false) || !f.lock_range(Table::record_lock_offset(recno), 1, true, false)) return 3;
            char c = 'x';
            if (write(ready[1], &c, 1) != 1) return 4;
            return read(stop[0], &c, 1) >= 0 ? 0 : 5;
        });
        close(ready[1]);
        close(stop[0]);
        h.stop = stop[1];
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
    }

    testsupport::TempDir dir;
    std::string table, byid, byval;
};

bool append_retry(WorkArea& wa) {
    for (int i = 0; i < 2000; ++i) {
        if (wa.append_blank()) return true;
        usleep(500);
    }
    return false;
}

}  // namespace

// The other programs write the table header back from the copy they read at open, update flag included. A flag
// set that way is no sign of a crash: opening beside such a writer rebuilds nothing.
TEST_F(Crash, AHeaderFlagWrittenBackByAnotherProgramIsNoCrash) {
    {
        auto f = OsFile::open(table, true);
        const char one = 1;
        f.write_at(14, &one, 1);
    }
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t k = spawn([&] {
        close(go[0]);
        auto m = mimic();
        for (int i = 0; i < 300; ++i) {
            m.append(record("M" + std::to_string(i), 1000 + i));
            if (i == 0 && write(go[1], "x", 1) != 1) return 4;
        }
        return 0;
    });
    close(go[1]);
    char c;
    ASSERT_EQ(read(go[0], &c, 1), 1);
    close(go[0]);
    for (int i = 0; i < 10; ++i) {
        open_shared();
        ws().close_all();
    }
    EXPECT_EQ(wait_for(k), 0);
    EXPECT_EQ(g_rebuilds, 0) << "an index was rebuilt beside the writing program";
    EXPECT_EQ(testsupport::read_bytes(table)[14], '\x01');
    auto& wa = open_shared();
    EXPECT_EQ(wa.reccount(), 340u);
    expect_sound(wa);
}

// Killed between its record write and its index changes, with others writing before anyone opens the table
// again: the next open still puts the record right.
TEST_F(Crash, KilledBetweenRecordAndIndexesIsRepairedAfterOthersWrote) {
    pid_t k = our_writer(Probe::RecordWritten, 1, [](WorkArea& wa) {
        wa.go_to(3);
        wa.lock_record(0);
        wa.put("ID", rt::Value("ZMIENIONY"));
        wa.put("VAL", rt::Value::integer(-5));
        wa.unlock_all();
    });
    ASSERT_EQ(wait_for(k), 128 + SIGKILL);
    k = spawn([&] {
        auto m = mimic();
        m.append(record("OBCY", 77));
        return 0;
    });
    ASSERT_EQ(wait_for(k), 0);
    k = spawn([&] {
        auto& wa = open_shared();
        if (!append_retry(wa)) return 3;
        wa.put("ID", rt::Value("NASZ"));
        wa.unlock_all();
        return 0;
    });
    ASSERT_EQ(wait_for(k), 0);
    auto& wa = open_shared();
    expect_sound(wa);
    wa.set_order(1);
    EXPECT_TRUE(wa.seek(rt::Value("ZMIENIONY")));
    EXPECT_EQ(wa.recno(), 3u);
    EXPECT_FALSE(wa.seek(rt::Value(dbftest::dbf_pad("S3", 12))));
    EXPECT_TRUE(wa.seek(rt::Value("OBCY")));
    EXPECT_TRUE(wa.seek(rt::Value("NASZ")));
}

// Killed after writing a new record and before counting it: a program that counts by the file's size takes the
// record as its own next one; the repair puts it into the indexes (or it never shows).
TEST_F(Crash, KilledBeforeCountingANewRecordLeavesNothingUnindexed) {
    pid_t k = our_writer(Probe::AppendBeforeCount, 1, [](WorkArea& wa) { wa.append_blank(); });
    ASSERT_EQ(wait_for(k), 128 + SIGKILL);
    k = spawn([&] {
        auto m = mimic();
        for (int i = 0; i < 3; ++i) m.append(record("PO" + std::to_string(i), 500 + i));
        return 0;
    });
    ASSERT_EQ(wait_for(k), 0);
    auto& wa = open_shared();
    EXPECT_EQ(wa.reccount(), 44u);  // 40, ours half-appended, the other program's three
    expect_sound(wa);
    wa.set_order(1);
    EXPECT_TRUE(wa.seek(rt::Value("PO2")));
    EXPECT_EQ(wa.recno(), 44u);
}

// An index header marked "UPD!" (left by an interrupted update) while another program has the table and the
// index open: the index is rebuilt in place with every writer locked out, not refused for a sharing violation.
TEST_F(Crash, AMarkedIndexIsRebuiltInPlaceBesideAnotherProgram) {
    std::string bytes = testsupport::read_bytes(byval);
    bytes.replace(1020, 4, "UPD!");
    testsupport::write_bytes(byval, bytes);
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    pid_t k = spawn([&] {
        close(ready[0]);
        close(stop[1]);
        auto tf = OsFile::open(table, true);
        tf.try_flock(false);
        auto xf = OsFile::open(byval, true);
        xf.try_flock(false);
        auto yf = OsFile::open(byid, true);
        yf.try_flock(false);
        char c = 'x';
        if (write(ready[1], &c, 1) != 1) return 4;
        return read(stop[0], &c, 1) >= 0 ? 0 : 5;
    });
    close(ready[1]);
    close(stop[0]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto& wa = open_shared();
    EXPECT_EQ(g_rebuilds, 1);
    expect_sound(wa);
    EXPECT_EQ(testsupport::read_bytes(byval).substr(1020, 4), std::string(4, '\0'));
    close(stop[1]);
    EXPECT_EQ(wait_for(k), 0);
    close(ready[0]);
}

// An exclusive session keeps index pages in memory; killed before writing them, it must not leave an index that
// a program ignoring our markers takes for complete. The next open rebuilds it; committed records are there.
TEST_F(Crash, AnExclusiveSessionKilledLeavesNoIndexThatLooksComplete) {
    kill_exclusive_session(1500, 999);
    if (HasFatalFailure()) return;
    for (const auto& [path, type] :
         {std::pair{byid, rt::ntx::KeyType::Character}, std::pair{byval, rt::ntx::KeyType::Numeric}}) {
        auto seen = dbftest::Mimic::read_index(path, type, (dir / "COPY.NTX").string());
        if (seen) {
            EXPECT_EQ(seen->size(), dbftest::Mimic(table, {}).count_by_size()) << path;
        }
    }
    auto& wa = open_shared();
    EXPECT_GE(wa.reccount(), 1040u);  // what was committed, and what was written after it is counted as well
    expect_sound(wa);
    wa.set_order(1);
    EXPECT_TRUE(wa.seek(rt::Value("E999")));
}

// Killed in the middle of an index update of several pages: the index is rebuilt at the next open (nobody else
// writes then), and nothing written before is lost.
TEST_F(Crash, KilledInThePageSplitOfAnIndex) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t k = our_writer(Probe::IndexHalfWritten, 1, [&](WorkArea& wa) {
        close(fds[0]);
        for (std::uint32_t i = 0;; ++i) {
            if (!append_retry(wa)) return;
            wa.put("ID", rt::Value("P" + std::to_string(i)));
            wa.put("VAL", rt::Value::integer(i));
            wa.unlock_all();
            if (write(fds[1], &i, sizeof i) != sizeof i) return;
        }
    });
    close(fds[1]);
    std::uint32_t got = 0, done = 0;
    bool any = false;
    while (read(fds[0], &got, sizeof got) == sizeof got) {
        done = got;
        any = true;
    }
    close(fds[0]);
    ASSERT_EQ(wait_for(k), 128 + SIGKILL);
    auto& wa = open_shared();
    EXPECT_GE(g_rebuilds, 1);
    expect_sound(wa);
    wa.set_order(1);
    if (any) {
        EXPECT_TRUE(wa.seek(rt::Value("P" + std::to_string(done))));
    }
}

// Rounds of our writer killed at a random moment (or at a random weak point) while the other program writes the
// same table: after each, the next open leaves both indexes consistent with the table and every record our
// writer finished is there.
TEST_F(Crash, RandomKillsBesideAWritingProgram) {
    std::mt19937 rng(20261214);
    std::uint32_t ours_done = 0;
    for (int round = 0; round < 100; ++round) {
        int stop[2], prog[2];
        ASSERT_EQ(pipe(stop), 0);
        ASSERT_EQ(pipe(prog), 0);
        pid_t other = spawn([&] {
            close(stop[1]);
            close(prog[0]);
            close(prog[1]);
            fcntl(stop[0], F_SETFL, O_NONBLOCK);
            auto m = mimic();
            std::mt19937 r(static_cast<unsigned>(round));
            char c;
            try {
                for (int i = 0; read(stop[0], &c, 1) < 0; ++i) {
                    std::uint32_t n = m.count_by_size();
                    if (i % 3 == 2 && n > 0)
                        m.write(1 + r() % n, record("MW" + std::to_string(round) + "_" + std::to_string(i),
                                                    static_cast<int>(r() % 900)));
                    else
                        m.append(record("MA" + std::to_string(round) + "_" + std::to_string(i),
                                        static_cast<int>(r() % 900)));
                }
            } catch (const rt::ntx::NtxError&) {
                // an index our writer left half written when it was killed in a page split: such a program stops
                // with an error, as after a crash of its own, until the index is rebuilt
            } catch (const dbftest::Mimic::Corruption&) {
                // the record our writer was killed on, rewritten before any process of ours took a lock on the
                // table again (none does here until this program stops)
            }
            return 0;
        });
        close(stop[0]);
        Probe points[] = {Probe::RecordWritten, Probe::AppendBeforeCount, Probe::IndexHalfWritten, Probe::IndexRebuilt};
        Probe at = points[rng() % 4];  // IndexRebuilt: never in a writer, so the kill comes from the clock
        int countdown = 1 + static_cast<int>(rng() % 20);
        pid_t ours = our_writer(at, countdown, [&, round](WorkArea& wa) {
            close(prog[0]);
            std::mt19937 r(static_cast<unsigned>(round) * 7 + 1);
            for (std::uint32_t i = 0;; ++i) {
                if (i % 4 == 3) {
                    std::uint32_t n = wa.reccount();
                    wa.go_to(1 + r() % n);
                    if (wa.lock_record(0)) {
                        wa.put("VAL", rt::Value::integer(static_cast<long long>(r() % 900)));
                        wa.put("ID", rt::Value("OW" + std::to_string(round) + "_" + std::to_string(i)));
                    }
                    wa.unlock_all();
                    continue;
                }
                if (!append_retry(wa)) return;
                wa.put("ID", rt::Value("OA" + std::to_string(round) + "_" + std::to_string(i)));
                wa.put("VAL", rt::Value::integer(static_cast<long long>(r() % 900)));
                wa.unlock_all();
                std::uint32_t rec = wa.recno();
                if (write(prog[1], &rec, sizeof rec) != sizeof rec) return;
            }
        });
        close(prog[1]);
        std::vector<std::uint32_t> finished;
        std::uint32_t rec = 0;
        // Every other round the clock starts after our writer's first finished record (or its death at a weak
        // point): on a loaded machine the kill would otherwise come before any record was finished.
        if (round % 2 == 0 && read(prog[0], &rec, sizeof rec) == sizeof rec) finished.push_back(rec);
        usleep(2000 + rng() % 30000);
        kill(ours, SIGKILL);
        int st = wait_for(ours);
        ASSERT_TRUE(st == 128 + SIGKILL) << "round " << round << ": our writer ended with " << st;
        while (read(prog[0], &rec, sizeof rec) == sizeof rec) finished.push_back(rec);
        close(prog[0]);
        close(stop[1]);
        ASSERT_EQ(wait_for(other), 0) << "round " << round;
        auto& wa = open_shared();
        ASSERT_EQ(wa.verify_order(1), std::nullopt) << "round " << round;
        ASSERT_EQ(wa.verify_order(2), std::nullopt) << "round " << round;
        for (std::uint32_t r : finished) ASSERT_LE(r, wa.reccount()) << "round " << round;
        ours_done += static_cast<std::uint32_t>(finished.size());
        ws().close_all();
    }
    EXPECT_GT(ours_done, 0u);
}

// A station of ours that has the table open when a writer dies puts the dead writer's record right at its next
// lock, whatever it locks, without waiting for its own next open: the other programs' rewrite of that record then
// finds it under its present key (such a program ends with "corruption" when it does not).
TEST_F(Crash, TheFirstLockAfterAWriterDiedRepairsItsRecord) {
    struct Case {
        const char* lock;
        std::uint32_t rewritten;
        std::function<bool(WorkArea&)> take;
    };
    const Case cases[] = {
        {"another record", 3, [](WorkArea& wa) { return wa.lock_record(20); }},
        {"the record itself", 4, [](WorkArea& wa) { return wa.lock_record(4); }},
        {"the file", 5, [](WorkArea& wa) { return wa.lock_file(); }},
        {"an append", 6, [](WorkArea& wa) { return wa.append_blank(); }},
    };
    // Open before the writer dies, before it made the crash state; in an area of its own, which the children
    // (forked with it open) leave alone.
    ws().use(2, table, "ST", {OpenMode::Shared, false});
    auto& station = ws().area(2);
    station.order_add(byid);
    station.order_add(byval);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        const std::string id = "ZM" + std::to_string(c.rewritten);
        pid_t k = our_writer(Probe::RecordWritten, 1, [&](WorkArea& wa) {
            wa.go_to(c.rewritten);
            wa.lock_record(0);
            wa.put("ID", rt::Value(id));
            wa.unlock_all();
        });
        ASSERT_EQ(wait_for(k), 128 + SIGKILL);
        station.go_to(30);
        ASSERT_TRUE(c.take(station));
        if (std::string(c.lock) != "an append") {
            // the repair leaves the station where it was
            EXPECT_EQ(station.recno(), 30u);
            EXPECT_EQ(station.get_text(0), dbftest::dbf_pad("S30", 12));
        }
        station.unlock_all();
        k = spawn([&] {
            auto m = mimic();
            m.write(c.rewritten, record("OBCY" + std::to_string(c.rewritten), 600));
            return 0;
        });
        EXPECT_EQ(wait_for(k), 0) << "the other program's rewrite of record " << c.rewritten << " failed";
    }
    ws().close_all();
    auto& wa = open_shared();
    expect_sound(wa);
    wa.set_order(1);
    EXPECT_TRUE(wa.seek(rt::Value("OBCY6")));
    EXPECT_EQ(wa.recno(), 6u);
}

// A record our writer appended and died before finishing (blank, or with only some fields written) is marked
// deleted by the repair and stays in the file, so every program counts the same records. What the writer
// finished (unlocked, committed), blank or not, stays a current record.
TEST_F(Crash, AnAppendNeverFinishedIsMarkedDeleted) {
    struct Case {
        const char* writer;
        bool deleted;
        std::function<void(WorkArea&)> work;  // ends with the writer killed
    };
    const Case cases[] = {
        {"appended and died", true, [](WorkArea& wa) { append_retry(wa); }},
        {"wrote its key fields and died", true,
         [](WorkArea& wa) {
             append_retry(wa);
             wa.put("ID", rt::Value("KLUCZ"));
             wa.flush();
         }},
        {"killed between its first write and the indexes", true,
         [](WorkArea& wa) {
             g_armed = true;
             g_kill_at = Probe::RecordWritten;
             g_kill_countdown = 1;
             append_retry(wa);
             wa.put("ID", rt::Value("POL"));
             wa.flush();
         }},
        {"left it blank on purpose and unlocked it", false,
         [](WorkArea& wa) {
             append_retry(wa);
             wa.unlock_all();
         }},
        {"filled and committed it", false,
         [](WorkArea& wa) {
             append_retry(wa);
             wa.put("ID", rt::Value("GOTOWY"));
             wa.put("VAL", rt::Value::integer(7));
             wa.commit();
         }},
        {"filled it and went on to another record", false,
         [](WorkArea& wa) {
             append_retry(wa);
             wa.put("ID", rt::Value("DALEJ"));
             wa.go_to(2);
             wa.lock_record(0);
         }},
    };
    std::uint32_t expected = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        pid_t k = spawn([&] {
            c.work(open_shared());
            raise(SIGKILL);
            return 0;
        });
        ASSERT_EQ(wait_for(k), 128 + SIGKILL);
        ++expected;
        auto& wa = open_shared();
        EXPECT_EQ(wa.reccount(), expected);
        EXPECT_EQ(dbftest::Mimic(table, {}).count_by_size(), expected);
        wa.go_to(expected);
        EXPECT_EQ(wa.deleted(), c.deleted);
        expect_sound(wa);
        ws().close_all();
    }
}

// Another program that rewrote the record our dead writer left unfinished (before any of ours opened the table)
// made a complete write of its own: the repair keeps it, puts its keys right and marks nothing deleted.
TEST_F(Crash, AnotherProgramsWriteOverAnUnfinishedAppendIsKept) {
    const std::pair<const char*, std::function<void(WorkArea&)>> writers[] = {
        {"appended and died", [](WorkArea& wa) { append_retry(wa); }},
        {"wrote its key fields and died",
         [](WorkArea& wa) {
             append_retry(wa);
             wa.put("ID", rt::Value("NASZ"));
             wa.flush();
         }},
        {"killed between its log and its write",
         [](WorkArea& wa) {
             g_armed = true;
             g_kill_at = Probe::RecordWritten;
             g_kill_countdown = 1;
             append_retry(wa);
             wa.put("ID", rt::Value("POL"));
             wa.flush();
         }},
    };
    std::uint32_t n = 40;
    for (const auto& [writer, work] : writers) {
        SCOPED_TRACE(writer);
        pid_t k = spawn([&] {
            work(open_shared());
            raise(SIGKILL);
            return 0;
        });
        ASSERT_EQ(wait_for(k), 128 + SIGKILL);
        ++n;
        const std::string theirs = record("OBCY" + std::to_string(n), 900 + static_cast<int>(n));
        try {
            mimic().write(n, theirs, false);
        } catch (const dbftest::Mimic::Corruption&) {}
        auto& wa = open_shared();
        ASSERT_EQ(wa.reccount(), n);
        wa.go_to(n);
        EXPECT_FALSE(wa.deleted());
        EXPECT_EQ(wa.get("ID").text(), dbftest::dbf_pad("OBCY" + std::to_string(n), 12));
        wa.set_order(1);
        EXPECT_TRUE(wa.seek(rt::Value(dbftest::dbf_pad("OBCY" + std::to_string(n), 12)), false));
        EXPECT_EQ(wa.recno(), n);
        expect_sound(wa);
        ws().close_all();
    }
}

// After an exclusive session died with index pages in memory, one record lock held by another program keeps the
// index from being rebuilt. A station opens the table all the same and reads through a copy of its own (told in
// Polish that the repair waits), writes nothing meanwhile, and its first lock after the other program let go
// rebuilds the file in place.
TEST_F(Crash, AStationReadsWhileTheRepairWaitsForAnotherProgramsLock) {
    kill_exclusive_session(300);
    const std::string scratch = (dir / "COPY.NTX").string();
    ASSERT_FALSE(dbftest::Mimic::read_index(byid, rt::ntx::KeyType::Character, scratch)) << "left looking complete";
    Holder other;
    hold_record(other, 7);
    std::vector<std::string> notes;
    auto prev = set_warning_handler(
        [&](const std::string&, const std::string& text, const std::string&) { notes.push_back(text); });
    WorkArea* opened = nullptr;
    EXPECT_NO_THROW(opened = &open_shared());
    set_warning_handler(prev);
    ASSERT_NE(opened, nullptr);
    auto& wa = *opened;
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(notes[0].find("czeka na inne stanowiska"_cp), std::string::npos) << notes[0];
    wa.set_order(1);
    EXPECT_TRUE(wa.seek(rt::Value("S5")));
    EXPECT_EQ(wa.recno(), 5u);
    wa.set_order(2);
    EXPECT_TRUE(wa.seek(rt::Value::integer(17)));
    EXPECT_EQ(wa.recno(), 17u);
    EXPECT_FALSE(wa.lock_record(3)) << "written while an index waits for its rebuild";
    EXPECT_FALSE(wa.append_blank());
    EXPECT_FALSE(dbftest::Mimic::read_index(byid, rt::ntx::KeyType::Character, scratch));
    other.release();
    EXPECT_TRUE(wa.lock_record(3));
    wa.unlock_all();
    EXPECT_EQ(wa.reccount(), 340u);  // the dead session's records, counted once nobody could be appending
    expect_sound(wa);
    for (const auto& [path, type] :
         {std::pair{byid, rt::ntx::KeyType::Character}, std::pair{byval, rt::ntx::KeyType::Numeric}}) {
        auto seen = dbftest::Mimic::read_index(path, type, scratch);
        ASSERT_TRUE(seen) << path;
        EXPECT_EQ(seen->size(), 340u) << path;
    }
    wa.set_order(1);
    EXPECT_TRUE(wa.seek(rt::Value("E299")));
}

// The index rebuild that waited for another program's lock runs just before the station's next lock: the station
// stays on the record, end or beginning it stood on, in its order, and what it writes goes to that record.
TEST_F(Crash, ARebuildThatWaitedLeavesTheStationWhereItStood) {
    struct Case {
        const char* where;
        std::function<void(WorkArea&)> go;
        std::function<bool(WorkArea&)> lock;
        bool write = false;
    };
    const Case cases[] = {
        {"on a record found through its order",
         [](WorkArea& wa) {
             wa.set_order(1);
             ASSERT_TRUE(wa.seek(rt::Value("S5")));
         },
         [](WorkArea& wa) { return wa.lock_record(0); }, true},
        {"past the last record",
         [](WorkArea& wa) {
             wa.set_order(2);
             wa.go_bottom();
             wa.skip(1);
         },
         [](WorkArea& wa) { return wa.lock_file(); }},
        {"before the first record",
         [](WorkArea& wa) {
             wa.set_order(1);
             wa.go_top();
             wa.skip(-1);
         },
         [](WorkArea& wa) { return wa.lock_file(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        kill_exclusive_session(300);
        Holder other;
        hold_record(other, 7);
        auto prev = set_warning_handler([](const std::string&, const std::string&, const std::string&) {});
        auto& wa = open_shared();
        set_warning_handler(prev);
        c.go(wa);
        const std::uint32_t recno = wa.recno();
        const bool eof = wa.eof(), bof = wa.bof();
        const int order = wa.order();
        const std::string id = wa.get_text(0);
        other.release();
        g_rebuilds = 0;
        ASSERT_TRUE(c.lock(wa));
        EXPECT_GE(g_rebuilds, 1) << "the waiting index was not rebuilt at the lock";
        if (!eof) {
            EXPECT_EQ(wa.recno(), recno);  // past the end: after the records the rebuild counted
        }
        EXPECT_EQ(wa.eof(), eof);
        EXPECT_EQ(wa.bof(), bof);
        EXPECT_EQ(wa.order(), order);
        EXPECT_EQ(wa.get_text(0), id);
        if (c.write) {
            wa.put("VAL", rt::Value::integer(-77));
            wa.commit();
        }
        wa.unlock_all();
        expect_sound(wa);
        ws().close_all();
    }
    auto& wa = open_shared();
    wa.set_order(2);
    ASSERT_TRUE(wa.seek(rt::Value::integer(-77)));
    EXPECT_EQ(wa.recno(), 5u);
    wa.skip(1);
    EXPECT_NE(wa.get_number(1), -77) << "written to record " << wa.recno() << " as well";
}

// Our writer killed after moving a record's entry in one index and before the other: another program then rewrites
// the record and, not finding its present key in the second index, puts the new key in all the same. Whether that
// rewrite takes the record back to its old values, to new ones, or changes only one field, the repair (at the next
// open, or at the first lock of a station open all along) leaves the record in every index exactly once.
TEST_F(Crash, ARecordLeftHalfIndexedAndRewrittenElsewhereEndsInEveryIndexOnce) {
    struct Case {
        const char* rewrite;
        std::string id;  // "" keeps the record's old ID, "=" what our writer wrote, else this and the record number
        int val;         // 0 keeps its old VAL, -1 what our writer wrote, else this plus the record number
    };
    const Case cases[] = {
        {"back to its old values", "", 0},
        {"to values of its own", "OBCY", 600},
        {"the old key of the first index, ours of the second", "", -1},
        {"ours of the first index, a new one of the second", "=", 700},
    };
    // Open before any writer dies, in an area of its own, which the children (forked with it open) leave alone.
    ws().use(2, table, "ST", {OpenMode::Shared, false});
    auto& station = ws().area(2);
    station.order_add(byid);
    station.order_add(byval);
    std::uint32_t recno = 2;
    for (const bool at_open : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.rewrite) + (at_open ? ", repaired at the open" : ", repaired at a lock"));
            ++recno;
            const std::string ours = "ZM" + std::to_string(recno);
            const int our_val = -static_cast<int>(recno);
            pid_t k = our_writer(Probe::IndexUpdated, 1, [&](WorkArea& wa) {
                wa.go_to(recno);
                wa.lock_record(0);
                wa.put("ID", rt::Value(ours));
                wa.put("VAL", rt::Value::integer(our_val));
                wa.unlock_all();
            });
            ASSERT_EQ(wait_for(k), 128 + SIGKILL);
            const std::string id = c.id.empty()  ? "S" + std::to_string(recno)
                                   : c.id == "=" ? ours
                                                 : c.id + std::to_string(recno);
            const int val = c.val == 0    ? static_cast<int>(recno)
                            : c.val == -1 ? our_val
                                          : c.val + static_cast<int>(recno);
            k = spawn([&] {
                mimic().write(recno, record(id, val), false);
                return 0;
            });
            ASSERT_EQ(wait_for(k), 0);
            if (at_open) {
                auto& wa = open_shared();
                expect_sound(wa);
                ws().close(1);
            } else {
                ASSERT_TRUE(station.lock_record(20));
                station.unlock_all();
            }
            EXPECT_EQ(station.verify_order(1), std::nullopt);
            EXPECT_EQ(station.verify_order(2), std::nullopt);
            station.set_order(2);
            EXPECT_TRUE(station.seek(rt::Value::integer(val)));
            EXPECT_EQ(station.recno(), recno);
        }
    }
}

namespace {

// A full disk at the side file: the record write that needs its log does not happen, the error says so, and no empty
// log is left beside the table (then, with room again, the same write goes through).
TEST_F(Crash, NoRecordWriteWithoutItsLogOnAFullDisk) {
    namespace fault = rt::fs::fault;
    const std::string log = table + ".UPD";
    for (const bool empty_log_left_before : {false, true}) {
        SCOPED_TRACE(empty_log_left_before ? "an empty log left by an earlier session" : "no log yet");
        if (empty_log_left_before) {
            const int fd = ::open(log.c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
        const std::string before = testsupport::read_bytes(table);
        auto& wa = open_shared();
        wa.go_to(3);
        ASSERT_TRUE(wa.lock_record(0));
        wa.put("VAL", rt::Value::integer(999));
        fault::arm({fault::Kind::write, 1, fault::Effect::enospc});
        int os = 0;
        try {
            wa.commit();
        } catch (const DbError& e) {
            os = e.os_code();
        }
        fault::disarm();
        EXPECT_EQ(os, dos_code_from_errno(ENOSPC)) << "the full disk named";
        EXPECT_EQ(testsupport::read_bytes(table), before) << "the table written without its log";
        EXPECT_FALSE(std::filesystem::exists(log) && std::filesystem::file_size(log) == 0) << "an empty log left";
        wa.put("VAL", rt::Value::integer(998));
        wa.commit();
        wa.go_to(3);
        EXPECT_EQ(wa.get("VAL").number(), 998);
        expect_sound(wa);
        ws().close_all();
    }
}

}  // namespace
