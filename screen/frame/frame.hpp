// The screen frame: the two title rows (module, title, data set, department), the maker line or the free memory in
// the top right corner, the start banner and the main box.
#pragma once

#include <optional>
#include <string>

namespace hr {

// RAMA: the box from row 3 to the row above the last, then RAMA0.
void RAMA(const std::optional<std::string>& title = std::nullopt,
          const std::optional<std::string>& subtitle = std::nullopt);
// RAMA0: the title rows 0 and 1, then the register menu line on row 2.
void RAMA0(const std::optional<std::string>& title = std::nullopt,
           const std::optional<std::string>& subtitle = std::nullopt);
// RAMA1: row 0 the title and S(), row 1 blank.
void RAMA1(const std::optional<std::string>& title = std::nullopt);
// S(): the maker's name, or with MEMMEMO on the free memory in kilobytes ("...k").
std::string S();
// DISPMEMO: S() at row 0 ending in the last column, in C_K; the cursor stays.
void DISPMEMO();
// SUKS: the start banner on row 1.
void SUKS();

// The texts of the two title rows for a screen width (what RAMA0 writes).
std::string title_row0(const std::string& title, const std::optional<std::string>& subtitle, int width);
std::string title_row1(int width);

}  // namespace hr
