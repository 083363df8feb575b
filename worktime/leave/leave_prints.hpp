// The two prints of the leave register: the current employee's rows (PRINTURLOP) and the yearly statement of chosen
// employees (PRINTURWROK). Their lines are made here as cells; the list print of the printing subsystem puts them
// out under the destination the user chose, through a seam.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hr {

struct LeaveListColumn {
    std::string name;
    int width = 0;
    bool right = false;  // right-aligned
};
struct LeaveListJob {
    std::vector<std::string> titles;
    std::string heading;  // a line above the column names; empty for none
    std::vector<LeaveListColumn> columns;
    std::vector<std::vector<std::string>> rows;
    bool preview = false;
};
// The list print; returns the rows printed. Until one is installed the prints say that the function is not
// available yet and print nothing.
using LeaveListSink = std::function<int(const LeaveListJob&)>;
LeaveListSink set_leave_list_sink(LeaveListSink sink);
void reset_leave_print_seams();

// A row's cells padded to their columns' widths, one blank between them.
std::string leave_list_line(const std::vector<LeaveListColumn>& columns, const std::vector<std::string>& cells);

// The register print of an employee, and the yearly statement of the employees at these record numbers of the
// employee table.
LeaveListJob register_print_job(std::string_view employee);
LeaveListJob yearly_statement_job(const std::vector<std::uint32_t>& records, int year);

// PRINTURLOP: the register print of the current employee; PRINTURWROK: the yearly statement. Both return the rows
// printed; "Brak danych do wydruku" when there is nothing to print. The employee table's record comes back.
int PRINTURLOP(bool preview);
int PRINTURWROK(const std::vector<std::uint32_t>& records, int year, bool preview);

}  // namespace hr
