// Installed tables of the payroll, settlement and customer modules in the layout of an older version, written by an
// independent DBF writer (Debian's python3-dbf), upgraded on their first open: the added fields get their fills,
// read back by that library as well as by ours. A fill that needs a function this module does not have stops the
// upgrade with the function's name and leaves the file as it was. The letter A creates the tables this module
// creates in full, and refuses those another module creates.
#include <cstdio>
#include <sstream>

#include "catalog/tables/row_functions.hpp"
#include "catalog_fixture.hpp"
#include "runtime/format/strings.hpp"
#include "screen/by_name/screen_by_name.hpp"

namespace {

using rt::Value;

constexpr const char* kFolder = "C:\\DATA\\";

// Runs a python3-dbf script; its standard output.
std::string run_python(const std::string& body) {
    testsupport::TempDir tmp;
    const auto script = tmp / "t.py";
    testsupport::write_bytes(script, "import sys, datetime, dbf\n" + body);
    FILE* p = ::popen(("/usr/bin/python3 -W ignore '" + script.string() + "' 2>&1").c_str(), "r");
    if (!p) return "<popen failed>";
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << text;
    return text;
}

class PayrollSettlementUpgrade : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        // The money comparison of the documents' conditions.
        if (!rt::functions().contains("EQ")) hr::register_screen_functions(rt::functions());
        rt::fs::make_dirs(kFolder);
    }
    void TearDown() override {
        for (auto& [name, fn] : saved_) {
            if (fn)
                rt::functions().add(name, fn);
            else
                rt::functions().remove(name);
        }
    }
    std::string path(const char* dbf) const { return native(std::string(kFolder) + dbf).string(); }
    // A table of the given python3-dbf field list and rows (python tuples).
    void write_table(const char* dbf, const std::string& spec, const std::vector<std::string>& rows) {
        std::string s =
            "t = dbf.Table(r'" + path(dbf) + "', '" + spec + "', codepage='cp852')\n" + "t.open(dbf.READ_WRITE)\n";
        for (const auto& r : rows) s += "t.append(" + r + ")\n";
        s += "t.close()\n";
        run_python(s);
    }
    // The named fields of every record as python3-dbf reads them, "|" between fields, one line a record.
    std::vector<std::string> read_back(const char* dbf, const std::vector<std::string>& fields) {
        std::string names;
        // The library gives the field names in lower case.
        for (const auto& f : fields) names += "'" + rt::lower(f) + "',";
        std::string out = run_python(
            "def text(v):\n"
            "    if isinstance(v, float): return ('%.4f' % v).rstrip('0').rstrip('.')\n"
            "    return str(v).rstrip()\n"
            "t = dbf.Table(r'" +
            path(dbf) +
            "')\nt.open()\nfor r in t:\n"
            "    print('|'.join(text(r[n]) for n in [" +
            names + "]))\n");
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // The same as our reader gives it.
    std::vector<std::string> ours(int area, const std::vector<std::string>& fields) {
        auto& wa = ws().area(area);
        std::vector<std::string> lines;
        for (std::uint32_t r = 1; r <= wa.reccount(); ++r) {
            wa.go_to(r);
            std::string line;
            for (const auto& f : fields) {
                Value v = wa.get(std::string_view(f));
                std::string t;
                if (v.is_number()) {
                    t = rt::fmt::alltrim(rt::fmt::str(v.number(), 20, 4));
                    while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) t.pop_back();
                } else if (v.is_logical()) {
                    t = v.logical() ? "True" : "False";
                } else {
                    t = rt::dbf::trim_right(rt::display_text(v));
                }
                line += (line.empty() ? "" : "|") + t;
            }
            lines.push_back(line);
        }
        return lines;
    }
    bool open(int id, const char* mode = "P") { return hr::KELPOPEN(id, std::nullopt, mode, std::nullopt, kFolder); }
    // Replaces a function by name for the test (put back afterwards).
    void stand_in(const std::string& name, rt::Function fn) {
        keep(name);
        rt::functions().add(name, std::move(fn));
    }
    void without(const std::string& name) {
        keep(name);
        rt::functions().remove(name);
    }
    std::string last_box() const { return ui->asked.empty() ? "" : ui->asked.back().text; }

private:
    void keep(const std::string& name) {
        for (const auto& s : saved_)
            if (s.first == name) return;
        const auto* e = rt::functions().find(name);
        saved_.emplace_back(name, e ? e->fn : rt::Function());
    }
    std::vector<std::pair<std::string, rt::Function>> saved_;
};

const char* const kTySpec = "WSK C(1); RODZAJ C(1); TYP C(3); OPIS C(30); STAWKA N(10,2); P_I C(1); P_LISTA C(1)";
const std::vector<std::string> kTyAdded = {"TYP",   "P_URL", "STAWKA", "STAWKAPROC", "P_ST",
                                           "P_ZDR", "PRZEP", "P_CHOR", "P_PIT"};

TEST_F(PayrollSettlementUpgrade, ComponentTypesGetTheirFlagsAndThePercentRate) {
    without("ZASOPMEM");
    without("PLA_MEM");
    // No addition here is subject to sickness insurance or a tax-form setting, so nothing asks the payroll.
    write_table("TYPY.DBF", kTySpec,
                {"('+', 'N', '001', 'Urlop wypoczynkowy', 0, 'N', 'T')", "('+', 'A', '002', 'Akord', 5, 'N', 'T')",
                 "('+', 'Z', '003', 'Premia', 10, 'N', 'T')", "('-', 'A', '010', 'Potrącenie', -12.5, 'N', 'N')",
                 "('-', 'N', '011', 'Zaliczka', 3, 'N', 'N')"});
    ASSERT_TRUE(open(160)) << last_box();
    const std::vector<std::string> want = {"001|T|0|0|N|N|N|N|W", "002|N|5|0|N|N|N|N|W", "003|N|10|0|N|N|N|N|W",
                                           "010|N|0|12.5|||N||", "011|T|3|0|||N||"};
    EXPECT_EQ(ours(160, kTyAdded), want);
    hr::KELPCLOSE(160);
    EXPECT_EQ(read_back("TYPY.DBF", kTyAdded), want);
}

TEST_F(PayrollSettlementUpgrade, ComponentFlagsAskThePayrollOnlyForTheRowsThatNeedIt) {
    write_table("TYPY.DBF", kTySpec,
                {"('-', 'A', '010', 'Potrącenie', 0, 'N', 'N')", "('+', 'Z', '004', 'Dodatek', 0, 'T', 'N')"});
    const std::string before = testsupport::read_bytes(path("TYPY.DBF"));
    without("ZASOPMEM");
    EXPECT_FALSE(open(160));
    EXPECT_NE(last_box().find("ZASOPMEM"), std::string::npos) << last_box();
    EXPECT_EQ(testsupport::read_bytes(path("TYPY.DBF")), before);

    // The payroll's settings, as a stand-in gives them.
    std::vector<std::string> asked;
    stand_in("ZASOPMEM", [&asked](std::span<Value> a) {
        asked.push_back("ZasOpMem " + std::to_string(static_cast<int>(a[0].number())));
        return Value(true);
    });
    stand_in("PLA_MEM", [&asked](std::span<Value> a) {
        asked.push_back("Pla_Mem " + std::to_string(static_cast<int>(a[0].number())));
        return Value(std::string("N"));
    });
    ui->asked.clear();
    ASSERT_TRUE(open(160)) << last_box();
    EXPECT_EQ(ours(160, kTyAdded), (std::vector<std::string>{"010|N|0|0|||N||", "004|N|0|0|T|T|N|T|I"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"ZasOpMem 16", "Pla_Mem 43"}));
}

// The payments' added fields call the settlement functions: without them the upgrade stops, naming the first.
TEST_F(PayrollSettlementUpgrade, PaymentsNeedTheSettlementFunctions) {
    write_table("DOKZAPLA.DBF", "DOKIDOD C(5); DOKIDDO C(5); DATA D; WARTOSC N(17,2); RODZAJ C(1)",
                {"(chr(0)*3 + chr(1) + chr(2), chr(0)*4 + chr(5), datetime.date(2024, 3, 1), 100, 'K')",
                 "(chr(0)*4 + chr(3), chr(0)*4 + chr(4), datetime.date(2024, 3, 2), 50.25, ' ')"});
    const std::string before = testsupport::read_bytes(path("DOKZAPLA.DBF"));
    without("KONWERTID");
    without("KURS_KURS");
    EXPECT_FALSE(open(66));
    EXPECT_NE(last_box().find("KURS_KURS"), std::string::npos) << last_box();
    EXPECT_EQ(testsupport::read_bytes(path("DOKZAPLA.DBF")), before);

    // The id's codes in base 128; the amount at the two rates.
    stand_in("KONWERTID", [](std::span<Value> a) {
        double n = 0;
        for (unsigned char ch : a[0].text()) n = n * 128 + ch;
        return Value::number(n);
    });
    stand_in("KURS_KURS", [](std::span<Value> a) { return Value::number(a[0].number() * 2, 2); });
    ui->asked.clear();
    ASSERT_TRUE(open(66)) << last_box();
    const std::vector<std::string> fields = {"WARTOSCDO", "KURSOD", "NDOKIDOD", "NDOKIDDO", "NDOKIDNOTY", "KURS_ROZOD"};
    const std::vector<std::string> want = {"200|0.0001|130|5|0|0.0001", "100.5|0.0001|3|4|0|0.0001"};
    EXPECT_EQ(ours(66, fields), want);
    // Every index of the table, the three of kind K holding only the first payment.
    for (const char* f : {"DOKOIDOD", "DOKOIDDO", "DOKOIDNO", "DOKIDODK", "DOKIDDOK", "DOKMPRAP"})
        EXPECT_TRUE(rt::fs::file_exists(std::string(kFolder) + f + ".NTX")) << f;
    hr::KELPCLOSE(66);
    EXPECT_EQ(read_back("DOKZAPLA.DBF", fields), want);
}

TEST_F(PayrollSettlementUpgrade, DocumentsTakeTheNumericTwinsOfTheirIds) {
    write_table("DOKOBROT.DBF", "DOKID C(5); KLIENT C(15); RODZAJ C(2); DATA D; WARTOSC N(17,2); ROZLICZONE N(17,2)",
                {"(chr(0)*3 + chr(1) + chr(2), 'K1', 'FA', datetime.date(2024, 1, 5), 10, 0)"});
    without("KONWERTID");
    EXPECT_FALSE(open(65));
    EXPECT_NE(last_box().find("KONWERTID"), std::string::npos) << last_box();
    stand_in("KONWERTID", [](std::span<Value> a) {
        double n = 0;
        for (unsigned char ch : a[0].text()) n = n * 128 + ch;
        return Value::number(n);
    });
    ui->asked.clear();
    ASSERT_TRUE(open(65)) << last_box();
    const std::vector<std::string> fields = {"NDOKID", "NDOKIDZAL", "WALUTA", "KURS", "R_ODS", "D_CARGO"};
    EXPECT_EQ(ours(65, fields), (std::vector<std::string>{"130|0|ZLS|0.0001||"}));
    EXPECT_EQ(ws().area(65).get(std::string_view("DOKIDZAL")).text(), std::string(5, '\0'));
    hr::KELPCLOSE(65);
    EXPECT_EQ(read_back("DOKOBROT.DBF", fields), (std::vector<std::string>{"130|0|ZLS|0.0001||"}));
}

TEST_F(PayrollSettlementUpgrade, CustomersTakeTheirAccountAndCurrency) {
    hr::set_catalog_context({[](const std::string&) { return std::string(kFolder); }, {}});
    write_table("KLIENCI.DBF", "KLIENT C(15); NAZWA1 C(45); KONTO C(80); DNDLUG N(3,0)",
                {"('K1', 'Firma', 'PKO 12 3456', 14)"});
    without("SEEKACCOUNT");
    EXPECT_FALSE(open(33));
    EXPECT_NE(last_box().find("SEEKACCOUNT"), std::string::npos) << last_box();
    stand_in("SEEKACCOUNT", [](std::span<Value> a) {
        std::string digits = hr::CYFRY(a[0].text());
        return Value::array({Value(std::string(rt::fmt::alltrim(digits))), Value(std::string("PKO"))});
    });
    ui->asked.clear();
    ASSERT_TRUE(open(33)) << last_box();
    const std::vector<std::string> fields = {"NRRACHBANK", "WALUTA", "KRAJ", "DNDLUGK", "DOROZRACH", "CENAPOD"};
    EXPECT_EQ(ours(33, fields), (std::vector<std::string>{"123456||POLSKA|14|True|T"}));
    hr::KELPCLOSE(33);
    EXPECT_EQ(read_back("KLIENCI.DBF", fields), (std::vector<std::string>{"123456||POLSKA|14|True|T"}));
}

TEST_F(PayrollSettlementUpgrade, LetterACreatesTheTablesThisModuleCreatesAndRefusesTheOthers) {
    const struct {
        int id;
        const char* dbf;
        std::vector<const char*> indexes;
    } made[] = {
        {58, "KASY.DBF", {"KASABANK"}},
        {64, "IDOBROT.DBF", {"ID"}},
        {66, "DOKZAPLA.DBF", {"DOKOIDOD", "DOKOIDDO", "DOKOIDNO", "DOKIDODK", "DOKIDDOK", "DOKMPRAP"}},
        {65,
         "DOKOBROT.DBF",
         {"DOKOID", "DOKOKLI", "DOKOKLIN", "DOKORKAS", "DOKODOK", "DOKORKAD", "DOKOKASA", "DOKOKDAT", "DOKRODZ",
          "DOKDRD", "DOKOMA", "DOKOMAN", "DOKOWN", "DOKOWNN", "DOKODA"}},
    };
    for (const auto& m : made) {
        ASSERT_TRUE(open(m.id, "AP")) << m.dbf << " " << last_box();
        EXPECT_TRUE(rt::fs::file_exists(std::string(kFolder) + m.dbf)) << m.dbf;
        for (const char* i : m.indexes) EXPECT_TRUE(rt::fs::file_exists(std::string(kFolder) + i + ".NTX")) << i;
        hr::KELPCLOSE(m.id);
    }
    // The payroll's component types: another module creates them.
    ui->asked.clear();
    EXPECT_FALSE(open(160, "AP"));
    EXPECT_FALSE(rt::fs::file_exists(std::string(kFolder) + "TYPY.DBF"));
    EXPECT_FALSE(ui->asked.empty());
    // The product names with the product table missing: a code of five characters.
    ASSERT_TRUE(open(18, "AP")) << last_box();
    EXPECT_EQ(ws().area(18).field(ws().area(18).field_index("SWW")).len, 5);
}

// The user's own document kinds join the conditions of the documents' side indexes: an index built before a kind
// was defined is rebuilt at the next open, and an unchanged condition, however long, is never rebuilt.
TEST_F(PayrollSettlementUpgrade, DocumentSideIndexesFollowTheUsersKinds) {
    std::string credit, debit;
    stand_in("GETDRDMALIST", [&credit](std::span<Value>) { return Value(credit); });
    stand_in("GETDRDWNLIST", [&debit](std::span<Value>) { return Value(debit); });
    ASSERT_TRUE(open(65, "AP")) << last_box();
    hr::KELPCLOSE(65);
    auto rebuilt = [this] {
        std::vector<std::string> out;
        for (const auto& t : ui->progress_titles) out.push_back(t.substr(t.rfind('\\') + 1));
        ui->progress_titles.clear();
        return out;
    };
    auto for_text = [this](const char* ntx) {
        const std::string bytes = bytes_of(std::string(kFolder) + ntx);
        return std::string(bytes.c_str() + 282);
    };
    rebuilt();

    credit = "XX.";
    ASSERT_TRUE(open(65)) << last_box();
    hr::KELPCLOSE(65);
    EXPECT_EQ(for_text("DOKOMA.NTX"), "FIELD->RODZAJ$\"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VPXX.\"");
    // Every index of the table is built again with it, the changed ones among them.
    auto first = rebuilt();
    EXPECT_NE(std::find(first.begin(), first.end(), "DOKOMA.NTX"), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "DOKOMAN.NTX"), first.end());

    // Forty kinds of one side and eighty of the other: the debit conditions outgrow an index header's field.
    credit.clear();
    debit.clear();
    for (int i = 0; i < 80; ++i) {
        std::string kind = {char('A' + i / 26), char('A' + i % 26)};
        if (i < 40) credit += kind + ".";
        debit += kind + ".";
    }
    ASSERT_TRUE(open(65)) << last_box();
    hr::KELPCLOSE(65);
    EXPECT_FALSE(rebuilt().empty());
    ASSERT_GT(hr::KELPFILE(65)->indexes[13].for_cond.size(), 255u);
    ASSERT_TRUE(open(65)) << last_box();
    EXPECT_EQ(rebuilt(), std::vector<std::string>{});
    // The long condition reads back whole and keeps the table's documents of those kinds.
    EXPECT_EQ(ws().area(65).order_for(14), hr::KELPFILE(65)->indexes[13].for_cond);
    // The field of the header holds what the suite's other programs read: the first 255 characters.
    EXPECT_EQ(for_text("DOKOWNN.NTX"), hr::KELPFILE(65)->indexes[13].for_cond.substr(0, 255));
}

}  // namespace
