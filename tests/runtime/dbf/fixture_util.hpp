// Helpers of the table tests: the reference files, copies of them in a temporary folder, and the record lists that
// expected.md gives.
#pragma once

#include "runtime/dbf/workarea.hpp"
#include "support/test_support.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace dbftest {

inline std::string fixture(const std::string& name) { return (testsupport::fixtures_dir() / name).string(); }

// Copies reference files into `dir` (writable) and returns the path of the first.
inline std::string copy_fixtures(const testsupport::TempDir& dir, const std::vector<std::string>& names) {
    std::string first;
    for (const auto& n : names) {
        auto to = dir / n;
        std::filesystem::copy_file(testsupport::fixtures_dir() / n, to,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        if (first.empty()) first = to.string();
    }
    return first;
}

struct ListedRecord {
    unsigned recno = 0;
    bool deleted = false;
    std::vector<std::string> fields;  // code page 852; C without trailing blanks
};

// The one-line-per-record list of a table in expected.md (the block after "### Records" of the section `table`).
std::vector<ListedRecord> listed_records(const std::string& table);
// A list of record numbers: the code block that follows the line containing `marker` after the heading `heading`.
std::vector<unsigned> listed_order(const std::string& heading, const std::string& marker);

// What expected.md says of one index file.
struct SeekResult {
    bool eof = false;
    unsigned recno = 0;
    bool found = false;
};
struct SeekCase {
    std::string expr;      // key expression (code page 852)
    SeekResult result[4];  // exact/DELETED OFF, soft/OFF, exact/ON, soft/ON
};
struct IndexFacts {
    std::vector<unsigned> order_all;   // SET DELETED OFF
    std::vector<std::string> keys;     // stored keys where listed (code page 852, "" when not listed)
    std::vector<unsigned> order_live;  // SET DELETED ON
    std::vector<SeekCase> seeks;
};
IndexFacts index_facts(const std::string& ntx_name);

inline std::string dbf_pad(const std::string& s, std::size_t n) {
    std::string r = s;
    r.resize(n, ' ');
    return r;
}
inline std::string trimmed(const std::string& s) {
    auto n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

// The table of the multi-process tests: ID C12 and VAL N8 with 40 records ("S1".."S40", 1..40) and an index on
// each field; left closed.
inline void make_id_val_table(const std::string& table, const std::string& byid, const std::string& byval) {
    using namespace rt::dbf;
    Workspace& ws = Workspace::instance();
    Workspace::create(table, {{"ID", 'C', 12, 0}, {"VAL", 'N', 8, 0}});
    ws.use(1, table, "", {OpenMode::Exclusive, false});
    ws.select(1);
    auto& wa = ws.area(1);
    for (int i = 1; i <= 40; ++i) {
        wa.append_blank();
        wa.put("ID", rt::Value("S" + std::to_string(i)));
        wa.put("VAL", rt::Value::integer(i));
    }
    IndexSpec id;
    id.key = "FIELD->ID";
    wa.order_create(byid, id);
    IndexSpec val;
    val.key = "FIELD->VAL";
    wa.order_create(byval, val);
    ws.close_all();
}

}  // namespace dbftest
