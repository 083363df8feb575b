// Tables in a folder on a network file system: the Linux NFS client turns flock() into a lock of the whole file in
// the byte-range scheme. Here flock() is emulated that way (while a test asks for it) and stations are child
// processes: with the network open-mode lock every open mode and every record and append lock works as on a local
// disk; with the local one the first shared open would keep every station from locking a record.
#include "fixture_util.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/table.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include "support/child_process.hpp"

namespace {
std::atomic<bool> g_emulate_nfs_flock{false};
}  // namespace

// Every flock() of this test program: the kernel's, or while a test asks for it the way an NFS client does it.
extern "C" int flock(int fd, int op) {
    if (!g_emulate_nfs_flock) return static_cast<int>(syscall(SYS_flock, fd, op));
    struct flock fl {};
    fl.l_whence = SEEK_SET;
    const int kind = op & ~LOCK_NB;
    fl.l_type = static_cast<short>(kind == LOCK_SH ? F_RDLCK : kind == LOCK_EX ? F_WRLCK : F_UNLCK);
    int r = fcntl(fd, (op & LOCK_NB) ? F_SETLK : F_SETLKW, &fl);
    if (r != 0 && errno == EACCES) errno = EWOULDBLOCK;
    return r;
}

using namespace rt::dbf;

namespace {

using testsupport::spawn;
using testsupport::wait_for;

class NetworkLocks : public ::testing::Test {
protected:
    void SetUp() override {
        table = (dir / "SIEC.DBF").string();
        Table::create(table, {{"ID", 'C', 8, 0}});
        auto t = Table::open(table, {OpenMode::Exclusive, false});
        std::string rec = t->blank_record();
        for (int i = 0; i < 3; ++i) t->append_record(rec.data());
        t.reset();
        g_emulate_nfs_flock = true;
    }
    void TearDown() override {
        g_emulate_nfs_flock = false;
        unsetenv("DOVUR_NETWORK_LOCKS");
    }
    // What another station can do while this one holds the table open shared.
    struct Station {
        bool shared_open, record_lock, append_lock, exclusive_open;
    };
    Station other_station() {
        pid_t pid = spawn([&] {
            int bits = 0;
            try {
                auto t = Table::open(table, {OpenMode::Shared, false});
                bits |= 1;
                if (t->lock_record(2)) bits |= 2;
                if (t->lock_append()) bits |= 4;
            } catch (const DbError&) {}
            try {
                Table::open(table, {OpenMode::Exclusive, false});
                bits |= 8;
            } catch (const DbError&) {}
            return bits;
        });
        int bits = wait_for(pid);
        return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    }

    testsupport::TempDir dir;
    std::string table;
};

TEST_F(NetworkLocks, OpenModesAndRecordLocksWorkBesideEmulatedFlock) {
    setenv("DOVUR_NETWORK_LOCKS", "1", 1);
    {
        auto mine = Table::open(table, {OpenMode::Shared, false});
        EXPECT_TRUE(mine->lock_record(1));
        Station s = other_station();
        EXPECT_TRUE(s.shared_open);
        EXPECT_TRUE(s.record_lock) << "a record lock refused beside a shared open";
        EXPECT_TRUE(s.append_lock);
        EXPECT_FALSE(s.exclusive_open) << "opened exclusively while another station has the table open";
    }
    {
        // held exclusively here: nobody else opens it at all
        auto mine = Table::open(table, {OpenMode::Exclusive, false});
        Station s = other_station();
        EXPECT_FALSE(s.shared_open);
        EXPECT_FALSE(s.exclusive_open);
    }
    // closed everywhere: an exclusive open works again
    EXPECT_TRUE(other_station().exclusive_open);
}

// What the network lock mends: with flock emulated and the local open-mode lock, one station's shared open keeps
// every other station from its record locks.
TEST_F(NetworkLocks, TheLocalOpenModeLockConflictsWithRecordLocksThere) {
    setenv("DOVUR_NETWORK_LOCKS", "0", 1);
    auto mine = Table::open(table, {OpenMode::Shared, false});
    Station s = other_station();
    EXPECT_TRUE(s.shared_open);
    EXPECT_FALSE(s.record_lock);
}

// On a local disk the open-mode lock stays the flock the other programs see.
TEST_F(NetworkLocks, ALocalDiskKeepsTheFlock) {
    g_emulate_nfs_flock = false;
    unsetenv("DOVUR_NETWORK_LOCKS");
    auto mine = Table::open(table, {OpenMode::Shared, false});
    auto f = OsFile::open(table, false);
    if (f.network_locks()) GTEST_SKIP() << "the test folder lies on a network file system";
    EXPECT_EQ(::flock(f.fd(), LOCK_EX | LOCK_NB), -1) << "no flock held by the shared open";
    EXPECT_EQ(::flock(f.fd(), LOCK_SH | LOCK_NB), 0);
}

}  // namespace
