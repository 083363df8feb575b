// Writing the card: the employee record, page by page, with its yearly row, and when adding its first
// employment-history and disability rows; the move of the first history row when the hire date changes; leave
// recomputed when what it depends on changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "employees/card/card_value.hpp"
#include "employees/card/card_value_io.hpp"

namespace hr {

struct SaveContext {
    char mode = 'A';  // 'D' adding (the record just appended and locked), 'A' updating (the record locked)
    CardView where;
    int page = 1;  // the card page being updated (CONTAINER slot 4)
    int year = 0;  // the open HR year; 0: hr_year()
    // Rows a hire took (locked) before writing anything; 0: the save adds the row itself.
    std::uint32_t history_record = 0, yearly_record = 0, disability_record = 0;
};

// What happened, for the caller and the tests.
struct SaveOutcome {
    bool saved = true;              // false: adding was abandoned (the number was taken and not changed)
    bool leave_recomputed = false;  // LICZURLOP was called
    bool yearly_written = false;
};

// Asked when a new card's number was taken meanwhile: a new number, or nullopt to give up. The default asks
// "Ten numer ewidencyjny został w międzyczasie użyty" with "Zmiana" / "Rezygnacja" and reads the number.
using TakenNumberQuestion = std::function<std::optional<std::string>(const std::string& proposal)>;
TakenNumberQuestion set_taken_number_question(TakenNumberQuestion q);
// The default question on the console.
std::optional<std::string> ask_taken_number(const std::string& proposal);
void reset_card_save();

// RP_PRACOW over the current PRACOW record. When adding, the number is checked for the last time and written
// under the number lock; when the user then gives up, the appended record is blanked and deleted.
SaveOutcome RP_PRACOW(const SaveContext& ctx, CardValue& v);

// The date of the first employment-history row of a hire: 1995-01-01 for a hire before 1995 unless dismissed
// before 1995, otherwise the hire date.
rt::Date first_history_date(rt::Date hire, rt::Date dismissed);

}  // namespace hr
