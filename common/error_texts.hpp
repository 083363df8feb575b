// What a person is told about a run-time error. The runtime describes its errors in English, for the error log
// and the tools; a box of the system names the condition in Polish, with the file and the operating system's code.
#pragma once

#include <string>

#include "runtime/platform/registry.hpp"
#include "runtime/xbase/error.hpp"

namespace hr {

// A full disk, whichever code the layer that met it used (39 for a table write, 112 for the others).
bool is_disk_full_code(int dos_code);
bool is_disk_full(const rt::ErrorInfo& e);

// The condition in Polish for the errors of the table layer, the memory files and full disks; any other error's
// own description (the system's errors are described in Polish already).
std::string error_description(const rt::ErrorInfo& e);

// The box text of an error: the description above, the file, the operation of an error not translated, and the
// operating system's code with its text (";" before it) unless the description names the condition already.
std::string error_box_text(const rt::ErrorInfo& e);

// A registry file that is damaged or cannot be read or written, in Polish, with the file in force.
std::string registry_error_text(const rt::platform::RegistryError& e);

}  // namespace hr
