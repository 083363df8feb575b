/*
 * Checks the arithmetic and look-ups behind settlements: document ids, the sides of document
 * kinds, currency rates and conversions. The first tests need no tables, while the later ones
 * build small DBF tables and let the functions open, search and close them. MissingRate adds a
 * headless console to the rates table, so that the dialog for an absent rate can be driven by keys
 * queued beforehand and inspected through screen shots. Some settings, such as the user's kinds
 * and the print currency, persist between calls, so the order of the checks is part of the test.
 */
#include <gtest/gtest.h>

#include "catalog/opener.hpp"
#include "common/amount_in_words.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "support/installation.hpp"
#include "transfers/currency.hpp"
#include "transfers/settlement.hpp"

namespace {

// Ids contain zero bytes, which would end an ordinary string literal, so they are built code by
// code.
std::string id(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

// An id counts like a number of five digits in base 128, but 32, 34 and 39 (space and the two
// quotes) are passed over. After 127 the digit returns to 0 and the one before it advances by the
// same rule: 31, 127 becomes 33, 0 and not 32, 0.
TEST(DocumentIds, NextIdSkipsTheQuotingCodesAndCarriesOverAt127) {
    const struct {
        std::string from, to;
    } cases[] = {
        {hr::empty_document_id(), id({0, 0, 0, 0, 1})},
        {id({0, 0, 0, 0, 31}), id({0, 0, 0, 0, 33})},
        {id({0, 0, 0, 0, 33}), id({0, 0, 0, 0, 35})},
        {id({0, 0, 0, 0, 38}), id({0, 0, 0, 0, 40})},
        {id({0, 0, 0, 0, 127}), id({0, 0, 0, 1, 0})},
        {id({0, 0, 0, 31, 127}), id({0, 0, 0, 33, 0})},
        {id({0, 0, 0, 0, 8}), id({0, 0, 0, 0, 9})},
        // Tabs, line feeds and carriage returns alone count as empty: such an id is moved on.
        {id({9, 9, 9, 9, 8}), id({9, 9, 9, 9, 11})},
        {id({13, 13, 13, 13, 12}), id({13, 13, 13, 13, 14})},
    };
    // In the tab case the plain successor would be five tabs and the one after it four tabs with a
    // line feed. Both count as empty, so the last code ends at 11. With zeros in front, 9 is
    // acceptable.
    for (const auto& c : cases) EXPECT_EQ(hr::next_document_id(c.from), c.to);
}

// The first code weighs most: 1 * 128 + 2 = 130, and 1 in the first place is 128^4 = 268435456.
// The largest id gives 128^5 - 1, which a double still holds exactly.
TEST(DocumentIds, NumericTwinIsTheIdInBase128) {
    const struct {
        std::string id;
        double n;
    } cases[] = {{id({0, 0, 0, 1, 2}), 130},
                 {hr::empty_document_id(), 0},
                 {id({1, 0, 0, 0, 0}), 268435456},
                 {id({127, 127, 127, 127, 127}), 34359738367.0}};
    for (const auto& c : cases) EXPECT_EQ(hr::KONWERTID(c.id), c.n);
}

TEST(DocumentKinds, SidesFollowTheListsAndTheUsersKinds) {
    // The answer has three states: true, false, or no value for a kind without a side. A negative
    // amount turns the side round, so FU at -10 answers like FA at 10.
    EXPECT_EQ(hr::DO_STRONA("FU", 10), true);
    EXPECT_EQ(hr::DO_STRONA("FU", -10), false);
    EXPECT_EQ(hr::DO_STRONA("FA", 10), false);
    EXPECT_EQ(hr::DO_STRONA("FA", -1), true);
    EXPECT_EQ(hr::DO_STRONA("XX", 1), std::nullopt);
    EXPECT_EQ(hr::DO_RSTRONA("BW"), true);
    EXPECT_EQ(hr::DO_RSTRONA("BM"), false);
    // The result depends on both kinds and both signs. Turning the sign of the second amount, or
    // exchanging KP for KW, reverses it; doing both leaves it at 1.
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KP", -10), 1);
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KW", 10), 1);
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KP", 10), -1);
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KW", -10), -1);
    EXPECT_EQ(hr::UST_RODZ("KP", "FA"), "N");
    EXPECT_EQ(hr::UST_RODZ("NW", "KW"), "N");
    EXPECT_EQ(hr::UST_RODZ("FA", "FU"), "K");

    EXPECT_EQ(hr::DO_AKTSTRONA("KW"), true);
    EXPECT_EQ(hr::DO_AKTSTRONA("KP"), false);
    // BW has no side here until the second argument is true.
    EXPECT_EQ(hr::DO_AKTSTRONA("BW"), std::nullopt);
    EXPECT_EQ(hr::DO_AKTSTRONA("BM", true), true);
    EXPECT_EQ(hr::DO_AKTSTRONA("BW", true), true);

    // ZZ must be unknown before the lists are set, otherwise the answers after it would prove
    // nothing.
    EXPECT_EQ(hr::DO_STRONA("ZZ", 1), std::nullopt);
    // Each code in a list ends with a dot. The first list names both kinds, and the other two
    // divide them: ZZ and YY get opposite answers from DO_AKTSTRONA.
    hr::set_user_kinds("ZZ.YY.", "ZZ.", "YY.");
    EXPECT_EQ(hr::DO_STRONA("ZZ", 1), true);
    EXPECT_EQ(hr::DO_RSTRONA("YY"), true);
    EXPECT_EQ(hr::UST_RODZ("KP", "ZZ"), "N");
    EXPECT_EQ(hr::GETDRDMALIST(), "YY.");
    EXPECT_EQ(hr::DO_AKTSTRONA("YY"), true);
    EXPECT_EQ(hr::DO_AKTSTRONA("ZZ"), false);
    // The lists outlive the call that set them, so they are emptied here and do not reach later
    // tests.
    hr::EMPTYDRDLIST();
    EXPECT_EQ(hr::GETDRDLIST(), "");
}

// This test has no installation fixture: the rates of ZLS, ZLN and an empty currency code must
// come without a rates table.
TEST(CurrencyRates, PolishCurrenciesNeedNoTableAndConversionsRound) {
    double rate = 0;
    EXPECT_TRUE(hr::KURSPOBIERZ(rate, "ZLS", {}, hr::RateKind::average));
    EXPECT_EQ(rate, 0.0001);
    EXPECT_TRUE(hr::KURSPOBIERZ(rate, "ZLN", {}, hr::RateKind::selling));
    EXPECT_EQ(rate, 1);
    EXPECT_TRUE(hr::KURSPOBIERZ(rate, "", {}, hr::RateKind::buying));
    EXPECT_EQ(rate, 1);
    EXPECT_EQ(hr::KURS_KURS(100, 0.0001, 1), 0.01);
    // 10 * 4.2537 = 42.537, rounded to 42.54. With units of 100 and 1 the next line gives 100 *
    // 15.2345 / 100 = 15.2345, rounded to 15.23.
    EXPECT_EQ(hr::KURS_KURS(10, 4.2537, 1), 42.54);
    EXPECT_EQ(hr::KURS_KURS(100, 15.2345, 1, 100, 1), 15.23);
    // Rates left out count as 1, so the amount comes back unchanged.
    EXPECT_EQ(hr::KURS_KURS(3, {}, {}), 3);
    // The document currency changes between the last day of 1994 and the first of 1995, and these
    // two lines hold both edges.
    EXPECT_EQ(hr::WALDOKUMENTU(rt::Date::from_ymd(1994, 12, 31)), "ZLS");
    EXPECT_EQ(hr::WALDOKUMENTU(rt::Date::from_ymd(1995, 1, 1)), "ZLN");
    double result = -1;
    EXPECT_TRUE(hr::WALPOLICZ("ZLS", 10000, "ZLN", result, rt::Date::from_ymd(2026, 1, 1), hr::RateKind::average));
    // 10000 * 0.0001 = 1. The starting value -1 shows that the result was really written.
    EXPECT_EQ(result, 1);
}

}  // namespace

namespace {

// Gives SETRKKURS a cash report as the selected area's current record, which is where it reads its
// figures. The fields ending in S hold the amounts in PLN, the others those in the report's
// currency.
class ReportRate : public InstallationFixture {
protected:
    void report(double bilans, double winien, double ma, double bilanss, double winiens, double mas) {
        auto& ws = rt::dbf::Workspace::instance();
        rt::dbf::Workspace::create("RAPORT.DBF", {{"IDENT", 'C', 6, 0},
                                                  {"ODDATY", 'D', 8, 0},
                                                  {"BILANS", 'N', 17, 2},
                                                  {"WINIEN", 'N', 17, 2},
                                                  {"MA", 'N', 17, 2},
                                                  {"BILANSS", 'N', 17, 2},
                                                  {"WINIENS", 'N', 17, 2},
                                                  {"MAS", 'N', 17, 2}});
        ws.use(1, "RAPORT.DBF", "RAPORT", {rt::dbf::OpenMode::Exclusive});
        ws.select(1);
        rt::dbf::WorkArea& wa = ws.current();
        wa.append_blank();
        wa.put("IDENT", rt::Value("EUR001"));
        wa.put("ODDATY", rt::Value(rt::Date::from_ymd(2026, 1, 5)));
        const std::pair<const char*, double> values[] = {{"BILANS", bilans},   {"WINIEN", winien},   {"MA", ma},
                                                         {"BILANSS", bilanss}, {"WINIENS", winiens}, {"MAS", mas}};
        for (const auto& [field, v] : values) wa.put(field, rt::Value::number(v, 2));
    }
};

TEST_F(ReportRate, AverageRateIsThePlnBalanceOverTheCurrencyBalance) {
    report(100, 50, 30, 425, 215, 130);
    // Each balance is opening plus debit minus credit: (425 + 215 - 130) / (100 + 50 - 30) = 510 /
    // 120 = 4.25.
    EXPECT_EQ(hr::SETRKKURS(), 4.25);
    // report() creates the same table again and opens it exclusively, so the previous one must be
    // closed first.
    rt::dbf::Workspace::instance().close_all();
    // 1000 / 3 to eight decimals.
    report(0, 3, 0, 0, 1000, 0);
    EXPECT_EQ(hr::SETRKKURS(), 333.33333333);
    rt::dbf::Workspace::instance().close_all();
    // No currency balance and no cash-desk table to fall back on.
    report(10, 0, 10, 5, 0, 0);
    // 10 + 0 - 10 leaves a currency balance of zero. The rate is then 0 and no division takes
    // place, although the PLN balance is 5.
    EXPECT_EQ(hr::SETRKKURS(), 0);
}

}  // namespace

namespace {

// Supplies a rates table with two USD rows quoted per 100 units and one EUR row quoted per 1. The
// table is closed again after filling, so the functions under test have to open it themselves.
class RatesTable : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        rt::dbf::install_workareas();
        ASSERT_TRUE(hr::KELPOPEN(16, std::nullopt, "APX")) << (alerts.empty() ? "" : alerts.back());
        rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
        const struct {
            const char* currency;
            rt::Date date;
            double buying, selling, average, unit;
        } rows[] = {{"USD", rt::Date::from_ymd(2026, 1, 10), 15.1, 15.3, 15.2345, 100},
                    {"USD", rt::Date::from_ymd(2026, 2, 1), 16, 16, 16, 100},
                    {"EUR", rt::Date::from_ymd(2026, 1, 2), 4.2, 4.3, 4.25, 1}};
        for (const auto& r : rows) {
            wa.append_blank();
            wa.put("WALUTA", rt::Value(r.currency));
            wa.put("DATA", rt::Value(r.date));
            wa.put("KURS_ZAKUP", rt::Value::number(r.buying, 4));
            wa.put("KURS_SPRZE", rt::Value::number(r.selling, 4));
            wa.put("KURS_SRED", rt::Value::number(r.average, 4));
            wa.put("JEDNOSTKA", rt::Value::number(r.unit, 0));
        }
        wa.commit();
        hr::KELPCLOSE(16);
    }
};

// The row of the day itself counts, as 1 February shows. The stored rate is for the whole unit, so
// 15.2345 per 100 USD is returned as 0.152345.
TEST_F(RatesTable, TheNewestRateOnOrBeforeTheDateDividedByItsUnit) {
    const struct {
        const char* currency;
        rt::Date date;
        hr::RateKind kind;
        bool found;
        double rate;
    } cases[] = {
        {"USD", rt::Date::from_ymd(2026, 1, 20), hr::RateKind::average, true, 0.152345},
        {"USD", rt::Date::from_ymd(2026, 1, 20), hr::RateKind::selling, true, 0.153},
        {"USD", rt::Date::from_ymd(2026, 1, 20), hr::RateKind::buying, true, 0.151},
        {"USD", rt::Date::from_ymd(2026, 2, 1), hr::RateKind::average, true, 0.16},
        // A later row is not used; none before: rate 1 and false.
        {"USD", rt::Date::from_ymd(2026, 1, 9), hr::RateKind::average, false, 1},
        {"EUR", rt::Date::from_ymd(2026, 3, 1), hr::RateKind::average, true, 4.25},
        {"GBP", rt::Date::from_ymd(2026, 3, 1), hr::RateKind::average, false, 1},
    };
    for (const auto& c : cases) {
        // Starting from -1 proves that the rate is written even when nothing is found.
        double rate = -1;
        EXPECT_EQ(hr::KURSPOBIERZ(rate, c.currency, c.date, c.kind), c.found) << c.currency;
        EXPECT_DOUBLE_EQ(rate, c.rate) << c.currency;
    }
    // The table was opened for the look-up and closed again.
    EXPECT_EQ(rt::dbf::Workspace::instance().area_of("WKR"), 0);
    double result = -1;
    // A missing rate makes the conversion fail with 0, even though the look-up itself hands back
    // 1. The amount must not pass through as if converted.
    EXPECT_FALSE(hr::WALPOLICZ("GBP", 10, "ZLN", result, rt::Date::from_ymd(2026, 3, 1), hr::RateKind::average));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(hr::WALPOLICZ("EUR", 10, "ZLN", result, rt::Date::from_ymd(2026, 3, 1), hr::RateKind::average));
    EXPECT_EQ(result, 42.5);
}

TEST_F(RatesTable, CurrencyListPrintCurrencyAndRateRowInfo) {
    const hr::CurrencyList none = hr::WALUTYLISTA("USD", true);
    EXPECT_EQ(none.labels, (std::vector<std::string>{rt::utf8_to_cp852("ZLS Stary złoty"),
                                                     rt::utf8_to_cp852("ZLN Nowy złoty"), "USD ?"}));
    EXPECT_EQ(none.codes, (std::vector<std::string>{"ZLS", "ZLN", "USD"}));
    // The position counts from 1, so 2 is ZLN.
    EXPECT_EQ(none.default_position, 2);

    // For this column the answer is the date of the row in use, 10 January, not the date asked
    // for. Before the first row there is nothing, hence NIL.
    const rt::Value when = hr::GETINFOTBL("USD", rt::Date::from_ymd(2026, 1, 20), 1);
    ASSERT_TRUE(when.is_date());
    EXPECT_EQ(when.date(), rt::Date::from_ymd(2026, 1, 10));
    EXPECT_TRUE(hr::GETINFOTBL("USD", rt::Date::from_ymd(2026, 1, 1), 1).is_nil());

    // WALWYDRUKU returns the currency in force before the call and keeps the new one. EUR must
    // remain set for the conversion below: 425 * 1 / 4.25 = 100.
    EXPECT_EQ(hr::WALWYDRUKU(), "ZLN");
    EXPECT_EQ(hr::WALWYDRUKU("EUR"), "ZLN");
    EXPECT_EQ(hr::WALWYDRUKU(), "EUR");
    bool ok = false;
    EXPECT_DOUBLE_EQ(hr::WARTDOKUMENTU(425, 1, rt::Date::from_ymd(2026, 3, 1), ok), 100);
    EXPECT_TRUE(ok);
}

}  // namespace

namespace {

namespace key = rt::key;
constexpr int kSnap = 2;  // Ctrl+B: kept while the rate is asked for

// Drives the rate dialog without a screen. The snapshot key stores the whole screen at the moment
// it is read from the queue, so its place among the queued keys decides which state is caught. F10
// gets an empty handler so that a test can see whether it is still set after the dialog.
class MissingRate : public RatesTable {
protected:
    // The console is installed in the constructor, hence before SetUp runs. hc_ is declared ahead
    // of install_console_, so it exists before the installation and outlives it.
    MissingRate() : install_console_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
        c().set_key(key::F10, [](const rt::KeyCallContext&) {});
    }
    ~MissingRate() override {
        // The snapshot handler holds this, so it is taken off before the fixture is gone.
        c().set_key(kSnap, {});
        c().set_key(key::F10, {});
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    bool shot_has(std::size_t i, const std::string& utf8) const {
        // A shot that was never taken counts as not containing the text and does not read past the
        // end.
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

// The keys are queued first because ADDKURS returns only when the dialog is over. The Enters keep
// the offered values and lead to the unit, where 7 is typed and refused. After a snapshot the
// message is dismissed and 10 is entered instead.
TEST_F(MissingRate, TheEarlierRateIsOfferedAndAWrongUnitRefused) {
    // EUR has a rate of 2 January: asking for 20 January offers it.
    in().push_keys({kSnap, key::Enter, key::Enter, key::Enter, key::Enter, key::CtrlY});
    in().push_text("7");
    in().push_keys({key::Enter, kSnap, key::Enter, key::CtrlY});
    in().push_text("10");
    in().push_keys({key::Enter});
    ASSERT_TRUE(hr::ADDKURS("EUR", rt::Date::from_ymd(2026, 1, 20)));
    ASSERT_GE(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "UWAGA - brak kursu waluty: EUR")) << shots[0];
    EXPECT_TRUE(shot_has(0, "(podpowiedz kursów z dnia: 2026.01.02)")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Wprowadzono złą jednostkę!")) << shots[1];
    // The keys are back.
    EXPECT_NE(c().key_block(key::F10), nullptr);
    double rate = 0;
    // Asking for a later day finds the new row: the offered average 4.25 was kept and the unit is
    // 10, so 4.25 / 10 = 0.425. The old row would have given 4.25.
    ASSERT_TRUE(hr::KURSPOBIERZ(rate, "EUR", rt::Date::from_ymd(2026, 1, 25), hr::RateKind::average));
    EXPECT_DOUBLE_EQ(rate, 0.425);
}

TEST_F(MissingRate, GivingUpIsAskedAgainAndAMissingRateStaysMissing) {
    // The first Esc brings the advice to repeat, which Enter follows back to the entry. The second
    // Esc brings it again, and Right then Enter choose the other answer.
    in().push_keys({key::Esc, kSnap, key::Enter, key::Esc, key::Right, key::Enter});
    double rate = 0;
    EXPECT_FALSE(hr::KURSPOBIERZ(rate, "GBP", rt::Date::from_ymd(2026, 3, 1), hr::RateKind::average));
    EXPECT_EQ(rate, 1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shot_has(0, "Zaleca się powtórzenie dopisywania!")) << shots[0];
    // An empty queue shows that the dialog took exactly these keys: it neither ended early nor
    // skipped a question.
    EXPECT_EQ(in().pending(), 0u);
    EXPECT_NE(c().key_block(key::F10), nullptr);
}

}  // namespace

namespace {

TEST_F(RatesTable, CurrencyNamesAndParitiesFromTheCurrencyTable) {
    hr::install_currency_names();
    // Without the currency table the code stands for the name; no box about the missing table.
    EXPECT_EQ(hr::NAZWAWALUTY("EUR"), "EUR");
    EXPECT_EQ(hr::GETEUROP("EUR"), 0);
    EXPECT_EQ(hr::FORM_SLOWNIE(10, "EUR", "Kwota"), "Kwota EUR: " + hr::SLOWNIE(10));

    ASSERT_TRUE(hr::KELPOPEN(15, std::nullopt, "APX")) << (alerts.empty() ? "" : alerts.back());
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    wa.append_blank();
    wa.put("WALUTA", rt::Value("EUR"));
    wa.put("SKROT", rt::Value("euro"));
    wa.put("P_EURO", rt::Value::number(1, 4));
    wa.commit();
    hr::KELPCLOSE(15);
    // Whatever opening the table said is dropped, so the final check covers the look-ups alone.
    // EUR is now found, so the earlier failure was not remembered.
    alerts.clear();
    EXPECT_EQ(hr::NAZWAWALUTY("EUR"), "euro");
    EXPECT_EQ(hr::NAZWAWALUTY("USD"), "USD");
    EXPECT_EQ(hr::GETEUROP("EUR"), 1);
    EXPECT_EQ(hr::GETEUROP("USD"), 0);
    EXPECT_EQ(hr::FORM_SLOWNIE(10, "EUR", "Kwota"), "Kwota euro: " + hr::SLOWNIE(10));
    EXPECT_TRUE(alerts.empty());
    // The tables opened for a look-up are closed again.
    EXPECT_EQ(rt::dbf::Workspace::instance().area_of("WKD"), 0);
}

TEST_F(RatesTable, RatesForFormsAndConversionsWithoutRounding) {
    const rt::Date day = rt::Date::from_ymd(2026, 1, 20);
    EXPECT_DOUBLE_EQ(hr::FRMKURS("USD", day, hr::RateKind::average), 0.152345);
    EXPECT_DOUBLE_EQ(hr::FRMKURS("USD", day, hr::RateKind::selling), 0.153);
    // A form gets 0 for a missing rate, where KURSPOBIERZ writes 1 and returns false.
    EXPECT_EQ(hr::FRMKURS("GBP", day, hr::RateKind::average), 0);
    EXPECT_EQ(hr::FRMKURS("USD", rt::Date::from_ymd(2026, 1, 9), hr::RateKind::average), 0);
    // Unrounded, and rounded to 2 decimals; missing rates and units count as 1.
    EXPECT_DOUBLE_EQ(hr::VALKURSKURS(100, 15.2345, 1, 100, 1), 15.2345);
    EXPECT_EQ(hr::KURS_KURS(100, 15.2345, 1, 100, 1), 15.23);
    // Only the second rate is given: 7 * 1 / 2 = 3.5.
    EXPECT_DOUBLE_EQ(hr::VALKURSKURS(7, {}, 2), 3.5);
    // The unit of the target currency multiplies: 7 * 2 / (1 / 4) = 56.
    EXPECT_DOUBLE_EQ(hr::VALKURSKURS(7, 2, {}, {}, 4), 56);
}

}  // namespace
