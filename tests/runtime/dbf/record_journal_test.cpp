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
