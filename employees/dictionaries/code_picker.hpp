// The look-up of a code field in the HR forms: the codes of one type of KODY in a pick list.
#pragma once

#include <string>

#include "screen/forms/form_controls.hpp"

namespace hr {

// Each line the code (6 wide) and the first `width` characters of its description, under "KOD    OPIS KODU "; the
// code chosen goes into the field. Nothing happens while KODY is not open.
ValueFn code_picker(int type, int width, std::string title);
// The look-up of an insurer's code field: the codes of the type by the insurer's code (DODAT) with their
// descriptions; the code chosen goes into the field in the field's width. Nothing happens while KODY is not open.
void pick_insurer_code(rt::Console& c, BGet& g, int type, const std::string& title);

}  // namespace hr
