#include "employees/dictionaries/countries.hpp"

#include <optional>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "common/area_state.hpp"
#include "runtime/format/strings.hpp"
#include "startup/datasets/datasets.hpp"

namespace hr {

namespace {

constexpr int kKrajpId = 225;

std::optional<std::string> first_match(rt::dbf::WorkArea& wa, const char* key_field, std::string_view wanted,
                                       const char* result_field) {
    const int key = wa.field_index(key_field), result = wa.field_index(result_field);
    if (key < 0 || result < 0) return std::nullopt;
    for (wa.go_top(); !wa.eof(); wa.skip())
        if (rt::fmt::rtrim(wa.get_text(key)) == wanted) return wa.get_text(result);
    return std::nullopt;
}

// The first KRAJP row whose `key_field` (trimmed) equals `wanted`: its `result_field`. An open table is used where
// it stands and left on its record; otherwise the table is opened quietly from its class folder (the bank module's
// when the data set has that module, else the shared one) and closed again.
std::optional<std::string> scan(const char* key_field, std::string_view wanted, const char* result_field) {
    {
        TableUse open(TableUse::IfOpen{}, "KRAJP");
        if (open.ok()) return first_match(open.wa(), key_field, wanted, result_field);
    }
    const AreaState caller = SS_AREA();
    const std::string folder = class_directory(ISMOD(11) ? "04_BA0" : "00_ZA2");
    if (!KELPOPEN(kKrajpId, std::nullopt, "OE", std::nullopt,
                  folder.empty() ? std::nullopt : std::optional<std::string>(folder))) {
        SR_AREA(caller);
        return std::nullopt;
    }
    std::optional<std::string> found;
    {
        TableUse opened(TableUse::IfOpen{}, "KRAJP");
        if (opened.ok()) found = first_match(opened.wa(), key_field, wanted, result_field);
    }
    KELPCLOSE(kKrajpId);
    SR_AREA(caller);
    return found;
}

std::string trimmed(std::string_view s) { return std::string(rt::fmt::alltrim(s)); }

}  // namespace

std::string PODAJKODKR(std::string_view name) {
    const std::string wanted = trimmed(name);
    if (wanted == "POLSKA") return "PL";
    return rt::fmt::padr(scan("OPIS", wanted, "KODKRAJU").value_or(""), 2);
}

std::string PODAJOPISKR(std::string_view code, int width) {
    return rt::fmt::padr(scan("KODKRAJU", trimmed(code), "OPIS").value_or(""), width);
}

std::string PODAJOBYWKR(std::string_view code, int width) {
    return rt::fmt::padr(scan("KODKRAJU", trimmed(code), "OBYW").value_or(""), width);
}

}  // namespace hr
