// The form functions registered by name, for expressions, code blocks and name-based callers: NORMALGET,
// GETCARGOPREPARE, ALERTGET, BUTTONNEW, BUTTONOK, BUTTONCANCEL, READMODAL, GETREADER, BUTTONREADER, READKILL,
// GETACTIVE, SETNEXTPOS, GETFROMLIST, UPDATED, READEXIT, READINSERT, the drop-down functions (DDAR..., DDDB...),
// WRITEDISPLAY, the field checks (NKONTRW, NKONTRD, RANGECHECK, NKONTRR, NKONTRS), NOTINLIST and GETSYSPREPARE.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// Idempotent.
void register_form_functions(rt::FunctionRegistry& r);

}  // namespace hr
