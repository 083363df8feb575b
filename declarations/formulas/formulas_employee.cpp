// The formulas over an employee record: the leave figures of the open HR year, the disability degree, the bank
// look-ups, and the small text helpers.
#include <algorithm>
#include <cstdlib>

#include "catalog/table_use.hpp"
#include "declarations/formulas/formulas.hpp"
#include "declarations/print_support.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/disability/disability.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/table_ids.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/workarea_access.hpp"

namespace hr {

namespace {

// A field of the current work area's record by name; a missing field is the runtime's error naming it.
rt::Value current_field(std::string_view name) {
    // The slot is searched on every call, with no cache as in the payroll formulas, so it cannot
    // go stale when tables open or close.
    rt::WorkAreaAccess* access = rt::workarea_access();
    if (!access) rt::throw_error(rt::EG_NOALIAS, rt::base_sub::kNoAlias, "No table layer", std::string(name));
    const int area = access->current_area();
    const int slot = area > 0 ? access->field_slot(area, name) : -1;
    if (slot < 0)
        rt::throw_error(rt::EG_NOVAR, rt::base_sub::kNoVariable, "Variable does not exist", std::string(name));
    rt::Value v;
    access->read_field(area, slot, v);
    return v;
}
// A field of another type gives an empty text, but a missing field still raises the error; the
// date and number readers below behave alike.
std::string record_text(std::string_view name) {
    rt::Value v = current_field(name);
    return v.is_text() ? v.text() : std::string();
}
rt::Date record_date(std::string_view name) {
    rt::Value v = current_field(name);
    return v.is_date() ? v.date() : rt::Date{};
}
double record_number(std::string_view name) {
    rt::Value v = current_field(name);
    return v.is_number() ? v.number() : 0.0;
}

// The leave of the current record: dismissed when the dismissal date is set.
LeaveSummary current_leave() {
    // All six fields must exist in the current table, even for a function that needs just one
    // figure. The summary is worked out again on each call, so it follows the current record and
    // the open HR year.
    EmployeeLeave e;
    e.number = record_text("NREWID");
    e.hire = record_date("D_DEZA");
    e.dismissal = record_date("D_ZW");
    e.dismissed = !e.dismissal.empty();
    e.used_days = record_number("POZOSTAJE");
    e.used_hours = record_number("POZOSTRBG");
    e.group = record_text("KALEN");
    return leave_summary(e, hr_year());
}

// The @E picture writes a decimal comma, so 12.5 hours appear as 12,50, padded on the left to the
// width of the picture.
std::string european(double hours) { return prints::pictured(rt::Value::number(hours, 2), "@E 99999.99"); }

// The employee's field found by number in the employee table (order 8, by number alone), or blanks of its width.
std::string employee_field(const rt::Value& number, std::string_view name) {
    std::string key;
    if (number.is_number()) {
        // The key is right-aligned in six places: 42 becomes four blanks and "42". A fraction is
        // dropped by the cast, and text is trimmed first so that both forms give the same key.
        key = rt::fmt::padl(std::to_string(static_cast<long long>(number.number())), 6);
    } else if (number.is_text()) {
        key = rt::fmt::padl(rt::fmt::trim_blanks(number.text()), 6);
    }
    TableUse use(kPracowId, "PRACOW", 8);
    // A table that cannot be used, or lacks a field, gives an empty string; an unknown employee
    // gives blanks of the field's width, which keeps report columns aligned.
    if (!use.ok()) return {};
    rt::dbf::WorkArea& wa = use.wa();
    const int f = wa.field_index(name), nr = wa.field_index("NREWID");
    if (f < 0 || nr < 0) return {};
    const std::string blanks(static_cast<std::size_t>(wa.field(f).len), ' ');
    // An argument that is neither number nor text leaves the key empty and is not searched. The
    // number is compared again after the seek, so only an exact match supplies the field.
    if (key.empty() || !wa.seek(rt::Value(key)) || wa.get_text(nr) != key) return blanks;
    return wa.get_text(f);
}

}  // namespace

int STUROK(const std::string& yymm) {
    const std::string yy = yymm.substr(0, std::min<std::size_t>(2, yymm.size()));
    const int n = std::atoi(yy.c_str());
    // The first digit alone picks the century: "9912" gives 1900 + 99, while "8901" gives 2000 +
    // 89. An empty text gives 2000.
    return (yy.empty() || yy[0] != '9' ? 2000 : 1900) + n;
}

std::string KODPOCZT(const rt::Value& code) {
    const std::string c = code.is_text() ? rt::fmt::trim_blanks(code.text()) : std::string();
    // Six is the width of the picture below, so an empty code takes as much room as "12-345", made
    // from "12345".
    if (c.empty()) return std::string(6, ' ');
    return prints::pictured(rt::Value(c), "@R 99-999");
}

std::string WDINWALIDA() {
    const rt::Value* source = rt::memvars().find("DEF_ZB1");
    // In this case the current record is a row of the disability history and holds the degree in
    // GINV. Otherwise INWALIDA finds it from the employee's number and the date in D_ZW.
    if (source && source->is_text() && rt::upper(rt::fmt::trim_blanks(source->text())) == "POPI")
        return WYSWINW(current_field("GINV"));
    return WYSWINW(INWALIDA(record_text("NREWID"), record_date("D_ZW")));
}

std::string WDBANK(const rt::Value& number) { return employee_field(number, "BANK"); }
std::string WDNRRACH(const rt::Value& number) { return employee_field(number, "NRRACH"); }

// This function and those below need an employee record to be current, and each works out the
// whole summary for itself.
int LWDLICZUNAL() { return current_leave().entitlement_days; }
// Right-aligned in four places, so 26 becomes two blanks and "26".
std::string WDLICZURLNAL() { return rt::fmt::padl(std::to_string(LWDLICZUNAL()), 4); }
std::string WDDATAURL() { return prints::dtoc(current_leave().entitlement_date); }
double LWDLICZUBIEZ() { return current_leave().remaining_hours; }
std::string WDLICZURLBIEZ() { return european(LWDLICZUBIEZ()); }
std::string SWDLICZBIEZ() { return current_leave().remaining_text(); }
double LWDLICZUZAL() { return current_leave().overdue_hours; }
std::string WDLICZURLZAL() { return european(LWDLICZUZAL()); }
std::string SWDLICZZAL() { return current_leave().overdue_text(); }

}  // namespace hr
