// The code register (EWIKODY: a type's codes by own code, register code KODY) and the insurance register (EWIZUS:
// by insurer's code, KODYZUS) on the register engine, each a typed row and its callbacks; the second description
// line of a position (WIERSZ2), the searches and the prints. The pieces below do not need the engine: the
// callbacks are thin calls of them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "employees/dictionaries/code_table.hpp"
#include "employees/list_print.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Which register a piece serves.
enum class CodeList { Own, Insurer };

// The title, the frame over rows 3-23, the column titles on row 4 and the rule on row 5.
void draw_code_header(rt::Console& c, CodeList list, int type);
// A row as the list shows it: the line from column 0 to 78 (column 1 stays the engine's mark).
std::string code_row_line(CodeList list, int type, const CodeRow& row);

// A row of either register as its form edits it.
struct CodeEntry {
    std::string code;  // the own code; the insurance register: the insurer's code
    std::string description;
    std::string extra;  // DODAT of types 12, 6 and an insurer part; the insurance register: the own code
    int type = 0;
    bool active = true;  // the code register only, as GUS below
    std::string gus;

    void slots(auto&& slot) {
        slot(1, code);
        slot(2, description);
        slot(3, extra);
        slot(4, type);
        slot(6, active);
        slot(7, gus);
    }
};

// A row's entry, a new code's without a row.
CodeEntry code_entry(CodeList list, int type, const CodeRow* row);
// The form in the list row (screen row `row`); false when left with Esc. `editing` is the record being updated
// (0 when adding): its own code does not count as a repeat.
bool code_form(rt::Console& c, CodeList list, int type, int row, CodeEntry& e, std::uint32_t editing);
// Why the entry cannot be saved ("" when it can): an empty or repeated code.
std::string code_entry_refusal(CodeList list, int type, const CodeEntry& e, std::uint32_t editing);
// Writes the entry into the current (locked) row.
void write_code_entry(rt::dbf::WorkArea& wa, CodeList list, int type, const CodeEntry& e);

// WIERSZ2: the second description line of the current position; false when left unchanged or not written.
bool WIERSZ2(rt::Console& c);

// The search of a register: the values asked (kept per type), the table positioned on the first match.
struct CodeSearch {
    std::string code, description;
    int ordering = 1;          // 1 by code, 2 by description
    std::uint32_t chosen = 0;  // the record the dialog chose (0: the first match is taken)
};
// Asks for the search values; none on Esc. The default is the general search dialog with the code and the
// description (each with its look-up list) and the orderings "Kod"/"Opis": one match is taken at once, several are
// offered in a list, the record chosen comes back in `chosen`.
using CodeSearchDialog = std::function<std::optional<CodeSearch>(rt::Console&, CodeList, int, const CodeSearch&)>;
CodeSearchDialog set_code_search_dialog(CodeSearchDialog dialog);
// Positions KODY on the row of the type that the search finds (the code narrows, the description is compared as
// a prefix; ordering 2 takes the first description in alphabetical order); false (position kept) when none.
bool find_code(CodeList list, int type, const CodeSearch& s);
bool SZUKKODY(rt::Console& c, CodeList list);
// The values kept for the next search (of the same type).
const CodeSearch& kept_code_search(CodeList list, int type);
void reset_code_registers();

// The print of a register as the registers' list print (employees/list_print.hpp) receives it: print code "KODY"
// or "KODYZUS", the title, the columns by type and a line per row of the type.
ListPrintJob code_list_job(CodeList list, int type);
// PRINTKODY / PRINTKODYZUS: the type of CONTAINER slot 6; the items printed.
int print_codes(CodeList list, bool preview);

// EWIKODY / EWIZUS: the register of a type given as two characters; false when KODY cannot be opened.
bool EWIKODY(rt::Console& c, const std::string& type_text);
bool EWIZUS(rt::Console& c, const std::string& type_text);

void register_code_register_functions(rt::FunctionRegistry& r);

}  // namespace hr
