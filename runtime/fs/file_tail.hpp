// Copying what a file got since a point: a print that goes on in another file takes what it wrote so far along.
#pragma once

#include <cstdint>

namespace rt::fs {

// Copies an open file's bytes from offset `at` to its end onto `to` (the source may be open for writing only: it is
// read through a descriptor of its own). 0, or the DOS code of the failure; a source that is not a file (a device)
// has nothing to copy.
int copy_tail(int from, std::int64_t at, int to);

}  // namespace rt::fs
