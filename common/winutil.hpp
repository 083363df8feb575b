// What the program took from Windows: registry wrappers over the per-user registry file, the keyboard's
// modifier state, the parent process, the program's own version information, the code page selection.
// Registry paths are code page 852 texts "HKCU\Software\WINKELP\..." whose first part names the root.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hr {

// The module's version as its version information gives it.
inline constexpr std::string_view kProgramVersion = "850.002";
// The program's name as its folders and environment variables spell it (DOVUR_ROOT ...): the program and its
// tools give it to the runtime at start-up (rt::fs::set_program_name).
inline constexpr std::string_view kProgramName = "dovur";

// Deletes the last key of the path, which must have no subkeys. A missing parent, or a key already gone, is
// success. A failure is reported through CHKREGRESULT and gives false.
bool WIN_REGDELETEKEY(std::string_view path);
// Deletes the last key of the path with all its subkeys and values; otherwise as WIN_REGDELETEKEY.
bool WIN_REGCLEARKEY(std::string_view path);
// Deletes the value named by the last part of the path ("...\KEY\" names the key's default value "").
bool WIN_REGDELVALUE(std::string_view path);
// Whether the key (the whole path) exists.
bool WIN_REGKEYEXIST(std::string_view path);
// True when the key has neither subkeys nor values, and when it does not exist; false when it cannot be read.
bool WIN_REGKEYEMPTY(std::string_view path);
// Subkeys and values of the key: 0 when it does not exist, -1 when it cannot be read.
long WIN_REGCOUNTKEYS(std::string_view path);
long WIN_REGCOUNTVALUES(std::string_view path);
// The name of the subkey / value with the 0-based index; returns the Windows result code (0 found, 259 past the
// end, 2 no such key). Failures other than the normal end of an enumeration are reported through CHKREGRESULT.
long WIN_REGENUMKEY(std::string_view path, long index, std::string& name);
long WIN_REGENUMVALUE(std::string_view path, long index, std::string& name);
// Clears every subkey of path (ending in "\") whose name begins with prefix and whose last 16 characters differ
// from flag (the current instance); returns how many were cleared.
long WIN_REGCLEARKELPKEY(std::string_view path, std::string_view flag, std::string_view prefix);
// Shows the registry failure message when ok is false; returns ok.
bool CHKREGRESULT(bool ok);

// Windows virtual-key codes the callers ask about.
inline constexpr int kVkShift = 16, kVkControl = 17, kVkMenu = 18;
// The key state of a virtual-key code: negative (-32768) while the key is down, 0 otherwise. Only Shift, Ctrl and
// Alt are known; the state is that of the last key event the console delivered.
int GETKEYSTATE(int virtual_key);
// Where the modifier state comes from: flags 1 Shift, 2 Ctrl, 4 Alt (the console's KeyMod values). By default the
// installed console's modifiers of its last key event (none when no console is installed).
using ModifierSource = std::function<int()>;
ModifierSource set_modifier_source(ModifierSource source);
// The default modifier source and no code page selected (a fresh process's state).
void reset_windows_utilities();

// The parent process of a process; -1 when the process is not found.
int GETPARENTPID(int pid);

// GETPROCESSESNT: twice as many elements as process ids; the pairs {id, executable} of the processes that can be
// read first, the rest empty (callers stop at the first empty element).
std::vector<std::optional<std::pair<int, std::string>>> GETPROCESSESNT();

// ALIASES: the aliases of the work areas 1 to 255 in use, each followed by ";".
std::string ALIASES();

// Version strings ("FileVersion", "FileDescription", "ProductName", "ProductVersion", "InternalName"; names
// compared case-insensitively) of the program itself: one entry per name, empty for a name it does not carry.
// A file other than the running program has no version information here: the result is empty.
std::vector<std::string> FILEVERSINFO(const std::vector<std::string>& names,
                                      std::optional<std::string_view> file = std::nullopt);

// Selects code page 852 as the runtime's code page (the only one the system speaks inside).
void INITPLSET();
// "PL852" after INITPLSET, "" before.
const std::string& selected_codepage();

}  // namespace hr
