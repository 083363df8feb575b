// Runs the console demo in a real terminal (tmux), types into its form and browse, and reads the pane back.
#include "support/test_support.hpp"
#include "support/tmux.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using testsupport::Tmux;

TEST(CondemoInTmux, FormAndBrowseInARealTerminal) {
    HR_REQUIRE_PROGRAM(std::system("tmux -V >/dev/null 2>&1") == 0, "tmux");
    HR_REQUIRE_PROGRAM(testsupport::program_built("condemo"), "condemo in " + testsupport::program_dir());
    std::filesystem::path demo = std::filesystem::path(testsupport::program_dir()) / "condemo";
    testsupport::TempDir tmp;
    auto result = tmp / "result.txt";
    auto done = tmp / "done";

    Tmux t("condemo_test");
    ASSERT_TRUE(t.start("TERM=xterm-256color " + demo.string() + " --result " + result.string() + "; touch " +
                        done.string() + "; sleep 60"));
    ASSERT_TRUE(t.wait_for("Formularz")) << t.pane();
    std::string p = t.pane();
    EXPECT_NE(p.find("DEMO KONSOLI"), std::string::npos);
    EXPECT_NE(p.find("KOWALSKI"), std::string::npos);
    EXPECT_NE(p.find("║Adamczyk Anna  │Kraków  │ 5.200,00║"), std::string::npos) << p;

    // Clear the name (Ctrl+Y), type it, then a date that fills its field, then the pay with a decimal comma.
    t.keys("C-y");
    t.keys("'żak' Enter");
    ASSERT_TRUE(t.wait_for("ŻAK")) << t.pane();
    t.keys("20240115");
    t.keys("'1234,5' Enter");
    ASSERT_TRUE(t.wait_for("Zapisano: tak")) << t.pane();
    p = t.pane();
    EXPECT_NE(p.find("ŻAK"), std::string::npos);
    EXPECT_NE(p.find("2024.01.15"), std::string::npos);
    EXPECT_EQ(p.find("Formularz"), std::string::npos) << "the form's window should be closed: " << p;

    t.keys("Down Down");
    t.keys("Escape");
    for (int i = 0; i < 100 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(done)) << "condemo did not end on Esc";
    std::string res = testsupport::read_bytes(result);
    EXPECT_NE(res.find("updated=1"), std::string::npos) << res;
    EXPECT_NE(res.find("name=ŻAK "), std::string::npos) << res;
    EXPECT_NE(res.find("hired=20240115"), std::string::npos) << res;
    EXPECT_NE(res.find("pay=1234.50"), std::string::npos) << res;
    EXPECT_NE(res.find("chosen=Cieślak Ewa"), std::string::npos) << res;
    // The terminal was given back: the alternate screen is gone and the shell's pane is plain again.
    EXPECT_EQ(t.pane().find("DEMO KONSOLI"), std::string::npos) << t.pane();
}

}  // namespace
