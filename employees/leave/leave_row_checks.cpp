/*
 * Answers the questions that come up when a leave row is entered or deleted, without changing the
 * row or showing anything itself. code_notice and delete_refusal work from the code and the
 * caller's right alone and hand back the text to show. entitlement_repeated searches the
 * employee's URLOP rows for a duplicate.
 */
#include "employees/leave/leave_row_checks.hpp"

#include <algorithm>

#include "employees/leave/leave_balances.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/time_units.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trim_blanks;

}  // namespace

std::optional<CodeNotice> code_notice(std::string_view code, bool right) {
    const std::string c = rt::upper(trim_blanks(code));
    CodeNotice n;
    if (c == "UN") {
        n.text = "Kodem UN określa się urlop należny"_cp;
        n.in_hours = false;
    } else if (c == "BZ") {
        n.text = "Kodem BZ oznacza się bilans zamknięcia"_cp;
        n.in_hours = true;
    } else if (c == "EU") {
        n.text = "Kodem EU oznacza się ekwiwalent za urlop"_cp;
        n.in_hours = true;
    } else {
        return std::nullopt;
    }
    // Without the right the notice and its settlement still go back, so the caller must look at
    // `accepted` and not only at whether a notice came.
    if (!right) {
        n.text += ";Brak uprawnień, zmiana niemożliwa"_cp;
        n.accepted = false;
    }
    return n;
}

std::optional<std::string> delete_refusal(std::string_view code, bool right) {
    if (right) return std::nullopt;
    const std::string c = trim_blanks(code);
    const std::string head = "Brak uprawnień do kasowania;"_cp;
    if (c == "UN") return head + " urlopów należnych"_cp;
    if (c == "BZ") return head + " bilansu zamknięcia"_cp;
    if (c == "EU") return head + " ekwiwalentu za urlop";
    return std::nullopt;
}

bool entitlement_repeated(std::string_view employee, rt::Date date, std::string_view code, std::uint32_t except) {
    const std::string c = trim_blanks(code);
    if (!is_entitlement_code(c)) return false;
    TableUse use(kUrlopId, "URLOP");
    if (!use.ok()) return false;
    auto& wa = use.wa();
    std::string emp(employee.substr(0, std::min<std::size_t>(employee.size(), 6)));
    emp.resize(6, ' ');
    const int f_emp = wa.field_index("NREWID"), f_date = wa.field_index("DURLOD"), f_code = wa.field_index("KODU");
    // Record `except` is passed over so that a row being edited does not count as its own
    // duplicate. Both codes are trimmed, so " UN" equals "UN ".
    for (wa.seek(rt::Value(emp), true); !wa.eof() && wa.get_text(f_emp) == emp; wa.skip())
        if (wa.recno() != except && wa.get_date(f_date) == date && trim_blanks(wa.get_text(f_code)) == c) return true;
    return false;
}

// The product is first taken as whole hundredths: 3 days at 7.5 give 2250, then 22.5.
double hours_of_days(int days, double norm) { return static_cast<double>(hundredths(days * norm)) / 100.0; }

}  // namespace hr
