// Work-area state restored without selecting, seeks under another order that leave the order as it was, and the
// warning signals on a headless console.
#include "catalog/areas.hpp"

#include "catalog_fixture.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using rt::Value;

// Every test starts with one table open twice, in areas 150 and 3, each area with its own pair of
// index files. Order 1 is by NR and order 2 by NAZW. The four records are stored in neither
// sequence, so a record number, an NR position and a NAZW position can be told apart.
class Areas : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        make_table("C:\\WORK\\PRAC.DBF", {fld("NR", 'C', 6), fld("NAZW", 'C', 20)},
                   {{Value("000003"), Value("NOWAK")},
                    {Value("000001"), Value("KOWALSKI")},
                    {Value("000002"), Value("ADAMSKA")},
                    {Value("000004"), Value("KOWAL")}});
        open_in(150);
        open_in(3, "PRAC3");
    }
    void open_in(int area, const char* alias = "PRAC") {
        ws().use(area, native("C:\\WORK\\PRAC.DBF").string(), alias, {});
        auto& a = ws().area(area);
        rt::dbf::IndexSpec s;
        s.key = "NR";
        // The area number is part of the index file name (PRNR150.NTX, PRNR3.NTX), which keeps the
        // two areas from creating and holding the same file.
        a.order_create(native(std::string("C:\\WORK\\PRNR") + std::to_string(area) + ".NTX").string(), s);
        s.key = "NAZW";
        a.order_create(native(std::string("C:\\WORK\\PRNA") + std::to_string(area) + ".NTX").string(), s);
        // Selected explicitly so that tests begin under NR, whatever order the second order_create
        // leaves active.
        a.set_order(1);
    }
};

TEST_F(Areas, RareaPositionsTheSavedAreaAndKeepsTheCurrentOne) {
    ws().select(150);
    ws().current().go_to(2);
    ws().current().set_order(2);
    hr::AreaState s = hr::SAREA();
    EXPECT_EQ(s.area, 150);
    EXPECT_EQ(s.record, 2u);
    EXPECT_EQ(s.order, 2);
    // Record and order are moved away from the saved 2 and 2, and another area is selected, so the
    // values checked after RAREA can come from the saved state alone.
    ws().current().go_to(4);
    ws().current().set_order(0);
    ws().select(3);
    hr::RAREA(s);
    EXPECT_EQ(ws().current_number(), 3);
    EXPECT_EQ(ws().area(150).recno(), 2u);
    EXPECT_EQ(ws().area(150).order(), 2);
    // An order that no longer exists is left alone.
    ws().area(150).order_close(ws().area(150).order_path(2));
    // With order 2 closed, the saved state names an order the area no longer has. RAREA must still
    // move from record 1 back to record 2, while the order stays at 1.
    ws().area(150).set_order(1);
    ws().area(150).go_to(1);
    hr::RAREA(s);
    EXPECT_EQ(ws().area(150).recno(), 2u);
    EXPECT_EQ(ws().area(150).order(), 1);
}

TEST_F(Areas, ByNameStateIsAnArrayOfThree) {
    ws().select(150);
    ws().current().go_to(3);
    // The state is kept in a public variable because the later RAREA(ST) is evaluated as text and
    // has to find it by name.
    rt::memvars().declare_public("ST") = rt::eval_text("SAREA()");
    EXPECT_EQ(rt::eval_text("LEN(ST)"), Value::integer(3));
    ws().current().go_to(1);
    ws().select(3);
    rt::eval_text("RAREA(ST)");
    EXPECT_EQ(ws().area(150).recno(), 3u);
    EXPECT_EQ(ws().current_number(), 3);
}

TEST_F(Areas, SeeksUnderAnotherOrderLeaveTheOrder) {
    ws().select(150);
    auto& a = ws().current();
    ASSERT_EQ(a.order(), 1);
    struct Case {
        bool soft;
        const char* key;
        bool last;
        bool result;
        const char* name;  // the record reached, "" past the end
    } cases[] = {
        {true, "KOW", false, true, "KOWAL"},  {true, "KOWALSKI", false, true, "KOWALSKI"},
        {true, "LIS", false, true, "NOWAK"},  {true, "ZZZ", false, false, ""},
        {false, "KOW", false, true, "KOWAL"}, {false, "KOW", true, true, "KOWALSKI"},
        {false, "LIS", false, false, ""},
    };
    // By NAZW the table reads ADAMSKA, KOWAL, KOWALSKI, NOWAK. A soft seek for LIS stops at the
    // next greater key, NOWAK, while a hard one fails at end of file. KOW matches two records, and
    // `last` picks KOWALSKI instead of KOWAL.
    for (const auto& c : cases) {
        bool r = c.soft ? hr::SOFTSEEK(2, c.key, c.last) : hr::HARDSEEK(2, c.key, c.last);
        EXPECT_EQ(r, c.result) << c.key;
        // Field positions count from zero, so 1 is NAZW. Its text comes back padded to the field
        // width, hence the trimming that follows.
        std::string name = a.eof() ? "" : a.get_text(1);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        EXPECT_EQ(name, c.name) << c.key;
        EXPECT_EQ(a.order(), 1) << c.key;
    }
    // An order number the area does not have gives false, and so does an order passed as the text
    // '2' in the next check.
    EXPECT_FALSE(hr::SOFTSEEK(9, "KOW"));
    EXPECT_EQ(rt::eval_text("SOFTSEEK('2', 'KOW')"), Value(false));
    EXPECT_EQ(rt::eval_text("HARDSEEK(2, 'ADAM')"), Value(true));
    EXPECT_EQ(a.order(), 1);
}

}  // namespace
