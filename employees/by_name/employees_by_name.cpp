/*
 * Publishes the employee functions to callers that know them by name. An adapter reads its
 * arguments by position, converts them to C++ types, calls the function and wraps the result in a
 * Value. The local readers end in bad_args on a wrong type, while the "_or" readers supply a
 * fallback. The adapters written here capture nothing, so whatever state a call needs comes from
 * its arguments or from the function behind it. Further names are added to the same registry by
 * the register functions of the neighbouring areas.
 */
#include "employees/by_name/employees_by_name.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "employees/absences/absences_by_name.hpp"
#include "employees/by_name/leave_by_name.hpp"
#include "employees/card_register/card_form_by_name.hpp"
#include "employees/card_register/card_register_by_name.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/dictionaries_by_name.hpp"
#include "employees/disability/disability.hpp"
#include "employees/dispatch/dispatch_by_name.hpp"
#include "employees/family/family.hpp"
#include "employees/field_checks.hpp"
#include "employees/group_pay/group_pay.hpp"
#include "employees/history.hpp"
#include "employees/history/history_registers.hpp"
#include "employees/history/row_on_date.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/loan_fund/loan_fund.hpp"
#include "employees/parameters/parameters.hpp"
#include "employees/per_employee/per_employee.hpp"
#include "employees/seniority.hpp"
#include "employees/seniority_start.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "employees/utilities.hpp"
#include "employees/year/year_by_name.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// A date argument; NIL is the empty date.
rt::Date date_or_empty(Args a, std::size_t i, const char* fn) {
    // Only NIL becomes the empty date; an empty text in a date position is an error here, unlike
    // in the more lenient date reader of the leave functions.
    const Value& v = arg(a, i);
    if (v.is_nil()) return {};
    if (!v.is_date()) bad_args(fn, a);
    return v.date();
}
std::string text(Args a, std::size_t i, const char* fn) {
    // NIL is not text, so an omitted argument is refused as well. Positions that may be left out
    // are read with text_or instead.
    const Value& v = arg(a, i);
    if (!v.is_text()) bad_args(fn, a);
    return v.text();
}

// The fraction is dropped, not rounded: 7.9 gives 7. The conversion relies on bad_args not
// returning.
int whole(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_number()) bad_args(fn, a);
    return static_cast<int>(v.number());
}
// A code type: a number, or its text as the keys hold it (" 9").
int code_type(Args a, std::size_t i, const char* fn) {
    // atoi skips the leading blank, so " 9" and 9 name the same type. Text without leading digits
    // gives 0 and is not refused; a value that is neither text nor number fails in whole().
    const Value& v = arg(a, i);
    if (v.is_text()) return std::atoi(v.text().c_str());
    return whole(a, i, fn);
}
// The order of the list is kept, and an empty list becomes an empty array rather than NIL.
Value dates(const std::vector<rt::Date>& list) {
    rt::Array out;
    for (rt::Date d : list) out.emplace_back(d);
    return Value::array(std::move(out));
}

}  // namespace

void register_employee_functions(rt::FunctionRegistry& r) {
    register_dictionary_functions(r);
    register_family_functions(r);
    register_disability_functions(r);
    register_parameter_functions(r);
    register_group_pay_functions(r);
    // Only the first argument is checked; the second goes on as the raw Value, and the function's
    // own Value comes back unwrapped.
    r.add("CONTAINER", [](Args a) {
        if (!arg(a, 0).is_number()) bad_args("CONTAINER", a);
        return CONTAINER(static_cast<int>(arg(a, 0).number()), arg(a, 1));
    });
    r.add("PODAJSTAZ",
          [](Args a) { return Value(PODAJSTAZ(date_or_empty(a, 0, "PODAJSTAZ"), date_or_empty(a, 1, "PODAJSTAZ"))); });
    r.add("F_PESEL", [](Args a) { return Value(F_PESEL(date_or_empty(a, 0, "F_PESEL"))); });
    r.add("F_CZYPESEL",
          [](Args a) { return Value(F_CZYPESEL(text(a, 0, "F_CZYPESEL"), date_or_empty(a, 1, "F_CZYPESEL"))); });
    r.add("SPRDATE",
          [](Args a) { return Value(SPRDATE(date_or_empty(a, 0, "SPRDATE"), date_or_empty(a, 1, "SPRDATE"))); });
    r.add("SPRD_UR", [](Args a) { return Value(SPRD_UR(date_or_empty(a, 0, "SPRD_UR"))); });
    // The number is mandatory because it has no sensible fallback, while an omitted flag counts as
    // false.
    r.add("ETATD", [](Args a) {
        if (!arg(a, 0).is_number()) bad_args("ETATD", a);
        return Value(ETATD(arg(a, 0).number(), logical_or(a, 1, false)));
    });
    r.add("SPRD_UM", [](Args a) {
        return Value(SPRD_UM(text_or(a, 0), date_or_empty(a, 1, "SPRD_UM"), date_or_empty(a, 2, "SPRD_UM")));
    });
    r.add("SPRUCZRO", [](Args a) { return Value(SPRUCZRO(int_or(a, 0, 0), date_or_empty(a, 1, "SPRUCZRO"))); });
    r.add("DATAZAT", [](Args a) {
        return Value(DATAZAT(text_or(a, 0), date_or_empty(a, 1, "DATAZAT"), date_or_empty(a, 2, "DATAZAT")));
    });
    // The two results travel as one array, and callers depend on the order: the total first, the
    // part in the firm second.
    r.add("LICZSTAZ", [](Args a) {
        SeniorityStart s = LICZSTAZ(text_or(a, 0), date_or_empty(a, 1, "LICZSTAZ"));
        return Value::array(rt::Array{Value(s.total), Value(s.in_firm)});
    });
    r.add("NEXTRM", [](Args a) { return Value(NEXTRM(text(a, 0, "NEXTRM"))); });
    r.add("PREVRM", [](Args a) { return Value(PREVRM(text(a, 0, "PREVRM"))); });

    r.add("SPRD_URL",
          [](Args a) { return Value(SPRD_URL(date_or_empty(a, 0, "SPRD_URL"), date_or_empty(a, 1, "SPRD_URL"))); });

    // code tables, labels, pictures, rights, card labels
    r.add("CZYTAJKOD", [](Args a) {
        std::optional<int> width;
        if (arg(a, 2).is_number()) width = static_cast<int>(arg(a, 2).number());
        return Value(CZYTAJKOD(code_type(a, 0, "CZYTAJKOD"), text_or(a, 1), width));
    });
    // The code type may be text or a number, but the two values after it must be numbers; the
    // result is already a Value.
    r.add("INICTABKODY", [](Args a) {
        return INICTABKODY(code_type(a, 0, "INICTABKODY"), whole(a, 1, "INICTABKODY"), whole(a, 2, "INICTABKODY"));
    });
    r.add("INICKODYTAB", [](Args a) {
        return INICKODYTAB(code_type(a, 0, "INICKODYTAB"), whole(a, 1, "INICKODYTAB"), whole(a, 2, "INICKODYTAB"));
    });
    r.add("INICTABKALEN", [](Args) { return INICTABKALEN(); });
    r.add("WYSWSKROT", [](Args a) { return Value(WYSWSKROT(arg(a, 0), arg(a, 1))); });
    r.add("FRMGB", [](Args a) { return Value(FRMGB(text(a, 0, "FRMGB"))); });
    r.add("NOWYFORMAT", [](Args a) { return Value(NOWYFORMAT(text_or(a, 0))); });
    r.add("STARYFORMAT", [](Args a) { return Value(STARYFORMAT(text_or(a, 0))); });
    // The second argument of Value::number is the count of decimals, so this result is presented
    // as a whole number.
    r.add("PUPRPLA", [](Args) { return Value::number(PUPRPLA(), 0); });
    r.add("PODAJSTAWKE", [](Args a) { return Value(PODAJSTAWKE(text_or(a, 0))); });
    // The function returns nothing, yet a registered name has to give a Value, hence the empty
    // one.
    r.add("NAPISZSTAWKE", [](Args a) {
        NAPISZSTAWKE(text_or(a, 0));
        return Value();
    });
    r.add("NAPISZDODATEK", [](Args a) {
        NAPISZDODATEK(text_or(a, 0));
        return Value();
    });
    r.add("LICZDOURL", [](Args a) { return Value::number(LICZDOURL(text_or(a, 0)), 0); });
    r.add("ASLOWINIT", [](Args a) { return ASLOWINIT(text_or(a, 0), arg(a, 1)); });
    r.add("PISZURLOP", [](Args a) {
        if (!arg(a, 0).is_number()) bad_args("PISZURLOP", a);
        return Value(PISZURLOP(arg(a, 0).number(), text_or(a, 1)));
    });

    // employment history on a date
    r.add("POPSSZUK", [](Args a) { return Value(POPSSZUK(text(a, 0, "POPSSZUK"), date_or_empty(a, 1, "POPSSZUK"))); });
    // Number and date readers differ in strictness here: the first text is required, the third has
    // a fallback, and either date may be NIL.
    r.add("STANWDNIU", [](Args a) {
        return Value(STANWDNIU(text(a, 0, "STANWDNIU"), date_or_empty(a, 1, "STANWDNIU"), text_or(a, 2),
                               date_or_empty(a, 3, "STANWDNIU")));
    });

    // the due-leave driver
    r.add("LICZURLOP", [](Args a) {
        LICZURLOP(text(a, 0, "LICZURLOP"), whole(a, 1, "LICZURLOP"));
        return Value();
    });
    // All four arguments are required, so a call with one missing stops before anything is
    // deleted.
    r.add("USUNURLOP", [](Args a) {
        return Value(USUNURLOP(text(a, 0, "USUNURLOP"), text(a, 1, "USUNURLOP"), whole(a, 2, "USUNURLOP"),
                               whole(a, 3, "USUNURLOP")));
    });
    // The two whole numbers are required; the last one may be omitted and then counts as 0.
    r.add("NALICZURLOP", [](Args a) {
        NALICZURLOP(whole(a, 0, "NALICZURLOP"), whole(a, 1, "NALICZURLOP"), num_or(a, 2, 0.0));
        return Value();
    });
    // The three dates may be NIL and arrive as empty dates; the resulting dates are handed back as
    // an array.
    r.add("WYPELDURL", [](Args a) {
        return dates(WYPELDURL(whole(a, 0, "WYPELDURL"), date_or_empty(a, 1, "WYPELDURL"),
                               date_or_empty(a, 2, "WYPELDURL"), date_or_empty(a, 3, "WYPELDURL")));
    });
    // Each change becomes a nested array of date, FTE and position, in that order. The FTE carries
    // three decimals, so three quarters reads 0.750 and is not shortened for display.
    r.add("POPSZMIANY", [](Args a) {
        rt::Array out;
        for (const auto& c : POPSZMIANY(text(a, 0, "POPSZMIANY")))
            out.push_back(Value::array(rt::Array{Value(c.date), Value::number(c.fte, 3), Value(c.position)}));
        return Value::array(std::move(out));
    });
    // The two numbers in the middle may be left out and count as 0, but the text after them is
    // required, so a caller skipping them must still keep its position.
    r.add("DOPISZURLOP", [](Args a) {
        return Value(DOPISZURLOP(text(a, 0, "DOPISZURLOP"), date_or_empty(a, 1, "DOPISZURLOP"), num_or(a, 2, 0.0),
                                 num_or(a, 3, 0.0), text(a, 4, "DOPISZURLOP")));
    });
    // These calls only add names to the registry; the leave rules and the leave register come in
    // through register_leave_functions.
    register_dispatch_functions(r);
    register_card_form_functions(r);
    register_card_register_functions(r);
    register_per_employee_functions(r);
    register_history_functions(r);
    register_leave_functions(r);
    register_year_functions(r);
    register_absence_functions(r);
    register_user_register_functions(r);
    register_loan_fund_functions(r);
}

}  // namespace hr
