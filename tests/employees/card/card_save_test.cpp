// The card's save: page-scoped writes over pages and views, adding a card with its yearly, history and disability
// rows, leave recomputed only when what it depends on changed, the first history row following the hire date,
// the yearly row of the open year only, TYTUB, the countries, and the number written once between stations.
#include <gtest/gtest.h>

#include <map>

#include "card_form_fixture.hpp"
#include "employees/card/card_save.hpp"
#include "support/child_process.hpp"
#include "tests/employees/leave_runs.hpp"

namespace {

using cardtest::D;
using cardtest::kYear;
using rt::Value;

// Takes the card through load, change and save, then reads the tables back. The save() and
// add_card() helpers get a value from US_PRACOW, let the test alter it, and give it to RP_PRACOW
// with a context naming mode, view and page; the employee record must be locked before the save,
// and is committed and unlocked after it. CardSave begins each test with card 7 and its yearly and
// history rows, while CardAdd begins with no cards. The last test runs the adding in two processes
// at once.
class CardSave : public CardFormFixture {
protected:
    // An employed card with a value in every page's fields and a yearly row of the open year.
    void SetUp() override {
        // The base set-up comes first because it opens the tables the rows below are added to.
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(179, std::nullopt, "AE"));  // URLOP, for the leave the saves recompute
        employee("7", " ", "KOWALSKI", "JAN",
                 {{"DZIAL", Value("D1")},
                  {"D_DEZA", Value(D(2010, 3, 1))},
                  {"D_UR", Value(D(1985, 3, 7))},
                  {"ULICA", Value("LIPOWA")},
                  {"DYPLOM", Value("DYP1")},
                  {"UCZEL", Value("SZKOLA")},
                  {"LATAN", Value::integer(4)},
                  {"BANK", Value("BANK A")},
                  {"PKO", Value("T")},
                  {"KUP", Value("T")},
                  {"ULGA", Value("T")},
                  {"EMAIL", Value("A@B.PL")},
                  {"KALEN", Value("S")},
                  {"TYTUB", Value("011000")},
                  {"EMERYT", Value("N")},
                  {"AKRAJ", Value("POLSKA")},
                  {"KRAJ", Value("POLSKA")}});
        // UPSPEC 10 is the yearly value the tests look for when a save should have left the row
        // alone.
        add("DANEROKU",
            {{"NREWID", Value("     7")}, {"ROK", Value::integer(kYear)}, {"UPSPEC", Value::number(10, 2)}});
        // The history row bears the hire date, 2010-03-01, as it would after a card was added.
        add("POPS", {{"NREWID", Value("     7")}, {"D_WYNZAS", Value(D(2010, 3, 1))}, {"STANO", Value("ST1")}});
    }
    // Loads the card, changes it, saves it as the register would (the record locked).
    hr::SaveOutcome save(const char* view, int page, const std::function<void(hr::CardValue&)>& change) {
        // US_PRACOW in mode A reads the record the area stands on, so the card is found first.
        EXPECT_TRUE(go_employee("7"));
        hr::CardView where{view, std::string(view) != "ZL"};
        hr::CardValue v = hr::US_PRACOW('A', where);
        change(v);
        // The lock is taken after the value is loaded and changed, and held until the writes are
        // committed, so another station cannot write the record in between.
        EXPECT_TRUE(area("PRACOW").lock_record(0));
        hr::SaveContext ctx{'A', where, page, 0};
        hr::SaveOutcome out = hr::RP_PRACOW(ctx, v);
        area("PRACOW").commit();
        area("PRACOW").unlock_all();
        return out;
    }
    std::string text(const char* f) {
        // The card is sought again because a save may leave the area on another record.
        go_employee("7");
        return rt::fmt::trim_blanks(area("PRACOW").get(std::string_view(f)).text());
    }
    double yearly(const char* f, int year = kYear) {
        auto rec = hr::seek_yearly_row("7", year);
        // -1 marks a missing row, which must not be mistaken for a stored 0.
        return rec ? area("DANEROKU").get(std::string_view(f)).number() : -1;
    }
    // The due-leave recomputations the saves ask for.
    LeaveRuns leave;
};

// Every page's field changed; the page saved decides which reach the table.
void change_everything(hr::CardValue& v) {
    // The surname belongs to the header and goes with every page. The rest is spread over the
    // pages: ulica on 1, dyplom on 2, uczel on 3, bank and the three flags on 4, upspec in the
    // yearly row on 5.
    v.nazwisko = "NOWAK";
    v.ulica = "KLONOWA";
    v.dyplom = "DYP2";
    v.uczel = "UCZELNIA";
    v.bank = "BANK B";
    v.pko = "N";
    v.kup = "N";
    v.ulga = "N";
    v.upspec = 99;
}

TEST_F(CardSave, AnUpdateWritesTheHeaderAndItsOwnPageOnly) {
    struct Case {
        const char* view;
        int page;
        std::map<std::string, std::string> expected;  // field -> value after the save
        double upspec;
    };
    const std::map<std::string, std::string> before{{"ULICA", "LIPOWA"}, {"DYPLOM", "DYP1"}, {"UCZEL", "SZKOLA"},
                                                    {"BANK", "BANK A"},  {"PKO", "T"},       {"KUP", "T"},
                                                    {"ULGA", "T"}};
    // Lays a case's changes over the starting values, so the expected map also holds every field
    // that must stay as it was.
    auto with = [&](std::map<std::string, std::string> m) {
        auto r = before;
        for (auto& [k, v] : m) r[k] = v;
        return r;
    };
    const Case cases[] = {
        {"PR", 1, with({{"ULICA", "KLONOWA"}}), 10},
        {"PR", 2, with({{"DYPLOM", "DYP2"}}), 10},
        {"PR", 3, with({{"UCZEL", "UCZELNIA"}}), 10},
        {"PR", 4, with({{"BANK", "BANK B"}, {"PKO", "N"}, {"KUP", "N"}, {"ULGA", "N"}}), 10},
        {"PR", 5, with({}), 99},
        // Contractors: the payment settings go with every page but 4 (where page 4 writes them anyway).
        {"ZL", 2, with({{"DYPLOM", "DYP2"}, {"PKO", "N"}, {"KUP", "N"}, {"ULGA", "N"}}), 10},
        {"ZL", 1, with({{"ULICA", "KLONOWA"}, {"PKO", "N"}, {"KUP", "N"}, {"ULGA", "N"}}), 10},
        {"ZL", 4, with({{"BANK", "BANK B"}, {"PKO", "N"}, {"KUP", "N"}, {"ULGA", "N"}}), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " page " + std::to_string(c.page));
        // Back to the starting card.
        save("PR", 0, [&](hr::CardValue& v) { v.nazwisko = "KOWALSKI"; });
        // The page fields are put straight into the table, not through the save under test, so one
        // case cannot pass its changes on to the next.
        go_employee("7");
        ASSERT_TRUE(area("PRACOW").lock_record(0));
        for (const auto& [f, val] : before) area("PRACOW").put(f, Value(val));
        area("PRACOW").commit();
        area("PRACOW").unlock_all();
        // The seek places DANEROKU on this year's row; the lock and the write below act on that
        // row.
        hr::seek_yearly_row("7", kYear);
        area("DANEROKU").lock_record(0);
        area("DANEROKU").put("UPSPEC", Value::number(10, 2));
        area("DANEROKU").unlock_all();

        save(c.view, c.page, change_everything);
        EXPECT_EQ(text("NAZWISKO"), "NOWAK");
        // Goes through all seven fields, so a page that wrote a field of another page fails here.
        for (const auto& [f, val] : c.expected) EXPECT_EQ(text(f.c_str()), val) << f;
        EXPECT_EQ(yearly("UPSPEC"), c.upspec);
    }
}

TEST_F(CardSave, LeaveIsRecomputedWhenWhatItDependsOnChanged) {
    struct Case {
        const char* what;
        const char* view;
        std::function<void(hr::CardValue&)> change;
        bool recomputed;
    };
    // Changes are not undone between cases: each is compared with what the earlier ones stored, so
    // a case must bring a value that is not there yet. The contractor's case changes the hire date
    // too, but no leave is recomputed in the ZL view.
    const Case cases[] = {
        {"hire date", "PR", [](hr::CardValue& v) { v.d_deza = D(2010, 4, 1); }, true},
        {"school years", "PR", [](hr::CardValue& v) { v.latan = 8; }, true},
        {"termination", "PR", [](hr::CardValue& v) { v.d_rozwum = D(2025, 1, 31); }, true},
        {"birth date", "PR", [](hr::CardValue& v) { v.d_ur = D(1985, 3, 8); }, true},
        {"calendar group", "PR", [](hr::CardValue& v) { v.kalen = "T"; }, true},
        {"e-mail only", "PR", [](hr::CardValue& v) { v.email = "X@Y.PL"; }, false},
        {"nothing", "PR", [](hr::CardValue&) {}, false},
        {"contractor's hire date", "ZL", [](hr::CardValue& v) { v.d_deza = D(2011, 1, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs noted during the previous case would otherwise count for this one.
        leave.runs.clear();
        // Pages 1, 3 and 4 hold the fields above; save each change on every page so it reaches the table.
        bool any = false;
        // The same change is repeated on each page. Only the page that holds the field brings
        // something new, so the flag of a single save says little and the four are joined in any.
        for (int page = 1; page <= 4; ++page) {
            hr::SaveOutcome out = save(c.view, page, c.change);
            any = any || out.leave_recomputed;
        }
        // The recomputation is seen from two sides: the runs actually asked for, and the flag the
        // save reports.
        EXPECT_EQ(!leave.runs.empty(), c.recomputed);
        EXPECT_EQ(any, c.recomputed);
        if (c.recomputed && !leave.runs.empty()) {
            // A run's text begins with the employee number padded to six places, which shows it
            // was asked for this card.
            EXPECT_TRUE(leave.runs.front().starts_with("     7 ")) << leave.runs.front();
        }
    }
}

TEST_F(CardSave, AYearlyRowOfAnotherYearIsNeverCopied) {
    // Only last year's row: the card shows empty yearly values and the save makes this year's row.
    hr::seek_yearly_row("7", kYear);
    // This year's row is removed so that only the row of kYear - 1 is left to be found.
    area("DANEROKU").lock_record(0);
    area("DANEROKU").delete_record();
    area("DANEROKU").unlock_all();
    add("DANEROKU", {{"NREWID", Value("     7")},
                     {"ROK", Value::integer(kYear - 1)},
                     {"UPSPEC", Value::number(500, 2)},
                     {"DNIZCHOR0", Value::integer(12)},
                     {"ROPIEKADZ", Value("G")}});
    go_employee("7");
    // The load must not fall back on last year's 500 and 12: numbers come out as 0 and the text
    // field as one blank.
    hr::CardValue v = hr::US_PRACOW('A', {"PR", true});
    EXPECT_EQ(v.upspec, 0);
    EXPECT_EQ(v.dnizchor0, 0);
    EXPECT_EQ(v.ropiekadz, " ");

    // Nothing is changed on the card, yet saving page 5 makes the missing row, with zeros and not
    // last year's values.
    save("PR", 5, [](hr::CardValue&) {});
    EXPECT_EQ(yearly("UPSPEC"), 0);
    EXPECT_EQ(yearly("DNIZCHOR0"), 0);
    EXPECT_EQ(yearly("UPSPEC", kYear - 1), 500);
    // Last year's row remains beside the new one, so two rows are expected.
    EXPECT_EQ(rows_of("DANEROKU", "7").size(), 2u);
}

TEST_F(CardSave, AYearlyRowThatCannotBeLockedIsSaidAndTheRestSaved) {
    // Another station holds this year's row.
    auto rec = hr::seek_yearly_row("7", kYear);
    ASSERT_TRUE(rec);
    const int free_area = ws().first_free();
    // The same file is opened a second time under the alias DR2, so a lock taken there stands in
    // the way of DANEROKU just as another station's would.
    ws().use(free_area, area("DANEROKU").table().path(), "DR2", rt::dbf::OpenOptions{});
    auto& other = area("DR2");
    // Both areas share one file, so the record number found through DANEROKU leads to the same row
    // here.
    other.go_to(*rec);
    ASSERT_TRUE(other.lock_record(0));

    hr::SaveOutcome out = save("PR", 5, [](hr::CardValue& v) {
        v.nazwisko = "NOWAK";
        v.upspec = 77;
    });
    // The failure concerns the yearly row alone: the flag and the message report it, while the
    // surname goes into the employee table.
    EXPECT_FALSE(out.yearly_written);
    EXPECT_TRUE(alerted("Nie udało się zapisać danych rocznych pracownika,; proszę spróbować jeszcze raz"_cp));
    EXPECT_EQ(text("NAZWISKO"), "NOWAK");
    // Released before the check; the row still holds 10, as the 77 was not written.
    other.unlock_all();
    EXPECT_EQ(yearly("UPSPEC"), 10);
}

TEST_F(CardSave, TheInsuranceTitleKeepsItsTwoDigits) {
    struct Case {
        const char* emeryt;
        int inwalida;
        const char* expected;
    };
    // The first four characters, 0110, stay. The fifth comes from emeryt (N gives 0, T gives 1, R
    // gives 2) and the sixth from INWALIDA, where 0 and 2 stay as they are and 7 becomes 4. So R
    // with 7 gives 011024.
    for (const Case& c : {Case{"T", 2, "011012"}, Case{"N", 0, "011000"}, Case{"R", 7, "011024"}}) {
        SCOPED_TRACE(c.expected);
        go_employee("7");
        area("PRACOW").lock_record(0);
        // The degree is put into the table because the test does not set it on the card value.
        area("PRACOW").put("INWALIDA", Value::integer(c.inwalida));
        area("PRACOW").unlock_all();
        save("PR", 4, [&](hr::CardValue& v) {
            // The stored title has six characters, but the card is given only the first four; the
            // save adds the last two anew each time.
            EXPECT_EQ(v.tytub, "0110");
            v.emeryt = c.emeryt;
        });
        EXPECT_EQ(text("TYTUB"), c.expected);
    }
}

TEST_F(CardSave, CountryDescriptionsStayWhenTheCountryIsNotKnown) {
    // No country look-up at all: the stored texts stay.
    save("PR", 1, [](hr::CardValue&) {});
    // AKRAJ is written with page 1 and KRAJ with page 4, so both pages are saved.
    save("PR", 4, [](hr::CardValue&) {});
    EXPECT_EQ(text("AKRAJ"), "POLSKA");
    EXPECT_EQ(text("KRAJ"), "POLSKA");
    // A code the country table knows: its description is written.
    ASSERT_TRUE(hr::KELPOPEN(225, std::nullopt, "AE"));  // KRAJP
    // Only DE is entered. The code CZ used for page 4 is therefore unknown, and KRAJ keeps POLSKA.
    add("KRAJP", {{"KODKRAJU", Value("DE")}, {"OPIS", Value("NIEMCY")}});
    save("PR", 1, [](hr::CardValue& v) { v.akraj_code = "DE"; });
    save("PR", 4, [](hr::CardValue& v) { v.kraj_code = "CZ"; });
    EXPECT_EQ(text("AKRAJ"), "NIEMCY");
    EXPECT_EQ(text("KRAJ"), "POLSKA");
}

TEST_F(CardSave, TheFirstHistoryRowFollowsTheHireDate) {
    struct Case {
        const char* what;
        rt::Date hire, first_row;
        std::vector<rt::Date> newer;  // further history rows
        rt::Date moved_to;
        rt::Date expected;  // the first row's date after the save
    };
    // The row takes the new hire date, but no earlier than 1995-01-01: a move to 1993-01-01 gives
    // 1995-01-01. A later date is taken only if no newer row is reached: with a row at 2011-01-01
    // the move to 2010-04-01 goes through, with one at 2010-04-01 the first row stays at
    // 2010-03-01.
    const Case cases[] = {
        {"hired 1990, row at 1995, moved earlier", D(1990, 5, 10), D(1995, 1, 1), {}, D(1989, 5, 10), D(1995, 1, 1)},
        {"first row moves earlier", D(2010, 3, 1), D(2010, 3, 1), {}, D(2010, 2, 1), D(2010, 2, 1)},
        {"moves later past no row", D(2010, 3, 1), D(2010, 3, 1), {D(2011, 1, 1)}, D(2010, 4, 1), D(2010, 4, 1)},
        {"a newer row on the new date keeps it",
         D(2010, 3, 1),
         D(2010, 3, 1),
         {D(2010, 4, 1)},
         D(2010, 4, 1),
         D(2010, 3, 1)},
        {"never before 1995", D(1996, 3, 1), D(1996, 3, 1), {}, D(1993, 1, 1), D(1995, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows of the set-up or of the previous case are deleted, so the history consists only
        // of this case's rows.
        for (auto rec : rows_of("POPS", "7")) {
            area("POPS").go_to(rec);
            area("POPS").lock_record(0);
            area("POPS").delete_record();
            area("POPS").unlock_all();
        }
        add("POPS", {{"NREWID", Value("     7")}, {"D_WYNZAS", Value(c.first_row)}});
        for (rt::Date d : c.newer) add("POPS", {{"NREWID", Value("     7")}, {"D_WYNZAS", Value(d)}});
        go_employee("7");
        area("PRACOW").lock_record(0);
        // The old hire date is written directly; going through a save would already move the
        // history row.
        area("PRACOW").put("D_DEZA", Value(c.hire));
        area("PRACOW").unlock_all();

        save("PR", 1, [&](hr::CardValue& v) { v.d_deza = c.moved_to; });
        auto rows = rows_of("POPS", "7");
        // The save moves a row and neither adds nor removes one.
        ASSERT_EQ(rows.size(), 1 + c.newer.size());
        // The rows come newest first, so the last one is the first of the history.
        EXPECT_EQ(field("POPS", rows.back(), "D_WYNZAS").date(), c.expected);
    }
}

// Starts without any card, so the first one added gets number 1.
class CardAdd : public CardFormFixture {
protected:
    // Adds a card as the register's "Dopisz" would: the record appended and locked, then the save.
    hr::SaveOutcome add_card(const char* view, const std::function<void(hr::CardValue&)>& fill) {
        hr::CardView where{view, std::string(view) != "ZL"};
        // In mode D the value is prepared before the record is appended; it already carries a
        // proposed number, which a test may replace.
        hr::CardValue v = hr::US_PRACOW('D', where);
        fill(v);
        auto& p = area("PRACOW");
        EXPECT_TRUE(p.append_blank());
        // Page 1 is named, yet a new card has to be written whole, whichever page the context
        // gives.
        hr::SaveContext ctx{'D', where, 1, 0};
        hr::SaveOutcome out = hr::RP_PRACOW(ctx, v);
        p.commit();
        p.unlock_all();
        return out;
    }
};

TEST_F(CardAdd, ANewCardWritesEveryPageAndItsRows) {
    struct Case {
        const char* what;
        const char* view;
        rt::Date hire, dismissed;
        int disability;
        const char* zwoln;
        rt::Date history;
    };
    // The history row starts on the hire date, raised to 1995-01-01 if that is earlier: hired
    // 1994-06-01 and dismissed 1995-03-01 gives 1995-01-01. Someone dismissed before 1995 keeps
    // the true hire date. ZWOLN is Z in the contractors' view, otherwise T with a dismissal date
    // and blank without one.
    const Case cases[] = {
        {"contractor", "ZL", D(2020, 5, 4), {}, 0, "Z", D(2020, 5, 4)},
        {"employee hired before 1995", "PR", D(1990, 1, 2), {}, 2, " ", D(1995, 1, 1)},
        {"dismissed before 1995", "PR", D(1990, 1, 2), D(1993, 6, 30), 0, "T", D(1990, 1, 2)},
        {"hired 1994, dismissed 1995", "PR", D(1994, 6, 1), D(1995, 3, 1), 3, "T", D(1995, 1, 1)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cards stay in the table from case to case, so the proposed number equals this counter,
        // which is used below to find the card.
        ++n;
        hr::SaveOutcome out = add_card(c.view, [&](hr::CardValue& v) {
            v.nazwisko = "NOWY" + std::to_string(n);
            v.d_deza = c.hire;
            v.d_zw = c.dismissed;
            v.disability = c.disability;
            v.oinv = "CERT";
            v.ulica = "POLNA";
            v.dyplom = "D";
            v.bank = "BANK";
            v.upspec = 5;
            v.stano = "KIER";
        });
        EXPECT_TRUE(out.saved);
        const std::string nr = std::to_string(n);
        ASSERT_TRUE(go_employee(nr));
        auto& p = area("PRACOW");
        EXPECT_EQ(p.get("ZWOLN").text(), c.zwoln);
        EXPECT_EQ(p.get("AKTYWNY").text(), "T");
        EXPECT_EQ(p.get("DATAPOCZ").date(), D(kYear, 6, 14));
        EXPECT_EQ(rt::fmt::trim_blanks(p.get("ULICA").text()), "POLNA");
        EXPECT_EQ(rt::fmt::trim_blanks(p.get("DYPLOM").text()), "D");
        EXPECT_EQ(rt::fmt::trim_blanks(p.get("BANK").text()), "BANK");
        if (std::string(c.view) == "ZL") {
            EXPECT_EQ(p.get("FP").number(), 0);
            EXPECT_EQ(p.get("D_ST").date(), c.hire);
        }
        auto history = rows_of("POPS", nr);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(field("POPS", history[0], "D_WYNZAS").date(), c.history);
        EXPECT_EQ(rt::fmt::trim_blanks(field("POPS", history[0], "STANO").text()), "KIER");
        EXPECT_EQ(field("POPS", history[0], "D_ZW").date(), c.dismissed);
        auto disability = rows_of("POPI", nr);
        // The disability row appears only for a degree above 0, even though the certificate text
        // is filled in every case.
        ASSERT_EQ(disability.size(), c.disability > 0 ? 1u : 0u);
        if (c.disability > 0) {
            EXPECT_EQ(field("POPI", disability[0], "GINV").number(), c.disability);
            EXPECT_EQ(field("POPI", disability[0], "DINVOD").date(), c.hire);
        }
        auto yearly = rows_of("DANEROKU", nr);
        ASSERT_EQ(yearly.size(), 1u);
        EXPECT_EQ(field("DANEROKU", yearly[0], "ROK").number(), kYear);
        // The yearly value belongs to page 5 and is stored although the save was called for page
        // 1.
        EXPECT_EQ(field("DANEROKU", yearly[0], "UPSPEC").number(), 5);
    }
}

TEST_F(CardAdd, ANumberTakenMeanwhileIsAskedForAgainOrGivenUp) {
    employee("1", "Z", "PIERWSZY", "A");
    // The card was started with number 1 (taken since); the person takes the proposal.
    std::vector<std::string> proposals;
    // The question receives the next free number; returning a number goes on with the save under
    // it, returning nothing gives the card up.
    hr::set_taken_number_question([&](const std::string& p) -> std::optional<std::string> {
        proposals.push_back(p);
        return p;
    });
    hr::SaveOutcome out = add_card("ZL", [](hr::CardValue& v) {
        // Replaces the number proposed at loading with one that is already held, as if another
        // station had taken it meanwhile.
        v.nrewid = "     1";
        v.nazwisko = "DRUGI";
    });
    EXPECT_TRUE(out.saved);
    // Asked exactly once, with the number after the highest taken.
    EXPECT_EQ(proposals, std::vector<std::string>{"     2"});
    ASSERT_TRUE(go_employee("2"));
    EXPECT_EQ(rt::fmt::trim_blanks(area("PRACOW").get("NAZWISKO").text()), "DRUGI");

    // Given up: nothing of the card stays.
    hr::set_taken_number_question([](const std::string&) { return std::nullopt; });
    out = add_card("ZL", [](hr::CardValue& v) {
        v.nrewid = "     2";
        v.nazwisko = "TRZECI";
    });
    EXPECT_FALSE(out.saved);
    auto& p = area("PRACOW");
    // The record was appended before the save, so giving up must also remove it: only PIERWSZY and
    // DRUGI are left to count.
    int live = 0;
    for (p.go_top(); !p.eof(); p.skip()) ++live;
    EXPECT_EQ(live, 2);
    EXPECT_TRUE(rows_of("POPS", "2").size() == 1u);  // the earlier card's only
}

TEST_F(CardAdd, TwoProcessesAddingOneNumberNeverBothSaveIt) {
    // The parent lets go of its tables before the processes start, so that each opens its own.
    ws().close_all();
    constexpr int kRounds = 40;
    auto worker = [&](int who) {
        return testsupport::spawn([&, who] {
            open_tables();
            // The process that comes second gives the number up and does not take the next one, so
            // both compete for the same numbers 1 to 40.
            hr::set_taken_number_question([](const std::string&) { return std::nullopt; });
            int saved = 0;
            for (int k = 1; k <= kRounds; ++k) {
                hr::SaveOutcome out = add_card("ZL", [&](hr::CardValue& v) {
                    v.nrewid = rt::fmt::padl(std::to_string(k), 6);
                    v.nazwisko = "PROC" + std::to_string(who);
                });
                if (out.saved) ++saved;
            }
            return saved >= 0 ? 0 : 1;
        });
    };
    // Both are started before either is waited for; otherwise they would run one after the other
    // and never meet.
    pid_t a = worker(1), b = worker(2);
    EXPECT_EQ(testsupport::wait_for(a), 0);
    EXPECT_EQ(testsupport::wait_for(b), 0);
    open_tables();
    auto& p = area("PRACOW");
    p.set_order(8);
    std::map<std::string, int> count;
    int live = 0;
    for (p.go_top(); !p.eof(); p.skip()) {
        ++count[p.get("NREWID").text()];
        ++live;
    }
    // One card for each of the 40 numbers: fewer would mean a number both gave up, more a number
    // saved twice or a record left by a card given up.
    EXPECT_EQ(live, kRounds);
    for (const auto& [nr, k] : count) EXPECT_EQ(k, 1) << "number " << nr;
    // Each saved card has its one history row.
    auto& h = area("POPS");
    int history = 0;
    for (h.go_top(); !h.eof(); h.skip()) ++history;
    // A card given up must leave no history row either, so the total equals the number of saved
    // cards.
    EXPECT_EQ(history, kRounds);
}

}  // namespace
