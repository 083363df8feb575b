// The lock registry: while tracking is on, every lock and exclusive open this program takes (outside the excluded
// work areas) is a row of the shared table LOCKS in the install folder, removed again at unlock or close, so a failed
// lock can name the user who holds it. It hooks into the tables as the driver layer LOGRDD over the default driver.
//
// Rows of this program carry PROC_ID = kProcIdBase + the process id. While the registry is open the process holds a
// shared lock on byte kAliveLockBase + process id of LOCKS.DBF (beyond the byte ranges the suite's locks use), so a
// row whose process no longer holds that byte is a dead process's row and is removed when met.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {
class FunctionRegistry;
}

namespace hr {

inline constexpr std::int64_t kProcIdBase = 10'000'000'000LL;
inline constexpr std::int64_t kProcIdSpan = 1'000'000'000LL;  // PROC_ID values of this program: base .. base+span
inline constexpr std::int64_t kAliveLockBase = 4'000'000'000LL;

// INITLOCKSDBF: PUBLIC FLAGLOCKS .T. when the parameter LOGLOCKS is "T" or "t".
bool INITLOCKSDBF();
// OPENLOCKS: .T. when the registry was opened now.
bool OPENLOCKS(std::string_view mode = "");
void CLOSELOCKS();
// BSETLOCKS: records a lock (failed false) or reports the holder of a failed one. With `holder_slot` the message
// is kept there (and as the holder message) instead of being shown.
void BSETLOCKS(bool failed, int area, std::string_view table, std::optional<std::uint32_t> record = std::nullopt,
               std::string* holder_slot = nullptr);
// BUNSETLOCKS: removes rows of this user and process: all of them, or those of one table and record (0: the
// table row). An empty table means the current work area's table.
void BUNSETLOCKS(int area = 0, std::string_view table = {}, std::uint32_t record = 0, bool all = false);
bool SETONLOCK(std::optional<bool> on = std::nullopt);
std::string GETLOCKMESSAGE();
void CLEARLOCKMESSAGE();
bool ISOPENLOCKS();
// TOLOCKS: true when locks in work area n are recorded (n not excluded).
bool TOLOCKS(int n);
// CLEARLOCKS: maintenance (empty the table when asked, then reorganise).
void CLEARLOCKS(bool empty = false);

// The text LOCKS keeps for a table file: its Windows path upper case, or the Linux path outside every drive.
std::string registry_table_name(const std::string& native_path);
// Whether the process that wrote a row with this PROC_ID still lives; nullopt for a row this program did not write.
std::optional<bool> row_process_alive(std::int64_t proc_id);

void register_lock_registry_functions(rt::FunctionRegistry& r);
// Closes the registry without touching its rows and puts the previous driver back (a fresh process's state).
void reset_lock_registry();

}  // namespace hr
