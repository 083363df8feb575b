// The card's side dialogs: the additional addresses (saved only with right 0, a cut country name kept), the
// previous employer's leave (editable under 12 months), the exemption months and the FP suggestion, the data
// protection text, and nothing written while another process holds the employee.
#include <gtest/gtest.h>

#include "../../catalog/holder.hpp"
#include "card_form_fixture.hpp"
#include "employees/card_register/side_dialogs.hpp"
#include "employees/dictionaries/countries.hpp"
#include "employees/document_emission.hpp"
#include "employees/table_ids.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using rt::Value;

class SideDialogs : public CardFormFixture {
protected:
    SideDialogs() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(225, std::nullopt, "AE"));  // KRAJP
        // The leave the change recomputes, and the absences it counts.
        for (int id : {hr::kUrlopId, 155}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
        add("KRAJP", {{"KODKRAJU", Value("PL")}, {"OPIS", Value("POLSKA")}});
        add("KRAJP", {{"KODKRAJU", Value("BA")}, {"OPIS", Value("BOŚNIA I HERCEGOWINA"_cp)}});
        add("KRAJP", {{"KODKRAJU", Value("DE")}, {"OPIS", Value("NIEMCY")}});
        employee(
            "5", " ", "KOWALSKI", "JAN",
            {{"D_DEZA", Value(D(2024, 2, 1))}, {"ZMIASTO", Value("SARAJEWO")}, {"ZKRAJ", Value("BOŚNIA I HERCEG"_cp)}});
        employee("6", " ", "NOWAK", "ANNA", {{"D_DEZA", Value(D(2022, 1, 1))}, {"URLDOT", Value::integer(3)}});
        right_ = true;
        hr::RegisterServices rights = hr::register_services();
        rights.user_right = [this](int level) { return level == 0 ? right_ : true; };
        hr::set_register_services(std::move(rights));
        go_employee("5");
    }
    std::string field(const char* name) { return area("PRACOW").get(std::string_view(name)).text(); }
    double number(const char* name) { return area("PRACOW").get(std::string_view(name)).number(); }
    // Another process holds the current employee until the holder goes.
    std::unique_ptr<cattest::Holder> hold_employee() {
        const std::string path = area("PRACOW").table().path();
        const std::uint32_t rec = area("PRACOW").recno();
        return std::make_unique<cattest::Holder>([path, rec] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, path, "INNY", {rt::dbf::OpenMode::Shared, false});
            return w.area(400).lock_record(rec);
        });
    }
    bool alerted(const std::string& m) const { return std::find(alerts.begin(), alerts.end(), m) != alerts.end(); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    bool right_ = true;
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST(SideDialogRules, ExemptionMonthsCountBothEndsAndNeedBoth) {
    const struct {
        const char *from, *to;
        int months;
    } cases[] = {{"202411", "202502", 4}, {"202401", "202401", 1}, {"202401", "202412", 12},
                 {"      ", "202502", 0}, {"202411", "      ", 0}, {"202413", "202502", 0}};
    for (const auto& k : cases) EXPECT_EQ(hr::exemption_months(k.from, k.to), k.months) << k.from << "-" << k.to;
    const struct {
        const char* ym;
        bool valid;
    } months[] = {{"202401", true}, {"202412", true}, {"202400", false}, {"202413", false}, {"2024 1", false}};
    for (const auto& k : months) EXPECT_EQ(hr::valid_year_month(k.ym), k.valid) << k.ym;
}

TEST(SideDialogRules, TheFpSuggestionFollowsTheDisabilityDegree) {
    std::vector<Value> store(25, Value::number(0, 2));
    store[7] = Value::number(0.5, 2);    // rate 8
    store[14] = Value::number(2.45, 2);  // rate 15
    const struct {
        int degree;
        std::optional<double> rate;
    } cases[] = {{0, std::nullopt}, {3, std::nullopt}, {6, 0.5}, {2, 2.45}, {1, 2.45}};
    for (const auto& k : cases) EXPECT_EQ(hr::suggested_fp_rate(k.degree, store), k.rate) << k.degree;
}

TEST(SideDialogRules, PreviousLeaveIsEditableUnderTwelveMonthsByTheYearEnd) {
    const struct {
        rt::Date hired;
        bool editable;
    } cases[] = {{D(2024, 2, 1), true}, {D(2024, 1, 1), true}, {D(2023, 12, 31), false}, {D(2022, 1, 1), false}};
    for (const auto& k : cases) EXPECT_EQ(hr::previous_leave_editable(k.hired, 2024), k.editable);
}

TEST(SideDialogRules, TheDataProtectionText) {
    EXPECT_EQ(hr::data_protection_text(D(2024, 3, 5), "ADMIN", true),
              "Data wprowadzenia do systemu: 2024.03.05     ;Identyfikator wprowadzającego: ADMIN           ;;"
              "Nie zgłoszono sprzeciwu, o którym mowa;w art.32 ust.1 pkt 8 o ochronie danych osobowych"_cp);
    EXPECT_NE(hr::data_protection_text({}, "", false).find("Zgłoszono sprzeciw, o którym mowa"_cp), std::string::npos);
}

// "Wydruk" of the data protection emits its document and hands the dialog's argument on as the printed flag, which
// keeps what it held when nothing went out; "Powrót" emits nothing.
TEST_F(SideDialogs, DataProtectionWydrukEmitsItsDocument) {
    std::vector<std::string> emitted;
    bool emits = true;
    hr::EmployeeDocuments d = hr::employee_documents();
    d.document = [&](rt::Console&, const std::string& code, const std::string& title) {
        emitted.push_back(code + " " + title);
        return emits;
    };
    hr::set_employee_documents(std::move(d));
    const struct {
        std::vector<int> keys;
        bool emits;
        Value before, after;
    } cases[] = {
        {{key::Enter}, true, Value(false), Value(false)},             // Powrót
        {{key::Right, key::Enter}, true, Value(false), Value(true)},  // Wydruk
        {{key::Right, key::Enter}, false, Value(true), Value(true)},
        {{key::Right, key::Enter}, false, Value(), Value(false)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(&k - cases);
        emitted.clear();
        emits = k.emits;
        Value printed = k.before;
        for (int code : k.keys) in().push_key(code);
        hr::OCHRONADANYCH(&printed);
        EXPECT_EQ(emitted.size(), k.keys.size() - 1);
        for (const std::string& e : emitted) EXPECT_EQ(e, "OD OCHRONA DANYCH OSOBOWYCH");
        EXPECT_EQ(printed, k.after);
    }
    // By name the argument passed by reference is the flag.
    emits = true;
    std::vector<Value> args{Value(false)};
    in().push_keys({key::Right, key::Enter});
    rt::functions().call("OCHRONADANYCH", std::span<Value>(args));
    EXPECT_EQ(args[0], Value(true));
}

TEST_F(SideDialogs, AddressesAreSavedOnlyWithRightZeroAndACutCountryNameIsKept) {
    // A stored name is cut to 15 characters; only a name of that length is taken for the start of a longer one.
    EXPECT_EQ(hr::PODAJKODKR("BOŚNIA I HERCEG"_cp), "BA");
    EXPECT_EQ(hr::PODAJKODKR("BOŚNIA"_cp), "  ");
    for (bool right : {false, true}) {
        right_ = right;
        in().push_text("31000");
        in().push_keys({key::PgDn});
        hr::ADRESKORESP();
        EXPECT_EQ(field("ZKOD"), right ? "31000" : "     ") << right;
    }
    EXPECT_EQ(field("ZKRAJ"), "BOŚNIA I HERCEG"_cp);
    EXPECT_EQ(field("ZMIASTO"), rt::fmt::padr("SARAJEWO", 20));
    EXPECT_EQ(field("KKRAJ"), rt::fmt::padr("POLSKA", 15)) << "an empty country shows and is saved as Poland";
}

TEST_F(SideDialogs, PreviousLeaveChangesWhileEditableOnly) {
    in().push_text("5");
    in().push_keys({key::PgDn});
    hr::F_URLDOT();
    EXPECT_EQ(number("URLDOT"), 5);

    go_employee("6");
    in().push_text("9");
    in().push_keys({key::PgDn});
    hr::F_URLDOT();
    EXPECT_EQ(number("URLDOT"), 3) << "hired two years before: shown, not changed";
}

TEST_F(SideDialogs, NothingIsWrittenWhileAnotherProcessHoldsTheEmployee) {
    auto other = hold_employee();
    ASSERT_TRUE(other->taken());
    in().push_text("5");
    in().push_keys({key::PgDn});
    hr::F_URLDOT();
    in().push_keys({key::PgDn});
    hr::OBSLUGA_FP();
    in().push_text("31000");
    in().push_keys({key::PgDn});
    hr::ADRESKORESP();
    area("PRACOW").go_to(area("PRACOW").recno());
    EXPECT_EQ(number("URLDOT"), 0);
    EXPECT_EQ(field("FPMIN"), " ");
    EXPECT_EQ(field("ZKOD"), "     ");
    EXPECT_EQ(std::count(alerts.begin(), alerts.end(),
                         "Nie udało się zapisać danych pracownika;proszę spróbować jeszcze raz"_cp),
              3);
}

TEST_F(SideDialogs, FundRatesWriteTheBoxesAndThePeriodsWithTheirTotal) {
    auto& wa = area("PRACOW");
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("FPZWOD", Value("202411"));
    wa.put("FPZWDO", Value("202502"));
    wa.put("FPZWOD3", Value("202401"));
    wa.put("FPZWDO3", Value("202401"));
    wa.put("FPMIN", Value("T"));
    wa.commit();
    wa.unlock_all();
    in().push_keys({key::PgDn});
    hr::OBSLUGA_FP();
    EXPECT_EQ(number("FPZWILMC"), 5);
    EXPECT_EQ(field("FPMIN"), "T");
    EXPECT_EQ(field("FPZWZLEC"), " ");
    EXPECT_EQ(field("FPZWOD"), "202411");
}

TEST_F(SideDialogs, AnExemptionEndingBeforeItsStartIsRefused) {
    auto& wa = area("PRACOW");
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("FPZWOD", Value("202502"));
    wa.put("FPZWDO", Value("202411"));
    wa.commit();
    wa.unlock_all();
    in().push_keys({key::PgDn, key::Esc, key::Esc});
    hr::OBSLUGA_FP();
    EXPECT_TRUE(alerted("Błędnie wypełniony zakres zwolnienia"_cp));
    EXPECT_EQ(number("FPZWILMC"), 0) << "nothing saved";
}

}  // namespace
