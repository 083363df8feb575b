/*
 * Checks how many tones the bell gives for different PRNBELL values, and that the error signal
 * also sets the BLAD variable and wipes the last screen row.
 */
#include "screen/dialogs/signals.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runtime/console/headless.hpp"
#include "runtime/xbase/memvar.hpp"

namespace {

using rt::Value;

TEST(Signals, BellRingsPrnbellTimesAndBladSetsTheFlag) {
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    hr::BELL();
    using Tones = std::vector<std::pair<double, double>>;
    EXPECT_EQ(hc.input().tones(), (Tones{{100, 2}, {0, 1}}));
    hc.input().clear_tones();
    rt::memvars().declare_public("PRNBELL") = Value::integer(2);
    hr::BELL();
    EXPECT_EQ(hc.input().tones(), (Tones{{100, 2}, {0, 1}, {100, 2}, {0, 1}}));
    hc.input().clear_tones();
    // Text is no ring count: the two tones expected below make one ring, the same as with PRNBELL
    // undeclared.
    rt::memvars().declare_public("PRNBELL") = Value("dwa");
    rt::memvars().declare_public("PRNPRZER") = Value::integer(0);
    rt::memvars().declare_private("BLAD", Value::integer(0));
    hc.console().write_at(24, 0, "komunikat");
    hr::BLAD();
    EXPECT_EQ(hc.input().tones().size(), 2u);
    EXPECT_EQ(*rt::memvars().find("BLAD"), Value::integer(1));
    EXPECT_EQ(hc.console().screen_text(24).find("komunikat"), std::string::npos);  // the pause clears the last row
}

}  // namespace
