// The untaken-leave warning apart from the rest: the leave balances' header names the tables' ids as the card's do.
#include "common/money.hpp"
#include "employees/leave/leave_balances.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "staffing/dismissal.hpp"
#include "staffing/hiring_internal.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;
using namespace hiring;

namespace {

// A column the table lacks counts as 0, so the balance can still be worked out.
double number_of(rt::dbf::WorkArea& p, const char* name) {
    const int i = p.field_index(name);
    return i < 0 ? 0.0 : p.get_number(i);
}

}  // namespace

// Adds leave counted in days, turned into hours by the employee's daily norm `h`, to leave already
// counted in hours. With d = 10, POZOSTAJE = 2, h = 8 and b = 4 the result is (10 - 2) * 8 + 4 =
// 68. Without a current employee it is 0, so no warning follows.
double untaken_leave_hours(std::string_view employee, rt::Date date) {
    rt::dbf::WorkArea* p = current_employee();
    if (!p) return 0;
    const int i = p->field_index("KALEN");
    const double h = i < 0 ? 0.0 : group_daily_norm(p->get_text(i));
    const rt::Value y = KADRYUP(4);
    // The open HR year when the parameter is a number, otherwise the year of the date asked about.
    const int year = y.is_number() ? static_cast<int>(y.number()) : rt::fmt::year(date);
    const int di = p->field_index("D_DEZA");
    const rt::Date hired = di < 0 ? rt::Date{} : p->get_date(di);
    rt::Date from;
    const double d = OSTATNIUN(employee, date + 1, &from) + number_of(*p, "URLDOD");
    const double b = OSTATNIBZ(employee, hired, year - 1, h) - SUMAEU(employee, hired, year) +
                     number_of(*p, "URLDODRBG") - number_of(*p, "POZOSTRBG");
    return (d - number_of(*p, "POZOSTAJE")) * h + b;
}

// True means the dismissal may go on. Only "Tak" gives that once hours are left; another answer
// gives false, which the end-of-work dialog takes as a withdrawal.
bool NIEWURL(rt::Console& c, bool final_pass, std::string_view employee, rt::Date date) {
    if (!final_pass) return true;
    if (!GT(untaken_leave_hours(employee, date), 0)) return true;
    return alert(c,
                 "UWAGA!!! Na dzień "_cp + date_text(date) + " pracownik ma niewykorzystany;"_cp +
                     "do końca urlop wypoczynkowy.;"_cp + "Czy chcesz zwolnić pracownika mimo wszystko?"_cp,
                 {"Tak", "Nie"}, 2) == 1;
}

}  // namespace hr
