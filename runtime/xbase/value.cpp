#include "runtime/xbase/value.hpp"

#include <cmath>
#include <cstdio>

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

int display_width(const Number& n) {
    if (n.fmt.width > 0) return n.fmt.width;
    return static_cast<int>(fmt::str(Number{n.value, {0, n.fmt.decimals}}, fmt::Settings{}).size());
}

Value Value::array(std::size_t n) { return Value(std::make_shared<Array>(n)); }
Value Value::array(Array items) { return Value(std::make_shared<Array>(std::move(items))); }
Value Value::hash() { return Value(std::make_shared<Hash>()); }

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
bool valid_hash_key(const Value& k) {
    return k.is_text() || k.is_number() || k.is_date() || k.is_logical();
}
}  // namespace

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
void append_display(std::string& out, const Value& v, bool quote) {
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
            out += '{';
            bool first = true;
            for (const Value& item : v.array_items()) {
                if (!first) out += ", ";
                first = false;
                append_display(out, item, true);
            }
            out += '}';
            break;
        }
        case Type::Hash: {
            out += "{";
            bool first = true;
            for (const auto& [k, item] : v.hash_ref()->items()) {
                if (!first) out += ", ";
                first = false;
                append_display(out, k, true);
                out += " => ";
                append_display(out, item, true);
            }
            out += first ? "=>}" : "}";
            break;
        }
        case Type::Block: out += v.block()->text().empty() ? std::string("{||...}") : v.block()->text(); break;
        case Type::Object: out += "<"; out += v.object()->class_name(); out += ">"; break;
    }
}
}  // namespace

std::string display_text(const Value& v) {
    std::string out;
    append_display(out, v, false);
    return out;
}

}  // namespace rt
