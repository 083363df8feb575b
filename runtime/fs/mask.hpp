// DOS file masks as Windows matches them in directory listings ("L*.DBF", "POD????.MEM", "*.*", "*.").
#pragma once

#include <string_view>

namespace rt::fs {

// Whether a file name (code page 852, no folder) matches a mask, ignoring case (code page 852 letters too).
// Windows rules, so that masks written for the original keep their meaning:
//   "*"  any run of characters, dots included ("*" and "*.*" match every name, also one without a dot);
//   "*." before a dot: any run up to the name's last dot ("*.DBF" matches "A.B.DBF", not "X.DBF.BAK");
//   "?"  one character, or nothing at the end of the name or before a dot ("POD????.MEM" matches "POD1.MEM" but
//        not "POD12345.MEM"; "A?B" does not match "A.B");
//   "."  before "?", "*" or at the end of the mask: a dot, or nothing at the end of the name ("*." matches the
//        names without an extension; "A.*" matches "A").
// An empty mask matches nothing.
bool mask_match(std::string_view mask, std::string_view name);

// Whether a text holds a mask character ("*" or "?").
bool has_wildcards(std::string_view text);

}  // namespace rt::fs
