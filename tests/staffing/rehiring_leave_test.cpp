// Re-hiring and cancelling a dismissal recount the leave of the open HR year: the entitlement row of the year is
// written with the days due.
#include <gtest/gtest.h>

#include "hiring_fixture.hpp"
#include "staffing/dismissal.hpp"
#include "worktime/generation.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

// Sets up stored employees, runs the staffing call on them and reads the outcome back from URLOP.
// The data written in SetUp must exist before a test calls PONOPRZYJ or ANULZWOL.
class LeaveAfterReturn : public HiringFixture {
protected:
    void SetUp() override {
        HiringFixture::SetUp();
        // The 8 hours of group S tie the expected hours to the days: 26 days give 208 hours. The
        // employees join the group through KALEN in dismissed().
        ASSERT_TRUE(hr::add_group("S", "Standard", 8));
        // A fixed day keeps the expected years and months independent of the clock. It is the day
        // after the dismissal date used in the re-hiring test.
        hr::set_today_source([] { return D(2024, 4, 1); });
        add("KODY", {{"TYPKO", Value::number(11, 2, 0)}, {"KOD", Value("KIER")}, {"OPIS", Value("KIEROWNIK")}});
        for (const char* t : {"0110", "0410"})
            add("KODY",
                {{"TYPKO", Value::number(21, 2, 0)}, {"KOD", Value(t)}, {"DODAT", Value(t)}, {"OPIS", Value("TYTUL")}});
        hr::Items pla = hr::INICKADPLA();
        pla[5] = Value(std::string("PRZEDSIEBIORSTWO USLUGOWE SP. Z O.O."));
        ASSERT_TRUE(hr::ZAPKADPLA(pla));
    }
    // The employee's entitlement rows as "date days hours".
    std::vector<std::string> entitlement(const std::string& number) {
        std::vector<std::string> out;
        // KODU comes back padded to its width, so the code is compared with its trailing blank.
        // Rows with other leave codes are left out.
        for (std::uint32_t r : rows_of("URLOP", number))
            if (field_at("URLOP", r, "KODU").text() == "UN ")
                out.push_back(rt::fmt::dtos(field_at("URLOP", r, "DURLOD").date()) + " " +
                              std::to_string(static_cast<int>(field_at("URLOP", r, "DNIU").number())) + " " +
                              std::to_string(static_cast<int>(field_at("URLOP", r, "RBGU").number())));
        return out;
    }
    void dismissed(const std::string& number, rt::Date hired, rt::Date ended) {
        person(number, "T", hired,
               {{"D_ZW", Value(ended)},
                {"KODZWOLN", Value("PS")},
                {"D_ST", Value(D(2010, 1, 1))},
                {"D_ST_Z", Value(D(2015, 1, 1))},
                {"KALEN", Value("S")},
                {"AKTYWNY", Value(" ")}});
        history(number, hired,
                {{"STANO", Value("KIER")},
                 {"ETAT", Value::number(1, 3)},
                 {"SGM", Value("M")},
                 {"WYNZAS", Value::number(5000, 2)},
                 {"D_ZW", Value(ended)}});
    }
};

TEST_F(LeaveAfterReturn, ReHiringWritesTheEntitlementOfTheYear) {
    // Hired again on 1 April, the employee has April to December left: 26 * 9 / 12 = 19.5,
    // expected as 20 days, and 20 * 8 = 160 hours.
    dismissed("    81", D(2020, 5, 4), D(2024, 3, 31));
    on_employee("    81");
    in().push_keys({'A', key::PgDn});
    hr::PONOPRZYJ(c());
    ASSERT_EQ(of("    81", "ZWOLN").text(), " ") << ::testing::PrintToString(alerts);
    // 26 days a year, nine months of it.
    EXPECT_EQ(entitlement("    81"), std::vector<std::string>{"20240401 20 160"});
}

TEST_F(LeaveAfterReturn, ACancelledDismissalGetsTheEntitlementBack) {
    // The dismissal date lies after the fixed day, 1 April. For 2022 the months March to December
    // give 26 * 10 / 12 = 21.67, expected as 22 days or 176 hours.
    dismissed("    82", D(2022, 3, 1), D(2024, 4, 30));
    on_employee("    82");
    in().push_key('A');
    hr::ANULZWOL(c());
    ASSERT_EQ(of("    82", "ZWOLN").text(), " ");
    // From the year of the hire: ten months of 2022, then whole years.
    EXPECT_EQ(entitlement("    82"),
              (std::vector<std::string>{"20220301 22 176", "20230101 26 208", "20240101 26 208"}));
}

}  // namespace
