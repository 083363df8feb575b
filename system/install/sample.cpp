// Generated sample employees for trying the program and for benchmarks: deterministic (the same N gives the same
// people), Polish names, valid PESEL numbers, hire dates over thirty years, about one in eight dismissed, and the
// others with a few days of annual leave in the year.
// The rows are appended with the indexes closed, which are then built once: a hundred thousand take seconds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "catalog/table_use.hpp"
#include "employees/absences/absence_save.hpp"
#include "employees/leave/leave_driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "system/install/demo_install.hpp"
#include "worktime/counts.hpp"

namespace hr::install {

using rt::operator""_cp;
using rt::Value;

namespace {

// Fills the tables with invented employees in two passes. add_sample finds the first free number,
// draws each person from a generator seeded with that number, and appends the employee, history,
// leave and yearly rows through Bulk, which builds the indexes at the end. add_leave then reopens
// the finished tables, plans absences for those still employed by the absence register's own
// rules, with SampleUi in the clerk's place, and writes the rows and counters in bulk. The passes
// stay apart because planning looks employees up in the tables, which the bulk append holds
// exclusively until finish() closes them.
constexpr int kEmployees = 150, kYearly = 151, kAbsences = 155, kHistory = 157, kCalendar = 165, kGroups = 171,
              kLeave = 179;

// The same sequence for the same seed on every machine.
class Random {
public:
    // The large odd multiplier spreads neighbouring employee numbers over the 64-bit state. Adding
    // 1 gives seed 0 the state 1; from a state of zero the shifts in next() would produce nothing
    // but zeros.
    explicit Random(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // One xorshift step. The shift widths and their order define the sequence, so changing either
    // changes the generated people. The result leaves out the lowest 11 bits of the state and
    // keeps the next 32.
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return static_cast<std::uint32_t>(s_ >> 11);
    }
    // Gives 0 to n - 1, so below(8) == 0 holds about once in eight draws. n must be positive: a
    // remainder by zero is undefined. Each call uses up one step of the sequence, whatever its
    // result.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    template <class T, std::size_t N>
    const T& pick(const T (&a)[N]) {
        // The length comes from the array's type, so a table can grow without a count to update.
        // Growing it does change which entry a given draw selects, and so the people generated for
        // the same numbers.
        return a[below(static_cast<int>(N))];
    }

private:
    std::uint64_t s_;
};

struct Surname {
    const char* male;
    const char* female;
};
// Both forms stand in one row: a single draw picks the row and the sex picks the column. A surname
// with one form for both repeats it, so neither pointer is ever null.
constexpr Surname kSurnames[] = {
    {"NOWAK", "NOWAK"},
    {"KOWALSKI", "KOWALSKA"},
    {"WIŚNIEWSKI", "WIŚNIEWSKA"},
    {"WÓJCIK", "WÓJCIK"},
    {"KOWALCZYK", "KOWALCZYK"},
    {"KAMIŃSKI", "KAMIŃSKA"},
    {"LEWANDOWSKI", "LEWANDOWSKA"},
    {"ZIELIŃSKI", "ZIELIŃSKA"},
    {"SZYMAŃSKI", "SZYMAŃSKA"},
    {"WOŹNIAK", "WOŹNIAK"},
    {"DĄBROWSKI", "DĄBROWSKA"},
    {"KOZŁOWSKI", "KOZŁOWSKA"},
    {"JANKOWSKI", "JANKOWSKA"},
    {"MAZUR", "MAZUR"},
    {"KWIATKOWSKI", "KWIATKOWSKA"},
    {"KRAWCZYK", "KRAWCZYK"},
    {"PIOTROWSKI", "PIOTROWSKA"},
    {"GRABOWSKI", "GRABOWSKA"},
    {"NOWAKOWSKI", "NOWAKOWSKA"},
    {"PAWŁOWSKI", "PAWŁOWSKA"},
    {"MICHALSKI", "MICHALSKA"},
    {"ADAMCZYK", "ADAMCZYK"},
    {"DUDEK", "DUDEK"},
    {"ZAJĄC", "ZAJĄC"},
    {"WIECZOREK", "WIECZOREK"},
    {"JABŁOŃSKI", "JABŁOŃSKA"},
    {"KRÓL", "KRÓL"},
    {"MAJEWSKI", "MAJEWSKA"},
    {"OLSZEWSKI", "OLSZEWSKA"},
    {"JAWORSKI", "JAWORSKA"},
    {"WRÓBEL", "WRÓBEL"},
    {"MALINOWSKI", "MALINOWSKA"},
    {"PAWLAK", "PAWLAK"},
    {"WITKOWSKI", "WITKOWSKA"},
    {"WALCZAK", "WALCZAK"},
    {"STĘPIEŃ", "STĘPIEŃ"},
    {"GÓRSKI", "GÓRSKA"},
    {"RUTKOWSKI", "RUTKOWSKA"},
    {"MICHALAK", "MICHALAK"},
    {"SIKORA", "SIKORA"},
    {"OSTROWSKI", "OSTROWSKA"},
    {"BARAN", "BARAN"},
    {"DUDA", "DUDA"},
    {"SZEWCZYK", "SZEWCZYK"},
    {"TOMASZEWSKI", "TOMASZEWSKA"},
    {"PIETRZAK", "PIETRZAK"},
    {"MARCINIAK", "MARCINIAK"},
    {"WRÓBLEWSKI", "WRÓBLEWSKA"},
    {"ZALEWSKI", "ZALEWSKA"},
    {"JAKUBOWSKI", "JAKUBOWSKA"},
    {"JASIŃSKI", "JASIŃSKA"},
    {"ZAWADZKI", "ZAWADZKA"},
    {"SADOWSKI", "SADOWSKA"},
    {"BĄK", "BĄK"},
    {"CHMIELEWSKI", "CHMIELEWSKA"},
    {"WŁODARCZYK", "WŁODARCZYK"},
    {"BORKOWSKI", "BORKOWSKA"},
    {"CZARNECKI", "CZARNECKA"},
    {"SAWICKI", "SAWICKA"},
    {"SOKOŁOWSKI", "SOKOŁOWSKA"},
    {"URBAŃSKI", "URBAŃSKA"},
    {"KUBIAK", "KUBIAK"},
    {"MAKSYMIUK", "MAKSYMIUK"},
    {"KALINOWSKI", "KALINOWSKA"},
    {"WYSOCKI", "WYSOCKA"},
    {"ŁUKASZEWSKI", "ŁUKASZEWSKA"},
    {"ŻAK", "ŻAK"},
    {"ŚLIWA", "ŚLIWA"},
    {"ŻUKOWSKI", "ŻUKOWSKA"},
};
constexpr const char* kMaleNames[] = {"PIOTR",    "KRZYSZTOF", "ANDRZEJ",  "TOMASZ",  "JAN",     "PAWEŁ",
                                      "MICHAŁ",   "MARCIN",    "JAKUB",    "ADAM",    "ŁUKASZ",  "MAREK",
                                      "GRZEGORZ", "MATEUSZ",   "WOJCIECH", "MARIUSZ", "DARIUSZ", "ZBIGNIEW",
                                      "JERZY",    "MACIEJ",    "RAFAŁ",    "ROBERT",  "KAMIL",   "STANISŁAW"};
constexpr const char* kFemaleNames[] = {"ANNA",  "MARIA",    "KATARZYNA", "MAŁGORZATA", "AGNIESZKA", "BARBARA",
                                        "EWA",   "KRYSTYNA", "ELŻBIETA",  "MAGDALENA",  "JOANNA",    "ALEKSANDRA",
                                        "ZOFIA", "MONIKA",   "TERESA",    "DANUTA",     "NATALIA",   "KAROLINA",
                                        "MARTA", "BEATA",    "DOROTA",    "HALINA",     "JADWIGA",   "ŻANETA"};
struct Town {
    const char* name;
    const char* postcode;
    const char* fund;  // the health fund's branch
    const char* office;
};
constexpr Town kTowns[] = {{"WARSZAWA", "00950", "07R", "1401"}, {"KRAKÓW", "31000", "06R", "1201"},
                           {"POZNAŃ", "60000", "15R", "3001"},   {"GDAŃSK", "80000", "11R", "2201"},
                           {"WROCŁAW", "50000", "01R", "0201"},  {"ŁÓDŹ", "90000", "05R", "1401"},
                           {"LUBLIN", "20000", "03R", "1401"},   {"KATOWICE", "40000", "12R", "1201"}};
constexpr const char* kStreets[] = {"KWIATOWA", "LIPOWA",   "POLNA",       "LEŚNA",      "SŁONECZNA", "KRÓTKA",
                                    "SZKOLNA",  "OGRODOWA", "MICKIEWICZA", "KOŚCIUSZKI", "DŁUGA",     "ŁĄKOWA"};
// Entries are repeated to weight the draw: PROD fills three of the ten places here, W two of eight
// in kEducation and Z two of five in kMarital.
constexpr const char* kPositions[] = {"KIER",  "KSIEG",  "SPEC", "REF",  "SEKR",
                                      "MAGAZ", "KIEROW", "PROD", "PROD", "PROD"};
constexpr const char* kEducation[] = {"P", "Z", "K", "S", "T", "L", "W", "W"};
constexpr const char* kMarital[] = {"P", "Z", "Z", "R", "W"};
constexpr const char* kReasons[] = {"01", "02", "03", "07"};

// The literals of this source are UTF-8 while the tables hold code page 852, so text with Polish
// letters goes through here before it is put in a field. Plain ASCII codes are the same in both
// and are stored directly.
std::string cp(const char* utf8) { return rt::utf8_to_cp852(utf8); }

// Opens a table for the bulk append: exclusive, without its indexes; finish() builds them.
class Bulk {
public:
    // When the open fails the constructor throws, and the destructor of a half-built object does
    // not run, so no close follows for a table that was not opened.
    explicit Bulk(int id) : id_(id) {
        if (!hr::KELPOPEN(id, std::nullopt, "XEN"))
            throw Failure{1, "nie można otworzyć tabeli nr " + std::to_string(id) + " na wyłączność"};
        // The work area just opened is the current one only until the next open. Keeping its
        // address lets several Bulk objects be filled in turn, as add_sample does with four.
        wa_ = &rt::dbf::Workspace::instance().current();
    }
    // A copy would close the same table a second time.
    Bulk(const Bulk&) = delete;
    Bulk& operator=(const Bulk&) = delete;
    // Closes the table when finish() has not run: after a scan that only reads, or when an
    // exception leaves the scope. It builds no index. Exceptions stop here because one that
    // escapes a destructor ends the program.
    ~Bulk() {
        try {
            if (wa_ != nullptr) hr::KELPCLOSE(id_);
        } catch (...) {}
    }
    rt::dbf::WorkArea& wa() { return *wa_; }
    void append() {
        if (!wa_->append_blank()) throw Failure{1, "nie można dopisać rekordu do tabeli nr " + std::to_string(id_)};
    }
    // Closes the table and opens it again with every index built from the rows.
    void finish() {
        // The rows are committed and the table closed before the second open, whose mode asks for
        // the indexes. After finish() the object is spent: wa() and append() would go through a
        // null pointer.
        wa_->commit();
        hr::KELPCLOSE(id_);
        // Cleared before the reopen, so that if the reopen fails and throws, the destructor does
        // not close the table again.
        wa_ = nullptr;
        if (!hr::KELPOPEN(id_, std::nullopt, "XEI"))
            throw Failure{1, "nie można zbudować indeksów tabeli nr " + std::to_string(id_)};
        hr::KELPCLOSE(id_);
    }

private:
    int id_;
    rt::dbf::WorkArea* wa_ = nullptr;
};

// The sample's leave is planned as the absence register plans a clerk's entry (the days and hours on the calendar,
// the settlement against the leave left, the change of the used-leave counters); nobody answers: a refusal or a
// question is a fault of the sample.
class SampleUi : public hr::AbsenceUi {
public:
    explicit SampleUi(std::string employee) : employee_(std::move(employee)) {}
    // The text arrives in code page 852, as the absence code writes its messages, and is turned
    // into UTF-8 for the Failure. This never returns normally, which plan_leave relies on when it
    // dereferences its results right after a check.
    void refuse(std::string_view text) override {
        throw Failure{1, "nie można zapisać urlopu pracownika " + employee_ + ": " + rt::cp852_to_utf8(text)};
    }
    void notice(std::string_view) override {}
    // refuse() throws, so the return only satisfies the function's type.
    int ask(std::string_view text, const std::vector<std::string>&, int) override {
        refuse(text);
        return 0;
    }

private:
    std::string employee_;
};

// What one employee's planning yields: the absence rows to append, and the counter changes of all
// stretches added together, so that the employee's record is updated once.
struct PlannedLeave {
    std::vector<AbsenceRow> rows;
    UsedLeaveChange counters;
};

// Annual leave of an employee in the year: one or two stretches of a few days from a Monday, after the hire date
// and inside the year, well within the entitlement.
PlannedLeave plan_leave(const std::string& key, rt::Date hired, int year) {
    PlannedLeave out;
    // A sequence separate from the one that drew the person: number 57 gives the seed 57 * 7919 +
    // 13 = 451396. Changes to the leave draws therefore leave the personal data alone. std::stol
    // skips the blanks in front of a padded key.
    Random r(static_cast<std::uint64_t>(std::stol(key)) * 7919 + 13);
    // The window opens a week after the hire date, or on 5 January for those hired earlier, and
    // closes on 10 December, so that moving to a Monday and adding the days stays within the year.
    const std::int32_t first = std::max(hired.jdn() + 7, rt::Date::from_ymd(year, 1, 5).jdn());
    const std::int32_t last = rt::Date::from_ymd(year, 12, 10).jdn();
    const int stretches = 1 + r.below(2);
    const std::int32_t part = (last - first) / stretches;
    // The window is cut into one or two equal parts with one stretch in each. Under 21 days the
    // part is too short for the draw below, which needs part - 14 to be positive, and the employee
    // gets no leave.
    if (part < 21) return out;
    SampleUi ui(rt::fmt::trim_blanks(key));
    const std::optional<AbsenceEmployee> e = find_absence_employee(key);
    if (!e) ui.refuse("brak pracownika");
    for (int i = 0; i < stretches; ++i) {
        // The margin of 14 days keeps a stretch inside its own part. With part = 78 the draw is at
        // most 63, reaching Monday adds up to 6 and the length up to 4, so the last day is at most
        // day 73 and the two stretches cannot overlap.
        std::int32_t start = first + i * part + r.below(static_cast<int>(part) - 14);
        while (rt::Date::from_jdn(start).dow() != 2) ++start;  // a Monday
        AbsenceInput in;
        in.start = rt::Date::from_jdn(start);
        // One to four days after the Monday, so a stretch ends between Tuesday and Friday and
        // contains no weekend. Two stretches take at most ten days, against an entitlement of 20
        // or 26.
        in.end = rt::Date::from_jdn(start + 1 + r.below(4));
        in.kind = "UW";
        const std::optional<AbsenceSavePlan> p = plan_absence_save(*e, in, std::nullopt, false, ui);
        if (!p) ui.refuse("zapis nie powiódł się"_cp);
        out.rows.push_back(p->row);
        // The change is worked out from the plan and only added up here; add_leave applies the
        // total to the employee's record.
        const UsedLeaveChange c = save_counter_change(*p, absence_reference_year(*e));
        out.counters.days += c.days;
        out.counters.hours += c.hours;
    }
    return out;
}

// The leave of the employees employed: planned with the tables it reads open, then written in one go as the bulk
// append writes the employees (a save of its own per absence would force every table to disk each time).
void add_leave(const std::vector<std::pair<std::string, rt::Date>>& employed, int year) {
    // Declared outside the block because the plans must outlive the tables they were made from.
    // The map also hands the rows out in key order.
    std::map<std::string, PlannedLeave> planned;
    {
        // The block's end releases these tables. That has to come before the Bulk objects below,
        // which open the absences and the employees exclusively themselves.
        std::vector<std::unique_ptr<TableUse>> open;
        for (auto [id, alias] :
             {std::pair{kEmployees, "PRACOW"}, std::pair{kHistory, "POPS"}, std::pair{kLeave, "URLOP"},
              std::pair{kYearly, "DANEROKU"}, std::pair{kAbsences, "ABSENC"}, std::pair{kCalendar, "KALEN"},
              std::pair{kGroups, "KALENGR"}}) {
            // Exclusively, as the bulk appends that follow take them: the pages read stay in memory, no lock each.
            open.push_back(std::make_unique<TableUse>(id, alias, 1, "XE"));
            if (!open.back()->ok())
                throw Failure{1, "nie można otworzyć tabeli nr " + std::to_string(id) + " na wyłączność"};
        }
        for (const auto& [key, hired] : employed) planned[key] = plan_leave(key, hired, year);
    }
    Bulk absences(kAbsences);
    for (const auto& [key, leave] : planned)
        for (const AbsenceRow& row : leave.rows) {
            absences.append();
            auto& a = absences.wa();
            a.put("NREWID", Value(key));
            a.put("DATA1", Value(row.start));
            a.put("DATA2", Value(row.end));
            a.put("TYP_ABSEN", Value(row.kind));
            a.put("KODCH", Value(row.kodch));
            a.put("DNI", Value::number(row.days, 0));
            a.put("ARBG", Value::number(row.hours, 2));
            a.put("ROZLICZ", Value::number(row.unsettled, 0));
        }
    absences.finish();
    Bulk employees(kEmployees);
    auto& wa = employees.wa();
    const int f_key = wa.field_index("NREWID");
    // The table is open without indexes, so one pass over all records matches each key against the
    // map instead of seeking per employee. The map holds keys at their padded width, which is why
    // the field's text is compared untrimmed.
    for (wa.go_top(); !wa.eof(); wa.skip()) {
        const auto it = planned.find(wa.get_text(f_key));
        if (it == planned.end()) continue;
        const UsedLeaveChange& c = it->second.counters;
        // The change is added to the value already in the record, so the loop must visit each
        // employee once. Hours are written even when the days do not change.
        if (c.days != 0) wa.put("POZOSTAJE", Value::number(wa.get("POZOSTAJE").number() + c.days, 0));
        wa.put("POZOSTRBG", Value::number(wa.get("POZOSTRBG").number() + c.hours, 2));
    }
    employees.finish();
}

}  // namespace

// Builds the eleven digits: two of the year, the month with its century mark, the day, a
// three-digit serial, the sex digit and the check digit. Any sex other than 'M' counts as a woman.
// The serial must not be negative; only its last three digits are used, so 1007 and 7 both give
// 007, and for a man the tenth digit (7 % 5) * 2 + 1 = 5.
std::string make_pesel(int year, int month, int day, int serial, char sex) {
    // The month carries the century: March is 03 for 1985, 23 for 2004 and 83 for 1890.
    int coded_month = month;
    if (year >= 2000 && year < 2100) coded_month += 20;
    if (year >= 1800 && year < 1900) coded_month += 80;
    char buf[16];
    // The tenth digit is even for a woman and odd for a man.
    const int last = (serial % 5) * 2 + (sex == 'M' ? 1 : 0);
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d%d", year % 100, coded_month, day, serial % 1000, last);
    static constexpr int kWeights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    // The ten digits are weighted and summed, and the check digit brings the sum up to a multiple
    // of ten: 113 gives 7. For 120 the inner expression yields 10, and the outer remainder makes
    // it 0, a single digit.
    for (int i = 0; i < 10; ++i) sum += (buf[i] - '0') * kWeights[i];
    return std::string(buf, 10) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Returns how many employees were added, 0 for a count of zero or less. The year sets ages, hire
// dates, contract ends and the leave year, so the same people come out only for the same numbers
// and the same year.
long add_sample(long count, int year) {
    if (count <= 0) return 0;
    use_data_classes();
    long first = 1;
    {
        // Used only to read, so finish() is not called. The inner block closes the table before it
        // is opened exclusively again for the append.
        Bulk e(kEmployees);
        auto& wa = e.wa();
        const int f = wa.field_index("NREWID");
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            const std::string n = rt::fmt::trim_blanks(wa.get_text(f));
            // Numbering continues after the highest existing number: with 12 the highest, the
            // sample starts at 13. Keys that are empty, longer than six characters or not all
            // digits are passed over, which also keeps std::stol from throwing.
            if (!n.empty() && n.size() <= 6 && n.find_first_not_of("0123456789") == std::string::npos)
                first = std::max(first, std::stol(n) + 1);
        }
    }
    // Checked before anything is appended, so a refusal leaves the tables as they were. From
    // 999900 a count of 100 just fits, ending at 999999, while 101 is refused.
    if (first + count - 1 > 999999) throw Failure{2, "numery pracowników przekroczyłyby 999999"};

    std::vector<std::pair<std::string, rt::Date>> on_leave;
    Bulk employees(kEmployees), history(kHistory), leave(kLeave), yearly(kYearly);
    const rt::Date year_start = rt::Date::from_ymd(year, 1, 1);
    const rt::Date last_hire = rt::Date::from_ymd(year, 6, 30);
    for (long i = 0; i < count; ++i) {
        const long number = first + i;
        // Seeded by the employee's number, so a person does not depend on how many others are
        // generated. The order of the draws below matters: a draw added, removed or moved changes
        // every later value of each person.
        Random r(static_cast<std::uint64_t>(number));
        const bool woman = r.below(2) == 0;
        const Surname& s = r.pick(kSurnames);
        const std::string surname = cp(woman ? s.female : s.male);
        const std::string name = cp(woman ? r.pick(kFemaleNames) : r.pick(kMaleNames));
        const int birth_year = year - 20 - r.below(45);
        // Days stop at 28, so the date exists in every month without a check.
        const int birth_month = 1 + r.below(12), birth_day = 1 + r.below(28);
        const rt::Date birth = rt::Date::from_ymd(birth_year, birth_month, birth_day);
        const std::string pesel =
            make_pesel(birth_year, birth_month, birth_day, static_cast<int>(number % 1000), woman ? 'K' : 'M');
        // Hired at 19 at the earliest, in the last thirty years, before the middle of the year.
        const std::int32_t earliest =
            std::max(rt::Date::from_ymd(birth_year + 19, 1, 1).jdn(), rt::Date::from_ymd(year - 30, 1, 1).jdn());
        // below() leaves out its upper bound, so the latest hire date is 29 June. The minimum of 1
        // keeps the draw from dividing by zero.
        const std::int32_t span = std::max<std::int32_t>(1, last_hire.jdn() - earliest);
        const rt::Date hired = rt::Date::from_jdn(earliest + r.below(span));
        const bool dismissed = r.below(8) == 0;
        const rt::Date left = dismissed
                                  ? rt::Date::from_jdn(std::min(hired.jdn() + 30 + r.below(3000), year_start.jdn() - 1))
                                  : rt::Date();
        // The second draw happens only for those not dismissed. Everyone else has the contract
        // code NO and an empty end date; a fixed contract ends on 31 December one or two years
        // after the sample year.
        const bool fixed = !dismissed && r.below(4) == 0;
        const std::string contract = fixed ? "OK" : "NO";
        const rt::Date contract_end = fixed ? rt::Date::from_ymd(year + 1 + r.below(2), 12, 31) : rt::Date();
        const Town& t = r.pick(kTowns);
        const char* position = r.pick(kPositions);
        const std::string education = r.pick(kEducation);
        // 26 days for those with 3650 days of service by 1 January, or whose birth year is at
        // least 40 before the sample year; 20 for the rest. For 2024, someone hired on 1 January
        // 2014 qualifies, since 3650 days later is 30 December 2023.
        const bool senior = hired.jdn() + 3650 <= year_start.jdn() || birth_year <= year - 40;
        const int entitlement = senior ? 26 : 20;
        // All tables must hold the same six-character key: it joins an employee's rows, and
        // add_leave looks it up exactly as written.
        const std::string key = rt::fmt::padl(std::to_string(number), 6);

        employees.append();
        auto& e = employees.wa();
        e.put("NREWID", Value(key));
        e.put("ZWOLN", Value(dismissed ? "T" : " "));
        e.put("AKTYWNY", Value(dismissed ? " " : "T"));
        e.put("NAZWISKO", Value(surname));
        e.put("IMIE", Value(name));
        e.put("PLEC", Value(woman ? "K" : "M"));
        e.put("D_UR", Value(birth));
        e.put("MIEJUR", Value(cp(t.name)));
        e.put("PESEL", Value(pesel));
        e.put("KOD", Value(t.postcode));
        e.put("MIASTO", Value(cp(t.name)));
        e.put("POCZTA", Value(cp(t.name)));
        e.put("ULICA", Value(cp(r.pick(kStreets))));
        e.put("NRDOM", Value(std::to_string(1 + r.below(120))));
        e.put("KRAJ", Value(std::string("Polska")));  // the citizenship as the card stores it: the country's name
        e.put("DZIAL", Value("DEMO"));
        e.put("D_DEZA", Value(hired));
        e.put("D_ST", Value(hired));
        e.put("D_ST_Z", Value(hired));
        if (dismissed) {
            e.put("D_ZW", Value(left));
            e.put("KODZWOLN", Value(r.pick(kReasons)));
        }
        // Compared as std::string because == on two char pointers would compare addresses, not
        // text.
        e.put("TYPPRACY", Value(std::string(position) == "PROD" || std::string(position) == "MAGAZ" ? "F" : "U"));
        e.put("TYPUMOWY", Value(contract));
        e.put("D_UM", Value(contract_end));
        e.put("TYTUB", Value("011000"));
        e.put("EMERYT", Value("N"));  // as the card's form starts it; the title code above says "not a pensioner"
        e.put("KALEN", Value("S"));
        e.put("WYKSZT", Value(education));
        e.put("STANCYW", Value(r.pick(kMarital)));
        e.put("KODUS", Value(t.office));
        e.put("KASACH", Value(t.fund));
        e.put("URLOP", Value::integer(entitlement));
        e.put("PPE", Value("N"));
        e.put("ZGODA", Value(false));

        history.append();
        auto& h = history.wa();
        h.put("NREWID", Value(key));
        h.put("D_WYNZAS", Value(hired));
        h.put("STANO", Value(position));
        h.put("ETAT", Value::number(r.below(6) == 0 ? 0.5 : 1.0, 5, 3));
        h.put("SGM", Value("M"));
        h.put("KAR_PRA", Value("N"));
        h.put("WYNZAS", Value::number(4300 + 100 * r.below(80), 13, 2));
        h.put("TYPUMOWY", Value(contract));
        h.put("D_UM", Value(contract_end));
        if (dismissed) h.put("D_ZW", Value(left));

        if (!dismissed) {
            // The leave due starts on 1 January, or on the hire date for someone hired during the
            // year. Dismissed employees get neither this row nor a yearly one, and are not passed
            // on to add_leave.
            const rt::Date from = hired.jdn() > year_start.jdn() ? hired : year_start;
            leave.append();
            auto& l = leave.wa();
            l.put("NREWID", Value(key));
            l.put("DURLOD", Value(from));
            l.put("KODU", Value("UN"));
            l.put("DNIU", Value::integer(entitlement));
            // Eight hours for each day: 26 days are 208 hours.
            l.put("RBGU", Value::number(entitlement * 8.0, 7, 2));
            l.put("OPISU", Value(hr::due_leave_text()));  // as the leave recount writes it
            yearly.append();
            yearly.wa().put("NREWID", Value(key));
            yearly.wa().put("ROK", Value::integer(year));
            on_leave.emplace_back(key, hired);
        }
    }
    // All four tables must be finished before add_leave, which opens each of them exclusively and
    // looks the employees up by key.
    employees.finish();
    history.finish();
    leave.finish();
    yearly.finish();
    // Leave is counted on the calendar: a bare installation, which has none, gets none.
    if (find_group("S")) add_leave(on_leave, year);
    return count;
}

}  // namespace hr::install
