// The search conditions: what the user typed into a search form turns into a seek value, a leading field whose index
// the search runs over, and WHILE and FOR conditions made of predicates (an accessor compiled once from the field's
// expression text, an operator, a literal value). A typed value is never expression text: it is compared as a
// value, so quotes, ".or." or "&" in it match only themselves.
//
// Registers that must build a condition text themselves from a typed value put the value in with expr_literal().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/value.hpp"

namespace hr::search {

// How one search field is searched: its expression, index, weight and blocks (the array of nine items that
// callers by name pass).
struct FieldSpec {
    std::string expr;          // 1: the field's expression text ("PRACOW->NREWID")
    int order = 0;             // 2: the index order it leads (0: not indexed)
    bool range_start = false;  // 3: "from" of a range whose "to" is the next field
    double weight = 0;         // 4: after normalise(): 0 without index, at most 1, or 999999 (forces the index)
    rt::Value lookup_block;    // 5: look-up display block
    rt::Value lookup_header;   // 6
    std::string key_expr;      // 7: the index's key text, used instead of 1 in the conditions
    rt::Value key_block;       // 8: turns the typed value into the key text
    rt::Value cond_block;      // 9: gives a condition text of its own for this field

    // The accessor text the conditions use (item 7 when given, else item 1).
    const std::string& accessor() const { return key_expr.empty() ? expr : key_expr; }
    // The field from its xBase array; missing items take their defaults, weights are normalised.
    static FieldSpec from_array(const rt::Value& a);
};

inline constexpr double kForcedWeight = 999999;
// Weights as the search counts them: 0 for a field without index, values above 1 (other than the forcing one)
// count as 1; a missing weight is 1 for an indexed field.
double normalise_weight(std::optional<double> weight, int order);

// A typed value as the conditions take it.
struct TypedValue {
    rt::Value value;       // text (dates as text), number or logical
    bool present = false;  // false: the field adds nothing
    int filled = 0;        // length of what was typed, and the field's full length (the weight multiplier)
    int full = 0;
};
// A form field's value: texts and numbers as typed, dates as text in the current format (an empty "to" date of a
// range is 2099.12.31), a range's "to" text padded to its full width (`width`).
TypedValue typed_value(const rt::Value& v, int width, bool range_to);
// True when a range's "to" holds the greatest value its digits-only picture allows ("999999" under "@K999999"):
// such a bound is the field's full default range and no condition (above all not the one that leads the search
// over a whole index).
bool range_top(std::string_view picture, const rt::Value& v);
// A check box or radio button as shown: "[ ]" .F., "[X]" .T., "( )" nothing, "(■)" .T.
TypedValue button_value(std::string_view shown);

enum class Op { Eq, Ge, Le, Like };

struct Predicate {
    std::string accessor_text;
    rt::ExprRef accessor;
    Op op = Op::Eq;
    rt::Value literal;
    bool test() const;
    // For messages and tests: accessor, operator and the literal written as a literal.
    std::string describe() const;
};

// All predicates and the caller's own condition texts must hold.
struct Condition {
    std::vector<Predicate> preds;
    std::vector<rt::ExprRef> code;  // condition blocks' texts and the extra condition (the program's own code)
    bool empty() const { return preds.empty() && code.empty(); }
    bool test() const;
    std::string describe() const;  // ".t." when empty
};

struct SearchPlan {
    int leading = 0;  // 1-based field number, 0: none
    int order = 0;    // the leading field's index order
    bool forced = false;
    std::optional<rt::Value> seek;  // none: go to the top
    Condition while_cond, for_cond;
    std::vector<double> weights;  // after the multiplier
};

// Builds the plan from the fields' descriptions and typed values (after the key blocks). `extra_for` is the
// caller's extra condition text ("" none).
SearchPlan build_plan(const std::vector<FieldSpec>& specs, std::vector<TypedValue> values,
                      std::string_view extra_for = {});

// MYLIKE: "?" is one character, "*" any run (also none); the trimmed pattern must match the whole text; bytes
// compare as they are.
bool MYLIKE(std::string_view pattern, std::string_view text);

// A value written as an expression literal that evaluates back to the same value whatever it holds: texts in a
// quote they do not contain (or pieces joined with CHR()), numbers in full, dates as STOD("yyyymmdd"), .T./.F.,
// NIL. Any condition text built from what a user typed must take the value through here.
std::string expr_literal(const rt::Value& v);

}  // namespace hr::search
