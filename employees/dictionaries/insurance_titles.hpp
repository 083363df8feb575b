// The insurer's insurance-title codes the insurance register can fill in (four-character code, upper-case name of
// at most 50 characters), in the order they are added. A code whose own text could not be confirmed carries the text
// of its group with a mark saying so, never a text of its own that may be wrong.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hr {

struct InsuranceTitle {
    const char* code;         // four digits
    std::string description;  // code page 852
    bool group_only = false;  // the text is the group's (the code's first two digits), marked so in the text
};

std::span<const InsuranceTitle> insurance_titles();
// The end of a text that describes only the code's group: the code (so that each title is told apart by its text)
// and the mark " (OPIS GRUPY)".
std::string group_only_marker(std::string_view code);

}  // namespace hr
