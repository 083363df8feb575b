// The employee search: the criteria kept for the whole run, the field groups with their index orders, weights and
// key texts as the search dialog takes them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"

namespace hr {

// The view letter of a view: " " for "PR", "T" for "ZW", "Z" for "ZL".
std::string view_letter(std::string_view view);

// What the user typed last time (module-wide, kept between searches for the whole run).
struct EmployeeSearchCriteria {
    std::string number_from = std::string(6, ' ');
    std::string number_to = "999999";
    std::string surname = std::string(31, ' ');
    std::string first_name = std::string(15, ' ');
    std::string department = std::string(6, ' ');
    std::string kind_of_work = std::string(2, ' ');
    std::string sex = " ";
    std::string learned = std::string(6, ' ');
    std::string performed = std::string(6, ' ');
    rt::Date hired_from, hired_to;
    std::string education = std::string(2, ' ');
    std::string town = std::string(20, ' ');
};
EmployeeSearchCriteria& employee_search_criteria();
void reset_employee_search();

// Index order and weight of search field group n (1 number, 2 surname, 3 department): n, or 10 (the restriction's
// index) when a restriction is active whose base order is n; weight 0.5, or 0 when a restriction is active whose
// base order is another.
int SZUKIND(int n);
double SZUKWAGA(int n);

// One search field as the search dialog takes it.
struct SearchField {
    std::string expression;  // evaluated in the employee table
    int order = 0;           // the index with this field leading (0: none)
    bool range_start = false;
    double weight = 0;
    std::string key_expression;                      // used instead of the expression in conditions
    std::function<std::string(std::string)> key_of;  // typed value to key text
};
// The fields in form order: number from, number to, surname, first name, department, hire date from, hire date to,
// kind of work, sex, learned and performed profession, education, town. `letter` is the view letter.
std::vector<SearchField> employee_search_fields(std::string_view letter);

// "Szukaj" of the employee register: the search dialog over the view's employees (under a restriction its
// departments only); the register is left on the employee chosen.
void SZUKPRACOW();

// Shows the description of a code (type: 12 department, 13 profession) beside a search field at `row`, `col`.
bool PISZOPIS(int row, int col, int type, const std::string& code);

}  // namespace hr
