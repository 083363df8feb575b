// The key help of the registers: the lines of the function keys a register offers, stored under the help topic
// "KLAWISZEFUNKCYJNE" that F1 on the key bar shows.
#pragma once

#include <string>
#include <string_view>

namespace hr {

inline constexpr const char* kKeyHelpTopic = "KLAWISZEFUNKCYJNE";

// The text for a register code: a rule of 76 "─", the heading, a second rule, the F1 line, the register's lines
// and a closing rule, each line ending in CR LF. `view` ("PR", "ZW", "ZL") matters for the employee register only.
std::string key_help_text(std::string_view code, std::string_view view);
// PODPKFUN: the text of the code (the employee register's view from slot 5) into the help store.
void PODPKFUN(std::string_view code);

}  // namespace hr
