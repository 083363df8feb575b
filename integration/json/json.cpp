/*
 * Reads JSON text into runtime values, writes values out as JSON, and reindents, minifies or loads
 * JSON text. Reading is recursive descent: a reader gets a view that begins at its value and
 * returns the value with the number of bytes it used, which the caller adds to its own index. A
 * failure at any level is passed up and fails the whole read. Between tokens the readers are
 * lenient and step over bytes they do not expect. Reindenting and minifying do not parse; they
 * share one scan that only knows whether a byte is inside a string.
 */
#include "integration/json/json.hpp"

#include <unistd.h>

#include <cerrno>
#include <set>
#include <system_error>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/xbase/sets.hpp"

namespace hr {

namespace {

using rt::Value;

constexpr std::string_view kNumberChars = "0123456789.-";
// Only the first letter is tested, so a stray word such as "note" counts as the start of a value,
// and JSONTFN then refuses it.
constexpr std::string_view kLiteralStarts = "TtFfNn";

bool is_in(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool is_dec_digit(char c) { return c >= '0' && c <= '9'; }
bool begins_value(char c) {
    return c == '"' || c == '{' || c == '[' || is_in(c, kNumberChars) || is_in(c, kLiteralStarts);
}
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// A prefix test: what follows the word in `text` is not looked at. Only `text` is folded, so
// `word` must be given in lower case.
bool same_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (ascii_lower(text[i]) != word[i]) return false;
    return true;
}
int hex_digit(char c) {
    if (is_dec_digit(c)) return c - '0';
    const char l = ascii_lower(c);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

const JsonPair kFailed{};

// The reader; `depth` counts the arrays and objects open around the value being read.
JsonPair value_at(std::string_view text, int depth);
JsonPair array_at(std::string_view text, int depth);
JsonPair object_at(std::string_view text, int depth);

// A value that begins at text[0]. The position is 1-based in `text`.
JsonPair read_value(std::string_view text, int depth) {
    // The text must not be empty. The callers have already tested this byte with begins_value, so
    // what reaches the last line starts with one of the T, F or N letters.
    const char c = text[0];
    if (c == '"') return JSONSTR(text);
    if (c == '[') return array_at(text, depth);
    if (c == '{') return object_at(text, depth);
    if (is_in(c, kNumberChars)) return JSONNUM(text);
    return JSONTFN(text);
}

// Bytes before the first possible value are skipped and counted: in "  42" the number is found at
// index 2 and uses 2 bytes, so the position is 4. If that first candidate fails there is no second
// try further on, and text after the value is not examined.
JsonPair value_at(std::string_view text, int depth) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!begins_value(text[i])) continue;
        JsonPair p = read_value(text.substr(i), depth);
        if (!p.ok()) return kFailed;
        p.pos += static_cast<long>(i);
        return p;
    }
    return kFailed;
}

JsonPair array_at(std::string_view text, int depth) {
    // The outermost array or object has depth 0, so kJsonMaxDepth levels may be open at once; one
    // more fails the whole text. This bounds the recursion of read_value, array_at and object_at.
    if (text.empty() || text[0] != '[' || depth >= kJsonMaxDepth) return kFailed;
    rt::Array items;
    bool want_value = true;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        // Accepted whether or not a value is awaited, so "[]" is empty and "[1,]" has one item.
        if (c == ']') return {Value::array(std::move(items)), static_cast<long>(i) + 1};
        // A comma met while a value is still awaited falls through both branches, so "[1,,2]"
        // gives two items. After a value, everything up to the next comma or bracket is skipped.
        if (want_value && begins_value(c)) {
            JsonPair p = read_value(text.substr(i), depth + 1);
            if (!p.ok()) return kFailed;
            items.push_back(std::move(p.value));
            // Moves to the last byte of the item, and the loop's ++i steps past it. In "[12,3]"
            // the first item starts at 1 and uses 2 bytes, so i becomes 2 and the comma at 3 is
            // looked at next.
            i += static_cast<std::size_t>(p.pos) - 1;
            want_value = false;
        } else if (!want_value && c == ',') {
            want_value = true;
        }
    }
    return kFailed;
}

JsonPair object_at(std::string_view text, int depth) {
    if (text.empty() || text[0] != '{' || depth >= kJsonMaxDepth) return kFailed;
    Value table = Value::hash();
    rt::Hash& h = *table.hash_ref();
    // Each state waits for its own byte and skips the others. A closing brace counts only in Key
    // and After: "{}" and a comma before the brace are accepted, while {"a"} on its own runs to
    // the end of the text and fails.
    enum { Key = 1, Colon, Val, After } state = Key;
    Value key;
    Value value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        switch (state) {
            case Key:
                if (c == '"') {
                    JsonPair k = JSONSTR(text.substr(i));
                    if (!k.ok()) return kFailed;
                    key = std::move(k.value);
                    i += static_cast<std::size_t>(k.pos) - 1;
                    state = Colon;
                } else if (c == '}') {
                    return {table, static_cast<long>(i) + 1};
                }
                break;
            case Colon:
                if (c == ':') state = Val;
                break;
            case Val:
                if (begins_value(c)) {
                    JsonPair p = read_value(text.substr(i), depth + 1);
                    if (!p.ok()) return kFailed;
                    value = std::move(p.value);
                    i += static_cast<std::size_t>(p.pos) - 1;
                    state = After;
                }
                break;
            case After:
                if (c == ',' || c == '}') {
                    // The pair is stored only when the comma or brace after it arrives; a text
                    // that breaks off earlier fails as a whole.
                    h.set(key, value);
                    if (c == '}') return {table, static_cast<long>(i) + 1};
                    state = Key;
                }
                break;
        }
    }
    return kFailed;
}

// The decimal text of mantissa * 10^exponent: the point moved, zeros added where needed, in the form the runtime's
// text-to-number conversion reads (so 2E-3 is exactly what "0.002" gives).
std::string shifted(std::string_view mantissa, long exponent) {
    // Only a sign, digits, one point and digits are read here; JSONNUM cuts the mantissa to that
    // form first.
    std::size_t i = 0;
    std::string sign;
    if (i < mantissa.size() && mantissa[i] == '-') {
        sign = "-";
        ++i;
    }
    std::string whole, frac;
    while (i < mantissa.size() && is_dec_digit(mantissa[i])) whole += mantissa[i++];
    if (i < mantissa.size() && mantissa[i] == '.') {
        ++i;
        while (i < mantissa.size() && is_dec_digit(mantissa[i])) frac += mantissa[i++];
    }
    // Digits move from the fraction to the whole part, with zeros added when they run out: 12.345
    // with exponent 2 gives 1234.5, with exponent 4 it gives 123450.
    if (exponent > 0) {
        const std::size_t n = static_cast<std::size_t>(exponent);
        if (n <= frac.size()) {
            whole += frac.substr(0, n);
            frac.erase(0, n);
        } else {
            whole += frac + std::string(n - frac.size(), '0');
            frac.clear();
        }
    } else if (exponent < 0) {
        // The other direction: 12.5 with exponent -1 gives 1.25; with -3 the whole part is too
        // short, so one zero goes in front and the result is 0.0125.
        const std::size_t n = static_cast<std::size_t>(-exponent);
        if (n <= whole.size()) {
            frac = whole.substr(whole.size() - n) + frac;
            whole.erase(whole.size() - n);
        } else {
            frac = std::string(n - whole.size(), '0') + whole + frac;
            whole.clear();
        }
    }
    // Drops the leading zeros the move can leave (0.002 with exponent 3 gives "0002", then "2")
    // and puts one zero where no whole digits remain.
    const std::size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? "0" : whole.substr(lead);
    return sign + whole + (frac.empty() ? std::string() : "." + frac);
}

// The text follows the runtime settings in force at the time of the call.
std::string number_text(const rt::Number& n) { return std::string(rt::fmt::alltrim(rt::fmt::str(n, rt::settings()))); }

// A hash key as a JSON key: a text as it is, another key in its text form.
std::string key_text(const Value& k) {
    // Keys of different types can come out alike: logical true and the text "true" both give
    // "true". A type not listed gives an empty key.
    switch (k.type()) {
        case rt::Type::Text: return k.text();
        case rt::Type::Number: return number_text(k.num());
        case rt::Type::Date: return rt::fmt::dtos(k.date());
        case rt::Type::Logical: return k.logical() ? "true" : "false";
        default: return {};
    }
}

// `open` holds the arrays and hashes between the root and this value, not all those met so far.
// One that stands in two places side by side is therefore written in full twice, and only one that
// contains itself becomes null.
void write_value(std::string& out, const Value& v, std::set<const void*>& open) {
    switch (v.type()) {
        case rt::Type::Text: out += '"' + U_ESCPJSONSTR(v.text()) + '"'; return;
        case rt::Type::Number: out += number_text(v.num()); return;
        case rt::Type::Logical: out += v.logical() ? "true" : "false"; return;
        // Dates, objects and blocks go out as strings, so reading the JSON again gives texts in
        // their place.
        case rt::Type::Date: out += '"' + rt::fmt::dtos(v.date()) + '"'; return;
        case rt::Type::Nil: out += "null"; return;
        case rt::Type::Object: out += "\"Type Object\""; return;
        case rt::Type::Block: out += "\"Type Block\""; return;
        case rt::Type::Array: {
            const void* id = v.array_ref().get();
            // An array inside itself has no JSON form.
            if (!open.insert(id).second) {
                out += "null";
                return;
            }
            out += '[';
            bool first = true;
            for (const Value& item : v.array_items()) {
                if (!first) out += ", ";
                first = false;
                write_value(out, item, open);
            }
            out += ']';
            // Must be taken out on leaving, or a later sibling holding the same array would be
            // written as null.
            open.erase(id);
            return;
        }
        case rt::Type::Hash: {
            const void* id = v.hash_ref().get();
            if (!open.insert(id).second) {
                out += "null";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [k, item] : v.hash_ref()->items()) {
                if (!first) out += ", ";
                first = false;
                out += '"' + U_ESCPJSONSTR(key_text(k)) + "\": ";
                write_value(out, item, open);
            }
            out += '}';
            open.erase(id);
            return;
        }
    }
    out += std::string("\"Unknown Data Type (") + v.type_letter() + ")\"";
}

// Walks a JSON text keeping track of strings: `step` gets each byte and whether it stands inside a string (the
// quotes themselves count as inside). A backslash inside a string escapes the byte after it.
template <class Step>
void walk(std::string_view text, Step step) {
    // `step` returns the index of the last byte it dealt with, and the loop goes on after it;
    // text.size() ends the walk. Inside a string it must return i unchanged, or the quote and
    // escape tracking would miss bytes.
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            i = step(i, true);
        } else if (c == '"') {
            in_string = true;
            i = step(i, true);
        } else {
            i = step(i, false);
        }
    }
}

}  // namespace

rt::Value JsonPair::to_array() const { return Value::array({value, Value::integer(pos)}); }

JsonPair GETJSONVAL(std::string_view text) { return value_at(text, 0); }
// Unlike GETJSONVAL, these two need the bracket or brace as the very first byte; a leading blank
// fails.
JsonPair JSONARR(std::string_view text) { return array_at(text, 0); }
JsonPair JSONOBJ(std::string_view text) { return object_at(text, 0); }

JsonPair JSONSTR(std::string_view text) {
    if (text.empty() || text[0] != '"') return kFailed;
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        // The position counts both quotes: "ab" gives 4.
        if (c == '"') return {Value(std::move(out)), static_cast<long>(i) + 1};
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last byte leaves the loop and fails like a missing closing quote.
        if (++i >= text.size()) break;
        switch (const char e = text[i]) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // i stands on the u here, so all four digits must lie within the text before they
                // are read.
                if (i + 4 >= text.size()) return kFailed;
                int code = 0;
                for (std::size_t k = 1; k <= 4; ++k) {
                    const int d = hex_digit(text[i + k]);
                    if (d < 0) return kFailed;  // no number to give
                    code = code * 16 + d;
                }
                out += code <= 255 ? static_cast<char>(code) : '?';
                i += 4;
                break;
            }
            // Quote, backslash and slash stand for themselves, and so does any other byte after a
            // backslash.
            default: out += e;
        }
    }
    return kFailed;
}

JsonPair JSONNUM(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && is_in(text[end], kNumberChars)) ++end;
    if (end == 0) return kFailed;
    const std::string_view mantissa = text.substr(0, end);
    // The whole run of number characters is used up, even where the conversion stops earlier:
    // "1-2" counts 3 bytes.
    long last = static_cast<long>(end);
    long exponent = 0;
    // The exponent is taken only when a digit follows the e and its optional sign; otherwise the
    // number ends before the e.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t i = end + 1;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        if (i < text.size() && is_dec_digit(text[i])) {
            // The limit is tested after each digit, so a long run of digits cannot overflow
            // `exponent`. 400 still passes and 401 fails, whatever the mantissa.
            for (; i < text.size() && is_dec_digit(text[i]); ++i)
                // A number this large or small has no place in a double anyway.
                if ((exponent = exponent * 10 + (text[i] - '0')) > 400) return kFailed;
            if (negative) exponent = -exponent;
            last = static_cast<long>(i);
        }
    }
    // What the runtime's conversion reads of the collected characters (it stops at the first that does not fit).
    const rt::Number head = rt::fmt::val(mantissa);
    if (exponent == 0) return {Value(head), last};
    // Measures the leading part that forms one number, since the collected run may hold more: in
    // "1.2.3e1" only "1.2" is shifted, giving 12, though the position covers all 7 bytes.
    std::size_t fit = 0;
    if (fit < mantissa.size() && mantissa[fit] == '-') ++fit;
    while (fit < mantissa.size() && is_dec_digit(mantissa[fit])) ++fit;
    if (fit < mantissa.size() && mantissa[fit] == '.') {
        ++fit;
        while (fit < mantissa.size() && is_dec_digit(mantissa[fit])) ++fit;
    }
    return {Value(rt::fmt::val(shifted(mantissa.substr(0, fit), exponent))), last};
}

JsonPair JSONTFN(std::string_view text) {
    if (same_word(text, "false")) return {Value(false), 5};
    if (same_word(text, "true")) return {Value(true), 4};
    if (same_word(text, "null")) return {Value(), 4};
    return kFailed;
}

// The position is dropped, so text left after the first value goes unnoticed here; GETJSONVAL
// keeps it.
rt::Value U_FROMJSON(std::string_view text) { return GETJSONVAL(text).value; }

std::string U_TOJSON(const rt::Value& value) {
    std::string out;
    std::set<const void*> open;
    write_value(out, value, open);
    return out;
}

std::string U_ESCPJSONSTR(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 32) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 15];
                    out += kHex[c & 15];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string U_JSONPRETTIFY(std::string_view text, int indent) {
    // Zero or a negative indent selects a tab for each level.
    const std::string unit = indent > 0 ? std::string(static_cast<std::size_t>(indent), ' ') : std::string("\t");
    std::string out;
    int level = 0;
    auto new_line = [&] {
        out += "\r\n";
        for (int k = 0; k < level; ++k) out += unit;
    };
    // The level changes before the line break on both sides, so a closing brace lines up with the
    // line that opened it: {"a":1} with indent 2 puts "a": 1 on its own line after two spaces and
    // the brace at the margin.
    walk(text, [&](std::size_t i, bool inside) {
        const char c = text[i];
        if (inside) {
            out += c;
            return i;
        }
        switch (c) {
            case '{':
            case '[':
                out += c;
                ++level;
                new_line();
                break;
            case '}':
            case ']':
                // A surplus closing bracket leaves the level at zero.
                if (level > 0) --level;
                new_line();
                out += c;
                break;
            case ',':
                out += c;
                new_line();
                break;
            case ':': out += ": "; break;
            case ' ':
            case '\n':
            case '\t': break;
            default: out += c;
        }
        return i;
    });
    return out;
}

std::string U_JSONMINIFY(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    walk(text, [&](std::size_t i, bool inside) {
        const char c = text[i];
        if (inside) {
            out += c;
            return i;
        }
        // Goes on after the line feed, which would be dropped anyway; a comment without one runs
        // to the end of the text.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const std::size_t lf = text.find('\n', i + 2);
            return lf == std::string_view::npos ? text.size() : lf;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            return close == std::string_view::npos ? text.size() : close + 1;
        }
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
        return i;
    });
    return out;
}

rt::Value U_READJSONFILE(std::string_view file, bool minify) {
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(file, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (ec) return {};
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        // A read interrupted by a signal is repeated; any other error discards what was read and
        // gives an empty value.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    // The reader knows no comments: it would skip the slashes but take a digit, quote or letter
    // such as n in the comment for a value. Files with comments therefore need `minify`.
    return U_FROMJSON(minify ? U_JSONMINIFY(text) : text);
}

}  // namespace hr
