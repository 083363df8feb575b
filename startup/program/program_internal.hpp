// Helpers the program's files share: the start-up's state, the install folder's literal, PUBLIC values.
#pragma once

#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/identity.hpp"
#include "startup/state.hpp"

namespace hr::program_detail {

inline StarterState& starter() { return starter_state(); }

// The literal of the login log and the running-module list (never DIRINST).
inline constexpr std::string_view kInstLiteral = "\\TQ\\INSTAL\\";

inline std::string upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(rt::to_upper(static_cast<unsigned char>(ch)));
    return s;
}

inline std::string date_text(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }

inline std::string public_text(std::string_view name, std::string_view deflt = {}) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string(deflt);
}

inline bool public_flag(std::string_view name) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_logical() && v->logical();
}

}  // namespace hr::program_detail
