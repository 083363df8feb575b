// The seniority verification of every employed person on the headless console: the start dates written, and the
// employees another station holds listed at the end instead of a run that looks complete.
#include <gtest/gtest.h>

#include "employees/year/new_year.hpp"
#include "runtime/console/headless.hpp"
#include "support/rows.hpp"
#include "year_fixture.hpp"

namespace {

// Drives the seniority run over all employees on a console with no screen: keys are queued
// beforehand and the rows are read back as text. Each person gets a PRACOW row and an earlier job
// in POPZ, WESTGLOB() works through them, and the start dates are then read from PRACOW. One
// record is locked by another process during the run, so a single test sees both written and
// unwritten employees.
class Verification : public YearFixture {
protected:
    Verification() : install_console_(hc_.console()) {}
    void previous_job(const std::string& number, rt::Date from, rt::Date to) {
        auto& popz = area("POPZ");
        testsupport::append_row(popz, {{"NREWID", rt::Value(number)},
                                       {"DATAP", rt::Value(from)},
                                       {"DATAZ", rt::Value(to)},
                                       {"STAZ", rt::Value("O")}});
    }
    rt::Date seniority_start(const std::string& number) {
        go_to(number);
        auto& wa = area("PRACOW");
        wa.go_to(wa.recno());
        return wa.get_date(wa.field_index("D_ST"));
    }
    std::string screen() {
        std::string s;
        for (int r = 0; r < hc_.console().screen_rows(); ++r) s += hc_.console().screen_text(r) + "\n";
        return s;
    }
    // Declared before install_console_, which is built from it and has to be destroyed first.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(Verification, SeniorityOfEveryEmployedPersonAndTheOnesNotWritten) {
    for (const char* number : {"   031", "   032", "   033"}) {
        person(number, D(2024, 3, 1), D(2024, 3, 1));
        previous_job(number, D(2014, 3, 1), D(2024, 2, 29));
    }
    go_to("   032");
    auto other = hold("PRACOW", area("PRACOW").recno());
    ASSERT_TRUE(other->taken());
    std::string shown;
    // The queued -41 takes the picture while WESTGLOB() waits for a key, before the Enter behind
    // it ends the wait. The handler refers to a local, so it is removed again after the run.
    hc_.console().set_key(-41, [&](const rt::KeyCallContext&) { shown = screen(); });
    hc_.input().push_keys({-41, rt::key::Enter});
    hr::WESTGLOB(hc_.console());
    hc_.console().set_key(-41, {});
    other.reset();
    EXPECT_EQ(seniority_start("   031"), D(2014, 3, 1));
    // The job of 2014-03-01 to 2024-02-29 ends the day before the hire, so a written start moves
    // back to 2014-03-01.
    EXPECT_EQ(seniority_start("   032"), D(2024, 3, 1));
    EXPECT_EQ(seniority_start("   033"), D(2014, 3, 1));
    EXPECT_EQ(alerts, std::vector<std::string>{"Nie udało się zaktualizować stażu pracownika"_cp});
    EXPECT_NE(shown.find("Nie udało się zapisać danych pracowników:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("032"), std::string::npos) << shown;
}

}  // namespace
