// Process information from /proc.
#pragma once

#include <optional>

namespace rt::platform {

// The parent process id of a process; nullopt when no such process exists (or /proc cannot tell).
std::optional<int> parent_pid(int pid);

}  // namespace rt::platform
