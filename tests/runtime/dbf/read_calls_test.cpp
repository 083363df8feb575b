// Passes over a table held exclusively ask the file system nothing per record: the records come out of the
// mapping, whose length only this process changes. Counted on the calls of the file layer (OsFile::calls).
#include "fixture_util.hpp"

#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/workarea.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace rt::dbf;

namespace {

constexpr std::uint32_t kRecords = 3000;

// kRecords records, every tenth deleted.
std::string make_table(const testsupport::TempDir& dir) {
    const std::string table = (dir / "LICZ.DBF").string();
    Table::create(table, {{"NAZWA", 'C', 20, 0}, {"KWOTA", 'N', 8, 0}});
    auto t = Table::open(table, {OpenMode::Exclusive, false});
    std::string rec = t->blank_record();
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        rec.replace(1, 20, dbftest::dbf_pad("N" + std::to_string(i * 7919 % kRecords), 20));
        std::string amount = std::to_string(i % 100);
        rec.replace(21, 8, std::string(8 - amount.size(), ' ') + amount);
        if (i % 10 == 0) rec[0] = '*';
        t->append_record(rec.data());
        rec[0] = ' ';
    }
    return table;
}

TEST(ReadCalls, AnExclusivePassMakesNoFileSystemCallPerRecord) {
    install_workareas();
    testsupport::TempDir dir;
    const std::string table = make_table(dir);
    auto& ws = Workspace::instance();
    struct Pass {
        const char* name;
        bool hide_deleted;
        std::function<std::uint32_t(WorkArea&)> run;  // returns the records it went through
    };
    auto skip_all = [](WorkArea& wa) {
        std::uint32_t n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip(1)) ++n;
        return n;
    };
    const std::string ntx = (dir / "LICZNAZ.NTX").string();
    const Pass passes[] = {
        {"index build", false,
         [&](WorkArea& wa) {
             IndexSpec spec;
             spec.key = "FIELD->NAZWA";
             wa.order_create(ntx, spec);
             return kRecords;
         }},
        {"skip in the order", false, skip_all},
        {"skip in the order, deleted hidden", true, skip_all},
        {"skip in the order, filtered", false,
         [&](WorkArea& wa) {
             wa.set_filter("FIELD->KWOTA < 50");
             return skip_all(wa);
         }},
        {"skip in record order", true,
         [&](WorkArea& wa) {
             wa.set_order(0);
             return skip_all(wa);
         }},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.name);
        ws.set_hide_deleted(p.hide_deleted);
        ws.use(1, table, "", {OpenMode::Exclusive, false});
        ws.select(1);
        auto& wa = ws.area(1);
        if (std::string(p.name) != "index build") wa.order_add(ntx);
        wa.go_to(1);  // the mapping is made by the first read
        const std::uint64_t before = OsFile::calls();
        const std::uint32_t records = p.run(wa);
        const std::uint64_t calls = OsFile::calls() - before;
        EXPECT_GE(records, kRecords / 3);
        EXPECT_LT(calls, 40u) << "over " << records << " records";
        ws.close_all();
    }
    ws.set_hide_deleted(false);
}

// Opened shared, a table is read record by record; a pass reads each record it goes through once, its deleted flag
// with it, and an index build reads the table in blocks.
TEST(ReadCalls, ASharedPassReadsEachRecordOnce) {
    install_workareas();
    testsupport::TempDir dir;
    const std::string table = make_table(dir);
    const std::string ntx = (dir / "LICZNAZ.NTX").string();
    auto& ws = Workspace::instance();
    ws.set_hide_deleted(true);
    ws.use(1, table, "", {OpenMode::Shared, false});
    ws.select(1);
    auto& wa = ws.area(1);
    std::uint64_t before = OsFile::calls();
    IndexSpec spec;
    spec.key = "FIELD->NAZWA";
    wa.order_create(ntx, spec);
    EXPECT_LT(OsFile::calls() - before, 40u) << "index build";

    for (int order : {1, 0}) {
        SCOPED_TRACE(order ? "in the order" : "in record order");
        wa.set_order(order);
        std::uint32_t shown = 0;
        before = OsFile::calls();
        for (wa.go_top(); !wa.eof(); wa.skip(1)) ++shown;
        const std::uint64_t calls = OsFile::calls() - before;
        EXPECT_EQ(shown, kRecords - kRecords / 10);
        // every record once, the deleted ones (hidden) included, and a few reads of the count
        EXPECT_GE(calls, std::uint64_t(kRecords));
        EXPECT_LT(calls, std::uint64_t(kRecords) + 10);
    }
    ws.close_all();
    ws.set_hide_deleted(false);
}

// A build over a scope (a search's own index: WHILE through the controlling order) reads each record of the scope
// once, on the walk, and takes its key from what the walk read: every entry leads to a record holding its key.
TEST(ReadCalls, AScopedBuildReadsEachRecordOfTheScopeOnce) {
    install_workareas();
    testsupport::TempDir dir;
    const std::string table = make_table(dir);
    auto& ws = Workspace::instance();
    ws.set_hide_deleted(false);  // every record the walk passes is in the scope
    ws.use(1, table, "", {OpenMode::Shared, false});
    ws.select(1);
    auto& wa = ws.area(1);
    IndexSpec by_name;
    by_name.key = "FIELD->NAZWA";
    wa.order_create((dir / "LICZNAZ.NTX").string(), by_name);
    wa.set_order(1);
    wa.go_top();
    wa.skip(5);
    constexpr std::uint32_t kScope = 1000;
    std::vector<std::uint32_t> walked;
    IndexSpec spec;
    spec.key = "STR(FIELD->KWOTA,8)+FIELD->NAZWA";
    spec.while_check = [&] {
        if (walked.size() == kScope) return false;
        walked.push_back(wa.recno());
        return true;
    };
    std::uint64_t before = OsFile::calls();
    wa.order_create((dir / "LICZKW.NTX").string(), spec);
    const std::uint64_t calls = OsFile::calls() - before;
    EXPECT_GE(calls, std::uint64_t(kScope));
    EXPECT_LT(calls, std::uint64_t(kScope) + 40);

    wa.set_order(2);
    std::vector<std::uint32_t> found;
    std::string last;
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        found.push_back(wa.recno());
        const std::string& rec = wa.record_buffer();
        const std::string key = rec.substr(21, 8) + rec.substr(1, 20);  // KWOTA, NAZWA
        EXPECT_LE(last, key) << "record " << wa.recno();
        last = key;
    }
    std::sort(walked.begin(), walked.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, walked);
    ws.close_all();
}

}  // namespace
