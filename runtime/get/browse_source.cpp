/*
 * Moves a position through counted rows, or through another source while passing over rows that
 * fail a condition. A skip returns the signed steps it really made, so a caller can undo it by
 * skipping the opposite amount. After go_top() or go_bottom() finds no matching row, skipping a
 * condition source moves nothing.
 */
#include "runtime/get/browse_source.hpp"

#include <algorithm>

namespace rt {

// ---------------------------------------------------------------- sources

void ArraySource::go_bottom() {
    std::size_t n = count_();
    pos_ = n ? n - 1 : 0;
}

long ArraySource::skip(long n) {
    long count = static_cast<long>(count_());
    if (count == 0) return 0;
    // The count may have shrunk since pos_ was set: pos_ 9 with 4 rows starts from row 3, so
    // skip(-1) ends on row 2 and returns -1.
    long p = static_cast<long>(std::min<std::size_t>(pos_, static_cast<std::size_t>(count - 1)));
    long to = std::clamp(p + n, 0L, count - 1);
    pos_ = static_cast<std::size_t>(to);
    return to - p;
}

bool ConditionSource::settle(int dir) {
    long steps = 0;
    for (;;) {
        if (cond_()) return true;
        if (inner_.skip(dir) == 0) break;
        ++steps;
    }
    // No row passed, so the inner source goes back to the row it started from.
    if (steps) inner_.skip(-dir * steps);
    return false;
}

void ConditionSource::go_top() {
    inner_.go_top();
    empty_ = inner_.empty() || !settle(1);
}

void ConditionSource::go_bottom() {
    inner_.go_bottom();
    empty_ = inner_.empty() || !settle(-1);
}

long ConditionSource::skip(long n) {
    if (empty_ || n == 0) return 0;
    int dir = n > 0 ? 1 : -1;
    long moved = 0;
    while (moved != n) {
        long steps = 0;
        bool found = false;
        while (inner_.skip(dir) != 0) {
            ++steps;
            if (cond_()) {
                found = true;
                break;
            }
        }
        if (!found) {
            if (steps) inner_.skip(-dir * steps);  // back on the last row that passed
            break;
        }
        moved += dir;
    }
    return moved;
}

}  // namespace rt
