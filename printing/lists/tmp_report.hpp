// Temporary reports: ready-made lines collected into a temporary table (alias TMP, work area 502) and printed
// through the destination menu with the record loop and the report code "TMP". A line led by a blank carries in
// its second character the number of lines that must still fit on the page before its text (from the third
// character) is printed.
#pragma once

#include <optional>
#include <string>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

inline constexpr int kTmpArea = 502;

// TMPOPEN: creates and opens the temporary table (fields {TXT C 80} unless given); its file name, or none when it
// cannot be made.
std::optional<std::string> TMPOPEN(const rt::Value& fields = {});
// TMPADDLINE: one more line.
void TMPADDLINE(const std::string& text);
// TMPREPORT: the fill block adds the lines and sets TMPHEAD {title, subtitle, column header line}; when it returns
// true the lines are printed (at once with WYDRUKUJ when run_at_once is text, "Zbiór" then left out of the menu),
// then the destination menu opens. The table is erased afterwards. True when the menu ran a destination.
bool TMPREPORT(const rt::Value& fill_block, const rt::Value& fields = {}, const rt::Value& run_at_once = {});

void register_tmp_report_functions(rt::FunctionRegistry& r);

}  // namespace hr
