/*
 * Checks that the state of a work area (its number, record and order) can be saved and put back
 * later, by direct calls and through the function registry. Before each test the fixture builds a
 * five-record table with one index in area 7. A test then positions an area, saves, disturbs
 * selection, record or order, restores, and looks at what came back. The workspace is a single
 * shared instance, so each test selects the area it needs before it saves.
 */
#include "common/area_state.hpp"

#include <gtest/gtest.h>

#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/by_name/screen_by_name.hpp"
#include "support/test_support.hpp"

namespace {

using namespace rt::dbf;
using hr::AreaState;
using hr::SR_AREA;
using hr::SS_AREA;

class AreaStateTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    static Workspace& ws() { return Workspace::instance(); }

    void SetUp() override {
        install_workareas();
        std::string path = (dir / "T.DBF").string();
        Workspace::create(path, {FieldDef{"N", 'N', 5, 0, 0}});
        ws().use(7, path, "T", {OpenMode::Exclusive, false});
        WorkArea& wa = ws().area(7);
        for (int i = 1; i <= 5; ++i) {
            ASSERT_TRUE(wa.append_blank());
            // Records 1 to 5 hold 9, 8, 7, 6, 5, so the index on N visits them as 5, 4, 3, 2, 1.
            wa.put_number(0, 10 - i);  // descending values: the index order reverses the records
        }
        wa.commit();
        IndexSpec spec;
        spec.key = "N";
        wa.order_create((dir / "T.NTX").string(), spec);
    }
};

TEST_F(AreaStateTest, SavesAndRestoresAreaRecordAndOrder) {
    ws().select(7);
    WorkArea& wa = ws().area(7);
    wa.go_to(3);
    AreaState s = SS_AREA();
    EXPECT_EQ(s.area, 7);
    EXPECT_EQ(s.record, 3u);
    EXPECT_EQ(s.order, 1);

    // Order 0 is the natural record order. All three saved fields are changed here, so each check
    // after the restore proves its own field.
    wa.set_order(0);
    wa.go_to(5);
    ws().select(2);
    SR_AREA(s);
    EXPECT_EQ(ws().current_number(), 7);
    EXPECT_EQ(wa.recno(), 3u);
    EXPECT_EQ(wa.order(), 1);
    wa.skip(1);  // in index order record 3 (value 7) is followed by record 2 (value 8)
    EXPECT_EQ(wa.recno(), 2u);
}

TEST_F(AreaStateTest, EmptyAreaAndNothingSaved) {
    ws().select(9);  // no table
    AreaState s = SS_AREA();
    EXPECT_EQ(s.area, 9);
    EXPECT_EQ(s.record, 0u);
    EXPECT_EQ(s.order, 0);
    ws().select(7);
    SR_AREA(s);  // selects 9 again, touches nothing else
    EXPECT_EQ(ws().current_number(), 9);
    SR_AREA(AreaState{});  // area 0: nothing at all
    EXPECT_EQ(ws().current_number(), 9);
}

TEST_F(AreaStateTest, AreaClosedOrReusedSinceTheSaveIsOnlySelected) {
    ws().select(7);
    ws().area(7).go_to(3);
    const AreaState s = SS_AREA();
    ws().close(7);
    ws().select(1);
    SR_AREA(s);  // no "work area not in use"
    EXPECT_EQ(ws().current_number(), 7);
    EXPECT_FALSE(ws().area(7).used());

    // Another table there, without the saved order: the record is gone to, the order stays natural.
    std::string path = (dir / "U.DBF").string();
    Workspace::create(path, {FieldDef{"N", 'N', 5, 0, 0}});
    ws().use(7, path, "U", {OpenMode::Exclusive, false});
    // Four records make saved record 3 reachable in the new table, which has no index to match
    // saved order 1.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ws().area(7).append_blank());
    ws().area(7).commit();
    SR_AREA(s);
    EXPECT_EQ(ws().area(7).recno(), 3u);
    EXPECT_EQ(ws().area(7).order(), 0);
}

TEST_F(AreaStateTest, ByName) {
    rt::FunctionRegistry reg;
    hr::register_screen_functions(reg);
    ws().select(7);
    ws().area(7).go_to(4);
    // The registry form returns the state as an array of area, record and order, and the same
    // array goes back in as the one argument.
    rt::Value saved = reg.call("SS_AREA");
    ASSERT_TRUE(saved.is_array());
    EXPECT_EQ(saved.array_items()[0].number(), 7);
    EXPECT_EQ(saved.array_items()[1].number(), 4);
    EXPECT_EQ(saved.array_items()[2].number(), 1);
    ws().area(7).go_to(1);
    ws().select(1);
    reg.call("SR_AREA", std::vector<rt::Value>{saved});
    EXPECT_EQ(ws().current_number(), 7);
    EXPECT_EQ(ws().area(7).recno(), 4u);
}

}  // namespace
