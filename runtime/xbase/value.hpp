// The dynamic xBase value: NIL, text, number, date, logical, array, hash, code block, object reference.
// Arrays, hashes, blocks and objects are shared by reference (copying a Value copies the reference), like the
// original runtime's. Text is code page 852 bytes; a short text lives inside the value (no allocation).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/format/number.hpp"

namespace rt {

class Value;

enum class Type : std::uint8_t { Nil, Text, Number, Date, Logical, Array, Hash, Block, Object };

// The VALTYPE() letter: U C N D L A H B O.
char type_letter(Type t);

// A number with the width and decimals that STR() with one argument, TRANSFORM() and field storage use: the
// format piece's Num (value + NumFmt{width, decimals}; width 0 = automatic, as literals and arithmetic give).
using Number = fmt::Num;

// The width STR(n) shows for a number (its own width, or the automatic one), SET FIXED off.
int display_width(const Number& n);

using Array = std::vector<Value>;
using ArrayRef = std::shared_ptr<Array>;

class Hash;
using HashRef = std::shared_ptr<Hash>;

// A code block: compiled text ("{|a,b| ...}") or a native C++ callable. Arguments are passed as writable slots:
// a block parameter is bound to its slot, so an assignment to a parameter inside the block is visible to the
// caller after the call (EVAL(b, @x) writes the slot back to x).
class CodeBlock {
public:
    virtual ~CodeBlock() = default;
    virtual Value call(std::span<Value> args) = 0;
    // The source text of a compiled block; empty for a native one.
    virtual const std::string& text() const;
};
using BlockRef = std::shared_ptr<CodeBlock>;

using NativeBlockFn = std::function<Value(std::span<Value> args)>;
BlockRef make_native_block(NativeBlockFn fn);

// An opaque object of the system (a GET, a browse, a report...) passed through expressions by reference.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string_view class_name() const = 0;
};
using ObjectRef = std::shared_ptr<Object>;

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Number n) : v_(n) {}
    Value(Date d) : v_(d) {}
    Value(bool b) : v_(b) {}
    // No silent int -> bool: numbers are built with Value::integer / Value::number.
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) Value(T)
    = delete;
    Value(ArrayRef a) : v_(std::move(a)) {}
    Value(HashRef h) : v_(std::move(h)) {}
    Value(BlockRef b) : v_(std::move(b)) {}
    Value(ObjectRef o) : v_(std::move(o)) {}
    // Numbers: automatic width (0) unless one is given.
    static Value integer(long long n) { return Value(Number{static_cast<double>(n), {0, 0}}); }
    static Value number(double v, int decimals = 0) { return Value(Number{v, {0, decimals}}); }
    static Value number(double v, int width, int decimals) { return Value(Number{v, {width, decimals}}); }
    // A new array of `n` NILs, or of the given items.
    static Value array(std::size_t n = 0);
    static Value array(Array items);
    static Value hash();

    Type type() const { return static_cast<Type>(v_.index()); }
    char type_letter() const { return rt::type_letter(type()); }
    bool is_nil() const { return type() == Type::Nil; }
    bool is_text() const { return type() == Type::Text; }
    bool is_number() const { return type() == Type::Number; }
    bool is_date() const { return type() == Type::Date; }
    bool is_logical() const { return type() == Type::Logical; }
    bool is_array() const { return type() == Type::Array; }
    bool is_hash() const { return type() == Type::Hash; }
    bool is_block() const { return type() == Type::Block; }
    bool is_object() const { return type() == Type::Object; }

    // Accessors; calling the wrong one is a programming error (std::bad_variant_access).
    const std::string& text() const { return std::get<std::string>(v_); }
    std::string& text() { return std::get<std::string>(v_); }
    const Number& num() const { return std::get<Number>(v_); }
    double number() const { return std::get<Number>(v_).value; }
    Date date() const { return std::get<Date>(v_); }
    bool logical() const { return std::get<bool>(v_); }
    const ArrayRef& array_ref() const { return std::get<ArrayRef>(v_); }
    Array& array_items() const { return *std::get<ArrayRef>(v_); }
    const HashRef& hash_ref() const { return std::get<HashRef>(v_); }
    const BlockRef& block() const { return std::get<BlockRef>(v_); }
    const ObjectRef& object() const { return std::get<ObjectRef>(v_); }

    // Identity for arrays, hashes, blocks and objects; value equality (exact, byte-wise text) for the rest.
    // This is the C++ equality, not the xBase "=" operator (see expr.hpp for that).
    friend bool operator==(const Value& a, const Value& b);

private:
    std::variant<std::monostate, std::string, Number, Date, bool, ArrayRef, HashRef, BlockRef, ObjectRef> v_;
};

// A hash (associative array) keyed by text, number, date or logical values, kept in key order.
class Hash {
public:
    struct KeyLess {
        bool operator()(const Value& a, const Value& b) const;
    };
    using Map = std::map<Value, Value, KeyLess>;

    // NIL when the key is absent.
    const Value* find(const Value& key) const;
    // Throws rt::Error when the key's type cannot be a hash key.
    void set(const Value& key, Value v);
    bool erase(const Value& key);
    std::size_t size() const { return map_.size(); }
    const Map& items() const { return map_; }

private:
    Map map_;
};

// Human-readable form used by tools and messages: text as is, numbers with their decimals and no padding,
// dates yyyy.mm.dd (empty date: empty), .T./.F., NIL, arrays {1, "a"} with texts quoted. An array met again
// inside itself shows as {...}.
std::string display_text(const Value& v);

// A deep copy of an array (ACLONE); other values as they are. An array held twice is copied once, so the copy has
// the same shape, cycles included.
Value clone_value(const Value& v);

// Arrays are shared by reference, so an array can hold itself (AADD(a, a)) and keep itself alive. Every array made
// through Value::array() is tracked; this frees those that only arrays unreachable from anywhere else still hold.
// It runs by itself as the number of arrays grows and at exit; returns how many arrays it freed.
std::size_t collect_array_cycles();

}  // namespace rt
