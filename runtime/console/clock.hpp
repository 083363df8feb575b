// The console's clock: INKEY timeouts, double-click timing and the pauses of TONE. Injectable, so that tests (and
// the lock-retry loop and timed messages built on the console) run on a clock they move themselves.
#pragma once

#include <cstdint>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds from an arbitrary start; never goes backwards.
    virtual std::int64_t now_ms() = 0;
    // Waits (or, on a test clock, moves time on).
    virtual void sleep_ms(std::int64_t ms) = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t now_ms() override;
    void sleep_ms(std::int64_t ms) override;
};

// A clock that only moves when told to; sleeping moves it at once.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t start_ms = 1'000'000) : now_(start_ms) {}
    std::int64_t now_ms() override { return now_; }
    void sleep_ms(std::int64_t ms) override {
        if (ms > 0) now_ += ms;
        slept_ += ms > 0 ? ms : 0;
    }
    void advance(std::int64_t ms) { now_ += ms; }
    // Total time spent in sleep_ms (the pauses asked for), apart from advance().
    std::int64_t slept_ms() const { return slept_; }

private:
    std::int64_t now_;
    std::int64_t slept_ = 0;
};

}  // namespace rt
