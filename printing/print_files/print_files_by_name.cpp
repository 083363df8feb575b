/*
 * Makes the print functions callable by name: each entry unpacks loosely typed arguments, fills in
 * defaults, calls the C++ function and wraps its result in a Value. Missing arguments become
 * neutral values, such as handle -1 or pages 1 to 9999. CALLPRINT also checks the type of its
 * routines before anything runs.
 */
#include "printing/print_files/print_files_by_name.hpp"

#include "printing/print_files/print_call.hpp"
#include "printing/print_files/print_files.hpp"
#include "printing/printer_services.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

namespace {

// {name, size, date, time, attributes} of a directory listing.
FileEntry entry_of(const Value& v) {
    FileEntry e;
    if (!v.is_array()) return e;
    const auto& a = v.array_items();
    auto at = [&](std::size_t i) -> const Value& {
        static const Value nil;
        return i < a.size() ? a[i] : nil;
    };
    if (at(0).is_text()) e.name = at(0).text();
    // A negative number would not convert to the unsigned size, so anything not above 0 leaves it
    // at 0.
    if (at(1).is_number() && at(1).number() > 0) e.size = static_cast<std::uintmax_t>(at(1).number());
    if (at(2).is_date()) e.date = at(2).date();
    if (at(3).is_text()) e.time = at(3).text();
    return e;
}

// Accepts a block or an array holding nothing but blocks. An empty array passes too, and CALLPRINT
// then returns 0.
bool routines_ok(const Value& v) {
    if (v.is_block()) return true;
    if (!v.is_array()) return false;
    for (const Value& b : v.array_items())
        if (!b.is_block()) return false;
    return true;
}

}  // namespace

void register_print_file_functions(rt::FunctionRegistry& r) {
    r.add("CALLPRINT", [](Args a) {
        if (!routines_ok(arg(a, 0))) bad_args("CALLPRINT", a);
        return Value::number(CALLPRINT(arg(a, 0), logical_or(a, 1, false), arg(a, 2)), 0);
    });
    r.add("PRNVIEWPRN", [](Args a) {
        // A missing or empty mask becomes "*.prn", as in the C++ default.
        const std::string mask = text_or(a, 0);
        return Value(printer_services().PRNVIEWPRN(mask.empty() ? "*.prn" : mask));
    });
    r.add("FILELINE", [](Args a) { return Value(FILELINE(entry_of(arg(a, 0)))); });
    r.add("PRNPAGES", [](Args a) {
        PRNPAGES(text_or(a, 0), arg(a, 1));
        return Value();
    });
    r.add("PRNPAGESP", [](Args a) {
        return Value(PRNPAGESP(int_or(a, 0, -1), int_or(a, 1, 1), int_or(a, 2, 9999), text_or(a, 3)));
    });
    r.add("SZERWIER", [](Args a) { return Value::integer(SZERWIER(int_or(a, 0, -1))); });
    r.add("PRNPAGESP1", [](Args a) {
        // The range stays optional here, unlike for PRNPAGESP, so the function can tell that none
        // was given.
        return Value(
            PRNPAGESP1(int_or(a, 0, -1), int_opt(a, 1), int_opt(a, 2), text_or(a, 3), logical_or(a, 4, false)));
    });
    r.add("PRINTFILE", [](Args a) { return Value(PRINTFILE(text_or(a, 0))); });
    r.add("OPENPRNFILE", [](Args a) { return Value::integer(OPENPRNFILE(text_or(a, 0))); });
    r.add("FILEDEVOUT", [](Args a) {
        FILEDEVOUT(text_or(a, 0));
        return Value();
    });
}

}  // namespace hr
