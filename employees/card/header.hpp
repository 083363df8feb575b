// The employee header that the employee register and every per-employee register draw on rows 3 to 6, and the
// completion of the employee's employment-history row that drawing it does.
#pragma once

#include <string>
#include <string_view>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The header frame; on a screen larger than 25 x 80 what lies beside and below the layout is blanked first.
void EKR_NAGL();
// The header values of the current PRACOW record (completing the history row first, see DODAJPOPS).
void PISZ_NAGL();

// No history row on the reference date: an employee without any row gets the first one (parameters of the HR
// store); one whose rows all lie later leaves POPS past its last row. True when a row was appended.
bool DODAJPOPS(std::string_view employee, rt::Date hired, rt::Date dismissed);
// The current history row takes the contract type and date when it has no contract type (under a record lock;
// a row that cannot be locked stays as it is). Always true.
bool UMOWAWPOPS(std::string_view contract_type, rt::Date contract_date);
// A dismissed employee's history row valid on the dismissal date takes that date when it carries another; POPS
// goes back to the row it was on. True when a row was written.
bool DODZWPOPS(std::string_view employee, rt::Date dismissed);

// Small shared pieces of the card's drawing.
// The label of `value` in parallel lists, padded to the longest label; question marks of that width when absent.
std::string label_of(const std::vector<std::string>& labels, const std::vector<std::string>& values,
                     std::string_view value);
// TRANSFORM of a value with a picture.
std::string pictured(const rt::Value& v, std::string_view picture);
// A code's description through CZYTAJKOD by name, blank of the width while that is missing.
std::string code_text(int type, const std::string& code, int width);
// Writes text at a position of the screen in a colour variable's colour (the current colour when empty).
void say(int row, int col, std::string_view text, std::string_view colour_var = {});
// In the cell of slot n on card page `page` (0 the header; card_layout.hpp): a text, and a dictionary code's
// description in the place the cell keeps for it.
void say_in_cell(int page, int n, std::string_view text, std::string_view colour_var = {});
void describe_in_cell(int page, int n, int type, const std::string& code);

}  // namespace hr
