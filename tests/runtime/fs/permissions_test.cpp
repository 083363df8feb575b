// What the program makes takes the installation's permissions whatever the umask, a replaced file keeps its own,
// and no source makes a file around the one place that gives them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "fs_fixture.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/lock_file.hpp"
#include "runtime/fs/permissions.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace rt::fs;
using fstest::FsTest;

stdfs::path native(const std::string& win) { return native_path(win); }

mode_t mode_of(const stdfs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The umask of the test, put back whatever happens.
struct Umask {
    mode_t old;
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
};

// Every way the toolkit makes a file or folder, in an installation made for one owner and for a shared group, under
// a umask that would give others access and one that would take the group's write away.
TEST_F(FsTest, WhatIsMadeTakesTheInstallationsPermissionsWhateverTheUmask) {
    struct Install {
        mode_t root, file, folder;
    };
    for (const Install in : {Install{0750, 0640, 0750}, Install{02770, 0660, 02770}}) {
        for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
            SCOPED_TRACE(std::to_string(in.root) + " umask " + std::to_string(mask));
            ASSERT_EQ(::chmod(root().c_str(), in.root), 0);
            Umask u(mask);
            std::error_code ec;
            erase_file("\\NEW.TXT", ec);
            open_file("\\NEW.TXT", Access::write, Disposition::create_always);
            open_file("\\APPEND.LOG", Access::write, Disposition::open_always);
            open_file("\\ONCE.LCK", Access::read_write, Disposition::create_new);
            TempFile t = make_temp_file("\\", "$", ".$$$");
            make_dirs("\\LOGS\\2024\\STYCZEN");
            make_dir("\\S_PRACY");
            copy_file("\\NEW.TXT", "\\COPY.TXT", Overwrite::yes);
            const int fd = create_native(root() / "C" / "NATIVE.DBF", O_RDWR | O_TRUNC);
            ASSERT_GE(fd, 0);
            ::close(fd);
            for (const char* f : {"NEW.TXT", "APPEND.LOG", "ONCE.LCK", "COPY.TXT", "NATIVE.DBF"})
                EXPECT_EQ(mode_of(root() / "C" / f), in.file) << f;
            EXPECT_EQ(mode_of(t.native()), in.file);
            for (const char* d : {"LOGS", "LOGS/2024", "LOGS/2024/STYCZEN", "S_PRACY"})
                EXPECT_EQ(mode_of(root() / "C" / d), in.folder) << d;
            for (const char* f : {"APPEND.LOG", "ONCE.LCK", "COPY.TXT", "NATIVE.DBF"}) stdfs::remove(root() / "C" / f);
            stdfs::remove_all(root() / "C" / "LOGS");
            stdfs::remove(root() / "C" / "S_PRACY");
        }
    }
}

// A file opened again, truncated or replaced keeps the permissions (and the group) it had; a file another library
// made gets those of the file it replaces, else the installation's.
TEST_F(FsTest, AReplacedFileKeepsItsOwnPermissions) {
    ASSERT_EQ(::chmod(root().c_str(), 02770), 0);
    Umask u(022);
    touch(native("\\KEPT.TXT"), "old");
    ASSERT_EQ(::chmod(native("\\KEPT.TXT").c_str(), 0604), 0);
    open_file("\\KEPT.TXT", Access::write, Disposition::create_always);
    EXPECT_EQ(mode_of(native("\\KEPT.TXT")), 0604u);
    const int fd = create_native(native("\\KEPT.TXT"), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(mode_of(native("\\KEPT.TXT")), 0604u);
    copy_file("\\KEPT.TXT", "\\OTHER.TXT");
    ASSERT_EQ(::chmod(native("\\OTHER.TXT").c_str(), 0600), 0);
    copy_file("\\KEPT.TXT", "\\OTHER.TXT", Overwrite::yes);
    EXPECT_EQ(mode_of(native("\\OTHER.TXT")), 0600u);

    const stdfs::path made = native("\\LIBRARY.~1");
    std::ofstream(made) << "x";  // as a library writes it: the umask's
    EXPECT_TRUE(give_permissions(made, native("\\KEPT.TXT")));
    EXPECT_EQ(mode_of(made), 0604u);
    EXPECT_TRUE(give_permissions(made, native("\\NONE.TXT")));
    EXPECT_EQ(mode_of(made), 0660u);
}

// The lock file beside a shared file is made with the installation's permissions and gone again once let go; one
// left by a process that died is removed only when nobody holds it.
TEST_F(FsTest, ALockFileGoesWithItsLock) {
    ASSERT_EQ(::chmod(root().c_str(), 02770), 0);
    Umask u(022);
    const stdfs::path lck = root() / "C" / "PERSONEL.DBF.LCK";
    {
        LockFile held(lck);
        ASSERT_TRUE(held.held());
        EXPECT_EQ(mode_of(lck), 0660u);
        EXPECT_FALSE(remove_if_unheld(lck));
        EXPECT_TRUE(stdfs::exists(lck));
    }
    EXPECT_FALSE(stdfs::exists(lck));
    std::ofstream(lck) << "";
    EXPECT_TRUE(remove_if_unheld(lck));
    EXPECT_FALSE(stdfs::exists(lck));
}

// Files are made in runtime/fs (create_native and the toolkit over it) or given their permissions there afterwards;
// the exceptions are files private to the user on purpose.
TEST(MadeFiles, EveryFileIsMadeThroughTheOnePlace) {
    const stdfs::path root = HR_SOURCE_DIR;
    const std::map<std::string, const char*> deliberate = {
        {"runtime/fs/permissions.cpp", "the one place"},
        {"runtime/fs/files.cpp", "folders made by the toolkit, given their permissions there"},
        {"runtime/platform/registry.cpp", "the user's own settings in the user's folder: 0600"},
        {"runtime/dbf/order.cpp", "the station's own copy of an index in the temporary folder: 0600"},
        {"integration/smtp/smtp_client.cpp", "the mail conversation's trace, the user's own: 0600"},
        {"tools/xbtool/eval.cpp", "the screen file of a test run"},
    };
    const char* const making[] = {"O_CREAT",           "mkstemp",
                                  "ofstream",          "fopen(",
                                  "::mkdir(",          "create_directories(",
                                  "create_directory(", "filesystem::copy_file",
                                  "::creat(",          "tmpfile("};
    std::vector<std::string> found;
    for (const char* folder :
         {"runtime", "common", "catalog", "screen", "startup", "worktime", "employees", "printing", "declarations",
          "archive", "integration", "transfers", "system", "app", "tools/xbtool"}) {
        for (const auto& e : stdfs::recursive_directory_iterator(root / folder)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
            const std::string rel = stdfs::relative(e.path(), root).generic_string();
            if (deliberate.contains(rel)) continue;
            std::ifstream in(e.path());
            std::string line;
            bool gives = false;
            std::vector<std::string> hits;
            for (int n = 1; std::getline(in, line); ++n) {
                if (line.find("give_permissions") != std::string::npos) gives = true;
                if (line.find("//") != std::string::npos && line.find("//") < line.find_first_not_of(' ') + 1)
                    continue;  // a comment line
                for (const char* m : making)
                    if (line.find(m) != std::string::npos) hits.push_back(rel + ":" + std::to_string(n) + ": " + line);
            }
            // a library's own file (mkstemp ...) is allowed where the file gives it its permissions
            if (!gives) found.insert(found.end(), hits.begin(), hits.end());
        }
    }
    EXPECT_TRUE(found.empty()) << [&] {
        std::string s = "made outside runtime/fs (use rt::fs::create_native or give_permissions):\n";
        for (const auto& f : found) s += "  " + f + "\n";
        return s;
    }();
}

}  // namespace
