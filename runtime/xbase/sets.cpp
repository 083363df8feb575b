/*
 * Keeps one Settings object for the process and changes its fields by name. apply_set upper-cases
 * the name, picks the field and passes the text to parse_switch or parse_int, which write the
 * field only once the whole value has been accepted; DATE goes to the format code instead. A reset
 * entry puts the system defaults back.
 */
#include "runtime/xbase/sets.hpp"

#include <charconv>
#include <string>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace rt {

fmt::Settings& settings() {
    static fmt::Settings s = fmt::Settings::system_defaults();
    return s;
}

namespace {
bool parse_switch(std::string_view v, bool& out) {
    std::string u = upper(v);
    if (u == "ON" || u == ".T." || u == "T" || u == "1" || u == "TRUE" || u == "YES") {
        out = true;
        return true;
    }
    if (u == "OFF" || u == ".F." || u == "F" || u == "0" || u == "FALSE" || u == "NO") {
        out = false;
        return true;
    }
    return false;
}

// The whole text must be the number: `12x`, an empty value and `+5` are refused, since from_chars
// takes no plus sign and must stop at the end.
bool parse_int(std::string_view v, int lo, int hi, int& out) {
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size() || n < lo || n > hi) return false;
    out = n;
    return true;
}
}  // namespace

bool apply_set(std::string_view name, std::string_view value) {
    fmt::Settings& s = settings();
    std::string n = upper(name);
    if (n == "EXACT") return parse_switch(value, s.exact);
    if (n == "CENTURY") return parse_switch(value, s.century);
    if (n == "FIXED") return parse_switch(value, s.fixed);
    if (n == "EPOCH") return parse_int(value, 100, 9999, s.epoch);
    if (n == "DECIMALS") return parse_int(value, 0, 15, s.decimals);
    if (n == "DATE") return fmt::set_date_format(s, value);
    return false;
}

namespace {

// Assigns into the existing object, so references handed out by settings() stay valid.
const StateReset settings_reset(
    "runtime: SET values", [] { settings() = fmt::Settings::system_defaults(); }, ResetStage::Runtime);

}  // namespace

}  // namespace rt
