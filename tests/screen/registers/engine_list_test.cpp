// The register's list at its edges: what it shows when records leave or join the scope while it is shown, deleted
// records, a filter in place of a scope, and the moves of an empty list.
#include <gtest/gtest.h>

#include "register_fixture.hpp"
#include "runtime/console/keys.hpp"

namespace regtest {
namespace {

namespace key = rt::key;

class RegisterListTest : public RegisterTest {
protected:
    static constexpr int kOther = 41;       // another station's opening of the table
    static constexpr int kElsewhere = -42;  // a key that makes the other station act while the bar waits
    std::function<void(rt::dbf::WorkArea&)> other_station;

    void open_other() {
        ws().use(kOther, table(), "REG2", {rt::dbf::OpenMode::Shared, false});
        ws().area(kOther).order_add(index());
        ws().select(kArea);
        h->set_key(kElsewhere, [this](const rt::KeyCallContext&) {
            auto& o = ws().area(kOther);
            other_station(o);
            o.commit();
            o.unlock_all();
        });
    }
    void TearDown() override {
        ws().close(kOther);
        ws().set_hide_deleted(true);
    }
    // The first record of that name in the other station's area, locked.
    static void lock_named(rt::dbf::WorkArea& o, const std::string& name) {
        for (o.go_top(); !o.eof(); o.skip(1))
            if (rt::fmt::rtrim(o.get_text(o.field_index("NAME"))) == name) break;
        ASSERT_FALSE(o.eof()) << name;
        ASSERT_TRUE(o.lock_record(0));
    }
    // The names on the list rows from the first down to the first empty one.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int r = 4; r <= 13; ++r) {
            std::string s(rt::fmt::rtrim(h->screen_text(r, 1, 10)));
            if (s.empty()) break;
            out.push_back(s);
        }
        return out;
    }
};

struct ElsewhereCase {
    const char* what;
    std::vector<int> keys;  // kElsewhere marks when the other station acts
    std::function<void(rt::dbf::WorkArea&)> act;
    const char* current;
    int cursor;
    const char* gone;  // a name no longer on the list
};

// Another station deletes or adds records while the list is shown: the next move goes from where the cursor stood
// and the list shows the records as they are.
TEST_F(RegisterListTest, RecordsChangedByAnotherStationWhileTheListIsShown) {
    auto delete_named = [](const char* name) {
        return [name](rt::dbf::WorkArea& o) {
            lock_named(o, name);
            o.delete_record();
        };
    };
    const ElsewhereCase cases[] = {
        {"current deleted, then down",
         {key::Down, key::Down, kElsewhere, key::Down},
         delete_named("A03"),
         "A04",
         6,
         "A03"},
        {"current deleted, then up", {key::Down, key::Down, kElsewhere, key::Up}, delete_named("A03"), "A02", 5, "A03"},
        {"current deleted, then page down", {key::Down, kElsewhere, key::PgDn}, delete_named("A02"), "A11", 13, "A02"},
        {"the record below deleted", {key::Down, kElsewhere, key::Down}, delete_named("A03"), "A04", 6, "A03"},
        {"added at the end of the scope",
         {key::End, kElsewhere, key::Down},
         [](rt::dbf::WorkArea& o) {
             ASSERT_TRUE(o.append_blank());
             o.put("GRP", Value("A"));
             o.put("NR", Value::integer(31));
             o.put("NAME", Value("A31"));
         },
         "A31",
         13,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill_table(30, 2, 2);
        open_other();
        other_station = c.act;
        seen.clear();
        std::vector<int> k = c.keys;
        k.push_back(kProbe);
        k.push_back(key::Esc);
        keys(k);
        hr::run_register(args());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].current, c.current);
        EXPECT_EQ(seen[0].row, c.cursor);
        for (const auto& name : shown()) EXPECT_NE(name, c.gone);
        ws().close(kOther);
    }
}

TEST_F(RegisterListTest, DeletedRecordsAreNotRowsEvenWhileDeletedOnesAreShown) {
    fill_table(6, 2, 2);
    for (int rec : {4, 5}) {  // A02 and A03
        wa().go_to(static_cast<std::uint32_t>(rec));
        ASSERT_TRUE(wa().lock_record(0));
        wa().delete_record();
        wa().unlock_all();
    }
    ws().set_hide_deleted(false);
    ws().select(kArea);
    keys({kProbe, key::Down, kProbe, key::End, kProbe, key::Up, key::Up, key::Up, kProbe, key::Esc});
    hr::run_register(args());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].current, "A01");
    EXPECT_EQ(seen[1].current, "A04");
    EXPECT_EQ(seen[1].row, 5);
    EXPECT_EQ(seen[2].current, "A06");
    EXPECT_EQ(seen[2].row, 7);
    EXPECT_EQ(seen[3].current, "A01");
    EXPECT_EQ(seen[3].row, 4);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A01", "A04", "A05", "A06"}));
}

// Without a scope the filter says which records are rows, the first one included.
TEST_F(RegisterListTest, FilterInPlaceOfAScope) {
    fill_table(12, 3, 3);
    auto a = args();
    a.scope = Value();
    a.filter = "GRP = 'A' .AND. INT(NR / 2) * 2 = NR";
    keys({kProbe, key::Down, kProbe, key::End, kProbe, key::Down, kProbe, key::Home, key::Up, kProbe, key::Esc});
    hr::run_register(a);
    ASSERT_EQ(seen.size(), 5u);
    const std::vector<std::pair<std::string, int>> want = {{"A02", 4}, {"A04", 5}, {"A12", 9}, {"A12", 9}, {"A02", 4}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].current, want[i].first) << i;
        EXPECT_EQ(seen[i].row, want[i].second) << i;
    }
    EXPECT_EQ(shown(), (std::vector<std::string>{"A02", "A04", "A06", "A08", "A10", "A12"}));
}

TEST_F(RegisterListTest, EveryMoveOfAnEmptyListKeepsItEmpty) {
    fill_table(0, 3, 3);
    keys({key::Down, key::Up, key::PgDn, key::PgUp, key::End, key::Home, 'N', 'P', 'A', 'K', kProbe, key::Esc});
    hr::run_register(args());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].row, 4);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(reg->count("fill"), 0);
    EXPECT_EQ(reg->count("delete"), 0);
    EXPECT_EQ(reg->count("row"), 0);
}

struct EdgeCase {
    const char* what;
    std::vector<int> keys;
    const char* current;
    int cursor;
    const char* first;
};

// Page moves at the ends of the scope, with records of other groups on both sides.
TEST_F(RegisterListTest, PageMovesAtTheEndsOfTheScope) {
    const EdgeCase cases[] = {
        {"page up at the top", {key::PgUp}, "A01", 4, "A01"},
        {"page up from the third row", {key::Down, key::Down, key::PgUp}, "A01", 4, "A01"},
        {"page up less than a page from the top", {key::PgDn, key::Down, key::PgUp, key::PgUp}, "A01", 4, "A01"},
        {"down at the end", {key::End, key::Down, key::Down}, "A12", 13, "A03"},
        {"up off the top of a scrolled page", {key::End, key::Home, key::Up}, "A01", 4, "A01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill_table(12, 3, 3);
        seen.clear();
        std::vector<int> k = c.keys;
        k.push_back(kProbe);
        k.push_back(key::Esc);
        keys(k);
        hr::run_register(args());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].current, c.current);
        EXPECT_EQ(seen[0].row, c.cursor);
        EXPECT_EQ(seen[0].first, c.first);
    }
}

// A scope of four records: PgDn goes to the last record and PgUp back, the page staying put.
TEST_F(RegisterListTest, ShortScopeKeepsItsPage) {
    fill_table(4, 3, 3);
    keys({key::PgDn, kProbe, key::PgUp, kProbe, key::Esc});
    hr::run_register(args());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].current, "A04");
    EXPECT_EQ(seen[0].row, 7);
    EXPECT_EQ(seen[1].current, "A01");
    EXPECT_EQ(seen[1].row, 4);
    EXPECT_EQ(shown(), (std::vector<std::string>{"A01", "A02", "A03", "A04"}));
}

}  // namespace
}  // namespace regtest
