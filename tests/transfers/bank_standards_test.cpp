/*
 * Checks the table of bank standards and the assignments that tie the beginning of an account
 * number to a standard and an export folder. Assignments live in one list in memory: hr::ABANKINIT
 * fills it from the file, hr::ABANKPUT and hr::ABANKREMOVE change it, and hr::ABANKWRITE saves it.
 * Tests therefore start with hr::ABANKINIT and call it again whenever they want to see the file's
 * content. Standard names are kept in code page 852, so names with Polish letters are converted
 * before they are compared.
 */
#include <gtest/gtest.h>

#include "catalog/dict.hpp"
#include "common/arraytext.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"
#include "transfer_fixture.hpp"

namespace {

using rt::Value;
using transfertest::Row;

class BankStandards : public InstallationFixture {
protected:
    // The value of one assignment: the standard's name first, the folder second. The folder is
    // passed on unconverted, so the tests give it in plain ASCII.
    static Value pair(const std::string& standard, const std::string& folder) {
        return Value::array(rt::Array{Value(rt::utf8_to_cp852(standard)), Value(folder)});
    }
    static Value transfers_from(const std::string& payer_account) {
        // The other fields are filler; the tests vary only the payer's account, which decides
        // whether the list converts.
        Row r{"Jan", "", "34 1140 2004 0000 3102 0000 0002", 1, "x"};
        r.payer_account = payer_account;
        return transfertest::list_of({r});
    }
};

TEST_F(BankStandards, TableHoldsTheStandardsInOrderWithTheirExactNames) {
    const std::vector<std::string> names = hr::APODPCNV();
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names[0], "Zorba");
    EXPECT_EQ(names[3], "MultiCash+\"PL\"");
    EXPECT_EQ(names[6], rt::utf8_to_cp852("BGŻ-lista"));
    EXPECT_EQ(names[19], "DefCOM2000 ");
    EXPECT_EQ(names[29], rt::utf8_to_cp852("PKOBP-płace"));
    EXPECT_EQ(names[31], "WBK place   ");
    EXPECT_EQ(names[33], "Qor Druk");
}

TEST_F(BankStandards, PrefixRuleFindsTheFirstEntryBeginningWithTheName) {
    const auto& table = hr::bank_standards();
    // Every full name finds itself, except where an earlier name is a longer one's beginning.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const hr::BankStandard* s = hr::find_standard(table[i].name);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s, &table[i]) << rt::cp852_to_utf8(table[i].name);
    }
    const struct {
        const char* name;
        int entry;  // 1-based; 0 none
    } cases[] = {{"Multicash", 2}, {"INTEGRUM", 26}, {"VideoT", 8},    {"VideoTel", 10},
                 {"MC", 29},       {"Nieznany", 0},  {"multicash", 0}, {"", 1}};
    // The comparison is case-sensitive, so "multicash" finds nothing, while the empty name begins
    // every entry and gives the first. "VideoT" stops at entry 8, but the longer "VideoTel" passes
    // it and reaches entry 10.
    for (const auto& c : cases) {
        const hr::BankStandard* s = hr::find_standard(c.name);
        EXPECT_EQ(s == nullptr ? 0 : static_cast<int>(s - table.data()) + 1, c.entry) << c.name;
    }
}

TEST_F(BankStandards, WithoutTheFileOnlyThePlaceholderIsThereAndNothingConverts) {
    hr::ABANKINIT();
    const Value& d = hr::bank_assignments();
    ASSERT_EQ(d.array_items().size(), 1u);
    EXPECT_EQ(hr::DICTKEY(d.array_items()[0]).text(), "Bez   ");
    EXPECT_FALSE(hr::ABANKSCAN("102010"));
    EXPECT_EQ(hr::ABANKBLSCAN("102010"), nullptr);
    EXPECT_FALSE(hr::ISCONVER(transfers_from("12 1020 1026 0000 1102 0000 0001")));
    // The placeholder matches no account, not even one that begins with its key.
    EXPECT_FALSE(hr::ISCONVER(transfers_from("Bez   123")));
}

TEST_F(BankStandards, PlaceholderGoesWithTheFirstAssignmentAndComesBackWithoutOne) {
    hr::ABANKINIT();
    // Nil means that the key was new; a replaced assignment comes back as its old entry, as
    // checked below.
    EXPECT_TRUE(hr::ABANKPUT("121020", pair("Multicash", "C:\\EXPORT")).is_nil());
    const Value& d = hr::bank_assignments();
    ASSERT_EQ(d.array_items().size(), 1u);
    EXPECT_EQ(hr::ABANKSCAN("121020").value_or("?"), "Multicash");
    EXPECT_EQ(hr::ABANKPATHSCAN("121020").value_or("?"), "C:\\EXPORT");
    // The key needs to be only the beginning of the account: "121020" matches "121020 1026".
    EXPECT_TRUE(hr::ISCONVER(transfers_from("121020 1026")));

    const Value replaced = hr::ABANKPUT("121020", pair("BETA", ""));
    ASSERT_TRUE(replaced.is_array());
    EXPECT_EQ(hr::DICTVALUE(replaced).array_items()[0].text(), "Multicash");
    EXPECT_EQ(hr::ABANKBLSCAN("121020")->writer_name, std::string("PRZELMTC"));

    EXPECT_TRUE(hr::ABANKREMOVE("121020").is_array());
    // The count stays at one although the assignment was removed, because the placeholder takes
    // its place.
    ASSERT_EQ(hr::bank_assignments().array_items().size(), 1u);
    EXPECT_EQ(hr::DICTKEY(hr::bank_assignments().array_items()[0]).text(), "Bez   ");
}

TEST_F(BankStandards, FilesAreReadInBothShapesAndDamagedOnesGiveThePlaceholder) {
    // An older file: plain standard names.
    Value old = Value::array(rt::Array{Value::array(rt::Array{Value("121020"), Value("Zorba")}),
                                       Value::array(rt::Array{Value("109010"), Value("KB24")})});
    ASSERT_TRUE(hr::WRITEARRAY(hr::kStdBankFile, old));
    hr::ABANKINIT();
    EXPECT_EQ(hr::ABANKSCAN("109010").value_or("?"), "KB24");
    // A plain name carries no folder, so the path is present but empty; "?" would mean that the
    // key was not found.
    EXPECT_EQ(hr::ABANKPATHSCAN("121020").value_or("?"), "");

    put_bytes(hr::kStdBankFile, "A2 N1 1");
    hr::ABANKINIT();
    EXPECT_EQ(hr::bank_assignments().array_items().size(), 1u);
    // The key was in the list loaded from the older file, so a failed read must also clear what
    // was in memory.
    EXPECT_FALSE(hr::ABANKSCAN("121020"));
}

TEST_F(BankStandards, WrittenAssignmentsReadBackAndAFailedWriteKeepsTheOldFile) {
    hr::ABANKINIT();
    hr::ABANKPUT("121020", pair("BGŻ-lista", "C:\\BANK"));
    hr::ABANKPUT("109010", pair("Zorba", ""));
    ASSERT_TRUE(hr::ABANKWRITE());
    const std::string written = bytes_of(hr::kStdBankFile);
    // Loads the list anew, so the checks below see the saved text and not the values just put in.
    hr::ABANKINIT();
    EXPECT_EQ(hr::ABANKSCAN("121020").value_or("?"), rt::utf8_to_cp852("BGŻ-lista"));
    EXPECT_EQ(hr::ABANKPATHSCAN("121020").value_or("?"), "C:\\BANK");

    // The disk fills up while the new list is written: the old assignments stay.
    hr::ABANKPUT("249000", pair("KB24", "C:\\A\\RATHER\\LONG\\FOLDER\\NAME"));
    // The limit is the size of the file with two assignments, so the list with a third one cannot
    // fit.
    EXPECT_EQ(transfertest::with_file_limit(written.size(), [] { return hr::ABANKWRITE(); }), 1);
    EXPECT_EQ(bytes_of(hr::kStdBankFile), written);
}

TEST_F(BankStandards, ByNameTheWriterComesAsABlock) {
    hr::register_system_functions();
    hr::ABANKINIT();
    hr::ABANKPUT("121020", pair("Multicash", ""));
    auto& f = rt::functions();
    std::vector<Value> args{Value("121020")};
    // Called by name, a missing writer is nil and a found one a block, where the direct call gives
    // a pointer.
    EXPECT_TRUE(f.call("ABANKBLSCAN", args).is_block());
    args = {Value("999999")};
    EXPECT_TRUE(f.call("ABANKBLSCAN", args).is_nil());
    args = {};
    EXPECT_EQ(f.call("APODPCNV", args).array_items().size(), 34u);
}

}  // namespace
