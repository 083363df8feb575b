// Moving legacy users to the Argon2id hash at their first login, the legacy field under the installation setting,
// the history rows, an old users table gaining the field, and a table another process keeps open.
#include "users_fixture.hpp"

#include "catalog/holder.hpp"
#include "startup/users/user.hpp"

namespace {

using rt::Value;

class Migration : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        rows = {{" 0", "ADMIN", "Administrator", std::string("Adm1n")},
                {" 1", "ADAM", "Adam Nowak", std::string("ab")},
                {" 2", "EWA", "Ewa Kos", std::string()}};
    }
    bool login(const std::string& ident, const std::string& password) {
        reset();
        hr::users_state() = {};
        return hr::H_CHECK(true, {}, 6, ident, password);
    }
    // UZPSSWD.DBF with legacy rows {number, password, days ago}.
    void make_history(const std::vector<std::tuple<std::string, std::string, int>>& hist, bool with_a2 = true) {
        std::vector<rt::dbf::FieldDef> f{fld("NR_UZYTK", 'C', 2), fld("PASSWD", 'N', 9), fld("DATA", 'D', 8)};
        if (with_a2) f.push_back(fld("PASSWD_A2", 'C', 128));
        const std::string path = native("C:\\TQ\\INSTAL\\UZPSSWD.DBF").string();
        rt::dbf::Workspace::create(path, f);
        rt::dbf::OpenOptions o;
        o.mode = rt::dbf::OpenMode::Exclusive;
        ws().use(400, path, "MAKE_TMP", o);
        auto& wa = ws().area(400);
        for (const auto& [n, pw, ago] : hist) {
            wa.append_blank();
            wa.put("NR_UZYTK", Value(n));
            wa.put("PASSWD", Value::integer(hr::H_CHKSUM(std::string_view(pw), n)));
            wa.put("DATA", Value(rt::Date::today() - ago));
        }
        wa.commit();
        ws().close(400);
    }
    struct HistRow {
        long passwd;
        std::string argon;
    };
    std::vector<HistRow> history_of(const std::string& number) {
        ws().use(401, native("C:\\TQ\\INSTAL\\UZPSSWD.DBF").string(), "READ_TMP", {});
        auto& wa = ws().area(401);
        std::vector<HistRow> out;
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            if (wa.get("NR_UZYTK").text() == number)
                out.push_back(HistRow{static_cast<long>(wa.get("PASSWD").number()),
                                      std::string(rt::fmt::alltrim(wa.get("PASSWD_A2").text()))});
        ws().close(401);
        return out;
    }
    std::vector<UserRow> rows;
};

TEST_F(Migration, LegacyUserGetsTheHashAndTheLegacyFieldFollowsTheSetting) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "legacy field kept" : "legacy field off");
        reset();
        make_users(rows);
        set_legacy_setting(keep);
        ASSERT_TRUE(login("ADAM", "ab"));
        reset();
        DiskRow d = disk_row(" 1");
        EXPECT_TRUE(hr::password_verify(d.argon, "ab"));
        EXPECT_EQ(d.haslo, keep ? hr::H_CHKSUM(std::string_view("ab"), " 1") : hr::kNoLegacyHash);
        // The checksum's collision no longer opens the door.
        EXPECT_EQ(hr::H_CHKSUM(std::string_view("ca"), " 1"), hr::H_CHKSUM(std::string_view("ab"), " 1"));
        EXPECT_FALSE(login("ADAM", "ca"));
        EXPECT_TRUE(login("ADAM", "ab"));
        // A user not logged in yet keeps his legacy row.
        reset();
        EXPECT_EQ(disk_row(" 0").argon, "");
        EXPECT_EQ(disk_row(" 0").haslo, hr::H_CHKSUM(std::string_view("Adm1n"), " 0"));
    }
}

TEST_F(Migration, EmptyLegacyPasswordIsMigratedAsTheEmptyText) {
    make_users(rows);
    ASSERT_TRUE(login("EWA", "whatever"));  // not asked: his password is empty
    reset();
    DiskRow d = disk_row(" 2");
    EXPECT_TRUE(hr::password_verify(d.argon, ""));
    EXPECT_EQ(d.haslo, hr::kNoLegacyHash);
    EXPECT_TRUE(login("EWA", ""));
}

TEST_F(Migration, HistoryRowsHoldingTheVerifiedValueGetTheHash) {
    make_users(rows);
    make_history({{" 1", "ab", 10}, {" 1", "old", 40}, {" 2", "ewa", 5}});
    policy(30);
    ASSERT_TRUE(login("ADAM", "ab"));  // valid: the legacy row of "ab" is 10 days old
    reset();
    auto h = history_of(" 1");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_TRUE(hr::password_verify(h[0].argon, "ab"));
    EXPECT_EQ(h[1].argon, "");
    EXPECT_EQ(h[0].passwd, hr::kNoLegacyHash);  // setting off: no legacy value stays
    EXPECT_EQ(h[1].passwd, hr::kNoLegacyHash);
    EXPECT_EQ(history_of(" 2")[0].passwd, hr::H_CHKSUM(std::string_view("ewa"), " 2"));  // other users untouched
    // Expiry now counts from the migrated row.
    EXPECT_TRUE(login("ADAM", "ab"));
}

TEST_F(Migration, OldTableGainsTheFieldWithEveryRowKept) {
    make_users(rows, /*legacy_structure=*/true);
    ASSERT_EQ(disk_row(" 1").fields, 13u);
    ASSERT_TRUE(login("ADAM", "ab"));
    reset();
    DiskRow d = disk_row(" 1");
    EXPECT_EQ(d.fields, 14u);
    EXPECT_TRUE(hr::password_verify(d.argon, "ab"));
    ASSERT_TRUE(hr::open_users_table());
    auto all = hr::H_LOAD();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].ident, "ADMIN");
    EXPECT_EQ(all[2].ident, "EWA");
}

TEST_F(Migration, TableHeldOpenElsewhereStillLetsTheLegacyUserIn) {
    make_users(rows, /*legacy_structure=*/true);
    ASSERT_TRUE(hr::KELPOPEN(3, std::nullopt, "ES"));  // its indexes, as an installation has them
    reset();
    const std::string path = native("C:\\TQ\\INSTAL\\UZYTK.DBF").string();
    cattest::Holder other([path] {
        rt::dbf::Workspace::instance().use(1, path, "UZ", {});
        return true;
    });
    ASSERT_TRUE(other.taken());
    ASSERT_TRUE(login("ADAM", "ab"));
    EXPECT_FALSE(login("ADAM", "zle"));
    reset();
    DiskRow d = disk_row(" 1");
    EXPECT_FALSE(d.has_a2);
    EXPECT_EQ(d.haslo, hr::H_CHKSUM(std::string_view("ab"), " 1"));
    EXPECT_EQ(d.nrmod, 6);
    other.release();
    // Once nobody holds it, the next start adds the field and migrates.
    ASSERT_TRUE(login("ADAM", "ab"));
    reset();
    EXPECT_TRUE(hr::password_verify(disk_row(" 1").argon, "ab"));
}

}  // namespace
