// Print files: the print-file name asked for the destination "Zbiór", its check, and the switch of the printer
// output to a print file (or back).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hr {

// VALIDDEVICE: the name (padded to 12) checked for a print file: ".PRN" appended to a name without a dot or with an
// extension longer than 3 characters, and the file must be writable (an existing one is opened for writing, a
// missing one created and erased again). The name to use, or the reason it is refused.
struct DeviceCheck {
    std::string name;    // the name to print into
    std::string reason;  // empty when the name is good
    bool ok() const { return reason.empty(); }
};
DeviceCheck VALIDDEVICE(std::string_view name);

// PRNSETOUTFILE: asks the print-file name (default "WYDRUK") and makes it the printer output (USTAW_SETPRN), then
// configuration item 1; false when nothing was set.
bool PRNSETOUTFILE();

// The switch of the printer output, as USTAW_SETPRN does it: a printer of the list, "LPT1" or the PDF emulator gets
// the token table; any other name is a print file (upper case, ".prn" added without a dot) which, when it exists,
// is emptied, appended to or left ("Kasowanie", "Dopisywanie", "Rezygnacja"; append given: appended without asking).
// An empty name closes the print file and creates nothing. Configuration item 1 takes the destination.
bool switch_print_output(std::string_view name, bool append);
// USTAW_SETPRN by name (the start-up's when it registered one, else switch_print_output).
bool USTAW_SETPRN(std::string_view name, bool append = false);

}  // namespace hr
