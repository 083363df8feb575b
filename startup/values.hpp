// Small value helpers of the start-up code.
#pragma once

#include "runtime/format/strings.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// EMPTY(): NIL, a blank text, 0, the empty date, .F., an empty array or hash.
inline bool is_empty_value(const rt::Value& v) {
    switch (v.type()) {
        case rt::Type::Nil: return true;
        case rt::Type::Text: return rt::fmt::empty_text(v.text());
        case rt::Type::Number: return v.number() == 0;
        case rt::Type::Date: return v.date().empty();
        case rt::Type::Logical: return !v.logical();
        case rt::Type::Array: return v.array_items().empty();
        case rt::Type::Hash: return v.hash_ref()->size() == 0;
        case rt::Type::Block: return false;
        case rt::Type::Object: return !v.object();
    }
    return true;
}

}  // namespace hr
