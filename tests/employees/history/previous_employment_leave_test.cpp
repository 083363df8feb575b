// A previous-employment row saved through its register before the hire moves the seniority start and the leave
// entitlement: sixteen years of earlier work give 26 days a year, not the first job's.
#include "history_fixture.hpp"

#include "employees/leave/leave_driver.hpp"
#include "runtime/format/date_functions.hpp"
#include "worktime/generation.hpp"

namespace {

using rt::Value;

class PreviousEmploymentLeave : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        for (int id : {171, 179, 155}) open(id);
        ASSERT_TRUE(hr::add_group("S", "Standard", 8));
        hr::set_today_source([] { return D(2026, 3, 1); });
        open_year(2026);
        employee("11", " ", "Nowak", "PROD",
                 {{"IMIE", Value("Jan")},
                  {"D_DEZA", Value(D(2026, 3, 1))},
                  {"D_ST", Value(D(2026, 3, 1))},
                  {"D_ST_Z", Value(D(2026, 3, 1))},
                  {"D_UR", Value(D(1990, 5, 5))},
                  {"KALEN", Value("S")}});
        pops(D(2026, 3, 1), 1, {}, "11");
        current("11");
    }
};

TEST_F(PreviousEmploymentLeave, SavedRowMovesTheSeniorityAndTheEntitlement) {
    auto& wa = area("POPZ");
    ws().select(wa.number());
    hr::PopzValue v = hr::new_popz_value();
    v.datap = D(2010, 9, 1);
    v.dataz = D(2026, 2, 28);
    v.staz = "O";
    v.nazwa = "huta";
    ASSERT_TRUE(wa.append_blank());
    hr::previous_employment_callbacks().write('D', v);
    wa.unlock_all();

    current("11");
    auto& p = area("PRACOW");
    EXPECT_EQ(p.get("D_ST").date(), D(2010, 9, 1));
    EXPECT_EQ(p.get("D_ST_Z").date(), D(2026, 3, 1));
    std::vector<std::string> leave;
    auto& u = area("URLOP");
    for (u.go_top(); !u.eof(); u.skip())
        if (!u.deleted())
            leave.push_back(rt::fmt::trim_blanks(u.get("KODU").text()) + " " + rt::fmt::dtos(u.get("DURLOD").date()) +
                            " " + std::to_string(static_cast<int>(u.get("DNIU").number())) + " " +
                            std::to_string(static_cast<int>(u.get("RBGU").number())));
    // Ten months of 26 days, rounded up; 8 hours a day.
    EXPECT_EQ(leave, std::vector<std::string>{"UN 20260301 22 176"});
}

}  // namespace
