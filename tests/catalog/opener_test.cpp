// DBFOPEN and the functions around it: creation, the structure check and upgrade, reorganisation, index builds and
// key comparison, the keep rule, the list opener with its retry question, and the close functions.
#include <sys/wait.h>
#include <unistd.h>

#include "catalog_fixture.hpp"
#include "runtime/dbf/error.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using rt::Value;
using rt::dbf::FieldDef;

// Both table readers borrow area 401 under the alias READ_TMP and close it before returning, so a
// test must keep its own table out of that number while it calls them.
class Opener : public CatalogFixture {
protected:
    // Reads every live record's field values through a fresh exclusive open.
    std::vector<std::vector<std::string>> rows_of(const std::string& win) {
        rt::dbf::OpenOptions o;
        ws().use(401, native(win).string(), "READ_TMP", o);
        auto& wa = ws().area(401);
        std::vector<std::vector<std::string>> out;
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            std::vector<std::string> r;
            // Fields come out in the table's physical order and as display text, so a row is
            // compared as strings whatever the field types are.
            for (std::size_t i = 0; i < wa.field_count(); ++i)
                r.push_back(rt::display_text(wa.get(static_cast<int>(i))));
            out.push_back(r);
        }
        ws().close(401);
        return out;
    }
    std::vector<FieldDef> fields_of(const std::string& win) {
        rt::dbf::OpenOptions o;
        ws().use(401, native(win).string(), "READ_TMP", o);
        // The list is copied, not referenced, because the area that owns the table is closed on
        // the next line.
        auto f = ws().area(401).table().fields();
        ws().close(401);
        return f;
    }
    std::vector<std::string> folder_names(const std::string& win_folder) {
        std::vector<std::string> n;
        for (const auto& e : rt::fs::list_dir(win_folder)) n.push_back(e.name);
        return n;
    }
};

TEST_F(Opener, UnknownTableIsRefused) {
    // With no descriptor there is no file name to show, so the box carries a fixed text and a
    // single button.
    EXPECT_FALSE(hr::DBFOPEN(std::optional<hr::Descriptor>{}, ""));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "Próba otwarcia nieznanego zbioru !"_cp);
    EXPECT_EQ(ui->asked[0].buttons, std::vector<std::string>{"Naciśnij ENTER lub ESC"_cp});
    // E keeps the failure silent: the count of boxes stays at the one left by the call above.
    EXPECT_FALSE(hr::KELPOPEN(777, std::nullopt, "E"));
    EXPECT_EQ(ui->asked.size(), 1u);
}

TEST_F(Opener, CreatesMissingUsersTableWithItsFields) {
    // Answers are the 1-based numbers of the buttons, used up in the order in which the boxes
    // appear.
    ui->answers = {1};  // "Tak"
    ASSERT_TRUE(hr::KELPOPEN(3, std::nullopt, "A"));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "Stworzyć brakujący zbiór \\TQ\\INSTAL\\UZYTK.DBF"_cp);
    EXPECT_EQ(ui->asked[0].buttons, (std::vector<std::string>{"Tak"_cp, "Nie"_cp}));
    EXPECT_EQ(ws().current_number(), 3);
    EXPECT_EQ(ws().area(3).alias(), "UZ");
    EXPECT_EQ(ws().area(3).field_count(), 14u);
    EXPECT_EQ(ws().area(3).order_count(), 3u);
    // The first index is the controlling one after an open; several tests below change the order
    // and use this to tell a fresh open from a kept one.
    EXPECT_EQ(ws().area(3).order(), 1);
    EXPECT_TRUE(rt::fs::file_exists("\\TQ\\INSTAL\\UZYTKALL.NTX"));
    EXPECT_EQ(hr::ERRRETFILE(3).value_or(""), "\\TQ\\INSTAL\\UZYTK.DBF");
}

TEST_F(Opener, CreationRefusedOrImpossible) {
    // "Nie": not created, the open fails with its error box.
    ui->answers = {2};
    EXPECT_FALSE(hr::KELPOPEN(3, std::nullopt, "A"));
    EXPECT_FALSE(rt::fs::file_exists("\\TQ\\INSTAL\\UZYTK.DBF"));
    // Two boxes: the creation question, then the failure box. DOS error 2 is "file not found",
    // which is what the open meets once creation was declined.
    ASSERT_EQ(ui->asked.size(), 2u);
    EXPECT_NE(ui->asked[1].text.find("(DOS 2)"), std::string::npos) << ui->asked[1].text;
    EXPECT_EQ(ui->asked[1].buttons, std::vector<std::string>{"   Naciśnij ENTER lub ESC   "_cp});
    // No fields: never created (modules and E: no questions either).
    ui->asked.clear();
    // A asks for creation, but this table's description has no fields to build a file from, so the
    // open fails although creation was allowed.
    EXPECT_FALSE(hr::KELPOPEN(7, std::nullopt, "AE"));
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_FALSE(rt::fs::file_exists("\\TQ\\INSTAL\\MODULY.DBF"));
    // Without A a missing table is not created.
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "P"));
    EXPECT_FALSE(rt::fs::file_exists("\\TQ\\INSTAL\\UZYTKP.DBF"));
    // A folder that does not exist: the scratch probe fails first.
    ui->asked.clear();
    // P goes ahead without the creation question, so the single box recorded here is the error
    // itself. The last argument replaces the table's usual folder.
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "AP", std::nullopt, std::string("\\NOWHERE\\")));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "Błąd tworzenia zbioru roboczego \\NOWHERE\\UZYTKP.DBF;"_cp);
}

// A damaged table is said in Polish in the box (the runtime's English words are for the log), naming the file.
TEST_F(Opener, DamagedTableIsSaidInPolish) {
    make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2)}, {{Value("01")}, {Value("02")}, {Value("03")}});
    const std::filesystem::path f = native("C:\\WORK\\P.DBF");
    // A DBF header takes 32 bytes plus 32 for each field and a terminator, so at least 65 bytes
    // for one field; 40 ends in the middle of the field's description.
    std::filesystem::resize_file(f, 40);  // cut inside the header
    auto d = adhoc(100, "P", "P.DBF", {entry("NR", 'C', 2)});
    EXPECT_FALSE(hr::DBFOPEN(d, ""));
    ASSERT_FALSE(ui->asked.empty());
    const std::string text = ui->asked.back().text;
    EXPECT_NE(text.find("Uszkodzony zbiór danych"_cp), std::string::npos) << rt::cp852_to_utf8(text);
    EXPECT_NE(text.find("P.DBF"), std::string::npos) << rt::cp852_to_utf8(text);
    for (const char* english : {"Damaged", "header", "shorter"})
        EXPECT_EQ(text.find(english), std::string::npos) << english << ": " << rt::cp852_to_utf8(text);
}

TEST_F(Opener, FailureSetsBladAndClosesArea) {
    // The variable has to exist before the call, because the test reads back the value that the
    // failing open stores in it.
    rt::memvars().declare_private("BLAD", Value::integer(0));
    // E suppresses only the box: BLAD is still set to 1 and the area is still released.
    EXPECT_FALSE(hr::KELPOPEN(4, std::nullopt, "E"));
    EXPECT_EQ(rt::memvars().find("BLAD")->number(), 1);
    EXPECT_FALSE(ws().area(4).used());
    EXPECT_TRUE(ui->asked.empty());
}

TEST_F(Opener, UpgradeAddsMissingFieldKeepsValuesAndChecksOncePerRun) {
    std::vector<FieldDef> old;
    // The old structure is derived from the catalogue entry itself, leaving out two fields, so the
    // upgrade has those two to add and no other difference to settle.
    const auto users = hr::KELPFILE(3);
    for (const auto& f : users->fields)
        if (f.name != "NRMOD" && f.name != "WYDRUK")
            old.push_back(fld(f.name.c_str(), f.type, f.len.value, f.dec.value));
    make_table("C:\\TQ\\INSTAL\\UZYTK.DBF", old, {{Value("01"), Value("ADAM")}, {Value("02"), Value("EWA")}});
    ui->answers = {1};  // "Aktualizacja"
    ASSERT_TRUE(hr::KELPOPEN(3));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "Nieaktualna struktura zbioru \\TQ\\INSTAL\\UZYTK.DBF"_cp);
    EXPECT_EQ(ui->asked[0].buttons, (std::vector<std::string>{"Aktualizacja"_cp, "Rezygnacja"_cp}));
    auto& wa = ws().area(3);
    ASSERT_EQ(wa.field_count(), 14u);
    // The order is chosen before go_top, so the record checked is the first one in that index and
    // not the first in whichever order the open left active.
    wa.set_order(3);  // UZYTKALL
    wa.go_top();
    EXPECT_EQ(rt::fmt::rtrim(wa.get("IDENT").text()), "ADAM");
    EXPECT_EQ(wa.get("WYDRUK").text(), std::string(26, '1'));  // the fill ran
    EXPECT_EQ(wa.get("NRMOD").number(), 0);
    // Only the start of the title is compared; rfind with position 0 matches nowhere else, so text
    // after the file name is free to vary.
    EXPECT_TRUE(ui->progress_titles.front().rfind("Reorganizacja zbioru.|\\TQ\\INSTAL\\UZYTK.DBF"_cp, 0) == 0);
    // No scratch files stay behind.
    for (const auto& n : folder_names("\\TQ\\INSTAL\\")) EXPECT_NE(n[0], '$') << n;
    // Second open in the same run: no check, no question.
    ws().close(3);
    ASSERT_TRUE(hr::KELPOPEN(3));
    EXPECT_EQ(ui->asked.size(), 1u);
}

// Declining an upgrade differs from declining a creation: the question is the only box, no error
// box follows it, and the file keeps its single old field.
TEST_F(Opener, UpgradeDeclinedClosesAndFailsWithoutBox) {
    make_table("C:\\TQ\\INSTAL\\UZYTKP.DBF", {fld("NR_UZYTK", 'C', 2)});
    ui->answers = {2};
    EXPECT_FALSE(hr::KELPOPEN(4));
    EXPECT_EQ(ui->asked.size(), 1u);
    EXPECT_FALSE(ws().area(4).used());
    EXPECT_EQ(fields_of("\\TQ\\INSTAL\\UZYTKP.DBF").size(), 1u);
}

TEST_F(Opener, SetgroupGainsNameLinesFromItsDepartment) {
    make_table("C:\\TQ\\INSTAL\\SETGROUP.DBF", {fld("SETGROUP", 'C', 15), fld("GROUPTYPE", 'C', 20)},
               {{Value("FIRMA A"), Value("TYP1")}, {Value("FIRMA B"), Value("TYP2")}});
    // P upgrades without asking, so no answer is queued here.
    ASSERT_TRUE(hr::KELPOPEN(23, std::nullopt, "P"));
    auto& wa = ws().area(23);
    // Order 0 is the physical order. GROUP is numbered 1, 2 along the records, so the walk must
    // follow record order for the values to line up.
    wa.set_order(0);
    wa.go_top();
    EXPECT_EQ(rt::fmt::rtrim(wa.get("NAZWAF1").text()), "FIRMA A");
    EXPECT_EQ(rt::fmt::rtrim(wa.get("NAZWA1").text()), "FIRMA A");
    EXPECT_EQ(rt::fmt::rtrim(wa.get("NAME").text()), "TYP1");
    EXPECT_EQ(wa.get("GROUP").number(), 1);
    EXPECT_EQ(wa.get("WALUTA").text(), "ZLN");
    wa.skip();
    EXPECT_EQ(wa.get("GROUP").number(), 2);
    // Field positions count from 0: GROUPTYPE was the second field of the old table and stays
    // there, with the new fields placed after it.
    EXPECT_EQ(wa.field_index("GROUPTYPE"), 1);  // fields the catalogue does not list are kept
}

TEST_F(Opener, LaterEntryUpgradesWhatAnEarlierOneAdded) {
    // Two entries for one field are applied in turn. The first adds TYTUB with 4 characters,
    // filled with ABCD; the second widens it to 6 and its fill reads the value just written,
    // giving ABCD + XY = ABCDXY. Evaluated against the original record, the second expression
    // would find no TYTUB.
    make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2)}, {{Value("01")}});
    auto d = adhoc(100, "P", "P.DBF",
                   {entry("TYTUB", 'C', 4, 0, expr_fill("\"ABCD\"")),
                    entry("TYTUB", 'C', 6, 0, expr_fill("TRIM(FIELD->TYTUB)+\"XY\""))});
    ASSERT_TRUE(hr::DBFOPEN(d, "P"));
    EXPECT_EQ(rows_of("C:\\WORK\\P.DBF"), (std::vector<std::vector<std::string>>{{"01", "ABCDXY"}}));
}

TEST_F(Opener, UpgradeFailsWhenAValueDoesNotFitAndKeepsTheOriginal) {
    make_table("C:\\WORK\\P.DBF", {fld("NAZWA", 'C', 10)}, {{Value("DŁUGA NAZWA"_cp)}});
    std::string before = bytes_of("C:\\WORK\\P.DBF");
    // T asks for the exact catalogue length; without it a longer field is left as it is. The text
    // fills all 10 characters of the old field, so cutting it to 5 would lose data and the upgrade
    // has to stop.
    auto d = adhoc(100, "P", "P.DBF", {entry("NAZWA", 'C', 5)});
    EXPECT_FALSE(hr::DBFOPEN(d, "TP"));
    ASSERT_FALSE(ui->asked.empty());
    EXPECT_EQ(ui->asked.back().text.rfind("Błąd aktualizacj zbioru .\\P.DBF;"_cp, 0), 0u) << ui->asked.back().text;
    // The whole file is compared byte by byte, so a failed upgrade may not alter even the header.
    EXPECT_EQ(bytes_of("C:\\WORK\\P.DBF"), before);
    // The scratch files must be gone after a failure too, not just after a successful upgrade.
    for (const auto& n : folder_names("")) EXPECT_NE(n[0], '$') << n;
}

TEST_F(Opener, TypeMismatchStopsTheOpenAndLeavesTheFile) {
    // The length is 10 on both sides, which leaves the type as the cause of the refusal. P would
    // let an upgrade run unasked, yet a type is not converted, so the open stops before anything
    // is written.
    make_table("C:\\WORK\\P.DBF", {fld("KWOTA", 'C', 10)});
    std::string before = bytes_of("C:\\WORK\\P.DBF");
    auto d = adhoc(100, "P", "P.DBF", {entry("KWOTA", 'N', 10, 2)});
    EXPECT_FALSE(hr::DBFOPEN(d, "P"));
    ASSERT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ui->asked[0].text, "Błąd kontroli struktury zbioru .\\P.DBF; Niezgodność typu pola KWOTA z wzorcem"_cp);
    EXPECT_EQ(bytes_of("C:\\WORK\\P.DBF"), before);
}

TEST_F(Opener, ReorganiseDropsDeletedRecordsAndRebuildsIndexes) {
    make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2)}, {{Value("03")}, {Value("01")}, {Value("02")}});
    {
        rt::dbf::OpenOptions o;
        ws().use(401, native("C:\\WORK\\P.DBF").string(), "X", o);
        // Record 2 holds "01", the lowest key. The deletion is committed and the area closed so
        // that the reorganisation can take the file exclusively and reads the mark from disk.
        ws().area(401).go_to(2);
        ws().area(401).lock_record(2);
        ws().area(401).delete_record();
        ws().area(401).commit();
        ws().close(401);
    }
    auto d = adhoc(100, "P", "P.DBF", {entry("NR", 'C', 2)}, {{"P.NTX", "FIELD->NR", false, ""}});
    ASSERT_TRUE(hr::DBFOPEN(d, "R"));
    EXPECT_TRUE(ui->asked.empty());  // R asks nothing
    auto& wa = ws().area(100);
    // The record is physically removed, not just hidden: 3 records less 1 deleted leaves 2.
    EXPECT_EQ(wa.reccount(), 2u);
    wa.go_top();
    // The remaining records lie as 03, 02, so finding 02 at the top shows that the new index is in
    // control and no longer holds the deleted 01.
    EXPECT_EQ(wa.get("NR").text(), "02");
    EXPECT_FALSE(wa.table().shared());  // R implies exclusive
    // verify_order returns a complaint or nothing; an empty result means that the index agrees
    // with the table.
    EXPECT_FALSE(wa.verify_order(1));
}

TEST_F(Opener, IndexRebuiltOnOtherKeyTextButNotForExtraCondition) {
    make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2), fld("AKT", 'L', 1)},
               {{Value("02"), Value(true)}, {Value("01"), Value(false)}});
    // Writes P.NTX directly, behind the catalogue's back, so that the next DBFOPEN meets an index
    // whose key or condition differs from its description.
    auto build = [&](const char* key, const char* cond) {
        rt::dbf::OpenOptions o;
        ws().use(401, native("C:\\WORK\\P.DBF").string(), "X", o);
        rt::dbf::IndexSpec s;
        s.key = key;
        s.for_cond = cond;
        ws().area(401).order_create(native("C:\\WORK\\P.NTX").string(), s);
        ws().close(401);
    };
    auto d = adhoc(100, "P", "P.DBF", {}, {{"P.NTX", "FIELD->NR", false, ""}});
    // Same key with a condition the catalogue does not give: kept.
    build("field->nr", "FIELD->AKT");
    ASSERT_TRUE(hr::DBFOPEN(d, "S"));
    EXPECT_EQ(ws().area(100).order_for(1), "FIELD->AKT");
    ws().close(100);
    // Another key text: rebuilt with the catalogue's.
    build("FIELD->NR+\"X\"", "");
    ASSERT_TRUE(hr::DBFOPEN(d, "S"));
    EXPECT_EQ(ws().area(100).order_key(1), "FIELD->NR");
    EXPECT_EQ(ws().area(100).reccount(), 2u);
    ws().close(100);
    // A catalogue condition that the file lacks: rebuilt with it.
    d.indexes[0].for_cond = "FIELD->AKT";
    ASSERT_TRUE(hr::DBFOPEN(d, "S"));
    EXPECT_EQ(ws().area(100).order_for(1), "FIELD->AKT");
}

TEST_F(Opener, KeepRuleComparesAliasPathAndIndexFiles) {
    ui->answers = {1};
    // Ids 1 and 2 both open in area 1, so an id is not always the area number. That shared area is
    // what makes the number of open indexes matter to the keep rule.
    ASSERT_TRUE(hr::KELPOPEN(1, std::nullopt, "AP"));
    EXPECT_EQ(ws().area(1).order_count(), 1u);
    // Help with four indexes after help with one: reopened with all four.
    ASSERT_TRUE(hr::KELPOPEN(2, std::nullopt, "O"));
    EXPECT_EQ(ws().area(1).order_count(), 4u);
    // Same again: kept (the record position survives).
    ws().area(1).set_order(2);
    ASSERT_TRUE(hr::KELPOPEN(2, std::nullopt, "O"));
    EXPECT_EQ(ws().area(1).order(), 2);
    // Opened with S (not confirmed): O reopens.
    make_table("C:\\TQ\\INSTAL\\UZYTKP.DBF", {fld("NR_UZYTK", 'C', 2), fld("KATEX", 'C', 15), fld("UWAGI", 'C', 40)});
    ASSERT_TRUE(hr::KELPOPEN(4, std::nullopt, "S"));
    // The same marker the other way round: order 0 must be replaced by 1, which shows that the
    // table was really opened again.
    ws().area(4).set_order(0);
    ASSERT_TRUE(hr::KELPOPEN(4, std::nullopt, "O"));
    EXPECT_EQ(ws().area(4).order(), 1);
}

TEST_F(Opener, KeepRuleComparesTheIndexFilesThemselves) {
    // The two keys sort the records in opposite ways: by NR record 2 comes first, by NAZWA record
    // 1 does.
    make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2), fld("NAZWA", 'C', 5)},
               {{Value("02"), Value("A")}, {Value("01"), Value("B")}});
    std::vector<hr::FieldEntry> fields{entry("NR", 'C', 2), entry("NAZWA", 'C', 5)};
    auto by_nr = adhoc(100, "P", "P.DBF", fields, {{"PNR.NTX", "FIELD->NR", false, ""}});
    auto by_name = adhoc(100, "P", "P.DBF", fields, {{"PNAZ.NTX", "FIELD->NAZWA", false, ""}});
    ASSERT_TRUE(hr::DBFOPEN(by_nr, ""));
    EXPECT_EQ(ws().area(100).order_key(1), "FIELD->NR");
    // Same table, alias and number of index files, but another file: opened again with it.
    ASSERT_TRUE(hr::DBFOPEN(by_name, "O"));
    EXPECT_EQ(ws().area(100).order_key(1), "FIELD->NAZWA");
    // The same file again: kept, with the position it had.
    ws().area(100).go_bottom();
    const auto at = ws().area(100).recno();
    ASSERT_TRUE(hr::DBFOPEN(by_name, "O"));
    EXPECT_EQ(ws().area(100).recno(), at);
}

TEST_F(Opener, ExclusiveWinsOverShared) {
    make_table("C:\\TQ\\INSTAL\\UZYTKP.DBF", {fld("NR_UZYTK", 'C', 2), fld("KATEX", 'C', 15), fld("UWAGI", 'C', 40)});
    // H alone gives a shared open, as the next call shows; together with X the table is exclusive.
    ASSERT_TRUE(hr::KELPOPEN(4, std::nullopt, "HX"));
    EXPECT_FALSE(ws().area(4).table().shared());
    ASSERT_TRUE(hr::KELPOPEN(4, std::nullopt, "H"));
    EXPECT_TRUE(ws().area(4).table().shared());
    // C: opened, checked and closed again.
    ASSERT_TRUE(hr::KELPOPEN(4, std::nullopt, "C"));
    EXPECT_FALSE(ws().area(4).used());
}

TEST_F(Opener, AliasOpenElsewhereIsClosedFirst) {
    make_table("C:\\TQ\\INSTAL\\UZYTKP.DBF", {fld("NR_UZYTK", 'C', 2), fld("KATEX", 'C', 15), fld("UWAGI", 'C', 40)});
    // The alias UZP is already taken in another area. The open has to release area 50 first, so
    // that the alias leads to area 4 and to no other.
    ws().use(50, native("C:\\TQ\\INSTAL\\UZYTKP.DBF").string(), "UZP", {});
    ASSERT_TRUE(hr::KELPOPEN(4));
    EXPECT_FALSE(ws().area(50).used());
    EXPECT_EQ(ws().area_of("UZP"), 4);
}

TEST_F(Opener, OpenAllSkipsUnknownIdsAndRetriesTheFailingOne) {
    // Nothing known: false without a question that could never succeed.
    EXPECT_FALSE(hr::KELPOPENALL({600, 777}));
    EXPECT_TRUE(ui->asked.empty());

    make_table("C:\\TQ\\INSTAL\\UZYTKP.DBF", {fld("NR_UZYTK", 'C', 2), fld("KATEX", 'C', 15), fld("UWAGI", 'C', 40)});
    make_table("C:\\TQ\\INSTAL\\UZPSSWD.DBF", {fld("NR_UZYTK", 'C', 2), fld("PASSWD", 'N', 9), fld("DATA", 'D', 8)});
    // The third (SETHEADS) is missing: error box, then the retry question; "Tak" tries again, then "Nie".
    ui->answers = {1, 1, 1, 2};
    EXPECT_FALSE(hr::KELPOPENALL({4, 600, 9, 20}));
    EXPECT_EQ(ui->count_asked("Niepoprawne otwarcie zbiorów danych!;;Ponowić próbę?"_cp), 2);
    // Giving up does not roll back: the tables opened before the failing one stay open, and the
    // unknown 600 between them did not stop the run.
    EXPECT_TRUE(ws().area(4).used());
    EXPECT_TRUE(ws().area(9).used());
    // Once the table exists, the retry succeeds and keeps the two already open.
    make_table("C:\\TQ\\INSTAL\\SETHEADS.DBF", {fld("SET", 'N', 6), fld("NAME", 'C', 40), fld("SYSTEMS", 'C', 40),
                                                fld("SYMBOL", 'C', 4), fld("SETGROUP", 'C', 15)});
    // Order 0 marks the area as it is now; a reopen during the next call would bring back order 1.
    ws().area(4).set_order(0);
    ui->asked.clear();
    EXPECT_TRUE(hr::KELPOPENALL({4, 9, 20}));
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_EQ(ws().area(4).order(), 0);  // kept, not reopened
    EXPECT_TRUE(ws().area(20).used());
}

TEST_F(Opener, CloseFunctions) {
    make_table("C:\\WORK\\T.DBF", {fld("A", 'C', 1)});
    std::string t = native("C:\\WORK\\T.DBF").string();
    // One file is opened in six areas under different aliases, T1 to T512, so that each close
    // below can be checked by its area number alone.
    for (int a : {1, 3, 4, 7, 500, 512}) ws().use(a, t, "T" + std::to_string(a), {});
    // Maps id 600 to area 7; the close by id further down depends on this entry.
    hr::SELDICTPUT(600, 7, std::string("T.DBF"));
    // An alias is accepted with surrounding blanks and in lower case: " t4 " finds T4.
    hr::KELPCLOSE(std::string(" t4 "));
    EXPECT_FALSE(ws().area(4).used());
    // In the static mode an id that the dynamic mode mapped still closes through the map.
    hr::KELPCLOSE(600);
    EXPECT_FALSE(ws().area(7).used());
    // Closing through the map also removes the entry, so the id does not go on pointing at an area
    // that is free for other use.
    EXPECT_FALSE(hr::SELDICTSCAN(600));
    ws().use(7, t, "T7", {});
    // Numbers and aliases may be mixed in one list, and an alias that is open nowhere is passed
    // over.
    hr::KELPCLOSEALL({7, std::string("NOSUCH")});
    EXPECT_FALSE(ws().area(7).used());
    // Areas 1, 3 and 500 survive this call while 512 is closed, so it is not a close of
    // everything.
    hr::DBCLOSEANY();
    EXPECT_TRUE(ws().area(1).used());
    EXPECT_TRUE(ws().area(3).used());
    EXPECT_TRUE(ws().area(500).used());
    EXPECT_FALSE(ws().area(512).used());
    EXPECT_TRUE(hr::seldict_entries().empty());
}

TEST_F(Opener, StructureCheckCases) {
    using E = hr::FieldEntry;
    auto sized = [](const char* name, char type, int len, int dec) { return entry(name, type, len, dec); };
    // One row for each rule of the comparison. When ok is false only the error text is compared,
    // and expect stays empty; otherwise error is unused.
    struct Case {
        const char* what;
        std::vector<FieldDef> present;
        std::vector<E> entries;
        bool exact;
        bool ok;
        bool changed;
        std::vector<FieldDef> expect;
        const char* error;
    };
    // Builds an entry whose length is taken from another field: len.field names it, and the 0
    // given as length is only a placeholder.
    auto by_name_len = [](const char* name, const char* ref) {
        E e = entry(name, 'C', 0);
        e.len.field = ref;
        return e;
    };
    // For numbers the digits before the point are protected. N 10,0 has 10 of them, while the
    // catalogue's N 8,2 has 8 - 2 - 1 = 5, so the result is 10 + 1 + 2 = 13 with 2 decimals. N 8,3
    // has 4 and N 10,2 has 7, so there the catalogue's size is taken as it stands, with one
    // decimal fewer. The name "a " with its blank and small letter still matches A.
    const Case cases[] = {
        {"current", {fld("A", 'C', 20)}, {sized("a ", 'C', 20, 0)}, false, true, false, {fld("A", 'C', 20)}, ""},
        {"longer kept", {fld("A", 'C', 30)}, {sized("A", 'C', 20, 0)}, false, true, false, {fld("A", 'C', 30)}, ""},
        {"widened", {fld("A", 'C', 20)}, {sized("A", 'C', 31, 0)}, false, true, true, {fld("A", 'C', 31)}, ""},
        {"appended",
         {fld("A", 'C', 2)},
         {sized("B", 'N', 5, 2)},
         false,
         true,
         true,
         {fld("A", 'C', 2), fld("B", 'N', 5, 2)},
         ""},
        {"more decimals, shorter",
         {fld("K", 'N', 8, 3)},
         {sized("K", 'N', 10, 2)},
         false,
         true,
         true,
         {fld("K", 'N', 10, 2)},
         ""},
        {"integer part never narrowed",
         {fld("K", 'N', 10, 0)},
         {sized("K", 'N', 8, 2)},
         false,
         true,
         true,
         {fld("K", 'N', 13, 2)},
         ""},
        {"exact narrows", {fld("A", 'C', 30)}, {sized("A", 'C', 20, 0)}, true, true, true, {fld("A", 'C', 20)}, ""},
        {"type differs",
         {fld("A", 'C', 30)},
         {sized("A", 'N', 20, 0)},
         false,
         false,
         false,
         {},
         "Niezgodność typu pola A z wzorcem"},
        {"length by name",
         {fld("A", 'C', 30)},
         {by_name_len("B", "A")},
         false,
         true,
         true,
         {fld("A", 'C', 30), fld("B", 'C', 30)},
         ""},
        {"bad reference",
         {fld("A", 'C', 30)},
         {by_name_len("B", "Z")},
         false,
         false,
         false,
         {},
         "Błędne odwołanie do pola Z (LEN)"},
    };
    for (const Case& c : cases) {
        // Names the row in any failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.what);
        hr::NewStructure ns;
        std::string err;
        ASSERT_EQ(hr::COMPARESTRU(c.present, c.entries, c.exact, ns, err), c.ok) << err;
        if (!c.ok) {
            EXPECT_EQ(err, rt::utf8_to_cp852(c.error));
            continue;
        }
        EXPECT_EQ(ns.changed, c.changed);
        // The full field list is expected even when nothing changed, so callers can use it without
        // looking at the changed flag first.
        EXPECT_EQ(ns.fields, c.expect);
    }
}

}  // namespace

// An exclusive session died with its index pages unwritten, and another program holds a record lock on the table,
// so the index cannot be rebuilt yet: the table opens all the same, for reading, with a note in Polish that the
// repair waits for the other stations and no failure box. The first lock after the other program let go rebuilds
// the index in place.
TEST_F(Opener, AnIndexWaitingForItsRepairStillOpensForReading) {
    make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2)}, {{Value("02")}, {Value("01")}, {Value("03")}});
    const std::string dbf = native("C:\\WORK\\P.DBF").string(), ntx = native("C:\\WORK\\P.NTX").string();
    {
        rt::dbf::OpenOptions o;
        // The index is first built properly and closed, so the damage made below is limited to the
        // marker and the keys themselves stay right.
        ws().use(401, dbf, "X", o);
        rt::dbf::IndexSpec s;
        s.key = "FIELD->NR";
        ws().area(401).order_create(ntx, s);
        ws().close(401);
    }
    std::string bytes = testsupport::read_bytes(ntx);
    bytes.replace(1020, 4, "UPD!");  // the marker of an update left unfinished
    testsupport::write_bytes(ntx, bytes);
    // Two pipes keep the processes in step: through ready the child reports that it holds its
    // locks, and through stop the parent tells it to finish.
    int ready[2], stop[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(stop), 0);
    // Buffered output is flushed before the fork; otherwise the child would inherit a copy of it
    // that could be printed twice.
    std::fflush(nullptr);
    pid_t other = fork();
    if (other == 0) {
        close(ready[0]);
        // The child must drop its own copy of the writing end, or its read on stop would never see
        // the end of the pipe when the parent closes its copy.
        close(stop[1]);
        auto f = rt::dbf::OsFile::open(dbf, true);
        char c = 'x';
        // If a lock cannot be had the child leaves without writing. Its end of ready then closes,
        // the parent reads 0 bytes instead of 1, and the test fails instead of hanging.
        if (!f.try_flock(false) || !f.lock_range(rt::dbf::Table::record_lock_offset(2), 1, true, false) ||
            write(ready[1], &c, 1) != 1)
            _exit(3);
        // The read blocks until the parent closes stop and then returns 0, which counts as a
        // normal end. Leaving the process releases the locks; _exit skips the test program's own
        // cleanup.
        _exit(read(stop[0], &c, 1) >= 0 ? 0 : 5);
    }
    // The parent closes its copy of the writing end for the same reason: the read below could
    // otherwise wait for ever on a child that has died.
    close(ready[1]);
    close(stop[0]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    auto d = adhoc(100, "P", "P.DBF", {}, {{"P.NTX", "FIELD->NR", false, ""}});
    // The result is only stored here. An assertion at this point would leave the test before the
    // child is told to stop and waited for.
    const bool opened = hr::DBFOPEN(d, "HS");
    close(stop[1]);
    int st = 0;
    // The wait guarantees that the child's locks are gone before lock_record is tried below.
    waitpid(other, &st, 0);
    ASSERT_TRUE(opened);
    // The single box is the note about the waiting repair; a failure box would make it two.
    ASSERT_EQ(ui->asked.size(), 1u);
    const std::string text = ui->asked[0].text;
    EXPECT_NE(text.find("czeka na inne stanowiska"_cp), std::string::npos) << rt::cp852_to_utf8(text);
    EXPECT_NE(text.find("P.NTX"), std::string::npos) << rt::cp852_to_utf8(text);
    for (const char* english : {"Index", "interrupted", "rebuilt"})
        EXPECT_EQ(text.find(english), std::string::npos) << english << ": " << rt::cp852_to_utf8(text);
    auto& wa = ws().area(100);
    // The seek goes through the index that still carries the marker, which shows that it can be
    // used for reading before its repair.
    EXPECT_TRUE(wa.seek(Value("03")));
    EXPECT_EQ(wa.recno(), 3u);
    // the other program is gone: the lock rebuilds the index first
    EXPECT_TRUE(wa.lock_record(1));
    wa.unlock_all();
    // The marker is read from the file itself, so the repair must have reached the disk and not
    // just the open area.
    EXPECT_EQ(testsupport::read_bytes(ntx).substr(1020, 4), std::string(4, '\0'));
    EXPECT_EQ(wa.verify_order(1), std::nullopt);
}
