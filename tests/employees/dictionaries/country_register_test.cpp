// The country register's checks (a code filled and not repeated, a name filled) and its print.
#include <gtest/gtest.h>

#include "dictionary_fixture.hpp"
#include "employees/dictionaries/country_register.hpp"
#include "support/rows.hpp"

namespace {

using rt::Value;

class CountryRegister : public DictionaryFixture {
protected:
    void SetUp() override {
        DictionaryFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(225, std::nullopt, "ACE"));
        ASSERT_TRUE(hr::KELPOPEN(225));
        auto& wa = ws().area(ws().area_of("KRAJP"));
        for (auto [code, name, cit] :
             {std::tuple{"PL", "POLSKA", "POLSKIE"}, std::tuple{"DE", "NIEMCY", "NIEMIECKIE"}}) {
            testsupport::append_row(wa, {{"KODKRAJU", Value(code)}, {"OPIS", Value(name)}, {"OBYW", Value(cit)}});
            rows.push_back(wa.recno());
        }
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    std::vector<std::uint32_t> rows;
};

TEST_F(CountryRegister, TheCodeMustBeFilledAndNotRepeated) {
    const std::string repeated = "Powtórzenie wartości pola!"_cp, empty = "Pole musi być wypełnione!"_cp;
    const struct {
        const char* code;
        int editing;  // index into rows, -1 adding
        std::string refusal;
    } cases[] = {{"PL", -1, repeated}, {"PL", 0, ""}, {"PL", 1, repeated}, {"CZ", -1, ""}, {"  ", -1, empty}};
    for (const auto& k : cases)
        EXPECT_EQ(hr::country_code_refusal(k.code, k.editing < 0 ? 0 : rows[static_cast<std::size_t>(k.editing)]),
                  k.refusal)
            << k.code << k.editing;
    EXPECT_EQ(hr::country_name_refusal("   "), empty);
    EXPECT_EQ(hr::country_name_refusal("CZECHY"), "");
}

TEST_F(CountryRegister, ThePrintListsEveryCountry) {
    const hr::ListPrintJob job = hr::country_print_job();
    EXPECT_EQ(job.titles, std::vector<std::string>{"Ewidencja krajów"_cp});
    ASSERT_EQ(job.lines.size(), 2u);
    EXPECT_EQ(job.lines[0].cells[0], "1");
    EXPECT_EQ(job.lines[0].cells[1], "DE");  // in code order
}

TEST_F(CountryRegister, TheSearchFindsANameStoredInMixedCase) {
    auto& wa = ws().area(ws().area_of("KRAJP"));
    testsupport::append_row(wa, {{"KODKRAJU", Value("AT")}, {"OPIS", Value("Austria")}});
    const std::uint32_t austria = wa.recno();
    wa.go_to(rows[0]);
    // No code, the name's beginning in capitals (as the field takes it), nothing for the citizenship, the ordering.
    in().push_keys({rt::key::Enter});
    in().push_text("AUS");
    in().push_keys({rt::key::Enter, rt::key::Enter, rt::key::Enter});
    rt::functions().call("SZUKKR", {Value::integer(6), Value(), Value()});
    EXPECT_EQ(wa.recno(), austria);
}

}  // namespace
