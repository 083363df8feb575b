/*
 * Makes the search functions callable by name from xBase code by turning loosely typed arguments
 * into the C++ structures. Each registered function checks or defaults its arguments, builds an
 * IndexSpec or SearchArgs from them and hands over to hr::search. Arguments that decide what is
 * searched must be texts or raise an argument error, while the optional ones of SZUKAJ_OG fall
 * back to defaults.
 */
#include "screen/search/search_by_name.hpp"

#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/search/conditions.hpp"
#include "screen/search/search_dialog.hpp"
#include "screen/search/temp_index.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// A WHILE or FOR argument: a text stays the index's text, a block is evaluated as it stands.
void condition_arg(const Value& v, std::string& text, std::function<bool()>& check) {
    // Any other type, nil included, leaves both outputs untouched, which means no condition.
    if (v.is_text()) {
        text = v.text();
    } else if (v.is_block()) {
        // The block is captured by value because the check runs later, while the index is built. A
        // result that is not logical counts as true, as in Condition::test.
        check = [v] {
            Value r = rt::eval_block(v);
            return !r.is_logical() || r.logical();
        };
    }
}

// `first` is the position of the key, with WHILE and FOR after it: 0 for CRTTMPIND, 1 for
// DOCRTINDEX, whose first argument is the file name.
rt::dbf::IndexSpec index_spec(Args a, std::size_t first, const char* fn) {
    rt::dbf::IndexSpec s;
    if (!arg(a, first).is_text()) bad_args(fn, a);
    s.key = arg(a, first).text();
    condition_arg(arg(a, first + 1), s.while_cond, s.while_check);
    condition_arg(arg(a, first + 2), s.for_cond, s.for_check);
    // As in xBase, a WHILE condition implies REST: indexing starts at the current record, so the
    // caller must position the table first.
    if (!s.while_cond.empty() || s.while_check) s.rest = true;
    return s;
}

std::vector<search::FieldSpec> specs_of(const Value& v) {
    std::vector<search::FieldSpec> out;
    if (v.is_array())
        for (const auto& s : v.array_items()) out.push_back(search::FieldSpec::from_array(s));
    return out;
}

FormFields fields_of(const Value& v) {
    FormFields out;
    if (!v.is_array()) return out;
    for (const auto& g : v.array_items()) {
        // Items that are not form fields are dropped and the later ones move up. Fields and specs
        // are paired by position, so the array should hold form fields only.
        if (!g.is_object()) continue;
        auto b = std::dynamic_pointer_cast<BGet>(g.object());
        if (b) out.push_back(b);
    }
    return out;
}

}  // namespace

void register_search_functions(rt::FunctionRegistry& r) {
    r.add("MYLIKE", [](Args a) {
        if (!arg(a, 0).is_text() || !arg(a, 1).is_text()) bad_args("MYLIKE", a);
        return Value(search::MYLIKE(arg(a, 0).text(), arg(a, 1).text()));
    });
    r.add("MAXWORKAREA", [](Args) { return Value::integer(search::MAXWORKAREA()); });
    r.add("CRTTMPIND", [](Args a) { return Value(search::CRTTMPIND(index_spec(a, 0, "CRTTMPIND"))); });
    r.add("DOCRTINDEX", [](Args a) {
        if (!arg(a, 0).is_text()) bad_args("DOCRTINDEX", a);
        return Value(search::DOCRTINDEX(arg(a, 0).text(), index_spec(a, 1, "DOCRTINDEX")));
    });
    // SZUKAJ_OG(fields, specs, {labels, orders}, orderKeys, columns, choose, mode, top, left, bottom, right, area,
    // extraFor, preBlock, defaultOrdering, ownArea); mode "Z" (or .T.) is the range mode.
    r.add("SZUKAJ_OG", [](Args a) {
        search::SearchArgs s;
        s.fields = fields_of(arg(a, 0));
        s.specs = specs_of(arg(a, 1));
        const Value& ord = arg(a, 2);
        const Value& keys = arg(a, 3);
        // Orderings are taken only when both inner arrays are there; otherwise the dialog shows no
        // ordering button and uses the table's current order.
        if (ord.is_array() && ord.array_items().size() >= 2 && ord.array_items()[0].is_array() &&
            ord.array_items()[1].is_array()) {
            const auto& labels = ord.array_items()[0].array_items();
            const auto& orders = ord.array_items()[1].array_items();
            // The shorter of the two arrays sets the number of orderings. A missing key stays
            // empty and is filled in from the order later.
            for (std::size_t i = 0; i < labels.size() && i < orders.size(); ++i) {
                search::Ordering o;
                o.label = labels[i].is_text() ? labels[i].text() : rt::display_text(labels[i]);
                o.order = orders[i].is_number() ? static_cast<int>(orders[i].number()) : 0;
                if (keys.is_array() && i < keys.array_items().size() && keys.array_items()[i].is_text())
                    o.key = keys.array_items()[i].text();
                s.orderings.push_back(o);
            }
        }
        s.columns = arg(a, 4);
        s.choose = logical_or(a, 5, false);
        const Value& mode = arg(a, 6);
        if ((mode.is_text() && !mode.text().empty() && (mode.text()[0] == 'Z' || mode.text()[0] == 'z')) ||
            (mode.is_logical() && mode.logical()))
            s.mode = search::Mode::Range;
        // A side that is not given stays unset, and the browser works it out from the screen size
        // and the number of records.
        s.top = int_opt(a, 7);
        s.left = int_opt(a, 8);
        s.bottom = int_opt(a, 9);
        s.right = int_opt(a, 10);
        const Value& area = arg(a, 11);
        if (area.is_number())
            s.area = static_cast<int>(area.number());
        else if (area.is_text())
            s.area = rt::dbf::Workspace::instance().area_of(rt::upper(area.text()));
        s.extra_for = text_or(a, 12);
        s.pre_block = arg(a, 13);
        // Counted from 1, like the numbers the ordering button stores.
        s.default_ordering = int_or(a, 14, 1);
        s.own_area = logical_or(a, 15, false);
        // The caller gets only whether the search was confirmed; the record found is where the
        // table then stands.
        return Value(search::SZUKAJ_OG(rt::console(), s));
    });
}

}  // namespace hr
