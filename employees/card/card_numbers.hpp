// Employee numbers: the next free one, whether one is usable, and the lock that makes the last check of a new
// card's number and the write of that number one step between stations.
#pragma once

#include <string>
#include <string_view>
#include "employees/table_ids.hpp"

namespace hr {

// NPIERWSZY: the highest NREWID of PRACOW plus one, above 999999 back to 1, right-aligned in 6 characters. The
// table's order and record and the selected area come back.
std::string NPIERWSZY();

// NOWYN: the number is above 0 and no card holds it; a refusal says why (and which card holds it). Order, record
// and area come back.
bool NOWYN(std::string_view number);

// The same check without a word: true when the number is above 0 and free.
bool number_is_free(std::string_view number);

// The number as the tables hold it: digits right-aligned in 6.
std::string number_key(std::string_view number);

// Held while a number is checked for the last time and written: an exclusive lock on a file beside the employee
// table that every station adding a card takes (blocking; nobody holds it while waiting for a person), the file
// gone again when let go (runtime/fs/lock_file.hpp). Re-entrant within the process. Without an open employee table
// it holds nothing.
class NumberLock {
public:
    NumberLock();
    ~NumberLock();
    NumberLock(const NumberLock&) = delete;
    NumberLock& operator=(const NumberLock&) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// Releases a lock left by an interrupted run (the state reset of tests).
void reset_number_lock();

}  // namespace hr
