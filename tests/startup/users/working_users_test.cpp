// Working users between real processes: the row lock taken at login marks the user, another login as him is
// refused, AKTUZ lists him without disturbing any lock; and the list of logged users in the registry.
#include "users_fixture.hpp"

#include <algorithm>

#include "catalog/holder.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/user.hpp"

namespace {

using rt::Value;

class WorkingUsers : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        make_users({{" 0", "ADMIN", "Administrator", std::string("Adm1n")},
                    {" 1", "ADAM", "Adam Nowak", std::string("ab")},
                    {" 2", "EWA", "Ewa Kos", std::string("ew")},
                    {" 3", "OLA", "Ola Lis", std::string("ol")}});
        // Add the new field now, so no process below has to.
        EXPECT_TRUE(hr::open_users_table());
        reset();
    }
    static std::function<bool()> login_as(std::string ident, std::string password) {
        return [ident, password] {
            hr::users_state() = {};
            return hr::H_CHECK(true, {}, 6, ident, password);
        };
    }
};

TEST_F(WorkingUsers, ASecondLoginAsAWorkingUserIsRefusedAndAktuzListsHimWithoutReleasingHim) {
    cattest::Holder first(login_as("ADAM", "ab"));
    ASSERT_TRUE(first.taken());
    cattest::Holder second(login_as("ADAM", "ab"));
    EXPECT_FALSE(second.taken());
    second.release();

    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("OLA"), std::string("ol")));
    auto rows = hr::AKTUZ(true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "OLA");  // the own row first
    EXPECT_EQ(rows[1][0], " 1");
    EXPECT_EQ(rows[1][1], "ADAM");
    EXPECT_EQ(rows[1][2], "Adam Nowak");
    // Our own row is still ours, and ADAM's still his.
    EXPECT_TRUE(hr::users_area()->is_locked(hr::users_state().own_row));
    const std::string path = native("C:\\TQ\\INSTAL\\UZYTK.DBF").string();
    for (std::uint32_t rec : {2u, 4u}) {
        cattest::Holder fourth([path, rec] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(1, path, "UZ", {});
            return w.area(1).lock_record(rec);
        });
        EXPECT_FALSE(fourth.taken()) << rec;
    }
    // Once he ends, he is no longer listed.
    first.release();
    rows = hr::AKTUZ(true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "OLA");
}

TEST_F(WorkingUsers, AktuzShowsTheListAndPutsTheKeyBindingsBack) {
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("EWA"), std::string("ew")));
    int called = 0;
    hc->set_key(rt::key::F5, [&](const rt::KeyCallContext&) { ++called; });
    hc.input().push_key(rt::key::F5);  // inside the list: unbound, nothing runs
    hc.input().push_key(rt::key::Esc);
    auto rows = hr::AKTUZ();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(called, 0);
    ASSERT_NE(hc->key_block(rt::key::F5), nullptr);
    bool title = false;
    for (int r = 0; r < hc->screen_rows(); ++r)
        title |= hc->screen_text(r).find("Lista zalogowanych") != std::string::npos;
    EXPECT_FALSE(title);  // the dialog is gone
}

TEST_F(WorkingUsers, RowLockSurvivesPasswordChangeAndPolicyWrites) {
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("EWA"), std::string("ew")));
    const std::uint32_t own = hr::users_state().own_row;
    ASSERT_TRUE(hr::H_SETPASSWD("nowe"));
    EXPECT_TRUE(hr::users_area()->is_locked(own));
    hr::AKTUZ(true);
    EXPECT_TRUE(hr::users_area()->is_locked(own));
    EXPECT_TRUE(hr::CHKPASSWD(std::string("nowe")));
    EXPECT_FALSE(hr::CHKPASSWD(std::string("ew")));
}

// ---- the registry list

class LoggedList : public UsersFixture {};

TEST_F(LoggedList, EachModuleAddsItsValueAndTheKeysGoWithTheLast) {
    EXPECT_FALSE(hr::IS_SHELL());
    EXPECT_EQ(hr::READMSGFROMPRNT(), -4);
    EXPECT_EQ(hr::KEYWINKELP(), "HKCU\\Software\\WINKELP\\SHELL\\");
    hr::SETLOGGEDTIME();
    const std::string t = hr::GETLOGGEDTIME();
    ASSERT_EQ(t.size(), 8u);
    ASSERT_TRUE(hr::REGADDLOGGEDUSER("ADAM", 6));
    ASSERT_TRUE(hr::REGADDLOGGEDUSER("ADAM", 9));
    auto& reg = rt::platform::registry();
    const std::string key = "HKCU\\Software\\WINKELP\\SHELL\\USERS\\ADAM";
    ASSERT_TRUE(reg.read(key, "6-" + t));
    EXPECT_EQ(reg.read(key, "6-" + t)->text, t);
    EXPECT_TRUE(hr::ISUSERLOGGED("ADAM"));
    EXPECT_FALSE(hr::ISUSERLOGGED("EWA"));

    // Each module leaving takes the station's rows off the lock registry and closes it.
    ASSERT_TRUE(hr::KELPOPEN(500, std::nullopt, "AP"));  // the registry's table, as after its first opening
    hr::KELPCLOSE(500);
    ASSERT_TRUE(hr::OPENLOCKS());
    EXPECT_TRUE(hr::REGCLEARLOGGEDUSER("ADAM", 6));
    EXPECT_FALSE(hr::ISOPENLOCKS());
    EXPECT_TRUE(hr::ISUSERLOGGED("ADAM"));  // module 9 still there
    ASSERT_TRUE(hr::OPENLOCKS());
    EXPECT_TRUE(hr::REGCLEARLOGGEDUSER("ADAM", 9));
    EXPECT_FALSE(hr::ISOPENLOCKS());
    EXPECT_FALSE(hr::ISUSERLOGGED("ADAM"));
    EXPECT_FALSE(reg.key_exists("HKCU\\Software\\WINKELP\\SHELL"));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(hr::REGCLEARLOGGEDUSER("  ", 6));
}

}  // namespace
