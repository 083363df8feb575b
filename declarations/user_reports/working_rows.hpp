// The rows of a user-defined report's working table: which of the personnel tables' fields it needs, how a source
// record's fields go into a working record, and each employee's history row found from one pass over the history
// table instead of a seek each.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dbf/structure.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"

namespace hr::user_reports {

// The fields out of `fields` that the expression texts name (a bare field name is a text too), NREWID always, in
// the order of `fields`. Every field when a text may reach a field its words do not name: a macro, a field taken by
// its position, or a function that is not known to read only its arguments.
std::vector<rt::dbf::FieldDef> fields_read(const std::vector<std::string>& texts,
                                           const std::vector<rt::dbf::FieldDef>& fields);
// The records of the area's order 1 from the index alone (its visibility not asked), the area left where it stood.
std::vector<std::uint32_t> records_in_order_1(rt::dbf::WorkArea& wa);

// Whether a text calls only functions that read nothing but their arguments (and no macro).
bool reads_only_its_arguments(const std::string& text);

// The fields of one source table that go into the working record (COPYFIELD makes it).
class FieldCopies {
public:
    FieldCopies() = default;
    FieldCopies(const rt::dbf::Table& from, const rt::dbf::Table& to, std::vector<char>& taken,
                std::string_view skip = {});
    // COPYLINE: copies from a source record (`record` as the table holds it; its memo texts read from `from`) into
    // the working record `image`.
    void COPYLINE(const char* record, rt::dbf::Table& from, std::string& image, rt::dbf::Table& to) const;
    // The same plan over a record cut down to the fields it reads (project()), for records kept in memory.
    FieldCopies projected() const;
    // The bytes of `record` the plan reads, in its order (projected() reads them).
    void project(const char* record, std::string& out) const;
    std::size_t projected_size() const;
    bool empty() const { return copies_.empty(); }

private:
    enum class Kind { Bytes, Text, Number, Memo };
    struct Copy {
        Kind kind;
        int from_offset, from_len;
        int to_offset, to_len, to_dec;
    };
    std::vector<Copy> copies_;
};

// COPYFIELD: the fields of `from` that go into a record of `to`: those of the same name and type that no earlier
// source of the row fills (`taken`, by working field, is marked as they are claimed), `skip` left out. Alike fields
// are copied as the bytes stand; others as an assignment converts the value (a text padded or cut, a number
// written again in the working width and left blank when it does not fit, a memo written anew into the working
// table's memo file).
FieldCopies COPYFIELD(const rt::dbf::Table& from, const rt::dbf::Table& to, std::vector<char>& taken,
                      std::string_view skip = {});

// Each employee's history row valid on a date, as POPSSZUK finds it (the newest row from that day back, in the
// order of the history table's index 1), taken from one pass over the table. The rows' fields the working table
// reads are kept; a row written meanwhile is read again with refresh().
class HistoryRows {
public:
    HistoryRows(rt::dbf::WorkArea& history, const FieldCopies& copies);
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Row {
        std::uint32_t recno = 0;
        rt::Date from;
        bool without_contract = false;  // no contract type yet
        std::size_t at = 0;             // its kept bytes
    };
    // The employee's row valid on `day`; nullptr when there is none.
    const Row* find(const std::string& employee, rt::Date day) const;
    bool any_without_contract() const;
    // The row of a record number; nullptr when it is not one of the rows read.
    const Row* row_of(std::uint32_t recno) const;
    // The row's fields into the working record.
    void apply(const Row& r, std::string& image, rt::dbf::Table& to) const;
    // The row read again from the table (after a write), the area left on it.
    void refresh(const Row& r);

private:
    rt::dbf::WorkArea& area_;
    FieldCopies copies_;       // from the table's records
    FieldCopies kept_copies_;  // from the kept bytes
    int type_ = -1;
    std::vector<Row> rows_;
    std::vector<std::size_t> of_record_;  // by record number; kNone for none
    std::vector<std::string> numbers_;    // of each row
    // The rows (positions in rows_) by a hash of the employee number, each employee's newest first.
    struct Entry {
        std::uint64_t hash;
        std::size_t row;
    };
    std::vector<Entry> by_employee_;
    std::string kept_;
};

}  // namespace hr::user_reports
