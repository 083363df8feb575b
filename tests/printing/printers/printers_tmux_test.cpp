// The real program on a demo installation: "A" -> "2 Parametry drukarki" shows the list dialog with the demo's
// virtual printer; the emulator added there and saved lands in the user's registry.
#include <gtest/gtest.h>

#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

class PrintersProgram : public testsupport::DemoProgramTest {};

TEST_F(PrintersProgram, TheAdministratorsPrinterList) {
    Tmux t("dovur_printers");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("A", 600);
    ASSERT_TRUE(t.wait_for("2 Parametry drukarki")) << t.pane();
    t.keys("2", 600);
    ASSERT_TRUE(t.wait_for("Parametry wydruków")) << t.pane();
    const std::string dialog = t.pane();
    for (const char* text :
         {"                         Drukarka: [Drukarka wirtualna", "         Zainstalowana w systemie: [X]",
          "                  Drukarka igłowa: (■)", "Zastąp systemowymi", "Dopisz", "Zapisz"})
        EXPECT_NE(dialog.find(text), std::string::npos) << text << "\n" << dialog;

    // "Dopisz" (the tenth control): the PDF emulator, its identifier; then "Zapisz" (PgDn).
    for (int i = 0; i < 9; ++i) t.keys("Down", 100);
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Nowa drukarka")) << t.pane();
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Identyfikator emulatora:")) << t.pane();
    t.keys("K1 Enter", 400);
    ASSERT_TRUE(t.wait_for("Emulator drukarki PDF-K1")) << t.pane();
    t.keys("PgDn", 600);
    quit(t);
    EXPECT_NE(testsupport::read_bytes(registry()).find("Emulator drukarki PDF-K1"), std::string::npos);
}

TEST_F(PrintersProgram, TheVirtualPrintersSettingsRefuseANarrowPageAndEscGivesEverythingBack) {
    Tmux t("dovur_printer_settings");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("A", 600);
    ASSERT_TRUE(t.wait_for("2 Parametry drukarki")) << t.pane();
    t.keys("2", 600);
    ASSERT_TRUE(t.wait_for("Parametry wydruków")) << t.pane();
    // "Konfiguracja" (the sixth control).
    for (int i = 0; i < 5; ++i) t.keys("Down", 100);
    t.keys("Enter", 600);
    ASSERT_TRUE(t.wait_for("Drukarka igłowa: Drukarka wirtualna")) << t.pane();
    const std::string dialog = t.pane();
    for (const char* text : {"                     Sterownik: [", "                 Zestaw znaków: [",
                             "              Szerokość strony: ", " znaków trybu podstawowego",
                             "                Długość strony: ", " linii", "Automatyczne podawanie papieru: [X]",
                             "  Wysunięcie strony po wydruku: [", "Test raportu", "Test formularza"})
        EXPECT_NE(dialog.find(text), std::string::npos) << text << "\n" << dialog;
    // The width: 20 is refused, the dialog stays; Esc leaves it and the list dialog shows again.
    t.keys("Down Down", 300);
    t.keys("2 0 Enter", 600);
    EXPECT_TRUE(t.wait_for("Drukarka igłowa: Drukarka wirtualna", 1000)) << t.pane();
    for (int i = 0; i < 3 && t.pane().find("Drukarka igłowa: Drukarka wirtualna") != std::string::npos; ++i)
        t.keys("Escape", 600);
    ASSERT_TRUE(t.wait_for("Parametry wydruków")) << t.pane();
    t.keys("Escape", 600);
    quit(t);
}

}  // namespace
