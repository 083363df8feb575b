// The catalogue ids of the personnel tables that several parts of employees/ open by id: one definition each, so
// any of their headers can be included together.
#pragma once

namespace hr {

inline constexpr int kPracowId = 150;
inline constexpr int kPopsId = 157;
inline constexpr int kPopzId = 158;
inline constexpr int kUrlopId = 179;
inline constexpr int kPlasumId = 163;
inline constexpr int kDefesId = 236;

}  // namespace hr
