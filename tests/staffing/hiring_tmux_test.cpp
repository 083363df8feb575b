// Hiring, dismissal and re-hiring in the real program on a demo installation whose code lists hold what the
// wizard's pages ask for; the tables read after every step.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"
#include "support/demo_program.hpp"

namespace {

using rt::Value;
using testsupport::Tmux;

class HiringInProgram : public testsupport::DemoProgramTest {
protected:
    // "5" on the main menu: employee 1 (KOWALSKI, hired 2024.01.02) found by number, dismissed on 2024.06.30 typed
    // over the proposed date, not active in payroll.
    void dismiss(Tmux& t) {
        t.keys("5", 800);
        ASSERT_TRUE(t.wait_for("Wyszukanie pracownika")) << t.pane();
        t.keys("1 Enter", 600);
        ASSERT_TRUE(t.wait_for("Nazwisko KOWALSKI")) << t.pane();
        t.keys("Enter", 600);
        ASSERT_TRUE(t.wait_for("Data zatrudnienia 2024.01.02")) << t.pane();
        t.keys("Down", 600);
        t.keys("20240630", 300);
        ASSERT_TRUE(t.wait_for("Data zwolnienia      2024.06.30")) << t.pane();
        t.keys("Enter", 600);
        t.keys("Enter", 600);
        ASSERT_TRUE(t.wait_for("do kartoteki zwolnionych!")) << t.pane();
        t.keys("Right Enter", 600);
        ASSERT_TRUE(t.wait_for("Czy pracownik ma pozostać aktywny w płacach ?")) << t.pane();
        t.keys("Right Enter", 600);
    }

    void SetUp() override {
        DemoProgramTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        auto code = [](int type, const char* kod, const char* opis, const char* dodat) {
            return Row{{"TYPKO", Value::integer(type)},
                       {"KOD", Value(kod)},
                       {"OPIS", Value(rt::utf8_to_cp852(opis))},
                       {"DODAT", Value(dodat)},
                       {"LP", Value("  1")}};
        };
        append("KODY.DBF", {code(12, "PROD", "PRODUKCJA", ""), code(11, "KIER", "KIEROWCA", ""),
                            code(13, "MECH", "MECHANIK", ""), code(21, "", "UMOWA O PRACĘ", "0110"),
                            code(6, "UO", "UMOWA NA CZAS NIEOKREŚLONY", "N"), code(8, "PS", "POROZUMIENIE STRON", "")});
        append("USKARB.DBF",
               {{{"KODUS", Value("1435")}, {"NAZWAUS", Value("US WARSZAWA")}, {"MIASTO", Value("WARSZAWA")}}});
        append("KALENGR.DBF", {{{"GRUPA", Value("S")}, {"NAZWA", Value("STALA")}, {"DOBRBG", Value::number(8)}}});
    }
    std::vector<Record> employee() { return records("PERSONEL.DBF", "NAZWISKO", "KOWALSKI"); }
    // The rows of employee 1 in a table kept per employee.
    std::vector<Record> of_employee(const std::string& table) { return records(table, "NREWID", "1"); }
    // The card's box from the header to its closing line: 80 cells a row, nothing drawn over either edge.
    static void expect_frame_whole(const std::string& pane) {
        std::vector<std::string> rows;
        for (std::size_t at = 0; at <= pane.size();) {
            std::size_t nl = pane.find('\n', at);
            if (nl == std::string::npos) nl = pane.size();
            rows.push_back(pane.substr(at, nl - at));
            at = nl + 1;
        }
        ASSERT_GE(rows.size(), 24u) << pane;
        for (int r = 3; r <= 23; ++r) {
            std::vector<std::string> cells;
            for (std::size_t i = 0; i < rows[r].size(); ++i)
                if ((static_cast<unsigned char>(rows[r][i]) & 0xC0) != 0x80)
                    cells.emplace_back(1, rows[r][i]);
                else
                    cells.back() += rows[r][i];
            ASSERT_EQ(cells.size(), 80u) << "row " << r << "\n" << pane;
            EXPECT_NE(std::string("│┌├└").find(cells.front()), std::string::npos) << "row " << r << "\n" << pane;
            EXPECT_NE(std::string("│┐┤┘").find(cells.back()), std::string::npos) << "row " << r << "\n" << pane;
        }
    }
    void main_menu(Tmux& t) {
        for (int i = 0; i < 6 && t.pane().find("0 Zakończenie pracy modułu") == std::string::npos; ++i)
            t.keys("Escape", 600);
        ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    }
};

TEST_F(HiringInProgram, HiredDismissedAndHiredAgain) {
    Tmux t("dovur_hiring");
    ASSERT_TRUE(start(t));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();

    // "4": the number proposed; page 1 with its codes, the hire date, the birth date and PESEL.
    t.keys("4", 800);
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE DO PRACY - EKRAN 1")) << t.pane();
    t.keys("Enter", 400);
    t.keys("KOWALSKI Enter");
    t.keys("JAN Enter");
    t.keys("PROD Enter", 400);
    ASSERT_TRUE(t.wait_for("PRODUKCJA")) << t.pane();
    t.keys("KIER Enter", 400);
    ASSERT_TRUE(t.wait_for("KIEROWCA")) << t.pane();
    for (int i = 0; i < 4; ++i) t.keys("Enter", 200);
    t.keys("20240102 Enter", 400);
    ASSERT_TRUE(t.wait_for("Zatrudnienie od 2024.01.02")) << t.pane();
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Pole musi być wypełnione")) << t.pane();
    t.keys("Enter", 400);
    t.keys("19850307 Enter");
    t.keys("WARSZAWA Enter");
    t.keys("12349 Enter", 400);
    ASSERT_TRUE(t.wait_for("85030712349")) << t.pane();
    expect_frame_whole(t.pane());
    EXPECT_NE(t.pane().find("]vdo dnia"), std::string::npos) << t.pane();  // the contract type's list in full
    t.keys("PgDn", 600);

    // Page 2: both professions.
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE DO PRACY - EKRAN 2")) << t.pane();
    expect_frame_whole(t.pane());
    // A blank profession is refused with its reason, never offered for adding.
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Pole musi być wypełnione")) << t.pane();
    EXPECT_EQ(t.pane().find("Brak kodu  w tabeli"), std::string::npos) << t.pane();
    t.keys("MECH Enter", 400);
    t.keys("MECH Enter", 400);
    t.keys("PgDn", 600);

    // Page 3 as proposed; page 4: the tax office, the insurance title, the calendar group.
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE DO PRACY - EKRAN 3")) << t.pane();
    expect_frame_whole(t.pane());
    EXPECT_NE(t.pane().find("│ Rozwiązanie umowy o pracę nastąpi dnia:"), std::string::npos) << t.pane();
    t.keys("PgDn", 600);
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE DO PRACY - EKRAN 4")) << t.pane();
    expect_frame_whole(t.pane());
    {
        // No tax office yet: its cells show " ? "; the childcare line names the open HR year.
        const std::string pane = t.pane();
        EXPECT_NE(pane.find("│  Nazwa   ?      "), std::string::npos) << pane;
        EXPECT_NE(pane.find("Województwo  ?"), std::string::npos) << pane;
        const std::string childcare = "Opieka nad dzieckiem w ";
        const std::size_t at = pane.find(childcare);
        ASSERT_NE(at, std::string::npos) << pane;
        const std::string year = pane.substr(at + childcare.size(), 5);
        EXPECT_TRUE(year.find_first_not_of("0123456789") == 4 && year[4] == ':') << pane;
    }
    t.keys("1435 Enter", 400);
    ASSERT_TRUE(t.wait_for("US WARSZAWA")) << t.pane();
    // The empty fund passes without a question; the empty insurance title is refused with its reason.
    t.keys("PgDn", 400);
    ASSERT_TRUE(t.wait_for("Pole musi być wypełnione")) << t.pane();
    EXPECT_EQ(t.pane().find("Brak kodu ZUS  w tabeli"), std::string::npos) << t.pane();
    t.keys("0110 Enter", 400);
    t.keys("PgDn", 400);

    // Page 5, saved: the supplementary list, left with "Powrót do menu".
    ASSERT_TRUE(t.wait_for("PRZYJĘCIE DO PRACY - EKRAN 5")) << t.pane();
    expect_frame_whole(t.pane());
    t.keys("PgDn", 800);
    ASSERT_TRUE(t.wait_for("Uzupełnianie Kartotek Dodatkowych")) << t.pane();
    EXPECT_NE(t.pane().find("Parametry pracownika"), std::string::npos) << t.pane();
    t.keys("Enter", 800);
    main_menu(t);
    {
        const auto e = employee();
        ASSERT_EQ(e.size(), 1u) << dump("PERSONEL.DBF");
        EXPECT_EQ(e[0].at("ZWOLN"), "");
        EXPECT_EQ(e[0].at("D_DEZA"), "2024.01.02");
        EXPECT_EQ(e[0].at("D_ST"), "2024.01.02");
        EXPECT_EQ(e[0].at("D_ZW"), "");
        EXPECT_EQ(e[0].at("PESEL"), "85030712349");
        const auto h = of_employee("POPS.DBF");
        ASSERT_EQ(h.size(), 1u) << dump("POPS.DBF");
        EXPECT_EQ(h[0].at("D_WYNZAS"), "2024.01.02");
        EXPECT_EQ(h[0].at("STANO"), "KIER");
        EXPECT_EQ(of_employee("DANEROKU.DBF").size(), 1u) << dump("DANEROKU.DBF");
        EXPECT_FALSE(of_employee("URLOP.DBF").empty()) << dump("URLOP.DBF");
        EXPECT_TRUE(of_employee("POPZ.DBF").empty()) << dump("POPZ.DBF");
    }

    dismiss(t);
    if (HasFatalFailure()) return;
    main_menu(t);
    {
        const auto e = employee();
        ASSERT_EQ(e.size(), 1u) << dump("PERSONEL.DBF");
        EXPECT_EQ(e[0].at("ZWOLN"), "T");
        EXPECT_EQ(e[0].at("D_ZW"), "2024.06.30");
        EXPECT_EQ(e[0].at("KODZWOLN"), "PS");
        EXPECT_EQ(e[0].at("AKTYWNY"), "");
        EXPECT_EQ(e[0].at("D_DEZA"), "2024.01.02");
        const auto h = of_employee("POPS.DBF");
        ASSERT_EQ(h.size(), 1u) << dump("POPS.DBF");
        EXPECT_EQ(h[0].at("D_ZW"), "2024.06.30");
        EXPECT_TRUE(of_employee("POPZ.DBF").empty()) << dump("POPZ.DBF");
    }

    // "2": listed among the dismissed; Ctrl+F6 re-hires ten days after the dismissal, the other conditions kept.
    t.keys("2", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZWOLNIONYCH - EKRAN 1")) << t.pane();
    ASSERT_TRUE(t.wait_for("KOWALSKI")) << t.pane();
    EXPECT_NE(t.pane().find("Zatrudnienie od 2024.01.02 do 2024.06.30"), std::string::npos) << t.pane();
    t.keys("C-F6", 800);
    ASSERT_TRUE(t.wait_for("Ponowne przyjęcie pracownika")) << t.pane();
    t.keys("Right Enter", 800);
    ASSERT_TRUE(t.wait_for("Podaj nowe warunki zatrudnienia:")) << t.pane();
    t.keys("20240710", 300);
    ASSERT_TRUE(t.wait_for("Data deza.: 2024.07.10")) << t.pane();
    // Enter through every field to [OK].
    for (int i = 0; i < 20 && t.pane().find("Podaj nowe warunki zatrudnienia:") != std::string::npos; ++i)
        t.keys("Enter", 400);
    ASSERT_EQ(t.pane().find("Podaj nowe warunki zatrudnienia:"), std::string::npos) << t.pane();
    ASSERT_TRUE(t.wait_for("KARTOTEKA ZWOLNIONYCH - EKRAN 1")) << t.pane();
    EXPECT_EQ(t.pane().find("KOWALSKI"), std::string::npos) << t.pane();
    main_menu(t);

    // "1": employed again.
    t.keys("1", 800);
    ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW - EKRAN 1")) << t.pane();
    ASSERT_TRUE(t.wait_for("KOWALSKI")) << t.pane();
    EXPECT_NE(t.pane().find("Zatrudnienie od 2024.07.10"), std::string::npos) << t.pane();
    main_menu(t);
    quit(t);
    {
        const auto e = employee();
        ASSERT_EQ(e.size(), 1u) << dump("PERSONEL.DBF");
        EXPECT_EQ(e[0].at("ZWOLN"), "");
        EXPECT_EQ(e[0].at("D_DEZA"), "2024.07.10");
        EXPECT_EQ(e[0].at("D_ZW"), "");
        // Seniority runs on past the nine days between the two employments.
        EXPECT_EQ(e[0].at("D_ST"), "2024.01.11");
        const auto z = of_employee("POPZ.DBF");
        ASSERT_EQ(z.size(), 1u) << dump("POPZ.DBF");
        EXPECT_EQ(z[0].at("DATAP"), "2024.01.02");
        EXPECT_EQ(z[0].at("DATAZ"), "2024.06.30");
        EXPECT_EQ(z[0].at("PRZYCZYNA"), "PS");
        EXPECT_EQ(z[0].at("STAZ"), "F");
        const auto h = of_employee("POPS.DBF");
        ASSERT_EQ(h.size(), 2u) << dump("POPS.DBF");
        EXPECT_EQ(h[0].at("D_ZW"), "2024.06.30");
        EXPECT_EQ(h[1].at("D_WYNZAS"), "2024.07.10");
        EXPECT_EQ(h[1].at("STANO"), "KIER");
        EXPECT_EQ(h[1].at("D_ZW"), "");
    }
}

// Killed at a write in the middle of a dismissal (DOVUR_FAULT, read by the program as it starts): the next start
// undoes it or completes it before anything is read, and the person logging in is told which operation on whom
// was interrupted and what was done; the card and its history agree and every index is exact.
TEST_F(HiringInProgram, ADismissalKilledHalfWayIsPutRightAndTold) {
    append("PERSONEL.DBF", {{{"NREWID", Value("     1")},
                             {"NAZWISKO", Value("KOWALSKI")},
                             {"IMIE", Value("JAN")},
                             {"ZWOLN", Value(" ")},
                             {"D_DEZA", Value(rt::Date::from_ymd(2024, 1, 2))},
                             {"AKTYWNY", Value("T")}}});
    append(
        "POPS.DBF",
        {{{"NREWID", Value("     1")}, {"D_WYNZAS", Value(rt::Date::from_ymd(2024, 1, 2))}, {"STANO", Value("KIER")}}});
    for (const char* when : {"kill:write:6:op", "kill:write:14:op"}) {
        SCOPED_TRACE(when);
        {
            Tmux t("dovur_killed");
            ASSERT_TRUE(start(t, {}, 80, 25, std::string("DOVUR_FAULT=") + when));
            login(t);
            ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
            dismiss(t);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(status(), 128 + SIGKILL) << t.pane();
        }
        Tmux t("dovur_after_kill");
        ASSERT_TRUE(start(t));
        login(t);
        ASSERT_TRUE(t.wait_for("Przerwana operacja: Zwolnienie pracownika")) << t.pane();
        EXPECT_NE(t.pane().find("1 KOWALSKI JAN"), std::string::npos) << t.pane();
        const bool undone = t.pane().find("Zmiany zostały wycofane") != std::string::npos;
        EXPECT_TRUE(undone || t.pane().find("operacja jest zakończona") != std::string::npos) << t.pane();
        t.keys("Enter", 600);
        ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
        quit(t);
        const auto e = employee();
        ASSERT_EQ(e.size(), 1u) << dump("PERSONEL.DBF");
        const auto h = of_employee("POPS.DBF");
        ASSERT_EQ(h.size(), 1u) << dump("POPS.DBF");
        EXPECT_EQ(e[0].at("ZWOLN"), undone ? "" : "T");
        EXPECT_EQ(e[0].at("D_ZW"), undone ? "" : "2024.06.30");
        EXPECT_EQ(h[0].at("D_ZW"), e[0].at("D_ZW"));
        for (const char* table : {"PERSONEL.DBF", "POPS.DBF"}) {
            std::string cmd = bin("xbtool") + " verify '" + data() + table + "'";
            for (const std::string& ix : index_files(table)) cmd += " '" + data() + ix + "'";
            const auto r = testsupport::run_command(cmd + " 2>&1");
            EXPECT_EQ(r.status, 0) << table << ": " << r.out;
        }
        // Completed: the second plan would dismiss again from the start.
        if (!undone) break;
    }
}

}  // namespace
