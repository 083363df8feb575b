/*
 * Reads employees and their absences from the tables into plain structures that the checks and
 * limits work on. Every per-employee lookup goes through employee_key, seeks the first row with
 * that key and walks on until the key changes, so the order in use must keep one employee's rows
 * together. A table that cannot be opened gives an empty or false result, not an error.
 */
#include "employees/absences/absence_data.hpp"

#include <algorithm>

#include "catalog/table_use.hpp"
#include "employees/history.hpp"
#include "employees/today.hpp"
#include "runtime/format/strings.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

namespace {
inline constexpr int kDanerokuTable = 151;
}

std::string employee_key(std::string_view number) {
    // The width is fixed because stored numbers are compared as whole text: "12" becomes "12" and
    // four blanks, and anything past six characters is cut.
    std::string k(number.substr(0, std::min<std::size_t>(number.size(), 6)));
    k.resize(6, ' ');
    return k;
}

std::optional<AbsenceEmployee> find_absence_employee(std::string_view number) {
    auto leave = find_employee_leave(number);
    if (!leave) return std::nullopt;
    AbsenceEmployee e;
    e.leave = *leave;
    // As stored (right-aligned numbers keep their blanks): the key of every table kept per employee.
    e.leave.number = employee_key(number);
    TableUse pops(kPopsId, "POPS");
    // The history is optional: when POPS cannot be opened or has no row valid today, the employee
    // is still returned, with an empty contract end and fte 0.
    if (pops.ok() && POPSSZUK(employee_key(number), today())) {
        auto& wa = pops.wa();
        if (int f = wa.field_index("D_UM"); f >= 0) e.contract_end = wa.get_date(f);
        if (int f = wa.field_index("ETAT"); f >= 0) e.fte = wa.get_number(f);
    }
    return e;
}

AbsenceRow absence_row(rt::dbf::WorkArea& wa) {
    AbsenceRow r;
    r.recno = wa.recno();
    r.start = wa.get_date(wa.field_index("DATA1"));
    r.end = wa.get_date(wa.field_index("DATA2"));
    r.kind = wa.get_text(wa.field_index("TYP_ABSEN"));
    r.kodch = wa.get_text(wa.field_index("KODCH"));
    r.days = static_cast<int>(wa.get_number(wa.field_index("DNI")));
    r.hours = wa.get_number(wa.field_index("ARBG"));
    r.unsettled = static_cast<int>(wa.get_number(wa.field_index("ROZLICZ")));
    return r;
}

std::vector<AbsenceRow> employee_absences(std::string_view number) {
    std::vector<AbsenceRow> out;
    TableUse use(kAbsencId, "ABSENC");
    if (!use.ok()) return out;
    auto& wa = use.wa();
    const int f_emp = wa.field_index("NREWID");
    // A negative index means the table has no such field.
    if (f_emp < 0) return out;
    const std::string key = employee_key(number);
    for (wa.seek(rt::Value(key), true); !wa.eof() && wa.get_text(f_emp) == key; wa.skip())
        out.push_back(absence_row(wa));
    return out;
}

int absence_reference_year(const AbsenceEmployee& e) { return leave_reference_year(e.leave); }

bool child_care_in_hours(std::string_view number, int year) {
    TableUse use(kDanerokuTable, "DANEROKU");
    if (!use.ok()) return false;
    auto& wa = use.wa();
    const int f_emp = wa.field_index("NREWID"), f_year = wa.field_index("ROK"), f_flag = wa.field_index("ROPIEKADZ");
    if (f_emp < 0 || f_year < 0 || f_flag < 0) return false;
    const std::string key = employee_key(number);
    // The first row found for the year decides; a year without a row means child care is not kept
    // in hours.
    for (wa.seek(rt::Value(key), true); !wa.eof() && wa.get_text(f_emp) == key; wa.skip())
        if (static_cast<int>(wa.get_number(f_year)) == year) return wa.get_text(f_flag) == "G";
    return false;
}

}  // namespace hr
