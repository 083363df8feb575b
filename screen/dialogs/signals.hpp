// The warning signals.
#pragma once

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Registers BELL and BLAD by name.
void register_signal_functions(rt::FunctionRegistry& r);

// PRNBELL times (once when PRNBELL is not a number): a 100 Hz tone of 2 clock ticks and 1 tick of silence.
void BELL();
// BELL, the printing pause (PRZERWA), then the caller's variable BLAD set to 1.
void BLAD();

}  // namespace hr
