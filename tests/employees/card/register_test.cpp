// The employee register on the headless console: the key bar of each view by rights, titles, the five page frames
// and their values for a fixture employee, the order names.
#include "employees/card_register/register.hpp"
#include "card_fixture.hpp"
#include "catalog/opener_ui.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card/pages.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card/search.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/container.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "startup/menus/menus.hpp"
#include "startup/users/user.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

class CardRegister : public CardFixture {
protected:
    CardRegister() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFixture::SetUp();
        for (int id : {150, 157, 151, 164, 167, 52, 225, 179, 155, 171, 165}) open(id);
        rt::memvars().declare_public("PRNPRZER") = Value::integer(0);
        rights("3333336");
        // The payroll right as the rights digit of payroll (7) gives it, also while its owner is missing.
        if (!rt::functions().contains("PUPRPLA"))
            rt::functions().add("PUPRPLA", [](std::span<Value>) {
                const std::string& r = hr::users_state().user.rights;
                return Value::integer(r.size() >= 7 ? r[6] - '0' : 6);
            });
        employee("7", " ", "Kowalska", "PROD",
                 {{"IMIE", Value("Anna")},
                  {"PLEC", Value("K")},
                  {"D_DEZA", Value(D(2010, 1, 4))},
                  {"ULICA", Value("Długa"_cp)},
                  {"KOD", Value("00950")},
                  {"PESEL", Value("85030712345")},
                  {"KODUS", Value("1435")},
                  {"PKO", Value("T")},
                  {"ULGA", Value("2")},
                  {"AKTYWNY", Value("T")},
                  {"TYTUB", Value("011000")},
                  {"CZYNIP", Value("T")},
                  {"D_ST", Value(D(2010, 1, 4))}});
        employee("8", "T", "Zwolniony", "PROD", {{"D_DEZA", Value(D(1990, 1, 1))}, {"D_ZW", Value(D(1993, 6, 30))}});
        employee("9", "Z", "Zlecenie", "", {{"D_DEZA", Value(D(2024, 1, 1))}});
        add("DANEROKU", {{"NREWID", Value("     7")},
                         {"ROK", Value::integer(2023)},
                         {"ODOCHOD", Value::number(1234.5, 2)},
                         {"DNIZCHOR", Value::integer(3)},
                         {"DNIZCHOR0", Value::integer(2)}});
        add("DANEROKU", {{"NREWID", Value("     7")},
                         {"ROK", Value::integer(2024)},
                         {"ODOCHOD", Value::number(99, 2)},
                         {"DNIZCHOR", Value::integer(5)},
                         {"DNIZCHOR0", Value::integer(1)}});
    }
    void rights(const std::string& digits) {
        hr::LoggedUser u;
        u.number = " 5";
        u.rights = digits + std::string(25 - digits.size(), '6');
        hr::H_SETGET(u);
        hr::USER_SYSTEM(6);
    }
    void current(const std::string& nr) {
        auto& wa = area("PRACOW");
        wa.set_order(8);
        ASSERT_TRUE(wa.seek(Value(rt::fmt::padl(nr, 6))));
        wa.set_order(1);
    }
    std::string row(int r) { return hc_.console().screen_text(r); }
    std::string at(int r, int c, int len) { return hc_.console().screen_text(r, c, len); }
    // The card of the current employee on a page of a view, drawn as the register draws it.
    // Mode "D" draws the frames as hiring does.
    void draw(const std::string& view, int page, std::string_view mode = {}) {
        hr::CONTAINER(5, Value(view));
        hr::CONTAINER(3, Value(hr::view_letter(view)));
        hr::CONTAINER(4, Value::integer(page));
        rt::memvars().declare_public("ZBS") = Value(view == "ZL" ? "KP" : "PRACOW");
        hr::NAGPRACOW(mode);
        hr::DS_PRACOW('S', false);
    }

    // Runs the register of a view until Esc; the probe key records the key bar's items and the screen.
    struct Seen {
        std::vector<std::string> items;
        std::string screen;
    };
    std::vector<Seen> run(const std::string& view, std::vector<int> keys) {
        return run(std::move(keys), [&] { hr::EWIPRACOW(view); });
    }
    std::vector<Seen> run(std::vector<int> keys, const std::function<void()>& body) {
        std::vector<Seen> seen;
        hc_.console().set_key(key::F12, [&](const rt::KeyCallContext&) {
            Seen s;
            if (hr::RegisterState* st = hr::running_register())
                for (int n = 1; n <= 10; ++n) {
                    const Value v = st->item(n);
                    s.items.push_back(v.is_text() ? rt::cp852_to_utf8(v.text()) : std::string());
                }
            for (int r = 0; r < 25; ++r) s.screen += row(r) + "\n";
            seen.push_back(s);
        });
        keys.push_back(key::Esc);
        for (int k : keys) {
            hc_.input().push_key(k);
            hc_.input().push_pause(1);
        }
        try {
            body();
        } catch (...) {
            for (auto& x : seen) std::fprintf(stderr, "%s\n", x.screen.c_str());
            throw;
        }
        hc_.console().set_key(key::F12, {});
        return seen;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(CardRegister, KeyBarOfEachViewByRights) {
    const bool form = rt::functions().contains("GT_PRACOW") && rt::functions().contains("US_PRACOW") &&
                      rt::functions().contains("RP_PRACOW");
    const struct {
        const char* view;
        char right;
        bool add, update, del;
        const char* seven;
    } cases[] = {
        {"PR", '3', false, true, true, "Dział"},   {"PR", '4', false, true, false, "Dział"},
        {"PR", '5', false, false, false, "Dział"}, {"ZW", '0', false, false, false, ""},
        {"ZW", '4', false, false, false, ""},      {"ZL", '3', true, true, true, ""},
        {"ZL", '4', false, true, false, ""},       {"ZL", '5', false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " right " + c.right);
        rights(std::string(5, '3') + c.right);
        auto seen = run(c.view, {key::F12});
        ASSERT_EQ(seen.size(), 1u);
        const auto& items = seen[0].items;
        EXPECT_EQ(items[0], "Szukaj");
        EXPECT_EQ(items[3], c.add && form ? "Dopisz" : "");
        EXPECT_EQ(items[4], c.update && form ? "Aktualizuj" : "");
        EXPECT_EQ(items[5], c.del ? "Kasuj" : "");
        EXPECT_EQ(items[6], c.seven);
        EXPECT_EQ(items[9], "Zakończ");
    }
}

TEST_F(CardRegister, EachViewShowsItsOwnPeopleUnderItsTitle) {
    const struct {
        const char* view;
        const char* title;
        const char* surname;
    } cases[] = {{"PR", "KARTOTEKA PRACOWNIKÓW - EKRAN 1", "Kowalska"},
                 {"ZW", "KARTOTEKA ZWOLNIONYCH - EKRAN 1", "Zwolniony"},
                 {"ZL", "KARTOTEKA ZLECENIOBIORCÓW - EKRAN 1", "Zlecenie"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        hr::CONTAINER(4, Value::integer(1));
        auto seen = run(c.view, {key::F12});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0].screen.find(c.title), std::string::npos) << seen[0].screen;
        EXPECT_NE(seen[0].screen.find(c.surname), std::string::npos) << seen[0].screen;
        EXPECT_EQ(hr::CONTAINER(5).text(), c.view);
    }
}

TEST_F(CardRegister, F8StepsThePagesAndContractorsSkipPageThree) {
    const struct {
        int menu;  // the main menu's item
        const char* title;
        std::vector<int> pages;  // shown after each F8 from page 1
    } cases[] = {{1, "KARTOTEKA PRACOWNIKÓW - EKRAN ", {2, 3, 4, 5, 1}},
                 {3, "KARTOTEKA ZLECENIOBIORCÓW - EKRAN ", {2, 4, 5, 1}}};
    // The group's tables exist (created empty).
    for (int id : {156, 158, 226, 236, 237, 304}) open(id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        std::vector<int> keys;
        for (std::size_t i = 0; i < c.pages.size(); ++i) keys.insert(keys.end(), {key::F8, key::F12});
        // The hot keys are bound while the register group runs, as the menu runs it.
        auto seen = run(keys, [&] { hr::WYBOR(c.menu); });
        ASSERT_EQ(seen.size(), c.pages.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const std::string title = c.title + std::to_string(c.pages[i]);
            EXPECT_NE(seen[i].screen.find(title), std::string::npos) << seen[i].screen;
            EXPECT_NE(seen[i].screen.find("kolejność:-"), std::string::npos) << seen[i].screen;
        }
    }
}

TEST_F(CardRegister, HotKeysOfTheViews) {
    const struct {
        const char* view;
        int key;
        const char* label;  // "" not offered
    } cases[] = {
        {"PR", key::fkey(9), "Wydruk angażu/przeszeregowania/zmiany angażu "},
        {"ZW", key::fkey(9), "Wydruk świadectwa pracy "},
        {"ZL", key::fkey(9), "Formularze ZUS "},
        {"PR", key::fkey(5, rt::ModCtrl), "Urlop u poprzedniego pracodawcy"},
        {"ZL", key::fkey(5, rt::ModCtrl), ""},
        {"ZL", key::fkey(6, rt::ModShift), ""},
        {"ZW", key::fkey(4, rt::ModCtrl), "Anulowanie zwolnienia "},
        {"PR", key::fkey(4, rt::ModCtrl), ""},
        {"ZL", key::fkey(9, rt::ModAlt), "Wydruk zaświadczenia o pracy"},
        {"PR", key::fkey(9, rt::ModAlt), "Wydruk zaświadczenia o pracy / o zasiłkach "},
        {"ZW", key::fkey(9, rt::ModCtrl), "Wydruk archiwalnych świad. pracy "},
        {"ZL", key::fkey(9, rt::ModShift), "Wydruk umowy zlecenia/o dzieło "},
        {"PR", key::fkey(6, rt::ModCtrl), "Przeniesienie do kartoteki Zleceniobiorców "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.label);
        hr::AHKEYDEL();
        hr::add_card_hot_keys(c.view);
        const hr::GroupEntry* e = hr::GETFUNC(c.key);
        if (std::string(c.label).empty()) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->label);
        const std::string expected(rt::fmt::rtrim(rt::utf8_to_cp852(c.label)));
        EXPECT_EQ(e->label->substr(0, expected.size()), expected);
    }
}

TEST_F(CardRegister, CertificatesNeedThePayrollRight) {
    current("7");
    hr::CONTAINER(5, Value("PR"));
    hr::CONTAINER(3, Value(" "));
    hr::add_card_hot_keys("PR");
    const hr::GroupEntry* e = hr::GETFUNC(key::fkey(9, rt::ModAlt));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->condition);
    rights("3333336");
    EXPECT_FALSE(e->condition->call({}).logical());
    rights("3333331");
    EXPECT_TRUE(e->condition->call({}).logical());
}

TEST_F(CardRegister, PageFramesAndValues) {
    current("7");
    draw("PR", 1);
    EXPECT_EQ(row(7), "│══════════════════════════════════════════════════════════════════════════════│");
    EXPECT_EQ(at(4, 7, 6), "     7");
    EXPECT_EQ(at(8, 1, 13), "Płeć: Kobieta");
    EXPECT_EQ(at(8, 40, 21), "[X] NIP na formul.PIT");
    EXPECT_EQ(at(8, 63, 15), "[ ] nierezydent");
    EXPECT_EQ(at(9, 8, 5), "Długa");
    EXPECT_EQ(at(10, 6, 6), "00-950");
    EXPECT_EQ(at(17, 34, 11), "85030712345");
    EXPECT_EQ(at(23, 0, 31), "└─kolejność:-numer ewidencyjny─");
    EXPECT_EQ(at(23, 49, 29), "status w płacach - aktywny───");
    EXPECT_EQ(at(20, 56, 10), "zł/miesiąc");  // the first history row takes the store's pay system

    draw("PR", 2);
    EXPECT_EQ(at(11, 40, 37), "Dokument:   Numer:   w ZUS  Ważny do:");
    EXPECT_EQ(at(8, 1, 15), "Dowód osobisty:");

    draw("PR", 3);
    EXPECT_EQ(at(11, 1, 40), " Rozwiązanie umowy o pracę nastąpi dnia:");
    EXPECT_EQ(at(13, 16, 26), "14 lat,   5 mies., 11 dni ");
    if (!rt::functions().contains("OSTATNIUN")) {
        EXPECT_EQ(at(17, 34, 16), std::string(16, ' '));
    }

    draw("PR", 4);
    EXPECT_EQ(at(8, 1, 35), "Dane Urzędu Skarbowego:     Symbol:");
    EXPECT_EQ(at(8, 38, 6), "1435  ");
    EXPECT_EQ(at(9, 10, 30), " ?                            ");  // no such tax office
    EXPECT_EQ(at(14, 20, 8), "Wszystko");
    EXPECT_EQ(at(18, 67, 8), "1/2     ");
    EXPECT_EQ(at(19, 67, 4), "0110");
    EXPECT_EQ(at(21, 66, 4), "2024");
    EXPECT_EQ(at(21, 2, 9), "[ ] Zgoda");  // no consent given: the empty box shows

    draw("PR", 5);
    EXPECT_EQ(at(8, 59, 4), "2024");
    EXPECT_EQ(at(8, 74, 4), "2023");
    // Without the payroll right only the sick days show.
    EXPECT_EQ(at(9, 51, 12), std::string(12, ' '));
    EXPECT_EQ(at(9, 66, 12), std::string(12, ' '));
    EXPECT_EQ(at(17, 40, 4), "   1");
    EXPECT_EQ(at(17, 59, 4), "   5");
    EXPECT_EQ(at(17, 74, 4), "   5");
    rights("3333331");
    draw("PR", 5);
    EXPECT_EQ(at(9, 51, 12), "       99,00");
    EXPECT_EQ(at(9, 66, 12), "    1.234,50");
}

// Every label and value of every page, in every view and while hiring, stays between the frame's edges.
TEST_F(CardRegister, NothingIsDrawnOverTheFrame) {
    const std::string left = "│┌├└", right = "│┐┤┘";
    for (bool military : {false, true}) {
        auto items = hr::INICKADUP();
        items[1] = Value(military);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
        for (const char* who : {"7", "8", "9"})
            for (const char* mode : {"", "D"})
                for (int page = 1; page <= 5; ++page) {
                    const std::string view = who == std::string("7") ? "PR" : who == std::string("8") ? "ZW" : "ZL";
                    SCOPED_TRACE(view + " " + mode + " page " + std::to_string(page) + (military ? " military" : ""));
                    current(who);
                    draw(view, page, mode);
                    for (int r = 3; r <= 23; ++r) {
                        EXPECT_NE(left.find(at(r, 0, 1)), std::string::npos) << r << ": " << row(r);
                        EXPECT_NE(right.find(at(r, 79, 1)), std::string::npos) << r << ": " << row(r);
                    }
                }
    }
}

// The fields of the update and add forms go where the frames leave room: no label of a page loses a character.
TEST_F(CardRegister, FormFieldsLeaveThePageLabelsWhole) {
    add("KODY", {{"TYPKO", Value::integer(6)}, {"KOD", Value("UO")}, {"OPIS", Value("UMOWA NA CZAS NIEOKRESLONY")}});
    add("KODY", {{"TYPKO", Value::integer(3)}, {"KOD", Value("W")}, {"OPIS", Value("WYZSZE")}});
    add("KODY", {{"TYPKO", Value::integer(2)}, {"KOD", Value("K")}, {"OPIS", Value("KAWALER")}});
    auto items = hr::INICKADUP();
    items[1] = Value(true);  // the military block of page 2 as well
    ASSERT_TRUE(hr::ZAPKADRYUP(items));
    rights("3333331");
    for (const std::string view : {"PR", "ZL"})
        for (char mode : {'A', 'D'})
            for (int page = 1; page <= 5; ++page) {
                SCOPED_TRACE(view + " " + mode + " page " + std::to_string(page));
                current(view == "PR" ? "7" : "9");
                draw(view, page);
                hr::NAGPRACOW(mode == 'D' ? "D" : "");  // the labels alone
                std::vector<std::string> labels;
                for (int r = 8; r <= 22; ++r) labels.push_back(row(r));
                hr::CardView where{view, view == "PR"};
                hr::CardValue v = hr::US_PRACOW('A', where);
                v.disability = 2;  // the certificate fields of page 2 while adding
                hc_.input().push_key(key::Esc);
                hr::GTPRACOW(hc_.console(), mode, v, page, where);
                for (int r = 8; r <= 22; ++r) {
                    // One byte a cell in the code page.
                    const std::string was = rt::utf8_to_cp852(labels[static_cast<std::size_t>(r - 8)]),
                                      now = rt::utf8_to_cp852(row(r));
                    for (std::size_t col = 0; col < was.size() && col < now.size(); ++col) {
                        if (was[col] != ' ') {
                            EXPECT_EQ(was[col], now[col]) << r << ":" << col << "\n" << row(r);
                        }
                    }
                }
            }
}

// Hiring with a dismissal date, page 3 puts the dismissal's label over the frame's termination label: nothing of
// the frame's label stays beside it.
TEST_F(CardRegister, HiringADismissedEmployeeShowsOneLabelOnPageThree) {
    current("7");
    draw("PR", 3, "D");
    hr::CardView where{"PR", true};
    hr::CardValue v = hr::US_PRACOW('A', where);
    v.d_zw = D(2024, 6, 10);
    hc_.input().push_key(key::Esc);
    hr::GTPRACOW(hc_.console(), 'D', v, 3, where);
    EXPECT_EQ(at(11, 0, 48), "│ Pracownik zwolniony dnia  2024.06.10 z powodu ") << row(11);
}

// The wizards draw no page values: what they look up before pages 2 and 4 is what the card shows for the same
// employee (page 4's calendar group name among it), a code missing from its dictionary included, and page 4's
// childcare year is the open HR year even before the employee has a yearly row of it.
TEST_F(CardRegister, WizardPagesLookUpWhatTheCardShows) {
    struct Cell {
        int row, col, width;
    };
    const std::vector<Cell> page2 = {{14, 15, 20}, {16, 15, 20}};
    const std::vector<Cell> page4 = {{9, 10, 30}, {9, 57, 20},  {10, 6, 6},  {10, 20, 20}, {11, 8, 25},
                                     {11, 44, 7}, {10, 60, 13}, {21, 66, 4}, {22, 58, 20}};
    struct Case {
        const char* name;
        int year;
        bool office, professions;
        const char* office_name;  // the card's cell at (9, 10), trimmed
        const char* learned;      // the card's cell at (14, 15), trimmed
        const char* group;        // the calendar group's name at (22, 58), trimmed
    } cases[] = {
        // In this order: the third adds the codes.
        {"codes missing", 2024, false, false, "?", "?", ""},
        {"no yearly row of the open year", 2026, false, false, "?", "?", ""},
        {"codes known", 2024, true, true, "US WARSZAWA", "MECHANIK", "STALA"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        open_year(k.year);
        if (k.office)
            add("USKARB", {{"KODUS", Value("1435")},
                           {"NAZWAUS", Value("US WARSZAWA")},
                           {"MIASTO", Value("WARSZAWA")},
                           {"KOD", Value("00950")}});
        if (k.professions) {
            add("KODY", {{"TYPKO", Value::integer(13)}, {"KOD", Value("MECH")}, {"OPIS", Value("MECHANIK")}});
            add("KALENGR", {{"GRUPA", Value("S  ")}, {"NAZWA", Value("STALA")}, {"DOBRBG", Value::number(8, 2)}});
            employee("10", " ", "Nowak", "PROD",
                     {{"D_DEZA", Value(D(2020, 2, 3))},
                      {"KODUS", Value("1435")},
                      {"ZAWODUCZ", Value("MECH")},
                      {"KALEN", Value("S  ")}});
        }
        for (int page : {2, 4}) {
            SCOPED_TRACE("page " + std::to_string(page));
            current(k.professions ? "10" : "7");
            draw("PR", page);
            const auto& cells = page == 2 ? page2 : page4;
            std::vector<std::string> shown;
            for (const Cell& c : cells) shown.push_back(at(c.row, c.col, c.width));
            if (page == 2) {
                EXPECT_EQ(rt::fmt::trim_blanks(shown[0]), k.learned);
            }
            if (page == 4) {
                EXPECT_EQ(rt::fmt::trim_blanks(shown[0]), k.office_name);
                EXPECT_EQ(shown[7], std::to_string(k.year));
                EXPECT_EQ(rt::fmt::trim_blanks(shown[8]), k.group);
            }
            // The wizard's page: the frames and the header, then the looked-up texts of the same values.
            hr::CardView where{"PR", true};
            const hr::CardValue v = hr::US_PRACOW('A', where);
            hr::NAGPRACOW("D");
            hr::POKAZTEXT(hc_.console(), page, v);
            for (std::size_t i = 0; i < cells.size(); ++i)
                EXPECT_EQ(at(cells[i].row, cells[i].col, cells[i].width), shown[i])
                    << cells[i].row << ", " << cells[i].col << "\n"
                    << row(cells[i].row);
        }
    }
}

TEST_F(CardRegister, YearlyFiguresOfAMissingYearStayEmpty) {
    current("7");
    rights("3333331");
    open_year(2026);  // rows of 2024 and 2023 only
    draw("PR", 5);
    EXPECT_EQ(at(8, 59, 4), "2026");
    EXPECT_EQ(at(9, 51, 12), "        0,00");
    EXPECT_EQ(at(9, 66, 12), "        0,00");
    EXPECT_EQ(at(17, 59, 4), "   0");
}

TEST_F(CardRegister, DismissedCardAndContractorPages) {
    current("8");
    draw("ZW", 3);
    EXPECT_EQ(at(11, 1, 25), " Pracownik zwolniony dnia");
    EXPECT_EQ(at(11, 39, 8), "z powodu");
    EXPECT_EQ(at(11, 28, 10), "1993.06.30");
    EXPECT_EQ(at(6, 66, 2), "do");
    EXPECT_EQ(at(6, 69, 10), "1993.06.30");
    EXPECT_EQ(at(23, 49, 29), "status w płacach - nieaktywny");
    current("9");
    draw("ZL", 3);
    for (int r = 8; r <= 22; ++r) EXPECT_EQ(at(r, 1, 78), std::string(78, ' ')) << r;
    draw("ZL", 1);
    EXPECT_NE(row(0).find("KARTOTEKA ZLECENIOBIORCÓW - EKRAN 1"), std::string::npos);
}

TEST(CardOrders, NamesOfTheOrdersAndOfARestrictionsBase) {
    EXPECT_EQ(hr::TEXT_SORT(1), "numer ewidencyjny");
    EXPECT_EQ(hr::TEXT_SORT(2), "nazwisko");
    EXPECT_EQ(hr::TEXT_SORT(3), "dział i nazwisko"_cp);
    EXPECT_EQ(hr::TEXT_SORT(8), "");
    hr::CONTAINER(10, Value::array(rt::Array{Value("12"), Value::integer(2)}));
    EXPECT_EQ(hr::TEXT_SORT(10), "nazwisko");
    EXPECT_EQ(hr::TEXT_SORT(1), "nazwisko");
}

}  // namespace

namespace {

TEST_F(CardRegister, AnUpdateOfAnEmployeeChangedElsewhereIsRefusedWithTheReason) {
    struct Case {
        const char* view;
        const char* nr;
        const char* now;  // ZWOLN written by the other station; "" deletes the record
        const char* reason;
    };
    const Case cases[] = {
        {"PR", "7", "T", "Pracownik został zwolniony na innym stanowisku."},
        {"ZW", "8", " ", "Pracownik został ponownie przyjęty do pracy na innym stanowisku."},
        {"PR", "7", "Z", "Pracownik został przeniesiony do kartoteki zleceniobiorców na innym stanowisku."},
        {"ZL", "9", "", "Pracownik został usunięty z kartoteki na innym stanowisku."},
    };
    const std::string file =
        (std::filesystem::path(area("PRACOW").order_path(1)).parent_path() / "PERSONEL.DBF").string();
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.view) + k.nr);
        hr::CONTAINER(5, Value(k.view));
        hr::CONTAINER(3, Value(hr::view_letter(k.view)));
        current(k.nr);
        auto& pr = area("PRACOW");
        const std::string before = pr.get("ZWOLN").text();
        EXPECT_TRUE(hr::SP_PRACOW('A'));  // still the view's
        // Another station, through a table of its own: our record buffer is the list's, now out of date.
        {
            auto& w = ws();
            w.use(400, file, "PRACOWINNY", {});
            auto& other = w.area(400);
            other.go_to(pr.recno());
            ASSERT_TRUE(other.lock_record(0));
            if (*k.now)
                other.put("ZWOLN", Value(k.now));
            else
                other.delete_record();
            other.commit();
            other.unlock_all();
            w.close(400);
        }
        EXPECT_EQ(pr.get("ZWOLN").text(), before);
        alerts.clear();
        EXPECT_FALSE(hr::SP_PRACOW('A'));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], rt::utf8_to_cp852(k.reason) + ";Zmiany karty nie zostały zapisane."_cp);
        EXPECT_TRUE(hr::SP_PRACOW('D'));  // adding a card is not about a record of the list
        // Back as it was for the next case.
        pr.lock_record(0);
        if (pr.deleted()) pr.recall();
        pr.put("ZWOLN", Value(before));
        pr.commit();
        pr.unlock_all();
    }
}

}  // namespace
