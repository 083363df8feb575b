/*
 * Translates table descriptors between the typed struct and the nine-item array, and evaluates the
 * fill values of fields. The two directions are not exact inverses: a fill of another kind leaves
 * as a native block and comes back as a Block fill, and owner_creates is not carried at all.
 * Reading is lenient, replacing malformed items with defaults, except for the DBF name, without
 * which there is no descriptor.
 */
#include "catalog/descriptor.hpp"

#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"

namespace hr {

namespace {

using rt::Value;

Value opt_text(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }
std::optional<std::string> text_or_nil(const Value& v) {
    if (v.is_text()) return v.text();
    return std::nullopt;
}
// Reads past the end give a shared nil, so a short array behaves as if its missing items were nil.
// The reference otherwise points into the array and lasts no longer than that element.
const Value& item(const rt::Array& a, std::size_t i) {
    static const Value nil;
    return i < a.size() ? a[i] : nil;
}
Value size_value(const FieldSize& s) { return s.by_name() ? Value(s.field) : Value::integer(s.value); }
// The value's type makes the choice: text names the field to take the size from, a number is the
// size itself with fractions cut off (10.7 gives 10), and other types leave 0.
FieldSize size_from(const Value& v) {
    FieldSize s;
    if (v.is_text())
        s.field = v.text();
    else if (v.is_number())
        s.value = static_cast<int>(v.number());
    return s;
}

}  // namespace

std::string upper_trim(std::string_view s) { return rt::upper(rt::fmt::alltrim(s)); }

bool Descriptor::has_memo_field() const {
    // Both cases are tested because a descriptor built in C++ may hold a lower-case type; the
    // array reader converts to upper case.
    for (const auto& f : fields)
        if (f.type == 'M' || f.type == 'm') return true;
    return false;
}

Value Fill::eval() const {
    switch (kind) {
        case Kind::None: return {};
        case Kind::Constant:
        // A constant is compiled like an expression, so its text must be valid expression source.
        case Kind::Expression: return rt::compile(text)->eval();
        case Kind::Function: return rt::functions().call(text);
        case Kind::Block: return rt::eval_block(Value(block));
    }
    return {};
}

Value to_value(const Descriptor& d) {
    rt::Array idx;
    for (const auto& e : d.indexes)
        idx.push_back(Value::array(
            {Value(e.file), Value(e.key), Value(e.unique), e.for_cond.empty() ? Value() : Value(e.for_cond)}));
    rt::Array flds;
    for (const auto& f : d.fields) {
        rt::Array one{Value(f.name), Value(std::string(1, f.type)), size_value(f.len), size_value(f.dec)};
        if (!f.fill.empty()) {
            if (f.fill.kind == Fill::Kind::Block) {
                one.push_back(Value(f.fill.block));
            } else {
                // The block gets its own copy of the fill because it can outlive the descriptor.
                // It ignores its arguments and evaluates the fill anew at each call.
                Fill fill = f.fill;
                one.push_back(Value(rt::make_native_block([fill](std::span<Value>) { return fill.eval(); })));
            }
        }
        flds.push_back(Value::array(std::move(one)));
    }
    return Value::array({Value::integer(d.id), opt_text(d.alias), opt_text(d.folder), opt_text(d.default_folder),
                         Value(d.dbf), opt_text(d.memo), opt_text(d.data_class), Value::array(std::move(idx)),
                         Value::array(std::move(flds))});
}

std::optional<Descriptor> descriptor_from_value(const Value& v) {
    if (!v.is_array()) return std::nullopt;
    const rt::Array& a = v.array_items();
    // Array positions count from zero here, so index 4 is item 5, the DBF name.
    if (!item(a, 4).is_text()) return std::nullopt;
    Descriptor d;
    d.id = item(a, 0).is_number() ? static_cast<int>(item(a, 0).number()) : 0;
    d.alias = text_or_nil(item(a, 1));
    d.folder = text_or_nil(item(a, 2));
    d.default_folder = text_or_nil(item(a, 3));
    d.dbf = item(a, 4).text();
    d.memo = text_or_nil(item(a, 5));
    d.data_class = text_or_nil(item(a, 6));
    if (item(a, 7).is_array()) {
        for (const Value& e : item(a, 7).array_items()) {
            if (!e.is_array()) continue;
            const rt::Array& x = e.array_items();
            IndexEntry ie;
            if (item(x, 0).is_text()) ie.file = item(x, 0).text();
            if (item(x, 1).is_text()) ie.key = item(x, 1).text();
            ie.unique = item(x, 2).is_logical() && item(x, 2).logical();
            if (item(x, 3).is_text()) ie.for_cond = item(x, 3).text();
            d.indexes.push_back(std::move(ie));
        }
    }
    if (item(a, 8).is_array()) {
        for (const Value& e : item(a, 8).array_items()) {
            if (!e.is_array()) continue;
            const rt::Array& x = e.array_items();
            FieldEntry f;
            if (item(x, 0).is_text()) f.name = item(x, 0).text();
            // The first character decides, in upper case: "numeric" gives 'N'. Missing or empty
            // text keeps the default 'C'.
            if (item(x, 1).is_text() && !item(x, 1).text().empty())
                f.type = static_cast<char>(rt::to_upper(item(x, 1).text()[0]));
            f.len = size_from(item(x, 2));
            f.dec = size_from(item(x, 3));
            // A fifth item that is not a block is ignored and the field has no fill.
            if (item(x, 4).is_block()) {
                f.fill.kind = Fill::Kind::Block;
                f.fill.block = item(x, 4).block();
            }
            d.fields.push_back(std::move(f));
        }
    }
    return d;
}

}  // namespace hr
