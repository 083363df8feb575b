// The change register's viewer: REJZMIA.DBF browsed in an order the user picks, through a temporary index.
#pragma once

#include "runtime/console/console.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// POKAZZMIA: nothing when the register table is missing. Otherwise asks for the order ("wg kartoteki" ...
// "wg symbolu"), indexes the table that way in a temporary file of the install folder and browses it; afterwards
// the table is closed, the index file removed, the date format, the navigation keys and the work area put back.
void POKAZZMIA(rt::Console& c);

void register_change_viewer_functions(rt::FunctionRegistry& r);

}  // namespace hr
