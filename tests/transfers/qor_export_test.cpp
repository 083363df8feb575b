/*
 * Exports prepared transfers to a Windows-style INI file and checks both the result of the call
 * and the file itself. The fixture's run() does the export, while its answers object plays the
 * user: it supplies the file name, the format or a refusal, and records the names offered and the
 * messages told. The written file is then parsed by Python's configparser, so the keys and values
 * are judged by a reader independent of the exporter. The bank entry, the chosen format and the
 * data set are set through calls made before the export, so their order matters.
 */
#include <gtest/gtest.h>

#include "runtime/fs/files.hpp"
#include "startup/datasets/datasets.hpp"
#include "transfer_fixture.hpp"
#include "transfers/qor_export.hpp"

namespace {

using transfertest::Row;

class QorExport : public transfertest::TransferFixture {
protected:
    // The INI file read back by Python: "section key=value" lines.
    std::string read_back(const std::string& win) {
        // optionxform=str keeps the case of the keys, which would otherwise be lowered, and
        // interpolation=None leaves percent signs alone. configparser strips blanks around values,
        // so padding must be checked on the raw bytes. A file it cannot open is skipped silently
        // and gives empty output.
        testsupport::write_bytes(tmp_ / "read.py",
                                 "import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='cp852')\n"
                                 "for s in c.sections():\n"
                                 "  for k,v in c[s].items(): print(s,k+'='+v)\n");
        return testsupport::run_command("python3 '" + (tmp_ / "read.py").string() + "' '" + native(win).string() + "'")
            .out;
    }
};

TEST_F(QorExport, EveryTransferIsAFormOfTheMappedFields) {
    hr::ABANKINIT();
    hr::ABANKPUT("12 102", rt::Value::array(rt::Array{rt::Value("Qor Druk"), rt::Value("C:\\OUT")}));
    std::vector<Row> rows = transfertest::fixture_rows();
    rows.resize(3);
    // The line break inside the title must not start a new key. It is dropped, so the text stays
    // whole in P11 and form_3 gets no P5.
    rows[2].title = "Wiersz\r\nP5=wstawiony";
    int count = 0;
    ASSERT_TRUE(run("Qor Druk", transfertest::list_of(rows), count));
    EXPECT_EQ(count, 3);
    // Without KPPARAM.INI the bank's folder; the name from the day, the minutes and the seconds.
    ASSERT_EQ(answers->offered_export.size(), 1u);
    EXPECT_EQ(answers->offered_export[0], "C:\\OUT\\BP143045.DTA");
    const std::string ini = read_back("C:\\OUT\\BP143045.DTA");
    EXPECT_NE(ini.find("formularze count=3\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("form_1 qor_ident=Jan Kowalski\n"), std::string::npos);
    EXPECT_NE(ini.find("form_1 symbol=BPW4_1\n"), std::string::npos);
    EXPECT_NE(ini.find("form_1 CodePage=CP852\n"), std::string::npos);
    EXPECT_NE(ini.find("form_1 P7=0.29\n"), std::string::npos);
    EXPECT_NE(ini.find("form_1 P23=14-12-2026\n"), std::string::npos);
    EXPECT_NE(ini.find("form_2 P99=Gdańsk\n"), std::string::npos);
    EXPECT_NE(ini.find("form_3 P11=WierszP5=wstawiony\n"), std::string::npos);
    EXPECT_EQ(ini.find("form_3 P5="), std::string::npos);
    // The amount keeps ten integer positions in the file itself.
    EXPECT_NE(bytes_of("C:\\OUT\\BP143045.DTA").find("\tP7 = " + std::string(9, ' ') + "0.29\r\n"), std::string::npos);
}

TEST_F(QorExport, ModeOneMakesOneCollectiveOrder) {
    hr::SETFPRZ4("BPW_1");
    answers->export_file = "C:\\OUT\\ZBIOR.DTA";
    int count = 0;
    ASSERT_TRUE(run("Qor Druk", transfertest::list_of(transfertest::fixture_rows()), count));
    // run() passes no mode: every transfer is a form.
    EXPECT_EQ(count, 4);
    // The second export goes to the same name, so what is read back below is the collective order:
    // one form, with the four amounts summed in P7.
    EXPECT_TRUE(hr::QOREKSPORT(transfertest::list_of(transfertest::fixture_rows()), count, rt::Value::integer(1)));
    EXPECT_EQ(count, 1);
    const std::string ini = read_back("C:\\OUT\\ZBIOR.DTA");
    EXPECT_NE(ini.find("formularze count=1\n"), std::string::npos);
    EXPECT_NE(ini.find("form_1 P1=Liczba przelewów:    4\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("form_1 P7=100000001.93\n"), std::string::npos);
    EXPECT_NE(ini.find("form_1 symbol=BPW_1\n"), std::string::npos);
}

TEST_F(QorExport, AFileThatCannotBeWrittenIsSaidAndFails) {
    answers->export_file = "C:\\BRAK\\ZBIOR.DTA";
    // Starting from 7 shows that a failed export sets the count to 0 and does not just leave it.
    int count = 7;
    EXPECT_FALSE(run("Qor Druk", transfertest::list_of(transfertest::fixture_rows()), count));
    EXPECT_EQ(count, 0);
    ASSERT_FALSE(answers->told.empty());
    EXPECT_EQ(answers->told.back(), "Nie można utworzyć zbioru C:\\BRAK\\ZBIOR.DTA");

    answers->give_up = true;
    EXPECT_FALSE(run("Qor Druk", transfertest::list_of(transfertest::fixture_rows()), count));
    EXPECT_EQ(answers->told.back(), "Rezygnacja z eksportu");
}

TEST_F(QorExport, FormatIsOneOfTheThree) {
    EXPECT_EQ(hr::form_format(), "BPW4_1");
    // SETFPRZ4 returns the format that was in force before the call. "XYZ" therefore returns
    // BPW2_1, and the format is still BPW2_1 after it.
    EXPECT_EQ(hr::SETFPRZ4("BPW2_1"), "BPW4_1");
    EXPECT_EQ(hr::SETFPRZ4("XYZ"), "BPW2_1");
    EXPECT_EQ(hr::form_format(), "BPW2_1");
    // No choice stands for a user who gives up, and the format must survive that unchanged.
    answers->format = std::nullopt;
    EXPECT_FALSE(hr::READFORMPRZ());
    EXPECT_EQ(answers->told.back(), "Zrezygnowano z ustawienia formatu przelewów.");
    EXPECT_EQ(hr::form_format(), "BPW2_1");
}

}  // namespace

namespace {

TEST_F(QorExport, TheGeneratorsFolderComesFromTheDataSetsParameterFile) {
    hr::ABANKINIT();
    hr::ABANKPUT("12 102", rt::Value::array(rt::Array{rt::Value("Qor Druk"), rt::Value("C:\\OUT")}));
    hr::DataSetRecord set;
    // The number 3 selects the section PARAMS_3_..., and text 23 is the folder in which
    // KPPARAM.INI is looked for.
    set.set = 3;
    set.text(23) = "\\TQ\\FIRMA\\";
    hr::SETDRVRNEW(set);
    rt::fs::make_dirs("\\TQ\\FIRMA");
    rt::fs::make_dirs("C:\\QOR\\DANE");
    const struct {
        const char* ini;  // empty: no file
        const char* offered;
    } cases[] = {
        {"", "C:\\OUT\\BP143045.DTA"},
        {"[PARAMS_3_Generator formularzy]\r\nDirKelp=C:\\QOR\\DANE\r\n", "C:\\QOR\\DANE\\BP143045.DTA"},
        // Another data set's section, an empty key: the bank's folder.
        {"[PARAMS_4_Generator formularzy]\r\nDirKelp=C:\\QOR\\DANE\r\n", "C:\\OUT\\BP143045.DTA"},
        {"[PARAMS_3_Generator formularzy]\r\nDirKelp=\r\n", "C:\\OUT\\BP143045.DTA"},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // A parameter file left by the previous round would decide this one. In the first round
        // there is none, so the error code is not looked at.
        rt::fs::erase_file("\\TQ\\FIRMA\\KPPARAM.INI", ec);
        if (*c.ini) put_bytes("\\TQ\\FIRMA\\kpparam.ini", c.ini);
        answers->offered_export.clear();
        int count = 0;
        ASSERT_TRUE(run("Qor Druk", transfertest::list_of(transfertest::fixture_rows()), count)) << c.ini;
        ASSERT_EQ(answers->offered_export.size(), 1u);
        EXPECT_EQ(answers->offered_export[0], c.offered) << c.ini;
        EXPECT_EQ(count, 4);
        EXPECT_TRUE(rt::fs::file_exists(c.offered)) << c.offered;
        // Three of the cases expect the same path, so a file left here would satisfy file_exists
        // in a later round.
        rt::fs::erase_file(c.offered, ec);
    }
}

}  // namespace
