#include "employees/dictionaries/countries.hpp"

#include <functional>
#include <optional>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "common/area_state.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"

namespace hr {

namespace {

constexpr int kKrajpId = 225;

// Runs `fn` over the KRAJP table. An open table is used where it stands and left on its record; otherwise the table
// is opened quietly from its class folder (the bank module's when the data set has that module, else the shared
// one) and closed again. False when there is no table.
bool with_countries(const std::function<void(rt::dbf::WorkArea&)>& fn) {
    {
        TableUse open(TableUse::IfOpen{}, "KRAJP");
        if (open.ok()) {
            const std::uint32_t here = open.wa().recno();
            fn(open.wa());
            open.wa().go_to(here);
            return true;
        }
    }
    const AreaState caller = SS_AREA();
    const std::string folder = class_directory(ISMOD(11) ? "04_BA0" : "00_ZA2");
    if (!KELPOPEN(kKrajpId, std::nullopt, "OE", std::nullopt,
                  folder.empty() ? std::nullopt : std::optional<std::string>(folder))) {
        SR_AREA(caller);
        return false;
    }
    bool ran = false;
    {
        TableUse opened(TableUse::IfOpen{}, "KRAJP");
        if (opened.ok()) {
            fn(opened.wa());
            ran = true;
        }
    }
    KELPCLOSE(kKrajpId);
    SR_AREA(caller);
    return ran;
}

// The `result_field` of the first row whose `key_field` (trimmed) equals `wanted` in any case; with `prefix`,
// failing that, of the first row whose `key_field` begins with it. The table's names are written as typed ("Niemcy"
// from the installation, "NIEMCY" from the register's form), so neither side's case may decide.
std::optional<std::string> scan(const char* key_field, std::string_view wanted, const char* result_field,
                                bool prefix = false) {
    std::optional<std::string> found;
    const std::string key_text = rt::upper(wanted);
    with_countries([&](rt::dbf::WorkArea& wa) {
        const int key = wa.field_index(key_field), result = wa.field_index(result_field);
        if (key < 0 || result < 0) return;
        for (wa.go_top(); !wa.eof() && !found; wa.skip())
            if (rt::upper(rt::fmt::rtrim(wa.get_text(key))) == key_text) found = wa.get_text(result);
        for (wa.go_top(); prefix && !wa.eof() && !found; wa.skip())
            if (rt::upper(wa.get_text(key)).starts_with(key_text)) found = wa.get_text(result);
    });
    return found;
}

using rt::fmt::trimmed;

}  // namespace

std::string PODAJKODKR(std::string_view name) {
    const std::string wanted = trimmed(name);
    if (rt::upper(wanted) == "POLSKA") return "PL";
    // A stored country is its name cut to 15 characters: such a text also finds the country it was cut from.
    const bool cut = rt::fmt::rtrim(name).size() == 15;
    return rt::fmt::padr(scan("OPIS", wanted, "KODKRAJU", cut).value_or(""), 2);
}

std::string PODAJOPISKR(std::string_view code, int width) {
    return rt::fmt::padr(scan("KODKRAJU", trimmed(code), "OPIS").value_or(""), width);
}

std::string PODAJOBYWKR(std::string_view code, int width) {
    return rt::fmt::padr(scan("KODKRAJU", trimmed(code), "OBYW").value_or(""), width);
}

std::vector<Country> country_list() {
    std::vector<Country> out;
    with_countries([&out](rt::dbf::WorkArea& wa) {
        const int code = wa.field_index("KODKRAJU"), name = wa.field_index("OPIS");
        if (code < 0 || name < 0) return;
        for (wa.go_top(); !wa.eof(); wa.skip()) out.push_back({wa.get_text(code), wa.get_text(name)});
    });
    return out;
}

}  // namespace hr
