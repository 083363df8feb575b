// The colour scheme: eight colour roles kept in COLOR.CFG, the colour variables built from them (C_S, C_1, C_I,
// C_I1, C_R, C_R1, C_K, C_H), the setters that make one of them current, the scheme dialog and the colour picker.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace hr {

using ColourSlots = std::array<std::string, 8>;

// The defaults, in slot order.
const ColourSlots& default_colour_slots();
// The scheme of the run.
ColourSlots& colour_slots();

// The slots a COLOR.CFG text gives: the last line of exactly 8 fields replaces the non-empty slots; comments
// (";") are skipped; both field colours "N/W" make the current field "W+/W".
void apply_color_cfg(const std::string& text, ColourSlots& slots);
// The file's line for a scheme (each slot followed by ", ", then CR LF).
std::string color_cfg_line(const ColourSlots& slots);

// GET_COLORS: reads COLOR.CFG of the current folder into the scheme (a missing file changes nothing).
void GET_COLORS();
// ASSIGN_COLORS: builds the colour variables from the scheme.
void ASSIGN_COLORS();
// The colour variable texts of a scheme: C_S, C_1, C_I, C_I1, C_R, C_R1, C_K, C_H.
std::array<std::pair<const char*, std::string>, 8> colour_variables(const ColourSlots& slots);
// UST_KOLORC: GET_COLORS, ASSIGN_COLORS, C_S current.
void UST_KOLORC();
// COLORGET: slot 4 + ", " + slot 3.
std::string COLORGET();
// Writes COLOR.CFG whole (a temporary file renamed over it); false when it could not be written.
bool write_color_cfg(const ColourSlots& slots);

// Makes a colour variable the current colour (KOLORS, KOLOR1 ... COLHELP).
void set_colour_from(const char* variable);

// KOLOR: the scheme dialog. RUNCOLORS: the same for one role (its dialog item number as a text).
void KOLOR();
void RUNCOLORS(const std::string& item);
// MYCOLOR: the picker; the chosen colour, or the given one upper-cased on Esc.
std::string MYCOLOR(int row, int col, const std::string& colour, const std::string& title);

void reset_colour_state();

}  // namespace hr
