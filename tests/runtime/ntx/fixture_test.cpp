// The reference index files: header fields, traversal order, stored keys and seeks as expected.md lists them,
// and bulk builds that reproduce their bytes.
#include "runtime/ntx/ntx.hpp"
#include "runtime/text/codepage.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace rt::ntx;
using testsupport::fixtures_dir;
using testsupport::read_bytes;
using rt::operator""_cp;

namespace {

struct SeekCase {
    std::string expr, value_text;
    std::string exact, soft;  // result texts with DELETED OFF
};

struct Expected {
    std::string file;
    std::string key_expr, for_expr;
    char type = 'C';
    int key_size = 0, key_dec = 0;
    bool unique = false;
    int counter = 0;
    std::uint32_t root = 0, free_page = 0;
    int item_size = 0, max_items = 0, half = 0;
    std::vector<std::uint32_t> order;
    std::vector<std::string> stored;  // shown stored keys (PR tables), as shown
    std::vector<SeekCase> seeks;
};

std::string unbacktick(const std::string& s) {
    auto a = s.find('`'), b = s.rfind('`');
    return a == std::string::npos || b == a ? s : s.substr(a + 1, b - a - 1);
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool tick = false;
    for (std::size_t i = 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '`') tick = !tick;
        if (c == '|' && !tick) {
            auto b = cur.find_first_not_of(' '), e = cur.find_last_not_of(' ');
            out.push_back(b == std::string::npos ? "" : cur.substr(b, e - b + 1));
            cur.clear();
        } else {
            cur += c;
        }
    }
    return out;
}

const std::map<std::string, Expected>& expected() {
    static const std::map<std::string, Expected> all = [] {
        std::map<std::string, Expected> m;
        std::ifstream in(fixtures_dir() / "expected.md");
        std::string line;
        Expected* cur = nullptr;
        enum { None, Order, OrderList, Seeks } mode = None;
        std::smatch mt;
        // compiled once: building a std::regex is slow, and slower still under the sanitizers
        static const std::regex key_line(
            "^- key expression `(.*)`; key type (.), key size (\\d+), key decimals (\\d+)");
        static const std::regex header_line(
            "counter (\\d+), root page at (\\d+), first free page (\\d+), item size (\\d+), max keys per page "
            "(\\d+), half (\\d+)");
        while (std::getline(in, line)) {
            if (line.rfind("#### ", 0) == 0 && line.find(".NTX") != std::string::npos) {
                std::string f = line.substr(5);
                cur = &m[f];
                cur->file = f;
                mode = None;
                continue;
            }
            if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0) {
                cur = nullptr;
                mode = None;
            }
            if (!cur) continue;
            if (std::regex_search(line, mt, key_line)) {
                cur->key_expr = mt[1];
                cur->type = mt.str(2)[0];
                cur->key_size = std::stoi(mt[3]);
                cur->key_dec = std::stoi(mt[4]);
            } else if (line.rfind("- FOR condition: ", 0) == 0) {
                auto rest = line.substr(17);
                cur->for_expr = rest.rfind("none", 0) == 0 ? "" : unbacktick(rest.substr(0, rest.find("; unique")));
                cur->unique = line.find("unique: yes") != std::string::npos;
            } else if (std::regex_search(line, mt, header_line)) {
                cur->counter = std::stoi(mt[1]);
                cur->root = std::stoul(mt[2]);
                cur->free_page = std::stoul(mt[3]);
                cur->item_size = std::stoi(mt[4]);
                cur->max_items = std::stoi(mt[5]);
                cur->half = std::stoi(mt[6]);
            } else if (line.rfind("Order with SET DELETED OFF (the stored key", 0) == 0) {
                mode = Order;
            } else if (line.rfind("Order with SET DELETED OFF (record numbers)", 0) == 0) {
                mode = OrderList;
            } else if (line.rfind("With SET DELETED ON", 0) == 0 || line.rfind("SET DELETED ON gives", 0) == 0) {
                mode = None;
            } else if (line.rfind("| key expression |", 0) == 0) {
                mode = Seeks;
            } else if (mode == Order && line.rfind("| ", 0) == 0 && line.rfind("| #", 0) != 0) {
                auto c = cells(line);
                cur->order.push_back(std::stoul(c[1]));
                cur->stored.push_back(c[3]);
            } else if (mode == OrderList && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
                std::stringstream ss(line);
                std::string tok;
                while (std::getline(ss, tok, ',')) cur->order.push_back(std::stoul(tok));
            } else if (mode == Seeks && line.rfind("| ", 0) == 0 && line.rfind("|---", 0) != 0) {
                auto c = cells(line);
                cur->seeks.push_back({c[0], c[1], c[2], c[3]});
            }
        }
        return m;
    }();
    return all;
}

KeyType type_of(char t) {
    return t == 'N' ? KeyType::Numeric : t == 'D' ? KeyType::Date : t == 'L' ? KeyType::Logical : KeyType::Character;
}

std::string from_hex(const std::string& h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// The key bytes a shown character value stands for.
std::string shown_text(const std::string& shown) {
    if (shown == "(blank)" || shown == "(empty string)") return "";
    if (shown.rfind("hex:", 0) == 0) return from_hex(shown.substr(4));
    return rt::utf8_to_cp852(unbacktick(shown));
}

std::string seek_bytes(const Expected& e, const SeekCase& s) {
    switch (e.type) {
        case 'N': return numeric_key(std::stod(s.value_text), e.key_size, e.key_dec);
        case 'D': return s.value_text == "(empty date)" ? date_key("") : date_key(s.value_text);
        case 'L': return logical_key(s.value_text == ".T.");
        default: return shown_text(s.value_text);
    }
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> ntx_files() {
    std::vector<std::string> out;
    for (auto& [f, e] : expected()) out.push_back(f);
    return out;
}

class NtxFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(NtxFixture, HeaderOrderAndSeeksMatchTheReference) {
    const Expected& e = expected().at(GetParam());
    auto idx = Index::open(fixtures_dir() / e.file, {type_of(e.type), true, true});
    const Header& h = idx->header();
    EXPECT_EQ(h.key_expr, e.key_expr);
    EXPECT_EQ(h.for_expr, e.for_expr);
    EXPECT_EQ(h.signature, e.for_expr.empty() ? 6 : 7);
    EXPECT_EQ(h.key_size, e.key_size);
    EXPECT_EQ(h.key_decimals, e.key_dec);
    EXPECT_EQ(h.unique, e.unique);
    EXPECT_FALSE(h.descending);
    EXPECT_EQ(h.counter, e.counter);
    EXPECT_EQ(h.root, e.root);
    EXPECT_EQ(h.free_page, e.free_page);
    EXPECT_EQ(h.item_size, e.item_size);
    EXPECT_EQ(h.max_items, e.max_items);
    EXPECT_EQ(h.half_items, e.half);
    EXPECT_EQ(max_keys_for(e.key_size), e.max_items);
    EXPECT_EQ(idx->verify(), std::nullopt);

    auto entries = idx->entries();
    ASSERT_EQ(entries.size(), e.order.size());
    EXPECT_EQ(idx->count(), e.order.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].recno, e.order[i]) << "entry " << i;
        if (!e.stored.empty()) {
            EXPECT_EQ(rtrim(entries[i].key), rtrim(shown_text(e.stored[i]))) << "entry " << i;
        }
    }
    // backwards gives the same entries reversed
    Cursor c(*idx);
    std::size_t i = entries.size();
    for (bool ok = c.last(); ok; ok = c.prev()) {
        ASSERT_GT(i, 0u);
        --i;
        EXPECT_EQ(c.recno(), entries[i].recno);
    }
    EXPECT_EQ(i, 0u);

    static const std::regex exact_found("^recno (\\d+).*FOUND \\.T\\.");
    static const std::regex soft_recno("^recno (\\d+)");
    for (const auto& s : e.seeks) {
        std::string key = seek_bytes(e, s);
        std::smatch m;
        Cursor k(*idx);
        bool found = k.seek(key);
        // exact: found gives the record, otherwise the table goes to EOF
        if (std::regex_search(s.exact, m, exact_found)) {
            EXPECT_TRUE(found) << s.expr;
            EXPECT_EQ(k.recno(), std::stoul(m[1])) << s.expr;
        } else {
            EXPECT_FALSE(found) << s.expr;
        }
        // soft: the entry the cursor stands on
        if (std::regex_search(s.soft, m, soft_recno)) {
            EXPECT_TRUE(k.valid()) << s.expr;
            EXPECT_EQ(k.recno(), std::stoul(m[1])) << s.expr;
        } else {
            EXPECT_FALSE(k.valid()) << s.expr;
        }
        EXPECT_EQ(found, s.soft.find("FOUND .T.") != std::string::npos) << s.expr;
    }
}

INSTANTIATE_TEST_SUITE_P(All, NtxFixture, ::testing::ValuesIn(ntx_files()), [](const auto& info) {
    std::string n = info.param;
    return n.substr(0, n.find('.'));
});

TEST(NtxFixtureList, EveryIndexFileIsDescribed) {
    int n = 0;
    for (auto& entry : std::filesystem::directory_iterator(fixtures_dir()))
        if (entry.path().extension() == ".NTX") {
            ++n;
            EXPECT_TRUE(expected().count(entry.path().filename().string())) << entry.path();
        }
    EXPECT_EQ(std::size_t(n), expected().size());
}

// ---- Bulk builds against the reference bytes ----------------------------------------------------------------

IndexSpec spec_of(const Expected& e) {
    IndexSpec s;
    s.key_expr = e.key_expr;
    s.for_expr = e.for_expr;
    s.type = type_of(e.type);
    s.key_size = e.key_size;
    s.key_decimals = e.key_dec;
    s.unique = e.unique;
    return s;
}

// Bytes equal except the update counter (bytes 2-3), which this engine raises on every update while the
// reference writer raises it only on some.
void expect_same_bytes(const std::filesystem::path& ours, const std::string& ref_name) {
    std::string a = read_bytes(ours), b = read_bytes(fixtures_dir() / ref_name);
    ASSERT_EQ(a.size(), b.size()) << ref_name;
    a[2] = b[2];
    a[3] = b[3];
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << ref_name << " differs first at byte " << i;
            if (const char* keep = std::getenv("NTX_KEEP_DIFFERING"))
                testsupport::write_bytes(std::string(keep) + "/" + ref_name, a);
            return;
        }
}

TEST(NtxBuild, EmptyIndexesMatchTheReferenceBytes) {
    testsupport::TempDir dir;
    for (const char* f : {"PUNRDT.NTX", "PUNAZF.NTX", "PUPENS.NTX", "PUDATA.NTX", "PUNRU.NTX"}) {
        const Expected& e = expected().at(f);
        KeyList keys(e.key_size);
        auto idx = Index::create(dir / f, spec_of(e), keys, {type_of(e.type), false, false});
        idx.reset();
        EXPECT_EQ(read_bytes(dir / f), read_bytes(fixtures_dir() / f)) << f;
    }
}

TEST(NtxBuild, UniqueBuildOverTheTableMatchesTheReferenceBytes) {
    // ZDKODU.NTX: UNIQUE on KOD, built over records 1-1150 of ZDARZ.DBF and never changed since
    std::string dbf = read_bytes(fixtures_dir() / "ZDARZ.DBF");
    const Expected& e = expected().at("ZDKODU.NTX");
    KeyList keys(3);
    for (std::uint32_t r = 1; r <= 1150; ++r) keys.add(std::string_view(dbf).substr(258 + (r - 1) * 68 + 14, 3), r);
    testsupport::TempDir dir;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    auto idx = Index::create(dir / "K.NTX", spec_of(e), keys, {KeyType::Character, false, false},
                             [&](std::uint64_t d, std::uint64_t t) {
                                 calls.push_back({d, t});
                             });
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(std::uint64_t(1150), std::uint64_t(1150)));
    idx.reset();
    EXPECT_EQ(read_bytes(dir / "K.NTX"), read_bytes(fixtures_dir() / "ZDKODU.NTX"));
}

// The indexes of PRACOW.DBF were built over records 1-36; then records 37-40 were appended and records 12
// (NAZWISKO), 4 (DATA1) and 6 (ZWOLN) changed, in that order. Replaying that with the keys the fixture holds
// gives the reference bytes, slot order and leftovers included.
struct Change {
    std::uint32_t rec;
    std::string before;    // key before the change; "" = not in the index before
    bool after_in = true;  // in the index after (with the key the fixture holds)
};

struct Replay {
    const char* file;
    std::vector<Change> changes;
    // false where the reference arranges a full page otherwise: PRNAZF.NTX shows it shifting keys into a
    // neighbour with room instead of splitting, PRZWNZ.NTX another order of the free slots when the new key
    // lands in the right half of a split. Both trees are sound and hold the same entries; bytes differ.
    bool same_bytes = true;
};

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

std::string descend(std::string s) {
    for (auto& c : s) c = char(256 - static_cast<unsigned char>(c));
    return s;
}

class NtxReplay : public ::testing::TestWithParam<Replay> {};

TEST_P(NtxReplay, BuildThenUpdatesGiveTheReferenceBytes) {
    const Replay& r = GetParam();
    const Expected& e = expected().at(r.file);
    auto ref = Index::open(fixtures_dir() / r.file, {type_of(e.type), true, true});
    std::map<std::uint32_t, std::string> final_key;
    for (auto& en : ref->entries()) final_key[en.recno] = en.key;
    std::map<std::uint32_t, std::string> build_key = final_key;
    // a UNIQUE index lacks records 27 and 39: their keys equal those of records 7 and 2
    if (e.unique) {
        build_key[27] = build_key.at(7);
        build_key[39] = build_key.at(2);
    }
    for (const auto& c : r.changes) {
        if (c.before.empty())
            build_key.erase(c.rec);
        else
            build_key[c.rec] = c.before;
    }
    KeyList keys(e.key_size);
    for (auto& [rec, k] : build_key)
        if (rec <= 36) keys.add(k, rec);
    testsupport::TempDir dir;
    auto idx = Index::create(dir / r.file, spec_of(e), keys, {type_of(e.type), false, false});
    for (std::uint32_t rec = 37; rec <= 40; ++rec)
        if (build_key.count(rec)) {
            EXPECT_EQ(idx->insert(build_key.at(rec), rec), !(e.unique && rec == 39));
        }
    for (const auto& c : r.changes) {
        if (!c.before.empty()) {
            EXPECT_TRUE(idx->remove(c.before, c.rec));
        }
        if (c.after_in) {
            EXPECT_TRUE(idx->insert(final_key.at(c.rec), c.rec));
        }
    }
    EXPECT_EQ(idx->verify(), std::nullopt);
    auto ours = idx->entries(), theirs = ref->entries();
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].key, theirs[i].key) << i;
        EXPECT_EQ(ours[i].recno, theirs[i].recno) << i;
    }
    idx.reset();
    if (r.same_bytes) expect_same_bytes(dir / r.file, r.file);
}

const std::string kOld12 = "nowak";  // record 12's name before it was replaced (left in a free slot of PRNAZD.NTX)
const std::string kCwikla = "Ćwikła"_cp;

INSTANTIATE_TEST_SUITE_P(
    Pracow, NtxReplay,
    ::testing::Values(
        Replay{"PRNRU.NTX", {}}, Replay{"PRAKT.NTX", {}}, Replay{"PRAKNR.NTX", {}},
        Replay{"PRNRDT.NTX", {{4, "00004        "}}}, Replay{"PRDATA.NTX", {{4, "        "}}},
        Replay{"PRDDTS.NTX", {{4, std::string(8, '\xE0')}}}, Replay{"PRSDESC.NTX", {{4, "   5231808"}}},
        // two leaves: the build evens out the last one with its neighbour
        Replay{"PRNAZ.NTX", {{12, pad(kOld12, 25)}}}, Replay{"PRNAZD.NTX", {{12, descend(pad(kOld12, 25))}}},
        // a full leaf split by an append
        Replay{"PRUNAZ.NTX", {{12, pad("NOWAK", 25) + pad("ZOFIA", 15)}}},
        // a FOR index: record 6 leaves it when its ZWOLN is set
        Replay{"PRNAZF.NTX",
               {{12, pad(kOld12, 25) + pad("Zofia", 15)}, {6, pad(kCwikla, 25) + pad("J\xA2zef", 15), false}},
               false},
        Replay{"PRZWNZ.NTX",
               {{12, " " + pad(kOld12, 25) + pad("Zofia", 15)}, {6, " " + pad(kCwikla, 25) + pad("J\xA2zef", 15)}},
               false}),
    [](const auto& info) {
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

}  // namespace
