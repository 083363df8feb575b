/*
 * Makes the absence calculations callable by name with loosely typed arguments. The functions
 * added here turn their argument list into typed values, with defaults for optional ones, call the
 * C++ function of the same name and wrap its result as a Value. ROZLICZURLOP also works from the
 * current PRACOW and ABSENC rows, so those must be positioned before the call.
 */
#include "employees/absences/absences_by_name.hpp"

#include "employees/absences/absence_checks.hpp"
#include "employees/absences/absence_limits.hpp"
#include "employees/absences/absence_register.hpp"
#include "employees/absences/leave_settlement.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/args.hpp"
#include "worktime/absence_days.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

rt::Date date_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_date()) bad_args(fn, a);
    return v.date();
}

// ROZLICZURLOP(mode, values, days, @hours): the current employee; for "A" and "K" the current ABSENC row is the
// row being changed.
Value rozliczurlop(Args a) {
    const std::string mode = text_or(a, 0, "D");
    const int days = int_or(a, 2, 0);
    const double hours = num_or(a, 3, 0);
    rt::dbf::WorkArea* pw = current_row("PRACOW");
    if (pw == nullptr) return Value(false);
    auto e = find_absence_employee(pw->get_text(pw->field_index("NREWID")));
    if (!e) return Value(false);
    std::optional<AbsenceRow> old;
    if (mode != "D")
        if (rt::dbf::WorkArea* aw = current_row("ABSENC")) old = absence_row(*aw);
    SettlementResult r =
        ROZLICZURLOP(mode.empty() ? 'D' : mode[0], *e, absence_reference_year(*e), days, hours, old, absence_ui());
    // The hours go back through the fourth argument, with two decimals, when the caller passed
    // one; this happens after a refused settlement too.
    if (a.size() > 3) a[3] = Value::number(r.hours, 2);
    return Value(r.accepted);
}

}  // namespace

void register_absence_functions(rt::FunctionRegistry& r) {
    r.add("DAYSI", [](Args a) {
        // The fifth argument decides whether DAYSI gets show_alert to speak through; by default
        // its hook is empty.
        return Value::integer(DAYSI(text_or(a, 0), date_arg(a, 1, "DAYSI"), date_arg(a, 2, "DAYSI"), text_or(a, 3),
                                    logical_or(a, 4, false) ? AlertHook(show_alert) : AlertHook()));
    });
    r.add("DATASI", [](Args a) {
        return Value(DATASI(text_or(a, 0), date_arg(a, 1, "DATASI"), int_or(a, 2, 0), text_or(a, 3)));
    });
    r.add("KONDAB", [](Args a) {
        const Value& d = arg(a, 1);
        const Value& s = arg(a, 2);
        const std::string mode = text_or(a, 3, "D");
        // Unlike date_arg, this lets a value that is not a date through as an empty date.
        return Value(KONDAB(int_or(a, 0, 1), d.is_date() ? d.date() : rt::Date{}, s.is_date() ? s.date() : rt::Date{},
                            mode.empty() ? 'D' : mode[0], logical_or(a, 4, false)));
    });
    r.add("SPRLIMABS", [](Args a) {
        // Only a positive row number counts: a missing, zero or negative one becomes 0, where a
        // plain cast would turn -1 into 4294967295.
        const auto own = int_opt(a, 6);
        rt::Array out;
        for (auto& t : SPRLIMABS(text_or(a, 0), date_arg(a, 1, "SPRLIMABS"), date_arg(a, 2, "SPRLIMABS"), text_or(a, 3),
                                 text_or(a, 4), num_opt(a, 5), own && *own > 0 ? static_cast<std::uint32_t>(*own) : 0))
            out.push_back(Value(std::move(t)));
        return Value::array(std::move(out));
    });
    r.add("ROZLICZURLOP", rozliczurlop);
    register_absence_register_functions(r);
}

}  // namespace hr
