// The insurer's insurance-title codes the insurance register can fill in (four-character code, upper-case name of
// at most 50 characters), in the order they are added.
#pragma once

#include <span>
#include <string>

namespace hr {

struct InsuranceTitle {
    const char* code;         // four digits
    std::string description;  // code page 852
};

std::span<const InsuranceTitle> insurance_titles();

}  // namespace hr
