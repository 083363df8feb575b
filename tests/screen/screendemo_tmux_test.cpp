// The screen toolkit in a real terminal (tmux): a person's keys into the demo's form, notices and browse, the
// pane read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/test_support.hpp"
#include "support/tmux.hpp"

namespace {

using testsupport::Tmux;

class ScreenDemo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::have_tmux()) GTEST_SKIP() << "tmux is not installed: the terminal test is skipped";
        ASSERT_TRUE(std::filesystem::exists(demo)) << demo << " was not built";
    }
    // Starts a mode; the shell prints DONE when the program has ended.
    void start(Tmux& t, const std::string& args, const std::string& term = "xterm-256color") {
        ASSERT_TRUE(t.start("TERM=" + term + " " + demo.string() + " " + args + " --result " + result.string() +
                            "; echo DONE; sleep 60"));
    }
    std::string result_text() { return testsupport::read_bytes(result); }
    bool ended(Tmux& t) { return t.wait_for("DONE"); }

    std::filesystem::path demo = std::filesystem::path(testsupport::program_dir()) / "screendemo";
    testsupport::TempDir tmp;
    std::filesystem::path result = tmp / "result.txt";
};

TEST_F(ScreenDemo, RefusedValuesAreSaidAndNeverSaved) {
    struct Case {
        const char* what;
        const char* args;
    } cases[] = {{"with the final pass", "form --check-all"}, {"without it", "form"}};
    for (const auto& cs : cases) {
        Tmux t(std::string("screendemo_form") + (std::string(cs.args).size() > 4 ? "_all" : ""));
        start(t, cs.args);
        ASSERT_TRUE(t.wait_for("Nazwisko:")) << t.pane();
        t.keys("abc Tab");  // Tab keeps what was typed and moves on
        t.keys("-- -5 Enter");
        EXPECT_NE(t.last_line().find("Wartość spoza zakresu 1000 - 50000"), std::string::npos) << cs.what << t.pane();
        t.keys("Enter");  // the second attempt lets the field go
        t.keys("20240230");
        EXPECT_NE(t.last_line().find("Błędna data"), std::string::npos) << cs.what << t.pane();
        t.keys("C-u");
        t.keys("20240115");
        t.keys("C-y Enter");  // the required code left empty: its message
        ASSERT_TRUE(t.wait_for("Pole musi być wypełnione!")) << cs.what << t.pane();
        t.keys("Enter");
        EXPECT_NE(t.last_line().find("Pole musi być wypełnione!"), std::string::npos) << cs.what << t.pane();
        t.keys("Enter");
        t.keys("PgDn", 300);  // the amount is refused again: the form goes back to it
        EXPECT_NE(t.last_line().find("Wartość spoza zakresu"), std::string::npos) << cs.what << t.pane();
        EXPECT_EQ(result_text(), "") << cs.what;
        t.keys("2500 PgDn", 300);  // now the empty code
        ASSERT_TRUE(t.wait_for("Pole musi być wypełnione!")) << cs.what << t.pane();
        EXPECT_EQ(result_text(), "") << cs.what << ": nothing may be saved while a check refuses";
        t.keys("Enter");
        t.keys("K1 PgDn", 300);
        ASSERT_TRUE(t.wait_for("Naciśnij dowolny klawisz")) << cs.what << t.pane();
        std::string res = result_text();
        EXPECT_NE(res.find("saved=1"), std::string::npos) << cs.what << res;
        EXPECT_NE(res.find("name=abc            |"), std::string::npos) << cs.what << res;
        EXPECT_NE(res.find("pay=2500.00"), std::string::npos) << cs.what << res;
        EXPECT_NE(res.find("hired=20240115"), std::string::npos) << cs.what << res;
        EXPECT_NE(res.find("code=K1   |"), std::string::npos) << cs.what << res;
        // A resize while CZEKAJ waits: the notice moves to the new last row and stays.
        t.resize(100, 30);
        EXPECT_NE(t.last_line().find("Naciśnij dowolny klawisz"), std::string::npos) << cs.what << t.pane();
        EXPECT_EQ(t.pane().find("DONE"), std::string::npos) << cs.what;
        t.keys("x");
        EXPECT_TRUE(ended(t)) << cs.what;
    }
}

TEST_F(ScreenDemo, NoticesTimedMessageAndChoiceListGoOnAfterAResize) {
    Tmux t("screendemo_notices");
    start(t, "notices");
    ASSERT_TRUE(t.wait_for("Próba - Naciśnij dowolny klawisz")) << t.pane();
    t.resize(100, 30);
    EXPECT_TRUE(t.wait_for("Próba - Naciśnij dowolny klawisz")) << "the notice must stay: " << t.pane();
    EXPECT_EQ(result_text(), "");
    t.keys("k");
    ASSERT_TRUE(t.wait_for("Komunikat na 5 sekund")) << t.pane();
    t.resize(90, 28);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(t.pane().find("Komunikat na 5 sekund"), std::string::npos) << "the timed message went early";
    ASSERT_TRUE(t.wait_for("Wybierz pozycję", 8000)) << t.pane();
    t.keys("Down Down");
    t.resize(80, 25);
    ASSERT_TRUE(t.wait_for("Pozycja 3")) << t.pane();
    t.keys("Down Enter");
    ASSERT_TRUE(ended(t)) << t.pane();
    std::string res = result_text();
    EXPECT_NE(res.find("czekaj=107"), std::string::npos) << res;
    EXPECT_NE(res.find("chosen=4"), std::string::npos) << res;
    auto at = res.find("timed_ms=");
    ASSERT_NE(at, std::string::npos) << res;
    EXPECT_GE(std::stol(res.substr(at + 9)), 4900) << res;
}

TEST_F(ScreenDemo, ABrowsePagedToItsEndShowsAFullLastPage) {
    Tmux t("screendemo_browse");
    start(t, "browse");
    ASSERT_TRUE(t.wait_for("Wiersz 009")) << t.pane();
    for (int i = 0; i < 25; ++i) t.keys("PgDn", 30);
    ASSERT_TRUE(t.wait_for("Wiersz 200")) << t.pane();
    std::string p = t.pane();
    EXPECT_NE(p.find("Wiersz 192"), std::string::npos) << "the last page must be full: " << p;
    t.keys("Up");
    p = t.pane();
    EXPECT_NE(p.find("Wiersz 192"), std::string::npos) << p;
    EXPECT_NE(p.find("Wiersz 200"), std::string::npos) << p;
    t.keys("Down Enter");
    t.keys("C-PgUp");
    t.keys("C-c", 200);  // Ctrl+C pages down like PgDn
    EXPECT_NE(t.pane().find("Wiersz 010"), std::string::npos) << t.pane();
    // The help line stays on the last row whatever the size.
    t.resize(100, 30);
    EXPECT_NE(t.last_line().find("Enter ─ wybór"), std::string::npos) << t.pane();
    t.keys("Escape", 600);
    ASSERT_TRUE(ended(t)) << t.pane();
    EXPECT_NE(result_text().find("chosen=Wiersz 200"), std::string::npos) << result_text();
}

TEST_F(ScreenDemo, TerminalsWithPaddingGetNoPaddingPrinted) {
    for (const char* term : {"vt100", "vt220"}) {
        Tmux t(std::string("screendemo_") + term);
        start(t, "browse", term);
        ASSERT_TRUE(t.wait_for("Wiersz 009")) << term << t.pane();
        t.keys("PgDn");
        EXPECT_EQ(t.pane().find("$<"), std::string::npos) << term << t.pane();
        t.keys("Escape", 600);
        EXPECT_TRUE(ended(t)) << term;
    }
}

TEST_F(ScreenDemo, MemoEditorInATerminal) {
    // A long text of CR LF lines: saved without changes it comes back byte for byte.
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "Wiersz " + std::to_string(i) + " ma dosyc dlugi tekst, ktory sie zawija na ekranie w oknie notatek " +
                "pracownika.\r\n";
    text += "koniec";
    const auto in = tmp / "memo.txt";
    testsupport::write_bytes(in, text);
    {
        Tmux t("screendemo_memo_same");
        start(t, "memo --file " + in.string());
        ASSERT_TRUE(t.wait_for("Wiersz 1 ma")) << t.pane();
        t.keys("PgDn PgDn PgUp C-PgDn End");
        EXPECT_NE(t.pane().find("koniec"), std::string::npos) << t.pane();
        t.keys("C-w", 400);
        ASSERT_TRUE(ended(t)) << t.pane();
        EXPECT_EQ(result_text(), text);
    }
    {
        // Typing, a selection with Shift cut and pasted, a terminal paste, a resize; Ctrl+End only moves.
        testsupport::write_bytes(in, "abc def");
        Tmux t("screendemo_memo_edit");
        start(t, "memo --file " + in.string());
        ASSERT_TRUE(t.wait_for("abc def")) << t.pane();
        t.keys("S-Right S-Right S-Right C-x End C-v");
        t.keys("C-End");
        t.keys("-l ' X'");
        // A terminal paste arrives as text.
        std::system((t.base() + " set-buffer Q && " + t.base() + " paste-buffer -p").c_str());
        t.resize(100, 30);
        t.keys("C-w", 400);
        ASSERT_TRUE(ended(t)) << t.pane();
        EXPECT_EQ(result_text(), " defabc XQ");
    }
    {
        // Esc after a change asks; "Nie" goes back, "Tak" leaves without saving.
        Tmux t("screendemo_memo_esc");
        start(t, "memo --file " + in.string());
        ASSERT_TRUE(t.wait_for("abc def")) << t.pane();
        t.keys("-l zz");  // overwrite mode: over "ab"
        t.keys("Escape", 400);
        ASSERT_TRUE(t.wait_for("Wyjście bez zapisu ?")) << t.pane();
        t.keys("Enter", 300);  // "Nie"
        EXPECT_TRUE(t.wait_for("zzc def")) << t.pane();
        t.keys("Escape", 400);
        ASSERT_TRUE(t.wait_for("Wyjście bez zapisu ?")) << t.pane();
        t.keys("Right Enter", 400);  // "Tak"
        ASSERT_TRUE(ended(t)) << t.pane();
        EXPECT_EQ(result_text(), "esc");
    }
}

}  // namespace
