// The checks of coded fields that every HR form uses: SPRKOD (the firm's own code) and SPRKODZUS (the insurer's
// code), each offering to activate or add a code the table lacks; the description of an insurer's code; and the
// fill of the insurance titles from the built-in list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/console/console.hpp"
#include "runtime/get/get.hpp"

namespace hr {

// Where a check writes the code's description: row, column and width on the screen.
struct DescriptionPlace {
    int row = 0, col = 0, width = 0;
};

// SPRKOD: true when the field's code is an active code of the type (its description is shown), or was made
// active or added on the user's word. A row that cannot be locked refuses the field.
bool SPRKOD(rt::Console& c, int type, rt::Get& get, const DescriptionPlace& place);
// SPRKODZUS: the same for the insurer's code (the field's first DLKOD characters); the place is optional.
bool SPRKODZUS(rt::Console& c, int type, rt::Get& get, const std::optional<DescriptionPlace>& place);
// CZYTAJKODZUS: the description of an insurer's code padded to `width`; "?" when the code is missing.
std::string CZYTAJKODZUS(int type, std::string_view code, int width);

// UZTYTUB: asks, then adds each built-in insurance title missing from type 21; the number of rows added (0 when
// the user said no). A code whose row cannot be locked is left out and not counted.
int UZTYTUB(rt::Console& c);
// The adding itself, without the question; `progress` is told each title and the count so far.
int add_missing_insurance_titles(rt::Console* c);

}  // namespace hr
