// Table descriptors: what the catalogue knows of one table (alias, folder, files, data-set class, indexes, fields).
// C++ code works on the typed struct; name-based callers and expressions get the nine-item array form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

// A length or decimals count, or the name of another field whose size the existing file supplies.
struct FieldSize {
    int value = 0;
    std::string field;  // non-empty: take the size from this field
    bool by_name() const { return !field.empty(); }
};

// The value an upgrade stores in a field it adds or widens.
struct Fill {
    enum class Kind { None, Constant, Expression, Function, Block };
    Kind kind = Kind::None;
    std::string text;    // Constant and Expression: expression text; Function: a registered function's name
    rt::BlockRef block;  // Block: a code block given by a name-based caller
    bool empty() const { return kind == Kind::None; }
    // Evaluates the fill in the current work area; throws rt::Error on failure.
    rt::Value eval() const;
};

struct FieldEntry {
    std::string name;  // as listed (may carry blanks); compared trimmed and upper case
    char type = 'C';
    FieldSize len;
    FieldSize dec;
    Fill fill;
};

struct IndexEntry {
    std::string file;
    std::string key;
    bool unique = false;
    std::string for_cond;  // "" none
};

struct Descriptor {
    int id = 0;                                 // item 1; the work area after a dynamic-mode open
    std::optional<std::string> alias;           // item 2
    std::optional<std::string> folder;          // item 3: folder variable name, after preparation the folder
    std::optional<std::string> default_folder;  // item 4
    std::string dbf;                            // item 5
    std::optional<std::string> memo;            // item 6
    std::optional<std::string> data_class;      // item 7
    std::vector<IndexEntry> indexes;            // item 8
    std::vector<FieldEntry> fields;             // item 9
    // Not in the array form: another module creates the table, so a missing one is never created from here.
    bool owner_creates = false;

    bool has_memo_field() const;
};

// The nine-item array form: {id, alias, folder, default folder, DBF, memo, class, {{file, key, unique, for}...},
// {{name, type, len, dec[, block]}...}}.
rt::Value to_value(const Descriptor& d);
// Reads the array form; nullopt when the value is not a descriptor (not an array, or item 5 is not text).
std::optional<Descriptor> descriptor_from_value(const rt::Value& v);

// Upper case and trimmed, as names and paths are compared.
std::string upper_trim(std::string_view s);

}  // namespace hr
