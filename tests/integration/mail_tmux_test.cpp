// Mail as a person uses it: the real program on a demo installation in tmux; the parameters set in "S Obsługa
// poczty", Alt+S, a file chosen by typing its name, the address typed, PgDn; the server has the message. Then a
// server without STARTTLS: the sending fails and the file stays.
#include <gtest/gtest.h>

#include "mail_test_support.hpp"
#include "support/demo_program.hpp"

namespace {

using testsupport::Tmux;

class MailTmux : public testsupport::DemoProgramTest {
protected:
    void SetUp() override {
        DemoProgramTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        HR_REQUIRE_PROGRAM(mailtest::aiosmtpd_present(), "python3-aiosmtpd");
        ASSERT_TRUE(mailtest::certs().ok);
        // The installation trusts the test authority.
        testsupport::write_bytes(inst("WPARVAL.INI"), "[SYSTEM]\r\nCAFILE=" + mailtest::certs().ca().string() + "\r\n");
        std::filesystem::create_directories(dir / "root" / "C" / "WORK");
    }
    std::filesystem::path attachment() const { return dir / "root" / "C" / "WORK" / "RAPORT.TXT"; }

    // The form "Obsługa poczty" from the main menu; the port typed over the one shown.
    static void open_parameters(Tmux& t) {
        t.keys("A", 400);
        t.keys("S", 600);
        ASSERT_TRUE(t.wait_for("Obsługa poczty aktywna")) << t.pane();
    }
    static void send_file(Tmux& t) {
        t.keys("M-s", 600);
        ASSERT_TRUE(t.wait_for("Wybór załączników do wysyłki")) << t.pane();
        t.keys("'RAPORT.TXT' Enter", 600);
        ASSERT_TRUE(t.wait_for("Przygotowanie wiadomości")) << t.pane();
        t.keys("'ola@y.test'");
        t.keys("PgDn", 600);
    }
};

TEST_F(MailTmux, ParametersAltSAndAFileTypedInTheDialogReachTheServer) {
    mailtest::AioServer server("jan@x.test", "hasło", true);
    ASSERT_NE(server.port(), 0);
    testsupport::write_bytes(attachment(), "raport z próby\n");
    Tmux t("mail_e2e");
    ASSERT_TRUE(start(t, {}, 120, 30));
    login(t);
    ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
    open_parameters(t);
    t.keys("Space Down '127.0.0.1' Enter");
    t.keys("Enter", 400);
    ASSERT_TRUE(t.wait_for("Hasło dostępu do serwera")) << t.pane();
    t.keys("'hasło' Enter", 400);
    t.keys("Down 'jan@x.test' Down Down Down C-y '" + std::to_string(server.port()) + "' Down 'C:\\WORK'");
    t.keys("PgDn", 600);
    send_file(t);
    ASSERT_TRUE(t.wait_for("Poczta została wysłana.", 15000)) << t.pane();
    EXPECT_TRUE(server.received(0));
    EXPECT_NE(server.parsed(0).find("file: RAPORT.TXT"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(attachment())) << "deleted once the server took it";
    t.keys("Enter", 400);

    // The same against a server without STARTTLS: the password stays home, the file stays, the box says why.
    mailtest::AioServer plain("jan@x.test", "hasło", false);
    ASSERT_NE(plain.port(), 0);
    testsupport::write_bytes(attachment(), "drugi\n");
    t.keys("S", 600);
    ASSERT_TRUE(t.wait_for("Obsługa poczty aktywna")) << t.pane();
    t.keys("Down Down Down Down Down Down C-y '" + std::to_string(plain.port()) + "'");
    t.keys("PgDn", 600);
    send_file(t);
    ASSERT_TRUE(t.wait_for("Wystąpił błąd podczas wysyłania poczty.", 15000)) << t.pane();
    EXPECT_TRUE(t.wait_for("Serwer poczty nie szyfruje połączenia")) << "the reason under it: " << t.pane();
    EXPECT_FALSE(plain.received(0));
    EXPECT_TRUE(std::filesystem::exists(attachment()));
    t.keys("Enter", 400);
    quit(t);
}

}  // namespace
