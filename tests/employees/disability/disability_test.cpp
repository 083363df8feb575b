// The disability history: the degree labels, the certificate and degree valid on a date, the date-range rule of
// the certificate form, the cached degree written when a certificate is saved, the form's repeated start date and
// the print with the memo under its line.
#include <gtest/gtest.h>

#include "../card/card_form_fixture.hpp"
#include "employees/disability/disability.hpp"
#include "employees/list_print.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using rt::Value;

// Runs the disability certificates of POPI through look-up, date checks, entry form, memo editor,
// saving and printing, mostly for employee 5. Tests add certificates as rows, call the hr
// functions and then look at the returned value, the table's position, the employee's card in
// PRACOW and the alerts the fixture collected. Where a function reads the keyboard, its keys are
// queued on the headless console beforehand. Several calls take no employee or record number and
// work on the current record, so positioning comes before them.
class Disability : public CardFormFixture {
protected:
    Disability() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "AE"));  // KODY, for the header and the memo's heading
        employee("5", " ", "KOWALSKI", "JAN", {{"D_UR", Value(D(1970, 1, 1))}, {"D_DEZA", Value(D(2010, 1, 1))}});
        employee("6", " ", "NOWAK", "ANNA");
        // Makes employee 5 current again after the second one was added; KONDINV and the forms are
        // given no employee number.
        go_employee("5");
    }
    // A certificate of employee 5 (or another).
    static std::uint32_t certificate(rt::Date from, rt::Date to, int degree, const char* nr = "     5") {
        // The employee number is stored right-aligned in six places, and an empty `to` makes the
        // certificate open-ended.
        add("POPI",
            {{"NREWID", Value(nr)}, {"DINVOD", Value(from)}, {"DINVDO", Value(to)}, {"GINV", Value::integer(degree)}});
        return area("POPI").recno();
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    // Declared before install_console_ because members are built in this order and destroyed in
    // reverse, so the console exists for as long as it is installed.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST(DisabilityLabels, EveryCodeHasItsLabelAndAnythingElseIsZero) {
    // Codes 1, 2, 3 stand for degrees 3, 2, 1, and adding 3 to the code gives the same degree with
    // an "s": 3 is "1 " and 6 is "1s". Code 7 is "4 ". A fraction, an empty value or the text "3"
    // counts as no code at all.
    const struct {
        Value code;
        const char* label;
    } cases[] = {{Value::integer(3), "1 "},  {Value::integer(6), "1s"},     {Value::integer(2), "2 "},
                 {Value::integer(5), "2s"},  {Value::integer(1), "3 "},     {Value::integer(4), "3s"},
                 {Value::integer(7), "4 "},  {Value::integer(0), "0 "},     {Value::integer(8), "0 "},
                 {Value::integer(-1), "0 "}, {Value::number(2.5, 1), "0 "}, {Value(), "0 "},
                 {Value("3"), "0 "}};
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(hr::WYSWINW(cases[i].code), cases[i].label) << i;
}

TEST_F(Disability, TheDegreeIsTheOneOfTheCertificateCoveringTheDate) {
    // Employee 5 is covered in 2020 and again from 2022 with no end, which leaves 2021 as a gap;
    // employee 6 has a separate open certificate.
    certificate(D(2020, 1, 1), D(2020, 12, 31), 2);
    certificate(D(2022, 1, 1), {}, 5);
    certificate(D(2015, 1, 1), {}, 7, "     6");
    // Both limits belong to the certificate: 2020-01-01 and 2020-12-31 give 2, while the day
    // before and the day after give 0.
    const struct {
        rt::Date on;
        int degree;
    } cases[] = {
        {D(2019, 12, 31), 0}, {D(2020, 1, 1), 2}, {D(2020, 12, 31), 2}, {D(2021, 1, 1), 0},
        {D(2021, 6, 30), 0},  {D(2022, 1, 1), 5}, {D(2023, 1, 1), 5},   {{}, 5},  // today, 2024-06-14
    };
    for (const auto& k : cases) EXPECT_EQ(hr::INWALIDA("     5", k.on), k.degree) << rt::fmt::dtoc(k.on, "yyyy.mm.dd");
    EXPECT_EQ(hr::INWALIDA("     7", D(2023, 1, 1)), 0);
    EXPECT_EQ(hr::INWALIDA("     6", D(2023, 1, 1)), 7);
}

TEST_F(Disability, TheLookUpStaysOnTheFoundCertificateOrGoesBack) {
    const std::uint32_t closed = certificate(D(2020, 1, 1), D(2020, 12, 31), 2);
    certificate(D(2022, 1, 1), {}, 5);
    auto& popi = area("POPI");
    // Starts from a known record, so the failed search for a date in the 2021 gap can be seen to
    // return to it.
    popi.go_to(closed);
    EXPECT_FALSE(hr::POPISZUK("     5", D(2021, 6, 30)));
    EXPECT_EQ(popi.recno(), closed);
    // A hit leaves POPI on the certificate found, so its fields can be read directly, unlike
    // INWALIDA, which only returns the degree.
    EXPECT_TRUE(hr::POPISZUK("     5", D(2023, 1, 1)));
    EXPECT_EQ(popi.get("GINV").number(), 5);
    // The degree look-up puts the table back.
    popi.go_to(closed);
    EXPECT_EQ(hr::INWALIDA("     5", D(2023, 1, 1)), 5);
    EXPECT_EQ(popi.recno(), closed);
}

TEST_F(Disability, TheDateRangeRuleOfTheForm) {
    const std::uint32_t open = certificate(D(2022, 1, 1), {}, 5);
    certificate(D(2018, 1, 1), D(2018, 12, 31), 2);
    const char* inside_start = "Data początku zawarta wewnątrz innego orzeczenia";
    const char* inside_end = "Data końca zawarta wewnątrz innego orzeczenia";
    const char* covers = "Orzeczenie obejmuje zakres innego orzeczenia";
    const char* before_start = "Data końca nie może być mniejsza od daty początku orzeczenia";
    // Rule 1 judges a start date and rule 2 an end date against the start already given. With a
    // start of 2017-06-01, the end 2018-06-01 falls inside the 2018 certificate, 2020-12-31 spans
    // the whole of it, and 2017-12-31 stops one day short and is accepted. An empty end has no
    // limit, so from 2021-01-01 it covers the certificate that starts in 2022.
    const struct {
        int rule;
        rt::Date date, start;
        char mode;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        // A new certificate.
        {1, D(2021, 1, 1), D(2021, 1, 1), 'D', nullptr},
        {2, D(2021, 12, 31), D(2021, 1, 1), 'D', nullptr},  // ends the day before the open one starts
        {2, D(2022, 1, 1), D(2021, 1, 1), 'D', inside_end},
        {2, {}, D(2021, 1, 1), 'D', covers},  // two open-ended certificates
        {1, D(2023, 5, 1), D(2023, 5, 1), 'D', inside_start},
        {1, D(2022, 1, 1), D(2022, 1, 1), 'D', inside_start},
        {1, D(2018, 12, 31), D(2018, 12, 31), 'D', inside_start},
        {1, D(2019, 1, 1), D(2019, 1, 1), 'D', nullptr},
        {2, D(2020, 12, 31), D(2017, 6, 1), 'D', covers},  // over the one of 2018
        {2, D(2018, 6, 1), D(2017, 6, 1), 'D', inside_end},
        {2, D(2017, 12, 31), D(2017, 6, 1), 'D', nullptr},
        {2, D(2017, 5, 31), D(2017, 6, 1), 'D', before_start},
        // Updating the open one: it is not compared with itself.
        {1, D(2023, 5, 1), D(2023, 5, 1), 'A', nullptr},
        {2, {}, D(2023, 5, 1), 'A', nullptr},
    };
    auto& popi = area("POPI");
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.rule) + " " + rt::fmt::dtoc(k.date, "yyyy.mm.dd") + " " + k.mode);
        alerts.clear();
        // In mode 'A' the current record is the one being updated and is left out of the
        // comparison, so the position must be set before each case.
        popi.go_to(open);
        EXPECT_EQ(hr::KONDINV(k.rule, k.date, k.start, k.mode, false), k.refusal == nullptr);
        if (k.refusal) {
            EXPECT_TRUE(alerted(rt::utf8_to_cp852(k.refusal)));
        }
        // The check searches the same table the form is editing, so it has to come back to the
        // record it started on.
        EXPECT_EQ(popi.recno(), open);
    }
}

TEST_F(Disability, AStartAfterTheContractEndIsOnlyANotice) {
    add("POPS", {{"NREWID", Value("     5")}, {"D_WYNZAS", Value(D(2024, 1, 1))}, {"D_UM", Value(D(2024, 12, 31))}});
    // The start lies ten days past the contract's end of 2024-12-31, yet the result is still true:
    // the alert informs and does not refuse.
    EXPECT_TRUE(hr::KONDINV(1, D(2025, 1, 10), D(2025, 1, 10), 'D', false));
    EXPECT_TRUE(alerted("Data orzeczenia po ukończeniu okresu obowiązywania umowy (2024.12.31)"_cp));
    alerts.clear();
    // With the last argument true the same date passes silently; a start on the contract's last
    // day gives no notice either.
    EXPECT_TRUE(hr::KONDINV(1, D(2025, 1, 10), D(2025, 1, 10), 'D', true));
    EXPECT_TRUE(hr::KONDINV(1, D(2024, 12, 31), D(2024, 12, 31), 'D', false));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Disability, SavingWritesTodaysDegreeIntoTheCard) {
    certificate(D(2020, 1, 1), {}, 2);
    auto& popi = area("POPI");
    // Saving a certificate that starts tomorrow: the card keeps today's degree.
    ASSERT_TRUE(popi.append_blank());
    hr::Certificate tomorrow;
    tomorrow.from = D(2024, 6, 15);
    tomorrow.degree = 7;
    hr::disability_callbacks().write('D', tomorrow);
    popi.unlock_all();
    go_employee("5");
    // The card gets the degree valid today, 2024-06-14, not the 7 just saved, so the certificate
    // of 2020 still decides.
    EXPECT_EQ(area("PRACOW").get("INWALIDA").number(), 2);
    // One starting today counts at once.
    ASSERT_TRUE(popi.append_blank());
    hr::Certificate now = tomorrow;
    now.from = D(2024, 6, 14);
    // Starting and ending today, this certificate overlaps the open one of 2020; the card takes
    // its 6 rather than the older 2.
    now.to = D(2024, 6, 14);
    now.degree = 6;
    hr::disability_callbacks().write('D', now);
    popi.unlock_all();
    EXPECT_EQ(area("PRACOW").get("INWALIDA").number(), 6);
    // The two appended rows are found under employee 5 as well, so `write` also stores the
    // employee number.
    EXPECT_EQ(rows_of("POPI", "5").size(), 3u);
}

TEST_F(Disability, TheFormRefusesAStartDateTheEmployeeHasAlready) {
    certificate(D(2010, 1, 1), D(2010, 12, 31), 2);
    hr::Certificate edited = hr::disability_callbacks().fill('D');
    in().push_text("20100101");
    // The refusal keeps the form open, so an Esc must be queued to end it.
    in().push_keys({key::Enter, key::Esc});
    hr::disability_callbacks().form(12, 'D', edited);
    EXPECT_TRUE(alerted("Powtórzenie wartości pola!"_cp));
    EXPECT_EQ(c().last_key(), key::Esc);
}

TEST_F(Disability, TheFormSavesWhatWasTyped) {
    hr::Certificate got = hr::disability_callbacks().fill('D');
    // A date field is full after eight digits and passes the cursor on, so no Enter is queued
    // between the two dates.
    in().push_text("20230101");
    in().push_text("20231231");
    in().push_keys({key::Space, key::Down, key::Enter, key::Enter});  // the degree list: "1s"
    in().push_text("ABC/123");
    in().push_keys({key::Enter});
    in().push_text("uwagi");
    in().push_keys({key::Enter});
    hr::disability_callbacks().form(12, 'D', got);
    // The form returns no result here; a last key other than Esc is what tells saving from giving
    // up.
    EXPECT_NE(c().last_key(), key::Esc);
    EXPECT_EQ(got.from, D(2023, 1, 1));
    EXPECT_EQ(got.to, D(2023, 12, 31));
    EXPECT_EQ(got.degree, 6);
    // Texts come back padded to their field's width, 14 and 40 places, and the notes typed in
    // small letters come back in capitals.
    EXPECT_EQ(got.number, rt::fmt::padr("ABC/123", 14));
    EXPECT_EQ(got.notes, rt::fmt::padr("UWAGI", 40));
}

TEST_F(Disability, ThePrintPutsTheMemoUnderItsLineWrappedAndIndented) {
    certificate(D(2020, 1, 1), D(2020, 12, 31), 2);
    auto& popi = area("POPI");
    // The record is locked before the memo is written, and the lock is released before printing.
    ASSERT_TRUE(popi.lock_record(0));
    // The first word alone has 100 characters, more than the 88-column line, so wrapping has to
    // cut inside a word as well as at blanks.
    popi.put("MEMOINV", Value(std::string(100, 'x') + " koniec"));
    popi.commit();
    popi.unlock_all();
    certificate(D(2022, 1, 1), {}, 5);
    std::vector<hr::ListPrintJob> jobs;
    // Stands in for the printing module: it keeps the job for inspection and returns its line
    // count, which PRINTPOPI passes on as 2.
    hr::set_list_print([&](const hr::ListPrintJob& j) {
        jobs.push_back(j);
        return static_cast<int>(j.lines.size());
    });
    EXPECT_EQ(hr::PRINTPOPI(true), 2);
    ASSERT_EQ(jobs.size(), 1u);
    const auto& job = jobs[0];
    EXPECT_TRUE(job.preview);
    const int width = hr::list_print_width(job.columns);
    EXPECT_EQ(width, 4 + 5 + 10 + 10 + 14 + 40 + 5);
    ASSERT_EQ(job.lines.size(), 2u);
    EXPECT_EQ(job.lines[0].cells[1], "2s");  // newest first
    EXPECT_TRUE(job.lines[0].below.empty());
    EXPECT_EQ(job.lines[1].cells[0], "2");
    EXPECT_EQ(job.lines[1].cells[2], "2020.01.01");
    ASSERT_GE(job.lines[1].below.size(), 2u);
    // Each memo line gives 11 of the 88 columns to the indent, which leaves 77 for text.
    for (const auto& l : job.lines[1].below) {
        EXPECT_EQ(l.substr(0, 11), std::string(11, ' '));
        EXPECT_LE(static_cast<int>(l.size()), width);
    }
}

TEST_F(Disability, WithoutTheListPrintNothingIsPrinted) {
    hr::reset_list_print();  // the printing module installs its own when it registers
    certificate(D(2020, 1, 1), D(2020, 12, 31), 2);
    // There is a certificate to print, so the 0 comes from the missing print function and not from
    // an empty list.
    EXPECT_EQ(hr::PRINTPOPI(false), 0);
}

}  // namespace

namespace {

TEST_F(Disability, TheDescriptionIsSavedWithCtrlWAndKeptOnEsc) {
    certificate(D(2020, 1, 1), {}, 2);
    auto& popi = area("POPI");
    std::string shot;
    // The key handler runs while the memo editor is waiting for input, so it catches the heading
    // on the top three rows while the editor is still open.
    c().set_key(key::F12, [&](const rt::KeyCallContext&) {
        for (int r = 0; r < 3; ++r) shot += c().screen_text(r) + "\n";
    });
    in().push_key(key::F12);
    in().push_text("Orzeczenie okresowe");
    in().push_key(key::CtrlW);
    EXPECT_TRUE(hr::OPISINW(c()));
    EXPECT_EQ(popi.get("MEMOINV").text(), "Orzeczenie okresowe");
    EXPECT_NE(shot.find("               *** UWAGI OPISOWE O STOPNIU NIEPEŁNOSPRAWNOŚCI ***"), std::string::npos)
        << shot;
    EXPECT_NE(shot.find("PRACOWNIK:      5 KOWALSKI JAN"), std::string::npos) << shot;

    // Typed text is dropped when the editor is left with Esc: the call returns false and the memo
    // keeps its earlier content.
    in().push_text("xyz");
    in().push_keys({key::Esc, key::Enter});
    EXPECT_FALSE(hr::OPISINW(c()));
    EXPECT_EQ(popi.get("MEMOINV").text(), "Orzeczenie okresowe");
}

TEST_F(Disability, RecordsHeldByAnotherStationAreLeftAsTheyWereAndTheUserIsTold) {
    certificate(D(2020, 1, 1), {}, 2);
    auto& popi = area("POPI");
    auto& emp = area("PRACOW");
    // The two saves lock different records: the memo needs the certificate, the cached degree
    // needs the employee's card.
    const struct {
        rt::dbf::WorkArea* held;
        const char* message;
    } cases[] = {
        {&popi, "Nie udało się zaktualizować danych o stopniu niepełnospr. pracownika.;Proszę spróbować jeszcze raz"},
        {&emp, "Nie udało się zaktualizować pola St.Npspr;w Kartotece pracowników"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        alerts.clear();
        // Opening the same file again in another work area makes a second holder within one
        // process, whose lock counts against the first.
        ws().use(300, k.held->table().path(), "OTHER", {});
        ws().area(300).go_to(k.held->recno());
        ASSERT_TRUE(ws().area(300).lock_record(0));
        if (k.held == &popi) {
            in().push_text("abc");
            in().push_key(key::CtrlW);
            EXPECT_FALSE(hr::OPISINW(c()));
        } else {
            EXPECT_FALSE(hr::store_today_degree());
        }
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back(), rt::utf8_to_cp852(k.message));
        // Closing the area also gives up its lock, so the next case starts with nothing held.
        ws().close(300);
        // Going to the current record again rereads it, so the checks below see the stored values
        // and not a changed buffer.
        popi.go_to(popi.recno());
        emp.go_to(emp.recno());
        EXPECT_EQ(popi.get("MEMOINV").text(), "");
        // The certificate covers today with degree 2, so a 0 in the card shows that nothing was
        // written.
        EXPECT_EQ(emp.get("INWALIDA").number(), 0);
    }
}

}  // namespace
