// Saving and deleting an absence. Everything that can refuse runs first (plan_absence_save: the days, the
// settled-days check, the leave settlement, the limit questions) and writes nothing; the write then takes the
// employee's record lock, looks for an overlapping absence again under it, and writes the absence row and the
// employee's used-leave counters before the lock goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "employees/absences/absence_data.hpp"
#include "employees/absences/absence_ui.hpp"
#include "runtime/dbf/workarea.hpp"

namespace hr {

// What the form holds.
struct AbsenceInput {
    rt::Date start, end;
    std::string kind, kodch;
    std::optional<int> settled;   // hiring mode: the days already settled
    std::optional<double> hours;  // child care in hours: the hours entered
};

// A save that passed every check: the row to write and what the write must do besides.
struct AbsenceSavePlan {
    AbsenceEmployee employee;
    std::optional<AbsenceRow> old;  // a change: the row as it was
    AbsenceRow row;                 // the values to write
    bool settlement = false;        // a leave settlement ran (new or old kind UW/UZ)
    bool seniority = false;         // the new or old kind reduces seniority and leave
};

// The kinds that reduce seniority and leave: UC, UB, YZ, UY, SW, NN.
bool reduces_seniority(std::string_view kind);

// Runs the checks and questions of a save; nothing is written. nullopt when one refused (it was said).
std::optional<AbsenceSavePlan> plan_absence_save(const AbsenceEmployee& e, const AbsenceInput& in,
                                                 const std::optional<AbsenceRow>& old, bool hiring, AbsenceUi& ui);

// The employee's record lock in PRACOW (opened when it is not open, and closed again); the table's position and
// the selected area stay as they were. Released, with the table committed, when destroyed.
class EmployeeLock {
public:
    // Within PRNTR, with the retry question when `ask`; null when the employee is missing or the lock failed.
    static std::unique_ptr<EmployeeLock> take(std::string_view number, bool ask);
    ~EmployeeLock();
    EmployeeLock(const EmployeeLock&) = delete;
    EmployeeLock& operator=(const EmployeeLock&) = delete;
    rt::Value get(std::string_view field);
    void put(std::string_view field, const rt::Value& v);
    void commit();

private:
    EmployeeLock() = default;
    rt::dbf::WorkArea& wa();
    int area_ = 0;
    bool opened_ = false;
    std::uint32_t recno_ = 0;
};

// What a save or a delete does to the used-leave counters of the reference year.
struct UsedLeaveChange {
    int days = 0;         // POZOSTAJE (reference year before 2004)
    double hours = 0;     // POZOSTRBG
    int uz_days = 0;      // URLOPZ
    double uz_hours = 0;  // URLOPZRBG
    std::vector<std::string> notices;
};
UsedLeaveChange save_counter_change(const AbsenceSavePlan& p, int reference_year);
UsedLeaveChange delete_counter_change(const AbsenceRow& row, int reference_year);
// Adds the change to the locked employee row; the warning when the hours counter had to be held in -999..9999.
std::optional<std::string> apply_used_leave(EmployeeLock& lock, const UsedLeaveChange& c);

// The first half of the write: the employee's lock and the overlap check under it. Null (and said) when the lock
// cannot be had or another absence now overlaps.
std::unique_ptr<EmployeeLock> lock_for_save(const AbsenceSavePlan& p, AbsenceUi& ui);
// The second half: the plan's values into the current, locked ABSENC row of `absenc`, the counters, everything
// committed, the lock released; then the notices, and the seniority and leave when the kind reduces them.
void finish_save(const AbsenceSavePlan& p, std::unique_ptr<EmployeeLock> lock, rt::dbf::WorkArea& absenc,
                 AbsenceUi& ui);

// A whole save without a screen: the employee, the row being changed (0: an addition), the form's values.
// True when written.
bool save_absence(std::string_view employee, std::uint32_t recno, const AbsenceInput& in, bool hiring, AbsenceUi& ui);

// Before deleting a row (the caller holds its lock): for UW and UZ the counters under the employee's lock. False
// (and said) when that lock cannot be had: the row must stay.
bool absence_delete_counters(const AbsenceRow& row, std::string_view employee, AbsenceUi& ui);
// A whole delete without a screen. True when deleted.
bool delete_absence(std::uint32_t recno, AbsenceUi& ui);

// AKTROZLICZ's check and write: the settled days of a row, ROZLICZ := DNI - settled under a record lock.
bool set_settled_days(rt::dbf::WorkArea& absenc, int settled, AbsenceUi& ui);

// UZNAJROZLICZ's work: the absences of the employees from..to (empty: from the first, to the last) starting on or
// before `until` of the kind (empty: every kind) count as settled up to `until`. Calls `progress` per employee.
// The number of absences left as they were because they could not be locked.
int acknowledge_settled(std::string_view from, std::string_view to, rt::Date until, std::string_view kind,
                        const std::function<void(std::string_view number, std::string_view name)>& progress = {});

}  // namespace hr
