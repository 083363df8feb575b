// The functions catalogue rows call in their keys and fills, as expressions reach them, and the ones that read the
// other modules' parameter files (small .MEM files written here).
#include "catalog/tables/row_functions.hpp"
#include "catalog_fixture.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memfile.hpp"

namespace {

using rt::Value;

// Each expression is evaluated through the runtime, as a key or fill text would be, and not by
// calling the C++ functions directly.
class RowFunctions : public CatalogFixture {
protected:
    static Value ev(const std::string& text) { return rt::eval_text(text); }
    static std::string dtos(const Value& v) { return rt::fmt::dtos(v.date()); }
    // The class folders of a data set: each class in a folder of its own name.
    void SetUp() override {
        CatalogFixture::SetUp();
        // The resolver only builds a path from the class name, so "04_BA0" becomes C:\D\04_BA0\.
        // The folders themselves are made in the next step, and the tests need them before they
        // write parameter files or tables there.
        hr::set_catalog_context({[](const std::string& cls) { return "C:\\D\\" + cls + "\\"; }, {}});
        for (const char* cls : {"04_BA0", "00_MAG", "05_BA1"}) rt::fs::make_dirs(std::string("C:\\D\\") + cls);
    }
    void write_mem(const std::string& win, std::vector<rt::MemEntry> entries) {
        rt::write_mem_file(native(win), entries);
    }
};

// CYFRY moves the digits to the left and pads to the length it was given, so six characters stay
// six. WST_DATA takes years beginning with 9 as 19xx and with 0 as 20xx, and gives an empty date
// otherwise, which DTOS shows as eight blanks. RK1DOBR joins the year, three characters of the
// second text, padded if shorter, and the type.
TEST_F(RowFunctions, TextsAndDates) {
    const struct {
        const char* expr;
        const char* want;
    } cases[] = {
        {"CYFRY('12-345')", "12345 "},
        {"CYFRY('PL 123-45-67-890')", "1234567890      "},
        {"CYFRY('')", ""},
        {"LAST_DAY('2000', '02')", "29"},
        {"LAST_DAY('2001', '02')", "28"},
        {"LAST_DAY('2100', '02')", "28"},  // divisible by 100, not by 400: no leap year
        {"LAST_DAY('2024', '02')", "29"},
        {"LAST_DAY('2023', '04')", "30"},
        {"LAST_DAY('2023', '12')", "31"},
        {"DTOS(WEZ_DATA('202402'))", "20240229"},
        {"DTOS(WEZ_DATA('210002'))", "21000228"},
        {"DTOS(WEZ_DATA('202313'))", "20231231"},  // above 12 counts as 12
        {"DTOS(WEZ_DATA('2023'))", "        "},
        {"DTOS(WST_DATA('991231'))", "19991231"},
        {"DTOS(WST_DATA('900101'))", "19900101"},
        {"DTOS(WST_DATA('090615'))", "20090615"},
        {"DTOS(WST_DATA('100101'))", "        "},  // 2010: its form begins with 1
        {"DTOS(WST_DATA('891231'))", "        "},
        {"DTOS(WST_DATA('990230'))", "        "},  // no such day
        {"DTOS(WST_DATA('9912'))", "        "},
        {"RK1DOBR(STOD('20240315'), 'KAS001', 'KP')", "2024KASKP"},
        {"RK1DOBR(STOD('20240315'), 'K', 'KP')", "2024K  KP"},
        {"RK1DOBR(STOD(''), 'KAS', 'KW')", "    KASKW"},
        {"SETIDENT('KAS1')", "KAS1\x00\x00"},
        {"SETIDENT('KAS123')", "KAS123"},
        {"SETIDENT('KAS')", "KAS\x00\x00\x00"},
    };
    for (const auto& c : cases) {
        Value v = ev(c.expr);
        ASSERT_TRUE(v.is_text()) << c.expr;
        // The literals end at the first code 0: compare the length the case means.
        std::string want(c.want);
        // SETIDENT fills up to six characters with code 0, which the conversion from a C string
        // cuts off. Resizing puts them back: "KAS1" grows from four to six characters, and
        // "KAS123" is unchanged.
        if (std::string_view(c.expr).substr(0, 8) == "SETIDENT") want.resize(6, '\0');
        EXPECT_EQ(v.text(), want) << c.expr;
    }
    EXPECT_TRUE(ev("TOUE('GB')").logical());
    EXPECT_FALSE(ev("TOUE('NO')").logical());
}

TEST_F(RowFunctions, CustomersCurrencyFromTheirParameterFile) {
    // Checked while the parameter file does not exist yet. The second call must then see the new
    // file, so the empty answer may not be remembered.
    EXPECT_EQ(ev("WALKL()").text(), "");
    write_mem("C:\\D\\04_BA0\\klmem.mem", {{"MKLWAL", Value(std::string("EUR"))}});
    EXPECT_EQ(ev("WALKL()").text(), "EUR");
}

TEST_F(RowFunctions, PriceClassLettersWithTheirDefaultsAndTheFourthClass) {
    make_table(
        "C:\\D\\CENY.DBF", {fld("CENA", 'C', 1)},
        {{Value(std::string("Z"))}, {Value(std::string("U"))}, {Value(std::string("D"))}, {Value(std::string("X"))}});
    rt::dbf::OpenOptions o;
    ws().use(20, native("C:\\D\\CENY.DBF").string(), "CENY", o);
    // RABKL is given only a class number and takes the letter from the current record, so the
    // table must be in the selected work area before go_to picks a row.
    ws().select(20);
    auto classes_of = [&](std::uint32_t rec) {
        ws().area(20).go_to(rec);
        std::string out;
        // Builds one character per class, the digit where the class applies and a dot where it
        // does not: a record that matches classes 4 and 5 reads "...45.".
        for (int n = 1; n <= 6; ++n) out += ev("RABKL(" + std::to_string(n) + ")").logical() ? char('0' + n) : '.';
        return out;
    };
    EXPECT_EQ(classes_of(1), "1.....");
    EXPECT_EQ(classes_of(2), "...45.");  // class 4 takes the letters of 4 and 5
    EXPECT_EQ(classes_of(3), "...4..");
    EXPECT_EQ(classes_of(4), "......");
    // The file sets the letter of class 1 to X in place of its default Z. Record 4 therefore gains
    // class 1 and record 1 loses it, with no reload between the calls.
    write_mem("C:\\D\\00_MAG\\kcmem.mem", {{"MKCCENA1", Value(std::string("X"))}});
    EXPECT_EQ(classes_of(4), "1.....");
    EXPECT_EQ(classes_of(1), "......");
}

TEST_F(RowFunctions, ProductCodeWidthReadFromTheProductTablesHeader) {
    // With no KC.DBF in the folder the width falls back to 5, and the first field of table 18
    // follows the same value.
    EXPECT_EQ(ev("DLIND()").number(), 5);
    EXPECT_EQ(hr::KELPFILE(18)->fields[0].len.value, 5);
    // SWW is placed second, after a field of width 40, so an answer of 14 cannot come from simply
    // taking the first field.
    make_table("C:\\D\\05_BA1\\KC.DBF", {fld("NAZWA", 'C', 40), fld("SWW", 'C', 14)});
    EXPECT_EQ(ev("DLIND()").number(), 14);
    EXPECT_EQ(hr::KELPFILE(18)->fields[0].len.value, 14);
    // Nothing opened the product table: it is neither upgraded nor indexed from here.
    EXPECT_FALSE(rt::fs::file_exists("C:\\D\\05_BA1\\KC.NTX"));
    EXPECT_EQ(ws().area_of("KC"), 0);
    // A file that cannot be read as a table gives the fallback width again, and the 14 found
    // earlier is not kept.
    testsupport::write_bytes(native("C:\\D\\05_BA1\\KC.DBF"), "not a table");
    EXPECT_EQ(ev("DLIND()").number(), 5);
}

TEST_F(RowFunctions, BookParametersChooseThePeriodIndexColumns) {
    // INITKPRMEM loads the book parameters into public variables, and kpr_period_columns works
    // from those variables. A changed file therefore needs another INITKPRMEM, while a changed
    // variable counts at the next call.
    hr::INITKPRMEM("C:\\D\\");
    // The variables must exist even without a parameter file, since the assignments further down
    // dereference what find returns.
    for (const char* n : {"MEMCHNGBK", "MEMCHNGKBR", "MEMMC", "MEMMM"}) EXPECT_TRUE(rt::memvars().is_public(n)) << n;
    EXPECT_EQ(hr::kpr_period_columns(), "00;07;08;10;11;12;13;15");
    write_mem("C:\\D\\QorKPRMe.mem", {{"MEMCHNGKBR", Value(std::string("202401"))},
                                      {"MEMMC", Value(std::string("2024"))},
                                      {"MEMMM", Value(std::string("03"))}});
    hr::INITKPRMEM("C:\\D\\");
    // Year and month make 202403, which is past the change month 202401, so column 16 is added.
    EXPECT_EQ(hr::kpr_period_columns(), "00;07;08;10;11;12;13;15;16");
    *rt::memvars().find("MEMMC") = Value(std::string("2023"));
    // With the year 2023 the period is 202303, before 202401, and column 16 goes away again.
    EXPECT_EQ(hr::kpr_period_columns(), "00;07;08;10;11;12;13;15");
    *rt::memvars().find("MEMCHNGBK") = Value(std::string("T"));
    // The value T in MEMCHNGBK replaces column 15 with 14 and 16, although the period still lies
    // before the change month.
    EXPECT_EQ(hr::kpr_period_columns(), "00;07;08;10;11;12;13;14;16");
}

}  // namespace
