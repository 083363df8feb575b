// The look-up of a code field in the HR forms: the codes of one type of KODY in a pick list.
#pragma once

#include <string>

#include "screen/forms/form_controls.hpp"

namespace hr {

// Each line the code (6 wide) and the first `width` characters of its description, under "KOD    OPIS KODU "; the
// code chosen goes into the field. Nothing happens while KODY is not open.
ValueFn code_picker(int type, int width, std::string title);

}  // namespace hr
