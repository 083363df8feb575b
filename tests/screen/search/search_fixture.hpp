// A small employee table for the search tests: PRACOW (NREWID N5, NAZW C20, IMIE C15, DATA_UR D, AKTYWNY L) with
// the indexes NREWID (order 1) and NAZW (order 2), in a temporary folder that is also the current folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/search/search_by_name.hpp"
#include "support/test_support.hpp"

namespace searchtest {

using rt::operator""_cp;
using rt::Value;

// Builds an indexed table for each test and leaves it open in work area 7. SetUp enters a new
// temporary folder, sets up the work areas, the search functions and the date format, and then
// hands people() to make_table, which a test may call again with other rows. The current folder is
// process-wide state, so TearDown puts back the one in force before SetUp.
struct Person {
    int nr;
    std::string surname;  // code page 852
    std::string name;
    const char* born;  // yyyymmdd or ""
    bool active;
};

inline const std::vector<Person>& people() {
    // Record order differs from both indexes: 120 is stored fifth but comes second by NREWID. The
    // last four names hold quotes, operators or a macro sign; set between single quotes, the one
    // of number 300 would read 'A' .or. .t. .or. 'A', a condition instead of a text.
    static const std::vector<Person> p = {
        {100, "KOWALSKI", "JAN", "19800101", true},    {150, "NOWAK", "ANNA", "19900505", true},
        {200, "O'BRIEN", "SEAN", "19851231", false},   {250, "KOWALCZYK", "PIOTR", "19700315", false},
        {120, "ŻAK"_cp, "ÓSKAR"_cp, "19860101", true}, {300, "A' .or. .t. .or. 'A", "X", "", true},
        {310, "x\".or..t..or.\"x", "Y", "", true},     {320, "&M->X", "Z", "", true},
        {330, "A[1]\"'", "Q'\"]", "", true},
    };
    return p;
}

class SearchTable : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::filesystem::path old_cwd = std::filesystem::current_path();
    static constexpr int kArea = 7;

    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    rt::dbf::WorkArea& wa() { return ws().area(kArea); }

    void SetUp() override {
        std::filesystem::current_path(dir.path());
        rt::dbf::install_workareas();
        hr::register_search_functions(rt::functions());
        rt::settings().date_format = "yyyy.mm.dd";
        make_table(people());
    }
    void TearDown() override { std::filesystem::current_path(old_cwd); }

    void make_table(const std::vector<Person>& rows) {
        // A repeated call creates the same file name again, so the table of the earlier call is
        // closed first.
        ws().close(kArea);
        std::string t = (dir / "PRACOW.DBF").string();
        rt::dbf::Workspace::create(t, {{"NREWID", 'N', 5, 0, 0},
                                       {"NAZW", 'C', 20, 0, 0},
                                       {"IMIE", 'C', 15, 0, 0},
                                       {"DATA_UR", 'D', 8, 0, 0},
                                       {"AKTYWNY", 'L', 1, 0, 0}});
        ws().use(kArea, t, "PRACOW", {rt::dbf::OpenMode::Exclusive, false});
        for (const auto& p : rows) {
            // A failed ASSERT only returns from make_table; when SetUp is the caller, GoogleTest
            // then skips the test body.
            ASSERT_TRUE(wa().append_blank());
            wa().put("NREWID", Value::integer(p.nr));
            wa().put("NAZW", Value(p.surname));
            wa().put("IMIE", Value(p.name));
            wa().put("DATA_UR", Value(rt::fmt::stod(p.born)));
            wa().put("AKTYWNY", Value(p.active));
        }
        rt::dbf::IndexSpec nr;
        nr.key = "NREWID";
        wa().order_create((dir / "PRACNR.NTX").string(), nr);
        rt::dbf::IndexSpec nm;
        nm.key = "NAZW";
        wa().order_create((dir / "PRACNAZ.NTX").string(), nm);
        ws().close(kArea);
        // Reopened shared so that other processes can open the table while this one keeps it open.
        ws().use(kArea, t, "PRACOW", {rt::dbf::OpenMode::Shared, false});
        // The order numbers follow the sequence of these two calls; swapped, order 2 would be the
        // NREWID index.
        wa().order_add((dir / "PRACNR.NTX").string());
        wa().order_add((dir / "PRACNAZ.NTX").string());
        ws().select(kArea);
        wa().go_top();
    }

    // The "$ft" files in the folder.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> out;
        // rfind with start 0 matches only at the beginning of the name. The iteration order is
        // unspecified, so callers must not rely on the sequence.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("$ft", 0) == 0) out.push_back(e.path().filename().string());
        return out;
    }

    // A C field is filled with blanks to its width, NOWAK with 15 of them, so they are cut off
    // here.
    std::string surname() { return std::string(rt::fmt::rtrim(wa().get_text(wa().field_index("NAZW")))); }
};

}  // namespace searchtest
