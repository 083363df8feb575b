// The new HR year in the real program on a fresh demo installation, with the clock a week into the next year: the
// start-up says the year is not open yet, "N Nowy rok kadrowy" closes the installation's year for the employed
// (the balance of the leave left carried into the new year) and stores the new one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/format/date.hpp"
#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

bool have_faketime() { return std::system("command -v faketime >/dev/null 2>&1") == 0; }

// clang's address sanitizer reads the clock while it sets up its allocator, before a preloaded libfaketime has
// started, and libfaketime's start-up then frees one buffer twice: the sanitizer build's programs cannot run under
// it. The test runs on the optimized programs (scripts/test_programs.sh, CI).
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HR_CLOCK_NOT_FAKEABLE 1
#endif
#endif
bool clock_fakeable() {
#ifdef HR_CLOCK_NOT_FAKEABLE
    return std::getenv("HR_PROGRAMS_DIR") != nullptr;
#else
    return true;
#endif
}

class NewYearInProgram : public testsupport::DemoProgramTest {
protected:
    bool bare() const override { return false; }
    // The program with the clock at the given moment (libfaketime before the sanitizer's runtime is allowed).
    bool start_at(Tmux& t, const std::string& moment) {
        return start(t, {}, 80, 25, "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
                     "faketime \"" + moment + "\"");
    }
};

TEST_F(NewYearInProgram, OnTheSeventhOfJanuaryTheInstallationsYearIsClosedAndTheNextOpened) {
    HR_REQUIRE_PROGRAM(have_faketime(), "faketime");
    if (!clock_fakeable()) GTEST_SKIP() << "libfaketime cannot start in a program built with clang's address sanitizer";
    const int year = rt::Date::today().ymd().year;
    const auto date = [](int y, int m, int d) { return rt::Value(rt::Date::from_ymd(y, m, d)); };
    // Employed all year with ten years of seniority: 26 days due (208 hours in the demo's 8-hour calendar), one
    // week of it taken.
    append("PERSONEL.DBF", {{{"NREWID", rt::Value("     1")},
                             {"ZWOLN", rt::Value(" ")},
                             {"AKTYWNY", rt::Value("T")},
                             {"NAZWISKO", rt::Value("KOWALSKA")},
                             {"IMIE", rt::Value("ANNA")},
                             {"PLEC", rt::Value("K")},
                             {"D_UR", date(1980, 3, 7)},
                             {"D_DEZA", date(year, 1, 1)},
                             {"D_ST", date(year - 10, 1, 1)},
                             {"D_ST_Z", date(year, 1, 1)},
                             {"KALEN", rt::Value("S")}}});
    append("POPS.DBF", {{{"NREWID", rt::Value("     1")},
                         {"D_WYNZAS", date(year, 1, 1)},
                         {"ETAT", rt::Value::number(1, 3)},
                         {"STANO", rt::Value("REF")}}});
    append("URLOP.DBF", {{{"NREWID", rt::Value("     1")},
                          {"DURLOD", date(year, 1, 1)},
                          {"KODU", rt::Value("UN ")},
                          {"DNIU", rt::Value::number(26, 0)},
                          {"RBGU", rt::Value::number(208, 2)}}});
    append("ABSENC.DBF", {{{"NREWID", rt::Value("     1")},
                           {"DATA1", date(year, 7, 6)},
                           {"DATA2", date(year, 7, 10)},
                           {"TYP_ABSEN", rt::Value("UW")},
                           {"DNI", rt::Value::number(5, 0)},
                           {"ARBG", rt::Value::number(40, 2)}}});

    Tmux t("dovur_new_year");
    ASSERT_TRUE(start_at(t, std::to_string(year + 1) + "-01-07 10:00:00"));
    login(t);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(t.wait_for("Rok " + std::to_string(year + 1) + " jeszcze nie został otwarty")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Proszę go otworzyć")) << t.pane();
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("N", 600);
    ASSERT_TRUE(t.wait_for("Nowy rok kadrowy " + std::to_string(year + 1))) << t.pane();
    ASSERT_TRUE(t.wait_for("Kontynuuj")) << t.pane();
    t.keys("K", 600);
    ASSERT_TRUE(t.wait_for("Rok " + std::to_string(year) + " został zamknięty pomyślnie", 15000)) << t.pane();
    t.keys("Enter", 400);
    // Opened once: a second try says so.
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    t.keys("N", 600);
    ASSERT_TRUE(t.wait_for("Funkcję można wykonać dopiero")) << t.pane();
    t.keys("Enter", 400);
    quit(t);

    // The balance of the closed year (208 - 40 hours) and the new year's entitlement.
    const std::string y = std::to_string(year), next = std::to_string(year + 1);
    EXPECT_EQ(rows("URLOP.DBF", {"KODU", "DURLOD", "DNIU", "RBGU"}).size(), 3u) << dump("URLOP.DBF");
    EXPECT_EQ(records("URLOP.DBF", "DURLOD", y + ".12.31").size(), 1u) << dump("URLOP.DBF");
    for (const auto& r : records("URLOP.DBF", "DURLOD", y + ".12.31")) {
        EXPECT_EQ(r.at("KODU"), "BZ");
        EXPECT_EQ(r.at("RBGU"), "168.00");
        EXPECT_EQ(r.at("DNIU"), "21");
    }
    const auto due = records("URLOP.DBF", "DURLOD", next + ".01.01");
    ASSERT_EQ(due.size(), 1u) << dump("URLOP.DBF");
    EXPECT_EQ(due[0].at("KODU"), "UN");
    EXPECT_EQ(due[0].at("RBGU"), "208.00");
    // The store holds the new year.
    const auto up = testsupport::run_command(bin("xbtool") + " mem '" + data() + "kadryup.mem' 2>&1").out;
    const auto line = up.find("UP_NOWROK\t");
    ASSERT_NE(line, std::string::npos) << up;
    EXPECT_NE(up.substr(line, up.find('\n', line) - line).find(next), std::string::npos) << up;
}

}  // namespace
