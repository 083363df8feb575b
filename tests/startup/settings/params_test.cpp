/*
 * Checks the parameter dictionary and its values from raw INI bytes to memory and back, often
 * comparing whole files byte for byte. INITDEFPRMS loads or completes WPARDEF.INI and applies the
 * installation values; READVALPRMS then lays the user's and the data set's values over them, so it
 * has to come second. UPDATEVALPRM stores a value in WPARVAL.INI, or in the registry for PRINTERS,
 * and reports refusals through alerts. Printer settings of single reports take a separate path:
 * registry first, WPRNRAP.INI as the fallback. The dictionary lives in process-wide memory, so
 * tests clear it to imitate a fresh start.
 */
#include "startup/settings/params.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "common/arraytext.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/by_name/startup_by_name.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/startup_fixture.hpp"
#include "startup/state.hpp"

using rt::operator""_cp;
using rt::Value;

namespace {

const char* const kDef = "C:\\TQ\\INSTAL\\WPARDEF.INI";
const char* const kVal = "C:\\TQ\\INSTAL\\WPARVAL.INI";
const char* const kRap = "C:\\TQ\\INSTAL\\WPRNRAP.INI";

// Builds one section exactly as the program writes it, with CRLF ends and a closing blank line,
// because the results are compared byte for byte. WARTOSC is left empty; a test that needs a
// default value spells out its section by hand.
std::string def_section(const std::string& g, const std::string& level, const std::string& right,
                        const std::string& type) {
    return "[" + g + "]\r\nPOZIOM=" + level + "\r\nUPRAWNIENIA=" + right + "\r\nTYP_DANYCH=" + type +
           "\r\nWARTOSC=\r\n\r\n";
}

// Keeps the order of builtin_params(), which is also the order in which a newly created file lists
// its sections.
std::string all_builtin_sections() {
    std::string s;
    for (const hr::BuiltinParam& b : hr::builtin_params())
        s += def_section(std::string(b.group), std::string(b.level), std::string(b.right),
                         std::string(hr::param_type_code(b.type)));
    return s;
}

class Params : public StartupFixture {};

TEST_F(Params, MissingDefinitionsFileIsCreatedWithTheBuiltInGroups) {
    hr::INITDEFPRMS();
    EXPECT_EQ(bytes_of(kDef), all_builtin_sections());
    const std::string start =
        "[CARD]\r\nPOZIOM=U\r\nUPRAWNIENIA=5\r\nTYP_DANYCH=A\r\nWARTOSC=\r\n\r\n[MENU]\r\nPOZIOM=U\r\n";
    EXPECT_EQ(bytes_of(kDef).substr(0, start.size()), start);
    EXPECT_NE(bytes_of(kDef).find("\r\n[LOGLOCKS]\r\nPOZIOM=S\r\nUPRAWNIENIA=0\r\nTYP_DANYCH=C\r\nWARTOSC=\r\n\r\n"
                                  "[CAFILE]\r\nPOZIOM=S\r\nUPRAWNIENIA=0\r\nTYP_DANYCH=C\r\nWARTOSC=\r\n\r\n"
                                  "[WLADRES]\r\nPOZIOM=S\r\nUPRAWNIENIA=0\r\nTYP_DANYCH=C\r\nWARTOSC=\r\n\r\n"),
              std::string::npos);
    // The last section is 63 bytes long: 12 for the header line, 10, 15 and 14 for the next three,
    // and 12 for the empty WARTOSC with its blank line. Matching the tail proves that nothing
    // follows UNPACKER.
    EXPECT_EQ(bytes_of(kDef).substr(bytes_of(kDef).size() - 63),
              "[UNPACKER]\r\nPOZIOM=S\r\nUPRAWNIENIA=0\r\nTYP_DANYCH=C\r\nWARTOSC=\r\n\r\n");
    ASSERT_EQ(hr::param_registry().size(), 29u);
    EXPECT_EQ(hr::GETPARVAL("CAFILE").text(), "");
    EXPECT_EQ(hr::GETPARLEVEL("PRNRAP"), "UH");
    EXPECT_EQ(hr::GETPARRIGHT("PASSWORDS"), 0);
    // Group names are found whatever their letter case: the section is written as CARD.
    EXPECT_EQ(hr::GETPARRIGHT("card"), 5);
    EXPECT_EQ(hr::GETINIPAR("LOGLOCKS", 3).text(), "C");
    EXPECT_EQ(hr::GETPARVAL("LOGLOCKS").text(), "");
    EXPECT_TRUE(hr::GETPARVAL("MAIL").is_array()) << "an empty array value reads as an empty array";
    EXPECT_TRUE(hr::GETPARVAL("NOSUCH").is_nil());
    EXPECT_FALSE(hr::GETPARRIGHT("NOSUCH"));
    EXPECT_FALSE(hr::GETPARLEVEL("NOSUCH"));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Params, OlderSectionsGetTheMissingOnesAndKeepTheirOwnSettings) {
    std::string file;
    // Each section present gets level S and right 7, which differ from built-in settings such as
    // CARD's U and 5, so an overwrite by the built-in values would show.
    for (const hr::BuiltinParam& b : hr::builtin_params())
        if (b.group != "LOGLOCKS" && b.group != "CAFILE")
            file += def_section(std::string(b.group), "S", "7", std::string(hr::param_type_code(b.type)));
    put_bytes(kDef, file);
    hr::INITDEFPRMS();
    // Missing sections are appended after the existing text, in built-in order, and the old bytes
    // stay untouched.
    EXPECT_EQ(bytes_of(kDef), file + def_section("LOGLOCKS", "S", "0", "C") + def_section("CAFILE", "S", "0", "C"));
    EXPECT_EQ(hr::GETPARLEVEL("CARD"), "S");
    EXPECT_EQ(hr::GETPARRIGHT("MENU"), 7);
}

TEST_F(Params, MissingBuiltInGroupIsAddedEvenAmongManyOthers) {
    std::string file;
    // Leaving out MAIL and adding two foreign groups gives 28 + 2 = 30 sections, more than the 29
    // built-in ones. Comparing counts would therefore miss the gap; the groups have to be looked
    // up by name.
    for (const hr::BuiltinParam& b : hr::builtin_params())
        if (b.group != "MAIL")
            file += def_section(std::string(b.group), std::string(b.level), std::string(b.right),
                                std::string(hr::param_type_code(b.type)));
    // A type none of the five is written back as it was spelt.
    file += def_section("EXTRA1", "S", "1", "C") + def_section("EXTRA2", "S", "1", "Q");
    put_bytes(kDef, file);
    hr::INITDEFPRMS();
    EXPECT_EQ(hr::GETPARLEVEL("MAIL"), "U");
    EXPECT_EQ(bytes_of(kDef), file + def_section("MAIL", "U", "5", "A"));
}

TEST_F(Params, DefinitionDefaultsAndValuesByType) {
    // MYNUM gives its value before its type, so conversion must not depend on the order of keys
    // within a section. MYTEXT has no keys at all and shows the defaults: type C and an empty
    // text.
    put_bytes(kDef, all_builtin_sections() +
                        "[MYNUM]\r\nWARTOSC=12.50\r\nTYP_DANYCH=N\r\n"
                        "[MYDATE]\r\nTYP_DANYCH=D\r\nWARTOSC=20090131\r\n"
                        "[MYBOOL]\r\nTYP_DANYCH=B\r\nWARTOSC=.t.\r\n"
                        "[MYARR]\r\nTYP_DANYCH=A\r\nWARTOSC=A1 C1 x\r\n"
                        "[MYTEXT]\r\n"
                        "[MYODD]\r\nTYP_DANYCH=Q\r\nWARTOSC=zz\r\n");
    // The definitions alone: the start-up then replaces every value with the installation value.
    hr::READDEFPRMS();
    EXPECT_EQ(hr::GETINIPAR("MYNUM", 1).text(), "");
    // With no UPRAWNIENIA line the right reads as 9, and with no POZIOM line the level is an empty
    // text.
    EXPECT_EQ(hr::GETPARRIGHT("MYNUM"), 9);
    EXPECT_DOUBLE_EQ(hr::GETPARVAL("MYNUM").number(), 12.5);
    EXPECT_EQ(hr::GETPARVAL("MYDATE").date(), rt::Date::from_ymd(2009, 1, 31));
    EXPECT_TRUE(hr::GETPARVAL("MYBOOL").logical());
    EXPECT_EQ(hr::A2S(hr::GETPARVAL("MYARR")), "A1 C1 x");
    EXPECT_EQ(hr::GETINIPAR("MYTEXT", 3).text(), "C");
    EXPECT_EQ(hr::GETPARVAL("MYTEXT").text(), "");
    // A type code outside the known five gives an empty text, not the stored zz.
    EXPECT_EQ(hr::GETPARVAL("MYODD").text(), "");
}

// Installation value, then the user's (an empty one replaces too), then per data set only non-empty values.
TEST_F(Params, OverrideOrderSystemUserDataSet) {
    // Letters in the level choose the sections that are read: S only the installation's, U also
    // the user's, and H also those with the data set number appended. COLOR is UH, SIZE plain S,
    // BLANKED plain U.
    put_bytes(kDef, all_builtin_sections() + def_section("COLOR", "UH", "5", "C") + def_section("SIZE", "S", "5", "N") +
                        def_section("BLANKED", "U", "5", "C"));
    put_bytes(kVal,
              "[SYSTEM]\r\nCOLOR=sys\r\nSIZE=10\r\nBLANKED=sys\r\n"
              "[UZYTK_JAN]\r\nCOLOR=jan\r\nBLANKED=\r\n"
              "[SYSTEM7]\r\nCOLOR=sys7\r\nSIZE=70\r\n"
              "[UZYTK_JAN7]\r\nCOLOR=\r\n"
              "[UZYTK_JAN8]\r\nCOLOR=jan8\r\n");
    hr::INITDEFPRMS();
    EXPECT_EQ(hr::GETPARVAL("COLOR").text(), "sys");
    EXPECT_DOUBLE_EQ(hr::GETPARVAL("SIZE").number(), 10);

    hr::READVALPRMS("JAN");
    EXPECT_EQ(hr::GETPARVAL("COLOR").text(), "jan");
    EXPECT_EQ(hr::GETPARVAL("BLANKED").text(), "") << "an empty user value replaces the installation value";

    // The number is trimmed before it joins the section name, so " 7" reads SYSTEM7 and
    // UZYTK_JAN7. COLOR goes from sys to jan to sys7, and the empty entry in UZYTK_JAN7 leaves it
    // there.
    hr::READVALPRMS("JAN", " 7");
    EXPECT_EQ(hr::GETPARVAL("COLOR").text(), "sys7") << "the data set's value wins; its empty user value does not";
    EXPECT_DOUBLE_EQ(hr::GETPARVAL("SIZE").number(), 10) << "a group without H ignores data sets";

    hr::READVALPRMS("JAN", "8");
    EXPECT_EQ(hr::GETPARVAL("COLOR").text(), "jan8");

    // Each call starts again from the installation value; otherwise jan8 from the previous call
    // would remain for ANNA.
    hr::READVALPRMS("ANNA");
    EXPECT_EQ(hr::GETPARVAL("COLOR").text(), "sys") << "another user without a section gets the installation value";
}

TEST_F(Params, UpdateWritesTheExactSyntaxByType) {
    put_bytes(kDef, all_builtin_sections() + def_section("N1", "S", "5", "N") + def_section("D1", "S", "5", "D") +
                        def_section("B1", "S", "5", "B") + def_section("H1", "SH", "5", "C"));
    hr::INITDEFPRMS();
    // Only a group with H in its level uses this number: H1 goes to SYSTEM3, while the plain S
    // groups stay in SYSTEM.
    hr::session().dataset = "  3";
    ASSERT_TRUE(hr::UPDATEVALPRM("LOGLOCKS", "", Value("T")));
    // The two decimals belong to the value and decide the text: 12.50 is written, not 12.5, and
    // the reading below finds two decimals again.
    ASSERT_TRUE(hr::UPDATEVALPRM("N1", "", Value::number(12.5, 2)));
    ASSERT_TRUE(hr::UPDATEVALPRM("D1", "", Value(rt::Date::from_ymd(2026, 1, 2))));
    ASSERT_TRUE(hr::UPDATEVALPRM("B1", "", Value(false)));
    ASSERT_TRUE(hr::UPDATEVALPRM("H1", "", Value("per set")));
    ASSERT_TRUE(hr::UPDATEVALPRM("CARD", "JAN", Value::array({Value::integer(1), Value("x")})));
    ASSERT_TRUE(hr::UPDATEVALPRM("MENU", "JAN", Value::array()));
    // Sections and keys stand in the order of their first write. An array is its item count
    // followed by each item as type, length and text with nothing between items: A2 N1 1C1 x holds
    // the number 1 and the text x. An empty array keeps the space after A0.
    EXPECT_EQ(bytes_of(kVal),
              "[SYSTEM]\r\nLOGLOCKS=T\r\nN1=12.50\r\nD1=20260102\r\nB1=.f.\r\n\r\n"
              "[SYSTEM3]\r\nH1=per set\r\n\r\n"
              "[UZYTK_JAN]\r\nCARD=A2 N1 1C1 x\r\nMENU=A0 \r\n\r\n");
    EXPECT_TRUE(alerts.empty());

    // Read back as another station would.
    hr::param_registry().clear();
    hr::INITDEFPRMS();
    hr::READVALPRMS("JAN");
    EXPECT_EQ(hr::GETPARVAL("LOGLOCKS").text(), "T");
    EXPECT_EQ(hr::GETPARVAL("N1").num().fmt.decimals, 2);
    EXPECT_EQ(hr::GETPARVAL("D1").date(), rt::Date::from_ymd(2026, 1, 2));
    EXPECT_FALSE(hr::GETPARVAL("B1").logical());
    EXPECT_EQ(hr::A2S(hr::GETPARVAL("CARD")), "A2 N1 1C1 x");
}

TEST_F(Params, UnknownGroupIsRefusedWithTheMessage) {
    hr::INITDEFPRMS();
    std::string before = bytes_of(kVal);
    EXPECT_FALSE(hr::UPDATEVALPRM("NOSUCH", "JAN", Value("x")));
    EXPECT_FALSE(hr::SETINIPAR("NOSUCH", 4, Value("x")));
    EXPECT_FALSE(hr::SETPARVAL("NOSUCH", Value("x")));
    // Three refused calls leave two alerts, so one of the refusals is reported by its return value
    // alone.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "Próba zapisu niezdefiniowanego parametru: NOSUCH"_cp);
    EXPECT_EQ(alerts[1], "Próba ustawienia niezdefiniowanego parametru: NOSUCH"_cp);
    EXPECT_EQ(bytes_of(kVal), before);
    EXPECT_TRUE(hr::GETPARVAL("NOSUCH").is_nil());
}

TEST_F(Params, BuiltInGroupMissingFromTheDictionaryIsDefinedOnFirstWrite) {
    put_bytes(kDef, def_section("CARD", "U", "5", "A"));
    hr::READDEFPRMS();  // no CHECKDEFPRMS: LOGLOCKS is not defined yet
    ASSERT_FALSE(hr::GETPARLEVEL("LOGLOCKS"));
    // A built-in group can be written before it is defined: its definition is first appended to
    // WPARDEF.INI and the value then goes to WPARVAL.INI. A name that is not built in is refused
    // instead.
    ASSERT_TRUE(hr::UPDATEVALPRM("LOGLOCKS", "", Value("T")));
    EXPECT_EQ(hr::GETPARLEVEL("LOGLOCKS"), "S");
    EXPECT_EQ(bytes_of(kDef), def_section("CARD", "U", "5", "A") + def_section("LOGLOCKS", "S", "0", "C"));
    EXPECT_EQ(bytes_of(kVal), "[SYSTEM]\r\nLOGLOCKS=T\r\n\r\n");
}

TEST_F(Params, SetIniParChangesOneItem) {
    hr::INITDEFPRMS();
    // Items are numbered from 1: level, right, type, value. Number 5 is out of range and refused.
    EXPECT_TRUE(hr::SETINIPAR("CARD", 2, Value::integer(3)));
    EXPECT_EQ(hr::GETPARRIGHT("CARD"), 3);
    EXPECT_TRUE(hr::SETINIPAR("CARD", 1, Value("S")));
    EXPECT_EQ(hr::GETPARLEVEL("CARD"), "S");
    // The value is stored as given, without a check against the type: CARD is an array group, yet
    // it now holds a text.
    EXPECT_TRUE(hr::SETINIPAR("CARD", 4, Value("v")));
    EXPECT_EQ(hr::GETPARVAL("CARD").text(), "v");
    EXPECT_FALSE(hr::SETINIPAR("CARD", 5, Value("v")));
    hr::SETPARDEF("MINE", hr::ParamEntry{"S", "1", hr::ParamType::Number, Value::integer(4), {}});
    EXPECT_EQ(hr::A2S(hr::GETINIPAR("MINE", 4)), "N1 4");
    EXPECT_EQ(hr::GETINIPAR("MINE", 3).text(), "N");
    // A type code is trimmed and put in upper case before it is stored, and an unknown one such as
    // q is kept as Q.
    EXPECT_TRUE(hr::SETINIPAR("MINE", 3, Value(" d ")));
    EXPECT_EQ(hr::GETINIPAR("MINE", 3).text(), "D");
    EXPECT_TRUE(hr::SETINIPAR("MINE", 3, Value("q")));
    EXPECT_EQ(hr::GETINIPAR("MINE", 3).text(), "Q");
}

TEST_F(Params, PerUserGroupWithoutAUserIsNotWrittenSilently) {
    hr::INITDEFPRMS();
    // CARD is kept per user, so an empty user argument falls back to the session's user. With
    // neither, there is no section to write to, and the call fails with an alert naming the group.
    EXPECT_FALSE(hr::UPDATEVALPRM("CARD", "", Value::array()));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("CARD"), std::string::npos);
    hr::session().user = "ANNA";
    alerts.clear();
    EXPECT_TRUE(hr::UPDATEVALPRM("CARD", "", Value::array()));
    EXPECT_EQ(bytes_of(kVal), "[UZYTK_ANNA]\r\nCARD=A0 \r\n\r\n");
}

TEST_F(Params, DamagedArrayValueIsShownAndTheDefaultKept) {
    hr::INITDEFPRMS();
    // The text announces three items but holds one, so it cannot be decoded; the alert names the
    // file, the section and the key.
    put_bytes(kVal, "[UZYTK_JAN]\r\nCARD=A3 N1 1\r\n");
    hr::READVALPRMS("JAN");
    EXPECT_TRUE(hr::GETPARVAL("CARD").is_array());
    EXPECT_TRUE(hr::GETPARVAL("CARD").array_items().empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("WPARVAL.INI [UZYTK_JAN] CARD"), std::string::npos) << alerts[0];
}

TEST_F(Params, PrintersListLivesInTheRegistry) {
    hr::INITDEFPRMS();
    Value list = Value::array({Value("HP"), Value::integer(2)});
    ASSERT_TRUE(hr::UPDATEVALPRM("PRINTERS", "", list));
    auto v = rt::platform::registry().read("HKCU\\Software\\WINKELP\\PRINTERS", "");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "A2 C2 HPN1 2");
    EXPECT_EQ(bytes_of(kVal), "") << "nothing in WPARVAL.INI";

    // Emptying the dictionary forces the list to come from the registry, as WPARVAL.INI holds
    // nothing.
    hr::param_registry().clear();
    hr::INITDEFPRMS();
    hr::READVALPRMS("JAN");
    EXPECT_EQ(hr::A2S(hr::GETPARVAL("PRINTERS")), "A2 C2 HPN1 2");
}

TEST_F(Params, InstallDirectoryFollowsDirinst) {
    EXPECT_EQ(hr::wpardef_path(), "\\TQ\\INSTAL\\WPARDEF.INI");
    // The trailing space in DIRINST must be cut before the file name is added, or the path would
    // name another folder.
    rt::memvars().declare_public("DIRINST") = Value("D:\\INST ");
    EXPECT_EQ(hr::wparval_path(), "D:\\INST\\WPARVAL.INI");
}

TEST_F(Params, NoOldMachineRegistryToCarryOver) {
    EXPECT_FALSE(hr::VALPRMSTOINI());
    EXPECT_FALSE(hr::VALPRNTOINI());
    hr::INITDEFPRMS();
    EXPECT_EQ(bytes_of(kVal), "") << "WPARVAL.INI starts empty";
}

// Two stations write different groups at the same time: both keep every change.
TEST_F(Params, TwoProcessesUpdatingDifferentValuesLoseNeither) {
    hr::INITDEFPRMS();
    constexpr int kGroups = 25;
    auto child = [&](const std::string& prefix, const std::string& user) -> pid_t {
        // The child inherits the dictionary loaded before the fork, so both processes start from
        // the same definitions.
        pid_t pid = ::fork();
        if (pid != 0) return pid;
        int status = 0;
        for (int i = 0; i < kGroups && status == 0; ++i) {
            std::string g = prefix + std::to_string(i);
            // Each group is defined first, since UPDATEVALPRM refuses unknown names.
            hr::SETPARDEF(g, hr::ParamEntry{"S", "5", hr::ParamType::Number, Value(), {}});
            if (!hr::UPDATEVALPRM(g, user, Value::integer(i))) status = 2;
            // CARD is rewritten in every round, so only the last value, 24, may remain in the
            // user's section. Exit status 3 points to this write, 2 to the one above.
            if (!hr::UPDATEVALPRM("CARD", user, Value::array({Value::integer(i)}))) status = 3;
        }
        ::_exit(status);
    };
    // Both children start before either is waited for; otherwise their writes would not overlap.
    pid_t a = child("A", "JAN"), b = child("B", "ANNA");
    for (pid_t p : {a, b}) {
        int st = 0;
        ASSERT_EQ(::waitpid(p, &st, 0), p);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 0);
    }
    auto ini = hr::TIniFile::New(hr::wparval_path());
    ASSERT_TRUE(ini);
    // Each child adds 25 keys to the shared section, so 50 must be there; a lost update would
    // leave fewer.
    EXPECT_EQ(ini->ReadSection("SYSTEM").size(), 2u * kGroups);
    for (int i = 0; i < kGroups; ++i) {
        EXPECT_EQ(ini->ReadString("SYSTEM", "A" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(ini->ReadString("SYSTEM", "B" + std::to_string(i)), std::to_string(i));
    }
    EXPECT_EQ(ini->ReadString("UZYTK_JAN", "CARD"), "A1 N2 24");
    EXPECT_EQ(ini->ReadString("UZYTK_ANNA", "CARD"), "A1 N2 24");
}

// ---- per-report printers --------------------------------------------------------------------------------------

TEST_F(Params, ReportPrinterKeptPerDataSetInTheRegistry) {
    hr::INITDEFPRMS();
    // The trimmed data set number is appended to the report name, giving the registry value
    // LISTA_PLAC12.
    hr::session().dataset = " 12";
    Value settings = Value::array({Value("LASER"), Value::integer(1)});
    ASSERT_TRUE(hr::WRITEPRNTORAP("LISTA_PLAC", settings));
    auto v = rt::platform::registry().read("HKCU\\Software\\WINKELP\\LISTA_PLAC12", "");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "A2 C5 LASERN1 1");

    Value back;
    ASSERT_TRUE(hr::READPRNTORAP("LISTA_PLAC", back));
    EXPECT_EQ(hr::A2S(back), "A2 C5 LASERN1 1");

    ASSERT_TRUE(hr::CLEARPRNTORAP("LISTA_PLAC"));
    EXPECT_FALSE(hr::READPRNTORAP("LISTA_PLAC", back));
    // A failed read also resets the output to an empty array, so settings from an earlier read do
    // not linger.
    EXPECT_EQ(hr::A2S(back), "A0 ");
}

TEST_F(Params, ReportPrinterFallsBackToTheNameAloneAndToTheIniFile) {
    hr::INITDEFPRMS();
    hr::session().dataset = "5";
    rt::platform::registry().write("HKCU\\Software\\WINKELP\\KARTA", "", rt::platform::RegValue::string("A1 C1 a"));
    Value back;
    // Only KARTA exists, not KARTA5, so the setting without a data set number is used.
    ASSERT_TRUE(hr::READPRNTORAP("KARTA", back));
    EXPECT_EQ(hr::A2S(back), "A1 C1 a");

    put_bytes(kRap, "[ZESTAWIENIE-DRUKARKA]\r\nLISTA=A1 C1 b\r\n");
    ASSERT_TRUE(hr::READPRNTORAP("LISTA", back));
    EXPECT_EQ(hr::A2S(back), "A1 C1 b");
}

TEST_F(Params, ReportPrinterGoesToTheIniFileWhenTheRegistryCannotBeWritten) {
    hr::INITDEFPRMS();
    hr::session().dataset = "5";
    // A registry file that is a folder cannot be written.
    std::filesystem::create_directory(tmp_ / "regdir");
    rt::platform::set_registry_file(tmp_ / "regdir");
    ASSERT_TRUE(hr::WRITEPRNTORAP("LISTA", Value::array({Value("x")})));
    // In the INI file the key is the bare report name, without the data set number that the
    // registry name carries.
    EXPECT_EQ(bytes_of(kRap), "[ZESTAWIENIE-DRUKARKA]\r\nLISTA=A1 C1 x\r\n\r\n");
    Value back;
    alerts.clear();
    ASSERT_TRUE(hr::READPRNTORAP("LISTA", back));
    EXPECT_EQ(hr::A2S(back), "A1 C1 x");
    ASSERT_TRUE(hr::CLEARPRNTORAP("LISTA"));
    EXPECT_EQ(bytes_of(kRap), "[ZESTAWIENIE-DRUKARKA]\r\n\r\n");
}

TEST_F(Params, ReportKeyKeepsItsLast255Characters) {
    hr::INITDEFPRMS();
    hr::session().dataset = "1";
    std::string name(300, 'R');
    // The name and the number make 301 characters. Keeping the last 255 drops the first 46,
    // indexes 0 to 45, so the X at index 46 must come first.
    name[46] = 'X';  // the 255th character from the end of name + "1"
    std::string key = hr::prnrap_key(name);
    EXPECT_EQ(key.size(), 255u);
    EXPECT_EQ(key.front(), 'X');
    EXPECT_EQ(key.back(), '1');
}

TEST_F(Params, FunctionsCalledByName) {
    hr::register_startup_functions();
    rt::eval_text("INITDEFPRMS()");
    EXPECT_EQ(rt::eval_text("GETPARLEVEL(\"PRNRAP\")").text(), "UH");
    EXPECT_DOUBLE_EQ(rt::eval_text("GETPARRIGHT(\"CARD\")").number(), 5);
    EXPECT_TRUE(rt::eval_text("UPDATEVALPRM(\"LOGLOCKS\", \"\", \"T\")").logical());
    EXPECT_EQ(rt::eval_text("GETPARVAL(\"LOGLOCKS\")").text(), "T");
    EXPECT_EQ(rt::eval_text("GETINIPAR(\"LOGLOCKS\", 1)").text(), "S");
    EXPECT_TRUE(rt::eval_text("GETPARVAL(\"NOSUCH\")").is_nil());
    EXPECT_TRUE(rt::eval_text("WRITEPRNTORAP(\"R\", {1})").logical());
    // READPRNTORAP returns its settings through the second argument, so the call goes through an
    // argument list that can be inspected afterwards.
    std::vector<Value> args{Value("R"), Value()};
    EXPECT_TRUE(rt::functions().call("READPRNTORAP", std::span<Value>(args)).logical());
    EXPECT_EQ(hr::A2S(args[1]), "A1 N1 1");
}

}  // namespace
