/*
 * Builds pick lists over the KODY table that is already open and hands the chosen code to the
 * field that asked. Both lists are limited to one type by an index prefix; one runs in the order
 * of the own code, the other in that of the insurer's code. Neither opens the table.
 */
#include "employees/dictionaries/code_picker.hpp"

#include "common/values.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/browse/browse.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

// The settings are captured by value because the look-up runs long after this call has returned.
ValueFn code_picker(int type, int width, std::string title) {
    return [type, width, title](BGet& g, bool) {
        auto& ws = rt::dbf::Workspace::instance();
        // Looked up at each use, so a table opened or moved to another area after the form was
        // built is still found.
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
        // The index keys begin with the type in two places, so type 8 becomes a blank and "8".
        l.prefix = Value(rt::fmt::padl(std::to_string(type), 2));
        l.header = "KOD    OPIS KODU "_cp;
        l.title = title;
        l.display = [text, width] { return rt::fmt::padr(text("KOD"), 6) + " " + rt::fmt::padr(text("OPIS"), width); };
        MYDBDEFAULT(
            rt::console(), g, [text] { return Value(text("KOD")); }, l);
    };
}

void pick_insurer_code(rt::Console& c, BGet& g, int type, const std::string& title) {
    auto& ws = rt::dbf::Workspace::instance();
    const int area = ws.area_of("KODY");
    if (area == 0) return;
    auto& k = ws.area(area);
    // The list needs the second index; without it there is no list.
    if (k.order_count() < 2) return;
    auto text = [&k](const char* name) {
        const Value v = k.get(name);
        return v.is_text() ? v.text() : std::string();
    };
    DbList l;
    l.area = area;
    l.order = 2;  // by the insurer's code
    l.prefix = Value(rt::fmt::padl(std::to_string(type), 2));
    l.header = "KOD OPIS KODU ";
    l.title = title;
    l.display = [text] { return text("DODAT") + " " + text("OPIS"); };
    l.always = true;
    // The code in the field's own width (the title field edits four characters of six).
    const std::size_t width = text_of(g.var_get()).size();
    MYDBDEFAULT(
        c, g,
        [text, width] {
            const std::string code = rt::fmt::trim_blanks(text("DODAT"));
            // A four-character field gets "1234" from "123456", and "12" padded with two blanks
            // from "12". A field of zero width takes the trimmed code whole.
            return Value(width > 0 ? rt::fmt::padr(code, width).substr(0, width) : code);
        },
        l);
}

}  // namespace hr
