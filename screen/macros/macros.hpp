// Function-key macros: F2 to F12 type a text, or the result of a code block, into the keyboard. The definitions
// are edited in a form (DEFF) and kept in the module's macro file (DEFMEM2 ... DEFMEM12). A block may call only
// the runtime's pure functions (text, number, date and logical ones): the file is written by any user, so
// anything else is typed as its text.
#pragma once

#include <optional>
#include <string>

#include "runtime/xbase/value.hpp"

namespace hr {

// The macro file: PATHDEF() when registered, else DEZADEF.MEM of the current folder.
std::string macro_file();
// READTKLAW: the definitions from the file (all empty when it is missing or damaged), compiled.
void READTKLAW(const std::optional<std::string>& file = std::nullopt);
// SAVETKLAW: the definitions into the file; false when it could not be written.
bool SAVETKLAW(const std::optional<std::string>& file = std::nullopt);
// CMPTKLAW: compiles definition n (2..12) into TKLAWBLOCK[n]; returns the block.
rt::Value CMPTKLAW(int n);
// What definition n types now ("" for none).
std::string macro_text(int n);
// CZYT_DEF_KLAW / ZER_DEF_KLAW: F2..F12 bound to their macros, and unbound; a key bound by another piece is left
// as it is by both.
void CZYT_DEF_KLAW();
void ZER_DEF_KLAW();
// The register engine's macro switch (off while a register owns F2..F12, on again after).
void install_macro_services();
// DEFF: the definition form.
void DEFF();
// The key code of F2..F12 (n = 2..12).
int macro_key(int n);

}  // namespace hr
