// A table file that another program shrinks while this process has it open: reads fail with an error, the
// process lives on.
#include "fixture_util.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/table.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

using namespace rt::dbf;
using dbftest::copy_fixtures;

TEST(ShrunkTable, ReadsPastTheNewEndAreErrorsNotCrashes) {
    for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        testsupport::TempDir dir;
        std::string path = copy_fixtures(dir, {"PRACOW.DBF", "PRACOW.DBT"});
        auto t = Table::open(path, {mode, true});
        const auto& h = t->header();
        std::vector<char> buf(h.record_len);
        for (std::uint32_t r = 1; r <= h.records; ++r) t->read_record(r, buf.data());  // mapped when it may be
        // Another program cuts the file after the first record, ignoring our locks.
        ASSERT_EQ(::truncate(path.c_str(), h.header_len + h.record_len), 0);
        EXPECT_NO_THROW(t->read_record(1, buf.data()));
        EXPECT_THROW(t->read_record(h.records, buf.data()), DbError);
        EXPECT_THROW(t->record_deleted(h.records), DbError);
    }
}

// Held exclusively, records are read from a mapping without asking for the file's length each time: a file cut
// pages short behind our back still gives an error (the mapped page is gone), not the end of the process.
TEST(ShrunkTable, AnExclusiveReadOfAPageCutAwayIsAnError) {
    testsupport::TempDir dir;
    std::string path = (dir / "CIETY.DBF").string();
    Table::create(path, {{"OPIS", 'C', 200, 0}});
    auto t = Table::open(path, {OpenMode::Exclusive, false});
    std::string rec = t->blank_record();
    for (int i = 0; i < 100; ++i) t->append_record(rec.data());
    std::vector<char> buf(t->header().record_len);
    for (std::uint32_t r = 1; r <= 100; ++r) t->read_record(r, buf.data());
    ASSERT_EQ(::truncate(path.c_str(), t->header().header_len + t->header().record_len), 0);
    EXPECT_NO_THROW(t->read_record(1, buf.data()));
    EXPECT_THROW(t->read_record(100, buf.data()), DbError);
    EXPECT_THROW(t->record_deleted(99), DbError);
}
