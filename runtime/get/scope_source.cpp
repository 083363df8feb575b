/*
 * Walks a work area as a list of rows bounded by an index key prefix and thinned by a condition. A
 * record outside the prefix ends a walk, while one that only fails the condition is passed over.
 * The position is the work area's own record pointer, so every move here moves the area too.
 */
#include "runtime/get/scope_source.hpp"

#include "runtime/dbf/order.hpp"
#include "runtime/xbase/expr.hpp"

namespace rt {

ScopeSource::ScopeSource(dbf::WorkArea& wa, const Value& prefix, std::function<bool()> condition)
    : wa_(wa), prefix_(prefix), cond_(std::move(condition)) {
    // With no controlling order there is no key to compare, so the prefix is dropped and the
    // condition alone limits the rows.
    has_prefix_ = !prefix.is_nil() && !(prefix.is_text() && prefix.text().empty()) && wa.controlling() != nullptr;
    if (has_prefix_) prefix_bytes_ = bytes_of(prefix);
}

std::string ScopeSource::bytes_of(const Value& v) const {
    dbf::Order* o = wa_.controlling();
    if (o == nullptr) return {};
    return o->seek_bytes(v);
}

bool ScopeSource::key_begins(const std::string& bytes) {
    if (wa_.eof()) return false;
    dbf::Order* o = wa_.controlling();
    if (o == nullptr) return bytes.empty();
    auto k = o->current_key();
    return k && k->compare(0, bytes.size(), bytes) == 0 && k->size() >= bytes.size();
}

bool ScopeSource::prefix_holds() { return !wa_.eof() && (!has_prefix_ || key_begins(prefix_bytes_)); }

bool ScopeSource::in_scope() { return prefix_holds() && condition_holds(); }

void ScopeSource::go_top() {
    if (has_prefix_)
        wa_.seek(prefix_, true);
    else
        wa_.go_top();
    while (prefix_holds() && !condition_holds()) wa_.skip(1);
    empty_ = !in_scope();
}

void ScopeSource::go_bottom() {
    if (has_prefix_) {
        if (!wa_.seek(prefix_, false, true)) {
            empty_ = true;
            return;
        }
    } else {
        wa_.go_bottom();
    }
    while (prefix_holds() && !condition_holds()) {
        wa_.skip(-1);
        // prefix_holds() tests only for eof, so without this break the loop could keep running at
        // the first record.
        if (wa_.bof()) break;
    }
    empty_ = !in_scope();
}

bool ScopeSource::step(int dir) {
    const std::uint32_t from = wa_.recno();
    for (;;) {
        wa_.skip(dir);
        if (wa_.eof() || (dir < 0 && wa_.bof()) || !prefix_holds()) {
            // A step that finds no row goes back to where it began, so the source stays on a row.
            wa_.go_to(from);
            return false;
        }
        if (condition_holds()) return true;
    }
}

// Returns the signed count really moved: skip(-5) with two rows above gives -2 and stops on the
// first row.
long ScopeSource::skip(long n) {
    if (n == 0 || !in_scope()) return 0;
    const int dir = n > 0 ? 1 : -1;
    long moved = 0;
    while (moved != n && step(dir)) moved += dir;
    return moved;
}

// When the current record is out of scope, this moves the area to the first row.
bool ScopeSource::empty() {
    if (in_scope()) return false;
    go_top();
    return empty_;
}

Value scope_prefix(const Value& scope) {
    if (scope.is_block()) return eval_block(scope);
    if (scope.is_text() && scope.text().empty()) return Value();
    return scope;
}

}  // namespace rt
