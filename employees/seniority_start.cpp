#include "employees/seniority_start.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"

namespace hr {

namespace {

// The order whose key begins with the employee's number, 0 when none.
int order_by_number(rt::dbf::WorkArea& wa) {
    for (int n = 1; n <= static_cast<int>(wa.order_count()); ++n) {
        std::string key = wa.order_key(n);
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (key.starts_with("FIELD->")) key.erase(0, 7);
        if (key == "NREWID" || key.starts_with("NREWID+")) return n;
    }
    return 0;
}

// Visits the employee's records of an open table (through the index by number when the table has one, in the
// index's order, which keeps the records of one key in natural order; else reading the whole table), then puts its
// order and record back.
void for_each_row(std::string_view alias, std::string_view employee,
                  const std::function<void(rt::dbf::WorkArea&)>& fn) {
    auto& ws = rt::dbf::Workspace::instance();
    int area = ws.area_of(alias);
    if (area == 0) return;
    auto& wa = ws.area(area);
    int order = wa.order();
    std::uint32_t recno = wa.recno();
    int id = wa.field_index("NREWID");
    std::string wanted = rt::fmt::rtrimmed(std::string(employee));
    const std::size_t width = id >= 0 ? static_cast<std::size_t>(wa.field(id).len) : 0;
    if (const int by_number = id >= 0 && wanted.size() <= width ? order_by_number(wa) : 0) {
        const std::string key = wanted + std::string(width - wanted.size(), ' ');
        wa.set_order(by_number);
        for (wa.seek(rt::Value(key), true); !wa.eof() && wa.get_text(id) == key; wa.skip()) fn(wa);
    } else {
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (id >= 0 && rt::fmt::rtrimmed(wa.get_text(id)) == wanted) fn(wa);
    }
    wa.set_order(order);
    wa.go_to(recno);
}

struct Job {
    rt::Date from, to;
    bool in_firm;
};

}  // namespace

SeniorityStart LICZSTAZ(std::string_view employee, rt::Date hire) {
    if (hire.empty()) return {};
    std::vector<Job> jobs;
    for_each_row("POPZ", employee, [&](rt::dbf::WorkArea& wa) {
        std::string kind = wa.get_text(wa.field_index("STAZ"));
        rt::Date from = wa.get_date(wa.field_index("DATAP"));
        if (kind == "N" || from.empty() || from >= hire) return;
        rt::Date to = wa.get_date(wa.field_index("DATAZ"));
        // A row without an end lasted until the hire; nothing after the day before it counts.
        if (to.empty() || to > hire - 1) to = hire - 1;
        jobs.push_back({from, to, kind == "F"});
    });
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.from < b.from; });

    long total = 0, firm = 0;
    rt::Date counted_end, firm_end;  // empty: before every date
    for (const Job& j : jobs) {
        if (counted_end.empty() || j.from > counted_end) {
            total += std::max(0, j.to - j.from + 1);
            counted_end = j.to;
        } else {
            total += std::max(0, j.to - counted_end);
            counted_end = std::max(counted_end, j.to);
        }
        if (j.in_firm) {
            // Only the days after what the firm's rows already counted: a row inside an earlier one adds nothing.
            rt::Date from = firm_end.empty() ? j.from : std::max(j.from, firm_end + 1);
            firm += std::max(0, j.to - from + 1);
            firm_end = firm_end.empty() ? j.to : std::max(firm_end, j.to);
        }
    }

    rt::Date now = today();
    for_each_row("ABSENC", employee, [&](rt::dbf::WorkArea& wa) {
        if (wa.get_text(wa.field_index("TYP_ABSEN")) != "UC") return;
        rt::Date from = wa.get_date(wa.field_index("DATA1"));
        if (from.empty() || from < hire) return;
        rt::Date to = wa.get_date(wa.field_index("DATA2"));
        if (to.empty() || to > now) to = now;
        long days = std::max(0, to - from + 1);
        total -= days;
        firm -= days;
    });
    return {hire - static_cast<std::int32_t>(total), hire - static_cast<std::int32_t>(firm)};
}

}  // namespace hr
