// The form catalogue (table FORMUL, KAFORMUL.DBF, 241): which template files serve each kind of printed document,
// and whether the personnel module (group "K"), the payroll module or both may use them. The kinds (a fixed table
// and, for the personnel module, one per user-defined register), the register on the engine (code FORMUL), its
// checks, its search and its print.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "employees/list_print.hpp"
#include "employees/table_ids.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/typed_register.hpp"

namespace hr {

inline constexpr int kFormulId = 241;

struct FormKind {
    std::string label;    // 20 characters (cp852)
    std::string code;     // 3 characters
    std::string modules;  // "K" personnel, "P" payroll
};

// The thirteen fixed kinds.
const std::vector<FormKind>& fixed_form_kinds();
// The kinds of this opening: the fixed ones and those UZUP added.
const std::vector<FormKind>& form_kinds();
// Back to the fixed kinds (each opening of the register starts so).
void reset_form_kinds();
// UZUP: one kind per user-defined register of DEFES (opened for the moment when it is not open), in register-number
// order: "ED " + number + " " + the first 14 characters of its name, code "E" + number, module K; a register whose
// kind is in the list already is not added again.
void UZUP();
// F_FORMULARZ: the labels and codes of the kinds whose modules hold the group letter.
std::pair<std::vector<std::string>, std::vector<std::string>> F_FORMULARZ(std::string_view group);

// A form as the register edits it.
struct FormEntry {
    std::string kind = "   ";
    std::string name = std::string(50, ' ');
    std::string file = std::string(7, ' ');

    void slots(auto&& slot) {
        slot(1, kind, 3);
        slot(2, name, 50);
        slot(3, file, 7);
    }
};

// The form's checks, each "" when accepted: the kind must be one of the group's; the name filled and not used by
// another form of the kind (letter case aside); the file filled, a bare name, not used by another form of the kind.
// `editing` is the record being updated (0 when adding). FORMUL must be open.
std::string form_kind_refusal(std::string_view group, std::string_view kind);
std::string form_name_refusal(std::string_view group, std::string_view kind, std::string_view name,
                              std::uint32_t editing);
std::string form_file_refusal(std::string_view group, std::string_view kind, std::string_view file,
                              std::uint32_t editing);
// Writes the form into the current (locked) row of FORMUL: kind, name, file and both module flags from the kind.
// False (nothing written) for a kind not in the list.
bool write_form_entry(const FormEntry& e);

std::shared_ptr<RegisterCallbacks> form_register();
// EWIFORMUL: the register of a group's forms ("K" personnel, any other letter payroll). False when FORMUL cannot be
// opened.
bool EWIFORMUL(std::string_view group);

ListPrintJob form_print_job(std::string_view group);
int PRINTFORMUL(bool preview);

void register_form_catalogue_functions(rt::FunctionRegistry& r);

}  // namespace hr
