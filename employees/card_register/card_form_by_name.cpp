/*
 * Makes the card form's functions callable with untyped argument lists: an entry unpacks its
 * arguments, calls the typed function and packs the result. A card arrives as an array value and
 * becomes a CardValue for the call; where the function may change it, it is turned back into an
 * array and stored in the same argument slot, which is how the caller sees the edits. Arguments of
 * the wrong type mostly fall back to a default, while a form field that has to exist goes to
 * bad_args. The card position, and a page left out, come from shared state.
 */
#include "employees/card_register/card_form_by_name.hpp"

#include "employees/card/card_fields.hpp"
#include "employees/card/card_numbers.hpp"
#include "employees/card/card_save.hpp"
#include "employees/card/card_value.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/container.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/expr.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Only the first character counts: "D1" gives 'D'. A missing, non-text or empty argument gives
// 'A', the update mode.
char mode_of(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() && !v.text().empty() ? v.text()[0] : 'A';
}
rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date();
}
// The value array is the fourth argument of the register callbacks (written back by reference).
Value& values_arg(Args a, std::size_t i) {
    static Value none;
    return i < a.size() ? a[i] : none;
}
// The reference points into the object held by the argument, so it must not be kept after the
// call's arguments are gone.
BGet& get_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    auto g = v.is_object() ? std::dynamic_pointer_cast<BGet>(v.object()) : nullptr;
    if (!g) bad_args(fn, a);
    return *g;
}
// The form fields of an array of gets.
FormFields gets_arg(Args a, std::size_t i) {
    FormFields out;
    const Value& v = arg(a, i);
    if (!v.is_array()) return out;
    // Items that are not form fields are skipped, so a position in the result need not match the
    // caller's array. The fields are shared, not copied, so a redisplay acts on the caller's own
    // controls.
    for (const Value& item : v.array_items())
        if (item.is_object())
            if (auto g = std::dynamic_pointer_cast<BGet>(item.object())) out.push_back(g);
    return out;
}
// The range is tested before the fraction is cut: 4.7 gives 4, while 5.5, 0 or a non-number gives
// page 1.
int current_page() {
    Value p = CONTAINER(4);
    return p.is_number() && p.number() >= 1 && p.number() <= 5 ? static_cast<int>(p.number()) : 1;
}

}  // namespace

void register_card_form_functions(rt::FunctionRegistry& r) {
    r.add("GTPRACOW", [](Args a) {
        Value& values = values_arg(a, 3);
        CardValue v = CardValue::from_array(values);
        CardView where = CardView::current();
        // A text in the sixth argument replaces just the view; the rest of the current position
        // stays.
        if (arg(a, 5).is_text()) where.view = arg(a, 5).text();
        GTPRACOW(rt::console(), mode_of(a, 1), v, int_or(a, 4, current_page()), where);
        values = v.to_array();
        return Value();
    });
    r.add("WYSWAZATR", [](Args a) {
        Value& values = values_arg(a, 2);
        CardValue v = CardValue::from_array(values);
        WYSWAZATR(rt::console(), date_arg(a, 0), v);
        values = v.to_array();
        return Value(true);
    });
    r.add("POKAZTEXT", [](Args a) {
        POKAZTEXT(rt::console(), int_or(a, 0, 1), CardValue::from_array(arg(a, 1)));
        return Value();
    });
    r.add("USTALPIC1", [](Args a) {
        FormFields gets = gets_arg(a, 0);
        return Value(USTALPIC1(rt::console(), gets, date_arg(a, 1)));
    });
    r.add("ODSWGET", [](Args a) {
        FormFields gets = gets_arg(a, 0);
        std::vector<std::string> names;
        if (arg(a, 1).is_array())
            for (const Value& n : arg(a, 1).array_items())
                if (n.is_text()) names.push_back(n.text());
        if (arg(a, 1).is_text()) names.push_back(arg(a, 1).text());
        ODSWGET(rt::console(), gets, names);
        return Value();
    });
    r.add("SPRKODUS", [](Args a) {
        BGet& g = get_arg(a, 0, "SPRKODUS");
        Value block = arg(a, 1);
        // The block is captured by value. It is run with the single argument "pisz" to show and
        // with no argument otherwise; anything but a block makes the callback do nothing.
        return Value(SPRKODUS(rt::console(), g, [block](bool show) {
            if (block.is_block())
                rt::eval_block(block, show ? std::vector<Value>{Value(std::string("pisz"))} : std::vector<Value>{});
        }));
    });
    r.add("PODPUS", [](Args a) {
        PODPUS(rt::console(), get_arg(a, 0, "PODPUS"));
        return Value();
    });
    r.add("PRACOWNOWY", [](Args a) {
        Value& values = values_arg(a, 3);
        CardValue v = CardValue::from_array(values);
        PRACOWNOWY(v, CardView::current());
        values = v.to_array();
        return Value(true);
    });
    r.add("NPIERWSZY", [](Args) { return Value(NPIERWSZY()); });
    r.add("NOWYN", [](Args a) { return Value(NOWYN(text_or(a, 0))); });
    r.add("SPRNAZWISKO", [](Args a) { return Value(SPRNAZWISKO(mode_of(a, 0), text_or(a, 1), text_or(a, 2))); });
    r.add("SPRD_DEZA",
          [](Args a) { return Value(SPRD_DEZA(logical_or(a, 0, false), date_arg(a, 1), date_arg(a, 2))); });
    r.add("SPRPOPZ", [](Args a) { return Value(SPRPOPZ(text_or(a, 0), date_arg(a, 1))); });
}

}  // namespace hr
