// The leave verification of the current employee on the headless console: the explanation, the range dialog, the
// verification run over the range chosen and what is said when the employee's counters could not be written.
#include <gtest/gtest.h>

#include "employees/year/leave_verification.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "startup/stores/stores.hpp"
#include "tests/employees/year/year_fixture.hpp"

namespace {

namespace key = rt::key;
constexpr int kSnap = key::F10;
using rt::Value;

class LeaveVerification : public YearFixture {
protected:
    LeaveVerification() : install_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    ~LeaveVerification() override { c().set_key(kSnap, {}); }
    void SetUp() override {
        YearFixture::SetUp();
        auto up = hr::INICKADUP();
        up[3] = Value::integer(2024);  // the open HR year
        ASSERT_TRUE(hr::ZAPKADRYUP(up));
        // Hired in 2018 with an entitlement row of 2019 and a balance of 2019 that the verification leaves alone
        // unless asked for them.
        person("   301", D(2018, 1, 1), D(2000, 1, 1));
        row("   301", D(2019, 1, 1), "UN", 1, 8);
        row("   301", D(2019, 12, 31), "BZ", 1, 8);
        go_to("   301");
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }
    std::vector<rt::Date> dates_of(const std::string& code) {
        std::vector<rt::Date> out;
        for (const Short& r : rows_of("   301", code)) out.push_back(std::get<0>(r));
        return out;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
    std::vector<std::string> shots;
};

TEST_F(LeaveVerification, AsksTheRangeAndRunsTheVerification) {
    // Kontynuuj; the first box on, the year changed to 2020, accepted.
    in().push_keys({kSnap, key::Right, key::Enter, kSnap, key::Space, key::Down, key::Down});
    in().push_text("2020");
    in().push_keys({kSnap, key::PgDn});
    ASSERT_TRUE(hr::WE1URLGLOB(c()));
    EXPECT_TRUE(shot_has(0, "Funkcja nalicza dla bieżącego pracownika urlop wykorzystany")) << shots[0];
    EXPECT_TRUE(shot_has(0, "(pole \"ZmR\" oznaczone \"X\")")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Podaj zakres działania weryfikacji")) << shots[1];
    EXPECT_TRUE(shot_has(1, "[ ]  Naliczać urlopy należne") || shot_has(1, "[ ] Naliczać urlopy należne")) << shots[1];
    EXPECT_TRUE(shot_has(1, "Rok, od kiedy liczyć urlopy: 2004")) << shots[1];
    EXPECT_TRUE(shot_has(2, "Rok, od kiedy liczyć urlopy: 2020")) << shots[2];
    // The entitlement rows from 2020 to the open HR year written again; the one before and the balance left.
    EXPECT_EQ(dates_of("UN "), (std::vector<rt::Date>{D(2019, 1, 1), D(2020, 1, 1), D(2021, 1, 1), D(2022, 1, 1),
                                                      D(2023, 1, 1), D(2024, 1, 1)}));
    EXPECT_EQ(dates_of("BZ "), std::vector<rt::Date>{D(2019, 12, 31)});
    EXPECT_TRUE(alerts.empty());
}

TEST_F(LeaveVerification, StopsOnPrzerwijOrEsc) {
    const auto before = rows();
    in().push_keys({key::Enter});  // Przerwij is the default
    EXPECT_FALSE(hr::WE1URLGLOB(c()));
    in().push_keys({key::Right, key::Enter, key::Esc});
    EXPECT_FALSE(hr::WE1URLGLOB(c()));
    EXPECT_EQ(rows(), before);
}

TEST_F(LeaveVerification, SaysWhenTheCountersCouldNotBeWritten) {
    auto other = hold("PRACOW", area("PRACOW").recno());
    ASSERT_TRUE(other->taken());
    // Kontynuuj, accepted as offered.
    in().push_keys({key::Right, key::Enter, key::PgDn, kSnap, key::Enter});
    EXPECT_TRUE(hr::WE1URLGLOB(c()));
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(shot_has(0, "Nie udało się zapisać ilości urlopu w Kartotece Pracowników")) << shots[0];
    EXPECT_TRUE(shot_has(0, "Proszę spróbować jeszcze raz")) << shots[0];
}

}  // namespace
