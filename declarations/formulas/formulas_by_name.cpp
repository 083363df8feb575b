/*
 * Makes the formulas callable by name from report and form texts. Each entry is a thin wrapper
 * that checks or converts its arguments, calls the C++ function and wraps the result in a Value.
 * The wrapper has to fit the unit of the result: hundredths go through money_value, day counts
 * become integers, and leave hours are already plain numbers.
 */
#include "declarations/formulas/formulas_by_name.hpp"

#include "declarations/formulas/formulas.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Hundredths become an amount with two decimals: 12345 gives 123.45.
Value money_value(std::int64_t cents) { return Value::number(static_cast<double>(cents) / 100.0, 2); }
// An optional switch is given when it is there and not .F.
bool switch_given(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    // Only the presence of a value counts, so 0 or an empty text also turns the switch on; .F. and
    // a missing argument leave it off.
    return !v.is_nil() && !(v.is_logical() && !v.logical());
}
double number_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    // There is no default for a missing number: it is reported as a bad argument under the name of
    // the called function.
    if (!v.is_number()) bad_args(fn, a);
    return v.number();
}

}  // namespace

// The quoted names are what the texts use, so renaming one breaks the texts that call it.
void register_formula_functions(rt::FunctionRegistry& r) {
    r.add("F_PLACA", [](Args) { return money_value(F_PLACA()); });
    r.add("F_PINNE", [](Args) { return money_value(F_PINNE()); });
    r.add("F_URLOPY", [](Args) { return money_value(F_URLOPY()); });
    // Already whole days; money_value would divide them by 100 a second time.
    r.add("F_DNIURLOPU", [](Args) { return Value::integer(F_DNIURLOPU()); });
    r.add("F_POTRAC", [](Args) { return money_value(F_POTRAC()); });
    r.add("F_POTURLOPY", [](Args) { return money_value(F_POTURLOPY()); });
    r.add("F_DNIPURLOPY", [](Args) { return Value::integer(F_DNIPURLOPY()); });
    r.add("F_PODSTZUS", [](Args) { return money_value(F_PODSTZUS()); });
    r.add("F_UBEZSPBF", [](Args) { return money_value(F_UBEZSPBF()); });
    r.add("F_ZUBEZSPBF", [](Args) { return money_value(F_ZUBEZSPBF()); });
    r.add("F_UBEZSPZF", [](Args) { return money_value(F_UBEZSPZF()); });
    r.add("F_ZUBEZSPZF", [](Args) { return money_value(F_ZUBEZSPZF()); });
    r.add("F_UBEZSPOL", [](Args) { return money_value(F_UBEZSPOL()); });
    r.add("F_ZUBEZSPOL", [](Args) { return money_value(F_ZUBEZSPOL()); });
    // The argument is an amount in whole units, though the result comes back in hundredths.
    r.add("F_CZUBEZSPOL", [](Args a) { return money_value(F_CZUBEZSPOL(number_arg(a, 0, "F_CZUBEZSPOL"))); });
    r.add("F_UDZIAL", [](Args a) {
        return money_value(
            F_UDZIAL(number_arg(a, 0, "F_UDZIAL"), number_arg(a, 1, "F_UDZIAL"), number_arg(a, 2, "F_UDZIAL")));
    });
    // Left-out switches act like the C++ defaults, so a call without arguments gives the plain
    // sum.
    r.add("F_ZASP", [](Args a) { return money_value(F_ZASP(switch_given(a, 0), switch_given(a, 1))); });
    r.add("F_DNIZASP", [](Args) { return Value::integer(F_DNIZASP()); });
    r.add("F_DNIZMAC", [](Args) { return Value::integer(F_DNIZMAC()); });
    r.add("F_ZASMAC", [](Args) { return money_value(F_ZASMAC()); });
    r.add("F_ZASMACBP", [](Args) { return money_value(F_ZASMACBP()); });
    r.add("F_ZASF", [](Args a) { return money_value(F_ZASF(switch_given(a, 0), switch_given(a, 1))); });
    r.add("F_DNIZASF", [](Args) { return Value::integer(F_DNIZASF()); });
    r.add("F_ZASR", [](Args a) { return money_value(F_ZASR(switch_given(a, 0))); });
    r.add("F_PDPODST", [](Args a) { return money_value(F_PDPODST(switch_given(a, 0))); });

    r.add("STUROK", [](Args a) {
        // The check comes first because STUROK takes a string, whereas KODPOCZT, WDBANK and
        // WDNRRACH accept any Value and sort out the type themselves.
        if (!arg(a, 0).is_text()) bad_args("STUROK", a);
        return Value::integer(STUROK(arg(a, 0).text()));
    });
    r.add("KODPOCZT", [](Args a) { return Value(KODPOCZT(arg(a, 0))); });
    r.add("WDINWALIDA", [](Args) { return Value(WDINWALIDA()); });
    r.add("WDBANK", [](Args a) { return Value(WDBANK(arg(a, 0))); });
    r.add("WDNRRACH", [](Args a) { return Value(WDNRRACH(arg(a, 0))); });

    r.add("LWDLICZUNAL", [](Args) { return Value::integer(LWDLICZUNAL()); });
    r.add("WDLICZURLNAL", [](Args) { return Value(WDLICZURLNAL()); });
    r.add("WDDATAURL", [](Args) { return Value(WDDATAURL()); });
    // The hours are a double in whole units, so they skip money_value and only get two decimals.
    r.add("LWDLICZUBIEZ", [](Args) { return Value::number(LWDLICZUBIEZ(), 2); });
    r.add("WDLICZURLBIEZ", [](Args) { return Value(WDLICZURLBIEZ()); });
    r.add("SWDLICZBIEZ", [](Args) { return Value(SWDLICZBIEZ()); });
    r.add("LWDLICZUZAL", [](Args) { return Value::number(LWDLICZUZAL(), 2); });
    r.add("WDLICZURLZAL", [](Args) { return Value(WDLICZURLZAL()); });
    r.add("SWDLICZZAL", [](Args) { return Value(SWDLICZZAL()); });
}

}  // namespace hr
