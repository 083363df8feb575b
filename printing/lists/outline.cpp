/*
 * Converts width lists into column layouts and lays out values in them, as one line or as a list
 * of cells. Layouts can be passed in or taken from one stored layout, which OUTLINE_SET replaces
 * and OUTLINE reads, so it has to be set before values are laid out by it. The overloads meet in
 * the YOUTLINE that takes a layout and a form; the others first ask the output routing which form
 * is wanted now.
 */
#include "printing/lists/outline.hpp"

#include <cmath>
#include <cstdlib>

#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/transform.hpp"
#include "screen/output/output_routing.hpp"

namespace hr {

using rt::Value;

namespace {

OutlineLayout& stored() {
    // Built on first use, so it does not depend on the order in which static objects of different
    // files are set up.
    static OutlineLayout l;
    return l;
}

OutlineColumn column_of(const Value& v) {
    if (v.is_number()) {
        // Fractions are cut off: -12.7 gives width 12, right-aligned.
        const int n = static_cast<int>(v.number());
        return n < 0 ? OutlineColumn{-n, 1} : OutlineColumn{n, 0};
    }
    if (v.is_array() && !v.array_items().empty()) {
        const auto& a = v.array_items();
        OutlineColumn c;
        // In a pair the sign of the width is dropped and only the second entry aligns: {-8, 0} is
        // 8 wide and left-aligned.
        if (a[0].is_number()) c.width = std::abs(static_cast<int>(a[0].number()));
        if (a.size() > 1 && a[1].is_number()) c.align = a[1].number() != 0 ? 1 : 0;
        return c;
    }
    // Anything else becomes a column of width 0, which keeps the later columns matched with their
    // values.
    return {};
}

const Value& item(const Value& values, std::size_t i) {
    // Static, so that the reference returned for a missing value stays valid.
    static const Value nil;
    if (!values.is_array()) return nil;
    const auto& a = values.array_items();
    return i < a.size() ? a[i] : nil;
}

}  // namespace

OutlineLayout outline_layout(const Value& widths) {
    OutlineLayout l;
    if (!widths.is_array()) return l;
    for (const Value& v : widths.array_items()) l.push_back(column_of(v));
    return l;
}

int outline_width(const OutlineLayout& layout) {
    int w = 0;
    for (const OutlineColumn& c : layout) w += c.width;
    // Widths 10, 5, 0 give 15 + 2 = 17.
    return layout.empty() ? 0 : w + static_cast<int>(layout.size()) - 1;
}

Value outline_value(const OutlineLayout& layout) {
    Value a = Value::array(0);
    for (const OutlineColumn& c : layout)
        a.array_items().push_back(Value::array({Value::integer(c.width), Value::integer(c.align)}));
    return a;
}

SpreadsheetOutput* active_spreadsheet() {
    SpreadsheetOutput* s = output_routing().spreadsheet().get();
    return s && !s->hidden() ? s : nullptr;
}

CellForm current_cell_form() {
    SpreadsheetOutput* s = active_spreadsheet();
    if (!s) return CellForm::Line;
    return s->trims_cells() ? CellForm::Trimmed : CellForm::Padded;
}

Value YOUTLINE(const OutlineLayout& layout, const Value& values, std::string_view separator, CellForm form) {
    const char sep = separator.empty() ? ' ' : separator.front();
    std::string line;
    Value cells = Value::array(0);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const OutlineColumn& c = layout[i];
        // A column of width 0 shows nothing but still uses up its value and, in a line, its
        // separator.
        if (c.width > 0) {
            const Value& v = item(values, i);
            const std::string text = v.is_text() ? v.text() : std::string(static_cast<std::size_t>(c.width), sep);
            // Right alignment takes the last characters before padding, so "12345" in width 3
            // becomes "345", while left alignment keeps "123".
            std::string cell =
                c.align == 1 ? rt::fmt::padl(rt::fmt::right(text, c.width), c.width) : rt::fmt::padr(text, c.width);
            if (form == CellForm::Line) {
                line += cell;
            } else {
                cells.array_items().push_back(
                    Value(form == CellForm::Trimmed ? std::string(rt::fmt::alltrim(cell)) : std::move(cell)));
            }
        }
        if (form == CellForm::Line && i + 1 < layout.size()) line += sep;
    }
    return form == CellForm::Line ? Value(std::move(line)) : cells;
}

Value YOUTLINE(const Value& layout, const Value& values, const Value& separator) {
    return YOUTLINE(outline_layout(layout), values, separator.is_text() ? separator.text() : std::string(),
                    current_cell_form());
}

std::string XOUTLINE(const Value& pictures, const Value& values, const Value& separator) {
    const std::string sep = separator.is_text() ? separator.text() : std::string(" ");
    std::string out;
    if (!values.is_array()) return out;
    const auto& vs = values.array_items();
    for (std::size_t i = 0; i < vs.size(); ++i) {
        if (i > 0) out += sep;
        // A value without a picture is transformed with an empty one.
        Value pic = item(pictures, i);
        out += rt::transform_value(vs[i], pic.is_text() ? pic.text() : std::string());
    }
    return out;
}

int OUTLINE_SET(Value& widths) {
    // The layout is read before the list is overwritten with pairs; the converted list gives the
    // same layout when it is passed again.
    stored() = outline_layout(widths);
    if (widths.is_array()) {
        auto& a = widths.array_items();
        for (std::size_t i = 0; i < a.size() && i < stored().size(); ++i)
            a[i] = Value::array({Value::integer(stored()[i].width), Value::integer(stored()[i].align)});
    }
    return outline_width(stored());
}

Value OUTLINE(const Value& values, const Value& separator) {
    return YOUTLINE(stored(), values, separator.is_text() ? separator.text() : std::string(), current_cell_form());
}

const OutlineLayout& stored_outline() { return stored(); }

void reset_outline() { stored().clear(); }

// Hands the clearing to the runtime's state reset, since the static layout would otherwise keep
// the last report's columns.
const rt::StateReset outline_reset("printing: column layout", reset_outline);

}  // namespace hr
