/*
 * Queries public registers and a shop platform over HTTP and turns their replies into values in
 * the program's own code page. The free functions read the settings, trim the caller's input, fill
 * a client with New and run it. A client sets cEndPointURL and its headers, starts a session and
 * posts through the kelpcurl base, which leaves the reply in cResp. CurlOK has to be asked before
 * a reply is read, since a failed session start merely returns empty text. FromBIR alone needs a
 * chain of requests: login, search, full report, logout, tied together by cSessionId.
 */
#include "integration/web/web_clients.hpp"

#include <cstdlib>

#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "integration/json/json.hpp"
#include "integration/web/requests.hpp"
#include "integration/web/web_settings.hpp"
#include "integration/web/web_text.hpp"
#include "printing/forms/form_print.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;

// substr clamps to the text's length, so a text shorter than head compares unequal instead of
// failing.
bool begins_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Adds values known to the running request alone, such as a session id, to the configured
// credentials. Empty or repeated entries do no harm, as masked skips the former and finds nothing
// left for the latter.
std::vector<std::string> with_credentials(std::initializer_list<std::string> more) {
    std::vector<std::string> all = known_credentials();
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// A key of a JSON object, NIL when the value is no object or lacks it.
Value member(const Value& object, std::string_view key) {
    // NIL for anything but an object lets lookups be nested, as in member(member(result,
    // "subject"), "accountNumbers"), without a test at each level.
    if (!object.is_hash()) return {};
    const Value* v = object.hash_ref()->find(Value(key));
    return v ? *v : Value();
}
// A value that is not text, a number for instance, gives "" just as a missing key does.
std::string member_text(const Value& object, std::string_view key) {
    const Value v = member(object, key);
    return v.is_text() ? v.text() : std::string();
}

// The white list's answer read: {what the caller wants, the error text, request date-time, request id}.
Value white_list_result(const std::string& reply, const std::function<Value(const Value&)>& take) {
    const Value top = U_FROMJSON(reply);
    const Value result = member(top, "result");
    // An object under "result" marks success. Otherwise take is called with NIL, so the first item
    // keeps its usual type ("" or an empty list) and the caller still gets four items.
    if (result.is_hash())
        return Value::array({take(result), Value(std::string()), Value(member_text(result, "requestDateTime")),
                             Value(member_text(result, "requestId"))});
    // The service's message is preferred; its code stands in when there is no message.
    std::string error = member_text(top, "message");
    if (error.empty()) error = member_text(top, "code");
    return Value::array({take(Value()), Value(from_utf8(error)), Value(std::string()), Value(std::string())});
}

// An empty date means today. The eight digits of dtos are split by position: "20240307" becomes
// "date=2024-03-07".
std::string wl_query(rt::Date date) {
    const std::string d = rt::fmt::dtos(date.empty() ? rt::Date::today() : date);
    return "date=" + d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

}  // namespace

// ---- the white list ---------------------------------------------------------------------------------------------

void GetWL::New(int kind, std::string_view value, std::string_view query) {
    // The order follows the kinds 1 to 6, so kind 3 takes kPaths[2], "nip/". Any other kind skips
    // the assignment below and leaves cEndPointURL as it was.
    static constexpr std::string_view kPaths[] = {"bank-account/", "bank-accounts/", "nip/",
                                                  "nips/",         "regon/",         "regons/"};
    nFlag = 3;
    Method = 2;
    nFunc = kind;
    if (kind >= 1 && kind <= 6)
        cEndPointURL = without_final_slash(web_setting("WLADRES")) + "/api/search/" + std::string(kPaths[kind - 1]) +
                       url_value(value) + "?" + std::string(query);
}

// Empty text may mean a session that did not start, so callers decide by CurlOK and not by the
// text.
std::string GetWL::GetData() {
    InitHeader();
    if (!InitSession()) return {};
    return CurlExecute();
}

Value GETFROMBL(std::string_view account, rt::Date date) {
    GetWL wl;
    wl.New(1, account, wl_query(date));
    const std::string reply = wl.GetData();
    // Leaves before the reply is logged or parsed. A refusal by the service is no failed transfer:
    // it goes on to white_list_result and returns four items with the error text filled.
    if (!wl.CurlOK()) return Value::array();
    WRITERESP("BL_Result_R.txt", reply, known_credentials());
    // The array is tested for being non-empty before item 0 is taken, so an account without
    // subjects gives "". Further subjects are ignored.
    return white_list_result(reply, [](const Value& result) {
        const Value subjects = member(result, "subjects");
        if (subjects.is_array() && !subjects.array_items().empty())
            return Value(member_text(subjects.array_items()[0], "nip"));
        return Value(std::string());
    });
}

// The reverse of GETFROMBL: kind 3 looks a taxpayer up by number, and the answer sits in a single
// "subject" object, not in a "subjects" list.
Value GETRFROMBL(std::string_view nip, rt::Date date) {
    GetWL wl;
    wl.New(3, nip, wl_query(date));
    const std::string reply = wl.GetData();
    if (!wl.CurlOK()) return Value::array();
    WRITERESP("BL_Result_N.txt", reply, known_credentials());
    return white_list_result(reply, [](const Value& result) {
        // If the subject or its list is missing, both lookups end in NIL and the first item
        // becomes an empty list, so callers can loop over it without a type test.
        const Value accounts = member(member(result, "subject"), "accountNumbers");
        return accounts.is_array() ? rt::clone_value(accounts) : Value::array();
    });
}

// ---- the VAT status --------------------------------------------------------------------------------------------

void FromMF::InitHeader() {
    // The base's header set comes first and the SOAPAction line is appended to it. The action is
    // built from the MFNS setting, so changing that namespace changes the action too.
    kelpcurl::InitHeader(2);
    aHeader.push_back("SOAPAction: " + web_setting("MFNS") + "/WeryfikacjaVAT/SprawdzNIP");
}

std::string FromMF::MFExecute() {
    // The address is used exactly as configured, final "/" included, because no path is appended
    // here.
    cEndPointURL = web_setting("MFADRES");
    InitHeader();
    if (!InitSession()) return {};
    const std::string body = SETWERYNIP(cNIP);
    WRITERESP("SetWeryNIP.txt", body, known_credentials());
    return CurlExecute(body);
}

bool FromMF::GetWeryNIP() {
    if (cNIP.empty()) return false;
    // The returned text is dropped, as the same reply stays in cResp and is read from there.
    MFExecute();
    if (!CurlOK()) return false;
    WRITERESP("SprawdzNIP.txt", cResp, known_credentials());
    // A reply without these elements leaves both texts empty and still counts as success.
    // VERYNIPAPI then returns an empty code, which differs from its nullopt for a failed transfer.
    cMsgCode = from_utf8(element_text(cResp, "Kod"));
    cMsgText = from_utf8(element_text(cResp, "Komunikat"));
    return true;
}

// When nothing came, text is left as the caller had it; it is overwritten only after a completed
// transfer.
std::optional<std::string> VERYNIPAPI(std::string_view nip, std::string& text, bool show) {
    FromMF mf;
    mf.New(rt::fmt::alltrim(nip));
    if (!mf.GetWeryNIP()) return std::nullopt;
    text = mf.cMsgText;
    if (show) show_alert(mf.cMsgCode + ";" + mf.cMsgText);
    return mf.cMsgCode;
}

std::pair<std::string, std::string> cut_at_70(std::string_view text) {
    const std::string t(rt::fmt::alltrim(text));
    if (t.size() <= 70) return {t, {}};
    // The search runs backwards from index 69, the 70th character. With the last blank at index
    // 64, cut is 65: the first part keeps 65 characters with the blank at its end, and the rest
    // starts at the next word. Lengths are bytes, which equal characters in the single-byte code
    // page that from_utf8 produces.
    const std::size_t blank = t.rfind(' ', 69);
    const std::size_t cut = blank == std::string::npos || blank == 0 ? 1 : blank + 1;
    return {t.substr(0, cut), t.substr(cut)};
}

std::optional<std::string> VERYNIP(std::string_view nip, std::string& text, bool show, int mode) {
    // The current work area is noted before the form runs and put back on the way out, so printing
    // does not leave the caller in another area.
    const AreaState area = SS_AREA();
    std::optional<std::string> code = VERYNIPAPI(nip, text, show);
    // code is tested for presence, which also guarantees that text was filled by this very call
    // and is not the caller's old content.
    if (mode == 1 && code) {
        rt::PrivateScope scope;
        const auto [first, rest] = cut_at_70(text);
        // The form's values are handed over as private variables, so they must be declared before
        // W_FORM runs and live until it returns. Their names are part of the contract with the
        // template.
        scope.declare("CPNIP", Value(std::string(rt::fmt::alltrim(nip))));
        scope.declare("DDATA", Value(rt::Date::today()));
        scope.declare("CWYNIK", Value(first));
        scope.declare("CWYNIKCD", Value(rest));
        // The form template lives in the fixed install folder of the suite.
        W_FORM(Value("\\TQ\\INSTAL\\wenip"));
    }
    SR_AREA(area);
    return code;
}

// ---- VIES ------------------------------------------------------------------------------------------------------

void FromVIES::New(std::string_view number, std::string_view country) {
    cNIP = number;
    cCntry = country;
}

std::string FromVIES::VIESExecute() {
    // The final slash is removed from the setting because the fixed path begins with one.
    cEndPointURL = without_final_slash(web_setting("VIESADRES")) + "/taxation_customs/vies/services/checkVatService";
    InitHeader();
    if (!InitSession()) return {};
    const std::string body = SETVIES(cNIP, cCntry);
    WRITERESP("SetVIES.txt", body, known_credentials());
    return CurlExecute(body);
}

// False covers a missing input, a failed transfer, a fault and a number that is not valid. Callers
// that need to tell these apart look at cValid and cError, as VERYVIESAPI does.
bool FromVIES::GetWeryVIES() {
    if (cNIP.empty() || cCntry.empty()) return false;
    VIESExecute();
    if (!CurlOK()) return false;
    WRITERESP("DataVIES.txt", cResp, known_credentials());
    cValid = from_utf8(element_text(cResp, "valid"));
    // A completed transfer without a "valid" element is taken as a fault. Its text is always shown
    // here, and INVALID_INPUT adds a hint that the number is probably wrong.
    if (cValid.empty()) {
        cError = from_utf8(element_text(cResp, "faultstring"));
        show_alert("Błąd przetwarzania: "_cp + cError +
                   (begins_with(cError, "INVALID_INPUT") ? ";prawdopodobnie niepoprawny numer NIP" : ""));
        return false;
    }
    cName = from_utf8(element_text(cResp, "name"));
    cAddress = from_utf8(element_text(cResp, "address"));
    return begins_with(cValid, "true");
}

// Splits the id after two characters: "PL 1234567890" gives country "PL" and number "1234567890".
// An id lacking either part returns false before any request and leaves text unchanged.
bool VERYVIESAPI(std::string_view vat_id, std::string& text, bool show) {
    const std::string id(rt::fmt::alltrim(vat_id));
    const std::string country = id.substr(0, std::min<std::size_t>(2, id.size()));
    // The size test comes first because substr(2) throws on a string shorter than two characters.
    const std::string number(id.size() > 2 ? rt::fmt::alltrim(std::string_view(id).substr(2)) : std::string_view());
    if (country.size() < 2 || number.empty()) return false;
    FromVIES v;
    v.New(number, country);
    // The result is not used, since cValid and cError say more than true or false.
    v.GetWeryVIES();
    text = id + " " + (v.cValid.empty() ? v.cError : v.cValid);
    // Nothing is shown for an empty cValid, because GetWeryVIES has already reported the fault
    // itself.
    if (show && !v.cValid.empty()) show_alert(v.cValid + ";" + v.cName + ";" + v.cAddress);
    return begins_with(v.cValid, "true");
}

// ---- the company register --------------------------------------------------------------------------------------

void FromBIR::New(std::string_view nip, std::string_view key) {
    cNIP = nip;
    cLogin = key;
    // Items that no report supplies stay empty, and a client used again does not carry over those
    // of the previous number.
    aBIRData.fill({});
}

// Runs before every request of BIRExecute. Login goes out without "Sid" because cSessionId is
// still empty, and later requests carry it.
bool FromBIR::InitSession() {
    kelpcurl::InitHeader(1);
    if (!cSessionId.empty()) aHeader.push_back("Sid: " + cSessionId);
    cEndPointURL = bir_endpoint();
    return kelpcurl::InitSession();
}

// Method 0 repeats the one in nMethod. An unknown method, or GetValue without a parameter name,
// returns empty text before nMethod or the session is touched.
std::string FromBIR::BIRExecute(int method) {
    const int m = method != 0 ? method : nMethod;
    std::string body, log;
    switch (m) {
        case 1: body = SETZALOGUJ(cLogin), log = "SetZaloguj.txt"; break;
        case 2: body = SETDANESZUKAJ(cNIP), log = "SetDaneSzukaj.txt"; break;
        case 3: body = SETPELNYRAPORT(cREGON, cRaport), log = "SetPelnyRaport.txt"; break;
        case 4:
            if (cBIRFlag.empty()) return {};
            body = SETGETVALUE(cBIRFlag), log = "SetGetValue.txt";
            break;
        case 5: body = SETWYLOGUJ(cSessionId), log = "SetWyloguj.txt"; break;
        default: return {};
    }
    nMethod = m;
    if (!InitSession()) return {};
    // The request is logged once the session has started and before it is sent, so the log exists
    // even when the transfer then fails. Login key and session id travel in these bodies, hence
    // both are masked.
    WRITERESP(log, body, with_credentials({cLogin, cSessionId}));
    return CurlExecute(body);
}

bool FromBIR::Login() {
    BIRExecute(1);
    if (!CurlOK()) return false;
    // The session id is read before the reply is logged, so that it can be masked in the log of
    // the very reply that brought it.
    cSessionId = element_text(cResp, "ZalogujResult");
    WRITERESP("login.txt", cResp, with_credentials({cLogin, cSessionId}));
    // A completed transfer without a session id means the key was not accepted as a login; -3 in
    // ErrorBIR marks this apart from transfer errors.
    if (cSessionId.empty()) {
        ErrorBIR = -3;
        return false;
    }
    return true;
}

void FromBIR::Logout() {
    BIRExecute(5);
    if (Error == 0) WRITERESP("logout.txt", cResp, with_credentials({cLogin, cSessionId}));
}

// One reader serves both the message code and the message text, told apart by the first character:
// a digit goes to ErrorBIR as a number, anything else to ErrorMsg. An empty answer clears
// ErrorMsg.
void FromBIR::GetValue(std::string_view parameter) {
    cBIRFlag = parameter;
    BIRExecute(4);
    if (Error != 0) return;
    WRITERESP("GetValue.txt", cResp, with_credentials({cLogin, cSessionId}));
    const std::string v = from_utf8(element_text(cResp, "GetValueResult"));
    if (!v.empty() && v[0] >= '0' && v[0] <= '9')
        ErrorBIR = std::strtol(v.c_str(), nullptr, 10);
    else
        ErrorMsg = v;
}

std::string FromBIR::BIRSecExecute(int method) {
    BIRExecute(method);
    if (Error != 0) return {};
    // The two GetValue calls below make requests of their own and overwrite cResp, so the main
    // reply is set aside and put back. Callers read their report from cResp afterwards.
    const std::string kept = cResp;
    GetValue("KomunikatKod");
    GetValue("KomunikatTresc");
    if (!ErrorMsg.empty()) show_alert(ErrorMsg);
    cResp = kept;
    return kept;
}

// Needs a session from Login. Runs the search, fills the basic items and chooses the full report
// that GetAllData asks for next.
void FromBIR::GetData() {
    if (!CurlOK()) return;
    BIRSecExecute(2);
    if (!CurlOK()) return;
    WRITERESP("DaneSzukaj.txt", cResp, with_credentials({cLogin, cSessionId}));
    // Reading the element decodes its text once, which turns an escaped report into plain tags;
    // report_field then searches those and decodes each value again.
    const std::string report = element_text(cResp, "DaneSzukajResult");
    const auto field = [&](std::string_view name) { return report_field(report, name); };
    // REGON is item 17, at index 16. It is also kept in cREGON, the key of the full report
    // request, and an empty value does not replace it there.
    if (const auto regon = field("Regon")) {
        aBIRData[16] = from_utf8(*regon);
        if (!regon->empty()) cREGON = aBIRData[16];
    }
    // Item numbers count from 1, so "Wojewodztwo", 11, goes to aBIRData[10]. A field absent from
    // the report leaves its item untouched.
    static constexpr std::pair<std::string_view, int> kItems[] = {{"Nazwa", 1}, {"Wojewodztwo", 11}, {"Powiat", 10},
                                                                  {"Gmina", 9}, {"Miejscowosc", 5},  {"KodPocztowy", 3},
                                                                  {"Ulica", 6}};
    for (const auto& [name, item] : kItems)
        if (const auto v = field(name)) aBIRData[static_cast<std::size_t>(item - 1)] = from_utf8(*v);
    // Without an entity type no report can be chosen. The items read so far stay, and with cRaport
    // still empty GetAllData ends after the search.
    const std::optional<std::string> type = field("Typ");
    if (!type || type->empty()) {
        ErrorBIR = -4;
        return;
    }
    cTyp = *type;
    cSilos = field("SilosID").value_or(std::string());
    SetRaport();
}

// Chooses the report name from the entity type, and for type F also from the silo. cRaport is
// cleared first, so an unknown type or silo leaves it empty and no full report is requested.
void FromBIR::SetRaport() {
    const std::string silo(rt::fmt::alltrim(cSilos));
    cRaport.clear();
    if (begins_with(cTyp, "F")) {
        static constexpr std::string_view kSilos[] = {
            "PublDaneRaportDzialalnoscFizycznejCeidg", "PublDaneRaportDzialalnoscFizycznejRolnicza",
            "PublDaneRaportDzialalnoscFizycznejPozostala", "PublDaneRaportDzialalnoscFizycznejWKrupgn"};
        if (silo.empty()) {
            cRaport = "PublDaneRaportFizycznaOsoba";
        } else {
            // The silo's first character decides: "2" picks kSilos[1]. A silo not starting with 1
            // to 4 matches nothing.
            for (int k = 1; k <= 4; ++k)
                if (begins_with(silo, std::to_string(k))) cRaport = kSilos[k - 1];
        }
    } else if (begins_with(cTyp, "LF")) {
        cRaport = "PublDaneRaportLokalnaFizycznej";
    } else if (begins_with(cTyp, "P")) {
        cRaport = "PublDaneRaportPrawna";
    } else if (begins_with(cTyp, "LP")) {
        cRaport = "PublDaneRaportLokalnaPrawnej";
    }
}

// Completes the items in two steps: GetData for the basic ones, then the full report for the
// remainder. An empty cRaport ends the work without an error.
void FromBIR::GetAllData() {
    GetData();
    if (!CurlOK() || cRaport.empty()) return;
    BIRSecExecute(3);
    if (!CurlOK()) return;
    WRITERESP("PelnyRaport.txt", cResp, with_credentials({cLogin, cSessionId}));
    const std::string report = element_text(cResp, "DanePobierzPelnyRaportResult");
    // These nine items and the eight set by GetData do not overlap and together make up all 17.
    // Names the chosen report lacks are skipped.
    static constexpr std::pair<std::string_view, int> kItems[] = {{"nazwaSkrocona", 2},
                                                                  {"adSiedzKraj_Nazwa", 12},
                                                                  {"adSiedzMiejscowoscPoczty_Nazwa", 4},
                                                                  {"adSiedzNumerNieruchomosci", 7},
                                                                  {"adSiedzNumerLokalu", 8},
                                                                  {"numerTelefonu", 13},
                                                                  {"numerFaksu", 14},
                                                                  {"adresEmail", 15},
                                                                  {"adresStronyinternetowej", 16}};
    for (const auto& [name, item] : kItems)
        if (const auto v = report_field(report, name)) aBIRData[static_cast<std::size_t>(item - 1)] = from_utf8(*v);
}

void FromBIR::DispTest() const {
    std::string all;
    for (std::size_t i = 0; i < aBIRData.size(); ++i) all += (i ? ";" : "") + aBIRData[i];
    show_alert(all);
}

std::optional<std::array<std::string, 17>> GETFROMBIR(std::string_view nip, bool show) {
    // The public variable GUSLOG takes precedence over the BIRTESTKEY setting, and with neither
    // there is no request at all.
    std::string key = public_text("GUSLOG");
    if (key.empty()) key = web_setting("BIRTESTKEY");
    if (key.empty()) {
        show_alert("Brak klucza dostępu do rejestru REGON (parametr BIRTESTKEY)."_cp);
        return std::nullopt;
    }
    FromBIR bir;
    bir.New(rt::fmt::alltrim(nip), key);
    std::optional<std::array<std::string, 17>> out;
    if (bir.Login()) {
        bir.GetAllData();
        if (bir.CurlOK()) {
            if (show) bir.DispTest();
            // The items are copied before Logout, so the outcome of that last request cannot
            // change the result.
            out = bir.aBIRData;
        }
    }
    // Any session that was opened is closed, also when the search or the report failed. Without a
    // session id there is nothing to log out from.
    if (!bir.cSessionId.empty()) bir.Logout();
    return out;
}

// ---- CEIDG -----------------------------------------------------------------------------------------------------

void FromCEIDG::New(std::string_view nip, std::string_view token) {
    cNIP = nip;
    cKey = token;
}

void FromCEIDG::InitHeader() {
    kelpcurl::InitHeader(2);
    aHeader.push_back("SOAPAction: " + web_setting("CEIDGNS") +
                      "INewDataStoreProvider/GetMigrationDataExtendedAddressInfo");
}

std::string FromCEIDG::CEIDGExecute() {
    cEndPointURL =
        without_final_slash(web_setting("CEIDGADRES")) + "/CEIDG.DataStore/Services/NewDataStoreProvider.svc";
    InitHeader();
    if (!InitSession()) return {};
    // The access token is part of the request body, so it is passed for masking in the logs of
    // both the request and the reply.
    const std::string body = SETCEIDG(cNIP, cKey);
    WRITERESP("SetCEIDG.txt", body, with_credentials({cKey}));
    return CurlExecute(body);
}

// Returns nothing: the reply stays in cResp and in DataCEIDG.txt. An empty number or token ends
// the call without a request or a message.
void FromCEIDG::GetDataCEIDG() {
    if (cNIP.empty() || cKey.empty()) return;
    CEIDGExecute();
    if (CurlOK()) WRITERESP("DataCEIDG.txt", cResp, with_credentials({cKey}));
}

// The client is local and its reply is not passed on, so the log file is what the caller is left
// with.
void GETFROMCEIDG(std::string_view nip) {
    const std::string token = web_setting("CEIDGTOKEN");
    if (token.empty()) {
        show_alert("Brak klucza dostępu do rejestru CEIDG (parametr CEIDGTOKEN)."_cp);
        return;
    }
    FromCEIDG c;
    c.New(rt::fmt::alltrim(nip), token);
    c.GetDataCEIDG();
}

// ---- the shop --------------------------------------------------------------------------------------------------

bool GetIdo::New(std::string_view ident, int kind) {
    cLogin = public_text("IDOLOG");
    const std::string password = public_text("IDOPSW");
    if (cLogin.empty()) {
        show_alert("Brak loginu do sklepu internetowego."_cp);
        return false;
    }
    if (password.empty()) {
        show_alert("Brak hasła do sklepu internetowego."_cp);
        return false;
    }
    // The password itself is not sent; cPassword holds a key derived from it and today's date.
    // Because cSetXML is built here with that key, a prepared request belongs to the day of New.
    cPassword = shop_key(password, rt::fmt::dtos(rt::Date::today()));
    cIdent = ident;
    nIdReq = kind;
    const std::string shop = without_final_slash(web_setting("IDOADRES"));
    if (kind == 1) {
        cEndPointURL = shop + "/api/?gate=clients/getClients/168/soap";
        cFileWe = "SetIdoClient.txt";
        cFileWy = "GetIdoClient.txt";
        cSetXML = SETIDOCLIENT(cLogin, cPassword, cIdent);
    } else if (kind == 2) {
        cEndPointURL = shop + "/api/?gate=orders/get/179/soap";
        cFileWe = "SetIdoOrder.txt";
        cFileWy = "GetIdoOrder.txt";
        cSetXML = SETIDOORDER(cLogin, cPassword, cIdent);
    } else {
        show_alert("Brak określenia rodzaju zapytania."_cp);
        Error = -7;
        return false;
    }
    // Tested after the kind, so an unknown kind sets -7 even without an address. The URL built
    // above is then just a path, but false keeps the caller from sending to it.
    if (shop.empty()) {
        show_alert("Brak adresu sklepu internetowego (parametr IDOADRES)."_cp);
        return false;
    }
    return true;
}

std::string GetIdo::IdoExecute() {
    initHeader();
    if (!InitSession()) return {};
    // cPassword is passed explicitly because known_credentials derives the key anew from the
    // current date; a request prepared before midnight and logged after it would carry a different
    // one.
    WRITERESP(cFileWe, cSetXML, with_credentials({cPassword}));
    CurlExecute(cSetXML);
    if (CurlOK()) WRITERESP(cFileWy, cResp, with_credentials({cPassword}));
    return cResp;
}

std::optional<std::string> GETIDOSELL(std::string_view ident, int kind) {
    GetIdo shop;
    // New has already shown its reason when it fails, so no second message follows.
    if (!shop.New(rt::fmt::alltrim(ident), kind)) return std::nullopt;
    std::string reply = shop.IdoExecute();
    if (!shop.CurlOK()) {
        show_alert("Wystąpił błąd."_cp);
        return std::nullopt;
    }
    return reply;
}

std::optional<std::string> GETIDOORDER(std::string_view ident) { return GETIDOSELL(ident, 2); }

// The last two names are the error code and error text elements. With {"name", "city", "code",
// "msg"} the reply is checked through "code" and two texts come back, for "name" and "city".
std::optional<std::vector<std::string>> GETIDOCLIENT(std::string_view ident, const std::vector<std::string>& names) {
    if (names.size() < 2) {
        show_alert("Brak listy elementów odpowiedzi."_cp);
        return std::nullopt;
    }
    const std::optional<std::string> reply = GETIDOSELL(ident, 1);
    if (!reply) return std::nullopt;
    const std::string code(rt::fmt::alltrim(element_text(*reply, names[names.size() - 2])));
    // A missing code element reads as "" and therefore counts as an error; nothing but "0" passes.
    if (code != "0") {
        show_alert("Błąd: "_cp + from_utf8(element_text(*reply, names.back())));
        return std::nullopt;
    }
    std::vector<std::string> out;
    // i + 2 < size avoids an unsigned subtraction. An element that is absent adds "", so each text
    // keeps the position of its name.
    for (std::size_t i = 0; i + 2 < names.size(); ++i) out.push_back(from_utf8(element_text(*reply, names[i])));
    return out;
}

// Text made up of blanks counts as empty, and so does any value that is not text.
bool ISNOTEMPTYCHAR(const rt::Value& v) { return v.is_text() && !rt::fmt::alltrim(v.text()).empty(); }

}  // namespace hr
