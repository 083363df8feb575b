/*
 * Checks how resolve() turns a DOS path into a native one, and how the drive map and the current
 * folder feed into that. Paths are resolved below the folder of their drive, component by
 * component and in any case, and the tests compare the native result and the flags that say what
 * exists. The way back, from a native path to its Windows form, is covered by windows_path and
 * current_dir. Refused paths are checked by their DOS code.
 */
#include "runtime/fs/paths.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fs_fixture.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/text/codepage.hpp"

namespace {

using rt::operator""_cp;
using namespace rt::fs;
using fstest::FsTest;
namespace stdfs = std::filesystem;

// ---- case-insensitive look-up, separators, drives --------------------------------------------------------------

TEST_F(FsTest, EveryComponentIsFoundInAnyCase) {
    touch(drive_c() / "tq" / "Kadpla" / "pracow.dbf", "x");
    // The result must have the spelling found on disk, which none of the variants below uses.
    const stdfs::path expected = drive_c() / "tq" / "Kadpla" / "pracow.dbf";
    const char* spellings[] = {
        "\\TQ\\KADPLA\\PRACOW.DBF",
        "\\tq\\kadpla\\pracow.dbf",
        "/TQ/KADPLA/PRACOW.DBF",
        "\\Tq/kAdPlA\\Pracow.Dbf",
        "C:\\TQ\\KADPLA\\PRACOW.DBF",
        "c:/tq/KADPLA/PRACOW.DBF",
        "C:TQ\\KADPLA\\PRACOW.DBF",        // drive-relative is the drive's root
        "\\\\TQ\\\\\\KADPLA\\PRACOW.DBF",  // runs of separators count as one
        "\\TQ\\.\\KADPLA\\.\\PRACOW.DBF",
        "\\TQ\\NOSUCH\\..\\KADPLA\\PRACOW.DBF",  // ".." is applied before any look-up
        "\\TQ\\KADPLA\\PRACOW.DBF   ",           // a padded field value
        "\\TQ \\KADPLA.\\PRACOW.DBF.",           // trailing blanks and dots of components
    };
    for (const char* p : spellings) {
        Resolved r = resolve(p);
        EXPECT_EQ(r.native, expected) << p;
        EXPECT_TRUE(r.exists) << p;
        EXPECT_FALSE(r.is_dir) << p;
    }
}

TEST_F(FsTest, FoldersResolveWithOrWithoutTrailingSeparator) {
    stdfs::create_directories(drive_c() / "TQ" / "INSTAL");
    for (const char* p : {"\\TQ\\INSTAL\\", "\\tq\\instal", "C:\\TQ\\INSTAL\\", "C:\\", "C:", "\\"}) {
        Resolved r = resolve(p);
        EXPECT_TRUE(r.exists && r.is_dir) << p;
    }
    EXPECT_EQ(resolve("\\").native, drive_c());
    EXPECT_EQ(resolve("C:").native, drive_c());
}

TEST_F(FsTest, MissingNamesKeepTheSpellingGiven) {
    stdfs::create_directories(drive_c() / "tq" / "kadpla");
    // The folders that exist take their spelling from the disk, and the part that does not keeps
    // the caller's. parent_exists then decides the code: 2 when only the last name is missing, 3
    // when a folder is.
    Resolved file = resolve("\\TQ\\KADPLA\\NowyPlik.Dbf");
    EXPECT_EQ(file.native, drive_c() / "tq" / "kadpla" / "NowyPlik.Dbf");
    EXPECT_FALSE(file.exists);
    EXPECT_TRUE(file.parent_exists);
    EXPECT_EQ(file.missing_code(), dos::file_not_found);

    Resolved deep = resolve("\\TQ\\Nowy\\Folder\\X.DBF");
    EXPECT_EQ(deep.native, drive_c() / "tq" / "Nowy" / "Folder" / "X.DBF");
    EXPECT_FALSE(deep.parent_exists);
    EXPECT_EQ(deep.missing_code(), dos::path_not_found);
}

TEST_F(FsTest, AFileInTheMiddleOfAPathIsAMissingFolder) {
    touch(drive_c() / "TQ" / "PRACOW.DBF");
    Resolved r = resolve("\\TQ\\PRACOW.DBF\\X.DBF");
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(r.missing_code(), dos::path_not_found);
}

TEST_F(FsTest, AmbiguousNamesPreferExactCaseThenSortedOrder) {
    // Two names that differ only in case can exist side by side on a case-sensitive disk, so the
    // look-up needs a fixed rule for choosing one.
    touch(drive_c() / "dane.dbf", "lower");
    touch(drive_c() / "Dane.dbf", "mixed");
    EXPECT_EQ(resolve("\\dane.dbf").native, drive_c() / "dane.dbf");
    EXPECT_EQ(resolve("\\Dane.dbf").native, drive_c() / "Dane.dbf");
    // No exact match: the first name in byte order ("D" < "d").
    EXPECT_EQ(resolve("\\DANE.DBF").native, drive_c() / "Dane.dbf");
    EXPECT_EQ(resolve("\\dANE.DBF").native, drive_c() / "Dane.dbf");
}

TEST_F(FsTest, DriveLettersMapUnderTheRootUnlessOverridden) {
    // Drive D has no folder here: mapping a letter to its place under the root does not depend on
    // the disk.
    EXPECT_EQ(resolve("D:\\ARCH\\KADRY.000").native, root() / "D" / "ARCH" / "KADRY.000");
    EXPECT_EQ(resolve("d:\\ARCH\\KADRY.000").native, root() / "D" / "ARCH" / "KADRY.000");
    EXPECT_EQ(drive_folder('z'), root() / "Z");
    // A missing drive folder is a missing path, not an error.
    Resolved r = resolve("D:\\ARCH\\KADRY.000");
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(r.missing_code(), dos::path_not_found);

    // A changed map takes effect only once it is handed to set_drive_map, which also raises
    // letters to upper case: the default 'd' reads back as 'D'.
    DriveMap m = drive_map();
    m.drives['a'] = outside() / "floppy";
    m.default_drive = 'd';
    set_drive_map(m);
    EXPECT_EQ(drive_map().default_drive, 'D');
    EXPECT_EQ(resolve("A:\\KADRY.000").native, outside() / "floppy" / "KADRY.000");
    // A path without a drive letter follows the default drive, now D, while an explicit C: still
    // leads to C.
    EXPECT_EQ(resolve("\\TQ\\INSTAL\\UZ.DBF").native, root() / "D" / "TQ" / "INSTAL" / "UZ.DBF");
    EXPECT_EQ(resolve("C:\\TQ").native, root() / "C" / "TQ");
    // The reverse mapping has to know the overridden drives too, since this folder is not under
    // the root.
    EXPECT_EQ(windows_path(outside() / "floppy" / "KADRY.000"), "A:\\KADRY.000");

    // A folder given with a trailing separator is the same folder.
    m.drives['A'] = outside() / "floppy" / "";
    set_drive_map(m);
    EXPECT_EQ(drive_folder('A'), outside() / "floppy");
    EXPECT_EQ(resolve("A:\\KADRY.000").native, outside() / "floppy" / "KADRY.000");
}

TEST_F(FsTest, BadDriveMapsAreRejected) {
    DriveMap m = drive_map();
    m.default_drive = '1';
    EXPECT_THROW(set_drive_map(m), std::invalid_argument);
    // Starting again from the map in force leaves a single fault in each attempt, so every throw
    // has one possible cause.
    m = drive_map();
    m.drives['!'] = "/tmp";
    EXPECT_THROW(set_drive_map(m), std::invalid_argument);
    m = drive_map();
    m.root.clear();
    EXPECT_THROW(set_drive_map(m), std::invalid_argument);
    EXPECT_THROW(drive_folder('1'), std::invalid_argument);
}

TEST(DriveMapDefaults, RootComesFromTheEnvironment) {
    // Restores the variables it touches.
    struct Env {
        const char* name;
        std::string old;
        bool had;
        explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) {
            if (had) old = std::getenv(n);
        }
        ~Env() {
            if (had)
                setenv(name, old.c_str(), 1);
            else
                unsetenv(name);
        }
    } root("KADRY_ROOT"), xdg("XDG_DATA_HOME"), home("HOME");

    // The program names its folders and its variable.
    const std::string name = rt::fs::program_name();
    rt::fs::set_program_name("kadry");
    setenv("KADRY_ROOT", "/srv/kadry", 1);
    // KADRY_ROOT is taken as the root itself. The fallbacks below are tried in the order
    // XDG_DATA_HOME, then HOME, and have the program's folders added to them. Each variable is
    // removed before the next is tested.
    EXPECT_EQ(default_drive_map().root, "/srv/kadry");
    unsetenv("KADRY_ROOT");
    setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(default_drive_map().root, "/data/me/kadry/root");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/kadry", 1);
    EXPECT_EQ(default_drive_map().root, "/home/kadry/.local/share/kadry/root");
    EXPECT_EQ(default_drive_map().default_drive, 'C');
    // With none of them there is no root: a shared folder such as /tmp could be another user's.
    unsetenv("HOME");
    try {
        (void)default_drive_map();
        ADD_FAILURE() << "a root without any of the variables";
    } catch (const std::runtime_error& e) {
        // The message must name the variable, so that the user learns what to set.
        EXPECT_NE(std::string(e.what()).find("KADRY_ROOT"), std::string::npos) << e.what();
    }
    rt::fs::set_program_name(name);
}

// ---- the current folder ----------------------------------------------------------------------------------------

TEST_F(FsTest, EmptyAndDotAreTheCurrentFolder) {
    touch(drive_c() / "tq" / "kadpla" / "LAST_006.CFG");
    stdfs::current_path(drive_c() / "tq" / "kadpla");
    // Read back from the system, so the comparison uses the same form of the path that a relative
    // look-up starts from.
    const stdfs::path cwd = stdfs::current_path();
    // The last entry is only blanks: trailing blanks are dropped, which leaves the empty path.
    for (const char* p : {"", ".\\", ".", "./", "   "}) {
        Resolved r = resolve(p);
        EXPECT_EQ(r.native, cwd) << "'" << p << "'";
        EXPECT_TRUE(r.exists && r.is_dir) << p;
    }
    EXPECT_EQ(resolve("last_006.cfg").native, cwd / "LAST_006.CFG");
    EXPECT_EQ(resolve(".\\Last_006.Cfg").native, cwd / "LAST_006.CFG");
    EXPECT_EQ(resolve("KD_ZAS.DBF").native, cwd / "KD_ZAS.DBF");
}

TEST_F(FsTest, CurrentFolderInWindowsForm) {
    stdfs::create_directories(drive_c() / "tq" / "Kadpla");
    change_dir("\\TQ\\KADPLA\\");
    EXPECT_EQ(stdfs::current_path(), drive_c() / "tq" / "Kadpla");
    // The answer shows the names on disk, tq and Kadpla, not the upper case passed to change_dir.
    EXPECT_EQ(current_dir(), "C:\\tq\\Kadpla");
    EXPECT_EQ(current_drive(), 'C');
    change_dir("C:\\");
    EXPECT_EQ(current_dir(), "C:\\");

    stdfs::current_path(outside());
    // A folder outside every drive has no Windows form, so the result is empty, while
    // current_drive still has to name a letter.
    EXPECT_EQ(current_dir(), std::nullopt);
    EXPECT_EQ(current_drive(), 'C');  // the default drive

    EXPECT_EQ(windows_path(root() / "D" / "ARCH" / "KADRY.000"), "D:\\ARCH\\KADRY.000");
    EXPECT_EQ(windows_path(root() / "ARCH"), std::nullopt);  // not a drive letter
    // Drive folders under the root are upper case; a lower-case d is an ordinary folder and maps
    // to no drive.
    EXPECT_EQ(windows_path(root() / "d" / "x"), std::nullopt);
    EXPECT_EQ(windows_path(drive_c() / "ŁÓDŹ" / "plik"), "C:\\ŁÓDŹ\\plik"_cp);
}

TEST_F(FsTest, ChangeDirToAMissingFolderIs3) {
    // The exception is caught by hand because its code and file name are checked as well as its
    // type.
    try {
        change_dir("\\NOSUCH");
        FAIL() << "no error";
    } catch (const FsError& e) {
        EXPECT_EQ(e.dos_code(), dos::path_not_found);
        EXPECT_EQ(e.file(), "\\NOSUCH");
    }
    touch(drive_c() / "FILE.TXT");
    std::error_code ec;
    EXPECT_FALSE(change_dir("\\FILE.TXT", ec));
    EXPECT_EQ(dos_code(ec), dos::path_not_found);
}

// ---- refusals --------------------------------------------------------------------------------------------------

int resolve_code(std::string_view p) {
    // Uses the non-throwing overload, so a refusal arrives as a plain number and an accepted path
    // as 0.
    std::error_code ec;
    resolve(p, ec);
    return dos_code(ec);
}

TEST_F(FsTest, DotDotMayNotLeaveTheDrive) {
    stdfs::create_directories(drive_c() / "TQ" / "KADPLA");
    // The depth is followed step by step: \TQ\..\..\X goes to 1, 0 and then below the drive. The
    // path that climbs out and returns through C\TQ is refused too, although it would end inside
    // the drive.
    for (const char* p : {"\\..", "\\..\\X", "C:\\..\\..\\etc\\passwd", "\\TQ\\..\\..\\X", "C:..\\X",
                          "\\TQ\\KADPLA\\..\\..\\..\\C\\TQ", "/TQ/../../D/X"}) {
        EXPECT_EQ(resolve_code(p), dos::access_denied) << p;
        EXPECT_THROW(resolve(p), FsError) << p;
    }
    // Climbing exactly to the root of the drive is still allowed.
    EXPECT_EQ(resolve("\\TQ\\KADPLA\\..\\..\\X").native, drive_c() / "X");
}

TEST_F(FsTest, DotDotFromTheCurrentFolderStopsAtItsDrive) {
    stdfs::create_directories(drive_c() / "TQ" / "KADPLA");
    stdfs::current_path(drive_c() / "TQ" / "KADPLA");
    // The current folder lies two levels below the drive, so two steps up are accepted and a third
    // is not. In the last case SUB makes three levels, and four steps up go one too far.
    EXPECT_EQ(resolve("..\\INSTAL\\UZ.DBF").native, drive_c() / "TQ" / "INSTAL" / "UZ.DBF");
    EXPECT_EQ(resolve("..\\..\\X").native, drive_c() / "X");
    EXPECT_EQ(resolve_code("..\\..\\..\\X"), dos::access_denied);
    EXPECT_EQ(resolve_code("SUB\\..\\..\\..\\..\\X"), dos::access_denied);

    // Outside every drive the current folder itself is the limit.
    stdfs::create_directories(outside() / "work");
    stdfs::current_path(outside() / "work");
    // SUB and the step back cancel out, so the path never rises above the current folder.
    EXPECT_EQ(resolve("SUB\\..\\X").native, outside() / "work" / "X");
    EXPECT_EQ(resolve_code("..\\X"), dos::access_denied);
}

TEST_F(FsTest, InvalidNamesAre123) {
    // The loop uses std::string because the last name contains a zero byte, which would end a
    // plain C string early; its length of 7 is given for the same reason.
    for (const std::string& p :
         std::vector<std::string>{"\\TQ\\A*B.DBF", "\\TQ\\A?.DBF", "C:\\TQ\\A:B", "\\TQ\\A<B", "\\TQ\\A|B",
                                  "\\TQ\\A\"B", "\\TQ\\...\\X", "\\TQ\\A\tB", std::string("\\TQ\\A\0B", 7)}) {
        EXPECT_EQ(resolve_code(p), dos::invalid_name) << p;
    }
}

// ---- names on disk ---------------------------------------------------------------------------------------------

TEST_F(FsTest, PolishNamesAreUtf8OnDiskAndMatchInAnyCase) {
    // On disk in UTF-8, lower case; the system asks in code page 852, upper case.
    touch(drive_c() / "łódź" / "zażółć.dbf", "x");
    // The request differs from the disk in both encoding and case, so names have to be converted
    // before they are compared.
    Resolved r = resolve("\\ŁÓDŹ\\ZAŻÓŁĆ.DBF"_cp);
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.native, drive_c() / "łódź" / "zażółć.dbf");
    // New names are written in UTF-8 as given.
    EXPECT_EQ(resolve("\\ŁÓDŹ\\ŻÓŁW.TXT"_cp).native, drive_c() / "łódź" / "ŻÓŁW.TXT");
    // A letter without its accent is another letter.
    EXPECT_FALSE(resolve("\\LODZ\\ZAZOLC.DBF").exists);
}

TEST_F(FsTest, NamesCodePage852CannotSpellAreNeverMatched) {
    // Raw code page 852 bytes (not UTF-8) and a character code page 852 lacks.
    touch(drive_c() / std::string("\xa5\xa4.DBF"));  // "ąĄ" as DOS bytes
    touch(drive_c() / "日本.DBF");
    // In code page 852 the request has the very bytes of the raw name on disk. It must still not
    // match, because names on disk are read as UTF-8, and a new file would get the UTF-8 name.
    EXPECT_FALSE(resolve("\\ąĄ.DBF"_cp).exists);
    EXPECT_EQ(resolve("\\ąĄ.DBF"_cp).native, drive_c() / "ąĄ.DBF");
}

}  // namespace
