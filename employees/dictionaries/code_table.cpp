/*
 * Reads, finds and writes rows of the code table KODY. The seeks build a key from the type prefix
 * and the code padded to a fixed width, and switch the order first when another one is
 * controlling. The functions taking a work area need it open and may move its position, while the
 * find functions open it themselves through KodyUse and return a copy of the row.
 */
#include "employees/dictionaries/code_table.hpp"

#include "catalog/opener.hpp"
#include "employees/dictionaries/code_types.hpp"
#include "runtime/format/strings.hpp"

namespace hr {

namespace {

// A field the table lacks reads as empty text here, and put_text skips it, so neither needs a
// check by the caller.
std::string field_text(rt::dbf::WorkArea& wa, const char* name) {
    int i = wa.field_index(name);
    return i < 0 ? std::string() : wa.get_text(i);
}
void put_text(rt::dbf::WorkArea& wa, const char* name, std::string_view v) {
    int i = wa.field_index(name);
    if (i >= 0) wa.put_text(i, v);
}
int field_len(rt::dbf::WorkArea& wa, const char* name, int fallback) {
    int i = wa.field_index(name);
    return i < 0 ? fallback : static_cast<int>(wa.field(i).len);
}
}  // namespace

KodyUse::KodyUse(int order) : TableUse(kKodyId, "KODY", order) {}

CodeRow read_code_row(rt::dbf::WorkArea& wa) {
    CodeRow r;
    int t = wa.field_index("TYPKO");
    r.type = t < 0 ? 0 : static_cast<int>(wa.get_number(t));
    r.kod = field_text(wa, "KOD");
    r.opis = field_text(wa, "OPIS");
    r.opis2 = field_text(wa, "OPIS2");
    r.dodat = field_text(wa, "DODAT");
    r.dodat2 = field_text(wa, "DODAT2");
    r.lp = field_text(wa, "LP");
    // Only "N" makes a row inactive; a blank or missing AKTYWNY counts as active.
    r.active = field_text(wa, "AKTYWNY") != "N";
    r.recno = wa.recno();
    return r;
}

bool seek_own_code(rt::dbf::WorkArea& wa, int type, std::string_view code) {
    if (wa.order() != 1) wa.set_order(1);
    // With KOD six wide, type 3 and code "1" give " 31     ": two characters of type, then the
    // padded code.
    const std::string key = type_key(type) + rt::fmt::padr(code, field_len(wa, "KOD", 6));
    return wa.seek(rt::Value(key)) && !wa.eof();
}

bool seek_insurer_code(rt::dbf::WorkArea& wa, int type, std::string_view code) {
    if (wa.order() != 2) wa.set_order(2);
    const std::string key = type_key(type) + rt::fmt::padr(code, DLKOD(type));
    return wa.seek(rt::Value(key)) && !wa.eof();
}

std::optional<std::uint32_t> other_row_with_own_code(rt::dbf::WorkArea& wa, int type, std::string_view code,
                                                     std::uint32_t except) {
    if (!seek_own_code(wa, type, code)) return std::nullopt;
    const std::string kod = rt::fmt::padr(code, field_len(wa, "KOD", 6));
    // Rows with equal keys are neighbours under order 1, so the walk ends at the first row of
    // another type or code.
    for (; !wa.eof(); wa.skip()) {
        CodeRow r = read_code_row(wa);
        if (r.type != type || r.kod != kod) break;
        if (r.recno != except) return r.recno;
    }
    return std::nullopt;
}

std::optional<CodeRow> find_own_code(int type, std::string_view code) {
    KodyUse use(1);
    if (!use.ok() || !seek_own_code(use.wa(), type, code)) return std::nullopt;
    return read_code_row(use.wa());
}

std::optional<CodeRow> find_insurer_code(int type, std::string_view code) {
    KodyUse use(2);
    if (!use.ok() || !seek_insurer_code(use.wa(), type, code)) return std::nullopt;
    return read_code_row(use.wa());
}

// OPIS2 and LP are not written and keep their contents, as does OPIS when with_description is
// false; row.recno is ignored.
void put_code_fields(rt::dbf::WorkArea& wa, const CodeRow& row, bool with_description) {
    int t = wa.field_index("TYPKO");
    if (t >= 0) wa.put_number(t, row.type);
    put_text(wa, "KOD", row.kod);
    if (with_description) put_text(wa, "OPIS", row.opis);
    put_text(wa, "DODAT", row.dodat);
    put_text(wa, "DODAT2", row.dodat2);
    put_text(wa, "AKTYWNY", row.active ? " " : "N");
}

}  // namespace hr
