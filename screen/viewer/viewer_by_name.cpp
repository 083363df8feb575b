/*
 * Makes the viewer and its line routines callable by name. Each entry takes its arguments with a
 * default for a missing one, calls the routine and wraps the result in a Value. The line routines
 * go through on_lines to the viewer open at that moment, while FREADLN reads from the handle it is
 * given.
 */
#include "screen/viewer/viewer_by_name.hpp"

#include "runtime/xbase/args.hpp"
#include "screen/viewer/file_lines.hpp"
#include "screen/viewer/viewer.hpp"

namespace hr {

using rt::Value;
using namespace rt::args;

namespace {

// A line routine on the viewer open now; `none` without one.
template <typename F>
Value on_lines(F f, Value none) {
    // Looked up at each call, not at registration, because the viewer in question opens and closes
    // in between.
    FileLines* lines = open_file_lines();
    return lines ? f(*lines) : none;
}

}  // namespace

void register_viewer_functions(rt::FunctionRegistry& r) {
    r.add("VIEWFILE", [](Args a) {
        VIEWFILE(text_or(a, 0));
        return Value();
    });
    r.add("VIEWTXT", [](Args a) {
        VIEWTXT(text_or(a, 0), int_or(a, 1, 0), int_or(a, 2, 0), int_or(a, 3, 0), int_or(a, 4, 0));
        return Value();
    });
    r.add("FILEGOFIRST", [](Args) {
        return on_lines(
            [](FileLines& l) {
                l.go_first();
                return Value::integer(0);
            },
            Value());
    });
    r.add("FILEGOLAST", [](Args) {
        return on_lines(
            [](FileLines& l) {
                l.go_last();
                return Value::integer(l.position());
            },
            Value());
    });
    r.add("FILESKIP", [](Args a) {
        // Without an argument the step is one line forwards.
        const long n = int_or(a, 0, 1);
        return on_lines([n](FileLines& l) { return Value::integer(l.skip(n)); }, Value::integer(0));
    });
    r.add("GONEXTLN", [](Args) { return on_lines([](FileLines& l) { return Value(l.next()); }, Value(false)); });
    r.add("GOPREVLN", [](Args) { return on_lines([](FileLines& l) { return Value(l.previous()); }, Value(false)); });
    r.add("FREADLN", [](Args a) {
        std::string line;
        const int n = int_or(a, 2, static_cast<int>(kViewLineBytes));
        // The count is tested before the cast, since a negative one would turn into a huge size.
        const bool ok = n > 0 && FREADLN(int_or(a, 0, -1), line, static_cast<std::size_t>(n));
        // The line goes back through the second argument, if the call has one; after a failed read
        // that is an empty text.
        if (a.size() > 1) a[1] = Value(ok ? line : std::string());
        return Value(ok);
    });
    r.add("FRWDSRCH", [](Args a) {
        const std::string t = text_or(a, 0);
        const bool cs = logical_or(a, 1, false);
        return on_lines([&](FileLines& l) { return Value(search_lines(l, t, cs, true)); }, Value(false));
    });
    r.add("BKWDSRCH", [](Args a) {
        const std::string t = text_or(a, 0);
        const bool cs = logical_or(a, 1, false);
        return on_lines([&](FileLines& l) { return Value(search_lines(l, t, cs, false)); }, Value(false));
    });
}

}  // namespace hr
