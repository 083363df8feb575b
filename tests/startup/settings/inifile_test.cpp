/*
 * Checks the two INI interfaces against one file on the test drive. TIniFile and its extension
 * TExtIniFile read the file when created, keep changes in the object and write them out on
 * UpdateFile; the older IniFile takes an open mode, has a layout of its own and saves on Close.
 * The usual path is to put exact bytes on disk, work through an object, then compare the bytes
 * left behind or read them back through a new object. Tests that fork cover the lock file, which
 * both interfaces use during a rewrite and which IniLock holds directly.
 */
#include "startup/settings/inifile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "common/arraytext.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "startup/startup_fixture.hpp"
#include "support/test_support.hpp"

using rt::operator""_cp;
using rt::Value;

namespace {

// Objects under test are given path, without a drive, while the byte helpers get native_name with
// one. Both must lead to the same file, or a test would compare bytes that the object never
// touched.
class IniFiles : public StartupFixture {
protected:
    const std::string path = "\\TQ\\INSTAL\\TEST.INI";
    const std::string native_name = "C:\\TQ\\INSTAL\\TEST.INI";
};

// Captures what goes to the error output.
class CerrCapture {
public:
    // buf_ is declared before old_, so it already exists when its buffer is handed to the stream;
    // old_ keeps the buffer that rdbuf replaced. Swapping the two members would break this.
    CerrCapture() : old_(std::cerr.rdbuf(buf_.rdbuf())) {}
    // Puts the former buffer back before buf_ is destroyed, since the global stream would
    // otherwise go on writing into a dead object. Captures that overlap must end in reverse order
    // of their creation.
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    std::string text() const { return buf_.str(); }

private:
    std::ostringstream buf_;
    std::streambuf* old_;
};

// Lookups ignore case, but listings return names as the file spells them. The input also fixes the
// lenient cases: text after the closing bracket is dropped, "[Second" without a bracket still
// opens a section, and blanks at the end of a value stay.
TEST_F(IniFiles, ReadsSectionsKeysCommentsAndLooseKeys) {
    put_bytes(native_name,
              "; top comment\r\n"
              "loose = 1\r\n"
              "\r\n"
              "   [Main]  trailing\r\n"
              "Key1 = value one  \r\n"
              "\tKey2=\tx\ty\r\n"
              "; inside\r\n"
              "bare\r\n"
              "[Second\r\n"
              "a=b\n"
              "c=d\n");
    auto ini = hr::TIniFile::New(path);
    ASSERT_TRUE(ini);
    // An empty section name stands for the keys that come before the first section heading.
    EXPECT_EQ(ini->ReadString("", "LOOSE"), "1");
    EXPECT_EQ(ini->ReadString("main", "key1"), "value one  ");
    // Tabs go from the whole line, not only from its ends: "\tKey2=\tx\ty" is read as key "Key2"
    // with value "xy".
    EXPECT_EQ(ini->ReadString("Main", "Key2"), "xy") << "tabs are removed";
    // A line without "=" counts as an existing key with an empty value, so the default "d" is not
    // used.
    EXPECT_EQ(ini->ReadString("Main", "bare", "d"), "");
    EXPECT_EQ(ini->ReadString("Second", "a"), "b");
    EXPECT_EQ(ini->ReadString("Second", "c"), "d") << "LF-only lines";
    EXPECT_EQ(ini->ReadString("Main", "none", "dflt"), "dflt");
    EXPECT_EQ(ini->ReadString("Nope", "a", "dflt"), "dflt");
    EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"Main", "Second"}));
    EXPECT_EQ(ini->ReadSection("MAIN"), (std::vector<std::string>{"Key1", "Key2", "bare"}));
    EXPECT_EQ(ini->ReadSection(""), (std::vector<std::string>{"loose"}));
}

// Comments survive a rewrite in their place, new keys go to the end of their section, new sections
// to the end of the file, and a blank line closes each section. The expected bytes are the format
// itself, so a change of spacing is a change of behaviour.
TEST_F(IniFiles, UpdateFileWritesTheExactLayout) {
    put_bytes(native_name, "; c\r\nx=1\r\n[A]\r\nk=v\r\n;note\r\n");
    auto ini = hr::TIniFile::New(path);
    ASSERT_TRUE(ini);
    ini->WriteString("A", "k2", "v2");
    ini->WriteString("B", "n", "");
    // Written last but expected first in the file: a key without a section has to stand above
    // every heading, or the next reading would assign it to the section before it.
    ini->WriteString("", "top", "t");
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_EQ(bytes_of(native_name),
              "top=t\r\n"
              "; c\r\n"
              "x=1\r\n"
              "[A]\r\n"
              "k=v\r\n"
              ";note\r\n"
              "k2=v2\r\n"
              "\r\n"
              "[B]\r\n"
              "n=\r\n"
              "\r\n");
}

// The file appears as soon as the object is created, without any UpdateFile. Where the folder does
// not exist no file can be made, and New gives back a null pointer.
TEST_F(IniFiles, MissingFileIsCreatedEmpty) {
    auto ini = hr::TIniFile::New(path);
    ASSERT_TRUE(ini);
    EXPECT_TRUE(rt::fs::file_exists(path));
    EXPECT_TRUE(ini->contents().empty());
    EXPECT_FALSE(hr::TIniFile::New("C:\\NO\\SUCH\\DIR\\X.INI"));
}

// Neither mistake throws. An empty file name yields no object, an empty key leaves the contents
// unchanged, and each adds one line to the error output, in the order of the calls.
TEST_F(IniFiles, EmptyNameAndEmptyKeyGoToTheErrorOutput) {
    CerrCapture err;
    EXPECT_FALSE(hr::TIniFile::New(""));
    auto ini = hr::TIniFile::New(path);
    ini->WriteString("S", "", "v");
    EXPECT_TRUE(ini->contents().empty());
    EXPECT_EQ(err.text(), "No filename passed to TIniFile():New()\nMust specify an identifier\n");
}

TEST_F(IniFiles, TypedReadsAndWrites) {
    auto ini = hr::TIniFile::New(path);
    // The last number of the inner pair sets the decimals written: 12.5 with 2 becomes "12.50",
    // and 7 with 0 becomes "7".
    ini->WriteNumber("S", "n", rt::fmt::Num{12.5, {0, 2}});
    ini->WriteNumber("S", "i", rt::fmt::Num{7, {0, 0}});
    ini->WriteDate("S", "d", rt::Date::from_ymd(2009, 1, 31));
    ini->WriteBool("S", "t", true);
    ini->WriteBool("S", "f", false);
    ini->WriteString("S", "upper", ".T.");
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_EQ(bytes_of(native_name), "[S]\r\nn=12.50\r\ni=7\r\nd=20090131\r\nt=.t.\r\nf=.f.\r\nupper=.T.\r\n\r\n");

    auto back = hr::TIniFile::New(path);
    EXPECT_DOUBLE_EQ(back->ReadNumber("S", "n").value, 12.5);
    EXPECT_DOUBLE_EQ(back->ReadNumber("S", "none", rt::fmt::Num{3, {0, 0}}).value, 3);
    EXPECT_EQ(back->ReadDate("S", "d"), rt::Date::from_ymd(2009, 1, 31));
    EXPECT_EQ(back->ReadDate("S", "none", rt::Date::from_ymd(2000, 2, 29)), rt::Date::from_ymd(2000, 2, 29));
    EXPECT_TRUE(back->ReadBool("S", "t"));
    // The default is the opposite of the stored value, so a read that missed the key and fell back
    // would fail here. The same holds for "upper" in the next check.
    EXPECT_FALSE(back->ReadBool("S", "f", true));
    EXPECT_FALSE(back->ReadBool("S", "upper", true)) << "only lower-case .t. is true";
    EXPECT_TRUE(back->ReadBool("S", "none", true));
}

// Both headings match "S" regardless of case, yet they are not merged. Reads and writes use the
// first, and the later [s] is written back with its own a=3.
TEST_F(IniFiles, SectionTwiceInTheFileIsUsedAtItsFirstOccurrence) {
    put_bytes(native_name, "[S]\r\na=1\r\n[T]\r\nb=2\r\n[s]\r\na=3\r\n");
    auto ini = hr::TIniFile::New(path);
    EXPECT_EQ(ini->ReadString("S", "a"), "1");
    ini->WriteString("S", "new", "x");
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_EQ(bytes_of(native_name), "[S]\r\na=1\r\nnew=x\r\n\r\n[T]\r\nb=2\r\n\r\n[s]\r\na=3\r\n\r\n");
}

// Names match without regard to case here too, so "K" removes k, and deleting a key that is not
// there changes nothing.
TEST_F(IniFiles, DeleteKeyAndEraseSection) {
    put_bytes(native_name, "l1=1\r\n;c\r\n[A]\r\nk=1\r\nm=2\r\n[B]\r\nz=9\r\n");
    auto ini = hr::TIniFile::New(path);
    ini->DeleteKey("a", "K");
    ini->DeleteKey("A", "missing");
    ini->EraseSection("b");
    // Erasing the empty section drops the loose key l1 but leaves the comment beside it, which is
    // why ";c" still heads the expected file.
    ini->EraseSection("");
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_EQ(bytes_of(native_name), ";c\r\n[A]\r\nm=2\r\n\r\n");
}

// Array text gives each element a type letter and a size: A2 is an array of two, "C1 x" a string
// of one character, "N1 2" a number one digit long. The size marks where an element ends, so the
// next one follows without a separator.
TEST_F(IniFiles, ExtendedFileKeepsArrays) {
    auto ini = hr::TExtIniFile::New(path);
    Value a = Value::array({Value("x"), Value::integer(2)});
    ini->WriteArray("S", "arr", a);
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_EQ(bytes_of(native_name), "[S]\r\narr=A2 C1 xN1 2\r\n\r\n");
    auto back = hr::TExtIniFile::New(path);
    EXPECT_EQ(hr::A2S(back->ReadArray("S", "arr", Value())), "A2 C1 xN1 2");
    EXPECT_EQ(hr::A2S(back->ReadArray("S", "none", Value::array({Value(true)}))), "A1 LT");
}

TEST_F(IniFiles, DamagedArrayValueNamesFileSectionAndKey) {
    // The text announces two elements but holds only one.
    put_bytes(native_name, "[S]\r\narr=A2 C1 x\r\n");
    auto ini = hr::TExtIniFile::New(path);
    try {
        ini->ReadArray("S", "arr", Value());
        // Reached only when the damaged text is accepted; FAIL returns from the test and does not
        // pass through the catch below.
        FAIL();
    } catch (const hr::ArrayTextError& e) {
        EXPECT_NE(e.info().description.find("TEST.INI [S] arr"), std::string::npos) << e.info().description;
    }
}

// Two objects read the file before either writes: each rewrite starts from the file as it is then.
TEST_F(IniFiles, RewriteKeepsWhatAnotherWriterChangedMeanwhile) {
    put_bytes(native_name, "[S]\r\na=0\r\nb=0\r\n");
    auto first = hr::TIniFile::New(path);
    auto second = hr::TIniFile::New(path);
    first->WriteString("S", "a", "1");
    second->WriteString("S", "b", "2");
    // Deleting a key the file never had is kept among the changes to replay, and must not disturb
    // the merge.
    second->DeleteKey("S", "gone");
    ASSERT_TRUE(first->UpdateFile());
    // This object read a=0, yet the result has a=1: only its own change to b is applied to the
    // file as reread. Writing out its whole old copy would undo the first writer.
    ASSERT_TRUE(second->UpdateFile());
    EXPECT_EQ(bytes_of(native_name), "[S]\r\na=1\r\nb=2\r\n\r\n");
    EXPECT_EQ(second->ReadString("S", "a"), "1") << "the object holds what it wrote";
}

TEST_F(IniFiles, TwoProcessesWritingDifferentKeysKeepBoth) {
    constexpr int kKeys = 40;
    // Forks a writer and returns its pid to the parent. The child never returns from here: it
    // leaves through _exit, so it runs neither the rest of the test nor the fixture's cleanup of
    // the shared folder. Exit code 2 means the file could not be opened, 3 that a save failed.
    auto child = [&](const char* prefix) -> pid_t {
        pid_t pid = ::fork();
        if (pid != 0) return pid;
        int status = 0;
        for (int i = 0; i < kKeys; ++i) {
            // A new object for each key makes each child go through 40 separate read and save
            // rounds, giving the two processes many chances to meet.
            auto ini = hr::TIniFile::New(path);
            if (!ini) {
                status = 2;
                break;
            }
            ini->WriteString("S", prefix + std::to_string(i), std::to_string(i));
            if (!ini->UpdateFile()) {
                status = 3;
                break;
            }
        }
        ::_exit(status);
    };
    pid_t a = child("a"), b = child("b");
    for (pid_t p : {a, b}) {
        int st = 0;
        ASSERT_EQ(::waitpid(p, &st, 0), p);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 0);
    }
    auto ini = hr::TIniFile::New(path);
    // Two writers with 40 keys each must leave 80; a lower count means one save overwrote another.
    EXPECT_EQ(ini->ReadSection("S").size(), 2u * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(ini->ReadString("S", "a" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(ini->ReadString("S", "b" + std::to_string(i)), std::to_string(i));
    }
    // Only the file remains: no temporary files, no lock file.
    EXPECT_EQ(rt::fs::list_dir("C:\\TQ\\INSTAL\\*.*").size(), 1u);
}

// Every station of an installation saves its settings, whoever made the lock file first.
TEST_F(IniFiles, TwoSystemUsersSaveInOneSharedFolder) {
    namespace fs = std::filesystem;
    const fs::path folder = native("C:\\TQ\\INSTAL");
    // Opens every folder from INSTAL up to and including the temporary root, because another user
    // needs access to each level to reach the file.
    for (fs::path p = folder; p != tmp_.path().parent_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::all);  // a shared installation folder: everyone may write
    auto save = [&](const char* key) {
        auto ini = hr::TIniFile::New(path);
        if (!ini) return false;
        ini->WriteString("S", key, "1");
        return ini->UpdateFile();
    };
    ASSERT_TRUE(save("first"));
    {
        // The lock file exists only while the lock is held, so its mode has to be read inside this
        // block. Leaving the block releases the lock before other processes try to save.
        hr::IniLock held(path);
        struct stat st {};
        ASSERT_EQ(::stat((folder / "TEST.INI.LCK").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u) << "writable as far as the folder is";
    }
    // The mode check above has already run for every user; only the part below is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "switching to a second system user needs root";
    auto as_other_user = [&](const char* key) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // The group is changed first, since a process that has given up root may no longer
            // change it. Exit code 9 separates a failed switch from a failed save, which gives 1.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(9);
            ::_exit(save(key) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(as_other_user("second"), 0);
    // A lock file its maker (killed) left writable only for itself: locked through a read-only descriptor.
    testsupport::write_bytes(folder / "TEST.INI.LCK", "");
    fs::permissions(folder / "TEST.INI.LCK",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(as_other_user("third"), 0);
    auto ini = hr::TIniFile::New(path);
    // Keys stand in the order of the saves, so all three went through and none replaced an earlier
    // one.
    EXPECT_EQ(ini->ReadSection("S"), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(IniFiles, LineBreaksAndTabsInNamesOrValuesAreRefused) {
    // Already in the layout that UpdateFile produces, with a blank line after each section, so the
    // comparison with these bytes holds even if the file is rewritten.
    put_bytes(native_name, "[SYSTEM]\r\nPASSWORDS=0\r\n\r\n[MAIL]\r\nADRES=a@b\r\n\r\n");
    const std::string before = bytes_of(native_name);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each case would read back as something else if written raw. The first value, for instance,
    // would take three lines: the address, a [SYSTEM] heading and a PASSWORDS key.
    const Case cases[] = {
        {"MAIL", "ADRES", "x\r\n[SYSTEM]\r\nPASSWORDS=1"},
        {"MAIL", "ADRES", "x\nPASSWORDS=1"},
        {"MAIL", "ADRES", "a\tb"},
        {"MAIL", "ADRES\r\nPASSWORDS", "1"},
        {"MAIL", "PASSWORDS=1\r\nX", "1"},
        {"MAIL]\r\n[SYSTEM", "PASSWORDS", "1"},
    };
    for (const Case& c : cases) {
        auto ini = hr::TIniFile::New(path);
        ASSERT_TRUE(ini);
        EXPECT_THROW(ini->WriteString(c.section, c.key, c.value), rt::Error) << c.key << "=" << c.value;
        // A refused write leaves nothing pending in the object: the save still succeeds and the
        // file keeps its bytes.
        EXPECT_TRUE(ini->UpdateFile());
        EXPECT_EQ(bytes_of(native_name), before) << c.key << "=" << c.value;
        hr::IniFile old(path, 1);
        EXPECT_THROW(old.SetValue(c.section, c.key, c.value), rt::Error);
    }
    auto ini = hr::TIniFile::New(path);
    EXPECT_EQ(ini->ReadString("SYSTEM", "PASSWORDS"), "0");
}

// Any other control byte would make the next reading take the whole file for something else than text (and drop
// every setting in it, for every user): refused like a line break, the file as it was and still readable.
TEST_F(IniFiles, ControlBytesInNamesOrValuesAreRefused) {
    put_bytes(native_name, "[SYSTEM]\r\nPASSWORDS=0\r\n\r\n");
    const std::string before = bytes_of(native_name);
    for (char c : {'\0', '\x01', '\x1A', '\x1B', '\x1F'}) {
        // Joined from separate pieces because a plain literal would be cut at the zero byte, and
        // that case would then test nothing.
        const std::string bad = std::string("a") + c + "b";
        // Puts the bad byte in the section name (0), the key (1) or the value (2), with harmless
        // text in the other two places.
        for (int where : {0, 1, 2}) {
            const std::string section = where == 0 ? bad : "MAIL";
            const std::string key = where == 1 ? bad : "ADRES";
            const std::string value = where == 2 ? bad : "x";
            auto ini = hr::TIniFile::New(path);
            ASSERT_TRUE(ini);
            EXPECT_THROW(ini->WriteString(section, key, value), rt::Error) << int(c) << " at " << where;
            EXPECT_TRUE(ini->UpdateFile());
            EXPECT_EQ(bytes_of(native_name), before) << int(c) << " at " << where;
            hr::IniFile old(path, 1);
            EXPECT_THROW(old.SetValue(section, key, value), rt::Error) << int(c) << " at " << where;
        }
    }
    auto ini = hr::TIniFile::New(path);
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->ReadString("SYSTEM", "PASSWORDS"), "0");
    // Bytes of code page 852 above the control range are text.
    ini->WriteString("MAIL", "ADRES", "\x7F\xFF\x80");
    EXPECT_TRUE(ini->UpdateFile());
    EXPECT_EQ(hr::TIniFile::New(path)->ReadString("MAIL", "ADRES"), "\x7F\xFF\x80");
}

// The reader skips a byte-order mark at the start; a rewrite keeps it, and a first key whose name begins with
// those bytes gets one in front, so that every key reads back as it was read or written.
TEST_F(IniFiles, ByteOrderMarkKeptOnRewriteAndLeadingKeyReadsBackAsWritten) {
    const std::string bom = "\xEF\xBB\xBF";
    put_bytes(native_name, bom + "KEY=1\r\n[S]\r\nA=1\r\n");
    {
        auto ini = hr::TIniFile::New(path);
        ASSERT_TRUE(ini);
        ini->WriteString("S", "B", "2");
        ASSERT_TRUE(ini->UpdateFile());
        // Six bytes are compared: three of the mark and the three letters of KEY.
        EXPECT_EQ(bytes_of(native_name).substr(0, 6), bom + "KEY");
        EXPECT_EQ(hr::TIniFile::New(path)->ReadString("", "KEY"), "1");
    }
    {
        put_bytes(native_name, bom + "; top\r\n[S]\r\nA=1\r\n");
        hr::IniFile old(path, 1);
        ASSERT_TRUE(old.SetValue("S", "C", "3"));
        ASSERT_TRUE(old.Close());
        EXPECT_EQ(bytes_of(native_name).substr(0, 8), bom + "; top");
        auto ini = hr::TIniFile::New(path);
        EXPECT_EQ(ini->ReadString("S", "C"), "3");
    }
    // A file without the mark whose first key is named with its bytes.
    put_bytes(native_name, "");
    // With no extra mark in front, the reader would take these first three bytes for the file's
    // own mark and find a key named just "K".
    const std::string key = bom + "K";
    {
        auto ini = hr::TIniFile::New(path);
        ASSERT_TRUE(ini);
        ini->WriteString("", key, "5");
        ASSERT_TRUE(ini->UpdateFile());
    }
    auto ini = hr::TIniFile::New(path);
    EXPECT_EQ(ini->ReadString("", key, "none"), "5");
    // A second rewrite of the same file must neither lose the added mark nor change the name of
    // the leading key.
    ini->WriteString("S", "A", "1");
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_EQ(hr::TIniFile::New(path)->ReadString("", key, "none"), "5");
}

// The lock file of a rewrite goes when the rewrite is done; one left by a process killed while it held it goes
// with the next save.
TEST_F(IniFiles, LockFileIsRemovedAfterASaveAndAfterAKilledHolder) {
    const std::string lck = native_name + ".LCK";
    auto ini = hr::TIniFile::New(path);
    ASSERT_TRUE(ini);
    ini->WriteString("S", "A", "1");
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_FALSE(std::filesystem::exists(native(lck)));
    {
        hr::IniFile old(path, 1);
        ASSERT_TRUE(old.SetValue("S", "B", "2"));
        ASSERT_TRUE(old.Close());
    }
    EXPECT_FALSE(std::filesystem::exists(native(lck)));

    // Over this pipe the child reports that it holds the lock; without it the kill could come
    // before the lock file exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Flushes stdio before the fork, so that the child does not inherit unwritten output which
    // could then appear twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        hr::IniLock held(path);
        char b = held.error() == 0 ? 1 : 0;
        (void)!::write(ready[1], &b, 1);
        // Keeps the lock until SIGKILL ends the process. That signal runs no destructors, so the
        // lock file stays behind as the test needs.
        for (;;) ::pause();
    }
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 1);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(std::filesystem::exists(native(lck)));
    ini->WriteString("S", "C", "3");
    // The leftover file alone must not block a save: its holder is dead, so the lock can be taken
    // again and the file removed on release.
    ASSERT_TRUE(ini->UpdateFile());
    EXPECT_FALSE(std::filesystem::exists(native(lck)));
    EXPECT_EQ(hr::TIniFile::New(path)->ReadString("S", "C"), "3");
}

// Removing the lock file at each release must not let two processes hold it at once: each adds one to a counter
// under the lock, and no addition is lost.
TEST_F(IniFiles, LockFileRemovedAtEachReleaseStillExcludes) {
    const std::filesystem::path counter = native("C:\\TQ\\INSTAL\\COUNTER");
    testsupport::write_bytes(counter, "0");
    constexpr int kProcesses = 3, kRounds = 40;
    std::fflush(nullptr);
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kRounds; ++i) {
                // Lives for one round, so the read and the write back both happen under the lock,
                // and the next round has to take it anew.
                hr::IniLock lock(path);
                if (lock.error() != 0) ::_exit(2);
                // If two processes held the lock and both read 7, both would write 8 and one
                // addition would be lost.
                const int n = std::stoi(testsupport::read_bytes(counter));
                testsupport::write_bytes(counter, std::to_string(n + 1));
            }
            ::_exit(0);
        }
        kids.push_back(pid);
    }
    // Waiting starts only after all children are forked, so that their rounds can overlap.
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Three processes of 40 rounds each must bring the counter to exactly 120.
    EXPECT_EQ(testsupport::read_bytes(counter), std::to_string(kProcesses * kRounds));
    EXPECT_FALSE(std::filesystem::exists(native(native_name + ".LCK")));
}

TEST_F(IniFiles, ByteOrderMarkIsSkippedAndBinaryFilesAreNeverRewritten) {
    put_bytes(native_name, "\xEF\xBB\xBF[SYSTEM]\r\nA=1\r\n");
    auto ini = hr::TIniFile::New(path);
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->ReadSections(), std::vector<std::string>{"SYSTEM"});
    EXPECT_EQ(ini->ReadString("SYSTEM", "A"), "1");
    hr::IniFile old(path, 0);
    EXPECT_TRUE(old.IsOpen());
    EXPECT_EQ(old.SecName(1), "SYSTEM");

    // The explicit length keeps what follows the first zero byte: 10 bytes of text, 6 binary ones
    // and the literal's closing zero make 17.
    const std::string garbage("[S]\r\nA=1\r\n\x00\x01\x02\xFF\x7F\x00", 17);
    // Round 0 meets the binary content when the object is created, round 1 only at the save, which
    // reads the file again and has to refuse it then.
    for (int when : {0, 1}) {
        put_bytes(native_name, when == 0 ? garbage : "[S]\r\nA=1\r\n");
        CerrCapture err;
        auto f = hr::TIniFile::New(path);
        if (when == 0) {
            EXPECT_FALSE(f);  // refused on reading
        } else {
            ASSERT_TRUE(f);
            put_bytes(native_name, garbage);  // damaged after it was read
            f->WriteString("S", "B", "2");
            EXPECT_FALSE(f->UpdateFile());
        }
        EXPECT_EQ(bytes_of(native_name), garbage);
        EXPECT_NE(err.text().find("not a text file"), std::string::npos);
    }
    CerrCapture err;
    hr::IniFile older(path, 1);
    EXPECT_FALSE(older.IsOpen());
    EXPECT_FALSE(older.Close());
    EXPECT_EQ(bytes_of(native_name), garbage);
}

// ---- the older INI object ------------------------------------------------------------------------------------

TEST_F(IniFiles, OlderObjectReadsAndWritesItsLayout) {
    {
        // Mode 2 starts a new file, mode 1 opens an existing one for changes, and mode 0 only
        // reads.
        hr::IniFile ini(path, 2);
        ASSERT_TRUE(ini.IsOpen());
        EXPECT_TRUE(ini.Write());
        EXPECT_TRUE(ini.SetValue("Dane", "Nazwa", "Firma"));
        EXPECT_TRUE(ini.SetValue("Dane", "NIP", "123"));
        EXPECT_TRUE(ini.SetValue("Inne", "x", ""));
        // Matches the existing section and key despite the case, so the value is replaced in place
        // and the spelling of the first write stays.
        EXPECT_TRUE(ini.SetValue("dane", "nazwa", "Firma 2"));
        ASSERT_TRUE(ini.Close());
    }
    // Unlike TIniFile, this layout puts the blank line before each section, indents keys with a
    // tab and sets blanks around "=".
    EXPECT_EQ(bytes_of(native_name),
              "\r\n[Dane]\r\n\tNazwa = Firma 2\r\n\tNIP = 123\r\n"
              "\r\n[Inne]\r\n\tx = \r\n");
    hr::IniFile r(path, 0);
    ASSERT_TRUE(r.IsOpen());
    EXPECT_FALSE(r.SetValue("Dane", "NIP", "9")) << "read-only";
    EXPECT_EQ(r.GetValue("DANE", "nip"), "123");
    EXPECT_EQ(r.GetValue("Dane", "none", "d"), "d");
    EXPECT_EQ(r.Sections(), 2);
    EXPECT_EQ(r.SecName(2), "Inne");
    EXPECT_EQ(r.Params(1), 2);
    EXPECT_EQ(r.ParNam(1, 2), "NIP");
    EXPECT_EQ(r.ParVal(1, 1), "Firma 2");
    // Sections and parameters are counted from 1; an index past the end, here section 3 of 2,
    // gives an empty string.
    EXPECT_EQ(r.ParVal(3, 1), "");
}

TEST_F(IniFiles, OlderObjectRefusesAKeyBeforeAnySection) {
    put_bytes(native_name, "; ok\r\nkey=1\r\n[S]\r\n");
    hr::IniFile ini(path, 0);
    EXPECT_FALSE(ini.IsOpen());
    EXPECT_EQ(ini.Error(), -1);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Błędna struktura pliku ini "_cp + path + ".;Brak elementu \"sekcja\";linia 2 :key=1");
}

TEST_F(IniFiles, OlderObjectSplitsLongLinesAndReportsMissingFile) {
    hr::IniFile missing("C:\\TQ\\INSTAL\\NONE.INI", 0);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Error(), 2);

    std::string value(300, 'v');
    put_bytes(native_name, "[S]\r\nk=" + value + "\r\n");
    hr::IniFile ini(path, 0);
    ASSERT_TRUE(ini.IsOpen());
    // The line is cut after 254 characters: "k=" takes 2, which leaves 252 of the 300 for the
    // value.
    EXPECT_EQ(ini.GetValue("S", "k"), std::string(252, 'v'));
}

// Here b was set before the other object saved c, yet it ends up after it: Close applies the
// pending change to the file as it is at that moment, giving a, c, b.
TEST_F(IniFiles, OlderObjectUpdateKeepsAnotherWritersChange) {
    put_bytes(native_name, "\r\n[S]\r\n\ta = 1\r\n");
    hr::IniFile mine(path, 1);
    ASSERT_TRUE(mine.SetValue("S", "b", "2"));
    {
        hr::IniFile other(path, 1);
        other.SetValue("S", "c", "3");
        ASSERT_TRUE(other.Close());
    }
    ASSERT_TRUE(mine.Close());
    EXPECT_EQ(bytes_of(native_name), "\r\n[S]\r\n\ta = 1\r\n\tc = 3\r\n\tb = 2\r\n");
}

}  // namespace
