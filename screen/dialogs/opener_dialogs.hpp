// The table opener's questions and progress on the console (catalog/opener_ui.hpp): questions and error boxes are
// MYALERT dialogs, the progress box is ODOMETER1, the wait text goes to the last screen row. Without a console,
// messages go through show_alert and questions get no answer. register_dialog_functions installs it.
#pragma once

#include <memory>

#include "catalog/opener_ui.hpp"

namespace hr {

std::shared_ptr<OpenerUi> console_opener_ui();

}  // namespace hr
