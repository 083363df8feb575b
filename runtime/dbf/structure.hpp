// The DBF file layout: header, field descriptors and the text of each field type inside a record. Pure functions over
// bytes, shared by the table, the tools and the fuzz targets.
#pragma once

#include "runtime/format/date.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::dbf {

struct FieldDef {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // C N D L M
    int len = 0;       // C up to 65535 (the decimals byte holds the high byte), N up to 255, D 8, L 1, M 10
    int dec = 0;       // N only
    int offset = 0;    // in the record; 0 is the deletion flag (filled in by the layout)

    friend bool operator==(const FieldDef& a, const FieldDef& b) {
        return a.name == b.name && a.type == b.type && a.len == b.len && a.dec == b.dec;
    }
};

struct Header {
    std::uint8_t version = 0x03;       // 0x83 with a memo file
    int year = 0, month = 0, day = 0;  // last update
    std::uint32_t records = 0;
    std::uint16_t header_len = 0;
    std::uint16_t record_len = 0;
    std::vector<FieldDef> fields;

    bool has_memo() const;
};

inline constexpr std::size_t kMaxFields = 2046;  // what a 16-bit header length allows

// Checks a field list for creation and fills in offsets; throws DbError (Arg) naming the first bad field.
void validate_fields(std::vector<FieldDef>& fields, const std::string& file);
// Header bytes for a new table (terminator 0x0D 0x00 included).
std::string build_header(const std::vector<FieldDef>& fields, std::uint32_t records, Date updated);
// Parses a header; throws a damaged-file error naming `file` when it is not a DBF header. `bytes` may be longer.
Header parse_header(std::string_view bytes, const std::string& file);
// How many bytes parse_header needs for the fixed part (32).
inline constexpr std::size_t kHeaderFixed = 32;

// Field text <-> values.
std::string encode_char(std::string_view v, int len);  // padded with blanks or cut
// STR-like text right-aligned in len with dec decimals, rounding halves away from zero on the decimal value;
// nullopt when the value does not fit (the caller refuses it) or is not finite.
std::optional<std::string> encode_number(double v, int len, int dec);
std::string encode_date(Date d);                            // YYYYMMDD or 8 blanks
char encode_logical(bool v);                                // T / F
std::string encode_memo_ptr(std::uint32_t block, int len);  // blanks when block is 0

double decode_number(std::string_view text);           // blanks and asterisks read as 0
Date decode_date(std::string_view text);               // blanks or an invalid date give the empty date
bool decode_logical(char c);                           // T t Y y
std::uint32_t decode_memo_ptr(std::string_view text);  // 0 when blank or not a number

std::string trim_right(std::string_view s);

}  // namespace rt::dbf
