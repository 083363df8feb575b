/*
 * Turns the values typed into a search form into a SearchPlan and tests records against it.
 * FieldSpec::from_array reads how a field is searched, typed_value and button_value reduce the
 * input to a TypedValue, and build_plan picks the leading field, whose value becomes the seek and
 * WHILE part, while the other filled fields become FOR conditions. A predicate evaluates its
 * compiled accessor at each test, so the answer depends on the record current at that moment.
 */
#include "screen/search/conditions.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/sets.hpp"

namespace hr::search {

namespace {

// Keeps "no number given" apart from 0, because normalise_weight gives a missing weight the value
// 1.
std::optional<double> number_of(const rt::Value& v) {
    if (v.is_number()) return v.number();
    return std::nullopt;
}

bool has_wildcard(const rt::Value& v) { return v.is_text() && v.text().find_first_of("?*") != std::string::npos; }

// The literal in the accessor's type: a text against a date or a number is read as one.
rt::Value coerce(const rt::Value& lit, const rt::Value& field) {
    // Reads the text in the current date format, the same settings typed_value wrote it with, so
    // the format must not change between building and testing a plan.
    if (lit.is_text() && field.is_date()) return rt::Value(rt::fmt::ctod(lit.text(), rt::settings()));
    if (lit.is_text() && field.is_number()) {
        std::string t(rt::fmt::alltrim(lit.text()));
        // Reads as far as the text is a number: "12a" counts as 12, a blank text as 0.
        return rt::Value::number(t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr));
    }
    if (lit.is_number() && field.is_text()) return rt::Value(rt::fmt::str(lit.number(), 10, 0));
    if (lit.is_date() && field.is_text()) return rt::Value(rt::fmt::dtoc(lit.date(), rt::settings()));
    return lit;
}

const char* op_text(Op op) {
    switch (op) {
        case Op::Eq: return "=";
        case Op::Ge: return ">=";
        case Op::Le: return "<=";
        case Op::Like: return "like";
    }
    return "?";
}

// The literal is stored as it came. Predicate::test coerces it, since the accessor's type is known
// only once it has been evaluated.
Predicate make(const FieldSpec& s, Op op, rt::Value lit) {
    Predicate p;
    p.accessor_text = s.accessor();
    p.accessor = rt::compile(p.accessor_text);
    p.op = op;
    p.literal = std::move(lit);
    return p;
}

rt::Value call_block(const rt::Value& block, const rt::Value& v) {
    if (!block.is_block()) return v;
    return rt::eval_block(block, std::vector<rt::Value>{v});
}

}  // namespace

// For an indexed field 5 becomes 1, 0.5 stays, -2 becomes 0 and a missing weight 1. The forcing
// weight must match exactly: 999998 counts as 1.
double normalise_weight(std::optional<double> weight, int order) {
    if (order <= 0) return 0;
    double w = weight.value_or(1);
    if (w == kForcedWeight) return w;
    if (w > 1) return 1;
    return w < 0 ? 0 : w;
}

// The positions here count from 0, the item numbers at the FieldSpec members from 1. A short
// array, or an expression, order or block of the wrong type, leaves that member at its default.
FieldSpec FieldSpec::from_array(const rt::Value& a) {
    FieldSpec s;
    if (!a.is_array()) return s;
    const auto& it = a.array_items();
    auto at = [&](std::size_t i) -> rt::Value { return i < it.size() ? it[i] : rt::Value(); };
    if (at(0).is_text()) s.expr = at(0).text();
    if (at(1).is_number()) s.order = static_cast<int>(at(1).number());
    s.range_start = at(2).is_logical() && at(2).logical();
    // The order must be read before this line, because an order of 0 turns the weight into 0.
    s.weight = normalise_weight(number_of(at(3)), s.order);
    s.lookup_block = at(4);
    s.lookup_header = at(5);
    if (at(6).is_text()) s.key_expr = std::string(rt::fmt::alltrim(at(6).text()));
    // {-, block}: the block is the array's second item
    rt::Value kb = at(7);
    if (kb.is_array() && kb.array_items().size() >= 2) kb = kb.array_items()[1];
    // A block given directly, without the array round it, is taken as well; anything else leaves
    // the field without a key block.
    s.key_block = kb.is_block() ? kb : rt::Value();
    s.cond_block = at(8).is_block() ? at(8) : rt::Value();
    return s;
}

// `present` and `value` are separate on purpose: an empty "to" date is not present and still
// carries a value, which build_plan uses as a bound beside a filled "from". `filled` and `full`
// only feed the weights.
TypedValue typed_value(const rt::Value& v, int width, bool range_to) {
    TypedValue t;
    if (v.is_date()) {
        rt::Date d = v.date();
        t.present = !d.empty();
        // The length of an empty date as text, so it follows the date format in force.
        t.full = static_cast<int>(rt::fmt::dtoc(rt::Date(), rt::settings()).size());
        t.filled = t.present ? t.full : 0;
        // an empty "to" date bounds nothing: 2099.12.31, kept as the bound of a filled "from"
        if (d.empty() && range_to) d = rt::fmt::stod("20991231");
        if (!d.empty()) t.value = rt::Value(rt::fmt::dtoc(d, rt::settings()));
        return t;
    }
    if (v.is_number()) {
        // Zero counts as an empty field, so a typed 0 adds no condition.
        t.present = v.number() != 0;
        if (t.present) t.value = v;
        std::string shown(rt::fmt::alltrim(rt::fmt::str(v.number(), std::max(width, 1), 0)));
        t.full = std::max(width, 1);
        // 42 in a field 6 wide gives filled 2 of full 6.
        t.filled = t.present ? std::min(static_cast<int>(shown.size()), t.full) : 0;
        return t;
    }
    if (v.is_logical()) {
        // Unlike a zero, .F. is a real value and does restrict the search.
        t.value = v;
        t.present = true;
        t.full = t.filled = 1;
        return t;
    }
    if (v.is_text()) {
        std::string_view typed = rt::fmt::rtrim(v.text());
        t.full = std::max(width, static_cast<int>(v.text().size()));
        t.filled = static_cast<int>(typed.size());
        // Only trailing blanks were taken off, so leading ones count as typed. A blank text leaves
        // the value nil, and an empty "to" text therefore sets no upper bound.
        t.present = !typed.empty();
        // a range's "to" keeps the field's full width, so that "to" takes every key beginning with it
        if (t.present) t.value = rt::Value(range_to ? rt::fmt::padr(typed, t.full) : std::string(typed));
        return t;
    }
    return t;
}

// "@K999999" has no blank, so the template starts at the first 9 and is "999999". The typed text
// must then have the same length and hold nines only: "999999" is the top, "099999" is not. A
// template with any character other than 9 never counts.
bool range_top(std::string_view picture, const rt::Value& v) {
    if (!v.is_text()) return false;
    std::string_view tmpl = picture;
    if (!tmpl.empty() && tmpl[0] == '@') {
        // the template follows the functions after a blank, or straight after them ("@K999999")
        auto sp = tmpl.find(' ');
        if (sp != std::string_view::npos) {
            tmpl = tmpl.substr(sp + 1);
        } else {
            auto d = tmpl.find_first_of("9#");
            tmpl = d == std::string_view::npos ? std::string_view{} : tmpl.substr(d);
        }
    }
    if (tmpl.empty() || tmpl.find_first_not_of('9') != std::string_view::npos) return false;
    std::string_view typed = rt::fmt::alltrim(v.text());
    return typed.size() == tmpl.size() && typed.find_first_not_of('9') == std::string_view::npos;
}

// An unmarked check box asks for .F., while an unmarked radio button adds no condition. Any text
// other than those two forms counts as marked.
TypedValue button_value(std::string_view shown) {
    TypedValue t;
    t.full = t.filled = 1;
    if (shown == "[ ]") {
        t.value = rt::Value(false);
        t.present = true;
    } else if (shown == "( )") {
        t.present = false;
    } else {
        t.value = rt::Value(true);
        t.present = true;
    }
    return t;
}

bool Predicate::test() const {
    rt::Value field = accessor->eval();
    rt::Value lit = coerce(literal, field);
    switch (op) {
        case Op::Eq: return rt::xb_equal(field, lit);
        case Op::Ge: return rt::xb_compare(field, lit, ">=") >= 0;
        case Op::Le: return rt::xb_compare(field, lit, "<=") <= 0;
        case Op::Like: {
            // Trailing blanks are cut from the field's text because MYLIKE must match the text to
            // its end; with them "*SKI" would miss a name padded to its field width.
            std::string text = field.is_text() ? field.text() : rt::display_text(field);
            std::string pattern = lit.is_text() ? lit.text() : rt::display_text(lit);
            return MYLIKE(pattern, rt::fmt::rtrim(text));
        }
    }
    return false;
}

std::string Predicate::describe() const {
    // Shows the literal as stored, before test() coerces it, so the text can differ in type from
    // what is really compared.
    if (op == Op::Like) return "MYLIKE(" + expr_literal(literal) + ", TRIM(" + accessor_text + "))";
    return accessor_text + " " + op_text(op) + " " + expr_literal(literal);
}

bool Condition::test() const {
    for (const auto& p : preds)
        if (!p.test()) return false;
    for (const auto& c : code) {
        rt::Value v = c->eval();
        // Only a logical .F. rejects the record; a condition text that yields another type lets it
        // through.
        if (v.is_logical() && !v.logical()) return false;
    }
    return true;
}

std::string Condition::describe() const {
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : " .and. ") + s; };
    for (const auto& p : preds) add(p.describe());
    for (const auto& c : code) add("(" + c->text() + ")");
    return out.empty() ? ".t." : out;
}

// The values come in as a copy because the key blocks overwrite them here. A field is used either
// for the leading part (seek and WHILE) or for FOR, and `done` keeps the two apart.
SearchPlan build_plan(const std::vector<FieldSpec>& specs, std::vector<TypedValue> values, std::string_view extra_for) {
    SearchPlan plan;
    const std::size_t n = std::min(specs.size(), values.size());
    // the key blocks turn what was typed into key text
    for (std::size_t i = 0; i < n; ++i)
        if (values[i].present && specs[i].key_block.is_block())
            values[i].value = call_block(specs[i].key_block, values[i].value);

    plan.weights.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double w = specs[i].weight;
        // A fuller field wins: weight 0.5 with 3 of 6 characters gives 0.5 * 1.5 = 0.75, and a
        // full one doubles to 1. The "from" of a range and a forcing weight stay as they are.
        if (!specs[i].range_start && w != kForcedWeight && values[i].full > 0)
            w *= 1.0 + static_cast<double>(values[i].filled) / values[i].full;
        plan.weights[i] = w;
    }
    auto is_to = [&](std::size_t i) { return i > 0 && specs[i - 1].range_start; };

    // the leading field: the greatest weight over an index, a value without wildcards (the first of equal ones);
    // a range counts when either end is filled
    int lead = -1;
    for (std::size_t i = 0; i < n; ++i) {
        if (specs[i].order <= 0 || plan.weights[i] <= 0) continue;
        bool filled = values[i].present;
        if (specs[i].range_start && i + 1 < n) filled = filled || values[i + 1].present;
        if (is_to(i)) filled = filled || values[i - 1].present;
        // A value with wildcards cannot lead, since the seek needs the literal beginning of a key.
        if (!filled || (values[i].present && has_wildcard(values[i].value))) continue;
        if (lead < 0 || plan.weights[i] > plan.weights[static_cast<std::size_t>(lead)]) lead = static_cast<int>(i);
    }

    std::vector<bool> done(n, false);
    if (lead >= 0) {
        auto L = static_cast<std::size_t>(lead);
        plan.leading = lead + 1;
        plan.order = specs[L].order;
        plan.forced = plan.weights[L] >= kForcedWeight;
        const FieldSpec& s = specs[L];
        if (s.range_start || is_to(L)) {
            // Either end of a range can win the lead. The pair is then handled from its "from",
            // and both ends are marked done so that neither returns as a FOR condition.
            std::size_t from = s.range_start ? L : L - 1;
            std::size_t to = from + 1;
            if (to < n && (values[to].present || (values[from].present && !values[to].value.is_nil())))
                plan.while_cond.preds.push_back(make(specs[to], Op::Le, values[to].value));
            // Without a "from" there is no seek: the run starts at the top of the index and only
            // the "to" bound ends it.
            if (values[from].present) plan.seek = values[from].value;
            done[from] = true;
            if (to < n) done[to] = true;
        } else {
            // Records with the same key stand together in the index, so the run can stop at the
            // first one that differs.
            plan.while_cond.preds.push_back(make(s, Op::Eq, values[L].value));
            plan.seek = values[L].value;
            done[L] = true;
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (done[i]) continue;
        const FieldSpec& s = specs[i];
        // A field's own condition block goes before the range and wildcard handling, but is not
        // asked for a field that already leads. A blank text from it adds nothing.
        if (s.cond_block.is_block()) {
            if (!values[i].present) continue;
            rt::Value text = call_block(s.cond_block, values[i].value);
            if (text.is_text() && !rt::fmt::empty_text(text.text()))
                plan.for_cond.code.push_back(rt::compile(text.text()));
            continue;
        }
        if (s.range_start && i + 1 < n) {
            const TypedValue& from = values[i];
            const TypedValue& to = values[i + 1];
            if (from.present) plan.for_cond.preds.push_back(make(s, Op::Ge, from.value));
            // an empty "to" bounds nothing, only the date's default 2099.12.31 stands beside a filled "from"
            if (to.present || (from.present && !to.value.is_nil()))
                plan.for_cond.preds.push_back(make(specs[i + 1], Op::Le, to.value));
            // The "to" was dealt with together with its "from"; left open, it would get an
            // equality test of its own.
            done[i + 1] = true;
            continue;
        }
        if (!values[i].present) continue;
        if (has_wildcard(values[i].value)) {
            plan.for_cond.preds.push_back(make(s, Op::Like, values[i].value));
            continue;
        }
        plan.for_cond.preds.push_back(make(s, Op::Eq, values[i].value));
    }
    if (!rt::fmt::empty_text(extra_for)) plan.for_cond.code.push_back(rt::compile(extra_for));
    return plan;
}

// Walks both texts once and remembers the last star passed. On a mismatch it returns there and
// lets the star take one more character, which avoids recursion.
bool MYLIKE(std::string_view pattern, std::string_view text) {
    pattern = rt::fmt::alltrim(pattern);
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // "A*C" on "ABCC": B is not C, so the star takes B. The first C then matches but text
            // remains, so the star takes that C too and the second one ends the match.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // What is left of the pattern must be stars only: "AB?" does not match "AB".
    return p == pattern.size();
}

std::string expr_literal(const rt::Value& v) {
    if (v.is_nil()) return "NIL";
    if (v.is_logical()) return v.logical() ? ".T." : ".F.";
    if (v.is_date()) return "STOD(\"" + rt::fmt::dtos(v.date()) + "\")";
    if (v.is_number()) {
        double x = v.number();
        // Infinity and NaN have no literal form, so they raise an argument error.
        if (!std::isfinite(x)) rt::throw_arg_error(1, "expr_literal", {v});
        char buf[64];
        for (int d = 0; d <= 17; ++d) {
            std::snprintf(buf, sizeof buf, "%.*f", d, x);
            // Stops at the fewest decimals that read back as the same number: 12.5 fails as "12"
            // and is accepted as "12.5".
            if (std::strtod(buf, nullptr) == x) break;
        }
        std::string s = buf;
        // The brackets keep the minus sign from running into an operator in front of it.
        return x < 0 ? "(" + s + ")" : s;
    }
    if (v.is_text()) {
        const std::string& s = v.text();
        if (s.find('"') == std::string::npos) return "\"" + s + "\"";
        if (s.find('\'') == std::string::npos) return "'" + s + "'";
        // every kind of quote inside: double-quoted pieces joined with CHR(34)
        std::string out = "(\"";
        // a"b'c becomes ("a"+CHR(34)+"b'c"); the outer brackets keep the sum together inside a
        // longer condition.
        for (char c : s) {
            if (c == '"')
                out += "\"+CHR(34)+\"";
            else
                out += c;
        }
        return out + "\")";
    }
    // Arrays, blocks and objects cannot be written as a literal, so they raise an error.
    rt::throw_arg_error(1, "expr_literal", {v});
}

}  // namespace hr::search
