#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// The data archive's routines that work without a screen (ARCCONTROL, ARCHIVENAME, ARCCREATE, the ARCADD...
// routines, TREEPREFIX, ISCLASSREST, DEFCLASSES, MINUSCLASSES), the chunk codec (ARCPACK, ARCUNPACK, ARCCHECKSUM,
// ARCCHUNK, ARCUNCHUNK) and the menu entries MODULEARCHIVE and MODULERESTORE.
void register_archive_functions(rt::FunctionRegistry& r);

}  // namespace hr
