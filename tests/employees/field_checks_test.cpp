// The shared field checks: what each accepts, and the exact messages of a refusal, on the headless console.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/alert_hook.hpp"
#include "employees/field_checks.hpp"
#include "employees/today.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "support/test_support.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;
using rt::Value;
using rt::dbf::FieldDef;
using rt::dbf::Workspace;

namespace {

rt::Date ymd(int y, int m, int d) { return rt::Date::from_ymd(y, m, d); }

class FieldChecks : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    std::vector<std::string> alerts;

    static Workspace& ws() { return Workspace::instance(); }

    void SetUp() override {
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        hr::set_today_source([] { return ymd(2020, 6, 15); });
        // The current employee, born 1980-05-10, and the contract types: "01" fixed-term, "02" open-ended.
        std::string pracow = (dir / "PRACOW.DBF").string();
        Workspace::create(pracow, {FieldDef{"NREWID", 'C', 5, 0, 0}, FieldDef{"D_UR", 'D', 8, 0, 0}});
        ws().use(1, pracow, "PRACOW", {rt::dbf::OpenMode::Exclusive, false});
        ASSERT_TRUE(ws().area(1).append_blank());
        ws().area(1).put("D_UR", Value(ymd(1980, 5, 10)));
        std::string kody = (dir / "KODY.DBF").string();
        Workspace::create(
            kody, {FieldDef{"TYP", 'C', 2, 0, 0}, FieldDef{"KOD", 'C', 3, 0, 0}, FieldDef{"DODAT", 'C', 10, 0, 0}});
        ws().use(2, kody, "KODY", {rt::dbf::OpenMode::Exclusive, false});
        for (const char* flag : {"T", "N"}) {
            ASSERT_TRUE(ws().area(2).append_blank());
            ws().area(2).put("DODAT", Value(flag));
        }
    }
    void contract_row(int recno) { ws().area(2).go_to(recno); }
};

TEST_F(FieldChecks, AcceptOrRefuseWithTheirOwnMessages) {
    const std::string before_birth = "Data jest wcześniejsza od daty urodzenia"_cp;
    const std::string after_today = "Data jest póżniejsza od daty systemowej"_cp;
    const std::string below_zero = "Etat musi być większy lub równy zero"_cp;
    const std::string above_two = "Etat może być co najwyżej podwójny"_cp;
    const std::string contractor =
        "Jeśli jest to pracownik pracujący na umowy zlecenia,;można go zarejestrować w ewidencji zleceniobiorców"_cp;
    const std::string end_needed = "Wymagana data końca umowy"_cp;
    const std::string end_before_hire = "Data końca umowy musi być większa lub równa dacie zatrudnienia"_cp;
    const std::string school_year = "Rok ukończenia szkoły jest mniejszy niż rok w dacie urodzenia"_cp;
    const std::string after_birth = "Data musi być większa od daty urodzenia pracownika"_cp;
    const std::string bad_range = "Nieprawidłowy zakres dat!"_cp;
    const std::string leave_before_hire =
        "Data, od kiedy należny urlop jest wcześniejsza;od daty zatrudnienia pracownika"_cp;
    const rt::Date birth = ymd(1980, 5, 10), hire = ymd(2010, 3, 1), none;

    struct Case {
        const char* what;
        std::function<bool()> check;
        bool accepted;
        std::vector<std::string> messages;
    } cases[] = {
        {"SPRDATE after birth", [&] { return hr::SPRDATE(ymd(1980, 5, 11), birth); }, true, {}},
        {"SPRDATE on birth", [&] { return hr::SPRDATE(birth, birth); }, false, {before_birth}},
        {"SPRDATE before birth", [&] { return hr::SPRDATE(ymd(1970, 1, 1), birth); }, false, {before_birth}},
        {"SPRDATE empty", [&] { return hr::SPRDATE(none, birth); }, true, {}},
        {"SPRD_UR today", [&] { return hr::SPRD_UR(ymd(2020, 6, 15)); }, true, {}},
        {"SPRD_UR tomorrow", [&] { return hr::SPRD_UR(ymd(2020, 6, 16)); }, false, {after_today}},
        {"SPRD_UR empty", [&] { return hr::SPRD_UR(none); }, true, {}},
        {"ETATD 1", [&] { return hr::ETATD(1, false); }, true, {}},
        {"ETATD 2", [&] { return hr::ETATD(2, false); }, true, {}},
        {"ETATD 2.01", [&] { return hr::ETATD(2.01, true); }, false, {above_two}},
        {"ETATD -0.5", [&] { return hr::ETATD(-0.5, true); }, false, {below_zero}},
        {"ETATD 0 while entering", [&] { return hr::ETATD(0, false); }, true, {contractor}},
        {"ETATD 0 final pass", [&] { return hr::ETATD(0, true); }, true, {}},
        {"SPRD_UM fixed-term without end",
         [&] {
             contract_row(1);
             return hr::SPRD_UM("01", none, hire);
         },
         false,
         {end_needed}},
        {"SPRD_UM open-ended without end",
         [&] {
             contract_row(2);
             return hr::SPRD_UM("02", none, hire);
         },
         true,
         {}},
        {"SPRD_UM end on hire",
         [&] {
             contract_row(1);
             return hr::SPRD_UM("01", hire, hire);
         },
         true,
         {}},
        {"SPRD_UM end before hire",
         [&] {
             contract_row(2);
             return hr::SPRD_UM("02", hire - 1, hire);
         },
         false,
         {end_before_hire}},
        {"SPRUCZRO after birth year", [&] { return hr::SPRUCZRO(1981, birth); }, true, {}},
        {"SPRUCZRO birth year", [&] { return hr::SPRUCZRO(1980, birth); }, false, {school_year}},
        {"SPRUCZRO empty", [&] { return hr::SPRUCZRO(0, birth); }, true, {}},
        {"DATAZAT in order", [&] { return hr::DATAZAT("", ymd(2000, 1, 1), ymd(2000, 1, 1)); }, true, {}},
        {"DATAZAT open end", [&] { return hr::DATAZAT("", ymd(2000, 1, 1), none); }, true, {}},
        {"DATAZAT on birth", [&] { return hr::DATAZAT("", birth, none); }, false, {after_birth}},
        {"DATAZAT empty from", [&] { return hr::DATAZAT("", none, ymd(2000, 1, 1)); }, false, {after_birth}},
        {"DATAZAT reversed", [&] { return hr::DATAZAT("", ymd(2000, 1, 2), ymd(2000, 1, 1)); }, false, {bad_range}},
        {"DATAZAT both",
         [&] { return hr::DATAZAT("", ymd(1970, 1, 2), ymd(1970, 1, 1)); },
         false,
         {after_birth, bad_range}},
        {"SPRD_URL on hire", [&] { return hr::SPRD_URL(hire, hire); }, true, {}},
        {"SPRD_URL before hire", [&] { return hr::SPRD_URL(hire - 1, hire); }, false, {leave_before_hire}},
        {"SPRD_URL empty", [&] { return hr::SPRD_URL(none, hire); }, true, {}},
    };
    for (auto& c : cases) {
        alerts.clear();
        h.input().clear_tones();
        EXPECT_EQ(c.check(), c.accepted) << c.what;
        EXPECT_EQ(alerts, c.messages) << c.what;
        // A refusal rings once, even with two messages.
        EXPECT_EQ(h.input().tones().size(), c.accepted ? 0u : 1u) << c.what;
    }
}

TEST_F(FieldChecks, ByNameTakeTheFormsArguments) {
    auto call = [](const char* name, std::vector<Value> args) { return rt::functions().call(name, args).logical(); };
    EXPECT_FALSE(call("SPRDATE", {Value(ymd(1980, 5, 10)), Value(ymd(1980, 5, 10))}));
    EXPECT_TRUE(call("SPRD_UR", {Value(rt::Date())}));
    EXPECT_FALSE(call("ETATD", {Value::integer(3), Value(true)}));
    EXPECT_TRUE(call("ETATD", {Value::integer(0), Value(true)}));
    contract_row(1);
    EXPECT_FALSE(call("SPRD_UM", {Value("01"), Value(rt::Date()), Value(ymd(2010, 3, 1))}));
    EXPECT_FALSE(call("SPRUCZRO", {Value::integer(1979), Value(ymd(1980, 5, 10))}));
    EXPECT_FALSE(call("DATAZAT", {Value("UC"), Value(rt::Date()), Value(rt::Date())}));
    EXPECT_TRUE(call("DATAZAT", {Value("UC"), Value(ymd(2001, 1, 1)), Value(rt::Date())}));
}

}  // namespace
