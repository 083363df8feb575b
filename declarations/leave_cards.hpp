// Leave cards: the form "KUForm" of the personnel forms folder printed for the current leave absence or for the
// leave absences the user picks from a period and a department, and the card's lines for a report object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/format/date.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

class NPrint;

// The leave absences (UW, UZ, UO) within the period (a date left empty leaves its side open) whose employee exists
// and, when one is given, belongs to the department.
struct LeaveCardRange {
    rt::Date from, to;
    std::string department;
};

// PRINTABKURL: the cards of the ABSENC records given, or when none are given of those the user picks from the
// range (a temporary index of its own, gone on every way out). Asks the emission mode first. nullopt when nothing
// ran that could print: Esc, "0 Rezygnacja z emisji", nothing to pick ("Brak absencji do wydruku"), or the first card
// refused by the form printer (it said why).
std::optional<int> PRINTABKURL(bool preview, const LeaveCardRange& range, std::vector<std::uint32_t> records = {});

// "Wydruk kart urlopowych": the current absence of CONTAINER slot 2 when it is leave, or the chosen ones; then
// PRINTABKURL.
std::optional<int> leave_cards_dialog(bool preview);

// WYDRKURLOP(report, absence record, width): the lines of one leave card added to the report; its cargo counts the
// cards, from 0 at the report's first item.
void WYDRKURLOP(NPrint& report, std::uint32_t record, int width);

void register_leave_card_functions(rt::FunctionRegistry& r);

}  // namespace hr
