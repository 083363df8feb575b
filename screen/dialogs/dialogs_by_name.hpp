// The dialogs, progress boxes and bottom-line messages registered by name, for expressions, code blocks and
// name-based callers.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// Registers MYALERT, DLGALERTPROLOG, DLGALERTEPILOG, VACHOICE, SETKBUFFER, the multi-select helpers, the progress
// boxes, the bottom-line messages, the context menus and the message-box helpers, and connects the message seams of
// alert_hook.hpp to the dialogs. Idempotent.
void register_dialog_functions(rt::FunctionRegistry& r);

}  // namespace hr
