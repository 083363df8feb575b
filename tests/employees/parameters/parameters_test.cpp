// Employee parameters: the period a parameter given to many employees gets, the conflict with the rows the employee
// has, the form's rules, the look-ups payroll makes, the rows the print of many employees takes, and the register on
// the headless console (a row added through the form; the group addition refused without the fourth right level).
#include <gtest/gtest.h>

#include "../card/card_form_fixture.hpp"
#include "employees/container.hpp"
#include "employees/parameters/parameters.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/groups.hpp"
#include "startup/menus/menus.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using rt::Value;

// Checks the employee parameter code at two levels: plain functions are run over tables of cases,
// and fixture tests work on KAPAR rows or run the register on a headless console. The fixture
// opens the tables, adds employees 5 and 6, and replaces the conflict question with a hook that
// records the text and returns a preset answer. A test sets that answer before the call that may
// ask, then compares what was asked and what is stored. Register tests must queue their keys
// first, because the register call returns only once it has been left.
std::string ymd(rt::Date d) { return d.empty() ? std::string("-") : rt::fmt::dtoc(d, "yyyy.mm.dd"); }

class Parameters : public CardFormFixture {
protected:
    Parameters() : install_console_(hc_.console()) {}
    // The tables are opened after the base set-up and before the employees are added. Employee 5
    // is made current last, since the register tests expect their row under that number. The hire
    // dates matter too: 5 was hired after the starts some tests ask for, 6 long before them.
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPDOPEN(hr::kParametersTableId, "AE"));
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AE"));
        employee("5", " ", "KOWALSKI", "JAN", {{"D_UR", Value(D(1970, 1, 1))}, {"D_DEZA", Value(D(2024, 3, 15))}});
        employee("6", " ", "NOWAK", "ANNA", {{"D_DEZA", Value(D(2010, 1, 1))}});
        go_employee("5");
        // Stands in for the user: each question is kept for counting and comparing, and the reply
        // is whatever "answer" holds at that moment, so a test can change it between calls.
        hr::set_parameter_conflict_question([this](const std::string& q) {
            questions.push_back(q);
            return answer;
        });
    }
    // Writes a row straight into KAPAR, past the conflict check and the form's rules, so a test
    // can set up any starting state, including overlapping rows. The number is padded to six
    // places, "6" becoming five blanks and a 6. An empty end date makes an open row.
    static std::uint32_t parameter(const char* nr, const char* type, rt::Date from, rt::Date to, double value) {
        add("KAPAR", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                      {"TYP", Value(type)},
                      {"DATAOD", Value(from)},
                      {"DATADO", Value(to)},
                      {"WARTN", Value::number(value, 2)}});
        return area("KAPAR").recno();
    }
    // The defaulted equality compares all four fields, so whole vectors of rows can be checked at
    // once. The employee number is left out because stored() already selects by it.
    struct Stored {
        std::string type;
        rt::Date from, to;
        double value;
        bool operator==(const Stored&) const = default;
    };
    // Collects one employee's rows in the sequence of order 2, from the first match until the
    // number changes or the table ends. An employee without rows gives an empty vector. It moves
    // the KAPAR record pointer and leaves order 1 set, whatever was set before.
    static std::vector<Stored> stored(const char* nr) {
        std::vector<Stored> out;
        auto& wa = area("KAPAR");
        wa.set_order(2);
        const std::string key = rt::fmt::padl(nr, 6);
        if (wa.seek(Value(key), true))
            for (; !wa.eof() && wa.get("NREWID").text() == key; wa.skip())
                out.push_back(
                    {wa.get("TYP").text(), wa.get("DATAOD").date(), wa.get("DATADO").date(), wa.get("WARTN").number()});
        wa.set_order(1);
        return out;
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    std::vector<std::string> questions;
    hr::ParameterConflict answer = hr::ParameterConflict::Adjust;
    // Must stay declared before install_console_: members are built in this order and destroyed in
    // reverse, so the console exists for as long as its installation does.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

// Mode 'O' counts from the start in years ('l'), months ('m') or days ('d'); mode 'D' takes the
// given end. Years and months end the day before the same day: 2024-03-15 plus two months is 15
// May, so 14 May. For 2024-11-01 plus 14 months, 11 + 14 = 25 is January two years on, and a day
// less gives 2025-12-31.
TEST(ParameterPeriod, EndsByUnitAndCountWithTheDaysAMonthLacksRolledOver) {
    // "to" is the end date passed in, "end" the expected result. The last row shows that mode 'D'
    // ignores the count: with no date given the result is empty even though the count is 5.
    const struct {
        rt::Date start;
        char mode, unit;
        int count;
        rt::Date to, end;
    } cases[] = {
        {D(2024, 3, 15), 'O', 'l', 1, {}, D(2025, 3, 14)},
        {D(2024, 3, 15), 'O', 'd', 10, {}, D(2024, 3, 25)},  // days: no day taken off
        {D(2024, 3, 15), 'O', 'm', 2, {}, D(2024, 5, 14)},
        {D(2024, 1, 31), 'O', 'm', 1, {}, D(2024, 2, 29)},  // "31 February" is 1 March, less a day
        {D(2023, 1, 31), 'O', 'm', 1, {}, D(2023, 2, 28)},
        {D(2024, 3, 31), 'O', 'm', 1, {}, D(2024, 4, 30)},
        {D(2024, 2, 29), 'O', 'l', 1, {}, D(2025, 2, 28)},
        {D(2024, 2, 29), 'O', 'l', 4, {}, D(2028, 2, 28)},
        {D(2024, 6, 1), 'O', 'm', 6, {}, D(2024, 11, 30)},  // June + 6 is December of the same year
        {D(2024, 6, 15), 'O', 'm', 6, {}, D(2024, 12, 14)},
        {D(2024, 8, 1), 'O', 'm', 6, {}, D(2025, 1, 31)},  // across the year end
        {D(2024, 12, 31), 'O', 'm', 2, {}, D(2025, 2, 28)},
        {D(2024, 11, 1), 'O', 'm', 14, {}, D(2025, 12, 31)},
        {D(2024, 3, 15), 'D', 'l', 0, D(2024, 9, 30), D(2024, 9, 30)},
        {D(2024, 3, 15), 'D', 'l', 5, {}, {}},
    };
    // Dates are compared as text, so a failure prints readable dates and an empty date shows as
    // "-".
    for (const auto& k : cases)
        EXPECT_EQ(ymd(hr::parameter_period_end(k.start, k.mode, k.unit, k.count, k.to)), ymd(k.end))
            << ymd(k.start) << " " << k.mode << k.unit << k.count;
}

TEST(ParameterRules, TheFormsChecksByType) {
    EXPECT_EQ(hr::parameter_default_value("P0"), 1);
    EXPECT_EQ(hr::parameter_default_value("PG"), 1);
    EXPECT_EQ(hr::parameter_default_value("OS"), 0);
    EXPECT_EQ(hr::parameter_default_value("DR"), 0);
    const std::string yearly = "Wniosek składa się odrębnie;dla każdego roku podatkowego"_cp;
    const std::string filled = "Pole musi być wypełnione!"_cp;
    // P0, KS and BP need an end in the calendar year of the start: from 2023-05-01, 2023-12-31
    // passes and 2024-01-31 is refused. An end before the start or a missing one gets the same
    // yearly message. DR only complains of a missing end, OS may stay open, and DZ and PE may
    // cross years.
    const struct {
        const char* type;
        rt::Date from, to;
        std::string refusal;
    } ends[] = {
        {"P0", D(2023, 5, 1), D(2024, 1, 31), yearly},
        {"P0", D(2023, 5, 1), D(2023, 12, 31), ""},
        {"KS", D(2023, 5, 1), D(2023, 4, 30), yearly},
        {"BP", D(2023, 5, 1), {}, yearly},
        {"DR", D(2023, 5, 1), {}, filled},
        {"DZ", D(2023, 5, 1), D(2025, 1, 1), ""},
        {"OS", D(2023, 5, 1), {}, ""},
        {"PE", D(2023, 5, 1), D(2026, 1, 1), ""},
    };
    for (const auto& k : ends) EXPECT_EQ(hr::parameter_end_refusal(k.type, k.from, k.to), k.refusal) << k.type;
    const std::string percent = "Błędna wartość procentowa"_cp;
    // The percentage limit is 100 either way, bounds included: -100 and 100 pass, -100.01 is
    // refused. It depends on the type, so P0 takes 120 and 21 takes 1000.
    const struct {
        const char* type;
        double value;
        std::string refusal;
    } values[] = {{"OS", 120, percent},     {"OS", -100, ""}, {"PP", 100, ""},
                  {"PZ", -100.01, percent}, {"P0", 120, ""},  {"21", 1000, ""}};
    for (const auto& k : values) EXPECT_EQ(hr::parameter_value_refusal(k.type, k.value), k.refusal) << k.type;
}

TEST(ParameterTypes, LabelsByCodeAndTheListWithAll) {
    // The second argument is the width: a longer label is cut to 12 characters, and an unknown
    // code gives that many blanks instead of an error.
    EXPECT_EQ(hr::CZYTAJPARAM("DR", 12), "PPK deklarac");
    EXPECT_EQ(hr::CZYTAJPARAM("XX", 5), "     ");
    // Labels and codes run in parallel, so one index serves both. The first of the 13 entries
    // stands for all types and has a code of two blanks; the labels here fit the width of 9.
    const auto [labels, codes] = hr::INICTABPARAM(2, 9);
    ASSERT_EQ(labels.size(), 13u);
    EXPECT_EQ(labels[0], "WSZYSTKIE");
    EXPECT_EQ(codes[0], "  ");
    EXPECT_EQ(codes[12], "21");
    EXPECT_EQ(labels[12], "Bez korek");
}

// The end is counted from the moved start, not from the requested one: a year from 2024-03-15
// gives 2025-03-14, where 2024-01-01 would have given 2024-12-31.
TEST_F(Parameters, AddedFromTheLaterOfHireAndStart) {
    // Hired 2024-03-15: a year from 2024-01-01 starts on the hire date; ten days likewise.
    EXPECT_TRUE(hr::DOPISZPARAM("5", D(2024, 3, 15), "DR", D(2024, 1, 1), 'O', 'l', 1, {}, 0));
    // Hired in 2010, so the requested start stands, and ten days after 1 January is 11 January.
    EXPECT_TRUE(hr::DOPISZPARAM("6", D(2010, 1, 1), "OS", D(2024, 1, 1), 'O', 'd', 10, {}, 1.5));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(stored("5"), (std::vector<Stored>{{"DR", D(2024, 3, 15), D(2025, 3, 14), 0}}));
    EXPECT_EQ(stored("6"), (std::vector<Stored>{{"OS", D(2024, 1, 1), D(2024, 1, 11), 1.5}}));
}

TEST_F(Parameters, AConflictingRowIsAdjustedOnlyWhenTheUserSaysSo) {
    // Each case meets a stored DR row for the whole of 2024 with value 0. Overlapping dates are a
    // conflict even with the same value, and a different value is a conflict even when the periods
    // do not touch, as the 2026 row shows.
    const struct {
        const char* what;
        rt::Date from, to;  // the new period (mode "D")
        double value;
        bool conflict;
    } cases[] = {
        {"same value after it", D(2025, 1, 1), D(2025, 12, 31), 0, false},
        {"start inside", D(2024, 6, 1), D(2025, 6, 30), 0, true},
        {"end inside", D(2023, 6, 1), D(2024, 6, 30), 0, true},
        {"covering", D(2023, 6, 1), D(2025, 6, 30), 0, true},
        {"another value in another period", D(2026, 1, 1), D(2026, 12, 31), 5, true},
    };
    // The employee the group function stands on is the one the question names.
    go_employee("6");
    // Every pair of case and answer gets its own number, 101 to 110, so rows left by one run
    // cannot conflict with the next. The question expected at the end therefore names 110.
    int n = 100;
    for (const auto& k : cases) {
        for (auto a : {hr::ParameterConflict::Adjust, hr::ParameterConflict::Keep}) {
            SCOPED_TRACE(std::string(k.what) + (a == hr::ParameterConflict::Adjust ? " adjust" : " keep"));
            const std::string nr = std::to_string(++n);
            parameter(nr.c_str(), "DR", D(2024, 1, 1), D(2024, 12, 31), 0);
            // Cleared for each run, so the count below belongs to this call alone.
            questions.clear();
            answer = a;
            const bool written = hr::DOPISZPARAM(nr, D(2010, 1, 1), "DR", k.from, 'D', 'l', 0, k.to, k.value);
            EXPECT_EQ(questions.size(), k.conflict ? 1u : 0u);
            if (!k.conflict) {
                EXPECT_TRUE(written);
                EXPECT_EQ(stored(nr.c_str()).size(), 2u);
            } else if (a == hr::ParameterConflict::Adjust) {
                EXPECT_TRUE(written);
                // Adjusting leaves one row with the new period and value; the old one is neither
                // kept beside it nor split. With a start inside, 2024-06-01 to 2025-06-30 is all
                // that remains.
                EXPECT_EQ(stored(nr.c_str()), (std::vector<Stored>{{"DR", k.from, k.to, k.value}}));
            } else {
                EXPECT_FALSE(written);
                // Keeping refuses the whole addition: the call returns false and the old row is
                // unchanged.
                EXPECT_EQ(stored(nr.c_str()), (std::vector<Stored>{{"DR", D(2024, 1, 1), D(2024, 12, 31), 0}}));
            }
        }
    }
    // The text comes from the last run, the 2026 period with value 5. It quotes the period and
    // value of the row already stored, not of the new one.
    EXPECT_EQ(questions.back(), "W kartotece parametrów pracownika;110 NOWAK ANNA;istnieje już parametr "_cp +
                                    hr::CZYTAJPARAM("DR", 40) +
                                    ";w zazębiającym się okresie;od 2024.01.01 do 2024.12.31;lub z inną wartością "
                                    "0,00. Wybierz:"_cp);
}

TEST_F(Parameters, AnOpenRowConflictsOnlyThroughItsStartOrItsValue) {
    parameter("6", "OS", D(2024, 1, 1), {}, 2);
    // After its start, same value: nothing in common by the dates.
    EXPECT_TRUE(hr::DOPISZPARAM("6", D(2010, 1, 1), "OS", D(2025, 1, 1), 'O', 'l', 1, {}, 2));
    EXPECT_TRUE(questions.empty());
    // Its start inside the new period.
    answer = hr::ParameterConflict::Keep;
    // Two years from 2023-01-01 end on 2024-12-31, so the open row's start, 2024-01-01, falls
    // inside. The row added above starts only in 2025 and raises no second question.
    hr::DOPISZPARAM("6", D(2010, 1, 1), "OS", D(2023, 1, 1), 'O', 'l', 2, {}, 2);
    EXPECT_EQ(questions.size(), 1u);
    // Another type has nothing to do with it.
    EXPECT_TRUE(hr::DOPISZPARAM("6", D(2010, 1, 1), "PP", D(2023, 1, 1), 'O', 'l', 2, {}, 3));
    // The list is not cleared in this test, so a count still at 1 means the PP call asked nothing.
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(Parameters, PayrollLookUpsTakeTheRowsValidOnTheDate) {
    parameter("6", "OS", D(2023, 1, 1), {}, 2);
    parameter("6", "OS", D(2024, 1, 1), D(2024, 12, 31), 3);
    parameter("6", "P0", D(2024, 1, 1), D(2024, 12, 31), 1);
    // Employee 5's row is valid on all the dates tried; it would show up as a 9 if a look-up
    // ignored the employee number.
    parameter("5", "OS", D(2020, 1, 1), {}, 9);
    // Both ends of a period count as valid: P0 is found on 2024-12-31 and gone the next day, while
    // OS is not yet there on the day before its first start.
    const struct {
        const char* type;
        rt::Date on;
        std::optional<double> value;
    } cases[] = {
        {"OS", D(2022, 12, 31), std::nullopt},
        {"OS", D(2023, 6, 1), 2},
        {"OS", D(2024, 6, 1), 2},  // two valid rows: the oldest one
        {"P0", D(2024, 12, 31), 1},
        {"P0", D(2025, 1, 1), std::nullopt},
        {"DR", D(2024, 6, 1), std::nullopt},
    };
    for (const auto& k : cases) EXPECT_EQ(hr::F_KAPAR("6", k.type, k.on), k.value) << k.type << " " << ymd(k.on);
    // Unlike the single look-up, this one returns every valid row, and within a type the later
    // start comes first: OS 3 from 2024 before OS 2 from 2023.
    EXPECT_EQ(hr::F_AKAPAR("     6", D(2024, 6, 1)),
              (std::vector<std::pair<std::string, double>>{{"OS", 3}, {"OS", 2}, {"P0", 1}}));
    EXPECT_TRUE(hr::F_AKAPAR("6", D(2022, 1, 1)).empty());
    // By name, as payroll calls it.
    EXPECT_EQ(rt::functions().call("F_KAPAR", {Value("     6"), Value("DR"), Value(D(2024, 6, 1))}), Value(false));
    EXPECT_EQ(rt::functions().call("F_KAPAR", {Value("     6"), Value("P0"), Value(D(2024, 6, 1))}).number(), 1);
}

TEST(ParameterPrint, TheRowsTakenWithEachBoundOptional) {
    hr::ParameterPrintRange all;
    all.types = {"OS", "DR"};
    // Changes a copy of the base range, so each case differs from "all" by its own bounds only and
    // a failure points at them.
    auto with = [&](auto change) {
        hr::ParameterPrintRange r = all;
        change(r);
        return r;
    };
    // The date bounds include their own day: an end on 2024-12-31 passes an end-to of that day and
    // fails one of the 30th. An open row fails an end-from bound. A department matches by its
    // beginning, "10" taking "100". Numbers are given padded to six places, as they are stored.
    const struct {
        const char* what;
        hr::ParameterPrintRange range;
        const char *nr, *letter, *dept, *type;
        rt::Date from, to;
        bool taken;
    } cases[] = {
        {"no bounds", all, "     5", " ", "100", "OS", D(2024, 1, 1), {}, true},
        {"type not chosen", all, "     5", " ", "100", "P0", D(2024, 1, 1), {}, false},
        {"other view", all, "     5", "T", "100", "OS", D(2024, 1, 1), {}, false},
        {"department prefix",
         with([](auto& r) { r.department = "10"; }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         true},
        {"other department",
         with([](auto& r) { r.department = "2"; }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         false},
        {"above the to-number",
         with([](auto& r) { r.to_number = "     4"; }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         false},
        {"below the from-number",
         with([](auto& r) { r.from_number = "     6"; }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         false},
        {"start before the start-from",
         with([](auto& r) { r.start_from = D(2024, 2, 1); }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         false},
        {"start after the start-to",
         with([](auto& r) { r.start_to = D(2023, 12, 31); }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         false},
        {"start within",
         with([](auto& r) { r.start_from = D(2024, 1, 1), r.start_to = D(2024, 1, 1); }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         true},
        {"open end before the end-from",
         with([](auto& r) { r.end_from = D(2024, 1, 1); }),
         "     5",
         " ",
         "100",
         "OS",
         D(2024, 1, 1),
         {},
         false},
        {"end within the end-to", with([](auto& r) { r.end_to = D(2024, 12, 31); }), "     5", " ", "100", "OS",
         D(2024, 1, 1), D(2024, 12, 31), true},
        {"end after the end-to", with([](auto& r) { r.end_to = D(2024, 12, 30); }), "     5", " ", "100", "OS",
         D(2024, 1, 1), D(2024, 12, 31), false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(hr::F_SKIPKAPARWYDR(k.range, k.nr, k.letter, k.dept, k.type, k.from, k.to), k.taken) << k.what;
}

TEST_F(Parameters, ThePrintOfManyEmployeesGroupsTheirRows) {
    area("PRACOW").go_top();
    parameter("5", "OS", D(2024, 6, 1), {}, 2);
    parameter("6", "DR", D(2024, 6, 5), D(2024, 12, 31), 0);
    // Starts within the period but has a type that was not chosen, so the count stays at 2.
    parameter("6", "P0", D(2024, 6, 5), D(2024, 12, 31), 1);
    hr::ParameterPrintRange r;
    r.start_from = D(2024, 6, 1);
    r.start_to = D(2024, 6, 30);
    r.types = {"OS", "DR"};
    int rows = 0;
    const hr::ListPrintJob job = hr::kapar_range_print_job(r, &rows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(job.titles, (std::vector<std::string>{"Parametry pracowników"_cp,
                                                    "data początku w okresie: od 2024.06.01 do 2024.06.30"_cp,
                                                    "Pracownicy: wszyscy pracujący"_cp, "Dział: wszystkie"_cp}));
    // Two employees with one row each: a heading line and a row line apiece.
    ASSERT_EQ(job.lines.size(), 4u);
    EXPECT_EQ(job.lines[0].cells[0], "Pracownik: 5 KOWALSKI JAN");
    EXPECT_EQ(job.lines[1].cells[0].substr(0, 11), "2024.06.01 ");
    EXPECT_EQ(job.lines[2].cells[0], "Pracownik: 6 NOWAK ANNA");
    EXPECT_EQ(job.lines[3].below.back(), std::string(76, '-'));
}

TEST_F(Parameters, ARowAddedThroughTheRegistersForm) {
    hr::RegisterServices rights = hr::register_services();
    // Starts from a copy of the current services, so only the rights check is replaced and the
    // other services stay as they were.
    rights.user_right = [](int) { return true; };
    hr::set_register_services(std::move(rights));
    rt::memvars().declare_public("PRNPRZER") = Value::integer(1);
    // "Dopisz": type P0 (sixth in the list), the start typed, the end typed, save; Esc leaves the next row's form.
    std::vector<int> keys{'D', key::Space};
    // Five steps down from the first type reach the sixth, P0.
    for (int i = 0; i < 5; ++i) keys.push_back(key::Down);
    keys.insert(keys.end(), {key::Enter, key::Down});
    // A date typed whole moves on by itself.
    for (char ch : std::string("2024010120241231")) keys.push_back(ch);
    keys.insert(keys.end(), {key::PgDn, key::Esc});
    // The pause after each key gives the register time to act on it before the next one arrives.
    for (int k : keys) {
        in().push_key(k);
        in().push_pause(300);
    }
    in().push_key(key::Esc);
    EXPECT_TRUE(hr::EWIKAPAR());
    // The value 1 was never typed; it is P0's default. The start also stays as typed although the
    // employee was hired on 2024-03-15: the form does not move it to the hire date as the group
    // addition does.
    EXPECT_EQ(stored("5"), (std::vector<Stored>{{"P0", D(2024, 1, 1), D(2024, 12, 31), 1}}));
}

TEST_F(Parameters, TheGroupAdditionNeedsTheFourthRightLevel) {
    hr::RegisterServices rights = hr::register_services();
    // Grants levels 1 to 3 and refuses 4, so the register itself opens and only the group addition
    // is turned down.
    rights.user_right = [](int level) { return level < 4; };
    hr::set_register_services(std::move(rights));
    rt::memvars().declare_public("PRNPRZER") = Value::integer(1);
    std::string said;
    // The hot key as the group dispatches it, while the register runs.
    c().set_key(key::F12, [&](const rt::KeyCallContext&) {
        hr::CONDHOTKEY(key::fkey(5, rt::ModCtrl));
        said = rt::message_line_text();
    });
    in().push_key(key::F12);
    in().push_pause(300);
    in().push_key(key::Esc);
    EXPECT_TRUE(hr::EWIKAPAR());
    EXPECT_NE(said.find("Brak uprawnień do wykonania funkcji"_cp), std::string::npos) << said;
    EXPECT_TRUE(stored("5").empty());
}

TEST_F(Parameters, TheKeyBarWhileHiringOffersOnlyTheRowKeys) {
    for (bool hiring : {false, true}) {
        SCOPED_TRACE(hiring);
        hr::CONTAINER(1, Value(hiring ? "PRZYJ" : "NIL"));
        // A fresh scope for each pass, so AM_K is declared anew with all ten labels and items
        // hidden in the first pass do not carry over.
        rt::PrivateScope frame;
        rt::Array items;
        for (const char* label : {"Szukaj", "Następny", "Poprzedni", "Dopisz", "Aktualizuj", "Kasuj", "Grupa",
                                  "Wydrukuj", "F-spec", "Zakończ"})
            items.emplace_back(rt::utf8_to_cp852(label));
        frame.declare("AM_K", Value::array(std::move(items)));
        Value values;
        hr::parameter_register()->bar_setup('M', values);
        std::vector<int> hidden;
        const auto& a = rt::memvars().find("AM_K")->array_items();
        // The set-up hides an item by replacing its text in AM_K with something else, so what is
        // no longer text is hidden. Positions are counted from 1: while hiring, 4, 5, 6 and 10
        // remain, that is add, update, delete and leave; otherwise only 7, the group item, goes.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!a[i].is_text()) hidden.push_back(static_cast<int>(i + 1));
        EXPECT_EQ(hidden, hiring ? (std::vector<int>{1, 2, 3, 7, 8, 9}) : (std::vector<int>{7}));
    }
}

}  // namespace
