// The personnel tables' orders as the registers use them: the active-only code orders, the module's and the payroll
// module's forms, the yearly data found for a year or the nearest earlier one; and the payroll sums, which this
// module opens as they are and never creates.
#include "catalog_fixture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using rt::Value;

// The trailing backslash matters, because file names are appended to this text directly, as in
// kFolder + "PLASUM.DBF".
constexpr const char* kFolder = "C:\\DATA\\";

class PersonnelOrders : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        rt::fs::make_dirs(kFolder);
    }
    // Creates the table fresh in the data folder and appends the rows (field name to value) through its indexes.
    void create_with(int id, const std::vector<std::vector<std::pair<const char*, Value>>>& rows) {
        // A failed ASSERT leaves only this helper, not the calling test, which would then run on
        // against an incomplete table.
        ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AEX", std::nullopt, kFolder));
        auto& wa = ws().area(id);
        for (const auto& r : rows) {
            ASSERT_TRUE(wa.append_blank());
            // Fields a row leaves out keep the blank that append_blank gave them. The tests below
            // rely on this: a blank AKTYWNY counts as active, and an unset DOVUR or PLACE as
            // false.
            for (const auto& [name, v] : r) wa.put(std::string_view(name), v);
        }
        wa.commit();
    }
    // One field's trimmed text of every record in order n.
    std::vector<std::string> in_order(int id, int n, const char* field) {
        // The chosen order stays selected and the record pointer ends past the last record, so a
        // caller that seeks or reads afterwards must set both again.
        auto& wa = ws().area(id);
        wa.set_order(n);
        std::vector<std::string> out;
        for (wa.go_top(); !wa.eof(); wa.skip())
            out.emplace_back(rt::fmt::rtrim(wa.get(std::string_view(field)).text()));
        return out;
    }
};

// Orders 1, 3 and 4 are read over the same four rows. Order 1 sorts by TYPKO and then KOD, so DYR
// of type 11 comes before the codes of type 12. Order 3 drops the rows with AKTYWNY "N" and keeps
// the code sequence, while order 4 drops them too but follows LP, where "  1" puts PROD ahead of
// KSIEG.
TEST_F(PersonnelOrders, WithdrawnCodesOnlyInTheFullOrders) {
    create_with(164,
                {{{"TYPKO", Value::integer(12)}, {"KOD", Value("KSIEG")}, {"LP", Value("  2")}},
                 {{"TYPKO", Value::integer(12)}, {"KOD", Value("ADM")}, {"LP", Value("  3")}, {"AKTYWNY", Value("N")}},
                 {{"TYPKO", Value::integer(12)}, {"KOD", Value("PROD")}, {"LP", Value("  1")}},
                 {{"TYPKO", Value::integer(11)}, {"KOD", Value("DYR")}, {"AKTYWNY", Value("N")}}});
    EXPECT_EQ(in_order(164, 1, "KOD"), (std::vector<std::string>{"DYR", "ADM", "KSIEG", "PROD"}));
    EXPECT_EQ(in_order(164, 3, "KOD"), (std::vector<std::string>{"KSIEG", "PROD"}));
    EXPECT_EQ(in_order(164, 4, "KOD"), (std::vector<std::string>{"PROD", "KSIEG"}));
    // A code withdrawn later leaves the active orders at once.
    auto& wa = ws().area(164);
    // The last in_order call left order 4 active, whose sequence follows LP. The text "12PROD" is
    // a key of order 1, TYPKO followed by KOD.
    wa.set_order(1);
    ASSERT_TRUE(wa.seek(Value("12PROD"), true));
    // This field decides membership in orders 3 and 4 but does not move the record in order 1, so
    // the full list must still hold four rows.
    wa.put(std::string_view("AKTYWNY"), Value("N"));
    wa.commit();
    EXPECT_EQ(in_order(164, 3, "KOD"), std::vector<std::string>{"KSIEG"});
    EXPECT_EQ(in_order(164, 1, "KOD").size(), 4u);
}

// DOVUR puts a form into orders 1 and 2, PLACE into orders 3 and 4. The rows cover the four
// combinations: KARTA has the first flag, PASEK the second, ZASW both and so appears in all four
// orders, and NIC neither and so appears in none.
TEST_F(PersonnelOrders, FormsOfEachModuleInTheirOwnOrders) {
    create_with(241, {{{"PLIKF", Value("KARTA")},
                       {"NAZWAF", Value("karta pracownika")},
                       {"FORMULARZ", Value("KAR")},
                       {"DOVUR", Value(true)}},
                      {{"PLIKF", Value("PASEK")},
                       {"NAZWAF", Value("Pasek płacowy"_cp)},
                       {"FORMULARZ", Value("PAS")},
                       {"PLACE", Value(true)}},
                      {{"PLIKF", Value("ZASW")},
                       {"NAZWAF", Value("Zaświadczenie"_cp)},
                       {"FORMULARZ", Value("ZAS")},
                       {"DOVUR", Value(true)},
                       {"PLACE", Value(true)}},
                      {{"PLIKF", Value("NIC")}, {"NAZWAF", Value("niczyj")}, {"FORMULARZ", Value("NIC")}}});
    for (int n : {1, 2}) EXPECT_EQ(in_order(241, n, "PLIKF"), (std::vector<std::string>{"KARTA", "ZASW"})) << n;
    for (int n : {3, 4}) EXPECT_EQ(in_order(241, n, "PLIKF"), (std::vector<std::string>{"PASEK", "ZASW"})) << n;
}

TEST_F(PersonnelOrders, YearlyDataFoundForTheYearOrTheNearestEarlier) {
    // The years of employee 7 are appended out of sequence, so a correct answer has to come from
    // the index and not from the record order.
    create_with(151, {{{"NREWID", Value("     7")}, {"ROK", Value::integer(2019)}},
                      {{"NREWID", Value("     7")}, {"ROK", Value::integer(2023)}},
                      {{"NREWID", Value("     7")}, {"ROK", Value::integer(2021)}},
                      {{"NREWID", Value("     8")}, {"ROK", Value::integer(2024)}}});
    auto& wa = ws().area(151);
    wa.set_order(1);
    auto seek_year = [&](const char* nrewid, int year) -> std::string {
        // The key is the employee number followed by the year turned round by DESCEND, so later
        // years sort first: 2023, 2021, 2019 for employee 7. A soft seek stops at the first key
        // not below the one sought; for 2022 that is 2021, the nearest earlier year.
        Value key = rt::compile("\"" + std::string(nrewid) + "\"+DESCEND(STR(" + std::to_string(year) + ",4))")->eval();
        wa.seek(key, true);
        // A soft seek can run on into the next employee. For employee 7 and 2018 it passes 2019
        // and lands on the 2024 row of employee 8, so the number must be compared before the year
        // is used.
        if (wa.eof() || wa.get(std::string_view("NREWID")).text() != nrewid) return "none";
        return std::to_string(static_cast<int>(wa.get(std::string_view("ROK")).number()));
    };
    const std::tuple<const char*, int, std::string> cases[] = {{"     7", 2023, "2023"}, {"     7", 2022, "2021"},
                                                               {"     7", 2030, "2023"}, {"     7", 2019, "2019"},
                                                               {"     7", 2018, "none"}, {"     8", 2025, "2024"}};
    for (const auto& [nrewid, year, found] : cases) EXPECT_EQ(seek_year(nrewid, year), found) << nrewid << " " << year;
}

TEST_F(PersonnelOrders, PayrollSumsOpenAsTheyAreAndAreNeverCreated) {
    // The letter A, which creates the other personnel tables, has no such effect for 163: the open
    // fails and leaves no file behind.
    EXPECT_FALSE(hr::KELPOPEN(163, std::nullopt, "AE", std::nullopt, kFolder));
    EXPECT_FALSE(rt::fs::file_exists(std::string(kFolder) + "PLASUM.DBF"));

    const std::string dbf = std::string(kFolder) + "PLASUM.DBF";
    make_table(dbf,
               {fld("NREWID", 'C', 6), fld("STU", 'C', 1), fld("RRMM", 'C', 4), fld("SLP", 'C', 2), fld("STUW", 'C', 1),
                fld("RMWYPL", 'C', 4), fld("ZASCHOR", 'N', 13, 2), fld("PPKPRAC", 'N', 13, 2)},
               {{Value("     1"), Value("2"), Value("2405"), Value("01"), Value("2"), Value("2406"),
                 Value::number(123.45), Value::number(10)}});
    // Taken before the open, so that a change made by opening, indexing or closing the table would
    // show in the last comparison. It covers the DBF alone, not its index files.
    const std::string before = bytes_of(dbf);
    ASSERT_TRUE(hr::KELPOPEN(163, std::nullopt, "", std::nullopt, kFolder));
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_EQ(ws().area(163).order_count(), 5u);
    EXPECT_EQ(ws().area(163).get(std::string_view("PPKPRAC")).number(), 10);
    // Closed before the bytes are read again, so that whatever the close writes is part of the
    // comparison.
    hr::KELPCLOSE(163);
    EXPECT_EQ(bytes_of(dbf), before);
}

}  // namespace
