#include "employees/dictionaries/code_picker.hpp"

#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/browse/browse.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

ValueFn code_picker(int type, int width, std::string title) {
    return [type, width, title](BGet& g, bool) {
        auto& ws = rt::dbf::Workspace::instance();
        const int area = ws.area_of("KODY");
        if (area == 0) return;
        auto& k = ws.area(area);
        auto text = [&k](const char* name) {
            const Value v = k.get(name);
            return v.is_text() ? v.text() : std::string();
        };
        DbList l;
        l.area = area;
        l.order = 1;
        l.prefix = Value(rt::fmt::padl(std::to_string(type), 2));
        l.header = "KOD    OPIS KODU "_cp;
        l.title = title;
        l.display = [text, width] { return rt::fmt::padr(text("KOD"), 6) + " " + rt::fmt::padr(text("OPIS"), width); };
        MYDBDEFAULT(
            rt::console(), g, [text] { return Value(text("KOD")); }, l);
    };
}

}  // namespace hr
