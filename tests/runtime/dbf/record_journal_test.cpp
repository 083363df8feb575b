// Files committed inside an operation's journal are kept for one forcing at its end. A file is known as kept
// from its owner's mark, without asking the system again; the mark of an earlier round must not stand for the
// next one, or a file committed after a forcing would never be forced.
#include "fixture_util.hpp"

#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/record_journal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/value.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

using namespace rt::dbf;

namespace {

struct NoJournal : RecordJournal {
    void before_write(WorkArea&, std::uint32_t, std::string_view, bool) override {}
};

struct CountingJournal : RecordJournal {
    int told = 0;
    void before_write(WorkArea&, std::uint32_t, std::string_view, bool) override { ++told; }
};

// Descriptors this process has open: a kept file holds one of its own.
long open_descriptors() {
    long n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(RecordJournalSync, AFileIsKeptOnceARoundAndAgainAfterEachForcing) {
    testsupport::TempDir dir;
    const int fd = ::open((dir / "A.DBF").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::uint64_t mark = 0;
    EXPECT_FALSE(defer_sync(fd, mark)) << "no journal: the caller forces the file itself";

    NoJournal journal;
    RecordJournal* before = set_record_journal(&journal);
    const long base = open_descriptors();
    EXPECT_TRUE(defer_sync(fd, mark));
    EXPECT_EQ(open_descriptors(), base + 1);
    EXPECT_TRUE(defer_sync(fd, mark));
    EXPECT_EQ(open_descriptors(), base + 1) << "kept once";

    std::uint64_t other_mark = 0;  // the same file through another owner
    EXPECT_TRUE(defer_sync(fd, other_mark));
    EXPECT_EQ(open_descriptors(), base + 1);

    force_deferred_syncs();
    EXPECT_EQ(open_descriptors(), base);
    EXPECT_TRUE(defer_sync(fd, mark));
    EXPECT_EQ(open_descriptors(), base + 1) << "committed after the forcing: kept again";
    force_deferred_syncs();

    // another journal, another round
    EXPECT_TRUE(defer_sync(fd, mark));
    set_record_journal(before);
    NoJournal next;
    set_record_journal(&next);
    force_deferred_syncs();
    EXPECT_TRUE(defer_sync(fd, mark));
    EXPECT_EQ(open_descriptors(), base + 1);
    force_deferred_syncs();
    set_record_journal(before);
    EXPECT_FALSE(defer_sync(fd, mark));
    ::close(fd);
}

// The index's own header says whether changes of a session holding it exclusively are still to be written.
bool marked_as_changing(const std::string& index) {
    char tail[4] = {};
    const int fd = ::open(index.c_str(), O_RDONLY | O_CLOEXEC);
    const bool read = fd >= 0 && ::pread(fd, tail, 4, 1020) == 4;
    if (fd >= 0) ::close(fd);
    return read && std::string_view(tail, 4) == "UPD!";
}

// Held exclusively inside a journal, an index keeps a commit's pages in memory, its file marked as being changed
// (a crash has it rebuilt), until the journal's forcing writes them; without a journal a commit writes them.
TEST(RecordJournalSync, AnExclusiveIndexWritesItsPagesAtTheForcingNotAtEachCommit) {
    install_workareas();
    testsupport::TempDir dir;
    const std::string table = (dir / "ID.DBF").string(), byid = (dir / "ID.NTX").string(),
                      byval = (dir / "VAL.NTX").string();
    dbftest::make_id_val_table(table, byid, byval);
    auto& ws = Workspace::instance();
    ws.use(1, table, "", {OpenMode::Exclusive, false});
    ws.select(1);
    auto& wa = ws.area(1);
    wa.order_add(byid);
    wa.order_add(byval);

    NoJournal journal;
    RecordJournal* before = set_record_journal(&journal);
    for (std::uint32_t r : {3u, 7u}) {
        wa.go_to(r);
        wa.put("VAL", rt::Value::integer(500 + r));
        wa.commit();
    }
    EXPECT_TRUE(marked_as_changing(byval)) << "the pages wait for the forcing";
    force_deferred_syncs();
    EXPECT_FALSE(marked_as_changing(byval));
    set_record_journal(before);

    wa.go_to(5);
    wa.put("VAL", rt::Value::integer(505));
    wa.commit();
    EXPECT_FALSE(marked_as_changing(byval)) << "no journal: written at the commit";
    ws.close_all();

    ws.use(1, table, "", {OpenMode::Shared, false});
    auto& again = ws.area(1);
    again.order_add(byid);
    again.order_add(byval);
    again.set_order(2);
    for (std::uint32_t r : {3u, 5u, 7u}) {
        EXPECT_TRUE(again.seek(rt::Value::integer(500 + r), false)) << r;
        EXPECT_EQ(again.recno(), r);
        EXPECT_FALSE(again.verify_order(2).has_value());
    }
    ws.close_all();
}

// A verification that puts back what a record holds changes nothing: no image for the journal to force, no write
// of the record, its side file or its indexes. A real change still goes through all of them.
TEST(RecordJournalSync, ARecordPutBackAsItWasIsNeitherJournaledNorWritten) {
    install_workareas();
    testsupport::TempDir dir;
    const std::string table = (dir / "ID.DBF").string(), byid = (dir / "ID.NTX").string(),
                      byval = (dir / "VAL.NTX").string();
    dbftest::make_id_val_table(table, byid, byval);
    auto& ws = Workspace::instance();
    ws.use(1, table, "", {OpenMode::Shared, false});
    ws.select(1);
    auto& wa = ws.area(1);
    wa.order_add(byid);
    wa.order_add(byval);
    CountingJournal journal;
    RecordJournal* before = set_record_journal(&journal);
    wa.go_to(7);
    ASSERT_TRUE(wa.lock_record(7, false));
    const std::uint64_t calls = OsFile::calls();
    wa.put("VAL", rt::Value::integer(99));
    wa.put("VAL", rt::Value::integer(7));
    wa.commit();
    EXPECT_EQ(journal.told, 0);
    EXPECT_EQ(OsFile::calls(), calls) << "nothing of the record went to the files";

    wa.put("VAL", rt::Value::integer(70));
    wa.commit();
    EXPECT_EQ(journal.told, 1);
    wa.unlock_all();
    force_deferred_syncs();
    set_record_journal(before);
    wa.set_order(2);
    EXPECT_TRUE(wa.seek(rt::Value::integer(70), false));
    EXPECT_EQ(wa.recno(), 7u);
    ws.close_all();
}

}  // namespace
