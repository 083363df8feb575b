// The functions a text read from a file (an index key or FOR condition, an expression stored in a shared table or
// settings file) may call. Whoever wrote such a file controls the text, so it may only compute a value: text,
// number, date, type and collation functions, and reads of the current record and of its table's structure. Anything
// that assigns, writes a field, moves a record pointer, touches a file, the registry, the screen or the process stays
// out, and so do EVAL and TYPE (they run further texts or blocks of unknown origin). Texts of report and form templates
// may also call the report look-ups listed below.
#include <algorithm>
#include <array>
#include <string_view>

#include "runtime/xbase/functions.hpp"

namespace rt {

namespace {
// Sorted: looked up by binary search.
constexpr std::array<std::string_view, 75> kPure = {
    "ABS",       "ALIAS",    "ALLTRIM",   "ASC",    "AT",      "BOF",       "CDOW",     "CHR",      "CMONTH",
    "CPXCHANGE", "CTOD",     "CYFRY",     "DATE",   "DAY",     "DBSTRUCT",  "DELETED",  "DESCEND",  "DOW",
    "DTOC",      "DTOS",     "EMPTY",     "EOF",    "EQ",      "FCOUNT",    "FIELDDEC", "FIELDGET", "FIELDLEN",
    "FIELDNAME", "FIELDPOS", "FIELDTYPE", "FOUND",  "IF",      "IIF",       "INT",      "ISALPHA",  "ISDIGIT",
    "ISLOWER",   "ISUPPER",  "LASTREC",   "LEFT",   "LEN",     "LOWER",     "LTRIM",    "MAX",      "MIN",
    "MOD",       "MONTH",    "PADC",      "PADL",   "PADR",    "RAT",       "RECCOUNT", "RECNO",    "REPLICATE",
    "RIGHT",     "RK1DOBR",  "ROUND",     "RTRIM",  "SECONDS", "SPACE",     "SSS",      "STOD",     "STR",
    "STRTRAN",   "STRZERO",  "STUFF",     "SUBSTR", "TIME",    "TRANSFORM", "TRIM",     "UPPER",    "VAL",
    "VALTYPE",   "XROUND",   "YEAR",
};
static_assert(std::is_sorted(kPure.begin(), kPure.end()));
}  // namespace

bool is_pure_function(std::string_view name) { return std::binary_search(kPure.begin(), kPure.end(), name); }

namespace {
// Report look-ups: what a template printing a document may read besides the pure functions. Each was checked to
// write nothing and to leave every work area where it found it: the parameter stores (KADPLA, KADRYUP, ZUSMEM), the
// data-set record (SETDRVRPAR), the code descriptions (CZYTAJKOD, CZYTAJKODZUS), the form printer's hook LSPEC,
// amounts in words, the date and amount helpers, and the formula functions (payroll sums, leave figures, the
// disability degree, the bank look-ups), and what the report conditions call: the disability degree and its label
// (INWALIDA, WYSWINW), the seniority text (PODAJSTAZ) and the register-row test (STANWDNIU, which writes nothing from
// a report text). Sorted.
constexpr std::array<std::string_view, 67> kReport = {
    "BEGINKWART",
    "BEGINMONTH",
    "BEGINWEEK",
    "BEZ",
    "BOD",
    "CZYTAJKOD",
    "CZYTAJKODZUS",
    "DATALL",
    "DEKLIZLGR",
    "ENDKWART",
    "ENDMONTH",
    "ENDWEEK",
    "EOD",
    "FORM_SLOWNIE",
    "F_CZUBEZSPOL",
    "F_DNIPURLOPY",
    "F_DNIURLOPU",
    "F_DNIZASF",
    "F_DNIZASP",
    "F_DNIZMAC",
    "F_PDPODST",
    "F_PINNE",
    "F_PLACA",
    "F_PODSTZUS",
    "F_POTRAC",
    "F_POTURLOPY",
    "F_UBEZSPBF",
    "F_UBEZSPOL",
    "F_UBEZSPZF",
    "F_UDZIAL",
    "F_URLOPY",
    "F_ZASF",
    "F_ZASMAC",
    "F_ZASMACBP",
    "F_ZASP",
    "F_ZASR",
    "F_ZUBEZSPBF",
    "F_ZUBEZSPOL",
    "F_ZUBEZSPZF",
    "GE",
    "GT",
    "INWALIDA",
    "KADPLA",
    "KADRYUP",
    "KODPOCZT",
    "KOLDNIROB",
    "LSPEC",
    "LWDLICZUBIEZ",
    "LWDLICZUNAL",
    "LWDLICZUZAL",
    "N",
    "PODAJSTAZ",
    "SETDRVRPAR",
    "SLOWNIE",
    "STANWDNIU",
    "STUROK",
    "SWDLICZBIEZ",
    "SWDLICZZAL",
    "WDBANK",
    "WDDATAURL",
    "WDINWALIDA",
    "WDLICZURLBIEZ",
    "WDLICZURLNAL",
    "WDLICZURLZAL",
    "WDNRRACH",
    "WYSWINW",
    "ZUSMEM",
};
static_assert(std::is_sorted(kReport.begin(), kReport.end()));
}  // namespace

bool is_report_function(std::string_view name) { return std::binary_search(kReport.begin(), kReport.end(), name); }

}  // namespace rt
