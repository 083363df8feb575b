// The passes over many employees keep their tables open: the sample employees, the new HR year and the seniority and
// leave verifications open a handful of tables in all, never a table per employee.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/table_ids.hpp"
#include "employees/year/new_year.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/fs/paths.hpp"
#include "system/install/demo_install.hpp"
#include "system/system_by_name.hpp"
#include "tests/support/test_support.hpp"
#include "worktime/calendar_tables.hpp"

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

// Leaving the automatic rows alone when they would come out the same must give what deleting and writing them again
// gives: the sample firm, with rows a clerk changed, recounted both ways on two copies.
TEST_F(BulkPasses, TheDueLeaveRecountGivesWhatDeletingAndWritingAgainGives) {
    constexpr int kEmployees = 150;
    ASSERT_EQ(hr::install::add_sample(kEmployees, year), kEmployees);
    ws().close_all();
    hr::install::use_data_classes();
    auto open = [] {
        for (int id : {hr::kPracowId, hr::kUrlopId, hr::kPopsId, hr::kAbsencId, hr::kKalengrId, hr::kKalenId})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "")) << id;
    };
    // The automatic rows, in turn, as a clerk may have left them.
    open();
    {
        auto& wa = ws().area(ws().area_of("URLOP"));
        const int kodu = wa.field_index("KODU"), dniu = wa.field_index("DNIU"), recznie = wa.field_index("RECZNIE"),
                  rbgu = wa.field_index("RBGU"), opisu = wa.field_index("OPISU"), uzytk = wa.field_index("UZYTK");
        int n = 0;
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            if (wa.get_text(kodu) != "UN " || wa.get_text(recznie) != " ") continue;
            ASSERT_TRUE(wa.lock_record(0));
            switch (n++ % 6) {
                case 0: wa.put_number(dniu, wa.get_number(dniu) + 1); break;  // other days
                case 1: wa.put_number(rbgu, wa.get_number(rbgu) - 4); break;  // other hours
                case 2: wa.put_text(recznie, "T"); break;                     // taken as entered by hand
                case 3: wa.put_text(opisu, "poprawiony"); break;              // another text
                case 4: wa.put_text(uzytk, "XX"); break;                      // a field it never writes
                default: break;                                               // as it was written
            }
            wa.commit();
            wa.unlock_record(wa.recno());
        }
        ASSERT_GT(n, kEmployees / 2);
    }
    ws().close_all();
    testsupport::TempDir other;
    std::filesystem::copy(dir.path(), other.path(), std::filesystem::copy_options::recursive);

    // Every employed person's rows of the year, one way or the other; the live rows as a user reads them.
    std::string urlop_path;
    auto recount = [&](const std::function<void(const std::string&)>& each) {
        open();
        auto& pracow = ws().area(ws().area_of("PRACOW"));
        for (std::uint32_t rec : employed()) {
            pracow.go_to(rec);
            each(pracow.get_text(pracow.field_index("NREWID")));
        }
        auto& wa = ws().area(ws().area_of("URLOP"));
        urlop_path = wa.table().path();
        std::vector<std::string> rows;
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (!wa.deleted()) rows.push_back(wa.record_buffer());
        std::sort(rows.begin(), rows.end());
        ws().close_all();
        return rows;
    };
    const auto kept = recount([&](const std::string& n) { hr::recount_due_leave(n, year, year, 8); });
    rt::fs::set_root(other.path());
    const auto rewritten = recount([&](const std::string& n) {
        hr::USUNURLOP(n, "UN ", year, year);
        hr::NALICZURLOP(year, year, 8);
    });
    EXPECT_EQ(kept, rewritten);

    // Once recounted, a second recount writes nothing.
    auto file = [&] {
        std::ifstream in(urlop_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = file();
    EXPECT_EQ(recount([&](const std::string& n) { hr::recount_due_leave(n, year, year, 8); }), rewritten);
    EXPECT_TRUE(file() == before);
}

}  // namespace
