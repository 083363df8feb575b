// "Wydrukuj" of the employee register in the real program on a demo installation: the list of employees into the
// print file WYDRUK.PRN and on the screen through the viewer, which leaves no temporary file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "runtime/format/date.hpp"
#include "runtime/text/codepage.hpp"
#include "support/demo_program.hpp"

namespace {

using rt::Value;
using testsupport::Tmux;

class PrintsInProgram : public testsupport::DemoProgramTest {
protected:
    void employees() {
        auto d = [](int y, int m, int day) { return Value(rt::Date::from_ymd(y, m, day)); };
        append("PERSONEL.DBF", {{{"NREWID", Value("     2")},
                                 {"ZWOLN", Value(" ")},
                                 {"AKTYWNY", Value("T")},
                                 {"NAZWISKO", Value("NOWAK")},
                                 {"IMIE", Value("ADAM")},
                                 {"D_DEZA", d(2020, 3, 2)}},
                                {{"NREWID", Value("     1")},
                                 {"ZWOLN", Value(" ")},
                                 {"AKTYWNY", Value("T")},
                                 {"NAZWISKO", Value("KOWALSKI")},
                                 {"IMIE", Value("JAN")},
                                 {"D_DEZA", d(2019, 1, 7)}},
                                {{"NREWID", Value("     3")},
                                 {"ZWOLN", Value("T")},
                                 {"AKTYWNY", Value("N")},
                                 {"NAZWISKO", Value("ZWOLNIONY")},
                                 {"IMIE", Value("PIOTR")},
                                 {"D_DEZA", d(2018, 1, 1)},
                                 {"D_ZW", d(2021, 1, 1)}}});
    }
    int temp_prints() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(work()))
            n += e.path().filename().string().rfind("$ps", 0) == 0;
        return n;
    }
};

TEST_F(PrintsInProgram, TheEmployeeListIntoTheFileAndOnTheScreen) {
    employees();
    Tmux t("dovur_hr_prints");
    ASSERT_TRUE(start(t));
    to_employees(t);
    if (HasFatalFailure()) return;

    t.keys("W", 600);  // "Wydrukuj"
    ASSERT_TRUE(t.wait_for("Ekran")) << t.pane();
    t.keys("Down Down Enter", 400);  // "Zbiór"
    ASSERT_TRUE(t.wait_for("chcesz skierować wydruk:")) << t.pane();
    // The name offered, taken (again while the prompt has not yet taken the key).
    for (int i = 0; i < 3 && t.pane().find("Wybór wydruku:") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (t.pane().find("chcesz skierować wydruk:") != std::string::npos) t.keys("Enter", 800);
    }
    ASSERT_TRUE(t.wait_for("Wybór wydruku:")) << t.pane();
    t.keys("Down Enter", 1000);  // "Lista pracowników"
    for (int i = 0; i < 40 && !std::filesystem::exists(work() / "WYDRUK.PRN"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::string out = rt::cp852_to_utf8(testsupport::read_bytes(work() / "WYDRUK.PRN"));
    const std::size_t title = out.find("Lista pracowników"), first = out.find("KOWALSKI"), second = out.find("NOWAK");
    EXPECT_NE(title, std::string::npos) << out;
    EXPECT_LT(title, first) << out;
    EXPECT_LT(first, second) << out;
    EXPECT_EQ(out.find("ZWOLNIONY"), std::string::npos) << out;
    EXPECT_NE(out.find("WYKONAŁ: Administrator"), std::string::npos) << out;

    // Back to the register from whatever the print file's destination leaves open.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    for (int i = 0; i < 4 && t.pane().find("Obsługa zbiorów wydrukowych") != std::string::npos; ++i)
        t.keys("Escape", 600);
    t.keys("W", 600);
    ASSERT_TRUE(t.wait_for("Ekran")) << t.pane();
    t.keys("Enter", 600);  // "Ekran"
    ASSERT_TRUE(t.wait_for("Wybór wydruku:")) << t.pane();
    t.keys("Down Enter", 1000);
    ASSERT_TRUE(t.wait_for("Przeglądanie zbioru: $ps")) << t.pane();
    EXPECT_NE(t.pane().find("KOWALSKI"), std::string::npos) << t.pane();
    EXPECT_EQ(temp_prints(), 1);
    t.keys("Escape", 600);
    for (int i = 0; i < 20 && temp_prints() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(temp_prints(), 0);
}

}  // namespace
