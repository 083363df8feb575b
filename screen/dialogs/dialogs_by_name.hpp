// The dialogs, progress boxes and bottom-line messages registered by name, for expressions, code blocks and
// name-based callers.
#pragma once

#include "runtime/xbase/functions.hpp"

namespace hr {

// Registers MYALERT, DLGALERTPROLOG, DLGALERTEPILOG, VACHOICE, SETKBUFFER, the multi-select helpers, the progress
// boxes, the bottom-line messages, the context menus and the message-box helpers, and connects the message seams of
// common/alert_hook.hpp and the table opener's interface (catalog/opener_ui.hpp) to the dialogs.
void register_dialog_functions(rt::FunctionRegistry& r);

}  // namespace hr
