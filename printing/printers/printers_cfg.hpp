// PRINTERS.CFG, the drivers of the raw (dot-matrix) printers: a text file in the install folder. Lines starting with
// ";" are comments; line 1 gives, per column of the driver lines, the number of its label in line 2; every further
// line is a driver: name, description and the control codes 3 onwards, each a list of items between blanks (an item
// beginning with a digit is the byte of that value, any other item stays as text).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

struct DotDriverFile {
    std::vector<int> label_numbers;                 // line 1
    std::vector<std::string> labels;                // line 2
    std::vector<std::vector<std::string>> drivers;  // fields of each driver line, trimmed
};

// Parses the file's bytes (CR LF or LF lines, ended by Ctrl+Z, each line read up to 3072 bytes).
DotDriverFile parse_printers_cfg(std::string_view bytes);
// PRINTERS.CFG of the install folder; nullopt when it is missing or cannot be read.
std::optional<DotDriverFile> read_printers_cfg();
std::string printers_cfg_path();

struct DotDriver {
    std::vector<rt::Value> codes;     // one per column: name, description, then the codes as bytes
    std::vector<std::string> labels;  // labels of the codes from 5 on
};
// The first driver whose name begins with `name` (case as written); nullopt when none does.
std::optional<DotDriver> find_dot_driver(const DotDriverFile& file, std::string_view name);

// PRNGETDOTDRIVER: the driver becomes the printer module's code table (with its labels); false, with the warning,
// when the file or the driver is missing, and the table is then 26 empty codes.
bool PRNGETDOTDRIVER(std::string_view name);
// WINDOTDRVRSLIST: {description, name} of every driver in file order, a drop-down list's items.
rt::Value WINDOTDRVRSLIST();

// HTMLCONVERT: box characters as numeric character references, NUL bytes removed, the rest in Windows-1250.
std::string HTMLCONVERT(std::string_view cp852);

}  // namespace hr
