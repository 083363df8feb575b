// How many employees a benchmark's installation holds: HR_BENCH_EMPLOYEES when set (a smaller run while working on
// the code), else the firm size the benchmark is meant for.
#pragma once

#include <cstdlib>
#include <string>

namespace benchsupport {

inline int employees_or(int meant) {
    const char* s = std::getenv("HR_BENCH_EMPLOYEES");
    if (s == nullptr || *s == '\0') return meant;
    const int n = std::atoi(s);
    return n > 0 ? n : meant;
}

}  // namespace benchsupport
