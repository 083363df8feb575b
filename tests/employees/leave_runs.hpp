// The due-leave driver's runs (LICZURLOP), seen through the leave rules it asks (set_leave_rules): "employee year"
// for each year it computes an employee's entitlement in, in order. The rules themselves stay the system's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "employees/leave/leave_driver.hpp"
#include "employees/leave/leave_rules.hpp"

class LeaveRuns {
public:
    LeaveRuns() {
        hr::LeaveRules r = hr::set_leave_rules({});
        auto months = r.absence_months;
        if (!months) months = [](std::string_view employee, int year) { return hr::ILEMABS(employee, year); };
        r.absence_months = [this, months](std::string_view employee, int year) {
            const std::string run = std::string(employee) + " " + std::to_string(year);
            if (runs.empty() || runs.back() != run) runs.push_back(run);
            return months(employee, year);
        };
        hr::set_leave_rules(std::move(r));
    }
    LeaveRuns(const LeaveRuns&) = delete;
    LeaveRuns& operator=(const LeaveRuns&) = delete;

    std::vector<std::string> runs;
};
