// Files committed inside an operation's journal are kept for one forcing at its end. A file is known as kept
// from its owner's mark, without asking the system again; the mark of an earlier round must not stand for the
// next one, or a file committed after a forcing would never be forced.
#include "fixture_util.hpp"

#include "runtime/dbf/record_journal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

using namespace rt::dbf;

namespace {

struct NoJournal : RecordJournal {
    void before_write(WorkArea&, std::uint32_t, std::string_view, bool) override {}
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

}  // namespace
