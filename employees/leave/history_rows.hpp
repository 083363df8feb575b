// The rows of the employment history (POPS) and of the previous employment (POPZ) as their registers edit them,
// and the look-ups other parts read from the history: the FTE periods (POPSETATY) and the capital-plan (PPK) count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "employees/leave/leave_rules.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// One POPS row as its form edits it (D_ZW is written elsewhere).
struct PopsValue {
    rt::Date d_wynzas;
    std::string stano;
    std::string typumowy;
    rt::Date d_um;
    std::string sgm;
    std::string kar_pra;
    double etat = 0;
    std::string grwynzas;
    double wynzas = 0;
    std::string grdodfun;
    double prdodfun = 0;
    double dodfun = 0;
    std::string grprereg;
    double prprereg = 0;
    double prereg = 0;

    // The register's value array (a number's decimals as the form shows them).
    void slots(auto&& slot) {
        slot(5, stano);
        slot(6, etat, 3);
        slot(7, sgm);
        slot(8, kar_pra);
        slot(12, grwynzas);
        slot(13, wynzas, 2);
        slot(14, grdodfun);
        slot(15, prdodfun, 1);
        slot(16, dodfun, 2);
        slot(17, grprereg);
        slot(18, prprereg, 1);
        slot(19, prereg, 2);
        slot(20, typumowy);
        slot(21, d_um);
        slot(23, d_wynzas);
    }
};

// A new row: the HR store's pay system, work card and FTE (0 for a contractor), everything else blank.
PopsValue new_pops_value(bool contractor);
PopsValue read_pops(rt::dbf::WorkArea& wa);
// Writes NREWID and the edited fields into the current (locked) row.
void write_pops(rt::dbf::WorkArea& wa, std::string_view employee, const PopsValue& v);

// Whether the leave entitlement must be computed again after saving `after` over `before`: an added row; a changed
// change date, FTE or validity date; a position changed to or from an apprentice's.
bool history_change_affects_leave(const PopsValue& before, const PopsValue& after, bool adding);
// A dismissal marker row: no position, no contract type, FTE 0.
bool dismissal_marker(std::string_view stano, std::string_view typumowy, double etat);

// The picture of a pay amount of a row changed on `date`: the old currency (no decimals) up to 1994, an empty date
// included; the European picture with decimals later.
std::string history_amount_picture(rt::Date date);

// One POPZ row.
struct PopzValue {
    rt::Date datap, dataz;
    std::string przyczyna;
    std::string nazwa;
    std::string staz;

    void slots(auto&& slot) {
        slot(15, datap);
        slot(16, dataz);
        slot(17, przyczyna);
        slot(18, nazwa);
        slot(19, staz);
    }
};
PopzValue new_popz_value();
PopzValue read_popz(rt::dbf::WorkArea& wa);
void write_popz(rt::dbf::WorkArea& wa, std::string_view employee, const PopzValue& v);
// Saving `after` over `before` changes the seniority: an added row, a changed date or seniority kind.
bool previous_change_affects_seniority(const PopzValue& before, const PopzValue& after, bool adding);

// POPSETATY: the employee's FTE periods from the rows changed on or after `since`, newest first; rows of equal FTE
// merge while the period has no end; after a period with an end the next older row's period is preceded by a
// zero-FTE one from the day after that end. The open POPS keeps its record.
FteList POPSETATY(std::string_view employee, rt::Date since);
rt::Value fte_periods_value(const FteList& periods);

// The employee's rows as (date of the change, position), newest first: POPSSZUK's row in force on a date is the
// first one changed on or before it. The open POPS keeps its record.
struct PositionChange {
    rt::Date changed;
    std::string position;
};
std::vector<PositionChange> history_positions(std::string_view employee);

// PPKSTAZDANE: the days worked in the year before `ref` and the days on which 90 days and three months of work
// end. A 29 February reference date starts the year on 28 February.
struct PpkCount {
    int days = 0;
    rt::Date ninety;
    rt::Date three_months;
    rt::Date window_start;
};
PpkCount PPKSTAZDANE(std::string_view employee, rt::Date ref);
// The text PPKSTAZ shows.
std::string ppk_text(const PpkCount& c, rt::Date ref);

}  // namespace hr
