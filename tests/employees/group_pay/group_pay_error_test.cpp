// The group pay change left by an error raised while its list is open: the list's index file is gone, the employee
// table is free for another process and comes back to its order.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "../card/card_form_fixture.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "support/child_process.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using rt::Value;

class GroupPayError : public CardFormFixture {
protected:
    GroupPayError() : install_console_(hc_.console()) {}
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(GroupPayError, AnErrorInTheListLeavesNoIndexAndNoLock) {
    ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AE"));
    rt::memvars().declare_public("PRNPRZER") = Value::integer(1);
    hr::RegisterServices rights = hr::register_services();
    rights.user_right = [](int) { return true; };
    hr::set_register_services(std::move(rights));
    employee("1", " ", "ADAMSKI", "JAN", {{"DZIAL", Value("100")}, {"D_DEZA", Value(D(2020, 1, 1))}});
    auto& emp = area("PRACOW");
    emp.set_order(2);
    emp.go_top();
    hr::group_pay_state() = {};
    hc_.console().set_key(key::F12, [](const rt::KeyCallContext&) { throw std::runtime_error("callback failed"); });
    hc_.input().push_key(key::PgDn);
    hc_.input().push_pause(300);
    hc_.input().push_key(key::F12);
    EXPECT_THROW(hr::ANGAZ_GR(), std::runtime_error);
    hc_.console().set_key(key::F12, {});
    std::size_t left = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
        left += e.path().filename().string().rfind("$I", 0) == 0;
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(emp.order(), 2);
    const std::string path = emp.table().path();
    const pid_t pid = testsupport::spawn([path] {
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, path, "INNY", {rt::dbf::OpenMode::Shared, false});
        w.area(400).go_top();
        return w.area(400).lock_record(w.area(400).recno()) ? 0 : 1;
    });
    EXPECT_EQ(testsupport::wait_for(pid), 0);
}

}  // namespace
