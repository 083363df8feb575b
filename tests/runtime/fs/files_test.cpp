/*
 * Drives the DOS-style file calls of rt::fs against a real folder tree: a test plants files below
 * drive C, calls a function with a backslash path, then inspects the disk through std::filesystem
 * or read_bytes. Failures are compared as DOS codes, by way of code_of for the throwing forms and
 * dos_code for the forms that fill an error_code. The fixture builds the tree before a test and
 * restores the current folder after it, so tests may change directory. Names are often planted in
 * one case and asked for in another, which puts the case-insensitive look-up under test as well.
 */
#include "runtime/fs/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "fs_fixture.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/text/codepage.hpp"

namespace {

using rt::operator""_cp;
using namespace rt::fs;
using fstest::FsTest;
namespace stdfs = std::filesystem;
using testsupport::read_bytes;

// Runs `op` and gives the DOS code of the FsError it throws (0 when it throws none), checking the name it reports.
template <class Op>
int code_of(Op&& op, std::string_view expected_file = {}) {
    // Only FsError is turned into a code; an exception of another type passes through and fails
    // the calling test.
    try {
        op();
    } catch (const FsError& e) {
        // With no expected name the check is skipped. Where one is given, the error must carry the
        // path as the caller spelled it, not as it stands on disk.
        if (!expected_file.empty()) {
            EXPECT_EQ(e.file(), expected_file);
        }
        return e.dos_code();
    }
    return 0;
}

// Keeps the order of the list, so comparing the result with a literal vector also checks how
// list_dir sorts.
std::vector<std::string> names(const std::vector<DirEntry>& list) {
    std::vector<std::string> out;
    for (auto& e : list) out.push_back(e.name);
    return out;
}

// ---- exists, size, date ----------------------------------------------------------------------------------------

TEST_F(FsTest, ExistsSizeAndDate) {
    // Lower case on disk and upper case in the queries below, so a plain stat of the given
    // spelling would miss it.
    touch(drive_c() / "tq" / "instal" / "uz.dbf", "12345");
    EXPECT_TRUE(file_exists("\\TQ\\INSTAL\\UZ.DBF"));
    EXPECT_FALSE(file_exists("\\TQ\\INSTAL"));
    EXPECT_TRUE(dir_exists("\\TQ\\INSTAL\\"));
    EXPECT_FALSE(dir_exists("\\TQ\\INSTAL\\UZ.DBF"));
    EXPECT_FALSE(file_exists("\\TQ\\INSTAL\\NOSUCH.DBF"));
    EXPECT_FALSE(file_exists("\\..\\X"));  // refused, never thrown
    // A wildcard is no file name here: the answer is false even for a mask, and no matching is
    // tried.
    EXPECT_FALSE(file_exists("\\TQ\\A*.DBF"));
    EXPECT_EQ(file_size("\\TQ\\INSTAL\\UZ.DBF"), 5u);

    struct tm tm {};
    tm.tm_year = 2023 - 1900;
    // tm_mon counts from 0, so 4 is May, and the stamp below must report month 5.
    tm.tm_mon = 4;
    tm.tm_mday = 6;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 9;
    // -1 lets mktime work out whether daylight saving applies; a fixed 0 could move the hour by
    // one in zones that observe it.
    tm.tm_isdst = -1;
    // mktime reads the fields as local time, so the hour check below holds only if modified() also
    // splits the time in the local zone.
    std::time_t t = std::mktime(&tm);
    // The first entry is the access time and the second the modification time, which is the one
    // modified() reports.
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (drive_c() / "tq" / "instal" / "uz.dbf").c_str(), times, 0), 0);
    FileStamp s = modified("\\tq\\INSTAL\\Uz.Dbf");
    EXPECT_EQ(s.time, t);
    EXPECT_EQ(s.year, 2023);
    EXPECT_EQ(s.month, 5);
    EXPECT_EQ(s.day, 6);
    EXPECT_EQ(s.hour, 7);
    EXPECT_EQ(s.minute, 8);
    EXPECT_EQ(s.second, 9);
}

// The two codes depend on where the look-up stops: a missing last name in an existing folder gives
// 2, a missing folder on the way gives 3. \TQ exists and \NOSUCH does not, so the same call yields
// either code.
TEST_F(FsTest, MissingFileIs2MissingFolderIs3) {
    stdfs::create_directories(drive_c() / "TQ");
    EXPECT_EQ(code_of([] { file_size("\\TQ\\NOSUCH.DBF"); }, "\\TQ\\NOSUCH.DBF"), dos::file_not_found);
    EXPECT_EQ(code_of([] { file_size("\\NOSUCH\\X.DBF"); }), dos::path_not_found);
    EXPECT_EQ(code_of([] { modified("\\TQ\\NOSUCH.DBF"); }), dos::file_not_found);
    EXPECT_EQ(code_of([] { open_file("\\TQ\\NOSUCH.DBF", Access::read, Disposition::open_existing); }),
              dos::file_not_found);
    EXPECT_EQ(code_of([] { open_file("\\NOSUCH\\X.DBF", Access::read, Disposition::open_existing); }),
              dos::path_not_found);
    EXPECT_EQ(code_of([] { create_exclusive("\\NOSUCH\\X.DBF"); }), dos::path_not_found);
    EXPECT_EQ(code_of([] { erase_file("\\TQ\\NOSUCH.DBF"); }), dos::file_not_found);
    EXPECT_EQ(code_of([] { erase_file("\\NOSUCH\\X.DBF"); }), dos::path_not_found);
    EXPECT_EQ(code_of([] { file_size("\\TQ"); }), dos::access_denied);  // a folder is not a file

    std::error_code ec;
    // The non-throwing form returns 0 on failure, which is also the size of an empty file, so a
    // caller must look at ec to tell them apart.
    EXPECT_EQ(file_size("\\TQ\\NOSUCH.DBF", ec), 0u);
    // The category matters because ENOENT is 2 on Linux as well: the value alone would not show
    // whether ec holds a DOS code or a raw errno.
    EXPECT_EQ(ec.category(), dos_category());
    EXPECT_EQ(ec.value(), dos::file_not_found);
    EXPECT_FALSE(erase_file("\\NOSUCH\\X.DBF", ec));
    EXPECT_EQ(dos_code(ec), dos::path_not_found);
}

// ---- opening and creating --------------------------------------------------------------------------------------

TEST_F(FsTest, OpenFindsExistingFilesAndCreatesWithTheNameGiven) {
    touch(drive_c() / "kadpla" / "pracow.dbf", "old contents");
    {
        Fd fd = open_file("\\KADPLA\\PRACOW.DBF", Access::read, Disposition::open_existing);
        // The buffer has no room for a terminator, so the string is built from an explicit length
        // of 3.
        char buf[3];
        ASSERT_EQ(::read(fd.get(), buf, 3), 3);
        EXPECT_EQ(std::string(buf, 3), "old");
    }
    {
        // Truncating an existing file keeps its name on disk.
        Fd fd = open_file("\\KADPLA\\Pracow.DBF", Access::write, Disposition::create_always);
        ASSERT_EQ(::write(fd.get(), "new", 3), 3);
    }
    EXPECT_EQ(read_bytes(drive_c() / "kadpla" / "pracow.dbf"), "new");
    // One entry proves that the write went into pracow.dbf; opening the given spelling directly
    // would have left a second file, Pracow.DBF, beside it.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(drive_c() / "kadpla"), stdfs::directory_iterator()), 1);

    { Fd fd = open_file("\\KADPLA\\DezaMem.mem", Access::read_write, Disposition::open_always); }
    // Nothing matched in any case, so open_always had to create the file, and it does so in the
    // caller's mixed case.
    EXPECT_TRUE(stdfs::exists(drive_c() / "kadpla" / "DezaMem.mem"));
    // A folder is refused with code 5 even for reading, although open() itself would accept a
    // directory read-only.
    EXPECT_EQ(code_of([] { open_file("\\KADPLA", Access::read, Disposition::open_existing); }), dos::access_denied);
    EXPECT_EQ(code_of([] { open_file("\\KADPLA\\X", Access::read, Disposition::create_always); }),
              dos::invalid_parameter);
}

// On a case-sensitive disk O_EXCL alone would let pathlock.$$$ be created beside PATHLOCK.$$$.
// Programs that use such a file as a lock would then both succeed, so the existing name must be
// found in any case.
TEST_F(FsTest, CreateExclusiveRefusesAnExistingFileInAnyCase) {
    touch(drive_c() / "tq" / "PATHLOCK.$$$");
    EXPECT_EQ(code_of([] { create_exclusive("\\TQ\\pathlock.$$$"); }, "\\TQ\\pathlock.$$$"), dos::file_exists);
    std::error_code ec;
    Fd none = create_exclusive("\\TQ\\PATHLOCK.$$$", ec);
    EXPECT_FALSE(none);
    EXPECT_EQ(dos_code(ec), dos::file_exists);

    // ec still holds file_exists from the call above, so the check below also shows that success
    // clears it.
    Fd fd = create_exclusive("\\TQ\\Marker.$$$", ec);
    EXPECT_TRUE(fd);
    EXPECT_FALSE(ec);
    EXPECT_TRUE(stdfs::exists(drive_c() / "tq" / "Marker.$$$"));
}

// A TempFile owns its file on disk and removes it when destroyed, unless keep() was called. The
// inner blocks exist to end those lifetimes before the disk is checked.
TEST_F(FsTest, TemporaryFilesAreUniqueExclusiveAndRemoved) {
    stdfs::create_directories(drive_c() / "tmp");
    stdfs::path first_native;
    {
        TempFile a = make_temp_file("\\TMP\\", "$", ".DBF");
        // Same folder, prefix, suffix and process as the first, so the process ID in the name
        // cannot be all that tells them apart.
        TempFile b = make_temp_file("\\TMP\\", "$", ".DBF");
        EXPECT_NE(a.path(), b.path());
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(a.path().rfind("\\TMP\\$", 0), 0u) << a.path();
        EXPECT_NE(a.name().find(std::to_string(::getpid())), std::string::npos);
        // The suffix is passed with its dot, while extension_of returns the extension without it.
        EXPECT_EQ(extension_of(a.name()), "DBF");
        EXPECT_TRUE(a.fd());
        EXPECT_TRUE(file_exists(a.path()));
        // Copied out because the object is gone by the time the removal is checked.
        first_native = a.native();
        // Moving hands over the duty to remove: the file must survive the move, and the empty
        // folder after the block shows that the new owner deleted it.
        TempFile moved = std::move(b);
        EXPECT_TRUE(file_exists(moved.path()));
    }
    EXPECT_FALSE(stdfs::exists(first_native));
    EXPECT_TRUE(stdfs::is_empty(drive_c() / "tmp"));

    std::string kept;
    {
        // Prefix and suffix are optional, and the folder may be given without its trailing
        // backslash.
        TempFile k = make_temp_file("\\TMP");
        k.keep();
        kept = k.path();
    }
    EXPECT_TRUE(file_exists(kept));

    stdfs::current_path(drive_c() / "tmp");
    // An empty folder means the current one. The path then has no folder part at all, which is why
    // path() equals name().
    TempFile here = make_temp_file("");
    EXPECT_EQ(here.path(), here.name());
    EXPECT_TRUE(stdfs::exists(drive_c() / "tmp" / here.name()));

    EXPECT_EQ(code_of([] { make_temp_file("\\NOSUCH"); }), dos::path_not_found);
    // A prefix with a separator would place the file outside the folder asked for, so it is
    // refused as an invalid name before anything is created.
    EXPECT_EQ(code_of([] { make_temp_file("\\TMP", "..\\", ".X"); }), dos::invalid_name);
}

// ---- erase, rename, copy ---------------------------------------------------------------------------------------

TEST_F(FsTest, EraseFindsTheFileInAnyCaseButNeverAFolder) {
    touch(drive_c() / "tq" / "kd_zas.dbf");
    erase_file("\\TQ\\KD_ZAS.DBF");
    EXPECT_FALSE(stdfs::exists(drive_c() / "tq" / "kd_zas.dbf"));
    // A folder gives 5, not 2: the name was found, but it is not something erase_file may remove.
    EXPECT_EQ(code_of([] { erase_file("\\TQ"); }), dos::access_denied);
    EXPECT_TRUE(stdfs::exists(drive_c() / "tq"));
}

TEST_F(FsTest, RenameNeverReplacesUnlessAsked) {
    touch(drive_c() / "tq" / "a.dbf", "A");
    touch(drive_c() / "tq" / "B.DBF", "B");
    // b.dbf and B.DBF are two names to the disk but one to the caller, so the target counts as
    // taken. The error names the target, the side that stopped the rename.
    EXPECT_EQ(code_of([] { rename_file("\\TQ\\A.DBF", "\\TQ\\b.dbf"); }, "\\TQ\\b.dbf"), dos::file_exists);
    EXPECT_EQ(read_bytes(drive_c() / "tq" / "B.DBF"), "B");
    EXPECT_TRUE(stdfs::exists(drive_c() / "tq" / "a.dbf"));

    rename_file("\\TQ\\A.DBF", "\\TQ\\b.dbf", Overwrite::yes);
    EXPECT_EQ(read_bytes(drive_c() / "tq" / "B.DBF"), "A");  // the existing name stays
    EXPECT_FALSE(stdfs::exists(drive_c() / "tq" / "a.dbf"));
    // Had the rename used the spelling given, b.dbf would now stand next to B.DBF.
    EXPECT_FALSE(stdfs::exists(drive_c() / "tq" / "b.dbf"));
}

TEST_F(FsTest, RenameMovesAndKeepsTheNewSpelling) {
    touch(drive_c() / "tq" / "x.tmp", "data");
    stdfs::create_directories(drive_c() / "arch");
    // The folder is found as arch, while the new last component is written exactly as Kadry.000.
    rename_file("\\TQ\\X.TMP", "\\ARCH\\Kadry.000");
    EXPECT_EQ(read_bytes(drive_c() / "arch" / "Kadry.000"), "data");
    // The file moved away above, so now the source is missing and the error names it. In the next
    // check the source is fine and the target folder is missing, so the error names the target.
    EXPECT_EQ(code_of([] { rename_file("\\TQ\\X.TMP", "\\ARCH\\Y"); }, "\\TQ\\X.TMP"), dos::file_not_found);
    EXPECT_EQ(code_of([] { rename_file("\\ARCH\\KADRY.000", "\\NOSUCH\\Y"); }, "\\NOSUCH\\Y"), dos::path_not_found);
    // A folder is never replaced.
    touch(drive_c() / "f1" / "x");
    stdfs::create_directories(drive_c() / "f2");
    // Overwrite::yes covers files only; \F2 is found as the folder f2 and refused.
    EXPECT_EQ(code_of([] { rename_file("\\ARCH\\KADRY.000", "\\F2", Overwrite::yes); }), dos::access_denied);
    // A folder may itself be renamed when the target name is free, and its contents go along.
    rename_file("\\F1", "\\F3");
    EXPECT_TRUE(stdfs::exists(drive_c() / "F3" / "x"));
}

// Here the look-up of the target finds the source itself. It must not be taken for an existing
// file and refused with file_exists, nor removed to make room, as that would lose the data.
TEST_F(FsTest, RenameThatOnlyChangesCaseRenamesInPlace) {
    touch(drive_c() / "tq" / "pracow.dbf", "P");
    rename_file("\\TQ\\PRACOW.DBF", "\\TQ\\Pracow.DBF");
    EXPECT_EQ(read_bytes(drive_c() / "tq" / "Pracow.DBF"), "P");
    EXPECT_FALSE(stdfs::exists(drive_c() / "tq" / "pracow.dbf"));
    rename_file("\\TQ\\PRACOW.DBF", "\\TQ\\Pracow.DBF");  // already so: nothing to do
    EXPECT_TRUE(stdfs::exists(drive_c() / "tq" / "Pracow.DBF"));
}

TEST_F(FsTest, CopyKeepsContentsAndDateAndNeverReplacesUnlessAsked) {
    // 300003 bytes: long enough to take several rounds with a modest buffer, and the differing
    // tail exposes a copy that drops its last partial block.
    touch(drive_c() / "kadpla" / "pracow.dbf", std::string(300000, 'x') + "end");
    // A fixed moment in the past, so a copy that merely got the current time would fail the date
    // check.
    struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (drive_c() / "kadpla" / "pracow.dbf").c_str(), times, 0), 0);
    stdfs::create_directories(drive_c() / "arch");

    copy_file("\\KADPLA\\PRACOW.DBF", "\\ARCH\\Pracow.Bak");
    EXPECT_EQ(read_bytes(drive_c() / "arch" / "Pracow.Bak"), std::string(300000, 'x') + "end");
    EXPECT_EQ(modified("\\ARCH\\PRACOW.BAK").time, 1600000000);

    touch(drive_c() / "arch" / "old.dbf", "keep me");
    // OLD.DBF matches old.dbf in another case and counts as existing. The error names the target,
    // and the contents are checked next to show that it was not truncated first.
    EXPECT_EQ(code_of([] { copy_file("\\KADPLA\\PRACOW.DBF", "\\ARCH\\OLD.DBF"); }, "\\ARCH\\OLD.DBF"),
              dos::file_exists);
    EXPECT_EQ(read_bytes(drive_c() / "arch" / "old.dbf"), "keep me");
    copy_file("\\KADPLA\\PRACOW.DBF", "\\ARCH\\OLD.DBF", Overwrite::yes);
    EXPECT_EQ(read_bytes(drive_c() / "arch" / "old.dbf").size(), 300003u);
    // No work files are left behind.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(drive_c() / "arch"), stdfs::directory_iterator()), 2);

    EXPECT_EQ(code_of([] { copy_file("\\KADPLA\\NOSUCH.DBF", "\\ARCH\\X"); }), dos::file_not_found);
    EXPECT_EQ(code_of([] { copy_file("\\KADPLA", "\\ARCH\\X"); }), dos::access_denied);
    EXPECT_EQ(code_of([] { copy_file("\\KADPLA\\PRACOW.DBF", "\\NOSUCH\\X"); }), dos::path_not_found);
    // As with a rename, permission to overwrite does not extend to a folder.
    EXPECT_EQ(code_of([] { copy_file("\\KADPLA\\PRACOW.DBF", "\\ARCH", Overwrite::yes); }), dos::access_denied);
}

TEST_F(FsTest, AFailedCopyLeavesTheTargetAsItWas) {
    // A file-size limit makes the copy fail half-way, as a full disk would.
    touch(drive_c() / "big.dbf", std::string(300000, 'x'));
    // Both files are written before the limit is lowered, as the limit applies to every write this
    // process makes.
    touch(drive_c() / "old.dbf", "keep me");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, write() fails with EFBIG instead, and the copy can report that as disk_full.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Starts from the saved limits so that the hard limit stays as it was; an unprivileged process
    // could not raise it again afterwards.
    struct rlimit small = saved;
    // 100000 of the 300000 bytes fit, so the failure comes after data has been written, not at the
    // first byte.
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::error_code ec;
    // The result is only stored here. Limit and signal handling belong to the whole process, so
    // both are put back before the checks run.
    bool ok = copy_file("\\BIG.DBF", "\\OLD.DBF", Overwrite::yes, ec);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(dos_code(ec), dos::disk_full);
    EXPECT_EQ(read_bytes(drive_c() / "old.dbf"), "keep me");
    // The two entries are big.dbf and old.dbf: the partly written output has been cleaned up as
    // well.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(drive_c()), stdfs::directory_iterator()), 2);
}

// ---- listing ---------------------------------------------------------------------------------------------------

TEST_F(FsTest, ListingWithDosMasks) {
    const stdfs::path d = drive_c() / "tq" / "instal";
    for (const char* n : {"L1.DBF", "l2.dbf", "LX.NTX", "POD1.MEM", "pod2024.mem", "POD12345.MEM", "README"})
        touch(d / n, "abc");
    stdfs::create_directories(d / "Logs");

    using V = std::vector<std::string>;
    // The order ignores case. In plain byte order l2.dbf would sort after every upper-case name.
    EXPECT_EQ(names(list_dir("\\TQ\\INSTAL\\L*.DBF")), (V{"L1.DBF", "l2.dbf"}));
    EXPECT_EQ(names(list_dir("\\tq\\instal\\POD????.MEM")), (V{"POD1.MEM", "pod2024.mem"}));
    // POD12345 precedes pod2024 because 1 sorts before 2 once case is ignored. Logs is absent
    // because folders are listed only on request.
    const V all{"L1.DBF", "l2.dbf", "LX.NTX", "POD1.MEM", "POD12345.MEM", "pod2024.mem", "README"};
    EXPECT_EQ(names(list_dir("\\TQ\\INSTAL\\*.*")), all);
    EXPECT_EQ(names(list_dir("\\TQ\\INSTAL\\*")), all);
    EXPECT_EQ(names(list_dir("\\TQ\\INSTAL\\")), all);
    // The first flag asks for files and the second for folders, as the next check shows by
    // switching files off. The mask with a bare final dot keeps names without an extension, which
    // both of these are.
    EXPECT_EQ(names(list_dir("\\TQ\\INSTAL\\*.", {true, true})), (V{"Logs", "README"}));
    EXPECT_EQ(names(list_dir("\\TQ\\INSTAL\\*.*", {false, true})), (V{"Logs"}));
    // No match in an existing folder is an empty list, not an error; only a missing folder raises
    // one, as checked further down.
    EXPECT_TRUE(list_dir("\\TQ\\INSTAL\\*.XYZ").empty());

    // A path without wildcards works as a mask that matches one name.
    auto one = list_dir("C:\\TQ\\INSTAL\\README");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size, 3u);
    EXPECT_FALSE(one[0].is_dir);
    EXPECT_GT(one[0].modified.year, 2000);

    stdfs::current_path(d);
    EXPECT_EQ(names(list_dir("*.NTX")), (V{"LX.NTX"}));
    EXPECT_EQ(names(list_dir(".\\L?.DBF")), (V{"L1.DBF", "l2.dbf"}));

    EXPECT_EQ(code_of([] { list_dir("\\NOSUCH\\*.*"); }), dos::path_not_found);
    std::error_code ec;
    // README is a file, so using it as a folder is reported like a missing folder. The list is
    // empty here too, and only ec tells this from a mask without matches.
    EXPECT_TRUE(list_dir("\\TQ\\INSTAL\\README\\*.*", {}, ec).empty());
    EXPECT_EQ(dos_code(ec), dos::path_not_found);
}

TEST_F(FsTest, ListingSkipsNamesTheSystemCannotSpell) {
    const stdfs::path d = drive_c() / "x";
    touch(d / "zażółć.txt");
    // These bytes cannot start a UTF-8 sequence, so the name cannot be converted at all.
    touch(d / std::string("\xa5\xa4.TXT"));  // DOS bytes, not UTF-8
    touch(d / "日本.TXT");
    // Legal on the disk, but a caller who passed the name back would have it read as a mask.
    touch(d / "a*b.TXT");
    touch(d / "☺.TXT");  // a control picture: converts, but not back to the same name
    // The link's target does not exist, so there is no file behind it to take a size or date from.
    stdfs::create_symlink(d / "nowhere", d / "dangling.TXT");
    // Of the six entries one remains. It comes back in the program's code page, not in the UTF-8
    // used on disk, hence the _cp literal.
    EXPECT_EQ(names(list_dir("\\X\\*.TXT")), std::vector<std::string>{"zażółć.txt"_cp});
}

// ---- folders and free space ------------------------------------------------------------------------------------

TEST_F(FsTest, MakeDirsReusesExistingFoldersInAnyCase) {
    stdfs::create_directories(drive_c() / "tq" / "instal");
    // Only the missing tail is made: tq and instal are reused as they are, and LOGS and Stare get
    // the spelling given.
    make_dirs("\\TQ\\INSTAL\\LOGS\\Stare");
    EXPECT_TRUE(stdfs::is_directory(drive_c() / "tq" / "instal" / "LOGS" / "Stare"));
    make_dirs("\\tq\\INSTAL\\logs\\");  // all there: nothing to do
    EXPECT_EQ(std::distance(stdfs::directory_iterator(drive_c() / "tq" / "instal"), stdfs::directory_iterator()), 1);

    touch(drive_c() / "tq" / "plik");
    // A file in the middle of the path cannot hold folders and gives 3; a file at the very end
    // occupies the wanted name and gives 80.
    EXPECT_EQ(code_of([] { make_dirs("\\TQ\\PLIK\\X"); }), dos::path_not_found);
    EXPECT_EQ(code_of([] { make_dirs("\\TQ\\PLIK"); }), dos::file_exists);

    // A drive under the root is made; a drive the map names elsewhere is not (an unmounted medium).
    make_dirs("D:\\ARCH");
    EXPECT_TRUE(stdfs::is_directory(root() / "D" / "ARCH"));
    DriveMap m = drive_map();
    // The folder is deliberately not created, and the last check makes sure that make_dirs did not
    // create it either.
    m.drives['A'] = outside() / "floppy";
    set_drive_map(m);
    EXPECT_EQ(code_of([] { make_dirs("A:\\ARCH"); }), dos::path_not_found);
    EXPECT_FALSE(stdfs::exists(outside() / "floppy"));
}

TEST_F(FsTest, MakeDirAndRemoveDir) {
    make_dir("\\NOWY");
    EXPECT_TRUE(stdfs::is_directory(drive_c() / "NOWY"));
    // Unlike make_dirs, make_dir treats an existing folder as an error, and as the next check
    // shows it creates one level only.
    EXPECT_EQ(code_of([] { make_dir("\\nowy"); }), dos::file_exists);
    EXPECT_EQ(code_of([] { make_dir("\\A\\B"); }), dos::path_not_found);

    touch(drive_c() / "NOWY" / "x");
    EXPECT_EQ(code_of([] { remove_dir("\\NOWY"); }), dos::access_denied);      // not empty
    EXPECT_EQ(code_of([] { remove_dir("\\NOWY\\X"); }), dos::path_not_found);  // a file
    EXPECT_EQ(code_of([] { remove_dir("\\NOSUCH"); }), dos::file_not_found);
    EXPECT_EQ(code_of([] { remove_dir("C:\\"); }), dos::access_denied);
    stdfs::remove(drive_c() / "NOWY" / "x");
    // The folder is empty by now, so the refusal can only come from its being the current one;
    // stepping out of it lets the same call succeed.
    stdfs::current_path(drive_c() / "NOWY");
    EXPECT_EQ(code_of([] { remove_dir("\\NOWY"); }), dos::current_directory);
    stdfs::current_path(drive_c());
    remove_dir("\\nowy");
    EXPECT_FALSE(stdfs::exists(drive_c() / "NOWY"));
}

TEST_F(FsTest, FreeSpace) {
    EXPECT_GT(free_space("C:\\"), 0u);
    EXPECT_GT(free_space("\\NOSUCH\\FOLDER\\"), 0u);  // the nearest existing folder counts
    EXPECT_GT(free_space(""), 0u);
    // Q has no folder under the root, so the drive itself is invalid; a missing folder on an
    // existing drive, as above, is not an error.
    EXPECT_EQ(code_of([] { free_space("Q:\\"); }), dos::invalid_drive);
    // A drive the map puts elsewhere counts only when its folder is there (a medium not mounted is no drive).
    DriveMap m = drive_map();
    // The empty last component adds a trailing separator, a form the map has to accept too.
    m.drives['A'] = outside() / "floppy" / "";
    set_drive_map(m);
    EXPECT_EQ(code_of([] { free_space("A:\\ARCH\\"); }), dos::invalid_drive);
    stdfs::create_directories(outside() / "floppy");
    // ARCH is still missing; it is enough that the drive's own folder has appeared.
    EXPECT_GT(free_space("A:\\ARCH\\"), 0u);
}

TEST_F(FsTest, ReadOnlyFolderIsAccessDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root is never denied by permission bits";
    const stdfs::path d = drive_c() / "ro";
    touch(d / "x.dbf", "x");
    // Creating, erasing and renaming entries needs write permission on the folder, not on the
    // file, so taking it from the folder makes all three calls fail.
    stdfs::permissions(d, stdfs::perms::owner_read | stdfs::perms::owner_exec);
    EXPECT_EQ(code_of([] { create_exclusive("\\RO\\NEW.DBF"); }), dos::access_denied);
    EXPECT_EQ(code_of([] { erase_file("\\RO\\X.DBF"); }), dos::access_denied);
    EXPECT_EQ(code_of([] { rename_file("\\RO\\X.DBF", "\\RO\\Y.DBF"); }), dos::access_denied);
    // Without write permission the clean-up of the temporary tree could not delete x.dbf.
    stdfs::permissions(d, stdfs::perms::owner_all);
}

// ---- codes -----------------------------------------------------------------------------------------------------

TEST(DosCodes, FromErrno) {
    struct Case {
        int err;
        int dos;
    };
    // Several errno values share a DOS code. ENOENT is always 2 here, since errno does not say
    // which part of a path was missing; the choice between 2 and 3 has to come from the path
    // look-up.
    const Case cases[] = {{0, 0},        {ENOENT, 2},   {ENOTDIR, 3},   {ENAMETOOLONG, 3}, {EMFILE, 4},  {EACCES, 5},
                          {EPERM, 5},    {EISDIR, 5},   {ENOTEMPTY, 5}, {EBADF, 6},        {ENOMEM, 8},  {EXDEV, 17},
                          {EROFS, 19},   {EBUSY, 32},   {ETXTBSY, 32},  {EAGAIN, 33},      {EEXIST, 80}, {EINVAL, 87},
                          {ENOSPC, 112}, {EDQUOT, 112}, {EPROTO, 31}};
    for (const auto& c : cases) EXPECT_EQ(dos_from_errno(c.err), c.dos) << c.err;
}

TEST(DosCodes, ErrorCodesAndExceptions) {
    EXPECT_EQ(dos_code(std::error_code()), 0);
    EXPECT_EQ(dos_code(make_dos_error(32)), 32);
    // Codes from the generic and system categories are translated as errno values, while a code
    // already in the DOS category passes through unchanged.
    EXPECT_EQ(dos_code(std::make_error_code(std::errc::no_space_on_device)), 112);
    EXPECT_EQ(dos_code(std::error_code(ENOENT, std::system_category())), 2);
    EXPECT_EQ(make_dos_error(80).message(), "file exists");

    // The name is given in the program's code page. file() must return those same bytes, while
    // what() converts them, so the search below uses a plain UTF-8 literal.
    FsError e(dos::file_exists, "rename", "\\TQ\\ŁÓDŹ.DBF"_cp, EEXIST);
    EXPECT_EQ(e.dos_code(), 80);
    EXPECT_EQ(e.sys_errno(), EEXIST);
    EXPECT_EQ(e.operation(), "rename");
    EXPECT_EQ(e.file(), "\\TQ\\ŁÓDŹ.DBF"_cp);
    const std::string what = e.what();
    EXPECT_NE(what.find("\\TQ\\ŁÓDŹ.DBF"), std::string::npos) << what;  // UTF-8 for logs
    EXPECT_NE(what.find("DOS 80"), std::string::npos) << what;
}

}  // namespace

// ---- device names ----------------------------------------------------------------------------------------------

namespace {

TEST_F(FsTest, DeviceNamesAreDevicesNotFiles) {
    stdfs::create_directories(drive_c() / "X");
    // Bare names such as NUL are now looked up in \X, which shows that a device name wins over an
    // ordinary file of the current folder.
    change_dir("C:\\X");
    // NUL: writes vanish, reads are empty, and it can be neither erased nor renamed.
    for (const char* nul : {"NUL", "nul.txt", "C:\\X\\Nul.Prn", "\\X\\NUL"}) {
        Fd w = open_file(nul, Access::write, Disposition::create_always);
        EXPECT_TRUE(write_all(w.get(), "gone")) << nul;
        Fd r = open_file(nul, Access::read, Disposition::open_existing);
        char c;
        // A result of 0 is end of file: neither the text written above nor anything else comes
        // back.
        EXPECT_EQ(::read(r.get(), &c, 1), 0) << nul;
        EXPECT_TRUE(file_exists(nul));
        EXPECT_EQ(code_of([&] { erase_file(nul); }), dos::access_denied) << nul;
        EXPECT_EQ(code_of([&] { rename_file(nul, "A.TXT"); }), dos::access_denied) << nul;
    }
    // The source must exist, so that the refusal below is due to the target being a device.
    touch(drive_c() / "X" / "A.TXT", "a");
    EXPECT_EQ(code_of([&] { rename_file("A.TXT", "nul"); }), dos::access_denied);
    // The erase and rename attempts must not reach the system's own null device, which a process
    // running as root could really remove.
    EXPECT_TRUE(stdfs::exists("/dev/null"));
    // The other devices are refused.
    for (const char* dev : {"CON", "prn", "Aux.dat", "COM1", "com9.txt", "LPT1", "lpt9.prn", "C:\\X\\LPT2.TXT"}) {
        EXPECT_EQ(code_of([&] { open_file(dev, Access::write, Disposition::create_always); }), dos::access_denied)
            << dev;
        EXPECT_FALSE(file_exists(dev)) << dev;
    }
    // Names that only look like devices are ordinary files.
    for (const char* plain : {"NULL", "COM0", "COM10", "LPT", "CONSOLE.TXT", "XNUL", "AUXX.DAT"})
        EXPECT_NO_THROW(open_file(plain, Access::write, Disposition::create_always)) << plain;
    // The seven look-alikes plus A.TXT. No device name is listed, so the refused opens left no
    // files behind.
    EXPECT_EQ(names(list_dir("C:\\X\\*.*")),
              (std::vector<std::string>{"A.TXT", "AUXX.DAT", "COM0", "COM10", "CONSOLE.TXT", "LPT", "NULL", "XNUL"}));
}

TEST(DeviceOf, NamesTheDeviceForCallersThatMapIt) {
    struct Case {
        const char* path;
        std::optional<std::string> device;
    };
    // Only the last component counts, so LPT1 as a folder is no device. Case, extension and a
    // trailing dot are ignored, the result is upper case, and a single digit is allowed, which
    // makes LPT10 an ordinary name.
    const Case cases[] = {{"LPT1", "LPT1"},
                          {"c:\\x\\lpt1.txt", "LPT1"},
                          {"prn", "PRN"},
                          {"COM3.", "COM3"},
                          {"NUL", "NUL"},
                          {"LPT10", std::nullopt},
                          {"\\LPT1\\A.TXT", std::nullopt},
                          {"PRNT.TXT", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(device_of(c.path), c.device) << c.path;
}

}  // namespace
