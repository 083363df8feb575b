/*
 * Gives the card, registers and reports their shared look-ups and labels. The code-table functions
 * build a key from the type and the padded code; active_codes walks one type and feeds both list
 * builders, whose arrays differ in shape. WYSWSKROT reads the two-array shape that INICTABKODY and
 * INICTABKALEN return. The rest maps short codes to pictures, units, screen labels or numbers, and
 * falls back to a default for an unknown code.
 */
#include "employees/utilities.hpp"

#include <algorithm>

#include "catalog/dict.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/output/output_routing.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/program/program.hpp"
#include "startup/users/user.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

// Cuts first and pads afterwards, so the result has exactly the width asked for: at width 4
// "abcdef" gives "abcd" and "ab" gives "ab" with two blanks. A negative width cuts to nothing.
std::string fit(std::string_view s, int width) {
    return rt::fmt::padr(s.substr(0, std::min<std::size_t>(s.size(), std::max(width, 0))), width);
}

// The number is right-aligned in two characters, as the index keys hold it: type 5 gives a blank
// and "5". Without the blank a seek for 5 would miss.
std::string type_key(int type) { return rt::fmt::str(static_cast<double>(type), 2); }

std::string colour_var(const char* name) {
    rt::Value* v = rt::memvars().find(name);
    return v && v->is_text() ? v->text() : std::string();
}

void write_label(int row, int col, std::string_view text) {
    if (!rt::has_console()) return;
    std::string colour = colour_var("C_S");
    rt::console().write_at(row, col, text, colour);
}

bool same_value(const rt::Value& a, const rt::Value& b) {
    // Types are compared before contents, so the text "1" never equals the number 1. Texts must
    // agree in length too: a code padded with blanks differs from the bare one.
    if (a.type() != b.type()) return false;
    if (a.is_text()) return a.text() == b.text();
    if (a.is_number()) return a.number() == b.number();
    if (a.is_date()) return a.date() == b.date();
    if (a.is_logical()) return a.logical() == b.logical();
    return a.is_nil();
}

}  // namespace

std::string CZYTAJKOD(int type, std::string_view code, std::optional<int> width) {
    std::string description = "?";
    std::string wanted = rt::fmt::rtrimmed(code);
    // KOD cannot hold a longer code, so such a code is not looked up and the description stays
    // "?".
    if (wanted.size() <= kCodeWidth) {
        TableUse use(kKodyId, "KODY");
        if (use.ok()) {
            auto& wa = use.wa();
            // For type 5 and code "1" the key is " 5", then "1" and five blanks, which the key of
            // "10" cannot match.
            if (wa.seek(rt::Value(type_key(type) + rt::fmt::padr(wanted, kCodeWidth)), false))
                description = wa.get_text(wa.field_index("OPIS"));
        }
    }
    return width ? fit(description, *width) : description;
}

std::vector<CodeChoice> active_codes(int type, int code_width, int label_width) {
    std::vector<CodeChoice> out;
    TableUse use(kKodyId, "KODY");
    if (!use.ok()) return out;
    auto& wa = use.wa();
    // The walk below needs the fourth order; when the table has fewer, the list is empty instead
    // of unsorted or mixed with inactive codes.
    if (wa.order_count() < 4) return out;
    wa.set_order(4);  // active codes by LP
    int kod = wa.field_index("KOD"), opis = wa.field_index("OPIS"), typ = wa.field_index("TYPKO");
    std::string key = type_key(type);
    // The soft seek stops at the first key not below the type's, which may belong to a later type;
    // the TYPKO test then ends the loop at once. It also ends the walk after the type's last code,
    // so the order must keep a type's records together.
    for (wa.seek(rt::Value(key), true); !wa.eof() && static_cast<int>(wa.get_number(typ)) == type; wa.skip())
        out.push_back({fit(wa.get_text(opis), label_width), fit(wa.get_text(kod), code_width)});
    return out;
}

rt::Value INICTABKODY(int type, int code_width, int label_width) {
    // The blanks are as wide as the fitted codes, so a blank field of that width matches the
    // "WSZYSTKIE" row. Labels and codes must grow in step, as a row is found by its position in
    // both.
    rt::Array labels{rt::Value("WSZYSTKIE")},
        codes{rt::Value(std::string(static_cast<std::size_t>(std::max(code_width, 0)), ' '))};
    for (const auto& c : active_codes(type, code_width, label_width)) {
        labels.emplace_back(c.label);
        codes.emplace_back(c.code);
    }
    return rt::Value::array(rt::Array{rt::Value::array(std::move(labels)), rt::Value::array(std::move(codes))});
}

rt::Value INICKODYTAB(int type, int code_width, int label_width) {
    rt::Array list;
    int n = 0;
    // The number is the position in this list, not the LP stored in the table, so it has no gaps.
    for (const auto& c : active_codes(type, code_width, label_width))
        list.push_back(rt::Value::array(rt::Array{rt::Value(c.label), rt::Value::number(++n, 0), rt::Value(c.code)}));
    return rt::Value::array(std::move(list));
}

rt::Value INICTABKALEN() {
    rt::Array names{rt::Value("WSZYSTKIE")}, codes{rt::Value("   ")};
    // When the table cannot be opened, the list still holds its "WSZYSTKIE" row.
    TableUse use(kKalengrId, "KALENGR");
    if (use.ok()) {
        auto& wa = use.wa();
        int grupa = wa.field_index("GRUPA"), nazwa = wa.field_index("NAZWA");
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            names.emplace_back(wa.get_text(nazwa));
            codes.emplace_back(wa.get_text(grupa));
        }
    }
    return rt::Value::array(rt::Array{rt::Value::array(std::move(names)), rt::Value::array(std::move(codes))});
}

std::string WYSWSKROT(const rt::Value& labels_and_values, const rt::Value& value) {
    if (!labels_and_values.is_array() || labels_and_values.array_items().size() < 2) return {};
    const rt::Value& labels = labels_and_values.array_items()[0];
    const rt::Value& values = labels_and_values.array_items()[1];
    if (!labels.is_array() || !values.is_array()) return {};
    std::size_t width = 0;
    for (const auto& l : labels.array_items())
        if (l.is_text()) width = std::max(width, l.text().size());
    const auto& vs = values.array_items();
    // The first equal value wins, and values beyond the last label are ignored.
    for (std::size_t i = 0; i < vs.size() && i < labels.array_items().size(); ++i) {
        const rt::Value& l = labels.array_items()[i];
        if (same_value(vs[i], value))
            return rt::fmt::padr(l.is_text() ? l.text() : std::string(), static_cast<std::int64_t>(width));
    }
    return std::string(width, '?');
}

std::string FRMGB(std::string_view picture) {
    std::string pic(picture);
    // With the commas gone "9,999,999.99" becomes "@E 9999999.99", so numbers reach the
    // spreadsheet without group separators.
    if (output_routing().spreadsheet()) std::erase(pic, ',');
    return "@E " + pic;
}

std::string NOWYFORMAT(std::string_view kind) {
    if (kind == "D") return FRMGB("9,999,999.99");
    if (kind == "S") return FRMGB("999999.99");
    if (kind == "W") return FRMGB("99999999.99");
    return FRMGB("999,999.99");
}

std::string STARYFORMAT(std::string_view kind) {
    if (kind == "D") return "9999,999,999";
    if (kind == "B") return "999,999,999,999";
    return "99,999,999";
}

int PUPRPLA() { return H_MODLEVEL(H_SETGET().rights, 7); }

std::string PODAJSTAWKE(std::string_view pay_system) {
    if (pay_system == "G") return "zł/godzinę"_cp;
    if (pay_system == "M") return "zł/miesiąc"_cp;
    // The two longer units already take ten characters; padding this one to the same width lets it
    // overwrite either of them on the screen.
    return rt::fmt::padr("zł"_cp, 10);
}

void NAPISZSTAWKE(std::string_view pay_system) {
    std::string unit = PODAJSTAWKE(pay_system);
    write_label(20, 56, unit);
    write_label(21, 56, unit);
}

void NAPISZDODATEK(std::string_view kind_of_work) {
    if (kind_of_work == "F")
        write_label(21, 9, " brygadzist.:");
    else if (kind_of_work == "U")
        write_label(21, 9, " funkcyjny:  ");
    else  // as wide as the labels: nothing of the last one may stay on the card
        write_label(21, 9, std::string(13, ' '));
}

int LICZDOURL(std::string_view education) {
    auto has = [&](std::string_view letters) { return education.find_first_of(letters) != std::string_view::npos; };
    // The order of the tests decides when several letters are given: "ZT" counts 5, because T is
    // tested before Z. No known letter, or an empty text, gives 0.
    if (has("OES")) return 4;
    if (has("T")) return 5;
    if (has("WDC")) return 8;
    if (has("ZK")) return 3;
    if (has("L")) return 6;
    return 0;
}

rt::Value ASLOWINIT(std::string_view file, const rt::Value& fallback) {
    // Only a file of the data folder: a name with a folder or drive in it could reach any file.
    if (!file.empty() && file.find_first_of("\\/:") == std::string_view::npos && file != "." && file != "..") {
        bool found = false;
        std::string dir = SETDRVRPATH("00_ZA2", found);
        rt::Value dict;
        // An empty folder path or a failed read does not end the function here but leads on to the
        // default below.
        if (!dir.empty() && DICTREAD(PATHSLASH(dir) + std::string(file), dict)) return dict;
    }
    // The caller gets its own copy, so changing the result leaves the shared default as it was.
    return rt::clone_value(fallback);
}

std::string employee_label(std::string_view number, std::string_view surname, std::string_view first_name) {
    // The number keeps its blanks, so labels line up in a list, while both names are trimmed at
    // each end.
    return std::string(number) + " " + std::string(rt::fmt::alltrim(surname)) + " " +
           std::string(rt::fmt::alltrim(first_name));
}

std::string employee_label(rt::dbf::WorkArea& employees) {
    auto text = [&employees](const char* field) { return employees.get_text(employees.field_index(field)); };
    return employee_label(text("NREWID"), text("NAZWISKO"), text("IMIE"));
}

}  // namespace hr
