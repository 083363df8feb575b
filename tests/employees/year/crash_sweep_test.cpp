// Closing the HR year and the seniority and leave verifications run again and again from the same files, the n-th
// file change of each run failing or ending the process, for every n a run reaches: after each, the next open finds
// every table as it was before the operation or as the operation leaves it, every index exact, no journal left, and
// a notice naming the operation whenever its journal was left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "catalog/journal.hpp"
#include "catalog/opener.hpp"
#include "employees/today.hpp"
#include "employees/year/new_year.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/fault.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/stores/stores.hpp"
#include "tests/support/crash_sweep.hpp"
#include "tests/support/rows.hpp"
#include "year_fixture.hpp"

namespace {

namespace fault = rt::fs::fault;
using rt::Value;

// The tables the operations read and write, opened again after every run.
constexpr int kTables[] = {150, hr::kPopsId, hr::kUrlopId, hr::kKalengrId, hr::kAbsencId, hr::kKalenId, 158};

struct Operation {
    const char* name;  // as the notice names it (UTF-8)
    std::function<void()> run;
};

class YearCrashSweep : public YearFixture {
protected:
    YearCrashSweep() : install_console_(hc_.console()) {}

    void SetUp() override {
        YearFixture::SetUp();
        hr::set_today_source([] { return D(2025, 1, 5); });
        open_year(2024);
        ASSERT_GT(hr::generate_year("S", 2024, {}), 0);
        ASSERT_GT(hr::generate_year("S", 2025, {}), 0);
    }
    // Each operation's people, few: every run of a sweep starts from the files as they are then.
    void prepare(const std::function<void()>& people) {
        people();
        ASSERT_TRUE(hr::KELPOPEN(151, std::nullopt, "AE"));  // the yearly rows a leave verification reads
        folder_ = std::filesystem::path(area("PRACOW").table().path()).parent_path();
        ws().close_all();
        start_ = std::make_unique<testsupport::FolderCopy>(folder_);
    }
    // Leave of the year being closed, an extra leave row and a balance of the year before.
    void with_leave() {
        person("   001", D(2020, 1, 1), D(2010, 1, 1));
        row("   001", D(2023, 12, 31), "BZ", 2, 16);
        row("   001", D(2024, 1, 1), "UN", 26, 208);
        row("   001", D(2024, 4, 1), "UD", 3, 24);
        absence("   001", D(2024, 7, 1), D(2024, 7, 5), "UW", 5, 40);
        person("   003", D(2019, 1, 1), D(2019, 1, 1), "M", D(2024, 6, 30));  // dismissed: left alone
    }
    // A previous job the seniority does not count yet.
    void with_previous_job() {
        person("   002", D(2022, 3, 1), D(2022, 3, 1), "K");
        row("   002", D(2024, 1, 1), "UN", 20, 160);
        auto& popz = area("POPZ");
        testsupport::append_row(popz, {{"NREWID", Value("   002")},
                                       {"DATAP", Value(D(2012, 3, 1))},
                                       {"DATAZ", Value(D(2022, 2, 28))},
                                       {"STAZ", Value("O")}});
    }

    static void open_year(int y) {
        hr::Items items = hr::INICKADUP();
        items[3] = Value::integer(y);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
    }
    void open() {
        for (int id : kTables) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "O")) << id;
    }
    // The files as the test began, open, and the year before the one to open.
    void fresh() {
        ws().close_all();
        start_->put_back();
        open_year(2024);
        open();
        while (hc_.console().inkey() != 0) {}
        hc_.console().clear_typeahead();
    }

    // The tables and the open HR year as the settings file holds it: one state of the operation.
    static testsupport::TablesState state() {
        testsupport::TablesState s = testsupport::tables_state();
        const rt::Value y = hr::INICKADUP()[3];
        s["open HR year"] = {y.is_number() ? std::to_string(static_cast<int>(y.number())) : "?"};
        return s;
    }

    // Before and after an uninterrupted run of the operation.
    void learn(const Operation& op) {
        fresh();
        before_ = state();
        op.run();
        ws().close_all();
        open();
        after_ = state();
        ASSERT_NE(before_, after_);
    }

    void check_after(const Operation& op, int journal_left) {
        open();
        EXPECT_EQ(testsupport::mixed_tables(state(), before_, after_), "");
        EXPECT_EQ(testsupport::index_faults(), "");
        EXPECT_EQ(testsupport::torn_tails(), "");
        EXPECT_EQ(testsupport::journals_in(folder_), 0);
        EXPECT_EQ(testsupport::journal_copies_in(folder_), 0);
        testsupport::expect_interrupted_notice(op.name, journal_left != 0);
    }

    // One run: from the plan's change on nothing reaches the files (a crash), or that change fails.
    bool run_in_process(const Operation& op, const fault::Plan& plan) {
        fresh();
        testsupport::FatalErrors fatal;
        fault::arm(plan);
        try {
            op.run();
        } catch (const std::exception&) {}
        const bool fired = fault::fired();
        ws().close_all();  // a dead process's files close with nothing more written
        const int left = testsupport::journals_in(folder_, true);
        fault::disarm();
        check_after(op, left);
        return fired;
    }

    void sweep(const Operation& op) {
        learn(op);
        if (HasFatalFailure()) return;
        testsupport::sweep(testsupport::every_fault(),
                           [&](const fault::Plan& plan) { return run_in_process(op, plan); });
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::filesystem::path folder_;
    std::unique_ptr<testsupport::FolderCopy> start_;
    testsupport::TablesState before_, after_;
};

// Records the tables opened exclusively.
class ModeSpy : public rt::dbf::DriverDecorator {
public:
    using DriverDecorator::DriverDecorator;
    std::unique_ptr<rt::dbf::Table> open(const rt::dbf::OpenRequest& req) override {
        if (req.options.mode == rt::dbf::OpenMode::Exclusive) exclusive.insert(rt::upper(req.alias));
        return DriverDecorator::open(req);
    }
    std::set<std::string> exclusive;
};

// The operation with the tables closed, as the menus leave them: it takes them to itself (nobody else has them
// open), and its journal keeps a copy of each table it writes.
Operation to_itself(const Operation& op) {
    return {op.name, [op] {
                rt::dbf::Workspace::instance().close_all();
                auto spy = std::make_shared<ModeSpy>(rt::dbf::default_driver());
                auto previous = rt::dbf::set_default_driver(spy);
                struct Back {
                    std::shared_ptr<rt::dbf::TableDriver> d;
                    ~Back() { rt::dbf::set_default_driver(d); }
                } back{previous};
                op.run();
                // Not the crash runs' business: the learning run sees each table it writes taken exclusively.
                if (!rt::fs::fault::fired()) {
                    EXPECT_TRUE(spy->exclusive.count("PRACOW"));
                    EXPECT_TRUE(spy->exclusive.count("URLOP"));
                }
            }};
}

TEST_F(YearCrashSweep, ClosingTheYear) {
    prepare([this] { with_leave(); });
    sweep({"Zamknięcie roku kadrowego 2024", [] {
               // The additional leave carried over when asked.
               (void)hr::close_hr_year(2025, [](const std::string&, int) { return 1; });
           }});
}

TEST_F(YearCrashSweep, SeniorityVerification) {
    prepare([this] { with_previous_job(); });
    sweep({"Weryfikacja stażu pracy", [this] { hr::WESTGLOB(hc_.console()); }});
}

TEST_F(YearCrashSweep, ClosingTheYearWithTheTablesToItself) {
    prepare([this] { with_leave(); });
    sweep(to_itself({"Zamknięcie roku kadrowego 2024",
                     [] { (void)hr::close_hr_year(2025, [](const std::string&, int) { return 1; }); }}));
}

TEST_F(YearCrashSweep, SeniorityVerificationWithTheTablesToItself) {
    prepare([this] { with_previous_job(); });
    sweep(to_itself({"Weryfikacja stażu pracy", [this] { hr::WESTGLOB(hc_.console()); }}));
}

TEST_F(YearCrashSweep, LeaveVerification) {
    prepare([this] { with_leave(); });
    sweep({"Weryfikacja urlopów", [this] {
               go_to("   001");
               (void)hr::WERYURLOP(true, true, 2024, 2025);
           }});
}

TEST_F(YearCrashSweep, LeaveVerificationWithTheTablesToItself) {
    prepare([this] { with_leave(); });
    std::uint32_t first = 0;
    {
        open();
        go_to("   001");
        first = area("PRACOW").recno();
        ws().close_all();
    }
    sweep(to_itself({"Weryfikacja urlopów", [first] { (void)hr::verify_leave_of({first}, true, true, 2024, 2025); }}));
}

}  // namespace
