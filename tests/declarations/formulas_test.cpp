// The formula functions of report and form texts over small fixtures: the payroll-sum formulas over rows of a
// PLASUM table as the payroll module writes it (values worked out by hand), the leave figures of employee rows, the
// look-ups, and the report mode those texts compile in.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../employees/card/card_form_fixture.hpp"
#include "catalog/table_use.hpp"
#include "declarations/formulas/formulas.hpp"
#include "employees/disability/disability.hpp"
#include "employees/leave/leave_balances.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/generation.hpp"

namespace {

using rt::Value;

// Every field the payroll module's sums table carries that the formulas read.
const char* const kPlasumFields[] = {
    "WYNZAS",     "PREREG",     "PREUZ",      "DODFUN",     "DODSTAZ",    "NADGODZ",    "P_INNEPRZY", "R_INNEPRZY",
    "S_INNEPRZY", "T_INNEPRZY", "E_INNEPRZY", "D_INNEPRZY", "I_INNEPRZY", "Z_INNEPRZY", "WYNURLOP",   "WYNOPDZ",
    "WYNUROK",    "WYNPOSZP",   "DNIURLOPU",  "DNIOPDZ",    "DNIUROK",    "DNIPOSZP",   "POTCHOR",    "POTURBEZ",
    "POTINNE",    "POTOPDZ",    "POTUROK",    "POTPOSZP",   "POTWYCHNZ",  "POTUSPR",    "DNIURBEZ",   "DNIWYCHNZ",
    "DNIUSPR",    "UEMERYTUB",  "URENTAUB",   "UCHORKW",    "ZEMERYTUB",  "ZRENTAUB",   "ZCHORKW",    "U3FPODSTKW",
    "U3FDODKW",   "Z3FPODSTKW", "Z3FDODKW",   "ZASCHOR",    "DCHOR",      "SCHOR",      "SCHOR2",     "WCHOR",
    "ZASOPIE",    "ZASMACIE",   "ZASMACIE8",  "ZASDMACIE",  "ZASDMACIE8", "ZASRMACIE",  "ZASRMACIE8", "ZASRMACIE6",
    "ZASOMACIE",  "ZASREHAB",   "ZASPREHAB",  "WREHAB",     "ZASWYROW",   "WWYROW",     "P0ZASMAC",   "DNIZCHOR",
    "DNIDCHOR",   "DNISCHOR",   "DNISCHOR2",  "DNIWCHOR",   "DNIZOPIE",   "DNIZREH",    "DNIZPREH",   "DNIWREH",
    "DNIZWYR",    "DNIWWYR",    "DNIZMAC",    "DNIZMAC8",   "DNIDMAC",    "DNIDMAC8",   "DNIRMAC",    "DNIRMAC8",
    "DNIRMAC6",   "DNIOMAC",    "PODWZASMAC", "ZASCHORF",   "WCHORF",     "ZASFWYROW",  "P0WARTOSC",  "DNIZCHORF",
    "DNINZCHORF", "DNIWCHORF",  "DNIFWYR",    "RODZ",       "RODZ2",      "RODZ3",      "RODZP",      "RODZ2P",
    "RODZ3P",     "PIEL",       "WYCH",       "WYCHP",      "DREHD",      "DREHO",      "DWYP",       "DDOJ",
    "DDOJD",      "INNYZAS",    "POROD",      "POGRZEB",    "WZASPOG",    "WINNE",      "PPK_FIRPPM", "PPK_FIRDPM",
};

using Sums = std::map<std::string, double>;

class Formulas : public CardFormFixture {
protected:
    void SetUp() override {
        CardFormFixture::SetUp();
        for (int id : {hr::kUrlopId, hr::kKalengrId, hr::kKalenId})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
    }
    // PLASUM in area 300 with the fields given, one row per entry.
    void payroll_table(const std::vector<Sums>& rows, std::string_view without = {}) {
        std::vector<rt::dbf::FieldDef> fields{{"NREWID", 'C', 6, 0}};
        for (const char* f : kPlasumFields)
            if (f != without) fields.push_back({f, 'N', 12, 2});
        rt::dbf::Workspace::create("PLASUM.DBF", fields);
        ws().use(kPlasumArea, "PLASUM.DBF", "PLASUM", {rt::dbf::OpenMode::Shared, false});
        auto& wa = ws().area(kPlasumArea);
        for (const Sums& r : rows) {
            ASSERT_TRUE(wa.append_blank());
            for (const auto& [name, v] : r) wa.put(name, Value::number(v, 2));
            wa.commit();
            wa.unlock_all();
        }
        ws().select(kPlasumArea);
    }
    // The expression compiled in the report mode, on record `rec` of PLASUM.
    static Value on_row(std::uint32_t rec, const std::string& text) {
        ws().area(kPlasumArea).go_to(rec);
        ws().select(kPlasumArea);
        return rt::compile(text, rt::CompileMode::Report)->eval();
    }
    static long long cents(const Value& v) { return std::llround(v.number() * 100); }
    // The contribution rates of the open HR year with item 25 as given.
    static void rates_item25(const char* value) {
        hr::Items items = hr::SETZUSUBSPMEM(Value::integer(cardtest::kYear));
        items[24] = Value(value);
        ASSERT_TRUE(hr::ZAPZUSUBSPMEM(items, "2401"));
        hr::reset_formulas();
    }

    static constexpr int kPlasumArea = 300;
};

// Row 1: an ordinary month. Row 2: pay 1000 and deductions 1200. Row 3: a correction with a negative pay and a
// positive base. Row 4: both negative. Row 5: a base of 200 with contributions of 1 (halves). Row 6: benefits.
const std::vector<Sums> kRows = {
    {{"WYNZAS", 3000},   {"WYNURLOP", 200},  {"PREREG", 100},  {"DODSTAZ", 50},     {"NADGODZ", 10.5},
     {"P_INNEPRZY", 20}, {"R_INNEPRZY", 30}, {"POTCHOR", 100}, {"POTURBEZ", 50.25}, {"E_INNEPRZY", 40},
     {"D_INNEPRZY", 10}, {"UEMERYTUB", 300}, {"URENTAUB", 45}, {"UCHORKW", 24.5},   {"U3FPODSTKW", 310.5},
     {"U3FDODKW", 5},    {"ZEMERYTUB", 10},  {"ZRENTAUB", 2},  {"ZCHORKW", 1},      {"Z3FPODSTKW", 20},
     {"Z3FDODKW", 5},    {"DNIURLOPU", 5},   {"DNIOPDZ", 2},   {"DNIURBEZ", 3}},
    {{"WYNZAS", 1000}, {"POTCHOR", 1200}},
    {{"WYNZAS", -100}, {"POTCHOR", -150}},
    {{"WYNZAS", -100}, {"POTCHOR", 50}},
    {{"WYNZAS", 200}, {"UEMERYTUB", 1}},
    {{"ZASCHOR", 500},
     {"ZASMACIE", 1000},
     {"PODWZASMAC", 50},
     {"P0ZASMAC", 100},
     {"WREHAB", 20},
     {"ZASCHORF", 300},
     {"WCHORF", 20},
     {"P0WARTOSC", 150},
     {"RODZ", 95.5},
     {"WINNE", 10},
     {"DNIZCHOR", 5},
     {"DNIZMAC", 10},
     {"DNIRMAC6", 4},
     {"DNIZCHORF", 3},
     {"DNIFWYR", 1}},
};

TEST_F(Formulas, PayrollSumsOverRowsOfTheSumsTable) {
    payroll_table(kRows);
    const struct {
        std::uint32_t row;
        const char* text;
        long long cents;
    } cases[] = {
        {1, "F_PINNE()", 6050},  // 10.50 + 20 + 30
        {1, "F_URLOPY()", 20000},
        {1, "F_PLACA()", 341050},  // 3000 + 200 + 100 + 50 + 60.50
        {1, "F_POTURLOPY()", 5025},
        {1, "F_POTRAC()", 15025},
        {1, "F_PODSTZUS()", 329025},  // 3410.50 + 40 - 150.25 - 10
        {1, "F_UBEZSPBF()", 36950},
        {1, "F_ZUBEZSPBF()", 1300},
        {1, "F_UBEZSPZF()", 31550},
        {1, "F_ZUBEZSPZF()", 2500},
        {1, "F_UBEZSPOL()", 37450},
        {1, "F_ZUBEZSPOL()", 1800},
        {1, "F_CZUBEZSPOL(1000)", 11230},  // 1000 / 3290.25 x 369.50 = 112.301...
        {1, "F_DNIURLOPU()", 700},
        {1, "F_DNIPURLOPY()", 1000},
        // the sign rule in its four cases
        {1, "F_PODSTZUS()", 329025},  // both positive
        {2, "F_PODSTZUS()", 0},       // pay 1000, deductions 1200: not -200
        {3, "F_PODSTZUS()", 0},       // a = -100, b = 50
        {4, "F_PODSTZUS()", -15000},  // both negative
        {2, "F_PDPODST()", 0},
        // a zero insurance base, and halves away from zero
        {2, "F_CZUBEZSPOL(500)", 0},
        {5, "F_CZUBEZSPOL(1)", 1},  // 1 / 200 x 1 = 0.005
        {5, "F_CZUBEZSPOL(-1)", -1},
        {1, "F_UDZIAL(1, 1, 1.005)", 101},
        {1, "F_UDZIAL(1, 1, -1.005)", -101},
        {1, "F_UDZIAL(4, 1, 10)", 250},
        {1, "F_UDZIAL(0, 5, 100)", 0},
        // benefits and the P0 arguments
        {6, "F_ZASP()", 152000},  // 500 + 1000 + 20
        {6, "F_ZASP(.T.)", 0},
        {6, "F_ZASP(, .T.)", 142000},
        {6, "F_ZASP(.F., .T.)", 142000},
        {6, "F_ZASMAC()", 105000},
        {6, "F_ZASMACBP()", 100000},
        {6, "F_ZASF()", 32000},
        {6, "F_ZASF(.T.)", 0},
        {6, "F_ZASF(, .T.)", 0},  // P0WARTOSC is not 0
        {1, "F_ZASF(, .T.)", 0},
        {6, "F_ZASR()", 10550},
        {6, "F_ZASR(.T.)", 0},
        {6, "F_DNIZMAC()", 1400},
        {6, "F_DNIZASP()", 1900},
        {6, "F_DNIZASF()", 400},
    };
    for (const auto& c : cases) EXPECT_EQ(cents(on_row(c.row, c.text)), c.cents) << c.row << " " << c.text;
    EXPECT_EQ(on_row(1, "F_DNIURLOPU()").num().fmt.decimals, 0);
    EXPECT_EQ(on_row(1, "F_PLACA()").num().fmt.decimals, 2);
}

// The tax base: pay 4100 (R_INNEPRZY 100 counted in the pay and taken off again), I 50, P0 500 over sickness pay
// 200, PPK 60, contributions 548.40, a deduction of 0.3 x 0.05 that rounds the whole.
TEST_F(Formulas, TheTaxBaseFollowsItem25OfTheHrYearsRates) {
    payroll_table({{{"WYNZAS", 4000},
                    {"R_INNEPRZY", 100},
                    {"I_INNEPRZY", 50},
                    {"U3FPODSTKW", 310.5},
                    {"P0WARTOSC", 500},
                    {"ZASCHORF", 200},
                    {"PPK_FIRPPM", 60},
                    {"UEMERYTUB", 390.4},
                    {"URENTAUB", 60},
                    {"UCHORKW", 98},
                    {"D_INNEPRZY", 0.05}}});
    const struct {
        const char* item25;
        const char* text;
        long long cents;
    } cases[] = {
        {"Z", "F_PDPODST()", 326159},     // 3810 - 548.40 - 0.015 = 3261.585
        {"Z", "F_PDPODST(.T.)", 356159},  // without P0: 4110 - 548.40 - 0.015
        {"P", "F_PDPODST()", 357209},     // the health base joins: 4120.50 - 548.40 - 0.015
        {"P", "F_PDPODST(.T.)", 387209},
    };
    for (const auto& c : cases) {
        rates_item25(c.item25);
        EXPECT_EQ(cents(on_row(1, c.text)), c.cents) << c.item25 << " " << c.text;
    }
    // Without a rates file of its own the year's rates are the defaults: "Z".
    std::error_code ec;
    rt::fs::erase_file(hr::store_file("ZUS2401_.MEM"), ec);
    hr::reset_formulas();
    EXPECT_FALSE(hr::health_base_taxed());
}

TEST_F(Formulas, AFieldTheTableLacksIsAnErrorNamingIt) {
    payroll_table({{{"WYNZAS", 10}}}, "PPK_FIRDPM");
    EXPECT_EQ(cents(on_row(1, "F_PLACA()")), 1000);
    try {
        on_row(1, "F_PDPODST()");
        FAIL() << "no error";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.info().operation, "PPK_FIRDPM");
    }
}

// A text of the report mode may compute with the formulas and read fields and variables; writing, moving the
// caller's records, files, screens and assignments are refused when it is compiled, naming what was called.
TEST_F(Formulas, TheReportModeRefusesWhatWritesOrMoves) {
    payroll_table(kRows);
    rt::PrivateScope scope;
    scope.declare("KWOTA", Value::number(10, 2));
    EXPECT_EQ(cents(on_row(1, "F_PLACA() + KWOTA + PLASUM->WYNZAS")), 341050 + 1000 + 300000);
    EXPECT_EQ(on_row(1, "STR(STUROK('0501'), 4) + KODPOCZT('00950')").text(), "200500-950");
    const struct {
        const char* text;
        const char* named;
    } cases[] = {
        {"FIELDPUT(1, 'X')", "FIELDPUT"},
        {"F_PLACA() + DBSKIP()", "DBSKIP"},
        {"WRITEARRAY('PWNED.TXT', {1})", "WRITEARRAY"},
        {"MYALERT('x')", "MYALERT"},
        {"KWOTA := 5", ":="},
        {"PLASUM->WYNZAS := 0", ":="},
    };
    for (const auto& c : cases) {
        try {
            on_row(1, c.text);
            ADD_FAILURE() << c.text << " was run";
        } catch (const rt::CompileError& e) {
            EXPECT_NE(e.info().operation.find(c.named), std::string::npos) << c.text << ": " << e.info().operation;
        }
    }
    EXPECT_EQ(rt::memvars().find("KWOTA")->number(), 10);
    EXPECT_EQ(area("PLASUM").get("WYNZAS").number(), 3000);
    EXPECT_EQ(area("PLASUM").recno(), 1u);
    EXPECT_FALSE(rt::fs::file_exists("PWNED.TXT"));
}

// A look-up that fails inside a report's loop leaves the loop's table where it stood.
TEST_F(Formulas, AFailingLookUpDoesNotMoveTheReportsLoop) {
    payroll_table(kRows);
    auto& wa = area("PLASUM");
    wa.go_to(3);
    EXPECT_THROW(
        rt::compile("WDBANK(1) + STR(F_PLACA() + PLASUM->(F_PINNE()) + F_UDZIAL('x', 1, 1))", rt::CompileMode::Report)
            ->eval(),
        rt::Error);
    EXPECT_EQ(wa.recno(), 3u);
    EXPECT_EQ(ws().current_number(), kPlasumArea);
}

// xbtool eval --report: that expression in the report mode, the others as before.
TEST_F(Formulas, XbtoolEvaluatesATextInTheReportMode) {
    HR_REQUIRE_PROGRAM(testsupport::program_built("xbtool"), "xbtool");
    payroll_table({{{"WYNZAS", 1000}, {"POTCHOR", 1200}}});
    ws().close(kPlasumArea);
    const testsupport::CommandResult r = testsupport::run_command(
        "cd '" + native("C:\\WORK").string() + "' && " + testsupport::program_dir() +
        "/xbtool eval --use PLASUM.DBF --report 'F_PLACA()' --report 'F_PODSTZUS()' --report 'FIELDPUT(1, \"X\")' "
        "'FIELDGET(2)' 2>&1");
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> want = {"1000.00", "0.00", "FIELDPUT", "1000.00"};
    std::size_t at = 0;
    for (const std::string& w : want) {
        at = r.out.find(w, at);
        ASSERT_NE(at, std::string::npos) << w << " in\n" << r.out;
    }
}

TEST(FormulaTexts, YearsAndPostcodes) {
    EXPECT_EQ(hr::STUROK("9912"), 1999);
    EXPECT_EQ(hr::STUROK("0501"), 2005);
    EXPECT_EQ(hr::STUROK("2412"), 2024);
    EXPECT_EQ(hr::KODPOCZT(Value("00950")), "00-950");
    EXPECT_EQ(hr::KODPOCZT(Value(" 00950 ")), "00-950");
    EXPECT_EQ(hr::KODPOCZT(Value("     ")), "      ");
    EXPECT_EQ(hr::KODPOCZT(Value()), "      ");
}

class LeaveFormulas : public Formulas {
protected:
    void SetUp() override {
        Formulas::SetUp();
        ASSERT_TRUE(hr::add_group("S", "Biuro", 7.30));  // 7 hours 30 minutes
    }
    static void leave(const std::string& nr, rt::Date date, const std::string& code, int days, double hours,
                      bool in_hours = false) {
        add("URLOP", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                      {"DURLOD", Value(date)},
                      {"KODU", Value(code)},
                      {"DNIU", Value::integer(days)},
                      {"RBGU", Value::number(hours, 2)},
                      {"SPROZL", Value(in_hours ? "G" : " ")}});
    }
    static Value on_employee(const std::string& nr, const std::string& text) {
        EXPECT_TRUE(go_employee(nr));
        ws().select(ws().area_of("PRACOW"));
        return rt::compile(text, rt::CompileMode::Report)->eval();
    }
};

// Today is 14 June 2024, the HR year 2024, the norm 7.5 hours.
TEST_F(LeaveFormulas, TheLeaveOfEmployedAndDismissedEmployees) {
    employee("1", " ", "NOWAK", "ANNA",
             {{"D_DEZA", Value(D(2020, 3, 1))},
              {"KALEN", Value("S")},
              {"POZOSTAJE", Value::integer(4)},
              {"POZOSTRBG", Value::number(7.5, 2)}});
    leave("1", D(2024, 1, 1), "UN", 26, 195);
    leave("1", D(2024, 7, 1), "UN", 30, 225);         // not yet in force
    leave("1", D(2023, 12, 31), "BZ", 10, 75, true);  // the year before: 75 hours
    leave("1", D(2024, 2, 1), "EU", 1, 7.5, true);    // cash equivalent
    leave("1", D(2024, 3, 1), "DOD", 2, 15);          // additional days
    leave("1", D(2024, 4, 1), "KRW", 0, 4, true);     // additional hours
    // Dismissed on 31 March: the entitlement in force the day after, the additional leave of the whole year.
    employee("2", "T", "KOWAL", "JAN",
             {{"D_DEZA", Value(D(2020, 3, 1))},
              {"D_ZW", Value(D(2024, 3, 31))},
              {"KALEN", Value("S")},
              {"POZOSTAJE", Value::integer(3)}});
    leave("2", D(2024, 1, 1), "UN", 20, 150);
    leave("2", D(2024, 5, 1), "UN", 26, 195);
    leave("2", D(2024, 9, 1), "DOD", 3, 22.5);

    // 1: E = 26 + 2; R = (28 - 4) x 7.5 + 75 - 7.5 + 4 - 7.5 = 244; overdue above 28 x 7.5 = 210.
    EXPECT_EQ(on_employee("1", "LWDLICZUNAL()").number(), 28);
    EXPECT_EQ(on_employee("1", "WDLICZURLNAL()").text(), "  28");
    EXPECT_EQ(on_employee("1", "WDDATAURL()").text(), rt::fmt::dtoc(D(2024, 1, 1), rt::settings()));
    EXPECT_DOUBLE_EQ(on_employee("1", "LWDLICZUBIEZ()").number(), 244);
    EXPECT_EQ(on_employee("1", "WDLICZURLBIEZ()").text(), "  244,00");
    EXPECT_EQ(on_employee("1", "SWDLICZBIEZ()").text(), "  32 dni    4 godz.  0 min.");
    EXPECT_DOUBLE_EQ(on_employee("1", "LWDLICZUZAL()").number(), 34);
    EXPECT_EQ(on_employee("1", "WDLICZURLZAL()").text(), "   34,00");
    EXPECT_EQ(on_employee("1", "SWDLICZZAL()").text(), "   4 dni    4 godz.  0 min.");

    // 2: E = 20 + 3; R = (23 - 3) x 7.5 = 150, nothing overdue.
    EXPECT_EQ(on_employee("2", "LWDLICZUNAL()").number(), 23);
    EXPECT_DOUBLE_EQ(on_employee("2", "LWDLICZUBIEZ()").number(), 150);
    EXPECT_DOUBLE_EQ(on_employee("2", "LWDLICZUZAL()").number(), 0);

    // The same figures as the card's leave block gives for the employee row.
    ASSERT_TRUE(go_employee("1"));
    const hr::LeaveSummary card = hr::leave_summary(hr::employee_leave(area("PRACOW")), cardtest::kYear);
    EXPECT_DOUBLE_EQ(card.remaining_hours, 244);
}

TEST_F(LeaveFormulas, TheDisabilityDegreeOfTheRowOrOfTheEmployee) {
    employee("1", "T", "NOWAK", "ANNA", {{"D_ZW", Value(D(2024, 3, 31))}});
    add("POPI",
        {{"NREWID", Value(rt::fmt::padl("1", 6))}, {"DINVOD", Value(D(2024, 1, 1))}, {"GINV", Value::integer(2)}});
    const std::string degree2 = hr::WYSWINW(2);
    // Without a report: the employee on the dismissal date.
    EXPECT_EQ(on_employee("1", "WDINWALIDA()").text(), degree2);
    // A report whose extra data are another table: the same.
    rt::PrivateScope scope;
    scope.declare("DEF_ZB1", Value("POPS"));
    EXPECT_EQ(on_employee("1", "WDINWALIDA()").text(), degree2);
    // A report over the disability history: the degree of the current row.
    rt::memvars().assign("DEF_ZB1", Value("POPI"));
    auto& popi = area("POPI");
    popi.go_top();
    ws().select(popi.number());
    ASSERT_TRUE(popi.lock_record(0));
    popi.put("GINV", Value::integer(3));
    popi.commit();
    popi.unlock_all();
    EXPECT_EQ(rt::compile("WDINWALIDA()", rt::CompileMode::Report)->eval().text(), hr::WYSWINW(3));
}

TEST_F(LeaveFormulas, BankLookUpsLeaveTheEmployeeTableWhereTheyFoundIt) {
    employee("7", " ", "NOWAK", "ANNA", {{"BANK", Value("PKO BP")}, {"NRRACH", Value("12 3456")}});
    employee("12", " ", "ADAMSKI", "JAN");
    auto& pr = area("PRACOW");
    pr.set_order(1);
    pr.go_top();
    const std::uint32_t rec = pr.recno();
    const int bank_width = pr.field(pr.field_index("BANK")).len;
    const struct {
        const char* text;
        std::string result;
    } cases[] = {
        {"WDBANK(7)", rt::fmt::padr("PKO BP", bank_width)},
        {"WDBANK('7')", rt::fmt::padr("PKO BP", bank_width)},
        {"WDBANK('     7')", rt::fmt::padr("PKO BP", bank_width)},
        {"WDBANK(99)", std::string(static_cast<std::size_t>(bank_width), ' ')},
        {"RTRIM(WDNRRACH(7))", "12 3456"},
        {"LEN(WDNRRACH(99))", ""},
    };
    ws().select(ws().area_of("POPS"));
    for (const auto& c : cases) {
        const Value v = rt::compile(c.text, rt::CompileMode::Report)->eval();
        if (v.is_number()) {
            EXPECT_EQ(v.number(), pr.field(pr.field_index("NRRACH")).len) << c.text;
        } else {
            EXPECT_EQ(v.text(), c.result) << c.text;
        }
        EXPECT_EQ(pr.recno(), rec) << c.text;
        EXPECT_EQ(pr.order(), 1) << c.text;
    }
    // The table closed: opened for the look-up and closed again.
    ws().close(pr.number());
    EXPECT_EQ(rt::compile("RTRIM(WDBANK(7))", rt::CompileMode::Report)->eval().text(), "PKO BP");
    EXPECT_EQ(ws().area_of("PRACOW"), 0);
}

}  // namespace
