// The start of the system's programs: the terminal console, the error handler, every function callable by name,
// the INIT procedures, then the program's own loop. The EXIT procedures run on every way out.
#pragma once

#include <functional>

#include "runtime/xbase/value.hpp"

namespace app {

// `name` prefixes a message on the standard error stream; `run` gets the last argument of the command line (the
// KEYB= text or a mode) and its result ends the program.
int program_main(int argc, char** argv, const char* name, const std::function<int(const rt::Value&)>& run);

}  // namespace app
