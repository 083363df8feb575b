// The data-set classes of the personnel module and the class lists of the suite's modules.
#include <gtest/gtest.h>

#include "catalog/setclasses.hpp"
#include "runtime/text/codepage.hpp"

using rt::operator""_cp;

TEST(SetClasses, PersonnelClassHoldsItsTablesAndFilesInOrder) {
    std::optional<hr::SetClass> c = hr::KELPSETFILES("00_ZA2");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->description, "Zatrudnienie");
    EXPECT_EQ(c->subfolder, "KADPLA\\");
    EXPECT_EQ(c->kind, 0);
    ASSERT_EQ(c->members.size(), 34u);
    EXPECT_EQ(std::get<int>(c->members.front().what), 150);
    EXPECT_EQ(std::get<int>(c->members.back().what), 304);
    // The module's own parameter file follows its short name, archived when present.
    EXPECT_EQ(std::get<std::string>(c->members[23].what), "DEZAMEM.MEM");
    EXPECT_EQ(c->members[23].archive, 2);
    EXPECT_FALSE(hr::KELPSETFILES("00_XXX"));
}

TEST(SetClasses, DescriptionsAndKinds) {
    struct Case {
        const char* code;
        std::string description;
        std::optional<std::string> subfolder;
        int kind;
    };
    for (const Case& k : std::vector<Case>{{"ST_DAT", "Środki trwałe "_cp, std::nullopt, 0},
                                           {"ZR_FPL", "Płace - formularze"_cp, "EKRANY\\", 1},
                                           {"KP_ARC", "Zatrudnienie - archiwum", "KADPLA\\ARCH\\", 0},
                                           {"16_EPP", "Ewidencja przebiegu pojazdów"_cp, std::nullopt, 0}}) {
        std::optional<hr::SetClass> c = hr::KELPSETFILES(k.code);
        ASSERT_TRUE(c) << k.code;
        EXPECT_EQ(c->description, k.description) << k.code;
        EXPECT_EQ(c->subfolder, k.subfolder) << k.code;
        EXPECT_EQ(c->kind, k.kind) << k.code;
    }
    EXPECT_EQ(hr::KELPSETFILES("ZR_FPL")->members.size(), 104u);
}

TEST(SetClasses, ModuleListsEndWithTheCurrencyClass) {
    const std::vector<std::string> personnel{"00_ZA2", "ZR_FKA", "ZR_FZA", "06_KAS", "ZR_FPL",
                                             "00_ZA3", "00_KAL", "KP_ARC", "05_WAL"};
    EXPECT_EQ(hr::KELPSETSYSTEMS(6), personnel);
    EXPECT_EQ(hr::KELPSETSYSTEMS(7), personnel);
    EXPECT_EQ(hr::KELPSETSYSTEMS(17)->back(), "05_WAL");
    for (int n : {0, 9, 10, 16, 18}) EXPECT_FALSE(hr::KELPSETSYSTEMS(n)) << n;
}
