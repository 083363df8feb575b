/*
 * Makes the parameter functions callable by name. Each entry added here turns a loosely typed
 * argument list into C++ values, calls the function and wraps its result back into a Value. A date
 * or number argument of another type is not refused: it becomes an empty date or 0, so the
 * functions called have to accept both.
 */
#include "employees/parameters/parameters.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date();
}
// Only the first character counts, so "Days" reads as 'D'. The default stands in for an empty text
// alone; a blank is taken as the letter ' '.
char letter_arg(Args a, std::size_t i, char def) {
    const std::string t = text_or(a, i);
    return t.empty() ? def : t[0];
}
// Anything but a number counts as 0, so DOPISZPARAM called without its last argument gets the
// value 0, not the type's starting value.
double number_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_number() ? v.number() : 0;
}
Value texts(const std::vector<std::string>& list) {
    rt::Array out;
    for (const auto& s : list) out.emplace_back(s);
    return Value::array(std::move(out));
}

}  // namespace

void register_parameter_functions(rt::FunctionRegistry& r) {
    r.add("INICTABPARAM", [](Args a) {
        const auto [labels, codes] = INICTABPARAM(int_or(a, 0, 2), int_or(a, 1, 40));
        return Value::array({texts(labels), texts(codes)});
    });
    r.add("CZYTAJPARAM", [](Args a) { return Value(CZYTAJPARAM(text_or(a, 0), int_or(a, 1, 40))); });
    // DOPISZPARAM(number, hire date, type, from, mode, unit, count, to date, value)
    r.add("DOPISZPARAM", [](Args a) {
        // Without mode and unit the call means 'O' and 'l', a period counted in years.
        return Value(DOPISZPARAM(text_or(a, 0), date_arg(a, 1), text_or(a, 2), date_arg(a, 3), letter_arg(a, 4, 'O'),
                                 letter_arg(a, 5, 'l'), int_or(a, 6, 0), date_arg(a, 7), number_arg(a, 8)));
    });
    r.add("F_KAPAR", [](Args a) {
        const auto v = F_KAPAR(text_or(a, 0), text_or(a, 1), date_arg(a, 2));
        // False for "no row" keeps it apart from a row that holds 0, which comes back as a number.
        return v ? Value::number(*v, 2) : Value(false);
    });
    r.add("F_AKAPAR", [](Args a) {
        rt::Array out;
        for (const auto& [type, value] : F_AKAPAR(text_or(a, 0), date_arg(a, 1)))
            out.push_back(Value::array({Value(type), Value::number(value, 2)}));
        return Value::array(std::move(out));
    });
    r.add("EWIKAPAR", [](Args) { return Value(EWIKAPAR()); });
    r.add("GRUDOPPARA", [](Args) {
        GRUDOPPARA();
        return Value();
    });
    r.add("PRINTKAPAR", [](Args a) { return Value::integer(PRINTKAPAR(logical_or(a, 0, false))); });
    // PRINTKAPARWYDR(from number, to number, start from, start to, end from, end to, department, types, view
    // letter, preview): the rows printed.
    r.add("PRINTKAPARWYDR", [](Args a) {
        ParameterPrintRange range;
        // Numbers are compared as stored, right-aligned to 6: "123" becomes "   123". A blank
        // argument must stay empty, as padding it would turn "no bound" into a bound of six
        // blanks.
        auto number = [&a](std::size_t i) {
            const std::string t = rt::fmt::trimmed(text_or(a, i));
            return t.empty() ? std::string() : rt::fmt::padl(t, 6);
        };
        range.from_number = number(0);
        range.to_number = number(1);
        range.start_from = date_arg(a, 2);
        range.start_to = date_arg(a, 3);
        range.end_from = date_arg(a, 4);
        range.end_to = date_arg(a, 5);
        range.department = rt::fmt::trimmed(text_or(a, 6));
        // Elements that are not texts are passed over, and without an array the list of types
        // stays empty.
        if (arg(a, 7).is_array())
            for (const Value& t : arg(a, 7).array_items())
                if (t.is_text()) range.types.push_back(t.text());
        // The view is one letter; a longer text is cut to its first character and an empty one
        // becomes a blank.
        range.view = text_or(a, 8).empty() ? std::string(" ") : text_or(a, 8).substr(0, 1);
        return Value::integer(PRINTKAPARWYDR(range, logical_or(a, 9, false)));
    });
    r.add("WYDRUKKAPAR", [](Args) { return Value(WYDRUKKAPAR()); });
    r.add("GOKAPAR", [](Args a) {
        GOKAPAR(logical_or(a, 0, false));
        return Value();
    });
    add_callback_functions(r, "KAPAR", parameter_register());
}

}  // namespace hr
