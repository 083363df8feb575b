/*
 * Copies one employee's row into a plain struct, so that the caller can go on computing without
 * holding the employee table. A table that cannot be used and a number that is not found both give
 * nullopt.
 */
#include "employees/year/year_employee.hpp"

#include <cmath>

#include "catalog/table_use.hpp"
#include "runtime/format/strings.hpp"

namespace hr {

namespace {
constexpr int kPracow = 150;
constexpr int kByNumber = 8;  // PRNREWID: NREWID
}  // namespace

std::optional<YearEmployee> find_year_employee(std::string_view number) {
    TableUse use(kPracow, "PRACOW", kByNumber);
    if (!use.ok()) return std::nullopt;
    auto& wa = use.wa();
    // The number is padded to the six characters of the key, so a trimmed number is found as well.
    if (!wa.seek(rt::Value(rt::fmt::padr(number, 6)), false) || wa.eof()) return std::nullopt;
    // In these three readers a field the table lacks gives an empty text, an empty date or 0.
    auto text = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? std::string() : wa.get_text(i);
    };
    auto date = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? rt::Date() : wa.get_date(i);
    };
    auto whole = [&](const char* f) {
        int i = wa.field_index(f);
        return i < 0 ? 0 : static_cast<int>(std::lround(wa.get_number(i)));
    };
    YearEmployee e;
    e.number = text("NREWID");
    e.surname = text("NAZWISKO");
    e.first_name = text("IMIE");
    e.group = text("KALEN");
    e.hire = date("D_DEZA");
    e.dismissal = date("D_ZW");
    e.seniority_start = date("D_ST");
    e.birth = date("D_UR");
    e.contract_end = date("D_ROZWUM");
    e.school_years = whole("LATAN");
    e.used_before = whole("URLDOT");
    e.female = text("PLEC") == "K";
    return e;
}

}  // namespace hr
