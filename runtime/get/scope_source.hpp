// The records of a work area that a list shows: those of its controlling order whose index key begins with a
// prefix and for which a condition holds. The prefix is sought, so a scope at the end of a large table opens as fast
// as one at its start. Every list over a table (the browsers, the pick lists, the register engine) means the same by
// "in scope": the key bytes begin with the prefix's bytes.
#pragma once

#include <functional>
#include <string>

#include "runtime/dbf/workarea.hpp"
#include "runtime/get/browse_source.hpp"
#include "runtime/xbase/value.hpp"

namespace rt {

class ScopeSource final : public BrowseSource {
public:
    // prefix: NIL or "" for the whole order; otherwise the value sought (text: by its beginning).
    ScopeSource(dbf::WorkArea& wa, const Value& prefix, std::function<bool()> condition = {});
    void go_top() override;
    void go_bottom() override;
    long skip(long n) override;
    bool empty() override;

    // The current record is one of the rows.
    bool in_scope();
    // The current record's key (controlling order) begins with these bytes.
    bool key_begins(const std::string& bytes);
    // The key bytes a value is sought by (a text: its own bytes, as the order pads and compares them).
    std::string bytes_of(const Value& v) const;
    const std::string& prefix_bytes() const { return prefix_bytes_; }
    bool has_prefix() const { return has_prefix_; }
    dbf::WorkArea& area() { return wa_; }

private:
    bool prefix_holds();
    bool condition_holds() { return !cond_ || cond_(); }
    bool step(int dir);

    dbf::WorkArea& wa_;
    Value prefix_;
    bool has_prefix_ = false;
    std::string prefix_bytes_;
    std::function<bool()> cond_;
    bool empty_ = false;
};

// The value of a scope argument: a block's result, a text as it is, NIL for none.
Value scope_prefix(const Value& scope);

}  // namespace rt
