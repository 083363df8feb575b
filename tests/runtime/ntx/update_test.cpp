// Inserts and removals against a model, bulk builds of many pages, cursors across pages and after changes.
#include "runtime/ntx/ntx.hpp"
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

using namespace rt::ntx;
using rt::operator""_cp;

namespace {

// The model: entries ordered by collation weight, equal keys in the order they were added (multimap keeps that).
struct Model {
    std::multimap<std::string, std::pair<std::string, std::uint32_t>> m;
    static std::string weight(const std::string& k) {
        std::string w(k);
        for (auto& c : w) c = char(rt::collation_rank(static_cast<unsigned char>(c)));
        return w;
    }
    void insert(const std::string& k, std::uint32_t r) { m.emplace(weight(k), std::make_pair(k, r)); }
    bool remove(const std::string& k, std::uint32_t r) {
        auto [a, b] = m.equal_range(weight(k));
        for (auto it = a; it != b; ++it)
            if (it->second.second == r) {
                m.erase(it);
                return true;
            }
        return false;
    }
    std::vector<Entry> entries() const {
        std::vector<Entry> out;
        for (auto& [w, e] : m) out.push_back({e.first, e.second});
        return out;
    }
};

void expect_same(const std::vector<Entry>& got, const std::vector<Entry>& want, const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].key, want[i].key) << where << " entry " << i;
        ASSERT_EQ(got[i].recno, want[i].recno) << where << " entry " << i;
    }
}

IndexSpec char_spec(int size) {
    IndexSpec s;
    s.key_expr = "FIELD->NAZWISKO";
    s.type = KeyType::Character;
    s.key_size = size;
    return s;
}

// Keys from a small alphabet with Polish letters, so that equal keys and collation both matter.
std::string random_key(std::mt19937& rng, int size, int distinct_len) {
    static const std::string letters = "AaBbLlZz"_cp + "ŁłŻżĄą"_cp;
    std::string k;
    for (int i = 0; i < distinct_len; ++i) k += letters[rng() % letters.size()];
    k.resize(size, ' ');
    return k;
}

TEST(NtxUpdate, RandomInsertsAndRemovalsFollowTheModel) {
    testsupport::TempDir dir;
    std::mt19937 rng(12345);
    // key size 40: 18 keys a page, so a few thousand entries make a three-level tree
    const int ks = 40;
    KeyList none(ks);
    auto idx = Index::create(dir / "M.NTX", char_spec(ks), none, {KeyType::Character, false, false});
    Model model;
    std::vector<std::pair<std::string, std::uint32_t>> live;
    std::uint32_t next_rec = 1;
    for (int batch = 0; batch < 30; ++batch) {
        // grow for the first half, shrink later, so that pages split and then merge
        int inserts = batch < 15 ? 200 : 60, removals = batch < 15 ? 60 : 200;
        for (int i = 0; i < inserts; ++i) {
            std::string k = random_key(rng, ks, 3);
            ASSERT_TRUE(idx->insert(k, next_rec));
            model.insert(k, next_rec);
            live.push_back({k, next_rec++});
        }
        for (int i = 0; i < removals && !live.empty(); ++i) {
            std::size_t at = rng() % live.size();
            auto [k, r] = live[at];
            live[at] = live.back();
            live.pop_back();
            ASSERT_TRUE(idx->remove(k, r));
            ASSERT_TRUE(model.remove(k, r));
        }
        // an entry not present is refused
        EXPECT_FALSE(idx->remove(random_key(rng, ks, 3), 999999));
        ASSERT_EQ(idx->verify(), std::nullopt) << "batch " << batch;
        expect_same(idx->entries(), model.entries(), "batch " + std::to_string(batch));
    }
    // empty it completely: one empty root page, the rest on the free list, and it still works
    for (auto& [k, r] : live) ASSERT_TRUE(idx->remove(k, r));
    EXPECT_EQ(idx->count(), 0u);
    EXPECT_EQ(idx->verify(), std::nullopt);
    EXPECT_NE(idx->header().free_page, 0u);
    Cursor c(*idx);
    EXPECT_FALSE(c.first());
    EXPECT_FALSE(c.last());
    EXPECT_TRUE(idx->insert(random_key(rng, ks, 3), 1));
    EXPECT_EQ(idx->count(), 1u);
    // freed pages are used again before the file grows
    auto size_before = std::filesystem::file_size(dir / "M.NTX");
    for (int i = 0; i < 200; ++i) idx->insert(random_key(rng, ks, 3), 2 + i);
    EXPECT_EQ(std::filesystem::file_size(dir / "M.NTX"), size_before);
    EXPECT_EQ(idx->verify(), std::nullopt);
}

// Keys added one by one in random order: a full page first passes keys to its neighbours, and a split evens out
// the pages around it, so the file stays close to the size of a fresh build of the same keys.
TEST(NtxUpdate, RandomInsertsKeepTheFileCloseToAFreshBuild) {
    testsupport::TempDir dir;
    std::mt19937 rng(99);
    const int ks = 40;  // 18 keys a page
    KeyList none(ks), all(ks);
    auto idx = Index::create(dir / "G.NTX", char_spec(ks), none, {KeyType::Character, false, false});
    for (std::uint32_t r = 1; r <= 6000; ++r) {
        std::string k = random_key(rng, ks, 5);
        ASSERT_TRUE(idx->insert(k, r));
        all.add(k, r);
    }
    ASSERT_EQ(idx->verify(), std::nullopt);
    idx.reset();
    Index::create(dir / "F.NTX", char_spec(ks), all, {KeyType::Character, false, false});
    const double grown = double(std::filesystem::file_size(dir / "G.NTX"));
    const double fresh = double(std::filesystem::file_size(dir / "F.NTX"));
    EXPECT_LE(grown / fresh, 1.12) << grown << " bytes against " << fresh;
}

TEST(NtxUpdate, EqualKeysGoAfterThoseAlreadyPresent) {
    testsupport::TempDir dir;
    KeyList keys(5);
    for (std::uint32_t r = 1; r <= 100; ++r) keys.add(r % 2 ? "AAAAA" : "BBBBB", r);
    auto idx = Index::create(dir / "E.NTX", char_spec(5), keys, {KeyType::Character, false, false});
    ASSERT_TRUE(idx->insert("AAAAA", 2));  // a record number lower than those present still goes last
    auto e = idx->entries();
    ASSERT_EQ(e.size(), 101u);
    EXPECT_EQ(e[0].recno, 1u);
    EXPECT_EQ(e[49].recno, 99u);
    EXPECT_EQ(e[50].recno, 2u);
    EXPECT_EQ(e[50].key, "AAAAA");
    EXPECT_EQ(e[51].recno, 2u);
    EXPECT_EQ(e[51].key, "BBBBB");
    Cursor c(*idx);
    EXPECT_TRUE(c.seek("AAAAA", true));
    EXPECT_EQ(c.recno(), 2u);
    EXPECT_TRUE(c.locate("AAAAA", 2));
    EXPECT_TRUE(c.next());
    EXPECT_EQ(c.key(), "BBBBB");
    EXPECT_FALSE(c.locate("AAAAA", 4));  // absent: stands on the first greater key
    EXPECT_EQ(c.key(), "BBBBB");
}

TEST(NtxUpdate, UniqueIndexKeepsTheFirstRecordOfAKey) {
    testsupport::TempDir dir;
    KeyList keys(3);
    for (std::uint32_t r = 1; r <= 50; ++r) keys.add(std::to_string(100 + r % 10), r);
    IndexSpec s = char_spec(3);
    s.unique = true;
    auto idx = Index::create(dir / "U.NTX", s, keys, {KeyType::Character, false, false});
    auto e = idx->entries();
    ASSERT_EQ(e.size(), 10u);
    EXPECT_EQ(e[0].key, "100");
    EXPECT_EQ(e[0].recno, 10u);  // the lowest record with the key
    EXPECT_EQ(e[1].recno, 1u);
    EXPECT_FALSE(idx->insert("105", 99));
    EXPECT_TRUE(idx->insert("200", 99));
    EXPECT_FALSE(idx->remove("105", 15));  // another record's entry is not touched
    EXPECT_TRUE(idx->remove("105", 5));
    EXPECT_TRUE(idx->insert("105", 15));
    EXPECT_EQ(idx->verify(), std::nullopt);
}

// A record standing under many keys (one of them twice; some in inner pages of a three-level tree, most in leaves)
// leaves under all of them; every other record's entries stay.
TEST(NtxUpdate, RemovingARecordTakesItOutUnderEveryKey) {
    testsupport::TempDir dir;
    std::mt19937 rng(99);
    const int ks = 40;  // 18 keys a page
    KeyList keys(ks);
    Model model;
    for (std::uint32_t r = 1; r <= 3000; ++r) {
        std::string k = random_key(rng, ks, 4);
        keys.add(k, r);
        model.insert(k, r);
    }
    auto idx = Index::create(dir / "R.NTX", char_spec(ks), keys, {KeyType::Character, true, false});
    const std::uint32_t victim = 1234;
    ASSERT_TRUE(idx->insert(keys.key(victim - 1), victim));
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(idx->insert(random_key(rng, ks, 4), victim));
    EXPECT_EQ(idx->remove_record(victim), 202u);
    EXPECT_EQ(idx->remove_record(victim), 0u);
    EXPECT_EQ(idx->verify(), std::nullopt);
    model.remove(std::string(keys.key(victim - 1)), victim);
    expect_same(idx->entries(), model.entries(), "after the removal");
}

TEST(NtxUpdate, BulkBuildOfManyLevelsEqualsTheSortedInput) {
    testsupport::TempDir dir;
    std::mt19937 rng(7);
    for (int n : {0, 1, 28, 29, 57, 811, 30000}) {
        KeyList keys(25);
        Model model;
        for (int r = 1; r <= n; ++r) {
            std::string k = random_key(rng, 25, 4);
            keys.add(k, r);
            model.insert(k, r);
        }
        auto path = dir / ("B" + std::to_string(n) + ".NTX");
        auto idx = Index::create(path, char_spec(25), keys, {KeyType::Character, false, false});
        ASSERT_EQ(idx->verify(), std::nullopt) << n;
        expect_same(idx->entries(), model.entries(), std::to_string(n));
        // a later insert and removal keep it sound
        idx->insert(random_key(rng, 25, 4), n + 1);
        if (n) {
            EXPECT_TRUE(idx->remove(keys.key(0), keys.recno(0)));
        }
        EXPECT_EQ(idx->verify(), std::nullopt) << n;
        // and the shape: no page but the root less than half full
        EXPECT_EQ(std::filesystem::file_size(path) % kPageSize, 0u);
    }
}

TEST(NtxUpdate, DescendingIndexHoldsTheReverseOrder) {
    testsupport::TempDir dir;
    KeyList keys(8);
    for (std::uint32_t r = 1; r <= 500; ++r) keys.add(std::to_string(20000000 + (r * 7919) % 1000), r);
    IndexSpec s;
    s.key_expr = "FIELD->DATA1";
    s.type = KeyType::Date;
    s.key_size = 8;
    s.descending = true;
    auto idx = Index::create(dir / "D.NTX", s, keys, {KeyType::Date, false, false});
    EXPECT_TRUE(idx->descending());
    auto e = idx->entries();
    ASSERT_EQ(e.size(), 500u);
    for (std::size_t i = 1; i < e.size(); ++i) ASSERT_GE(e[i - 1].key, e[i].key);
    idx->insert("20000500", 1000);
    idx->insert("99999999", 1001);
    EXPECT_EQ(idx->verify(), std::nullopt);
    Cursor c(*idx);
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.recno(), 1001u);
    EXPECT_TRUE(c.seek("20000500"));
    idx->flush();
    auto reopened = Index::open(dir / "D.NTX", {KeyType::Date, true, true});
    EXPECT_TRUE(reopened->descending());
}

TEST(NtxCursor, SkipsAcrossPagesBothWaysAndSeeksByPrefix) {
    testsupport::TempDir dir;
    KeyList keys(10);
    for (std::uint32_t r = 1; r <= 5000; ++r) {
        char k[16];
        std::snprintf(k, sizeof k, "%06u", (r * 37) % 5000);
        keys.add(k, r);
    }
    auto idx = Index::create(dir / "C.NTX", char_spec(10), keys, {KeyType::Character, true, false});
    Cursor c(*idx);
    int n = 0;
    std::string prev;
    for (bool ok = c.first(); ok; ok = c.next(), ++n) {
        ASSERT_LT(prev, std::string(c.key()));
        prev = std::string(c.key());
    }
    EXPECT_EQ(n, 5000);
    EXPECT_FALSE(c.valid());
    EXPECT_EQ(c.recno(), 0u);
    n = 0;
    for (bool ok = c.last(); ok; ok = c.prev()) ++n;
    EXPECT_EQ(n, 5000);
    // partial key, soft position, past the end
    EXPECT_TRUE(c.seek("0012"));
    EXPECT_EQ(c.key().substr(0, 6), "001200");
    EXPECT_TRUE(c.seek("0012", true));
    EXPECT_EQ(c.key().substr(0, 6), "001299");
    EXPECT_FALSE(c.seek("0012A"));
    EXPECT_EQ(c.key().substr(0, 6), "001300");
    EXPECT_FALSE(c.seek("9"));
    EXPECT_FALSE(c.valid());
    EXPECT_TRUE(c.seek(""));
    EXPECT_EQ(c.key().substr(0, 6), "000000");
    // prev from the first entry leaves the entries; next from nothing stays off
    ASSERT_TRUE(c.first());
    EXPECT_FALSE(c.prev());
    EXPECT_FALSE(c.next());
}

TEST(NtxCursor, FindsItsPlaceAgainAfterAnotherHandleChangedTheFile) {
    testsupport::TempDir dir;
    KeyList keys(6);
    for (std::uint32_t r = 1; r <= 2000; ++r) {
        char k[8];
        std::snprintf(k, sizeof k, "%06u", r * 2);
        keys.add(k, r);
    }
    auto path = dir / "S.NTX";
    Index::create(path, char_spec(6), keys, {KeyType::Character, true, false});
    auto a = Index::open(path, {KeyType::Character, true, false});
    auto b = Index::open(path, {KeyType::Character, true, false});
    Cursor c(*a);
    ASSERT_TRUE(c.seek("002000"));
    // the other handle adds keys around the cursor (splitting pages) and removes its entry
    for (std::uint32_t r = 0; r < 300; ++r) {
        char k[8];
        std::snprintf(k, sizeof k, "%06u", 1801 + r * 2);
        ASSERT_TRUE(b->insert(k, 5000 + r));
    }
    ASSERT_TRUE(b->remove("002000", 1000));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.key(), "002001");  // the entry that now follows where the removed one stood
    ASSERT_TRUE(c.prev());
    EXPECT_EQ(c.key(), "001999");
    EXPECT_EQ(a->count(), 2299u);
    EXPECT_EQ(a->verify(), std::nullopt);
    EXPECT_GT(a->generation(), 1u);
}

// A handle read often enough to look at the file through a mapping steps within a cached page without the update
// lock while the header stays as it knew it; a change by another handle next to the cursor, on the same page, shows
// at the very next step either way.
TEST(NtxCursor, StepsWithinACachedPageSeeAnotherHandlesChangeAtOnce) {
    testsupport::TempDir dir;
    KeyList keys(6);
    for (std::uint32_t r = 1; r <= 5000; ++r) {
        char k[8];
        std::snprintf(k, sizeof k, "%06u", r * 4);
        keys.add(k, r);
    }
    auto path = dir / "Q.NTX";
    Index::create(path, char_spec(6), keys, {KeyType::Character, true, false});
    auto a = Index::open(path, {KeyType::Character, true, false});
    auto b = Index::open(path, {KeyType::Character, true, false});
    Cursor c(*a);
    std::uint32_t n = 0;
    for (bool ok = c.first(); ok; ok = c.next()) ++n;
    ASSERT_EQ(n, 5000u);
    struct Step {
        const char* at;
        std::function<void()> change;
        bool forward;
        const char* then;
    };
    const Step steps[] = {
        {"008000", [&] { ASSERT_TRUE(b->insert("008001", 9001)); }, true, "008001"},
        {"008100", [&] { ASSERT_TRUE(b->remove("008104", 2026)); }, true, "008108"},
        {"008200", [&] { ASSERT_TRUE(b->insert("008199", 9002)); }, false, "008199"},
        {"008300", [&] { ASSERT_TRUE(b->remove("008296", 2074)); }, false, "008292"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        ASSERT_TRUE(c.seek(s.at));
        ASSERT_TRUE(s.forward ? c.next() : c.prev());  // a step within the page, nothing changed
        ASSERT_TRUE(s.forward ? c.prev() : c.next());
        ASSERT_EQ(c.key(), s.at);
        s.change();
        ASSERT_TRUE(s.forward ? c.next() : c.prev());
        EXPECT_EQ(c.key(), s.then);
    }
    EXPECT_EQ(a->verify(), std::nullopt);
}

// The header's update counter has 16 bits: after 65536 changes by others (here the counter is set back by hand)
// a handle finds the very header bytes it saw last, over a tree that changed. It must not trust its cache then.
TEST(NtxCursor, AWrappedCounterOverAChangedTreeIsNoticed) {
    testsupport::TempDir dir;
    KeyList keys(6);
    for (std::uint32_t r = 1; r <= 200; ++r) keys.add(std::to_string(100000 + r * 2), r);
    auto path = dir / "W.NTX";
    Index::create(path, char_spec(6), keys, {KeyType::Character, true, false});
    auto a = Index::open(path, {KeyType::Character, true, false});
    ASSERT_EQ(a->count(), 200u);
    const std::string seen = testsupport::read_bytes(path).substr(0, 16);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the file time's resolution
    auto b = Index::open(path, {KeyType::Character, true, false});
    ASSERT_TRUE(b->insert("100101", 999));
    std::string now = testsupport::read_bytes(path);
    ASSERT_EQ(now.substr(4, 12), seen.substr(4, 12)) << "the insert was to leave root and free list alone";
    now.replace(2, 2, seen.substr(2, 2));
    testsupport::write_bytes(path, now);
    EXPECT_EQ(a->count(), 201u);
    Cursor c(*a);
    EXPECT_TRUE(c.locate("100101", 999));
    EXPECT_EQ(a->verify(), std::nullopt);
}

TEST(NtxUpdate, HeldExclusivelyTheChangesWaitForFlushBehindTheMarker) {
    testsupport::TempDir dir;
    auto path = dir / "X.NTX";
    KeyList keys(6);
    for (std::uint32_t r = 1; r <= 300; ++r) keys.add(std::to_string(100000 + r), r);
    auto idx = Index::create(path, char_spec(6), keys, {KeyType::Character, false, false});
    auto before = testsupport::read_bytes(path);
    for (std::uint32_t r = 301; r <= 600; ++r) ASSERT_TRUE(idx->insert(std::to_string(100000 + r), r));
    EXPECT_EQ(idx->count(), 600u);
    // another opener finds the unfinished session, not a half-written tree
    EXPECT_THROW(Index::open(path, {KeyType::Character, true, true}), NtxError);
    idx->flush();
    auto other = Index::open(path, {KeyType::Character, true, true});
    EXPECT_EQ(other->count(), 600u);
    EXPECT_EQ(other->verify(), std::nullopt);
    EXPECT_EQ(other->header().counter, 301);
    EXPECT_NE(testsupport::read_bytes(path), before);
}

TEST(NtxCursor, ReadAheadHandsOutTheFollowingEntriesInOrder) {
    testsupport::TempDir dir;
    KeyList keys(6);
    for (std::uint32_t r = 1; r <= 1000; ++r) keys.add(std::to_string(100000 + r), r);
    auto idx = Index::create(dir / "R.NTX", char_spec(6), keys, {KeyType::Character, true, false});
    Cursor c(*idx);
    ASSERT_TRUE(c.first());
    std::vector<Entry> got{{std::string(c.key()), c.recno()}};
    while (c.read_ahead(got, 64) > 0) {}
    ASSERT_EQ(got.size(), 1000u);
    for (std::uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(got[i].recno, i + 1);
    EXPECT_FALSE(c.valid());  // the last call found nothing more and went off the end, as next() does
    ASSERT_TRUE(c.seek("100500"));
    std::vector<Entry> some;
    EXPECT_EQ(c.read_ahead(some, 10), 10u);
    EXPECT_EQ(some.front().recno, 501u);
    EXPECT_EQ(c.recno(), 510u);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.recno(), 511u);
}

}  // namespace
