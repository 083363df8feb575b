// Repair of a table whose structure names one column twice: the user says which of the two goes, the rows are
// copied into a work table without it, and the work table takes the table's name; the original is kept as
// name.BAK (its memo file as name.TBK) until the user lets it go.
//
// The table is replaced only while this process holds it exclusively (another station that has it open makes the
// repair fail with 32); the work table has a unique name, and the original stays under its name until the
// repaired table is complete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hr {

// True when the table has no repeated column or was repaired.
bool CHKDUPLSTR(std::string_view dbf_path, bool open = false);
// Builds the work table of the columns kept (0-based positions) and puts it in the table's place.
bool CREATMPSTR(std::string_view dbf_path, const std::vector<int>& keep);

}  // namespace hr
