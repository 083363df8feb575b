// The runtime's standard functions, registered by name. The typed work (number text, dates, pictures, strings) is
// done by the format piece; these wrappers check the argument types as the runtime does and build the values.
#include <algorithm>
#include <cmath>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/expr_ops.hpp"
#include "runtime/xbase/functions.hpp"

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/sets.hpp"
#include "runtime/xbase/transform.hpp"

namespace rt {

namespace {

using args::arg;
using args::Args;

// Sub-codes of argument errors per function, as the runtime numbers them.
[[noreturn]] void bad_args(int sub, const char* fn, Args a) {
    throw_arg_error(sub, fn, std::vector<Value>(a.begin(), a.end()));
}

// The four need_ helpers test through arg, which copes with a missing argument, and index `a`
// directly only after the test has passed. The reference returned here points into the argument
// itself, so it must not outlive the argument list.
const std::string& need_text(Args a, std::size_t i, int sub, const char* fn) {
    if (!arg(a, i).is_text()) bad_args(sub, fn, a);
    return a[i].text();
}
double need_num(Args a, std::size_t i, int sub, const char* fn) {
    if (!arg(a, i).is_number()) bad_args(sub, fn, a);
    return a[i].number();
}
Date need_date(Args a, std::size_t i, int sub, const char* fn) {
    if (!arg(a, i).is_date()) bad_args(sub, fn, a);
    return a[i].date();
}
// Gives the array itself and not a copy: what AADD, ASIZE, ADEL, AINS and AFILL do through it is
// seen by everyone who shares the array.
Array& need_array(Args a, std::size_t i, int sub, const char* fn) {
    if (!arg(a, i).is_array()) bad_args(sub, fn, a);
    return a[i].array_items();
}
// An optional numeric argument: NIL or absent gives `def`.
double opt_num(Args a, std::size_t i, double def, int sub, const char* fn) {
    if (arg(a, i).is_nil()) return def;
    return need_num(a, i, sub, fn);
}

// Lengths asked of SPACE, REPLICATE, PAD*: refuse what no real text needs rather than exhaust memory.
std::int64_t text_len(double n, const char* fn) {
    // Written as a negation so that NaN, which fails the comparison, also raises the error instead
    // of reaching the cast. Negative lengths become 0 and fractions are cut: 3.9 gives 3.
    if (!(n <= static_cast<double>(kMaxTextLength))) throw_error(EG_STROVERFLOW, 1234, "String overflow", fn);
    return n < 0 ? 0 : static_cast<std::int64_t>(n);
}
// Casting a double outside the target's range is undefined in C++, so large values are held at
// 9e15 in either direction. NaN fails the range test and is not above 0, so it gives the negative
// limit. Other values are cut toward zero: -2.9 gives -2.
std::int64_t as_int(double n) {
    if (!(n > -9e15 && n < 9e15)) return n > 0 ? INT64_C(9000000000000000) : -INT64_C(9000000000000000);
    return static_cast<std::int64_t>(n);
}

// A whole number from a numeric argument, within [lo, hi]; NaN gives lo.
int to_int(double v, int lo, int hi) {
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return static_cast<int>(v);
}

Value int_value(double v) { return Value(fmt::integer(v)); }
Value integer_w(double v, int width) { return Value(fmt::Num{v, {width, 0}}); }

// PADx and a few others take numbers and dates as their text.
std::string as_pad_text(Args a, std::size_t i, int sub, const char* fn) {
    const Value& v = arg(a, i);
    if (v.is_text()) return v.text();
    if (v.is_number()) return fmt::str_trimmed(v.num(), settings());
    if (v.is_date()) return fmt::dtoc(v.date(), settings());
    bad_args(sub, fn, a);
}

// Uses only the first byte of the fill text: `*-` fills with `*`. A missing, empty or non-text
// fill gives a space and no error.
char fill_char(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    if (v.is_text() && !v.text().empty()) return v.text()[0];
    return ' ';
}

constexpr double kMaxArray = 4.0 * 1024 * 1024;  // elements in one ARRAY() call, all dimensions together

// Makes one dimension and calls itself once per element for the next, so that rows are separate
// arrays and not one shared row. ARRAY(2, 3) gives an outer array of 2 holding two arrays of 3. Go
// through make_arrays, which bounds the sizes first.
Value make_array(Args a, std::size_t i) {
    double n = need_num(a, i, 1131, "ARRAY");
    if (n < 0) throw_error(EG_BOUND, 1131, "Bound error", "ARRAY");
    Array items(static_cast<std::size_t>(n));
    if (i + 1 < a.size())
        for (auto& item : items) item = make_array(a, i + 1);
    return Value::array(std::move(items));
}

Value make_arrays(Args a) {
    // Multiplies the sizes before anything is allocated and stops once the product passes the
    // limit. ARRAY(2048, 2048) is exactly 4194304 and passes; ARRAY(2049, 2048) is 4196352 and
    // raises the bound error. The negated test refuses NaN too. A single negative size gets past
    // it and is refused by make_array.
    double total = 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        total *= need_num(a, i, 1131, "ARRAY");
        if (!(total <= kMaxArray)) throw_error(EG_BOUND, 1131, "Bound error", "ARRAY");
    }
    if (a.empty()) bad_args(1131, "ARRAY", a);
    return make_array(a, 0);
}

// Start and count of an array range (1-based start, clamped), as the A* functions take them.
std::pair<std::size_t, std::size_t> range(Args a, std::size_t start_i, std::size_t len, int sub, const char* fn) {
    // The result keeps s + c <= len, which callers rely on when they form iterators. With 5
    // elements, start 4 and count 10 give {3, 2}: offset 3, and the count cut to the 2 elements
    // left. A start past the end gives an empty range without looking at the count, which is the
    // argument right after the start.
    double start = opt_num(a, start_i, 1, sub, fn);
    if (!(start >= 1)) start = 1;
    if (start > static_cast<double>(len)) return {len, 0};
    auto s = static_cast<std::size_t>(start) - 1;
    double count = opt_num(a, start_i + 1, static_cast<double>(len - s), sub, fn);
    if (!(count >= 0)) count = 0;
    auto c = std::min(static_cast<std::size_t>(std::min(count, 1e15)), len - s);
    return {s, c};
}

// The ordering ASORT uses without a block: by type, then value (text by the collation).
bool default_less(const Value& x, const Value& y) {
    // Comparing the type first makes mixed arrays sort into groups in the order of the Type
    // enumerators. Two arrays, hashes, blocks or objects never compare less, so the stable merge
    // keeps their order. False sorts before true.
    if (x.type() != y.type()) return x.type() < y.type();
    switch (x.type()) {
        case Type::Text: return fmt::compare(x.text(), y.text(), true) < 0;
        case Type::Number: return x.number() < y.number();
        case Type::Date: return x.date() < y.date();
        case Type::Logical: return !x.logical() && y.logical();
        default: return false;
    }
}

// A merge sort that stays in bounds whatever the comparison block answers.
template <class Less>
void merge_sort(std::vector<Value>& v, Less less) {
    // Bottom-up merging: sorted runs of `width` are merged in pairs from v into tmp, then the two
    // swap and the width doubles. Five elements take three passes, with widths 1, 2 and 4. The
    // indices are bounded by mid and hi, not by the answers of `less`, whereas std::sort may leave
    // the range when the ordering is inconsistent.
    std::vector<Value> tmp(v.size());
    for (std::size_t width = 1; width < v.size(); width *= 2) {
        for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
            std::size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            // On a tie the left element goes first, which makes the sort stable.
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            while (i < mid) tmp[k++] = v[i++];
            while (j < hi) tmp[k++] = v[j++];
        }
        v.swap(tmp);
    }
}

}  // namespace

std::string transform_value(const Value& v, std::string_view picture) {
    switch (v.type()) {
        case Type::Text: return fmt::transform(std::string_view(v.text()), picture);
        case Type::Number: return fmt::transform(v.num(), picture, settings());
        case Type::Date: return fmt::transform(v.date(), picture, settings());
        case Type::Logical: return fmt::transform(v.logical(), picture);
        default: {
            // Builds an argument list here, since a C++ caller has none, so that the error can
            // carry the value and the picture.
            std::vector<Value> a{v, Value(std::string(picture))};
            bad_args(1122, "TRANSFORM", a);
        }
    }
}

// The lambdas capture nothing and call settings() when they run, so a SET made after registration
// applies from the next call. Where two names share one lambda, errors carry the same name for
// both.
void register_standard_functions(FunctionRegistry& r) {
    // ---- numbers --------------------------------------------------------------------------------------------
    r.add("STR", [](Args a) -> Value {
        if (!arg(a, 0).is_number()) bad_args(1099, "STR", a);
        const Value& w = arg(a, 1);
        const Value& d = arg(a, 2);
        if (w.is_nil()) return Value(fmt::str(a[0].num(), settings()));
        if (!w.is_number() || !(d.is_nil() || d.is_number())) bad_args(1099, "STR", a);
        // A width without decimals means 0 decimals, whatever the number's own format says. Both
        // values are held to -1..255, so the formatter never gets an unbounded width.
        int width = to_int(w.number(), -1, 255);
        if (d.is_nil()) return Value(fmt::str(a[0].num(), width, 0));
        int dec = to_int(d.number(), -1, 255);
        return Value(fmt::str(a[0].num(), width, dec));
    });
    r.add("STRZERO", [](Args a) -> Value {
        if (!arg(a, 0).is_number()) bad_args(1099, "STRZERO", a);
        // An omitted width falls back to the number's display width, and only then do missing
        // decimals fall back to its own. With a width given, missing decimals mean 0, as in STR.
        int width = to_int(opt_num(a, 1, display_width(a[0].num()), 1099, "STRZERO"), -1, 255);
        double ddef = arg(a, 1).is_nil() ? a[0].num().fmt.decimals : 0;
        int dec = to_int(opt_num(a, 2, ddef, 1099, "STRZERO"), -1, 255);
        return Value(fmt::strzero(a[0].number(), width, dec));
    });
    r.add("VAL", [](Args a) -> Value { return Value(fmt::val(need_text(a, 0, 1098, "VAL"))); });
    r.add("INT", [](Args a) -> Value {
        // Called only for its type check. The work is done on num(), which carries the display
        // format along with the value; number() gives the bare double.
        need_num(a, 0, 1090, "INT");
        return Value(fmt::int_(a[0].num()));
    });
    r.add("ROUND", [](Args a) -> Value {
        need_num(a, 0, 1094, "ROUND");
        int dec = to_int(need_num(a, 1, 1094, "ROUND"), -30, 30);
        return Value(fmt::round(a[0].num(), dec));
    });
    r.add("ABS", [](Args a) -> Value {
        need_num(a, 0, 1089, "ABS");
        return Value(fmt::abs(a[0].num()));
    });
    r.add("MAX", [](Args a) -> Value {
        const Value &x = arg(a, 0), &y = arg(a, 1);
        // The chosen argument is returned as it came, with its own display format, and equal
        // values give the first one. A number and a date cannot be mixed: that ends in the
        // argument error.
        if (x.is_number() && y.is_number()) return x.number() >= y.number() ? x : y;
        if (x.is_date() && y.is_date()) return x.date() >= y.date() ? x : y;
        bad_args(1093, "MAX", a);
    });
    r.add("MIN", [](Args a) -> Value {
        const Value &x = arg(a, 0), &y = arg(a, 1);
        if (x.is_number() && y.is_number()) return x.number() <= y.number() ? x : y;
        if (x.is_date() && y.is_date()) return x.date() <= y.date() ? x : y;
        bad_args(1092, "MIN", a);
    });
    r.add("MOD", [](Args a) -> Value {
        need_num(a, 0, base_sub::kMod, "%");
        // Both types are checked first, then the divisor, so fmt::mod never sees a zero. The
        // errors carry the name and sub-codes of the % operator, not those of a function called
        // MOD.
        if (need_num(a, 1, base_sub::kMod, "%") == 0) return zero_divisor(base_sub::kZeroMod, "%", a[0], a[1]);
        return Value(fmt::mod(a[0].num(), a[1].num(), settings()));
    });

    // ---- texts ----------------------------------------------------------------------------------------------
    r.add("LEN", [](Args a) -> Value {
        const Value& v = arg(a, 0);
        // Counts bytes for text, entries for a hash and only the outer elements for an array: LEN
        // of ARRAY(2, 3) is 2.
        if (v.is_text()) return int_value(static_cast<double>(v.text().size()));
        if (v.is_array()) return int_value(static_cast<double>(v.array_items().size()));
        if (v.is_hash()) return int_value(static_cast<double>(v.hash_ref()->size()));
        bad_args(1111, "LEN", a);
    });
    r.add("SUBSTR", [](Args a) -> Value {
        const std::string& s = need_text(a, 0, 1110, "SUBSTR");
        auto start = as_int(need_num(a, 1, 1110, "SUBSTR"));
        if (arg(a, 2).is_nil()) return Value(fmt::substr(s, start));
        return Value(fmt::substr(s, start, as_int(need_num(a, 2, 1110, "SUBSTR"))));
    });
    r.add("LEFT", [](Args a) -> Value {
        return Value(fmt::left(need_text(a, 0, 1124, "LEFT"), as_int(need_num(a, 1, 1124, "LEFT"))));
    });
    r.add("RIGHT", [](Args a) -> Value {
        return Value(fmt::right(need_text(a, 0, 1124, "RIGHT"), as_int(need_num(a, 1, 1124, "RIGHT"))));
    });
    r.add("AT", [](Args a) -> Value {
        return int_value(static_cast<double>(fmt::at(need_text(a, 0, 1108, "AT"), need_text(a, 1, 1108, "AT"))));
    });
    r.add("RAT", [](Args a) -> Value {
        return int_value(static_cast<double>(fmt::rat(need_text(a, 0, 1108, "RAT"), need_text(a, 1, 1108, "RAT"))));
    });
    auto rtrim = [](Args a) -> Value { return Value(fmt::rtrim(need_text(a, 0, 1100, "TRIM"))); };
    r.add("TRIM", rtrim);
    r.add("RTRIM", rtrim);
    r.add("LTRIM", [](Args a) -> Value { return Value(fmt::ltrim(need_text(a, 0, 1101, "LTRIM"))); });
    r.add("ALLTRIM", [](Args a) -> Value { return Value(fmt::alltrim(need_text(a, 0, 2022, "ALLTRIM"))); });
    r.add("PADR", [](Args a) -> Value {
        std::string s = as_pad_text(a, 0, 1099, "PADR");
        return Value(fmt::padr(s, text_len(need_num(a, 1, 1099, "PADR"), "PADR"), fill_char(a, 2)));
    });
    r.add("PADL", [](Args a) -> Value {
        std::string s = as_pad_text(a, 0, 1099, "PADL");
        return Value(fmt::padl(s, text_len(need_num(a, 1, 1099, "PADL"), "PADL"), fill_char(a, 2)));
    });
    r.add("PADC", [](Args a) -> Value {
        std::string s = as_pad_text(a, 0, 1099, "PADC");
        return Value(fmt::padc(s, text_len(need_num(a, 1, 1099, "PADC"), "PADC"), fill_char(a, 2)));
    });
    r.add("SPACE", [](Args a) -> Value { return Value(fmt::space(text_len(need_num(a, 0, 1105, "SPACE"), "SPACE"))); });
    r.add("REPLICATE", [](Args a) -> Value {
        const std::string& s = need_text(a, 0, 1106, "REPLICATE");
        double n = need_num(a, 1, 1106, "REPLICATE");
        // Called for its error alone, to bound the total size. The next line still bounds n by
        // itself, because with an empty text the product is 0 however large a finite n is.
        text_len(n * static_cast<double>(s.size()), "REPLICATE");
        return Value(fmt::replicate(s, text_len(n, "REPLICATE")));
    });
    r.add("STRTRAN", [](Args a) -> Value {
        const std::string& s = need_text(a, 0, 1126, "STRTRAN");
        const std::string& search = need_text(a, 1, 1126, "STRTRAN");
        std::string repl = arg(a, 2).is_nil() ? std::string() : need_text(a, 2, 1126, "STRTRAN");
        auto start = as_int(opt_num(a, 3, 1, 1126, "STRTRAN"));
        auto count = as_int(opt_num(a, 4, -1, 1126, "STRTRAN"));
        // Bounds the result before building it. At most size(s) / size(search) matches fit without
        // overlapping, and each becomes size(repl) long: 10 bytes with a search of 2 and a
        // replacement of 5 give at most 25. A replacement that is not longer cannot make the text
        // grow. Testing for an empty search also avoids dividing by zero.
        if (!search.empty() && repl.size() > search.size())
            text_len(
                static_cast<double>(s.size()) / static_cast<double>(search.size()) * static_cast<double>(repl.size()),
                "STRTRAN");
        return Value(fmt::strtran(s, search, repl, start, count));
    });
    r.add("STUFF", [](Args a) -> Value {
        const std::string& s = need_text(a, 0, 1127, "STUFF");
        auto start = as_int(need_num(a, 1, 1127, "STUFF"));
        auto del = as_int(need_num(a, 2, 1127, "STUFF"));
        std::string ins = arg(a, 3).is_nil() ? std::string() : need_text(a, 3, 1127, "STUFF");
        return Value(fmt::stuff(s, start, del, ins));
    });
    r.add("UPPER", [](Args a) -> Value { return Value(upper(need_text(a, 0, 1102, "UPPER"))); });
    r.add("LOWER", [](Args a) -> Value { return Value(lower(need_text(a, 0, 1103, "LOWER"))); });
    // The four IS functions answer false for anything but text instead of raising an error. The &&
    // keeps a[0] from being touched then, which matters when there are no arguments.
    r.add("ISALPHA", [](Args a) -> Value { return Value(arg(a, 0).is_text() && fmt::isalpha_first(a[0].text())); });
    r.add("ISDIGIT", [](Args a) -> Value { return Value(arg(a, 0).is_text() && fmt::isdigit_first(a[0].text())); });
    r.add("ISUPPER", [](Args a) -> Value { return Value(arg(a, 0).is_text() && fmt::isupper_first(a[0].text())); });
    r.add("ISLOWER", [](Args a) -> Value { return Value(arg(a, 0).is_text() && fmt::islower_first(a[0].text())); });
    r.add("CHR", [](Args a) -> Value {
        double n = need_num(a, 0, 1104, "CHR");
        // Wraps the code into one byte: 321 leaves 65, and -1 stays -1 until 256 is added below to
        // give 255. fmod works on the double, so huge values never reach the cast; infinities and
        // NaN become 0.
        double m = std::isfinite(n) ? std::fmod(std::trunc(n), 256.0) : 0;
        long b = static_cast<long>(m);
        if (b < 0) b += 256;
        return Value(std::string(1, static_cast<char>(b)));
    });
    r.add("ASC", [](Args a) -> Value {
        const std::string& s = need_text(a, 0, 1107, "ASC");
        // Without the cast to unsigned char, bytes from 128 up would come out negative where char
        // is signed: byte 200 would give -56. An empty text gives 0.
        return int_value(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    });

    // ---- values ---------------------------------------------------------------------------------------------
    r.add("EMPTY", [](Args a) -> Value { return Value(is_empty(arg(a, 0))); });
    r.add("VALTYPE", [](Args a) -> Value { return Value(std::string(1, arg(a, 0).type_letter())); });
    r.add("TYPE", [](Args a) -> Value { return Value(expr_type(need_text(a, 0, 1121, "TYPE"))); });
    r.add("EVAL", [](Args a) -> Value {
        // The block check also proves that `a` is not empty, which subspan(1) needs. The block
        // gets the arguments after itself, and its result is the result of EVAL.
        if (!arg(a, 0).is_block())
            throw_error(EG_NOMETHOD, base_sub::kNotBlock, "No exported method", "EVAL",
                        std::vector<Value>(a.begin(), a.end()));
        return a[0].block()->call(a.subspan(1));
    });
    auto iif = [](Args a) -> Value {
        // Only a logical is taken as the condition; a number is an argument error. A missing
        // branch gives NIL through arg.
        if (!arg(a, 0).is_logical()) bad_args(base_sub::kCondition, "IIF", a);
        return a[0].logical() ? arg(a, 1) : arg(a, 2);
    };
    r.add("IIF", iif);
    r.add("IF", iif);
    r.add("DESCEND", [](Args a) -> Value {
        const Value& v = arg(a, 0);
        switch (v.type()) {
            case Type::Text: return Value(fmt::descend(v.text()));
            case Type::Number: return Value(fmt::descend(v.num(), settings()));
            case Type::Date: return Value(fmt::descend(v.date()));
            // Negation is enough to reverse the order of the two logicals. Types without a
            // descending form give Value() below and no error.
            case Type::Logical: return Value(!v.logical());
            default: return Value();
        }
    });

    // ---- dates ----------------------------------------------------------------------------------------------
    r.add("DTOS", [](Args a) -> Value { return Value(fmt::dtos(need_date(a, 0, 1120, "DTOS"))); });
    r.add("DTOC", [](Args a) -> Value { return Value(fmt::dtoc(need_date(a, 0, 1118, "DTOC"), settings())); });
    r.add("CTOD", [](Args a) -> Value { return Value(fmt::ctod(need_text(a, 0, 1119, "CTOD"), settings())); });
    r.add("STOD", [](Args a) -> Value {
        if (arg(a, 0).is_nil()) return Value(Date());
        return Value(fmt::stod(need_text(a, 0, 1119, "STOD")));
    });
    r.add("DATE", [](Args) -> Value { return Value(Date::today()); });
    r.add("TIME", [](Args) -> Value { return Value(fmt::time_now()); });
    r.add("SECONDS", [](Args) -> Value { return Value::number(fmt::seconds_now(), 2); });
    r.add("DAY", [](Args a) -> Value { return integer_w(fmt::day(need_date(a, 0, 1114, "DAY")), 3); });
    r.add("MONTH", [](Args a) -> Value { return integer_w(fmt::month(need_date(a, 0, 1113, "MONTH")), 3); });
    r.add("YEAR", [](Args a) -> Value { return integer_w(fmt::year(need_date(a, 0, 1112, "YEAR")), 5); });
    r.add("DOW", [](Args a) -> Value { return integer_w(fmt::dow(need_date(a, 0, 1115, "DOW")), 3); });
    r.add("CDOW", [](Args a) -> Value { return Value(fmt::cdow(need_date(a, 0, 1117, "CDOW"))); });
    r.add("CMONTH", [](Args a) -> Value { return Value(fmt::cmonth(need_date(a, 0, 1116, "CMONTH"))); });

    r.add("TRANSFORM", [](Args a) -> Value {
        std::string pic = arg(a, 1).is_nil() ? std::string() : need_text(a, 1, 1122, "TRANSFORM");
        return Value(transform_value(arg(a, 0), pic));
    });

    // ---- arrays ---------------------------------------------------------------------------------------------
    r.add("ARRAY", [](Args a) -> Value { return make_arrays(a); });
    r.add("AADD", [](Args a) -> Value {
        // Appends to the caller's array and returns the added value, not the array. An array may
        // be added to itself; collect_array_cycles deals with the reference cycle this makes.
        need_array(a, 0, 1123, "AADD").push_back(arg(a, 1));
        return arg(a, 1);
    });
    r.add("ASIZE", [](Args a) -> Value {
        Array& arr = need_array(a, 0, 2023, "ASIZE");
        double n = need_num(a, 1, 2023, "ASIZE");
        // Negative sizes and NaN become 0 and empty the array. The limit is tested before resize,
        // so a refused call leaves the array as it was.
        if (!(n >= 0)) n = 0;
        if (n > kMaxArray) throw_error(EG_BOUND, 2023, "Bound error", "ASIZE");
        arr.resize(static_cast<std::size_t>(n));
        return a[0];
    });
    r.add("ADEL", [](Args a) -> Value {
        Array& arr = need_array(a, 0, 2022, "ADEL");
        double i = opt_num(a, 1, 1, 2022, "ADEL");
        // Outside 1..size nothing changes, which also covers NaN and an empty array. Inside, the
        // later elements move down and the last place is cleared, so the length stays the same:
        // deleting 2 from {1, 2, 3} gives {1, 3, Value()}.
        if (i >= 1 && i <= static_cast<double>(arr.size())) {
            auto k = static_cast<std::size_t>(i) - 1;
            std::move(arr.begin() + static_cast<std::ptrdiff_t>(k) + 1, arr.end(),
                      arr.begin() + static_cast<std::ptrdiff_t>(k));
            arr.back() = Value();
        }
        return a[0];
    });
    r.add("AINS", [](Args a) -> Value {
        Array& arr = need_array(a, 0, 2022, "AINS");
        double i = opt_num(a, 1, 1, 2022, "AINS");
        if (i >= 1 && i <= static_cast<double>(arr.size())) {
            auto k = static_cast<std::size_t>(i) - 1;
            // Source and target overlap upward, so a forward std::move would overwrite elements
            // not yet moved. The range stops at end() - 1: the last element falls off and the
            // length stays, so inserting at 2 in {1, 2, 3} gives {1, Value(), 2}.
            std::move_backward(arr.begin() + static_cast<std::ptrdiff_t>(k), arr.end() - 1, arr.end());
            arr[k] = Value();
        }
        return a[0];
    });
    r.add("AFILL", [](Args a) -> Value {
        Array& arr = need_array(a, 0, 2017, "AFILL");
        auto [s, c] = range(a, 2, arr.size(), 2017, "AFILL");
        for (std::size_t i = s; i < s + c; ++i) arr[i] = arg(a, 1);
        return a[0];
    });
    r.add("ACOPY", [](Args a) -> Value {
        Array& src = need_array(a, 0, 2017, "ACOPY");
        Array& dst = need_array(a, 1, 2017, "ACOPY");
        auto [s, c] = range(a, 2, src.size(), 2017, "ACOPY");
        double t = opt_num(a, 4, 1, 2017, "ACOPY");
        if (!(t >= 1)) t = 1;
        auto d = static_cast<std::size_t>(std::min(t, 1e15)) - 1;
        // Goes through a temporary so that overlapping ranges of one array copy correctly: copying
        // elements 1 and 2 of {1, 2, 3} to position 2 gives {1, 1, 2}, where a direct loop would
        // give {1, 1, 1}.
        std::vector<Value> items(src.begin() + static_cast<std::ptrdiff_t>(s),
                                 src.begin() + static_cast<std::ptrdiff_t>(s + c));
        // The target is never extended; elements that do not fit are dropped.
        for (std::size_t i = 0; i < items.size() && d + i < dst.size(); ++i) dst[d + i] = items[i];
        return a[1];
    });
    r.add("ACLONE", [](Args a) -> Value {
        if (!arg(a, 0).is_array()) return Value();
        return clone_value(a[0]);
    });
    r.add("AEVAL", [](Args a) -> Value {
        // Keeps the array alive while the block runs, even if the block drops the last other
        // reference to it.
        Value arr = arg(a, 0);
        if (!arr.is_array() || !arg(a, 1).is_block()) bad_args(2017, "AEVAL", a);
        auto [s, c] = range(a, 2, arr.array_items().size(), 2017, "AEVAL");
        // The size is read again on each pass because the block may shrink the array. Elements it
        // adds past the original range are not visited.
        for (std::size_t i = s; i < s + c && i < arr.array_items().size(); ++i) {
            Value args[2] = {arr.array_items()[i], Value::integer(static_cast<long long>(i) + 1)};
            a[1].block()->call(std::span<Value>(args, 2));
        }
        return arr;
    });
    r.add("ASCAN", [](Args a) -> Value {
        Value arr = arg(a, 0);
        if (!arr.is_array()) return int_value(0);
        const Value& what = arg(a, 1);
        auto [s, c] = range(a, 2, arr.array_items().size(), 2017, "ASCAN");
        for (std::size_t i = s; i < s + c && i < arr.array_items().size(); ++i) {
            // Not used after the block has been called, since the block may make the array
            // reallocate; args holds the element by value for the call.
            const Value& item = arr.array_items()[i];
            bool hit;
            if (what.is_block()) {
                Value args[2] = {item, Value::integer(static_cast<long long>(i) + 1)};
                Value r = what.block()->call(std::span<Value>(args, 2));
                hit = r.is_logical() && r.logical();
            } else if (item.type() != what.type()) {
                hit = false;
            } else if (item.is_array() || item.is_hash() || item.is_block() || item.is_object()) {
                // These four types are matched by identity: a separate array with the same
                // contents is not found.
                hit = item == what;
            } else {
                hit = xb_equal(item, what);
            }
            if (hit) return int_value(static_cast<double>(i) + 1);
        }
        return int_value(0);
    });
    r.add("ASORT", [](Args a) -> Value {
        Value arr = arg(a, 0);
        if (!arr.is_array()) return Value();
        Array& items = arr.array_items();
        auto [s, c] = range(a, 1, items.size(), 2017, "ASORT");
        // Sorts a copy of the range, so the array keeps its old order while the block runs, and
        // also if the block throws.
        std::vector<Value> part(items.begin() + static_cast<std::ptrdiff_t>(s),
                                items.begin() + static_cast<std::ptrdiff_t>(s + c));
        if (arg(a, 3).is_block()) {
            BlockRef b = a[3].block();
            merge_sort(part, [&](const Value& x, const Value& y) {
                Value args[2] = {x, y};
                Value r = b->call(std::span<Value>(args, 2));
                return r.is_logical() && r.logical();
            });
        } else {
            merge_sort(part, default_less);
        }
        // The block may have shortened the array; then the sorted part no longer fits and is
        // dropped. `items` itself stays valid because `arr` holds the array.
        if (s + part.size() <= items.size())
            std::move(part.begin(), part.end(), items.begin() + static_cast<std::ptrdiff_t>(s));
        return arr;
    });
    r.add("ATAIL", [](Args a) -> Value {
        if (!arg(a, 0).is_array() || a[0].array_items().empty()) return Value();
        return a[0].array_items().back();
    });
}

// Zero, false, an empty array or hash and a null object reference count as empty; a block never
// does. The switch has no default, so compilers can warn when a new Type is not handled, and the
// last line only serves values outside the enumeration.
bool is_empty(const Value& v) {
    switch (v.type()) {
        case Type::Nil: return true;
        case Type::Text: return fmt::empty_text(v.text());
        case Type::Number: return v.number() == 0;
        case Type::Date: return v.date().empty();
        case Type::Logical: return !v.logical();
        case Type::Array: return v.array_items().empty();
        case Type::Hash: return v.hash_ref()->size() == 0;
        case Type::Block: return false;
        case Type::Object: return !v.object();
    }
    return true;
}

}  // namespace rt
