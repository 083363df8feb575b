// The table maintenance worker with one table held exclusively by another process: that table is listed at the
// end, the others are processed.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include "catalog/catalog.hpp"
#include "dispatch_fixture.hpp"
#include "employees/maintenance.hpp"
#include "runtime/fs/paths.hpp"
#include "support/child_process.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

class Maintenance : public DispatchFixture {};

TEST_F(Maintenance, ATableHeldByAnotherProcessIsListedAndTheOthersAreProcessed) {
    employee("     1");
    ws().close_all();
    // Index files of POPS gone: the reindex must make them again.
    const std::string pops_ntx = rt::fs::native_path("C:\\WORK\\POPS.NTX");
    ASSERT_TRUE(std::filesystem::exists(pops_ntx));
    std::filesystem::remove(pops_ntx);

    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const std::string held = rt::fs::native_path("C:\\WORK\\RODZINA.DBF");
    pid_t child = testsupport::spawn([&] {
        close(done[1]);
        auto& w = rt::dbf::Workspace::instance();
        w.use(400, held, "HELD", {rt::dbf::OpenMode::Exclusive, false});
        char b = 1;
        if (write(ready[1], &b, 1) != 1) return 2;
        (void)read(done[0], &b, 1);  // until the parent is done (or gone)
        return 0;
    });
    // The child lets the table go however the test ends.
    struct Release {
        int fds[4];
        pid_t child;
        ~Release() {
            for (int fd : fds) close(fd);
            testsupport::wait_for(child);
        }
    } release{{ready[0], ready[1], done[0], done[1]}, child};
    char b = 0;
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    ASSERT_EQ(read(ready[0], &b, 1), 1);

    // The opener says why the table could not be had; then the list of what was left.
    for (int i = 0; i < 5; ++i) in().push_keys({kSnap, key::Enter});
    const auto failed = hr::OBSINDIREO(c(), {150, 156, 157}, "IC");

    EXPECT_EQ(failed, (std::vector<std::string>{"RODZINA.DBF"}));
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(last_shot().find("Nie zostały przetworzone następujące zbiory:"), std::string::npos) << last_shot();
    EXPECT_NE(last_shot().find("RODZINA.DBF"), std::string::npos);
    EXPECT_EQ(last_shot().find("PERSONEL.DBF"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(pops_ntx));
}

TEST_F(Maintenance, NothingListedWhenAllAreProcessed) {
    ws().close_all();
    in().push_key(kSnap);
    EXPECT_TRUE(hr::OBSINDIREO(c(), {150, 157}, "IC").empty());
    EXPECT_EQ(c().inkey(0), kSnap);  // no list waited for a key
}

}  // namespace
