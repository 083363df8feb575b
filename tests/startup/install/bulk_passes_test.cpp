// The passes over many employees keep their tables open: the sample employees, the new HR year and the seniority and
// leave verifications open a handful of tables in all, never a table per employee.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/year/new_year.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/paths.hpp"
#include "support/test_support.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::dbf::ws;

class CountingDriver : public rt::dbf::DriverDecorator {
public:
    using DriverDecorator::DriverDecorator;
    std::unique_ptr<rt::dbf::Table> open(const rt::dbf::OpenRequest& req) override {
        ++opens;
        return DriverDecorator::open(req);
    }
    int opens = 0;
};

class BulkPasses : public ::testing::Test {
protected:
    void SetUp() override {
        rt::fs::set_root(dir.path());
        hr::register_system_functions();
        hr::install::make_installation("haslo", year);
        ws().close_all();
    }
    void TearDown() override {
        if (previous_) rt::dbf::set_default_driver(previous_);
        ws().close_all();
    }
    // Counts the tables opened from here on.
    CountingDriver& count() {
        counting_ = std::make_shared<CountingDriver>(rt::dbf::default_driver());
        previous_ = rt::dbf::set_default_driver(counting_);
        return *counting_;
    }
    std::vector<std::uint32_t> employed() {
        std::vector<std::uint32_t> out;
        EXPECT_TRUE(hr::KELPOPEN(150, std::nullopt, ""));
        auto& wa = ws().current();
        const int zwoln = wa.field_index("ZWOLN");
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get_text(zwoln) == " ") out.push_back(wa.recno());
        return out;
    }

    const int year = rt::Date::today().ymd().year;
    testsupport::TempDir dir;
    std::shared_ptr<CountingDriver> counting_;
    std::shared_ptr<rt::dbf::TableDriver> previous_;
};

TEST_F(BulkPasses, SampleEmployeesOpenTheirTablesOnceNotPerEmployee) {
    constexpr int kEmployees = 400;
    CountingDriver& c = count();
    ASSERT_EQ(hr::install::add_sample(kEmployees, year), kEmployees);
    EXPECT_LE(c.opens, kEmployees / 2);
    EXPECT_LE(c.opens, 60);
}

TEST_F(BulkPasses, TheNewYearAndTheVerificationsKeepTheirTablesOpen) {
    constexpr int kEmployees = 120;
    ASSERT_EQ(hr::install::add_sample(kEmployees, year), kEmployees);
    ws().close_all();
    hr::install::use_data_classes();
    struct Case {
        const char* pass;
        std::function<bool()> run;
    } cases[] = {
        {"new HR year",
         [this] {
             const hr::YearClosing d = hr::close_hr_year(year + 1, [](const std::string&, int) { return 4; });
             return d.ran && d.failed.empty();
         }},
        {"seniority verification",
         [] {
             const auto failed = hr::verify_seniority_of_employed();
             return failed && failed->empty();
         }},
        {"leave verification",
         [this] {
             const std::vector<std::uint32_t> people = employed();
             const auto failed = hr::verify_leave_of(people, true, true, year, year);
             return failed && failed->empty();
         }},
    };
    for (const Case& p : cases) {
        SCOPED_TRACE(p.pass);
        ws().close_all();
        CountingDriver& c = count();
        EXPECT_TRUE(p.run());
        EXPECT_LE(c.opens, 25);
        rt::dbf::set_default_driver(previous_);
        previous_.reset();
    }
}

}  // namespace
