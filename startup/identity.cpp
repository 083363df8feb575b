/*
 * Holds the module identity and the starter state as one shared instance each, reset together, and
 * turns a month number into its Polish name.
 */
#include "startup/identity.hpp"

#include <array>
#include <cstdlib>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

// Built on first call, so other files' static initialisers can use it; callers share and may
// change the one instance.
ModuleIdentity& module_identity() {
    static ModuleIdentity identity;
    return identity;
}

StarterState& starter_state() {
    static StarterState starter;
    return starter;
}

namespace {

// Assigns fresh values in place, so references handed out earlier stay valid.
const rt::StateReset identity_reset("startup: module identity and starter", [] {
    module_identity() = {};
    starter_state() = {};
});

}  // namespace

// Reads or sets: a text argument, even an empty one, replaces the item first, so the new value is
// returned, not the old.
std::string identity_item(std::string& item, const rt::Value& arg) {
    if (arg.is_text()) item = arg.text();
    return item;
}

std::string MIESIAC(const rt::Value& month) {
    long n = 0;
    if (month.is_number()) {
        n = static_cast<long>(month.number());
        // A fractional month gives an empty text: 3.5 truncates to 3, which differs.
        if (static_cast<double>(n) != month.number()) return {};
    } else if (month.is_text()) {
        // VAL() of the text: leading blanks, then digits.
        const std::string& t = month.text();
        std::size_t i = t.find_first_not_of(' ');
        if (i == std::string::npos) return {};
        // Parsing stops at the first non-digit, so the text "3.5" gives MARZEC.
        n = std::strtol(t.c_str() + i, nullptr, 10);
    } else {
        return {};
    }
    static const std::array<std::string, 12> names{"STYCZEŃ"_cp,  "LUTY"_cp,        "MARZEC"_cp,   "KWIECIEŃ"_cp,
                                                   "MAJ"_cp,      "CZERWIEC"_cp,    "LIPIEC"_cp,   "SIERPIEŃ"_cp,
                                                   "WRZESIEŃ"_cp, "PAŹDZIERNIK"_cp, "LISTOPAD"_cp, "GRUDZIEŃ"_cp};
    if (n < 1 || n > 12) return {};
    return names[static_cast<std::size_t>(n - 1)];
}

}  // namespace hr
