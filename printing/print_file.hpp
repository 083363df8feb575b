// Print files: the print-file name asked for the destination "Zbiór" and its check. The printer output goes to
// the file through the start-up's USTAW_SETPRN.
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
// The same check of a whole path, not cut to the dialog's 12 characters.
DeviceCheck print_file_check(std::string_view path);

// PRNSETOUTFILE: asks the print-file name (default "WYDRUK") and makes it the printer output (USTAW_SETPRN), then
// configuration item 1; false when nothing was set.
bool PRNSETOUTFILE();

}  // namespace hr
