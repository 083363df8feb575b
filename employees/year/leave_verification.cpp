/*
 * Asks what to recompute, then runs the leave verification for the current employee. An
 * explanation and a form with two check boxes and a starting year come first, and leaving either
 * one returns false before anything is recomputed. The answers go to WERYURLOP together with the
 * last year; its false result becomes a message, while the function itself still returns true.
 */
#include "employees/year/leave_verification.hpp"

#include <string>

#include "employees/today.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

bool is_true(const Value& v) { return v.is_logical() && v.logical(); }

}  // namespace

bool WE1URLGLOB(rt::Console& c) {
    const std::string what =
        "Funkcja nalicza dla bieżącego pracownika urlop wykorzystany;w bieżącym roku kadrowym na podstawie ewidencji "
        "absencji,;urlop dodatkowy na podstawie ewidencji urlopów oraz opcjonalnie;urlopy należne i/lub urlopy "
        "pozostałe do wykorzystania;narastająco od podanego roku. Funkcja nie zmienia zapisów;wprowadzonych ręcznie "
        "(pole \"ZmR\" oznaczone \"X\")"_cp;
    if (alert(c, what, {"Przerwij", "Kontynuuj"}, 1) != 2) return false;

    Value due(false), remaining(false), year = Value::number(2004, 4, 0);
    // The condition on the year reads both boxes by reference, so it follows ticks made while the
    // form is open and holds once either box is on.
    FormFields f{
        check_box_field(due, 0, 0, " Naliczać urlopy należne"_cp, CheckBoxText::After),
        check_box_field(remaining, 1, 0, " Naliczać ilość urlopu pozostałą do wykorzystania"_cp, CheckBoxText::After),
        ALERTGET(
            rt::GetSetBlock::of(year), "ROK", "9999",
            [&due, &remaining](BGet&, bool) { return is_true(due) || is_true(remaining); }, {},
            "Rok, od kiedy liczyć urlopy: "_cp, "", "", {}, 2, 0),
        BUTTONOK({}, "", 4, 0), BUTTONCANCEL({}, "", 4, 8)};
    AlertArgs a;
    a.message = "Podaj zakres działania weryfikacji"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return false;

    Value hr_year = KADRYUP(4);
    // Without a number from KADRYUP, today's year ends the range.
    if (!hr_year.is_number()) hr_year = Value::number(today().ymd().year, 4, 0);
    bool done = false;
    {
        // The whole screen is kept before the progress box is drawn and put back after the run, so
        // a failure message appears over the original picture.
        const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
        ODOMETER1(c, "", "Proszę czekać. Trwa weryfikacja urlopów"_cp, 1, 0);
        done = WERYURLOP(is_true(due), is_true(remaining), static_cast<int>(year.number()),
                         static_cast<int>(hr_year.number()));
        c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    }
    if (!done) alert(c, "Nie udało się zapisać ilości urlopu w Kartotece Pracowników;Proszę spróbować jeszcze raz"_cp);
    return true;
}

}  // namespace hr
