// Process information from /proc.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rt::platform {

// The parent process id of a process; nullopt when no such process exists (or /proc cannot tell).
std::optional<int> parent_pid(int pid);

// One process the user may read: its id and the target of its /proc/<id>/exe link (a Linux path).
struct ProcessEntry {
    int pid = 0;
    std::string exe;
};
// Every process id under /proc, and the ones whose executable could be read (in id order). Others' processes
// and kernel threads have no readable executable and are left out of `readable`.
struct ProcessList {
    std::vector<int> ids;
    std::vector<ProcessEntry> readable;
};
ProcessList process_list();

}  // namespace rt::platform
