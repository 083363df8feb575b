// Resolving ids, preparing descriptors, the accessors, the open modes with the id-to-work-area map, and the
// invariants every catalogue row must keep.
#include <set>

#include "catalog/catalog_rows.hpp"
#include "catalog_fixture.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/by_name/screen_by_name.hpp"

namespace {

using hr::KELPFILE;
using rt::Value;

// Adds no setup of its own. Many of these tests check descriptors alone, and those that open
// something create their tables first.
class Catalog : public CatalogFixture {};

TEST_F(Catalog, ResolvesIdsThroughRootAndChain) {
    struct Case {
        int id;
        bool extended;
        int item1;
        const char* alias;
        const char* dbf;
        // The number of index entries expected, which is what separates ids 1 and 2: both describe
        // KELPHELP.DBF, with one index and four.
        std::size_t indexes;
    };
    const Case cases[] = {
        {1, false, 1, "KELPHELP", "KELPHELP.DBF", 1},
        {2, false, 1, "KELPHELP", "KELPHELP.DBF", 4},  // all four help indexes, opened in area 1
        {3, false, 3, "UZ", "UZYTK.DBF", 3},
        {11, false, 11, "FORM", "FORM.DBF", 1},
        {113, false, 113, "ST", "EPPST.DBF", 0},       // the mileage catalogue's rate table
        {91, false, 91, "DOKRUCH", "DOKRUCH.DBF", 0},  // fixed assets answer while the switch is off
        {91, true, 91, "OFERTY", "OFERTY.DBF", 0},     // the contract catalogue is asked earlier when on
        {104, false, 104, "KRST", "KRST.DBF", 0},
        {104, true, 104, "FXP", "FADOPARP.DBF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The switch outlives a single call, so it is set for each case. Ids 91 and 104 appear
        // once with it off and once with it on, and resolve to different tables.
        hr::OPUM(c.extended);
        auto d = KELPFILE(c.id);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->id, c.item1);
        EXPECT_EQ(d->alias.value_or(""), c.alias);
        EXPECT_EQ(d->dbf, c.dbf);
        EXPECT_EQ(d->indexes.size(), c.indexes);
    }
    // Switched off again so that the unlisted ids are checked in a known state rather than the one
    // left by the last case.
    hr::OPUM(false);
    EXPECT_FALSE(KELPFILE(8));
    EXPECT_FALSE(KELPFILE(600));
    EXPECT_FALSE(KELPFILE(0));
}

TEST_F(Catalog, CommonTablesCarryTheirFieldsAndFills) {
    auto users = KELPFILE(3);
    ASSERT_TRUE(users);
    // Asserted rather than expected, because the lines below index up to field 13 and a shorter
    // list would be read past its end.
    ASSERT_EQ(users->fields.size(), 14u);
    EXPECT_EQ(users->fields[13].name, "HASLO_A2");
    EXPECT_EQ(users->fields[10].name, "WYDRUK");
    // The fill is evaluated, not compared as source text, so any fill that yields 26 ones
    // satisfies this.
    EXPECT_EQ(users->fields[10].fill.eval().text(), std::string(26, '1'));
    EXPECT_TRUE(users->fields[11].fill.eval().logical());
    EXPECT_EQ(users->indexes[0].for_cond, "FIELD->AKTYWNY");
    auto form = KELPFILE(10);
    EXPECT_EQ(form->fields[0].len.value, 0);
    EXPECT_FALSE(KELPFILE(13)->memo);  // named by KELPDBT instead
    EXPECT_EQ(KELPFILE(15)->data_class.value_or(""), "05_WAL");
}

TEST_F(Catalog, AdHocFormAndItsDefaults) {
    // The arguments are id, alias, folder variable and table name. With the folder variable nil,
    // the folder in element 2 of the result falls back to the current folder.
    Value v = rt::functions().call("KELPFILE", {Value::integer(600), Value("TMP"), Value(), Value("X.DBF")});
    ASSERT_TRUE(v.is_array());
    const auto& a = v.array_items();
    // By name a descriptor is an array whose positions matter to callers: 0 is the id, 1 the
    // alias, 2 the folder and 4 the table name. The size is asserted before they are read.
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(a[0].number(), 600);
    EXPECT_EQ(a[1].text(), "TMP");
    EXPECT_EQ(a[2].text(), ".\\");
    EXPECT_TRUE(a[3].is_nil());
    EXPECT_EQ(a[4].text(), "X.DBF");
    EXPECT_TRUE(a[5].is_nil());
    EXPECT_TRUE(a[6].is_nil());
    EXPECT_TRUE(a[7].array_items().empty());
    EXPECT_TRUE(a[8].array_items().empty());
    // Without a DBF name an unlisted id is unknown; a listed one below 501 ignores the ad hoc arguments.
    EXPECT_TRUE(rt::functions().call("KELPFILE", {Value::integer(600)}).is_nil());
    Value three = rt::functions().call("KELPFILE", {Value::integer(3), Value("TMP"), Value(), Value("X.DBF")});
    EXPECT_EQ(three.array_items()[4].text(), "UZYTK.DBF");
}

TEST_F(Catalog, DescriptorsAreFreshValues) {
    // A caller may edit the descriptor it receives. After the fields are cleared and the alias
    // changed here, a new call for id 3 must still give 14 fields and the alias UZ.
    auto d = KELPFILE(3);
    d->fields.clear();
    d->alias = "CHANGED";
    EXPECT_EQ(KELPFILE(3)->fields.size(), 14u);
    EXPECT_EQ(KELPFILE(3)->alias.value_or(""), "UZ");
}

TEST_F(Catalog, DeclaresTheCataloguePrivates) {
    rt::memvars().declare_private("AZB", Value("FAKTURA"));
    rt::memvars().declare_private("FIFO", Value::integer(1));  // wrong type: replaced
    // Called for its side effect: resolving an id also declares the private variables the
    // catalogue needs. AZB already holds text and keeps its value, FIFO holds a number where a
    // logical is expected and becomes false, and the absent ones get their defaults.
    KELPFILE(3);
    EXPECT_EQ(rt::memvars().find("AZB")->text(), "FAKTURA");
    EXPECT_FALSE(rt::memvars().find("FIFO")->logical());
    EXPECT_EQ(rt::memvars().find("MEMKMCENA")->text(), "R");
    EXPECT_EQ(rt::memvars().find("NAZWADBF")->text(), "FILE");
}

TEST_F(Catalog, PrepareFolderPrecedence) {
    struct Case {
        const char* what;
        int id;
        const char* dirinst;  // nullptr: no variable
        const char* class_dir;
        // No value means the caller passed no folder, which leaves the choice to the class
        // directory, the variable or the default.
        std::optional<std::string> folder;
        const char* expect;
    };
    const Case cases[] = {
        {"default folder", 3, nullptr, "", std::nullopt, "\\TQ\\INSTAL\\"},
        {"folder variable", 3, "d:\\inst\\", "", std::nullopt, "D:\\INST\\"},
        {"explicit folder wins", 3, "d:\\inst\\", "", std::string(" c:\\x\\ "), "C:\\X\\"},
        {"no folder at all", 248, nullptr, "", std::nullopt, ".\\"},
        {"class dir wins", 15, nullptr, "\\tq\\wal\\", std::nullopt, "\\TQ\\WAL\\"},
        {"class missing in data set", 15, nullptr, "", std::nullopt, ""},
        {"explicit folder beats class", 15, nullptr, "\\tq\\wal\\", std::string("E:\\"), "E:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one set of variables, so without clearing, DIRINST from an earlier case
        // would still be there for cases that expect no variable.
        rt::memvars().clear();
        if (c.dirinst) rt::memvars().declare_public("DIRINST") = Value(c.dirinst);
        std::string cd = c.class_dir;
        // The lookup returns the same directory for whatever class it is asked about, and captures
        // its own copy of the string so that it does not depend on the loop's local. Id 3 has no
        // class, so its cases are decided by the explicit folder, the variable or the default.
        hr::set_catalog_context({[cd](const std::string&) { return cd; }, {}});
        auto d = KELPFILE(c.id);
        hr::KELPPREPARE(*d, std::nullopt, std::nullopt, c.folder);
        // The marker separates an unset folder from an empty one. That matters for the missing
        // class, where the result must be an empty string and not nil.
        EXPECT_EQ(d->folder.value_or("<nil>"), c.expect);
    }
}

TEST_F(Catalog, DataSetClassWinsOverAFolderVariable) {
    rt::memvars().declare_public("DIRSYS") = Value("\\TQ\\SYS\\");
    hr::AdHocArgs a;
    a.alias = "PR";
    a.folder_var = "DIRSYS";
    a.dbf = "PRACOW.DBF";
    a.data_class = "00_ZA2";
    auto d = KELPFILE(600, a);
    hr::KELPPREPARE(*d);
    EXPECT_EQ(*d->folder, "");  // the chosen data set has no directory of that class
    // Answers for one class and gives an empty string for others, so the expected folder also
    // shows that the descriptor's own class was passed to the lookup.
    hr::set_catalog_context(
        {[](const std::string& c) { return c == "00_ZA2" ? std::string("\\tq\\kadpla\\") : std::string(); }, {}});
    // Resolved again because KELPPREPARE wrote its result into the previous descriptor, and a
    // folder already filled in could influence the next run.
    d = KELPFILE(600, a);
    hr::KELPPREPARE(*d);
    EXPECT_EQ(*d->folder, "\\TQ\\KADPLA\\");
    // With the class gone, DIRSYS finally decides the folder, which shows that the variable was
    // valid all along and merely outranked.
    a.data_class.reset();
    d = KELPFILE(600, a);
    hr::KELPPREPARE(*d);
    EXPECT_EQ(*d->folder, "\\TQ\\SYS\\");
}

TEST_F(Catalog, PrepareAliasAndReplacementNames) {
    auto d = KELPFILE(3);
    // An empty alias counts as none given and leaves UZ in place. A real one is trimmed and put in
    // capitals, so " pracow " becomes PRACOW.
    hr::KELPPREPARE(*d, std::string(""));
    EXPECT_EQ(*d->alias, "UZ");
    hr::KELPPREPARE(*d, std::string(" pracow "));
    EXPECT_EQ(*d->alias, "PRACOW");
    auto h = KELPFILE(2);
    // Id 2 has four indexes and two replacement names are given. They are matched by position and
    // trimmed, and the third index keeps its catalogue name.
    hr::KELPPREPARE(*h, std::nullopt, hr::ReplacementNames{" L2401.DBF ", {" A.NTX", "B.NTX "}});
    EXPECT_EQ(h->dbf, "L2401.DBF");
    EXPECT_EQ(h->indexes[0].file, "A.NTX");
    EXPECT_EQ(h->indexes[1].file, "B.NTX");
    EXPECT_EQ(h->indexes[2].file, "KELPHEL3.NTX");  // names beyond the list keep theirs
    // By name, the caller's array changes in place.
    Value v = rt::functions().call("KELPFILE", {Value::integer(3)});
    // The result of the call is ignored on purpose: `v` refers to the same array, so the new alias
    // and folder must show up through it.
    rt::functions().call("KELPPREPARE", {v, Value("uz2")});
    EXPECT_EQ(v.array_items()[1].text(), "UZ2");
    EXPECT_EQ(v.array_items()[2].text(), "\\TQ\\INSTAL\\");
    EXPECT_TRUE(rt::functions().call("KELPPREPARE", {Value()}).is_nil());
}

TEST_F(Catalog, Accessors) {
    EXPECT_EQ(hr::KELPDBF(3).value_or(""), "UZYTK.DBF");
    // An id that resolves to no table gives no value rather than an empty name. KELPNTX keeps to
    // the same rule below.
    EXPECT_FALSE(hr::KELPDBF(600));
    // Memo files are named whenever the table has a memo field, so backups take them along.
    EXPECT_EQ(hr::KELPDBT(1).value_or(""), "KELPHELP.DBT");
    EXPECT_EQ(hr::KELPDBT(13).value_or(""), "ERRORLOG.DBT");
    EXPECT_FALSE(hr::KELPDBT(3));
    // Id 2 describes the same table as id 1, yet all four of its index names are returned, in
    // catalogue order.
    EXPECT_EQ(hr::KELPNTX(2)->size(), 4u);
    EXPECT_EQ((*hr::KELPNTX(2))[3], "KELPHEL4.NTX");
    EXPECT_FALSE(hr::KELPNTX(600));
    EXPECT_EQ(hr::KELPCLASS(16).value_or(""), "05_WAL");
    EXPECT_FALSE(hr::KELPCLASS(3));
}

TEST_F(Catalog, IdMapKeepsOrderAndReplacesInPlace) {
    // SELDICTPUT returns the entry it replaces, so the first registration of an id gives nothing.
    // No table name is passed for id 3, and the entry takes UZYTK.DBF from the catalogue.
    EXPECT_FALSE(hr::SELDICTPUT(3, 7));
    EXPECT_FALSE(hr::SELDICTPUT(600, 9, std::string("X.DBF")));
    auto old = hr::SELDICTPUT(3, 11);
    ASSERT_TRUE(old);
    EXPECT_EQ(*old, (hr::AreaEntry{7, "UZYTK.DBF"}));
    // Replacing area 7 with 11 must not add a second entry or move id 3 behind id 600.
    ASSERT_EQ(hr::seldict_entries().size(), 2u);
    EXPECT_EQ(hr::seldict_entries()[0].first, 3);
    EXPECT_EQ(hr::SELDICTSCAN(3).value_or(0), 11);
    // The lookup from area to id. Area 9 was registered for id 600, while an area not in the map,
    // such as 42, gives back its own number, as fits the static mode where id and area are equal.
    EXPECT_EQ(hr::SELDICTSTATSCAN(9), 600);
    EXPECT_EQ(hr::SELDICTSTATSCAN(42), 42);
    EXPECT_EQ(hr::SELDICTTBLSCAN(9).value_or(""), "X.DBF");
    // Removal hands back the entry it took out, here with the replaced area 11, and gives nothing
    // when repeated.
    EXPECT_EQ(hr::SELDICTREMOVE(3)->area, 11);
    EXPECT_FALSE(hr::SELDICTREMOVE(3));
    EXPECT_FALSE(hr::SELDICTSCAN(3));
    hr::SELDICTINIT();
    EXPECT_TRUE(hr::seldict_entries().empty());
}

TEST_F(Catalog, DynamicModeOpensInFirstFreeAreaSkippingScratchArea) {
    make_table("C:\\TQ\\INSTAL\\UZYTK.DBF", {fld("NR_UZYTK", 'C', 2)});
    // Areas 5 to 7 are occupied so that the search has to go past them. Areas 1 to 4 are free but
    // are not candidates, which is why 9 is expected below.
    for (int a : {5, 6, 7}) {
        make_table("C:\\WORK\\T" + std::to_string(a) + ".DBF", {fld("A", 'C', 1)});
        rt::dbf::OpenOptions o;
        ws().use(a, native("C:\\WORK\\T" + std::to_string(a) + ".DBF").string(), "", o);
    }
    // GETOPENMODE sets the mode and returns the previous one: false here, and true when the test
    // switches back later.
    EXPECT_FALSE(hr::GETOPENMODE(true));
    ASSERT_TRUE(hr::KELPOPEN(3, std::nullopt, "SN"));
    EXPECT_EQ(ws().current_number(), 9);  // 8 is the upgrade's scratch area
    EXPECT_EQ(hr::SELDICTSCAN(3).value_or(0), 9);
    // In dynamic mode an area number can be passed too: 9 is traced through the map to id 3 and
    // its table.
    EXPECT_EQ(hr::KELPDBF(9).value_or(""), "UZYTK.DBF");
    EXPECT_EQ(rt::functions()
                  .call("KELPDBF", std::vector<Value>{rt::functions().call("SELECT", std::vector<Value>{})})
                  .text(),
              "UZYTK.DBF");
    // An id already in the map reopens in its recorded area.
    ws().close(6);
    // Area 6 has just been freed and would now be the first free one, so landing in 9 shows that
    // the map is consulted before the search.
    ASSERT_TRUE(hr::KELPOPEN(3, std::nullopt, "SN"));
    EXPECT_EQ(ws().current_number(), 9);
    // Closed by id, not by area: the map leads from 3 to area 9, which is closed, and the entry is
    // dropped as well.
    hr::KELPCLOSE(3);
    EXPECT_FALSE(ws().area(9).used());
    EXPECT_FALSE(hr::SELDICTSCAN(3));
    EXPECT_TRUE(hr::GETOPENMODE(false));
    // Static mode: the id is the area.
    ASSERT_TRUE(hr::KELPOPEN(3, std::nullopt, "SN"));
    // The mode is static again and the id was removed from the map, so neither the search nor an
    // old entry can redirect the open.
    EXPECT_EQ(ws().current_number(), 3);
    EXPECT_EQ(rt::functions()
                  .call("KELPDBF", std::vector<Value>{rt::functions().call("SELECT", std::vector<Value>{})})
                  .text(),
              "UZYTK.DBF");
}

TEST_F(Catalog, FirstWorkAreaWhenAllAreInUse) {
    make_table("C:\\WORK\\T.DBF", {fld("A", 'C', 1)});
    std::string path = native("C:\\WORK\\T.DBF").string();
    // The same file is opened 495 times, each time under its own alias. Area 8 stays free, and the
    // expected 501 shows that it is skipped even when nothing below 501 is left.
    for (int a = 5; a <= 500; ++a) {
        if (a == 8) continue;
        ws().use(a, path, "T" + std::to_string(a), {});
    }
    EXPECT_EQ(hr::FIRSTWORKAREA(), 501);
    // A gap in the middle must be found again, so the search starts over from the low areas
    // instead of continuing after the last answer.
    ws().close(77);
    EXPECT_EQ(hr::FIRSTWORKAREA(), 77);
}

TEST_F(Catalog, DateInText) {
    // DATASP reads its text under the current date settings. ANSI without the century means year,
    // month and day with a two-digit year, so 24.03.15 is 15 March 2024.
    rt::apply_set("DATE", "ANSI");
    rt::apply_set("CENTURY", "OFF");
    // The fallback returned when no usable date is found. It differs from the dates in the texts,
    // so a fallback cannot pass for a parsed date.
    rt::Date fb = rt::Date::from_ymd(2000, 1, 1);
    EXPECT_EQ(hr::DATASP("Lista z 24.03.15 do wypłaty", fb), rt::Date::from_ymd(2024, 3, 15));
    EXPECT_EQ(hr::DATASP("1.2 x 24.03.15", fb), rt::Date::from_ymd(2024, 3, 15));  // the first dot gives no date
    EXPECT_EQ(hr::DATASP("z 84.03.15", fb), fb);                                   // before 1985
    EXPECT_EQ(hr::DATASP("bez daty", fb), fb);
    EXPECT_EQ(hr::DATASP("ab.cd", fb), fb);
    // These settings are shared by the whole program, so the four-digit year is put back once the
    // checks are done.
    rt::apply_set("DATE", "ANSI");
    rt::apply_set("CENTURY", "ON");
}

TEST_F(Catalog, SssRightAlignsInSix) {
    EXPECT_EQ(hr::SSS(7), "     7");
    EXPECT_EQ(hr::SSS(123456), "123456");
    // Halves away from zero, as STR rounds them; a number wider than six places would widen the key.
    EXPECT_EQ(hr::SSS(8.5), "     9");
    // Rounding to the nearest even number would give -2 here and 0 for the next check, so these
    // halves tell the two rules apart.
    EXPECT_EQ(hr::SSS(-2.5), "    -3");
    EXPECT_EQ(hr::SSS(0.5), "     1");
    EXPECT_THROW(hr::SSS(1234567), rt::Error);
    // The minus sign takes a place too: -123456 has six digits but needs seven characters, so it
    // is refused like 1234567.
    EXPECT_THROW(hr::SSS(-123456), rt::Error);
    EXPECT_EQ(rt::functions().call("SSS", {Value::integer(12), Value::integer(6)}).text(), "    12");
}

// Every row of every catalogue: ids unique per module, shared ids only where the chain rule expects them, no id 8,
// keys and conditions that compile, field names of at most ten characters.
TEST_F(Catalog, InvariantsOverTheWholeCatalogue) {
    using namespace hr::catalog;
    // The leave rules' entitlement, called by the fill of the employee's POZOSTAJE; the settlement functions the
    // fills of the payments, documents, cash reports and customers call.
    const std::set<std::string> kRegisteredElsewhere{"LICZURLNAL", "KONWERTID", "SETRKKURS", "KURS_KURS",
                                                     "SEEKACCOUNT"};
    // The money comparison in the documents' conditions.
    if (!rt::functions().contains("EQ")) hr::register_screen_functions(rt::functions());
    // Collects the module names for each id across the chain. Sharing can be judged only after all
    // modules have been read, so the check comes last.
    std::map<int, std::vector<std::string>> owners;
    auto check_row = [&](const TableRow& r, const char* module) {
        SCOPED_TRACE(std::string(module) + " id " + std::to_string(r.id));
        EXPECT_NE(r.id, 8);
        EXPECT_GE(r.id, 1);
        EXPECT_LE(r.id, 500);
        // Checks the pointer before the first character, so both a missing and an empty table name
        // fail without reading through null.
        EXPECT_TRUE(r.dbf && *r.dbf);
        for (const IndexRow& i : r.indexes) {
            EXPECT_NO_THROW(rt::compile(i.key)) << i.key;
            // A null condition means the index covers all records, so there is nothing to compile.
            if (i.for_cond) {
                EXPECT_NO_THROW(rt::compile(i.for_cond)) << i.for_cond;
            }
        }
        for (const FieldRow& f : r.fields) {
            EXPECT_LE(hr::upper_trim(f.name).size(), 10u) << f.name;
            EXPECT_EQ(hr::upper_trim(f.name), rt::upper(hr::upper_trim(f.name)));
            EXPECT_NE(std::string("CNDLM").find(f.type), std::string::npos) << f.name;
            // These two kinds of fill keep source text that must compile. For a Function fill the
            // text is the name of a registered function and is checked separately below.
            if (f.fill.kind == hr::Fill::Kind::Constant || f.fill.kind == hr::Fill::Kind::Expression) {
                try {
                    rt::compile(f.fill.text);
                } catch (const rt::CompileError& e) {
                    // A fill may call a function that another part of the system registers.
                    EXPECT_EQ(e.info().gen_code, rt::EG_NOFUNC) << f.fill.text;
                    // An unknown function is accepted only if it is on the list above, so a
                    // misspelt name in a fill still fails. A fill that calls a function registered
                    // elsewhere needs that name added to the list.
                    EXPECT_TRUE(kRegisteredElsewhere.count(e.info().operation)) << f.fill.text;
                }
            }
            if (f.fill.kind == hr::Fill::Kind::Function) {
                EXPECT_TRUE(rt::functions().contains(f.fill.text));
            }
        }
    };
    std::set<int> common;
    for (const TableRow& r : common_rows()) {
        check_row(r, "root");
        // insert reports false in `second` when the id was already present, so adding and testing
        // for a repeat are one step.
        EXPECT_TRUE(common.insert(r.id).second) << r.id;
    }
    for (const CatalogModule* m : chain_modules()) {
        // Started afresh for each module, because an id may be repeated across modules where
        // duplicate_allowed permits it, but not inside one module.
        std::set<int> ids;
        for (const TableRow& r : m->rows) {
            check_row(r, m->name);
            EXPECT_TRUE(ids.insert(r.id).second) << m->name << " repeats id " << r.id;
            EXPECT_FALSE(common.count(r.id)) << m->name << " shadows root id " << r.id;
            owners[r.id].push_back(m->name);
        }
    }
    for (const auto& [id, mods] : owners) {
        if (mods.size() > 1) {
            EXPECT_TRUE(duplicate_allowed(id)) << "id " << id << " in " << mods[0] << " and " << mods[1];
        }
    }
    // A fixed count, so adding or removing a module must be matched here. Without it, a module
    // lost from the chain would simply go unchecked.
    EXPECT_EQ(chain_modules().size(), 15u);
}

}  // namespace
