/*
 * Checks single field values and refuses them with Polish messages. A check that fails passes its
 * text to refuse_field, which rings, shows the alerts and returns false, so the check can return
 * that result directly. SPRD_UM and DATAZAT also read the current KODY or PRACOW record and so
 * depend on where those tables stand.
 */
#include "employees/field_checks.hpp"

#include <string>
#include <vector>

#include "common/alert_hook.hpp"
#include "employees/today.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"

using rt::operator""_cp;

namespace hr {

// The list must hold at least one message, because front() is taken without a test; the
// single-message overload and DATAZAT both see to that.
bool refuse_field(const std::vector<std::string>& messages) {
    if (rt::has_console()) rt::console().tone(100, 1);
    for (const auto& m : messages) show_alert(m);
    rt::refuse_value(messages.front(), true);
    return false;
}
bool refuse_field(std::string message) { return refuse_field(std::vector<std::string>{std::move(message)}); }

namespace {

// A field of the current record of an open table; NIL when the table is not open, at its end or lacks the field.
rt::Value current_field(std::string_view alias, std::string_view field) {
    auto& ws = rt::dbf::Workspace::instance();
    int area = ws.area_of(alias);
    if (area == 0) return {};
    auto& wa = ws.area(area);
    // NIL lets a caller test the type: SPRD_UM then demands no end date, and DATAZAT compares with
    // an empty birth date.
    if (wa.eof() || wa.field_index(field) < 0) return {};
    return wa.get(field);
}

}  // namespace

bool SPRDATE(rt::Date date, rt::Date birth) {
    if (!date.empty() && date <= birth) return refuse_field("Data jest wcześniejsza od daty urodzenia"_cp);
    return true;
}

bool SPRD_UR(rt::Date date) {
    if (!date.empty() && date > today()) return refuse_field("Data jest póżniejsza od daty systemowej"_cp);
    return true;
}

bool ETATD(double fte, bool final_pass) {
    if (fte < 0) return refuse_field("Etat musi być większy lub równy zero"_cp);
    if (fte > 2) return refuse_field("Etat może być co najwyżej podwójny"_cp);
    if (fte == 0 && !final_pass)
        show_alert(
            "Jeśli jest to pracownik pracujący na umowy zlecenia,;można go zarejestrować w ewidencji zleceniobiorców"_cp);
    return true;
}

bool SPRD_UM(std::string_view, rt::Date end, rt::Date hire) {
    // The contract-date fields seek the contract type's row in the code table before they are entered.
    rt::Value flag = current_field("KODY", "DODAT");
    if (end.empty() && flag.is_text() && !flag.text().empty() && flag.text()[0] == 'T')
        return refuse_field("Wymagana data końca umowy"_cp);
    if (!end.empty() && end < hire)
        return refuse_field("Data końca umowy musi być większa lub równa dacie zatrudnienia"_cp);
    return true;
}

bool SPRUCZRO(int year, rt::Date birth) {
    // Zero stands for a year not filled in; with a birth in 1980 the year 1980 is refused and 1981
    // passes.
    if (year != 0 && year <= birth.ymd().year)
        return refuse_field("Rok ukończenia szkoły jest mniejszy niż rok w dacie urodzenia"_cp);
    return true;
}

bool DATAZAT(std::string_view, rt::Date from, rt::Date to) {
    rt::Value d = current_field("PRACOW", "D_UR");
    rt::Date birth = d.is_date() ? d.date() : rt::Date();
    std::vector<std::string> messages;
    // An empty from-date is refused too, with this same message; the range test then skips it, so
    // just one message shows.
    if (from.empty() || from <= birth) messages.push_back("Data musi być większa od daty urodzenia pracownika"_cp);
    if (!from.empty() && !to.empty() && from > to) messages.push_back("Nieprawidłowy zakres dat!"_cp);
    return messages.empty() || refuse_field(messages);
}

bool SPRD_URL(rt::Date date, rt::Date hire) {
    if (!date.empty() && date < hire)
        return refuse_field("Data, od kiedy należny urlop jest wcześniejsza;od daty zatrudnienia pracownika"_cp);
    return true;
}

}  // namespace hr
