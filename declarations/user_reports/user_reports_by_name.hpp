// The user-defined reports' functions by name: the menu's WYD_DEF and WYD_WKA, the print PRINTWYDDF of GOPRINT,
// and the small helpers other texts call.
#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

void register_user_report_functions(rt::FunctionRegistry& r);

}  // namespace hr
