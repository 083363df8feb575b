// What processes of ours that ended left in a folder is cleared at the next start; what a running process or
// another holder still uses, what a stopped restore still needs and what is not ours stay.
#include "catalog/stale_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "catalog/tempindex.hpp"
#include "catalog_fixture.hpp"
#include "runtime/dbf/order.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/lock_file.hpp"
#include "support/child_process.hpp"

namespace {

using testsupport::spawn;
using testsupport::wait_for;

class StaleFiles : public CatalogFixture {
protected:
    // A process id that no longer runs: a child's, after it ended.
    static long ended_pid() {
        const pid_t p = spawn([] { return 0; });
        wait_for(p);
        return p;
    }
    void put(const std::string& name, const std::string& bytes = "x") {
        testsupport::write_bytes(native("C:\\WORK\\" + name), bytes);
    }
    std::set<std::string> left() const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(native("C:\\WORK"))) out.insert(e.path().filename());
        return out;
    }
};

// A process killed while it held a temporary index, a temporary file and the lock of the employee numbers leaves
// them behind; the next start clears them, and only them.
TEST_F(StaleFiles, WhatAKilledProcessLeftGoesAtTheNextStart) {
    make_table("C:\\WORK\\LICZBY.DBF", {fld("NR", 'N', 3)}, {{rt::Value::integer(1)}, {rt::Value::integer(2)}});
    put("KD_ZAS.DBF");  // a report table: not named after a process
    put("$45123.DBF");  // the opener's scratch name: no process in it
    put("OTHER.LCK");   // not "<file>.LCK": another program's, perhaps
    put("TEST.INI");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t k = spawn([&] {
        ws().use(1, native("C:\\WORK\\LICZBY.DBF").string(), "LICZBY", {});
        ws().select(1);
        hr::IndexBuild b;
        b.key = "NR";
        hr::TempIndex index(b, "C:\\WORK\\");
        rt::fs::TempFile temp = rt::fs::make_temp_file("C:\\WORK\\", "$", ".TMP");
        rt::fs::LockFile numbers(native("C:\\WORK\\PERSONEL.DBF.LCK"));
        char c = 'x';
        if (!index.built() || !numbers.held() || write(ready[1], &c, 1) != 1) return 3;
        pause();
        return 0;
    });
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    const std::set<std::string> while_running = left();
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 0) << "cleared beside the running process";
    EXPECT_EQ(left(), while_running);
    kill(k, SIGKILL);
    ASSERT_EQ(wait_for(k), 128 + SIGKILL);
    std::set<std::string> theirs;
    for (const std::string& n : while_running)
        if (n.starts_with("$I") || n.starts_with("$" + std::to_string(k)) || n == "PERSONEL.DBF.LCK") theirs.insert(n);
    ASSERT_EQ(theirs.size(), 3u);
    EXPECT_EQ(hr::clear_stale_files(""), 3);
    for (const std::string& n : theirs) EXPECT_FALSE(left().contains(n)) << n;
    for (const char* n : {"KD_ZAS.DBF", "$45123.DBF", "OTHER.LCK", "TEST.INI", "LICZBY.DBF"})
        EXPECT_TRUE(left().contains(n)) << n;
}

// A file of an ended process that somebody holds (another station working on it) and a lock file held now stay.
TEST_F(StaleFiles, HeldFilesStay) {
    const long gone = ended_pid();
    const std::string held = "$T" + std::to_string(gone) + "_1.NTX";
    put(held);
    put("PERSONEL.DBF.LCK", "");
    const int fd = ::open(native("C:\\WORK\\" + held).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    rt::fs::LockFile numbers(native("C:\\WORK\\PERSONEL.DBF.LCK"));
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 0);
    EXPECT_TRUE(left().contains(held));
    EXPECT_TRUE(left().contains("PERSONEL.DBF.LCK"));
    ::close(fd);
    numbers.release();
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 1);
    EXPECT_FALSE(left().contains(held));
}

// A folder marker an archive run left when it was killed goes at the next start; one a run holds now stays.
TEST_F(StaleFiles, AFolderMarkerNobodyHoldsGoes) {
    hr::PathLock running;
    ASSERT_TRUE(hr::LOCKPATH("C:\\WORK\\", running));
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 0);
    EXPECT_TRUE(left().contains("PATHLOCK.$$$"));
    running.fd.close();  // its process ended without unlocking
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 1);
    EXPECT_FALSE(left().contains("PATHLOCK.$$$"));
}

// A writer killed half way through an append leaves the table's side file with its unfinished record: the next
// start puts the record right (marked deleted, out of the index) and the side file goes; an idle one only goes.
TEST_F(StaleFiles, ADeadWritersSideFileIsPutRightAndGoes) {
    make_table("C:\\WORK\\LICZBY.DBF", {fld("NR", 'N', 3)}, {{rt::Value::integer(1)}, {rt::Value::integer(2)}});
    const std::string table = native("C:\\WORK\\LICZBY.DBF").string();
    const std::string index = native("C:\\WORK\\LICZBY.NTX").string();
    const auto open_shared = [&]() -> rt::dbf::WorkArea& {
        rt::dbf::OpenOptions o;
        o.mode = rt::dbf::OpenMode::Shared;
        ws().use(1, table, "LICZBY", o);
        ws().area(1).order_add(index);
        return ws().area(1);
    };
    {
        rt::dbf::OpenOptions o;
        o.mode = rt::dbf::OpenMode::Exclusive;
        ws().use(1, table, "LICZBY", o);
        rt::dbf::IndexSpec s;
        s.key = "NR";
        ws().area(1).order_create(index, s);
        ws().close(1);
    }
    const pid_t k = spawn([&] {
        auto& wa = open_shared();
        if (!wa.append_blank()) return 3;
        wa.put("NR", rt::Value::integer(3));
        wa.flush();
        raise(SIGKILL);
        return 0;
    });
    ASSERT_EQ(wait_for(k), 128 + SIGKILL);
    ASSERT_TRUE(left().contains("LICZBY.DBF.UPD"));
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 1);
    EXPECT_FALSE(left().contains("LICZBY.DBF.UPD"));
    auto& wa = open_shared();
    ASSERT_EQ(wa.reccount(), 3u);
    wa.go_to(3);
    EXPECT_TRUE(wa.deleted());
    const std::optional<std::string> fault = wa.verify_order(1);
    EXPECT_FALSE(fault) << *fault;
    ws().close(1);

    // Left by a writer that finished: nothing to put right, it only goes; one a table's user has open stays.
    put("LICZBY.DBF.UPD", "");
    open_shared();
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 0);
    EXPECT_TRUE(left().contains("LICZBY.DBF.UPD"));
    ws().close(1);
    put("LICZBY.DBF.UPD", "");
    EXPECT_EQ(hr::clear_stale_files("C:\\WORK\\"), 1);
    EXPECT_FALSE(left().contains("LICZBY.DBF.UPD"));
}

// A restore's rebuilt copies and the old files it moved aside: cleared when the restore had not begun to put files
// in place or had put every one in place; kept when it stopped between moving an old file aside and putting the
// new one there, while an operation journal waits in the folder, or while another run holds the folder.
TEST_F(StaleFiles, ARestoresCopiesGoOnlyWhenNothingDependsOnThem) {
    struct Case {
        const char* restore;
        std::vector<std::pair<std::string, std::string>> files;  // extension, bytes
        std::function<void()> also;
        bool cleared;
    };
    const Case cases[] = {
        {"stopped while rebuilding", {{".$$$", "new"}, {".$$$", "new too"}, {".BAK", ""}}, {}, true},
        {"stopped after every new file was in place", {{".BAK", "old"}, {".BAK", "old too"}}, {}, true},
        {"stopped half way through putting files in place", {{".BAK", "old"}, {".$$$", "new"}}, {}, false},
        {"with a journal waiting", {{".$$$", "new"}}, [this] { put("DVJ1_1.JRN"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restore);
        const long gone = ended_pid();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            names.push_back("$" + std::to_string(gone) + "_" + std::to_string(i) + c.files[i].first);
            put(names.back(), c.files[i].second);
        }
        if (c.also) c.also();
        hr::clear_stale_files("C:\\WORK\\");
        for (const std::string& n : names) EXPECT_EQ(left().contains(n), !c.cleared) << n;
        for (const auto& e : std::filesystem::directory_iterator(native("C:\\WORK"))) std::filesystem::remove(e.path());
    }
    // A run of the archive holding the folder: nothing of a restore is touched meanwhile.
    const std::string copy = "$" + std::to_string(ended_pid()) + "_0.$$$";
    put(copy, "new");
    hr::PathLock marker;
    ASSERT_TRUE(hr::LOCKPATH("C:\\WORK\\", marker));
    const pid_t other = spawn([&] { return hr::clear_stale_files("C:\\WORK\\"); });
    EXPECT_EQ(wait_for(other), 0);
    EXPECT_TRUE(left().contains(copy));
    hr::UNLOCKPATH(marker);
    hr::clear_stale_files("C:\\WORK\\");
    EXPECT_FALSE(left().contains(copy));
}

TEST(TempNames, TheProcessIdOfTheSystemsTemporaryNames) {
    struct Case {
        const char* name;
        long pid;  // 0: not such a name
    };
    const Case cases[] = {{"$1234_5.TMP", 1234}, {"$I1234_0.NTX", 1234},  {"$ps77_12.prn", 77},
                          {"$ft9_0.ntx", 9},     {"$PP31_2.TMP", 31},     {"$5_1.$$$", 5},
                          {"$45123.DBF", 0},     {"$_1.TMP", 0},          {"$12_.TMP", 0},
                          {"$12_3", 0},          {"$ABC12_3.TMP", 0},     {"X12_3.TMP", 0},
                          {"$12_3.LONGER", 0},   {"$1234567890_1.TMP", 0}};
    for (const Case& c : cases) EXPECT_EQ(rt::fs::temp_name_pid(c.name).value_or(0), c.pid) << c.name;
}

}  // namespace
