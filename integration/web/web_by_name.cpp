// The web-service clients and the flat file, callable by name (expressions are their only callers).
#include "integration/web/flat_file.hpp"
#include "integration/web/requests.hpp"
#include "integration/web/web_clients.hpp"
#include "integration/web/web_text.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/sets.hpp"

namespace hr {

namespace {

using rt::Value;
using rt::args::arg;
using rt::args::Args;

// A number or a text as the text a request carries (a shop's client number may come as a number).
std::string text_arg(Args a, std::size_t i) {
    // A number is formatted under the current settings and loses its padding blanks, so 123 is
    // sent as "123". A value of another kind gives "", and the call goes on with it.
    const Value& v = arg(a, i);
    if (v.is_text()) return v.text();
    if (v.is_number()) return std::string(rt::fmt::alltrim(rt::fmt::str(v.num(), rt::settings())));
    return {};
}

// A text is read by stod; a value that is neither date nor text gives an empty date.
rt::Date date_arg(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    if (v.is_date()) return v.date();
    if (v.is_text()) return rt::fmt::stod(v.text());
    return {};
}

// A date of the flat file: a text as given, a date as YYYYMMDD.
std::string flat_date_arg(Args a, std::size_t i) {
    // An empty date becomes "", which GETPP takes as today. A text is passed on unchecked, so its
    // form is left to the function called.
    const Value& v = arg(a, i);
    if (v.is_date()) return v.date().empty() ? std::string() : rt::fmt::dtos(v.date());
    return v.is_text() ? v.text() : std::string();
}

// Keeps "no answer" (Nil) apart from an answer that is an empty text.
Value text_or_nil(const std::optional<std::string>& t) { return t ? Value(*t) : Value(); }

}  // namespace

// Binds each name to a lambda that reads its arguments by position, calls the C++ function and
// wraps the result as a Value. A position used here is part of the interface for expressions, so
// moving one breaks their calls.
void register_web_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    r.add("GETFROMBL", [](Args a) { return GETFROMBL(text_arg(a, 0), date_arg(a, 1)); });
    r.add("GETRFROMBL", [](Args a) { return GETRFROMBL(text_arg(a, 0), date_arg(a, 1)); });
    r.add("VERYNIPAPI", [](Args a) {
        std::string text = text_or(a, 1);
        const auto code = VERYNIPAPI(text_arg(a, 0), text, logical_or(a, 2, false));
        // The second argument is also an output: the text the call left is written back, even when
        // the code is Nil. Without the size check a call with one argument would write past the
        // list.
        if (a.size() > 1) a[1] = Value(text);
        return text_or_nil(code);
    });
    r.add("VERYNIP", [](Args a) {
        std::string text = text_or(a, 1);
        const auto code = VERYNIP(text_arg(a, 0), text, logical_or(a, 2, false), int_or(a, 3, 0));
        if (a.size() > 1) a[1] = Value(text);
        return text_or_nil(code);
    });
    r.add("VERYVIESAPI", [](Args a) {
        std::string text = text_or(a, 1);
        const bool valid = VERYVIESAPI(text_arg(a, 0), text, logical_or(a, 2, false));
        // The same write-back as for VERYNIPAPI, but the result is a logical value and so cannot
        // be Nil.
        if (a.size() > 1) a[1] = Value(text);
        return Value(valid);
    });
    r.add("GETFROMBIR", [](Args a) {
        const auto items = GETFROMBIR(text_arg(a, 0), logical_or(a, 1, false));
        // Nil stands for no result; a result without items becomes an empty array.
        if (!items) return Value();
        rt::Array out;
        for (const std::string& s : *items) out.emplace_back(s);
        return Value::array(std::move(out));
    });
    r.add("GETFROMCEIDG", [](Args a) {
        // Called for its effects only: the expression gets Nil whatever happened.
        GETFROMCEIDG(text_arg(a, 0));
        return Value();
    });
    r.add("GETIDOCLIENT", [](Args a) {
        std::vector<std::string> names;
        // The names come from the third argument; the second is not read. Entries that are not
        // text are left out and later ones move up: {"a", 5, "b"} is passed on as "a", "b".
        // Without an array the list is empty.
        if (arg(a, 2).is_array())
            for (const Value& n : arg(a, 2).array_items())
                if (n.is_text()) names.push_back(n.text());
        const auto texts = GETIDOCLIENT(text_arg(a, 0), names);
        if (!texts) return Value();
        rt::Array out;
        for (const std::string& s : *texts) out.emplace_back(s);
        return Value::array(std::move(out));
    });
    r.add("GETIDOORDER", [](Args a) { return text_or_nil(GETIDOORDER(text_arg(a, 0))); });
    // The number is taken from the third argument, 0 by default; the second is not read.
    r.add("GETIDOSELL", [](Args a) { return text_or_nil(GETIDOSELL(text_arg(a, 0), int_or(a, 2, 0))); });

    r.add("GETPP", [](Args a) { return Value(GETPP(flat_date_arg(a, 0))); });
    r.add("VERYPP", [](Args a) { return VERYPP(text_arg(a, 0), text_arg(a, 1), flat_date_arg(a, 2)); });
    // Passes on the function's number, so -1 for a refusal reaches the expression as a value and
    // not as an error.
    r.add("PREPDIRPP", [](Args a) { return Value::integer(PREPDIRPP(flat_date_arg(a, 0))); });
    r.add("PREPAREPP", [](Args a) { return Value(PREPAREPP(flat_date_arg(a, 0))); });
    r.add("PREPSP", [](Args a) {
        return Value(PREPSP(text_or(a, 0), text_or(a, 1), text_or(a, 2), text_or(a, 3), text_or(a, 4)));
    });
    r.add("DOWNLOADPP", [](Args a) { return Value(DOWNLOADPP(text_or(a, 0))); });
    r.add("EXTRACTPP", [](Args a) { return Value(EXTRACTPP(text_or(a, 0))); });
    r.add("CURL_PROGRESSBAR", [](Args a) {
        CURL_PROGRESSBAR(num_or(a, 0, 0), num_or(a, 1, 0));
        // The C++ function returns nothing, so the expression gets a fixed 0.
        return Value::integer(0);
    });

    // From here to SETIDOORDER the expression gets just the text of the request; nothing is sent.
    r.add("SETZALOGUJ", [](Args a) { return Value(SETZALOGUJ(text_arg(a, 0))); });
    r.add("SETWYLOGUJ", [](Args a) { return Value(SETWYLOGUJ(text_arg(a, 0))); });
    r.add("SETDANESZUKAJ", [](Args a) { return Value(SETDANESZUKAJ(text_arg(a, 0))); });
    r.add("SETPELNYRAPORT", [](Args a) { return Value(SETPELNYRAPORT(text_arg(a, 0), text_arg(a, 1))); });
    r.add("SETGETVALUE", [](Args a) { return Value(SETGETVALUE(text_arg(a, 0))); });
    r.add("SETWERYNIP", [](Args a) { return Value(SETWERYNIP(text_arg(a, 0))); });
    r.add("SETCEIDG", [](Args a) { return Value(SETCEIDG(text_arg(a, 0), text_arg(a, 1))); });
    r.add("SETVIES", [](Args a) { return Value(SETVIES(text_arg(a, 0), text_arg(a, 1))); });
    r.add("SETIDOCLIENT", [](Args a) { return Value(SETIDOCLIENT(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2))); });
    r.add("SETIDOORDER", [](Args a) { return Value(SETIDOORDER(text_arg(a, 0), text_arg(a, 1), text_arg(a, 2))); });
    // The credentials are supplied here, so an expression can neither leave them out nor replace
    // them.
    r.add("WRITERESP", [](Args a) { return Value(WRITERESP(text_or(a, 0), text_or(a, 1), known_credentials())); });
    // Gets the value itself, since turning it into text first would lose its kind.
    r.add("ISNOTEMPTYCHAR", [](Args a) { return Value(ISNOTEMPTYCHAR(arg(a, 0))); });
}

}  // namespace hr
