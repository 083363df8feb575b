// The calendar's dialogs and the register's pieces on the headless console: adding a group, the generation with
// its questions and closing texts, the day form's refusals, the month header and grid, the navigation keys.
#include <gtest/gtest.h>

#include "calendar_fixture.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_dialogs.hpp"
#include "worktime/calendar_ewikalen.hpp"
#include "worktime/calendar_print.hpp"
#include "worktime/calendar_register.hpp"

namespace {

namespace key = rt::key;
// The snapshot key is queued among the ordinary keys, so its place in the queue decides which
// state of a dialog is captured.
constexpr int kSnap = key::F10;

// Drives the dialogs from a prepared queue of keys. A test pushes the keys first and then calls
// the dialog, which has already returned when the expectations run, so what was on screen in
// between is judged from the snapshots. One key too many or too few shifts the meaning of those
// behind it.
class CalendarScreens : public CalendarFixture {
protected:
    // Snapshots are appended in the order their keys are handled, so the first kSnap after a
    // clear() gives index 0, the next one index 1.
    CalendarScreens() : install_console_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    // The handler captures this, so it is taken off before the members it writes to are destroyed.
    ~CalendarScreens() override { c().set_key(kSnap, {}); }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // Rows are joined with a newline, so a text that a dialog breaks over two rows is not found as
    // one string. The tests therefore look for a part that fits on one row.
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    // An index without a snapshot gives false. That makes EXPECT_TRUE fail as wanted, but
    // EXPECT_FALSE would pass with nothing captured, so a negative check needs its own assertion
    // that shots is not empty.
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }
    std::string last_shot() const { return shots.empty() ? std::string() : shots.back(); }

    // The order of these members matters: install_console_ is built from hc_, so hc_ must be
    // declared before it and outlives it on destruction.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};

TEST_F(CalendarScreens, AddingAGroupAsksForCodeNameAndNorm) {
    std::string code;
    // The first snapshot shows the untouched form. Enter on the empty code is refused and the
    // cursor stays there, so the second one shows the refusal and the "s" typed next still lands
    // in the code.
    in().push_keys({kSnap, key::Enter, kSnap});
    in().push_text("s");
    // The first Enter accepts the code and the second tries to leave the empty name, which gives
    // the third snapshot its refusal.
    in().push_keys({key::Enter, key::Enter, kSnap});
    in().push_text("Zmiana stała");
    in().push_keys({key::Enter, kSnap, key::PgDn});
    ASSERT_TRUE(hr::DOPISZGRUPE(c(), code));
    // The code typed as "s" comes back in capitals and padded to three characters.
    EXPECT_EQ(code, "S  ");
    EXPECT_TRUE(shot_has(0, "Dopisz nową grupę do tabeli grup kalendarza"));
    EXPECT_TRUE(shot_has(0, "Dobowa norma czasu pracy:  8.00 (w godzinach i minutach)")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Pole musi być wypełnione")) << shots[1];
    EXPECT_TRUE(shot_has(2, "Pole musi być wypełnione")) << shots[2];
    auto g = hr::find_group("S");
    ASSERT_TRUE(g);
    // The name is stored padded to 20 characters: 12 typed and 8 blanks. The _cp literal matters
    // for the count, since "ł" takes two bytes in UTF-8 but one in the code page.
    EXPECT_EQ(g->name, "Zmiana stała        "_cp);
    EXPECT_EQ(g->norm, 8);

    // The same code again is refused with its reason.
    in().push_text("S");
    // The refusal keeps the form open, so Esc is needed to end it, and the call then returns
    // false. The snapshot is read through last_shot() because those of the first half are still in
    // the list.
    in().push_keys({key::Enter, kSnap, key::Esc});
    EXPECT_FALSE(hr::DOPISZGRUPE(c(), code));
    EXPECT_NE(last_shot().find("Grupa S już istnieje"), std::string::npos) << last_shot();
}

}  // namespace

namespace {

// Both groups start without any days, so the rows counted later come from the generation under
// test.
class GenerationDialog : public CalendarScreens {
protected:
    void SetUp() override {
        CalendarScreens::SetUp();
        group("S");
        group("T");
    }
};

TEST_F(GenerationDialog, GeneratesAsksBeforeOverwritingAndClosesWithTheGroupsWritten) {
    // PgDn accepts the form, the second snapshot catches the closing text and Enter dismisses it.
    // The year 2024 is a leap year, hence 366 rows.
    in().push_keys({kSnap, key::PgDn, kSnap, key::Enter});
    ASSERT_TRUE(hr::GENERUJKA(c(), std::string("S"), 2024));
    EXPECT_TRUE(shot_has(0, "Generowanie kalendarza na rok dla wybranych grup:")) << shots[0];
    EXPECT_TRUE(shot_has(0, "Rok: 2024"));
    EXPECT_TRUE(shot_has(0, "ilość rbg:   8.00")) << shots[0];
    EXPECT_TRUE(shot_has(0, "[X] wolne soboty"));
    EXPECT_TRUE(shot_has(1, "Wygenerowano rok 2024 dla grupy kalendarzy: S")) << shots[1];
    EXPECT_EQ(rows("S"), 366);

    // Again: the overwrite question; "Nie" (the default) leaves the group out and says nothing more.
    shots.clear();
    // Enter takes the default answer to the overwrite question. The call still returns true
    // although the only group was left out.
    in().push_keys({key::PgDn, kSnap, key::Enter});
    ASSERT_TRUE(hr::GENERUJKA(c(), std::string("S"), 2024));
    EXPECT_TRUE(shot_has(0, "W kalendarzu istnieją już dane dla roku 2024 w grupie S")) << shots[0];
    EXPECT_TRUE(shot_has(0, "Czy nakryć istniejące dane?"));
    // A row count cannot show an overwrite, since it is 366 before and after. One working day is
    // therefore made free with no hours; if its type is blank again afterwards, the year was
    // really rewritten.
    put_day("S", D(2024, 4, 2), {{}, 'O'});
    // Right moves from "Nie" to "Tak", the first Enter confirms it and the second closes the
    // closing text.
    in().push_keys({key::PgDn, key::Right, key::Enter, key::Enter});
    ASSERT_TRUE(hr::GENERUJKA(c(), std::string("S"), 2024));
    EXPECT_EQ(day("S", D(2024, 4, 2))->type, ' ');
    EXPECT_EQ(rows("S"), 366);

    // Esc on the form: nothing.
    in().push_keys({key::Esc});
    EXPECT_FALSE(hr::GENERUJKA(c(), std::string("T"), 2024));
    EXPECT_EQ(rows("T"), 0);
}

TEST_F(GenerationDialog, AGroupLockedOutIsNamedAndNothingClaimsItWasGenerated) {
    ASSERT_TRUE(hr::KELPOPEN(hr::kKalenId));
    int area = ws().current_number();
    // The same table file is opened a second time under another alias and locked as a whole there.
    // This plays the part of another user, so the generation cannot get its own lock on the table.
    ws().use(300, ws().area(area).table().path(), "OTHER", {});
    ASSERT_TRUE(ws().area(300).lock_file());
    rt::memvars().declare_public("PRNTF") = rt::Value::integer(0);
    in().push_keys({key::PgDn, kSnap, key::Enter});
    ASSERT_TRUE(hr::GENERUJKA(c(), std::string("S"), 2024));
    // Needed for the negative check below, which would also pass if no snapshot had been taken.
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(shot_has(0, "Nie wygenerowano roku 2024 dla grup: S")) << shots[0];
    // The search tells capitals apart: "Nie wygenerowano" has a small "w" and does not match, so a
    // hit could only come from the success text.
    EXPECT_FALSE(shot_has(0, "Wygenerowano"));
    EXPECT_EQ(rows("S"), 0);
}

TEST_F(GenerationDialog, ChosenGroupsAndThePatternGroupChecks) {
    // Group T gets its year first, because it serves as the pattern from which S is generated.
    ASSERT_EQ(hr::generate_year("T", 2024, {}), 366);
    // The list: the first group chosen with Space, Enter closes it; then the pattern mode with an unknown group,
    // the generated group itself, then T.
    in().push_keys({kSnap, key::Space, key::Enter, key::Down, key::Space, key::Down});
    in().push_text("Q");
    in().push_keys({key::Enter, kSnap});
    // The refused field keeps both the cursor and its content, so the wrong code has to be deleted
    // before the next one is typed.
    in().push_keys({key::Backspace});
    in().push_text("S");
    // This refusal needs an Enter of its own to close it before Backspace reaches the field; the
    // one for the unknown group did not.
    in().push_keys({key::Enter, kSnap, key::Enter, key::Backspace});
    in().push_text("T");
    in().push_keys({key::Enter, key::PgDn, kSnap, key::Enter});
    // Without a group given, the dialog starts with the list of groups, which is why the first
    // snapshot shows the list and not the form.
    ASSERT_TRUE(hr::GENERUJKA(c(), std::nullopt, 2024));
    EXPECT_TRUE(shot_has(0, "GENEROWANIE KALENDARZY DLA WYBRANYCH GRUP")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Brak grupy Qw kalendarzu")) << shots[1];
    EXPECT_TRUE(shot_has(2, "Generowanie nie może odbyć się na podstawie tej samej grupy,")) << shots[2];
    EXPECT_TRUE(shot_has(3, "Wygenerowano rok 2024 dla grupy kalendarzy: S")) << shots[3];
    EXPECT_EQ(rows("S"), 366);
}

}  // namespace

namespace {

// One group with two adjoining years, 2024.01.01 to 2025.12.31. Steps of a month or a year can
// thus be tried both inside the rows and past either end.
class RegisterPieces : public CalendarScreens {
protected:
    void SetUp() override {
        CalendarScreens::SetUp();
        group("S");
        ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
        ASSERT_EQ(hr::generate_year("S", 2025, {}), 365);
    }
    // Converted to the code page, where a frame character or a Polish letter is one byte, so that
    // the offsets given to substr are screen columns. In UTF-8 they would drift after the first
    // such character.
    std::string row(int r) { return rt::utf8_to_cp852(c().screen_text(r)); }
};

TEST_F(RegisterPieces, HeaderGridAndDayFollowTheMonth) {
    // The colours must be declared before take_calendar_colours() reads them. Three different
    // values are used so that the checks further down can tell the day types apart.
    rt::memvars().declare_public("C_K") = rt::Value("R/N");
    rt::memvars().declare_public("C_H") = rt::Value("G/N");
    rt::memvars().declare_public("C_S") = rt::Value("W/N");
    hr::take_calendar_colours();
    hr::draw_calendar_day(c(), "S", D(2024, 4, 2), true);
    EXPECT_NE(row(hr::kMonthRow).find("KWIECIEŃ'2024"_cp), std::string::npos) << row(4);
    // April 2024 has 22 weekdays, and Easter Monday falls on the 1st, which leaves 21 working
    // days. At the norm of 8 hours that makes 168.
    EXPECT_NE(row(hr::kMonthRow).find("Ilość dni roboczych: 21"_cp), std::string::npos);
    EXPECT_NE(row(hr::kMonthRow).find("Ilość roboczogodzin: 168"_cp), std::string::npos);
    EXPECT_NE(row(hr::kGroupRow).find("GRUPA: S    NAZWA: Grupa S"), std::string::npos) << row(5);
    EXPECT_NE(row(hr::kGroupRow).find("NORMA DOBOWA: 08:00"), std::string::npos);
    EXPECT_NE(row(hr::kDayRow).find("DZIEŃ: 2024.04.02"_cp), std::string::npos) << row(7);
    EXPECT_NE(row(hr::kDayRow).find("Typ dnia: Roboczy"), std::string::npos);
    EXPECT_NE(row(hr::kPeriodsRow).find("CZAS PRACY:  08:00 - 16:00"), std::string::npos);
    EXPECT_EQ(row(hr::kGridHeadRow).substr(0, 24), "  Poniedz.   Wtorek     ");
    // Monday 1 April in the first cell in the holiday colour, Tuesday framed double.
    EXPECT_EQ(row(11).substr(1, 12), "│2024.04.01║"_cp);
    // Dates in the colours of their types: holiday, working day, free Saturday.
    EXPECT_EQ(c().screen_color(11, 2), "R/N");
    EXPECT_EQ(c().screen_color(11, 13), "W/N");
    // Neighbouring cells share a frame column, so they lie 11 apart and the date in column n
    // starts at 2 + 11 * n. Saturday is n = 5, which gives 57; Tuesday is n = 1, which gives 13.
    EXPECT_EQ(c().screen_color(11, 57), "G/N");
    // Twelve characters are the ten of the date and a frame column on either side. Because that
    // column is shared, the double frame of Tuesday also replaces the right bar of Monday's cell.
    EXPECT_EQ(row(10).substr(12, 12), "╔══════════╗"_cp);
    EXPECT_EQ(row(11).substr(12, 12), "║2024.04.02║"_cp);

    // PgDn leads to 1 May; the header follows.
    auto m = hr::calendar_move("S", D(2024, 4, 2), key::PgDn);
    ASSERT_TRUE(m);
    // The step goes to the first day of the next month and does not keep the day number: 2 April
    // leads to 1 May, not 2 May.
    EXPECT_EQ(m->day, D(2024, 5, 1));
    // The day being left is redrawn without the cursor first, then the new one with it. Drawing a
    // day of another month also brings up that month's header: May has 23 weekdays less the
    // holidays on the 1st, 3rd and 30th, so 20.
    hr::draw_calendar_day(c(), "S", D(2024, 4, 2), false);
    hr::draw_calendar_day(c(), "S", m->day, true);
    EXPECT_NE(row(hr::kMonthRow).find("MAJ'2024   Ilość dni roboczych: 20"_cp), std::string::npos) << row(4);
    // Ctrl+F2: the same day a year on.
    m = hr::calendar_move("S", D(2024, 5, 1), key::CtrlF1 - 1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->day, D(2025, 5, 1));
    EXPECT_EQ(m->message, "");
}

// The month's counts are not recounted when the day is written. RP_KALEN raises day_changed, and
// the next drawing of the day without the cursor recounts and clears the flag. The order draw,
// write, draw is therefore part of what is tested.
TEST_F(RegisterPieces, AFreedDayLowersTheMonthCountsAtOnce) {
    hr::draw_calendar_day(c(), "S", D(2024, 4, 2), true);
    hr::CalendarDay d = *day("S", D(2024, 4, 2));
    d.hours = {};
    d.type = 'O';
    ASSERT_TRUE(hr::RP_KALEN("S", D(2024, 4, 2), d));
    EXPECT_TRUE(hr::calendar_screen_state().day_changed);
    hr::draw_calendar_day(c(), "S", D(2024, 4, 2), false);  // the cursor leaves the day
    // One working day of 8 hours is gone: 21 becomes 20 and 168 becomes 160.
    EXPECT_NE(row(hr::kMonthRow).find("Ilość dni roboczych: 20"_cp), std::string::npos) << row(4);
    EXPECT_NE(row(hr::kMonthRow).find("Ilość roboczogodzin: 160"_cp), std::string::npos);
    EXPECT_FALSE(hr::calendar_screen_state().day_changed);
    EXPECT_EQ(row(11).substr(12, 12), "│2024.04.02│"_cp);  // back to the single frame
    // Writing the same values sets nothing.
    ASSERT_TRUE(hr::RP_KALEN("S", D(2024, 4, 2), d));
    EXPECT_FALSE(hr::calendar_screen_state().day_changed);
    // No row exists for this date, and the write reports that with false.
    EXPECT_FALSE(hr::RP_KALEN("S", D(2030, 1, 1), d));
}

// A step that would leave the group's rows lands on the nearest end and returns a message; inside
// the rows the message is empty. So 2025.05.02 plus a year stops at 2025.12.31. Home and End keep
// to the year of the day: End from April 2024 gives 2024.12.31 although 2025 follows. A year on
// from 29 February gives the 28th.
TEST_F(RegisterPieces, NavigationStopsAtTheGroupsEnds) {
    struct Case {
        rt::Date from;
        // The keys for a year on and a year back are written relative to CtrlF1: one less is a
        // year on, two less a year back.
        int key;
        rt::Date to;
        const char* message;
    } cases[] = {
        {D(2024, 4, 2), key::Down, D(2024, 4, 3), ""},
        {D(2024, 4, 2), key::Up, D(2024, 4, 1), ""},
        {D(2024, 4, 2), key::CtrlDown, D(2024, 4, 9), ""},
        {D(2024, 4, 2), key::CtrlUp, D(2024, 3, 26), ""},
        {D(2024, 4, 2), key::End, D(2024, 12, 31), ""},
        {D(2024, 4, 2), key::Home, D(2024, 1, 1), ""},
        {D(2024, 3, 31), key::PgUp, D(2024, 2, 1), ""},
        {D(2024, 2, 29), key::CtrlF1 - 1, D(2025, 2, 28), ""},
        {D(2025, 12, 31), key::Down, D(2025, 12, 31), "Koniec zbioru."},
        {D(2025, 12, 2), key::PgDn, D(2025, 12, 31), "Koniec zbioru."},
        {D(2025, 5, 2), key::CtrlF1 - 1, D(2025, 12, 31), "Koniec zbioru."},
        {D(2024, 1, 1), key::Up, D(2024, 1, 1), "Początek zbioru."},
        {D(2024, 1, 20), key::PgUp, D(2024, 1, 1), "Początek zbioru."},
        {D(2024, 5, 2), key::CtrlF1 - 2, D(2024, 1, 1), "Początek zbioru."},
    };
    for (auto k : cases) {
        auto m = hr::calendar_move("S", k.from, k.key);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->day, k.to) << k.from.ymd().month << "." << k.from.ymd().day << " key " << k.key;
        EXPECT_EQ(m->message, rt::utf8_to_cp852(k.message)) << k.key;
    }
    // A key that is not for navigation gives an empty result, which is different from a step that
    // stays in place with a message.
    EXPECT_FALSE(hr::calendar_move("S", D(2024, 4, 2), key::Enter));
    EXPECT_EQ(hr::first_day("S"), D(2024, 1, 1));
    EXPECT_EQ(hr::last_day("S"), D(2025, 12, 31));
    // A group without days has no last day, and the date returned is empty.
    EXPECT_TRUE(hr::last_day("Q").empty());
}

// Hours are written as hours.minutes. "7.6" means 7.60, and 60 minutes do not exist; "24.1" means
// 24.10, past the end of the day. Both are refused as clock times before the order of the periods
// matters.
TEST_F(RegisterPieces, DayFormRefusesPeriodsOutOfOrderAndClockTimesOutOfTheDay) {
    const std::string later = "Czas zakończenia okresu pracy późniejszy";
    const std::string earlier = "Czas rozpoczęcia okresu pracy wcześniejszy";
    const std::string gap = "Poprzedni okres pracy jest niewypełniony";
    const std::string clock = "Czas należy podać w systemie godzinowym";
    struct Case {
        hr::DayHours before;
        // One step reaches the start of the first period, two its end, three the start of the
        // second, so field i of the hours is i + 1 steps away.
        int downs;  // from " Praca" to the field
        const char* typed;
        std::string refusal;
        bool box;  // a reason of two lines comes in a box first
    } cases[] = {
        {{8, 16, 0, 0, 0, 0, 0, 0}, 3, "15.", earlier, true}, {{8, 12, 13, 16, 0, 0, 0, 0}, 2, "14.", later, true},
        {{8, 16, 0, 0, 0, 0, 0, 0}, 5, "17.", gap, false},    {{8, 16, 0, 0, 0, 0, 0, 0}, 2, "7.6", clock, false},
        {{8, 16, 0, 0, 0, 0, 0, 0}, 2, "24.1", clock, false},
    };
    for (const auto& k : cases) {
        shots.clear();
        hr::CalendarDay d{k.before, ' '};
        for (int i = 0; i < k.downs; ++i) in().push_key(key::Down);
        in().push_text(k.typed);
        // Enter tries to leave the field and sets off the refusal, so the snapshot has to follow
        // it directly.
        in().push_keys({key::Enter, kSnap});
        // The box takes a key of its own. Without this Enter, the Esc below would be spent on the
        // box and the form would still be waiting.
        if (k.box) in().push_key(key::Enter);
        in().push_key(key::Esc);
        EXPECT_FALSE(hr::GT_KALEN(c(), "S", D(2024, 4, 2), d)) << k.typed;
        ASSERT_EQ(shots.size(), 1u) << k.typed;
        if (k.box)
            EXPECT_TRUE(shot_has(0, k.refusal)) << shots[0];
        else
            EXPECT_NE(shots[0].rfind(k.refusal), std::string::npos) << shots[0];
        // A form left with Esc must give back the hours it was called with, even though a new
        // value had been typed.
        EXPECT_EQ(d.hours, k.before);
    }
}

TEST_F(RegisterPieces, DayFormWorkOffMakesAHolidayAndAnEmptyFirstPeriodToo) {
    hr::CalendarDay d = *day("S", D(2024, 4, 2));
    // Space on the focused "Praca" box takes the mark off, and the form selects the holiday button
    // by itself, as the second snapshot shows.
    in().push_keys({kSnap, key::Space, kSnap, key::PgDn});
    ASSERT_TRUE(hr::GT_KALEN(c(), "S", D(2024, 4, 2), d));
    EXPECT_TRUE(shot_has(0, "Dzień: 2024.04.02    Kalendarz grupy: S"));
    EXPECT_TRUE(shot_has(0, "[X] Praca"));
    EXPECT_TRUE(shot_has(1, "[ ] Praca"));
    EXPECT_TRUE(shot_has(1, "(*) Święto"));
    EXPECT_EQ(d.type, 'W');
    EXPECT_TRUE(hr::is_day_off(d.hours));

    d = *day("S", D(2024, 4, 2));
    in().push_keys({key::Down, key::Down});
    in().push_text("8.");
    in().push_keys({key::Enter, key::PgDn});
    ASSERT_TRUE(hr::GT_KALEN(c(), "S", D(2024, 4, 2), d));
    // The end of the first period was set to 8, equal to its start. A period from 8 to 8 has no
    // length, so the day counts as not worked and becomes a holiday.
    EXPECT_EQ(d.type, 'W');
    EXPECT_EQ(hr::day_hours(d.hours), 0);

    // A free day chosen by its radio button keeps the hours given.
    d = *day("S", D(2024, 4, 2));
    // Ten steps pass the eight hour fields and reach the button that stands for type 'O'. Unlike
    // switching "Praca" off, choosing it leaves the 8 hours in place.
    for (int i = 0; i < 10; ++i) in().push_key(key::Down);
    in().push_keys({key::Space, key::PgDn});
    ASSERT_TRUE(hr::GT_KALEN(c(), "S", D(2024, 4, 2), d));
    EXPECT_EQ(d.type, 'O');
    EXPECT_EQ(hr::day_hours(d.hours), 8);
}

}  // namespace

namespace {

// The norm of 7.30 is seven hours and thirty minutes, not 7.3 hours; the heading of the printed
// group shows it as 07:30.
class CalendarPrint : public CalendarScreens {
protected:
    void SetUp() override {
        CalendarScreens::SetUp();
        group("S");
        group("T", 7.30);
        ASSERT_EQ(hr::generate_year("S", 2024, {}), 366);
        ASSERT_EQ(hr::generate_year("T", 2024, {}), 366);
    }
};

TEST_F(CalendarPrint, MonthsAndGroupsWithTitles) {
    EXPECT_EQ(hr::print_month("2024/04"), std::make_pair(2024, 4));
    // The text must be exactly yyyy/mm: a year out of range, months 13 and 00, another separator,
    // a short year and a trailing blank are each refused.
    for (const char* bad : {"3024/04", "2024/13", "2024/00", "2024-04", "24/04", "2024/4 "})
        EXPECT_FALSE(hr::print_month(bad)) << bad;

    auto job = hr::calendar_print_job({2024, 4, 2024, 4, {"S  "}});
    EXPECT_EQ(job.title, "Kalendarz grupy S");
    EXPECT_EQ(job.subtitle, "Za miesiąc 2024/04"_cp);
    ASSERT_GT(job.lines.size(), 3u);
    EXPECT_EQ(job.lines[0], "Grupa: S Grupa S dobowa norma czasu pracy: 08:00");
    // The rule is as wide as the month's grid: seven cells of 11 characters with 8 bars make 85.
    EXPECT_EQ(job.lines[1], std::string(85, '-'));
    EXPECT_EQ(job.lines[2], "KWIECIEŃ'2024          Dni: 21          rbg: 168.00"_cp);

    // Two groups over a range that runs past the generated year: only the months with rows.
    job = hr::calendar_print_job({2024, 12, 2025, 2, {"S  ", "T  "}});
    EXPECT_EQ(job.title, "Kalendarz grup S,T");
    EXPECT_EQ(job.subtitle, " od 2024/12 do 2025/02");
    int months = 0;
    // rfind with position 0 tests whether the line starts with the month's name. Two hits mean one
    // December for each of the two groups.
    for (const auto& l : job.lines) months += l.rfind("GRUDZIEŃ'2024"_cp, 0) == 0;
    EXPECT_EQ(months, 2);
    // January lies inside the range asked for, but no rows exist for it, so not even its heading
    // is printed.
    for (const auto& l : job.lines) EXPECT_EQ(l.find("STYCZEŃ'2025"_cp), std::string::npos);
    EXPECT_NE(std::find(job.lines.begin(), job.lines.end(), "Grupa: T Grupa T dobowa norma czasu pracy: 07:30"),
              job.lines.end());
}

TEST_F(CalendarPrint, PrintsThroughTheListPrintOnceThereIsOne) {
    hr::reset_calendar_print_seams();  // the printing module installs its own when it registers
    in().push_keys({kSnap, key::Enter});
    EXPECT_EQ(hr::PRINTKA(c(), false), 0);
    EXPECT_TRUE(shot_has(0, "Ta funkcja nie jest jeszcze dostępna"));

    std::vector<hr::CalendarPrintJob> printed;
    // The sink takes the place of the real print: it keeps a copy of the job and returns the
    // number of lines, which lets PRINTKA return more than 0.
    hr::set_calendar_print_sink([&](const hr::CalendarPrintJob& j) {
        printed.push_back(j);
        return static_cast<int>(j.lines.size());
    });
    hr::set_calendar_bold_codes([] { return std::make_pair(std::string("~~BON   "), std::string("~~BOFF  ")); });
    // Today lies in 2026 while the HR year is set to 2024. The range offered combines the two, the
    // month of today and the HR year, which gives 2024/04.
    hr::calendar_screen_state().today = [] { return D(2026, 4, 15); };
    auto up = hr::INICKADUP();
    up[3] = rt::Value::number(2024, 4, 0);
    ASSERT_TRUE(hr::ZAPKADRYUP(up));
    // Outside the register every group is marked at the start: Enter prints them all.
    in().push_keys({key::PgDn, key::Enter});
    EXPECT_GT(hr::PRINTKA(c(), true), 0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, "Kalendarz grup S,T");
    printed.clear();
    // The months offered (the open HR year with this month) accepted; "all" unmarked, T marked.
    in().push_keys({key::PgDn, key::Space, key::Down, key::Down, key::Space, key::Enter});
    EXPECT_GT(hr::PRINTKA(c(), true), 0);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].preview);
    EXPECT_EQ(printed[0].title, "Kalendarz grupy T");
    EXPECT_EQ(printed[0].subtitle, "Za miesiąc 2024/04"_cp);
    {
        // Standing on a group in the register, that group is marked at the start.
        std::vector<hr::CalendarPrintJob> again;
        // A second list is used because printed[0] is still needed for the bold check at the end.
        hr::set_calendar_print_sink([&](const hr::CalendarPrintJob& j) {
            again.push_back(j);
            return static_cast<int>(j.lines.size());
        });
        // Opening the groups table makes it the current work area. The print takes its starting
        // mark from the row this area stands on, so the loop below has to stop on T first.
        ASSERT_TRUE(hr::KELPOPEN(hr::kKalengrId));
        auto& groups = rt::dbf::Workspace::instance().current();
        for (groups.go_top();
             !groups.eof() && rt::fmt::trim_blanks(groups.get_text(groups.field_index("GRUPA"))) != "T";
             groups.skip()) {}
        ASSERT_FALSE(groups.eof());
        in().push_keys({key::PgDn, key::Enter});
        EXPECT_GT(hr::PRINTKA(c(), true), 0);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].title, "Kalendarz grupy T");
    }
    bool bold = false;
    // 1 April is a holiday, so its date must stand directly between the two bold codes.
    for (const auto& l : printed[0].lines) bold = bold || l.find("~~BON   2024.04.01~~BOFF  ") != std::string::npos;
    EXPECT_TRUE(bold);
}

}  // namespace

namespace {

// Starts with empty tables, so that a test decides how much the register finds. The date and the
// HR year are fixed so that it opens on April 2024.
class CalendarRegister : public CalendarScreens {
protected:
    void SetUp() override {
        CalendarScreens::SetUp();
        hr::calendar_screen_state().today = [] { return D(2024, 4, 15); };
        auto up = hr::INICKADUP();
        up[3] = rt::Value::number(2024, 4, 0);
        ASSERT_TRUE(hr::ZAPKADRYUP(up));
    }
    std::string row(int r) { return rt::utf8_to_cp852(c().screen_text(r)); }
    // The arguments are taken by value, so whatever the called function writes into them is lost
    // to the caller. Calls whose changed arguments matter use a vector of their own further down.
    rt::Value call_cb(const char* name, std::vector<rt::Value> args) { return rt::functions().call(name, args); }
};

TEST_F(CalendarRegister, AFreshDataSetGetsAGroupAndItsYearThenTheMonthOfTheHrYear) {
    // "Brak grup kalendarza." then the add-group dialog; no April 2024: the question, "Tak", the generation form.
    in().push_keys({kSnap, key::Enter});
    in().push_text("S");
    in().push_keys({key::Enter});
    in().push_text("Stała");
    // PgDn saves the group, the snapshot catches the question, Enter takes its default "Tak", PgDn
    // accepts the generation form and the last Enter dismisses the closing text.
    in().push_keys({key::PgDn, kSnap, key::Enter, key::PgDn, key::Enter});
    int engine_runs = 0;
    // The lambda stands in for the table engine and runs while the register has its tables open
    // and its variables set. A failed ASSERT inside it leaves just the lambda, and engine_runs
    // proves afterwards that it was called at all.
    ASSERT_TRUE(hr::run_calendar_register(c(), [&] {
        ++engine_runs;
        // What the engine does: the header, the key bar set-up, the current row highlighted.
        EXPECT_EQ(rt::memvars().find("ZBS")->text(), "KALEN");
        c().write_at(6, 2, "1 Kartoteka pracownikow");  // what a menu leaves under the register
        call_cb("NAGKALEN", {});
        // Filled with a value that is not a number, so that the zeros checked below can only come
        // from STR_KALEN.
        rt::memvars().declare_private("AM_K", rt::Value::array(rt::Array(10, rt::Value("x"))));
        call_cb("STR_KALEN", {rt::Value("M")});
        EXPECT_EQ(rt::memvars().find("AM_K")->array_items()[3].number(), 0);
        EXPECT_EQ(rt::memvars().find("AM_K")->array_items()[5].number(), 0);
        call_cb("DS_KALEN", {rt::Value::integer(7), rt::Value("Z"), rt::Value(true)});
        EXPECT_NE(row(0).find("KALENDARZ DNI WOLNYCH"), std::string::npos);
        EXPECT_EQ(row(6).find("Kartoteka"), std::string::npos) << row(6);
        EXPECT_NE(row(hr::kMonthRow).find("KWIECIEŃ'2024   Ilość dni roboczych: 21   Ilość roboczogodzin: 168.00"_cp),
                  std::string::npos)
            << row(4);
        // The cursor starts on the first day of the month, although today is set to the 15th.
        EXPECT_NE(row(hr::kDayRow).find("DZIEŃ: 2024.04.01"_cp), std::string::npos) << row(7);
        // PgDn through the register's month step; Ctrl+F2 runs past the last generated day.
        rt::eval_block(rt::memvars().find("PGDNUP")->block(), {rt::Value("N")});
        EXPECT_NE(row(hr::kMonthRow).find("MAJ'2024   Ilość dni roboczych: 20"_cp), std::string::npos) << row(4);
        // A year on from 1 May 2024 would be in 2025, which was not generated, so the cursor stops
        // on the last day there is. The key still counts as handled.
        EXPECT_TRUE(hr::calendar_key(c(), key::CtrlF1 - 1));
        EXPECT_EQ(hr::calendar_screen_state().day, D(2024, 12, 31));
        EXPECT_TRUE(hr::calendar_key(c(), key::Home));
        EXPECT_EQ(hr::calendar_screen_state().day, D(2024, 1, 1));
        // A day made free in the form lowers the month's counts as soon as the cursor leaves it.
        EXPECT_TRUE(hr::calendar_key(c(), key::CtrlDown));  // Monday 8 January
        rt::Value values;
        // US_KALEN fills the fourth argument with the day's values, GT_KALEN edits them and
        // RP_KALEN writes them back. The three calls must share this one vector, passed as a span,
        // for the changes to carry over. Items 0 to 7 are the hours and item 8 is the type.
        std::vector<rt::Value> args{rt::Value("A"), rt::Value(), rt::Value(), values};
        rt::functions().call("US_KALEN", std::span<rt::Value>(args));
        ASSERT_TRUE(args[3].is_array());
        EXPECT_EQ(args[3].array_items()[0].number(), 8);
        in().push_keys({key::Space, key::PgDn});
        rt::functions().call("GT_KALEN", std::span<rt::Value>(args));
        EXPECT_EQ(args[3].array_items()[8].text(), "W");
        // The row is locked around the write here, since the code that normally surrounds this
        // call is replaced by the lambda.
        ASSERT_TRUE(ws().area(ws().area_of("KALEN")).lock_record(0));
        rt::functions().call("RP_KALEN", std::span<rt::Value>(args));
        ws().area(ws().area_of("KALEN")).unlock_all();
        call_cb("DS_KALEN", {rt::Value::integer(7), rt::Value("Z"), rt::Value(false)});
        // January 2024 has 23 weekdays less New Year's Day, so 22. With the 8th made free 21
        // remain, and 21 * 8 is 168.
        EXPECT_NE(row(hr::kMonthRow).find("STYCZEŃ'2024   Ilość dni roboczych: 21   Ilość roboczogodzin: 168.00"_cp),
                  std::string::npos)
            << row(4);
    }));
    EXPECT_EQ(engine_runs, 1);
    EXPECT_TRUE(shot_has(0, "Brak grup kalendarza."));
    EXPECT_TRUE(shot_has(1, "Brak kalendarza dla grupy S na miesiąc 2024/04"));
    EXPECT_TRUE(shot_has(1, "Czy wygenerować?"));
    EXPECT_EQ(ws().area_of("KALEN"), 0);  // closed again
    // Reads the table again after the register has closed it, which shows that the change reached
    // the file and not just the screen.
    EXPECT_EQ(day("S", D(2024, 1, 8))->type, 'W');
}

// The register's print and preview hooks go through the print dispatcher to the calendar print, which first asks
// for its range (left here with Esc: nothing printed, which the dispatcher says).
TEST_F(CalendarRegister, PrintGoesThroughTheDispatcher) {
    group("S");
    // A single day in April 2024 is enough for the register to find the month, so no question
    // about generating it comes up.
    put_day("S", D(2024, 4, 1), {{}, 'R'});
    int printed = 0;
    hr::set_calendar_print_sink([&](const hr::CalendarPrintJob&) { return ++printed; });
    int engine_runs = 0;
    ASSERT_TRUE(hr::run_calendar_register(c(), [&] {
        ++engine_runs;
        for (const char* hook : {"CZYM_DRUK", "CZYM_PRZEG"}) {
            SCOPED_TRACE(hook);
            alerts.clear();
            const rt::Value* block = rt::memvars().find(hook);
            ASSERT_TRUE(block != nullptr && block->is_block());
            in().push_keys({key::Esc});
            rt::eval_block(*block);
            // An empty queue proves that the range dialog opened and took the Esc. The message
            // alone could also come from a print that never asked.
            EXPECT_EQ(in().pending(), 0u) << "the range was asked";
            EXPECT_EQ(alerts, std::vector<std::string>{"Brak danych do wydruku!"});
        }
    }));
    EXPECT_EQ(engine_runs, 1);
    EXPECT_EQ(printed, 0);
}

TEST_F(CalendarRegister, NoWordToGenerateNoRegister) {
    group("S");
    // Right moves from the default "Tak" to "Nie". Refusing is not an error: the register returns
    // true, but the engine is not started.
    in().push_keys({key::Right, key::Enter});
    int engine_runs = 0;
    EXPECT_TRUE(hr::run_calendar_register(c(), [&] { ++engine_runs; }));
    EXPECT_EQ(engine_runs, 0);
    EXPECT_EQ(rows("S"), 0);
}

}  // namespace
