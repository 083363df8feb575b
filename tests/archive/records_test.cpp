/*
 * Checks the records that describe an archive run and its catalogue, both as C++ structs and as
 * the nested arrays they are saved in. A catalogue holds two separate structures: the tree of
 * departments, sets and classes, and the groups with their files. The tests build both through the
 * ARCADD functions, turn them into arrays and back, and then damage one array item at a time to
 * see checked_catalogue refuse it. The array positions used here are therefore part of the stored
 * format.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archive/records.hpp"
#include "common/arraytext.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"

namespace {

using namespace hr::arc;
using rt::operator""_cp;
using rt::Value;

TEST(ArchiveRecords, PartNamesAndRunState) {
    // The name is trimmed and cut to 8 characters, the drive loses its colon, and the description
    // is padded to 100, which is why the default description below is compared by its first 13
    // characters.
    RunState s = ARCCONTROL(Value("  ARC_KADRY_X "), Value("Opis"), Value("c:"));
    EXPECT_EQ(s.name, "ARC_KADR");
    EXPECT_EQ(s.drive, "c");
    EXPECT_EQ(s.description.size(), 100u);
    s.part = 1;
    EXPECT_EQ(ARCHIVENAME("A", s), "A:\\ARC_KADR.001");
    s.part = 0;
    EXPECT_EQ(ARCHIVENAME("A", s), "A:\\ARC_KADR.000");
    // An empty name and a nil description take defaults, and a drive may also be given as a
    // number, 1 being A.
    const RunState d = ARCCONTROL(Value(""), Value(), Value::integer(1));
    EXPECT_EQ(d.name, "ARCHIWUM");
    EXPECT_EQ(d.drive, "A");
    EXPECT_EQ(d.handle, -1);
    EXPECT_EQ(std::string(d.description.substr(0, 13)), "Nowe archiwum");
    // Comparing the text forms of both arrays covers every field of the round trip at once.
    EXPECT_EQ(hr::A2S(RunState::from_value(s.to_value()).to_value()), hr::A2S(s.to_value()));
}

TEST(ArchiveRecords, TreePrefix) {
    struct Case {
        std::optional<int> a, b, c, d;
        std::string prefix;
    } cases[] = {
        {{}, {}, {}, {}, ""},        {0, {}, {}, {}, "└─ "_cp},   {2, {}, {}, {}, "├─ "_cp},
        {1, 0, {}, {}, "│  └─ "_cp}, {0, 3, {}, {}, "   ├─ "_cp}, {0, 0, 0, 0, "         └─ "_cp},
    };
    // The last number given draws the entry's own branch: a corner for 0, a tee otherwise. Each
    // number before it draws a column for an outer level, blank for 0 and a vertical bar
    // otherwise. So 1, 0 gives a bar and then a corner, and four zeros give nine blanks and a
    // corner.
    for (const Case& c : cases) EXPECT_EQ(TREEPREFIX(c.a, c.b, c.c, c.d), c.prefix);
}

TEST(ArchiveRecords, TheTreeNeverHoldsASecondEntryOfTheSameNumber) {
    Catalogue c = ARCCREATE(6, std::string(" 1"));
    ARCADD_GROUP(c, "G1", 1);
    ARCADD_GROUP(c, "G1 again", 1);
    ARCADD_GROUP(c, "G2", 2);
    ARCADD_SET(c, 1, "Set 10", 10);
    ARCADD_SET(c, 1, "Set 10 again", 10);
    // A set number has to be unique only within its department, so this one is kept, while the
    // next call names a department that does not exist and adds nothing.
    ARCADD_SET(c, 2, "Set 10 in G2", 10);
    ARCADD_SET(c, 3, "no such department", 30);
    ARCADD_CLASS(c, 10, "00_KAL", 7);
    ARCADD_CLASS(c, 10, "00_ZA2", 7);
    ARCADD_CLASS(c, 10, "00_ZA2", 8);
    ASSERT_EQ(c.tree.size(), 2u);
    EXPECT_EQ(c.tree[0].name, "G1");
    ASSERT_EQ(c.tree[0].sets.size(), 1u);
    EXPECT_EQ(c.tree[0].sets[0].name, "Set 10");
    ASSERT_EQ(c.tree[1].sets.size(), 1u);
    // Classes go under the first set of that number.
    ASSERT_EQ(c.tree[0].sets[0].classes.size(), 2u);
    EXPECT_EQ(c.tree[0].sets[0].classes[1].code, "00_ZA2");
    EXPECT_TRUE(c.tree[1].sets[0].classes.empty());
    // A file is added to a group that is already there; with no group yet the call leaves the
    // catalogue as it was.
    ARCADDFILE(c, "NOGROUP.DBF");
    EXPECT_TRUE(c.groups.empty());
    ARCADDGROUP(c, "Kalendarze", "C:\\KAL\\", 7, "00_KAL");
    ARCADDFILE(c, "", 2, {"A.NTX"});
    ASSERT_EQ(c.groups[0].files.size(), 1u);
    EXPECT_EQ(c.groups[0].files[0].name, "UNKNOWN.");
    EXPECT_EQ(c.groups[0].files[0].status, -1);
    EXPECT_EQ(hr::A2S(Catalogue::from_value(c.to_value()).to_value()), hr::A2S(c.to_value()));
}

TEST(ArchiveRecords, ByNameTheCatalogueArrayIsChangedInPlace) {
    hr::register_system_functions();
    auto& f = rt::functions();
    // The first argument is an output: the call replaces the nil in create[0] with the new array,
    // so the arguments must be a vector that outlives the call.
    std::vector<Value> create{Value(), Value::integer(6), Value(" 1")};
    f.call("ARCCREATE", std::span<Value>(create));
    Value cat = create[0];
    ASSERT_TRUE(cat.is_array());
    ASSERT_EQ(cat.array_items().size(), 10u);
    // ARCADD_GROUP, with the underscore, adds to the tree in item 9; ARCADDGROUP adds to the file
    // groups in item 7. Passing cat by value still changes the same array.
    f.call("ARCADD_GROUP", {cat, Value("G"), Value::integer(1)});
    f.call("ARCADD_GROUP", {cat, Value("G"), Value::integer(1)});
    f.call("ARCADDGROUP", {cat, Value("Kal"), Value("C:\\K\\"), Value::integer(7), Value("00_KAL")});
    f.call("ARCADDFILE", {cat, Value("X.DBF"), Value::integer(2)});
    EXPECT_EQ(cat.array_items()[9].array_items().size(), 1u);
    const Value& files = cat.array_items()[7].array_items()[0].array_items()[5];
    ASSERT_EQ(files.array_items().size(), 1u);
    EXPECT_EQ(files.array_items()[0].array_items()[0], Value("X.DBF"));
    EXPECT_EQ(f.call("TREEPREFIX", {Value::integer(1), Value::integer(0)}), Value("│  └─ "_cp));
}

// A good catalogue in array form; each case damages one thing.
Value good_catalogue() {
    Catalogue c = ARCCREATE(6, std::string(" 1"));
    c.id = 100;
    ARCADD_GROUP(c, "G", 1);
    ARCADD_SET(c, 1, "S", 10);
    ARCADD_CLASS(c, 10, "00_KAL", 7);
    ARCADDGROUP(c, "Kalendarze", "C:\\KAL\\", 7, "00_KAL");
    ARCADDFILE(c, "KAL.DBF", 1, {"KAL1.NTX"});
    FileRecord& f = c.groups[0].files[0];
    f.status = 0;
    // 5000 bytes fit in two chunks of at most 4096. The limit is 8192, so the case below that
    // stores 8193 is over by a single byte.
    f.stored = 5000;
    f.chunks = 2;
    f.size = 5000;
    f.time = "12:00:00";
    return c.to_value();
}

TEST(ArchiveRecords, ACatalogueFromAnArchiveIsCheckedWhole) {
    // Walks to the first file: item 7 holds the groups, item 5 of a group its files. In a file, 0
    // is the name, 1 the size, 2 the stored length, 3 the part, 4 the offset and 12 the index
    // names.
    auto file = [](Value& v) -> rt::Array& {
        return v.array_items()[7].array_items()[0].array_items()[5].array_items()[0].array_items();
    };
    const std::string shape = "Błąd odczytu katalogu archiwum!"_cp;
    // A refused name is quoted after this text, trimmed and with control characters shown as
    // question marks, so a blank name leaves nothing after the colon.
    const std::string name = "Błąd odczytu katalogu archiwum!;Niedozwolona nazwa zbioru: "_cp;
    struct Case {
        const char* what;
        std::function<void(Value&)> damage;
        std::string error;
    } cases[] = {
        {"good", [](Value&) {}, ""},
        {"parent folder", [&](Value& v) { file(v)[0] = Value("..\\..\\EVIL.DBF"); }, name + "..\\..\\EVIL.DBF"},
        {"backslash", [&](Value& v) { file(v)[0] = Value("SUB\\X.DBF"); }, name + "SUB\\X.DBF"},
        {"slash", [&](Value& v) { file(v)[0] = Value("/etc/passwd"); }, name + "/etc/passwd"},
        {"drive", [&](Value& v) { file(v)[0] = Value("C:X.DBF"); }, name + "C:X.DBF"},
        {"dots", [&](Value& v) { file(v)[0] = Value(".."); }, name + ".."},
        {"control character", [&](Value& v) { file(v)[0] = Value(std::string("A\nB.DBF")); }, name + "A?B.DBF"},
        {"empty", [&](Value& v) { file(v)[0] = Value("   "); }, name},
        {"index name", [&](Value& v) { file(v)[12] = Value::array({Value("..\\X.NTX")}); }, name + "..\\X.NTX"},
        {"index list of another type", [&](Value& v) { file(v)[12] = Value::integer(1); }, shape},
        {"nine items", [](Value& v) { v.array_items().pop_back(); }, shape},
        {"file of 13 items", [&](Value& v) { file(v).pop_back(); }, shape},
        {"stored above 4096 per chunk", [&](Value& v) { file(v)[2] = Value::integer(8193); }, shape},
        {"negative size", [&](Value& v) { file(v)[1] = Value::integer(-1); }, shape},
        {"fractional offset", [&](Value& v) { file(v)[4] = Value::number(1.5, 1); }, shape},
        {"part 1000", [&](Value& v) { file(v)[3] = Value::integer(1000); }, shape},
        {"id out of range", [](Value& v) { v.array_items()[0] = Value::integer(86400); }, shape},
        {"groups not a list", [](Value& v) { v.array_items()[7] = Value("x"); }, shape},
        {"tree of another shape", [](Value& v) { v.array_items()[9] = Value::array({Value::integer(1)}); }, shape},
        {"not an array", [](Value& v) { v = Value::integer(1); }, shape},
    };
    for (const Case& c : cases) {
        // The damage is done in place, so each case needs a catalogue of its own.
        Value v = good_catalogue();
        c.damage(v);
        const CatalogueCheck k = checked_catalogue(v);
        EXPECT_EQ(k.error, c.error) << c.what;
        EXPECT_EQ(k.catalogue.has_value(), c.error.empty()) << c.what;
    }
}

}  // namespace
