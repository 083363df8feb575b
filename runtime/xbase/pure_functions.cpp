// The functions a text read from a file (an index key or FOR condition, an expression stored in a shared table or
// settings file) may call. Whoever wrote such a file controls the text, so it may only compute a value: text,
// number, date, type and collation functions, and reads of the current record. Anything that assigns, writes a
// field, moves a record pointer, touches a file, the registry, the screen or the process stays out, and so do
// EVAL and TYPE (they run further texts or blocks of unknown origin).
#include <algorithm>
#include <array>
#include <string_view>

#include "runtime/xbase/functions.hpp"

namespace rt {

namespace {
// Sorted: looked up by binary search.
constexpr std::array<std::string_view, 62> kPure = {
    "ABS",     "ALLTRIM",   "ASC",   "AT",      "CDOW",      "CHR",     "CMONTH",  "CPXCHANGE", "CTOD",
    "CYFRY",   "DATE",      "DAY",   "DELETED", "DESCEND",   "DOW",     "DTOC",    "DTOS",      "EMPTY",
    "EQ",      "FIELDGET",  "IF",    "IIF",     "INT",       "ISALPHA", "ISDIGIT", "ISLOWER",   "ISUPPER",
    "LEFT",    "LEN",       "LOWER", "LTRIM",   "MAX",       "MIN",     "MOD",     "MONTH",     "PADC",
    "PADL",    "PADR",      "RAT",   "RECNO",   "REPLICATE", "RIGHT",   "RK1DOBR", "ROUND",     "RTRIM",
    "SECONDS", "SPACE",     "SSS",   "STOD",    "STR",       "STRTRAN", "STRZERO", "STUFF",     "SUBSTR",
    "TIME",    "TRANSFORM", "TRIM",  "UPPER",   "VAL",       "VALTYPE", "XROUND",  "YEAR",
};
static_assert(std::is_sorted(kPure.begin(), kPure.end()));
}  // namespace

bool is_pure_function(std::string_view name) { return std::binary_search(kPure.begin(), kPure.end(), name); }

}  // namespace rt
