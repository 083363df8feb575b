/*
 * Supplies the web clients with their addresses, namespaces, keys and other texts. A setting is
 * looked up in the parameter registry first and in the table of built-in defaults second, so a
 * blank parameter falls back to the default. Public variables are read separately and have no
 * fallback.
 */
#include "integration/web/web_settings.hpp"

#include <array>
#include <utility>

#include "runtime/format/strings.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"

namespace hr {

namespace {

// The services' published addresses and namespaces (their sources: docs/web_services.md).
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kDefaults{{
    {"WLADRES", "https://wl-api.mf.gov.pl"},
    {"MFADRES", "https://sprawdz-status-vat.mf.gov.pl/"},
    {"MFNS", "http://www.mf.gov.pl/uslugiBiznesowe/uslugiDomenowe/AP/WeryfikacjaVAT/2018/03/01"},
    {"VIESADRES", "https://ec.europa.eu"},
    {"VIESNS", "urn:ec.europa.eu:taxud:vies:services:checkVat:types"},
    {"BIRADRES", "https://wyszukiwarkaregon.stat.gov.pl"},
    {"BIRTESTADR", "https://wyszukiwarkaregontest.stat.gov.pl"},
    {"BIRNS", "http://CIS/BIR/PUBL/2014/07"},
    {"CEIDGADRES", "https://test-datastore.ceidg.gov.pl"},
    {"CEIDGNS", "http://tempuri.org/"},
    {"PPADRES", "https://plikplaski.mf.gov.pl"},
    {"UNPACKER", "/usr/bin/7zz"},
}};

}  // namespace

// The name must match exactly. The returned view points into constant data, so it stays valid
// after the call.
std::string_view web_setting_default(std::string_view group) {
    for (const auto& [name, value] : kDefaults)
        if (name == group) return value;
    return {};
}

std::string web_setting(std::string_view group) {
    // An empty registry is taken as not loaded yet, so the defaults are initialised before the
    // first lookup.
    if (param_registry().size() == 0) INITDEFPRMS();
    const rt::Value v = GETPARVAL(group);
    // A value that is not text is treated like a blank one, so both lead to the default. A group
    // without a default gives "", which callers such as GETFROMCEIDG report as a missing key.
    std::string text = v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : std::string();
    if (text.empty()) text = std::string(web_setting_default(group));
    return text;
}

std::string public_text(std::string_view name) {
    // find gives a null pointer for an undeclared name, so it is tested before the type is asked.
    const rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? std::string(rt::fmt::alltrim(v->text())) : std::string();
}

// Removes every final slash, not just one: "host//" becomes "host", and "/" alone becomes "".
std::string without_final_slash(std::string_view address) {
    std::string a(rt::fmt::alltrim(address));
    while (!a.empty() && a.back() == '/') a.pop_back();
    return a;
}

}  // namespace hr
