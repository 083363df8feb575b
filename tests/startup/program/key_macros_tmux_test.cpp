// The function-key macros in the real program: "A", "4 Definiowanie klawiszy" shows every field at 80 columns, a
// definition is saved to the macro file of the working folder, and the key types it into a field.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_program.hpp"

namespace {

using testsupport::read_bytes;
using testsupport::Tmux;

class KeyMacrosInProgram : public testsupport::DemoProgramTest {};

TEST_F(KeyMacrosInProgram, DefinedThenTypedByItsKey) {
    Tmux t("dovur_deff");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("A Administracja")) << t.pane();
    t.keys("A", 400);
    t.keys("4", 600);
    ASSERT_TRUE(t.wait_for("Podaj definicje klawiszy funkcyjnych:")) << t.pane();
    for (const char* prompt : {" F2: ", " F9: ", "F10: ", "F12: "})
        EXPECT_NE(t.pane().find(prompt), std::string::npos) << prompt << "\n" << t.pane();

    // F2 defined and confirmed: the file holds it.
    t.keys("Kowalski", 300);
    ASSERT_TRUE(t.wait_for(" F2: Kowalski")) << t.pane();
    t.keys("PgDn", 600);
    ASSERT_TRUE(t.wait_for("1 Parametry systemu")) << t.pane();
    EXPECT_NE(read_bytes(work() / "DEZADEF.MEM").find("Kowalski"), std::string::npos);

    // F2 pressed in the F3 field types the definition there; the file then holds both.
    t.keys("4", 600);
    ASSERT_TRUE(t.wait_for(" F2: Kowalski")) << t.pane();
    t.keys("Down", 300);
    t.keys("F2", 600);
    ASSERT_TRUE(t.wait_for(" F3: Kowalski")) << t.pane();
    t.keys("PgDn", 600);
    ASSERT_TRUE(t.wait_for("1 Parametry systemu")) << t.pane();
    const std::string file = read_bytes(work() / "DEZADEF.MEM");
    const auto first = file.find("Kowalski");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(file.find("Kowalski", first + 1), std::string::npos);

    // Esc leaves the definitions as they were.
    t.keys("4", 600);
    ASSERT_TRUE(t.wait_for(" F3: Kowalski")) << t.pane();
    t.keys("Down Down", 300);
    t.keys("F2", 400);
    t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("1 Parametry systemu")) << t.pane();
    EXPECT_EQ(read_bytes(work() / "DEZADEF.MEM"), file);
    quit(t);
}

}  // namespace
