// The leave verification of the current employee on the headless console: the explanation, the range dialog, the
// call of the verification and what is said when the employee's counters could not be written.
#include <gtest/gtest.h>

#include "employees/leave/leave_verification.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "worktime/calendar_fixture.hpp"

namespace {

namespace key = rt::key;
constexpr int kSnap = key::F10;
using rt::Value;

class LeaveVerification : public CalendarFixture {
protected:
    LeaveVerification() : install_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    ~LeaveVerification() override { c().set_key(kSnap, {}); }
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
    // The verification stands in for the one that recomputes the leave.
    void verification(Value result) {
        rt::functions().remove("WERYURLOP");
        rt::functions().add("WERYURLOP", [this, result](std::span<Value> a) {
            calls.emplace_back(a.begin(), a.end());
            return result;
        });
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
    std::vector<std::string> shots;
    std::vector<std::vector<Value>> calls;
};

TEST_F(LeaveVerification, AsksTheRangeAndRunsTheVerification) {
    verification(Value(true));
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
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0][0].logical());
    EXPECT_FALSE(calls[0][1].logical());
    EXPECT_EQ(calls[0][2].number(), 2020);
    EXPECT_TRUE(calls[0][3].is_number());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(LeaveVerification, StopsOnPrzerwijOrEsc) {
    verification(Value(true));
    in().push_keys({key::Enter});  // Przerwij is the default
    EXPECT_FALSE(hr::WE1URLGLOB(c()));
    in().push_keys({key::Right, key::Enter, key::Esc});
    EXPECT_FALSE(hr::WE1URLGLOB(c()));
    EXPECT_TRUE(calls.empty());
}

TEST_F(LeaveVerification, SaysWhenTheCountersCouldNotBeWritten) {
    verification(Value(false));
    in().push_keys({key::Right, key::Enter, key::PgDn, kSnap, key::Enter});
    EXPECT_TRUE(hr::WE1URLGLOB(c()));
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(shot_has(0, "Nie udało się zapisać ilości urlopu w Kartotece Pracowników")) << shots[0];
    EXPECT_TRUE(shot_has(0, "Proszę spróbować jeszcze raz")) << shots[0];
}

TEST_F(LeaveVerification, WithoutTheVerificationNothingRuns) {
    rt::functions().remove("WERYURLOP");
    in().push_keys({key::Right, key::Enter, key::PgDn, kSnap, key::Enter});
    EXPECT_FALSE(hr::WE1URLGLOB(c()));
    EXPECT_TRUE(shot_has(0, "Ta funkcja nie jest jeszcze dostępna")) << (shots.empty() ? "" : shots[0]);
}

}  // namespace
