#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Registers the new HR year, the year-end rows and the seniority and leave verifications by name.
void register_year_functions(rt::FunctionRegistry& r);

}  // namespace hr
