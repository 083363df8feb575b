/*
 * Builds complete SOAP envelopes as strings from a few values; sending them is left to the
 * callers. Values go through xml_value, by way of element() or typed(), into fixed markup that
 * lines() joins. The company register's requests share bir_request with its SOAP 1.2 header, while
 * the others write SOAP 1.1 envelopes, the two shop requests through shop_envelope. Namespaces
 * come from web_setting, except those of the shop and of the standards, which are fixed here.
 */
#include "integration/web/requests.hpp"

#include <initializer_list>

#include "integration/web/web_settings.hpp"
#include "integration/web/web_text.hpp"

namespace hr {

namespace {

// Line feed first, the reverse of the usual pair; XML counts both as white space, so between tags
// they carry no meaning.
constexpr std::string_view kEol = "\n\r";
// The envelope's namespace tells the service the SOAP version, so it must agree with the content
// type: kSoap12 goes with InitHeader(1), kSoap11 with InitHeader(2).
constexpr std::string_view kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view kAddressing = "http://www.w3.org/2005/08/addressing";

// The end of line follows the last entry too, so results can be joined directly: {"a", "b"} gives
// a, 10, 13, b, 10, 13.
std::string lines(std::initializer_list<std::string> list) {
    std::string out;
    for (const std::string& l : list) {
        out += l;
        out += kEol;
    }
    return out;
}

// The name is written as it is, so it must be a valid tag; only the value is escaped. An empty
// value still gives an opening and a closing tag.
std::string element(std::string_view name, std::string_view value_cp852) {
    return "<" + std::string(name) + ">" + xml_value(value_cp852) + "</" + std::string(name) + ">";
}

// The company register's namespace, and the older one of GetValue (the same without "/PUBL").
std::string bir_ns() { return web_setting("BIRNS"); }
std::string bir_old_ns() {
    std::string ns = bir_ns();
    // Five characters are "/PUBL" without the slash after it: "x/PUBL/y" becomes "x/y". A
    // namespace without that part stays as it is.
    if (const std::size_t at = ns.find("/PUBL/"); at != std::string::npos) ns.erase(at, 5);
    return ns;
}

// A SOAP 1.2 request of the company register: the header with the endpoint and the action, the operation's body.
std::string bir_request(const std::string& ns, const std::string& action, const std::string& extra_ns,
                        const std::string& body) {
    // ns is escaped here, but extra_ns is inserted as given: it must be escaped already and begin
    // with a space. The body must consist of finished lines, since the closing tags follow it
    // directly.
    return lines({"<soap:Envelope xmlns:soap=\"" + std::string(kSoap12) + "\" xmlns:ns=\"" + xml_value(ns) + "\"" +
                      extra_ns + ">",
                  "<soap:Header xmlns:wsa=\"" + std::string(kAddressing) + "\">",
                  "<wsa:To>" + xml_value(bir_endpoint()) + "</wsa:To>",
                  "<wsa:Action>" + xml_value(action) + "</wsa:Action>", "</soap:Header>", "<soap:Body>"}) +
           body + lines({"</soap:Body>", "</soap:Envelope>"});
}

// The action is the namespace, the interface and the operation, so a changed BIRNS changes the
// envelope and the action together.
std::string publ_action(std::string_view operation) {
    return bir_ns() + "/IUslugaBIRzewnPubl/" + std::string(operation);
}

}  // namespace

std::string bir_endpoint() {
    const bool production = !public_text("GUSLOG").empty();
    // The final slash is removed because the suffix brings its own; a setting with or without it
    // gives the same endpoint.
    return without_final_slash(web_setting(production ? "BIRADRES" : "BIRTESTADR")) + "/wsBIR/UslugaBIRzewnPubl.svc";
}

// The address depends on GUSLOG and not on this argument, so the caller must pass a key that fits
// the endpoint chosen.
std::string SETZALOGUJ(std::string_view key) {
    return bir_request(bir_ns(), publ_action("Zaloguj"), {},
                       lines({"<ns:Zaloguj>", element("ns:pKluczUzytkownika", key), "</ns:Zaloguj>"}));
}

std::string SETWYLOGUJ(std::string_view session_id) {
    return bir_request(bir_ns(), publ_action("Wyloguj"), {},
                       lines({"<ns:Wyloguj>", element("ns:pIdentyfikatorSesji", session_id), "</ns:Wyloguj>"}));
}

std::string SETDANESZUKAJ(std::string_view nip) {
    std::string params;
    // All seven criteria are sent and only the one named exactly "Nip" is filled; "Nipy" stays
    // empty. The names are in alphabetical order, the default order of members in a .NET data
    // contract, which can miss a member out of place.
    for (const char* name : {"Krs", "Krsy", "Nip", "Nipy", "Regon", "Regony14zn", "Regony9zn"})
        params += lines(
            {"<!--Optional:-->", element(std::string("dat:") + name, std::string_view(name) == "Nip" ? nip : "")});
    // Declares the dat prefix that the criteria use; the leading space parts it from the attribute
    // before it.
    return bir_request(bir_ns(), publ_action("DaneSzukaj"), " xmlns:dat=\"" + xml_value(bir_ns()) + "/DataContract\"",
                       lines({"<ns:DaneSzukaj>", "<ns:pParametryWyszukiwania>"}) + params +
                           lines({"</ns:pParametryWyszukiwania>", "</ns:DaneSzukaj>"}));
}

std::string SETPELNYRAPORT(std::string_view regon, std::string_view report_name) {
    return bir_request(bir_ns(), publ_action("DanePobierzPelnyRaport"), {},
                       lines({"<ns:DanePobierzPelnyRaport>", element("ns:pRegon", regon),
                              element("ns:pNazwaRaportu", report_name), "</ns:DanePobierzPelnyRaport>"}));
}

// Uses the older namespace for both the body and the action, with the interface IUslugaBIR, but
// the same endpoint as the other register requests.
std::string SETGETVALUE(std::string_view parameter_name) {
    return bir_request(bir_old_ns(), bir_old_ns() + "/IUslugaBIR/GetValue", {},
                       lines({"<ns:GetValue>", element("ns:pNazwaParametru", parameter_name), "</ns:GetValue>"}));
}

// The number stands directly in the Body, without an operation element around it.
std::string SETWERYNIP(std::string_view nip) {
    return lines({"<soapenv:Envelope xmlns:soapenv=\"" + std::string(kSoap11) + "\" xmlns:ns=\"" +
                      xml_value(web_setting("MFNS")) + "\">",
                  "<soapenv:Header/>", "<soapenv:Body>", element("ns:NIP", nip), "</soapenv:Body>",
                  "</soapenv:Envelope>"});
}

// The number is the first parameter, yet the country is written first; exchanging the arguments
// still compiles, as both are text.
std::string SETVIES(std::string_view number, std::string_view country) {
    return lines({"<soapenv:Envelope xmlns:soapenv=\"" + std::string(kSoap11) + "\" xmlns:urn=\"" +
                      xml_value(web_setting("VIESNS")) + "\">",
                  "<soapenv:Header/>", "<soapenv:Body>", "<urn:checkVat>", element("urn:countryCode", country),
                  element("urn:vatNumber", number), "</urn:checkVat>", "</soapenv:Body>", "</soapenv:Envelope>"});
}

// The token is the second parameter but the first element. NIP is a list of strings, here with one
// entry, which is why the arr prefix is declared.
std::string SETCEIDG(std::string_view nip, std::string_view token) {
    return lines({"<soapenv:Envelope xmlns:soapenv=\"" + std::string(kSoap11) + "\" xmlns:tem=\"" +
                      xml_value(web_setting("CEIDGNS")) +
                      "\" xmlns:arr=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">",
                  "<soapenv:Header/>", "<soapenv:Body>", "<tem:GetMigrationDataExtendedAddressInfo>",
                  element("tem:AuthToken", token), "<tem:NIP>", element("arr:string", nip), "</tem:NIP>",
                  "</tem:GetMigrationDataExtendedAddressInfo>", "</soapenv:Body>", "</soapenv:Envelope>"});
}

namespace {

// Gives only the opening tag, so the caller must close the envelope. The xsd, xsi and SOAP-ENC
// prefixes are needed by typed() and by the arrayType attributes; api is written without escaping.
std::string shop_envelope(std::string_view api) {
    return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + std::string(kSoap11) + "\" xmlns:ns1=\"" + std::string(api) +
           "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
}
// An XML declaration is valid only at the very start of the body, so it must stay in the first
// entry of lines().
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Writes the type beside the value, as SOAP's encoded style does. The type's prefix must be one
// that shop_envelope declares.
std::string typed(std::string_view name, std::string_view type, std::string_view value) {
    return "<" + std::string(name) + " xsi:type=\"" + std::string(type) + "\">" + xml_value(value) + "</" +
           std::string(name) + ">";
}

}  // namespace

// The key is written before the login, the reverse of the parameters. The [1] in arrayType is the
// number of items and must change with them; results_limit 1 asks for a single client.
std::string SETIDOCLIENT(std::string_view login, std::string_view key, std::string_view client_number) {
    return lines({std::string(kDeclaration) + shop_envelope("ApiClients"),
                  "<SOAP-ENV:Body>",
                  "<ns1:getClients>",
                  "<getClientsRequest xsi:type=\"ns1:getClientsRequestType\">",
                  "<authenticate xsi:type=\"ns1:authenticateType\">",
                  typed("system_key", "xsd:string", key),
                  typed("system_login", "xsd:string", login),
                  "</authenticate>",
                  "<params xsi:type=\"ns1:paramsType\">",
                  "<clients xsi:type=\"ns1:clientsData\">",
                  "<client_numbers SOAP-ENC:arrayType=\"xsd:int[1]\" xsi:type=\"ns1:clientNumberType\">",
                  typed("item", "xsd:int", client_number),
                  "</client_numbers>",
                  "</clients>",
                  typed("results_page", "xsd:int", "0"),
                  typed("results_limit", "xsd:int", "1"),
                  "</params>",
                  "</getClientsRequest>",
                  "</ns1:getClients>",
                  "</SOAP-ENV:Body>",
                  "</SOAP-ENV:Envelope>"});
}

// The credentials have other element names and another order than in SETIDOCLIENT, so the two
// blocks cannot be shared. The outer ns1:get is the operation and the inner get its parameter;
// both are needed.
std::string SETIDOORDER(std::string_view login, std::string_view key, std::string_view order_number) {
    return lines({std::string(kDeclaration),
                  shop_envelope("ApiOrders"),
                  "<SOAP-ENV:Body>",
                  "<ns1:get>",
                  "<get xsi:type=\"ns1:requestType\">",
                  "<authenticate xsi:type=\"ns1:authenticateType\">",
                  typed("userLogin", "xsd:string", login),
                  typed("authenticateKey", "xsd:string", key),
                  "</authenticate>",
                  "<params xsi:type=\"ns1:paramsType\">",
                  "<ordersSerialNumbers SOAP-ENC:arrayType=\"xsd:int[1]\" xsi:type=\"ns1:ordersSerialNumbersType\">",
                  typed("item", "xsd:int", order_number),
                  "</ordersSerialNumbers>",
                  typed("resultsPage", "xsd:int", "0"),
                  typed("resultsLimit", "xsd:int", "12"),
                  "</params>",
                  "</get>",
                  "</ns1:get>",
                  "</SOAP-ENV:Body>",
                  "</SOAP-ENV:Envelope>"});
}

}  // namespace hr
