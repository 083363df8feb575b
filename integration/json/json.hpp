// A small, lenient JSON reader and writer over the dynamic value: object <-> hash with text keys, array <-> array,
// string <-> text, number <-> number, true/false <-> logical, null <-> NIL. Texts go in and out byte for byte: a
// \u escape gives one byte (its value up to 255, "?" above), and nothing is converted from or to UTF-8.
//
// Each inner step is given the text that begins at its value and gives the pair {value, position of the last
// character it used, 1-based in that text}; the position is -1 and the value NIL when the text holds no complete
// value. Nesting deeper than 512 arrays and objects counts as no value.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

struct JsonPair {
    rt::Value value;
    long pos = -1;
    bool ok() const { return pos > 0; }
    // {value, position} as the functions called by name give it.
    rt::Value to_array() const;
};

// Deepest nesting of arrays and objects read.
inline constexpr int kJsonMaxDepth = 512;

// The first value of the text: what cannot begin a value is skipped; the position is in the text given.
JsonPair GETJSONVAL(std::string_view text);
// The text begins at the value ("[", "{", the quote, the number, the literal).
JsonPair JSONARR(std::string_view text);
JsonPair JSONOBJ(std::string_view text);
JsonPair JSONSTR(std::string_view text);
JsonPair JSONNUM(std::string_view text);
// true, false, null in any case.
JsonPair JSONTFN(std::string_view text);

// The value of the first value of the text; NIL when none could be read.
rt::Value U_FROMJSON(std::string_view text);
// The JSON text of a value. Hashes are written in their own (sorted) key order, objects as "Type Object", blocks
// as "Type Block"; an array or hash met again inside itself is written as null.
std::string U_TOJSON(const rt::Value& value);
// Backslash and quote escaped, the control bytes as \f \n \r \t or \u00xx.
std::string U_ESCPJSONSTR(std::string_view text);
// Indented with `indent` blanks a level (a tab when 0 or less), lines ended by CR LF.
std::string U_JSONPRETTIFY(std::string_view text, int indent = 0);
// Without blanks and line breaks outside strings and without // and /* */ comments.
std::string U_JSONMINIFY(std::string_view text);
// The value a file holds (through the path layer), minified first when asked; NIL when the file does not exist or
// cannot be read.
rt::Value U_READJSONFILE(std::string_view file, bool minify = true);

// The functions above by name; the inner steps give {value, position}.
void register_json_functions(rt::FunctionRegistry& r);

}  // namespace hr
