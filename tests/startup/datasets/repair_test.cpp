/*
 * Tests CHKDUPLSTR, which looks for a column name occurring twice in a table, asks which of the
 * two columns to drop and rebuilds the table without it, keeping the old one as a .BAK copy on
 * request. SetUp builds such a table for each case. The keys answering the boxes are queued before
 * the call, in the order of the questions, and the files on disk are compared afterwards. A
 * refusal or a failure must leave the table byte for byte as it was.
 */
#include "startup/datasets/repair.hpp"

#include <gtest/gtest.h>

#include "catalog/holder.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/dbf/workarea.hpp"
#include "screen/dialogs/dialog.hpp"
#include "tests/startup/startup_fixture.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

class TableRepair : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        hr::install_dialog_hooks();
        // KADRY.DBF with NAZWA twice; three rows, the second deleted.
        rt::dbf::Workspace::create(
            path(), {fld("NR", 'N', 3), fld("NAZWA", 'C', 10), fld("NAZWB", 'C', 4), fld("UWAGI", 'C', 6)});
        // Another program wrote the name twice: the third field descriptor renamed in place.
        std::string bytes = bytes_of("KADRY.DBF");
        // The header takes 32 bytes and each field descriptor 32 more, starting with the name.
        // Skipping two descriptors and four letters gives byte 100, the final B of NAZWB, which
        // turns it into NAZWA.
        bytes[32 + 2 * 32 + 4] = 'A';
        put_bytes("KADRY.DBF", bytes);
        auto t = rt::dbf::Table::open(path(), {rt::dbf::OpenMode::Exclusive, false});
        for (const char* row : {"  1Kowalski  AAAAuwaga1", "  2Nowak     BBBBuwaga2", "  3Wisniewski CCCuwaga3"}) {
            // The first byte of a record is the deletion flag, a blank meaning a live row; SetUp
            // puts '*' there for row 2.
            std::string rec = " " + std::string(row);
            rec.resize(t->record_len(), ' ');
            t->append_record(rec.data());
        }
        std::string rec(t->record_len(), ' ');
        t->read_record(2, rec.data());
        rec[0] = '*';
        t->write_record(2, rec.data());
    }
    std::string path() const { return native("KADRY.DBF").string(); }
    static rt::dbf::FieldDef fld(const char* name, char type, int len) {
        rt::dbf::FieldDef f;
        f.name = name;
        f.type = type;
        f.len = len;
        return f;
    }
    std::vector<std::string> names_now() {
        std::vector<std::string> n;
        auto t = rt::dbf::Table::open(path(), {rt::dbf::OpenMode::Shared, true});
        for (const auto& f : t->fields()) n.push_back(f.name);
        return n;
    }
    // Returns the raw record, flag included. After the repair NR is at 1, NAZWA at 4 and UWAGI at
    // 14, so 16 characters from 4 cover the last two.
    std::string record(std::uint32_t r) {
        auto t = rt::dbf::Table::open(path(), {rt::dbf::OpenMode::Shared, true});
        std::string rec(t->record_len(), ' ');
        t->read_record(r, rec.data());
        return rec;
    }
    // Declared before install, which takes its console, and therefore destroyed after it.
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install{hc.console()};
};

TEST_F(TableRepair, RepeatedColumnIsDroppedAndTheRowsKept) {
    // Drop column 3 (the second NAZWA), keep the copy.
    hc.input().push_keys({key::Right, key::Enter, key::Right, key::Enter});
    ASSERT_TRUE(hr::CHKDUPLSTR("KADRY.DBF"));
    EXPECT_EQ(names_now(), (std::vector<std::string>{"NR", "NAZWA", "UWAGI"}));
    // The AAAA of the dropped column is gone and UWAGI has closed up to NAZWA.
    EXPECT_EQ(record(1), "   1Kowalski  uwaga1");
    EXPECT_EQ(record(2)[0], '*');  // record numbers stay, so do the indexes
    EXPECT_EQ(record(3).substr(4, 16), "Wisniewskiuwaga3");
    EXPECT_TRUE(rt::fs::file_exists("KADRY.BAK"));
    // The files left are the table and its copy.
    auto left = rt::fs::list_dir("");
    EXPECT_EQ(left.size(), 2u);
    // Nothing repeated any more: nothing asked.
    EXPECT_TRUE(hr::CHKDUPLSTR("KADRY.DBF"));
}

TEST_F(TableRepair, CopyInTheWayIsAskedAboutAndCancelLeavesTheTable) {
    put_bytes("KADRY.BAK", "stara kopia");
    // Column 2 goes; the old copy may not be deleted: nothing changes.
    hc.input().push_keys({key::Enter, key::Right, key::Enter, key::Enter});
    const std::string before = bytes_of("KADRY.DBF");
    EXPECT_FALSE(hr::CHKDUPLSTR("KADRY.DBF"));
    EXPECT_EQ(bytes_of("KADRY.DBF"), before);
    EXPECT_EQ(bytes_of("KADRY.BAK"), "stara kopia");
    // Still just the table and the old copy: no work file stays behind after the refusal.
    EXPECT_EQ(rt::fs::list_dir("").size(), 2u);
    // "Rezygnacja" at the first question.
    hc.input().push_keys({key::Right, key::Right, key::Enter});
    EXPECT_FALSE(hr::CHKDUPLSTR("KADRY.DBF"));
    EXPECT_EQ(bytes_of("KADRY.DBF"), before);
}

TEST_F(TableRepair, TableOpenElsewhereIsNotReplaced) {
    const std::string before = bytes_of("KADRY.DBF");
    cattest::Holder other([&] {
        static std::unique_ptr<rt::dbf::Table> held;
        // The static pointer keeps the table open after the lambda has returned.
        held = rt::dbf::Table::open(path(), {rt::dbf::OpenMode::Shared, true});
        return true;
    });
    ASSERT_TRUE(other.taken());
    // Column 3 goes, and this time the copy question gets its first button, so no .BAK is expected
    // below.
    hc.input().push_keys({key::Right, key::Enter, key::Enter});
    EXPECT_FALSE(hr::CHKDUPLSTR("KADRY.DBF"));
    EXPECT_EQ(bytes_of("KADRY.DBF"), before);
    EXPECT_EQ(rt::fs::list_dir("").size(), 1u);
}

}  // namespace
