// Mail: the user's record through WPARVAL.INI, the stored password, and sending files to a real SMTP server
// (Debian's aiosmtpd with STARTTLS and AUTH, started by the test) with the message read back by Python's email
// module.
#include "integration/mail/mail.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "catalog/opener.hpp"
#include "integration/mail/mime.hpp"
#include "mail_test_support.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/settings/params.hpp"
#include "startup/users/user.hpp"
#include "support/installation.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"

namespace {

using mailtest::AioServer;
using mailtest::aiosmtpd_present;
using mailtest::certs;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// Runs the sha256sum program on a temporary copy of the data. Its output is the digest, then the
// file name, so the first 64 characters are the hexadecimal digest, in the same form that hashlib
// prints for an attachment in AioServer::parsed().
std::string sha256_of(const std::string& data) {
    testsupport::TempDir d;
    testsupport::write_bytes(d / "f", data);
    std::string out = testsupport::run_command("sha256sum " + (d / "f").string()).out;
    return out.substr(0, 64);
}

// Fixture with a logged-in user and a headless console: a test queues keys in h before it calls a
// dialog, and reads what the user was told from alerts.
class Mail : public InstallationFixture {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall console_install{h.console()};

    void SetUp() override {
        // The base fixture comes first, because the later calls work on the installation it
        // prepares. Registering the system functions is what lets a test call them by name through
        // rt::functions().
        InstallationFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        hr::INITDEFPRMS();
        hr::LoggedUser u;
        u.ident = "JAN";
        u.name = "Jan Kowalski";
        // The mail record is kept per user. The identifier JAN set here is the one under which the
        // tests store and expect the MAIL parameter.
        hr::H_SETGET(u);
    }

    // Every file of the installation's tree holding `bytes`.
    std::vector<std::string> files_holding(const std::string& bytes) const {
        // Reads each regular file below the installation whole and searches its raw bytes, so a
        // binary file is covered as well as a text one. An empty result means the bytes stand
        // nowhere in plain form.
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_.path()))
            if (e.is_regular_file() && testsupport::read_bytes(e.path()).find(bytes) != std::string::npos)
                found.push_back(e.path().string());
        return found;
    }
};

TEST_F(Mail, RecordRoundTripThroughTheRegistryKeepsBodyAndPasswordsByteForByte) {
    // Chosen for awkward bytes: letters outside ASCII, one of them in first place, a tab, and the
    // characters = ; and \" that have a meaning of their own in an INI file.
    const std::vector<std::string> passwords{"zwykłe"_cp, "ąb"_cp, "tab\there", "Żółw ma 7 lat!"_cp, "p=ss;\"q\""};
    for (const std::string& pw : passwords) {
        SCOPED_TRACE(pw);
        hr::MailParams p;
        p.active = true;
        p.server = "smtp.example.pl";
        p.sender = "jan@example.pl";
        p.password = hr::CODEPASSWD(pw);
        ASSERT_FALSE(p.password.empty());
        // The stored form has to begin with a byte of 128 or more. That byte alone does not tell
        // it from a plain password, since \"ąb\" begins with such a byte too.
        EXPECT_GE(static_cast<unsigned char>(p.password[0]), 128);
        // CODEPASSWD works both ways: given its own stored form, it returns the plain password.
        EXPECT_EQ(hr::CODEPASSWD(p.password), pw);
        p.body = "Pierwsza linia\r\nDruga: %n";
        hr::mail_state().record = p;
        ASSERT_TRUE(hr::WRITEMAILPARAMS());
        // Drops the record held in memory, so that what READMAILPARAMS finds next can only have
        // come from storage. Without this the comparison could pass on the old copy.
        hr::reset_mail_state();
        hr::READMAILPARAMS();
        ASSERT_TRUE(hr::mail_state().record);
        // The line break inside the body and the unexpanded %n must both survive. Placeholders are
        // filled in when a message is sent, not when the record is saved.
        EXPECT_EQ(hr::mail_state().record->body, "Pierwsza linia\r\nDruga: %n");
        EXPECT_EQ(hr::open_password(hr::mail_state().record->password), pw);
        EXPECT_TRUE(files_holding(pw).empty()) << "the password is in no file of the installation";
    }
    EXPECT_EQ(hr::CODEPASSWD(""), "");
    // The key file is the installation's own: made once, with the installation's permissions.
    struct stat st {};
    ASSERT_EQ(::stat(native(hr::mail_key_path()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, rt::fs::installation_permissions().file);
    EXPECT_EQ(st.st_size, 32);
    // Another installation's stored form counts as no password.
    const std::string stored = hr::mail_state().record->password;
    // Without its key file the installation is in the same position as a different one: the stored
    // form was made with a key it does not have, and open_password returns an empty result instead
    // of wrong text.
    std::filesystem::remove(native(hr::mail_key_path()));
    EXPECT_FALSE(hr::open_password(stored));
}

TEST_F(Mail, OlderShorterRecordIsCompletedAndTheFormStoresPortZeroAs25) {
    // Only the first two items, active and server, are given. The fields missing from the array
    // must take their defaults: port 25, deletion and the sender's copy on, trace off.
    rt::Array old{Value(true), Value(std::string("smtp.example.pl"))};
    ASSERT_TRUE(hr::UPDATEVALPRM("MAIL", "JAN", Value::array(std::move(old))));
    hr::READMAILPARAMS();
    ASSERT_TRUE(hr::mail_state().record);
    // A reference into the record held by mail_state(). It must not be used after
    // reset_mail_state() below, which is why the later checks go through mail_state() again.
    const hr::MailParams& r = *hr::mail_state().record;
    EXPECT_TRUE(r.active);
    EXPECT_EQ(r.server, "smtp.example.pl");
    EXPECT_EQ(r.port, 25);
    EXPECT_TRUE(r.delete_after);
    EXPECT_TRUE(r.copy_to_sender);
    EXPECT_FALSE(r.trace);

    hr::mail_state().record->port = 0;
    hr::mail_state().record->body = "a\tb";
    // Keys are queued before the call because the form takes its input from this queue. PgDn
    // accepts the form with the values as they stand, so port 0 and the tab are changed by the
    // form and not by typing.
    h.input().push_keys({key::PgDn});
    EXPECT_TRUE(hr::KELPPARSMAIL(h.console()));
    hr::reset_mail_state();
    hr::READMAILPARAMS();
    EXPECT_EQ(hr::mail_state().record->port, 25);
    EXPECT_EQ(hr::mail_state().record->body, "a b") << "a tab in the body is kept as a blank";
}

// Each of these functions returns the value that was in force before the call. Without an argument
// it only reads.
TEST_F(Mail, GettersAndSettersByNameWorkWithoutAConsole) {
    auto& f = rt::functions();
    f.call("READMAILPARAMS");
    // Traced: the first call sets 587 and returns the old 25, the second reads 587, and the third
    // gets text instead of a number, so it changes nothing and returns 587 again.
    EXPECT_EQ(f.call("SETPORT", {Value::integer(587)}).number(), 25);
    EXPECT_EQ(f.call("SETPORT").number(), 587);
    EXPECT_EQ(f.call("SETPORT", {Value(std::string("x"))}).number(), 587) << "a value of another type is ignored";
    EXPECT_FALSE(f.call("SETMAILACTIVE", {Value(true)}).logical());
    EXPECT_EQ(f.call("SETSERVEROUT", {Value(std::string("smtp.x.pl"))}).text(), "");
    f.call("SETADRESS", {Value(std::string("a@x.pl"))});
    f.call("SETOUT", {Value(std::string("C:\\WYDRUKI"))});
    EXPECT_FALSE(f.call("SETTRACE", {Value(true)}).logical());
    const Value copy = f.call("GETKELPMAIL");
    ASSERT_TRUE(copy.is_array());
    // The order of the items is part of the contract, as the record is stored and handed over as a
    // plain array. Checked here: 0 active, 1 server, 2 sender's address, 4 trace, 5 port, 6 output
    // folder.
    ASSERT_EQ(copy.array_items().size(), 10u);
    EXPECT_TRUE(copy.array_items()[0].logical());
    EXPECT_EQ(copy.array_items()[1].text(), "smtp.x.pl");
    EXPECT_EQ(copy.array_items()[2].text(), "a@x.pl");
    EXPECT_TRUE(copy.array_items()[4].logical());
    EXPECT_EQ(copy.array_items()[5].number(), 587);
    EXPECT_EQ(copy.array_items()[6].text(), "C:\\WYDRUKI");

    const std::string stored = f.call("CODEPASSWD", {Value(std::string("abc"))}).text();
    // Feeding the result back in gives the plain text again, so a caller must know which of the
    // two forms it holds.
    EXPECT_EQ(f.call("CODEPASSWD", {Value(stored)}).text(), "abc");
    f.call("SETPASSWORD", {Value(stored)});
    // SETPASSWORD hands back the stored form as it was given, without opening it.
    EXPECT_EQ(f.call("SETPASSWORD").text(), stored);

    // A record that is not a ten-item array: no parameters.
    rt::Array short_one{Value(true)};
    // One item instead of ten clears the record, so the getter then returns nil and sending is
    // refused before a file is asked for.
    f.call("GETKELPMAIL", {Value::array(std::move(short_one))});
    EXPECT_TRUE(f.call("GETKELPMAIL").is_nil());
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test"))));
    EXPECT_EQ(alerts.back(), "Brak parametrów poczty."_cp);
    // The copy taken earlier is a complete record. Passing it back restores the parameters, which
    // the port of 587 shows.
    f.call("GETKELPMAIL", {copy});
    EXPECT_EQ(f.call("SETPORT").number(), 587);
}

TEST_F(Mail, EveryEmployeesAddressCanBeChosen) {
    ASSERT_TRUE(hr::KELPOPEN(150, std::nullopt, "AE"));
    auto& ws = rt::dbf::Workspace::instance();
    auto& wa = ws.area(ws.area_of("PRACOW"));
    std::string all;
    for (int i = 1; i <= 12; ++i) {
        // Numbers are padded to two digits, 01 to 12, so that their order as text is the same as
        // their order as numbers. The expected list relies on the rows being shown in that order.
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        testsupport::append_row(wa, {{"NREWID", Value("    " + n)},
                                     {"NAZWISKO", Value("PRACOWNIK" + n)},
                                     {"EMAIL", Value("p" + n + "@x.test")}});
        all += "p" + n + "@x.test;";
    }
    hr::KELPCLOSE(150);
    // Space marks the current row and Down moves to the next, once for each of the twelve rows.
    // Enter then takes the marked ones.
    for (int i = 1; i <= 12; ++i) h.input().push_keys({key::Space, key::Down});
    h.input().push_keys({key::Enter});
    std::string to;
    EXPECT_TRUE(hr::GETADRESSP(h.console(), to));
    EXPECT_EQ(to, all);
}

// Adds what a real sending needs: a trusted test authority, company data for the placeholders in
// the body, and two files to attach.
class MailServer : public Mail {
protected:
    void SetUp() override {
        Mail::SetUp();
        // On a developer's machine a missing package skips the test, but in CI it fails, so that
        // these tests cannot drop out unnoticed. Both macros return from SetUp, and the test body
        // is then not run.
        if (!aiosmtpd_present()) {
            if (testsupport::in_ci()) FAIL() << "python3-aiosmtpd is missing";
            GTEST_SKIP() << "python3-aiosmtpd is missing";
        }
        ASSERT_TRUE(certs().ok);
        // Names the test authority as the one to trust. The server's certificate is signed by it,
        // so without this line the client would refuse the connection.
        ASSERT_TRUE(hr::UPDATEVALPRM("CAFILE", "", Value(certs().ca().string())));
        hr::DataSetRecord d;
        d.set = 1;
        d.department = 1;
        // Fields 7, 8 and 9 are what %f1, %f2 and %f3 in the body turn into. The two trailing
        // blanks are there on purpose: the received text must read \"Firma Testowa;\" without
        // them.
        d.text(7) = "Firma Testowa  ";
        d.text(8) = "ul. Długa 1"_cp;
        d.text(9) = "Gdańsk"_cp;
        hr::SETDRVRNEW(d);
        put_bytes("C:\\WORK\\RAPORT.TXT", "raport\r\nlinia 2\r\n");
        // The length of 9 is given because the data holds a zero byte at index 7, where a string
        // built from the literal alone would end. The attachment must come through as binary.
        put_bytes("C:\\WORK\\WYDRUK.PRN", std::string("\x1b@bytes\x00\xff", 9));
    }
    hr::MailParams params(int port) const {
        hr::MailParams p;
        p.active = true;
        p.server = "127.0.0.1";
        p.port = port;
        p.sender = "jan@x.test";
        // The same password is given to AioServer in UTF-8, while here it is in the program's code
        // page. The two match only if the client converts it before logging in.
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
    // Read before sending, because delete_after is on by default and the files are gone once the
    // server has taken the message.
    const std::string txt = bytes_of("C:\\WORK\\RAPORT.TXT"), prn = bytes_of("C:\\WORK\\WYDRUK.PRN");
    h.input().push_keys({key::PgDn});
    EXPECT_TRUE(
        hr::KELPSENDMAIL(h.console(), Value(std::string("ola@y.test")), Value("Zażółć gęślą jaźń"_cp), files()));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back(), "Poczta została wysłana."_cp);
    ASSERT_TRUE(server.received(0));
    EXPECT_EQ(server.envelope(0), "jan@x.test\nola@y.test\njan@x.test\n") << "the sender's copy goes last";
    const std::string got = server.parsed(0);
    // Python has already decoded the message and prints UTF-8, so the expected texts from here on
    // are written without _cp.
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
    // The second sending skips the dialog and calls send_prepared_mail directly, so no keys are
    // queued. The server numbers messages by those already stored, which makes this one message 1.
    hr::MailParams p = params(server.port());
    p.copy_to_sender = false;
    p.delete_after = false;
    hr::OutgoingMail m;
    m.to = " ola@y.test ; ala@z.test ";
    // A line break left in the subject would let the rest begin a header of its own. With CR and
    // LF removed, the Bcc text is only part of the subject, and the envelope holds no third
    // recipient.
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
    // The refusals follow the order in which KELPSENDMAIL checks: a record must exist, mail must
    // be active, files must be chosen, and the user must confirm.
    hr::mail_state().record.reset();
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test")), {}, files()));
    EXPECT_EQ(alerts.back(), "Brak parametrów poczty."_cp);

    // Nothing is contacted at port 1 here. An inactive record is refused first, as the alert
    // shows.
    hr::MailParams off = params(1);
    off.active = false;
    hr::mail_state().record = off;
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test")), {}, files()));
    EXPECT_EQ(alerts.back(), "Obsługa poczty nieaktywna."_cp);

    hr::mail_state().record = params(1);
    // No files are passed, so the user is asked to pick some, and Esc leaves that choice empty.
    h.input().push_keys({key::Esc});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test"))));
    EXPECT_EQ(alerts.back(), "Nie wybrano plików do wysłania."_cp);

    // With files given, the same key instead leaves the sending form, hence the different alert.
    h.input().push_keys({key::Esc});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("a@b.test")), {}, files()));
    EXPECT_EQ(alerts.back(), "Rezygnacja z wysłania poczty."_cp);

    hr::OutgoingMail bad;
    // The text splits at the semicolon into a valid address and one with a line break and an SMTP
    // command in it. One bad address stops the whole sending, and the message quotes it in full.
    bad.to = "a@b.test;x@y>\r\nRCPT TO:<z@z";
    bad.files = {"C:\\WORK\\RAPORT.TXT"};
    EXPECT_EQ(hr::send_prepared_mail(params(1), bad).message, "Błędny adres poczty: x@y>\r\nRCPT TO:<z@z"_cp);

    // A server without STARTTLS never sees the password: the sending fails and the files stay.
    AioServer plain("jan@x.test", "hasło ż", false);
    ASSERT_NE(plain.port(), 0);
    hr::mail_state().record = params(plain.port());
    h.input().push_keys({key::PgDn});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("ola@y.test")), Value(std::string("t")), files()));
    EXPECT_EQ(alerts.back(),
              "Wystąpił błąd podczas wysyłania poczty.;Serwer poczty nie szyfruje połączenia;(hasło nie "
              "może być wysłane jawnym tekstem)."_cp);
    EXPECT_FALSE(plain.received(0));
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\RAPORT.TXT")));

    // Nobody listening.
    const int closed = plain.port() == 1 ? 2 : 1;
    // The port is 1, or 2 if the server above happens to have port 1, so the connection is refused
    // at once and the alert names the address that was tried.
    hr::mail_state().record = params(closed);
    h.input().push_keys({key::PgDn});
    EXPECT_FALSE(hr::KELPSENDMAIL(h.console(), Value(std::string("ola@y.test")), Value(std::string("t")), files()));
    EXPECT_EQ(alerts.back(), "Wystąpił błąd podczas wysyłania poczty.;Serwer poczty 127.0.0.1:"_cp +
                                 std::to_string(closed) + " nie odpowiada.");
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\WYDRUK.PRN")));
}

TEST_F(MailServer, AFailureSaysWhyBeforeAnythingIsSent) {
    AioServer server("jan@x.test", "hasło ż", true);
    ASSERT_NE(server.port(), 0) << "python3-aiosmtpd did not start";
    hr::OutgoingMail m;
    m.to = "ola@y.test";
    const std::string failed = "Wystąpił błąd podczas wysyłania poczty.;"_cp;
    // Each row breaks one thing only. The first two trust the right authority but name a bad
    // attachment. The third has a good attachment but does not name the test authority, so the
    // certificate is what fails.
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::string cafile;  // the system parameter CAFILE
        std::string said;
    } cases[] = {
        {"an attachment outside the drives",
         {"C:\\..\\..\\etc\\passwd"},
         certs().ca().string(),
         failed + "Załącznik spoza folderów dysków: C:\\..\\..\\etc\\passwd"_cp},
        {"a missing attachment",
         {"C:\\WORK\\BRAK.TXT"},
         certs().ca().string(),
         failed + "Brak załącznika: C:\\WORK\\BRAK.TXT"_cp},
        {"a certificate nobody vouches for",
         {"C:\\WORK\\RAPORT.TXT"},
         "",
         failed + "Certyfikat serwera poczty nie jest zaufany;lub nie należy do serwera 127.0.0.1."_cp},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Set anew for each row, since the parameter is stored in the installation and would
        // otherwise carry over from the row before.
        ASSERT_TRUE(hr::UPDATEVALPRM("CAFILE", "", Value(k.cafile)));
        m.files = k.files;
        const hr::SendOutcome r = hr::send_prepared_mail(params(server.port()), m);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, k.said);
    }
    // One check after the loop covers all the rows: message 0 would exist if any of them had
    // reached delivery.
    EXPECT_FALSE(server.received(0));
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\RAPORT.TXT")));
}

// Built on Mail and not on MailServer, because the scripted server needs no Python package. The
// test therefore sets CAFILE and makes its attachment itself.
TEST_F(Mail, RefusedRecipientsAreNamedAndAllRefusedIsAFailure) {
    ASSERT_TRUE(certs().ok);
    ASSERT_TRUE(hr::UPDATEVALPRM("CAFILE", "", Value(certs().ca().string())));
    put_bytes("C:\\WORK\\A.TXT", "a");
    hr::MailParams p;
    p.active = true;
    p.server = "127.0.0.1";
    p.sender = "jan@x.test";
    p.password = hr::CODEPASSWD("pw");
    // With the copy on, the sender would be a third recipient whom the script accepts, and the
    // case of all recipients refused could not arise.
    p.copy_to_sender = false;
    hr::OutgoingMail m;
    m.to = "a@x.test;b@y.test";
    m.files = {"C:\\WORK\\A.TXT"};
    {
        mailtest::Script s;
        s.replies["RCPT TO:<b@y.test>"] = "550 5.1.1 no such user";
        mailtest::ScriptedServer server(certs(), s);
        p.port = server.port();
        const hr::SendOutcome r = hr::send_prepared_mail(p, m);
        // One accepted recipient is enough for success: the message names the refused address, and
        // the file is deleted as after any other delivery.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message, "Poczta została wysłana.;Serwer odrzucił adresy: b@y.test"_cp);
        EXPECT_FALSE(std::filesystem::exists(native("C:\\WORK\\A.TXT")));
    }
    // The first sending deleted the file, so it is made again for the second.
    put_bytes("C:\\WORK\\A.TXT", "a");
    mailtest::Script s;
    s.replies["RCPT TO:<a@x.test>"] = "550 5.1.1 no such user";
    s.replies["RCPT TO:<b@y.test>"] = "550 5.1.1 no such user";
    mailtest::ScriptedServer server(certs(), s);
    p.port = server.port();
    const hr::SendOutcome r = hr::send_prepared_mail(p, m);
    // With no recipient left, nothing was delivered, so the result is a failure and the file must
    // stay.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Wystąpił błąd podczas wysyłania poczty.;Serwer poczty nie przyjął żadnego adresata."_cp);
    EXPECT_TRUE(std::filesystem::exists(native("C:\\WORK\\A.TXT")));
}

TEST(MailMime, QuotedPrintableAndEncodedWordsFollowTheirRules) {
    // Traced: = becomes =3D, the blank before the line break =20 and the tab before the next one
    // =09, because white space at the end of a line may be lost on the way. The CRLF pairs
    // themselves stay.
    EXPECT_EQ(hr::quoted_printable("a=b \r\nc\t\nd"), "a=3Db=20\r\nc=09\r\nd");
    const std::string longline(100, 'x');
    const std::string qp = hr::quoted_printable(longline);
    // An encoded line may hold 76 characters, the closing = of a soft break included. Of the 100
    // letters, 75 therefore fit on the first line, and with = and CRLF that makes the 78
    // characters compared.
    EXPECT_EQ(qp.substr(0, 78), std::string(75, 'x') + "=\r\n");
    EXPECT_EQ(hr::encoded_words("plain"), "plain");
    // Plain ASCII is left alone. Otherwise the byte B1 becomes =B1, the blank becomes _, and the
    // letter a stays as it is.
    EXPECT_EQ(hr::encoded_words("\xb1 a"), "=?ISO-8859-2?Q?=B1_a?=");
}

}  // namespace
