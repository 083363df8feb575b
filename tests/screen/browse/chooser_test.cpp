// The file chooser, the array browser and the helpers called by name.
#include "browse_fixture.hpp"

#include <fstream>

#include "runtime/fs/paths.hpp"
#include "runtime/xbase/memvar.hpp"

namespace browsetest {
namespace {

class FileChooserTest : public BrowseTest {
protected:
    void SetUp() override {
        BrowseTest::SetUp();
        rt::fs::DriveMap m;
        m.root = dir.path();
        rt::fs::set_drive_map(m);
        std::filesystem::create_directories(dir / "C" / "a");
        std::filesystem::create_directories(dir / "C" / "B");
        for (const char* f : {"C/x.txt", "C/Y.TXT", "C/z.dbf", "C/a/k.txt"}) std::ofstream(dir / f) << "x";
    }
    void TearDown() override { rt::fs::reset_drive_map(); }
};

TEST_F(FileChooserTest, RootOffersFoldersThenMatchingFilesWithoutGoingUp) {
    keys({kProbe, key::Enter, kProbe, key::Down, key::Enter});
    EXPECT_EQ(hr::SZPERACZ(h.console(), "*.TXT", "C:\\"), "C:\\a\\k.txt");
    ASSERT_EQ(shots.size(), 2u);
    const auto& root = shots[0];
    EXPECT_TRUE(shows(root, "Katalog : C:\\"));
    EXPECT_FALSE(shows(root, ".."));
    EXPECT_FALSE(shows(root, "z.dbf"));
    const int a = row_of(root, "a\\"), b = row_of(root, "B\\"), x = row_of(root, "x.txt"), y = row_of(root, "Y.TXT");
    ASSERT_GE(a, 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, x);
    EXPECT_LT(x, y);
    // In a sub-folder ".." comes first.
    const auto& sub = shots[1];
    EXPECT_TRUE(shows(sub, "Katalog : C:\\a\\"));
    EXPECT_LT(row_of(sub, ".."), row_of(sub, "k.txt"));
}

TEST_F(FileChooserTest, UpAgainAndResumeInTheFolderChosenLast) {
    keys({key::Down, key::Enter, key::Enter, key::Down, key::Down, key::Enter});  // B, "..", x.txt
    EXPECT_EQ(hr::SZPERACZ(h.console(), "*.txt", "C:\\"), "C:\\x.txt");
    keys({key::Enter, key::Down, key::Enter});  // a, k.txt
    EXPECT_EQ(hr::SZPERACZ(h.console(), "*.txt", "C:\\"), "C:\\a\\k.txt");
    keys({kProbe, key::Esc});
    EXPECT_EQ(hr::SZPERACZ(h.console(), "*.txt", "C:\\", true), "");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shows(shots[0], "Katalog : C:\\a\\"));
}

// ---- the array browser

class ArrayBrowserTest : public BrowseTest {
protected:
    Value data = Value::array({Value::array({Value("1"), Value("Ala")}), Value::array({Value("2"), Value("Ola")}),
                               Value::array({Value("3"), Value("Żaneta"_cp)})});
    hr::ArrayBrowser browser() {
        hr::ArrayBrowser b;
        b.columns = {{.heading = "Nr", .subscript = 1}, {.heading = "Imię"_cp, .picture = "@!", .subscript = 2}};
        b.search_column = 2;
        b.titles.title = "Osoby";
        return b;
    }
};

TEST_F(ArrayBrowserTest, KeysGiveRowEscOrCtrlEnter) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int result;
    };
    const std::vector<Case> cases = {{"Enter on the second", {key::Down, key::Enter}, 2},
                                     {"Esc", {key::Down, key::Esc}, 0},
                                     {"Ctrl+Enter", {key::Down, key::CtrlEnter}, -1},
                                     {"typed ż finds Żaneta", {static_cast<unsigned char>("ż"_cp[0]), key::Enter}, 3},
                                     {"End", {key::CtrlPgDn, key::Enter}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys(c.keys);
        EXPECT_EQ(hr::KELPABROWSE(h.console(), data, browser()), c.result);
        EXPECT_EQ(h.console().window_depth(), 0);
    }
}

TEST_F(ArrayBrowserTest, NothingFoundIsSaidAsWritten) {
    keys({'o', 'q', kProbe, key::Enter});
    EXPECT_EQ(hr::KELPABROWSE(h.console(), data, browser()), 2);
    ASSERT_EQ(probe_msgs.size(), 1u);
    EXPECT_EQ(probe_msgs[0], "Brak szukanej wartosci.");
}

TEST_F(ArrayBrowserTest, UserKeysSeeAndSetThePosition) {
    hr::ArrayBrowser b = browser();
    std::vector<int> saw;
    b.user_keys.push_back({key::F5, [&](int& pos, bool&, bool&) {
                               saw.push_back(pos);
                               pos = 3;
                           }});
    b.user_keys.push_back({key::F6, [&](int& pos, bool& end, bool&) {
                               saw.push_back(pos);
                               end = true;
                           }});
    keys({key::Down, key::F5, key::F6});
    EXPECT_EQ(hr::KELPABROWSE(h.console(), data, b), 3);
    EXPECT_EQ(saw, (std::vector<int>{2, 3}));
}

TEST_F(ArrayBrowserTest, ByNameWritesTheFinalRowBack) {
    Value spec = Value::array({Value(), Value("O"), Value::integer(2), Value::integer(1), Value::integer(1)});
    rt::memvars().declare_public("AD") = data;
    rt::memvars().declare_public("AS") = spec;
    keys({key::Enter});
    Value r = rt::eval_text("KELPABROWSE(,,,, {{'Nr', 1}, {'Imie', 2, '@!'}}, AS, 'Osoby', AD)");
    EXPECT_EQ(r.number(), 2);
    EXPECT_EQ(spec.array_items()[4].number(), 2);
}

// ---- helpers by name, no screen needed

class HelpersTest : public BrowseTest {};

TEST_F(HelpersTest, BlockEndsAndConditionalSkip) {
    make_table(join(join(codes("01", 3), codes("11", 9)), codes("21", 3)));
    EXPECT_TRUE(rt::eval_text("MYBLOCKTOP('11')").logical());
    EXPECT_EQ(field("KOD"), "001");
    EXPECT_TRUE(rt::eval_text("MYBLOCKBOTTOM('11')").logical());
    EXPECT_EQ(field("KOD"), "009");
    EXPECT_EQ(field("TYP"), "11");
    EXPECT_FALSE(rt::eval_text("MYBLOCKTOP('99')").logical());
    EXPECT_TRUE(wa().eof());

    struct Case {
        const char* from;  // TYP+KOD
        long n;
        long moved;
        const char* lands;
    };
    // Only the codes 003, 006, 009 of every type count.
    const std::vector<Case> cases = {{"11001", 2, 2, "11006"},  {"11001", -1, -1, "01003"}, {"21001", 5, 1, "21003"},
                                     {"01003", -5, 0, "01003"}, {"11009", 1, 1, "21003"},   {"11006", 0, 0, "11006"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.n));
        ASSERT_TRUE(wa().seek(Value(c.from)));
        Value moved = rt::eval_text("CONDSKIP(" + std::to_string(c.n) + ", {|| VAL(KOD) % 3 == 0})");
        EXPECT_EQ(static_cast<long>(moved.number()), c.moved);
        EXPECT_EQ(field("TYP") + field("KOD"), c.lands);
    }
}

TEST_F(HelpersTest, LogFunctionsDoNothing) {
    for (const char* f : {"STARTLOG()", "ENDLOG()", "WRITELOG('x')"}) EXPECT_TRUE(rt::eval_text(f).is_nil());
}

}  // namespace
}  // namespace browsetest
