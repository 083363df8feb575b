// The parameter dialogs on the headless console: saving only with the highest right, the field dictionary's
// document rows, the loan fund's deduction lists from the payroll's component types, the additional parameters
// written to DODPAR.MEM.
#include "startup/parameters/parameter_dialogs.hpp"

#include <gtest/gtest.h>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/container.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"
#include "tests/startup/startup_fixture.hpp"

namespace {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

class ParameterDialogs : public StartupFixture {
protected:
    rt::HeadlessConsole h;
    rt::ConsoleInstall console_install{h.console()};

    void SetUp() override {
        StartupFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
    }
    // The logged user with the given right in this module (6: none).
    void log_in(char right) {
        hr::LoggedUser u;
        u.ident = "JAN";
        u.number = " 1";
        u.rights = std::string(25, '6');
        u.rights[5] = right;
        hr::H_SETGET(u);
        hr::USER_SYSTEM(6);
    }
    static rt::dbf::WorkArea& ws_area(const char* alias) {
        auto& ws = rt::dbf::Workspace::instance();
        return ws.area(ws.area_of(alias));
    }
    static Value value_of(const std::vector<rt::MemEntry>& entries, const char* name) {
        for (const auto& e : entries)
            if (e.name == name) return e.value;
        return Value();
    }
};

// One row of OPISY as the test reads it: POLE, OPIS, NAGL1, NAGL2, DLUG, KOLEJN, TYP, ZBIOR1, ZBIOR2.
std::string opisy_row(rt::dbf::WorkArea& wa) {
    std::string out;
    for (const char* f : {"POLE", "OPIS", "NAGL1", "NAGL2", "DLUG", "KOLEJN", "TYP", "ZBIOR1", "ZBIOR2"}) {
        Value v = wa.get(std::string_view(f));
        std::string t = v.is_number() ? std::to_string(static_cast<int>(v.number())) : rt::display_text(v);
        out += (out.empty() ? "" : "|") + std::string(rt::fmt::alltrim(t));
    }
    return out;
}

TEST_F(ParameterDialogs, DocumentNamesGoIntoTheFieldDictionary) {
    // An installed dictionary: a row of the payroll's and the first document's number with its own length and place.
    ASSERT_TRUE(hr::KELPOPEN(166, std::nullopt, "AP"));
    auto& wa = ws_area("OPISY");
    auto add = [&wa](const char* pole, const char* kolejn, int dlug) {
        ASSERT_TRUE(wa.append_blank());
        wa.put("POLE", Value(std::string(pole)));
        wa.put("KOLEJN", Value(std::string(kolejn)));
        wa.put("DLUG", Value::integer(dlug));
        wa.put("OPIS", Value(std::string("Nr Dokument 1")));
        wa.commit();
    };
    add("nrdok1", " 40", 20);
    add("NAZWISKO", " 50", 31);
    wa.unlock_all();
    hr::KELPCLOSE(166);

    ASSERT_TRUE(hr::update_document_names({"Paszport", "Dowód"_cp, "Legitymacja", "Karta"}));
    ASSERT_TRUE(hr::KELPOPEN(166, std::nullopt, "P"));
    auto& w2 = ws_area("OPISY");
    std::vector<std::string> rows;
    for (std::uint32_t r = 1; r <= w2.reccount(); ++r) {
        w2.go_to(r);
        rows.push_back(opisy_row(w2));
    }
    // The existing row keeps its length and place; the new ones follow the last order number (50).
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "nrdok1|Nr Paszport|Paszport||20|40|||",
                        "NAZWISKO|Nr Dokument 1|||31|50|||",
                        "D_DOK1|Paszport ważny do|Paszport|Ważny do|10|60|D|T|T"_cp,
                        "NRDOK2|Nr Dowód|Dowód|Numer|15|65|C|T|T"_cp,
                        "D_DOK2|Dowód ważny do|Dowód|Ważny do|10|70|D|T|T"_cp,
                        "NRDOK3|Nr Legitymacja|Legitymacja|Numer|15|75|C|T|T",
                        "NRDOK4|Nr Karta|Karta|Numer|15|80|C|T|T",
                    }));
    hr::KELPCLOSE(166);
    // Saving again adds no row.
    ASSERT_TRUE(hr::update_document_names({"Paszport", "Dowód"_cp, "Legitymacja", "Karta"}));
    ASSERT_TRUE(hr::KELPOPEN(166, std::nullopt, "P"));
    EXPECT_EQ(ws_area("OPISY").reccount(), 7u);
}

TEST_F(ParameterDialogs, DeductionListsFromThePayrollsComponentTypes) {
    // The component types as the payroll module keeps them, in the personnel data folder.
    rt::dbf::FieldDef f;
    std::vector<rt::dbf::FieldDef> defs;
    for (auto [n, t, l, d] : std::initializer_list<std::tuple<const char*, char, int, int>>{{"WSK", 'C', 1, 0},
                                                                                            {"RODZAJ", 'C', 1, 0},
                                                                                            {"TYP", 'C', 3, 0},
                                                                                            {"OPIS", 'C', 30, 0},
                                                                                            {"STAWKA", 'N', 10, 2},
                                                                                            {"P_I", 'C', 1, 0},
                                                                                            {"P_LISTA", 'C', 1, 0}}) {
        f.name = n;
        f.type = t;
        f.len = l;
        f.dec = d;
        defs.push_back(f);
    }
    rt::dbf::Workspace::create(native("C:\\WORK\\TYPY.DBF").string(), defs);
    rt::dbf::OpenOptions o;
    auto& ws = rt::dbf::Workspace::instance();
    ws.use(400, native("C:\\WORK\\TYPY.DBF").string(), "TMP", o);
    const char* rows[][4] = {{"+", "N", "001", "Urlop"},
                             {"-", "A", "020", "Składka PZU"},
                             {"-", "A", "010", "Czynsz"},
                             {"-", "N", "005", "Alimenty"}};
    for (const auto& r : rows) {
        ws.area(400).append_blank();
        for (int i = 0; i < 4; ++i) ws.area(400).put(i, Value(rt::utf8_to_cp852(r[i])));
    }
    ws.area(400).commit();
    ws.close(400);
    hr::DeductionList l = hr::POBIERZPOTR("Potrącenia 1"_cp, "Potrącenia 2"_cp);
    std::vector<std::string> labels;
    for (const auto& s : l.labels) labels.emplace_back(rt::fmt::alltrim(s));
    // In the index order of the types (kind, then type), the deductions only.
    EXPECT_EQ(labels, (std::vector<std::string>{"", "Potrącenia 1"_cp, "Potrącenia 2"_cp, "Czynsz", "Składka PZU"_cp,
                                                "Alimenty"}));
    EXPECT_EQ(l.values, (std::vector<std::string>{"     ", "POTR1", "POTR2", "3010", "3020", "3005"}));
    // The table was opened for the list and closed again.
    EXPECT_EQ(ws.area_of("TY"), 0);
}

TEST_F(ParameterDialogs, AdditionalParametersAreSavedOnlyWithTheHighestRight) {
    for (char right : {'1', '0'}) {
        SCOPED_TRACE(std::string("right ") + right);
        log_in(right);
        rt::memvars().declare_public("PRNBELL") = Value::integer(1);
        // The first field: three signals after an error, then the form ends.
        h.input().push_keys({'3', key::PgDn});
        hr::SETUPN();
        if (right == '1') {
            EXPECT_FALSE(rt::fs::file_exists("DODPAR.MEM"));
            EXPECT_EQ(rt::memvars().find("PRNBELL")->number(), 1);
            continue;
        }
        ASSERT_TRUE(rt::fs::file_exists("DODPAR.MEM"));
        auto saved = rt::read_mem_file(native("C:\\WORK\\DODPAR.MEM"));
        EXPECT_EQ(value_of(saved, "DODBELL").number(), 3);
        EXPECT_EQ(rt::memvars().find("PRNBELL")->number(), 3);
        EXPECT_TRUE(value_of(saved, "DODPRNDFLT").logical());
    }
}

TEST_F(ParameterDialogs, AverageEmploymentWayIsSavedOnlyWithTheHighestRight) {
    for (char right : {'1', '0'}) {
        SCOPED_TRACE(std::string("right ") + right);
        log_in(right);
        // The second way, then the form ends with its first button.
        h.input().push_keys({key::Down, key::Space, key::PgDn});
        hr::USTPAR_DEZA();
        EXPECT_EQ(hr::KADRYUP(20, true).logical(), right != '0');
    }
}

// The end question offers "Zapis" only with the highest right: the last choice saves with it and leaves without.
TEST_F(ParameterDialogs, InsurerDataSavedOnlyWithTheHighestRight) {
    for (char right : {'1', '0'}) {
        SCOPED_TRACE(std::string("right ") + right);
        log_in(right);
        // The addressee, then Esc to the end question and its last choice.
        h.input().push_text("ZUS O/WARSZAWA");
        h.input().push_keys({key::Enter, key::Esc, key::End, key::Enter});
        hr::USTPAR_ZUS();
        EXPECT_EQ(std::string(rt::fmt::alltrim(hr::ZUSMEM(2, true).text())), right == '0' ? "ZUS O/WARSZAWA" : "");
    }
}

// PgUp on the first screen of the payer's data opens the second, whose first field is the tax office.
TEST_F(ParameterDialogs, PageUpOnThePayersFirstScreenOpensTheSecond) {
    log_in('0');
    ASSERT_TRUE(hr::KELPOPEN(167, std::nullopt, "AP"));
    auto& offices = ws_area("USKARB");
    testsupport::append_row(offices,
                            {{"KODUS", Value(std::string("1201"))}, {"NAZWAUS", Value(std::string("URZAD SKARBOWY"))}});
    hr::KELPCLOSE(167);
    h.input().push_keys({key::PgUp});
    h.input().push_text("1201");
    // The second screen finished: the end question, its last choice.
    h.input().push_keys({key::PgDn, key::End, key::Enter});
    hr::USTPAR_PLA();
    EXPECT_EQ(std::string(rt::fmt::alltrim(hr::KADPLA(24, true).text())), "1201");
}

// A new order of the employee list goes to the employee register's slot at once.
TEST_F(ParameterDialogs, ChangedEmployeeOrderReachesTheRegisterAtOnce) {
    log_in('0');
    ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AP"));
    hr::KELPCLOSE(164);
    ASSERT_TRUE(hr::KELPOPEN(171, std::nullopt, "AP"));
    auto& groups = ws_area("KALENGR");
    testsupport::append_row(groups, {{"GRUPA", Value(std::string("S"))}});
    hr::KELPCLOSE(171);
    hr::CONTAINER(11, Value::integer(1));
    // Down to "Kolejność w kartotece", its list, the second order; the end question's last choice.
    for (int i = 0; i < 20; ++i) h.input().push_keys({key::Down});
    h.input().push_keys({key::Space, key::Down, key::Enter, key::PgDn, key::End, key::Enter});
    hr::USTPAR_PRAC();
    EXPECT_EQ(hr::CONTAINER(11).number(), 2);
    EXPECT_EQ(hr::KADRYUP(6, true).number(), 2);
}

// A negative entry fee is refused on leaving the field and again when the form ends: nothing is saved.
TEST_F(ParameterDialogs, LoanFundRefusesNegativeAmounts) {
    log_in('0');
    h.input().push_keys({'-', '5', key::Enter, key::PgDn, key::Esc});
    hr::USTPAR_KZP();
    EXPECT_EQ(hr::KZPMEM(3, true).number(), 0);
    h.input().push_keys({'7', key::Enter, key::PgDn});
    hr::USTPAR_KZP();
    EXPECT_EQ(hr::KZPMEM(3, true).number(), 7);
}

}  // namespace
