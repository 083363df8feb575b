// The employee register's functions by name (EWIPRACOW, its callbacks, the header, the pages, the delete guard).
#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

void register_card_register_functions(rt::FunctionRegistry& r);

}  // namespace hr
