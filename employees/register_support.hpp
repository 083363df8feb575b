// Small pieces the family and disability registers share besides the per-employee frame: the current employee, a
// table by alias, the value-array slots bound to form fields, a line built by screen columns and the form keys
// taken from the register while a form runs.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/dbf/workarea.hpp"
#include "runtime/get/get.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/registers/engine.hpp"

namespace hr::regsupport {

// NREWID of the current PRACOW record ("" when none), and a field of it as stored ("" when none).
std::string current_employee();
std::string employee_field(std::string_view name);

// Slot n (1-based) of a register's value array, made an array of 30 (or longer) when it is not one.
rt::Value& value_slot(rt::Value& values, std::size_t n);
// A form field's variable over slot n of the value array (the array itself, shared by reference).
rt::GetSetBlock value_slot_block(rt::Value& values, std::size_t n);

// The multi-select list of employees (number, surname, first name, department and, with `hire_date`, the hire
// date) over `employees` in its current order, limited to the scope `scope`, under `title`: the records chosen. The
// table's record and the selected work area come back.
std::vector<std::uint32_t> choose_employees(rt::Console& c, rt::dbf::WorkArea& employees, const std::string& title,
                                            const std::string& scope, bool hire_date = false);

// A search field's suggestion: the rows of `l` (area, order, heading, title, row text); the chosen row's `value`
// goes into the field. With `narrow` the list opens at what the field holds (MYDBDEFAULT), otherwise on the whole
// list. Nothing to choose from (the table not open, nothing under the prefix): a tone.
void suggest_from_table(rt::Console& c, BGet& g, DbList l, const std::function<rt::Value()>& value, bool narrow);

// The register menu's bar set up for the menu mode 'M': the items at the given 0-based positions of AM_K switched
// off, then the key help of `keys` shown (PODPKFUN) when one is given.
void menu_bar_setup(char mode, std::initializer_list<std::size_t> hidden, std::string_view keys = {});

// Variables set for as long as the object lives: a visible one gets its value back afterwards, one that is not
// visible is declared PRIVATE for that time (the print hooks a register's own print puts in place).
class VariablesSetForNow {
public:
    VariablesSetForNow() = default;
    VariablesSetForNow(const VariablesSetForNow&) = delete;
    VariablesSetForNow& operator=(const VariablesSetForNow&) = delete;
    ~VariablesSetForNow();
    void put(const char* name, rt::Value v);

private:
    rt::PrivateScope scope_;
    std::vector<std::pair<std::string, rt::Value>> saved_;
};

// The memo field of the current record of `wa` edited on the registers' notes screen under the heading of the
// current employee (title centred in 80 columns, the employee, department and position) and stored under the
// record's lock; `failure` is shown when the lock cannot be had. True when a text was stored.
bool edit_row_memo(rt::Console& c, rt::dbf::WorkArea& wa, std::string_view memo_field, const std::string& title,
                   const std::string& failure);

// Writes `text` into `line` at screen column `col`, the line starting at screen column `first`.
void place_at(std::string& line, int first, int col, std::string_view text);

// Tab, Ctrl+F1 and Alt+F1 belong to the form's fields while it runs; the register's bindings come back.
class FormKeysReleased {
public:
    FormKeysReleased() : saved_(SETTABKLAW(TabKeys{})) {}
    ~FormKeysReleased() { SETTABKLAW(saved_); }
    FormKeysReleased(const FormKeysReleased&) = delete;
    FormKeysReleased& operator=(const FormKeysReleased&) = delete;

private:
    TabKeys saved_;
};

}  // namespace hr::regsupport
