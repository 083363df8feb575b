/*
 * Limits how often something is done: due() answers true once the interval has passed since its
 * last true answer, or at once when forced.
 */
#include "runtime/console/pace.hpp"

#include <chrono>

#include "runtime/console/console.hpp"

namespace rt {

bool Pace::due() {
    const std::int64_t now =
        has_console()
            ? console().clock().now_ms()
            : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    // A refusal leaves last_ alone, so frequent calls do not postpone the next true answer.
    if (!forced_ && now - last_ < kIntervalMs) return false;
    forced_ = false;
    last_ = now;
    return true;
}

}  // namespace rt
