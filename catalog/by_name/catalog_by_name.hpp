// The catalogue's and the opener's functions registered by name, for expressions and name-based callers.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// Registers KELPFILE, KELPPREPARE, the accessors, the open mode and id-map functions, OPUM, __DATASP, SSS, DBFOPEN,
// KELPOPEN, KELPOPENALL, DBFOPENALL, the close functions, ERASECHECKED, ERRRETFILE, LOCKPATH, UNLOCKPATH, ISPATHFREE,
// DISKFREE, FILESIZE, the catalogue's fill functions and those of the table rows (TOUE ...). Idempotent.
void register_catalog_functions(rt::FunctionRegistry& r);

}  // namespace hr
