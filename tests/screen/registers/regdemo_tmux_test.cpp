// The register engine in a real terminal (tmux): regdemo on a copy of a reference table with its name index, keys
// as a person types them, the pane read back, the files checked afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.hpp"
#include "support/tmux.hpp"

namespace {

using testsupport::Tmux;

class RegDemo : public ::testing::Test {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::have_tmux(), "tmux");
        HR_REQUIRE_PROGRAM(testsupport::program_built("regdemo"), "regdemo");
        HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool");
        for (const char* f : {"PRACOW.DBF", "PRACOW.DBT", "PRNAZ.NTX"}) {
            std::filesystem::copy_file(testsupport::fixtures_dir() / f, tmp / f);
            std::filesystem::permissions(tmp / f,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    }
    std::string bin(const char* name) { return (std::filesystem::path(testsupport::program_dir()) / name).string(); }
    std::string xbtool(const std::string& args) {
        return testsupport::run_command(bin("xbtool") + " " + args + " 2>&1").out;
    }

    testsupport::TempDir tmp;
};

TEST_F(RegDemo, ListKeysHotKeyMenusDeletionAndAddition) {
    Tmux t("regdemo");
    std::string table = (tmp / "PRACOW.DBF").string(), index = (tmp / "PRNAZ.NTX").string();
    ASSERT_TRUE(
        t.start("TERM=xterm-256color " + bin("regdemo") + " " + table + " " + index + "; echo EXIT=$?; sleep 60"));
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();
    std::string first = t.pane();
    EXPECT_NE(first.find("NAZWISKO"), std::string::npos) << first;

    t.keys("End", 400);
    std::string end = t.pane();
    EXPECT_NE(end, first);
    t.keys("Home", 400);
    EXPECT_EQ(t.pane(), first);

    // The hot key of the bar set-up.
    t.keys("S-F2", 400);
    ASSERT_TRUE(t.wait_for("Rekord ")) << t.pane();
    EXPECT_NE(t.pane().find(" z 40"), std::string::npos) << t.pane();
    t.keys("Enter", 400);

    // The special-function menu lists the hot key.
    t.keys("F", 400);
    ASSERT_TRUE(t.wait_for("Wybierz akcję do wykonania")) << t.pane();
    EXPECT_NE(t.pane().find("Informacja o rekordzie"), std::string::npos) << t.pane();
    t.keys("Escape", 400);

    // Deleting the first record of the name order.
    t.keys("K", 400);
    ASSERT_TRUE(t.wait_for("Kasowanie")) << t.pane();
    t.keys("Up", 200);
    t.keys("Enter", 600);

    // An addition refused (empty NREWID), then accepted with what was typed.
    t.keys("D", 400);
    ASSERT_TRUE(t.wait_for("Dane rekordu")) << t.pane();
    t.keys("Down", 100);
    t.keys("'Testowy'", 100);
    t.keys("PgDn", 600);
    EXPECT_TRUE(t.wait_for("Pole NREWID nie może być puste.")) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("Dane rekordu")) << t.pane();
    EXPECT_NE(t.pane().find("Testowy"), std::string::npos) << t.pane();  // the typed name is still there
    t.keys("Up", 100);
    t.keys("'99999'", 100);
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("Dane rekordu")) << t.pane();  // the next blank form
    t.keys("Escape", 600);
    EXPECT_NE(t.pane().find("Testowy"), std::string::npos) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.pane();

    EXPECT_NE(xbtool("verify " + table + " " + index).find("consistent"), std::string::npos);
    std::string dump = xbtool("dump " + table);
    EXPECT_NE(dump.find("99999\tTestowy"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\t*\t"), std::string::npos) << dump;  // one record marked deleted
}

// The search (the general search dialog over the table in a work area of its own) and the multi-select, typed.
TEST_F(RegDemo, SearchOneMatchWildcardQuotesAndTheMultiSelect) {
    Tmux t("regdemo_szukaj");
    std::string table = (tmp / "PRACOW.DBF").string(), index = (tmp / "PRNAZ.NTX").string();
    ASSERT_TRUE(
        t.start("TERM=xterm-256color " + bin("regdemo") + " " + table + " " + index + "; echo EXIT=$?; sleep 60"));
    ASSERT_TRUE(t.wait_for("Zakończ")) << t.pane();

    // Two more rows: a surname with a quote (in the blank deleted record 26) and one beginning with "Ó" (record 41).
    for (const char* row : {"\"O'Brien\"", "'Órka'"}) {
        t.keys("D", 400);
        ASSERT_TRUE(t.wait_for("Dane rekordu")) << t.pane();
        t.keys("'00099'", 100);
        t.keys("Down", 100);
        t.keys(row, 100);
        t.keys("PgDn", 800);
        ASSERT_TRUE(t.wait_for("Dane rekordu")) << t.pane();
        t.keys("Escape", 600);
    }
    auto search = [&](const std::string& typed) {
        t.keys("S", 600);
        ASSERT_TRUE(t.wait_for("Podaj parametry wyszukiwania.")) << t.pane();
        EXPECT_NE(t.pane().find(">NAZWISKO"), std::string::npos) << t.pane();  // the indexed field
        t.keys("Down", 100);
        t.keys(typed, 200);
        t.keys("PgDn", 800);
    };
    auto current = [&] {
        const std::string p = t.pane();
        const auto at = p.find("\n>");
        return at == std::string::npos ? std::string() : p.substr(at + 1, p.find('\n', at + 1) - at - 1);
    };

    // One match: taken at once, no list.
    search("Mazur");
    ASSERT_TRUE(t.wait_for(">    13 00013 Mazur")) << t.pane();
    EXPECT_EQ(t.pane().find("Wybierz pozycję"), std::string::npos) << t.pane();

    // A wildcard: the matches in the list, their record numbers shown; the second one taken.
    search("'Kow*'");
    ASSERT_TRUE(t.wait_for("Wybierz pozycję")) << t.pane();
    std::string p = t.pane();
    EXPECT_NE(p.find("│Kowalska" + std::string(22, ' ') + "34 00034"), std::string::npos) << p;
    EXPECT_NE(p.find("│Kowalski" + std::string(23, ' ') + "1 00001"), std::string::npos) << p;
    t.keys("Down", 200);
    t.keys("Enter", 800);
    ASSERT_TRUE(t.wait_for(">     1 00001 Kowalski")) << t.pane();

    // A quote in the typed text finds the row; a condition typed as text matches nothing.
    search("\"O'Brien\"");
    ASSERT_TRUE(t.wait_for(">    26 00099 O'Brien")) << t.pane();
    search("\"x' .or. .t. .or. 'x\"");
    ASSERT_TRUE(t.wait_for("Brak rekordów spełniających warunki.")) << t.pane();
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("Podaj parametry wyszukiwania.")) << t.pane();
    t.keys("Escape", 600);
    EXPECT_NE(current().find("26 00099 O'Brien"), std::string::npos) << t.pane();

    // The multi-select finds "Żó" and "Ó" by typing; Space marks, Enter gives the records.
    t.keys("F8", 800);
    ASSERT_TRUE(t.wait_for("Spacja zaznacz/ odwołaj")) << t.pane();
    t.keys("Ż", 300);
    t.keys("ó", 300);
    t.keys("Space", 300);
    t.keys("Ó", 300);
    t.keys("Space", 300);
    t.keys("Enter", 800);
    ASSERT_TRUE(t.wait_for("Zaznaczono: ")) << t.pane();
    p = t.pane();
    EXPECT_NE(p.find("Zaznaczono: 4, 41"), std::string::npos) << p;
    t.keys("Enter", 400);
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.pane();
    EXPECT_NE(xbtool("verify " + table + " " + index).find("consistent"), std::string::npos);
}

TEST_F(RegDemo, ATableThatCannotBeOpenedEndsWithStatusOne) {
    auto r = testsupport::run_command(bin("regdemo") + " " + (tmp / "NONE.DBF").string() + " </dev/null 2>&1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("regdemo:"), std::string::npos) << r.out;
}

}  // namespace
