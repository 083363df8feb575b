// Builds in bounded memory: entries sorted in runs set aside and merged give the very bytes of a build sorted whole
// in memory, whatever the key kind, the flags and the order the entries came in.
#include "runtime/ntx/ntx.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>

using namespace rt::ntx;
using testsupport::read_bytes;

namespace {

struct BuildCase {
    const char* name;
    KeyType type;
    int key_size;
    bool unique, descending;
    int entries;
    int distinct;             // keys drawn from this many values: equal keys fall into different runs
    bool shuffled;            // records added out of order (a build over a scope in another order)
    std::size_t run_entries;  // entries per run set aside
};

std::string key_of(const BuildCase& c, std::uint32_t v) {
    if (c.type == KeyType::Date) {
        // YYYYMMDD, some blank (an empty date)
        if (v % 97 == 0) return std::string(8, ' ');
        char b[16];
        std::snprintf(b, sizeof b, "%04u%02u%02u", 1950 + v % 70, 1 + v / 70 % 12, 1 + v / 840 % 28);
        return b;
    }
    // names sharing long beginnings, with Polish letters (collation) and blanks at the end
    static const char* stems[] = {"Kowalski-Nowakowski", "Kowalski-Nowacki", "\x9d\xa5kowski-Wi\x98niewski",
                                  "Zieli\xe4ski", "kowalski-nowakowski"};
    std::string k = stems[v % 5] + std::to_string(v / 5);
    k.resize(static_cast<std::size_t>(c.key_size), ' ');
    return k;
}

class BoundedBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BoundedBuild, RunsSetAsideGiveTheBytesOfABuildInMemory) {
    const BuildCase& c = GetParam();
    IndexSpec spec;
    spec.key_expr = "FIELD->KLUCZ";
    spec.type = c.type;
    spec.key_size = c.key_size;
    spec.unique = c.unique;
    spec.descending = c.descending;

    std::vector<std::uint32_t> recnos(static_cast<std::size_t>(c.entries));
    for (std::size_t i = 0; i < recnos.size(); ++i) recnos[i] = static_cast<std::uint32_t>(i + 1);
    std::mt19937 rng(42);
    if (c.shuffled) std::shuffle(recnos.begin(), recnos.end(), rng);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < recnos.size(); ++i)
        keys.push_back(key_of(c, static_cast<std::uint32_t>(rng() % c.distinct)));

    // what a run of that many entries costs (the sorter's own reckoning: key, item, a second item for short keys)
    const std::size_t per = static_cast<std::size_t>(c.key_size) + 24 * (c.key_size <= 8 ? 2 : 1);
    KeySorter bounded(spec, c.run_entries * per);
    KeySorter whole(spec, std::numeric_limits<std::size_t>::max());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bounded.add(keys[i], recnos[i]);
        whole.add(keys[i], recnos[i]);
    }
    testsupport::TempDir dir;
    const OpenOptions opt{c.type, false, false};
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    auto a = Index::create(dir / "RUNS.NTX", spec, bounded, opt, [&](std::uint64_t d, std::uint64_t t) {
        calls.push_back({d, t});
    });
    auto b = Index::create(dir / "WHOLE.NTX", spec, whole, opt);
    EXPECT_EQ(a->verify(), std::nullopt);
    EXPECT_EQ(b->verify(), std::nullopt);
    if (!c.unique) {
        EXPECT_EQ(a->count(), static_cast<std::uint64_t>(c.entries));
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(std::uint64_t(c.entries), std::uint64_t(c.entries)));
    a.reset();
    b.reset();
    EXPECT_EQ(read_bytes(dir / "RUNS.NTX"), read_bytes(dir / "WHOLE.NTX"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BoundedBuild,
    ::testing::Values(
        // longer than 16 bytes: the rest compared by collation; runs longer than one read of the file
        BuildCase{"Names25", KeyType::Character, 25, false, false, 20000, 3000, false, 5000},
        BuildCase{"Names25Unique", KeyType::Character, 25, true, false, 20000, 3000, false, 5000},
        BuildCase{"Names25Descending", KeyType::Character, 25, false, true, 12000, 800, true, 1024},
        BuildCase{"Names10", KeyType::Character, 10, false, false, 9000, 9000, true, 1024},
        // eight bytes: the radix sort, equal keys put in record order
        BuildCase{"Dates", KeyType::Date, 8, false, false, 15000, 400, true, 2000},
        BuildCase{"DatesUniqueDescending", KeyType::Date, 8, true, true, 15000, 400, false, 2000},
        BuildCase{"OneRun", KeyType::Character, 25, false, false, 700, 50, true, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedBuildEdges, NoEntriesAndKeysOfTheWrongShape) {
    IndexSpec spec;
    spec.key_expr = "FIELD->KLUCZ";
    spec.key_size = 6;
    testsupport::TempDir dir;
    KeySorter none(spec, 1);
    auto idx = Index::create(dir / "NONE.NTX", spec, none, {KeyType::Character, false, false});
    EXPECT_EQ(idx->count(), 0u);
    EXPECT_EQ(idx->verify(), std::nullopt);

    // padded with blanks, cut to the key size
    KeySorter odd(spec, 1);
    odd.add("AB", 1);
    odd.add("ABCDEFGHIJ", 2);
    auto idx2 = Index::create(dir / "ODD.NTX", spec, odd, {KeyType::Character, false, false});
    auto e = idx2->entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].key, "AB    ");
    EXPECT_EQ(e[1].key, "ABCDEF");

    // no temporary folder to set runs aside in: the entries stay in memory, and the build is made all the same
    {
        const char* was = std::getenv("TMPDIR");
        const std::string saved = was ? was : "";
        ::setenv("TMPDIR", (dir / "none").c_str(), 1);
        KeySorter kept(spec, 1);
        for (std::uint32_t r = 1; r <= 3000; ++r) kept.add(std::to_string(r * 7919 % 3001), r);
        if (was)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        auto idx3 = Index::create(dir / "KEPT.NTX", spec, kept, {KeyType::Character, false, false});
        EXPECT_EQ(idx3->count(), 3000u);
        EXPECT_EQ(idx3->verify(), std::nullopt);
    }

    // made for another index: refused
    IndexSpec other = spec;
    other.unique = true;
    KeySorter wrong(other, 1);
    EXPECT_THROW(Index::create(dir / "WRONG.NTX", spec, wrong, {KeyType::Character, false, false}), NtxError);
}

}  // namespace
