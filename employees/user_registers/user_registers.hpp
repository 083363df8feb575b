// The user-defined registers: their definitions (table DEFES, register code DEFES), the entries of one register for
// the current employee (table EWIDEF, register code EDEF) with the employee card's document slot the register keeps
// up to date, the remarks, the forms and the expiry summary, the prints, and the code-list editor.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "employees/list_print.hpp"
#include "employees/table_ids.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/typed_register.hpp"

namespace rt {
class FunctionRegistry;
namespace dbf {
class WorkArea;
}
}  // namespace rt

namespace hr {

inline constexpr int kEwidefId = 237;
// The widest code an entry stores (KODES).
inline constexpr int kMaxEntryCode = 15;
// The width of the card's document slot texts (NRDOK1 ... NRDOK4).
inline constexpr int kCardSlotWidth = 15;

// One definition as its form edits it.
struct RegisterDefinition {
    std::string number = "  ";
    std::string name = std::string(25, ' ');
    bool end_dates = false;
    bool end_required = false;
    bool codes = true;
    int code_length = 4;
    int card_slot = 0;
    std::string certificate_item = "   ";

    // The code length entries use: 0 without codes, at most the stored width.
    int entry_code_length() const;

    void slots(auto&& slot) {
        slot(1, number, 2);
        slot(2, name, 25);
        slot(3, end_dates);
        slot(4, end_required);
        slot(5, codes);
        slot(6, code_length);
        slot(7, card_slot);
        slot(8, certificate_item, 3);
    }
};
// The definition of the current DEFES record.
RegisterDefinition definition_of(rt::dbf::WorkArea& defes);
// The definition of a register number; nullopt when DEFES has none (or cannot be opened).
std::optional<RegisterDefinition> find_definition(std::string_view number);

// The boxes of the definition form that switch each other: a register without end dates cannot require one, and
// one without codes has the code length 0.
void settle_definition_boxes(RegisterDefinition& d);
// The refusal of a definition's code length, "" when accepted.
std::string code_length_refusal(const RegisterDefinition& d);

// The columns an entry takes on its row, in the header and in the form (screen columns).
struct EntryLayout {
    int from_col = 2;
    int to_col = 0;      // 0: no end dates
    int code_col = 0;    // 0: no codes
    int code_width = 0;  // the columns the code takes (one more than it shows)
    int desc_col = 0;
    int desc_width = 0;
};
EntryLayout entry_layout(const RegisterDefinition& d);

// One entry as its form edits it.
struct RegisterEntry {
    rt::Date from, to;
    std::string code;
    std::string description = std::string(50, ' ');

    void slots(auto&& slot) {
        slot(1, from);
        slot(2, to);
        slot(3, code);
        slot(4, description, 50);
    }
};

// An entry is current on `day` when it starts on or before it and ends on or after it (or has no end).
bool entry_current(rt::Date from, rt::Date to, rt::Date day);
// The text the card's slot holds for an entry: the code (its length's characters) and a blank when the register
// uses codes, then the description; cut to the slot's width.
std::string card_slot_text(const RegisterDefinition& d, std::string_view code, std::string_view description);

// The repetition test of an entry's code: another entry of the register for the employee with the same from-date
// and code. `editing` is the record being updated (0 when adding).
bool entry_repeated(std::string_view number, std::string_view employee, rt::Date from, std::string_view code,
                    std::uint32_t editing);

// ---- the definitions register

bool EWIDEFES();
std::shared_ptr<RegisterCallbacks> definitions_register();
ListPrintJob definitions_print_job();
int PRINTDEFES(bool preview);

// ---- the entries of one register

// WYBIERZEDEF: the register chosen (the last choice kept for the run), its entries for the current employee.
bool WYBIERZEDEF();
// EWIEDEF: the entries of the register whose number begins `choice`.
bool EWIEDEF(std::string_view choice);
// The definition of the register whose entries run (nullopt outside EWIEDEF).
const std::optional<RegisterDefinition>& running_definition();
std::shared_ptr<RegisterCallbacks> entries_register();

// The entry's record is about to be written (mode 'D' adding, 'A' updating): when the card's slot must change, the
// employee is taken locked; false (with the message) when it cannot be had, and nothing may be written.
bool prepare_entry_save(const RegisterDefinition& d, const RegisterEntry& e);
// Writes the entry into the current EWIDEF record and the card's slot when prepared.
void write_entry(const RegisterDefinition& d, const RegisterEntry& e);
// The card's slot after deleting the current EWIDEF record: written under the employee's lock when it changes.
// False (with the message) when the employee cannot be had; the entry must then stay.
bool clear_entry_from_card(const RegisterDefinition& d);
// Forgets a prepared save (the employee's lock goes).
void release_entry_save();

bool UWAGI(rt::Console& c);
void F_FORMUL(rt::Console& c, const RegisterDefinition& d);
// The period of the expiry summary the dialog offers: the next month the first time in a run, later the last one.
std::pair<rt::Date, rt::Date> expiry_period();
// PRINTDATKO: asks the period, then the summary of the running register. Lines printed.
int PRINTDATKO(bool preview);
ListPrintJob expiry_print_job(const RegisterDefinition& d, rt::Date from, rt::Date to);
ListPrintLine AEDEFLINE(const RegisterDefinition& d, int counter, int width);
ListPrintJob entries_print_job(const RegisterDefinition& d);
int PRINTEDEF(bool preview);

// ---- the code lists in the entry form and the editor

// PODAJKODOPIS: the register's codes to choose from; the chosen row (1-based) or 0. The chosen code goes into the
// field's variable and its description into `description`.
int PODAJKODOPIS(rt::Console& c, rt::Value& code, const RegisterDefinition& d, std::string& description);
// DOPISZKODOPIS: a code missing from the list may be added (with a description); false refuses the field.
bool DOPISZKODOPIS(rt::Console& c, std::string_view code, bool final_pass, const RegisterDefinition& d);
bool WYBIERZKED();
// KODYED: the editor of one register's codes; the list is written when it is left.
void KODYED(rt::Console& c, const RegisterDefinition& d);

void register_user_register_functions(rt::FunctionRegistry& r);

}  // namespace hr
