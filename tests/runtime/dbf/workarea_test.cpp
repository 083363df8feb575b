// Work areas over the reference table: positioning with hidden deleted records and filters, typed field access,
// writes under locks, appends, aliases, sharing conflicts and the driver hook's event sequence.
#include "fixture_util.hpp"

#include "runtime/dbf/error.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace rt::dbf;
using rt::operator""_cp;

namespace {

// Each test works on its own copy of the table in a temporary directory, so its writes stay away
// from the reference files. The Workspace, however, is one instance for the whole process: the
// hide-deleted setting lives there and some tests switch it off, which is why SetUp sets it again.
class WorkAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        install_workareas();
        ws().set_hide_deleted(true);
        path = dbftest::copy_fixtures(dir, {"PRACOW.DBF", "PRACOW.DBT"});
    }
    static Workspace& ws() { return Workspace::instance(); }
    // Opens the copy in the given area and selects it, so expressions without an alias work on it.
    // With an empty alias the area is named after the file, PRACOW. The reference is to the area
    // and not to the open table: it stays usable after a close, which the report look-up test
    // relies on.
    WorkArea& open(int area, OpenMode mode = OpenMode::Shared, const std::string& alias = "") {
        ws().use(area, path, alias, {mode, false});
        ws().select(area);
        return ws().area(area);
    }
    // Moves by go_top and skip, so it lists what the hide-deleted setting and the filter let
    // through. It leaves the area at the end of the table; a test that needs a position afterwards
    // has to move again.
    std::vector<std::uint32_t> walk(WorkArea& wa) {
        std::vector<std::uint32_t> out;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) out.push_back(wa.recno());
        return out;
    }
    testsupport::TempDir dir;
    std::string path;
};

}  // namespace

TEST_F(WorkAreaTest, NaturalOrderHidesDeletedRecordsAndHonoursTheFilter) {
    auto& wa = open(1);
    EXPECT_EQ(wa.alias(), "PRACOW");
    auto live = walk(wa);
    // 40 records less the four marked deleted: 7, 17, 26 and 33.
    EXPECT_EQ(live.size(), 36u);
    for (auto r : {7u, 17u, 26u, 33u}) EXPECT_EQ(std::count(live.begin(), live.end(), r), 0) << r;
    ws().set_hide_deleted(false);
    EXPECT_EQ(walk(wa).size(), 40u);
    ws().set_hide_deleted(true);

    wa.set_filter("FIELD->ZWOLN='Z'");
    EXPECT_EQ(wa.filter(), "FIELD->ZWOLN='Z'");
    EXPECT_EQ(walk(wa), (std::vector<std::uint32_t>{3, 6, 9, 15, 21, 32}));
    // DBFILTER() answers for the selected area, which open() made this one.
    EXPECT_EQ(rt::eval_text("DBFILTER()").text(), "FIELD->ZWOLN='Z'");
    // backwards from the end, and BOF at the first visible record
    wa.go_bottom();
    EXPECT_EQ(wa.recno(), 32u);
    wa.skip(-1);
    EXPECT_EQ(wa.recno(), 21u);
    wa.go_top();
    // A step back from the first visible record sets BOF and stays on record 3; it does not land
    // on 1 or 2, which the filter hides.
    wa.skip(-1);
    EXPECT_TRUE(wa.bof());
    EXPECT_EQ(wa.recno(), 3u);
    wa.go_bottom();
    wa.skip(1);
    EXPECT_TRUE(wa.eof());
    // The end of the table is record 41, one past the record count, although the last record the
    // filter shows is 32. The step back from there must look for the previous visible record: 41 -
    // 1 would give 40, which is filtered out.
    EXPECT_EQ(wa.recno(), 41u);
    wa.skip(-1);
    EXPECT_EQ(wa.recno(), 32u);
    wa.set_filter("");
    EXPECT_EQ(wa.filter(), "");
    // GO TO reaches a hidden record; past the end gives EOF with the phantom record number
    wa.go_to(7);
    EXPECT_EQ(wa.recno(), 7u);
    EXPECT_TRUE(wa.deleted());
    wa.go_to(99);
    EXPECT_TRUE(wa.eof());
    EXPECT_EQ(wa.recno(), 41u);
}

TEST_F(WorkAreaTest, TypedFieldValues) {
    auto& wa = open(1);
    wa.go_to(3);
    auto pensja = wa.get("PENSJA");
    ASSERT_TRUE(pensja.is_number());
    EXPECT_EQ(pensja.number(), -150.25);
    // The number carries the width and decimals of its field, 10 and 2 for PENSJA, apart from its
    // value.
    EXPECT_EQ(rt::display_width(pensja.num()), 10);
    EXPECT_EQ(pensja.num().fmt.decimals, 2);
    // The field is found by its name in lower case too, and its text comes with the blanks that
    // fill the 25 places.
    EXPECT_EQ(wa.get("nazwisko").text(), dbftest::dbf_pad("Łukasiewicz"_cp, 25));
    EXPECT_EQ(wa.get("DATA1").date(), rt::Date::from_ymd(1962, 11, 15));
    EXPECT_FALSE(wa.get("AKTYWNY").logical());
    // A memo field gives the text itself, not the ten-character block pointer that the record
    // holds.
    EXPECT_EQ(wa.get("UWAGI").text().size(), 1300u);
    wa.go_to(20);
    EXPECT_EQ(wa.get("ETAT").number(), 0.0);  // asterisks
    wa.go_to(26);
    EXPECT_TRUE(wa.get("DATA1").date().empty());
    EXPECT_FALSE(wa.get("AKTYWNY").logical());
    // through expressions
    wa.go_to(5);
    // FIELD-> reads the selected area at its current record: 00005 followed by the date as
    // 20000229.
    EXPECT_EQ(rt::eval_text("FIELD->NREWID+DTOS(FIELD->DATA1)").text(), "0000520000229");
    EXPECT_EQ(rt::eval_text("PRACOW->PENSJA * 2").number(), 6200.0);
    EXPECT_EQ(rt::eval_text("RECNO()").number(), 5.0);
    EXPECT_EQ(rt::eval_text("ALIAS()").text(), "PRACOW");
    EXPECT_THROW(wa.get("NIEMA"), rt::Error);
}

// Area, field and record numbers out of every range (NaN, infinity, past 2^32) name nothing; they never wrap round to
// a number that does.
TEST_F(WorkAreaTest, NumbersOutOfRangeNameNoAreaFieldOrRecord) {
    // Area 1 has to be in use here: 2^32 + 1 cut to 32 bits is 1, so a number that wrapped round
    // would make USED answer true.
    open(1);
    // 10^400 is too large for a double and becomes infinity; infinity minus infinity is NaN.
    const std::string nan = "(10^400 - 10^400)";
    struct Case {
        std::string expr;
        // The answer for "nothing" depends on the function: an empty text, false, 0, or for
        // FIELDGET a Value without content.
        rt::Value want;
    } cases[] = {
        {"ALIAS(" + nan + ")", rt::Value("")},          {"ALIAS(10^400)", rt::Value("")},
        {"USED(" + nan + ")", rt::Value(false)},        {"USED(2^32 + 1)", rt::Value(false)},
        {"SELECT(" + nan + ")", rt::Value::integer(0)}, {"FIELDNAME(" + nan + ")", rt::Value("")},
        {"FIELDNAME(-10^400)", rt::Value("")},          {"FIELDGET(" + nan + ")", rt::Value()},
        {"ORDKEY(" + nan + ")", rt::Value("")},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::eval_text(c.expr), c.want) << c.expr;
    rt::eval_text("DBGOTO(2^32 + 1)");
    EXPECT_EQ(rt::eval_text("RECNO()").number(), 41.0) << "past the last record, not record 1";
}

TEST_F(WorkAreaTest, ANeededAliasThatIsNotOpenIsTheMissingAliasError) {
    open(1, OpenMode::Shared, "PR");
    // Compared by address: needed_area has to give the workspace's own area, since a copy would
    // move and lock on its own.
    EXPECT_EQ(&needed_area("PR"), &ws().area(1));
    try {
        needed_area("POPS");
        FAIL() << "no error";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().gen_code, rt::EG_NOALIAS);
        // The error names the alias that was asked for, so whoever handles it can tell which table
        // is missing.
        EXPECT_EQ(e.info().operation, "POPS");
    }
}

TEST_F(WorkAreaTest, WritesNeedTheLockAndRefuseTooWideNumbers) {
    auto& wa = open(1);
    wa.go_to(2);
    try {
        wa.put("NAZWISKO", rt::Value("X"));
        ADD_FAILURE() << "write without a lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gen_code(), rt::EG_UNLOCKED);
    }
    // Record 0 stands for the current one, here 2.
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("NAZWISKO", rt::Value("Nowacka"));
    // The value has three decimals and the field two, so it is rounded on the way in, to 1234.57.
    wa.put("PENSJA", rt::Value::number(1234.565, 3));
    try {
        // With the field's three decimals 12.5 becomes 12.500, six characters for five places. The
        // put is refused as a whole and the field keeps its earlier 1.000, which the raw bytes
        // below confirm.
        wa.put("ETAT", rt::Value::number(12.5, 1));
        ADD_FAILURE() << "12.5 fits no N 5.3 field";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gen_code(), rt::EG_DATAWIDTH);
        EXPECT_EQ(e.sub_code(), 1021);
    }
    EXPECT_EQ(wa.get("ETAT").number(), 1.0);  // untouched, never asterisks
    // A text that reads like a date is not converted for a D field; the type has to match.
    EXPECT_THROW(wa.put("DATA1", rt::Value("20200101")), DbError);
    wa.put("UWAGI", rt::Value("nowa notatka\r\ndruga linia"));
    // An empty date is a valid value and is stored as eight blanks.
    wa.put("DATA1", rt::Value(rt::Date()));
    wa.commit();
    wa.unlock_all();
    ws().close(1);

    // Read back through Table after the area is closed, so the checks see the bytes of the file
    // and not the area's record buffer. The offsets count the deletion flag: NAZWISKO is at 6,
    // DATA1 at 46, PENSJA at 54, ETAT at 64 and UWAGI at 70.
    auto t = Table::open(path, {OpenMode::Shared, true});
    std::string rec(t->record_len(), ' ');
    t->read_record(2, rec.data());
    EXPECT_EQ(rec.substr(6, 25), dbftest::dbf_pad("Nowacka", 25));
    EXPECT_EQ(rec.substr(54, 10), "   1234.57");
    EXPECT_EQ(rec.substr(64, 5), "1.000");
    EXPECT_EQ(rec.substr(46, 8), std::string(8, ' '));
    // the memo went to the free block at the end; the old pointer was blank
    EXPECT_EQ(decode_memo_ptr(rec.substr(70, 10)), 13u);
    EXPECT_EQ(t->read_memo(13), "nowa notatka\r\ndruga linia");
}

TEST_F(WorkAreaTest, AppendBlankLocksTheNewRecordAndReleasesTheOthers) {
    auto& wa = open(1);
    ASSERT_TRUE(wa.lock_record(3));
    // true adds this lock to the ones already held; without it record 3 would be released first.
    ASSERT_TRUE(wa.lock_record(4, true));
    // The new record comes back locked, so the puts below need no lock call of their own; the
    // locks on 3 and 4 are given up for it.
    ASSERT_TRUE(wa.append_blank());
    EXPECT_EQ(wa.recno(), 41u);
    EXPECT_TRUE(wa.is_locked(41));
    EXPECT_FALSE(wa.is_locked(3));
    EXPECT_FALSE(wa.is_locked(4));
    EXPECT_EQ(wa.get("NREWID").text(), "     ");
    wa.put("NREWID", rt::Value("00041"));
    wa.put("PENSJA", rt::Value::integer(100));
    // With true the append keeps the locks held before, so 41 stays locked beside 42.
    ASSERT_TRUE(wa.append_blank(true));
    EXPECT_TRUE(wa.is_locked(41));
    EXPECT_TRUE(wa.is_locked(42));
    wa.unlock_all();
    wa.go_to(41);
    EXPECT_EQ(wa.get("NREWID").text(), "00041");
    EXPECT_EQ(wa.reccount(), 42u);
    ws().close(1);
    std::string bytes = testsupport::read_bytes(path);
    // 322 + 42 * 81 + 1 = 3725. The end-of-file mark has to move behind the new record at an
    // append; one left in between would make the file longer.
    EXPECT_EQ(bytes.size(), 322u + 42u * 81u + 1u);
    EXPECT_EQ(bytes.back(), '\x1A');
    // The record count is stored low byte first from byte 4, and 42 fits in that one byte.
    EXPECT_EQ(bytes[4], 42);
}

// Whole records appended in one go to a table held alone: the same bytes as one append each, the last one current
// and further appends after them; refused, with nothing written, for a shared or indexed table or a part of a record.
TEST_F(WorkAreaTest, AppendRecordsWritesWholeRecordsOfATableHeldAlone) {
    auto& wa = open(1, OpenMode::Exclusive);
    std::string images;
    for (std::uint32_t r : {1u, 2u, 5u}) {
        wa.go_to(r);
        // The buffer is the record as stored, 81 bytes with the deletion flag first, so the images
        // join into one block that can be cut by the record length.
        images += wa.record_buffer();
    }
    images[2 * 81] = '*';  // the third one goes in marked deleted
    EXPECT_THROW(wa.append_records(std::string_view(images).substr(0, 80)), DbError);
    IndexSpec by_number;
    by_number.key = "NREWID";
    wa.order_create_temp(dir.path().string(), by_number);
    // One open order is enough for the refusal. The count of 40 after orders_clear shows that
    // neither this call nor the one with 80 bytes left a record behind.
    EXPECT_THROW(wa.append_records(images), DbError);
    wa.orders_clear();
    EXPECT_EQ(wa.reccount(), 40u);
    wa.append_records(images);
    // 40 + 3: the last image is the current record, even though it is marked deleted and deleted
    // records are hidden.
    EXPECT_EQ(wa.recno(), 43u);
    EXPECT_TRUE(wa.deleted());
    ASSERT_TRUE(wa.append_blank());
    wa.put("NREWID", rt::Value("00044"));
    EXPECT_EQ(wa.reccount(), 44u);
    for (std::uint32_t r : {1u, 2u}) {
        wa.go_to(r);
        const std::string original = wa.record_buffer();
        // The images of records 1 and 2 went to 41 and 42. The third is checked in the file
        // further down, against the block itself, as its changed flag no longer matches record 5.
        wa.go_to(40 + r);
        EXPECT_EQ(wa.record_buffer(), original) << r;
    }
    ws().close(1);
    const std::string bytes = testsupport::read_bytes(path);
    EXPECT_EQ(bytes.size(), 322u + 44u * 81u + 1u);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(bytes[4], 44);
    // Record 43 starts after the header and 42 records, at byte 3724; its image is the third in
    // the block, from byte 162.
    EXPECT_EQ(bytes.substr(322 + 42 * 81, 81), images.substr(2 * 81));

    auto& shared = open(1);
    EXPECT_THROW(shared.append_records(images), DbError);
    EXPECT_EQ(shared.reccount(), 44u);
}

TEST_F(WorkAreaTest, SecondAliasSeesTheSameTableAndItsLocksConflict) {
    auto& a = open(1);
    auto& b = open(2, OpenMode::Shared, "DRUGA");
    // Aliases are looked up without regard to letter case.
    EXPECT_EQ(ws().area_of("druga"), 2);
    EXPECT_EQ(ws().area_of("PRACOW"), 1);
    a.go_to(5);
    b.go_to(5);
    ASSERT_TRUE(a.lock_record(0));
    EXPECT_FALSE(b.lock_record(0));  // locks belong to each open, like a second handle
    a.put("IMIE", rt::Value("Zmieniona"));
    a.unlock_all();  // writes the record
    // b stands on record 5 already; going there again makes it read what a has written since.
    b.go_to(5);
    EXPECT_EQ(dbftest::trimmed(b.get("IMIE").text()), "Zmieniona");
    // b gets the file lock once a holds nothing. While b has it, a can lock neither a record nor
    // the file, and after the release it can again.
    EXPECT_TRUE(b.lock_file());
    EXPECT_FALSE(a.lock_record(6));
    EXPECT_FALSE(a.lock_file());
    b.unlock_all();
    EXPECT_TRUE(a.lock_record(6));
    // the same alias twice is refused
    EXPECT_THROW(ws().use(3, path, "DRUGA", {OpenMode::Shared, false}), DbError);
    // The refused open must leave area 3 free, not half set up.
    EXPECT_FALSE(ws().area(3).used());
}

TEST_F(WorkAreaTest, ExclusiveOpenConflictsAreSharingViolations) {
    open(1);
    try {
        // Both opens come from this same process, so the conflict has to be found between its own
        // opens too.
        ws().use(2, path, "X2", {OpenMode::Exclusive, false});
        ADD_FAILURE() << "exclusive open while shared elsewhere";
    } catch (const DbError& e) {
        EXPECT_EQ(e.os_code(), kDosSharingViolation);
        EXPECT_EQ(e.gen_code(), rt::EG_OPEN);
        // The conflict may pass when the other holder closes the table, so the error is marked as
        // one worth trying again.
        EXPECT_TRUE(e.can_retry());
    }
    EXPECT_FALSE(ws().area(2).used());
    ws().close(1);
    open(1, OpenMode::Exclusive);
    try {
        ws().use(2, path, "X2", {OpenMode::Shared, false});
        ADD_FAILURE() << "shared open of a table held exclusively";
    } catch (const DbError& e) {
        EXPECT_EQ(e.os_code(), kDosSharingViolation);
    }
    // pack needs the exclusive open it has
    auto& wa = ws().area(1);
    wa.pack();
    EXPECT_EQ(wa.reccount(), 36u);
    // With deleted records shown, a walk that still counts 36 proves that pack took the four out
    // of the table and did not merely leave them hidden.
    ws().set_hide_deleted(false);
    EXPECT_EQ(walk(wa).size(), 36u);
    wa.zap();
    EXPECT_EQ(wa.reccount(), 0u);
    wa.go_top();
    // An empty table is at both ends at once, so a loop that tests either one stops before it
    // reads a record.
    EXPECT_TRUE(wa.eof());
    EXPECT_TRUE(wa.bof());
}

namespace {

// Passes the operations overridden here on to the wrapped driver and notes them in events. Open,
// close and the unlocks are noted before the call; append and the locks after it, when the new
// record number or the outcome is known. The test compares the whole sequence, so moving a
// push_back to the other side of its call can change the order it expects.
class Recorder : public DriverDecorator {
public:
    using DriverDecorator::DriverDecorator;
    std::vector<std::string> events;
    std::unique_ptr<Table> open(const OpenRequest& r) override {
        events.push_back("open " + r.alias + " " + std::to_string(r.area));
        return DriverDecorator::open(r);
    }
    // t owns the table, so it has to be moved on to the wrapped driver; a unique_ptr cannot be
    // copied.
    void close(int area, std::unique_ptr<Table> t) override {
        events.push_back("close " + std::to_string(area));
        DriverDecorator::close(area, std::move(t));
    }
    std::uint32_t append(int area, Table& t, const std::string& rec) override {
        auto r = DriverDecorator::append(area, t, rec);
        events.push_back("append " + std::to_string(r));
        return r;
    }
    // The lock call is an argument of log, so it has finished before the event is noted, and its
    // result goes back to the caller unchanged.
    bool lock_file(int a, Table& t) override { return log("flock", DriverDecorator::lock_file(a, t)); }
    void unlock_file(int a, Table& t) override {
        events.push_back("funlock");
        DriverDecorator::unlock_file(a, t);
    }
    bool lock_record(int a, Table& t, std::uint32_t r) override {
        return log("rlock " + std::to_string(r), DriverDecorator::lock_record(a, t, r));
    }
    void unlock_record(int a, Table& t, std::uint32_t r) override {
        events.push_back("runlock " + std::to_string(r));
        DriverDecorator::unlock_record(a, t, r);
    }
    bool lock_append(int a, Table& t) override { return log("alock", DriverDecorator::lock_append(a, t)); }
    void unlock_append(int a, Table& t) override {
        events.push_back("aunlock");
        DriverDecorator::unlock_append(a, t);
    }
    bool log(const std::string& what, bool ok) {
        events.push_back(what + (ok ? "" : " failed"));
        return ok;
    }
};

}  // namespace

TEST_F(WorkAreaTest, DriverHookSeesEveryOperationIncludingImplicitUnlocks) {
    // The recorder wraps the driver in force, so files and locks work as usual. It has to be set
    // before the open below: an area opened under the earlier driver reports nothing here, as the
    // end of the test shows.
    auto rec = std::make_shared<Recorder>(default_driver());
    auto prev = set_default_driver(rec);
    auto& wa = open(7);
    wa.lock_record(3);
    wa.lock_record(4, true);
    wa.lock_record(5);  // releases 3 and 4
    wa.append_blank();  // releases 5
    wa.lock_file();     // releases 41
    wa.lock_record(2);  // releases the file lock
    ws().close(7);      // releases 2
    // Releases come before the new lock: runlock 3 and runlock 4 precede rlock 5. In the append,
    // alock and aunlock enclose both the lock and the write of record 41, so the record is already
    // locked when the append lock is given up.
    std::vector<std::string> want = {"open PRACOW 7", "rlock 3", "rlock 4",  "runlock 3", "runlock 4", "rlock 5",
                                     "runlock 5",     "alock",   "rlock 41", "append 41", "aunlock",   "runlock 41",
                                     "flock",         "funlock", "rlock 2",  "runlock 2", "close 7"};
    EXPECT_EQ(rec->events, want);
    // put back: later opens no longer report
    EXPECT_EQ(set_default_driver(prev), rec);
    rec->events.clear();
    open(7);
    ws().close(7);
    EXPECT_TRUE(rec->events.empty());
    EXPECT_EQ(default_driver()->name(), "DBFNTX");
}

TEST_F(WorkAreaTest, StructureCopyAndExclusiveHold) {
    auto& wa = open(1);
    auto copy = (dir / "KOPIA.DBF").string();
    // The copy takes the fields and no records; the M field among them gives it a memo file of its
    // own.
    wa.copy_structure(copy);
    EXPECT_EQ(wa.structure().size(), 9u);
    auto t = Table::open(copy, {OpenMode::Shared, true});
    EXPECT_EQ(t->fields(), wa.structure());
    EXPECT_EQ(t->record_count(), 0u);
    EXPECT_TRUE(t->has_memo());
    // the table is open here: nobody may replace it
    try {
        hold_exclusive(path);
        ADD_FAILURE() << "held a file that is open";
    } catch (const DbError& e) {
        EXPECT_EQ(e.os_code(), kDosSharingViolation);
    }
    ws().close(1);
    // As long as held is open, the table cannot be opened in an area, not even shared; after its
    // close the same use succeeds.
    OsFile held = hold_exclusive(path);
    EXPECT_THROW(ws().use(1, path, "", {OpenMode::Shared, false}), DbError);
    held.close();
    EXPECT_NO_THROW(ws().use(1, path, "", {OpenMode::Shared, false}));
}

// A report look-up called from a text of the report mode gives every work area back as it found it (order,
// record, end of table, the selected area), also when it fails; the program's own texts are not watched.
TEST_F(WorkAreaTest, AReportLookUpLeavesTheWorkAreasWhereItFoundThem) {
    auto& a = open(1);
    auto& b = open(2, OpenMode::Shared, "DRUGA");
    a.go_to(5);
    b.go_bottom();
    // go_bottom stops on the last visible record; this step takes b past it, so that the end of
    // the table is one of the states to be put back.
    b.skip(1);
    ASSERT_TRUE(b.eof());
    ws().select(1);
    bool fail = false;
    // SLOWNIE is one of the report look-ups; here it stands for one that moves what it reads.
    rt::functions().remove("SLOWNIE");
    rt::functions().add("SLOWNIE", [&](std::span<rt::Value>) {
        ws().area(1).go_to(9);
        ws().area(2).go_top();
        ws().select(2);
        if (fail) rt::throw_error(rt::EG_ARG, 3012, "lost", "SLOWNIE");
        return rt::Value("x");
    });
    const auto check = [&](const char* when) {
        EXPECT_EQ(ws().current_number(), 1) << when;
        EXPECT_EQ(a.recno(), 5u) << when;
        EXPECT_TRUE(b.eof()) << when;
    };
    // Report mode is what has the areas put back; the same text compiled without it, at the end of
    // the test, leaves area 1 on record 9.
    EXPECT_EQ(rt::compile("SLOWNIE()", rt::CompileMode::Report)->eval().text(), "x");
    check("after the call");
    fail = true;
    // The call is now one part of a larger expression and the error leaves through it; the areas
    // have to be back by the time the exception gets here.
    EXPECT_THROW(rt::compile("'a' + SLOWNIE()", rt::CompileMode::Report)->eval(), rt::Error);
    check("after the failure");
    // A table closed meanwhile is left closed; the others come back.
    rt::functions().remove("SLOWNIE");
    rt::functions().add("SLOWNIE", [&](std::span<rt::Value>) {
        ws().close(2);
        ws().area(1).go_to(9);
        return rt::Value("x");
    });
    // SLOWNIE() was compiled above with the earlier function registered. Clearing the cache has
    // the same text compiled again with the new one in place.
    rt::clear_expr_cache();
    rt::compile("SLOWNIE()", rt::CompileMode::Report)->eval();
    EXPECT_EQ(a.recno(), 5u);
    EXPECT_FALSE(b.used());
    // The program's own text: what the function does stays.
    rt::compile("SLOWNIE()")->eval();
    EXPECT_EQ(a.recno(), 9u);
    rt::functions().remove("SLOWNIE");
}
