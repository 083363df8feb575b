/*
 * Tests a register's current row by running that register's own look-up for the current PRACOW
 * employee and comparing record numbers before and after. History rows found with a blank contract
 * type during a report look-up are gathered in one static list, which take_rows_without_contract
 * hands over and empties in the same step.
 */
#include "employees/history/row_on_date.hpp"

#include <string>
#include <utility>
#include <vector>

#include "employees/card/header.hpp"
#include "employees/disability_rows.hpp"
#include "employees/history.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/expr.hpp"

namespace hr {

namespace {

using rt::dbf::ws;

// Gives an empty string when PRACOW has no work area, lacks NREWID or stands past its end.
std::string current_employee() {
    int area = ws().area_of("PRACOW");
    if (area == 0) return {};
    auto& wa = ws().area(area);
    int f = wa.field_index("NREWID");
    return f < 0 || wa.eof() ? std::string() : wa.get_text(f);
}

std::vector<std::uint32_t>& rows_without_contract() {
    static std::vector<std::uint32_t> rows;
    return rows;
}
const rt::StateReset rows_reset("employees: history rows without a contract type",
                                [] { rows_without_contract().clear(); });

}  // namespace

std::vector<std::uint32_t> take_rows_without_contract() { return std::exchange(rows_without_contract(), {}); }

bool STANWDNIU(std::string_view key_field, rt::Date date, std::string_view contract_type, rt::Date contract_date) {
    const char* alias = nullptr;
    bool (*lookup)(std::string_view, rt::Date) = nullptr;
    if (key_field == "D_WYNZAS") {
        alias = "POPS";
    } else if (key_field == "DINVOD") {
        alias = "POPI", lookup = POPISZUK;
    } else if (key_field == "DPOZOD") {
        alias = "KZP", lookup = KZPSZUK;
    } else {
        return false;
    }
    int area = ws().area_of(alias);
    if (area == 0) return false;
    auto& wa = ws().area(area);
    // The look-up moves the area to the row it finds, so the starting record is kept: from record
    // 12, finding 12 gives true, while finding 15 goes back to 12 and gives false.
    std::uint32_t current = wa.recno();
    std::string employee = current_employee();
    bool found = false;
    if (lookup) {
        found = lookup(employee, date);
    } else {
        found = POPSSZUK(employee, date);
        // From a report text the look-up only reads: the report's run fills the row it names, under its lock.
        if (found && !rt::in_report_lookup()) {
            UMOWAWPOPS(contract_type, contract_date);
        } else if (found) {
            // The row is noted even when it is not the starting one, and repeated calls can list
            // the same record twice.
            const int type = wa.field_index("TYPUMOWY");
            if (type >= 0 && wa.get_text(type).find_first_not_of(' ') == std::string::npos)
                rows_without_contract().push_back(wa.recno());
        }
    }
    if (!found) return false;
    if (wa.recno() == current) return true;
    wa.go_to(current);
    return false;
}

}  // namespace hr
