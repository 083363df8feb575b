// The work areas as the expression runtime sees them, and the work-area functions of the function registry.
#include "runtime/dbf/error.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/area_positions.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/workarea_access.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace rt::dbf {

namespace {

// Lets the expression runtime reach the work areas. It holds no state of its own: each call goes
// to the one Workspace, so a formula sees the areas as they are at that moment.
class Access : public WorkAreaAccess {
public:
    int current_area() const override { return Workspace::instance().current_number(); }
    // Gives an area number, or 0 for none. A single capital A to J means areas 1 to 10, so "C" is
    // 3, unless an open alias has that very name. Up to three digits are taken as a number, "12"
    // being 12, and one outside 1..kMaxAreas gives 0; the length limit also keeps stoi from
    // overflowing. Anything else is looked up as an alias.
    int area_of_alias(std::string_view a) const override {
        if (a.size() == 1 && a[0] >= 'A' && a[0] <= 'J' && Workspace::instance().area_of(a) == 0) return a[0] - 'A' + 1;
        if (!a.empty() && a.find_first_not_of("0123456789") == std::string_view::npos && a.size() < 4) {
            int n = std::stoi(std::string(a));
            return n >= 1 && n <= kMaxAreas ? n : 0;
        }
        return Workspace::instance().area_of(a);
    }
    // Slots count from zero; -1 stands for a bad area number as well as for an unknown field.
    int field_slot(int area, std::string_view name) const override {
        if (area < 1 || area > kMaxAreas) return -1;
        return Workspace::instance().area(area).field_index(name);
    }
    // Neither the area nor the slot is checked here or in write_field(), so callers pass a pair
    // that field_slot() accepted.
    void read_field(int area, int slot, Value& out) override { out = Workspace::instance().area(area).get(slot); }
    void write_field(int area, int slot, const Value& v) override { Workspace::instance().area(area).put(slot, v); }
    int select_area(int area) override { return Workspace::instance().select(area); }
    void changed() { bump_generation(); }
};

// install_workareas() hands out this object's address, so it must outlive that call; hence a
// static.
Access& access() {
    static Access a;
    return a;
}

// Looked up anew on each call, because the selected area can change between two uses.
WorkArea& cur() { return Workspace::instance().current(); }

// Notes the selected area and, for each open one, its table, order, record and end-of-file state.
// restore_area_positions() is the counterpart.
void save_area_positions(Positions& out) {
    auto& ws = Workspace::instance();
    out.selected = ws.current_number();
    out.areas.clear();
    for (int n = 1; n <= kMaxAreas; ++n) {
        WorkArea& wa = ws.area(n);
        if (wa.used()) out.areas.push_back({n, &wa.table(), wa.order(), wa.recno(), wa.eof()});
    }
}

void restore_area_positions(const Positions& saved) {
    auto& ws = Workspace::instance();
    for (const AreaPosition& p : saved.areas) {
        WorkArea& wa = ws.area(p.area);
        // An area closed or reopened with another table since the save is left alone. The saved
        // pointer is only compared, never followed, as its table may be gone.
        if (!wa.used() || &wa.table() != p.table) continue;
        // The order goes first, so that the record check below sees whatever position the change
        // of order left.
        if (wa.order() != p.order) wa.set_order(p.order);
        // Moves only if the position differs. A saved end of file is reached with go_to(0), and
        // its record number is not compared.
        if (wa.eof() != p.eof || (!p.eof && wa.recno() != p.recno)) wa.go_to(p.eof ? 0 : p.recno);
    }
    if (ws.current_number() != saved.selected) ws.select(saved.selected);
}

Value num(long long n) { return Value::integer(n); }

// A whole-number argument (a record, field, area or order number) held to the range of int; NaN gives `dflt`.
long long arg_int(std::span<Value> a, std::size_t i, long long dflt) {
    // NaN is turned away first, since clamp cannot hold it to a range. Clamping comes before the
    // cast because converting a double that does not fit is undefined: 1e12 becomes 2147483647,
    // and 2.9 becomes 2.
    if (i >= a.size() || !a[i].is_number() || std::isnan(a[i].number())) return dflt;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<long long>(std::clamp(a[i].number(), lo, hi));
}
bool arg_bool(std::span<Value> a, std::size_t i, bool dflt) {
    return i < a.size() && a[i].is_logical() ? a[i].logical() : dflt;
}

// The area an ALIAS()/USED()-style argument names: a number, an alias text, or the current area.
int area_arg(std::span<Value> a, std::size_t i) {
    // The number is passed on without a check against 1..kMaxAreas, so callers test it before they
    // call area().
    if (i < a.size() && a[i].is_number()) return static_cast<int>(arg_int(a, i, 0));
    if (i < a.size() && a[i].is_text()) return Workspace::instance().area_of(a[i].text());
    return Workspace::instance().current_number();
}

}  // namespace

void Workspace::notify_changed() { access().changed(); }

// Connects the work areas to the expression runtime: the access object, the save and restore pair,
// then the functions by name. The functions fetch the current area when they run, not when they
// are added. With no table open they answer with a neutral value, such as 0 for RECNO and true for
// EOF and BOF.
void install_workareas() {
    set_workarea_access(&access());
    set_position_routines({save_area_positions, restore_area_positions});
    auto& r = functions();
    r.add("RECNO", [](std::span<Value>) { return cur().used() ? num(cur().recno()) : num(0); });
    r.add("EOF", [](std::span<Value>) { return Value(cur().used() ? cur().eof() : true); });
    r.add("BOF", [](std::span<Value>) { return Value(cur().used() ? cur().bof() : true); });
    r.add("FOUND", [](std::span<Value>) { return Value(cur().used() && cur().found()); });
    r.add("DELETED", [](std::span<Value>) { return Value(cur().used() && cur().deleted()); });
    r.add("RECCOUNT", [](std::span<Value>) { return cur().used() ? num(cur().reccount()) : num(0); });
    r.add("LASTREC", [](std::span<Value>) { return cur().used() ? num(cur().reccount()) : num(0); });
    r.add("FCOUNT", [](std::span<Value>) { return num(static_cast<long long>(cur().field_count())); });
    r.add("FIELDNAME", [](std::span<Value> a) {
        long long i = arg_int(a, 0, 0);
        // Formulas count fields from 1 and the work area from 0, hence the test against
        // 1..field_count() and the i - 1 below.
        if (!cur().used() || i < 1 || i > static_cast<long long>(cur().field_count())) return Value("");
        return Value(cur().field(static_cast<int>(i - 1)).name);
    });
    // The structure of the current table, as a formula may read it.
    r.add("FIELDPOS", [](std::span<Value> a) {
        if (!cur().used() || a.empty() || !a[0].is_text()) return num(0);
        std::string name(fmt::alltrim(a[0].text()));
        // The cast keeps letters above 0x7F from reaching toupper as negative numbers, which is
        // undefined.
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // An unknown field gives -1 + 1, that is 0; the first field gives 1.
        return num(cur().field_index(name) + 1);
    });
    // Shared range check for the three functions below. `item` has to return a Value, because both
    // returns of this lambda must have the same type.
    const auto field_item = [](std::span<Value> a, auto item) {
        long long i = arg_int(a, 0, 0);
        if (!cur().used() || i < 1 || i > static_cast<long long>(cur().field_count())) return Value();
        return item(cur().field(static_cast<int>(i - 1)));
    };
    // field_item is captured by copy, since the registered function runs long after this local is
    // gone.
    r.add("FIELDTYPE", [field_item](std::span<Value> a) {
        return field_item(a, [](const FieldDef& f) { return Value(std::string(1, f.type)); });
    });
    r.add("FIELDLEN",
          [field_item](std::span<Value> a) { return field_item(a, [](const FieldDef& f) { return num(f.len); }); });
    r.add("FIELDDEC",
          [field_item](std::span<Value> a) { return field_item(a, [](const FieldDef& f) { return num(f.dec); }); });
    // One row per field: name, type letter, length and decimals. With no table open the array is
    // empty, so a caller can loop over it without a test.
    r.add("DBSTRUCT", [](std::span<Value>) {
        Value out = Value::array(0);
        if (!cur().used()) return out;
        for (std::size_t i = 0; i < cur().field_count(); ++i) {
            const FieldDef& f = cur().field(static_cast<int>(i));
            out.array_items().push_back(
                Value::array({Value(f.name), Value(std::string(1, f.type)), num(f.len), num(f.dec)}));
        }
        return out;
    });
    r.add("ALIAS", [](std::span<Value> a) {
        int n = area_arg(a, 0);
        if (n < 1 || n > kMaxAreas) return Value("");
        return Value(Workspace::instance().area(n).alias());
    });
    // Only answers with a number and selects nothing: the current area without an argument, the
    // area of an alias for text, and a number as it was given, cut to a whole one.
    r.add("SELECT", [](std::span<Value> a) {
        if (a.empty() || a[0].is_nil()) return num(Workspace::instance().current_number());
        if (a[0].is_text()) return num(Workspace::instance().area_of(a[0].text()));
        return num(arg_int(a, 0, 0));
    });
    r.add("USED", [](std::span<Value> a) {
        int n = area_arg(a, 0);
        // The range test must stay in front, so that area() is not called with a number outside
        // 1..kMaxAreas.
        return Value(n >= 1 && n <= kMaxAreas && Workspace::instance().area(n).used());
    });
    r.add("INDEXKEY", [](std::span<Value> a) {
        // Without a numeric argument the order number passed is 0; ORDKEY and ORDFOR do the same.
        return Value(cur().used() ? cur().order_key(static_cast<int>(arg_int(a, 0, 0))) : "");
    });
    r.add("ORDKEY", [](std::span<Value> a) {
        return Value(cur().used() ? cur().order_key(static_cast<int>(arg_int(a, 0, 0))) : "");
    });
    r.add("ORDFOR", [](std::span<Value> a) {
        return Value(cur().used() ? cur().order_for(static_cast<int>(arg_int(a, 0, 0))) : "");
    });
    r.add("INDEXORD", [](std::span<Value>) { return num(cur().used() ? cur().order() : 0); });
    r.add("DBFILTER", [](std::span<Value>) { return Value(cur().used() ? cur().filter() : ""); });
    r.add("FIELDGET", [](std::span<Value> a) {
        long long i = arg_int(a, 0, 0);
        if (!cur().used() || i < 1 || i > static_cast<long long>(cur().field_count())) return Value();
        return cur().get(static_cast<int>(i - 1));
    });
    // Returns the value it was given, not what the field holds afterwards. A bad field number or a
    // missing value writes nothing and gives an empty Value.
    r.add("FIELDPUT", [](std::span<Value> a) {
        long long i = arg_int(a, 0, 0);
        if (!cur().used() || i < 1 || i > static_cast<long long>(cur().field_count()) || a.size() < 2) return Value();
        cur().put(static_cast<int>(i - 1), a[1]);
        return a[1];
    });
    r.add("DBSEEK", [](std::span<Value> a) {
        if (!cur().used() || a.empty()) return Value(false);
        // The second argument overrides the workspace's softseek setting for this one search; the
        // third is false unless given as a logical.
        return Value(cur().seek(a[0], arg_bool(a, 1, Workspace::instance().softseek()), arg_bool(a, 2, false)));
    });
    r.add("DBSKIP", [](std::span<Value> a) {
        // Skips one record when no count is given; an explicit 0 is passed on as 0.
        if (cur().used()) cur().skip(static_cast<long>(arg_int(a, 0, 1)));
        return Value();
    });
    r.add("DBGOTOP", [](std::span<Value>) {
        if (cur().used()) cur().go_top();
        return Value();
    });
    r.add("DBGOBOTTOM", [](std::span<Value>) {
        if (cur().used()) cur().go_bottom();
        return Value();
    });
    r.add("DBGOTO", [](std::span<Value> a) {
        // A missing or non-numeric argument becomes 0, the same target restore_area_positions()
        // uses for end of file.
        if (cur().used()) cur().go_to(static_cast<std::uint32_t>(arg_int(a, 0, 0)));
        return Value();
    });
    r.add("DBSETORDER", [](std::span<Value> a) {
        if (cur().used()) cur().set_order(static_cast<int>(arg_int(a, 0, 0)));
        return Value();
    });
}

}  // namespace rt::dbf
