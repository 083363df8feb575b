/*
 * Type tests, typed reads and blanking for rt::Value, none of which changes the value passed in.
 * The typed reads fall back to an empty result on another type, so callers can use them without
 * testing first.
 */
#include "common/values.hpp"

#include "runtime/format/strings.hpp"

namespace hr {

bool ISCHAR(const rt::Value& v) { return v.is_text(); }
bool ISNUM(const rt::Value& v) { return v.is_number(); }
bool ISDATE(const rt::Value& v) { return v.is_date(); }
bool ISARRAY(const rt::Value& v) { return v.is_array(); }
bool ISOBJECT(const rt::Value& v) { return v.is_object(); }
bool ISBLOCK(const rt::Value& v) { return v.is_block(); }
bool ISLOGIC(const rt::Value& v) { return v.is_logical(); }
bool ISUNDEFINED(const rt::Value& v) { return v.type_letter() == 'U'; }
bool ISNIL(const rt::Value& v) { return v.is_nil(); }
bool ISNECHAR(const rt::Value& v) { return v.is_text() && !rt::fmt::empty_text(v.text()); }

bool ISGET(const rt::Value& v) {
    // The object is tested before class_name() is called on it, so an object value without an
    // object gives false.
    if (!v.is_object() || !v.object()) return false;
    std::string_view c = v.object()->class_name();
    return c == "GET" || c == "BGET";
}

// Copies the stretches between the matches and goes on behind each match, so text that closes up
// is not searched again: "ab" out of "aabb" leaves "ab". An empty `what` would match without end
// and is handled first.
std::string BEZ(std::string_view text, std::string_view what) {
    if (what.empty()) return std::string(text);
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = text.find(what, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        pos = at + what.size();
    }
    out.append(text.substr(pos));
    return out;
}

rt::Value PUSTE(const rt::Value& v) {
    switch (v.type()) {
        case rt::Type::Text: return rt::Value(std::string(v.text().size(), ' '));
        case rt::Type::Number: return rt::Value::integer(0);
        case rt::Type::Date: return rt::Value(rt::Date());
        case rt::Type::Logical: return rt::Value(false);
        default: return rt::Value();
    }
}

std::string text_of(const rt::Value& v) { return v.is_text() ? v.text() : std::string(); }
rt::Date date_of(const rt::Value& v) { return v.is_date() ? v.date() : rt::Date(); }
double number_of(const rt::Value& v) { return v.is_number() ? v.number() : 0; }

}  // namespace hr
