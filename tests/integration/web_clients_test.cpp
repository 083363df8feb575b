// The web-service clients against a stub of the services (web_test_support.hpp) over HTTPS with the test
// authority: the requests as sent (method, path, headers, bodies), the replies as read, the failures, and the logs.
#include "integration/web/web_clients.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "../printing/form_templates.hpp"
#include "integration/web/flat_file.hpp"
#include "integration/web/requests.hpp"
#include "integration/web/web_text.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/program/program.hpp"
#include "startup/settings/params.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"
#include "web_test_support.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
using webtest::Request;
using webtest::Rule;

// These three values are planted in the settings and in the stub's replies, and the log test later
// searches every log for them. They are long and distinctive, so a hit can only be the credential
// itself.
constexpr const char* kTestKey = "abcde12345abcde12345";
constexpr const char* kSession = "sesja7x9q2w4e6r8t0yz";
constexpr const char* kToken = "T0kenT0kenT0kenT0kenT0kenT0kenT0kenT0kenT0kenT0kenT0kenT0kenAB==";

// Reads an expected request body from the source tree, byte for byte, so line ends count in the
// comparison. Parts that change from run to run stand in those files as @ENDPOINT@, @TOKEN@ or
// @KEY@, and the tests put the same marks into the real body before comparing.
std::string golden(const std::string& name) {
    return testsupport::read_bytes(std::string(HR_SOURCE_DIR) + "/tests/integration/web_requests/" + name);
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    // The next search starts behind the inserted text, so a replacement that contains the searched
    // text cannot be found again. With "><" and ">\n<", "<a><b><c>" becomes three lines. The
    // searched text must not be empty: an empty match is found at every position and the loop
    // would not end.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// xmllint finds the body well-formed.
bool well_formed(const std::string& body) {
    // Only the exit status counts, so a machine without xmllint also gives false and looks like an
    // ill-formed body. The file lives in a temporary folder that goes with the function.
    testsupport::TempDir d;
    testsupport::write_bytes(d / "b.xml", body);
    return testsupport::run_command("xmllint --noout " + (d / "b.xml").string() + " 2>&1").status == 0;
}

// The common ground of the web tests: a demo installation whose service addresses lead to a local
// HTTPS stub, and a hook that gathers the messages for the user in alerts. A test sets the stub's
// rules, calls a client function, then looks at the value, the requests the stub took, the alerts
// and the log files.
class WebClients : public InstallationFixture {
protected:
    webtest::Stub stub;

    void SetUp() override {
        InstallationFixture::SetUp();
        ASSERT_TRUE(mailtest::certs().ok) << "the openssl program could not make the test certificates";
        ASSERT_NE(stub.port(), 0) << "the stub server did not start";
        hr::register_system_functions();
        // The hook holds a pointer to this fixture, so it is valid only while the test runs. The
        // message arrives as a view and is copied into a string, because the tests read it long
        // after the call that showed it.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        hr::INITDEFPRMS();
        point_at(stub.address());
        set("CAFILE", mailtest::certs().ca().string());
        set("BIRTESTKEY", kTestKey);
        set("CEIDGTOKEN", kToken);
    }

    static void set(const char* group, const std::string& value) {
        // An ASSERT in a helper leaves only the helper. The test is marked as failed but runs on
        // with the old value of the parameter.
        ASSERT_TRUE(hr::UPDATEVALPRM(group, "", Value(value)));
    }
    // Points the services at one server. The parameter MFADRES is set apart because it holds the
    // full address with its path, which the VAT test sees unchanged as "/uslugi/"; for the others
    // the clients add the service path themselves, as in "/api/search/nip/".
    static void point_at(const std::string& address) {
        for (const char* g : {"WLADRES", "VIESADRES", "BIRADRES", "BIRTESTADR", "CEIDGADRES", "PPADRES", "IDOADRES"})
            set(g, address);
        set("MFADRES", address + "/uslugi/");
    }
    static void declare_public(const char* name, const std::string& value) {
        rt::memvars().declare_public(name) = Value(value);
    }

    // Every file of the current folder, by name.
    std::map<std::string, std::string> logs() const {
        // The folder is read afresh on each call and the map is returned by value. Indexing it
        // with the name of a missing file therefore gives an empty text and no failure, so tests
        // that need to know whether a log exists use count().
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(native("C:\\WORK")))
            if (e.is_regular_file()) out[e.path().filename().string()] = testsupport::read_bytes(e.path());
        return out;
    }
};

// ---- the white list ---------------------------------------------------------------------------------------------

TEST_F(WebClients, WhiteListAnswersReadAsTheListOfFour) {
    // Two subjects are listed on purpose: the number expected is that of the first, 5260250274,
    // and the second must not replace it.
    const std::string found =
        R"({"result":{"subjects":[{"name":"FIRMA ŁĄKA SP. Z O.O.","nip":"5260250274","accountNumbers":["1"]},)"
        R"({"nip":"1111111111"}],"requestDateTime":"31-01-2024 10:15:00","requestId":"aBc-12x"}})";
    struct Case {
        const char* name;
        int status;
        std::string reply;
        std::vector<std::string> expected;  // nip, error, date-time, id
    };
    // The rows fix how the error item is filled: the service's message when there is one, its code
    // when there is only a code, and empty on success. An empty subject list is no error; only the
    // number is missing, while the date and the id are still passed on.
    const std::vector<Case> cases = {
        {"found", 200, found, {"5260250274", "", "31-01-2024 10:15:00", "aBc-12x"}},
        {"empty", 200, R"({"result":{"subjects":[],"requestDateTime":"d","requestId":"i"}})", {"", "", "d", "i"}},
        {"message",
         400,
         R"({"code":"WL-115","message":"Nieprawidłowy numer rachunku."})",
         {"", "Nieprawidłowy numer rachunku."_cp, "", ""}},
        {"code only", 400, R"({"code":"WL-190"})", {"", "WL-190", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub.clear_requests();
        stub.set_rules(
            {{.path = "/api/search/bank-account/", .status = c.status, .type = "application/json", .body = c.reply}});
        // The account has a blank and a slash so that the encoding shows in the path below: %20
        // and %2F. An unencoded slash would split the account into two path segments. The date
        // goes out as 2024-01-31.
        const Value r = hr::GETFROMBL("26 1050/0099", rt::Date::from_ymd(2024, 1, 31));
        ASSERT_TRUE(r.is_array());
        ASSERT_EQ(r.array_items().size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(r.array_items()[i].text(), c.expected[i]) << i;
        const std::vector<Request> req = stub.requests();
        ASSERT_EQ(req.size(), 1u);
        EXPECT_EQ(req[0].method, "GET");
        EXPECT_EQ(req[0].path, "/api/search/bank-account/26%201050%2F0099?date=2024-01-31");
        EXPECT_EQ(req[0].header("content-type"), "application/json, text/plain; charset=utf-8");
        EXPECT_FALSE(req[0].has_header("soapaction"));
        // JSON replies are logged exactly as received; the breaking into lines that the XML logs
        // get does not apply to them.
        EXPECT_EQ(logs()["BL_Result_R.txt"], c.reply);
    }
    // Also after the rows with status 400: an error reported by the service travels in the list,
    // and alerts are left to transfers that fail.
    EXPECT_TRUE(alerts.empty());

    // The accounts of a tax number.
    stub.set_rules({{.path = "/api/search/nip/5260250274?date=",
                     .type = "application/json",
                     .body = R"({"result":{"subject":{"nip":"5260250274","accountNumbers":["111","222"]},)"
                             R"("requestDateTime":"t","requestId":"r"}})"},
                    {.path = "/api/search/nip/",
                     .type = "application/json",
                     .body = R"({"result":{"subject":null,"requestDateTime":"t","requestId":"r"}})"}});
    // Both rules fit this number, and the narrow one stands first, so the rules must be kept in
    // this order. The second lookup falls through to the broad rule, whose null subject has to
    // give an empty account list with no error text.
    Value r = hr::GETRFROMBL("5260250274");
    ASSERT_EQ(r.array_items().size(), 4u);
    EXPECT_EQ(hr::U_TOJSON(r), R"([["111", "222"], "", "t", "r"])");
    EXPECT_EQ(
        stub.requests().back().path, "/api/search/nip/5260250274?date=" + [] {
            // Without a date argument the client asks for today. dtos gives eight digits, such as
            // 20240131, which are cut at 4 and 6 and joined with hyphens to match the query.
            const std::string d = rt::fmt::dtos(rt::Date::today());
            return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
        }());
    r = hr::GETRFROMBL("1234567890");
    EXPECT_EQ(hr::U_TOJSON(r), R"([[], "", "t", "r"])");
    EXPECT_EQ(logs()["BL_Result_N.txt"], R"({"result":{"subject":null,"requestDateTime":"t","requestId":"r"}})");
}

TEST_F(WebClients, AFailedTransferGivesAnEmptyListAndShowsLibcurlsText) {
    // With the server stopped the connection itself fails. The result is then an empty list and
    // not the list of four, so a caller must check the length before reading an item.
    stub.stop();
    EXPECT_EQ(hr::U_TOJSON(hr::GETFROMBL("1", {})), "[]");
    EXPECT_EQ(hr::U_TOJSON(hr::GETRFROMBL("1", {})), "[]");
    ASSERT_EQ(alerts.size(), 2u);
    // Spelled without its first letter so that both "Connection" and "connect" in libcurl's text
    // fit.
    EXPECT_NE(alerts[0].find("onnect"), std::string::npos) << alerts[0];
    EXPECT_EQ(logs().count("BL_Result_R.txt"), 0u);
}

// ---- TLS --------------------------------------------------------------------------------------------------------

TEST_F(WebClients, ACertificateTheAuthorityDidNotSignOrOfAnotherHostIsRefused) {
    struct Case {
        const char* cert;
        const char* why;  // in libcurl's text
    };
    for (const Case& c : {Case{"stranger", "certificate"}, Case{"other", "localhost"}}) {
        SCOPED_TRACE(c.cert);
        webtest::Stub bad(c.cert);
        ASSERT_NE(bad.port(), 0);
        // The stub would give a good answer, code C with a text. The unchanged "przed" and the
        // empty request list together show that the client gave up during the handshake and not
        // after reading a reply.
        bad.set_rules({{.body = "<Kod>C</Kod><Komunikat>Czynny</Komunikat>"}});
        point_at(bad.address());
        alerts.clear();
        std::string text = "przed";
        EXPECT_FALSE(hr::VERYNIPAPI("5260250274", text));
        EXPECT_EQ(text, "przed") << "nothing parsed";
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].find(c.why), std::string::npos) << alerts[0];
        EXPECT_TRUE(bad.requests().empty());
    }
    // Without the test authority the good certificate is unknown too.
    point_at(stub.address());
    set("CAFILE", "");
    alerts.clear();
    std::string text;
    EXPECT_FALSE(hr::VERYNIPAPI("5260250274", text));
    EXPECT_EQ(alerts.size(), 1u);
    // Plain HTTP is never spoken.
    point_at("http://localhost:" + std::to_string(stub.port()));
    alerts.clear();
    EXPECT_FALSE(hr::VERYNIPAPI("5260250274", text));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("http"), std::string::npos) << alerts[0];
    EXPECT_TRUE(stub.requests().empty());
}

// Follows one object through the order its calls need: address and header, InitSession(),
// CurlExecute(). Executing closes the session, so each further transfer needs a new InitSession(),
// while CurlOK() and GetInfo() go on answering about the last reply.
TEST_F(WebClients, ABaseSessionEndsOnceAndAnOversizedReplyIsAFailure) {
    hr::kelpcurl k;
    k.cEndPointURL = stub.address() + "/x";
    k.InitHeader(2);
    EXPECT_FALSE(k.EndSession());
    ASSERT_TRUE(k.InitSession());
    stub.set_rules({{.body = "<a>ok</a>"}});
    EXPECT_EQ(k.CurlExecute("<q/>"), "<a>ok</a>");
    EXPECT_FALSE(k.EndSession()) << "CurlExecute ended the session";
    EXPECT_TRUE(k.CurlOK());
    // GetInfo() returns what lies between two literal marks. If the closing mark is not found the
    // answer is empty, and the rest of the reply is not handed out.
    EXPECT_EQ(k.GetInfo("<a>", "</a>"), "ok");
    EXPECT_EQ(k.GetInfo("<a>", "</b>"), "");

    const std::string big = (stub.dir() / "big").string();
    // One byte more than the limit, the smallest reply that must be refused. The caller gets an
    // empty text, not the part that fitted, so a cut reply cannot be taken for a whole one.
    testsupport::write_bytes(big, std::string(hr::kMaxReply + 1, 'x'));
    stub.set_rules({{.file = big}});
    ASSERT_TRUE(k.InitSession());
    EXPECT_EQ(k.CurlExecute("<q/>"), "");
    EXPECT_FALSE(k.CurlOK());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Odpowiedź usługi przekracza 16 MiB."_cp);
}

// ---- the VAT status and its form -------------------------------------------------------------------------------

constexpr const char* kMfReply =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
    "<WynikWeryfikacjiVAT xmlns=\"http://www.mf.gov.pl/uslugiBiznesowe/uslugiDomenowe/AP/WeryfikacjaVAT/2018/03/01\">"
    "<Kod>C</Kod><Komunikat>@TEXT@</Komunikat></WynikWeryfikacjiVAT></soap:Body></soap:Envelope>";

// The reply is UTF-8 with an escaped ampersand; the text handed back has the entity decoded and is
// in the program's code page. The third argument makes the call also show code and text, joined by
// a semicolon.
TEST_F(WebClients, VatStatusSendsItsEnvelopeAndReadsCodeAndText) {
    stub.set_rules(
        {{.path = "/uslugi/",
          .body = replaced(kMfReply, "@TEXT@",
                           "Podmiot o podanym NIP jest zarejestrowany jako podatnik VAT czynny &amp; ważny")}});
    std::string text;
    const auto code = hr::VERYNIPAPI("5260250274", text, true);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, "C");
    EXPECT_EQ(text, "Podmiot o podanym NIP jest zarejestrowany jako podatnik VAT czynny & ważny"_cp);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "C;"_cp + text);
    const std::vector<Request> req = stub.requests();
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].method, "POST");
    EXPECT_EQ(req[0].path, "/uslugi/");
    EXPECT_EQ(req[0].header("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(req[0].header("soapaction"),
              "http://www.mf.gov.pl/uslugiBiznesowe/uslugiDomenowe/AP/WeryfikacjaVAT/2018/03/01/WeryfikacjaVAT/"
              "SprawdzNIP");
    // The body is compared as sent, on one line as in the golden file. The log of the same request
    // has a line break between neighbouring tags, so the expected log text is derived from that
    // file too.
    EXPECT_EQ(req[0].body, golden("werynip.xml"));
    EXPECT_TRUE(well_formed(req[0].body));
    EXPECT_EQ(logs()["SetWeryNIP.txt"], replaced(golden("werynip.xml"), "><", ">\n<"));
    EXPECT_NE(logs()["SprawdzNIP.txt"].find("<Kod>C</Kod>\n<Komunikat>"), std::string::npos);

    // No number: nothing is asked.
    stub.clear_requests();
    // A number of blanks counts as none: the call gives no code and no request is sent.
    EXPECT_FALSE(hr::VERYNIPAPI("  ", text));
    EXPECT_TRUE(stub.requests().empty());
}

TEST_F(WebClients, VatStatusFormGetsTheTextCutAt70AndTheWorkAreaBack) {
    // The confirmation form in the suite's install folder: the number, the day and the text's two parts.
    formtest::Template form;
    form.name = "wenip";
    form.width = 80;
    form.lines = {"NIP: ", "Dnia: ", "1: ", "2: "};
    // Each field is given by its line and its first column, which lies directly behind the label:
    // "NIP: " has five characters, so the number starts in column 6, "Dnia: " puts the day in 7,
    // and "1: " and "2: " put the texts in 4.
    form.fields = {{"CPNIP", "", 1, 6}, {"DTOS(DDATA)", "", 2, 7}, {"CWYNIK", "", 3, 4}, {"CWYNIKCD", "", 4, 4}};
    std::filesystem::create_directories(native("\\TQ\\INSTAL"));
    formtest::Writer w;
    w.add_template(form, native("\\TQ\\INSTAL"));
    testsupport::TempDir scratch;
    ASSERT_TRUE(w.write(scratch.path()));
    // The check of a number in the mode given, its form going into the print file WYNIK.PRN; the file's lines.
    auto verynip = [](int mode) {
        // The old print file is removed first, so what is read afterwards can only come from this
        // call. Printing is then directed to the file and ended again with the second
        // USTAW_SETPRN, before any line is read.
        std::filesystem::remove(rt::fs::native_path("WYNIK.prn"));
        EXPECT_TRUE(hr::USTAW_SETPRN(Value("wynik")));
        std::string text;
        const std::optional<std::string> code = hr::VERYNIP("5260250274", text, false, mode);
        hr::USTAW_SETPRN(Value(""));
        return code;
    };
    // Gives the lines that carry text: empty ones are skipped and a carriage return at the end is
    // cut, so "1: x\r" reads as "1: x". A file that was never written gives an empty list, which
    // the check of mode 0 relies on.
    auto printed = [] {
        std::vector<std::string> lines;
        std::istringstream in(testsupport::read_bytes(rt::fs::native_path("WYNIK.prn")));
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l != "\r") lines.push_back(l.substr(0, l.find_last_not_of('\r') + 1));
        return lines;
    };
    const std::string s64(64, 'a');
    struct Case {
        std::string text, first, rest;
    };
    // Seventy characters still fit on the first line. 64 + 1 + 6 and 30 + 1 + 40 are both 71, one
    // too many, and are divided at the blank, which is dropped. 71 letters without a blank give
    // one letter first and the last 70 after it. Blanks around a short text are trimmed.
    const std::vector<Case> cases = {
        {std::string(70, 'x'), std::string(70, 'x'), ""},
        {s64 + " " + std::string(6, 'b'), s64, std::string(6, 'b')},
        {std::string(30, 'c') + " " + std::string(40, 'd'), std::string(30, 'c'), std::string(40, 'd')},
        {std::string(71, 'e'), "e", std::string(70, 'e')},
        {"  krótki  "_cp, "krótki"_cp, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The expected texts are in code page 852 and the service speaks UTF-8, so the text is
        // converted on its way into the reply; the client has to convert it back.
        stub.set_rules({{.body = replaced(kMfReply, "@TEXT@", rt::cp852_to_utf8(c.text))}});
        // An area other than the first is selected beforehand, so that a call which opens the
        // form's files and leaves its own area selected is noticed.
        rt::dbf::Workspace::instance().select(5);
        EXPECT_EQ(verynip(1).value_or("-"), "C");
        EXPECT_EQ(rt::dbf::Workspace::instance().current_number(), 5) << "the caller's work area";
        // A line ends with its last character.
        const std::string rest = c.rest.empty() ? "2:" : "2: " + c.rest;
        EXPECT_EQ(printed(), (std::vector<std::string>{"NIP: 5260250274", "Dnia: " + rt::fmt::dtos(rt::Date::today()),
                                                       "1: " + c.first, rest}));
    }
    EXPECT_FALSE(rt::memvars().exists("CWYNIK")) << "the PRIVATEs end with the call";
    // Mode 0 prints nothing; without the form the user is told which file is missing.
    verynip(0);
    EXPECT_EQ(printed(), std::vector<std::string>{});
    std::filesystem::remove(native("\\TQ\\INSTAL\\{wenip.mem"));
    alerts.clear();
    verynip(1);
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak zbioru \\TQ\\INSTAL\\{wenip.mem!"});
}

// ---- VIES -------------------------------------------------------------------------------------------------------

TEST_F(WebClients, ViesValidWithNameAndAddressAndTheFaultWithItsHint) {
    // Two rules share the path. The first answers only a request whose body has the known number;
    // any other number gets the fault. The fault comes with status 500, as SOAP faults do, and its
    // body must still be read to find the reason.
    const std::string path = "/taxation_customs/vies/services/checkVatService";
    stub.set_rules(
        {{.path = path,
          .match = "<urn:vatNumber>5260250274<",
          .body = "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
                  "<ns2:checkVatResponse xmlns:ns2=\"urn:ec.europa.eu:taxud:vies:services:checkVat:types\">"
                  "<ns2:countryCode>PL</ns2:countryCode><ns2:vatNumber>5260250274</ns2:vatNumber>"
                  "<ns2:requestDate>2024-01-31+01:00</ns2:requestDate><ns2:valid>true</ns2:valid>"
                  "<ns2:name>FIRMA ŻÓŁW SP. Z O.O.</ns2:name><ns2:address>UL. DŁUGA 1\n00-001 WARSZAWA</ns2:address>"
                  "</ns2:checkVatResponse></env:Body></env:Envelope>"},
         {.path = path,
          .status = 500,
          .body = "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body><env:Fault>"
                  "<faultcode>env:Server</faultcode><faultstring>INVALID_INPUT</faultstring></env:Fault>"
                  "</env:Body></env:Envelope>"}});
    std::string text;
    // The first two letters go out as the country and the rest as the number. On return the text
    // holds the identifier followed by the verdict, or by the fault string when the service
    // refuses.
    EXPECT_TRUE(hr::VERYVIESAPI("PL5260250274", text, true));
    EXPECT_EQ(text, "PL5260250274 true");
    ASSERT_EQ(alerts.size(), 1u);
    // The name and the address are joined by semicolons, while the line break inside the address
    // is kept as the service sent it.
    EXPECT_EQ(alerts[0], "true;FIRMA ŻÓŁW SP. Z O.O.;UL. DŁUGA 1\n00-001 WARSZAWA"_cp);
    std::vector<Request> req = stub.requests();
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].path, path);
    EXPECT_EQ(req[0].header("content-type"), "text/xml; charset=utf-8");
    EXPECT_FALSE(req[0].has_header("soapaction"));
    EXPECT_EQ(req[0].body, golden("vies.xml"));
    EXPECT_TRUE(well_formed(req[0].body));

    alerts.clear();
    // The number part is "<&>1", made of characters that have a meaning in XML. They must arrive
    // escaped, as checked below, or the envelope would not be well-formed. The text handed back
    // shows the number as the user gave it.
    EXPECT_FALSE(hr::VERYVIESAPI("DE<&>1", text, true));
    EXPECT_EQ(text, "DE<&>1 INVALID_INPUT");
    EXPECT_EQ(alerts,
              std::vector<std::string>{"Błąd przetwarzania: INVALID_INPUT;prawdopodobnie niepoprawny numer NIP"_cp});
    req = stub.requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_NE(req[1].body.find("<urn:vatNumber>&lt;&amp;&gt;1</urn:vatNumber>"), std::string::npos) << req[1].body;
    EXPECT_TRUE(well_formed(req[1].body));

    // Without a country or a number nothing is asked.
    alerts.clear();
    // The last value shows that the identifier is trimmed before its length is judged: what is
    // left is a country without a number. The request count stays at the two made above.
    for (const char* id : {"", "PL", "P", "  PL  "}) EXPECT_FALSE(hr::VERYVIESAPI(id, text, true)) << id;
    EXPECT_EQ(stub.requests().size(), 2u);
    EXPECT_TRUE(alerts.empty());
}

// ---- the company register --------------------------------------------------------------------------------------

// A reply of the company register as it sends them: a multipart body around the SOAP 1.2 envelope.
std::string bir_reply(const std::string& operation, const std::string& result,
                      const std::string& ns = "http://CIS/BIR/PUBL/2014/07") {
    // The XML does not begin at the first byte of such a body: MIME headers stand before it and a
    // closing boundary after it. The namespace is a parameter because the GetValue answers use
    // another one than the rest of the operations.
    return "--uuid:5b1e+id=1\r\nContent-ID: <http://tempuri.org/0>\r\nContent-Transfer-Encoding: 8bit\r\n"
           "Content-Type: application/xop+xml;charset=utf-8;type=\"application/soap+xml\"\r\n\r\n"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header><a:Action s:mustUnderstand=\"1\">" +
           ns + "/" + operation + "Response</a:Action></s:Header><s:Body><" + operation + "Response xmlns=\"" + ns +
           "\"><" + operation + "Result>" + result + "</" + operation + "Result></" + operation +
           "Response></s:Body></s:Envelope>\r\n--uuid:5b1e+id=1--\r\n";
}
// The boundary named here must stay the same as the one written into the body by bir_reply().
constexpr const char* kMultipart =
    "multipart/related; type=\"application/xop+xml\"; start=\"<http://tempuri.org/0>\"; boundary=\"uuid:5b1e+id=1\"; "
    "start-info=\"application/soap+xml\"";

// The search result: escaped XML of the register's fields.
std::string search_result(const std::string& typ, const std::string& silos) {
    // The register's own XML travels as the text of one element, so there are two layers. The
    // "&amp;" in the name is escaped once more and is sent as "&amp;amp;"; the client decodes one
    // layer to get the XML and the second to get "&".
    const std::string xml =
        "<root><dane><Regon>000331501</Regon><Nip>5260250274</Nip>"
        "<Nazwa>GŁÓWNY URZĄD &amp; SYNOWIE</Nazwa><Wojewodztwo>MAZOWIECKIE</Wojewodztwo>"
        "<Powiat>m. st. Warszawa</Powiat><Gmina>Śródmieście</Gmina><Miejscowosc>Warszawa</Miejscowosc>"
        "<KodPocztowy>00-925</KodPocztowy><Ulica>ul. Test-Krucza</Ulica>" +
        typ + silos + "</dane></root>";
    std::string escaped;
    // One pass over the original characters, so the ampersand of an inserted "&lt;" is not escaped
    // a second time. Replacing one character after another in the whole text would need "&" to
    // come first.
    for (char c : xml) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return escaped;
}
// The detailed report names its elements with the prefix "praw_", unlike the search result. An
// element closed in itself (the flat number) and one with empty content (the fax) are both
// included, and both must come out as an empty text.
std::string full_report() {
    const std::string xml =
        "<root><dane><praw_regon9>000331501</praw_regon9><praw_nazwaSkrocona>GUS</praw_nazwaSkrocona>"
        "<praw_adSiedzKraj_Nazwa>POLSKA</praw_adSiedzKraj_Nazwa>"
        "<praw_adSiedzMiejscowoscPoczty_Nazwa>Warszawa</praw_adSiedzMiejscowoscPoczty_Nazwa>"
        "<praw_adSiedzNumerNieruchomosci>208</praw_adSiedzNumerNieruchomosci>"
        "<praw_adSiedzNumerLokalu/><praw_numerTelefonu>226083000</praw_numerTelefonu>"
        "<praw_numerFaksu></praw_numerFaksu><praw_adresEmail>a@b.pl</praw_adresEmail>"
        "<praw_adresStronyinternetowej>www.stat.gov.pl</praw_adresStronyinternetowej></dane></root>";
    std::string escaped;
    for (char c : xml) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return escaped;
}

class CompanyRegister : public WebClients {
protected:
    // The register's answers; the search reply with the given type and silo fields.
    void rules(const std::string& typ = "<Typ>P</Typ>", const std::string& silos = "<SilosID>6</SilosID>",
               const std::string& session = kSession) {
        // The operations share one address, so the rules tell them apart by the body of the
        // request. The two GetValue calls differ only in the parameter they ask for. Both answer
        // with an empty result by default, which lets the lookup go on.
        const std::string path = "/wsBIR/UslugaBIRzewnPubl.svc";
        const std::string old_ns = "http://CIS/BIR/2014/07";
        stub.set_rules({
            {.path = path, .match = "<ns:Zaloguj>", .type = kMultipart, .body = bir_reply("Zaloguj", session)},
            {.path = path,
             .match = "<ns:DaneSzukaj>",
             .type = kMultipart,
             .body = bir_reply("DaneSzukaj", search_result(typ, silos))},
            {.path = path,
             .match = "<ns:DanePobierzPelnyRaport>",
             .type = kMultipart,
             .body = bir_reply("DanePobierzPelnyRaport", full_report())},
            {.path = path, .match = "KomunikatKod", .type = kMultipart, .body = bir_reply("GetValue", "", old_ns)},
            {.path = path, .match = "KomunikatTresc", .type = kMultipart, .body = bir_reply("GetValue", "", old_ns)},
            {.path = path, .match = "<ns:Wyloguj>", .type = kMultipart, .body = bir_reply("Wyloguj", "true")},
        });
    }
    // Names a request so that a whole conversation can be compared as a list. The GetValue calls
    // are named by their parameter, and a request that fits nothing becomes "?", which makes the
    // comparison fail visibly.
    static std::string operation(const Request& r) {
        for (const char* op : {"Zaloguj", "DaneSzukaj", "DanePobierzPelnyRaport", "Wyloguj"})
            if (r.body.find(std::string("<ns:") + op + ">") != std::string::npos) return op;
        if (r.body.find("KomunikatKod") != std::string::npos) return "GetValue(KomunikatKod)";
        if (r.body.find("KomunikatTresc") != std::string::npos) return "GetValue(KomunikatTresc)";
        return "?";
    }
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const Request& r : stub.requests()) out.push_back(operation(r));
        return out;
    }
};

TEST_F(CompanyRegister, TheWholeFlowInOrderWithTheTestEndpointAndKey) {
    rules();
    const auto items = hr::GETFROMBIR("5260250274", true);
    ASSERT_TRUE(items);
    // The order of the items is fixed, because callers read them by position. They are gathered
    // from two replies: the short name, house number, country and telephone exist only in the full
    // report, the province, district and commune only in the search result.
    const std::vector<std::string> expected = {"GŁÓWNY URZĄD & SYNOWIE"_cp,
                                               "GUS",
                                               "00-925",
                                               "Warszawa",
                                               "Warszawa",
                                               "ul. Test-Krucza",
                                               "208",
                                               "",
                                               "Śródmieście"_cp,
                                               "m. st. Warszawa",
                                               "MAZOWIECKIE",
                                               "POLSKA",
                                               "226083000",
                                               "",
                                               "a@b.pl",
                                               "www.stat.gov.pl",
                                               "000331501"};
    EXPECT_EQ(std::vector<std::string>(items->begin(), items->end()), expected);
    ASSERT_EQ(alerts.size(), 1u) << "DispTest";
    // Seventeen items joined in one message need sixteen semicolons, so empty items keep their
    // places as well.
    EXPECT_EQ(std::count(alerts[0].begin(), alerts[0].end(), ';'), 16);

    // Each of the two data calls is followed by a pair of GetValue calls that ask for the
    // register's code and message. The logout comes last, after everything that needs the session.
    EXPECT_EQ(operations(),
              (std::vector<std::string>{"Zaloguj", "DaneSzukaj", "GetValue(KomunikatKod)", "GetValue(KomunikatTresc)",
                                        "DanePobierzPelnyRaport", "GetValue(KomunikatKod)", "GetValue(KomunikatTresc)",
                                        "Wyloguj"}));
    const std::vector<Request> req = stub.requests();
    const std::string endpoint = stub.address() + "/wsBIR/UslugaBIRzewnPubl.svc";
    for (std::size_t i = 0; i < req.size(); ++i) {
        SCOPED_TRACE(operation(req[i]));
        EXPECT_EQ(req[i].method, "POST");
        EXPECT_EQ(req[i].path, "/wsBIR/UslugaBIRzewnPubl.svc");
        EXPECT_EQ(req[i].header("content-type"), "application/soap+xml; charset=utf-8");
        EXPECT_FALSE(req[i].has_header("soapaction"));
        EXPECT_EQ(req[i].has_header("sid"), i > 0) << "the session only after the login";
        if (i > 0) {
            EXPECT_EQ(req[i].header("sid"), kSession);
        }
        EXPECT_NE(req[i].body.find("<wsa:To>" + endpoint + "</wsa:To>"), std::string::npos);
        EXPECT_TRUE(well_formed(req[i].body));
    }
    // The stub's port changes from run to run and is part of the address inside the body, so the
    // address is replaced by a mark first. The numbers used below follow the list of operations
    // above: 0 is the login, 1 the search, 4 the report and 7 the logout.
    const auto body = [&](std::size_t i, const char* name) {
        EXPECT_EQ(replaced(req[i].body, endpoint, "@ENDPOINT@"), golden(name)) << name;
    };
    body(0, "zaloguj.xml");
    body(1, "daneszukaj.xml");
    body(2, "getvalue.xml");
    body(4, "pelnyraport.xml");
    body(7, "wyloguj.xml");
    EXPECT_NE(req[0].body.find(kTestKey), std::string::npos) << "the test key logs in";
}

TEST_F(CompanyRegister, ProductionEndpointWithTheUsersKey) {
    rules();
    set("BIRADRES", stub.address("127.0.0.1") + "/");
    // Without the second argument the key comes from this public variable and the address from
    // BIRADRES. That address is given under another host name than BIRTESTADR, so a call to the
    // wrong one would show. Its closing slash must not be doubled in the path.
    declare_public("GUSLOG", "kluczUzytkownika1234");
    ASSERT_TRUE(hr::GETFROMBIR("5260250274"));
    const std::vector<Request> req = stub.requests();
    ASSERT_EQ(req.size(), 8u);
    for (const Request& r : req)
        EXPECT_NE(r.body.find("<wsa:To>" + stub.address("127.0.0.1") + "/wsBIR/UslugaBIRzewnPubl.svc</wsa:To>"),
                  std::string::npos);
    EXPECT_NE(req[0].body.find("<ns:pKluczUzytkownika>kluczUzytkownika1234<"), std::string::npos);
}

TEST_F(CompanyRegister, NoTypeNoSessionAndTheServicesMessage) {
    // No entity type: -4, no full report, and the logout still sent.
    rules("", "");
    // The name of the full report depends on the entity type, so without a type there is nothing
    // to ask for. The session has been opened all the same and must be closed, hence Wyloguj at
    // the end of the list.
    EXPECT_FALSE(hr::GETFROMBIR("5260250274"));
    EXPECT_EQ(operations(), (std::vector<std::string>{"Zaloguj", "DaneSzukaj", "GetValue(KomunikatKod)",
                                                      "GetValue(KomunikatTresc)", "Wyloguj"}));
    hr::FromBIR bir;
    stub.clear_requests();
    // The same lookup step by step, to see the error code that GETFROMBIR does not hand out. New()
    // gives the number and the key, Login() must succeed before GetAllData(), and Logout() is left
    // to the caller.
    bir.New("5260250274", kTestKey);
    ASSERT_TRUE(bir.Login());
    bir.GetAllData();
    EXPECT_EQ(bir.ErrorBIR, -4);
    EXPECT_EQ(bir.report_name(), "");
    bir.Logout();

    // No session: -3 and nothing more.
    rules("<Typ>P</Typ>", "", "");
    stub.clear_requests();
    hr::FromBIR none;
    none.New("5260250274", kTestKey);
    EXPECT_FALSE(none.Login());
    EXPECT_EQ(none.ErrorBIR, -3);
    EXPECT_FALSE(hr::GETFROMBIR("5260250274"));
    // One login from the object and one from GETFROMBIR. With no session there is nothing to
    // close, so neither of them is followed by a logout.
    EXPECT_EQ(operations(), (std::vector<std::string>{"Zaloguj", "Zaloguj"}));

    // The register's own message: its code stops the lookup, its text is shown.
    std::vector<Rule> r = {
        {.match = "KomunikatKod", .type = kMultipart, .body = bir_reply("GetValue", "4", "http://CIS/BIR/2014/07")},
        {.match = "KomunikatTresc",
         .type = kMultipart,
         .body = bir_reply("GetValue", "Nie znaleziono podmiotu dla podanych kryteriów wyszukiwania.",
                           "http://CIS/BIR/2014/07")},
        {.match = "<ns:Zaloguj>", .type = kMultipart, .body = bir_reply("Zaloguj", kSession)},
        {.match = "<ns:", .type = kMultipart, .body = bir_reply("DaneSzukaj", "")},
    };
    // The last rule fits any operation with the "ns" prefix, the login included, so it has to
    // stand behind the rule for the login.
    stub.set_rules(r);
    stub.clear_requests();
    alerts.clear();
    hr::FromBIR found_none;
    found_none.New("5260250274", kTestKey);
    ASSERT_TRUE(found_none.Login());
    found_none.GetAllData();
    // The register's code is taken over as a number, so positive values are the register's and the
    // negative ones, -3 and -4 above, are the client's own.
    EXPECT_EQ(found_none.ErrorBIR, 4);
    EXPECT_EQ(alerts, std::vector<std::string>{"Nie znaleziono podmiotu dla podanych kryteriów wyszukiwania."_cp});
    EXPECT_EQ(operations().size(), 4u) << "no full report";
    found_none.Logout();
}

// For type F the silo selects the report; an unknown silo such as 9 gives no name, and then no
// report is requested. An empty silo falls back to the report on the person. The other types are
// each tried with a single silo.
TEST_F(CompanyRegister, TheReportNameFollowsTypeAndSilo) {
    struct Case {
        const char* typ;
        const char* silos;
        const char* report;  // "" none asked
    };
    const std::vector<Case> cases = {
        {"F", "", "PublDaneRaportFizycznaOsoba"},
        {"F", "1", "PublDaneRaportDzialalnoscFizycznejCeidg"},
        {"F", "2", "PublDaneRaportDzialalnoscFizycznejRolnicza"},
        {"F", "3", "PublDaneRaportDzialalnoscFizycznejPozostala"},
        {"F", "4", "PublDaneRaportDzialalnoscFizycznejWKrupgn"},
        {"F", "9", ""},
        {"LF", "1", "PublDaneRaportLokalnaFizycznej"},
        {"P", "6", "PublDaneRaportPrawna"},
        {"LP", "6", "PublDaneRaportLokalnaPrawnej"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + "/" + c.silos);
        rules(std::string("<Typ>") + c.typ + "</Typ>", std::string("<SilosID>") + c.silos + "</SilosID>");
        stub.clear_requests();
        hr::FromBIR bir;
        bir.New("5260250274", kTestKey);
        ASSERT_TRUE(bir.Login());
        bir.GetAllData();
        EXPECT_EQ(bir.report_name(), c.report);
        // Collects the report name from what was really sent, so report_name() and the request are
        // checked separately. It stays empty when no request carried the element.
        std::string asked;
        for (const Request& r : stub.requests())
            if (const auto name = hr::element_content(r.body, "pNazwaRaportu")) asked = *name;
        EXPECT_EQ(asked, c.report);
        bir.Logout();
    }
}

// ---- CEIDG ------------------------------------------------------------------------------------------------------

TEST_F(WebClients, BusinessRegisterSendsTheTokenAndKeepsTheReply) {
    // The address parameter holds only the host, and the client adds this path. The function's
    // result is not looked at: what counts is the request sent and the reply kept in the log.
    const std::string path = "/CEIDG.DataStore/Services/NewDataStoreProvider.svc";
    stub.set_rules(
        {{.path = path, .body = "<s:Envelope><s:Body><GetResult>&lt;Dane/&gt;</GetResult></s:Body></s:Envelope>"}});
    hr::GETFROMCEIDG("5260250274");
    const std::vector<Request> req = stub.requests();
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].path, path);
    EXPECT_EQ(req[0].header("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(req[0].header("soapaction"),
              "http://tempuri.org/INewDataStoreProvider/GetMigrationDataExtendedAddressInfo");
    EXPECT_EQ(replaced(req[0].body, kToken, "@TOKEN@"), golden("ceidg.xml"));
    EXPECT_TRUE(well_formed(req[0].body));
    // Line breaks are put only between real tags. The inner document is escaped text and stays as
    // it came, neither decoded nor divided.
    EXPECT_EQ(logs()["DataCEIDG.txt"],
              "<s:Envelope>\n<s:Body>\n<GetResult>&lt;Dane/&gt;</GetResult>\n</s:Body>\n</s:Envelope>");

    // Without a token nothing is sent, and the user is told why.
    set("CEIDGTOKEN", "");
    alerts.clear();
    hr::GETFROMCEIDG("5260250274");
    EXPECT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(alerts.size(), 1u);
}

// ---- the shop ---------------------------------------------------------------------------------------------------

TEST_F(WebClients, ShopNeedsLoginAndPasswordAndSendsTheDaysKey) {
    // The last two names are those of the fault code and the fault text. They are used to judge
    // the reply and are not part of the result, so four names give two texts.
    const std::vector<std::string> names = {"client_firstname", "client_city", "faultCode", "faultString"};
    EXPECT_FALSE(hr::GETIDOCLIENT("1", names));
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak loginu do sklepu internetowego."_cp});
    declare_public("IDOLOG", "sklep");
    alerts.clear();
    EXPECT_FALSE(hr::GETIDOORDER("1"));
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak hasła do sklepu internetowego."_cp});
    declare_public("IDOPSW", "Hasło!1"_cp);
    alerts.clear();
    // The checks run in a fixed order: login, password, kind of query, element list. Each step
    // here supplies what the previous message missed. The empty request list after them shows that
    // they all come before any transfer.
    EXPECT_FALSE(hr::GETIDOSELL("1", 3));
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak określenia rodzaju zapytania."_cp});
    alerts.clear();
    EXPECT_FALSE(hr::GETIDOCLIENT("1", {"a"}));
    EXPECT_EQ(alerts, std::vector<std::string>{"Brak listy elementów odpowiedzi."_cp});
    EXPECT_TRUE(stub.requests().empty());

    // The first rule answers only client 17. Any other client on the same path falls to the second
    // rule, whose fault code 2 makes the call fail and show the fault text; code 0 in the first
    // reply means success.
    stub.set_rules({{.path = "/api/?gate=clients/getClients/168/soap",
                     .match = "<item xsi:type=\"xsd:int\">17<",
                     .type = "application/soap+xml",
                     .body = "<SOAP-ENV:Envelope><SOAP-ENV:Body><ns1:getClientsResponse><results><item>"
                             "<client_firstname>Zażółć</client_firstname><client_city></client_city></item></results>"
                             "<errors><faultCode>0</faultCode><faultString></faultString></errors>"
                             "</ns1:getClientsResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>"},
                    {.path = "/api/?gate=clients/getClients/168/soap",
                     .body = "<x><faultCode>2</faultCode><faultString>Błędny klucz</faultString></x>"},
                    {.path = "/api/?gate=orders/get/179/soap", .body = "<zamowienie>42</zamowienie>"}});
    alerts.clear();
    const auto texts = hr::GETIDOCLIENT("17", names);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (std::vector<std::string>{"Zażółć"_cp, ""}));
    EXPECT_FALSE(hr::GETIDOCLIENT("18", names));
    EXPECT_EQ(alerts, std::vector<std::string>{"Błąd: Błędny klucz"_cp});
    EXPECT_EQ(hr::GETIDOORDER("42").value_or("-"), "<zamowienie>42</zamowienie>");

    // The key: SHA-1 of today's date followed by the SHA-1 of the password, as Python's hashlib makes it.
    testsupport::TempDir d;
    testsupport::write_bytes(d / "k.py",
                             "import hashlib, sys\n"
                             "pw = hashlib.sha1('Hasło!1'.encode('utf-8')).hexdigest()\n"
                             "print(hashlib.sha1((sys.argv[1] + pw).encode()).hexdigest(), end='')\n");
    const std::string today = rt::fmt::dtos(rt::Date::today());
    // Python hashes the password as UTF-8, while the public variable holds it in the code page, so
    // the client must convert it before hashing. The outer hash runs over the date and the 40
    // hexadecimal digits of the inner one, not over its raw bytes.
    const std::string key =
        testsupport::run_command(std::string(mailtest::kPython) + " " + (d / "k.py").string() + " " + today).out;
    // A failed Python run would leave another length. This must stop the test here, since
    // replaced() below cannot work with an empty key.
    ASSERT_EQ(key.size(), 40u);
    const std::vector<Request> req = stub.requests();
    // The requests for clients 17 and 18 and for order 42, in this order.
    ASSERT_EQ(req.size(), 3u);
    for (const Request& r : req) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.header("content-type"), "application/soap+xml; charset=utf-8");
        EXPECT_TRUE(well_formed(r.body));
    }
    EXPECT_EQ(replaced(req[0].body, key, "@KEY@"), golden("idoclient.xml"));
    EXPECT_EQ(replaced(req[2].body, key, "@KEY@"), golden("idoorder.xml"));
    EXPECT_EQ(req[2].path, "/api/?gate=orders/get/179/soap");
}

// ---- the logs ---------------------------------------------------------------------------------------------------

TEST_F(WebClients, NoCredentialReachesALogAndEveryLogIsPrivate) {
    // The register with its session, the business register's token, the shop's key and password.
    const std::string path = "/wsBIR/UslugaBIRzewnPubl.svc";
    // The stub sends the session and the token back inside its replies, so masking the requests
    // alone would not be enough: the logs of the replies have to hide them too.
    stub.set_rules({{.path = path, .match = "<ns:Zaloguj>", .type = kMultipart, .body = bir_reply("Zaloguj", kSession)},
                    {.path = path, .match = "KomunikatKod", .body = bir_reply("GetValue", kSession)},
                    {.path = path,
                     .match = "<ns:",
                     .type = kMultipart,
                     .body = bir_reply("DaneSzukaj", search_result("<Typ>P</Typ>", "<SilosID>6</SilosID>") + kSession)},
                    {.path = "/CEIDG", .body = std::string("<echo>") + kToken + "</echo>"},
                    {.path = "/api/", .body = "<ok/>"}});
    declare_public("IDOLOG", "sklep");
    declare_public("IDOPSW", "tajneHaslo");
    hr::GETFROMBIR("5260250274");
    hr::GETFROMCEIDG("5260250274");
    hr::GETIDOORDER("1");
    // The key is built from the day and the password, so its value has to be computed here before
    // the logs can be searched for it.
    const std::string shop_key = hr::shop_key("tajneHaslo", rt::fmt::dtos(rt::Date::today()));
    const std::map<std::string, std::string> files = logs();
    // The search for credentials below would also pass if a log were simply missing, so it is
    // first made sure that each of these was written.
    for (const char* name :
         {"SetZaloguj.txt", "login.txt", "SetDaneSzukaj.txt", "DaneSzukaj.txt", "SetGetValue.txt", "GetValue.txt",
          "SetWyloguj.txt", "logout.txt", "SetCEIDG.txt", "DataCEIDG.txt", "SetIdoOrder.txt", "GetIdoOrder.txt"})
        EXPECT_EQ(files.count(name), 1u) << name;
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        for (const std::string& secret :
             {std::string(kTestKey), std::string(kSession), std::string(kToken), shop_key, std::string("tajneHaslo")})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        struct stat st {};
        ASSERT_EQ(::stat(native("C:\\WORK\\" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The mask has one star for each character hidden: twenty for the key of twenty characters.
    // The element around it stays readable.
    EXPECT_NE(files.at("SetZaloguj.txt").find("<ns:pKluczUzytkownika>********************</ns:pKluczUzytkownika>"),
              std::string::npos);
    // A log that existed with wider rights is narrowed before anything is written to it.
    ::chmod(native("C:\\WORK\\login.txt").c_str(), 0644);
    // The file was just opened to others with mode 0644. After the call it has new content, the
    // old text is gone, and its mode is back to 0600.
    hr::WRITERESP("login.txt", "<a><b>x</b></a>", {});
    EXPECT_EQ(testsupport::read_bytes(native("C:\\WORK\\login.txt")), "<a>\n<b>x</b>\n</a>");
    struct stat st {};
    ::stat(native("C:\\WORK\\login.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---- small pieces -----------------------------------------------------------------------------------------------

TEST(WebText, RepliesElementsByLocalNameWithEntitiesDecodedOnce) {
    // The element "validity" stands before "valid" so that a search for the beginning of a name
    // would give the wrong text. Of two "valid" elements the first counts, whatever its prefix and
    // attributes. "&amp;amp;" must become "&amp;" and no more, because decoding twice would give
    // "&".
    const std::string body =
        "<?xml version=\"1.0\"?><a:Root xmlns:a=\"x\"><a:validity>no</a:validity>"
        "<ns2:valid attr=\"1\">tr&amp;amp;ue</ns2:valid><valid>second</valid><empty/>"
        "<name >&#321;&#x105;d&lt;</name ></a:Root>";
    EXPECT_EQ(hr::element_text(body, "valid"), "tr&amp;ue");
    EXPECT_EQ(hr::element_text(body, "validity"), "no");
    // An element that is there but empty gives an empty text, while one that is missing or never
    // closed gives no value. Callers can tell the two apart only through element_content().
    EXPECT_EQ(hr::element_content(body, "empty").value_or("-"), "");
    EXPECT_EQ(hr::element_text(body, "name"), "Łąd<");
    EXPECT_FALSE(hr::element_content(body, "missing"));
    EXPECT_FALSE(hr::element_content("<open>never closed", "open"));
    // Each of the two stray bytes becomes its own question mark, but the three bytes of the euro
    // sign become a single one, since they form one valid character.
    EXPECT_EQ(hr::from_utf8("Łąka \xff\xfe €"), "Łąka ?? ?"_cp) << "what is not UTF-8 or not in the code page is ?";
    // The field is asked for without the "praw_" that stands before it in the report, so the
    // lookup has to allow for a prefix.
    EXPECT_EQ(hr::report_field("<praw_nazwaSkrocona>A &amp; B</praw_nazwaSkrocona>", "nazwaSkrocona").value_or("-"),
              "A & B");
    EXPECT_FALSE(hr::report_field("<x/>", "nazwaSkrocona"));
    // The text is turned into UTF-8 before the bytes are encoded, so one letter of the code page
    // gives two codes: %C4%85.
    EXPECT_EQ(hr::url_value("12 34/5?&ą"_cp), "12%2034%2F5%3F%26%C4%85");
    EXPECT_EQ(hr::xml_value("a<b>&\"'\x01ł"_cp), "a&lt;b&gt;&amp;&quot;&apos;?\xc5\x82");
    // A credential is also hidden in the forms it takes in a request. "a<b" is found as "a&lt;b",
    // six characters and six stars, and as "a%3Cb", five of each. The name of the element around a
    // hidden value is left alone.
    EXPECT_EQ(hr::masked("k=abc <k>abc</k> a&lt;b a%3Cb", {"abc", "a<b", ""}), "k=*** <k>***</k> ****** *****");
}

TEST(WebText, IsNotEmptyChar) {
    EXPECT_TRUE(hr::ISNOTEMPTYCHAR(Value("a")));
    // Only a character value with something besides blanks passes. The number 1 and the value true
    // fail because of their type, not their content.
    for (const Value& v : {Value(""), Value("   "), Value(), Value::integer(1), Value(true)})
        EXPECT_FALSE(hr::ISNOTEMPTYCHAR(v));
}

// ---- the flat file ----------------------------------------------------------------------------------------------

// The hash of the flat file as an independent loop in Python's hashlib computes it.
std::string python_hash(const std::string& text) {
    // Each round hashes the hexadecimal text of the round before, starting with the text itself.
    // The count of 5000 is the one payers() states in the file's header. The text is put on the
    // command line without quotes, so it must be plain, like the digits the tests pass.
    testsupport::TempDir d;
    testsupport::write_bytes(d / "h.py",
                             "import hashlib, sys\n"
                             "h = sys.argv[1]\n"
                             "for _ in range(5000): h = hashlib.sha512(h.encode()).hexdigest()\n"
                             "print(h, end='')\n");
    return testsupport::run_command(std::string(mailtest::kPython) + " " + (d / "h.py").string() + " " + text).out;
}

class FlatFile : public WebClients {
protected:
    // The two hashes below are built from this date, and members are set up in the order they are
    // declared, so it must stay above them. A hash covers the date, the tax number and the
    // account, written one after another with nothing between.
    const std::string D = "20240131";
    const std::string active = python_hash(D + "5260250274" + "26105000997603123456789123");
    const std::string exempt = python_hash(D + "1111111111" + "11222233334444555566667777");

    void SetUp() override {
        WebClients::SetUp();
        HR_REQUIRE_PROGRAM(::access("/usr/bin/7zz", X_OK) == 0, "7zz");
    }
    // D.json packed by 7zz, served at /pliki/D.7z.
    void serve(const std::string& json) {
        // The old archive is deleted because the command "a" would add to it. The shell changes
        // into the folder first, so that the archive holds the bare file name and unpacks without
        // folders.
        testsupport::write_bytes(stub.dir() / (D + ".json"), json);
        std::filesystem::remove(stub.dir() / (D + ".7z"));
        ASSERT_EQ(testsupport::run_command("cd " + stub.dir().path().string() + " && /usr/bin/7zz a -bso0 -bsp0 " + D +
                                           ".7z " + D + ".json")
                      .status,
                  0);
        stub.set_rules({{.method = "GET", .path = "/pliki/" + D + ".7z", .file = (stub.dir() / (D + ".7z")).string()}});
    }
    std::string payers() const {
        // The two lists use different line ends, CR LF in the first and LF in the second, and both
        // must be coped with. The order of the keys matters: the tests of PREPAREPP show that each
        // list is taken from between its own key and the next one.
        return "{\"naglowek\":{\"dataGenerowaniaDanych\":\"" + D +
               "\",\"liczbaTransformacji\":\"5000\"},\n"
               "\"skrotyPodatnikowCzynnych\":[\r\n  \"" +
               active + "\",\r\n  \"" + std::string(128, 'a') + "\"\r\n ],\n\"skrotyPodatnikowZwolnionych\":[\n  \"" +
               exempt + "\"\n],\n\"maski\":[\"X\"]}";
    }
    std::string pp(const std::string& name) const { return bytes_of("C:\\TQ\\INSTAL\\BL_PP\\" + name); }
    bool has(const std::string& name) const {
        return std::filesystem::exists(native("C:\\TQ\\INSTAL\\BL_PP\\" + name));
    }
    void put(const std::string& name) const {
        std::filesystem::create_directories(native("C:\\TQ\\INSTAL\\BL_PP"));
        put_bytes("C:\\TQ\\INSTAL\\BL_PP\\" + name, "x");
    }
};

TEST_F(FlatFile, DownloadedUnpackedPreparedAndLookedUp) {
    serve(payers());
    put("20240130.spc");
    put("notatka.txt");
    // One call goes through the whole chain: it clears other days' files, downloads the archive,
    // unpacks it and writes the two prepared files that VERYPP later searches.
    EXPECT_TRUE(hr::GETPP(D));
    EXPECT_TRUE(alerts.empty()) << alerts[0];
    const std::vector<Request> req = stub.requests();
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].method, "GET");
    EXPECT_EQ(req[0].path, "/pliki/" + D + ".7z");
    EXPECT_EQ(req[0].header("content-type"), "application/json, text/plain; charset=utf-8");
    // The brackets and line ends are gone, and so is the space around the list. The two spaces
    // that began the second line remain between the entries, so the text is the original list and
    // not a rebuilt one.
    EXPECT_EQ(pp(D + ".spc"), "\"" + active + "\",  \"" + std::string(128, 'a') + "\"");
    EXPECT_EQ(pp(D + ".spz"), "\"" + exempt + "\"");
    EXPECT_TRUE(has(D + ".json"));
    EXPECT_FALSE(has("20240130.spc")) << "another day's file goes";
    EXPECT_TRUE(has("notatka.txt")) << "a file of another kind stays";

    struct Case {
        std::string nip, account, json;
    };
    // A match gives number, empty error, date, id and hash. In the third row the payer is right
    // but the account is not: number and date are left empty and the error is filled, while the id
    // and the hash that was looked for are still returned. The second payer is found in the other
    // list, that of the exempt.
    const std::vector<Case> cases = {
        {"5260250274", "26105000997603123456789123",
         "[\"5260250274\", \"\", \"" + D + "\", \"PP-" + D + "\", \"" + active + "\"]"},
        {"1111111111", "11222233334444555566667777",
         "[\"1111111111\", \"\", \"" + D + "\", \"PP-" + D + "\", \"" + exempt + "\"]"},
        {"5260250274", "00000000000000000000000000",
         "[\"\", \"Rachunek nie jest poprawny\", \"\", \"PP-" + D + "\", \"" +
             python_hash(D + "5260250274" + "00000000000000000000000000") + "\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(hr::U_TOJSON(hr::VERYPP(c.nip, c.account, D)), c.json);
    }
    EXPECT_EQ(hr::U_TOJSON(hr::VERYPP("5260250274", "1", "20240101")), "[]") << "no prepared files that day";

    // Again: nothing is downloaded.
    EXPECT_TRUE(hr::GETPP(D));
    EXPECT_EQ(alerts, std::vector<std::string>{"Plik płaski jest aktualny."_cp});
    EXPECT_EQ(stub.requests().size(), 1u);
}

TEST_F(FlatFile, PreparingTheFolderDeletesOnlyOtherDaysFlatFiles) {
    // The result says what is already there for the day: 0 means neither prepared file is present,
    // 1 that both are, and 2 that the archive and the JSON file are there as well.
    struct Case {
        std::vector<std::string> files;
        int result;
        std::vector<std::string> left;
    };
    // The second row draws the line for deleting: the name must be exactly eight digits with one
    // of the four extensions, whose case does not matter. "2024013.spc" has seven digits and
    // "20240131x.spc" one character too many, so both stay.
    const std::vector<Case> cases = {
        {{}, 0, {}},
        {{"20240130.7z", "20240130.json", "20240130.SPC", "20240130.spz", "notatka.txt", "2024013.spc",
          "20240131x.spc"},
         0,
         {"2024013.spc", "20240131x.spc", "notatka.txt"}},
        {{D + ".spc", D + ".spz", "20231231.spc"}, 1, {D + ".spc", D + ".spz"}},
        {{D + ".7z", D + ".json", D + ".spc", D + ".spz"}, 2, {D + ".7z", D + ".json", D + ".spc", D + ".spz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        std::filesystem::remove_all(native("C:\\TQ\\INSTAL\\BL_PP"));
        for (const std::string& f : c.files) put(f);
        EXPECT_EQ(hr::PREPDIRPP(D), c.result);
        std::vector<std::string> left;
        if (std::filesystem::exists(native("C:\\TQ\\INSTAL\\BL_PP")))
            for (const auto& e : std::filesystem::directory_iterator(native("C:\\TQ\\INSTAL\\BL_PP")))
                left.push_back(e.path().filename().string());
        // A folder is listed in no particular order, so the names are sorted before comparing, and
        // the lists in the rows must be in sorted order too. "2024013.spc" comes before
        // "20240131x.spc" because "." sorts before "1".
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(FlatFile, RefusalsAndFailuresSayWhyAndTouchNothing) {
    serve(payers());
    // A date that is not eight digits.
    put("20240130.spc");
    // The third value has exactly eight characters, so checking the length is not enough; each
    // must be a digit. The date becomes part of file names, and this one would lead to another
    // folder.
    for (const char* bad : {"2024-01-31", "2024013", "../../x1"}) {
        SCOPED_TRACE(bad);
        alerts.clear();
        EXPECT_FALSE(hr::GETPP(bad));
        EXPECT_EQ(hr::PREPDIRPP(bad), -1);
        EXPECT_EQ(hr::U_TOJSON(hr::VERYPP("1", "2", bad)), "[]");
        // One message from each of the three functions, so each checks the date itself and does
        // not rely on its caller.
        ASSERT_EQ(alerts.size(), 3u);
        EXPECT_EQ(alerts[0], "Niepoprawna data pliku płaskiego (RRRRMMDD): "_cp + bad);
    }
    EXPECT_TRUE(has("20240130.spc"));
    EXPECT_TRUE(stub.requests().empty());

    // No unpacker: nothing is downloaded.
    set("UNPACKER", "/nie/ma/7zz");
    // The unpacker is looked for before the download, as the empty request list shows. Two
    // messages are expected: first the cause, then the general one about the failed download.
    alerts.clear();
    EXPECT_FALSE(hr::GETPP(D));
    EXPECT_EQ(alerts,
              (std::vector<std::string>{"Brak programu /nie/ma/7zz", "Błąd podczas pobierania pliku płaskiego."_cp}));
    EXPECT_TRUE(stub.requests().empty());
    set("UNPACKER", "7zz");

    // The service has no such file: a failure, no file kept.
    stub.set_rules({});
    // With no rules the stub knows no file and answers 404. The body of that answer must not be
    // stored as the archive, or a later call could take it for the day's file.
    alerts.clear();
    EXPECT_FALSE(hr::GETPP(D));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].find("404"), std::string::npos) << alerts[0];
    EXPECT_EQ(alerts[1], "Błąd podczas pobierania pliku płaskiego."_cp);
    EXPECT_FALSE(has(D + ".7z"));

    // Not an archive.
    testsupport::write_bytes(stub.dir() / "junk", "to nie jest archiwum");
    stub.set_rules({{.path = "/pliki/", .file = (stub.dir() / "junk").string()}});
    // Here the download succeeds and the unpacking fails, so a single message of another wording
    // is expected.
    alerts.clear();
    EXPECT_FALSE(hr::GETPP(D));
    EXPECT_EQ(alerts, std::vector<std::string>{"Błąd podczas rozpakowania pliku płaskiego."_cp});

    // An archive without the keys.
    serve("{\"naglowek\":{}}");
    alerts.clear();
    EXPECT_FALSE(hr::GETPP(D));
    EXPECT_EQ(alerts, std::vector<std::string>{"Błąd podczas odczytui skrótów podatników."_cp});
    EXPECT_FALSE(has(D + ".spc"));

    // A folder that leads out of the install folder.
    std::filesystem::remove_all(native("C:\\TQ\\INSTAL\\BL_PP"));
    testsupport::TempDir outside;
    testsupport::write_bytes(outside / "20240130.spc", "x");
    // The folder becomes a link to a place outside the installation. The file behind it is of
    // another day and would be deleted in an ordinary folder, so its survival shows that the check
    // comes before the clearing.
    std::filesystem::create_directory_symlink(outside.path(), native("C:\\TQ\\INSTAL") / "BL_PP");
    alerts.clear();
    EXPECT_EQ(hr::PREPDIRPP(D), -1);
    EXPECT_FALSE(hr::GETPP(D));
    EXPECT_TRUE(std::filesystem::exists(outside / "20240130.spc"));
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0], "Folder pliku płaskiego leży poza folderem instalacji: \\TQ\\INSTAL\\BL_PP\\"_cp);
}

TEST_F(FlatFile, PreparingStreamsTheHashesBetweenTheKeys) {
    struct Case {
        const char* name;
        std::string json;
        bool ok;
        std::string spc;
    };
    // In the first row the blanks next to the brackets go and the one before the comma stays. In
    // the fourth the first key has no list, and the next bracket belongs to the second key; taking
    // it would file exempt payers as active, so the preparation must fail. A failure leaves no
    // .spc file.
    const std::vector<Case> cases = {
        {"plain",
         R"({"a":["q"],"skrotyPodatnikowCzynnych":[ "x" ,"y" ],"skrotyPodatnikowZwolnionych":["z"],"maski":[]})", true,
         R"("x" ,"y")"},
        {"no end key", R"({"skrotyPodatnikowCzynnych":["x"]})", false, ""},
        {"empty", R"({"skrotyPodatnikowCzynnych":[ ],"skrotyPodatnikowZwolnionych":["z"],"maski":[]})", false, ""},
        {"end key before the bracket",
         R"({"skrotyPodatnikowCzynnych":1,"skrotyPodatnikowZwolnionych":["z"],"maski":[]})", false, ""},
        {"no start key", R"({"skrotyPodatnikowZwolnionych":["z"],"maski":[]})", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(native("C:\\TQ\\INSTAL\\BL_PP"));
        // This call is here for the folder it creates; its one-letter content is overwritten by
        // the next line. PREPAREPP works on the JSON file found there, so neither a download nor
        // an archive is involved.
        put(D + ".json");
        put_bytes("C:\\TQ\\INSTAL\\BL_PP\\" + D + ".json", c.json);
        EXPECT_EQ(hr::PREPAREPP(D), c.ok);
        EXPECT_EQ(has(D + ".spc"), c.ok);
        if (c.ok) {
            EXPECT_EQ(pp(D + ".spc"), c.spc);
        }
        // No scratch file is left behind.
        for (const auto& e : std::filesystem::directory_iterator(native("C:\\TQ\\INSTAL\\BL_PP")))
            EXPECT_NE(e.path().extension(), ".TMP") << e.path();
    }
}

// ---- from outside -----------------------------------------------------------------------------------------------

TEST_F(WebClients, XbtoolShowsTheClientsMessagesOnItsConsole) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool");
    stub.set_rules(
        {{.path = "/taxation_customs/",
          .status = 500,
          .body = "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body>"
                  "<env:Fault><faultstring>INVALID_INPUT</faultstring></env:Fault></env:Body></env:Envelope>"}});
    // The program runs as a process of its own, so the fixture's alert hook does not see its
    // messages. The two variables lead it to the same installation and registry, where it finds
    // the stub's address. It starts in the work folder, where the screen is saved as ekran.txt and
    // read back.
    const testsupport::CommandResult r = testsupport::run_command(
        "cd '" + native("C:\\WORK").string() + "' && DOVUR_ROOT='" + tmp_.path().string() + "' DOVUR_REGISTRY='" +
        (tmp_ / "registry.ini").string() + "' " + testsupport::program_dir() +
        "/xbtool eval --console --screen ekran.txt 'VERYVIESAPI(\"PL123\", \"\", .T.)' "
        "'GETIDOSELL(\"1\", .F., 1)' 2>&1");
    const std::string screen = testsupport::read_bytes(native("C:\\WORK\\ekran.txt"));
    EXPECT_NE(screen.find("Błąd przetwarzania: INVALID_INPUT"), std::string::npos) << screen;
    EXPECT_NE(screen.find("prawdopodobnie niepoprawny numer NIP"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Brak loginu do sklepu internetowego."), std::string::npos) << screen;
    // Two functions were called but only one request came: the shop function stopped at the
    // missing login, whose message is on the screen.
    ASSERT_EQ(stub.requests().size(), 1u);
    EXPECT_NE(stub.requests()[0].body.find("<urn:vatNumber>123</urn:vatNumber>"), std::string::npos);
}

TEST(FlatFileProgress, TheProgressBoxShowsOnceTheTotalIsKnown) {
    rt::HeadlessConsole h;
    // Makes the headless console the current one for the rest of the test, so the box is drawn
    // into memory and can be read back row by row.
    rt::ConsoleInstall install{h.console()};
    const auto screen = [&] {
        std::string all;
        for (int r = 0; r < h.console().screen_rows(); ++r) all += h.console().screen_text(r) + "\n";
        return all;
    };
    // A total of 0 means that the size is not known yet, as libcurl reports it at the start.
    // Nothing may be drawn then, because there is no whole to measure the ten bytes against.
    hr::CURL_PROGRESSBAR(10, 0);
    EXPECT_EQ(screen().find("Pobieranie"), std::string::npos);
    hr::CURL_PROGRESSBAR(50, 100);
    const std::string s = screen();
    EXPECT_NE(s.find("Proszę czekać"), std::string::npos) << s;
    EXPECT_NE(s.find("Pobieranie pliku płaskiego"), std::string::npos) << s;
    EXPECT_NE(s.find("50"), std::string::npos) << s;
}

}  // namespace
