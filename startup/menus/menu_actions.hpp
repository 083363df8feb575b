// What the menus start in the subsystems above the start-up: the operations behind the items and the registers of
// the table groups. The subsystems' owner (system/) installs them before the menus run; an empty member is an item
// that says "Ta funkcja nie jest jeszcze dostępna" and does nothing else.
//
// Installing: take a copy, set the members you own, put it back:
//     auto a = hr::menu_actions();
//     a.hire = [] { ... };
//     hr::set_menu_actions(std::move(a));
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

struct MenuActions {
    // ---- the main menu
    std::function<void()> hire;
    // Runs with the employee tables open and the employee table on the employee the look-up chose.
    std::function<void()> dismiss;
    std::function<void()> group_pay;
    std::function<void()> new_year;
    // The employment statistics of one kind (1 ... 6, the items' order).
    std::function<void(int kind)> statistics;
    // The user-defined reports: defining a new one; running ("W") or changing and erasing ("K") one chosen.
    std::function<void()> define_user_report;
    std::function<void(const std::string& mode)> user_reports;

    // ---- administration
    std::function<void()> printer_setup;
    std::function<void()> mail_settings;
    std::function<void()> spreadsheet_settings;
    std::function<void()> verify_seniority;
    std::function<void()> verify_leave;
    std::function<void()> certificate_parameters;
    std::function<void()> user_register_definitions;
    std::function<void()> user_register_codes;
    std::function<void()> archive;
    std::function<void()> restore;
    // Indexing ("IC") or reorganisation ("RC") of the tables.
    std::function<void(const std::vector<int>& tables, const std::string& mode)> rebuild_tables;

    // ---- the registers the table groups run
    // The employee card file of a view: "PR" the employed, "ZW" the former, "ZL" the contractors.
    std::function<bool(const std::string& view)> card_file;
    std::function<bool()> family;
    std::function<bool()> job_history;
    std::function<bool()> leave;
    std::function<bool()> absences;
    std::function<bool()> previous_jobs;
    std::function<bool()> disability;
    std::function<bool()> loan_fund;
    std::function<bool()> user_registers;
    std::function<bool()> employee_parameters;
    std::function<bool()> calendar;
    // The system's own code lists and the ZUS code lists, of a type (" 2", "11" ...).
    std::function<bool(const std::string& type)> codes;
    std::function<bool(const std::string& type)> zus_codes;
    std::function<bool()> countries;
    std::function<bool(const std::string& group)> form_catalogue;
    std::function<bool()> tax_offices;

    // ---- look-ups of the code lists
    // The labels and codes of a code type for a drop-down, as INICTABKODY gives them. Without it: NIL.
    std::function<rt::Value(int type, int code_width, int label_width)> code_choices;
    // The name of a code of a type, cut to a width. Without it: "".
    std::function<std::string(int type, const std::string& code, int width)> code_name;
};

const MenuActions& menu_actions();
// Installs the actions and returns the previous set.
MenuActions set_menu_actions(MenuActions actions);
// No action installed (a fresh process's state).
void reset_menu_actions();

}  // namespace hr
