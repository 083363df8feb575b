/*
 * Turns leave rows and computed balances into the text cells of a ListPrintJob and hands the job
 * to run_list_print. PRINTURLOP takes the current employee from PRACOW, lets register_print_job
 * walk that employee's URLOP rows and then sets the titles; PRINTURWROK passes its record numbers
 * to yearly_statement_job, which gets its figures from employee_leave and leave_summary. A table
 * that does not open leaves a job without lines, and put_out answers that with the alert, so
 * neither print has an error path of its own.
 */
#include "employees/leave/leave_prints.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/alert_hook.hpp"
#include "employees/leave/leave_balances.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "worktime/calendar_tables.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trimmed;
std::string date_text(rt::Date d) { return rt::fmt::dtoc(d, rt::settings()); }
// A value wider than `width` lengthens the text instead of losing digits; number(7.5, 7, 2) gives
// three blanks and "7.50".
std::string number(double v, int width, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}

int put_out(ListPrintJob job, bool preview) {
    if (job.lines.empty()) {
        show_alert("Brak danych do wydruku");
        return 0;
    }
    job.preview = preview;
    return run_list_print(job);
}

}  // namespace

ListPrintJob register_print_job(std::string_view employee) {
    ListPrintJob job;
    job.code = "URLOP";
    job.columns = {{"LP", "", -4},  {"Data od", "", 10}, {"Kod", "", 3},  {"Dni", "", -4},
                   {"Rbg", "", -7}, {"Rozl", "", 4},     {"Opis", "", 40}};
    TableUse urlop(kUrlopId, "URLOP");
    if (!urlop.ok()) return job;
    auto& wa = urlop.wa();
    // Cut or blank-padded to six characters because the loop below compares it whole with NREWID;
    // a shorter string would not equal a padded one.
    std::string emp(employee.substr(0, std::min<std::size_t>(employee.size(), 6)));
    emp.resize(6, ' ');
    const int f_emp = wa.field_index("NREWID");
    int n = 0;
    // The walk relies on an employee's rows standing together in the table's order: the first
    // other number ends it.
    for (wa.seek(rt::Value(emp), true); !wa.eof() && wa.get_text(f_emp) == emp; wa.skip()) {
        bool in_hours = wa.get("SPROZL").text() == "G";
        job.lines.push_back({{std::to_string(++n), date_text(wa.get("DURLOD").date()), wa.get("KODU").text(),
                              number(wa.get("DNIU").number(), 4, 0), number(wa.get("RBGU").number(), 7, 2),
                              in_hours ? "godz." : "dni", wa.get("OPISU").text()},
                             {}});
    }
    return job;
}

ListPrintJob yearly_statement_job(const std::vector<std::uint32_t>& records, int year) {
    ListPrintJob job;
    job.code = "URLOP";
    job.titles = {"Zestawienie urlopów w roku "_cp + std::to_string(year), "dla wybranych pracowników"_cp};
    // The 49 blanks are the widths of the first four columns (4 + 6 + 20 + 15 = 45) plus one
    // position for each, which brings "Data, od" above "kiedy url.".
    job.header_above = {std::string(49, ' ') +
                        "Data, od    Nal       Pozostały urlop zaległy         Urlop pozostały do wykorzystania "_cp};
    job.columns = {{"LP", "", -4},         {"NrEwid", "", 6},   {"Nazwisko", "", 20}, {"Imię"_cp, "", 15},
                   {"kiedy url.", "", 10}, {"Dni", "", -4},     {"Rbg", "", -7},      {"W dniach", "", 27},
                   {"Rbg", "", -7},        {"W dniach", "", 27}};
    // In a spreadsheet the heading over the columns goes into their heads.
    job.sheet_heads = {"LP",
                       "NrEwid",
                       "Nazwisko",
                       "Imię"_cp,
                       "Data, od kiedy url.",
                       "Należny dni"_cp,
                       "Zaległy rbg"_cp,
                       "Zaległy w dniach"_cp,
                       "Pozostały rbg"_cp,
                       "Pozostały w dniach"_cp};
    TableUse pracow(kPracowId, "PRACOW");
    if (!pracow.ok()) return job;
    auto& wa = pracow.wa();
    int n = 0;
    for (std::uint32_t rec : records) {
        wa.go_to(rec);
        // A record number outside the table is left out and uses up no LP, since n is raised only
        // when the cells are made.
        if (wa.eof()) continue;
        EmployeeLeave e = employee_leave(wa);
        std::string surname = wa.get("NAZWISKO").text(), name = wa.get("IMIE").text();
        LeaveSummary s = leave_summary(e, year);
        std::vector<std::string> cells{std::to_string(++n),
                                       wa.get("NREWID").text(),
                                       surname,
                                       name,
                                       date_text(s.entitlement_date),
                                       number(s.entitlement_days, 4, 0),
                                       number(s.overdue_hours, 7, 2),
                                       s.overdue_text(),
                                       number(s.remaining_hours, 7, 2),
                                       s.remaining_text()};
        // The ten cells follow the order of both `columns` and `sheet_heads`, so a column added or
        // moved must change in all three places.
        job.lines.push_back({cells, {}, cells});
    }
    return job;
}

int PRINTURLOP(bool preview) {
    std::string number_, title;
    {
        // The block ends this use of PRACOW before URLOP is read, so the number and title are
        // copied out as strings. Without a current record both stay empty.
        TableUse pracow(kPracowId, "PRACOW");
        if (pracow.ok() && !pracow.wa().eof()) {
            auto& wa = pracow.wa();
            number_ = wa.get("NREWID").text();
            title = trimmed(number_) + " " + trimmed(wa.get("NAZWISKO").text()) + " " + trimmed(wa.get("IMIE").text());
        }
    }
    ListPrintJob job = register_print_job(number_);
    job.titles = {"Ewidencja urlopów"_cp, "(limit nieobecności)"_cp, title};
    return put_out(std::move(job), preview);
}

int PRINTURWROK(const std::vector<std::uint32_t>& records, int year, bool preview) {
    return put_out(yearly_statement_job(records, year), preview);
}

}  // namespace hr
