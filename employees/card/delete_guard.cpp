/*
 * Decides whether the current employee may be deleted and, if so, removes the rows that depend on
 * him. The checks run first and stop at the first reason to refuse, with a message to the user.
 * Then the leave, history, payroll-sum and yearly rows are locked, and deleting starts once those
 * locks are held, so a busy row leaves the data untouched. Small guard objects put the caller's
 * work area back and close a table opened on the way. The PRACOW record itself is not deleted
 * here.
 */
#include "employees/card/delete_guard.hpp"

#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/table_ids.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/menus/menus.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The order of a table whose key begins with the employee number.
int employee_order(std::string_view alias) { return alias == "EWIDEF" ? 2 : 1; }

// Record numbers of the employee's rows (through the order that begins with the number).
std::vector<std::uint32_t> rows_of(rt::dbf::WorkArea& wa, int order, std::string_view employee) {
    std::vector<std::uint32_t> out;
    // Order and record are restored at the end, so a caller can collect rows without losing its
    // place.
    const int was_order = wa.order();
    const std::uint32_t was = wa.recno();
    wa.set_order(order);
    const int nr = wa.field_index("NREWID");
    // The scan stops at the first other number, so the list is complete only when the given order
    // sorts by employee number first. A table without NREWID gives an empty list.
    if (nr >= 0 && wa.seek(Value(std::string(employee)), true))
        for (; !wa.eof() && wa.get_text(nr) == employee; wa.skip(1)) out.push_back(wa.recno());
    wa.set_order(was_order);
    if (was > 0) wa.go_to(was);
    return out;
}
bool has_rows(std::string_view alias, std::string_view employee) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area(alias);
    // A table that is not open counts as having no rows, so the answer means something only once
    // the table has been opened.
    return wa && !rows_of(*wa, employee_order(alias), employee).empty();
}

double number_of(rt::dbf::WorkArea& wa, std::string_view name) {
    // A column the table lacks reads as 0 and so does not count as income in SPRDANEROKU.
    if (wa.field_index(name) < 0) return 0;
    const Value v = wa.get(name);
    return v.is_number() ? v.number() : 0;
}

int open_hr_year() {
    const Value y = KADRYUP(4);
    return y.is_number() && y.number() > 0 ? static_cast<int>(y.number()) : today().ymd().year;
}

// Locks taken for the deletion, given back when it does not happen.
struct Held {
    // Holds the area and record of the locks taken here. There is no destructor, so the code that
    // takes locks must call release on its way out.
    std::vector<std::pair<rt::dbf::WorkArea*, std::uint32_t>> locks;
    // Stops at the first record that cannot be locked and keeps the ones it already got; the
    // caller has to release them.
    bool take(rt::dbf::WorkArea& wa, const std::vector<std::uint32_t>& recs) {
        for (std::uint32_t r : recs) {
            // A row that was locked before is not noted, so release leaves that earlier lock in
            // place.
            if (wa.is_locked(r)) continue;
            if (!wa.lock_record(r, true)) return false;
            locks.emplace_back(&wa, r);
        }
        return true;
    }
    void release() {
        for (auto& [wa, r] : locks) wa->unlock_record(r);
        // Emptying the list makes a second release harmless.
        locks.clear();
    }
};

// Returns false so that a check can show its message and leave in one statement.
bool refuse(std::string_view message) {
    show_alert(message);
    return false;
}

std::string not_deleted(std::string_view what) {
    return std::string(what) + ";Pracownik nie zostanie skasowany.;Proszę spróbować jeszcze raz"_cp;
}

}  // namespace

// True means no income was found for that year, which includes a closed table and an employee
// without a row for it. One nonzero amount is enough for false, so a ZALICZKA of 120 with zeros
// elsewhere blocks the deletion.
bool SPRDANEROKU(std::string_view employee, int year) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("DANEROKU");
    if (!wa) return true;
    const std::uint32_t was = wa->recno();
    bool clean = true;
    // The record numbers are gathered beforehand, so moving the table inside the loop does not
    // disturb the search.
    for (std::uint32_t r : rows_of(*wa, 1, employee)) {
        wa->go_to(r);
        if (static_cast<int>(number_of(*wa, "ROK")) != year) continue;
        for (const char* f : {"ODOCHOD", "S_KUP", "S_UPO", "ZALICZKA", "NDOCHOD", "OZLEC"})
            if (number_of(*wa, f) != 0) clean = false;
    }
    if (was > 0) wa->go_to(was);
    return clean;
}

bool SPRDANEROKU(int year) {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    // Without a current employee there is nothing to object to, so the answer is true.
    if (!pr || pr->eof()) return true;
    return SPRDANEROKU(pr->get("NREWID").text(), year);
}

bool KAS_PRACOW() {
    const AreaState saved = SS_AREA();
    // The destructor puts the caller's area back on each way out, refusals and exceptions
    // included.
    struct Back {
        AreaState s;
        ~Back() { SR_AREA(s); }
    } back{saved};

    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!pr || pr->eof()) return false;
    // Number and hire date are copied now, while PRACOW stands on the employee, and the later
    // steps work from the copies.
    const std::string nr = pr->get("NREWID").text();
    const Value hired_v = pr->get("D_DEZA");
    const rt::Date hired = hired_v.is_date() ? hired_v.date() : rt::Date();

    // 1. The tables the checks read.
    // The parameters table stays in the mapped area the group opened it in (a static open would close it there).
    for (int id : {156, 158, 179, 155, 304, 52, 226, 157, 151, 237})
        if (!(id == 304 ? KELPDOPEN(id, "O") : KELPOPEN(id, std::nullopt, "O")))
            return refuse("Uwaga! Proszę spróbować jeszcze raz"_cp);

    // 2. Employed too long.
    const int year_now = today().ymd().year;
    // The limit is the start of a calendar year, not two years to the day. In 2024 it is 1 January
    // 2022: someone hired on 31 December 2021 is refused, and someone hired on 1 January 2022
    // passes through all of 2024. An empty hire date skips the check.
    if (!hired.empty() && hired < rt::Date::from_ymd(year_now - 2, 1, 1))
        return refuse("Pracownik nie może zostać skasowany,;ponieważ pracuje dłużej niż dwa lata"_cp);

    // 3. Income in the open HR year or the year before.
    const int y = open_hr_year();
    // The years count back from the open HR year, which may differ from the calendar year used
    // above. With 2024 open, 2024 and 2023 are checked in that sequence, and the message names the
    // first one with income.
    for (int year : {y, y - 1})
        if (!SPRDANEROKU(nr, year))
            return refuse("Pracownik nie może zostać skasowany,;ponieważ posiada dochody za rok "_cp +
                          std::to_string(year));

    // 4. Rows in the other registers.
    const struct {
        const char* alias;
        // Kept in UTF-8 and converted to code page 852 when shown, unlike the _cp literals
        // elsewhere.
        const char* message;
    } registers[] = {
        {"ABSENC", "Proszę najpierw usunąć dla tego pracownika wszystkie absencje"},
        {"RODZINA", "Proszę najpierw usunąć dane o członkach rodziny tego pracownika"},
        {"POPZ",
         "Proszę najpierw usunąć dla tego pracownika wszystkie ;informacje o historii poprzedniego zatrudnienia"},
        {"POPI",
         "Proszę najpierw usunąć dla tego pracownika wszystkie ;informacje o historii stopni niepełnosprawności"},
        {"KZP", "Proszę najpierw usunąć dla tego pracownika wszystkie ;informacje o kasie zapomogowo-pożyczkowej"},
        {"KAPAR", "Proszę najpierw usunąć wszystkie parametry pracownika"},
        {"EWIDEF", "Proszę najpierw usunąć dla tego pracownika wszystkie ;wpisy ewidencji definiowanych"},
    };
    for (const auto& r : registers)
        if (has_rows(r.alias, nr)) return refuse(rt::utf8_to_cp852(r.message));

    // 5-7. Every row that goes is locked before any is deleted.
    rt::dbf::WorkArea* urlop = rt::dbf::open_area("URLOP");
    rt::dbf::WorkArea* pops = rt::dbf::open_area("POPS");
    rt::dbf::WorkArea* yearly = rt::dbf::open_area("DANEROKU");
    // The lists are built once and used for both locking and deleting, so the rows deleted are the
    // ones that were locked.
    const auto leave_rows = rows_of(*urlop, 1, nr);
    const auto history_rows = rows_of(*pops, 1, nr);
    const auto yearly_rows = rows_of(*yearly, 1, nr);
    Held held;
    if (!held.take(*urlop, leave_rows)) {
        held.release();
        return refuse(not_deleted("Nie udało się skasować rejestru urlopów należnych."_cp));
    }
    if (!held.take(*pops, history_rows)) {
        // The leave rows are locked by now, so giving up here must free them as well as any
        // history rows already taken.
        held.release();
        return refuse(not_deleted("Nie udało się skasować historii zatrudnienia w firmie."_cp));
    }
    const std::string income = not_deleted("Nie udało się skasować dochodów pracownika."_cp);
    rt::dbf::WorkArea* sums = nullptr;
    bool opened_sums = false;
    std::vector<std::uint32_t> sum_rows;
    // The payroll sums are looked up only for an employee with yearly rows; otherwise sums stays
    // null and the later steps pass over it.
    if (!yearly_rows.empty()) {
        // A data set without the payroll module has no payroll sums: nothing to delete there.
        const auto file = KELPDBF(kPlasumId);
        const bool exists = file && rt::fs::file_exists(*file);
        if (exists) {
            // A PLASUM that is already open is used as it stands and stays open afterwards.
            sums = rt::dbf::open_area("PLASUM");
            if (!sums) {
                bool ok = false;
                try {
                    rt::ProtectedSection guard;
                    ok = KELPOPEN(kPlasumId, std::nullopt, "E");
                } catch (const std::exception&) {
                    // An exception while opening is treated like a plain failure, so the locks
                    // taken earlier are still released below and the user gets the message.
                    ok = false;
                }
                sums = ok ? rt::dbf::open_area("PLASUM") : nullptr;
                // Set only when the table was opened here, which tells CloseSums whether closing
                // it is its job.
                opened_sums = sums != nullptr;
            }
            if (!sums) {
                held.release();
                return refuse(income);
            }
            sum_rows = rows_of(*sums, 1, nr);
        }
    }
    // Declared after Back, so it is destroyed first: PLASUM is closed and then the caller's area
    // is restored.
    struct CloseSums {
        bool opened;
        ~CloseSums() {
            if (opened) KELPCLOSE(kPlasumId);
        }
    } close_sums{opened_sums};
    // Without payroll sums the first part is skipped. If either table fails, the locks on leave
    // and history rows go too.
    if ((sums && !held.take(*sums, sum_rows)) || !held.take(*yearly, yearly_rows)) {
        held.release();
        return refuse(income);
    }
    const std::pair<rt::dbf::WorkArea*, const std::vector<std::uint32_t>*> all[] = {
        {urlop, &leave_rows}, {pops, &history_rows}, {sums, &sum_rows}, {yearly, &yearly_rows}};
    for (const auto& [wa, recs] : all) {
        // The payroll sums entry is null when there was nothing to open.
        if (!wa) continue;
        for (std::uint32_t r : *recs) {
            // The deletion acts on the current record, so the area must be moved to it first.
            wa->go_to(r);
            wa->delete_record();
        }
        // Written out table by table while the rows are still locked; the release comes after the
        // last table.
        wa->commit();
    }
    held.release();
    // True means the dependent rows are gone; the employee's own PRACOW record is still there.
    return true;
}

}  // namespace hr
