#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_internal.hpp"
#include "archive/chunk_codec.hpp"
#include "archive_fixture.hpp"
#include "catalog/opener.hpp"
#include "common/arraytext.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/format/strings.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/users/user.hpp"
#include "support/small_disk.hpp"

namespace {

using namespace hr::arc;

class Backup : public ArchiveFixture {
protected:
    // Names and statuses of the group's records.
    static std::vector<std::string> names(const GroupRecord& g) {
        std::vector<std::string> out;
        for (const FileRecord& f : g.files) out.push_back(f.name);
        return out;
    }
};

TEST_F(Backup, ChunksPerFileAndTheCatalogueWrittenLast) {
    put_bytes(in_folder(calendar), pattern(8192, 1));
    put_bytes(in_folder(days), "");
    Catalogue c = calendar_catalogue();
    ASSERT_EQ(c.groups.size(), 1u);
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ASSERT_TRUE(ARCHIVE(ui, c, s, capped({})));
    EXPECT_TRUE(markers_held);
    EXPECT_TRUE(hr::ISPATHFREE(kFolder));
    const GroupRecord& g = c.groups[0];
    for (const FileRecord& f : g.files) {
        if (f.name == calendar) {
            EXPECT_EQ(f.chunks, 2);
            EXPECT_EQ(f.stored, 8192);
            EXPECT_EQ(f.status, 0);
            EXPECT_EQ(f.first_part, 1);
            EXPECT_EQ(f.offset, 0);
        }
        if (f.name == days) {
            EXPECT_EQ(f.chunks, 0);
            EXPECT_EQ(f.status, 0);
        }
    }
    EXPECT_EQ(bytes_of("A:\\ARC_DOVU.001").size(), 2 * (kHeaderSize + 4096));
    const std::string cat = bytes_of("A:\\ARC_DOVU.000");
    const std::string digits = std::to_string(c.id);
    EXPECT_EQ(cat.substr(cat.size() - digits.size()), digits);
    rt::Value back;
    ASSERT_TRUE(hr::READARRAY("A:\\ARC_DOVU.000", back));
    EXPECT_EQ(hr::A2S(back), hr::A2S(c.to_value()));
    EXPECT_EQ(c.parts, 1);
    EXPECT_EQ(ui.count("Archiwacja zakończona poprawnie!"_cp), 1);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].title, "ARCHIWACJA - faza 1");
}

TEST_F(Backup, AFullMediumKeepsTheShortTailAndTheNextPartStartsWithTheWholeChunk) {
    put_bytes(in_folder(calendar), pattern(4096, 2));
    put_bytes(in_folder(days), pattern(100, 3));
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ASSERT_TRUE(ARCHIVE(ui, c, s, capped({4150})));
    const std::string p1 = bytes_of("A:\\ARC_DOVU.001"), p2 = bytes_of("A:\\ARC_DOVU.002");
    EXPECT_EQ(p1.size(), 4150u);
    const std::string days_chunk = make_chunk(pattern(100, 3), c.id, kMethodStored);
    EXPECT_EQ(p2, days_chunk);
    EXPECT_EQ(p1.substr(4113), days_chunk.substr(0, 37));
    for (const FileRecord& f : c.groups[0].files) {
        if (f.name == days) {
            EXPECT_EQ(f.first_part, 1);
            EXPECT_EQ(f.offset, 4113);
        }
    }
    EXPECT_EQ(c.parts, 2);
    ASSERT_EQ(ui.dialogs.size(), 2u);
    EXPECT_EQ(ui.dialogs[1].part, 2);
}

// A hard disk that fills up: the part that filled it is kept with its short tail, the disk is named as full, and a
// part that cannot take one chunk is not left behind empty: the same part is asked for again until there is room
// (here the person frees some after the second refusal) or the person stops.
TEST_F(Backup, AFullDiskIsNamedAndLeavesNoEmptyPart) {
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "room freed" : "stopped");
        for (const auto& e : std::filesystem::directory_iterator(native("A:\\"))) std::filesystem::remove(e.path());
        put_bytes(in_folder(calendar), pattern(12000, 2));
        put_bytes(in_folder(days), pattern(100, 3));
        Catalogue c = calendar_catalogue();
        RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
        TestUi ui;
        long room = 9000;
        int refused = 0;
        ui.on_ask = [&](std::string_view m) {
            if (m.find("nie mieści się na nim"_cp) == std::string_view::npos || ++refused < 2) return;
            if (freed)
                room = 1 << 20;
            else
                ui.cancel_dialogs = 1;
        };
        ui.rules = {{"Przerwać archiwowanie?"_cp, 2}};
        EXPECT_EQ(ARCHIVE(ui, c, s, disk_of(room)), freed);
        EXPECT_EQ(ui.count("Brak miejsca na dysku A:!;Część 1 archiwum zapełniła nośnik."_cp), 1) << ui.joined();
        EXPECT_EQ(ui.count("Brak miejsca na dysku A:!;Część 2 archiwum nie mieści się na nim."_cp), 2) << ui.joined();
        EXPECT_FALSE(rt::fs::file_exists("A:\\ARC_DOVU.003"));
        std::vector<int> parts;
        for (const TestUi::Dialog& d : ui.dialogs) parts.push_back(d.part);
        EXPECT_EQ(parts, (std::vector<int>{1, 2, 2, 2})) << ui.joined();
        if (freed) {
            EXPECT_EQ(c.parts, 2);
            EXPECT_EQ(bytes_of("A:\\ARC_DOVU.001").size(), 9000u);
            const std::string whole = make_chunk(pattern(12000, 2).substr(8192), c.id, kMethodStored);
            EXPECT_EQ(bytes_of("A:\\ARC_DOVU.002").substr(0, whole.size()), whole);
            EXPECT_TRUE(rt::fs::file_exists("A:\\ARC_DOVU.000"));
        } else {
            // Stopped: the drive as it was, without a part of an archive that has no catalogue.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(native("A:\\")),
                                    std::filesystem::directory_iterator()),
                      0);
        }
    }
}

// An old archive of the name is replaced only by a complete new one: a run stopped on a full disk (after its first
// part was put in place for a change of medium) puts the old archive back whole, leaving nothing of its own.
TEST_F(Backup, AStoppedRunOverAnOldArchivePutsItBack) {
    put_bytes(in_folder(calendar), pattern(12000, 4));
    put_bytes(in_folder(days), pattern(10, 5));
    put_bytes("A:\\ARC_DOVU.001", "old");
    put_bytes("A:\\ARC_DOVU.000", "old");
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ui.rules = {{"już istnieje"_cp, 1}, {"Przerwać archiwowanie?"_cp, 2}};
    ui.on_ask = [&](std::string_view m) {
        if (m.find("zapełniła nośnik"_cp) != std::string_view::npos) ui.cancel_dialogs = 1;
    };
    EXPECT_FALSE(ARCHIVE(ui, c, s, capped({9000})));
    EXPECT_EQ(ui.count("już istnieje"_cp), 1);
    EXPECT_EQ(bytes_of("A:\\ARC_DOVU.000"), "old");
    EXPECT_EQ(bytes_of("A:\\ARC_DOVU.001"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(native("A:\\")), std::filesystem::directory_iterator()),
              2);
}

TEST_F(Backup, PackedBlocksOfBlanks) {
    put_bytes(in_folder(calendar), std::string(4096, ' '));
    put_bytes(in_folder(days), "");
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ui.compression = 2;
    ASSERT_TRUE(ARCHIVE(ui, c, s));
    EXPECT_EQ(bytes_of("A:\\ARC_DOVU.001"), make_chunk(std::string(4096, ' '), c.id, kMethodPacked));
    EXPECT_EQ(bytes_of("A:\\ARC_DOVU.001").size(), kHeaderSize + 53);
}

TEST_F(Backup, AnExistingArchiveIsOverwrittenOnlyAfterOneYes) {
    put_bytes(in_folder(calendar), pattern(10, 4));
    put_bytes(in_folder(days), pattern(10, 5));
    put_bytes("A:\\ARC_DOVU.001", "old");
    put_bytes("A:\\ARC_DOVU.000", "old");
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ui.once = {{"już istnieje"_cp, 2}};
    ui.rules = {{"już istnieje"_cp, 1}};
    ASSERT_TRUE(ARCHIVE(ui, c, s));
    EXPECT_EQ(ui.count("UWAGA - archiwum w zbiorze: A:ARC_DOVU już istnieje!"_cp), 2);
    EXPECT_EQ(ui.dialogs.size(), 2u);  // "Nie" came back to the dialog
    EXPECT_NE(bytes_of("A:\\ARC_DOVU.000"), "old");
    EXPECT_NE(bytes_of("A:\\ARC_DOVU.001"), "old");
    // The old files kept aside until then are gone, and nothing written beside is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(native("A:\\")), std::filesystem::directory_iterator()),
              2);
}

TEST_F(Backup, CancellingTheDialogAsksBeforeStopping) {
    put_bytes(in_folder(calendar), pattern(10, 4));
    put_bytes(in_folder(days), pattern(10, 5));
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ui.cancel_dialogs = 2;
    ui.once = {{"Przerwać archiwowanie?"_cp, 1}};
    ui.rules = {{"Przerwać archiwowanie?"_cp, 2}};
    EXPECT_FALSE(ARCHIVE(ui, c, s));
    EXPECT_TRUE(s.aborted);
    EXPECT_EQ(ui.dialogs.size(), 2u);
    EXPECT_FALSE(rt::fs::file_exists("A:\\ARC_DOVU.000"));
    EXPECT_TRUE(hr::ISPATHFREE(kFolder));
}

TEST_F(Backup, MasksMissingFilesAndTheReport) {
    put_bytes(in_folder("RB.TXT"), "bb");
    put_bytes(in_folder("RA.TXT"), "a");
    put_bytes(in_folder("RC.TXT"), "ccc");
    Catalogue c = ARCCREATE(6, std::string(" 1"));
    ARCADD_GROUP(c, "ODDZ", 1);
    ARCADD_SET(c, 1, "Zestaw 10", 10);
    ARCADD_CLASS(c, 10, "00_KAL", 7);
    ARCADDGROUP(c, "Maski", kFolder, 7, "00_KAL");
    ARCADDFILE(c, "R*.TXT", 1);
    ARCADDFILE(c, "OPT.TXT", 2);
    ARCADDFILE(c, "REQ.TXT", 1);
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ui.once = {{"Archiwum wykonane!"_cp, 1}};
    ASSERT_TRUE(ARCHIVE(ui, c, s));
    const GroupRecord& g = c.groups[0];
    EXPECT_EQ(names(g), (std::vector<std::string>{"RA.TXT", "RB.TXT", "RC.TXT", "OPT.TXT", "REQ.TXT"}));
    EXPECT_EQ(g.files[1].size, 2);
    EXPECT_EQ(g.files[2].chunks, 1);
    EXPECT_EQ(g.files[2].offset, 2 * static_cast<std::int64_t>(kHeaderSize) + 3);
    EXPECT_FALSE(g.files[3].status.has_value());
    EXPECT_EQ(g.files[4].status, 2);
    EXPECT_EQ(ui.count("Brak zbioru: C:\\DANE\\KAL\\REQ.TXT;Zbiór nie zostanie zaarchiwowany!"_cp), 1);
    EXPECT_EQ(g.total, 6);
    ASSERT_EQ(ui.reports.size(), 1u);
    const Report& r = ui.reports[0];
    EXPECT_EQ(r.title, "Raport tworzenia archiwum: ARC_DOVU");
    std::string text;
    for (const std::string& l : r.lines) text += l + "\n";
    EXPECT_EQ(text.find("OPT.TXT"), std::string::npos);
    EXPECT_NE(text.find("REQ.TXT"), std::string::npos);
    EXPECT_NE(text.find(" UWAGA! - Błąd archiwacji: "_cp + hr::ERRDOSDESC(2)), std::string::npos);
    EXPECT_NE(text.find("UWAGA - błędy w czasie archiwacji!"_cp), std::string::npos);
    EXPECT_NE(text.find("1. Grupa danych: Maski"), std::string::npos);
    EXPECT_NE(text.find("RA.TXT"), std::string::npos);
}

// Files this module never makes are not asked about: a mask matching nothing names no file; a table another module
// creates, or a form of a forms folder, is missing wherever that module or those forms are not installed. Neither
// is an error of the backup.
TEST_F(Backup, FilesThisModuleNeverMakesAreNotAskedFor) {
    put_bytes(in_folder("RA.TXT"), "a");
    Catalogue c = ARCCREATE(6, std::string(" 1"));
    ARCADD_GROUP(c, "ODDZ", 1);
    ARCADD_SET(c, 1, "Zestaw 10", 10);
    ARCADD_CLASS(c, 10, "00_ZA2", 7);
    ARCADDGROUP(c, "Zatrudnienie", kFolder, 7, "00_ZA2");
    ARCADDFILE(c, "RA.TXT", 1);
    ARCADDFILE(c, "{AN*.FRM", 1);
    ARCADDFILE(c, "PLASUM.DBF", 1);
    ARCADDFILE(c, "REQ.TXT", 1);
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ui.once = {{"Archiwum wykonane!"_cp, 1}};
    ASSERT_TRUE(ARCHIVE(ui, c, s));
    const GroupRecord& g = c.groups[0];
    ASSERT_EQ(names(g), (std::vector<std::string>{"RA.TXT", "{AN*.FRM", "PLASUM.DBF", "REQ.TXT"}));
    EXPECT_EQ(g.files[0].status, 0);
    EXPECT_FALSE(g.files[1].status.has_value());
    EXPECT_FALSE(g.files[2].status.has_value());
    EXPECT_EQ(g.files[3].status, 2);
    EXPECT_EQ(g.files[1].flag, 2) << "recorded as optional, so a restore does not call the archive incomplete";
    EXPECT_EQ(g.files[2].flag, 2);
    EXPECT_EQ(g.files[3].flag, 1);
    EXPECT_EQ(ui.count("Brak zbioru: "_cp), 1);
    EXPECT_EQ(ui.count("Brak zbioru: C:\\DANE\\KAL\\REQ.TXT;Zbiór nie zostanie zaarchiwowany!"_cp), 1);
    ASSERT_EQ(ui.reports.size(), 1u);
    std::string text;
    for (const std::string& l : ui.reports[0].lines) text += l + "\n";
    EXPECT_EQ(text.find("PLASUM.DBF"), std::string::npos);
    EXPECT_EQ(text.find("{AN"), std::string::npos);
    EXPECT_NE(text.find("REQ.TXT"), std::string::npos);

    // A form of a forms folder that is not there.
    Catalogue forms = ARCCREATE(6, std::string(" 1"));
    ARCADD_GROUP(forms, "ODDZ", 1);
    ARCADD_SET(forms, 1, "Zestaw 10", 10);
    ARCADD_CLASS(forms, 10, "ZR_FKA", 8);
    ARCADDGROUP(forms, "Formularze", kFolder, 8, "ZR_FKA");
    ARCADDFILE(forms, "RA.TXT", 1);
    ARCADDFILE(forms, "{SWFORM.DBF", 1);
    RunState s2 = ARCCONTROL(rt::Value("ARC_DOV2"));
    TestUi ui2;
    ui2.once = {{"Archiwum wykonane!"_cp, 1}};
    ASSERT_TRUE(ARCHIVE(ui2, forms, s2));
    EXPECT_FALSE(forms.groups[0].files[1].status.has_value());
    EXPECT_EQ(ui2.count("Brak zbioru: "_cp), 0);
    EXPECT_EQ(ui2.count("wystąpiły błędy"_cp), 0);
}

TEST_F(Backup, ATableAnotherHolderHasOpenIsAskedFor) {
    put_bytes(in_folder(calendar), pattern(10, 4));
    put_bytes(in_folder(days), pattern(10, 5));
    rt::dbf::OsFile other = rt::dbf::OsFile::open(native(in_folder(calendar)).string(), false);
    ASSERT_TRUE(other.try_flock(false));
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    ui.rules = {{"Brak dostępu do zbioru: "_cp, 2}};
    ASSERT_TRUE(ARCHIVE(ui, c, s));
    EXPECT_EQ(ui.count("Brak dostępu do zbioru: "_cp + in_folder(calendar) + ";" + hr::ERRDOSDESC(32)), 1);
    for (const FileRecord& f : c.groups[0].files) {
        if (f.name == calendar) {
            EXPECT_EQ(f.status, 32);
        }
    }
    EXPECT_EQ(ui.count("Archiwum wykonane!"_cp), 1);
}

TEST_F(Backup, DefaultNameAndDescription) {
    hr::USER_SYSTEM(6);  // the personnel module, as the program has it once logged in: its file classes are archived
    put_bytes(in_folder(calendar), pattern(10, 4));
    put_bytes(in_folder(days), pattern(10, 5));
    TestUi ui;
    ui.rules = {{"Archiwacja zestawu danych: ODDZ, Zestaw 10"_cp, 2}};
    ui.picks = {ArchiveUi::Picked{{}, 1}};  // none marked: the highlighted group
    ASSERT_TRUE(MODULEARCHIVE(ui, std::vector<std::string>{"00_KAL"}));
    EXPECT_TRUE(rt::fs::file_exists("A:\\ARC_DOVU.001"));
    rt::Value cat;
    ASSERT_TRUE(hr::READARRAY("A:\\ARC_DOVU.000", cat));
    EXPECT_EQ(cat.array_items()[4], rt::Value("Archiwacja danych modułu Dovur"_cp));
    ASSERT_EQ(ui.picked_items.size(), 1u);
    EXPECT_EQ(ui.picked_items[0].label, rt::fmt::padr("Kalendarze", 20) + " Kalendarze firmy");
}

}  // namespace

namespace {

// The same on a real disk that fills up (a small tmpfs as drive A): the kernel's short write and ENOSPC end part 1,
// the disk is named as full, and once the person has made room the archive is complete and restores.
TEST_F(Backup, ARealDiskThatFillsUp) {
    testsupport::SmallDisk disk(64 * 1024);
    if (!disk.ready()) GTEST_SKIP() << "mounting a small disk needs the right to mount";
    disk.map_as('A');
    const std::string table = pattern(90000, 6);
    put_bytes(in_folder(calendar), table);
    put_bytes(in_folder(days), pattern(100, 7));
    Catalogue c = calendar_catalogue();
    RunState s = ARCCONTROL(rt::Value("ARC_DOVU"));
    TestUi ui;
    testsupport::TempDir saved;
    std::vector<std::uintmax_t> part1;
    ui.on_ask = [&](std::string_view m) {
        if (m.find("zapełniła nośnik"_cp) != std::string_view::npos) {
            // the person takes part 1 elsewhere, as a full diskette is taken out, and the disk is empty again
            part1.push_back(std::filesystem::file_size(disk.path() / "ARC_DOVU.001"));
            std::filesystem::copy_file(disk.path() / "ARC_DOVU.001", saved / "ARC_DOVU.001");
            std::filesystem::remove(disk.path() / "ARC_DOVU.001");
        }
    };
    ASSERT_TRUE(ARCHIVE(ui, c, s));
    ASSERT_EQ(part1.size(), 1u) << ui.joined();
    EXPECT_GT(part1[0], 40000u);
    EXPECT_EQ(c.parts, 2);
    EXPECT_EQ(ui.count("Brak miejsca na dysku A:!"_cp), 1) << ui.joined();
    EXPECT_TRUE(std::filesystem::exists(disk.path() / "ARC_DOVU.000"));
}

}  // namespace
