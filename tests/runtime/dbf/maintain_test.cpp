// Indexes built here: key, FOR, UNIQUE, DESCENDING, WHILE/NEXT/REST scopes, temporary files, progress; every open
// order kept up to date on append, replace, delete and recall; an interrupted index rebuilt on open.
#include "fixture_util.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/probe.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/ntx/ntx.hpp"
#include "runtime/xbase/functions.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

using namespace rt::dbf;

namespace {

using rt::dbf::ws;

class OwnIndexes : public ::testing::Test {
protected:
    void SetUp() override {
        install_workareas();
        ws().set_hide_deleted(true);
        path = dbftest::copy_fixtures(dir, {"PRACOW.DBF", "PRACOW.DBT", "PRNAZF.NTX", "PRNRU.NTX", "PRPENN.NTX"});
    }
    void TearDown() override { ws().close_all(); }
    WorkArea& open(OpenMode mode) {
        ws().use(1, path, "", {mode, false});
        ws().select(1);
        return ws().area(1);
    }
    std::vector<std::uint32_t> walk(WorkArea& wa) {
        std::vector<std::uint32_t> out;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) out.push_back(wa.recno());
        return out;
    }
    std::string at(const std::string& n) { return (dir / n).string(); }
    testsupport::TempDir dir;
    std::string path;
};

}  // namespace

TEST_F(OwnIndexes, BuildWithForUniqueDescendingAndProgress) {
    auto& wa = open(OpenMode::Exclusive);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    IndexSpec s;
    s.key = "FIELD->NAZWISKO";
    s.for_cond = "FIELD->ZWOLN=\" \"";
    s.progress = [&](std::uint32_t d, std::uint32_t n) { calls.emplace_back(d, n); };
    wa.order_create(at("A.NTX"), s);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(40u, 40u));
    EXPECT_EQ(wa.order_key(), "FIELD->NAZWISKO");
    EXPECT_EQ(wa.order_for(), "FIELD->ZWOLN=\" \"");
    EXPECT_EQ(rt::eval_text("INDEXKEY(0)").text(), "FIELD->NAZWISKO");
    EXPECT_EQ(rt::eval_text("ORDFOR(1)").text(), "FIELD->ZWOLN=\" \"");
    EXPECT_EQ(walk(wa).size(), 30u);  // live records with ZWOLN blank

    IndexSpec u;
    u.key = "FIELD->NREWID";
    u.unique = true;
    wa.order_create(at("U.NTX"), u);
    EXPECT_EQ(wa.order(), 2);
    ws().set_hide_deleted(false);
    EXPECT_EQ(walk(wa).size(), 38u);  // 40 records, two keys appear twice
    ws().set_hide_deleted(true);

    IndexSpec d;
    d.key = "FIELD->NREWID";
    d.descending = true;
    wa.order_create(at("D.NTX"), d);
    wa.go_top();
    EXPECT_EQ(wa.recno(), 29u);  // ZZ001 first
    wa.go_bottom();
    EXPECT_EQ(wa.recno(), 28u);  // "  100" last
    EXPECT_EQ(wa.order_count(), 3u);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(wa.verify_order(i), std::nullopt) << i;

    // a key whose parts do not add up is refused and leaves no file and no order behind
    IndexSpec bad;
    bad.key = "FIELD->AKTYWNY+FIELD->NREWID";
    EXPECT_THROW(wa.order_create(at("BAD.NTX"), bad), rt::Error);
    EXPECT_FALSE(std::filesystem::exists(at("BAD.NTX")));
    EXPECT_EQ(wa.order_count(), 3u);
}

TEST_F(OwnIndexes, ScopesStartAtTheCurrentRecord) {
    auto& wa = open(OpenMode::Shared);
    wa.order_add(at("PRNRU.NTX"));
    ASSERT_TRUE(wa.seek(rt::Value("0001")));
    EXPECT_EQ(wa.recno(), 10u);
    IndexSpec w;
    w.key = "FIELD->NAZWISKO";
    w.while_cond = "FIELD->NREWID<\"0002\"";
    std::string tmp = wa.order_create_temp(dir.path().string(), w);
    EXPECT_NE(tmp.find(std::to_string(getpid() % 100000)), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(tmp));
    auto got = walk(wa);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::uint32_t>{10, 11, 12, 13, 14, 15, 16, 18, 19}));  // 17 is deleted

    wa.set_order(1);
    ASSERT_TRUE(wa.seek(rt::Value("00030")));
    IndexSpec n;
    n.key = "FIELD->NREWID";
    n.next = 3;
    std::string tmp2 = wa.order_create_temp(dir.path().string(), n);
    EXPECT_NE(tmp, tmp2);
    EXPECT_EQ(walk(wa), (std::vector<std::uint32_t>{30, 31, 32}));

    wa.set_order(1);
    ASSERT_TRUE(wa.seek(rt::Value("00038")));
    IndexSpec r;
    r.key = "FIELD->NREWID";
    r.rest = true;
    wa.order_create_temp(dir.path().string(), r);
    EXPECT_EQ(walk(wa), (std::vector<std::uint32_t>{38, 40, 29}));

    // without a scope a temporary index covers every record, wherever the pointer is
    wa.set_order(1);
    wa.go_bottom();
    IndexSpec all;
    all.key = "FIELD->IMIE";
    wa.order_create_temp(dir.path().string(), all);
    EXPECT_EQ(walk(wa).size(), 36u);

    wa.order_close(tmp);
    EXPECT_FALSE(std::filesystem::exists(tmp));
    EXPECT_EQ(wa.order_count(), 4u);
    ws().close(1);
    EXPECT_FALSE(std::filesystem::exists(tmp2));
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind("$T", 0), std::string::npos) << e.path();
}

TEST_F(OwnIndexes, EveryOpenOrderFollowsAppendReplaceDeleteRecall) {
    auto& wa = open(OpenMode::Shared);
    for (const char* n : {"PRNAZF.NTX", "PRNRU.NTX", "PRPENN.NTX"}) wa.order_add(at(n));
    wa.set_order(1);
    // record 21 has ZWOLN "Z": not in the FOR index; clearing it brings it in, setting it again drops it
    ASSERT_FALSE(wa.seek(rt::Value("Urban")));
    wa.go_to(21);
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("ZWOLN", rt::Value(" "));
    wa.unlock_all();
    EXPECT_TRUE(wa.seek(rt::Value("Urban")));
    EXPECT_EQ(wa.recno(), 21u);
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("ZWOLN", rt::Value("T"));
    wa.put("PENSJA", rt::Value::number(-12.5, 2));
    wa.unlock_all();
    EXPECT_FALSE(wa.seek(rt::Value("Urban")));
    wa.set_order(3);
    EXPECT_TRUE(wa.seek(rt::Value::number(-12.5, 2)));
    EXPECT_EQ(wa.recno(), 21u);

    // a new key and a changed key, then delete and recall
    ASSERT_TRUE(wa.append_blank());
    wa.put("NREWID", rt::Value("00099"));
    wa.put("NAZWISKO", rt::Value("Nowy"));
    wa.put("PENSJA", rt::Value::integer(1));
    wa.unlock_all();
    wa.set_order(2);
    EXPECT_TRUE(wa.seek(rt::Value("00099")));
    EXPECT_EQ(wa.recno(), 41u);
    ASSERT_TRUE(wa.lock_record(0));
    wa.delete_record();
    wa.unlock_all();
    EXPECT_FALSE(wa.seek(rt::Value("00099")));  // hidden
    ws().set_hide_deleted(false);
    EXPECT_TRUE(wa.seek(rt::Value("00099")));
    ASSERT_TRUE(wa.lock_record(0));
    wa.recall();
    wa.unlock_all();
    ws().set_hide_deleted(true);
    EXPECT_TRUE(wa.seek(rt::Value("00099")));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(wa.verify_order(i), std::nullopt) << i;
}

TEST_F(OwnIndexes, PackAndZapRebuildTheOrders) {
    auto& wa = open(OpenMode::Exclusive);
    wa.order_add(at("PRNRU.NTX"));
    wa.order_add(at("PRPENN.NTX"));
    wa.pack();
    EXPECT_EQ(wa.reccount(), 36u);
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
    EXPECT_EQ(wa.verify_order(2), std::nullopt);
    ws().set_hide_deleted(false);
    EXPECT_EQ(walk(wa).size(), 35u);  // unique: "00002" twice
    wa.zap();
    EXPECT_TRUE(walk(wa).empty());
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
}

TEST_F(OwnIndexes, AnInterruptedIndexIsRebuiltOnOpen) {
    {
        auto& wa = open(OpenMode::Exclusive);
        IndexSpec s;
        s.key = "FIELD->NAZWISKO+FIELD->IMIE";
        s.for_cond = "!DELETED()";
        wa.order_create(at("I.NTX"), s);
        ws().close(1);
    }
    // as a writer killed between its pages leaves it: the update mark set and a page scribbled on
    std::string bytes = testsupport::read_bytes(at("I.NTX"));
    bytes.replace(1020, 4, "UPD!");
    for (std::size_t i = 1024 + 100; i < 1024 + 300; ++i) bytes[i] = 'x';
    testsupport::write_bytes(at("I.NTX"), bytes);
    auto& wa = open(OpenMode::Shared);
    wa.order_add(at("I.NTX"));
    EXPECT_EQ(wa.order_key(), "FIELD->NAZWISKO+FIELD->IMIE");
    EXPECT_EQ(wa.order_for(), "!DELETED()");
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
    EXPECT_EQ(walk(wa).size(), 36u);
    EXPECT_EQ(testsupport::read_bytes(at("I.NTX")).substr(1020, 4), std::string(4, '\0'));
}

TEST_F(OwnIndexes, ReplacingAnIndexSomeoneHoldsIsASharingViolation) {
    ws().use(2, path, "INNY", {OpenMode::Shared, false});
    ws().area(2).order_add(at("PRNRU.NTX"));
    auto& wa = open(OpenMode::Shared);
    IndexSpec s;
    s.key = "FIELD->NREWID";
    try {
        wa.order_create(at("PRNRU.NTX"), s);
        ADD_FAILURE() << "replaced an index held by another area";
    } catch (const DbError& e) {
        EXPECT_EQ(e.os_code(), kDosSharingViolation);
    }
    ws().close(2);
    wa.order_create(at("PRNRU.NTX"), s);
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
}

TEST_F(OwnIndexes, BulkBuildGivesTheReferenceBytes) {
    // ZDKODU.NTX was built in one pass and no later record added a new key: our build must give the same file.
    auto z = dbftest::copy_fixtures(dir, {"ZDARZ.DBF"});
    ws().use(1, z, "", {OpenMode::Exclusive, false});
    ws().select(1);
    IndexSpec s;
    s.key = "FIELD->KOD";
    s.unique = true;
    ws().area(1).order_create(at("KODU.NTX"), s);
    ws().close(1);
    EXPECT_EQ(testsupport::read_bytes(at("KODU.NTX")), testsupport::read_bytes(dbftest::fixture("ZDKODU.NTX")));
}

// A record write whose index changes failed half-way leaves the record named in the table's crash state; the
// next open puts its entries right (its old key out, its present key in), and the table header is never used
// for it.
TEST_F(OwnIndexes, ARecordWrittenWithoutItsIndexChangesIsPutRightOnOpen) {
    auto& wa = open(OpenMode::Shared);
    wa.order_add(at("PRNRU.NTX"));
    wa.go_to(3);
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("NREWID", rt::Value("00888"));
    set_probe([](Probe p) {
        if (p == Probe::RecordWritten) throw std::runtime_error("stopped after the record");
    });
    EXPECT_THROW(wa.unlock_all(), std::runtime_error);
    set_probe(nullptr);
    ASSERT_NE(wa.verify_order(1), std::nullopt);  // the record changed, the index not
    ws().close(1);
    EXPECT_EQ(testsupport::read_bytes(path)[14], '\0');
    auto& again = open(OpenMode::Shared);
    again.order_add(at("PRNRU.NTX"));
    EXPECT_EQ(again.verify_order(1), std::nullopt);
    EXPECT_TRUE(again.seek(rt::Value("00888")));
    EXPECT_EQ(again.recno(), 3u);
    ws().close(1);
    // put right once: the next open finds nothing to do
    int rebuilt = 0;
    static int* counter = nullptr;
    counter = &rebuilt;
    set_probe([](Probe p) {
        if (p == Probe::IndexRebuilt) ++*counter;
    });
    auto& third = open(OpenMode::Shared);
    third.order_add(at("PRNRU.NTX"));
    set_probe(nullptr);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(third.verify_order(1), std::nullopt);
}

// An entry missing from an index when its record is written: the record goes in under its new key all the same,
// and the station is told that the index needs rebuilding.
TEST_F(OwnIndexes, AnEntryMissingAtUpdateTimeIsReported) {
    auto nrdt = dbftest::copy_fixtures(dir, {"PRNRDT.NTX"});
    {
        // take record 5's entry out behind the table's back
        auto idx = rt::ntx::Index::open(nrdt, {rt::ntx::KeyType::Character, true, false});
        ASSERT_TRUE(idx->remove("0000520000229", 5));
    }
    std::vector<std::string> warned;
    auto prev = set_warning_handler([&](const std::string& file, const std::string&, const std::string& detail) {
        warned.push_back(file + ": " + detail);
    });
    auto& wa = open(OpenMode::Shared);
    wa.order_add(nrdt);
    ASSERT_NE(wa.verify_order(1), std::nullopt);
    wa.go_to(5);
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("NREWID", rt::Value("00555"));
    wa.unlock_all();
    set_warning_handler(prev);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_NE(warned[0].find("PRNRDT.NTX"), std::string::npos) << warned[0];
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
    EXPECT_TRUE(wa.seek(rt::Value("00555")));
    EXPECT_EQ(wa.recno(), 5u);
}
