// A fresh installation for the start-up tests: the drive tree in a temporary folder (drive C holds TQ\INSTAL and
// the current folder WORK), a private registry file, a clean start-up state, and the alerts collected.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/alert_hook.hpp"
#include "startup/state.hpp"
#include "support/test_support.hpp"

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = std::filesystem::current_path();
        saved_map_ = rt::fs::drive_map();
        rt::fs::set_root(tmp_.path());
        rt::fs::make_dirs("C:\\TQ\\INSTAL");
        rt::fs::make_dirs("C:\\WORK");
        rt::fs::change_dir("C:\\WORK");
        rt::platform::set_registry_file(tmp_ / "registry.ini");
        rt::memvars().clear();
        hr::startup_state() = hr::StartupState{};
        old_hook_ = hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    void TearDown() override {
        hr::set_alert_hook(old_hook_);
        std::filesystem::current_path(old_cwd_);
        rt::fs::set_drive_map(saved_map_);
        rt::platform::set_registry_file(rt::platform::default_registry_file());
        hr::startup_state() = hr::StartupState{};
    }
    // The Linux path of a file of drive C.
    std::filesystem::path native(const std::string& win) const { return rt::fs::native_path(win); }
    std::string bytes_of(const std::string& win) const { return testsupport::read_bytes(native(win)); }
    void put_bytes(const std::string& win, const std::string& b) const { testsupport::write_bytes(native(win), b); }

    testsupport::TempDir tmp_;
    std::vector<std::string> alerts;

private:
    std::filesystem::path old_cwd_;
    rt::fs::DriveMap saved_map_;
    hr::AlertHook old_hook_;
};
