// The clients of the public registers and of the shop platform, and their entry operations, called by name from
// expressions (nothing in the menus reaches them). Each request and reply is also logged to a text file of the
// current folder (WRITERESP), credentials masked. Settings: web_settings.hpp; replies' elements are found by their
// local name (web_text.hpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "integration/web/kelpcurl.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The VAT white list (REST, JSON): kinds 1 bank-account, 2 bank-accounts, 3 nip, 4 nips, 5 regon, 6 regons.
class GetWL : public kelpcurl {
public:
    int nFunc = 0;
    // The address: the service's, "/api/search/", the kind's path, the value (percent-encoded) and "?" + query.
    void New(int kind, std::string_view value, std::string_view query);
    void InitHeader() { kelpcurl::InitHeader(3); }
    std::string GetData();
};

// The VAT status service (SOAP 1.1).
class FromMF : public kelpcurl {
public:
    std::string cNIP, cMsgText, cMsgCode;
    void New(std::string_view nip) { cNIP = nip; }
    void InitHeader();
    std::string MFExecute();
    // For a number: the request, the reply logged to SprawdzNIP.txt, code and text read; false when the transfer
    // failed or there is no number.
    bool GetWeryNIP();
};

// The EU VIES VAT-number check (SOAP 1.1).
class FromVIES : public kelpcurl {
public:
    std::string cNIP, cCntry, cValid, cName, cAddress, cError;
    void New(std::string_view number, std::string_view country);
    void InitHeader() { kelpcurl::InitHeader(2); }
    std::string VIESExecute();
    bool GetWeryVIES();
};

// The company register REGON (SOAP 1.2, WS-Addressing, a login session).
class FromBIR : public kelpcurl {
public:
    std::string cNIP, cREGON, cSessionId, cLogin;
    std::array<std::string, 17> aBIRData;

    void New(std::string_view nip, std::string_view key);
    // Content kind 1, "Sid: " once there is a session, the endpoint; then the base session start.
    bool InitSession();
    bool Login();
    void Logout();
    void GetData();
    void GetValue(std::string_view parameter);
    void GetAllData();
    // Builds, logs and posts one request: 1 login, 2 search, 3 full report, 4 GetValue, 5 logout.
    std::string BIRExecute(int method = 0);
    // The request, then when it went through, the service's message code and text asked, the text shown.
    std::string BIRSecExecute(int method);
    // The 17 items joined by ";", shown.
    void DispTest() const;

    const std::string& report_name() const { return cRaport; }
    const std::string& entity_type() const { return cTyp; }

protected:
    void SetRaport();

    int nMethod = 1;
    std::string cTyp, cSilos, cBIRFlag, cRaport;
};

// The business-activity register CEIDG (SOAP 1.1, an access token).
class FromCEIDG : public kelpcurl {
public:
    std::string cNIP, cKey;
    void New(std::string_view nip, std::string_view token);
    void InitHeader();
    std::string CEIDGExecute();
    void GetDataCEIDG();
};

// The shop platform's SOAP gates: 1 clients, 2 orders.
class GetIdo : public kelpcurl {
public:
    std::string cLogin, cPassword, cIdent, cFileWe, cFileWy, cSetXML;
    int nIdReq = 0;
    // False (with the reason shown) when the login or the password is missing; -7 in Error for another kind.
    bool New(std::string_view ident, int kind);
    void initHeader() { kelpcurl::InitHeader(1); }
    std::string IdoExecute();
};

// ---- entry operations -------------------------------------------------------------------------------------------

// {NIP of the first subject, error text, request date-time, request id}; an empty list when the transfer failed.
rt::Value GETFROMBL(std::string_view account, rt::Date date = {});
// {list of the subject's accounts, error text, request date-time, request id}; an empty list on a failed transfer.
rt::Value GETRFROMBL(std::string_view nip, rt::Date date = {});
// The status code, or nullopt when nothing came; `text` receives the service's message.
std::optional<std::string> VERYNIPAPI(std::string_view nip, std::string& text, bool show = false);
// As VERYNIPAPI; mode 1 with a code prints the confirmation form "\TQ\INSTAL\wenip" with W_FORM.
std::optional<std::string> VERYNIP(std::string_view nip, std::string& text, bool show = false, int mode = 0);
// True when VIES answers valid; `text` receives the VAT id and the answer or the fault.
bool VERYVIESAPI(std::string_view vat_id, std::string& text, bool show = false);
// The 17 items, or nullopt.
std::optional<std::array<std::string, 17>> GETFROMBIR(std::string_view nip, bool show = false);
void GETFROMCEIDG(std::string_view nip);
// The reply, or nullopt when the transfer failed ("Wystąpił błąd.") or there was no client.
std::optional<std::string> GETIDOSELL(std::string_view ident, int kind);
std::optional<std::string> GETIDOORDER(std::string_view ident);
// The texts of the named elements but the last two (the error code and the error text elements), or nullopt.
std::optional<std::vector<std::string>> GETIDOCLIENT(std::string_view ident, const std::vector<std::string>& names);

// The VAT status text cut for the form: whole when up to 70 characters, else at the last blank at or before
// position 70 (after the first character when there is none): {first line, the rest}.
std::pair<std::string, std::string> cut_at_70(std::string_view text);

bool ISNOTEMPTYCHAR(const rt::Value& v);

// The clients and the flat file by name.
void register_web_functions(rt::FunctionRegistry& r);

}  // namespace hr
