// The navigation trace (numbered slots remembered for the whole run and saved to LAST_TRC.CFG at exit; slot 41
// holds the employee last shown by a per-employee register), the forms engine's trace (the last key visited per
// table alias, kept only for the run) and the expression type test XTYPE.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr long kTraceSlots = 50;
// The highest slot number accepted (a wild number must not grow the trace without bound).
inline constexpr long kTraceMaxSlot = 65535;
// The file of the saved trace, in the current folder.
inline constexpr std::string_view kTraceFile = ".\\LAST_TRC.CFG";

// Slots are numbered from 1. The array is shared by reference with whoever asks for it.
class NavigationTrace {
public:
    NavigationTrace() { init(); }
    // kTraceSlots empty slots.
    void init();
    // Without a slot number the value is appended as a new last slot; a number past the end grows the trace to
    // that size first. False (nothing changed) for a number below 1 or above kTraceMaxSlot.
    bool set(std::optional<long> slot, rt::Value value);
    // NIL for a slot that does not exist.
    rt::Value get(long slot) const;
    // The slot is given, exists and is not empty (EMPTY() of its value is false).
    bool exists(std::optional<long> slot) const;
    const rt::Value& slots() const { return slots_; }
    long size() const;

private:
    rt::Value slots_;
};

// Keyed by the table alias (compared without regard to case).
class FormTrace {
public:
    void clear_all() { keys_.clear(); }
    void set(std::string_view alias, rt::Value key);
    // NIL when the alias has no entry.
    rt::Value get(std::string_view alias) const;
    bool exists(std::string_view alias) const;
    void clear(std::string_view alias);

private:
    std::map<std::string, rt::Value> keys_;
};

// ---- the functions the system calls (on the start-up state's traces) ------------------------------------------

void TRACEINIT();
bool TRACESET(std::optional<long> slot, rt::Value value);
rt::Value TRACEGET(long slot);
bool TRACEEXIST(std::optional<long> slot);
// Reads LAST_TRC.CFG; a file that cannot be read or holds no array gives empty slots (damaged content is shown
// through the alert hook). The trace then holds exactly kTraceSlots slots.
void TRACEREAD();
// Writes the slots to LAST_TRC.CFG; false when the file cannot be written.
bool TRACESAVE();
// The program's INIT and EXIT procedures of the trace (TRACE_START$ and TRACE_STOP$ by name).
void TRACE_START();
void TRACE_STOP();

void TR35INIT();
void TR35SET(std::string_view alias, rt::Value key);
rt::Value TR35GET(std::string_view alias);
bool TR35EXIST(std::string_view alias);
void TR35CLEAR(std::string_view alias);
// The form trace is not kept between runs: saving does nothing.
void TR35SAVE();
// INIT and EXIT procedures of the form trace (TR35START$ and TR35_STOP$ by name).
void TR35START();
void TR35_STOP();

// The type letter of the expression's value; "U" when it is not a text, is empty, or cannot be evaluated. With
// `show` the reason is shown through the alert hook.
std::string XTYPE(const rt::Value& expression, bool show = false);

}  // namespace hr
