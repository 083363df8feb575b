// A fresh installation: the drive tree in a temporary folder (drive C holds TQ\INSTAL and the current folder WORK)
// and a private registry file; the current folder comes back afterwards, the drive map and the registry file with
// the rest of the state (support/state_reset.hpp).
// InstallationFixture adds the messages shown through the alert hook, collected in `alerts` (the hook is removed
// after the test with the rest of the state, support/state_reset.hpp).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/registry.hpp"
#include "test_support.hpp"

namespace testsupport {

class Installation {
public:
    Installation() : old_cwd_(std::filesystem::current_path()) {
        // as the installer leaves it: the owner's alone (what the program makes takes its permissions)
        std::filesystem::permissions(tmp_.path(), static_cast<std::filesystem::perms>(0750));
        rt::fs::set_root(tmp_.path());
        rt::fs::make_dirs("C:\\TQ\\INSTAL");
        rt::fs::make_dirs("C:\\WORK");
        rt::fs::change_dir("C:\\WORK");
        rt::platform::set_registry_file(tmp_ / "registry.ini");
    }
    ~Installation() { std::filesystem::current_path(old_cwd_); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const TempDir& dir() const { return tmp_; }
    // The Linux path of a file given by its Windows path.
    std::filesystem::path native(const std::string& win) const { return rt::fs::native_path(win); }

private:
    TempDir tmp_;
    std::filesystem::path old_cwd_;
};

}  // namespace testsupport

class InstallationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }

    std::filesystem::path native(const std::string& win) const { return install_.native(win); }
    std::string bytes_of(const std::string& win) const { return testsupport::read_bytes(native(win)); }
    void put_bytes(const std::string& win, const std::string& b) const { testsupport::write_bytes(native(win), b); }

    testsupport::Installation install_;
    const testsupport::TempDir& tmp_ = install_.dir();
    std::vector<std::string> alerts;
};
