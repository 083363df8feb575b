// The lock-tracking option dialog: the check box switches FLAGLOCKS, saves LOGLOCKS and opens or closes the lock
// registry; Esc changes nothing.
#include "startup/settings/lock_tracking.hpp"

#include <gtest/gtest.h>

#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/settings/params.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

// Runs the dialog on a headless console, with key presses queued in advance and alerts collected
// in a list.
class LockTracking : public InstallationFixture {
protected:
    rt::HeadlessConsole h;
    // Must stay declared after h: it is built from h.console(), and members are destroyed in
    // reverse order, so it goes before the console does.
    rt::ConsoleInstall console_install{h.console()};

    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        // The registry's table exists, as after its first opening.
        ASSERT_TRUE(hr::KELPOPEN(500, std::nullopt, "AP"));
        // Closed again so that the test starts with the registry shut, and ISOPENLOCKS() can turn
        // true only through the dialog.
        hr::KELPCLOSE(500);
    }
    // A missing or non-logical FLAGLOCKS also counts as off, so a false result alone does not
    // prove that the variable exists.
    static bool flag() {
        const Value* v = rt::memvars().find("FLAGLOCKS");
        return v != nullptr && v->is_logical() && v->logical();
    }
    static std::string saved() {
        Value v = hr::GETPARVAL("LOGLOCKS");
        return v.is_text() ? v.text() : "NIL";
    }
};

TEST_F(LockTracking, TheBoxSwitchesTrackingOnAndOffAndEscChangesNothing) {
    // Keys are queued before the call because the dialog reads them while it runs: Space flips the
    // box, PgDn accepts.
    h.input().push_keys({key::Space, key::PgDn});
    EXPECT_TRUE(hr::KELPPARSFL(h.console()));
    EXPECT_TRUE(flag());
    EXPECT_EQ(saved(), "T");
    EXPECT_TRUE(hr::ISOPENLOCKS());

    h.input().push_keys({key::Esc});
    EXPECT_FALSE(hr::KELPPARSFL(h.console()));
    EXPECT_EQ(alerts.back(), "Rezygnacja");
    EXPECT_TRUE(flag());
    EXPECT_TRUE(hr::ISOPENLOCKS());

    h.input().push_keys({key::Space, key::PgDn});
    EXPECT_TRUE(hr::KELPPARSFL(h.console()));
    EXPECT_FALSE(flag());
    EXPECT_EQ(saved(), "F");
    EXPECT_FALSE(hr::ISOPENLOCKS());
}

}  // namespace
