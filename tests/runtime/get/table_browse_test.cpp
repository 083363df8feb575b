// The browse over a work area: it stops on the first and last records (never on the end-of-file phantom) and
// shows the records the area's order, filter and hidden deleted records leave.
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/get/browse.hpp"
#include "runtime/get/table_source.hpp"
#include "runtime/xbase/functions.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

using namespace rt;

namespace {

// Twelve records whose NR equals their record number, with record 5 deleted, so that reading NR
// tells which record the area stands on.
class TableBrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbf::install_workareas();
        ws().set_hide_deleted(true);
        path = (dir / "OSOBY.DBF").string();
        dbf::Workspace::create(path, {{"NAZWISKO", 'C', 10, 0}, {"NR", 'N', 3, 0}});
        ws().use(1, path, "OSOBY", {dbf::OpenMode::Exclusive, false});
        auto& wa = ws().area(1);
        for (int i = 1; i <= 12; ++i) {
            ASSERT_TRUE(wa.append_blank());
            wa.put("NAZWISKO", Value("Osoba " + std::to_string(i)));
            wa.put("NR", Value::number(i, 3, 0));
        }
        // The loop leaves the area on record 12, and the deletion applies to the current record,
        // so the move must come first.
        wa.go_to(5);
        wa.delete_record();
        wa.commit();
    }
    // The workspace is one instance shared by all tests. Its tables are closed here, before the
    // fixture's members, the temporary folder among them, are destroyed.
    void TearDown() override { ws().close_all(); }
    static dbf::Workspace& ws() { return dbf::Workspace::instance(); }
    long nr() { return static_cast<long>(ws().area(1).get("NR").number()); }

    testsupport::TempDir dir;
    std::string path;
    HeadlessConsole h;
};

}  // namespace

TEST_F(TableBrowseTest, ShowsLiveRecordsAndStopsAtBothEnds) {
    auto& wa = ws().area(1);
    TableSource src(wa);
    Browse b(h.console(), 2, 0, 11, 39, src);
    b.add_column({"Nr", [&] { return wa.get("NR"); }, 3, "", ""});
    b.go_top();
    b.stabilize();
    EXPECT_EQ(h->screen_text(3, 0, 3), "  1");
    EXPECT_EQ(h->screen_text(7, 0, 3), "  6");  // record 5 is deleted and hidden
    // Data fills screen rows 3 to 11, nine in all; with 5 left out, the ninth live record is 10.
    EXPECT_EQ(h->screen_text(11, 0, 3), " 10");

    b.go_bottom();
    b.stabilize();
    EXPECT_EQ(nr(), 12);
    b.down();
    b.stabilize();
    EXPECT_TRUE(b.hit_bottom());
    EXPECT_FALSE(wa.eof());
    EXPECT_EQ(nr(), 12);

    // The source moves the area itself and returns the signed number of rows really moved: 12 back
    // to 9 is -3, then 100 asked from 9 gives only 3.
    EXPECT_EQ(src.skip(-3), -3);
    EXPECT_EQ(nr(), 9);
    EXPECT_EQ(src.skip(100), 3);
    EXPECT_EQ(nr(), 12);
    src.go_top();
    EXPECT_EQ(src.skip(-1), 0);
    EXPECT_EQ(nr(), 1);
    EXPECT_FALSE(src.empty());
    EXPECT_EQ(nr(), 1);  // asking does not move the browse
}

TEST_F(TableBrowseTest, AFilterLeavingNothingIsEmpty) {
    auto& wa = ws().area(1);
    wa.set_filter("FIELD->NR > 100");
    TableSource src(wa);
    EXPECT_TRUE(src.empty());
    EXPECT_EQ(src.skip(1), 0);
    // Leaves 4, 8 and 12; the condition below also drops 4, so the top is 8 and a skip of 5 moves
    // just once, to 12.
    wa.set_filter("FIELD->NR % 4 = 0");
    ConditionSource scoped(src, [&] { return wa.get("NR").number() > 4; });
    scoped.go_top();
    EXPECT_EQ(nr(), 8);
    EXPECT_EQ(scoped.skip(5), 1);
    EXPECT_EQ(nr(), 12);
}
