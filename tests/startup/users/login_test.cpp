// The login dialog on the headless console with a small users table: identifiers, passwords, the question after a
// wrong answer, the sixth pass, the empty password and its forced change, the rights test, the password box.
#include "users_fixture.hpp"

#include "runtime/console/keys.hpp"
#include "runtime/fs/files.hpp"
#include "screen/forms/form_hooks.hpp"
#include "startup/users/user.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

// All answers are queued before H_CHECK is called, because the dialog reads its keys while it
// runs. A row gives number, identifier, name and password, then optionally the rights, the active
// flag and a stored password hash. OLA has just such a hash, and EWA has an empty password.
class Login : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        make_users({{" 0", "ADMIN", "Administrator", std::string("Adm1n")},
                    {" 1", "ADAM", "Adam Nowak", std::string("tajne")},
                    {" 2", "EWA", "Ewa Kos", std::string()},
                    {" 3", "OLA", "Ola Lis", std::nullopt, std::string(25, '5'), true, *hr::password_hash("haslo")},
                    {" 4", "PIOTR", "Piotr Bez", std::string("pp"), "5555556"},
                    {" 5", "STARY", "Dawny", std::string("xx"), std::string(25, '5'), false}});
    }
    void type(std::string_view text) {
        hc.input().push_text(text);
        hc.input().push_key(key::Enter);
    }
    // Counts the tones of pitch 3000 and length 2, which the tests use to tell how many times an
    // answer was refused.
    int refusal_tones() {
        int n = 0;
        for (auto [f, t] : hc.input().tones()) n += f == 3000 && t == 2;
        return n;
    }
};

TEST_F(Login, CorrectPasswordLogsInHoldsTheRowAndPublishesTheUser) {
    type("ola");  // the field turns it to upper case
    type("haslo");
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6));
    EXPECT_EQ(hr::USER_IDENT(), "OLA");
    EXPECT_EQ(hr::USER_NAME(), "Ola Lis");
    EXPECT_EQ(hr::USER_STR(), " 3");
    EXPECT_EQ(hr::H_SETGET().source, 6);
    EXPECT_EQ(hr::session().user, "OLA");
    EXPECT_EQ(hr::class_directory("00_ZA2"), "");  // the data-set side of the catalogue context is untouched
    EXPECT_EQ(bytes_of("C:\\WORK\\LAST_ID.CFG"), "OLA");
    // The login also writes the module number it was called with, 6, into the user's row on disk.
    EXPECT_EQ(disk_row(" 3").nrmod, 6);
    EXPECT_NE(hr::users_state().own_row, 0u);
    // The row stays locked after the login; other tests rely on this lock as the mark of the
    // working user.
    EXPECT_TRUE(hr::users_area()->is_locked(hr::users_state().own_row));
    // An empty queue shows that the dialog asked for exactly the answers given, no fewer.
    EXPECT_EQ(hc.input().pending(), 0u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Login, IdentifierFieldStartsWithTheLastOne) {
    // The spaces and the line end around the saved identifier must be stripped before it is
    // offered.
    put_bytes("C:\\WORK\\LAST_ID.CFG", "  OLA \r\n");
    hc.input().push_key(key::Enter);  // take it as offered
    type("haslo");
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6));
    EXPECT_EQ(hr::USER_IDENT(), "OLA");
}

TEST_F(Login, UnknownIdentifierGoesStraightToTheQuestionAndNieRetries) {
    type("NIKT");               // no password box follows
    hc.input().push_text("N");  // "Nie": another pass
    type("ADAM");
    type("tajne");
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6));
    EXPECT_EQ(hr::USER_IDENT(), "ADAM");
    // One tone for the unknown identifier; the good login after it adds none.
    EXPECT_EQ(refusal_tones(), 1);
}

TEST_F(Login, TakGivesFalse) {
    type("ADAM");
    type("zle");
    hc.input().push_text("T");
    EXPECT_FALSE(hr::H_CHECK(true, {}, 6));
    EXPECT_EQ(hr::USER_IDENT(), "");
}

TEST_F(Login, EscInTheIdentifierFormGivesFalse) {
    hc.input().push_key(key::Esc);
    EXPECT_FALSE(hr::H_CHECK(true, {}, 6));
}

TEST_F(Login, SixthPassWarnsAndEndsTheProgramWithStatus2) {
    // Five wrong passwords, each answered with "Nie", lead into the sixth pass. Nothing is queued
    // for that one, since the program ends before it asks.
    for (int i = 0; i < 5; ++i) {
        type("ADAM");
        type("zle");
        hc.input().push_text("N");
    }
    try {
        hr::H_CHECK(true, {}, 6);
        // Reached only if H_CHECK returns; the end of the program arrives here as an exception
        // carrying the exit status.
        FAIL() << "the program did not end";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.status, 2);
    }
    // Five wrong passwords and the final warning.
    EXPECT_EQ(refusal_tones(), 6);
    EXPECT_FALSE(ws().area(3).used());  // tables closed
}

TEST_F(Login, IdentifiersCompareExactlyOnTheTrimmedTexts) {
    struct Case {
        const char* ident;
        const char* password;
        bool ok;
    };
    // Whole texts must match, so "A" and "AD" do not find ADAM by their first letters. "adam"
    // fails because the capitals come from the input field, which is not used when the identifier
    // is passed in.
    const Case cases[] = {
        {"ADAM", "tajne", true},  {" ADAM  ", "tajne", true}, {"A", "tajne", false},
        {"AD", "tajne", false},   {"", "tajne", false},       {"ADAMS", "tajne", false},
        {"adam", "tajne", false}, {"ADAM", "", false},        {"STARY", "xx", false},  // not active
    };
    for (const Case& c : cases) {
        reset();
        // Clears the user left by the previous case, so that a success cannot carry over into the
        // next one.
        hr::users_state() = {};
        EXPECT_EQ(hr::H_CHECK(true, {}, 6, std::string(c.ident), std::string(c.password)), c.ok)
            << "'" << c.ident << "'";
    }
    EXPECT_TRUE(hc.input().tones().empty());  // both given: no question, no tone
}

TEST_F(Login, EmptyPasswordLogsInWithoutTheBox) {
    type("EWA");
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6));
    EXPECT_EQ(hr::USER_IDENT(), "EWA");
    // One entry was typed, the identifier; a password box would have needed more keys.
    EXPECT_EQ(hc.input().pending(), 0u);
}

TEST_F(Login, EmptyPasswordUnderAValidityPolicyMustBeChangedFirst) {
    // With a validity period set, an empty password counts as expired, so EWA no longer gets in
    // directly as in the test above.
    policy(30);
    type("EWA");
    type("nowe1");  // the new password (no current one asked: it is empty)
    type("nowe1");  // verification
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "Uwaga !;Hasło straciło ważność. Bez zmiany hasła dalsza praca będzie niemożliwa."_cp);
    EXPECT_EQ(alerts[1], "EWA masz nowe hasło;;NIE ZAPOMNIJ !"_cp);
    reset();
    EXPECT_TRUE(hr::password_verify(disk_row(" 2").argon, "nowe1"));
    // The new password is kept as an Argon hash, and the old field gets a marker instead of a
    // second hash.
    EXPECT_EQ(disk_row(" 2").haslo, hr::kNoLegacyHash);
    // The next login asks for it and finds it valid.
    hr::users_state() = {};
    EXPECT_TRUE(hr::H_CHECK(true, {}, 6, std::string("EWA"), std::string("nowe1")));
}

TEST_F(Login, AbandonedForcedChangeFailsTheLogin) {
    policy(30);
    type("EWA");
    hc.input().push_key(key::Esc);  // no new password
    // Leaving the change refuses the whole login; the empty password does not let her in this
    // time.
    EXPECT_FALSE(hr::H_CHECK(true, {}, 6));
}

TEST_F(Login, WithoutTheRightTheUserIsRefusedAndThePreviousOneComesBack) {
    type("PIOTR");
    type("pp");
    hc.input().push_key(key::Esc);  // the next pass: leave
    // The rights text is read by module number: in "5555556" the seventh character is 6 and the
    // sixth is 5, so module 7 is refused here and module 6 is granted below.
    EXPECT_FALSE(hr::H_CHECK(false, {}, 7));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Użytkownik nr:4, Piotr Bez (PIOTR);BRAK UPRAWNIEŃ"_cp);
    // Nobody was logged in before, so going back to the previous user leaves the identifier empty.
    EXPECT_EQ(hr::USER_IDENT(), "");
    EXPECT_EQ(refusal_tones(), 1);
    // Module 6 he may use.
    reset();
    EXPECT_TRUE(hr::H_CHECK(false, {}, 6, std::string("PIOTR"), std::string("pp")));
}

TEST_F(Login, UsersTableMissingEndsTheProgram) {
    reset();
    std::filesystem::remove(native("C:\\TQ\\INSTAL\\UZYTK.DBF"));
    hc.input().push_key(key::Enter);  // the opener's error box
    EXPECT_THROW(hr::H_CHECK(true, {}, 6), ProgramEnded);
}

TEST_F(Login, UzytkownikRecordsTheUserAndModuleNineTakesAPasswordlessAdministrator) {
    type("ADAM");
    type("tajne");
    ASSERT_TRUE(hr::UZYTKOWNIK(false, Value::integer(6)));
    EXPECT_EQ(hr::USER_SYSTEM(), 6);
    EXPECT_TRUE(hr::ISUSERLOGGED("ADAM"));

    // An administrator without a password is let in to module 9 without a dialog.
    reset();
    hr::users_state() = {};
    make_users({{" 0", "ADMIN", "Administrator", std::string()}});
    // False here means that an administrator without a password exists; with no administrator row
    // the answer is true.
    EXPECT_FALSE(hr::ADMIPASS());
    // Cleared once more, so that the user found below can come only from UZYTKOWNIK.
    hr::users_state() = {};
    // No keys are queued, so the login must succeed without asking anything.
    ASSERT_TRUE(hr::UZYTKOWNIK(false, Value::integer(9)));
    EXPECT_EQ(hr::USER_IDENT(), "ADMIN");
    EXPECT_EQ(disk_row(" 0").nrmod, 9);
}

TEST_F(Login, HasloWithoutAModuleSaysSoAndAFailedOneEndsTheProgram) {
    // Leaves the login that follows the message; its failure is what ends the program with status
    // 2.
    hc.input().push_key(key::Esc);
    try {
        hr::HASLO();
        FAIL();
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.status, 2);
    }
    // Asserted because reading the first message of an empty list would be undefined.
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0], "Nie zainicjowane hasła"_cp);
}

// ---- the password box

class PasswordBox : public UsersFixture {
protected:
    std::optional<std::string> run(std::initializer_list<int> keys, int width = 11) {
        for (int k : keys) hc.input().push_key(k);
        return hr::H_GETBOXED("ADAM podaj hasło"_cp, "_PASSCHECK", width);
    }
};

TEST_F(PasswordBox, Keys) {
    struct Case {
        std::vector<int> keys;
        std::optional<std::string> result;
    };
    // Blanks never reach the result, and a typed blank moves to the end, so the Backspace in the
    // third row removes it and not the "b". Enter on an empty box gives an empty text, while Esc
    // gives no value at all. Codes 127, 31 and 255 are dropped, and 0xA5 is a Polish letter in
    // code page 852. The last row types 12 characters and keeps 11.
    const std::vector<Case> cases = {
        {{'a', ' ', 'b', key::Enter}, std::string("ab")},
        {{' ', 'a', key::Enter}, std::string("a")},
        {{'a', ' ', 'b', key::Backspace, key::Enter}, std::string("ab")},  // the blank went to the end
        {{'a', 'b', key::Backspace, key::Enter}, std::string("a")},
        {{key::Backspace, key::Enter}, std::string()},
        {{'a', 127, 31, 255, 'b', key::Enter}, std::string("ab")},
        {{0xA5, 'X', key::Enter}, "ąX"_cp},
        {{'a', 'b', key::Esc}, std::nullopt},
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b', key::Enter}, std::string("1234567890a")},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) hc.input().push_key(k);
        EXPECT_EQ(hr::H_GETBOXED("ADAM podaj hasło"_cp, "_PASSCHECK"), c.result);
        EXPECT_EQ(hc.input().pending(), 0u);
    }
    // With width 3 the fourth letter is ignored; it does not replace the third.
    EXPECT_EQ(run({'a', 'b', 'c', 'd', key::Enter}, 3), std::string("abc"));
}

TEST_F(PasswordBox, ShowsStarsNeverTheText) {
    hc.input().push_text("sekret");
    bool seen = false;
    // Read the screen while the box waits: a key whose handling looks at it.
    hc.input().push_key(key::F1);
    hr::FormHooks hooks;
    // F1 runs this hook while the box is still open, which lets the test read the screen after six
    // letters have been typed.
    hooks.show_help_text = [&](const Value&) {
        for (int r = 0; r < hc->screen_rows(); ++r) {
            std::string row = hc->screen_text(r);
            EXPECT_EQ(row.find("sekret"), std::string::npos);
            // Six stars for the six letters and five blanks make the box's width of 11.
            if (row.find("******     ") != std::string::npos) seen = true;
        }
        return true;
    };
    hr::set_form_hooks(hooks);
    hc.input().push_key(key::Enter);
    EXPECT_EQ(hr::H_GETBOXED("ADAM podaj hasło"_cp, "_PASSCHECK"), std::string("sekret"));
    // Without this check the test would also pass if the hook were never called or no stars were
    // drawn.
    EXPECT_TRUE(seen);
}

}  // namespace

// ---- screen lock and password change

class PasswordChange : public UsersFixture {
protected:
    void SetUp() override {
        UsersFixture::SetUp();
        make_users({{" 1", "ADAM", "Adam Nowak", std::string("tajne")}, {" 2", "EWA", "Ewa Kos", std::string()}});
    }
    void type(std::string_view text) {
        hc.input().push_text(text);
        hc.input().push_key(key::Enter);
    }
};

TEST_F(PasswordChange, RefusalsLeaveThePasswordAsItWas) {
    // Passing both identifier and password logs in without using the key queue, so the keys below
    // belong to the password change alone.
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("ADAM"), std::string("tajne")));
    struct Case {
        std::vector<std::string> typed;  // "" for Esc
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"zle"}, "Nie jesteś uprawniony do zmiany hasła."_cp},
        {{""}, ""},  // Esc on the current password: nothing said
        {{"tajne", ""}, ""},
        {{"tajne", "nowe", "inne"}, "ADAM podałeś różne hasła,;nowe hasło nie zostało zapisane."_cp},
        {{"tajne", "nowe", ""}, ""},
    };
    for (const Case& c : cases) {
        for (const std::string& t : c.typed) {
            // An empty entry stands for Esc, which abandons the change at that step.
            if (t.empty())
                hc.input().push_key(key::Esc);
            else
                type(t);
        }
        alerts.clear();
        EXPECT_FALSE(hr::USTHASLO());
        EXPECT_EQ(alerts, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        // Shows that the change stopped where expected: after a wrong current password, for
        // example, no new one is asked for.
        EXPECT_EQ(hc.input().pending(), 0u);
    }
    EXPECT_TRUE(hr::CHKPASSWD(std::string("tajne")));
}

TEST_F(PasswordChange, PolicyAsksAgainUntilMetAndTheChangeIsKept) {
    // No validity limit, at least 6 characters, and digits required. "krotk" has 5 letters,
    // "dlugie" has 6 but no digit, and "dlugie1" meets both rules.
    policy(0, 6, true);
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("ADAM"), std::string("tajne")));
    type("tajne");
    type("krotk");   // too short: asked again
    type("dlugie");  // no digit: asked again
    type("dlugie1");
    // Typed twice for the verification, which comes only after the rules are met; the two rejected
    // passwords were not asked for again.
    type("dlugie1");
    ASSERT_TRUE(hr::USTHASLO());
    EXPECT_EQ(alerts, (std::vector<std::string>{"Hasło za krótkie."_cp, "Hasło musi zawierać cyfry."_cp,
                                                "ADAM masz nowe hasło;;NIE ZAPOMNIJ !"_cp}));
    EXPECT_TRUE(hr::CHKPASSWD(std::string("dlugie1")));
    EXPECT_FALSE(hr::CHKPASSWD(std::string("tajne")));
    EXPECT_EQ(hr::H_SETGET().hash, hr::kNoLegacyHash);
    // Changing the password must not release the row lock taken at login.
    EXPECT_TRUE(hr::users_area()->is_locked(hr::users_state().own_row));  // still the working user
    // The history has the new password.
    EXPECT_TRUE(hr::CHECKPASSWD("inne12", " 1"));
    policy(0, 0, false, false, 5);
    // The length and digit rules are switched off now, so the refusal comes from the last
    // argument, which brings in the password history.
    EXPECT_FALSE(hr::CHECKPASSWD("dlugie1", " 1"));
}

TEST_F(PasswordChange, ScreenLockOpensOnlyWithThePassword) {
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("ADAM"), std::string("tajne")));
    hc->write_at(5, 5, "EKRAN");
    type("zle");
    hc.input().push_text("N");  // "Nie": asked again
    // Esc does not open the lock either: it leads to the same question as a wrong password.
    hc.input().push_key(key::Esc);
    hc.input().push_text("N");
    type("tajne");
    hr::HASLO0();
    // The text written before locking is back in its place once the right password is given.
    EXPECT_EQ(hc->screen_text(5, 5, 5), "EKRAN");
    EXPECT_EQ(hc.input().pending(), 0u);
    // "Tak" ends the program so that someone else can log in.
    type("zle");
    hc.input().push_text("T");
    try {
        hr::HASLO0();
        FAIL();
    } catch (const ProgramEnded& e) {
        // Leaving through the lock ends with status 0, unlike the failed logins, which end with 2.
        EXPECT_EQ(e.status, 0);
    }
}

TEST_F(PasswordChange, NoScreenLockWithoutAPassword) {
    ASSERT_TRUE(hr::H_CHECK(true, {}, 6, std::string("EWA"), std::string()));
    hr::HASLO0();
    EXPECT_EQ(alerts,
              std::vector<std::string>{"Nie możesz zablokować programu;ponieważ nie masz ustawionego hasła"_cp});
    // With an empty password there is nothing to check, so the answer is true without any keys
    // queued.
    EXPECT_TRUE(hr::SPRHASLO());  // nothing asked
    EXPECT_TRUE(hr::ADMIPASS());  // no administrator row: no login without a password
}
