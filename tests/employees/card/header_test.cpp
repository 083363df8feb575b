// The employee header: the first history row it completes (once), the contract and dismissal copies, the frame.
#include "employees/card/header.hpp"
#include "card_fixture.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "employees/history.hpp"
#include "runtime/console/headless.hpp"

namespace hr {
rt::Date first_history_date(rt::Date hire, rt::Date dismissed);
}

namespace {

using rt::Value;

std::string dashes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "─";
    return s;
}

class Header : public CardFixture {
protected:
    Header() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFixture::SetUp();
        for (int id : {157, 150, 164}) open(id);
    }
    std::string row(int r) { return hc_.console().screen_text(r); }
    std::string at(int r, int c, int len) { return hc_.console().screen_text(r, c, len); }
    // The employee's history rows as change dates, newest first.
    std::vector<rt::Date> history(const std::string& nr) {
        auto& wa = area("POPS");
        std::vector<rt::Date> out;
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get("NREWID").text() == rt::fmt::padl(nr, 6)) out.push_back(wa.get("D_WYNZAS").date());
        return out;
    }
    void current(const std::string& nr) {
        auto& wa = area("PRACOW");
        wa.set_order(8);
        ASSERT_TRUE(wa.seek(Value(rt::fmt::padl(nr, 6))));
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST(FirstHistoryDate, The1995RuleAndTheHireDate) {
    const rt::Date none;
    const struct {
        rt::Date hired, dismissed, expected;
    } cases[] = {
        {D(1990, 3, 1), none, D(1995, 1, 1)},
        {D(1990, 3, 1), D(1993, 5, 31), D(1990, 3, 1)},
        {D(1994, 6, 1), D(1995, 3, 1), D(1995, 1, 1)},
        {D(1994, 6, 1), D(1994, 12, 31), D(1994, 6, 1)},
        {D(1995, 1, 1), none, D(1995, 1, 1)},
        {D(2003, 9, 1), none, D(2003, 9, 1)},
        {D(1994, 12, 31), D(1995, 1, 1), D(1995, 1, 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(hr::first_history_date(c.hired, c.dismissed), c.expected) << c.hired.jdn();
}

TEST_F(Header, DrawingAddsTheFirstHistoryRowOnce) {
    const struct {
        const char* nr;
        const char* letter;  // view letter in slot 3
        rt::Date hired, dismissed, row;
    } cases[] = {
        {"1", " ", D(1990, 3, 1), {}, D(1995, 1, 1)},
        {"2", "T", D(1990, 3, 1), D(1993, 5, 31), D(1990, 3, 1)},
        {"3", "T", D(1994, 6, 1), D(1995, 3, 1), D(1995, 1, 1)},
        {"4", " ", D(2020, 2, 1), {}, D(2020, 2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nr);
        employee(c.nr, c.letter, "Nowak", "1", {{"D_DEZA", Value(c.hired)}, {"D_ZW", Value(c.dismissed)}});
        hr::CONTAINER(3, Value(c.letter));
        current(c.nr);
        hr::PISZ_NAGL();
        EXPECT_EQ(history(c.nr), std::vector<rt::Date>{c.row});
        hr::PISZ_NAGL();  // a second redraw writes nothing
        EXPECT_EQ(history(c.nr), std::vector<rt::Date>{c.row});
        if (!c.dismissed.empty()) {
            // The dismissal date went into the row valid on it.
            auto& pops = area("POPS");
            ASSERT_TRUE(hr::POPSSZUK(rt::fmt::padl(c.nr, 6), c.dismissed));
            EXPECT_EQ(pops.get("D_ZW").date(), c.dismissed);
        }
    }
}

TEST_F(Header, RowsOnlyAfterTheReferenceDateAddNothingAndShowNoPay) {
    employee("5", " ", "Later", "1", {{"D_DEZA", Value(D(2024, 1, 1))}});
    add("POPS", {{"NREWID", Value("     5")},
                 {"D_WYNZAS", Value(D(2030, 1, 1))},
                 {"STANO", Value("DYR")},
                 {"ETAT", Value::number(1, 3)}});
    hr::CONTAINER(3, Value(" "));
    current("5");
    hr::PISZ_NAGL();
    EXPECT_EQ(history("5"), std::vector<rt::Date>{D(2030, 1, 1)});
    EXPECT_TRUE(area("POPS").eof());
    EXPECT_EQ(at(5, 13, 6), "      ");
    EXPECT_EQ(at(5, 46, 5), "0,000");
}

TEST_F(Header, ContractCopiedIntoARowWithoutOneOnly) {
    employee("6", " ", "Umowa", "1",
             {{"D_DEZA", Value(D(2010, 1, 1))}, {"TYPUMOWY", Value("NO")}, {"D_UM", Value(D(2025, 12, 31))}});
    add("POPS", {{"NREWID", Value("     6")}, {"D_WYNZAS", Value(D(2010, 1, 1))}});
    add("POPS", {{"NREWID", Value("     6")}, {"D_WYNZAS", Value(D(2015, 1, 1))}, {"TYPUMOWY", Value("OK")}});
    hr::CONTAINER(3, Value(" "));
    current("6");
    hr::PISZ_NAGL();  // today's row (2015) has a contract type: kept
    auto& pops = area("POPS");
    ASSERT_TRUE(hr::POPSSZUK("     6", D(2015, 1, 1)));
    EXPECT_EQ(pops.get("TYPUMOWY").text(), "OK");
    ASSERT_TRUE(hr::POPSSZUK("     6", D(2012, 1, 1)));
    EXPECT_EQ(pops.get("TYPUMOWY").text(), "  ");
    EXPECT_TRUE(hr::UMOWAWPOPS("NO", D(2025, 12, 31)));
    EXPECT_EQ(pops.get("TYPUMOWY").text(), "NO");
    EXPECT_EQ(pops.get("D_UM").date(), D(2025, 12, 31));
}

TEST_F(Header, FrameShowsTheRestrictionAndTheUntilLabel) {
    hr::CONTAINER(3, Value(" "));
    hr::EKR_NAGL();
    EXPECT_EQ(row(3), "┌──────Nr ewid─Nazwisko─────────────Imię────────────Dział─" + dashes(19) + "──┐");
    EXPECT_EQ(row(4), "│PRAC:" + std::string(73, ' ') + "│");
    EXPECT_EQ(at(6, 0, 66), "│Emeryt:           St.niepełnospr:     Zatrudnienie od            ");
    EXPECT_EQ(at(6, 66, 2), "  ");
    employee("1", " ", "A", "1");
    ASSERT_TRUE(hr::restrict_departments("1", 1));
    hr::CONTAINER(3, Value("T"));
    hr::EKR_NAGL();
    EXPECT_EQ(row(3), std::string("┌──────Nr ewid─Nazwisko─────────────Imię────────────Dział─(jest ograniczenie)──┐"));
    EXPECT_EQ(at(6, 66, 2), "do");
    EXPECT_EQ(row(5), "│Stanowisko:                             Etat:      Stawka:        Karta:      │");
}

TEST_F(Header, ValuesOfTheEmployeeAndTheHistoryRow) {
    employee("7", " ", "Kowalska-Wiśniewska-Zając"_cp, "PROD",
             {{"IMIE", Value("Anna")}, {"D_DEZA", Value(D(2010, 1, 4))}, {"EMERYT", Value("R")}});
    add("POPS", {{"NREWID", Value("     7")},
                 {"D_WYNZAS", Value(D(2010, 1, 4))},
                 {"STANO", Value("KIER")},
                 {"ETAT", Value::number(0.5, 3)},
                 {"SGM", Value("M")},
                 {"KAR_PRA", Value("X")}});
    hr::CONTAINER(3, Value(" "));
    current("7");
    hr::EKR_NAGL();
    hr::PISZ_NAGL();
    EXPECT_EQ(at(4, 0, 58), "│PRAC:      7  Kowalska-Wiśniewska- Anna            PROD  ");
    EXPECT_EQ(at(4, 79, 1), "│");  // the department's description stays inside the box
    EXPECT_EQ(at(5, 13, 6), "KIER  ");
    EXPECT_EQ(at(5, 46, 5), "0,500");
    EXPECT_EQ(at(5, 59, 6), " Mies.");
    EXPECT_EQ(at(5, 73, 4), " ???");
    EXPECT_EQ(at(6, 9, 8), " Renta  ");
    EXPECT_EQ(at(6, 55, 10), "2010.01.04");
    EXPECT_EQ(at(6, 69, 10), "          ");
}

}  // namespace

TEST_F(Header, NoEmployeeInTheViewWritesNoHistoryRow) {
    // The dismissed view of a firm where nobody was dismissed: the employee table stands past its end.
    employee("8", " ", "Zatrudniony", "1", {{"D_DEZA", Value(D(2020, 1, 1))}});
    hr::CONTAINER(3, Value("T"));
    auto& pr = area("PRACOW");
    pr.set_order(1);
    pr.seek(Value("T"));
    ASSERT_TRUE(pr.eof());
    auto& pops = area("POPS");
    const auto before = pops.reccount();
    hr::PISZ_NAGL();
    EXPECT_EQ(pops.reccount(), before);
    EXPECT_FALSE(hr::DODAJPOPS("      ", D(2020, 1, 1), {}));
    EXPECT_EQ(pops.reccount(), before);
}
