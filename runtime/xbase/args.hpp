// Reading the arguments of a function called by name: a missing argument is NIL, and an argument of the wrong
// type either takes a default or is the runtime's argument error.
#pragma once

#include "runtime/xbase/error.hpp"
#include "runtime/xbase/value.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt::args {

using Args = std::span<Value>;

// The argument error sub-code of a library function.
inline constexpr int kLibrarySub = 3012;

inline const Value& arg(Args a, std::size_t i) {
    static const Value nil;
    return i < a.size() ? a[i] : nil;
}

[[noreturn]] inline void bad_args(const char* fn, Args a, int sub = kLibrarySub) {
    throw_arg_error(sub, fn, std::vector<Value>(a.begin(), a.end()));
}

inline std::string text_or(Args a, std::size_t i, std::string def = {}) {
    const Value& v = arg(a, i);
    return v.is_text() ? v.text() : def;
}
inline int int_or(Args a, std::size_t i, int def) {
    const Value& v = arg(a, i);
    return v.is_number() ? static_cast<int>(v.number()) : def;
}
inline double num_or(Args a, std::size_t i, double def) {
    const Value& v = arg(a, i);
    return v.is_number() ? v.number() : def;
}
inline bool logical_or(Args a, std::size_t i, bool def) {
    const Value& v = arg(a, i);
    return v.is_logical() ? v.logical() : def;
}
inline std::optional<int> int_opt(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_number() ? std::optional<int>(static_cast<int>(v.number())) : std::nullopt;
}
inline std::optional<double> num_opt(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_number() ? std::optional<double>(v.number()) : std::nullopt;
}

}  // namespace rt::args
