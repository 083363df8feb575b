// The JSON reader and writer, callable by name.
#include "integration/json/json.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using rt::args::Args;

// An inner step by name: a text that is not one holds no value.
rt::Function step(JsonPair (*fn)(std::string_view)) {
    // The lambda copies the function pointer, so one wrapper serves all six steps registered
    // below.
    return [fn](Args a) {
        const Value& v = rt::args::arg(a, 0);
        // A default JsonPair carries NIL and position -1, so a number or a missing argument gives
        // the caller the same pair as a text that holds no complete value.
        return (v.is_text() ? fn(v.text()) : JsonPair{}).to_array();
    };
}

}  // namespace

void register_json_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    // A value that is not text gives NIL, as unreadable JSON does; U_TOJSON below takes a value of
    // whatever type.
    r.add("U_FROMJSON", [](Args a) { return arg(a, 0).is_text() ? U_FROMJSON(arg(a, 0).text()) : Value(); });
    r.add("U_TOJSON", [](Args a) { return Value(U_TOJSON(arg(a, 0))); });
    r.add("U_ESCPJSONSTR", [](Args a) { return Value(U_ESCPJSONSTR(text_or(a, 0))); });
    // Without a second argument the indent is 0, which means a tab for each level.
    r.add("U_JSONPRETTIFY", [](Args a) { return Value(U_JSONPRETTIFY(text_or(a, 0), int_or(a, 1, 0))); });
    r.add("U_JSONMINIFY", [](Args a) { return Value(U_JSONMINIFY(text_or(a, 0))); });
    r.add("U_READJSONFILE", [](Args a) {
        return arg(a, 0).is_text() ? U_READJSONFILE(arg(a, 0).text(), logical_or(a, 1, true)) : Value();
    });
    r.add("GETJSONVAL", step(&GETJSONVAL));
    r.add("JSONARR", step(&JSONARR));
    r.add("JSONOBJ", step(&JSONOBJ));
    r.add("JSONSTR", step(&JSONSTR));
    r.add("JSONNUM", step(&JSONNUM));
    r.add("JSONTFN", step(&JSONTFN));
}

}  // namespace hr
