// The change register: rows for changed fields, added and deleted records, the watched-table lists, values as
// text, memos compared exactly, credentials never written.
#include "catalog/changes/changes.hpp"
#include "catalog_fixture.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/sets.hpp"

namespace {

using rt::Value;

const char* kReg = "C:\\TQ\\INSTAL\\REJZMIA.DBF";
const char* kEmp = "C:\\WORK\\PERSONEL.DBF";
// The register falls back to the file name for an area the catalogue does not know, which is why
// the rows below are expected under "personel".
constexpr int kArea = 450;  // no catalogue entry: the file's name is the table name

// One register record as rows() reads it. PRZED, PO and UZYTKC keep their padding because tests
// compare them at full width, while the other texts are trimmed.
struct RegRow {
    std::string nazwazb, symbol, mag, pozycja, uzytkc, pole, info, przed, po;
    rt::Date data;
    std::uint32_t nrrek;
};

class ChangeRegister : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        // One employee with a field of each kind the tests change: text, number, logical, memo and
        // the credential field HASLO. NREWID supplies the SYMBOL expected in the rows.
        make_table(kEmp,
                   {fld("NREWID", 'C', 5), fld("NAZWISKO", 'C', 20), fld("PLACA", 'N', 10, 2), fld("AKTYWNY", 'L', 1),
                    fld("OPIS", 'M', 10), fld("HASLO", 'C', 20)},
                   {{Value("00012"), Value("NOWAK"), Value::number(1000, 2), Value(true), Value(""), Value("stare")}});
    }
    // Not part of SetUp, because the presence of this table is what switches the register on. A
    // test that wants rows must call it before ZMIAINI.
    void make_register() {
        make_table(kReg, {fld("NAZWAZB", 'C', 8), fld("SYMBOL", 'C', 20), fld("MAG", 'C', 3), fld("POZYCJA", 'C', 5),
                          fld("DATA_ZM", 'D', 8), fld("GODZ_ZM", 'C', 8), fld("UZYTKC", 'C', 2), fld("POLE", 'C', 20),
                          fld("INFO", 'C', 40), fld("PRZED", 'C', 40), fld("PO", 'C', 40), fld("NRREK", 'N', 8)});
    }
    void list_file(const char* name, const std::string& bytes) {
        // Written as raw bytes, so line ends reach the reader exactly as given.
        testsupport::write_bytes(native(std::string("C:\\TQ\\INSTAL\\") + name), bytes);
    }
    // The alias can be varied because a test needs the same file to be treated as another table,
    // as with ABSENC.
    void open_employees(const char* alias = "PRACOW") {
        ws().use(kArea, native(kEmp).string(), alias, {});
        ws().select(kArea);
        ws().area(kArea).go_to(1);
    }
    // An update as the register engine does it.
    void update(const std::function<void(rt::dbf::WorkArea&)>& edit) {
        auto& wa = ws().area(kArea);
        // The record is locked before the snapshot and stays locked until the changes are
        // collected, so the old and new values belong to the same edit.
        ASSERT_TRUE(wa.lock_record(0));
        Value snap;
        hr::REJZMIA_START(snap, "A");
        edit(wa);
        std::vector<hr::Change> changes;
        // Compares the record with the snapshot and fills `changes`. It has to run after the edit
        // and while the same record is current.
        hr::REJZMIA_END(snap, changes);
        wa.commit();
        wa.unlock_all();
        // Written after the employee record is committed and unlocked, from the collected list
        // alone, so the register does not prolong the lock.
        hr::REJZMIA_ZAP(changes, "A");
    }
    std::vector<RegRow> rows() {
        std::vector<RegRow> out;
        // A missing register reads as no rows, so callers can check for emptiness without first
        // asking whether the file exists.
        if (!std::filesystem::exists(native(kReg))) return out;
        // The copy is read through area 499 and the former area is selected again afterwards.
        // Otherwise this helper would disturb the tests that check which area is current.
        int keep = ws().current_number();
        ws().use(499, native(kReg).string(), "RZCOPY", {});
        auto& wa = ws().area(499);
        auto t = [&](const char* f) {
            std::string s = wa.get_text(wa.field_index(f));
            while (!s.empty() && s.back() == ' ') s.pop_back();
            return s;
        };
        // No index is opened, so records come in the order they were written, and tests may rely
        // on r[0] being the earliest.
        for (wa.go_top(); !wa.eof(); wa.skip(1))
            out.push_back({t("NAZWAZB"), t("SYMBOL"), t("MAG"), t("POZYCJA"), wa.get_text(wa.field_index("UZYTKC")),
                           t("POLE"), t("INFO"), wa.get_text(wa.field_index("PRZED")),
                           wa.get_text(wa.field_index("PO")), wa.get_date(wa.field_index("DATA_ZM")),
                           static_cast<std::uint32_t>(wa.get_number(wa.field_index("NRREK")))});
        ws().close(499);
        ws().select(keep);
        return out;
    }
    static std::string pad40(std::string s) {
        // 40 is the width of PRZED and PO, so an expected value matches the stored one including
        // its trailing spaces.
        s.resize(40, ' ');
        return s;
    }
};

TEST_F(ChangeRegister, WithoutTheRegisterTableNothingIsWritten) {
    // The table is on the update list, so the missing register is the only reason for the refusals
    // below.
    list_file("listaZbA.txt", "personel");
    EXPECT_FALSE(hr::ZMIAINI());
    open_employees();
    Value snap;
    EXPECT_FALSE(hr::REJZMIA_START(snap, "A"));
    // The snapshot stays nil when the register is off, and REJZMIA_END must accept that nil and
    // answer false.
    EXPECT_TRUE(snap.is_nil());
    std::vector<hr::Change> changes;
    EXPECT_FALSE(hr::REJZMIA_END(snap, changes));
    EXPECT_FALSE(hr::REJZMIA_ZAP({}, "K"));
    EXPECT_FALSE(std::filesystem::exists(native(kReg)));
}

TEST_F(ChangeRegister, AnUpdateWritesOneRowPerChangedFieldWithValuesAsText) {
    make_register();
    ASSERT_TRUE(hr::ZMIAINI());
    open_employees();
    update([](rt::dbf::WorkArea& wa) {
        wa.put("PLACA", Value::number(1250.5, 2));
        wa.put("AKTYWNY", Value(false));
    });
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].pole, "PLACA");
    // Numbers are written 15 wide with four decimals whatever the field declares: PLACA has two,
    // yet 1000 becomes six spaces and 1000.0000.
    EXPECT_EQ(r[0].przed, pad40("      1000.0000"));
    EXPECT_EQ(r[0].po, pad40("      1250.5000"));
    EXPECT_EQ(r[1].pole, "AKTYWNY");
    EXPECT_EQ(r[1].przed, pad40("T"));
    EXPECT_EQ(r[1].po, pad40("N"));
    for (const auto& x : r) {
        EXPECT_EQ(x.nazwazb, "personel");
        EXPECT_EQ(x.symbol, "00012");
        EXPECT_EQ(x.mag, "");
        EXPECT_EQ(x.pozycja, "");
        EXPECT_EQ(x.info, "");
        EXPECT_EQ(x.uzytkc, " 0");
        EXPECT_EQ(x.data, rt::Date::today());
        EXPECT_EQ(x.nrrek, 1u);
    }
    EXPECT_EQ(ws().current_number(), kArea);  // the caller's area is current again

    // The whole sequence runs with an edit that does nothing. The change list comes out empty and
    // the register must stay at two rows.
    update([](rt::dbf::WorkArea&) {});  // nothing changed
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(ChangeRegister, MemosAreComparedExactlyAndCredentialsWrittenWithoutValues) {
    make_register();
    ASSERT_TRUE(hr::ZMIAINI());
    open_employees();
    update([](rt::dbf::WorkArea& wa) { wa.put("OPIS", Value("pierwszy")); });          // entered for the first time
    // The new text begins with the old one, so a comparison that stopped at the end of the shorter
    // text would find them equal and write no row.
    update([](rt::dbf::WorkArea& wa) { wa.put("OPIS", Value("pierwszy i dalej")); });  // grown at its end
    update([](rt::dbf::WorkArea& wa) { wa.put("HASLO", Value("nowe")); });
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].pole, "OPIS");
    EXPECT_EQ(r[0].przed, pad40(""));
    EXPECT_EQ(r[0].po, pad40("pierwszy"));
    EXPECT_EQ(r[1].przed, pad40("pierwszy"));
    EXPECT_EQ(r[1].po, pad40("pierwszy i dalej"));
    EXPECT_EQ(r[2].pole, "HASLO");
    // The change from "stare" to "nowe" still leaves a row naming the field, but both values are
    // blank, so the register shows that it changed and not what it held.
    EXPECT_EQ(r[2].przed, pad40(""));
    EXPECT_EQ(r[2].po, pad40(""));
}

TEST_F(ChangeRegister, ListsChooseTablesByWholeName) {
    make_register();
    // This list governs updates alone. The addition and the deletion further down are still
    // recorded although personel is not on it.
    list_file("listaZbA.txt", "pops popsx\r\n");
    ASSERT_TRUE(hr::ZMIAINI());
    open_employees();
    update([](rt::dbf::WorkArea& wa) { wa.put("NAZWISKO", Value("KOWALSKI")); });
    EXPECT_TRUE(rows().empty());  // personel is not on the update list

    auto& wa = ws().area(kArea);
    ASSERT_TRUE(wa.append_blank());
    wa.put("NREWID", Value("00013"));
    Value snap;
    // For an added record there is nothing to compare, so the change list passed to REJZMIA_ZAP is
    // empty and the code "D" itself produces the DOPISANO row.
    hr::REJZMIA_START(snap, "D");
    wa.commit();
    wa.unlock_all();
    hr::REJZMIA_ZAP({}, "D");
    wa.go_to(1);
    ASSERT_TRUE(wa.lock_record(0));
    // The row is built from the current record, so record 1 must be current when "K" is reported.
    // Nothing is deleted by this call, which merely registers the deletion.
    hr::REJZMIA_ZAP({}, "K");
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].pole, "DOPISANO");
    EXPECT_EQ(r[0].symbol, "00013");
    // The appended record is the second in the table, so its number shows that the row was taken
    // from it and not from record 1.
    EXPECT_EQ(r[0].nrrek, 2u);
    EXPECT_EQ(r[1].pole, "SKASOWANO");
    EXPECT_EQ(r[1].symbol, "00012");
    EXPECT_EQ(r[1].przed, pad40(""));
    EXPECT_EQ(r[1].po, pad40(""));
}

TEST_F(ChangeRegister, DeletingAnAbsenceWritesOneRow) {
    make_register();
    ASSERT_TRUE(hr::ZMIAINI());
    // Opened under another alias, the same file is treated as the absence table. Its deletion must
    // still give a single row with blank values.
    open_employees("ABSENC");
    ASSERT_TRUE(ws().area(kArea).lock_record(0));
    hr::REJZMIA_ZAP({}, "K");
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].pole, "SKASOWANO");
    EXPECT_EQ(r[0].symbol, "00012");
    EXPECT_EQ(r[0].przed, pad40(""));
}

TEST_F(ChangeRegister, ListFilesAndNames) {
    struct Case {
        std::string file;
        std::string list;
        // Whether the list as read should include the table "pops".
        bool names_pops;
    };
    const Case cases[] = {
        {"pops\r\n", "pops", true},
        {"pops\n", "pops", true},
        {"pops\r", "pops", true},
        {"pops", "pops", true},
        {"popsx\r\n", "popsx", false},
        {"xpops, kadry", "xpops, kadry", false},
        {"kadry,pops\nzus\n", "kadry,pops\nzus", true},
        {"", "", true},
        {"pops_1 pops", "pops_1 pops", true},
        {"pops_1", "pops_1", false},
    };
    for (const auto& c : cases) {
        std::string l = hr::list_from_file_bytes(c.file);
        // One trailing line end is dropped in any of its three forms, while a line end between
        // names stays and serves as a separator.
        EXPECT_EQ(l, c.list) << c.file;
        // Names match as whole words: popsx, xpops and pops_1 do not count as pops, but "pops_1
        // pops" does because the search goes on after a partial match. An empty list names every
        // table.
        EXPECT_EQ(hr::list_names_table(l, "pops"), c.names_pops) << c.file;
    }
    // At most 1000 bytes of a list are used, so the rest of this 1200-byte file is cut off.
    EXPECT_EQ(hr::list_from_file_bytes(std::string(1200, 'a')).size(), 1000u);
}

TEST_F(ChangeRegister, ValuesAsText) {
    // Date values are converted using the current date format, so it is fixed here to make the
    // expected text definite.
    rt::settings().date_format = "yyyy.mm.dd";
    EXPECT_EQ(hr::change_value_text(Value::number(12.5, 1)), "        12.5000");
    // Trailing spaces are kept in the text, and nil becomes an empty string rather than a word.
    EXPECT_EQ(hr::change_value_text(Value(std::string("abc "))), "abc ");
    EXPECT_EQ(hr::change_value_text(Value(true)), "T");
    EXPECT_EQ(hr::change_value_text(Value(rt::Date::from_ymd(2024, 3, 5))), "2024.03.05");
    EXPECT_EQ(hr::change_value_text(Value()), "");
}

TEST_F(ChangeRegister, ZaprzByNameWritesItsRows) {
    make_register();
    // The list holds one entry of three texts, the first of which ends up in POLE. The other
    // arguments name the table and the symbol directly, so no work area has to be open.
    rt::Array list{Value::array(rt::Array{Value("Zapisano parametry"), Value(""), Value("")})};
    std::vector<Value> args{Value::array(std::move(list)),
                            Value("kadryup"),
                            Value("C:\\X\\KADRYUP.MEM"),
                            Value(""),
                            Value(""),
                            Value(""),
                            Value::integer(0)};
    rt::functions().call("ZAPRZ", args);
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].pole, "Zapisano parametry");
    EXPECT_EQ(r[0].nazwazb, "kadryup");
    EXPECT_EQ(r[0].symbol, "C:\\X\\KADRYUP.MEM");
}

}  // namespace
