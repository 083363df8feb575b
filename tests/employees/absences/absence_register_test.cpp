// The register's check and write callbacks: the check runs every refusal before the engine appends, the write
// only writes what the check accepted.
#include <gtest/gtest.h>

#include "absence_fixture.hpp"
#include "catalog/holder.hpp"
#include "employees/absences/absence_register.hpp"
#include "employees/container.hpp"
#include "screen/registers/register.hpp"

namespace {

class AbsenceCallbacks : public AbsenceFixture {
protected:
    void SetUp() override {
        AbsenceFixture::SetUp();
        auto& pw = area(150);
        pw.go_top();
        ws().select(ws().area_of("ABSENC"));
    }
    rt::Value form(rt::Date from, rt::Date to, const char* kind, const char* kodch = "  ") {
        rt::Value values;
        rt::Value mode("D");
        call_with("US_ABSENC", {mode}, values);
        auto& a = values.array_items();
        a[14] = rt::Value(from);
        a[15] = rt::Value(to);
        a[17] = rt::Value(kind);
        a[18] = rt::Value(kodch);
        return values;
    }
    rt::Value call_with(const char* name, std::vector<rt::Value> args, rt::Value& values) {
        return hr::call_callback(name, std::move(args), values);
    }
    // What the engine does between the check and the write: append a record and leave it current and locked.
    void engine_append() {
        auto& wa = area(hr::kAbsencId);
        ASSERT_TRUE(wa.append_blank());
    }
};

TEST_F(AbsenceCallbacks, ARefusedCheckLeavesNoRecordAndTheWriteWritesWhatWasChecked) {
    stored(D(2024, 1, 1), D(2024, 6, 9), "CD", -1, 0, "A ");
    const auto before = area(hr::kAbsencId).reccount();
    rt::Value values = form(D(2024, 6, 10), D(2024, 7, 9), "CD", "A ");
    ui->answers = {"Rezygnacja"};
    EXPECT_FALSE(call_with("SP_ABSENC", {rt::Value("D")}, values).logical());
    EXPECT_EQ(area(hr::kAbsencId).reccount(), before);

    ui->answers = {"Akceptacja"};
    ASSERT_TRUE(call_with("SP_ABSENC", {rt::Value("D")}, values).logical());
    // The employee stays locked between the check and the write: another station cannot take him.
    {
        const std::string path = area(150).table().path();
        cattest::Holder other([path] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, path, "PRACOW2", {});
            w.area(400).go_top();
            return w.area(400).lock_record(0);
        });
        EXPECT_FALSE(other.taken());
    }
    engine_append();
    call_with("RP_ABSENC", {rt::Value("D")}, values);
    area(hr::kAbsencId).unlock_all();
    EXPECT_FALSE(area(150).is_locked(1));
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].days, 30);
    EXPECT_EQ(r[1].kodch, "A ");
    cattest::Holder after([path = area(150).table().path()] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, path, "PRACOW2", {});
        w.area(400).go_top();
        return w.area(400).lock_record(0);
    });
    EXPECT_TRUE(after.taken()) << "the write lets the employee go";
}

TEST_F(AbsenceCallbacks, TheCheckRefusesWhatTheFormsChecksWould) {
    stored(D(2024, 6, 3), D(2024, 6, 7), "CD");
    rt::Value values = form(D(2024, 6, 10), D(2024, 6, 1), "CD");
    EXPECT_FALSE(call_with("SP_ABSENC", {rt::Value("D")}, values).logical());
    values = form(D(2024, 6, 1), D(2024, 6, 12), "CD");
    EXPECT_FALSE(call_with("SP_ABSENC", {rt::Value("D")}, values).logical());
    EXPECT_EQ(ui->refusals, (std::vector<std::string>{"Data końca nie może być mniejsza od daty początku absencji"_cp,
                                                      "Absencja obejmuje inną absencję"_cp}));
}

TEST_F(AbsenceCallbacks, HiringModeTakesTheSettledDays) {
    hr::CONTAINER(1, rt::Value("PRZYJ"));
    rt::Value values = form(D(2024, 6, 3), D(2024, 6, 7), "CD");
    values.array_items()[19] = rt::Value::integer(5);
    ASSERT_TRUE(call_with("SP_ABSENC", {rt::Value("D")}, values).logical());
    engine_append();
    call_with("RP_ABSENC", {rt::Value("D")}, values);
    area(hr::kAbsencId).unlock_all();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].unsettled, 0);
}

TEST_F(AbsenceCallbacks, DeletingLeaveTakesItOffTheCounters) {
    const auto rec = stored(D(2024, 6, 3), D(2024, 6, 4), "UW", 2, 16);
    set_employee_field("POZOSTRBG", rt::Value::number(40, 2));
    area(hr::kAbsencId).go_to(rec);
    rt::Value values;
    EXPECT_TRUE(call_with("KAS_ABSENC", {rt::Value::integer(10), rt::Value("K")}, values).logical());
    EXPECT_EQ(employee_field("POZOSTRBG").number(), 24);
}

TEST_F(AbsenceCallbacks, TheKindsOfTheDictionary) {
    hr::KELPOPEN(164, std::nullopt, "ACE");
    EXPECT_TRUE(hr::absence_kinds().empty());
}

}  // namespace
