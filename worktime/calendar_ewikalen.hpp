// The calendar register EWIKALEN on the register engine: its PRIVATE variables, the group chosen, the month of the
// open HR year found (or generated on the user's word), its keys, and the engine run on the group's days. The
// register (code KALEN) is a calendar day and its callbacks; they are callable by name too (NAGKALEN, DS_KALEN ...
// KAS_KALEN), registered with the subsystem's functions.
#pragma once

#include <functional>
#include <memory>

#include "runtime/console/console.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/typed_register.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

// Moves the register (the KALEN work area on its current day) by a navigation key: the old day's cell released,
// the new one framed, "Koniec zbioru." / "Początek zbioru." at the group's ends. False for other keys.
bool calendar_key(rt::Console& c, int key);
// Shift+F7 and Shift+F8: the group functions and the filling functions.
void calendar_group_menu(rt::Console& c);
void calendar_fill_menu(rt::Console& c);
// GRUPKALEN: another group, or "Dotychczasowa grupa nadal aktywna" with the old group and day kept.
bool GRUPKALEN(rt::Console& c);

// Runs the register with `engine` as the list engine (the register engine in EWIKALEN).
using CalendarEngine = std::function<void()>;
bool run_calendar_register(rt::Console& c, const CalendarEngine& engine);
// EWIKALEN: the register.
bool EWIKALEN(rt::Console& c);

// The register's callbacks: days are changed, never added or deleted one by one.
const RowCallbacks<CalendarDay>& calendar_callbacks();
std::shared_ptr<RegisterCallbacks> calendar_register();

void register_calendar_callbacks(rt::FunctionRegistry& r);

}  // namespace hr
