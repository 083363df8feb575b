// The index check on a live table: beside a program appending it reads table and index as of one moment (under
// the table's locks), in this process and as `xbtool verify`; right after one of our writers died in the middle of
// a record write it tells the interrupted update (which the next open puts right) from damage.
#include "fixture_util.hpp"
#include "mimic.hpp"

#include "runtime/dbf/probe.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/ntx/ntx.hpp"
#include "runtime/xbase/functions.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include "support/child_process.hpp"
#include "support/test_support.hpp"

using namespace rt::dbf;

namespace {

using rt::dbf::ws;

using testsupport::spawn;
using testsupport::wait_for;

bool g_armed = false;
void kill_after_record_write(Probe p) {
    if (g_armed && p == Probe::RecordWritten) raise(SIGKILL);
}

class LiveCheck : public ::testing::Test {
protected:
    void SetUp() override {
        install_workareas();
        ws().set_hide_deleted(true);
        table = (dir / "ZYWA.DBF").string();
        byid = (dir / "ZYID.NTX").string();
        byval = (dir / "ZYVAL.NTX").string();
        dbftest::make_id_val_table(table, byid, byval);
    }
    void TearDown() override {
        ws().close_all();
        set_probe(nullptr);
    }

    WorkArea& open(bool readonly) {
        ws().use(1, table, "", {OpenMode::Shared, readonly});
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
    // A program that puts a new record's keys in before it counts the record, a moment later, all under its
    // append lock (the mimic counts it first).
    int append_counting_last(int n, int go) {
        auto dbf = OsFile::open(table, true);
        if (!dbf.try_flock(false)) return 5;
        char head[32];
        dbf.read_exact(0, head, sizeof head);
        const std::uint64_t hlen = static_cast<unsigned char>(head[8]) | (static_cast<unsigned char>(head[9]) << 8);
        const std::uint64_t rlen = static_cast<unsigned char>(head[10]) | (static_cast<unsigned char>(head[11]) << 8);
        std::vector<OsFile> held;
        std::vector<std::unique_ptr<rt::ntx::Index>> idx;
        for (const auto& [path, type] :
             {std::pair{byid, rt::ntx::KeyType::Character}, std::pair{byval, rt::ntx::KeyType::Numeric}}) {
            held.push_back(OsFile::open(path, false));
            held.back().try_flock(false);
            idx.push_back(rt::ntx::Index::open(path, {type, true, false, [](rt::ntx::MultiPage) {}}));
        }
        for (int i = 0; i < n; ++i) {
            std::string rec = record("P" + std::to_string(i), 3000 + i);
            dbf.lock_range(kLockBase, 1, true, true);
            auto r = static_cast<std::uint32_t>((dbf.size() - hlen) / rlen) + 1;
            dbf.write_at(hlen + (r - 1) * rlen, (rec + '\x1A').data(), rec.size() + 1);
            dbf.lock_range(kLockBase + r, 1, true, true);
            idx[0]->insert(rec.substr(1, 12), r);
            idx[1]->insert(rt::ntx::numeric_key_from_str(rec.substr(13, 8)), r);
            usleep(300);
            for (int b = 0; b < 4; ++b) head[4 + b] = static_cast<char>((r >> (8 * b)) & 0xFF);
            dbf.write_at(4, head + 4, 4);
            dbf.unlock_range(kLockBase + r, 1);
            dbf.unlock_range(kLockBase, 1);
            if (i == 0 && write(go, "x", 1) != 1) return 4;
            // Between appends a program does other work. Without a pause the lock was free for under a
            // microsecond a turn, and a check (which waits a few seconds for the writers to leave) found no
            // moment on a two-core machine.
            usleep(100);
        }
        return 0;
    }
    // Another program appending `n` records in a child; returns once it has appended the first.
    pid_t appender(int n, bool counting_last = false) {
        int go[2];
        if (pipe(go) != 0) return -1;
        pid_t k = spawn([&] {
            close(go[0]);
            if (counting_last) return append_counting_last(n, go[1]);
            auto m = mimic();
            for (int i = 0; i < n; ++i) {
                m.append(record("L" + std::to_string(i), 2000 + i));
                if (i == 0 && write(go[1], "x", 1) != 1) return 4;
            }
            return 0;
        });
        close(go[1]);
        char c = 0;
        if (read(go[0], &c, 1) != 1) k = -1;
        close(go[0]);
        return k;
    }
    static bool ended(pid_t& k) {
        int status = 0;
        if (k <= 0 || waitpid(k, &status, WNOHANG) != k) return false;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        k = 0;
        return true;
    }
    testsupport::CommandResult xbtool_verify() {
        return testsupport::run_command(testsupport::program_dir() + "/xbtool verify '" + table + "' '" + byid + "' '" +
                                        byval + "' 2>&1");
    }

    testsupport::TempDir dir;
    std::string table, byid, byval;
};

// The count was read before the entries: a record appended in between showed as an entry beyond the table.
TEST_F(LiveCheck, BesideAnAppendingProgramTheCheckSeesOneMoment) {
    struct Case {
        bool readonly, counting_last;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        const bool readonly = c.readonly;
        SCOPED_TRACE(std::string(readonly ? "read-only" : "writable") + (c.counting_last ? ", counted last" : ""));
        pid_t k = appender(300, c.counting_last);
        ASSERT_GT(k, 0);
        auto& wa = open(readonly);
        int checks = 0;
        for (; checks < 200 && !ended(k); ++checks)
            ASSERT_EQ(wa.verify_order(1 + checks % 2), std::nullopt) << "check " << checks;
        if (k > 0) {
            EXPECT_EQ(wait_for(k), 0);
        }
        EXPECT_EQ(wa.verify_order(1), std::nullopt);
        EXPECT_EQ(wa.verify_order(2), std::nullopt);
        ws().close_all();
    }
    ws().use(1, table, "", {OpenMode::Shared, true});
    EXPECT_EQ(ws().area(1).reccount(), 1240u);
}

TEST_F(LiveCheck, XbtoolVerifyBesideAnAppendingProgram) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool in " + testsupport::program_dir());
    std::uint32_t records = 40;
    for (bool counting_last : {false, true}) {
        SCOPED_TRACE(counting_last ? "counted last" : "counted first");
        const int n = counting_last ? 5000 : 3000;
        pid_t k = appender(n, counting_last);
        ASSERT_GT(k, 0);
        for (int runs = 0; runs < 20 && !ended(k); ++runs) {
            auto r = xbtool_verify();
            ASSERT_EQ(r.status, 0) << "run " << runs << ": " << r.out;
        }
        if (k > 0) {
            EXPECT_EQ(wait_for(k), 0);
        }
        records += static_cast<std::uint32_t>(n);
        auto r = xbtool_verify();
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, std::to_string(records) + " records, 2 index file(s) consistent\n");
    }
}

// Killed after the record write and before its index changes: the check says the update was interrupted, for
// the record concerned and the index that misses it, until an open puts it right.
TEST_F(LiveCheck, AWriterKilledMidUpdateIsReportedAsInterrupted) {
    pid_t k = spawn([this] {
        set_probe(kill_after_record_write);
        auto& wa = open(false);
        wa.go_to(7);
        if (!wa.lock_record(7)) return 3;
        wa.put("ID", rt::Value("ZMIENIONY"));
        g_armed = true;
        wa.unlock_all();
        return 0;
    });
    ASSERT_EQ(wait_for(k), 128 + SIGKILL);
    {
        auto& wa = open(true);
        auto fault = wa.verify_order(1);
        ASSERT_TRUE(fault);
        EXPECT_NE(fault->find("record 7: its update was interrupted"), std::string::npos) << *fault;
        EXPECT_EQ(wa.verify_order(2), std::nullopt);  // the value did not change: that index is right
        ws().close_all();
    }
    if (testsupport::program_built("xbtool")) {
        auto r = xbtool_verify();
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("ZYID.NTX: record 7: its update was interrupted"), std::string::npos) << r.out;
    }
    // damage that no dead writer explains stays damage (record 3 comes first in the order of the keys)
    {
        auto t = Table::open(table, {OpenMode::Shared, false});
        std::string rec(t->record_len(), ' ');
        t->read_record(3, rec.data());
        rec.replace(1, 12, dbftest::dbf_pad("INNY", 12));
        t->write_record(3, rec.data());
    }
    for (bool repaired : {false, true}) {
        auto& wa = open(!repaired);  // the writable open puts record 7 right
        EXPECT_EQ(wa.verify_order(1), byid + ": record 3 is under a stale key");
        EXPECT_EQ(wa.verify_order(2), std::nullopt);
        ws().close_all();
    }
}

}  // namespace
