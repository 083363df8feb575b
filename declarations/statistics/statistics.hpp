// The five employment statistics: average employment over a period (1), employment at regular points of a period
// (2), the employees hired (3) and dismissed (4) in a period, employment on a day by department, education and kind
// of work (5). Each writes its lines into kd_st<n>.dbf (work area 502, alias TMP, one field LINIA C133: title,
// period, subtitle, then the report) for the destination menu, which prints it with the code "STATYS".
//
// A run reads every employee record with its history (POPS), disability (POPI), previous employment (POPZ) and
// absence rows, once each, into memory. The history repairs the statistics need (the former periods' ends, the
// employee's own dismissal date, a first row for an employee without any) are made in a pass of their own before
// anything is computed, each under its record or append lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/format/date.hpp"

namespace rt {
class FunctionRegistry;
}

namespace hr::stats {

inline constexpr int kStatArea = 502;

enum class Every { Day = 1, Week = 2, Month = 3 };

// The answers of a statistic's dialogs.
struct Options {
    int kind = 1;       // 1..5
    rt::Date from, to;  // statistic 5: `from` is the day
    Every every = Every::Day;
    int order = 2;  // 3, 4: 1 number, 2 name, 3 department and name, 4 hiring date
    bool skip_childcare = false, skip_maternity = false, skip_paternity = false, skip_parental = false,
         skip_unpaid = false, skip_apprentices = false;
    bool always_disabled_apprentices = true;  // only while apprentices are skipped
    bool always_disabled = true;              // only while some leave kind is skipped
    bool apprentices = false;                 // 3, 4, 5: the answer to "Czy uwzględniać uczniów ?"
};

// The absence kinds the options skip.
std::vector<std::string> skipped_kinds(const Options& o);
bool any_leave_skipped(const Options& o);

// The points of statistic 2, and the count the dialog checks (more than 120 is refused).
std::vector<rt::Date> points(rt::Date from, rt::Date to, Every every);
int point_count(rt::Date from, rt::Date to, Every every);

// Week-day names ("Niedziela" ... "Sobota"), code page 852.
std::string week_day(rt::Date d);

// ---- the rows a run reads --------------------------------------------------------------------------------------

struct HistoryRow {
    std::uint32_t rec = 0;
    rt::Date start, end;   // D_WYNZAS, D_ZW
    double fte = 0;        // ETAT
    std::string position;  // STANO
};
struct DisabilityRow {
    rt::Date from, to;
    int group = 0;
};
struct Period {
    rt::Date from, to;
};
struct Absence {
    rt::Date from, to;
    std::string kind;
};
struct Employee {
    std::uint32_t rec = 0;
    std::string number, surname, first_name, department, sex, pesel, education, work_kind, reason;
    rt::Date hired, dismissed;
    std::vector<HistoryRow> history;        // newest first, as POPS orders them
    std::vector<DisabilityRow> disability;  // newest first
    std::vector<Period> former;             // the former periods in the firm, oldest first
    std::vector<Absence> absences;
};

// The history row valid on a day (the newest dated on or before it); nullptr when none.
const HistoryRow* history_on(const Employee& e, rt::Date day);
// The disability group on a day (INWALIDA): the newest row starting on or before it, when still valid; 0 when none.
int group_on(const Employee& e, rt::Date day);
// The disability row behind group_on; nullptr when none.
const DisabilityRow* disability_on(const Employee& e, rt::Date day);
bool is_apprentice(std::string_view position);
// ILOSCNPSPR: the days in the range with a disability (0 when not active).
int ILOSCNPSPR(const Employee& e, bool active, rt::Date from, rt::Date to);
// KROTKIINW: the days in the range on which a counted apprentice is not disabled (0 when not `always`).
int KROTKIINW(bool always, rt::Date from, rt::Date to, const Employee& e);
// KROTKIURLOP: the days in the range on a leave of the kinds (each day once), less the days with a disability when
// disabled employees are always counted; nullopt when `whole_out` (KADRYUP(20) off) and such a leave overlaps the
// period: the employee is left out of the statistic.
std::optional<int> KROTKIURLOP(const Employee& e, const std::vector<std::string>& kinds, bool always_disabled,
                               rt::Date from, rt::Date to, bool whole_out, rt::Date period_from, rt::Date period_to);
// POPZSZUK's test: the former period in the firm covering the day; nullptr when none.
const Period* former_on(const Employee& e, rt::Date day);

// The employees of the open tables (PRACOW in order 1 and the rows of POPS, POPI, POPZ, ABSENC that are open).
std::vector<Employee> load_employees();
// One employee of the open PRACOW by number, with its rows found by seeks (only the rows without the record).
Employee load_employee(std::string_view number);
// The firm's name the former periods carry (the first 20 characters of KADPLA(6), blanks trimmed).
std::string firm_name();

// The history repair of POPZSZUK: the former period's end written as the dismissal date of the history row valid
// on it, under the record's lock; false when the lock could not be had.
bool write_former_end(Employee& e, rt::Date end);

// ---- the statistics on loaded rows -----------------------------------------------------------------------------

// Progress and interruption: called now and then with what is done of the total; false stops the run.
using Progress = std::function<bool(double done, double total)>;
// CZYUCZEN: asked the first time an apprentice is met; the answer holds for the rest of the run.
using AskApprentices = std::function<bool()>;

struct Lines {
    std::string title, second, third;
    std::vector<std::string> body;
};

// The history repairs of a statistic (the writes its computation needs), each under its lock; false when a lock
// could not be had (the message was shown) and nothing more is to be done.
bool repair_history(std::vector<Employee>& employees, const Options& o);

// SREZAT: statistics 1 and 2; nullopt when interrupted.
std::optional<Lines> SREZAT(const std::vector<Employee>& employees, const Options& o, const Progress& progress = {});
// ZATRS: statistics 3 (status " ") and 4 ("T"), the employees in `order` (the records of PRACOW); nullopt when
// interrupted.
std::optional<Lines> ZATRS(const std::vector<const Employee*>& in_order, const Options& o,
                           const AskApprentices& ask = {}, const Progress& progress = {});
// WYPELTAB: one employee added to the total, the women ("K") or the men of a group (FTE and persons).
void WYPELTAB(std::array<double, 3>& fte, std::array<double, 3>& persons, double fraction, std::string_view sex);
// ZATRUD: statistic 5 over the employees in department order.
Lines ZATRUD(const std::vector<const Employee*>& by_department, const Options& o, const AskApprentices& ask = {});

// ---- a run -----------------------------------------------------------------------------------------------------

enum class Outcome { Done, Refused, Interrupted };

// The table of a statistic in the current folder.
std::string table_name(int kind);
// The dialog's answers checked; the message of a refusal (code page 852) or nullopt.
std::optional<std::string> refusal(const Options& o);

// One statistic from its answers to a filled kd_st<n>.dbf left open as TMP: the tables opened (and closed by
// the destructor when the run opened them), the working table made afresh (never over a table another station has
// open), the repairs, the computation. Messages are shown with the alert hook.
class StatisticRun {
public:
    explicit StatisticRun(Options o, AskApprentices ask = {}, Progress progress = {});
    ~StatisticRun();
    StatisticRun(const StatisticRun&) = delete;
    StatisticRun& operator=(const StatisticRun&) = delete;

    Outcome compute();
    // Closes the working table; erases it when KADRYUP(27) is on and `erase_when_set`.
    void finish(bool erase_when_set);

private:
    bool open_tables();
    bool make_table();
    void write(const Lines& lines);

    Options o_;
    AskApprentices ask_;
    Progress progress_;
    std::vector<int> opened_;
    bool table_open_ = false;
};

// STATYST: the dialogs, the run and the destination menu.
void STATYST(int kind);
// CZYUCZEN: "Czy uwzględniać uczniów ?" ("Nie", "Tak"); true for "Tak".
bool CZYUCZEN(bool ask);

void register_statistics_functions(rt::FunctionRegistry& r);

}  // namespace hr::stats
