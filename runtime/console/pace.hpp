// How often a long loop draws its progress and looks at the keyboard: at most about ten times a second, so that a
// print of many rows spends its time on the rows and not on the terminal, while Esc still stops it at once.
#pragma once

#include <cstdint>
#include <limits>

namespace rt {

class Pace {
public:
    static constexpr std::int64_t kIntervalMs = 100;

    // True on the first call, after an interval of the console's clock since the last true (the process's steady
    // clock when there is no console), and after `again()`.
    bool due();
    // The next due() is true: a run that starts shows its status at once.
    void again() { forced_ = true; }

private:
    std::int64_t last_ = std::numeric_limits<std::int64_t>::min();
    bool forced_ = true;
};

}  // namespace rt
