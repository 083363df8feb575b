/*
 * Gives values their type letters, equality, copies and printable text, and reclaims arrays that
 * refer to each other in a circle. Arrays made through Value::array pass tracked(), which records
 * a weak reference and from time to time starts collect_array_cycles; clone_value builds its
 * copies the same way, so they are tracked as well. Hash accepts only text, number, date and
 * logical keys and checks them before it touches map_. display_text writes nested values
 * recursively and formats numbers with the live settings.
 */
#include "runtime/xbase/value.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/sets.hpp"

namespace rt {

char type_letter(Type t) {
    switch (t) {
        case Type::Nil: return 'U';
        case Type::Text: return 'C';
        case Type::Number: return 'N';
        case Type::Date: return 'D';
        case Type::Logical: return 'L';
        case Type::Array: return 'A';
        case Type::Hash: return 'H';
        case Type::Block: return 'B';
        case Type::Object: return 'O';
    }
    return 'U';
}

// A width of 0 or less means none was set, and then the width is the length of the formatted text.
// Default settings are used instead of the live ones, so the answer does not change with SET.
int display_width(const Number& n) {
    if (n.fmt.width > 0) return n.fmt.width;
    return static_cast<int>(fmt::str(Number{n.value, {0, n.fmt.decimals}}, fmt::Settings{}).size());
}

// ---- cycles of arrays ---------------------------------------------------------------------------------------------

namespace {

// The references are weak, so tracking neither keeps an array alive nor adds to its use count.
// Entries of dead arrays stay in the list until the next collection drops them.
struct ArrayTracker {
    std::vector<std::weak_ptr<Array>> arrays;
    std::size_t next_collect = 4096;
    bool collecting = false;
};

ArrayTracker& tracker() {
    static ArrayTracker* t = [] {
        auto* x = new ArrayTracker;  // outlives every static that may still drop arrays at exit
        // Collects once more at exit, for cycles that are still left then.
        std::atexit([] { collect_array_cycles(); });
        return x;
    }();
    return *t;
}

ArrayRef tracked(ArrayRef a) {
    ArrayTracker& t = tracker();
    t.arrays.emplace_back(a);
    // The parameter `a` counts as an outside reference, so the new array survives a collection
    // started here. The next threshold is twice what is left, which keeps the cost per new array
    // low: 3000 entries left give 6000, and 1000 give the minimum of 4096.
    if (t.arrays.size() >= t.next_collect && !t.collecting) {
        collect_array_cycles();
        t.next_collect = std::max<std::size_t>(4096, 2 * t.arrays.size());
    }
    return a;
}

}  // namespace

// Trial deletion: an array whose every reference comes from tracked arrays, none of them reachable from outside,
// is garbage. References held by anything else (variables, C++ code, hashes, blocks) count as outside.
std::size_t collect_array_cycles() {
    ArrayTracker& t = tracker();
    // Clearing the garbage can destroy values whose destructors come back here; the flag turns
    // such a call into a no-op.
    if (t.collecting) return 0;
    t.collecting = true;
    std::vector<ArrayRef> live;
    live.reserve(t.arrays.size());
    std::vector<std::weak_ptr<Array>> kept;
    kept.reserve(t.arrays.size());
    for (auto& w : t.arrays) {
        if (ArrayRef a = w.lock()) {
            live.push_back(std::move(a));
            kept.push_back(std::move(w));
        }
    }
    t.arrays = std::move(kept);
    std::unordered_map<const Array*, std::size_t> index;
    index.reserve(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) index.emplace(live[i].get(), i);
    // Outside references: the count less ours (in `live`) and less those from tracked arrays.
    std::vector<long> outside(live.size());
    // An array that only contains itself has a count of 2 here, one from its own element and one
    // from `live`. Taking off ours leaves 1, and the scan below takes off the element's, so 0
    // remains and it is garbage. A variable holding it would leave 1.
    for (std::size_t i = 0; i < live.size(); ++i) outside[i] = live[i].use_count() - 1;
    for (const ArrayRef& a : live)
        for (const Value& item : *a)
            if (item.is_array())
                if (auto it = index.find(item.array_ref().get()); it != index.end()) --outside[it->second];
    // Everything reachable from an array referenced from outside stays.
    std::vector<std::uint8_t> reached(live.size(), 0);
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < live.size(); ++i)
        if (outside[i] > 0) reached[i] = 1, todo.push_back(i);
    // A work list instead of recursion, so long chains of arrays cannot exhaust the stack. Arrays
    // are marked when queued, so each is queued at most once and cycles end.
    while (!todo.empty()) {
        std::size_t i = todo.back();
        todo.pop_back();
        for (const Value& item : *live[i])
            if (item.is_array())
                if (auto it = index.find(item.array_ref().get()); it != index.end() && !reached[it->second])
                    reached[it->second] = 1, todo.push_back(it->second);
    }
    // Empty the garbage while `live` still holds it, so no array dies half-way through another's clearing.
    std::vector<Array> dropped;
    std::size_t freed = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (reached[i]) continue;
        // Moving the elements out breaks the cycles without destroying anything yet. `dropped`
        // then releases the elements, and only after that does `live` let go of the arrays, which
        // are empty by then.
        dropped.emplace_back(std::move(*live[i]));
        live[i]->clear();
        ++freed;
    }
    dropped.clear();
    live.clear();
    t.collecting = false;
    return freed;
}

// Both makers go through tracked(). An array built another way would be missing from the list, and
// its references would count as outside ones.
Value Value::array(std::size_t n) { return Value(tracked(std::make_shared<Array>(n))); }
Value Value::array(Array items) { return Value(tracked(std::make_shared<Array>(std::move(items)))); }

Value clone_value(const Value& v) {
    if (!v.is_array()) return v;
    // Maps each source array to its copy, so an array that appears twice is copied once and stays
    // shared, and one that contains itself gets a copy containing that copy. Only arrays are
    // copied; a hash or block inside is shared with the source.
    std::unordered_map<const Array*, Value> copies;
    // Iterative, so a deep array cannot exhaust the stack either.
    struct Step {
        const Array* from;
        Array* to;
        std::size_t next;
    };
    Value root = Value::array(v.array_items().size());
    copies.emplace(v.array_ref().get(), root);
    std::vector<Step> stack{{v.array_ref().get(), root.array_ref().get(), 0}};
    while (!stack.empty()) {
        Step& s = stack.back();
        if (s.next == s.from->size()) {
            stack.pop_back();
            continue;
        }
        // Advanced before any push, because push_back may reallocate the stack and leave `s`
        // dangling.
        std::size_t i = s.next++;
        const Value& item = (*s.from)[i];
        if (!item.is_array()) {
            (*s.to)[i] = item;
            continue;
        }
        const Array* src = item.array_ref().get();
        if (auto it = copies.find(src); it != copies.end()) {
            (*s.to)[i] = it->second;
            continue;
        }
        Value copy = Value::array(src->size());
        // Entered before its elements are filled, so a reference back to `src` finds the copy. The
        // map also keeps the copy alive while `dst` is a raw pointer.
        copies.emplace(src, copy);
        Array* dst = copy.array_ref().get();
        (*s.to)[i] = std::move(copy);
        stack.push_back({src, dst, 0});  // `s` is not used after this
    }
    return root;
}
Value Value::hash() { return Value(std::make_shared<Hash>()); }

// Arrays, hashes, blocks and objects are equal only when they are the same instance: an array and
// its clone differ. Text is compared byte by byte.
bool operator==(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Nil: return true;
        case Type::Text: return a.text() == b.text();
        case Type::Number: return a.number() == b.number();
        case Type::Date: return a.date() == b.date();
        case Type::Logical: return a.logical() == b.logical();
        case Type::Array: return a.array_ref() == b.array_ref();
        case Type::Hash: return a.hash_ref() == b.hash_ref();
        case Type::Block: return a.block() == b.block();
        case Type::Object: return a.object() == b.object();
    }
    return false;
}

// Returns a reference, so the empty text must be static. NativeBlock does not override this, and
// append_display therefore shows it as {||...}.
const std::string& CodeBlock::text() const {
    static const std::string empty;
    return empty;
}

namespace {
class NativeBlock final : public CodeBlock {
public:
    explicit NativeBlock(NativeBlockFn fn) : fn_(std::move(fn)) {}
    Value call(std::span<Value> args) override { return fn_(args); }

private:
    NativeBlockFn fn_;
};
}  // namespace

BlockRef make_native_block(NativeBlockFn fn) { return std::make_shared<NativeBlock>(std::move(fn)); }

// Hash keys: ordered first by type, then by value (text byte-wise: keys are exact).
bool Hash::KeyLess::operator()(const Value& a, const Value& b) const {
    // Keys of other types would all count as equal under the default case, which is why find, set
    // and erase check valid_hash_key first.
    if (a.type() != b.type()) return a.type() < b.type();
    switch (a.type()) {
        case Type::Text: return a.text() < b.text();
        case Type::Number: return a.number() < b.number();
        case Type::Date: return a.date() < b.date();
        case Type::Logical: return a.logical() < b.logical();
        default: return false;
    }
}

namespace {
bool valid_hash_key(const Value& k) { return k.is_text() || k.is_number() || k.is_date() || k.is_logical(); }
}  // namespace

// Gives null for a missing key and also for an unusable one, where set raises an error. The
// pointer leads into map_, so do not keep it across changes to the hash.
const Value* Hash::find(const Value& key) const {
    if (!valid_hash_key(key)) return nullptr;
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
}

void Hash::set(const Value& key, Value v) {
    if (!valid_hash_key(key)) throw_arg_error(base_sub::kArrayAssign, "[]=", {key});
    map_.insert_or_assign(key, std::move(v));
}

bool Hash::erase(const Value& key) { return valid_hash_key(key) && map_.erase(key) > 0; }

namespace {
// `path`: the arrays being shown around this value, so an array inside itself is not entered again.
void append_display(std::string& out, const Value& v, bool quote, std::vector<const void*>& path) {
    // Only elements inside an array or hash are quoted; display_text passes false for the
    // outermost value. Numbers follow the live settings, while dates have a fixed year.month.day
    // form and an empty date adds nothing.
    switch (v.type()) {
        case Type::Nil: out += "NIL"; break;
        case Type::Text:
            if (quote) out += '"';
            out += v.text();
            if (quote) out += '"';
            break;
        case Type::Number: out += fmt::str_trimmed(v.num(), settings()); break;
        case Type::Date: {
            if (v.date().empty()) break;
            Ymd y = v.date().ymd();
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", y.year, y.month, y.day);
            out += buf;
            break;
        }
        case Type::Logical: out += v.logical() ? ".T." : ".F."; break;
        case Type::Array: {
            const Array* self = v.array_ref().get();
            if (std::find(path.begin(), path.end(), self) != path.end()) {
                out += "{...}";
                break;
            }
            path.push_back(self);
            out += '{';
            bool first = true;
            for (const Value& item : *self) {
                if (!first) out += ", ";
                first = false;
                append_display(out, item, true, path);
            }
            out += '}';
            // Popped on the way out, so only an enclosing array is shortened: with a = {1, a} the
            // text is {1, {...}}, but an array that appears twice side by side is shown in full
            // both times.
            path.pop_back();
            break;
        }
        case Type::Hash: {
            const Hash* self = v.hash_ref().get();
            if (std::find(path.begin(), path.end(), self) != path.end()) {
                out += "{...}";
                break;
            }
            path.push_back(self);
            out += "{";
            bool first = true;
            for (const auto& [k, item] : v.hash_ref()->items()) {
                if (!first) out += ", ";
                first = false;
                append_display(out, k, true, path);
                out += " => ";
                append_display(out, item, true, path);
            }
            // `first` is still true when there were no entries, which gives {=>} and tells an
            // empty hash from an empty array, shown as {}.
            out += first ? "=>}" : "}";
            path.pop_back();
            break;
        }
        case Type::Block: out += v.block()->text().empty() ? std::string("{||...}") : v.block()->text(); break;
        case Type::Object:
            out += "<";
            out += v.object()->class_name();
            out += ">";
            break;
    }
}
}  // namespace

std::string display_text(const Value& v) {
    std::string out;
    std::vector<const void*> path;
    append_display(out, v, false, path);
    return out;
}

}  // namespace rt
