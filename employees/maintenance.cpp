/*
 * Runs catalogued tables through the opener and reports those that failed, saves and restores the
 * action and hot key tables as a pair, and turns a written list of character codes into raw bytes.
 */
#include "employees/maintenance.hpp"

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "runtime/format/number.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/registers/groups.hpp"

namespace hr {

using rt::operator""_cp;

std::vector<std::string> OBSINDIREO(rt::Console& c, const std::vector<int>& ids, std::string_view letters) {
    std::vector<std::string> failed;
    for (int id : ids) {
        // The changed open mode is global, so it is put back after each table, also when the
        // opener throws; otherwise later opens would inherit it.
        const bool mapped = id >= kMappedFromId;
        const bool old_mode = GETOPENMODE();
        if (mapped) GETOPENMODE(true);
        bool ok = false;
        try {
            ok = KELPOPEN(id, std::nullopt, letters);
        } catch (...) {
            if (mapped) GETOPENMODE(old_mode);
            throw;
        }
        if (mapped) GETOPENMODE(old_mode);
        if (!ok) {
            auto d = KELPFILE(id);
            failed.push_back(d ? d->dbf : std::to_string(id));
        }
    }
    if (!failed.empty()) alert_list(c, "Nie zostały przetworzone następujące zbiory:"_cp, failed, 1);
    return failed;
}

KeyTables GETFSPEC() { return {GETACTIONS(), GETHOTKEYS()}; }

void SETFSPEC(const KeyTables& tables) {
    EWGRSET(tables.groups);
    HKEYSET(tables.keys);
}

// Pieces between blanks that start with a digit become one byte, the rest is copied as it stands
// and the blanks vanish: "65 B 67" gives "ABC".
std::string S2C(std::string_view text) {
    std::string out;
    std::size_t from = 0;
    for (;;) {
        std::size_t to = text.find(' ', from);
        std::string_view piece = text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
        if (!piece.empty() && piece[0] >= '0' && piece[0] <= '9') {
            const double code = rt::fmt::val(piece).value;
            out += static_cast<char>(static_cast<unsigned char>(static_cast<long long>(code) & 0xFF));
        } else {
            out += piece;
        }
        if (to == std::string_view::npos) break;
        from = to + 1;
    }
    return out;
}

}  // namespace hr
