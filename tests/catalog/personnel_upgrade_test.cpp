// Installed tables of an older layout upgraded on their first open: the new fields get their fills, the widened
// insurance title gets the pension and disability digits, and an upgrade whose fill needs a function nobody has
// registered stops with the function's name and leaves the file as it was.
#include <cstdio>

#include "catalog_fixture.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"

namespace {

using rt::Value;

constexpr const char* kFolder = "C:\\DATA\\";

class PersonnelUpgrade : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        rt::fs::make_dirs(kFolder);
    }
    static std::string path(const char* dbf) { return std::string(kFolder) + dbf; }
    // Opens the table by id in the data folder without questions, so an outdated structure is upgraded.
    bool open(int id) { return hr::KELPOPEN(id, std::nullopt, "P", std::nullopt, kFolder); }
    // The display text of a field for every record of the table open in `area`, in record order.
    std::vector<std::string> column(int area, const char* field) {
        auto& wa = ws().area(area);
        std::vector<std::string> out;
        for (std::uint32_t r = 1; r <= wa.reccount(); ++r) {
            wa.go_to(r);
            Value v = wa.get(std::string_view(field));
            if (v.is_number()) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.2f", v.number());
                out.emplace_back(buf);
            } else {
                out.push_back(v.is_logical() ? (v.logical() ? ".T." : ".F.") : rt::display_text(v));
            }
        }
        return out;
    }
    std::string field_def(int area, const char* field) {
        auto& wa = ws().area(area);
        int i = wa.field_index(field);
        if (i < 0) return "<none>";
        const auto& f = wa.field(i);
        return std::string(1, f.type) + std::to_string(f.len) + "." + std::to_string(f.dec);
    }
};

TEST_F(PersonnelUpgrade, EmployeeTitleWidenedWithPensionAndDisabilityDigits) {
    make_table(path("PERSONEL.DBF"),
               {fld("NREWID", 'C', 6), fld("NAZWISKO", 'C', 31), fld("EMERYT", 'C', 1), fld("INWALIDA", 'N', 1),
                fld("TYTUB", 'C', 4), fld("POZOSTAJE", 'N', 4)},
               {
                   {Value("     1"), Value("NOWAK"), Value("T"), Value::integer(2), Value("0110")},
                   {Value("     2"), Value("KOWALSKI"), Value("N"), Value::integer(0), Value("0110")},
                   {Value("     3"), Value("WIŚNIEWSKA"_cp), Value("R"), Value::integer(5), Value("0411")},
                   {Value("     4"), Value("LIS"), Value("T"), Value::integer(7), Value("1240")},
                   {Value("     5"), Value("ZAJĄC"_cp), Value("N"), Value::integer(3), Value("0110")},
                   {Value("     6"), Value("WRÓBEL"_cp), Value("R"), Value::integer(0), Value("0124")},
                   {Value("     7"), Value("KOT"), Value("N"), Value::integer(9), Value("0110")},
               });
    ASSERT_TRUE(open(150)) << (ui->asked.empty() ? "" : ui->asked.back().text);
    // Code 2 is degree "2"; 5 is the same degree of the second scale; 7 is degree "4"; 3 is "1"; 9 is no degree.
    EXPECT_EQ(column(150, "TYTUB"),
              (std::vector<std::string>{"011012", "011000", "041122", "124014", "011001", "012420", "011000"}));
    EXPECT_EQ(field_def(150, "TYTUB"), "C6.0");
    EXPECT_EQ(ws().area(150).field_index("TYTUB"), 4);  // widened in place
    EXPECT_EQ(column(150, "KALEN"), std::vector<std::string>(7, "S  "));
    EXPECT_EQ(column(150, "PROPURL"), std::vector<std::string>(7, ".F."));
    EXPECT_EQ(column(150, "PPE"), std::vector<std::string>(7, "N"));
    EXPECT_EQ(column(150, "NAZWISKO")[2], rt::fmt::padr("WIŚNIEWSKA"_cp, 31));
    // Fields without a fill come in empty.
    EXPECT_EQ(column(150, "NRDOK3")[0], std::string(15, ' '));
}

TEST_F(PersonnelUpgrade, UsedLeaveNeedsTheLeaveRulesAndIsNeverMadeUp) {
    make_table(path("PERSONEL.DBF"),
               {fld("NREWID", 'C', 6), fld("ZWOLN", 'C', 1), fld("URLOP", 'N', 3), fld("LATAN", 'N', 2),
                fld("D_ST", 'D', 8), fld("D_ZW", 'D', 8), fld("URLDOD", 'N', 2)},
               {{Value("     1"), Value(" "), Value::integer(26), Value::integer(4)}});
    const std::string before = bytes_of(path("PERSONEL.DBF"));
    // Whatever registered the leave rule in this process, this open runs without it.
    rt::Function saved;
    if (auto* e = rt::functions().find("LICZURLNAL")) saved = e->fn;
    rt::functions().remove("LICZURLNAL");

    EXPECT_FALSE(open(150));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text.rfind("Błąd aktualizacj zbioru C:\\DATA\\PERSONEL.DBF;"_cp, 0), 0u)
        << ui->asked[0].text;
    EXPECT_NE(ui->asked[0].text.find("LICZURLNAL"), std::string::npos) << ui->asked[0].text;
    EXPECT_EQ(bytes_of(path("PERSONEL.DBF")), before);
    std::vector<std::string> left;
    for (const auto& e : rt::fs::list_dir(std::string(kFolder) + "*.*")) left.push_back(e.name);
    EXPECT_EQ(left, std::vector<std::string>{"PERSONEL.DBF"});

    if (saved) rt::functions().add("LICZURLNAL", saved);
}

// The used days of an older table: the old leave days less the entitlement (plus the additional days) the leave
// rule gives for the school years, the seniority start and the dismissal date of a dismissed employee, else today.
TEST_F(PersonnelUpgrade, UsedLeaveFromTheLeaveRule) {
    const rt::Date start = rt::Date::from_ymd(1990, 3, 1), dismissed = rt::Date::from_ymd(2002, 6, 30);
    make_table(path("PERSONEL.DBF"),
               {fld("NREWID", 'C', 6), fld("ZWOLN", 'C', 1), fld("URLOP", 'N', 3), fld("LATAN", 'N', 2),
                fld("D_ST", 'D', 8), fld("D_ZW", 'D', 8), fld("URLDOD", 'N', 2)},
               {{Value("     1"), Value(" "), Value::integer(30), Value::integer(4), Value(start), Value(dismissed),
                 Value::integer(2)},
                {Value("     2"), Value("T"), Value::integer(12), Value::integer(8), Value(start), Value(dismissed),
                 Value::integer(0)}});
    std::vector<std::string> calls;
    rt::Function saved;
    if (auto* e = rt::functions().find("LICZURLNAL")) saved = e->fn;
    rt::functions().add("LICZURLNAL", [&calls](std::span<Value> a) {
        std::string c;
        for (const Value& v : a)
            c += (c.empty() ? "" : ",") + (v.is_date() ? rt::fmt::dtos(v.date()) : rt::display_text(v));
        calls.push_back(c);
        // 20 days, or 26 with eight school years, plus the addend.
        return Value::integer((a[0].number() >= 8 ? 26 : 20) + static_cast<int>(a[3].number()));
    });

    ASSERT_TRUE(open(150)) << (ui->asked.empty() ? "" : ui->asked.back().text);
    EXPECT_EQ(column(150, "POZOSTAJE"), (std::vector<std::string>{"8.00", "-14.00"}));
    const std::string today = rt::fmt::dtos(rt::Date::today());
    EXPECT_EQ(calls, (std::vector<std::string>{"4,19900301," + today + ",2", "8,19900301,20020630,0"}));

    if (saved)
        rt::functions().add("LICZURLNAL", saved);
    else
        rt::functions().remove("LICZURLNAL");
}

TEST_F(PersonnelUpgrade, LeaveRowsSettledInHoursOnlyForTheBalanceCode) {
    const rt::Date d = rt::Date::from_ymd(2003, 1, 1);
    make_table(path("URLOP.DBF"),
               {fld("NREWID", 'C', 6), fld("DURLOD", 'D', 8), fld("KODU", 'C', 3), fld("DNIU", 'N', 4),
                fld("RBGU", 'N', 7, 2), fld("OPISU", 'C', 40), fld("UZYTK", 'C', 2), fld("RECZNIE", 'C', 1)},
               {{Value("     1"), Value(d), Value("BZ ")},
                {Value("     1"), Value(d), Value("UN ")},
                {Value("     2"), Value(d), Value("EU ")},
                {Value("     2"), Value(d), Value(" BZ")},
                {Value("     3"), Value(d), Value("BZZ")}});
    ASSERT_TRUE(open(179));
    EXPECT_EQ(column(179, "SPROZL"), (std::vector<std::string>{"G", " ", " ", "G", " "}));
}

TEST_F(PersonnelUpgrade, CountriesMarkedAsUnionMembers) {
    make_table(path("KRAJP.DBF"), {fld("KODKRAJU", 'C', 2), fld("OPIS", 'C', 30), fld("OBYW", 'C', 25)},
               {{Value("PL"), Value("POLSKA")},
                {Value("DE"), Value("NIEMCY")},
                {Value("NO"), Value("NORWEGIA")},
                {Value("CH"), Value("SZWAJCARIA")}});
    ASSERT_TRUE(open(225));
    EXPECT_EQ(column(225, "UE"), (std::vector<std::string>{".T.", ".T.", ".F.", ".F."}));
    EXPECT_EQ(column(225, "OPIS")[3], rt::fmt::padr("SZWAJCARIA", 30));
}

TEST_F(PersonnelUpgrade, CalendarsGetTheDefaultGroupAndNorm) {
    make_table(
        path("KALEN.DBF"), {fld("DZIEN", 'D', 8), fld("TYP", 'C', 1), fld("GODZOD", 'N', 5, 2)},
        {{Value(rt::Date::from_ymd(2024, 5, 1)), Value("W")}, {Value(rt::Date::from_ymd(2024, 5, 2)), Value(" ")}});
    make_table(path("KALENGR.DBF"), {fld("GRUPA", 'C', 3), fld("NAZWA", 'C', 20)},
               {{Value("S"), Value("STANDARD")}, {Value("Z2"), Value("ZMIANOWY")}});
    ASSERT_TRUE(open(165));
    EXPECT_EQ(column(165, "GRUPA"), (std::vector<std::string>{"S  ", "S  "}));
    ASSERT_TRUE(open(171));
    EXPECT_EQ(column(171, "DOBRBG"), (std::vector<std::string>{"8.00", "8.00"}));
}

TEST_F(PersonnelUpgrade, FamilySupplementsAndReliefDefaultToNo) {
    make_table(path("RODZINA.DBF"),
               {fld("NREWID", 'C', 6), fld("NAZWR", 'C', 20), fld("IMIER", 'C', 15), fld("POKREW", 'C', 1)},
               {{Value("     1"), Value("NOWAK"), Value("ANNA"), Value("C")}});
    ASSERT_TRUE(open(156));
    for (const char* f : {"DODREH", "DODWYP", "DODDOJ", "ULGAPROR"}) EXPECT_EQ(column(156, f)[0], "N") << f;
    // The surname is widened to 31 and keeps its value.
    EXPECT_EQ(field_def(156, "NAZWR"), "C31.0");
    EXPECT_EQ(column(156, "NAZWR")[0], rt::fmt::padr("NOWAK", 31));
}

}  // namespace
