// The catalogue and opener functions as expressions and name-based callers reach them.
#include "catalog_fixture.hpp"
#include "runtime/xbase/expr.hpp"

namespace {

using rt::Value;

// Evaluates expression text against the fixture's environment, so that argument conversion,
// omitted arguments and array results are tested together with the functions. Element numbers
// inside the texts count from 1.
class ByName : public CatalogFixture {
protected:
    static Value ev(const std::string& text) { return rt::eval_text(text); }
};

TEST_F(ByName, CatalogueFunctions) {
    EXPECT_EQ(ev("KELPFILE(2)[1]").number(), 1);
    EXPECT_EQ(ev("LEN(KELPFILE(2)[8])").number(), 4);
    EXPECT_EQ(ev("KELPFILE(113)[5]").text(), "EPPST.DBF");
    // A number that is not in the catalogue gives NIL rather than an error.
    EXPECT_TRUE(ev("KELPFILE(600)").is_nil());
    EXPECT_EQ(ev("KELPDBT(1)").text(), "KELPHELP.DBT");
    EXPECT_EQ(ev("KELPNTX(3)[2]").text(), "UZYTKID.NTX");
    EXPECT_EQ(ev("KELPCLASS(15)").text(), "05_WAL");
    // The setter answers the mode that was in force before the call: false here, then true.
    // Without an argument it only reads, so the next line sees the .T. set here.
    EXPECT_FALSE(ev("GETOPENMODE(.T.)").logical());
    EXPECT_TRUE(ev("GETOPENMODE()").logical());
    EXPECT_TRUE(ev("GETOPENMODE(.F.)").logical());
    // Follows the same pattern as GETOPENMODE: the previous setting comes back, and the .F. below
    // answers true while switching it off again.
    EXPECT_FALSE(ev("OPUM(.T.)").logical());
    EXPECT_EQ(ev("KELPFILE(91)[2]").text(), "OFERTY");
    EXPECT_TRUE(ev("OPUM(.F.)").logical());
    EXPECT_EQ(ev("FIRSTWORKAREA()").number(), 5);
    EXPECT_TRUE(ev("SELDICTPUT(3, 12)").is_nil());
    // Putting 14 over 12 answers the old entry, whose first element is 12. From then on 3 leads to
    // 14, and 14 leads back to 3 and to the table name, until the entry is removed.
    EXPECT_EQ(ev("SELDICTPUT(3, 14)[1]").number(), 12);
    EXPECT_EQ(ev("SELDICTSCAN(3)").number(), 14);
    EXPECT_EQ(ev("SELDICTSTATSCAN(14)").number(), 3);
    EXPECT_EQ(ev("SELDICTTBLSCAN(14)").text(), "UZYTK.DBF");
    EXPECT_EQ(ev("SELDICTREMOVE(3)[2]").text(), "UZYTK.DBF");
    EXPECT_TRUE(ev("SELDICTSCAN(3)").is_nil());
    // The number is right-aligned in six places, so 7 gets five leading blanks.
    EXPECT_EQ(ev("SSS(7)").text(), "     7");
    EXPECT_EQ(ev("DTOS(__DATASP('bez daty', STOD('20200101')))").text(), "20200101");
}

TEST_F(ByName, OpenerFunctionsWithAnArrayDescriptor) {
    // The table starts with NR alone; the descriptor below also asks for NOWE, so opening has to
    // add that field and fill it.
    make_table("C:\\WORK\\P.DBF", {fld("NR", 'C', 2)}, {{Value("01")}, {Value("02")}});
    // A caller-built descriptor with a code block filling the new field.
    rt::memvars().declare_private("aD", ev("{600, 'P', NIL, NIL, 'P.DBF', NIL, NIL, {{'P.NTX', 'FIELD->NR'}}, "
                                           "{{'NR', 'C', 2, 0}, {'NOWE', 'C', 3, 0, {|| FIELD->NR + 'X'}}}}"));
    // Works on the caller's array in place: element 3 was NIL and now holds the current-folder
    // prefix, and the later calls use the same aD.
    ev("KELPPREPARE(aD)");
    EXPECT_EQ(ev("aD[3]").text(), ".\\");
    // Replacement names without a table name, or with a name that is not text: refused, the descriptor kept.
    const std::string prepared = rt::display_text(ev("aD"));
    // In order: a table name that is NIL, an empty list, an index name that is a number, and index
    // names given as text where an array is expected.
    for (const char* names : {"{NIL, {'X.NTX'}}", "{}", "{'Q.DBF', {1}}", "{'Q.DBF', 'X.NTX'}"})
        EXPECT_THROW(ev(std::string("KELPPREPARE(aD, NIL, ") + names + ")"), rt::Error) << names;
    // Compares the whole descriptor as text, so a refusal that came after a partial change would
    // show here.
    EXPECT_EQ(rt::display_text(ev("aD")), prepared);
    ev("GETOPENMODE(.T.)");
    EXPECT_TRUE(ev("DBFOPEN(aD, 'P')").logical());
    EXPECT_EQ(ev("aD[1]").number(), 5);  // the work area, in the dynamic mode
    EXPECT_EQ(ev("ALIAS()").text(), "P");
    // The block ran with the record's own fields in reach: NR "01" followed by 'X' gives "01X".
    EXPECT_EQ(ev("P->NOWE").text(), "01X");
    EXPECT_EQ(ev("INDEXKEY(1)").text(), "FIELD->NR");
    // Closing goes by the descriptor's number 600, although the table sits in work area 5.
    ev("KELPCLOSE(600)");
    EXPECT_FALSE(ev("USED()").logical());
    ev("GETOPENMODE(.F.)");
    // The text 'nie' fails with no question put to the user, while the NIL descriptor below puts
    // exactly one.
    EXPECT_FALSE(ev("DBFOPEN('nie', 'E')").logical());
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_FALSE(ev("DBFOPEN(NIL)").logical());
    EXPECT_EQ(ui->asked.size(), 1u);
}

TEST_F(ByName, KelpOpenCloseAndTheCache) {
    ui->answers = {1};
    EXPECT_TRUE(ev("KELPOPEN(3, NIL, 'A')").logical());
    EXPECT_EQ(ev("SELECT()").number(), 3);
    EXPECT_EQ(ev("ERRRETFILE(3)").text(), "\\TQ\\INSTAL\\UZYTK.DBF");
    EXPECT_TRUE(ev("ERRRETFILE(512)").is_nil());
    // Empties the remembered paths, so number 3 no longer gives a file name even though its table
    // is still open.
    ev("ERASECHECKED()");
    EXPECT_TRUE(ev("ERRRETFILE(3)").is_nil());
    ev("KELPCLOSEALL({'UZ'})");
    EXPECT_FALSE(ws().area(3).used());
    // Number 600 is not in the catalogue, yet the list succeeds together with 3; a list of 600
    // alone fails below.
    EXPECT_TRUE(ev("KELPOPENALL({3, 600})").logical());
    // Leaves the table in area 3 open, as the next check shows.
    ev("DBCLOSEANY()");
    EXPECT_TRUE(ws().area(3).used());
    EXPECT_FALSE(ev("KELPOPENALL({600})").logical());
    EXPECT_TRUE(ev("ISPATHFREE('\\TQ\\INSTAL\\')").logical());
    EXPECT_GT(ev("FILESIZE('\\TQ\\INSTAL\\UZYTK*.*')").number(), 0);
    EXPECT_EQ(ev("FILESIZE('\\TQ\\INSTAL\\NIC*.*')").number(), 0);
    EXPECT_GT(ev("DISKFREE('C:\\')").number(), 0);
}

TEST_F(ByName, ExactSizesCheckAgainEvenWhenConfirmed) {
    make_table("C:\\WORK\\P.DBF", {fld("NAZWA", 'C', 20)}, {{Value("ANNA")}});
    // The file has NAZWA 20 wide and the entry asks for 31, so the open asks once and, on the
    // answer 1, widens the field. ANNA then needs 27 blanks to fill it.
    auto d = adhoc(100, "P", "P.DBF", {entry("NAZWA", 'C', 31)});
    ui->answers = {1};
    ASSERT_TRUE(hr::DBFOPEN(d, ""));
    EXPECT_EQ(ui->asked.size(), 1u);
    EXPECT_EQ(ws().area(100).field(0).len, 31);
    EXPECT_EQ(ws().area(100).get("NAZWA").text(), "ANNA" + std::string(27, ' '));
    // T narrows back to the entry given, although the path is confirmed.
    d.fields[0].len.value = 25;
    ASSERT_TRUE(hr::DBFOPEN(d, "TP"));
    EXPECT_EQ(ws().area(100).field(0).len, 25);
    // Without T the confirmed path is not checked again.
    d.fields[0].len.value = 40;
    // The entry now says 40 but the field stays at 25: a confirmed path skips the structure check
    // unless T is given.
    ASSERT_TRUE(hr::DBFOPEN(d, "P"));
    EXPECT_EQ(ws().area(100).field(0).len, 25);
}

}  // namespace
