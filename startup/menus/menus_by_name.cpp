// The menus and their helpers, callable by name.
#include "runtime/xbase/args.hpp"
#include "startup/menus/kto.hpp"
#include "startup/menus/menus.hpp"

namespace hr {

// Makes the menus and their helpers callable by name, turning loosely typed arguments into the C++
// parameters. The menus share one signature, so a single wrapper serves them: a missing or
// non-numeric number becomes 0 and a missing first flag becomes false. The wrapper passes row and
// column by value, so a menu called by name hands no position back. MENUDATA and CHECKMENUPOS work
// on local copies and then store row and column into argument slots 0 and 1, each only if the
// caller passed that slot. Defaults differ by function: MENUDATA takes level -1, WYBOR and AZB
// take 1, KELPDOPEN takes table 0. In the label array of CHECKMENUPOS an element that is not text
// becomes an empty label, which keeps the count and the places of the others.
void register_menu_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    using rt::Value;
    using Menu = int (*)(bool, int, int, int);
    auto menu = [](Menu m) {
        return [m](Args a) {
            auto num = [&](std::size_t i) { return arg(a, i).is_number() ? static_cast<int>(a[i].number()) : 0; };
            return Value::integer(m(logical_or(a, 0, false), num(1), num(2), num(3)));
        };
    };
    r.add("M_MAIN", menu(M_MAIN));
    r.add("M_KARTDODATK", menu(M_KARTDODATK));
    r.add("M_STATZATRUD", menu(M_STATZATRUD));
    r.add("M_WYDRDEF", menu(M_WYDRDEF));
    r.add("M_ADMINISTR", menu(M_ADMINISTR));
    r.add("M_WERYFUN", menu(M_WERYFUN));
    r.add("M_PARSYS", menu(M_PARSYS));
    r.add("M_KODY", menu(M_KODY));
    r.add("M_KODYZUS", menu(M_KODYZUS));
    r.add("M_EWIDEF", menu(M_EWIDEF));
    r.add("M_ZBIORY", menu(M_ZBIORY));
    r.add("M_AZB", menu(M_AZB));
    r.add("MENUDATA", [](Args a) {
        int row = arg(a, 0).is_number() ? static_cast<int>(a[0].number()) : 0;
        int col = arg(a, 1).is_number() ? static_cast<int>(a[1].number()) : 0;
        MENUDATA(row, col, arg(a, 2).is_number() ? static_cast<int>(a[2].number()) : -1);
        if (a.size() > 0) a[0] = Value::integer(row);
        if (a.size() > 1) a[1] = Value::integer(col);
        return Value();
    });
    r.add("CHECKMENUPOS", [](Args a) {
        int row = arg(a, 0).is_number() ? static_cast<int>(a[0].number()) : 0;
        int col = arg(a, 1).is_number() ? static_cast<int>(a[1].number()) : 0;
        std::vector<std::string> labels;
        if (arg(a, 2).is_array())
            for (const Value& l : a[2].array_items()) labels.push_back(l.is_text() ? l.text() : std::string());
        CHECKMENUPOS(row, col, labels);
        if (a.size() > 0) a[0] = Value::integer(row);
        if (a.size() > 1) a[1] = Value::integer(col);
        return Value();
    });
    r.add("UST_EWIPRAC", [](Args a) { return Value(UST_EWIPRAC(text_or(a, 0))); });
    r.add("UST_EWIKODY", [](Args) { return Value(UST_EWIKODY()); });
    r.add("UST_EWIZUS", [](Args) { return Value(UST_EWIZUS()); });
    r.add("WYBOR", [](Args a) {
        WYBOR(arg(a, 0).is_number() ? static_cast<int>(a[0].number()) : 1);
        return Value();
    });
    r.add("KTO", [](Args) { return Value(KTO()); });
    r.add("AZB", [](Args a) {
        rt::Array ids;
        for (int id : AZB(arg(a, 0).is_number() ? static_cast<int>(a[0].number()) : 1))
            ids.push_back(Value::integer(id));
        return Value::array(std::move(ids));
    });
    r.add("KELPDOPEN", [](Args a) {
        return Value(KELPDOPEN(arg(a, 0).is_number() ? static_cast<int>(a[0].number()) : 0, text_or(a, 1)));
    });
    r.add("NIC", [](Args) { return Value(); });
    r.add("DEZASTART", [](Args) { return Value(); });
}

}  // namespace hr
