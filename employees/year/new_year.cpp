/*
 * Runs the passes over the employee table: closing an HR year, verifying seniority and verifying
 * leave. A pass opens its tables as a group, works from a list of record numbers, places PRACOW on
 * each record in turn and collects the numbers of employees whose work failed, all under one
 * operation journal. Questions and progress reach the passes as callbacks, so the drawing stays in
 * the dialog functions that call them. Closing stores the new year only after every employee
 * succeeded, which is why a failed run can be repeated for the same year.
 */
#include "employees/year/new_year.hpp"

#include <algorithm>
#include <cstdint>

#include "catalog/journal.hpp"
#include "catalog/opener.hpp"
#include "employees/leave/leave_balances.hpp"
#include "employees/leave/leave_driver.hpp"
#include "employees/register_support.hpp"
#include "employees/today.hpp"
#include "employees/year/year_end.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;

using rt::dbf::ws;
using rt::fmt::trimmed;
int year_of(rt::Date d) { return rt::fmt::year(d); }

constexpr int kPracow = 150, kDaneroku = 151;
constexpr int kEmployed = 1;  // PRNREK: ZWOLN + NREWID

struct TableId {
    int id;
    const char* alias;
};
// ToItself is a preference: when exclusive use cannot be had, the tables are opened shared and the
// pass still runs.
enum class Use { Shared, ToItself };
// The tables a function needs, those not open yet opened together and closed again when it ends. A pass over the
// firm takes them to itself when nobody has them open (its warning asks that nobody else works meanwhile): its
// writes then need no locks, and its journal keeps each table once instead of every record; otherwise it works
// on them shared, as the others do.
class OpenTogether {
public:
    // Only tables whose alias has no work area yet are opened and remembered; those the caller
    // already holds are neither reopened nor closed here. With nothing left to open, the group is
    // ready at once.
    explicit OpenTogether(std::vector<TableId> tables, Use use = Use::Shared) {
        for (const TableId& t : tables)
            if (ws().area_of(t.alias) == 0) opened_.push_back(t.id);
        ok_ = opened_.empty();
        if (!ok_ && use == Use::ToItself && tables_free(opened_)) {
            ok_ = KELPOPENALL(opened_, "XE");
            // The failed exclusive attempt is closed as a whole before the shared one starts, so
            // no table of a half-opened group stays behind in exclusive use.
            if (!ok_) close();
        }
        if (!ok_) ok_ = KELPOPENALL(opened_);
        if (!ok_) close();
    }
    ~OpenTogether() { close(); }
    // A copy would hold the same ids and close the same tables a second time.
    OpenTogether(const OpenTogether&) = delete;
    OpenTogether& operator=(const OpenTogether&) = delete;
    bool ok() const { return ok_; }
    void close() {
        std::vector<IdOrAlias> what(opened_.begin(), opened_.end());
        KELPCLOSEALL(what);
    }
    // Closed and forgotten: what the function opened for itself is closed now, not at its end.
    void close_now() {
        close();
        // Without emptying the list, the destructor would name these tables again at the end of
        // the function.
        opened_.clear();
    }

private:
    std::vector<int> opened_;
    bool ok_ = false;
};

constexpr TableId kGroups{kKalengrId, "KALENGR"}, kDays{kKalenId, "KALEN"}, kAbsences{kAbsencId, "ABSENC"},
    kHistory{157, "POPS"}, kPrevious{158, "POPZ"}, kLeave{kUrlopId, "URLOP"}, kEmployees{kPracow, "PRACOW"},
    kYearly{kDaneroku, "DANEROKU"};

// The record numbers of the employed persons in number order.
std::vector<std::uint32_t> employed() {
    // Record numbers are gathered before the work begins, so a pass does not depend on where the
    // work on one employee leaves PRACOW or its order.
    std::vector<std::uint32_t> out;
    auto& wa = rt::dbf::needed_area("PRACOW");
    wa.set_order(kEmployed);
    const int f = wa.field_index("ZWOLN");
    // ZWOLN stands in front of NREWID in this order, so the records with a blank ZWOLN lie
    // together and the walk can stop at the first other value.
    for (wa.seek(Value(std::string(" ")), true); !wa.eof() && wa.get_text(f) == " "; wa.skip())
        out.push_back(wa.recno());
    return out;
}

// Copied values, so they stay the same when PRACOW is moved during the work on the employee.
struct Person {
    std::string number, first_name, surname, group;
    rt::Date hire, dismissal;
};
Person person(rt::dbf::WorkArea& wa) {
    auto text = [&](const char* f) { return wa.get_text(wa.field_index(f)); };
    return {text("NREWID"),
            text("IMIE"),
            text("NAZWISKO"),
            text("KALEN"),
            wa.get_date(wa.field_index("D_DEZA")),
            wa.get_date(wa.field_index("D_ZW"))};
}

// The store is read again here; a value that is not a number gives 0.
int open_hr_year() {
    const Value v = KADRYUP(4, true);
    return v.is_number() ? static_cast<int>(v.number()) : 0;
}

// Closes year - 1 for the current employee and writes the entitlement of `year`. False when a row could not be
// deleted or written.
bool close_year_of(const Person& p, int year, int& mode, const CarryQuestion& ask) {
    const double norm = group_daily_norm(p.group);
    // The old balance goes first, because DOPISZBZ leaves a year end alone and reports failure
    // when an automatic BZ row is still there. A refused deletion therefore ends the work on this
    // employee.
    if (!USUNURLOP(p.number, "BZ ", year - 1, year)) return false;
    // DOPISZBZ does not close its last year: for `year` 2025 it gets 2024 and 2025 and writes at
    // most the one balance dated 31 December 2024. From here a failure is remembered in `ok` while
    // the next steps still run.
    bool ok = DOPISZBZ(p.number, p.hire, p.dismissal, year - 1, year, norm);
    ok = carry_additional(year, p.number, mode, ask) && ok;
    ok = recount_leave_counters(p.number, year) && ok;
    // The entitlement rows of the new year are removed before NALICZURLOP runs; if that is
    // refused, nothing is added beside what remained.
    if (!USUNURLOP(p.number, "UN ", year, year)) return false;
    NALICZURLOP(year, year, norm);
    return ok;
}

// The calendar groups without a calendar day for 31 December of the year.
std::vector<std::string> groups_without(int year) {
    std::vector<std::string> out;
    auto& groups = rt::dbf::needed_area("KALENGR");
    auto& days = rt::dbf::needed_area("KALEN");
    const int f_group = groups.field_index("GRUPA");
    // The day is looked up by group followed by the date as yyyymmdd, so for 2025 the key ends in
    // 20251231. A calendar generated for only part of the year counts as missing.
    const std::string last = rt::fmt::dtos(rt::Date::from_ymd(year, 12, 31));
    for (groups.go_top(); !groups.eof(); groups.skip()) {
        // The group is used at full width in the key, since the date must start right after the
        // padding; only the name for the message is trimmed.
        const std::string g = groups.get_text(f_group);
        if (!days.seek(Value(g + last), false)) out.push_back(trimmed(g));
    }
    return out;
}

// The employees whose data could not be written, when there are any.
void failed_message(rt::Console& c, const std::vector<std::string>& failed) {
    if (failed.empty()) return;
    alert(c, "Nie udało się zapisać danych pracowników:"_cp + message_list(failed, "") +
                 ";Proszę powtórzyć weryfikację."_cp);
}

}  // namespace

// With 2024 open and today in 2025 this gives 2025; with 2025 open it gives 0 until 2026 begins,
// so a year cannot be opened ahead of time.
int year_to_open(int open_year, int today_year) { return open_year + 1 <= today_year ? open_year + 1 : 0; }

std::string message_list(const std::vector<std::string>& codes, const std::string& quote, std::size_t width) {
    std::string out;
    std::size_t line = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const std::string piece = quote + codes[i] + quote + (i + 1 < codes.size() ? ", " : "");
        // The separator counts towards the width. With width 48 and six-character codes without
        // quotes, each piece but the last takes 8, so six fill a line (48 is not greater than 48)
        // and the seventh starts a new one. A piece longer than the width is not split. Lengths
        // are in bytes.
        if (i == 0 || line + piece.size() > width) {
            out += ';';
            line = 0;
        }
        out += piece;
        line += piece.size();
    }
    return out;
}

std::string missing_calendar_message(const std::vector<std::string>& groups) {
    if (groups.empty()) return {};
    // One group needs the singular "grupy", several the plural "grup".
    return "Proszę wygenerować kalendarz na nowy rok dla grup"_cp + (groups.size() == 1 ? "y" : "") + ":" +
           message_list(groups, "\"");
}

int next_hr_year() { return year_to_open(open_hr_year(), year_of(today())); }

YearClosing close_hr_year(int year, const CarryQuestion& ask, const YearProgress& progress) {
    YearClosing out;
    OpenTogether tables({kGroups, kDays, kAbsences, kHistory, kLeave, kEmployees}, Use::ToItself);
    // Nothing has been changed at this point, and `ran` stays false to tell the caller so.
    if (!tables.ok()) return out;
    out.ran = true;
    // One mode serves the whole firm: an answer "for all" stays in force for the employees after
    // it, while a plain yes or no only becomes the preselected answer of the next question.
    int mode = kCarryYes;
    auto& wa = rt::dbf::needed_area("PRACOW");
    const std::vector<std::uint32_t> people = employed();
    OperationJournal journal("Zamknięcie roku kadrowego "_cp + std::to_string(year - 1),
                             "Pracujący: "_cp + std::to_string(people.size()), "PRACOW");
    journal.keep_tables_whole();
    for (std::size_t i = 0; i < people.size(); ++i) {
        wa.go_to(people[i]);
        const Person p = person(wa);
        if (progress)
            progress(trimmed(p.number) + " " + trimmed(p.first_name) + " " + trimmed(p.surname), i, people.size());
        // A failure does not stop the loop, so the list names everyone who has to be looked at,
        // and not just the first.
        if (!close_year_of(p, year, mode, ask)) out.failed.push_back(trimmed(p.number));
        wa.go_to(people[i]);
    }
    // Every row is written; the year marked open belongs to the same operation: a crash anywhere leaves the old
    // year open with its rows, or the new one with its.
    if (out.failed.empty()) {
        Items items = INICKADUP();
        // Index 3 is the entry KADRYUP(4) gives back as the open year; a shorter list is widened
        // so that it exists.
        if (items.size() < 4) items.resize(4);
        items[3] = Value::number(year, 4, 0);
        const std::string flag = store_file("kadryup.mem");
        // The journal has to be given the store file before ZAPKADRYUP writes it, while the file
        // still has its old content.
        OperationJournal::keep_file(rt::fs::native_path(flag).string());
        out.stored = ZAPKADRYUP(items);
    }
    // The journal is left unfinished in one case: every employee succeeded but the year could not
    // be stored. When some employees failed it is finished, and the rows of the others stay for
    // the repeated run.
    if (!out.failed.empty() || out.stored) journal.finish();
    // Read again whether or not the write succeeded, so that later readers of the year go by the
    // store.
    KADRYUP(4, true);
    // Missing calendars do not hold up the closing; they are only reported.
    out.groups = groups_without(year);
    return out;
}

void NROK(rt::Console& c) {
    RT_PROC("NROK");
    // Read again: another station may have opened the year meanwhile.
    const int open_year = open_hr_year();
    const int year = year_to_open(open_year, year_of(today()));
    // `year` is 0 when there is nothing to open; the title then names the year after the open one.
    RAMA("Nowy rok kadrowy "_cp + std::to_string(year != 0 ? year : open_year + 1));
    if (year == 0) {
        alert(c, "ROK "_cp + std::to_string(open_year) + " JUŻ ZOSTAŁ OTWARTY !!!"_cp);
        return;
    }
    const std::string warning =
        "Funkcja wylicza dla  wszystkich  pracowników  pracujących;ilość urlopu pozostałego do wykorzystania w "
        "bieżącym roku;kadrowym i zapisuje tę ilość jako BZ w ewidencji urlopów.;Funkcja nalicza  urlop należny  na "
        "cały nowy rok kadrowy.;Proponujemy, aby wcześniej wykonać kopię zabezpieczającą.;W czasie  zamykania roku "
        "nikt inny  nie powinien pracować;z systemem DOVUR!"_cp;
    // The first button, which aborts, is preselected; any answer but the second leaves without
    // changes.
    if (alert(c, warning, {"Przerwij", "Kontynuuj"}, 1) != 2) return;

    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    const YearClosing done =
        close_hr_year(year, carry_question(c), [&c](const std::string& who, std::size_t i, std::size_t n) {
            ODOMETER1(c, "Proszę czekać. Trwa zamknięcie roku"_cp, who, static_cast<double>(n), static_cast<double>(i));
        });
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    if (!done.ran) return;
    const std::string groups = missing_calendar_message(done.groups);
    if (!groups.empty()) alert(c, groups);
    // `stored` and `failed` exclude each other, because storing is tried only with an empty
    // `failed`. The last branch therefore means that the rows were written but the year was not.
    if (done.stored)
        alert(c, "Rok "_cp + std::to_string(year - 1) + " został zamknięty pomyślnie"_cp);
    else if (!done.failed.empty())
        alert(c, "Nie udało się zamknąć roku dla pracowników:"_cp + message_list(done.failed, "") +
                     ";Proszę powtórzyć zamknięcie roku."_cp);
    else
        alert(c, "Nie udało się zapisać roku kadrowego;Proszę powtórzyć zamknięcie roku."_cp);
}

std::optional<std::vector<std::string>> verify_seniority_of_employed(const YearProgress& progress) {
    OpenTogether tables({kEmployees, kPrevious, kHistory, kAbsences, kGroups, kLeave}, Use::ToItself);
    if (!tables.ok()) return std::nullopt;
    const Value y = KADRYUP(4);
    // A stored year that is missing, zero or negative is replaced by today's year.
    const int year = y.is_number() && y.number() > 0 ? static_cast<int>(y.number()) : year_of(today());
    auto& wa = rt::dbf::needed_area("PRACOW");
    const std::vector<std::uint32_t> people = employed();
    std::vector<std::string> failed;
    OperationJournal journal("Weryfikacja stażu pracy"_cp, "Pracujący: "_cp + std::to_string(people.size()), "PRACOW");
    journal.keep_tables_whole();
    for (std::size_t i = 0; i < people.size(); ++i) {
        wa.go_to(people[i]);
        const std::string number = wa.get_text(wa.field_index("NREWID"));
        if (progress) progress(trimmed(number), i, people.size());
        if (!WERYSTAZ()) failed.push_back(trimmed(number));
        wa.go_to(people[i]);
        // Comes after WERYSTAZ, which writes D_ST, so the seniority date is already renewed when
        // the entitlement is computed. It also runs for an employee whose seniority could not be
        // written.
        LICZURLOP(number, year);
    }
    journal.finish();
    return failed;
}

void WESTGLOB(rt::Console& c) {
    RT_PROC("WESTGLOB");
    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    const auto failed = verify_seniority_of_employed([&c](const std::string&, std::size_t i, std::size_t n) {
        ODOMETER1(c, "", "Proszę czekać. Trwają obliczenia."_cp, static_cast<double>(n), static_cast<double>(i));
    });
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    // An empty optional means the pass did not run, an empty list that nobody failed; neither
    // shows a message.
    if (failed) failed_message(c, *failed);
}

std::optional<std::vector<std::string>> verify_leave_of(const std::vector<std::uint32_t>& chosen, bool due,
                                                        bool remaining, int first, int last,
                                                        const YearProgress& progress) {
    OpenTogether tables({kGroups, kAbsences, kYearly, kLeave, kHistory, kEmployees}, Use::ToItself);
    if (!tables.ok()) return std::nullopt;
    auto& wa = rt::dbf::needed_area("PRACOW");
    std::vector<std::string> failed;
    OperationJournal journal("Weryfikacja urlopów"_cp, "Wybrani pracownicy: "_cp + std::to_string(chosen.size()),
                             "PRACOW");
    // A copy of the tables costs their size: worth it when a good part of the firm is verified.
    if (chosen.size() * 20 >= wa.reccount()) journal.keep_tables_whole();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // WERYURLOP takes no employee: it works on the current PRACOW record, so this move decides
        // whom it verifies.
        wa.go_to(chosen[i]);
        const Person p = person(wa);
        if (progress) progress("Pracownik: "_cp + trimmed(p.surname) + " " + trimmed(p.first_name), i, chosen.size());
        if (!WERYURLOP(due, remaining, first, last)) failed.push_back(trimmed(p.number));
    }
    journal.finish();
    return failed;
}

void WEURLGLOB(rt::Console& c) {
    RT_PROC("WEURLGLOB");
    const std::string what =
        "Funkcja nalicza dla wybranych pracowników urlop wykorzystany;w bieżącym roku kadrowym na podstawie "
        "ewidencji absencji,;urlop dodatkowy na podstawie ewidencji urlopów oraz opcjonalnie;urlopy należne i/lub "
        "urlopy pozostałe do wykorzystania;narastająco od podanego roku."_cp;
    if (alert(c, what, {"Przerwij", "Kontynuuj"}, 1) != 2) return;
    OpenTogether tables({kGroups, kAbsences, kYearly, kLeave, kHistory, kEmployees});
    if (!tables.ok()) return;

    int first_year = 0;
    {
        auto& d = rt::dbf::needed_area("DANEROKU");
        const int f = d.field_index("ROK");
        // The smallest positive year becomes the default start, whatever order the rows are in;
        // years of 0 or less are passed over.
        for (d.go_top(); !d.eof(); d.skip()) {
            const int y = static_cast<int>(d.get_number(f));
            if (y > 0 && (first_year == 0 || y < first_year)) first_year = y;
        }
    }
    if (first_year == 0) first_year = year_of(today());
    Value due(false), remaining(false), from = Value::number(first_year, 4, 0);
    auto on = [](const Value& v) { return v.is_logical() && v.logical(); };
    // The form works on `due`, `remaining` and `from` themselves, and the year's condition looks
    // at the boxes by reference, so a tick counts while the form is still open.
    FormFields f{
        check_box_field(due, 0, 0, " Naliczać urlopy należne"_cp, CheckBoxText::After),
        check_box_field(remaining, 1, 0, " Naliczać ilość urlopu pozostałą do wykorzystania"_cp, CheckBoxText::After),
        ALERTGET(
            rt::GetSetBlock::of(from), "ROK", "9999",
            [&due, &remaining, on](BGet&, bool) { return on(due) || on(remaining); }, {},
            "Rok, od kiedy liczyć urlopy: "_cp, "", "", {}, 2, 0),
        BUTTONOK({}, "", 4, 0), BUTTONCANCEL({}, "", 4, 8)};
    AlertArgs a;
    a.message = "Podaj zakres działania weryfikacji"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return;

    auto& wa = rt::dbf::needed_area("PRACOW");
    wa.set_order(kEmployed);
    // Only record numbers are taken over, because they stay usable when the tables are closed and
    // opened again. `wa` must not be used after close_now, which may close PRACOW.
    const std::vector<std::uint32_t> chosen =
        regsupport::choose_employees(c, wa, "WYBÓR PRACOWNIKÓW DO NALICZANIA URLOPÓW"_cp, " ");
    const Value y = KADRYUP(4);
    const int last = y.is_number() && y.number() > 0 ? static_cast<int>(y.number()) : year_of(today());
    const int first = static_cast<int>(from.is_number() ? from.number() : first_year);
    // The pass opens them again, to itself when it can.
    tables.close_now();
    const std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    const auto failed = verify_leave_of(
        chosen, on(due), on(remaining), first, last, [&c](const std::string& who, std::size_t i, std::size_t n) {
            ODOMETER1(c, "Proszę czekać. Trwają obliczenia."_cp, who, static_cast<double>(n), static_cast<double>(i));
        });
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved);
    if (failed) failed_message(c, *failed);
}

}  // namespace hr
