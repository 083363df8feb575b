// A fatal error while a user works: the report names the working users (number, identifier and name, never the rest
// of the record), the user leaves the list of logged users, and this station's lock-registry rows go, whether or not
// anybody is logged in.
#include <unistd.h>

#include <memory>

#include "catalog/locks_registry/locks_registry.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/driver.hpp"
#include "runtime/xbase/expr.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/users/user.hpp"
#include "tests/startup/users/users_fixture.hpp"

namespace {

using rt::Value;

class FatalErrorWhileWorking : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        make_users(
            {{" 0", "ADMIN", "Administrator", std::string("Adm1n")}, {" 1", "ADAM", "Adam Nowak", std::string("ab")}});
        hr::install_error_system(true);
        // The registry's table exists, as after its first opening.
        ASSERT_TRUE(hr::KELPOPEN(500, std::nullopt, "AP"));
        hr::KELPCLOSE(500);
    }
    // The rows of this process in LOCKS, read from a fresh open of the file.
    std::size_t own_lock_rows() {
        const int keep = ws().current_number();
        ws().use(499, native("C:\\TQ\\INSTAL\\LOCKS.DBF").string(), "LOCKSCOPY", {},
                 std::make_shared<rt::dbf::DefaultDriver>());
        auto& wa = ws().area(499);
        std::size_t n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            n += static_cast<std::int64_t>(wa.get_number(0)) == hr::kProcIdBase + getpid();
        ws().close(499);
        ws().select(keep);
        return n;
    }
    // Ends the program with an error nobody handles; the exit status.
    int fatal_error() {
        hc.input().push_pause(3000);             // "Opis błędu zapisany w ERRORLOG" goes by itself
        hc.input().push_keys({rt::key::Enter});  // "Koniec"
        try {
            rt::eval_text("UNDEFINED_VAR_Q");
        } catch (const rt::ProgramEnd& e) {
            return e.status;
        }
        return -1;
    }
};

TEST_F(FatalErrorWhileWorking, TheUserIsNamedAndLeavesTheListsWithTheStationsLockRows) {
    for (bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "logged in" : "nobody logged in");
        if (logged) {
            hr::USER_SYSTEM(6);
            ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("ADAM"), std::string("ab")));
            ASSERT_TRUE(hr::REGADDLOGGEDUSER("ADAM", 6));
            ASSERT_TRUE(hr::ISUSERLOGGED("ADAM"));
            // number, identifier and name; the password digest the login wrote stays out
            const std::string users = hr::E_USERS();
            EXPECT_NE(users.find("Pracujący użytkownicy:\r\n 1*ADAM*Adam Nowak\r\n"_cp), std::string::npos) << users;
            EXPECT_EQ(users.find("argon"), std::string::npos);
        }
        ASSERT_TRUE(hr::OPENLOCKS());
        const std::string table = native("C:\\TQ\\INSTAL\\UZYTK.DBF").string();
        ws().use(7, table, "HELD", {});
        ws().area(7).go_to(1);
        ASSERT_TRUE(ws().area(7).lock_record(0));
        ASSERT_EQ(own_lock_rows(), 1u);

        EXPECT_EQ(fatal_error(), 1);
        EXPECT_FALSE(hr::ISUSERLOGGED("ADAM"));
        EXPECT_EQ(own_lock_rows(), 0u);
        reset();
        hr::reset_lock_registry();
        hr::users_state() = {};
    }
}

}  // namespace
