#include "runtime/get/table_source.hpp"

namespace rt {

long TableSource::skip(long n) {
    long moved = 0;
    if (n == 0) {
        area_.skip(0);  // re-reads the current record
        return 0;
    }
    // One record at a time: the browse must stop on the last or first row, never on the end-of-file phantom.
    while (moved < n) {
        area_.skip(1);
        if (area_.eof()) {
            area_.skip(-1);
            break;
        }
        ++moved;
    }
    while (moved > n) {
        area_.skip(-1);
        if (area_.bof()) break;
        --moved;
    }
    return moved;
}

bool TableSource::empty() {
    std::uint32_t at = area_.recno();
    bool was_eof = area_.eof();
    area_.go_top();
    bool none = area_.eof();
    if (!none && !was_eof) area_.go_to(at);
    return none;
}

}  // namespace rt
