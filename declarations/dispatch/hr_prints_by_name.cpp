/*
 * Makes the personnel print functions callable by name and connects STARTFUN to the register
 * screens. The lambdas turn loosely typed arguments into the types the prints take, with a wrong
 * type falling back to false, empty text or an empty date, and wrap the returned numbers as
 * integer values. The last step installs the hook through which the register engine reaches
 * STARTFUN.
 */
#include <string>

#include "declarations/dispatch/print_dispatch.hpp"
#include "declarations/hr_prints.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Only a logical true counts, so a number 1 passed as a flag reads as false.
bool flag(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_logical() && v.logical();
}
std::string text_at(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? v.text() : std::string();
}
rt::Date date_at(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date{};
}
Value lines(const std::vector<std::string>& l) {
    Value a = Value::array(0);
    for (const std::string& s : l) a.array_items().emplace_back(s);
    return a;
}

}  // namespace

void register_hr_print_functions(rt::FunctionRegistry& r) {
    r.add("STARTFUN", [](Args a) { return Value(STARTFUN(arg(a, 0))); });
    r.add("GOPRINT", [](Args a) {
        GOPRINT(std::string(rt::fmt::alltrim(text_at(a, 0))), flag(a, 1), arg(a, 2));
        return Value();
    });
    r.add("KARTA", [](Args a) {
        // An argument that is not text gives a single blank, not the empty text that text_at would
        // give.
        const Value& s = arg(a, 0);
        return lines(KARTA(s.is_text() ? s.text() : std::string(" ")));
    });
    // The two texts are the third and fourth arguments of the call; the second is not read.
    r.add("ZXOUTLINE", [](Args a) { return ZXOUTLINE(arg(a, 0), text_at(a, 2), text_at(a, 3)); });
    r.add("PREWIDEF", [](Args a) { return PREWIDEF(arg(a, 0), flag(a, 1)); });
    r.add("PRINTKARTA", [](Args a) { return Value::integer(PRINTKARTA(flag(a, 0))); });
    r.add("PRLISTA", [](Args a) { return Value::integer(PRLISTA(flag(a, 0))); });
    r.add("PRLISTAZW", [](Args a) { return Value::integer(PRLISTAZW(flag(a, 0))); });
    r.add("PRINTPOPZ", [](Args a) { return Value::integer(PRINTPOPZ(flag(a, 0))); });
    r.add("PRINTAB", [](Args a) { return Value::integer(PRINTAB(flag(a, 0))); });
    r.add("PRINTUSKARB",
          [](Args a) { return Value::integer(PRINTUSKARB(flag(a, 0), text_at(a, 1), text_at(a, 2), text_at(a, 3))); });
    r.add("PRINTABNIES", [](Args a) { return Value::integer(PRINTABNIES(flag(a, 0), date_at(a, 1), date_at(a, 2))); });

    r.add("PRINTABSWYDR", [](Args a) {
        AbsenceFilter f;
        f.from_no = text_at(a, 1);
        f.to_no = text_at(a, 2);
        f.from = date_at(a, 3);
        f.to = date_at(a, 4);
        f.department = std::string(rt::fmt::rtrim(text_at(a, 5)));
        // An argument that is not an array leaves the list of kinds empty, and elements that are
        // not text are skipped. Trailing blanks are cut, so a padded code such as "AB  " becomes
        // "AB".
        if (const Value& k = arg(a, 6); k.is_array())
            for (const Value& v : k.array_items())
                if (v.is_text()) f.kinds.push_back(std::string(rt::fmt::rtrim(v.text())));
        // The status is set only for a non-empty text; otherwise the filter keeps its initial
        // state.
        if (const std::string s = text_at(a, 7); !s.empty()) f.status = s;
        return Value::integer(PRINTABSWYDR(flag(a, 0), f));
    });

    r.add("PRINTSTAT", [](Args a) { return Value::integer(PRINTSTAT(flag(a, 0))); });
    r.add("PRINTZAS", [](Args a) { return Value::integer(PRINTZAS(flag(a, 0))); });

    // The three form prints share one body. Each lambda holds its own copy of the name and uses it
    // at call time to pick the function, with PRZASWFORM as the remaining case.
    for (const char* name : {"PRFORM", "PRDOLARFORM", "PRZASWFORM"})
        r.add(name, [name = std::string(name)](Args a) {
            const std::string path = text_at(a, 0);
            const bool preview = flag(a, 1);
            const std::optional<int> n = name == "PRFORM"        ? PRFORM(path, preview)
                                         : name == "PRDOLARFORM" ? PRDOLARFORM(path, preview)
                                                                 : PRZASWFORM(path, preview);
            // A print that returns no number gives NIL, which the caller can tell apart from a
            // result of 0.
            return n ? Value::integer(*n) : Value();
        });

    // Starts from the hooks that register_hooks returns and replaces only start_fun, so the others
    // are handed back as they were. The hook drops the result of STARTFUN.
    auto h = register_hooks();
    h.start_fun = [](const Value& letter) { STARTFUN(letter); };
    set_register_hooks(std::move(h));
}

}  // namespace hr
