/*
 * Runs whole restores against real files: two tables are backed up to drive A:, changed, and then
 * restored through MODULERESTORE while a scripted TestUi answers the questions. A restore that
 * succeeds must bring back bytes and file times and drop the old index files. One that is refused
 * or stopped must leave the changed tables as they are, with no temporary or backup copies beside
 * them. The cases cover missing, damaged and forged archives, folders and tables that cannot be
 * used, other processes looking in, and a full disk. Scripted answers are matched by message text,
 * so wording and button order matter here.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "archive/chunk_codec.hpp"
#include "archive_fixture.hpp"
#include "common/arraytext.hpp"
#include "runtime/dbf/osfile.hpp"
#include "startup/errors/errorsys.hpp"
#include "support/child_process.hpp"
#include "support/small_disk.hpp"

namespace {

using namespace hr::arc;

class Restore : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        // The usual path through the dialogs, the number being the choice made for a message
        // containing that text. Tests add rules for the questions that only their own situation
        // brings up.
        ui.rules = {{"Wybierz napęd:"_cp, 1},
                    {"Wybierz zbiór archiwum"_cp, 1},
                    {"Odtworzyć bieżący zestaw danych?"_cp, 1},
                    {"Czy chcesz odtwarzać tylko niektóre"_cp, 1}};
    }
    // The two tables with known bytes and an old time, backed up; then changed, with index files beside them.
    Catalogue backed_up(std::vector<long> capacity = {}) {
        put_bytes(in_folder(calendar), original_calendar);
        put_bytes(in_folder(days), original_days);
        // The time is set before the backup so that the archive records it; a restored file must
        // then carry 1000000000 again and not the time of the restore.
        for (const std::string& f : {calendar, days}) {
            const std::string n = native(in_folder(f)).string();
            struct timespec ts[2] = {{1000000000, 0}, {1000000000, 0}};
            ::utimensat(AT_FDCWD, n.c_str(), ts, 0);
        }
        Catalogue c = backup(std::move(capacity));
        put_bytes(in_folder(calendar), "changed");
        put_bytes(in_folder(days), "changed too");
        // These are created after the backup and belong to the changed tables. A successful
        // restore has to remove them, since they would not match the restored rows.
        for (const std::string& ix : calendar_index) put_bytes(in_folder(ix), "index");
        return c;
    }
    bool restore() { return MODULERESTORE(ui, std::vector<std::string>{"00_KAL"}); }
    // Every file under the installation's root.
    std::set<std::string> tree() const {
        // Collects paths only, so it shows files that appear or vanish but not changed contents;
        // expect_untouched compares the bytes of the two tables. The appearance of registry.ini is
        // deliberately not counted.
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_.path()))
            if (e.path().filename() != "registry.ini") out.insert(e.path().string());
        return out;
    }
    // Valid only after backed_up, which leaves these short texts in the tables. The originals are
    // 9000 and 5000 bytes long, so even one installed table shows up.
    void expect_untouched() {
        EXPECT_TRUE(bytes_of(in_folder(calendar)) == "changed");
        EXPECT_TRUE(bytes_of(in_folder(days)) == "changed too");
        for (const auto& e : std::filesystem::directory_iterator(native(kFolder))) {
            const std::string n = e.path().filename().string();
            EXPECT_FALSE(n.ends_with(".$$$") || n.ends_with(".BAK")) << n;
        }
    }

    TestUi ui;
    const std::string original_calendar = pattern(9000, 1);
    const std::string original_days = pattern(5000, 2);
};

TEST_F(Restore, AllPartsInOneFolderRestoreWithoutAPrompt) {
    // A full raw chunk is 17 + 4096 = 4113 bytes, which leaves 37 bytes at the end of a part of
    // 4150 and 87 at the end of one of 4200.
    backed_up({4150, 4200});  // three parts, chunks starting in short tails
    EXPECT_TRUE(restore());
    // Comparing inside EXPECT_TRUE keeps thousands of binary bytes out of a failure message.
    EXPECT_TRUE(bytes_of(in_folder(calendar)) == original_calendar);
    EXPECT_TRUE(bytes_of(in_folder(days)) == original_days);
    for (const std::string& ix : calendar_index) EXPECT_FALSE(rt::fs::file_exists(in_folder(ix))) << ix;
    struct stat st {};
    ASSERT_EQ(::stat(native(in_folder(calendar)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(ui.count("ODTWARZANIE faza"), 0);
    EXPECT_EQ(ui.count("Odtwarzanie poprawne!"), 1);
}

TEST_F(Restore, AMissingPartIsAskedForOnItsDrive) {
    backed_up({4150, 4200});
    rt::fs::erase_file("A:\\ARC_DOVU.002");
    ui.once = {{"ODTWARZANIE faza"_cp, 1}};  // "Odtwarzaj" once: the part is still missing
    ui.rules.push_back({"ODTWARZANIE faza"_cp, 3});
    ui.rules.push_back({"Przerwać odtwarzanie?"_cp, 2});
    EXPECT_FALSE(restore());
    // The question comes once at first and again after the fruitless retry, where answer 3 gives
    // up. The warning that the part is missing belongs to the retry alone, hence two against one.
    EXPECT_EQ(ui.count("ODTWARZANIE faza 2;;Dyskietka: 2 z napędu: A:"_cp), 2) << ui.joined();
    EXPECT_EQ(ui.count("UWAGA - brak zbioru zbiór: A:\\ARC_DOVU.002 w napędzie: A;;"_cp), 1) << ui.joined();
}

TEST_F(Restore, DamagedOrPartialArchivesInstallNothing) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string reason;
    } cases[] = {
        {"flipped byte",
         [this] {
             std::string p = bytes_of("A:\\ARC_DOVU.001");
             // Skips the first chunk (17 + 4096), then the header of the second (17), and flips
             // one bit 100 bytes into its payload. The header stays intact, so only the checksum
             // can reveal the damage.
             p[4096 + 17 + 17 + 100] ^= 0x01;
             put_bytes("A:\\ARC_DOVU.001", p);
         },
         "Błąd sumy kontrolnej!;Pozycja: "_cp},
        {"missing part 2", [] { rt::fs::erase_file("A:\\ARC_DOVU.002"); }, "A:\\ARC_DOVU.002"},
        {"part of another archive",
         [this] {
             std::string p = bytes_of("A:\\ARC_DOVU.002");
             p[4] ^= 0x01;  // the first chunk's id
             put_bytes("A:\\ARC_DOVU.002", p);
         },
         "Katalog archiwum niezgodny z zbiorem archiwum!"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case makes a new archive, so the damage of the previous one does not carry over. A
        // first part of 9000 bytes cannot hold both tables, so there is a second part to remove or
        // alter.
        backed_up({9000});
        c.damage();
        // A new TestUi drops the messages of the previous case, so the counts below start from
        // zero. It also drops the rules, which is why SetUp is called again before the extra ones
        // are added.
        ui = TestUi{};
        SetUp();
        ui.rules.push_back({"ODTWARZANIE faza"_cp, 3});
        ui.rules.push_back({"Przerwać odtwarzanie?"_cp, 2});
        EXPECT_FALSE(restore());
        expect_untouched();
        EXPECT_EQ(ui.count("Odtwarzanie przerwane - żaden zbiór nie został odtworzony!;;"_cp), 1) << ui.joined();
        EXPECT_GE(ui.count(c.reason), 1) << ui.joined();
        // The closing message must also say which file was at fault, recognised here by its
        // folder. If several messages contain the phrase, the last one decides.
        bool names_file = false;
        for (const std::string& m : ui.asked)
            if (m.find("żaden zbiór"_cp) != std::string::npos) names_file = m.find(kFolder) != std::string::npos;
        EXPECT_TRUE(names_file) << ui.joined();
    }
}

TEST_F(Restore, HostileCataloguesAreRefusedAndNothingIsTouched) {
    Catalogue good = backed_up();
    auto file0 = [](rt::Value& v) -> rt::Array& {
        return v.array_items()[7].array_items()[0].array_items()[5].array_items()[0].array_items();
    };
    const std::string bad_name = "Błąd odczytu katalogu archiwum!;Niedozwolona nazwa zbioru: "_cp;
    // Each function builds the whole text of the catalogue file. The first three change one name
    // in an otherwise good catalogue; the last two announce 999999999 items or characters with
    // hardly anything behind them, and must end in the ordinary read error.
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        std::string message;
    } cases[] = {
        {"parent folders",
         [&] {
             rt::Value v = good.to_value();
             file0(v)[0] = rt::Value("..\\..\\EVIL.DBF");
             return hr::A2S(v);
         },
         bad_name + "..\\..\\EVIL.DBF"},
        {"absolute path",
         [&] {
             rt::Value v = good.to_value();
             file0(v)[0] = rt::Value("\\EVIL.DBF");
             return hr::A2S(v);
         },
         bad_name + "\\EVIL.DBF"},
        {"index name",
         [&] {
             rt::Value v = good.to_value();
             file0(v)[12] = rt::Value::array({rt::Value("../../EVIL.NTX")});
             return hr::A2S(v);
         },
         bad_name + "../../EVIL.NTX"},
        {"truncated",
         [&] {
             const std::string t = hr::A2S(good.to_value());
             return t.substr(0, t.size() / 2);
         },
         "Błąd odczytu katalogu archiwum!"_cp},
        {"huge count", [] { return std::string("A999999999 N1 1"); }, "Błąd odczytu katalogu archiwum!"_cp},
        {"huge text", [] { return std::string("C999999999 abc"); }, "Błąd odczytu katalogu archiwum!"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_bytes("A:\\ARC_DOVU.000", c.bytes());
        // Taken after the bad catalogue is written, so that file is in both sets and only what the
        // restore itself creates or deletes makes a difference.
        const std::set<std::string> before = tree();
        // After refusing a catalogue the restore asks for the drive again. The one-time answers
        // lead it to the bad catalogue, and the 0 that remains for the drive question lets it
        // finish instead of going round again.
        ui.once = {{"Wybierz napęd:"_cp, 1}, {"Wybierz zbiór archiwum"_cp, 1}};
        ui.rules = {{"Wybierz napęd:"_cp, 0}};
        ui.asked.clear();
        EXPECT_FALSE(restore());
        EXPECT_EQ(ui.count(c.message), 1) << ui.joined();
        EXPECT_EQ(tree(), before);
        expect_untouched();
    }
}

TEST_F(Restore, SkippingAGroupAtTheFolderStepReportsError3) {
    backed_up();
    put_bytes("C:\\PLIK", "a file where the folder should be");
    // C:\PLIK is a plain file, so no folder can be made below it. The path changes after the
    // backup, which means the restore has to follow the current class entry; answer 2 then skips
    // the group.
    hr::dataset_state().current.classes[0].path = "C:\\PLIK\\KAL\\";
    ui.rules.push_back({"Brak dostępu do katalogu: "_cp, 2});
    // Skipping a group still counts as a completed restore, so the call returns true and the
    // closing message appears. Answer 1 there opens the report, the place where the skipped
    // group's error 3 can be read.
    ui.once = {{"Odtwarzanie poprawne!"_cp, 1}};
    EXPECT_TRUE(restore());
    expect_untouched();
    ASSERT_EQ(ui.reports.size(), 1u);
    std::string text;
    for (const std::string& l : ui.reports[0].lines) text += l + "\n";
    EXPECT_NE(text.find(" Błąd odtwarzania: "_cp + hr::ERRDOSDESC(3)), std::string::npos) << rt::cp852_to_utf8(text);
    EXPECT_EQ(ui.reports[0].title, "Raport odtwarzania archiwum: ARC_DOVU");
}

TEST_F(Restore, ATableAnotherHolderHasOpenStopsTheRestore) {
    backed_up();
    // A flock belongs to the open file, not to the process, so this second handle conflicts with
    // the restore even within one process. It has to stay open until the restore has returned.
    rt::dbf::OsFile other = rt::dbf::OsFile::open(native(in_folder(days)).string(), false);
    ASSERT_TRUE(other.try_flock(false));
    ui.rules.push_back({"Brak dostępu do zbioru: "_cp, 3});
    EXPECT_FALSE(restore());
    EXPECT_EQ(ui.count("Brak dostępu do zbioru: "_cp + in_folder(days) + ";Błąd: "_cp + hr::ERRDOSDESC(32)), 1)
        << ui.joined();
    expect_untouched();
    // The table is still locked by the other handle here. What must be gone is the restore's own
    // hold on the folder, even though the run was stopped.
    EXPECT_TRUE(hr::ISPATHFREE(kFolder));
}

}  // namespace

namespace {

// What another station's opener sees of the folder: free (1) or held (0), asked from a process of its own.
int folder_free_elsewhere(const char* folder) {
    // The answer travels as the exit status of the child. A child ended by a signal gives 128 plus
    // the signal number, which matches neither 1 nor 0, so a crash cannot pass for an answer.
    const pid_t pid = testsupport::spawn([folder] { return hr::ISPATHFREE(folder) ? 1 : 0; });
    return testsupport::wait_for(pid);
}

TEST_F(Restore, AnotherProcessIsKeptOutOfTheFoldersForTheWholeRun) {
    put_bytes(in_folder(calendar), original_calendar);
    put_bytes(in_folder(days), original_days);
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi backup_ui;
    std::vector<int> seen;
    // Asked at every progress step of the backup, and below of the restore, so a hold that is
    // dropped partway through either run shows up as a 1 in the list.
    backup_ui.on_progress = [&] { seen.push_back(folder_free_elsewhere(kFolder)); };
    ASSERT_TRUE(ARCHIVE(backup_ui, c, s));
    EXPECT_EQ(folder_free_elsewhere(kFolder), 1);
    put_bytes(in_folder(calendar), "changed");
    ui.on_progress = [&] { seen.push_back(folder_free_elsewhere(kFolder)); };
    EXPECT_TRUE(restore());
    EXPECT_EQ(folder_free_elsewhere(kFolder), 1);
    // Without this the loop below would pass on an empty list, had progress never been reported.
    ASSERT_GE(seen.size(), 2u);
    for (int free : seen) EXPECT_EQ(free, 0);
    EXPECT_TRUE(bytes_of(in_folder(calendar)) == original_calendar);
    EXPECT_TRUE(bytes_of(in_folder(days)) == original_days);
}

}  // namespace

namespace {

// A forged archive whose last file claims a thousand more chunks, each a packed block of 4096 bytes in 53: the
// restore writes no more of it than the catalogue says was stored, and installs nothing.
TEST_F(Restore, AnArchiveThatExpandsBeyondItsRecordedSizeIsRefusedAtThatSize) {
    Catalogue c = backed_up();
    // Finds the file stored last, by highest part and then highest offset. Chunks appended to the
    // end of the last part are read as a continuation of that file, so its entry is the one to
    // alter.
    FileRecord* last = nullptr;
    for (GroupRecord& g : c.groups)
        for (FileRecord& f : g.files)
            if (f.chunks > 0 && (!last || f.first_part > last->first_part ||
                                 (f.first_part == last->first_part && f.offset > last->offset)))
                last = &f;
    ASSERT_NE(last, nullptr);
    const std::int64_t stored = last->stored;
    std::int64_t largest_stored = 0;
    for (const GroupRecord& g : c.groups)
        for (const FileRecord& f : g.files) largest_stored = std::max(largest_stored, f.stored);
    const std::string part = "A:\\ARC_DOVU.00" + std::to_string(c.parts);
    std::string bytes = bytes_of(part);
    // 4096 equal bytes pack into 53, and the header makes it 70. A thousand of these add only
    // 70000 bytes to the part but would unpack to 4096000.
    const std::string bomb = make_chunk(std::string(kBlockSize, '\0'), c.id, kMethodPacked);
    ASSERT_LT(bomb.size(), 80u);
    for (int i = 0; i < 1000; ++i) bytes += bomb;
    put_bytes(part, bytes);
    // Only the chunk count grows; the stored length stays as it was. The catalogue therefore still
    // passes its own check, which limits the stored length to 4096 per chunk, and the excess can
    // be noticed only while the chunks are being unpacked.
    last->chunks += 1000;
    put_bytes("A:\\ARC_DOVU.000", hr::A2S(c.to_value()) + std::to_string(c.id));
    std::uintmax_t largest = 0;
    // Watches the temporary files while the restore writes them, because they are gone by the time
    // it returns.
    ui.on_progress = [&] {
        for (const auto& e : std::filesystem::directory_iterator(native(kFolder)))
            if (e.path().extension() == ".$$$") largest = std::max(largest, std::filesystem::file_size(e.path()));
    };
    EXPECT_FALSE(restore());
    // The bound is the largest file of the archive rather than the altered one, since the other
    // table may rightly be written out in full before the excess is met.
    EXPECT_LE(largest, static_cast<std::uintmax_t>(largest_stored));
    expect_untouched();
    EXPECT_EQ(ui.count("zbiór dłuższy niż zapisany w katalogu ("_cp + std::to_string(stored) + "B)"), 1) << ui.joined();
}

}  // namespace

namespace {

// A restore onto a disk without room for a file says so before writing anything of it, and installs nothing.
TEST_F(Restore, ADiskWithoutRoomIsNamedBeforeAnythingIsWritten) {
    testsupport::SmallDisk disk(256 * 1024);
    if (!disk.ready()) GTEST_SKIP() << "mounting a small disk needs the right to mount";
    backed_up();
    // the group's folder lies on the small disk, which is full
    const std::filesystem::path folder = native("C:\\DANE\\KAL");
    // The folder moves to the small disk behind a symbolic link, so its DOS path stays the same
    // for the restore. The copying must come before fill, which leaves no room, and
    // expect_untouched later reads the tables through the link.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        std::filesystem::copy_file(e.path(), disk.path() / e.path().filename());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory_symlink(disk.path(), folder);
    disk.fill();
    EXPECT_FALSE(restore());
    EXPECT_EQ(ui.count("Brak miejsca na dysku dla zbioru: "_cp), 1) << ui.joined();
    expect_untouched();
}

}  // namespace
