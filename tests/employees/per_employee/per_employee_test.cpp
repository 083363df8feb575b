// The per-employee register frame: stepping between employees never leaves the view, the department restriction
// is dropped on entry only when its index is no longer the order, the frame's variables and hot keys, the work
// area and the trace slot afterwards.
#include "employees/per_employee/per_employee.hpp"

#include <filesystem>

#include "../card/card_fixture.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/register.hpp"
#include "startup/trace.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

// A register over the family table that draws each row's surname and notes what the frame declared.
class Probe : public hr::RegisterCallbacks {
public:
    bool supplies(hr::Slot s) const override {
        return s == hr::Slot::Row || s == hr::Slot::Header || s == hr::Slot::BarSetup;
    }
    void row(int r, char, bool, Value&) override {
        auto& ws = rt::dbf::Workspace::instance();
        rt::console().write_at(r, 2, ws.area(ws.area_of("RODZINA")).get("NAZWR").text().substr(0, 20));
    }
    void header(Value&) override { hr::draw_per_employee_frame("TEST"); }
    void bar_setup(char mode, Value&) override {
        if (mode != 'M') return;
        for (const char* n : {"NT", "ZBS", "PGDN", "PGUP", "GO_TOP"})
            if (const Value* v = rt::memvars().find(n)) seen[n] = *v;
        // Only the stepping keys and the end are needed here.
        for (int n : {1, 4, 5, 6, 8, 9}) rt::memvars().find("AM_K")->array_items()[n - 1] = Value::integer(0);
        hr::per_employee_bar(hiring, "RODZINA");
        items.clear();
        for (const Value& v : rt::memvars().find("AM_K")->array_items()) items.push_back(v.is_text() ? v.text() : "");
        keys = hr::GETHOTKEYS();
    }
    bool hiring = false;
    std::map<std::string, Value> seen;
    std::vector<std::string> items;
    Value keys;
};

class PerEmployee : public CardFixture {
protected:
    PerEmployee() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFixture::SetUp();
        for (int id : {150, 157, 156, 164}) open(id);
        employee("1", " ", "Adamski", "1");
        employee("2", " ", "Borek", "10");
        employee("3", "T", "Cichy", "1");
        employee("4", "T", "Dudek", "2");
        employee("5", "Z", "Ekiert", "1");
        for (auto [nr, name] : {std::pair{"     1", "ADAMSKA"}, {"     2", "BOREK JAN"}, {"     2", "BOREK OLA"}})
            add("RODZINA", {{"NREWID", Value(nr)}, {"NAZWR", Value(name)}});
        area("PRACOW").set_order(1);
        probe_ = std::make_shared<Probe>();
        hr::add_register("TPE", probe_);
        rt::memvars().declare_public("PRNPRZER") = Value::integer(1);
    }
    void TearDown() override {
        hr::remove_register("TPE");
        CardFixture::TearDown();
    }
    void current(const std::string& nr) {
        auto& wa = area("PRACOW");
        const int order = wa.order();
        wa.set_order(8);
        ASSERT_TRUE(wa.seek(Value(rt::fmt::padl(nr, 6))));
        wa.set_order(order);
    }
    std::string nr() { return rt::fmt::trim_blanks(area("PRACOW").get("NREWID").text()); }
    hr::PerEmployeeRegister frame() {
        hr::PerEmployeeRegister r;
        r.code = "TPE";
        r.table_id = 156;
        r.alias = "RODZINA";
        r.top = 12;
        r.bottom = 19;
        r.help_names = std::vector<std::string>(10, "");
        r.hiring_keys = true;
        return r;
    }
    // Runs the frame with the keys (Esc added); the screen row of the list's first line at each F12.
    std::vector<std::string> run(std::vector<int> keys, const hr::PerEmployeeRegister& r) {
        std::vector<std::string> rows;
        hc_.console().set_key(key::F12, [&](const rt::KeyCallContext&) {
            rows.push_back(rt::fmt::trim_blanks(hc_.console().screen_text(12, 2, 20)) + "|" +
                           rt::fmt::trim_blanks(hc_.console().screen_text(4, 7, 6)));
        });
        keys.push_back(key::Esc);
        // Each key after a pause longer than a notice's wait (PRNPRZER), so no notice takes a key.
        for (int k : keys) {
            hc_.input().push_key(k);
            hc_.input().push_pause(1500);
        }
        EXPECT_TRUE(hr::run_per_employee_register(r));
        hc_.console().set_key(key::F12, {});
        return rows;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::shared_ptr<Probe> probe_;
};

TEST_F(PerEmployee, StepStaysInTheView) {
    const struct {
        const char* from;
        const char* dir;
        const char* to;
        const char* notice;
    } cases[] = {
        {"1", "N", "2", ""},
        {"2", "N", "2", "Koniec zbioru."},  // the next one is dismissed
        {"2", "P", "1", ""},
        {"1", "P", "1", "Początek zbioru."},  // the table's first record
        {"3", "P", "3", "Początek zbioru."},  // the previous one is employed
        {"3", "N", "4", ""},
        {"4", "N", "4", "Koniec zbioru."},  // a contractor follows
        {"5", "N", "5", "Koniec zbioru."},  // the table's last record
        {"5", "P", "5", "Początek zbioru."},
    };
    for (const auto& c : cases) {
        current(c.from);
        EXPECT_EQ(hr::step_employee(c.dir), rt::utf8_to_cp852(c.notice)) << c.from << c.dir;
        EXPECT_EQ(nr(), c.to) << c.from << c.dir;
        EXPECT_FALSE(area("PRACOW").eof());
    }
}

TEST_F(PerEmployee, NextAndPreviousShowTheOtherEmployeesRows) {
    current("1");
    hc_.input().clear_tones();
    // "Następny" and "Poprzedni" by their first letters.
    auto rows = run({key::F12, 'N', key::F12, 'N', key::F12, 'P', key::F12}, frame());
    EXPECT_EQ(rows, (std::vector<std::string>{"ADAMSKA|1", "BOREK JAN|2", "BOREK JAN|2", "ADAMSKA|1"}));
    // One ring: the notice at the view's end.
    EXPECT_EQ(hc_.input().tones().size(), 1u);
    // The frame's variables while it ran, the hot keys of the run only.
    EXPECT_EQ(probe_->seen["NT"], Value("TPE"));
    EXPECT_EQ(probe_->seen["ZBS"], Value("TPE"));
    EXPECT_EQ(probe_->seen["PGDN"], Value(true));
    EXPECT_EQ(probe_->seen["GO_TOP"], Value(false));
    ASSERT_TRUE(probe_->keys.is_array());
    ASSERT_EQ(probe_->keys.array_items().size(), 1u);
    EXPECT_EQ(probe_->keys.array_items()[0].array_items()[0], Value::integer(key::fkey(8, rt::ModCtrl)));
    EXPECT_TRUE(hr::GETHOTKEYS().array_items().empty());
    // The employee last shown is traced, the employee table stays on it.
    EXPECT_EQ(hr::TRACEGET(41), Value("     1"));
    EXPECT_EQ(nr(), "1");
}

TEST_F(PerEmployee, HiringOffersOnlyAddUpdateDeleteAndLeave) {
    for (bool hiring : {false, true}) {
        SCOPED_TRACE(hiring);
        hr::CONTAINER(1, Value(hiring ? "PRZYJ" : "NIL"));
        probe_->hiring = true;
        current("1");
        run({}, frame());
        // Items 1, 4, 5, 6, 8, 9 were hidden by the probe itself; 7 always goes.
        EXPECT_EQ(probe_->items[6], "");
        EXPECT_EQ(probe_->items[1] != "", !hiring);
        EXPECT_EQ(probe_->items[2] != "", !hiring);
        EXPECT_EQ(probe_->items[9] != "", true);
    }
}

TEST_F(PerEmployee, RestrictionDroppedOnEntryOnlyWhenItsIndexIsNotTheOrder) {
    current("1");
    ASSERT_TRUE(hr::restrict_departments("1", 1));
    const std::string file = hr::department_restriction_file();
    // The restriction's index is the order: it stays.
    run({}, frame());
    EXPECT_TRUE(hr::department_restriction());
    EXPECT_TRUE(std::filesystem::exists(file));

    // The order changed meanwhile: dropped on entry, the file gone, the order kept.
    area("PRACOW").set_order(2);
    current("1");
    run({}, frame());
    EXPECT_FALSE(hr::department_restriction());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(area("PRACOW").order(), 2);
    const Value slot = hr::CONTAINER(10);
    ASSERT_TRUE(slot.is_array());
    EXPECT_TRUE(slot.array_items()[0].is_nil());
}

TEST_F(PerEmployee, WorkAreaComesBackAndAMissingTableIsOpenedForTheRun) {
    hr::KELPCLOSE(156);
    current("2");
    rt::dbf::Workspace::instance().select(area("KODY").number());
    auto rows = run({key::F12}, frame());
    EXPECT_EQ(rows, (std::vector<std::string>{"BOREK JAN|2"}));
    EXPECT_EQ(rt::dbf::Workspace::instance().current_number(), area("KODY").number());
    EXPECT_EQ(rt::dbf::Workspace::instance().area_of("RODZINA"), 0);
}

}  // namespace
