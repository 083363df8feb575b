// The SMTP client against a scripted server: what it sends in each situation, what it refuses, and its trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "integration/smtp/smtp_client.hpp"
#include "mail_test_support.hpp"

namespace {

using mailtest::Script;
using mailtest::ScriptedServer;

using mailtest::certs;

// The lines as the table spells them: EHLO lines without the name.
std::vector<std::string> shown(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(l.rfind("EHLO ", 0) == 0 ? "EHLO" : l);
    return out;
}

// One row of the table: the script the server follows, the password given to the client, and what
// must come of it. The field opens is the expected result of OpenSecure(), sends that of
// SendMail(). A row that does not open must also have sends false, because SendMail() is then not
// called and only the fault is compared. The field lines is the whole conversation, in order, not
// a selection.
struct Case {
    const char* name;
    Script script;
    std::string password;
    bool opens;
    bool sends;
    std::vector<std::string> lines;
    std::vector<std::string> refused;
    hr::SmtpFault fault = hr::SmtpFault::none;  // why it did not open or send
};

// The client is given the user as "ala&at;x.test", but the encoded form expected on the wire is
// made from the address with "@". A client that encoded the name without turning "&at;" back would
// fail every row that logs in.
const std::string kUser64 = hr::base64_encode("ala@x.test");
const std::string kPass64 = hr::base64_encode("tajne hasło");
// The text holds three things the client must change for SMTP: bare line feeds, a line that starts
// with a dot, and a last line without an end. The test body compares the result with CRLF line
// ends, "..starts with a dot" and a CRLF after "last".
const std::string kMessage = "Subject: t\n\nline one\n.starts with a dot\nlast";

std::vector<Case> cases() {
    const std::vector<std::string> greeting{"EHLO", "STARTTLS", "EHLO"};
    // Puts the greeting of a server with STARTTLS before the given lines. The second EHLO belongs
    // there because a client has to greet again once the connection is encrypted.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> v = greeting;
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    // MAIL FROM is part of this list, so after_auth({}) already means a login and a sender. In the
    // row "4xx to MAIL FROM fails" that gives seven lines: three of the greeting, three of the
    // login and MAIL FROM, with no RCPT after it.
    const std::vector<std::string> auth{"AUTH LOGIN", kUser64, kPass64, "MAIL FROM:<ala@x.test>"};
    auto after_auth = [&](std::vector<std::string> tail) {
        std::vector<std::string> v = with(auth);
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    Script normal;
    Script mail4xx;
    mail4xx.replies["MAIL FROM:<ala@x.test>"] = "451 4.3.0 try again later";
    Script rcpt5xx;
    rcpt5xx.replies["RCPT TO:<b@y.test>"] = "550 5.1.1 no such user";
    Script data5xx;
    data5xx.replies["DATA"] = "554 5.3.0 no";
    Script closed;
    closed.close_in_data = true;
    Script other_name;
    other_name.cert = "other";
    Script stranger;
    stranger.cert = "stranger";
    // Together with relay below this fixes the rule for plain text. Both servers offer no STARTTLS
    // and both connections open, but with a password set the client stops after EHLO with no_tls,
    // while without a password it goes on and delivers the message.
    Script no_tls;
    no_tls.starttls = false;
    Script relay;
    relay.starttls = false;
    relay.auth = false;
    // This refusal arrives only after the whole message has been taken, so the row expects
    // "<message>" among the lines and still a failed sending. In data5xx the refusal comes earlier
    // and "<message>" is absent.
    Script end5xx;
    end5xx.end_of_data = "552 5.3.4 message too big";
    const std::string pw = "tajne hasło";
    return {
        {"normal path",
         normal,
         pw,
         true,
         true,
         after_auth({"RCPT TO:<a@x.test>", "RCPT TO:<b@y.test>", "DATA", "<message>"}),
         {}},
        {"4xx to MAIL FROM fails", mail4xx, pw, true, false, after_auth({}), {}, hr::SmtpFault::sender_refused},
        {"5xx to one RCPT is reported",
         rcpt5xx,
         pw,
         true,
         true,
         after_auth({"RCPT TO:<a@x.test>", "RCPT TO:<b@y.test>", "DATA", "<message>"}),
         {"b@y.test"}},
        {"5xx to DATA",
         data5xx,
         pw,
         true,
         false,
         after_auth({"RCPT TO:<a@x.test>", "RCPT TO:<b@y.test>", "DATA"}),
         {},
         hr::SmtpFault::message_refused},
        {"5xx after the message",
         end5xx,
         pw,
         true,
         false,
         after_auth({"RCPT TO:<a@x.test>", "RCPT TO:<b@y.test>", "DATA", "<message>"}),
         {},
         hr::SmtpFault::message_refused},
        {"connection closed in DATA",
         closed,
         pw,
         true,
         false,
         after_auth({"RCPT TO:<a@x.test>", "RCPT TO:<b@y.test>", "DATA"}),
         {},
         hr::SmtpFault::connection_lost},
        {"certificate for another name",
         other_name,
         pw,
         false,
         false,
         {"EHLO", "STARTTLS"},
         {},
         hr::SmtpFault::certificate},
        {"certificate from an unknown authority",
         stranger,
         pw,
         false,
         false,
         {"EHLO", "STARTTLS"},
         {},
         hr::SmtpFault::certificate},
        {"no STARTTLS while a password is set", no_tls, pw, true, false, {"EHLO"}, {}, hr::SmtpFault::no_tls},
        {"relay without a password in plain text",
         relay,
         "",
         true,
         true,
         {"EHLO", "MAIL FROM:<ala@x.test>", "RCPT TO:<a@x.test>", "RCPT TO:<b@y.test>", "DATA", "<message>"},
         {}},
    };
}

class SmtpCases : public ::testing::TestWithParam<Case> {};

// Runs one row: the server is created first and outlives the client, whose inner block ends before
// the server's record is read. Close() is not called here, which is why the rows do not end with
// QUIT, unlike the tests below that call it.
TEST_P(SmtpCases, SendsWhatTheSituationAllows) {
    ASSERT_TRUE(certs().ok) << "the openssl program could not make the test certificates";
    const Case& c = GetParam();
    ScriptedServer server(certs(), c.script);
    {
        hr::MailUrl url;
        url.host = "127.0.0.1";
        url.port = server.port();
        url.user = "ala&at;x.test";
        url.password = c.password;
        hr::tIPClientSMTP client(url, false);
        client.ca_file = certs().ca().string();
        client.timeout_ms = 3000;
        ASSERT_EQ(client.OpenSecure(false), c.opens) << client.error();
        if (c.opens) {
            EXPECT_EQ(client.SendMail({"ala@x.test", "a@x.test, b@y.test", kMessage}), c.sends) << client.error();
            EXPECT_EQ(client.refused(), c.refused);
            if (c.sends) {
                EXPECT_EQ(client.secure(), c.script.starttls);
            }
        }
        if (!c.sends) {
            EXPECT_EQ(client.fault(), c.fault);
        }
    }
    server.finish();
    EXPECT_EQ(shown(server.lines()), c.lines);
    // This holds for each row whatever its expected lines say: a line beginning with AUTH may
    // appear only if the server had a TLS connection. It guards the password even if a row's own
    // list were written wrongly.
    for (const std::string& l : server.lines()) {
        EXPECT_FALSE(l.rfind("AUTH", 0) == 0 && !server.had_tls()) << l;
    }
    if (c.sends) {
        EXPECT_EQ(server.message(), "Subject: t\r\n\r\nline one\r\n..starts with a dot\r\nlast\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SmtpCases, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string n;
    // GoogleTest accepts only letters, digits and underscores in a parameter name, so "4xx to MAIL
    // FROM fails" becomes "4xx_to_MAIL_FROM_fails". Two rows must not end up with the same name.
    // The cast is needed because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

}  // namespace

namespace {

TEST(SmtpClient, SilentServerFailsWithinTheTimeOut) {
    Script silent;
    silent.silent = true;
    ScriptedServer server(certs(), silent);
    hr::MailUrl url;
    url.host = "127.0.0.1";
    url.port = server.port();
    hr::tIPClientSMTP client(url, false);
    client.timeout_ms = 300;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.OpenSecure(false));
    // The time-out is 300 ms; the limit of three seconds leaves room for a slow machine and still
    // catches a client that waits without end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(client.fault(), hr::SmtpFault::connection_lost);
}

TEST(SmtpClient, ImplicitTlsOnItsPortAndSmtpsDefaultsTo465) {
    ASSERT_TRUE(certs().ok);
    EXPECT_EQ(hr::MailUrl::parse("smtps://u@mail.example").effective_port(), 465);
    EXPECT_EQ(hr::MailUrl::parse("smtp://u@mail.example").effective_port(), 25);
    // The parts are treated differently: "%40" in the password is decoded to "@", the "&at;" in
    // the user stays as written, the brackets around the IPv6 address are dropped, and the path
    // loses its leading slash and becomes the recipient list.
    const hr::MailUrl u = hr::MailUrl::parse("smtp://jan&at;x.pl:p%40ss@[::1]:2525/a@x.test,b@y.test");
    EXPECT_EQ(u.user, "jan&at;x.pl");
    EXPECT_EQ(u.password, "p@ss");
    EXPECT_EQ(u.host, "::1");
    EXPECT_EQ(u.port, 2525);
    EXPECT_EQ(u.file, "a@x.test,b@y.test");

    // Nothing listens on 465 here: the attempt names the port it tried.
    hr::tIPClientSMTP none(hr::MailUrl::parse("smtps://u@127.0.0.1"), false);
    none.timeout_ms = 500;
    EXPECT_FALSE(none.OpenSecure(false));
    EXPECT_NE(none.error().find(":465"), std::string::npos) << none.error();
    EXPECT_EQ(none.fault(), hr::SmtpFault::unreachable);

    Script s;
    // TLS starts before the first SMTP line here, so the list expected below has one EHLO and no
    // STARTTLS. Its last entry, QUIT, comes from Close().
    s.implicit_tls = true;
    s.starttls = false;
    ScriptedServer server(certs(), s);
    hr::tIPClientSMTP client(hr::MailUrl::parse("smtps://ala&at;x.test:pw@127.0.0.1:" + std::to_string(server.port())),
                             false);
    client.ca_file = certs().ca().string();
    client.timeout_ms = 3000;
    ASSERT_TRUE(client.OpenSecure(false)) << client.error();
    EXPECT_TRUE(client.secure());
    EXPECT_TRUE(client.SendMail({"ala@x.test", "a@x.test", "x"}));
    client.Close();
    server.finish();
    const std::vector<std::string> want{
        "EHLO", "AUTH LOGIN", kUser64, hr::base64_encode("pw"), "MAIL FROM:<ala@x.test>", "RCPT TO:<a@x.test>",
        "DATA", "<message>",  "QUIT"};
    EXPECT_EQ(shown(server.lines()), want);
}

TEST(SmtpClient, StreamedWriteAndAuthPlainAndDataRules) {
    ASSERT_TRUE(certs().ok);
    ScriptedServer server(certs(), Script{});
    hr::tIPClientSMTP client(hr::MailUrl::parse("smtp://ala&at;x.test:pw@127.0.0.1:" + std::to_string(server.port()) +
                                                "/a@x.test, b@y.test"),
                             false);
    client.ca_file = certs().ca().string();
    client.timeout_ms = 3000;
    ASSERT_TRUE(client.OpenSecure(false));
    EXPECT_TRUE(client.AuthPlain("ala&at;x.test", "pw"));
    // The line break would have smuggled a second command into the conversation. The list expected
    // below has a single MAIL FROM, with the user's address, so nothing of this call was sent.
    EXPECT_FALSE(client.Mail("x@y>\r\nRCPT TO:<z@z")) << "a control character never reaches the server";
    // Write() returns the number of bytes it was given, not of those sent: 6 and 9, although dots
    // are doubled and line ends widened. The pieces meet inside a word, "t" and "wo", so the
    // client has to remember between calls whether it stands at the start of a line. The
    // recipients come from the path of the URL.
    EXPECT_EQ(client.Write(".one\nt"), 6);
    EXPECT_EQ(client.Write("wo\n.three"), 9);
    EXPECT_TRUE(client.Commit());
    client.Close();
    server.finish();
    std::string plain;
    // AUTH PLAIN encodes three fields separated by zero bytes, the first left empty. The zeros are
    // added as single characters because appending a C string would stop at them.
    plain += '\0';
    plain += "ala@x.test";
    plain += '\0';
    plain += "pw";
    const std::vector<std::string> want{"EHLO",
                                        "STARTTLS",
                                        "EHLO",
                                        "AUTH PLAIN " + hr::base64_encode(plain),
                                        "MAIL FROM:<ala@x.test>",
                                        "RCPT TO:<a@x.test>",
                                        "RCPT TO:<b@y.test>",
                                        "DATA",
                                        "<message>",
                                        "QUIT"};
    EXPECT_EQ(shown(server.lines()), want);
    EXPECT_EQ(server.message(), "..one\r\ntwo\r\n..three\r\n");
}

TEST(SmtpClient, TraceLogKeepsTheOrderAndMasksTheCredentials) {
    ASSERT_TRUE(certs().ok);
    testsupport::TempDir dir;
    const auto old = std::filesystem::current_path();
    // The trace is written as smtp.log in the current folder, so the test moves into a temporary
    // one and goes back before reading the file. The second constructor argument, true, turns the
    // trace on.
    std::filesystem::current_path(dir.path());
    {
        ScriptedServer server(certs(), Script{});
        hr::MailUrl url;
        url.host = "127.0.0.1";
        url.port = server.port();
        url.user = "ala&at;x.test";
        url.password = "tajne hasło";
        hr::tIPClientSMTP client(url, true);
        client.ca_file = certs().ca().string();
        ASSERT_TRUE(client.OpenSecure(false));
        EXPECT_TRUE(client.SendMail({"ala@x.test", "a@x.test", "x"}));
        client.Close();
        server.finish();
    }
    std::filesystem::current_path(old);
    const std::string log = testsupport::read_bytes(dir / "smtp.log");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "smtp.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const std::string& secret : {kUser64, kPass64, std::string("tajne")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    const auto order = {"S: 220",  "C: EHLO", "C: STARTTLS", "C: AUTH LOGIN", "C: ****", "C: MAIL FROM:<ala@x.test>",
                        "C: DATA", "C: QUIT", "S: 221"};
    // Each search begins where the previous step was found, so the loop proves the order of the
    // steps and not just their presence. Lines between them, such as further replies, are allowed.
    std::size_t at = 0;
    for (const char* step : order) {
        const auto p = log.find(step, at);
        ASSERT_NE(p, std::string::npos) << step << "\n" << log;
        at = p;
    }
}

}  // namespace
