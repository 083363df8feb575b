// Calendar dates as the xBase runtime keeps them: a Julian day number, with 0 for the empty date.
#pragma once

#include <compare>
#include <cstdint>

namespace rt {

struct Ymd {
    int year = 0, month = 0, day = 0;
};

class Date {
public:
    constexpr Date() = default;
    static constexpr Date from_jdn(std::int32_t jdn) { return Date(jdn); }
    // An invalid day (2026-02-30) gives the empty date.
    static Date from_ymd(int year, int month, int day);
    static Date today();

    constexpr bool empty() const { return jdn_ == 0; }
    constexpr std::int32_t jdn() const { return jdn_; }
    Ymd ymd() const;  // {0,0,0} for the empty date
    int dow() const;  // 1 Sunday ... 7 Saturday, 0 for the empty date

    friend constexpr bool operator==(Date a, Date b) { return a.jdn_ == b.jdn_; }
    friend constexpr auto operator<=>(Date a, Date b) { return a.jdn_ <=> b.jdn_; }
    // Day arithmetic; the empty date stays empty.
    friend constexpr Date operator+(Date d, std::int32_t days) { return d.empty() ? d : Date(d.jdn_ + days); }
    friend constexpr Date operator-(Date d, std::int32_t days) { return d.empty() ? d : Date(d.jdn_ - days); }
    friend constexpr std::int32_t operator-(Date a, Date b) { return a.jdn_ - b.jdn_; }

private:
    constexpr explicit Date(std::int32_t jdn) : jdn_(jdn) {}
    std::int32_t jdn_ = 0;
};

bool is_valid_ymd(int year, int month, int day);

}  // namespace rt
