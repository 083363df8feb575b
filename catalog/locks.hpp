// Record and table locks with the timed retry: the entry points every change of shared data goes through, and the
// blanking of records so deleted ones can be found at the head of an order and used again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Registers LOOPTIMEOUTED, LOCKREC, LOCKFILE, ADDREC, ADDRECALL, CZYSCREK and REMOVEREC by name.
void register_lock_functions(rt::FunctionRegistry& r);

// Who holds the lock the latest failed attempt ran into, as the lock registry knows it; "" when the registry is off
// or knows no holder. The registry installs its source; until then nothing is known.
using LockHolderSource = std::function<std::string()>;
// Installs a source and returns the previous one (an empty source means "nobody known").
LockHolderSource set_lock_holder_source(LockHolderSource source);
std::string lock_holder_message();
// True while LOOPTIMEOUTED runs: a failed lock then keeps its holder for the loop's question instead of showing it.
bool in_lock_retry();

// LOOPTIMEOUTED: tries until `attempt` succeeds or `budget` seconds run out, showing `text` with the seconds left on
// the last screen row and sounding a short tone between attempts; Esc gives up. With `ask`, a spent budget brings
// the question "Ponowić dostęp" / "Rezygnacja" naming the holder (or `default_text`). Returns the last attempt's
// result.
bool LOOPTIMEOUTED(const std::function<bool()>& attempt, std::string_view text, double budget, bool ask,
                   std::string_view default_text);

// The seconds left as the countdown shows them: at least one decimal, more when the budget has them.
std::string countdown_text(double seconds, int decimals);
// The number of decimals the countdown of a budget needs (at least one).
int countdown_decimals(double budget);

// The current record of the current work area, locked within PRNTR. refuse_deleted: a deleted record is not
// locked (with ask the user is told). keep_others: add to the area's record locks instead of replacing them.
bool LOCKREC(bool ask = false, bool refuse_deleted = false, bool keep_others = false);
// The whole current table, locked within PRNTF.
bool LOCKFILE(bool ask = false);
// A blank record appended within PRNTR, left locked and current; on failure the previous record is current.
bool ADDREC(bool ask = false, bool keep_others = false);
// A locked blank record: a deleted record at the head of the current order when one can be locked and is still
// deleted once locked, else ADDREC.
bool ADDRECALL(bool ask = false, bool keep_others = false);
// Blanks every field of the current record (the caller holds its lock): numbers 0, logicals .F., empty dates,
// empty texts, memos with no block.
void CZYSCREK();
// LOCKREC with the same arguments; a locked record is blanked and marked deleted.
bool REMOVEREC(bool ask = false, bool refuse_deleted = false, bool keep_others = false);

}  // namespace hr
