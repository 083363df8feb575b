// The shell's side of the cooperation between the suite's programs: the instance key, the registry keys of the
// suite, the switches of the old DOS shell, process look-ups, the list of running children and the messages
// between users. No program is the suite's shell here, and the menu shell runs every program in the foreground,
// so its list of children is always empty.
//
// Messages are empty files in MSGS\ of the install folder named "$$$-" + recipient + "-" + text + " " + sender.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// PARENTCALL: whether the parent process is the suite's shell (never here). code: -2 the own process is not in
// the process list, -3 it has no parent, -4 the parent is not the shell. The standard input is never read.
bool PARENTCALL(int& code);

// SETINSTANCEFLAG: the flag given, or the date and time now ("yyyymmddhh:mm:ss").
void SETINSTANCEFLAG(std::optional<std::string> flag = {});

// USERS\DATA under the instance key: the logged user's record as typed array text.
bool REGADDUSER(std::string_view text);
std::string REGREADUSER();
// The default value of "HKCU\Software\WINKELP\" + key + "\".
bool REGADDKEY(std::string_view key, std::string_view value);
std::string REGREADKEY(std::string_view key);
bool REGCLEARKEY(std::string_view key);
// CHNGUSER: takes the old user off the list of logged users (the current module).
bool CHNGUSER(std::string_view old_ident);

// SETSHELL: a new instance flag (moved on while its key exists), SHELL = 1 under it, the shell flag set.
void SETSHELL();
void CLEARSHELL();
// IAMSHELL: false in a module; the menu shell sets the flag with SETSHELL.
bool IAMSHELL();

// SHELLINKEY: waits for a key in steps of 0.2 s, showing the messages for the user between steps; the key.
int SHELLINKEY();
// WININTERVAL: one such step (ended children leave the list, the messages are shown).
bool WININTERVAL();

// The running children's module names joined with ";" (appended to list when given); always empty here.
std::string INITLISTACTIVE(std::optional<std::string> list = {});
std::string ISACTIVEWINDOW();
// DISPMOD: "Otwarte moduły:;" + the list, or "Brak otwartych modułów.".
void DISPMOD();
rt::Value GETACTIVEMODS(const rt::Value& table);
void SCANALLMODS();
rt::Value GETPROCHANDLER(const rt::Value& ident);

// REGCLEAR: the dialog "Czyszczenie rejestru".
void REGCLEAR();

// Process look-ups: the ids of the processes whose executable is the program (a name without a folder is
// compared with the executable's file name, case ignored); GETPID the first, 0 when none.
int GETPID(std::string_view program);
std::vector<int> GETPIDS(std::string_view program);
// The executable of a process ("" when it cannot be read).
std::string GETEXENAMEBYPID(int pid);

bool NEWPROGRAM();
void SETIDENTPROG(const rt::Value& ident);
const rt::Value& GETIDENTPROG();

// ---- messages between users
// The message file's name (no folder) for a recipient: "/", "\" and control bytes of the text become "_", blanks
// at its end go, and the name stays below 255 bytes on disk (the text is shortened).
std::string message_file_name(std::string_view recipient, std::string_view text, std::string_view sender);
// The message folder: MSGS\ of the install folder.
std::string messages_folder();
// SENDMSGTOUSERS: without a text the form "Wiadomość" asks it; one file for every other working user. The
// number of files made.
int SENDMSGTOUSERS(std::optional<std::string> text = {});
// GETMSGSTOME: the logged user's message files, each as name + " " + date + " " + time. A file whose name also
// fits a longer identifier of the users table belongs to that user.
std::vector<std::string> GETMSGSTOME();
// READMSGSFROMUSERS: each message file deleted and its text shown in a box on top.
void READMSGSFROMUSERS();
void CLEARMSGSTOME();

void register_shell_functions(rt::FunctionRegistry& r);
// Not the shell, no program identifier (a fresh process's state).
void reset_shell_state();

}  // namespace hr
