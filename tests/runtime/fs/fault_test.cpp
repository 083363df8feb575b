// The fault gate: the plans it reads, which changes it counts, and what each effect does to the n-th change and
// to the changes after it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <string>

#include "fs_fixture.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/fs/files.hpp"
#include "support/test_support.hpp"

namespace {

namespace fault = rt::fs::fault;
using fstest::FsTest;

// A plan reads effect, kind and number, with an optional "op" at the end. The number counts from
// 1, so 0 is refused, as is one too large for 64 bits. The word "torn" gives torn_kill, the effect
// that ends the process.
TEST(FaultPlan, TextsOfTheEnvironment) {
    struct Case {
        const char* text;
        bool valid;
        fault::Kind kind = fault::Kind::write;
        std::uint64_t at = 0;
        fault::Effect effect = fault::Effect::fail;
        bool from_operation = false;
    } cases[] = {
        {"kill:write:3", true, fault::Kind::write, 3, fault::Effect::kill},
        {"torn:write:12", true, fault::Kind::write, 12, fault::Effect::torn_kill},
        {"fail:name:1", true, fault::Kind::name, 1, fault::Effect::fail},
        {"enospc:write:2:op", true, fault::Kind::write, 2, fault::Effect::enospc, true},
        {"", false},
        {"kill:write:0", false},
        {"kill:write:-1", false},
        {"kill:write:", false},
        {"kill:disk:1", false},
        {"crash:write:1", false},  // the in-process effects are for tests, not for a program's environment
        {"kill:write:3:later", false},
        {"kill:write:99999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = fault::parse(c.text);
        ASSERT_EQ(p.has_value(), c.valid);
        if (!p) continue;
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->at, c.at);
        EXPECT_EQ(p->effect, c.effect);
        EXPECT_EQ(p->from_operation, c.from_operation);
    }
}

// The gate's state belongs to the whole process. It is disarmed before the base class tears down,
// so a plan still armed, or a process counted as dead, cannot affect the cleanup or the next test.
class Fault : public FsTest {
protected:
    std::string read(const std::string& name) const { return testsupport::read_bytes(drive_c() / name); }
    void TearDown() override {
        fault::disarm();
        FsTest::TearDown();
    }
    // Three writes of "aaaa", "bbbb", "cccc" through the file toolkit; each one's result.
    std::vector<bool> three_writes(const std::string& win) {
        rt::fs::Fd fd = rt::fs::open_file(win, rt::fs::Access::write, rt::fs::Disposition::create_always);
        std::vector<bool> ok;
        for (const char* piece : {"aaaa", "bbbb", "cccc"}) ok.push_back(rt::fs::write_all(fd.get(), piece));
        return ok;
    }
};

TEST_F(Fault, EachEffectAtTheSecondWrite) {
    struct Case {
        fault::Effect effect;
        std::vector<bool> results;
        std::string content;
        bool dead;
        int err;
    } cases[] = {
        // The one write fails; the ones after it go on.
        {fault::Effect::fail, {true, false, true}, "aaaacccc", false, EIO},
        {fault::Effect::enospc, {true, false, true}, "aaaacccc", false, ENOSPC},
        // The process "died" there: nothing more reaches the file, and its code is told every write went well.
        {fault::Effect::crash, {true, true, true}, "aaaa", true, 0},
        {fault::Effect::torn, {true, true, true}, "aaaabb", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        fault::arm({fault::Kind::write, 2, c.effect});
        errno = 0;
        std::vector<bool> results;
        {
            // The writes are spelled out here because errno has to be read right after the one
            // that fails. The inner block closes the file before it is renamed.
            rt::fs::Fd fd = rt::fs::open_file("C:\\F.TXT", rt::fs::Access::write, rt::fs::Disposition::create_always);
            for (const char* piece : {"aaaa", "bbbb", "cccc"}) {
                results.push_back(rt::fs::write_all(fd.get(), piece));
                if (!results.back()) {
                    EXPECT_EQ(errno, c.err);
                }
            }
        }
        EXPECT_EQ(results, c.results);
        EXPECT_TRUE(fault::fired());
        EXPECT_EQ(fault::dead(), c.dead);
        // After a crash a rename or an unlink is left out too.
        rt::fs::rename_file("C:\\F.TXT", "C:\\G.TXT");
        // After a plain failure the plan is used up and the rename goes through, so F.TXT is gone;
        // after a crash it is still there. That is why dead also tells which name to expect.
        EXPECT_EQ(rt::fs::file_exists("C:\\F.TXT"), c.dead);
        // Has to come after fired and dead have been read and before the file is erased, since an
        // unlink by a dead process is left out.
        fault::disarm();
        EXPECT_EQ(read(c.dead ? "F.TXT" : "G.TXT"), c.content);
        rt::fs::erase_file(c.dead ? "C:\\F.TXT" : "C:\\G.TXT");
    }
}

// The plan counts name changes alone, so the three writes pass. The rename is the first change and
// the erase the second, which fails and leaves the file in place. The last erase succeeds because
// the effect strikes once.
TEST_F(Fault, RenamesAndUnlinksAreCountedApartFromWrites) {
    fault::arm({fault::Kind::name, 2, fault::Effect::fail});
    EXPECT_EQ(three_writes("C:\\A.TXT"), (std::vector<bool>{true, true, true}));
    rt::fs::rename_file("C:\\A.TXT", "C:\\B.TXT");
    std::error_code ec;
    EXPECT_FALSE(rt::fs::erase_file("C:\\B.TXT", ec));
    EXPECT_TRUE(rt::fs::file_exists("C:\\B.TXT"));
    EXPECT_EQ(fault::seen(fault::Kind::name), 2u);
    EXPECT_EQ(fault::seen(fault::Kind::write), 3u);
    EXPECT_TRUE(rt::fs::erase_file("C:\\B.TXT", ec));
}

// Counting starts at operation_begins, so number 1 is the first write after that call and the
// three before it do not use up the plan.
TEST_F(Fault, APlanCountedFromTheOperationLetsEarlierWritesThrough) {
    fault::Plan p{fault::Kind::write, 1, fault::Effect::fail};
    p.from_operation = true;
    fault::arm(p);
    EXPECT_EQ(three_writes("C:\\A.TXT"), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(fault::fired());
    fault::operation_begins();
    EXPECT_EQ(three_writes("C:\\B.TXT"), (std::vector<bool>{false, true, true}));
}

// The killing effects end the process they strike, so each runs in a child, and the parent reads
// what reached the disk. The plan is armed after the fork and leaves the parent's gate alone.
TEST_F(Fault, AKillEndsTheProcessAtTheWriteWithHalfOfItForATornOne) {
    for (fault::Effect e : {fault::Effect::kill, fault::Effect::torn_kill}) {
        const pid_t pid = fork();
        if (pid == 0) {
            fault::arm({fault::Kind::write, 2, e});
            three_writes("C:\\K.TXT");
            // Reached if the kill did not happen; the parent then sees a normal exit and
            // WIFSIGNALED fails. _exit keeps the child from running the exit handlers and flushing
            // the buffers it copied from the parent.
            _exit(0);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(WIFSIGNALED(st));
        EXPECT_EQ(WTERMSIG(st), SIGKILL);
        EXPECT_EQ(read("K.TXT"), e == fault::Effect::kill ? "aaaa" : "aaaabb");
    }
}

}  // namespace
