// The program's spine (program.cpp): the entry with its main loop, the start-up routine and its settings, the
// reload of the parameter stores after a data-set choice and the end of work. Beside it, each in a file named after
// it: the window geometry (window_geometry.cpp), the login log and the running-module list (login_log.cpp), the print
// destination switch (print_destination.cpp), the information boxes and hot-key actions (info_boxes.cpp), the
// programs run outside (external_programs.cpp).
//
// What it needs of the subsystems above (printers, mail, bank standards, the certificate's store, the code lists'
// upgrade) are the installed program services (program_services.hpp); the screen's and the start-up's own
// functions are called directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "startup/program/unavailable.hpp"

namespace hr {

// ---- calling what other parts register
// The function's result when it is registered, nullopt when not.
std::optional<rt::Value> call_named(std::string_view name, std::vector<rt::Value> args = {});
// The same; when not registered, says "Ta funkcja nie jest jeszcze dostępna" and gives NIL.
rt::Value call_or_unavailable(std::string_view name, std::vector<rt::Value> args = {});
// The screen frame with a title (RAMA0).
void draw_title_frame(std::string_view title);

// Nobody logged in, no data set, no module identity, empty traces and parameter dictionary (a fresh process's
// start-up state).
void reset_startup_state();

// "Rok <year> jeszcze nie został otwarty" and "Proszę go otworzyć !!!" when the calendar year is past the open
// HR year.
void announce_unopened_year(int calendar_year, const rt::Value& open_year);
// Operations a dead process left half done in the chosen data set's folders are completed or undone, and the
// person now logged in is told of each one put right since the last login.
void announce_interrupted_operations();
// Clears what processes of ours that ended left in the install folder, the current folder and the data set's
// folders (catalog/stale_files.hpp), and the station's own index copies; run after the data-set choice.
void clear_left_files();

// SAMBA(mode): the start-up settings; in full only on the first call.
void SAMBA(const rt::Value& mode);
// The SETs of every SAMBA call (four-digit years as they stand).
void apply_start_sets();
// The global hot keys of every SAMBA call.
void set_global_hot_keys();
// The PUBLIC variable groups with their defaults (first SAMBA call).
void declare_public_defaults();

void USTAWPARA();
bool KONIECPRACY();
// CHECKMTEWID: the titles of register windows still open in threads of their own; a terminal has none.
std::vector<std::string> CHECKMTEWID();

// ---- window geometry (registry value HKCU\Software\WINKELP\WINDOWS\<module name>)
// The record's position is usable: items 1 and 2 numbers with 0 <= left < desktop width and 0 <= top < height.
bool geometry_position_ok(const rt::Value& record, int desktop_width, int desktop_height);
// The record read (NIL when missing or unusable); a terminal has no position or font to apply.
rt::Value GETWINPROPERTY(std::string_view module_name = {});
// Writes back the record GETWINPROPERTY read; false when none was read (values are never invented).
bool SETWINPROPERTY(std::string_view module_name = {});

// CHECKREG: 1 for a 32-bit process on a 64-bit kernel, else 2 (kept; GETARCHOS gives it back).
void CHECKREG();
int GETARCHOS();

// ---- login log and running-module list
std::string program_key();
std::string instance_key();
// "\TQ\INSTAL\LOGS\RejLog<yyyymm>.ini" for a date.
std::string login_log_file(rt::Date d);
void STARTREJMOD();
void ENDREJMOD();

// ---- print destination
// Whether the name is a printer (the Windows printer list, "LPT1" or "Emulator drukarki PDF") and the destination
// it gives: the trimmed name for a printer, else the upper-cased trimmed name with ".prn" when it holds no point.
struct PrintDestination {
    bool printer = false;
    std::string name;
};
PrintDestination classify_print_destination(std::string_view name);
bool USTAW_SETPRN(const rt::Value& name, const rt::Value& append = {});

// ---- boxes and hot-key actions
void INFOPROGRAMU();
void GCFGINFO();
void USTMEMO();
void FPRNVIEWPRN();
// The where-am-I report to Gdzie.TXT (or the given file) in the current folder; false when it cannot be written.
bool FGDZIE(std::string_view file = {});
std::string where_am_i_report();
[[noreturn]] void QUITPROGRAM(int status = 2);
void KBDSLEEP(double seconds);

// ---- small operations of the start-up library
void UZYT();
void INVER(int row, int col, std::string_view text);
void KOMWYB();
void DOUSB();
// F_ZEWN(program, argument): runs the program (no command processor, the argument as one argument) after the
// where-am-I report to zewn.txt, then gives the first 50 characters of the file the argument names, trimmed.
std::string F_ZEWN(std::string_view program, std::string_view argument);
void REJLOG2CSV();
std::vector<std::string> GETLOGFILE();
bool CNV2CSV(std::string_view file);

}  // namespace hr
