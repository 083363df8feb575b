// The password policy: loading and storing it, expiry with its warnings, the checks of a new password in their
// order, and the history rows.
#include "users_fixture.hpp"

namespace {

using rt::Value;

// Each test starts from an empty history table with nothing left open, so the only rows a check
// can find are those the test wrote itself through add_row or WRITEPASSWD.
class Policy : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(9, std::nullopt, "AE"));  // an empty history with the new field
        reset();
    }
    // A history row of user " 3" set `ago` days ago; legacy rows carry only the checksum.
    void add_row(const std::string& password, int ago, bool legacy = false, const std::string& number = " 3") {
        ASSERT_TRUE(hr::KELPOPEN(9));
        auto& wa = ws().current();
        ASSERT_TRUE(wa.append_blank());
        wa.put("NR_UZYTK", Value(number));
        wa.put("DATA", Value(rt::Date::today() - ago));
        // The two kinds of row are kept apart on purpose. A new row holds kNoLegacyHash here and
        // can match only by PASSWD_A2, while a legacy row leaves PASSWD_A2 blank and can match
        // only by the checksum, which also depends on the user number.
        wa.put("PASSWD", Value::integer(legacy ? hr::H_CHKSUM(std::string_view(password), number) : hr::kNoLegacyHash));
        if (!legacy) wa.put("PASSWD_A2", Value(*hr::password_hash(password)));
        wa.commit();
        // Closing the table here makes the function under test open the history by itself.
        reset();
    }
};

TEST_F(Policy, LoadsAndStoresBothGroups) {
    hr::INITDEFPRMS();
    EXPECT_EQ(hr::GETPASSWDTIME(), 0);
    policy(30, 8, true, false, 90);
    EXPECT_EQ(hr::GETPASSWDTIME(), 30);
    EXPECT_EQ(hr::GETPASSWDMINLEN(), 8);
    EXPECT_TRUE(hr::GETPASSWDDIGIT());
    EXPECT_FALSE(hr::GETPASSWDUPPER());
    EXPECT_EQ(hr::GETPASSWDDUPL(), 90);
    // The true group is stored with 7 days while the false group keeps the 30 from policy().
    // Reading both back below shows that writing one leaves the other alone.
    hr::users_state().policy = {7, 0, false, true, 0};
    ASSERT_TRUE(hr::WRITEPASSWDPARAMS(true));
    hr::INITDEFPRMS();
    hr::INITVALPRMS("ADMIN");
    hr::INITPASSWDPARAMS(true);
    EXPECT_EQ(hr::GETPASSWDTIME(), 7);
    EXPECT_TRUE(hr::GETPASSWDUPPER());
    hr::INITPASSWDPARAMS(false);
    EXPECT_EQ(hr::GETPASSWDTIME(), 30);
    // A shorter array fills only its items.
    ASSERT_TRUE(hr::UPDATEVALPRM("PASSWORDS", "", Value::array(rt::Array{Value::integer(5)})));
    // The one-item array replaces the five stored values, so the minimum length reads 0 and not
    // the earlier 8.
    hr::INITPASSWDPARAMS(false);
    EXPECT_EQ(hr::GETPASSWDTIME(), 5);
    EXPECT_EQ(hr::GETPASSWDMINLEN(), 0);
}

TEST_F(Policy, ExpiryCountsFromTheNewestMatchingRow) {
    policy(30);
    struct Case {
        int ago;
        bool valid;
        std::string warning;
    };
    // With 30 days of validity the days left are 30 - ago: 24 leaves 6 and warns with the number,
    // 29 leaves 1 and has its own "tomorrow" text, and 30 leaves 0, which is already expired. At 3
    // days old, 27 are left and no warning is due.
    const Case cases[] = {
        {3, true, ""},
        {24, true, "Uwaga ! Hasło straci ważność za 6 dni !"_cp},
        {29, true, "Uwaga ! Jutro hasło straci ważność !"_cp},
        {30, false, ""},
        {45, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ago);
        // The table is rebuilt for each case, because the 3-day-old row of the first case would
        // otherwise keep the password valid in the 30 and 45 cases.
        std::filesystem::remove(native("C:\\TQ\\INSTAL\\UZPSSWD.DBF"));
        ASSERT_TRUE(hr::KELPOPEN(9, std::nullopt, "AE"));
        reset();
        add_row("haslo", 60);  // an old row of the same password does not count
        add_row("haslo", c.ago);
        // A newer row of a different password must not extend "haslo"; if it counted, the expired
        // cases would pass.
        add_row("inne", 1);
        alerts.clear();
        EXPECT_EQ(hr::CHECKOUTDATE(std::string("haslo"), " 3"), c.valid);
        EXPECT_EQ(alerts, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
    EXPECT_FALSE(hr::CHECKOUTDATE(std::nullopt, " 3"));  // no password matches no row
    EXPECT_FALSE(hr::CHECKOUTDATE(std::string("haslo"), " 4"));
    add_row("stare", 2, /*legacy=*/true);
    EXPECT_TRUE(hr::CHECKOUTDATE(std::string("stare"), " 3"));
    // A validity of 0 switches expiry off, so even the missing password refused above under 30
    // days is accepted.
    policy(0);
    EXPECT_TRUE(hr::CHECKOUTDATE(std::nullopt, " 3"));
}

TEST_F(Policy, NewPasswordChecksInTheirOrder) {
    add_row("Stare1", 5);
    add_row("Dawne1", 11);
    add_row("Legacy1", 3, /*legacy=*/true);
    struct Case {
        int min_len;
        bool digits, upper;
        int reuse;
        std::string password;
        std::string message;  // "" accepted
    };
    // The first broken rule ends the check with a single message: "abc" fails length, digits and
    // capitals but reports only the length, and "abcd" lacks digits and capitals but reports only
    // the digits. "Dawne1" is 11 days old, so a window of 10 lets it through and one of 12 refuses
    // it.
    const std::vector<Case> cases = {
        {8, true, true, 10, "abc", "Hasło za krótkie."_cp},
        {3, true, true, 10, "abcd", "Hasło musi zawierać cyfry."_cp},
        {3, true, true, 10, "abc1", "Hasło musi zawierać duże litery."_cp},
        {3, true, true, 10, "ŁÓDŹ1"_cp, ""},
        {3, true, true, 10, "Stare1", "Hasło było już wykorzystane w ciągu ostatnich 10 dni."_cp},
        {3, true, true, 10, "Legacy1", "Hasło było już wykorzystane w ciągu ostatnich 10 dni."_cp},
        {3, true, true, 10, "Dawne1", ""},  // outside the window
        {3, true, true, 12, "Dawne1", "Hasło było już wykorzystane w ciągu ostatnich 12 dni."_cp},
        {0, false, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        // Validity stays 0 so that only the rules for a new password differ between cases.
        policy(0, c.min_len, c.digits, c.upper, c.reuse);
        alerts.clear();
        EXPECT_EQ(hr::CHECKPASSWD(c.password, " 3"), c.message.empty());
        EXPECT_EQ(alerts, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    // Another user's rows do not count.
    policy(0, 0, false, false, 10);
    EXPECT_TRUE(hr::CHECKPASSWD("Stare1", " 4"));
    // Without a readable history table the check cannot be made.
    reset();
    put_bytes("C:\\TQ\\INSTAL\\UZPSSWD.DBF", "not a table");
    alerts.clear();
    // The 10-day reuse window is still in force, and a history that cannot be read refuses the
    // password instead of letting it through.
    EXPECT_FALSE(hr::CHECKPASSWD("Cokolwiek1", " 3"));
    EXPECT_EQ(alerts.back(), "Nie powiosła się próba wykonania kontroli hasła."_cp);
}

TEST_F(Policy, HistoryRowKeepsTheHashAndTheLegacyValueOnlyWhenAsked) {
    // Each pass appends one row, so the first row on disk belongs to the setting off and the
    // second to the setting on. The reads below rely on that order.
    for (bool keep : {false, true}) {
        set_legacy_setting(keep);
        ASSERT_TRUE(hr::WRITEPASSWD("Nowe12", std::string_view(" 3")));
    }
    ASSERT_TRUE(hr::KELPOPEN(9));
    auto& wa = ws().current();
    // Order 0 walks the rows as they were written. Both have the same user and date, so an index
    // on those could not tell which pass a row came from.
    wa.set_order(0);
    wa.go_top();
    EXPECT_EQ(wa.get("PASSWD").number(), hr::kNoLegacyHash);
    EXPECT_TRUE(hr::password_verify(wa.get("PASSWD_A2").text(), "Nowe12"));
    EXPECT_EQ(wa.get("DATA").date(), rt::Date::today());
    wa.skip(1);
    EXPECT_EQ(wa.get("PASSWD").number(), hr::H_CHKSUM(std::string_view("Nowe12"), " 3"));
    EXPECT_TRUE(hr::password_verify(wa.get("PASSWD_A2").text(), "Nowe12"));
}

}  // namespace

namespace {

TEST_F(Policy, DialogStoresThePolicyForThoseWithTheRight) {
    hr::INITDEFPRMS();
    hr::LoggedUser u;
    u.ident = "ADAM";
    // All 25 positions hold the same digit, so the outcome does not depend on which one the dialog
    // looks at: 1 is refused here and 0 is let in below.
    u.rights = std::string(25, '1');
    hr::H_SETGET(u);
    hr::USER_SYSTEM(6);
    hr::KELPPARSPW();
    EXPECT_EQ(alerts, std::vector<std::string>{"Za niski poziom uprawnień do wykonania tej funkcji."_cp});

    u.rights = std::string(25, '0');
    hr::H_SETGET(u);
    alerts.clear();
    // The keys are queued before the call because KELPPARSPW reads them while it runs. They follow
    // the dialog's field order: validity 30, length 8, reuse 90, then the digits box. This differs
    // from the stored array, where reuse comes last. PgDn finishes with the capitals box
    // untouched, hence the false checked below.
    hc.input().push_text("30");
    hc.input().push_key(rt::key::Enter);
    hc.input().push_text("8");
    hc.input().push_key(rt::key::Enter);
    hc.input().push_text("90");
    hc.input().push_key(rt::key::Enter);
    hc.input().push_key(rt::key::Space);  // digits required: [X]
    hc.input().push_key(rt::key::PgDn);
    hr::KELPPARSPW();
    EXPECT_EQ(alerts, std::vector<std::string>{"Dokonano zmiany"_cp});
    // The policy in memory is cleared first, so the values checked next have to come from what the
    // dialog stored.
    hr::users_state().policy = {};
    hr::INITDEFPRMS();
    hr::INITVALPRMS("");
    hr::INITPASSWDPARAMS(false);
    EXPECT_EQ(hr::GETPASSWDTIME(), 30);
    EXPECT_EQ(hr::GETPASSWDMINLEN(), 8);
    EXPECT_EQ(hr::GETPASSWDDUPL(), 90);
    EXPECT_TRUE(hr::GETPASSWDDIGIT());
    EXPECT_FALSE(hr::GETPASSWDUPPER());

    alerts.clear();
    // Leaving with Esc reports the cancellation and keeps the 30 days loaded above.
    hc.input().push_key(rt::key::Esc);
    hr::KELPPARSPW();
    EXPECT_EQ(alerts, std::vector<std::string>{"Rezygnacja"_cp});
    EXPECT_EQ(hr::GETPASSWDTIME(), 30);
}

}  // namespace
