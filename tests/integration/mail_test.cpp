// Mail: the user's record through WPARVAL.INI, the stored password, and sending files to a real SMTP server
// (Debian's aiosmtpd with STARTTLS and AUTH, started by the test) with the message read back by Python's email
// module.
#include "integration/mail/mail.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "integration/mail/mime.hpp"
#include "mail_test_support.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/settings/params.hpp"
#include "startup/users/user.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

extern char** environ;

namespace {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

const mailtest::Certificates& certs() {
    static const mailtest::Certificates c;
    return c;
}

// Debian's own Python, where python3-aiosmtpd is installed.
constexpr const char* kPython = "/usr/bin/python3";

bool aiosmtpd_present() {
    return testsupport::run_command(std::string(kPython) + " -c 'import aiosmtpd' 2>/dev/null").status == 0;
}

const char* const kServer = R"PY(
import asyncio, os, ssl, sys, warnings
warnings.simplefilter("ignore")
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

outdir, cert, key, user, password, tls = sys.argv[1:7]

class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(outdir) if f.endswith(".eml")])
        with open(os.path.join(outdir, "msg%d.rcpt" % n), "w") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
        with open(os.path.join(outdir, "msg%d.eml" % n), "wb") as f:
            f.write(envelope.original_content)
        return "250 OK"

def check(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == user.encode() and \
        auth_data.password == password.encode()
    return AuthResult(success=ok)

async def main():
    ctx = None
    if tls == "1":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(cert, key)
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(
        lambda: SMTP(Handler(), hostname="test.example", tls_context=ctx, require_starttls=ctx is not None,
                     authenticator=check, auth_require_tls=True, auth_exclude_mechanism=[]),
        "127.0.0.1", 0)
    with open(os.path.join(outdir, "port.tmp"), "w") as f:
        f.write(str(srv.sockets[0].getsockname()[1]))
    os.rename(os.path.join(outdir, "port.tmp"), os.path.join(outdir, "port"))
    await asyncio.sleep(600)

asyncio.run(main())
)PY";

// The server in a child process, gone with the object.
class AioServer {
public:
    AioServer(const std::string& user, const std::string& password, bool tls) {
        testsupport::write_bytes(dir_ / "server.py", kServer);
        const std::string out = dir_.path().string();
        std::vector<std::string> args{kPython,
                                      (dir_ / "server.py").string(),
                                      out,
                                      certs().cert("good").string(),
                                      certs().key("good").string(),
                                      user,
                                      password,
                                      tls ? "1" : "0"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kPython, nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        for (int i = 0; i < 200 && pid_ != 0 && !std::filesystem::exists(dir_ / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::filesystem::exists(dir_ / "port")) port_ = std::stoi(testsupport::read_bytes(dir_ / "port"));
    }
    ~AioServer() {
        if (pid_ != 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    AioServer(const AioServer&) = delete;
    AioServer& operator=(const AioServer&) = delete;

    int port() const { return port_; }
    // A received message as Python's email module reads it: one "key: value" line each.
    std::string parsed(int n) const {
        const std::string script =
            "import email, email.policy, hashlib, sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
            "print('subject:', m['Subject'])\n"
            "print('priority:', m['X-Priority'], m['Importance'])\n"
            "print('date:', m['Date'] is not None, 'id:', m['Message-ID'] is not None)\n"
            "body = m.get_body(('plain',))\n"
            "print('body:', repr(body.get_content()))\n"
            "for a in m.iter_attachments():\n"
            "    print('file:', a.get_filename(), hashlib.sha256(a.get_payload(decode=True)).hexdigest())\n";
        testsupport::write_bytes(dir_ / "parse.py", script);
        return testsupport::run_command(std::string(kPython) + " " + (dir_ / "parse.py").string() + " " +
                                        (dir_ / ("msg" + std::to_string(n) + ".eml")).string())
            .out;
    }
    std::string envelope(int n) const { return testsupport::read_bytes(dir_ / ("msg" + std::to_string(n) + ".rcpt")); }
    bool received(int n) const { return std::filesystem::exists(dir_ / ("msg" + std::to_string(n) + ".eml")); }

private:
    testsupport::TempDir dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

std::string sha256_of(const std::string& data) {
    testsupport::TempDir d;
    testsupport::write_bytes(d / "f", data);
    std::string out = testsupport::run_command("sha256sum " + (d / "f").string()).out;
    return out.substr(0, 64);
}

class Mail : public InstallationFixture {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall console_install{h.console()};

    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        hr::INITDEFPRMS();
        hr::LoggedUser u;
        u.ident = "JAN";
        u.name = "Jan Kowalski";
        hr::H_SETGET(u);
    }

    // Every file of the installation's tree holding `bytes`.
    std::vector<std::string> files_holding(const std::string& bytes) const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_.path()))
            if (e.is_regular_file() && testsupport::read_bytes(e.path()).find(bytes) != std::string::npos)
                found.push_back(e.path().string());
        return found;
    }
};

TEST_F(Mail, RecordRoundTripThroughTheRegistryKeepsBodyAndPasswordsByteForByte) {
    const std::vector<std::string> passwords{"zwykłe"_cp, "ąb"_cp, "tab\there", "Żółw ma 7 lat!"_cp, "p=ss;\"q\""};
    for (const std::string& pw : passwords) {
        SCOPED_TRACE(pw);
        hr::MailParams p;
        p.active = true;
        p.server = "smtp.example.pl";
        p.sender = "jan@example.pl";
        p.password = hr::CODEPASSWD(pw);
        ASSERT_FALSE(p.password.empty());
        EXPECT_GE(static_cast<unsigned char>(p.password[0]), 128);
        EXPECT_EQ(hr::CODEPASSWD(p.password), pw);
        p.body = "Pierwsza linia\r\nDruga: %n";
        hr::mail_state().record = p;
        ASSERT_TRUE(hr::WRITEMAILPARAMS());
        hr::reset_mail_state();
        hr::READMAILPARAMS();
        ASSERT_TRUE(hr::mail_state().record);
        EXPECT_EQ(hr::mail_state().record->body, "Pierwsza linia\r\nDruga: %n");
        EXPECT_EQ(hr::open_password(hr::mail_state().record->password), pw);
        EXPECT_TRUE(files_holding(pw).empty()) << "the password is in no file of the installation";
    }
    EXPECT_EQ(hr::CODEPASSWD(""), "");
    // The key file is the installation's own: made once, private to its group.
    struct stat st {};
    ASSERT_EQ(::stat(native(hr::mail_key_path()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_size, 32);
    // Another installation's stored form counts as no password.
    const std::string stored = hr::mail_state().record->password;
    std::filesystem::remove(native(hr::mail_key_path()));
    EXPECT_FALSE(hr::open_password(stored));
}

TEST_F(Mail, OlderShorterRecordIsCompletedAndTheFormStoresPortZeroAs25) {
    rt::Array old{Value(true), Value(std::string("smtp.example.pl"))};
    ASSERT_TRUE(hr::UPDATEVALPRM("MAIL", "JAN", Value::array(std::move(old))));
    hr::READMAILPARAMS();
    ASSERT_TRUE(hr::mail_state().record);
    const hr::MailParams& r = *hr::mail_state().record;
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.server, "smtp.example.pl");
    EXPECT_EQ(r.port, 25);
    EXPECT_TRUE(r.delete_after);
    EXPECT_TRUE(r.copy_to_sender);
    EXPECT_FALSE(r.trace);

    hr::mail_state().record->port = 0;
    hr::mail_state().record->body = "a\tb";
    h.input().push_keys({key::PgDn});
    EXPECT_TRUE(hr::KELPPARSMAIL(h.console()));
    hr::reset_mail_state();
    hr::READMAILPARAMS();
    EXPECT_EQ(hr::mail_state().record->port, 25);
    EXPECT_EQ(hr::mail_state().record->body, "a b") << "a tab in the body is kept as a blank";
}

class MailServer : public Mail {
protected:
    void SetUp() override {
        Mail::SetUp();
        if (!aiosmtpd_present()) {
            if (testsupport::in_ci()) FAIL() << "python3-aiosmtpd is missing";
            GTEST_SKIP() << "python3-aiosmtpd is missing";
        }
        ASSERT_TRUE(certs().ok);
        ASSERT_TRUE(hr::UPDATEVALPRM("CAFILE", "", Value(certs().ca().string())));
        hr::DataSetRecord d;
        d.set = 1;
        d.department = 1;
        d.text(7) = "Firma Testowa  ";
        d.text(8) = "ul. Długa 1"_cp;
        d.text(9) = "Gdańsk"_cp;
        hr::SETDRVRNEW(d);
        put_bytes("C:\\WORK\\RAPORT.TXT", "raport\r\nlinia 2\r\n");
        put_bytes("C:\\WORK\\WYDRUK.PRN", std::string("\x1b@bytes\x00\xff", 9));
    }
    hr::MailParams params(int port) const {
        hr::MailParams p;
        p.active = true;
        p.server = "127.0.0.1";
        p.port = port;
        p.sender = "jan@x.test";
        p.password = hr::CODEPASSWD("hasło ż"_cp);
        p.body = "Zażółć gęślą jaźń\r\n%n; %f1; %f2; %f3"_cp;
        return p;
    }
    Value files() const {
        rt::Array a{Value(std::string("C:\\WORK\\RAPORT.TXT")), Value(std::string("C:\\WORK\\WYDRUK.PRN"))};
        return Value::array(std::move(a));
    }
};

TEST_F(MailServer, SendsFilesOverStartTlsWithAuthAndTheMessageReadsBack) {
    AioServer server("jan@x.test", "hasło ż", true);
    ASSERT_NE(server.port(), 0) << "python3-aiosmtpd did not start";
    hr::mail_state().record = params(server.port());
    const std::string txt = bytes_of("C:\\WORK\\RAPORT.TXT"), prn = bytes_of("C:\\WORK\\WYDRUK.PRN");
    h.input().push_keys({key::PgDn});
    EXPECT_TRUE(
        hr::KELPSENDMAIL(h.console(), Value(std::string("ola@y.test")), Value("Zażółć gęślą jaźń"_cp), files()));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Poczta została wysłana."_cp);
    ASSERT_TRUE(server.received(0));
    EXPECT_EQ(server.envelope(0), "jan@x.test\nola@y.test\njan@x.test\n") << "the sender's copy goes last";
    const std::string got = server.parsed(0);
    EXPECT_NE(got.find("subject: Zażółć gęślą jaźń\n"), std::string::npos) << got;
    EXPECT_NE(got.find("priority: 3 Normal\n"), std::string::npos) << got;
    EXPECT_NE(got.find("date: True id: True\n"), std::string::npos) << got;
    EXPECT_NE(got.find("body: 'Zażółć gęślą jaźń\\nJan Kowalski; Firma Testowa; ul. Długa 1; Gdańsk"),
              std::string::npos)
        << got;
    EXPECT_NE(got.find("file: RAPORT.TXT " + sha256_of(txt)), std::string::npos) << got;
    EXPECT_NE(got.find("file: WYDRUK.PRN " + sha256_of(prn)), std::string::npos) << got;
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\RAPORT.TXT"))) << "deleted after the server took it";
    EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\WYDRUK.PRN")));

    // High priority, no copy, nothing deleted, a Polish file name.
    put_bytes("C:\\WORK\\ŻÓŁW.TXT"_cp, "x");
    hr::MailParams p = params(server.port());
    p.copy_to_sender = false;
    p.delete_after = false;
    hr::OutgoingMail m;
    m.to = " ola@y.test ; ala@z.test ";
    m.subject = "Pilne\r\nBcc: x@evil.test";
    m.body = "treść"_cp;
    m.files = {"C:\\WORK\\ŻÓŁW.TXT"_cp};
    m.priority = 1;
    const hr::SendOutcome r = hr::send_prepared_mail(p, m);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(server.envelope(1), "jan@x.test\nola@y.test\nala@z.test\n");
    const std::string got2 = server.parsed(1);
    EXPECT_NE(got2.find("priority: 1 High\n"), std::string::npos) << got2;
    EXPECT_NE(got2.find("subject: PilneBcc: x@evil.test\n"), std::string::npos) << "CR and LF are dropped: " << got2;
    EXPECT_NE(got2.find("file: ŻÓŁW.TXT"), std::string::npos) << got2;
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\ŻÓŁW.TXT"_cp)));
}

TEST_F(MailServer, RefusalsSayWhyAndKeepTheFiles) {
    hr::mail_state().record.reset();
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test")), {}, files()));
    EXPECT_EQ(alerts.back(), "Brak parametrów poczty."_cp);

    hr::MailParams off = params(1);
    off.active = false;
    hr::mail_state().record = off;
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test")), {}, files()));
    EXPECT_EQ(alerts.back(), "Obsługa poczty nieaktywna."_cp);

    hr::mail_state().record = params(1);
    h.input().push_keys({key::Esc});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test"))));
    EXPECT_EQ(alerts.back(), "Nie wybrano plików do wysłania."_cp);

    h.input().push_keys({key::Esc});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test")), {}, files()));
    EXPECT_EQ(alerts.back(), "Rezygnacja z wysłania poczty."_cp);

    hr::OutgoingMail bad;
    bad.to = "a@b.test;x@y>\r\nRCPT TO:<z@z";
    bad.files = {"C:\\WORK\\RAPORT.TXT"};
    EXPECT_EQ(hr::send_prepared_mail(params(1), bad).message, "Błędny adres poczty: x@y>\r\nRCPT TO:<z@z"_cp);

    // A server without STARTTLS never sees the password: the sending fails and the files stay.
    AioServer plain("jan@x.test", "hasło ż", false);
    ASSERT_NE(plain.port(), 0);
    hr::mail_state().record = params(plain.port());
    h.input().push_keys({key::PgDn});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("ola@y.test")), Value(std::string("t")), files()));
    EXPECT_EQ(alerts.back(), "Wystąpił błąd podczas wysyłania poczty."_cp);
    EXPECT_FALSE(plain.received(0));
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\RAPORT.TXT")));

    // Nobody listening.
    hr::mail_state().record = params(plain.port() == 1 ? 2 : 1);
    h.input().push_keys({key::PgDn});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("ola@y.test")), Value(std::string("t")), files()));
    EXPECT_EQ(alerts.back(), "Wystąpił błąd podczas wysyłania poczty."_cp);
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\WYDRUK.PRN")));
}

TEST(MailMime, QuotedPrintableAndEncodedWordsFollowTheirRules) {
    EXPECT_EQ(hr::quoted_printable("a=b \r\nc\t\nd"), "a=3Db=20\r\nc=09\r\nd");
    const std::string longline(100, 'x');
    const std::string qp = hr::quoted_printable(longline);
    EXPECT_EQ(qp.substr(0, 78), std::string(75, 'x') + "=\r\n");
    EXPECT_EQ(hr::encoded_words("plain"), "plain");
    EXPECT_EQ(hr::encoded_words("\xb1 a"), "=?ISO-8859-2?Q?=B1_a?=");
}

}  // namespace
