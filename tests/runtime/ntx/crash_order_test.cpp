// A shared writer killed at every write of an update of several pages (splits, keys passed to a sibling,
// borrowing, merges, a root that grows or gives way, pages taken from the free list): a reader that knows nothing
// of our crash state, as the suite's other programs do not, still finds every key that was there before.
#include "runtime/ntx/ntx.hpp"
#include "support/child_process.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>

using namespace rt::ntx;
using testsupport::read_bytes;
using testsupport::write_bytes;

namespace {

// 100-byte keys: eight keys a page, so that a few dozen keys make a tree of three levels.
constexpr int kKeySize = 100;

std::string key(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "K%06d", n);
    std::string k(b);
    k.resize(kKeySize, ' ');
    return k;
}

struct Op {
    bool insert;
    int n;  // key(n), record n
};

struct Scenario {
    const char* name;
    int keys;               // keys 10, 20, ... keys*10 inserted first,
    int stride;             // the i-th of them (from 0) being ((i * stride) % keys + 1) * 10
    int remove_every;       // then every so many of them in the same order removed (0: none)
    std::vector<Op> setup;  // then these
    Op op;                  // the update killed at each of its writes
    int min_writes;         // pages and headers it writes at least (shows that it is the update meant)
};

IndexSpec spec() {
    IndexSpec s;
    s.key_expr = "FIELD->NAZWISKO";
    s.key_size = kKeySize;
    return s;
}

OpenOptions shared_options(std::function<void(MultiPage)> hook) {
    OpenOptions o;
    o.shared = true;
    o.multi_page = std::move(hook);
    return o;
}

void apply(Index& idx, const Op& op, std::map<int, bool>& live) {
    if (op.insert) {
        ASSERT_TRUE(idx.insert(key(op.n), std::uint32_t(op.n)));
        live[op.n] = true;
    } else {
        ASSERT_TRUE(idx.remove(key(op.n), std::uint32_t(op.n)));
        live.erase(op.n);
    }
}

class NtxCrashOrder : public ::testing::TestWithParam<Scenario> {};

TEST_P(NtxCrashOrder, EveryKeyStaysReachableAtEveryWrite) {
    const Scenario& sc = GetParam();
    testsupport::TempDir dir;
    const auto path = dir / "O.NTX";
    std::map<int, bool> live;
    {
        KeyList none(kKeySize);
        Index::create(path, spec(), none, shared_options([](MultiPage) {}));
        auto idx = Index::open(path, shared_options([](MultiPage) {}));
        auto nth = [&](int i) { return ((i * sc.stride) % sc.keys + 1) * 10; };
        for (int i = 0; i < sc.keys; ++i) apply(*idx, {true, nth(i)}, live);
        for (int i = 0; sc.remove_every && i < sc.keys; i += sc.remove_every) apply(*idx, {false, nth(i)}, live);
        for (const Op& op : sc.setup) apply(*idx, op, live);
    }
    const std::string before = read_bytes(path);
    std::map<int, bool> expected = live;
    if (!sc.op.insert) expected.erase(sc.op.n);

    // how many writes the update makes
    int writes = 0;
    {
        auto idx = Index::open(path, shared_options([&](MultiPage m) { writes += m == MultiPage::PageWritten; }));
        std::map<int, bool> scratch = live;
        apply(*idx, sc.op, scratch);
        ASSERT_EQ(idx->verify(), std::nullopt);
    }
    ASSERT_GE(writes, sc.min_writes) << "the update is not the one this case is about";

    for (int kill_at = 1; kill_at <= writes; ++kill_at) {
        write_bytes(path, before);
        pid_t pid = testsupport::spawn([&] {
            int seen = 0;
            auto idx = Index::open(path, shared_options([&](MultiPage m) {
                                       if (m == MultiPage::PageWritten && ++seen == kill_at) raise(SIGKILL);
                                   }));
            if (sc.op.insert)
                idx->insert(key(sc.op.n), std::uint32_t(sc.op.n));
            else
                idx->remove(key(sc.op.n), std::uint32_t(sc.op.n));
            return 0;
        });
        ASSERT_EQ(testsupport::wait_for(pid), 128 + SIGKILL) << "kill at write " << kill_at;
        auto idx = Index::open(path, shared_options([](MultiPage) {}));
        Cursor c(*idx);
        for (const auto& [n, _] : expected)
            ASSERT_TRUE(c.locate(key(n), std::uint32_t(n)))
                << sc.name << ": key " << n << " lost when killed at write " << kill_at << " of " << writes;
    }
}

// Ascending inserts (stride 1) fill the pages (a full leaf passes keys to a sibling with room before it splits):
// with 9 keys the root has two leaves, [10-40] 50 [60-90]. The other shapes come from keys added out of order and
// some removed again.
INSTANTIATE_TEST_SUITE_P(
    Updates, NtxCrashOrder,
    ::testing::Values(
        Scenario{"the_root_leaf_splits", 8, 1, 0, {}, {true, 90}, 3},
        Scenario{"a_full_leaf_passes_keys_to_its_sibling", 13, 1, 0, {}, {true, 140}, 3},
        Scenario{"splits_reach_up_to_a_new_root_and_even_out", 73, 37, 0, {}, {true, 655}, 15},
        Scenario{"a_split_takes_pages_from_the_free_list",
                 9,
                 1,
                 0,
                 {{false, 60}, {false, 10}, {false, 20}, {true, 10}, {true, 20}},
                 {true, 60},
                 4},
        Scenario{"an_inner_key_is_removed", 9, 1, 0, {}, {false, 50}, 2},
        Scenario{"a_leaf_borrows_from_its_sibling", 30, 37, 3, {}, {false, 230}, 5},
        Scenario{"two_leaves_merge_and_the_root_gives_way", 9, 1, 0, {{false, 60}, {false, 10}}, {false, 20}, 5},
        Scenario{"merges_reach_up_two_levels", 93, 37, 2, {}, {false, 700}, 9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
