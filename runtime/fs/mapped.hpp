// Copies out of a file mapping. A mapped page the file no longer holds (cut by a program ignoring our open, or
// unreadable on the disk) raises SIGBUS where a read would have failed; a copy made here fails over instead of ending
// the process. The handler takes only faults inside the source of a copy under way on the same thread; any other
// SIGBUS goes to what was installed before (the terminal's restoring handler, a sanitizer's, or the default).
#pragma once

#include <cstddef>

namespace rt::fs {

// Installs the handler (once); call before the first mapping whose copies go through copy_mapped().
void catch_mapping_faults();
// Copies n bytes out of a mapping; false when the file no longer holds them.
bool copy_mapped(void* to, const void* from, std::size_t n);

}  // namespace rt::fs
