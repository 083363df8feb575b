// The dictionary: an ordered list of {key, value} pairs kept in an xBase array, so it can be stored as typed array
// text and handed to code written against arrays. Keys compare exactly (texts in length and content); a key occurs
// once when the list is changed only through these functions. Every value handed out is a deep copy.
// Also the bit sets: numbers whose binary digits are flags.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Registers DICTNEW ... DICTWRITE and the bit-set functions by name.
void register_dict_functions(rt::FunctionRegistry& r);

// The same dictionary for C++ callers with typed keys and values (the id-to-work-area map): pairs in insertion
// order, a put of a known key replaces its pair in place, a removal moves the later pairs up.
template <class K, class V>
class OrderedDict {
public:
    using Pair = std::pair<K, V>;
    // The replaced value, nullopt when the key was new.
    std::optional<V> put(const K& key, V value) {
        if (V* v = find(key)) return std::exchange(*v, std::move(value));
        pairs_.emplace_back(key, std::move(value));
        return std::nullopt;
    }
    // The removed value, nullopt when absent.
    std::optional<V> remove(const K& key) {
        for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
            if (it->first == key) {
                V v = std::move(it->second);
                pairs_.erase(it);
                return v;
            }
        return std::nullopt;
    }
    V* find(const K& key) {
        for (auto& p : pairs_)
            if (p.first == key) return &p.second;
        return nullptr;
    }
    const V* find(const K& key) const { return const_cast<OrderedDict*>(this)->find(key); }
    // The first pair whose value satisfies the test.
    template <class Test>
    const Pair* find_if(Test test) const {
        for (const auto& p : pairs_)
            if (test(p.second)) return &p;
        return nullptr;
    }
    void clear() { pairs_.clear(); }
    const std::vector<Pair>& entries() const { return pairs_; }

private:
    std::vector<Pair> pairs_;
};

// A copy of a value, arrays copied in depth.
rt::Value deep_copy(const rt::Value& v);
// Exact key equality: texts byte for byte in length, numbers by value, arrays by identity.
bool dict_key_equal(const rt::Value& a, const rt::Value& b);

rt::Value DICTNEW();
rt::Value DICTKEY(const rt::Value& pair);
rt::Value DICTVALUE(const rt::Value& pair);
// 1-based position of the key's pair, 0 when absent (or when dict is not an array).
int DICTFIND(const rt::Value& dict, const rt::Value& key);
// Position of the first pair whose value satisfies the test, 0 when none.
int DICTFINDINDEX(const rt::Value& dict, const std::function<bool(const rt::Value&)>& test);
// A copy of the key's value, NIL when absent.
rt::Value DICTSCAN(const rt::Value& dict, const rt::Value& key);
// A copy of the key of the first pair whose value satisfies the test, NIL when none.
rt::Value DICTSCANKEY(const rt::Value& dict, const std::function<bool(const rt::Value&)>& test);
// Stores a copy of the pair: in place of the pair with its key, else at the end. A copy of the replaced pair, NIL
// when the key was new (or the pair is not a pair).
rt::Value DICTPUTPAIR(const rt::Value& dict, const rt::Value& pair);
rt::Value DICTPUT(const rt::Value& dict, const rt::Value& key, const rt::Value& value);
// Replaces the key's pair in place by {new key, new value}; a copy of the old pair, NIL (no change) when absent.
rt::Value DICTCHANGE(const rt::Value& dict, const rt::Value& key, const rt::Value& new_key, const rt::Value& new_value);
// Removes the key's pair (later pairs move up); a copy of it, NIL when absent.
rt::Value DICTREMOVE(const rt::Value& dict, const rt::Value& key);
// Calls fn(value, key) for every pair in order.
void DICTEVAL(const rt::Value& dict, const std::function<void(const rt::Value& value, const rt::Value& key)>& fn);
// Reads one value of typed array text from the file into dict; true only when it read an array.
bool DICTREAD(std::string_view win_path, rt::Value& dict);
// Writes the dictionary as typed array text; the writer's success.
bool DICTWRITE(std::string_view win_path, const rt::Value& dict);

// Bit sets.
inline std::uint32_t BNEW() { return 0; }
inline std::uint32_t BON(std::uint32_t set, std::uint32_t mask) { return set | mask; }
inline std::uint32_t BOFF(std::uint32_t set, std::uint32_t mask) { return set & ~mask; }
inline bool BISON(std::uint32_t set, std::uint32_t mask) { return (set & mask) != 0; }
// The set as 4 bytes, least significant first; and back (a shorter text counts its missing bytes as 0).
std::string BB2S(std::uint32_t set);
std::uint32_t BS2B(std::string_view text);

}  // namespace hr
