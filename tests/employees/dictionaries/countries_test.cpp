// The country look-ups: found by name or code, cut or padded to the width asked, blanks when missing, and the
// table left as it was found (open on its record, or closed).
#include <gtest/gtest.h>

#include <filesystem>

#include "dictionary_fixture.hpp"
#include "employees/dictionaries/countries.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "support/rows.hpp"

namespace {

class Countries : public DictionaryFixture {
protected:
    void SetUp() override {
        DictionaryFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(225, std::nullopt, "ACE"));
        ASSERT_TRUE(hr::KELPOPEN(225));
        auto& wa = ws().area(ws().area_of("KRAJP"));
        const struct {
            const char *code, *name, *citizenship;
        } rows[] = {{"DE", "NIEMCY", "NIEMIECKIE"},
                    {"PL", "POLSKA", "POLSKIE"},
                    {"CZ", "CZECHY", "CZESKIE"},
                    {"HU", "Węgry", "WĘGIERSKIE"}};  // as a fresh installation writes a name
        for (const auto& r : rows) {
            testsupport::append_row(wa, {{"KODKRAJU", rt::Value(r.code)},
                                         {"OPIS", rt::Value(rt::utf8_to_cp852(r.name))},
                                         {"OBYW", rt::Value(rt::utf8_to_cp852(r.citizenship))}});
        }
        hr::KELPCLOSE(225);
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
};

TEST_F(Countries, LookUpsByNameAndCodeWhenTheTableIsClosed) {
    const struct {
        std::string got, expected;
    } cases[] = {
        {hr::PODAJKODKR("NIEMCY"), "DE"},          {hr::PODAJKODKR("  CZECHY  "), "CZ"},
        {hr::PODAJKODKR("FRANCJA"), "  "},         {hr::PODAJOPISKR("DE", 15), "NIEMCY         "},
        {hr::PODAJOPISKR("CZ", 3), "CZE"},         {hr::PODAJOPISKR("XX", 4), "    "},
        {hr::PODAJOBYWKR("PL", 10), "POLSKIE   "}, {hr::PODAJOBYWKR("", 5), "     "},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(ws().area_of("KRAJP"), 0) << "a table opened for the look-up is closed again";
}

TEST_F(Countries, NamesAreFoundInAnyCase) {
    const struct {
        const char *name, *code;
    } cases[] = {{"Węgry", "HU"}, {"WĘGRY", "HU"}, {"węgry", "HU"}, {"Niemcy", "DE"}, {"  niemcy ", "DE"}};
    for (const auto& c : cases) EXPECT_EQ(hr::PODAJKODKR(rt::utf8_to_cp852(c.name)), c.code) << c.name;
    EXPECT_EQ(hr::PODAJOBYWKR("hu", 10), rt::fmt::padr("WĘGIERSKIE"_cp, 10));
}

TEST_F(Countries, AnOpenTableStaysOpenOnItsRecordAndTheCallersAreaStaysSelected) {
    ASSERT_TRUE(hr::KELPOPEN(225));
    const int krajp = ws().area_of("KRAJP");
    ws().area(krajp).go_to(3);
    ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId));
    const int selected = ws().current_number();
    EXPECT_EQ(hr::PODAJOPISKR("PL", 6), "POLSKA");
    EXPECT_EQ(ws().current_number(), selected);
    ASSERT_NE(ws().area_of("KRAJP"), 0);
    EXPECT_EQ(ws().area(krajp).recno(), 3u);
}

TEST_F(Countries, PolandIsKnownWithoutTheTable) {
    std::filesystem::remove_all(std::filesystem::current_path() / "KRAJP.DBF");
    EXPECT_EQ(hr::PODAJKODKR("POLSKA"), "PL");
    EXPECT_EQ(hr::PODAJKODKR("Polska"), "PL");
    EXPECT_EQ(hr::PODAJKODKR("NIEMCY"), "  ");
    EXPECT_EQ(hr::PODAJOPISKR("DE", 6), "      ");
}

}  // namespace

namespace {

TEST_F(Countries, ByNameWithoutAWidthGivesTheWholeField) {
    EXPECT_EQ(rt::functions().call("PODAJOPISKR", {rt::Value("DE")}).text(), rt::fmt::padr("NIEMCY", 30));
    EXPECT_EQ(rt::functions().call("PODAJOBYWKR", {rt::Value("DE")}).text(), rt::fmt::padr("NIEMIECKIE", 25));
    EXPECT_EQ(rt::functions().call("PODAJOPISKR", {rt::Value("DE"), rt::Value::integer(4)}).text(), "NIEM");
}

}  // namespace
