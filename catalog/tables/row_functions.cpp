/*
 * Supplies the values that table keys, fills and descriptors ask for: some are computed from the
 * arguments alone, others come from the current work area, a .MEM settings file, the public
 * variables or a table header on disk. Input that cannot be used mostly leads to a default such as
 * an empty text, an empty date, false or 5. F_STPROC is the one function here that writes to a
 * record. INITKPRMEM has to run before kpr_period_columns, which sees only the public variables
 * and never reads the file itself.
 */
#include "catalog/tables/row_functions.hpp"

#include <array>
#include <cctype>
#include <fstream>

#include "catalog/catalog.hpp"
#include "runtime/dbf/structure.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/memvar.hpp"

namespace hr {

namespace {

// The size is written out, so a new code needs a larger number. A size above the count of codes
// would leave empty entries, and TOUE would then accept an empty code.
constexpr std::array<std::string_view, 28> kUnion = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                                     "GR", "ES", "IE", "LT", "LU", "LV", "MT", "NL", "DE", "PL",
                                                     "PT", "RO", "SK", "SI", "SE", "HU", "GB", "IT"};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, because the table is indexed unchecked; LAST_DAY and WEZ_DATA test it
// first. February gives 29 for 2000 but 28 for 1900.
int days_in(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// The digits of a text as a number; nullopt when it holds anything else or nothing.
std::optional<int> number_of(std::string_view s) {
    // Only outer blanks are dropped: " 7" gives 7, while "1 2" and "-7" are refused.
    s = rt::fmt::alltrim(s);
    // At most six digits keep the result within 999999, so the sum below cannot overflow an int.
    if (s.empty() || s.size() > 6) return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The variables of a .MEM file in a Windows folder; none when the file is missing or damaged.
std::vector<rt::MemEntry> mem_entries(const std::string& win_path) {
    if (!rt::fs::file_exists(win_path)) return {};
    try {
        rt::ProtectedSection guard;
        return rt::read_mem_file(rt::fs::native_path(win_path));
    } catch (const std::exception&) {
        return {};
    }
}

// Names are compared with their case, and the first match wins. The pointer leads into the given
// vector, so it is valid only as long as the vector is.
const rt::Value* mem_value(const std::vector<rt::MemEntry>& entries, std::string_view name) {
    for (const auto& e : entries)
        if (rt::fmt::alltrim(e.name) == name) return &e.value;
    return nullptr;
}

std::string folder_of_class(const char* data_class) {
    std::string dir = class_directory(data_class);
    // An empty folder stays empty; a lone backslash would turn the file name into a path from the
    // root.
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir;
}

}  // namespace

// The comparison is exact, so "pl" or "PL " is not found.
bool TOUE(std::string_view code) {
    for (std::string_view c : kUnion)
        if (c == code) return true;
    return false;
}

std::string CYFRY(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    // The digits can never outnumber the characters read, so this only pads: "12-345" becomes
    // "12345 ". The length thus depends on the input's length and not on how many digits it holds.
    out.resize(text.size(), ' ');
    return out;
}

std::string WALKL() {
    auto entries = mem_entries(folder_of_class("04_BA0") + "klmem.mem");
    const rt::Value* v = mem_value(entries, "MKLWAL");
    return v && v->is_text() ? v->text() : std::string();
}

bool RABKL(int n) {
    if (n < 1 || n > 6) return false;
    // Default letters of classes 1 to 6. Each is replaced on its own, so a file holding only some
    // of the variables leaves the other defaults in force.
    std::array<std::string, 6> letters = {"Z", "H", "P", "D", "U", "M"};
    auto entries = mem_entries(folder_of_class("00_MAG") + "kcmem.mem");
    for (int i = 0; i < 6; ++i)
        if (const rt::Value* v = mem_value(entries, "MKCCENA" + std::to_string(i + 1)); v && v->is_text())
            letters[static_cast<std::size_t>(i)] = std::string(rt::fmt::alltrim(v->text()));
    auto& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used() || wa.field_index("CENA") < 0) return false;
    rt::Value cena = wa.get(std::string_view("CENA"));
    if (!cena.is_text()) return false;
    std::string letter(rt::fmt::alltrim(cena.text()));
    // A blank price letter belongs to no class, even when a class's letter in the file is blank
    // too.
    if (letter.empty()) return false;
    if (letter == letters[static_cast<std::size_t>(n - 1)]) return true;
    // With the default letters class 4 accepts "D" and "U", whereas class 5 accepts only "U".
    return n == 4 && letter == letters[4];
}

// A bad month gives "31". An unreadable year counts as 0, which passes the leap test, so February
// then has "29" days.
std::string LAST_DAY(std::string_view year, std::string_view month) {
    auto y = number_of(year);
    auto m = number_of(month);
    if (!m || *m < 1 || *m > 12) return "31";
    return std::to_string(days_in(y.value_or(0), *m));
}

rt::Date WEZ_DATA(std::string_view yyyymm) {
    if (yyyymm.size() < 6) return {};
    // Only the first six characters count, and since number_of trims, "2004 2" is read like
    // "200402" and gives 29 February 2004.
    auto y = number_of(yyyymm.substr(0, 4));
    auto m = number_of(yyyymm.substr(4, 2));
    if (!y || !m || *y < 1 || *m < 1) return {};
    // The cap comes before days_in, whose table ends at month 12: "200413" gives 31 December 2004.
    int month = std::min(*m, 12);
    return rt::Date::from_ymd(*y, month, days_in(*y, month));
}

rt::Date WST_DATA(std::string_view yymmdd) {
    if (yymmdd.size() < 6) return {};
    auto yy = number_of(yymmdd.substr(0, 2));
    auto mm = number_of(yymmdd.substr(2, 2));
    auto dd = number_of(yymmdd.substr(4, 2));
    if (!yy || !mm || !dd) return {};
    // Two-digit years of the epoch 1940; only those written 9x or 0x count.
    if (*yy >= 10 && *yy < 90) return {};
    // "991231" falls in 1999 and "050101" in 2005.
    int year = *yy >= 90 ? 1900 + *yy : 2000 + *yy;
    // The parts are checked together, so a day its month lacks, as in "010230", gives the empty
    // date.
    if (!rt::is_valid_ymd(year, *mm, *dd)) return {};
    return rt::Date::from_ymd(year, *mm, *dd);
}

// Year and ident take a fixed seven characters, so the text starts at the same place even for an
// empty date or a short ident. A date in 2004 with "AB" and "X" gives "2004AB X".
std::string RK1DOBR(rt::Date date, std::string_view ident, std::string_view text) {
    std::string year = date.empty() ? std::string(4, ' ') : rt::fmt::padl(std::to_string(date.ymd().year), 4, '0');
    return year + rt::fmt::padr(ident.substr(0, std::min<std::size_t>(3, ident.size())), 3) + std::string(text);
}

std::string SETIDENT(std::string_view text) {
    std::string head(text.substr(0, std::min<std::size_t>(3, text.size())));
    std::string rest(text.size() > 3 ? text.substr(3) : std::string_view());
    // Only the part after the third character is filled up: "ABC1" gets two zero characters, while
    // "AB" stays a two-character head followed by three of them.
    if (rest.size() < 3) rest.append(3 - rest.size(), '\0');
    return head + rest;
}

// Finds the table through descriptor 71 and reads just its header from the file, first the fixed
// part, then the field list whose length the fixed part tells. Each step that fails ends in the
// fallback width.
int DLIND() {
    constexpr int kFallback = 5;
    try {
        rt::ProtectedSection guard;
        std::optional<Descriptor> d = KELPFILE(71);
        if (!d) return kFallback;
        KELPPREPARE(*d);
        const std::string path = upper_trim(d->folder.value_or("") + d->dbf);
        if (!rt::fs::file_exists(path)) return kFallback;
        std::ifstream in(rt::fs::native_path(path), std::ios::binary);
        std::string head(rt::dbf::kHeaderFixed, '\0');
        if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return kFallback;
        // Bytes 8 and 9 hold the header's length, low byte first: 0x41 and 0x02 give 65 + 512 =
        // 577. The casts keep bytes above 127 from turning negative.
        std::size_t len =
            static_cast<unsigned char>(head[8]) | (static_cast<std::size_t>(static_cast<unsigned char>(head[9])) << 8);
        // Such a header has no room for fields, and the subtraction below would wrap round for a
        // shorter one.
        if (len <= head.size()) return kFallback;
        head.resize(len);
        if (!in.read(head.data() + rt::dbf::kHeaderFixed, static_cast<std::streamsize>(len - rt::dbf::kHeaderFixed)))
            return kFallback;
        for (const auto& f : rt::dbf::parse_header(head, path).fields)
            if (upper_trim(f.name) == "SWW") return f.len;
    } catch (const std::exception&) {}
    return kFallback;
}

namespace {

// No open table, no such field and a field that is not text all give "", so callers can compare
// the result directly.
std::string field_text(const char* name) {
    auto& wa = rt::dbf::Workspace::instance().current();
    int i = wa.used() ? wa.field_index(name) : -1;
    if (i < 0) return {};
    rt::Value v = wa.get(i);
    return v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : std::string();
}

// A result that is not logical counts as false. Nothing is caught here, so an exception from
// compiling or evaluating reaches the caller of the fill.
bool setting_holds(const char* text) {
    rt::Value v = rt::compile(text)->eval();
    return v.is_logical() && v.logical();
}

}  // namespace

rt::Value payroll_sickness_flag() {
    if (field_text("WSK") != "+") return rt::Value(std::string(" "));
    // The field test must stay to the left, since && then skips compiling the setting for rows
    // that fail it.
    return rt::Value(std::string(field_text("P_I") == "T" && setting_holds("ZasOpMem(16)") ? "T" : "N"));
}

rt::Value payroll_tax_form_flag() {
    if (field_text("WSK") != "+") return rt::Value(std::string(" "));
    return rt::Value(std::string(field_text("P_LISTA") == "N" && setting_holds("Pla_Mem(43)=='N'") ? "I" : "W"));
}

rt::Value F_STPROC() {
    auto& wa = rt::dbf::Workspace::instance().current();
    int i = wa.used() ? wa.field_index("STAWKA") : -1;
    if (i < 0) return rt::Value::number(0);
    rt::Value rate = wa.get(i);
    // Zero and positive rates stay in STAWKA untouched.
    if (!rate.is_number() || rate.number() >= 0) return rt::Value::number(0);
    // The value is taken before the field is cleared: -15 returns 15 and leaves 0. A second call
    // on the same record therefore returns 0.
    double moved = -rate.number();
    wa.put(i, rt::Value::number(0));
    return rt::Value::number(moved);
}

void INITKPRMEM(const std::string& folder) {
    auto& mv = rt::memvars();
    const char* names[] = {"MEMCHNGBK", "MEMCHNGKBR", "MEMMC", "MEMMM"};
    // A variable that already exists keeps its value unless the file brings a new one.
    for (const char* n : names)
        if (!mv.find(n)) mv.declare_public(n);
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    auto entries = mem_entries(dir + "QorKPRMe.mem");
    // The loop above made sure that all four variables exist, so the result of find can be
    // dereferenced without a test.
    for (const char* n : names)
        if (const rt::Value* v = mem_value(entries, n)) *mv.find(n) = *v;
}

std::string kpr_period_columns() {
    auto text_of = [](const char* name) -> std::optional<std::string> {
        const rt::Value* v = rt::memvars().find(name);
        if (v && v->is_text()) return v->text();
        return std::nullopt;
    };
    auto book = text_of("MEMCHNGBK");
    // A filled MEMCHNGBK decides alone, whatever the period.
    if (book && !rt::fmt::alltrim(*book).empty()) return "00;07;08;10;11;12;13;14;16";
    auto change = text_of("MEMCHNGKBR");
    auto year = text_of("MEMMC");
    auto month = text_of("MEMMM");
    // Year and month are joined and compared as text, which follows the calendar when both sides
    // are written yyyymm: "2004" and "05" reach a change month of "200405". If one of the three is
    // missing or not text, the last list applies.
    if (change && year && month && year->substr(0, std::min<std::size_t>(4, year->size())) + *month >= *change)
        return "00;07;08;10;11;12;13;15;16";
    return "00;07;08;10;11;12;13;15";
}

std::string user_document_kinds(DocumentSide side) {
    std::optional<rt::Value> v = rt::call_if_registered(side == DocumentSide::Credit ? "GETDRDMALIST" : "GETDRDWNLIST");
    return v && v->is_text() ? v->text() : std::string();
}

std::string catalog_private_text(std::string_view name) {
    const rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string("FILE");
}

}  // namespace hr
