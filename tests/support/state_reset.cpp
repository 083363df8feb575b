#include "support/state_reset.hpp"

#include <gtest/gtest.h>

#include "runtime/console/device.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/get.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/platform/print_system.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "runtime/xbase/workarea_access.hpp"

namespace testsupport {

namespace {

class StateReset : public ::testing::EmptyTestEventListener {
public:
    explicit StateReset(void (*reset)()) : reset_(reset) {}
    // After the fixture's TearDown and destructor, so what a fixture puts back is what the next test sees changed.
    void OnTestEnd(const ::testing::TestInfo&) override { reset_(); }

private:
    void (*reset_)();
};

}  // namespace

void reset_runtime_state() {
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    ws.close_all();
    ws.select(1);
    ws.set_hide_deleted(true);
    ws.set_softseek(false);
    rt::dbf::set_default_driver(nullptr);
    rt::memvars().clear();
    rt::reset_functions();
    rt::reset_error_handling();
    if (rt::WorkAreaAccess* a = rt::workarea_access()) a->clear_alias_map();
    rt::set_workarea_access(nullptr);
    rt::settings() = rt::fmt::Settings::system_defaults();
    rt::read_settings() = rt::ReadSettings{};
    rt::reset_message_line();
    rt::OutputDevice& device = rt::output_device();
    device.close_printer_file();
    device.set_device(rt::DeviceKind::Screen);
    device.setprc(0, 0);
    rt::platform::set_registry_file(rt::platform::default_registry_file());
    rt::platform::set_print_system(nullptr);
    rt::fs::reset_drive_map();
}

int run_tests(int argc, char** argv, void (*reset)()) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset(reset));
    return RUN_ALL_TESTS();
}

}  // namespace testsupport
