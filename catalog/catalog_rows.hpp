// The catalogue as static typed rows: one array of TableRow per catalogue module, each in its own source file
// (ke_<module>.cpp), plus the common tables the root defines itself. A row turns into a fresh Descriptor on every
// look-up, so callers never change the catalogue.
#pragma once

#include <span>

#include "catalog/descriptor.hpp"

namespace hr::catalog {

// Folders and data classes more than one table file names.
inline constexpr const char* kKadpla = "\\TQ\\KADPLA\\";
inline constexpr const char* kInst = "\\TQ\\INSTAL\\";
inline constexpr const char* kZa2 = "00_ZA2";

// A length or decimals: a number, or the name of a field whose size the existing file supplies.
struct SizeRow {
    int n = 0;
    const char* field = nullptr;
    constexpr SizeRow(int v) : n(v) {}
    constexpr SizeRow(const char* f) : field(f) {}
};

struct FillRow {
    Fill::Kind kind = Fill::Kind::None;
    const char* text = nullptr;
};
// A constant given as an xBase literal ("1", ".T.", "\"ZLN\"").
constexpr FillRow fill_const(const char* literal) { return {Fill::Kind::Constant, literal}; }
// An expression over the new record's fields, which may call functions by name.
constexpr FillRow fill_expr(const char* text) { return {Fill::Kind::Expression, text}; }
// A C++ function registered by name, called without arguments with the new record current.
constexpr FillRow fill_func(const char* name) { return {Fill::Kind::Function, name}; }

struct FieldRow {
    const char* name;
    char type;
    SizeRow len;
    SizeRow dec;
    FillRow fill{};
};

struct IndexRow {
    const char* file;
    const char* key;
    const char* for_cond = nullptr;
    bool unique = false;
};

struct TableRow {
    int id;
    const char* alias;           // nullptr: none
    const char* folder_var;      // nullptr: none
    const char* default_folder;  // nullptr: none
    const char* dbf;
    const char* memo;        // nullptr: no memo file named
    const char* data_class;  // nullptr: outside the data-set classes
    std::span<const IndexRow> indexes;
    std::span<const FieldRow> fields;
    int item1 = 0;  // the descriptor's item 1 when it is not the id (help with four indexes opens in area 1)
    // The table's own module creates it (the fields listed are only those its later versions added): the opener
    // upgrades an installed one but never creates a missing one.
    bool owner_creates = false;
    // Settles what depends on the moment the descriptor is built (user-defined lists, another table's field
    // width, the catalogue PRIVATEs).
    void (*complete)(Descriptor&) = nullptr;
};

// A row of another module's table that this module only names: id, alias, DBF and class (nullptr: none).
constexpr TableRow bare_row(int id, const char* alias, const char* dbf, const char* data_class) {
    return TableRow{id, alias, nullptr, nullptr, dbf, nullptr, data_class, {}, {}};
}

struct CatalogModule {
    const char* name;  // KE_...
    std::span<const TableRow> rows;
    bool extended_only = false;  // takes part only while the extended catalogue switch is on
};

// The common tables (help, users, data sets, error log, lock registry ...).
std::span<const TableRow> common_rows();
// The modules in chain order.
std::span<const CatalogModule* const> chain_modules();

// Builds a fresh descriptor from a row.
Descriptor descriptor_of(const TableRow& row);

// The catalogue modules, one per source file.
const CatalogModule& ke_cennik();
const CatalogModule& ke_faktury();
const CatalogModule& ke_finanse();
const CatalogModule& ke_kadpla();
const CatalogModule& ke_klienci();
const CatalogModule& ke_korekty();
const CatalogModule& ke_magazyn();
const CatalogModule& ke_obroty();
const CatalogModule& ke_umowy();
const CatalogModule& ke_zaplaty();
const CatalogModule& ke_produkcja();
const CatalogModule& ke_kpr();
const CatalogModule& ke_epp();
const CatalogModule& ke_st();
const CatalogModule& ke_ksi();

// Ids that two modules may both define (the earlier module in the chain answers).
bool duplicate_allowed(int id);

}  // namespace hr::catalog
