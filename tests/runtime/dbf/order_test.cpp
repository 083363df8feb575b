// Every reference index read through the work area: the order with SET DELETED OFF and ON, the stored keys, and
// the seek results (exact, soft; hidden records skipped) that expected.md lists; then indexes we build and keep up
// to date ourselves.
#include "fixture_util.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"

#include <gtest/gtest.h>

using namespace rt::dbf;

namespace {

using rt::dbf::ws;

// Checks reference indexes by walking them through a work area and comparing record order, keys
// and seek results with the facts listed for each index. Each index name is one test parameter,
// and its prefix selects the table it belongs to. The settings for dates and string comparison are
// made before each test, because the seek expressions are evaluated under them. The workspace is
// shared by all tests of the program, so its areas are closed and the hiding of deleted records is
// put back afterwards.
class FixtureIndex : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        install_workareas();
        rt::apply_set("DATE", "ANSI");
        rt::apply_set("CENTURY", "ON");
        rt::apply_set("EPOCH", "1940");
        rt::apply_set("EXACT", "OFF");
    }
    void TearDown() override {
        ws().close_all();
        ws().set_hide_deleted(true);
    }
    // Any name without the prefix PU or ZD falls through to PRACOW.DBF: PUNRU.NTX leads to
    // PUSTA.DBF, ZDKOP.NTX to ZDARZ.DBF, PRAKT.NTX to PRACOW.DBF.
    static std::string table_of(const std::string& ntx) {
        return ntx.rfind("PU", 0) == 0 ? "PUSTA.DBF" : ntx.rfind("ZD", 0) == 0 ? "ZDARZ.DBF" : "PRACOW.DBF";
    }
};

}  // namespace

TEST_P(FixtureIndex, OrderKeysAndSeeksAsListed) {
    std::string name = GetParam();
    auto facts = dbftest::index_facts(name);
    ws().use(1, dbftest::fixture(table_of(name)), "", {OpenMode::Shared, true});
    ws().select(1);
    auto& wa = ws().area(1);
    wa.order_add(dbftest::fixture(name));
    EXPECT_EQ(wa.verify_order(1), std::nullopt);

    for (bool hide : {false, true}) {
        ws().set_hide_deleted(hide);
        std::vector<unsigned> got;
        std::vector<std::string> keys;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) {
            got.push_back(wa.recno());
            keys.push_back(wa.controlling()->cursor_key());
        }
        EXPECT_EQ(got, hide ? facts.order_live : facts.order_all) << "hide deleted " << hide;
        // Keys are compared only in the pass that shows every record, and only if the facts list
        // them; the equal sizes keep i within both lists.
        if (!hide && !facts.keys.empty() && keys.size() == facts.keys.size()) {
            for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(dbftest::trimmed(keys[i]), facts.keys[i]) << i;
        }
        // and backwards from the bottom
        std::vector<unsigned> back;
        // The bof test ends the walk after the first record, and the eof test covers an order with
        // nothing to show. Reversed, the result must equal the forward list.
        for (wa.go_bottom(); !wa.eof() && !wa.bof(); wa.skip(-1)) back.push_back(wa.recno());
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, hide ? facts.order_live : facts.order_all) << "backwards, hide deleted " << hide;
    }

    // Without this, an index whose seek list came out empty would pass with no seek tried.
    ASSERT_FALSE(facts.seeks.empty());
    for (const auto& sc : facts.seeks) {
        rt::Value key = rt::eval_text(sc.expr);
        // The four cases follow the order of sc.result: 0 exact and 1 soft with deleted records
        // shown, 2 exact and 3 soft with them hidden. So c = 3 hides deleted records and seeks
        // softly.
        for (int c = 0; c < 4; ++c) {
            ws().set_hide_deleted(c >= 2);
            bool soft = c % 2 == 1;
            // Gives every seek the same starting point, so that no result is left over from the
            // case before.
            wa.go_top();
            bool found = wa.seek(key, soft);
            const auto& want = sc.result[c];
            EXPECT_EQ(found, want.found) << sc.expr << " case " << c;
            EXPECT_EQ(wa.found(), want.found) << sc.expr << " case " << c;
            EXPECT_EQ(wa.eof(), want.eof) << sc.expr << " case " << c;
            EXPECT_EQ(wa.recno(), want.recno) << sc.expr << " case " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFixtureIndexes, FixtureIndex,
                         ::testing::Values("PRNRDT.NTX", "PRUNAZ.NTX", "PRPENS.NTX", "PRDDTS.NTX", "PRSDESC.NTX",
                                           "PRNRSD.NTX", "PRNAZ.NTX", "PRNAZD.NTX", "PRNRU.NTX", "PRNAZF.NTX",
                                           "PRPENN.NTX", "PRETAT.NTX", "PRDATA.NTX", "PRAKT.NTX", "PRAKNR.NTX",
                                           "PRZWNZ.NTX", "PRDPEN.NTX", "PRNRDP.NTX", "PUNRDT.NTX", "PUNAZF.NTX",
                                           "PUPENS.NTX", "PUDATA.NTX", "PUNRU.NTX", "ZDNRDT.NTX", "ZDNRSD.NTX",
                                           "ZDOPIS.NTX", "ZDKOP.NTX", "ZDGODZ.NTX", "ZDDATA.NTX", "ZDKODU.NTX"),
                         [](const auto& info) {
                             // Cuts off the four characters of ".NTX", since a test name may not
                             // contain a dot: PRNRDT.NTX becomes PRNRDT.
                             return std::string(info.param).substr(0, std::string(info.param).size() - 4);
                         });

TEST(FixtureSeekLast, LastOfEqualKeysAndPartialKeys) {
    install_workareas();
    ws().use(1, dbftest::fixture("PRACOW.DBF"), "", {OpenMode::Shared, true});
    ws().select(1);
    auto& wa = ws().area(1);
    wa.order_add(dbftest::fixture("PRNRDT.NTX"));
    // Expected records for the first and the last match of a key. First and last go by key order,
    // not by record number: "0000" also matches record 39, yet its last match is record 9. With
    // deleted records hidden, "00007" starts at 27 instead of 7.
    struct C {
        const char* key;
        bool hide;
        std::uint32_t first, last;
    } cases[] = {{"00007", false, 7, 27},
                 {"00002", false, 2, 39},
                 {"0000", false, 1, 9},
                 {"00007", true, 27, 27},
                 {"Z", true, 29, 29}};
    for (const auto& c : cases) {
        ws().set_hide_deleted(c.hide);
        EXPECT_TRUE(wa.seek(rt::Value(c.key), false, false)) << c.key;
        EXPECT_EQ(wa.recno(), c.first) << c.key;
        EXPECT_TRUE(wa.seek(rt::Value(c.key), false, true)) << c.key;
        EXPECT_EQ(wa.recno(), c.last) << c.key;
    }
    ws().set_hide_deleted(true);
    ws().close_all();
}
