// The tax offices refreshed from a list: what is added, what is asked and what is left alone, an office added under
// a new symbol when its own is taken, and the towns offered for a province.
#include <gtest/gtest.h>

#include <set>

#include "../card/card_form_fixture.hpp"
#include "employees/dictionaries/office_refresh.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

hr::BuiltInOffice listed_office(const char* symbol, const char* name, const char* account, const char* town,
                                const char* post_code, const char* street, const char* house) {
    return {rt::fmt::padr(symbol, 6),
            rt::utf8_to_cp852(rt::fmt::padr(name, 30)),
            account,
            rt::fmt::padr(rt::utf8_to_cp852(town), 20),
            post_code,
            rt::fmt::padr(street, 25),
            rt::fmt::padr(house, 7)};
}

class OfficeRefresh : public CardFormFixture {
protected:
    OfficeRefresh() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        area("USKARB").set_order(1);
    }
    void table_office(const char* symbol, const char* name, const char* account, const char* town, const char* kod,
                      const char* street, const char* house) {
        add("USKARB", {{"KODUS", Value(symbol)},
                       {"NAZWAUS", Value(rt::utf8_to_cp852(name))},
                       {"NRRACH", Value(account)},
                       {"MIASTO", Value(rt::utf8_to_cp852(town))},
                       {"KOD", Value(kod)},
                       {"ULICA", Value(street)},
                       {"NRDOM", Value(house)},
                       {"BANK", Value("BANK A")}});
    }
    // The office of a symbol as "name|account|town|code|province|street|house|bank", "" when none.
    std::string row(const char* symbol) {
        auto& wa = area("USKARB");
        wa.set_order(1);
        if (!wa.seek(Value(rt::fmt::padr(symbol, 6)))) return "";
        std::string out;
        for (const char* f : {"NAZWAUS", "NRRACH", "MIASTO", "KOD", "WOJEWOD", "ULICA", "NRDOM", "BANK"})
            out += (out.empty() ? "" : "|") + rt::fmt::trim_blanks(wa.get_text(wa.field_index(f)));
        return out;
    }
    std::size_t offices() { return static_cast<std::size_t>(area("USKARB").reccount()); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(OfficeRefresh, TheTableIsComparedWithTheListOfficeByOffice) {
    table_office("0202", "US W BOLESLAWCU", "111", "BOLESLAWIEC", "59700", "GARNCARSKA", "10");
    // Two offices at one address: the first differs, the next one matches the list, so nothing is asked.
    table_office("0203", "STARY URZAD", "999", "LEGNICA", "59220", "RYCERSKA", "19");
    table_office("0204", "US W LEGNICY", "222", "LEGNICA", "59220", "RYCERSKA", "19");
    table_office("0205", "US W LUBINIE", "000", "LUBIN", "59300", "LISIA", "1");
    table_office("0206", "INNA NAZWA", "444", "OLAWA", "55200", "KOPERNIKA", "2");
    hr::OfficeGroups list(16);
    list[0] = {listed_office("0202", "US W BOLESLAWCU", "111", "BOLESLAWIEC", "59-700", "GARNCARSKA", "10"),
               listed_office("0204", "US W LEGNICY", "222", "LEGNICA", "59-220", "RYCERSKA", "19"),
               listed_office("0205", "US W LUBINIE", "333", "LUBIN", "59-300", "LISIA", "1"),
               listed_office("0206", "US W OLAWIE", "444", "OLAWA", "55-200", "KOPERNIKA", "2"),
               listed_office("0207", "US W POLKOWICACH", "555", "POLKOWICE", "59-100", "DLUGA", "7"),
               listed_office("0208", "DRUGI US W LUBINIE", "666", "LUBIN", "59-300", "PARKOWA", "3")};
    list[1] = {listed_office("0401", "US W TORUNIU", "777", "TORUN", "87-100", "MOSTOWA", "4")};
    // Lubin: the account differs (Enter takes the first choice offered, the account change);
    // Olawa: the name differs (the name change).
    in().push_keys({key::Enter, key::Enter});
    hr::refresh_offices(list, 1, "WSZYSTKIE");
    EXPECT_EQ(row("0202"), "US W BOLESLAWCU|111|BOLESLAWIEC|59700||GARNCARSKA|10|BANK A");
    EXPECT_EQ(row("0203"), "STARY URZAD|999|LEGNICA|59220||RYCERSKA|19|BANK A");
    EXPECT_EQ(row("0205"), "US W LUBINIE|333|LUBIN|59300||LISIA|1|BANK A");
    EXPECT_EQ(row("0206"), "US W OLAWIE|444|OLAWA|55200||KOPERNIKA|2|BANK A");
    // A town without offices and an address of a known town that the table lacks: both added, bank left empty.
    EXPECT_EQ(row("0207"), "US W POLKOWICACH|555|POLKOWICE|59100|" + rt::utf8_to_cp852("DOLNOŚLĄSKIE") + "|DLUGA|7|");
    EXPECT_EQ(row("0208"), "DRUGI US W LUBINIE|666|LUBIN|59300|" + rt::utf8_to_cp852("DOLNOŚLĄSKIE") + "|PARKOWA|3|");
    // Another province is not touched.
    EXPECT_EQ(row("0401"), "");
    EXPECT_EQ(in().pending(), 0u);
}

TEST_F(OfficeRefresh, OneTownAddsOnlyThatTownsMissingOffices) {
    hr::OfficeGroups list(16);
    list[0] = {listed_office("0205", "US W LUBINIE", "333", "LUBIN", "59-300", "LISIA", "1"),
               listed_office("0207", "US W POLKOWICACH", "555", "POLKOWICE", "59-100", "DLUGA", "7"),
               listed_office("0208", "DRUGI US W LUBINIE", "666", "LUBIN", "59-300", "PARKOWA", "3")};
    hr::refresh_offices(list, 1, "LUBIN");
    EXPECT_NE(row("0205"), "");
    EXPECT_NE(row("0208"), "");
    EXPECT_EQ(row("0207"), "");
    EXPECT_EQ(offices(), 2u);
}

TEST_F(OfficeRefresh, AQuestionLeftWithRefusalChangesNothing) {
    table_office("0205", "US W LUBINIE", "000", "LUBIN", "59300", "LISIA", "1");
    hr::OfficeGroups list(16);
    list[0] = {listed_office("0205", "US W LUBINIE NOWY", "333", "LUBIN", "59-300", "LISIA", "1")};
    // Name and account differ: all five choices; the last is "Rezygnacja ze zmian".
    in().push_keys({key::End, key::Enter});
    hr::refresh_offices(list, 0, "");
    EXPECT_EQ(row("0205"), "US W LUBINIE|000|LUBIN|59300||LISIA|1|BANK A");
    EXPECT_EQ(offices(), 1u);
}

TEST_F(OfficeRefresh, AnOfficeWhoseSymbolIsTakenGoesInUnderANewOne) {
    table_office("0202", "URZAD C", "1", "GDZIES", "00001", "X", "1");
    table_office("0299", "URZAD D", "2", "GDZIES", "00001", "Y", "1");
    const hr::BuiltInOffice o =
        listed_office("0202", "US W BOLESLAWCU", "111", "BOLESLAWIEC", "59-700", "GARNCARSKA", "10");
    // Declined: nothing added.
    in().push_keys({key::Right, key::Enter});
    EXPECT_EQ(hr::DODAJURZSK(o, "DOLNO"), hr::OfficeAdded::Declined);
    EXPECT_EQ(offices(), 2u);
    // A new symbol that is taken too is refused in the dialog; a free one is taken.
    in().push_keys({key::Enter});
    in().push_text("0299");
    in().push_keys({key::Enter});
    in().push_keys({key::Home, key::CtrlY});
    in().push_text("0210");
    in().push_keys({key::Enter, key::Enter});
    EXPECT_EQ(hr::DODAJURZSK(o, "DOLNO"), hr::OfficeAdded::Added);
    EXPECT_EQ(row("0210"), "US W BOLESLAWCU|111|BOLESLAWIEC|59700|DOLNO|GARNCARSKA|10|");
    EXPECT_EQ(row("0202"), "URZAD C|1|GDZIES|00001||X|1|BANK A");
    EXPECT_EQ(offices(), 3u);
}

TEST_F(OfficeRefresh, TheTownsOfAProvinceAreOfferedOnce) {
    hr::OfficeGroups list(16);
    list[0] = {listed_office("0205", "A", "1", "LUBIN", "59-300", "L", "1"),
               listed_office("0207", "B", "2", "POLKOWICE", "", "", ""),
               listed_office("0208", "C", "3", "LUBIN", "", "", "")};
    list[1] = {listed_office("0401", "D", "4", "TORUN", "", "", "")};
    auto names = [](const std::vector<hr::OfficeTown>& towns) {
        std::string out;
        for (const auto& t : towns) out += rt::fmt::trim_blanks(t.town) + ":" + std::to_string(t.province) + " ";
        return out;
    };
    EXPECT_EQ(names(hr::FMIASTO0(list, 1)), "WSZYSTKIE:0 LUBIN:1 POLKOWICE:1 ");
    EXPECT_EQ(names(hr::FMIASTO0(list, 0)), "WSZYSTKIE:0 LUBIN:1 POLKOWICE:1 TORUN:2 ");
    EXPECT_EQ(names(hr::FMIASTO0(list, 5)), "WSZYSTKIE:0 ");
}

TEST_F(OfficeRefresh, AListWithoutAddressesFindsOfficesByTheirSymbols) {
    // A clerk's office of a listed symbol: its address and account stay, only a differing name is asked about.
    table_office("0202", "US BOLESLAWIEC", "12345", "BOLESLAWIEC", "59700", "GARNCARSKA", "10");
    table_office("0203", "US W BYSTRZYCY", "777", "BYSTRZYCA", "57500", "MLYNSKA", "1");
    const auto known_only_by_code = [](const char* symbol, const char* name) {
        return hr::BuiltInOffice{rt::fmt::padr(symbol, 6), rt::fmt::padr(name, 30), std::string(26, ' '),
                                 std::string(20, ' '),     std::string(6, ' '),     std::string(25, ' '),
                                 std::string(7, ' ')};
    };
    hr::OfficeGroups list(16);
    list[0] = {known_only_by_code("0202", "US W BOLESLAWCU"), known_only_by_code("0203", "US W BYSTRZYCY"),
               known_only_by_code("0204", "US W DZIERZONIOWIE")};
    EXPECT_EQ(hr::FMIASTO0(list, 0).size(), 1u);  // "WSZYSTKIE" alone
    // 0202: the name change (the only choice offered, Enter); 0203 matches whole; 0204 is added.
    in().push_keys({key::Enter});
    hr::refresh_offices(list, 0, "WSZYSTKIE");
    EXPECT_EQ(in().pending(), 0u);
    EXPECT_EQ(row("0202"), "US W BOLESLAWCU|12345|BOLESLAWIEC|59700||GARNCARSKA|10|BANK A");
    EXPECT_EQ(row("0203"), "US W BYSTRZYCY|777|BYSTRZYCA|57500||MLYNSKA|1|BANK A");
    EXPECT_EQ(row("0204"), "US W DZIERZONIOWIE||||" + rt::utf8_to_cp852("DOLNOŚLĄSKIE") + "|||");
    EXPECT_EQ(offices(), 3u);
    // A second refresh finds everything as the list has it: no question (one would wait for a key), no row.
    EXPECT_NO_THROW(hr::refresh_offices(list, 0, "WSZYSTKIE"));
    EXPECT_EQ(offices(), 3u);
}

TEST(BuiltInOffices, TheAuthoritysOfficesByProvinceWithDistinctNamesThatFit) {
    const hr::OfficeGroups& list = hr::URZSKARBOWE();
    ASSERT_EQ(list.size(), 16u);
    ASSERT_EQ(hr::office_provinces().size(), 16u);
    // The authority's list has one office more in Lodzkie than the count of its older year.
    const std::vector<std::size_t> counts{34, 23, 22, 14, 29, 28, 51, 13, 23, 15, 21, 37, 15, 16, 39, 20};
    std::set<std::string> symbols, shortened;
    for (std::size_t p = 0; p < list.size(); ++p) {
        EXPECT_EQ(list[p].size(), counts[p]) << p;
        for (const hr::BuiltInOffice& o : list[p]) {
            const std::string code = (p + 1) * 2 < 10 ? "0" + std::to_string((p + 1) * 2) : std::to_string((p + 1) * 2);
            EXPECT_EQ(o.symbol.substr(0, 2), code) << o.symbol;
            EXPECT_EQ(o.symbol.substr(4), "  ") << o.symbol;
            EXPECT_EQ(o.name.size(), 30u) << o.symbol;
            EXPECT_TRUE(symbols.insert(o.symbol).second) << o.symbol;
            EXPECT_TRUE(shortened.insert(o.name).second) << rt::cp852_to_utf8(o.name);
            // Nothing the code list does not give.
            EXPECT_TRUE(rt::fmt::empty_text(o.account + o.town + o.post_code + o.street + o.house)) << o.symbol;
        }
    }
    EXPECT_EQ(list[0].at(0).symbol, "0202  ");
    EXPECT_EQ(rt::cp852_to_utf8(list[0].at(0).name), "URZĄD SKARBOWY W BOLESŁAWCU   ");
    const auto name_of = [&list](const char* code) {
        for (const auto& g : list)
            for (const hr::BuiltInOffice& o : g)
                if (o.symbol.starts_with(code)) return rt::fmt::trimmed(rt::cp852_to_utf8(o.name));
        return std::string();
    };
    EXPECT_EQ(name_of("3210"), "PIERWSZY URZ.SK. W KOSZALINIE");
    EXPECT_EQ(name_of("1471"), "I MAZ. URZ.SK. W WARSZAWIE");
    EXPECT_EQ(name_of("1472"), "II MAZ. URZ.SK. W WARSZAWIE");
}

}  // namespace
