// Typed array text: the self-describing text form in which small settings files, registry values and array
// parameters keep any value (numbers, texts, dates, logicals and nested arrays). The same bytes in a string and
// in a file:
//
//   N<len> <digits>   the number in its own width and decimals, leading blanks removed   19.52 -> "N5 19.52"
//   C<len> <bytes>    the text unchanged (the length says where it ends)                  "abc" -> "C3 abc"
//   D<yyyy.mm.dd>     ten characters; the empty date is "    .  .  "                     "D2009.01.31"
//   LT / LF           logical
//   A<count> <items>  the items one after another, no separator                           {1,"x"} -> "A2 N1 1C1 x"
//   U B O H           NIL, code block, object, hash: the letter alone, read back as NIL
//
// Reading is strict: a text that is not typed array text (a length past the end, a count with no items, a bad
// digit, an unknown type letter, nesting deeper than kMaxDepth) raises ArrayTextError saying where and why. A
// huge count never allocates more than the input can fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Arrays nested deeper than this are refused (a hostile text could otherwise exhaust the stack).
inline constexpr int kArrayTextMaxDepth = 256;

// A damaged typed array text. offset() is the byte offset (from the start of the text or of the read in a file)
// where reading failed; the description (code page 852) names the file when one is known.
class ArrayTextError : public rt::Error {
public:
    ArrayTextError(std::string reason, std::size_t offset, std::string file = {});
    const std::string& reason() const { return reason_; }
    std::size_t offset() const { return offset_; }

private:
    std::string reason_;
    std::size_t offset_;
};

// In each function `block` is NIL or a code block evaluated once per value written or read (progress display).

// A2S: the typed array text of a value. An array nested deeper than kArrayTextMaxDepth (an array holding
// itself) raises rt::Error (EG_LIMIT).
std::string A2S(const rt::Value& value, const rt::Value& block = {});
// S2A: the value at the beginning of the text; `text` is left holding the unread rest. An empty text gives NIL.
// Throws ArrayTextError for a damaged text (then `text` is unchanged).
rt::Value S2A(std::string_view& text, const rt::Value& block = {});
// S2A of a whole text (the rest is ignored).
rt::Value S2A(const std::string& text, const rt::Value& block = {});

// A2F: writes the value at the file position of an open descriptor; 0 or the DOS-style error code.
int A2F(int fd, const rt::Value& value, const rt::Value& block = {});
// F2A: reads one value from the file position of an open descriptor, leaving the position just after it.
// 0 on success (an empty rest of file gives NIL), else the DOS-style code of the read error (value NIL).
// Throws ArrayTextError (naming `file_name`) for damaged content.
int F2A(int fd, rt::Value& value, const rt::Value& block = {}, std::string_view file_name = {});
// READLENGTH: the decimal digits up to a blank; nullopt when the blank is missing, no digit was read, or a read
// failed. The blank is consumed.
std::optional<std::int64_t> READLENGTH(int fd);

// The outcome of reading a whole file.
struct ArrayFileResult {
    bool ok = false;
    int dos_code = 0;      // the file could not be opened or read
    bool damaged = false;  // the content is not typed array text (or the file is empty)
    std::string message;   // code page 852, names the file
};
// Reads the value kept in a file, reporting nothing. Trailing bytes after the value are ignored.
ArrayFileResult read_array_file(std::string_view win_path, rt::Value& value, const rt::Value& block = {});

// WRITEARRAY: replaces the file with the value's text. The text goes to a temporary file in the same folder that
// is renamed over the target, so a failed write never leaves a half-written file. False when it cannot be written.
bool WRITEARRAY(std::string_view win_path, const rt::Value& value, const rt::Value& block = {});
// READARRAY: the file's value. False (value NIL) when the file cannot be read; damaged content is also shown
// through the alert hook, naming the file.
bool READARRAY(std::string_view win_path, rt::Value& value, const rt::Value& block = {});

}  // namespace hr
