// File-name checks on the text field being read (the active GET of the form reader or the runtime's reader).
#pragma once

#include <string_view>

namespace hr {

// NEWVALIDFILE of common/filenames.hpp on the active field: its variable and buffer get the extension and the
// field is redrawn. Called outside a read, or on a field that is not text, it throws std::logic_error.
int NEWVALIDFILE(std::string_view extension, bool required, int mode);

// Modes 0 to 2 of NEWVALIDFILE on the active text field, with the reason on the bottom line (a bell, waiting for a
// key) instead of a code; a correct name clears the bottom line. True when the name is correct.
bool VALIDFILE(std::string_view extension, bool required, int mode);

}  // namespace hr
