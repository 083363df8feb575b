// The working-time sheet and the attendance list on a generated calendar (group "S", 7.00-15.00 on working days,
// 2024): which absences a day shows, the employment's edges, hourly childcare, further periods, the attendance
// cells and the lines of a block, the blocks of a run and the run's own index file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "../employees/card/card_form_fixture.hpp"
#include "../printing/list_output.hpp"
#include "declarations/print_support.hpp"
#include "declarations/time_sheets.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "printing/printer_module.hpp"
#include "printing/spreadsheet/cells.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/output/output_routing.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/generation.hpp"

namespace {

using cardtest::D;
using cardtest::Row;
using rt::Value;

class TimeSheets : public CardFormFixture {
protected:
    void SetUp() override {
        CardFormFixture::SetUp();
        for (int id : {hr::kAbsencId, hr::kKodyId, hr::kKalenId, hr::kKalengrId})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
        add("KALENGR", {{"GRUPA", Value("S  ")}, {"NAZWA", Value("Biuro")}, {"DOBRBG", Value::number(8, 5, 2)}});
        hr::YearSettings s;
        s.hours = {7, 15, 0, 0, 0, 0, 0, 0};
        ASSERT_GT(hr::generate_year("S", 2024, s), 0);
        code(9, "UW", "Urlop wypoczynkowy");
        code(9, "CD", "Choroba");
        code(9, "OZ", "Opieka nad dzieckiem");
    }
    static void code(int type, const std::string& kod, const std::string& opis) {
        add("KODY", {{"TYPKO", Value::integer(type)}, {"KOD", Value(kod)}, {"OPIS", Value(opis)}});
    }
    static void worker(const std::string& nr, const std::string& surname, rt::Date hired, const Row& more = {}) {
        Row r{{"D_DEZA", Value(hired)}, {"KALEN", Value("S")}, {"DZIAL", Value("D1")}};
        r.insert(r.end(), more.begin(), more.end());
        employee(nr, " ", surname, "JAN", r);
    }
    static void absence(const std::string& nr, const char* kind, rt::Date a, rt::Date b, double hours = 0) {
        add("ABSENC", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                       {"DATA1", Value(a)},
                       {"DATA2", Value(b)},
                       {"TYP_ABSEN", Value(kind)},
                       {"ARBG", Value::number(hours, 7, 2)}});
    }
    // The cells of the sheet's row of a day (the first row that begins with it), without the borders.
    static std::vector<std::string> day_cells(const std::vector<std::string>& sheet, int day) {
        const std::string lead = "| " + rt::fmt::padl(std::to_string(day), 2, '0') + "  |";
        for (const std::string& l : sheet)
            if (l.starts_with(lead)) return cells(l);
        return {};
    }
    static std::vector<std::string> cells(const std::string& line) {
        std::vector<std::string> out;
        std::size_t at = 1;
        for (std::size_t bar = line.find('|', at); bar != std::string::npos; bar = line.find('|', at)) {
            out.push_back(line.substr(at, bar - at));
            at = bar + 1;
        }
        return out;
    }
    static const std::string* line_starting(const std::vector<std::string>& lines, const std::string& lead) {
        for (const std::string& l : lines)
            if (l.starts_with(lead)) return &l;
        return nullptr;
    }
};

// Columns: 0 day, 1 type, 2 from, 3 to, 4 hours, 5 signature, 6 annual leave ... 9 sickness ... 13 other.
TEST_F(TimeSheets, ASheetShowsTheDayAbsencesItShouldAndTheEmploymentsEdges) {
    worker("1", "KOWALSKI", D(2024, 6, 12));
    absence("1", "UW", D(2024, 6, 14), D(2024, 6, 15));  // Friday and a free Saturday
    absence("1", "CD", D(2024, 6, 22), D(2024, 6, 22));  // a free Saturday
    go_employee("1");
    const std::vector<std::string> sheet = hr::CZPRMCAB("2406");
    struct Case {
        int day;
        std::vector<std::string> want;  // cells 1 to 4, then the absence columns that are asked for
        std::size_t column;
        std::string absence;
    } cases[] = {
        {10, {" R ", "   0.00", "   0.00", "   0,00"}, 6, "   0,00"},  // before the hiring
        {12, {" R ", "   7.00", "  15.00", "   8,00"}, 6, "   0,00"},
        {14, {" R ", "   0.00", "   0.00", "   0,00"}, 6, "   8,00"},  // leave on a working day
        {15, {" W ", "   0.00", "   0.00", "   0,00"}, 6, "   0,00"},  // leave on a free day: not shown
        {16, {" S ", "   0.00", "   0.00", "   0,00"}, 9, "   0,00"},
    };
    for (const Case& k : cases) {
        const std::vector<std::string> c = day_cells(sheet, k.day);
        ASSERT_EQ(c.size(), 14u) << k.day;
        EXPECT_EQ(std::vector<std::string>(c.begin() + 1, c.begin() + 5), k.want) << k.day;
        EXPECT_EQ(c[k.column], k.absence) << k.day;
    }
    // The counts: the sickness on the free Saturday is a day of its column, the leave on the free day is not.
    const std::string* days = line_starting(sheet, "|Razem|");
    ASSERT_NE(days, nullptr);
    const std::vector<std::string> d = cells(*days);
    EXPECT_EQ(rt::fmt::alltrim(d[6]), "1");
    EXPECT_EQ(rt::fmt::alltrim(d[9]), "1");
    EXPECT_EQ(rt::fmt::alltrim(d[4]), "12");  // 12 June .. 28 June less the leave: 12 working days
    EXPECT_EQ(sheet.front(), "        1 " + rt::fmt::padr("JAN KOWALSKI", 79) + "ROK   2024");
    EXPECT_EQ(sheet.back().substr(75), "podpis dyrektora działu"_cp);
}

TEST_F(TimeSheets, HourlyChildcareShortensTheDayAndShowsItsHoursInTheLastColumn) {
    worker("2", "NOWAK", D(2020, 1, 1));
    add("DANEROKU", {{"NREWID", Value("     2")}, {"ROK", Value::integer(2024)}, {"ROPIEKADZ", Value("G")}});
    absence("2", "OZ", D(2024, 6, 18), D(2024, 6, 19), 2);
    go_employee("2");
    const std::vector<std::string> sheet = hr::CZPRMCAB("2406");
    const std::vector<std::string> first = day_cells(sheet, 18);
    ASSERT_EQ(first.size(), 14u);
    EXPECT_EQ(first[2], "   7.00");
    EXPECT_EQ(first[3], "  13.00");
    EXPECT_EQ(first[4], "   6,00");
    EXPECT_EQ(first[13], "OZ-  2,00");
    EXPECT_EQ(first[5], std::string(20, ' '));
    const std::vector<std::string> second = day_cells(sheet, 19);  // its hours are on its first day
    EXPECT_EQ(second[3], "  15.00");
    EXPECT_EQ(second[4], "   8,00");
    // Without the yearly mark the release is a day of absence.
    auto& d = area("DANEROKU");
    d.go_top();
    ASSERT_TRUE(d.lock_record(0));
    d.put("ROPIEKADZ", Value("D"));
    d.commit();
    d.unlock_all();
    const std::vector<std::string> daily = day_cells(hr::CZPRMCAB("2406"), 18);
    EXPECT_EQ(daily[2], "   0.00");
    EXPECT_EQ(daily[13], "OZ-  8,00");
}

TEST_F(TimeSheets, FurtherPeriodsOfADayGetRowsOfTheirOwn) {
    worker("3", "LIS", D(2020, 1, 1));
    auto& k = area("KALEN");
    ASSERT_TRUE(hr::seek_day(k, "S", D(2024, 6, 20)));
    ASSERT_TRUE(k.lock_record(0));
    k.put("GODZDO", Value::number(11, 5, 2));
    k.put("GODZOD1", Value::number(12, 5, 2));
    k.put("GODZDO1", Value::number(16, 5, 2));
    k.commit();
    k.unlock_all();
    go_employee("3");
    const std::vector<std::string> sheet = hr::CZPRMCAB("2406");
    std::size_t at = 0;
    while (at < sheet.size() && !sheet[at].starts_with("| 20  |")) ++at;
    ASSERT_LT(at + 1, sheet.size());
    EXPECT_EQ(cells(sheet[at])[4], "   8,00");
    const std::vector<std::string> more = cells(sheet[at + 1]);
    EXPECT_EQ(more[0], "     ");
    EXPECT_EQ(more[2], "  12.00");
    EXPECT_EQ(more[3], "  16.00");
    EXPECT_TRUE(sheet[at + 2].starts_with("| 21  |"));
}

TEST_F(TimeSheets, AttendanceCellsKeepHolidaysFromLeaveButNotFromSickness) {
    worker("4", "ADAMSKI", D(2020, 1, 1));
    absence("4", "UW", D(2024, 5, 1), D(2024, 5, 2));  // 1 May is a holiday
    absence("4", "CD", D(2024, 5, 3), D(2024, 5, 3));  // and so is 3 May
    go_employee("4");
    Value columns = Value::array(0);
    hr::WYPOBPR(columns, "202405", false);
    ASSERT_EQ(columns.array_items().size(), 1u);
    const Value& col = columns.array_items()[0];
    EXPECT_EQ(col.array_items()[0].text(), "ADAMSKI JAN");
    const auto& c = col.array_items()[1].array_items();
    ASSERT_EQ(c.size(), 31u);
    EXPECT_EQ(c[0].text(), "x");
    EXPECT_EQ(c[1].text(), rt::fmt::padr("Urlop wypoczynkowy", 20));
    EXPECT_EQ(c[2].text(), rt::fmt::padr("Choroba", 20));
    EXPECT_EQ(c[5].text(), "");   // a working Monday
    EXPECT_EQ(c[4].text(), "x");  // a Sunday
    // A month the calendar has no rows for, and an employee whose group does not exist.
    hr::WYPOBPR(columns, "202501", false);
    EXPECT_EQ(columns.array_items()[1].array_items()[1].array_items()[0].text(), "brak danych");
    worker("5", "BEZGRUPY", D(2020, 1, 1), {{"KALEN", Value("ZZ")}});
    go_employee("5");
    hr::WYPOBPR(columns, "202405", false);
    EXPECT_EQ(columns.array_items().size(), 2u);
}

TEST_F(TimeSheets, TwoPeriodsAgainstOneGiveFourLinesForTheDay) {
    worker("6", "DWA", D(2020, 1, 1), {{"KALEN", Value("S")}});
    worker("7", "JEDEN", D(2020, 1, 1));
    auto& k = area("KALEN");
    ASSERT_TRUE(hr::seek_day(k, "S", D(2024, 6, 3)));
    const std::uint32_t row = k.recno();
    Value columns = Value::array(0);
    // The first employee sees a day of two periods: the row changed for the call and put back.
    ASSERT_TRUE(k.lock_record(0));
    k.put("GODZDO", Value::number(11, 5, 2));
    k.put("GODZOD1", Value::number(12, 5, 2));
    k.put("GODZDO1", Value::number(16.3, 5, 2));
    k.commit();
    go_employee("6");
    hr::WYPOBPR(columns, "202406", true);
    k.go_to(row);
    k.put("GODZDO", Value::number(15, 5, 2));
    k.put("GODZOD1", Value::number(0, 5, 2));
    k.put("GODZDO1", Value::number(0, 5, 2));
    k.commit();
    k.unlock_all();
    go_employee("7");
    hr::WYPOBPR(columns, "202406", true);
    const std::vector<std::string> lines = hr::LINEOBPR(columns, "202406");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].size(), 7u + 37u * 2u);
    std::size_t at = 0;
    while (at < lines.size() && !lines[at].starts_with("|03.06|")) ++at;
    ASSERT_LT(at + 4, lines.size());
    const std::string blank(36, ' ');
    EXPECT_EQ(lines[at], "|03.06|" + rt::fmt::padr("We 7:00", 36) + "|" + rt::fmt::padr("We 7:00", 36) + "|");
    EXPECT_EQ(lines[at + 1], "|     |" + rt::fmt::padr("Wy 11:00", 36) + "|" + rt::fmt::padr("Wy 15:00", 36) + "|");
    EXPECT_EQ(lines[at + 2], "|     |" + rt::fmt::padr("We 12:00", 36) + "|" + blank + "|");
    EXPECT_EQ(lines[at + 3], "|     |" + rt::fmt::padr("Wy 16:30", 36) + "|" + blank + "|");
    EXPECT_EQ(lines[at + 4], std::string(7 + 37 * 2, '-'));
    EXPECT_TRUE(lines[at + 5].starts_with("|04.06|"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the runs

TEST_F(TimeSheets, FiveEmployeesGoOutAsABlockOfFourAndABlockOfOne) {
    hr::WINCHNG2FILE();
    hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
    hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    std::vector<std::uint32_t> recs;
    for (const char* nr : {"1", "2", "3", "4", "5"}) {
        worker(nr, std::string("PRAC") + nr, D(2020, 1, 1));
        recs.push_back(area("PRACOW").recno());
    }
    EXPECT_EQ(hr::print_attendance(false, recs, "202406", false), 5);
    const std::string out = testsupport::read_bytes("OUT.PRN");
    std::vector<std::string> heads;
    for (std::size_t at = out.find("|Dzie"); at != std::string::npos; at = out.find("|Dzie", at + 1))
        heads.push_back(out.substr(at, out.find('\r', at) - at));
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].size(), 7u + 37u * 4u);
    EXPECT_EQ(heads[1].size(), 7u + 37u);
    EXPECT_NE(heads[1].find("PRAC5 JAN"), std::string::npos);
}

TEST_F(TimeSheets, ToASpreadsheetTheSheetAndTheAttendanceListGoAsTheirColumns) {
    worker("1", "KOWALSKI", D(2020, 1, 1));
    const std::vector<std::uint32_t> recs{area("PRACOW").recno()};
    auto sheet = std::make_shared<printtest::RecordingSheet>(true);
    hr::output_routing().set_spreadsheet(sheet);
    hr::PRNCONFGET(hr::prn::kPrinting, Value(true));
    auto row_of = [&sheet](const std::string& first) -> std::vector<std::string> {
        for (const auto& r : sheet->rows)
            if (!r.empty() && r.front() == first) return r;
        return {};
    };
    // The sheet: a row a day in the fourteen columns; the headings and signatures (text beside the table) left out.
    EXPECT_EQ(hr::print_time_sheets(false, recs, "2406"), 1);
    const std::vector<std::string> day = row_of("03");
    ASSERT_EQ(day.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(day.begin(), day.begin() + 5),
              (std::vector<std::string>{"03", "R", "7.00", "15.00", "8,00"}));
    EXPECT_EQ(row_of("Razem").size(), 14u);
    EXPECT_TRUE(row_of("pieczęć firmy"_cp).empty());
    // The attendance list: the day and the employee's column; the day a whole date, never a number ("10.06").
    sheet->rows.clear();
    EXPECT_EQ(hr::print_attendance(false, recs, "202406", false), 1);
    EXPECT_EQ(row_of("Dzień"_cp), (std::vector<std::string>{"Dzień"_cp, "KOWALSKI JAN"}));
    EXPECT_EQ(row_of(hr::prints::dtoc(D(2024, 6, 1))),
              (std::vector<std::string>{hr::prints::dtoc(D(2024, 6, 1)), "x"}));
    for (int d = 1; d <= 30; ++d) {
        const std::vector<std::string> row = row_of(hr::prints::dtoc(D(2024, 6, d)));
        ASSERT_EQ(row.size(), 2u) << d;
        EXPECT_FALSE(hr::cell_number(row[0])) << row[0];
    }
    hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    hr::output_routing().set_spreadsheet(nullptr);
}

TEST_F(TimeSheets, APrintsIndexIsItsOwnFileAndGoesWhateverWayThePrintEnds) {
    worker("1", "A", D(2020, 1, 1));
    auto& pr = area("PRACOW");
    rt::dbf::Workspace::instance().select(pr.number());
    const int order = pr.order();
    std::string first, second;
    try {
        hr::prints::PrintIndex a("NREWID", [] { return true; });
        hr::prints::PrintIndex b("NREWID", [] { return false; });
        ASSERT_TRUE(a.built());
        ASSERT_TRUE(b.built());
        first = a.file();
        second = b.file();
        EXPECT_NE(first, second);  // two prints at once in one folder keep their own files
        EXPECT_NE(first.find(std::to_string(getpid())), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(first));
        EXPECT_TRUE(std::filesystem::exists(second));
        throw std::runtime_error("a print that fails");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(pr.order(), order);
}

}  // namespace

namespace {

namespace key = rt::key;

// A key the dialogs leave bound: a snapshot of the screen while a dialog or a list is open.
constexpr int kSheetSnap = key::AltF1 - 9;  // Alt+F10

// The two prints as the user runs them: the range dialog, the group picker and the pick list of "wybrani".
class TimeSheetDialogs : public TimeSheets {
protected:
    TimeSheetDialogs() : install_console_(hc_.console()) {}
    void SetUp() override {
        TimeSheets::SetUp();
        rt::read_settings().confirm = true;  // as the program reads fields
        hr::set_today_source([] { return D(2024, 6, 20); });
        hc_.console().set_key(kSheetSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < hc_.console().screen_rows(); ++r) s += hc_.console().screen_text(r) + "\n";
            shots.push_back(s);
        });
        hr::WINCHNG2FILE();
        hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
        add("KALENGR", {{"GRUPA", Value("N  ")}, {"NAZWA", Value("Noc")}, {"DOBRBG", Value::number(8, 5, 2)}});
        worker("1", "ALFA", D(2020, 1, 1));
        worker("2", "BETA", D(2020, 1, 1));
        worker("3", "GAMMA", D(2020, 1, 1), {{"KALEN", Value("N")}});
        worker("4", "DELTA", D(2020, 1, 1), {{"ZWOLN", Value("T")}, {"D_ZW", Value(D(2023, 1, 31))}});
        area("PRACOW").set_order(1);
    }
    rt::HeadlessBackend& in() { return hc_.input(); }
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }
    std::string out() const { return rt::cp852_to_utf8(testsupport::read_bytes("OUT.PRN")); }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

TEST_F(TimeSheetDialogs, TheSheetsRangeRefusesAnEarlyYearAndTheChosenOnesPrintInTheOrderPicked) {
    // A year not after 1980 stays in the field; the month; the group from its picker; "wybrani"; OK; in the list
    // the second employee then the first.
    in().push_keys({kSheetSnap});
    in().push_text("197506");
    in().push_keys({key::Enter, kSheetSnap, key::Home});
    in().push_text("202406");
    in().push_keys({key::Enter, key::Tab, kSheetSnap, key::Down, key::Enter, key::Enter, key::Down, key::Space,
                    key::PgDn, kSheetSnap, key::Down, key::Space, key::Up, key::Space, key::Enter});
    EXPECT_EQ(hr::CZPRDRUK(false, " "), 2);
    ASSERT_EQ(shots.size(), 4u);
    for (const char* label :
         {"Podaj zakres wydruku:", "Za rok/miesiąc: ", "Grupa kalendarza:     ", "wszyscy", "wybrani"})
        EXPECT_TRUE(shot_has(0, label)) << label << shots[0];
    EXPECT_FALSE(shot_has(0, "z godzinami we/wy"));
    EXPECT_TRUE(shot_has(1, "Rok musi być większy od 1980")) << shots[1];
    EXPECT_TRUE(shot_has(2, "Wybór grupy kalendarza:")) << shots[2];
    EXPECT_TRUE(shot_has(2, "Noc")) << shots[2];
    EXPECT_TRUE(shot_has(3, "WYDRUK EWIDENCJI CZASU PRACY DLA GRUPY PRACOWNIKÓW")) << shots[3];
    EXPECT_TRUE(shot_has(3, "ALFA"));
    EXPECT_FALSE(shot_has(3, "GAMMA")) << shots[3];  // another group
    EXPECT_FALSE(shot_has(3, "DELTA"));              // dismissed
    const std::string o = out();
    EXPECT_LT(o.find("BETA"), o.find("ALFA")) << o;
    EXPECT_EQ(o.find("GAMMA"), std::string::npos);
}

TEST_F(TimeSheetDialogs, TheAttendanceListOfEveryoneAndEscLeavingTheDialog) {
    in().push_keys({key::Esc});
    EXPECT_EQ(hr::OBPRDRUK(false), 0);
    EXPECT_FALSE(std::filesystem::exists("OUT.PRN"));
    // The month of today, every group, everyone.
    in().push_keys({kSheetSnap, key::Down, key::Down, key::Down, key::Space, key::PgDn});
    EXPECT_EQ(hr::OBPRDRUK(false), 3);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shot_has(0, " z godzinami we/wy")) << shots[0];
    EXPECT_TRUE(shot_has(0, "2024/06")) << shots[0];
    const std::string o = out();
    EXPECT_EQ(count(o, "Lista obecności za miesiąc 2024/06"), 1) << o;
    for (const char* name : {"ALFA", "BETA", "GAMMA"}) EXPECT_NE(o.find(name), std::string::npos) << name;
    EXPECT_EQ(o.find("DELTA"), std::string::npos);
    // "wybrani", the attendance print's default: its list; Esc there prints nothing.
    in().push_keys({key::PgDn, kSheetSnap, key::Esc});
    EXPECT_EQ(hr::OBPRDRUK(false), 0);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(1, "LISTA OBECNOŚCI DLA GRUPY PRACOWNIKÓW")) << shots[1];
    EXPECT_EQ(out(), o);
}

}  // namespace
