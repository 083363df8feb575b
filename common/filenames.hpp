// Checks and small transformations of file names typed by the user.
#pragma once

#include <string>
#include <string_view>

namespace hr {

// The name with each of * ? / \ : " < > | replaced by the first character of replacement (removed when the
// replacement is empty).
std::string CHKGENFNAME(std::string_view name, std::string_view replacement = "_");

// When the last four characters of the trimmed name, after its last "\", hold no ".", appends "." + extension
// (given with or without its dot), keeping the name's trailing blanks behind it; otherwise the name unchanged.
std::string EXTENSION(std::string_view name, std::string_view extension = "DBF");

// Whether the file exists after EXTENSION.
bool IS_FILE(std::string_view name, std::string_view extension = "DBF");

// Whether n more files can be opened at once (tried on the null device).
bool CAN_OPEN(int n);
// How many more files can be opened at once, at most 255.
int FILES();

// Checks a file name typed into an input field: the text is the field's buffer and gets the extension, keeping
// the field's length. 0 correct; 1 empty although required; 2 holds "?" or "*"; 3 the file cannot be created;
// 4 the file does not exist (mode 2). Modes: 0 no file check; 1 must be creatable (created and deleted again when
// missing); 2 must exist; 3 created when missing and kept.
int NEWVALIDFILE(std::string& field_text, std::string_view extension, bool required, int mode);
// The checks on the field being read are in screen/dialogs/file_name_fields.hpp.

// The reasons a typed file name is refused (codes 1 and 2), as the checks show them.
std::string empty_file_name_text();
std::string wildcard_file_name_text();

// Mode 1 of NEWVALIDFILE for a name given as it is (no extension added), with the message shown when report is
// true.
bool CAN_CREATE(std::string_view name, bool report = false);

}  // namespace hr
