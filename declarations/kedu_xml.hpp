// KEDU documents for the insurer's payer program: the envelope, the documents and their blocks, as lines of code
// page 852 text that go to the file in UTF-8, each followed by CR LF, nothing indented, no byte-order mark.
//
// A value's text is made safe where its element is made (BLOKXML): control bytes become blanks, the text is
// trimmed, and & < > " ' become entities. Tags are never escaped, and a line is converted to UTF-8 once, when it
// is written (ZAPBLOXML).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The lines of one document, code page 852.
using KeduLines = std::vector<std::string>;

// The forms that can be written, with their document element and number prefix.
struct KeduForm {
    std::string_view code;     // "ZUA"
    std::string_view element;  // "ZUSZUA"
    std::string_view prefix;   // "100": document numbers 1001, 1002 ... 10010
};
// nullptr for a code outside the four forms (upper case expected).
const KeduForm* kedu_form(std::string_view code);

// The program header of the envelope.
struct KeduProgram {
    std::string_view producer, symbol, version;
};
inline constexpr KeduProgram kKeduProgram{"Marventa Sp.z o.o.", "WIN Kelp", "850.002"};

// A value's text for an element: control bytes (0-31, 127) as blanks, trimmed, & < > " ' as entities. Stays in
// code page 852. Empty when the trimmed text is.
std::string kedu_value_text(std::string_view cp852);
// CNVUTF8: one value made safe (control bytes as blanks, the entities) and converted to UTF-8; not trimmed.
std::string CNVUTF8(std::string_view cp852);

// BLOKXML: appends a block to `lines`: its start tag (with id_bloku when a block number is given), one entry per
// position i of `values`, its end tag. A text becomes <p{i}>text</p{i}> unless it is empty after trimming (then
// nothing, the next position keeps its own number); NIL counts as empty; a nested list becomes a child block named
// by child_names[i] or "p" + i, written the same way without a block number. Any other value is an argument error.
void BLOKXML(std::string_view name, const rt::Value& values, KeduLines& lines,
             const std::vector<std::string>& child_names = {}, std::optional<long> block_number = {});

// NAGLDOKXML / STOPKADOKXML: the empty document head (naglowek.DP, identyfikacja.PL) and foot (stopka.DP).
void NAGLDOKXML(KeduLines& lines);
void STOPKADOKXML(KeduLines& lines);

// The envelope head for a schema version ("5" the default; "5_2", "5_4"; anything else KEDU 4), and the closing
// line, as the bytes that go to the file.
std::string kedu_head(std::string_view version = "5");
std::string kedu_tail();

// Writing to an open file. Each returns true only when every byte was written (errno tells why not).
bool ZAPBEGXML(int fd, std::string_view version = "5");
bool ZAPENDXML(int fd);
// Each line converted from code page 852 to UTF-8 (nothing escaped) and followed by CR LF.
bool ZAPBLOXML(int fd, const KeduLines& lines);

// DDATAXML: "YYYY-MM-DD", "" for the empty date. C2DATA: the date of "YYYY-MM-DD" (a text holding "-") or of
// "DDMMYYYY"; an empty or impossible text gives the empty date.
std::string DDATAXML(rt::Date d);
rt::Date C2DATA(std::string_view text);

}  // namespace hr
