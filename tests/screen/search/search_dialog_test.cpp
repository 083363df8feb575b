// SZUKAJ_OG on the headless console: the form, one match taken at once, the browser (looked at through a key)
// with Esc back to the form, no match, no free work area, the range mode's index, and the temporary index erased on
// every way out.
#include <gtest/gtest.h>

#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/search/search_dialog.hpp"
#include "screen/search/temp_index.hpp"
#include "search_fixture.hpp"
#include "support/child_process.hpp"

#include <fcntl.h>
#include <sys/file.h>

namespace searchtest {
namespace {

namespace s = hr::search;
namespace key = rt::key;

constexpr int kSnap = key::F10;

// Another process holding a file open as a report does (shared open-mode lock) until released.
struct Holder {
    pid_t pid = -1;
    int release = -1;
};
Holder testsupport_spawn_holder(const std::string& path) {
    int ready[2], go[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go), 0);
    Holder h;
    h.pid = testsupport::spawn([&] {
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0) return 1;
        char c = 1;
        if (::write(ready[1], &c, 1) != 1) return 2;
        return ::read(go[0], &c, 1) == 1 ? 0 : 3;
    });
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(go[0]);
    h.release = go[1];
    return h;
}
void release_holder(Holder h) {
    char c = 1;
    EXPECT_EQ(::write(h.release, &c, 1), 1);
    ::close(h.release);
    EXPECT_EQ(testsupport::wait_for(h.pid), 0);
}

class SearchDialog : public SearchTable {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    Value typed{std::string(20, ' ')}, name{std::string(15, ' ')};
    std::vector<std::string> snaps;  // the screen at each kSnap outside a browser
    std::vector<int> snap_orders;    // the current area's order then

    // What a browser showed when kSnap was pressed in it.
    struct BrowserSeen {
        std::string screen;
        std::string current;              // the surname of the row it stands on
        std::vector<std::string> listed;  // surnames in its order
        int area = 0;
        std::vector<std::string> temp_files;
    };
    std::vector<BrowserSeen> browsers;

    void SetUp() override {
        SearchTable::SetUp();
        h->set_key(kSnap, [this](const rt::KeyCallContext&) {
            std::string all;
            for (int r = 0; r < h->screen_rows(); ++r) all += h->screen_bytes(r) + "\n";
            auto& cur = ws().current();
            if (hr::browse_window_depth() == 0) {
                snaps.push_back(all);
                snap_orders.push_back(cur.order());
                return;
            }
            BrowserSeen b{all, std::string(rt::fmt::rtrim(rt::eval_text("PRACOW->NAZW").text())), {}, 0, temp_files()};
            b.area = ws().current_number();
            const std::uint32_t at = cur.recno();
            for (cur.go_top(); !cur.eof(); cur.skip(1))
                b.listed.push_back(std::string(rt::fmt::rtrim(rt::eval_text("PRACOW->NAZW").text())));
            cur.go_to(at);
            browsers.push_back(b);
        });
    }
    void TearDown() override {
        h->set_key(kSnap, {});
        SearchTable::TearDown();
    }

    s::SearchArgs args(bool own_area = false) {
        s::SearchArgs a;
        a.fields = {hr::ALERTGET(rt::GetSetBlock::of(typed), "NAZW", "", {}, {}, "Nazwisko ", {}, {}, {}, 0, 1),
                    hr::ALERTGET(rt::GetSetBlock::of(name), "IMIE", "", {}, {}, "Imię     "_cp, {}, {}, {}, 1, 1)};
        s::FieldSpec sn;
        sn.expr = "PRACOW->NAZW";
        sn.order = 2;
        sn.weight = 1;
        s::FieldSpec im;
        im.expr = "PRACOW->IMIE";
        a.specs = {sn, im};
        a.orderings = {{"Numer", 1, "NREWID"}, {"Nazwisko", 2, "NAZW"}};
        auto col = [](const char* head, const char* expr, int width) {
            return Value::array({Value(head), Value(expr), Value(""), Value(false), Value(), Value::integer(width)});
        };
        a.columns = Value::array({col("Nazwisko", "PRACOW->NAZW", 20), col("Numer", "PRACOW->NREWID", 5)});
        a.own_area = own_area;
        return a;
    }
    std::string surname_of(std::uint32_t rec) {
        std::uint32_t keep = wa().recno();
        wa().go_to(rec);
        std::string out = surname();
        wa().go_to(keep);
        return out;
    }
    // In a browser: the n-th row from the one it opens on chosen, 0: left with Esc.
    void answer_browser(int n) {
        h.input().push_keys({kSnap});
        for (int i = 1; i < n; ++i) h.input().push_keys({key::Down});
        h.input().push_keys({n > 0 ? key::Enter : key::Esc});
    }
    // Of the column heads `heads`, the one a browser shows leftmost (on the first row that shows them all).
    static std::string first_head(const std::string& screen, const std::vector<std::string>& heads) {
        std::size_t best = std::string::npos;
        std::string out;
        std::size_t row_start = 0;
        for (std::size_t end; (end = screen.find('\n', row_start)) != std::string::npos; row_start = end + 1) {
            const std::string row = screen.substr(row_start, end - row_start);
            bool all = true;
            for (const auto& head : heads) all = all && row.find(head) != std::string::npos;
            if (!all) continue;
            for (const auto& head : heads)
                if (row.find(head) < best) best = row.find(head), out = head;
            return out;
        }
        return out;
    }
    void type_form(std::string_view sur, std::string_view nm = {}) {
        h.input().push_text(sur);
        h.input().push_keys({key::Enter});
        h.input().push_text(nm);
        h.input().push_keys({kSnap, key::PgDn});
    }
};

TEST_F(SearchDialog, OneMatchIsTakenWithoutTheBrowser) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own area" : "table's area");
        wa().go_top();
        typed = Value(std::string(20, ' '));
        type_form("NOWAK");
        auto a = args(own);
        s::SearchOutcome out;
        EXPECT_TRUE(s::SZUKAJ_OG(h.console(), a, &out));
        EXPECT_TRUE(browsers.empty());
        EXPECT_EQ(surname_of(out.chosen), "NOWAK");
        EXPECT_EQ(surname(), "NOWAK");
        EXPECT_EQ(wa().order(), 1);  // the table's order as it was
        EXPECT_EQ(ws().current_number(), kArea);
        EXPECT_TRUE(temp_files().empty());
        // the form: its title, ">" before the indexed prompt, the ordering drop-down
        ASSERT_FALSE(snaps.empty());
        EXPECT_NE(snaps.back().find("Podaj parametry wyszukiwania."), std::string::npos);
        EXPECT_NE(snaps.back().find(">Nazwisko"), std::string::npos);
        EXPECT_NE(snaps.back().find(" Imi"), std::string::npos);
        EXPECT_NE(snaps.back().find("Uporz"), std::string::npos);
        snaps.clear();
    }
    // the prompts come back as the caller gave them
    EXPECT_EQ(args().fields[0]->ext.prompt, "Nazwisko ");
}

TEST_F(SearchDialog, BrowserListsTheMatchesAndEscReturnsToTheFilledForm) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own area" : "table's area");
        browsers.clear();
        snaps.clear();
        typed = Value(std::string(20, ' '));
        type_form("KOW*");
        answer_browser(0);
        h.input().push_keys({kSnap, key::PgDn});  // the form again after Esc in the browser
        answer_browser(2);
        auto a = args(own);
        a.default_ordering = 2;
        wa().go_to(3);
        s::SearchOutcome out;
        EXPECT_TRUE(s::SZUKAJ_OG(h.console(), a, &out));
        ASSERT_EQ(browsers.size(), 2u);
        EXPECT_NE(browsers[0].screen.find("Wybierz pozycję"_cp), std::string::npos) << browsers[0].screen;
        EXPECT_EQ(first_head(browsers[0].screen, {"Nazwisko", "Numer"}), "Nazwisko");  // the ordering's column first
        EXPECT_EQ(browsers[0].listed, (std::vector<std::string>{"KOWALCZYK", "KOWALSKI"}));
        EXPECT_EQ(browsers[0].temp_files.size(), 1u);
        EXPECT_EQ(browsers[0].area != kArea, own);
        ASSERT_EQ(snaps.size(), 2u);
        EXPECT_NE(snaps[1].find("KOW*"), std::string::npos);  // the form kept what was typed
        EXPECT_EQ(surname(), "KOWALSKI");
        EXPECT_EQ(out.chosen, wa().recno());
        EXPECT_TRUE(temp_files().empty());
        EXPECT_FALSE(ws().area(kArea + 1).used());
    }
}

TEST_F(SearchDialog, NoMatchSaysSoAndEscLeavesTheRecord) {
    type_form("NIKT");
    h.input().push_keys({kSnap, key::Enter});  // the message
    h.input().push_keys({key::Esc});           // the form again: left
    auto a = args();
    wa().go_to(4);
    EXPECT_FALSE(s::SZUKAJ_OG(h.console(), a));
    EXPECT_TRUE(browsers.empty());
    ASSERT_GE(snaps.size(), 2u);
    EXPECT_NE(snaps[1].find("Brak rekordów spełniających warunki."_cp), std::string::npos);
    EXPECT_EQ(wa().recno(), 4u);
    EXPECT_TRUE(temp_files().empty());
}

// Tab in a search field: the code look-up the field declares, the browser over the field's column
// (starting at what was typed, its value put into the field), the expression under the field's name when the
// dialog chooses, or nothing.
TEST_F(SearchDialog, TabLooksUpThroughTheSpecTheBrowserColumnOrTheExpression) {
    const struct {
        const char* what;
        int field;         // 0 surname, 1 first name
        bool spec_lookup;  // the surname field declares its own look-up
        bool choose;
        std::string typed;
        int answer;               // in the browser: the row chosen from the one it starts on (1), 0 Esc
        std::string list_header;  // the look-up list's, shown
        int list_order;           // the order it lists in
        std::string browser_start;
        std::string taken;  // what the field holds afterwards
    } cases[] = {
        {"the look-up the field declares", 0, true, false, "", 0, "NAZWISKO   NUMER", 2, "", ""},
        {"the browser over the field's column", 0, false, false, "KOW", 1, "", -1, "KOWALCZYK", "KOWALCZYK"},
        {"the browser left with Esc", 0, false, false, "KOW", 0, "", -1, "KOWALCZYK", "KOW"},
        {"the expression under the field's name", 1, false, true, "", 0, "IMIE", 1, "", ""},
        {"no look-up", 1, false, false, "", 0, "", -1, "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        browsers.clear();
        snaps.clear();
        snap_orders.clear();
        typed = Value(std::string(20, ' '));
        name = Value(std::string(15, ' '));
        if (k.field == 1) h.input().push_keys({key::Enter});
        h.input().push_text(k.typed);
        h.input().push_keys({key::Tab});
        if (!k.browser_start.empty())
            answer_browser(k.answer);
        else
            h.input().push_keys({kSnap, key::Esc});  // the list left (or the form, without one)
        if (!k.list_header.empty() || !k.browser_start.empty()) h.input().push_keys({key::Esc});  // the form
        auto a = args();
        a.choose = k.choose;
        if (k.spec_lookup) {
            a.specs[0].lookup_block = Value(rt::compile_block("PRACOW->NAZW"));
            a.specs[0].lookup_header = Value("NAZWISKO   NUMER");
        }
        wa().set_order(k.browser_start.empty() ? 1 : 2);
        wa().go_to(2);
        EXPECT_FALSE(s::SZUKAJ_OG(h.console(), a));
        if (k.browser_start.empty()) {
            EXPECT_TRUE(browsers.empty());
            ASSERT_EQ(snaps.size(), 1u);
            if (!k.list_header.empty()) {
                EXPECT_NE(snaps[0].find(k.list_header), std::string::npos) << snaps[0];
                EXPECT_EQ(snap_orders[0], k.list_order);
            }
        } else {
            ASSERT_EQ(browsers.size(), 1u);
            EXPECT_EQ(first_head(browsers[0].screen, {"Nazwisko", "Numer"}), "Nazwisko");
            EXPECT_EQ(browsers[0].current, k.browser_start);  // what was typed is the start key
        }
        // the row chosen goes into the field; Esc leaves what was typed
        EXPECT_EQ(rt::fmt::rtrim(typed.text()), k.taken);
        EXPECT_EQ(wa().recno(), 2u);  // Esc on the form: the record as it was
    }
}

TEST_F(SearchDialog, QuoteInjectionFindsNothing) {
    type_form("X' .or. .t. .or. 'X");
    h.input().push_keys({kSnap, key::Enter, key::Esc});
    auto a = args(true);
    EXPECT_FALSE(s::SZUKAJ_OG(h.console(), a));
    EXPECT_TRUE(browsers.empty());
    ASSERT_GE(snaps.size(), 2u);
    EXPECT_NE(snaps[1].find("Brak rekordów spełniających warunki."_cp), std::string::npos);
}

TEST_F(SearchDialog, NoFreeWorkAreaRefusesTheSearch) {
    // every area above the table's taken
    std::string t = (dir / "PRACOW.DBF").string();
    for (int n = 1; n <= rt::dbf::kMaxAreas; ++n)
        if (!ws().area(n).used()) ws().use(n, t, "P" + std::to_string(n), {rt::dbf::OpenMode::Shared, true});
    EXPECT_EQ(s::MAXWORKAREA(), rt::dbf::kMaxAreas);
    h.input().push_keys({kSnap, key::Enter});
    auto a = args(true);
    EXPECT_FALSE(s::SZUKAJ_OG(h.console(), a));
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_NE(snaps[0].find("Brak wolnych obszarów roboczych."_cp), std::string::npos);
    EXPECT_NE(snaps[0].find("Przeprowadzenie wyszukiwania niemożliwe."_cp), std::string::npos);
}

TEST_F(SearchDialog, AnErrorDuringTheSearchLeavesNoTemporaryIndex) {
    type_form("KOW*");
    auto a = args(true);
    a.extra_for = "NO_SUCH_VARIABLE > 0";
    EXPECT_THROW(s::SZUKAJ_OG(h.console(), a), rt::Error);
    EXPECT_TRUE(temp_files().empty());
    EXPECT_FALSE(ws().area(kArea + 1).used());
    // the alias answers for the table again
    EXPECT_EQ(rt::workarea_access()->resolve_alias("PRACOW"), kArea);
}

TEST_F(SearchDialog, RangeModeBuildsTheReportIndexUnlessAnotherReportHoldsIt) {
    type_form("KOW*");
    auto a = args();
    a.mode = s::Mode::Range;
    s::SearchOutcome out;
    EXPECT_TRUE(s::SZUKAJ_OG(h.console(), a, &out));
    EXPECT_TRUE(std::filesystem::exists(dir / s::kRangeIndex));
    EXPECT_NE(out.range_text.find("Nazwisko KOW*"), std::string::npos);
    ASSERT_FALSE(snaps.empty());
    EXPECT_NE(snaps[0].find("Określ zakres wydruku."_cp), std::string::npos);

    // another process has the report's index open: the message, nothing replaced
    wa().orders_clear();
    auto before = std::filesystem::last_write_time(dir / s::kRangeIndex);
    Holder child = testsupport_spawn_holder((dir / s::kRangeIndex).string());
    snaps.clear();
    type_form("NOWAK");
    h.input().push_keys({kSnap, key::Enter});
    EXPECT_FALSE(s::SZUKAJ_OG(h.console(), a, &out));
    release_holder(child);
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_NE(snaps[1].find("Aby wykonać zestawienie konieczne jest zakończenie innego wydruku."_cp),
              std::string::npos);
    EXPECT_EQ(std::filesystem::last_write_time(dir / s::kRangeIndex), before);
}

TEST_F(SearchDialog, RangeTextInLinesOfAboutFifty) {
    Value a1(std::string("KOWALSKI            ")), a2(std::string("JAN  ")), a3(std::string("MAZOWIECKIE   "));
    hr::FormFields f{hr::ALERTGET(rt::GetSetBlock::of(a1), "A", "", {}, {}, ">Nazwisko  "),
                     hr::ALERTGET(rt::GetSetBlock::of(a2), "B", "", {}, {}, " Imię:"_cp),
                     hr::ALERTGET(rt::GetSetBlock::of(a3), "C", "", {}, {}, "Województwo │"_cp)};
    auto lines = s::range_text(f, 30);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Nazwisko KOWALSKI, Imię: JAN,"_cp);
    EXPECT_EQ(lines[1], "Województwo MAZOWIECKIE"_cp);
}

}  // namespace
}  // namespace searchtest
