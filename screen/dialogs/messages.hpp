// Short notices on the bottom line (the last row of the current window) and the warning band, with their waits;
// and the Windows message-box helpers, which do nothing here.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/console/console.hpp"

namespace hr {

// CMT: the text centred on the last row in the dialog colour; the cursor stays where it was.
void CMT(rt::Console& c, std::string_view text);
// KOMENT: the text on a row (default the last) at a column (default centred); with a wait (0 = until a key) the
// keyboard buffer is emptied, a key awaited and the row cleared. Returns the key (0 when none or no wait).
int KOMENT(rt::Console& c, std::string_view text, std::optional<double> seconds = {}, bool bell = false,
           std::optional<int> row = {}, std::optional<int> col = {});
// CZEKAJ: KOMENT with "Naciśnij dowolny klawisz..." waiting for a key.
int CZEKAJ(rt::Console& c, std::string_view text = {}, bool bell = false);
// UWAGA: the text on the last row; with pause (default) a ring and PRZERWA; without, a T/N answer (Enter takes
// `deflt` when it is T or N, Esc is N). The row comes back afterwards. True for T.
bool UWAGA(rt::Console& c, std::string_view text, bool pause = true, char deflt = 0);
// PRZERWA: empties the keyboard buffer, waits up to PRNPRZER seconds for a key (kept in the variable ZN when one
// is visible) and clears the last row. Returns the key (0 when none).
int PRZERWA(rt::Console& c);
// KOMUWAGA: a warning band near the bottom (default text "U W A G A  !!!"), a ring, a wait (default PRNPRZER,
// 0 = until a key); the screen comes back afterwards.
void KOMUWAGA(rt::Console& c, std::optional<int> row, std::string_view text = {}, std::optional<double> seconds = {});

// The pause of the printing parameters (PRNPRZER, seconds; 2 when not set yet).
double pause_seconds();
// The system's bell.
void ring(rt::Console& c);

}  // namespace hr
