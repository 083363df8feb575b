// The statutory limits of an absence: the yearly sums of care allowance (OP), child care (OZ, in days or hours) and
// leave on demand (UZ), and the benefit periods of sickness, maternity, parental and paternity leave. Only
// warnings: the user may accept them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "employees/absences/absence_data.hpp"

namespace hr {

// The kinds whose save asks about the limits.
bool has_limits(std::string_view kind);

// One limit of a benefit period: the chain of related absences of these kinds longer than `more_than` days.
struct BenefitPeriodLimit {
    std::vector<std::string> kinds;
    int more_than = 0;
    std::string text;  // "Pracownik przekroczył " + text
    std::string tail;  // "... miał N dni " + tail + "."
};
// The limits in the order they are tried; the first one exceeded is the one said. They follow the law.
std::span<const BenefitPeriodLimit> benefit_period_limits();
// Which absences chain into one benefit period and how far apart they may lie.
struct BenefitPeriodRule {
    std::vector<std::string> kinds;    // the new absence's kinds
    std::vector<std::string> related;  // kinds of the related absences (empty: the same kind)
    bool same_kodch = false;           // only with the same sickness code
    int gap = 1;                       // a later start minus an end of more than this breaks the chain
};
std::span<const BenefitPeriodRule> benefit_period_rules();

// What the limits say about one absence.
struct LimitQuery {
    AbsenceEmployee employee;
    rt::Date start, end;
    std::string kind, kodch;
    std::optional<double> hours;    // OZ in hours: the hours entered
    std::uint32_t own = 0;          // the row being changed (left out; the new values take its place)
    bool child_care_hours = false;  // DANEROKU of the start's year says child care is kept in hours
};
struct LimitFindings {
    std::optional<std::string> notice;   // OZ in hours over the turn of a month
    std::vector<std::string> questions;  // each answered "Rezygnacja" / "Akceptacja"
};
LimitFindings absence_limits(const LimitQuery& q, const std::vector<AbsenceRow>& absences);

// The length in days of the unbroken chain of `spans` (the new absence at `index`) under the gap.
struct Span {
    rt::Date start, end;
};
int benefit_chain_days(std::vector<Span> spans, std::size_t index, int gap);

// SPRLIMABS(employee, start, end, kind, sickness code[, hours, record number]): the notice, then the questions, as
// the save would show them; empty when the absence stays within every limit.
std::vector<std::string> SPRLIMABS(std::string_view employee, rt::Date start, rt::Date end, std::string_view kind,
                                   std::string_view kodch, std::optional<double> hours = std::nullopt,
                                   std::uint32_t own = 0);

// A number in a message: no leading blanks, decimals only when there are any.
std::string message_number(double v);

}  // namespace hr
