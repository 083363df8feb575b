// The module's identity for the whole run (short name, name, title, subtitle, suite version, module version and
// its date), each read without argument and set with a text, and the state the start-up keeps for the whole run.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The values the program entry sets; a fresh process starts with them so that code running before it (tools,
// tests) sees the same identity.
inline constexpr std::string_view kLibInternal = "850.016";
inline constexpr std::string_view kLibDateTime = "24.12.10 08:07";

struct ModuleIdentity {
    std::string ns = "DEZA";
    std::string nss = "DOVUR";
    std::string nsss = "SYSTEM KADROWY";
    std::string nssss;
    std::string ver = std::string(kLibInternal);  // the suite's version is that of its common library, built in
    std::string internal = "850.002";
    std::string datetime = "23.01.09 10:34";
};
ModuleIdentity& module_identity();

// One identity item: a text argument sets it; anything else leaves it. Returns the value in force afterwards.
std::string identity_item(std::string& item, const rt::Value& arg);

// What STARTER keeps between its calls.
struct StarterState {
    bool first = true;        // until the end of the first call
    bool logged_in = false;   // the first call's login succeeded
    std::string mode;         // the mode letters given
    std::string start_stamp;  // date (format then in force) + " " + hh:mm:ss, made once
    int bitness = 2;          // 1: a 32-bit process on a 64-bit kernel
    int usb_next = 1;         // DOUSB's next number
    bool fatal_printer = false;
};
StarterState& starter_state();

// The month's name in capitals (code page 852) for 1..12, given as a number or a text holding one; "" otherwise.
std::string MIESIAC(const rt::Value& month);

void register_program_functions(rt::FunctionRegistry& r);

}  // namespace hr
