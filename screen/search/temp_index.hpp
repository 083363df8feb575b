// The search's temporary indexes: the highest work area in use, a conditional index in a new file of its own, and
// one under a given name that is replaced only when nobody holds it.
#pragma once

#include <string>

#include "runtime/dbf/order.hpp"

namespace hr::search {

// MAXWORKAREA: the highest work-area number in use among 1 to 512 (0 when none).
int MAXWORKAREA();

// CRTTMPIND: builds the index over the current work area (key, WHILE from the current record, FOR) in a file created
// exclusively in the current folder as "$ft" + process id + "_" + a counter + ".ntx", adds it as the controlling
// order and returns its name without a folder; "" when it could not be built (nothing is left behind).
std::string CRTTMPIND(const rt::dbf::IndexSpec& spec);
// The same, raising the error instead of giving "" (the file is gone either way).
std::string create_temp_index(const rt::dbf::IndexSpec& spec);

// DOCRTINDEX: builds the index under `file` (a name of the path layer) and makes it the controlling order. An
// existing file is replaced only under its exclusive lock: false when another process holds it or the build fails.
bool DOCRTINDEX(const std::string& file, const rt::dbf::IndexSpec& spec);

// Closes a temporary index in the current work area and erases its file (no error when already gone).
void drop_index(const std::string& file);

}  // namespace hr::search
