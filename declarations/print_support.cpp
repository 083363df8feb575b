/*
 * Gives the personnel prints their common ground: tolerant field readers, guards that restore
 * tables and keys, a temporary index and the calls that run a print. The guards act on the shared
 * workspace and undo their changes in their destructors, so the order in which a caller declares
 * them decides the order of restoring.
 */
#include "declarations/print_support.hpp"

#include "employees/container.hpp"
#include "printing/forms/form_print.hpp"
#include "printing/print_files/print_call.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"
#include "runtime/xbase/transform.hpp"
#include "screen/search/temp_index.hpp"

namespace hr::prints {

using rt::Value;

rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }

Value field(rt::dbf::WorkArea* wa, std::string_view name) {
    // A missing table, column or record yields NIL, which the typed readers below turn into their
    // empty value.
    if (!wa || wa->eof() || wa->field_index(name) < 0) return {};
    return wa->get(name);
}
std::string text(rt::dbf::WorkArea* wa, std::string_view name) {
    Value v = field(wa, name);
    return v.is_text() ? v.text() : std::string();
}
std::string trimmed(rt::dbf::WorkArea* wa, std::string_view name) {
    return std::string(rt::fmt::alltrim(text(wa, name)));
}
rt::Date date(rt::dbf::WorkArea* wa, std::string_view name) {
    Value v = field(wa, name);
    return v.is_date() ? v.date() : rt::Date{};
}
double number(rt::dbf::WorkArea* wa, std::string_view name) {
    Value v = field(wa, name);
    return v.is_number() ? v.number() : 0.0;
}

std::string dtoc(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }
std::string pictured(const Value& v, std::string_view picture) { return rt::transform_value(v, picture); }
std::string num(double v, int width, int dec, std::string_view picture) {
    return pictured(Value::number(v, width, dec), picture);
}
std::string slot_text(int slot) {
    Value v = CONTAINER(slot);
    return v.is_text() ? v.text() : std::string();
}
Value texts(const std::vector<std::string>& lines) {
    Value a = Value::array(0);
    for (const std::string& l : lines) a.array_items().emplace_back(l);
    return a;
}

// The selected area is noted before the tables are opened, in case opening changes the selection.
// A table that cannot be opened is left out.
TablesKept::TablesKept(std::initializer_list<std::string_view> aliases) : selected_(SS_AREA()) {
    for (std::string_view a : aliases)
        if (rt::dbf::WorkArea* wa = rt::dbf::open_area(a)) kept_.push_back({ws().area_of(a), wa->recno(), wa->order()});
}

TablesKept::~TablesKept() {
    try {
        for (const AreaState& s : kept_) {
            rt::dbf::WorkArea& wa = ws().area(s.area);
            // A table closed in the meantime is passed over. For the others the order comes back
            // before the record, and the selected area is restored last.
            if (!wa.used()) continue;
            wa.set_order(s.order);
            if (s.record > 0) wa.go_to(s.record);
        }
        SR_AREA(selected_);
    } catch (...) {
        // The print's own error is the one to report.
    }
}

FunctionKeysCleared::FunctionKeysCleared()
    : KeysSetAside({rt::key::F2, rt::key::F3, rt::key::F4, rt::key::F5, rt::key::F6, rt::key::F7, rt::key::F8,
                    rt::key::F9, rt::key::F10, rt::key::F11, rt::key::F12}) {}

// The area's number is kept because another area may be selected by the time the index is dropped.
PrintIndex::PrintIndex(const std::string& key, std::function<bool()> condition) : area_(ws().current_number()) {
    rt::dbf::IndexSpec spec;
    spec.key = key;
    spec.for_check = std::move(condition);
    file_ = search::CRTTMPIND(spec);
}

PrintIndex::~PrintIndex() {
    if (file_.empty()) return;
    try {
        const int prev = ws().current_number();
        // The index's own area is selected while it is dropped, then the previous selection
        // returns.
        if (ws().area(area_).used()) ws().select(area_);
        search::drop_index(file_);
        ws().select(prev);
    } catch (...) {
        // The print's own error is the one to report.
    }
}

BGetRef radio_field(int& var, int value, int row, int col, std::string label, const FormFields& fields) {
    ButtonSpec s;
    s.kind = ButtonKind::Radio;
    s.row = row;
    s.col = col;
    s.display = [&var, value] { return std::string(var == value ? "(\x07)" : "( )"); };
    // `var` and `fields` are held by reference and must outlive the button. The list is read when
    // the button is pressed, so fields added later are redrawn too, and the button chosen before
    // loses its mark.
    s.action = [&var, value, &fields](BGet&) {
        var = value;
        for (const BGetRef& g : fields) g->show(rt::console());
        return Value();
    };
    BGetRef b = BUTTONNEW(std::move(s));
    b->ext.description = std::move(label);
    return b;
}

int run_print(bool preview, const std::function<int()>& routine) {
    const double r =
        CALLPRINT(Value(rt::make_native_block([&routine](std::span<Value>) { return Value::integer(routine()); })),
                  preview, Value());
    // Zero and negative results from the wrapper both count as nothing printed.
    return r > 0 ? static_cast<int>(r) : 0;
}

bool print_form(const std::string& path) { return W_FORM(rt::Value(path)); }

}  // namespace hr::prints
