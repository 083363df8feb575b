// The card file in the real program on a fresh demo installation: a contractor added through the wizard (the codes
// the empty tables lack added through their dialogs), seen on the card and its second page, updated, found again
// after a restart; the views of the employed and the dismissed from the main menu; the tables as the files hold
// them.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

class CardInProgram : public testsupport::DemoProgramTest {
protected:
    // A question "…;Czy dopisać ?" answered "Tak", then the dialog it opens.
    void add_code(Tmux& t, const std::string& question, const std::string& dialog) {
        ASSERT_TRUE(t.wait_for(question)) << t.pane();
        t.keys("Enter", 400);
        ASSERT_TRUE(t.wait_for(dialog)) << t.pane();
    }
};

TEST_F(CardInProgram, AContractorAddedUpdatedAndFoundAgain) {
    Tmux t("dovur_card");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("3", 600);
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZLECENIOBIORCÓW - EKRAN 1")) << t.pane();
    EXPECT_EQ(t.pane().find("Stworzyć brakujący zbiór"), std::string::npos) << t.pane();

    // The wizard: the number proposed, then the header and page 1.
    t.keys("D", 600);
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE ZLECENIOBIORCY - EKRAN 1")) << t.pane();
    t.keys("Enter", 400);
    t.keys("KOWALSKI Enter");
    t.keys("JAN Enter");
    t.keys("PROD Enter", 400);
    // The dialog opens on the description: the code is the field's.
    add_code(t, "Brak kodu PROD w tabeli kodów działów", "Dopisz nowy kod do tabeli kodów działów");
    t.keys("Produkcja Enter");
    t.keys("Enter");
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("PRODUKCJA")) << t.pane();
    t.keys("KIER Enter", 400);
    add_code(t, "Brak kodu KIER w tabeli kodów stanowisk", "Dopisz nowy kod do tabeli kodów stanowisk");
    t.keys("Kierowca Enter");
    t.keys("Enter");
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("KIEROWCA")) << t.pane();
    // Leaving the page without a birth date is refused; the date, the birthplace, the PESEL from its seventh digit.
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Pole musi być wypełnione")) << t.pane();
    t.keys("Enter", 400);
    t.keys("19850307 Enter");
    t.keys("WARSZAWA Enter");
    t.keys("12349 Enter", 400);
    ASSERT_TRUE(t.wait_for("85030712349")) << t.pane();
    t.keys("PgDn", 600);

    // Page 2: the professions.
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE ZLECENIOBIORCY - EKRAN 2")) << t.pane();
    // A blank profession is refused with its reason; no blank code is offered for adding.
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Pole musi być wypełnione")) << t.pane();
    EXPECT_EQ(t.pane().find("Brak kodu  w tabeli"), std::string::npos) << t.pane();
    t.keys("MECH Enter", 400);
    add_code(t, "Brak kodu MECH w tabeli kodów zawodów", "Dopisz nowy kod do tabeli kodów zawodów");
    t.keys("Mechanik Enter");
    t.keys("Enter");
    t.keys("Enter");
    t.keys("Enter", 400);
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Pole musi być wypełnione")) << t.pane();
    t.keys("MECH Enter", 400);
    t.keys("PgDn", 600);

    // Page 4 (contractors have no page 3): the tax office, the insurance title, the calendar group.
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE ZLECENIOBIORCY - EKRAN 4")) << t.pane();
    t.keys("1435 Enter", 400);
    add_code(t, "Brak urzędu o symbolu 1435 !", "Dopisz nowy kod do tabeli Dane Urzędu Skarbowego");
    t.keys("Enter");
    t.keys("'US Warszawa' Enter");
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("US WARSZAWA")) << t.pane();
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Pole musi być wypełnione")) << t.pane();  // the insurance title
    EXPECT_EQ(t.pane().find("Brak kodu ZUS  w tabeli"), std::string::npos) << t.pane();
    t.keys("0411 Enter", 400);
    add_code(t, "Brak kodu ZUS 0411 w tabeli kodów tytułów ubezpieczeń",
             "Dopisz nowy kod do tabeli kodów tytułów ubezpieczeń");
    t.keys("Enter");
    t.keys("'Umowa zlecenia' Enter");
    t.keys("Enter", 400);
    t.keys("PgDn", 400);
    add_code(t, "Brak grupy kalendarza S w tabeli grup kalendarza.", "Dopisz nową grupę do tabeli grup kalendarza");
    t.keys("S Enter");
    t.keys("Stala Enter");
    t.keys("Enter");
    t.keys("Enter", 600);

    // Page 5, then saved: the next contractor's wizard, left with Esc.
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE ZLECENIOBIORCY - EKRAN 5")) << t.pane();
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("PRAC:      2")) << t.pane();
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZLECENIOBIORCÓW - EKRAN 1")) << t.pane();
    ASSERT_TRUE(t.wait_for("KOWALSKI")) << t.pane();
    EXPECT_NE(t.pane().find("85030712349"), std::string::npos) << t.pane();
    t.keys("F8", 600);
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZLECENIOBIORCÓW - EKRAN 2")) << t.pane();
    EXPECT_NE(t.pane().find("MECHANIK"), std::string::npos) << t.pane();

    // Back to page 1 (2, 4, 5, 1), the street changed.
    for (int i = 0; i < 3; ++i) t.keys("F8", 500);
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZLECENIOBIORCÓW - EKRAN 1")) << t.pane();
    t.keys("A", 600);
    ASSERT_TRUE(t.wait_for("rezygnacja z aktualizacji")) << t.pane();
    for (int i = 0; i < 9; ++i) t.keys("Down", 100);
    t.keys("Długa Enter");
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("Szukaj Następny Poprzedni")) << t.pane();
    EXPECT_NE(t.pane().find("Ulica: DŁUGA"), std::string::npos) << t.pane();
    quit(t);

    // Started again: found by surname, the street kept; the other two views from the main menu.
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("3", 600);
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZLECENIOBIORCÓW - EKRAN 1")) << t.pane();
    t.keys("S", 600);
    ASSERT_TRUE(t.wait_for("Podaj parametry wyszukiwania.")) << t.pane();
    t.keys("Down Down", 200);
    t.keys("KOW", 200);
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("Ulica: DŁUGA")) << t.pane();
    EXPECT_NE(t.pane().find("KOWALSKI"), std::string::npos) << t.pane();
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("1", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW - EKRAN 1")) << t.pane();
    EXPECT_EQ(t.pane().find("KOWALSKI"), std::string::npos) << t.pane();
    EXPECT_EQ(t.pane().find("Dopisz"), std::string::npos) << t.pane();
    t.keys("Escape", 800);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("2", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZWOLNIONYCH - EKRAN 1")) << t.pane();
    EXPECT_EQ(t.pane().find("Aktualizuj"), std::string::npos) << t.pane();
    t.keys("Escape", 800);
    quit(t);

    // One card with its values, one history row.
    const auto card = records("PERSONEL.DBF", "NAZWISKO", "KOWALSKI");
    ASSERT_EQ(card.size(), 1u) << dump("PERSONEL.DBF");
    EXPECT_EQ(card[0].at("ULICA"), "DŁUGA");
    EXPECT_EQ(card[0].at("PESEL"), "85030712349");
    EXPECT_EQ(records("POPS.DBF", "NREWID", "1").size(), 1u) << dump("POPS.DBF");
}

}  // namespace
