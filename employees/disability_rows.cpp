/*
 * Answers which disability certificate and degree hold on a given date, and turns degree codes
 * into labels. INWALIDA relies on POPISZUK to position POPI, then reads the degree from that
 * record.
 */
#include "employees/disability_rows.hpp"

#include <string>

#include "catalog/table_use.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"

namespace hr {

using rt::Value;

std::string WYSWINW(int code) {
    switch (code) {
        case 3: return "1 ";
        case 6: return "1s";
        case 2: return "2 ";
        case 5: return "2s";
        case 1: return "3 ";
        case 4: return "3s";
        case 7: return "4 ";
        default: return "0 ";
    }
}

std::string WYSWINW(const rt::Value& code) {
    // A fraction is refused: 3.5 casts to 3, which differs, so the label is "0 " and not that of
    // code 3.
    if (!code.is_number() || code.number() != static_cast<double>(static_cast<int>(code.number()))) return "0 ";
    return WYSWINW(static_cast<int>(code.number()));
}

bool POPISZUK(std::string_view employee, rt::Date date) {
    rt::dbf::WorkArea* wa = rt::dbf::open_area("POPI");
    if (wa == nullptr || employee.empty()) return false;
    const std::uint32_t before = wa->recno();
    const int order = wa->order();
    if (wa->order_count() > 0) wa->set_order(1);
    const int nrewid = wa->field_index("NREWID"), from = wa->field_index("DINVOD"), to = wa->field_index("DINVDO");
    const std::string key(employee);
    bool found = false;
    // Rows run newest first, so later starts are skipped. With starts in January and May and a
    // date in March, May is passed and January tested; if January has ended, older rows are not
    // tried.
    if (wa->seek(Value(key), true)) {
        while (!wa->eof() && wa->get_text(nrewid) == key && wa->get_date(from) > date) wa->skip();
        if (!wa->eof() && wa->get_text(nrewid) == key) {
            const rt::Date end = wa->get_date(to);
            found = end.empty() || end >= date;
        }
    }
    // The order comes back in both cases, the record only on failure.
    wa->set_order(order);
    if (!found) wa->go_to(before);
    return found;
}

int INWALIDA(std::string_view employee, rt::Date date) {
    if (date.empty()) date = today();
    TableUse use(TableUse::IfOpen{}, "POPI");
    if (!use.ok() || !POPISZUK(employee, date)) return 0;
    return static_cast<int>(use.wa().get_number(use.wa().field_index("GINV")));
}

}  // namespace hr
