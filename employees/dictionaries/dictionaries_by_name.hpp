// The code dictionaries' functions found by name.
#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

// NAZWSL, NAZWSLZUS, NUMRSL, DLKOD, DLOPIS, CZYTAJKODZUS, SPRKOD, SPRKODZUS, UZTYTUB, and the code registers.
void register_dictionary_functions(rt::FunctionRegistry& r);

}  // namespace hr
