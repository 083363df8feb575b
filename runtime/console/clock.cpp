/*
 * Reads the monotonic steady clock, so changes to the system time don't disturb measured
 * intervals; sleeps ignore non-positive durations.
 */
#include "runtime/console/clock.hpp"

#include <chrono>
#include <thread>

namespace rt {

std::int64_t SystemClock::now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep_ms(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace rt
