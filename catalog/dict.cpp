/*
 * Implements dictionaries as plain arrays of {key, value} rows searched from the front, plus
 * helpers that pack a 32-bit set into four characters. Changes are made in place in the array the
 * caller passed. Keys and values are deep-copied on the way in and by the scan and change calls on
 * the way out, so nested arrays are not shared with callers; DICTKEY, DICTVALUE and the callbacks
 * skip that copy. The last part registers it all for name-based callers.
 */
#include "catalog/dict.hpp"

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"

#include "common/arraytext.hpp"

namespace hr {

using rt::Value;

namespace {

bool is_pair(const Value& p) { return p.is_array() && p.array_items().size() >= 2; }

// Points at the live array inside the value, so writes through it change the caller's dictionary
// despite the const parameter. Null means the value is not an array.
rt::Array* pairs(const Value& dict) { return dict.is_array() ? &dict.array_items() : nullptr; }

}  // namespace

// Rebuilds nested arrays at all depths; other values are copied as they are. The nesting must not
// contain a cycle, since the recursion ends at non-array items.
Value deep_copy(const Value& v) {
    if (!v.is_array()) return v;
    rt::Array out;
    out.reserve(v.array_items().size());
    for (const Value& x : v.array_items()) out.push_back(deep_copy(x));
    return Value::array(std::move(out));
}

bool dict_key_equal(const Value& a, const Value& b) {
    // Numbers are matched on numeric value alone, before Value's own comparison gets a say.
    if (a.is_number() && b.is_number()) return a.number() == b.number();
    return a == b;
}

Value DICTNEW() { return Value::array(); }

Value DICTKEY(const Value& pair) {
    return pair.is_array() && !pair.array_items().empty() ? pair.array_items()[0] : Value();
}

Value DICTVALUE(const Value& pair) { return is_pair(pair) ? pair.array_items()[1] : Value(); }

// Returns a position counted from 1, with 0 for not found, so callers subtract 1 before indexing.
// With duplicate keys the first row wins. A row holding just a key still matches, and its value
// reads as nil.
int DICTFIND(const Value& dict, const Value& key) {
    rt::Array* a = pairs(dict);
    if (!a) return 0;
    for (std::size_t i = 0; i < a->size(); ++i)
        if ((*a)[i].is_array() && !(*a)[i].array_items().empty() && dict_key_equal((*a)[i].array_items()[0], key))
            return static_cast<int>(i) + 1;
    return 0;
}

// Malformed rows are not skipped: the test receives nil for them and may accept one.
int DICTFINDINDEX(const Value& dict, const std::function<bool(const Value&)>& test) {
    rt::Array* a = pairs(dict);
    if (!a) return 0;
    for (std::size_t i = 0; i < a->size(); ++i)
        if (test(DICTVALUE((*a)[i]))) return static_cast<int>(i) + 1;
    return 0;
}

// Nil is the answer both for an absent key and for a stored nil; DICTFIND tells them apart.
Value DICTSCAN(const Value& dict, const Value& key) {
    int i = DICTFIND(dict, key);
    return i ? deep_copy(DICTVALUE(dict.array_items()[static_cast<std::size_t>(i - 1)])) : Value();
}

Value DICTSCANKEY(const Value& dict, const std::function<bool(const Value&)>& test) {
    int i = DICTFINDINDEX(dict, test);
    return i ? deep_copy(DICTKEY(dict.array_items()[static_cast<std::size_t>(i - 1)])) : Value();
}

// Returns the pair it replaced, or nil when the key was new. Putting {"A", 1} into an empty
// dictionary gives nil, and then {"A", 2} gives back {"A", 1}. Nil also comes back when the
// arguments are unusable and nothing was stored.
Value DICTPUTPAIR(const Value& dict, const Value& pair) {
    rt::Array* a = pairs(dict);
    if (!a || !is_pair(pair)) return {};
    Value stored = Value::array({deep_copy(pair.array_items()[0]), deep_copy(pair.array_items()[1])});
    if (int i = DICTFIND(dict, pair.array_items()[0])) {
        Value& slot = (*a)[static_cast<std::size_t>(i - 1)];
        Value old = deep_copy(slot);
        slot = stored;
        return old;
    }
    a->push_back(stored);
    return {};
}

Value DICTPUT(const Value& dict, const Value& key, const Value& value) {
    return DICTPUTPAIR(dict, Value::array({key, value}));
}

// The row keeps its position. The new key is not looked up first, so keeping keys unique is up to
// the caller.
Value DICTCHANGE(const Value& dict, const Value& key, const Value& new_key, const Value& new_value) {
    int i = DICTFIND(dict, key);
    if (!i) return {};
    Value& slot = dict.array_items()[static_cast<std::size_t>(i - 1)];
    Value old = deep_copy(slot);
    slot = Value::array({deep_copy(new_key), deep_copy(new_value)});
    return old;
}

Value DICTREMOVE(const Value& dict, const Value& key) {
    int i = DICTFIND(dict, key);
    if (!i) return {};
    rt::Array& a = dict.array_items();
    Value old = deep_copy(a[static_cast<std::size_t>(i - 1)]);
    // Later rows move down by one, so positions obtained earlier from DICTFIND no longer hold for
    // them.
    a.erase(a.begin() + (i - 1));
    return old;
}

void DICTEVAL(const Value& dict, const std::function<void(const Value&, const Value&)>& fn) {
    rt::Array* a = pairs(dict);
    if (!a) return;
    // A copy of the list: the callback may change the dictionary.
    rt::Array snapshot = *a;
    // The value is passed before the key. Rows removed during the walk are still visited, and rows
    // added during it are not.
    for (const Value& p : snapshot) fn(DICTVALUE(p), DICTKEY(p));
}

bool DICTREAD(std::string_view win_path, Value& dict) {
    Value v;
    ArrayFileResult r = read_array_file(win_path, v);
    // The caller's dictionary stays untouched unless the file was read and held an array; the
    // shape of its rows is not checked.
    if (!r.ok || !v.is_array()) return false;
    dict = v;
    return true;
}

bool DICTWRITE(std::string_view win_path, const Value& dict) { return WRITEARRAY(win_path, dict); }

// Least significant byte first and always four characters, zero bytes included: 258 becomes the
// bytes 2, 1, 0, 0.
std::string BB2S(std::uint32_t set) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((set >> (8 * i)) & 0xFF);
    return s;
}

std::uint32_t BS2B(std::string_view text) {
    std::uint32_t n = 0;
    // Short text leaves the upper bytes zero and characters after the fourth are ignored: bytes 2,
    // 1 give 258. The unsigned char step keeps a byte above 127 from being sign-extended over the
    // higher bits.
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return n;
}

namespace {

using namespace rt::args;

// Wraps a code block as a test, throwing an argument error under the calling function's name when
// it is not a block. A block result that is not logical counts as no match.
std::function<bool(const rt::Value&)> test_of(const rt::Value& block, const char* fn) {
    if (!block.is_block()) {
        rt::ErrorInfo i;
        i.gen_code = rt::EG_ARG;
        i.sub_code = 1;
        i.description = "Argument error";
        i.operation = fn;
        throw rt::Error(i);
    }
    return [block](const rt::Value& v) {
        rt::Value r = rt::eval_block(block, std::vector<rt::Value>{v});
        return r.is_logical() && r.logical();
    };
}
std::uint32_t bits(const rt::Value& v) {
    // Non-numbers, zero and negatives become the empty set, and fractions are dropped. Going
    // through long long keeps the low 32 bits of a larger number, so 4294967297 gives 1.
    return v.is_number() && v.number() > 0 ? static_cast<std::uint32_t>(static_cast<long long>(v.number())) : 0;
}
rt::Value num(std::uint32_t n) { return rt::Value::integer(n); }

}  // namespace

void register_dict_functions(rt::FunctionRegistry& r) {
    r.add("DICTNEW", [](Args) { return DICTNEW(); });
    r.add("DICTKEY", [](Args a) { return DICTKEY(arg(a, 0)); });
    r.add("DICTVALUE", [](Args a) { return DICTVALUE(arg(a, 0)); });
    r.add("DICTFIND", [](Args a) { return rt::Value::integer(DICTFIND(arg(a, 0), arg(a, 1))); });
    r.add("DICTFINDINDEX",
          [](Args a) { return rt::Value::integer(DICTFINDINDEX(arg(a, 0), test_of(arg(a, 1), "DICTFINDINDEX"))); });
    r.add("DICTSCAN", [](Args a) { return DICTSCAN(arg(a, 0), arg(a, 1)); });
    r.add("DICTSCANKEY", [](Args a) { return DICTSCANKEY(arg(a, 0), test_of(arg(a, 1), "DICTSCANKEY")); });
    r.add("DICTPUTPAIR", [](Args a) { return DICTPUTPAIR(arg(a, 0), arg(a, 1)); });
    r.add("DICTPUT", [](Args a) { return DICTPUT(arg(a, 0), arg(a, 1), arg(a, 2)); });
    r.add("DICTCHANGE", [](Args a) { return DICTCHANGE(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3)); });
    r.add("DICTREMOVE", [](Args a) { return DICTREMOVE(arg(a, 0), arg(a, 1)); });
    r.add("DICTEVAL", [](Args a) {
        rt::Value block = arg(a, 1);
        // Unlike the searching functions, a missing or wrong block is ignored here without an
        // error.
        if (block.is_block())
            DICTEVAL(arg(a, 0), [&](const rt::Value& v, const rt::Value& k) {
                rt::eval_block(block, std::vector<rt::Value>{v, k});
            });
        return rt::Value();
    });
    r.add("DICTREAD", [](Args a) {
        // The second argument must exist because the loaded dictionary is stored into it.
        if (a.size() < 2 || !arg(a, 0).is_text()) return rt::Value(false);
        return rt::Value(DICTREAD(arg(a, 0).text(), a[1]));
    });
    r.add("DICTWRITE", [](Args a) {
        if (!arg(a, 0).is_text()) return rt::Value(false);
        return rt::Value(DICTWRITE(arg(a, 0).text(), arg(a, 1)));
    });
    r.add("BNEW", [](Args) { return num(BNEW()); });
    r.add("BON", [](Args a) { return num(BON(bits(arg(a, 0)), bits(arg(a, 1)))); });
    r.add("BOFF", [](Args a) { return num(BOFF(bits(arg(a, 0)), bits(arg(a, 1)))); });
    r.add("BISON", [](Args a) { return rt::Value(BISON(bits(arg(a, 0)), bits(arg(a, 1)))); });
    r.add("BB2S", [](Args a) { return rt::Value(BB2S(bits(arg(a, 0)))); });
    r.add("BS2B", [](Args a) { return num(BS2B(text_or(a, 0))); });
}

}  // namespace hr
