/*
 * Runs the search dialog: shows the form, turns its values into a plan, positions the table on the
 * leading field's index and builds an index of the matching records. In search mode that index is
 * temporary, one match is taken at once and several are listed for a choice; finding or choosing
 * none leads back to the form. In range mode the index is kept under a fixed name for the caller,
 * with a text describing the range. Small guard objects put back the selected area, the settings
 * and the prompts on each way out, so their order of declaration matters.
 */
#include "screen/search/search_dialog.hpp"

#include <algorithm>

#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/search/temp_index.hpp"

namespace hr::search {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::dbf::ws;

// The alias part and the name of an expression written "ALIAS->NAME" (upper case, blanks taken off).
std::string bare_name(std::string_view expr) {
    // " pracow->nrewid" gives "NREWID"; without an arrow the whole trimmed text is the name.
    std::string e = rt::upper(std::string(rt::fmt::alltrim(expr)));
    auto p = e.rfind("->");
    return p == std::string::npos ? e : e.substr(p + 2);
}

// A width given as the sixth item wins. Otherwise it is the wider of the heading and the value
// shown for the current record.
int column_width(const Value& col) {
    if (!col.is_array()) return 0;
    const auto& it = col.array_items();
    if (it.size() >= 6 && it[5].is_number()) return static_cast<int>(it[5].number());
    int w = it.size() >= 1 && it[0].is_text() ? static_cast<int>(it[0].text().size()) : 0;
    if (it.size() >= 2 && it[1].is_text()) {
        try {
            // The expression may fail on the current record; the error is swallowed and the
            // heading's width stands.
            rt::ProtectedSection guard;
            Value v = rt::eval_text(it[1].text());
            w = std::max(w, static_cast<int>(rt::display_text(v).size()));
        } catch (const rt::Error&) {}
    }
    return w;
}

// The index of the column showing `expr` (same name, alias aside), or -1.
int column_of(const Value& columns, std::string_view expr) {
    if (!columns.is_array()) return -1;
    std::string want = bare_name(expr);
    const auto& cols = columns.array_items();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const Value& c = cols[i];
        if (c.is_array() && c.array_items().size() >= 2 && c.array_items()[1].is_text() &&
            bare_name(c.array_items()[1].text()) == want)
            return static_cast<int>(i);
    }
    return -1;
}

// The columns with one moved to the front (a copy: the caller's array stays).
Value front_column(const Value& columns, int idx) {
    rt::Array out = columns.is_array() ? columns.array_items() : rt::Array{};
    // Index 2 of A, B, C, D gives C, A, B, D: the others keep their order. -1 (no such column) and
    // 0 leave the columns as they are.
    if (idx > 0 && idx < static_cast<int>(out.size()))
        std::rotate(out.begin(), out.begin() + idx, out.begin() + idx + 1);
    return Value::array(std::move(out));
}

// The column of an ordering: the one whose expression leads its key.
int ordering_column(const Value& columns, const std::string& key) {
    // "NAZWISKO+IMIE" leads with NAZWISKO. For a key starting with DTOS( or STR( the name is taken
    // from inside the bracket: "STR(NR,6)" gives NR. A key starting with another function gives
    // the function's name, which normally matches no column.
    std::string k = rt::upper(key);
    std::string lead = k.substr(0, k.find_first_of("+(,"));
    if (k.rfind("DTOS(", 0) == 0 || k.rfind("STR(", 0) == 0) {
        std::string inner = k.substr(k.find('(') + 1);
        lead = inner.substr(0, inner.find_first_of(",)+"));
    }
    return column_of(columns, lead);
}

// Work-area state put back on every way out.
struct AreaState {
    // `selected` is the area current when the dialog was called, `area` the one holding the
    // searched table; they may differ.
    int selected = 0;
    int area = 0;
    int order = 0;
    std::uint32_t recno = 0;
    bool exact = false;
};

// The temporary index's file: closed and erased on every way out.
struct TempIndex {
    int area = 0;
    std::string file;
    ~TempIndex() { drop(); }
    void drop() {
        // The empty name marks that nothing is left to drop, so an explicit drop() and the
        // destructor can both run.
        if (file.empty()) return;
        int prev = ws().current_number();
        // The file is dropped with its own work area selected, and the area selected before comes
        // back afterwards.
        if (area > 0 && ws().area(area).used()) ws().select(area);
        drop_index(file);
        ws().select(prev);
        file.clear();
    }
};

// The table reopened in a work area of its own, answering to the table's alias meanwhile.
struct OwnArea {
    int area = 0;
    std::optional<rt::AliasMapping> mapping;
    ~OwnArea() {
        // The alias mapping goes first, so that the alias does not point at a closed area.
        mapping.reset();
        if (area > 0) ws().close(area);
    }
};

// A button's value comes from its marks or its stored value, any other field's from its variable.
// The result keeps the field's position, since build_plan pairs values and specs by index.
TypedValue value_of(const BGet& g, bool range_to) {
    if (g.is_button()) {
        switch (g.button_kind()) {
            case ButtonKind::CheckBox:
            case ButtonKind::Radio:
                return button_value(rt::fmt::alltrim(g.var_get().is_text() ? g.var_get().text() : ""));
            case ButtonKind::DropDown: {
                // Uses the value stored behind the chosen entry, not the text on the button.
                TypedValue t = typed_value(g.ext.button_value, 0, range_to);
                if (g.ext.button_value.is_logical()) t.present = true;
                return t;
            }
            default: break;
        }
    }
    Value v = g.var_get();
    int width = v.is_text() ? static_cast<int>(v.text().size()) : static_cast<int>(g.display_text().size());
    TypedValue t = typed_value(v, width, range_to);
    // Only `present` is cleared. The value stays, so beside a filled "from" build_plan still takes
    // it as the upper bound, while alone it neither filters nor leads.
    if (range_to && t.present && range_top(g.picture(), v)) t.present = false;
    return t;
}

// The plan holds dates as text, and the seek needs the type of the index key. Texts are read the
// same way as in the conditions' coerce(), so the seek and the WHILE test agree.
Value seek_value(const Value& v, char key_type) {
    if (v.is_text() && key_type == 'D') return Value(rt::fmt::ctod(v.text(), rt::settings()));
    if (v.is_text() && key_type == 'N') {
        std::string t(rt::fmt::alltrim(v.text()));
        return Value::number(t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr));
    }
    return v;
}

// Runs the browser over the current area's temporary index; the chosen record or 0.
std::optional<std::uint32_t> browse(rt::Console& c, SearchArgs& a, const Ordering& ord, std::uint32_t count) {
    // Each column takes its width and one more cell.
    int width = 0;
    if (a.columns.is_array())
        for (const auto& col : a.columns.array_items()) width += column_width(col) + 1;
    // The window holds the frame, the title and the column heads besides the rows and the columns.
    width = std::min(std::max(width, 20), c.maxcol() - 1);
    // With maxrow 24, 50 records give 16 rows and a box of 20, from row 4 to 23; 5 records give a
    // box of 9, from row 10 to 18.
    int height = static_cast<int>(std::min<std::uint32_t>(std::max<std::uint32_t>(count, 1),
                                                          static_cast<std::uint32_t>(std::max(c.maxrow() - 8, 3))));
    const int box_rows = height + 4;
    int top = a.top.value_or(4 + std::max(0, (c.maxrow() + 1 - 4 - box_rows) / 2));
    // With maxcol 79 and a width of 40, the box of 42 runs from column 19 to 60. Sides set by the
    // caller are taken as given.
    int left = a.left.value_or(std::max(0, (c.maxcol() + 1 - (width + 2)) / 2));
    int bottom = a.bottom.value_or(std::min(top + box_rows - 1, c.maxrow()));
    int right = a.right.value_or(std::min(left + width + 1, c.maxcol()));
    TableBrowser b;
    b.box = {top, left, bottom, right};
    // The column of the chosen ordering comes first, so the list is seen to be sorted by its first
    // column.
    b.columns = browser_columns(front_column(a.columns, ordering_column(a.columns, ord.key)));
    b.titles.title = "Wybierz pozycję"_cp;
    return KELPBROWSE(c, b);
}

// The look-up list of a field (MYDBDEFAULT) showing `display` under `header` in `order`; `value` goes into the
// field.
void field_lookup(BGet& f, const Value& value, const Value& display, const std::string& header, int order) {
    DbList l;
    l.display_block = display;
    l.header = header;
    l.order = order;
    MYDBDEFAULT(
        rt::console(), f, [value] { return rt::eval_block(value); }, std::move(l));
}

// The look-up a field without a value block gets for Tab.
void give_lookup(BGet& g, const FieldSpec& s, const SearchArgs& a) {
    // Tries the sources in turn: a look-up the field already has, the spec's display block, a
    // result column showing the same expression, and last a plain list of the expression when
    // `choose` is set. The look-up stays on the field after the search, so the closures hold
    // copies, and a form used again keeps the one it got first.
    if (g.is_button() || g.ext.value) return;
    if (s.lookup_block.is_block()) {
        Value block = s.lookup_block, header = s.lookup_header;
        Value value(rt::compile_block(s.expr));
        int order = s.order;
        g.ext.value = [block, header, value, order](BGet& f, bool) {
            field_lookup(f, value, block, header.is_text() ? header.text() : std::string(), order);
        };
        return;
    }
    int col = column_of(a.columns, s.expr);
    if (col >= 0) {
        Value cols = front_column(a.columns, col);
        std::string expr = s.expr;
        g.ext.value = [cols, expr](BGet& f, bool) {
            // what was typed so far is the start key (and stays when the browser is left)
            f.assign();
            Value start = f.var_get();
            TableBrowser b;
            b.columns = browser_columns(cols);
            // Trailing blanks are cut from the start key; padded to the field's width it would
            // match only a value of exactly that text.
            b.search = browser_search(Value::array(
                rt::Array{Value(), start.is_text() ? Value(std::string(rt::fmt::rtrim(start.text()))) : start}));
            if (const std::uint32_t rec = KELPBROWSE(rt::console(), b); rec > 0) {
                // The table must stand on the chosen record before the expression is evaluated,
                // since the expression reads the current record.
                ws().current().go_to(rec);
                Value v = rt::eval_text(expr);
                Value old = f.var_get();
                // Padding to the old length keeps the form field as wide as it was.
                if (old.is_text() && v.is_text())
                    v = Value(rt::fmt::padr(v.text(), static_cast<long>(old.text().size())));
                f.var_put(v);
            }
        };
        return;
    }
    if (a.choose) {
        std::string expr = s.expr, name = g.name;
        int order = s.order;
        g.ext.value = [expr, name, order](BGet& f, bool) {
            Value block(rt::compile_block(expr));
            field_lookup(f, block, block, name, order);
        };
    }
}

// The ordering drop-down under the last field; none without orderings.
BGetRef ordering_button(SearchArgs& a, Value& choice) {
    // The button is bound to `choice`, which the dialog reads after each showing of the form, so
    // `choice` must outlive the button.
    if (a.orderings.empty()) return nullptr;
    DropList list;
    for (std::size_t i = 0; i < a.orderings.size(); ++i)
        DDARADD(list, a.orderings[i].label, Value::integer(static_cast<long long>(i + 1)));
    list.default_pos = static_cast<int>(choice.number());
    int row = 0, col = 0;
    // Placed two rows below the last field, in the same column; with no fields it sits at 0, 0.
    if (!a.fields.empty() && a.fields.back()) {
        row = a.fields.back()->row + 2;
        col = a.fields.back()->col;
    }
    BGetRef field = dropdown_button(std::move(list), rt::GetSetBlock::of(choice), row, col, "SZUKAJ_OG");
    field->ext.prompt = "Uporządkowanie "_cp;
    return field;
}

// The ordering chosen (its number, 1-based, in `number`): the table's current one without orderings; a key that
// is not given is the order's, or the record number.
Ordering chosen_ordering(const SearchArgs& a, const Value& choice, rt::dbf::WorkArea& wa, int saved_order,
                         int& number) {
    // The number is held within the list before it becomes an index: 5 among 3 orderings counts as
    // 3, index 2.
    const std::size_t idx =
        a.orderings.empty()
            ? 0
            : static_cast<std::size_t>(std::clamp<int>(static_cast<int>(choice.is_number() ? choice.number() : 1), 1,
                                                       static_cast<int>(a.orderings.size())) -
                                       1);
    number = static_cast<int>(idx) + 1;
    // Uses the order saved at the start, because a former round of the form may have switched the
    // table to another index.
    Ordering ord = a.orderings.empty() ? Ordering{"", saved_order, wa.order_key(saved_order)} : a.orderings[idx];
    if (ord.key.empty()) ord.key = wa.order_key(ord.order);
    if (ord.key.empty()) ord.key = "RECNO()";
    return ord;
}

// The temporary index of the records found: the plan's conditions over the ordering's key.
rt::dbf::IndexSpec found_index(SearchPlan& plan, const std::string& key) {
    rt::dbf::IndexSpec spec;
    spec.key = key;
    // The conditions are moved out of the plan, whose seek value and order stay usable for
    // positioning. Shared pointers keep them alive in every copy of the spec, since std::function
    // copies its closure.
    auto whl = std::make_shared<Condition>(std::move(plan.while_cond));
    auto fr = std::make_shared<Condition>(std::move(plan.for_cond));
    if (!whl->empty()) spec.while_check = [whl] { return whl->test(); };
    if (!fr->empty()) spec.for_check = [fr] { return fr->test(); };
    // Set when there is a seek value or a WHILE condition: indexing then begins at the current
    // record. The table must therefore be positioned before the index is built, or records are
    // left out.
    if ((!whl->empty() && !plan.seek) || plan.seek) spec.rest = true;
    return spec;
}

// The records found, in a work area of their own when asked (the table's area when it cannot be had), listed
// for a choice when there are several. The record chosen; nullopt: none found or none chosen, back to the form.
std::optional<std::uint32_t> find_and_choose(rt::Console& c, SearchArgs& a, rt::dbf::WorkArea& wa, int table_area,
                                             const rt::dbf::IndexSpec& spec, const Ordering& ord,
                                             const std::function<void(rt::dbf::WorkArea&)>& position) {
    // `own` is declared before `tmp` because destruction runs backwards: the temporary index goes
    // first and its work area closes after it.
    OwnArea own;
    TempIndex tmp;
    int search_area = table_area;
    if (a.own_area) {
        int next = ws().first_free();
        try {
            rt::ProtectedSection guard;
            std::string path = wa.table().path();
            // The new area needs the leading index as well, or the seek in it would have nothing
            // to run on.
            std::string current = wa.order() > 0 ? wa.order_path(wa.order()) : std::string();
            ws().use(next, path, "TTMMPP", {rt::dbf::OpenMode::Shared, false});
            own.area = next;
            if (!current.empty()) ws().area(next).order_add(current);
            // Conditions and columns written with the table's alias now read the new area, so they
            // follow its record pointer and not the original one's.
            own.mapping.emplace(rt::upper(wa.alias()), "TTMMPP");
            search_area = next;
            ws().select(next);
            // The new area has a record pointer of its own, so the positioning done in the table's
            // area must be repeated here.
            position(ws().area(next));
        } catch (const rt::Error&) {
            // Whatever failed, everything opened so far is undone and the search goes on in the
            // table's own area, which the caller has already positioned.
            if (own.area > 0) ws().close(own.area);
            own.area = 0;
            own.mapping.reset();
            search_area = table_area;
        }
    }
    ws().select(search_area);
    tmp.area = search_area;
    // Becomes the controlling index, so the moves below see only the matching records, in the
    // chosen ordering.
    tmp.file = create_temp_index(spec);
    std::optional<std::uint32_t> chosen;
    rt::dbf::WorkArea& sa = ws().area(search_area);
    sa.go_top();
    if (sa.eof()) {
        alert(c, "Brak rekordów spełniających warunki."_cp);
    } else {
        const std::uint32_t first = sa.recno();
        sa.skip(1);
        // A single match is taken without showing the list.
        if (sa.eof()) {
            chosen = first;
        } else {
            // as many as a page can show
            std::uint32_t count = 2;
            // Counts only as far as the screen could show: with maxrow 24, 7 matches give 7 and
            // 500 give 24. The count is used for the window's height alone.
            for (int page = c.maxrow(); count < static_cast<std::uint32_t>(page); ++count) {
                sa.skip(1);
                if (sa.eof()) break;
            }
            sa.go_top();
            auto r = browse(c, a, ord, count);
            // Leaving the browser without a choice gives no record or 0, and both lead back to the
            // form.
            if (r && *r != 0) chosen = *r;
        }
    }
    // Dropped while its area is still open. The record number stays good for the table's own area,
    // since both areas hold the same file.
    tmp.drop();
    return chosen;
}

}  // namespace

// Each filled field gives one item, prompt and value, and the items are joined with commas into
// lines of about `width` characters. Empty fields and unmarked boxes are left out.
std::vector<std::string> range_text(const FormFields& fields, int width) {
    std::vector<std::string> items;
    // Turns the bytes 0xB3 to 0xDA into blanks, then shrinks each run of blanks to one.
    auto clean = [](std::string s) {
        for (char& ch : s)
            if (static_cast<unsigned char>(ch) >= 0xB3 && static_cast<unsigned char>(ch) <= 0xDA) ch = ' ';
        std::string out;
        for (char ch : s)
            if (!(ch == ' ' && (out.empty() || out.back() == ' '))) out += ch;
        return std::string(rt::fmt::alltrim(out));
    };
    for (const auto& g : fields) {
        if (!g) continue;
        std::string value;
        if (g->is_button()) {
            if (g->button_kind() == ButtonKind::CheckBox || g->button_kind() == ButtonKind::Radio) {
                TypedValue t = button_value(rt::fmt::alltrim(g->var_get().is_text() ? g->var_get().text() : ""));
                if (!t.present || !t.value.logical()) continue;
                value = "TAK"_cp;
            } else if (g->button_kind() == ButtonKind::DropDown) {
                value = g->var_get().is_text() ? g->var_get().text() : "";
                // Strips the brackets drawn round a drop-down's text: "[ABC ]x" becomes "ABC ",
                // and clean() trims the rest.
                std::erase(value, '[');
                auto p = value.rfind(']');
                if (p != std::string::npos) value = value.substr(0, p);
            } else {
                continue;
            }
        } else {
            Value v = g->var_get();
            if (rt::is_empty(v)) continue;
            value = g->display_text();
        }
        std::string prompt = g->ext.prompt;
        // Takes off the mark that SZUKAJ_OG puts before the prompts of indexed fields while it
        // runs.
        if (!prompt.empty() && (prompt[0] == '>')) prompt.erase(0, 1);
        std::string item = clean(prompt + " " + value);
        if (!item.empty()) items.push_back(item);
    }
    std::vector<std::string> lines;
    std::string line;
    for (const auto& item : items) {
        // At width 20, a line of 12 and an item of 8 need 12 + 2 + 8 = 22, so the item starts a
        // new line. An item longer than the width is not cut and gets a line to itself.
        if (!line.empty() && static_cast<int>(line.size() + 2 + item.size()) > width) {
            lines.push_back(line + ",");
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + item;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The width is the sixth item, where column_width looks first, so it need not evaluate the
// expression. The second item is the expression column_of compares.
rt::Value result_column(const std::string& heading, const std::string& expr, int width) {
    return rt::Value::array(
        {rt::Value(heading), rt::Value(expr), rt::Value(""), rt::Value(false), rt::Value(), rt::Value::integer(width)});
}

// Changes the caller's args: the search is always in the given area and browses in an area of its
// own. Afterwards the table stands on the chosen record, or where it was when nothing was chosen.
SearchOutcome search_register_table(rt::Console& c, SearchArgs& args, int area) {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().area(area);
    args.area = area;
    args.own_area = true;
    const std::uint32_t was = wa.recno();
    SearchOutcome out;
    const bool confirmed = SZUKAJ_OG(c, args, &out);
    wa.go_to(confirmed && out.chosen != 0 ? out.chosen : was);
    return out;
}

bool SZUKAJ_OG(rt::Console& c, SearchArgs& a, SearchOutcome* outcome) {
    SearchOutcome local;
    SearchOutcome& out = outcome ? *outcome : local;
    out = {};

    AreaState saved;
    saved.selected = ws().current_number();
    // An area of 0 means the one selected now.
    saved.area = a.area > 0 ? a.area : saved.selected;
    saved.exact = rt::settings().exact;
    rt::dbf::WorkArea& wa = ws().area(saved.area);
    if (!wa.used()) return false;
    saved.order = wa.order();
    saved.recno = wa.recno();
    // Holds only what must come back on every way out, exceptions included. The table's order and
    // record are handled separately, because a successful search leaves the table on the record
    // found.
    struct Restore {
        AreaState& s;
        ~Restore() {
            rt::settings().exact = s.exact;
            ws().select(s.selected);
        }
    } restore{saved};
    // In xBase, with EXACT off "=" needs only the beginning to match, so a typed "KOW" finds
    // "KOWALSKI". typed_value cuts trailing blanks with this in mind.
    rt::settings().exact = false;

    if (a.own_area && a.mode == Mode::Search) {
        // Checked before the form is shown, so the user does not fill it in for a search that
        // cannot run.
        int next = ws().first_free();
        if (next <= 0 || next > rt::dbf::kMaxAreas) {
            alert(c, "Brak wolnych obszarów roboczych.;Przeprowadzenie wyszukiwania niemożliwe."_cp);
            return false;
        }
    }

    // the form: ">" before indexed prompts, the ordering under the last field
    const std::size_t nfields = std::min(a.fields.size(), a.specs.size());
    std::vector<std::string> prompts;
    // A null field gets an empty entry, which keeps the prompts in step with the fields.
    for (std::size_t i = 0; i < a.fields.size(); ++i) prompts.push_back(a.fields[i] ? a.fields[i]->ext.prompt : "");
    struct Prompts {
        SearchArgs& a;
        std::vector<std::string>& p;
        ~Prompts() {
            for (std::size_t i = 0; i < a.fields.size() && i < p.size(); ++i)
                if (a.fields[i]) a.fields[i]->ext.prompt = p[i];
        }
    } restore_prompts{a, prompts};
    for (std::size_t i = 0; i < nfields; ++i) {
        if (!a.fields[i]) continue;
        // The blank keeps prompts without an index in line with the marked ones. It is added to
        // the saved prompt, not to the one on the field.
        a.fields[i]->ext.prompt = (a.specs[i].order > 0 ? ">" : " ") + prompts[i];
        give_lookup(*a.fields[i], a.specs[i], a);
    }
    Value ordering_choice =
        Value::integer(std::clamp(a.default_ordering, 1, std::max<int>(1, static_cast<int>(a.orderings.size()))));
    BGetRef ordering_field = ordering_button(a, ordering_choice);

    // One round for each showing of the form. Only a search without a result or a choice comes
    // round again, and the fields then still hold what was typed.
    for (;;) {
        ws().select(saved.area);
        AlertArgs form;
        form.message = a.mode == Mode::Search ? "Podaj parametry wyszukiwania."_cp : "Określ zakres wydruku."_cp;
        form.fields.assign(a.fields.begin(), a.fields.end());
        if (ordering_field) form.fields.push_back(ordering_field);
        // Only the first button goes on; any other answer leaves the dialog.
        if (MYALERT(c, form) != 1) {
            if (a.mode == Mode::Search) {
                wa.set_order(saved.order);
                if (saved.recno) wa.go_to(saved.recno);
            }
            return false;
        }

        std::vector<TypedValue> values;
        for (std::size_t i = 0; i < nfields; ++i) {
            // The same rule build_plan uses: a field is a "to" when the spec before it starts a
            // range. Both places must change together.
            bool range_to = i > 0 && a.specs[i - 1].range_start;
            values.push_back(a.fields[i] ? value_of(*a.fields[i], range_to) : TypedValue{});
        }
        const Ordering ord = chosen_ordering(a, ordering_choice, wa, saved.order, out.ordering);

        SearchPlan plan = build_plan(a.specs, values, a.extra_for);

        // position on the leading field's index in the table's own area
        ws().select(saved.area);
        // Without a leading field the current order stays, and the positioning below goes to its
        // top.
        if (plan.order > 0) wa.set_order(plan.order);
        // Runs with the leading index already set and before the positioning, so a block that
        // moves the record pointer does not upset the start of the search.
        if (a.pre_block.is_block()) rt::eval_block(a.pre_block);
        // Kept as a function because the same start is needed twice: here in the table's area and
        // again in the search's own one.
        auto position = [&](rt::dbf::WorkArea& w) {
            if (plan.seek && w.controlling())
                w.seek(seek_value(*plan.seek, w.controlling()->key_type()), true);
            else
                w.go_top();
        };
        position(wa);

        const rt::dbf::IndexSpec spec = found_index(plan, ord.key);

        if (a.mode == Mode::Range) {
            // The index has a fixed name, so a second listing cannot build it while the first
            // still holds it; the user is told and the table gets its order back.
            if (!DOCRTINDEX(kRangeIndex, spec)) {
                alert(c, "Aby wykonać zestawienie konieczne jest zakończenie innego wydruku."_cp);
                wa.set_order(saved.order);
                return false;
            }
            out.confirmed = true;
            auto lines = range_text(a.fields);
            // Lines are joined with ";", the line break the messages here use too.
            for (const auto& l : lines) out.range_text += (out.range_text.empty() ? "" : ";") + l;
            return true;
        }

        const std::optional<std::uint32_t> found = find_and_choose(c, a, wa, saved.area, spec, ord, position);
        // the table's own indexes as they were
        wa.set_order(saved.order);
        // Back to the record the user started from before the form is shown again.
        if (!found) {
            if (saved.recno) wa.go_to(saved.recno);
            continue;
        }
        out.confirmed = true;
        out.chosen = *found;
        // Comes after the order is put back, so the table ends on the chosen record under its
        // original order.
        wa.go_to(*found);
        return true;
    }
}

// When the search is confirmed without a single record chosen, as in range mode, the table goes to
// its top.
bool STD_SZUKAJ(rt::Console& c, SearchArgs& args) {
    SearchOutcome out;
    bool ok = SZUKAJ_OG(c, args, &out);
    if (ok && !out.chosen) {
        int area = args.area > 0 ? args.area : ws().current_number();
        ws().area(area).go_top();
    }
    return ok;
}

// The mode stays set in the caller's args. The text is written on failure too and is then empty.
bool STD_ZAKRES(rt::Console& c, SearchArgs& args, std::string* text) {
    args.mode = Mode::Range;
    SearchOutcome out;
    bool ok = SZUKAJ_OG(c, args, &out);
    if (text) *text = out.range_text;
    return ok;
}

}  // namespace hr::search
