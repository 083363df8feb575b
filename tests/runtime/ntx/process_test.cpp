// Several real processes on one index file; processes killed mid-update; damaged files.
#include "runtime/ntx/ntx.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

using namespace rt::ntx;
using testsupport::read_bytes;
using testsupport::write_bytes;

namespace {

IndexSpec spec(int size) {
    IndexSpec s;
    s.key_expr = "FIELD->NREWID+FIELD->OPIS";
    s.type = KeyType::Character;
    s.key_size = size;
    return s;
}

std::string key_of(int proc, int i) {
    char k[32];
    std::snprintf(k, sizeof k, "%04d-P%d", (i * 7919 + proc * 13) % 10000, proc);
    std::string s(k);
    s.resize(20, ' ');
    return s;
}

// Runs `body` in a child process; returns its pid. The child exits 0 when the body returned true.
template <class F>
pid_t spawn(F body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 1;
        try {
            rc = body() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
        }
        ::_exit(rc);
    }
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(NtxProcesses, ConcurrentWritersAndAReaderKeepTheIndexSound) {
    testsupport::TempDir dir;
    auto path = dir / "P.NTX";
    KeyList none(20);
    Index::create(path, spec(20), none, {KeyType::Character, true, false});
    const int writers = 4, per = 400;
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; ++w)
        pids.push_back(spawn([&, w] {
            auto idx = Index::open(path, {KeyType::Character, true, false});
            for (int i = 0; i < per; ++i) {
                if (!idx->insert(key_of(w, i), std::uint32_t(w * 100000 + i))) return false;
                // every fifth key is taken out again
                if (i % 5 == 4 && !idx->remove(key_of(w, i - 2), std::uint32_t(w * 100000 + i - 2))) return false;
            }
            return true;
        }));
    // a reader walking the order meanwhile never sees it out of order
    pids.push_back(spawn([&] {
        auto idx = Index::open(path, {KeyType::Character, true, true});
        for (int round = 0; round < 40; ++round) {
            Cursor c(*idx);
            std::string prev;
            for (bool ok = c.first(); ok; ok = c.next()) {
                std::string k(c.key());
                if (k < prev) return false;
                prev = k;
            }
            if (!c.seek("5")) { /* may be absent early on */
            }
        }
        return true;
    }));
    for (pid_t p : pids) EXPECT_EQ(wait_for(p), 0);

    auto idx = Index::open(path, {KeyType::Character, true, true});
    EXPECT_EQ(idx->verify(), std::nullopt);
    std::multiset<std::pair<std::string, std::uint32_t>> got;
    for (auto& e : idx->entries()) got.insert({e.key, e.recno});
    std::multiset<std::pair<std::string, std::uint32_t>> want;
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < per; ++i)
            if (!(i % 5 == 2)) want.insert({key_of(w, i), std::uint32_t(w * 100000 + i)});
    EXPECT_EQ(got, want);
    EXPECT_EQ(idx->header().counter, std::uint16_t(1 + writers * (per + per / 5)));
}

TEST(NtxProcesses, AWriterKilledMidUpdateLeavesASoundOrAFlaggedIndex) {
    testsupport::TempDir dir;
    auto path = dir / "K.NTX";
    int flagged = 0, sound = 0;
    for (int round = 0; round < 12; ++round) {
        KeyList none(20);
        Index::create(path, spec(20), none, {KeyType::Character, true, false});
        pid_t pid = spawn([&] {
            auto idx = Index::open(path, {KeyType::Character, true, false});
            for (int i = 0;; ++i) idx->insert(key_of(round, i), std::uint32_t(i + 1));
            return true;
        });
        ::usleep(20000 + round * 7000);
        ::kill(pid, SIGKILL);
        wait_for(pid);
        try {
            auto idx = Index::open(path, {KeyType::Character, true, false});
            ASSERT_EQ(idx->verify(), std::nullopt);
            // every key added before the kill is there once: the record numbers run from 1 without a gap
            auto e = idx->entries();
            std::set<std::uint32_t> recs;
            for (auto& x : e) recs.insert(x.recno);
            EXPECT_EQ(recs.size(), e.size());
            if (!e.empty()) {
                EXPECT_EQ(*recs.begin(), 1u);
                EXPECT_EQ(*recs.rbegin(), e.size());
            }
            ++sound;
        } catch (const NtxError& err) {
            EXPECT_EQ(err.kind(), NtxError::Kind::Inconsistent) << err.what();
            ++flagged;
        }
    }
    EXPECT_EQ(flagged + sound, 12);
}

// A forked child shares the parent's open file description and with it the update lock: that lock would keep
// neither out of the other's way. The child is refused the inherited handle; one of its own works.
TEST(NtxProcesses, AnIndexOpenedBeforeForkIsRefusedInTheChild) {
    testsupport::TempDir dir;
    auto path = dir / "F.NTX";
    KeyList keys(20);
    for (int i = 0; i < 100; ++i) keys.add(key_of(1, i), i + 1);
    Index::create(path, spec(20), keys, {KeyType::Character, true, false});
    auto idx = Index::open(path, {KeyType::Character, true, false});
    ASSERT_EQ(idx->count(), 100u);
    pid_t pid = spawn([&] {
        try {
            idx->insert(key_of(2, 1), 500);
            return false;
        } catch (const NtxError& e) {
            if (e.kind() != NtxError::Kind::Argument) return false;
        }
        try {
            Cursor c(*idx);
            c.first();
            return false;
        } catch (const NtxError&) {}
        auto own = Index::open(path, {KeyType::Character, true, false});
        return own->insert(key_of(2, 1), 500);
    });
    EXPECT_EQ(wait_for(pid), 0);
    EXPECT_EQ(idx->count(), 101u);
    EXPECT_EQ(idx->verify(), std::nullopt);
}

TEST(NtxDamage, AnInterruptedUpdateIsReportedAndARebuildRepairsIt) {
    testsupport::TempDir dir;
    auto path = dir / "I.NTX";
    KeyList keys(20);
    for (int i = 0; i < 100; ++i) keys.add(key_of(1, i), i + 1);
    auto idx = Index::create(path, spec(20), keys, {KeyType::Character, true, false});
    std::string b = read_bytes(path);
    std::memcpy(b.data() + 1020, "UPD!", 4);
    write_bytes(path, b);
    try {
        Index::open(path, {KeyType::Character, true, true});
        FAIL() << "opened an interrupted index";
    } catch (const NtxError& e) {
        EXPECT_EQ(e.kind(), NtxError::Kind::Inconsistent);
        EXPECT_NE(std::string(e.what()).find("I.NTX"), std::string::npos);
    }
    EXPECT_THROW(idx->insert(key_of(1, 500), 500), NtxError);
    idx->rebuild(keys);
    EXPECT_EQ(idx->verify(), std::nullopt);
    EXPECT_EQ(Index::open(path, {KeyType::Character, true, true})->count(), 100u);
}

// A damaged copy of a reference file: every access fails with a clear error naming the file, or verify reports
// the fault; nothing loops or crashes.
struct Damage {
    const char* name;
    std::size_t offset;  // where to write
    std::string bytes;   // what to write ("" = cut the file at offset)
};

class NtxDamaged : public ::testing::TestWithParam<Damage> {};

TEST_P(NtxDamaged, FailsCleanly) {
    const Damage& d = GetParam();
    testsupport::TempDir dir;
    auto path = dir / "ZDNRSD.NTX";
    std::string b = read_bytes(testsupport::fixtures_dir() / "ZDNRSD.NTX");
    if (d.bytes.empty())
        b.resize(d.offset);
    else
        b.replace(d.offset, d.bytes.size(), d.bytes);
    write_bytes(path, b);
    bool failed = false;
    try {
        auto idx = Index::open(path, {KeyType::Character, true, true});
        auto fault = idx->verify();
        if (fault) {
            failed = true;
            EXPECT_FALSE(fault->empty());
        }
        Cursor c(*idx);
        for (bool ok = c.first(); ok; ok = c.next()) {}
        for (bool ok = c.last(); ok; ok = c.prev()) {}
        c.seek("00030");
        idx->count();
    } catch (const NtxError& e) {
        failed = true;
        EXPECT_NE(std::string(e.what()).find("ZDNRSD.NTX"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(failed) << d.name;
}

std::string le32(std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(std::uint16_t v) { return std::string{char(v), char(v >> 8)}; }

INSTANTIATE_TEST_SUITE_P(Cases, NtxDamaged,
                         ::testing::Values(Damage{"empty", 0, ""}, Damage{"header_only", 1024, ""},
                                           Damage{"cut_mid_page", 20000, ""}, Damage{"signature", 0, le16(0x1234)},
                                           Damage{"root_beyond_end", 4, le32(1024 * 500)},
                                           Damage{"root_unaligned", 4, le32(1030)}, Damage{"key_size", 14, le16(0)},
                                           Damage{"max_items", 18, le16(200)}, Damage{"key_count", 44032, le16(500)},
                                           // the root's first child pointer aims at the root itself: a cycle
                                           Damage{"cycle", 44032 + 80, le32(44032)},
                                           Damage{"item_offset", 44032 + 2, le16(1023)},
                                           Damage{"item_twice", 44032 + 4, le16(103)},
                                           // a free page pointing at itself
                                           Damage{"free_cycle", 13312 + 517, le32(13312)},
                                           // an inner page's child at the free page
                                           Damage{"child_out_of_range", 44032 + 80, le32(1024 * 60)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Random bytes changed in a copy of a three-level reference index: reading, walking, verifying and updating
// either work or throw NtxError; never a crash, a hang or a sanitizer report.
TEST(NtxDamage, RandomlyChangedBytesNeverCrash) {
    const std::string original = read_bytes(testsupport::fixtures_dir() / "ZDNRSD.NTX");
    testsupport::TempDir dir;
    auto path = dir / "F.NTX";
    std::mt19937 rng(2026);
    int errors = 0;
    for (int round = 0; round < 300; ++round) {
        std::string b = original;
        int changes = 1 + int(rng() % 8);
        for (int i = 0; i < changes; ++i) {
            // mostly the page headers and offsets, where damage matters most
            std::size_t page = rng() % (b.size() / kPageSize);
            std::size_t at = page * kPageSize + (rng() % 4 ? rng() % 96 : rng() % kPageSize);
            b[at] = char(rng());
        }
        if (round % 10 == 0) b.resize(rng() % b.size());
        write_bytes(path, b);
        try {
            auto idx = Index::open(path, {KeyType::Character, true, false});
            idx->verify();
            Cursor c(*idx);
            int steps = 0;
            for (bool ok = c.first(); ok && steps < 5000; ok = c.next()) ++steps;
            for (bool ok = c.last(); ok && steps < 10000; ok = c.prev()) ++steps;
            c.seek("00030");
            idx->insert("00030   2772958", 5000);
            idx->remove("00005   2772958", 1127);
            idx->count();
        } catch (const NtxError&) {
            ++errors;
        }
    }
    EXPECT_GT(errors, 0);
}

// Whatever a leaf's unused last slot holds (another writer may leave an old child pointer there) is not read.
TEST(NtxDamage, LeftoversInALeafsLastSlotAreHarmless) {
    testsupport::TempDir dir;
    auto path = dir / "L.NTX";
    std::string b = read_bytes(testsupport::fixtures_dir() / "PRNRDT.NTX");
    const std::size_t page = 1024;
    unsigned n = static_cast<unsigned char>(b[page]) | static_cast<unsigned char>(b[page + 1]) << 8;
    std::size_t at = static_cast<unsigned char>(b[page + 2 + 2 * n]) | static_cast<unsigned char>(b[page + 3 + 2 * n])
                                                                           << 8;
    b.replace(page + at, 4, le32(1024));
    write_bytes(path, b);
    auto idx = Index::open(path, {KeyType::Character, true, false});
    EXPECT_EQ(idx->verify(), std::nullopt);
    EXPECT_EQ(idx->entries().size(), 40u);
    Cursor c(*idx);
    int back = 0;
    for (bool ok = c.last(); ok; ok = c.prev()) ++back;
    EXPECT_EQ(back, 40);
    // and updates keep the leaf a leaf
    ASSERT_TRUE(idx->insert("0009919991231", 99));
    ASSERT_TRUE(idx->remove("0000119850312", 1));
    EXPECT_EQ(idx->verify(), std::nullopt);
    EXPECT_EQ(idx->count(), 40u);
}

// Opened shared on a local disk the file is looked at through a mapping; a file cut behind its back (by a program
// ignoring the open) is an error on the next look, never a crash.
TEST(NtxDamage, AFileCutWhileOpenSharedIsAnError) {
    for (off_t cut : {off_t(4096), off_t(0)}) {
        SCOPED_TRACE(cut);
        testsupport::TempDir dir;
        auto path = dir / "I.NTX";
        KeyList keys(20);
        for (int i = 0; i < 3000; ++i) keys.add(key_of(1, i), static_cast<std::uint32_t>(i + 1));
        Index::create(path, spec(20), keys, {KeyType::Character, false, false});
        auto idx = Index::open(path, {KeyType::Character, true, false});
        ASSERT_EQ(::truncate(path.c_str(), cut), 0);
        // the root is in memory; the pages under it are not
        Cursor c(*idx);
        EXPECT_THROW(
            {
                for (bool ok = c.first(); ok; ok = c.next()) {}
            },
            NtxError);
        EXPECT_THROW(idx->insert(key_of(2, 1), 5000), NtxError);
    }
}

TEST(NtxDamage, MissingFileIsAnIoErrorWithCode2) {
    try {
        Index::open("/nonexistent/X.NTX", {});
        FAIL();
    } catch (const NtxError& e) {
        EXPECT_EQ(e.kind(), NtxError::Kind::Io);
        EXPECT_EQ(e.os_code(), 2);
        EXPECT_EQ(e.file(), "/nonexistent/X.NTX");
    }
}

TEST(NtxDamage, ReadOnlyIndexRefusesWrites) {
    auto idx = Index::open(testsupport::fixtures_dir() / "PRNRDT.NTX", {KeyType::Character, true, true});
    EXPECT_THROW(idx->insert("0000119850312", 1), NtxError);
    EXPECT_EQ(idx->count(), 40u);
}

}  // namespace
