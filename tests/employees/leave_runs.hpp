// The due-leave driver's runs (LICZURLOP), seen through the leave rules it asks (set_leave_rules): one entry a run,
// "employee first-year" (the employee alone when it computed no year). The rules themselves stay the system's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "employees/leave/history_rows.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/leave/leave_rules.hpp"

class LeaveRuns {
public:
    LeaveRuns() {
        hr::LeaveRules r = hr::set_leave_rules({});
        auto fte = r.fte_periods;
        if (!fte) fte = [](std::string_view employee, rt::Date since) { return hr::POPSETATY(employee, since); };
        auto months = r.absence_months;
        if (!months) months = [](std::string_view employee, int year) { return hr::ILEMABS(employee, year); };
        // A run asks the FTE periods once, then the months of absence of each year it computes.
        r.fte_periods = [this, fte](std::string_view employee, rt::Date since) {
            runs.emplace_back(employee);
            year_pending_ = true;
            return fte(employee, since);
        };
        r.absence_months = [this, months](std::string_view employee, int year) {
            if (year_pending_ && !runs.empty()) runs.back() += " " + std::to_string(year);
            year_pending_ = false;
            return months(employee, year);
        };
        hr::set_leave_rules(std::move(r));
    }
    LeaveRuns(const LeaveRuns&) = delete;
    LeaveRuns& operator=(const LeaveRuns&) = delete;

    std::vector<std::string> runs;

private:
    bool year_pending_ = false;
};
