/*
 * Publishes the employee register to callers by name: the entry point, its callbacks, the page
 * frames, the side dialogs and the searches. The entries are thin, turning untyped arguments into
 * typed ones with a default for what is missing and wrapping the result, so the rules stay in the
 * typed functions. Registration also hands over the function that drops the department
 * restriction.
 */
#include "employees/card_register/card_register_by_name.hpp"

#include "employees/card/delete_guard.hpp"
#include "employees/card/header.hpp"
#include "employees/card/pages.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card/search.hpp"
#include "employees/card_register/register.hpp"
#include "employees/card_register/side_dialogs.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/menus/menus.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date();
}
// A missing or non-text argument becomes empty text, which EWIPRACOW then opens as the "PR" view.
std::string mode_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? v.text() : std::string();
}

}  // namespace

void register_card_register_functions(rt::FunctionRegistry& r) {
    r.add("EWIPRACOW", [](Args a) { return Value(EWIPRACOW(mode_arg(a, 0))); });
    // The callbacks come from the same shared object that EWIPRACOW runs, so a call by name and
    // the register itself reach the same code.
    add_callback_functions(r, "PRACOW", card_register());
    r.add("SPRDANEROKU", [](Args a) { return Value(SPRDANEROKU(int_or(a, 0, 0))); });
    r.add("EKR_NAGL", [](Args) {
        EKR_NAGL();
        return Value();
    });
    r.add("PISZ_NAGL", [](Args) {
        PISZ_NAGL();
        return Value();
    });
    r.add("DODAJPOPS", [](Args a) { return Value(DODAJPOPS(text_or(a, 0), date_arg(a, 1), date_arg(a, 2))); });
    r.add("UMOWAWPOPS", [](Args a) { return Value(UMOWAWPOPS(text_or(a, 0), date_arg(a, 1))); });
    r.add("DODZWPOPS", [](Args a) { return Value(DODZWPOPS(text_or(a, 0), date_arg(a, 1))); });
    using Frame = void (*)(std::string_view);
    // The five page frames have one signature, so a table and a loop register them. The function
    // pointer is copied into the lambda, because this local table is gone by the time a frame is
    // called.
    const std::pair<const char*, Frame> frames[] = {{"PRACOWEKR1", PRACOWEKR1},
                                                    {"PRACOWEKR2", PRACOWEKR2},
                                                    {"PRACOWEKR3", PRACOWEKR3},
                                                    {"PRACOWEKR4", PRACOWEKR4},
                                                    {"PRACOWEKR5", PRACOWEKR5}};
    for (const auto& [name, fn] : frames)
        r.add(name, [fn = fn](Args a) {
            fn(mode_arg(a, 0));
            return Value();
        });
    r.add("ADRESKORESP", [](Args) { return Value(ADRESKORESP()); });
    r.add("F_URLDOT", [](Args) { return Value(F_URLDOT()); });
    r.add("WYSWURLOPY", [](Args) { return Value(WYSWURLOPY()); });
    // OCHRONADANYCH([@printed])
    r.add("OCHRONADANYCH", [](Args a) {
        // The address of the caller's own argument slot is passed, so a value can be handed back
        // through it; a call without arguments passes null.
        OCHRONADANYCH(a.empty() ? nullptr : &a[0]);
        return Value();
    });
    r.add("OBSLUGA_FP", [](Args) { return Value(OBSLUGA_FP()); });
    r.add("TEXT_SORT", [](Args a) { return Value(TEXT_SORT(int_or(a, 0, 0))); });
    r.add("WYSWAUSK", [](Args a) {
        // Nil and logical false give false. Any other value counts as true, even the number 0 or
        // an empty text.
        return Value(WYSWAUSK(!arg(a, 0).is_nil() && !(arg(a, 0).is_logical() && !arg(a, 0).logical())));
    });
    r.add("SZUKIND", [](Args a) { return Value::integer(SZUKIND(int_or(a, 0, 1))); });
    r.add("SZUKWAGA", [](Args a) { return Value::number(SZUKWAGA(int_or(a, 0, 1)), 1); });
    // The end of the employee group drops the restriction through its owner.
    set_restriction_drop([] { drop_department_restriction(); });
}

}  // namespace hr
