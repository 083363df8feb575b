// The operators of the expression language, shared by the evaluator and C++ callers (expr.hpp).
#include <cmath>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/expr_ops.hpp"
#include "runtime/xbase/sets.hpp"

namespace rt {

namespace {
// Days added to a date: the whole part of the number, toward zero.
std::int32_t whole_days(double d) {
    // The range test must come before the cast, since converting NaN, infinity or a double outside
    // int32 is undefined behaviour. The limit of 1e8 fits in int32, and a fraction within it is
    // dropped: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(d) || d > 1e8 || d < -1e8) throw_error(EG_NUMOVERFLOW, 1081, "Numeric overflow", "+");
    return static_cast<std::int32_t>(d);
}
}  // namespace

void check_text_length(std::size_t n, const char* op) {
    // A text of exactly 16,777,216 bytes still passes; one byte more raises. Callers test the
    // summed lengths before joining, so an oversized result is never allocated.
    if (n > kMaxTextLength) throw_error(EG_STROVERFLOW, 1234, "String overflow", op);
}

Value xb_plus(const Value& a, const Value& b) {
    if (a.is_text() && b.is_text()) {
        check_text_length(a.text().size() + b.text().size(), "+");
        return Value(a.text() + b.text());
    }
    if (a.is_number() && b.is_number()) return Value(fmt::add(a.num(), b.num()));
    if (a.is_date() && b.is_number()) return Value(a.date() + whole_days(b.number()));
    // Addition accepts a date on either side, with the same result. Two dates cannot be added and
    // fall through to the argument error.
    if (a.is_number() && b.is_date()) return Value(b.date() + whole_days(a.number()));
    throw_arg_error(base_sub::kPlus, "+", {a, b});
}

Value xb_minus(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) return Value(fmt::sub(a.num(), b.num()));
    if (a.is_text() && b.is_text()) {
        check_text_length(a.text().size() + b.text().size(), "-");
        return Value(fmt::minus(a.text(), b.text()));
    }
    // Two dates give the signed number of days between them through their day numbers: 10 March
    // minus 1 March is 9, and the reverse is -9.
    if (a.is_date() && b.is_date()) return Value(fmt::integer(static_cast<double>(a.date().jdn() - b.date().jdn())));
    // Only date minus number is accepted here. Number minus date has no meaning and raises, unlike
    // number plus date in xb_plus.
    if (a.is_date() && b.is_number()) return Value(a.date() - whole_days(b.number()));
    throw_arg_error(base_sub::kMinus, "-", {a, b});
}

Value xb_mult(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) return Value(fmt::mul(a.num(), b.num()));
    throw_arg_error(base_sub::kMult, "*", {a, b});
}

Value xb_div(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) {
        // The zero test precedes the division, so for a zero divisor whatever zero_divisor returns
        // becomes the operator's value. Types are checked first, so text divided by 0 is an
        // argument error instead.
        if (b.number() == 0) return zero_divisor(base_sub::kZeroDiv, "/", a, b);
        return Value(fmt::div(a.num(), b.num(), settings()));
    }
    throw_arg_error(base_sub::kDiv, "/", {a, b});
}

Value xb_mod(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) {
        if (b.number() == 0) return zero_divisor(base_sub::kZeroMod, "%", a, b);
        return Value(fmt::modulo(a.num(), b.num(), settings()));
    }
    throw_arg_error(base_sub::kMod, "%", {a, b});
}

Value xb_power(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) return Value(fmt::power(a.num(), b.num(), settings()));
    throw_arg_error(base_sub::kPower, "^", {a, b});
}

Value xb_negate(const Value& a) {
    if (a.is_number()) return Value(fmt::negate(a.num()));
    // Shares the subcode and sign of binary minus, but the error carries one operand instead of
    // two.
    throw_arg_error(base_sub::kMinus, "-", {a});
}

bool xb_exact_equal(const Value& a, const Value& b) {
    // Nil is settled before the type check, so nil against any other value is simply false, while
    // text against a number raises.
    if (a.is_nil() || b.is_nil()) return a.is_nil() && b.is_nil();
    if (a.type() != b.type()) throw_arg_error(base_sub::kEqual, "==", {a, b});
    return a == b;  // same type: texts byte for byte, references by identity
}

namespace {
// Common core of = and <>; sub and op serve only to label the error with the operator the
// expression used.
bool equal_for(const Value& a, const Value& b, int sub, const char* op) {
    if (a.is_nil() || b.is_nil()) return a.is_nil() && b.is_nil();
    if (a.type() != b.type()) throw_arg_error(sub, op, {a, b});
    switch (a.type()) {
        case Type::Text: return fmt::compare(a.text(), b.text(), settings().exact) == 0;
        case Type::Number: return a.number() == b.number();
        case Type::Date: return a.date() == b.date();
        case Type::Logical: return a.logical() == b.logical();
        // Types without a case here raise even when both sides have the same type. The == operator
        // differs: it compares references by identity.
        default: throw_arg_error(sub, op, {a, b});
    }
}
}  // namespace

bool xb_equal(const Value& a, const Value& b) { return equal_for(a, b, base_sub::kEq, "="); }
// Negating the shared result keeps both operators consistent: nil <> 5 is true, nil <> nil is
// false, and mixed non-nil types raise.
bool xb_not_equal(const Value& a, const Value& b) { return !equal_for(a, b, base_sub::kNotEqual, "<>"); }

int xb_compare(const Value& a, const Value& b, const char* op) {
    // The operator text selects only the error subcode; anything unrecognised counts as "<". The
    // ordering itself is the same for all four, and the caller tests its sign.
    int sub = base_sub::kLess;
    std::string_view o(op);
    if (o == "<=")
        sub = base_sub::kLessEq;
    else if (o == ">")
        sub = base_sub::kGreater;
    else if (o == ">=")
        sub = base_sub::kGreaterEq;
    if (a.type() != b.type()) throw_arg_error(sub, op, {a, b});
    switch (a.type()) {
        case Type::Text: return fmt::compare(a.text(), b.text(), settings().exact);
        case Type::Number: return a.number() < b.number() ? -1 : a.number() > b.number() ? 1 : 0;
        case Type::Date: return a.date() < b.date() ? -1 : a.date() > b.date() ? 1 : 0;
        // False sorts before true: false against true gives 0 - 1 = -1.
        case Type::Logical: return static_cast<int>(a.logical()) - static_cast<int>(b.logical());
        // Nil has no ordering, so even nil against nil raises here, although = accepts that pair.
        default: throw_arg_error(sub, op, {a, b});
    }
}

bool xb_contains(const Value& a, const Value& b) {
    // Nothing is converted: a number on either side raises, even if its digits occur in the text.
    if (a.is_text() && b.is_text()) return fmt::contains(a.text(), b.text());
    throw_arg_error(base_sub::kInstr, "$", {a, b});
}

}  // namespace rt
