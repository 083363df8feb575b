// The department restriction's temporary index: what it keeps, its file, its failures, two processes in one folder.
#include <filesystem>

#include "card_fixture.hpp"
#include "employees/card/restriction.hpp"
#include "employees/container.hpp"
#include "runtime/xbase/expr.hpp"
#include "support/child_process.hpp"

namespace {

using rt::Value;

// The rows are chosen for the code "1". Four employed people have departments beginning with it
// (1, 10, 12A and 1'"+). Dudek in 21 fails on the prefix, while Ekiert and Fuks match by
// department but are ruled out by the letters T and Z in ZWOLN.
class Restriction : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        open(150);
        employee("1", " ", "Adamski", "1");
        employee("2", " ", "Borek", "10");
        employee("3", " ", "Cieśla"_cp, "12A");
        employee("4", " ", "Dudek", "21");
        employee("5", "T", "Ekiert", "1");
        employee("6", "Z", "Fuks", "10");
        employee("7", " ", "Gil", "1'\"+");
        area("PRACOW").set_order(1);
    }
};

TEST(RestrictionRule, KeepsEmployedWhoseDepartmentBeginsWithTheCode) {
    // Departments are padded to six characters like the field itself. Blanks at the end of a code
    // do not count, so "1  " still keeps 12A. An empty code keeps any employed person, and a code
    // longer than the department, PROD against P, keeps nobody.
    const struct {
        const char* zwoln;
        const char* dzial;
        const char* code;
        bool kept;
    } cases[] = {
        {" ", "1     ", "1", true},     {" ", "10    ", "1", true},   {" ", "12A   ", "1  ", true},
        {" ", "21    ", "1", false},    {"T", "1     ", "1", false},  {"Z", "10    ", "1", false},
        {" ", "1'\"+  ", "1'\"", true}, {" ", "1     ", "1'", false}, {" ", "PROD  ", "", true},
        {" ", "P     ", "PROD", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hr::restriction_keeps(c.zwoln, c.dzial, c.code), c.kept) << c.dzial << " / " << c.code;
}

TEST_F(Restriction, CodePrefixShowsItsDepartmentsOnly) {
    ASSERT_TRUE(hr::restrict_departments("1", 1));
    // This is the sequence of employee numbers, base order 1. Sorted by department text, 1'"+
    // would stand before 10, because the apostrophe comes below the digits.
    EXPECT_EQ(listed("PRACOW", "DZIAL"), (std::vector<std::string>{"1", "10", "12A", "1'\"+"}));
    const auto r = hr::department_restriction();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, "1");
    EXPECT_EQ(r->base_order, 1);
    const std::string file = hr::department_restriction_file();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(file.find("pracgrup"), std::string::npos);

    // Another base order: the same rows in that order's sequence, the old file gone.
    ASSERT_TRUE(hr::restrict_departments("1", 2));
    EXPECT_EQ(listed("PRACOW", "NAZWISKO"), (std::vector<std::string>{"Adamski", "Borek", "Cieśla"_cp, "Gil"}));
    EXPECT_FALSE(std::filesystem::exists(file));

    // The name has to be read before the drop, since afterwards the function answers with an empty
    // string.
    const std::string second = hr::department_restriction_file();
    hr::drop_department_restriction();
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(hr::department_restriction_file(), "");
    EXPECT_FALSE(hr::department_restriction());
    // Dropping returns the area to the base order, here 2, and leaves the nine orders it has
    // without the restricted index.
    EXPECT_EQ(area("PRACOW").order(), 2);
    EXPECT_EQ(area("PRACOW").order_count(), 9u);
}

TEST_F(Restriction, CodeWithQuotesAndOperatorsIsJustACode) {
    for (const char* code : {"1'\"", "1'\"+", "1\"+"}) {
        SCOPED_TRACE(code);
        // Gil's department 1'"+ begins with the first two codes. The third has a quotation mark
        // where Gil's has an apostrophe, so nobody matches it.
        const bool any = std::string(code) != "1\"+";
        // A code that matches nobody still succeeds: the index is made and simply lists no one.
        ASSERT_TRUE(hr::restrict_departments(code, 1));
        EXPECT_EQ(listed("PRACOW", "NAZWISKO"), any ? std::vector<std::string>{"Gil"} : std::vector<std::string>{});
        // The condition survives being read back from the index file (pure functions only).
        EXPECT_NO_THROW(rt::compile(hr::restriction_condition(code), rt::CompileMode::Pure));
    }
}

TEST_F(Restriction, ARestrictedIndexFollowsChangesOfTheRecords) {
    ASSERT_TRUE(hr::restrict_departments("1", 1));
    auto& wa = area("PRACOW");
    // The first restricted row is Adamski in department 1, the one that must be missing from the
    // list below.
    wa.go_top();
    ASSERT_TRUE(wa.lock_record(0));
    wa.put("ZWOLN", Value("T"));  // dismissed: leaves the restricted list
    wa.commit();
    wa.unlock_all();
    // The restriction is not set again in between. The write alone took the record out of the
    // index, because the index condition no longer holds for it.
    EXPECT_EQ(listed("PRACOW", "DZIAL"), (std::vector<std::string>{"10", "12A", "1'\"+"}));
}

TEST_F(Restriction, AFailedRebuildLeavesNoneClaimed) {
    ASSERT_TRUE(hr::restrict_departments("1", 1));
    const std::string file = hr::department_restriction_file();
    auto& wa = area("PRACOW");
    wa.set_order(1);
    // The key of order 1 is the ZWOLN letter and then the number padded on the left to six places,
    // so employee 3 is sought as seven characters. This gives the test a known record to compare
    // after the failure.
    ASSERT_TRUE(wa.seek(Value(" " + rt::fmt::padl("3", 6))));
    const auto record = wa.recno();
    // The current folder disappears: no temporary file can be made there.
    rt::fs::make_dirs("C:\\GONE");
    rt::fs::change_dir("C:\\GONE");
    std::filesystem::remove(native("C:\\GONE"));
    EXPECT_FALSE(hr::restrict_departments("2", 2));
    // The earlier index goes even though its replacement could not be made, so a failed call
    // leaves no restriction at all, neither the old nor the new.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(hr::department_restriction_file(), "");
    EXPECT_FALSE(hr::department_restriction());
    const Value slot = hr::CONTAINER(10);
    ASSERT_TRUE(slot.is_array());
    // Slot 10 holds the pair of code and base order, and a nil code means that no restriction is
    // set.
    EXPECT_TRUE(slot.array_items()[0].is_nil());
    // The base order that was asked for is selected despite the failure, and the record pointer
    // stays on employee 3.
    EXPECT_EQ(wa.order(), 2);
    EXPECT_EQ(wa.order_count(), 9u);
    EXPECT_EQ(wa.recno(), record);
}

TEST_F(Restriction, DroppedOnEntryOfARegisterThatLeftTheOrder) {
    ASSERT_TRUE(hr::restrict_departments("1", 3));
    EXPECT_FALSE(hr::drop_restriction_unless_current());  // still in the restricted order
    // Choosing another order does not end the restriction by itself. It stays set until the next
    // call notices that its order is no longer current.
    area("PRACOW").set_order(2);
    EXPECT_TRUE(hr::drop_restriction_unless_current());
    // Order 2, chosen meanwhile, is kept; the drop does not go back to the restriction's base
    // order 3.
    EXPECT_EQ(area("PRACOW").order(), 2);
    EXPECT_FALSE(hr::department_restriction());
    // With nothing left to drop the answer is false, so true means that this very call removed a
    // restriction.
    EXPECT_FALSE(hr::drop_restriction_unless_current());
}

TEST_F(Restriction, TwoProcessesInOneFolderKeepTheirOwn) {
    ASSERT_TRUE(hr::restrict_departments("1", 1));
    const std::string mine = hr::department_restriction_file();
    const std::filesystem::path folder = std::filesystem::path(mine).parent_path();
    // The child reports through the number it returns, as a failed expectation inside it would not
    // reach the parent's test result. Codes 1 to 5 tell which step failed and 0 means that all
    // passed.
    pid_t child = testsupport::spawn([&] {
        // A second station in the same folder: the table opened afresh, its own index of department "2", dropped
        // again.
        auto& ws = rt::dbf::Workspace::instance();
        ws.close(ws.area_of("PRACOW"));
        if (!hr::KELPOPEN(150, std::nullopt, "E")) return 1;
        if (!hr::restrict_departments("2", 2)) return 2;
        const std::string theirs = hr::department_restriction_file();
        // The folder must be the same and the name different, otherwise the two processes would
        // not be tested against each other.
        if (theirs == mine || std::filesystem::path(theirs).parent_path() != folder) return 3;
        auto& wa = ws.area(ws.area_of("PRACOW"));
        int n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip()) ++n;
        // Only Dudek, in department 21, is employed in a department that begins with 2.
        if (n != 1) return 4;
        hr::drop_department_restriction();
        return std::filesystem::exists(theirs) ? 5 : 0;
    });
    EXPECT_EQ(testsupport::wait_for(child), 0);
    // The child's drop may delete its own file only, and the parent's index must still list the
    // same rows.
    EXPECT_TRUE(std::filesystem::exists(mine));
    EXPECT_EQ(listed("PRACOW", "DZIAL"), (std::vector<std::string>{"1", "10", "12A", "1'\"+"}));
}

}  // namespace
