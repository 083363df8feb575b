#include <gtest/gtest.h>

#include "transfers/currency.hpp"
#include "transfers/settlement.hpp"

namespace {

std::string id(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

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
    for (const auto& c : cases) EXPECT_EQ(hr::next_document_id(c.from), c.to);
}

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
    EXPECT_EQ(hr::DO_STRONA("FU", 10), true);
    EXPECT_EQ(hr::DO_STRONA("FU", -10), false);
    EXPECT_EQ(hr::DO_STRONA("FA", 10), false);
    EXPECT_EQ(hr::DO_STRONA("FA", -1), true);
    EXPECT_EQ(hr::DO_STRONA("XX", 1), std::nullopt);
    EXPECT_EQ(hr::DO_RSTRONA("BW"), true);
    EXPECT_EQ(hr::DO_RSTRONA("BM"), false);
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KP", -10), 1);
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KW", 10), 1);
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KP", 10), -1);
    EXPECT_EQ(hr::DZ_SIGN("FU", 10, "KW", -10), -1);
    EXPECT_EQ(hr::UST_RODZ("KP", "FA"), "N");
    EXPECT_EQ(hr::UST_RODZ("NW", "KW"), "N");
    EXPECT_EQ(hr::UST_RODZ("FA", "FU"), "K");

    EXPECT_EQ(hr::DO_STRONA("ZZ", 1), std::nullopt);
    hr::set_user_kinds("ZZ.YY.", "ZZ.", "YY.");
    EXPECT_EQ(hr::DO_STRONA("ZZ", 1), true);
    EXPECT_EQ(hr::DO_RSTRONA("YY"), true);
    EXPECT_EQ(hr::UST_RODZ("KP", "ZZ"), "N");
    EXPECT_EQ(hr::GETDRDMALIST(), "YY.");
    hr::EMPTYDRDLIST();
    EXPECT_EQ(hr::GETDRDLIST(), "");
}

TEST(CurrencyRates, PolishCurrenciesNeedNoTableAndConversionsRound) {
    double rate = 0;
    EXPECT_TRUE(hr::KURSPOBIERZ(rate, "ZLS", {}, hr::RateKind::average));
    EXPECT_EQ(rate, 0.0001);
    EXPECT_TRUE(hr::KURSPOBIERZ(rate, "ZLN", {}, hr::RateKind::selling));
    EXPECT_EQ(rate, 1);
    EXPECT_TRUE(hr::KURSPOBIERZ(rate, "", {}, hr::RateKind::buying));
    EXPECT_EQ(rate, 1);
    EXPECT_EQ(hr::KURS_KURS(100, 0.0001, 1), 0.01);
    EXPECT_EQ(hr::KURS_KURS(10, 4.2537, 1), 42.54);
    EXPECT_EQ(hr::KURS_KURS(100, 15.2345, 1, 100, 1), 15.23);
    EXPECT_EQ(hr::KURS_KURS(3, {}, {}), 3);
    EXPECT_EQ(hr::WALDOKUMENTU(rt::Date::from_ymd(1994, 12, 31)), "ZLS");
    EXPECT_EQ(hr::WALDOKUMENTU(rt::Date::from_ymd(1995, 1, 1)), "ZLN");
    double result = -1;
    EXPECT_TRUE(hr::WALPOLICZ("ZLS", 10000, "ZLN", result, rt::Date::from_ymd(2026, 1, 1), hr::RateKind::average));
    EXPECT_EQ(result, 1);
}

}  // namespace
