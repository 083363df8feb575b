// The statistics' functions by name: STATYST for the menu, the computations on the open tables and their helpers.
#include "declarations/statistics/statistics.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/stores/stores.hpp"

namespace hr::stats {

using rt::Value;
using namespace rt::args;

namespace {

rt::Date date_at(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_date() ? v.date() : rt::Date{};
}
std::string text_at(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_text() ? v.text() : std::string();
}
bool flag_at(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_logical() && v.logical();
}
double number_at(Args a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.is_number() ? v.number() : 0.0;
}

// The lines into the open TMP table (records 1 to 3 first); false without lines.
bool into_tmp(const std::optional<Lines>& lines) {
    if (!lines) return false;
    auto& ws = rt::dbf::Workspace::instance();
    const int n = ws.area_of("TMP");
    if (n == 0) return true;
    rt::dbf::WorkArea& wa = ws.area(n);
    const int field = wa.field_index("LINIA");
    if (field < 0) return true;
    auto add = [&](const std::string& l) {
        wa.append_blank();
        wa.put_text(field, l);
    };
    add(lines->title);
    add(lines->second);
    add(lines->third);
    for (const std::string& l : lines->body) add(l);
    wa.commit();
    return true;
}

std::array<double, 3> triple(const Value& v) {
    std::array<double, 3> out{};
    if (!v.is_array()) return out;
    for (std::size_t i = 0; i < 3 && i < v.array_items().size(); ++i)
        if (v.array_items()[i].is_number()) out[i] = v.array_items()[i].number();
    return out;
}
void put_triple(const Value& v, const std::array<double, 3>& t) {
    if (!v.is_array()) return;
    auto& items = v.array_items();
    items.resize(std::max<std::size_t>(items.size(), 3));
    for (std::size_t i = 0; i < 3; ++i) items[i] = Value::number(t[i], 10, 3);
}

}  // namespace

void register_statistics_functions(rt::FunctionRegistry& r) {
    r.add("STATYST", [](Args a) {
        STATYST(static_cast<int>(number_at(a, 0)));
        return Value();
    });
    r.add("CZYUCZEN", [](Args a) { return Value(CZYUCZEN(flag_at(a, 0))); });
    // SREZAT(n, from, to, frequency 1 day, 2 week, 3 month): no leave or apprentice skipped.
    r.add("SREZAT", [](Args a) {
        Options o;
        o.kind = number_at(a, 0) == 2 ? 2 : 1;
        o.from = date_at(a, 1);
        o.to = date_at(a, 2);
        const int every = static_cast<int>(number_at(a, 3));
        o.every = every == 2 ? Every::Week : every == 3 ? Every::Month : Every::Day;
        std::vector<Employee> employees = load_employees();
        if (!repair_history(employees, o)) return Value(false);
        return Value(into_tmp(SREZAT(employees, o)));
    });
    // ZATRS(status " " hired or "T" dismissed, from, to, order 1-4).
    r.add("ZATRS", [](Args a) {
        Options o;
        o.kind = text_at(a, 0) == "T" ? 4 : 3;
        o.from = date_at(a, 1);
        o.to = date_at(a, 2);
        o.order = std::clamp(static_cast<int>(number_at(a, 3)), 1, 4);
        const std::vector<Employee> employees = load_employees();
        std::vector<const Employee*> order;
        for (const Employee& e : employees) order.push_back(&e);
        return Value(into_tmp(ZATRS(order, o, [] { return CZYUCZEN(true); })));
    });
    r.add("ZATRUD", [](Args a) {
        Options o;
        o.kind = 5;
        o.from = o.to = date_at(a, 0);
        std::vector<Employee> employees = load_employees();
        if (!repair_history(employees, o)) return Value(false);
        std::vector<const Employee*> order;
        for (const Employee& e : employees)
            if ((e.hired <= o.from && (e.dismissed.empty() || e.dismissed >= o.from)) || former_on(e, o.from))
                order.push_back(&e);
        std::stable_sort(order.begin(), order.end(),
                         [](const Employee* x, const Employee* y) { return x->department < y->department; });
        return Value(into_tmp(ZATRUD(order, o, [] { return CZYUCZEN(true); })));
    });
    // DODDZ(departments, department, FTE-days, person-days, column 1-4 or 0): the list holds {code, FTE, persons,
    // {FTE by column}, {persons by column}} per department, in order of first appearance.
    r.add("DODDZ", [](Args a) {
        const Value& list = arg(a, 0);
        if (!list.is_array()) return Value();
        const std::string dept = text_at(a, 1);
        const double fte = number_at(a, 2), persons = number_at(a, 3);
        const int column = static_cast<int>(number_at(a, 4));
        Value* row = nullptr;
        for (Value& v : list.array_items())
            if (v.is_array() && !v.array_items().empty() && v.array_items()[0].is_text() &&
                v.array_items()[0].text() == dept)
                row = &v;
        if (!row) {
            list.array_items().push_back(Value::array(
                {Value(dept), Value::integer(0), Value::integer(0),
                 Value::array({Value::integer(0), Value::integer(0), Value::integer(0), Value::integer(0)}),
                 Value::array({Value::integer(0), Value::integer(0), Value::integer(0), Value::integer(0)})}));
            row = &list.array_items().back();
        }
        auto& items = row->array_items();
        auto plus = [](Value& v, double d) { v = Value::number((v.is_number() ? v.number() : 0) + d, 12, 3); };
        if (column >= 1 && column <= 4) {
            plus(items[3].array_items()[static_cast<std::size_t>(column - 1)], fte);
            plus(items[4].array_items()[static_cast<std::size_t>(column - 1)], persons);
        } else {
            plus(items[1], fte);
            plus(items[2], persons);
        }
        return Value();
    });
    // KROTKIURLOP(employee, from, to, {kinds}, always disabled, period from, period to): the days of the skipped
    // leaves in the range; -1 when KADRYUP(20) is off and such a leave overlaps the period.
    r.add("KROTKIURLOP", [](Args a) {
        std::vector<std::string> kinds;
        if (const Value& k = arg(a, 3); k.is_array())
            for (const Value& v : k.array_items())
                if (v.is_text()) kinds.push_back(v.text());
        const Employee e = load_employee(text_at(a, 0));
        const bool by_day = KADRYUP(20).is_logical() && KADRYUP(20).logical();
        const rt::Date from = date_at(a, 1), to = date_at(a, 2);
        const rt::Date pf = arg(a, 5).is_date() ? date_at(a, 5) : from, pt = arg(a, 6).is_date() ? date_at(a, 6) : to;
        const std::optional<int> n = KROTKIURLOP(e, kinds, flag_at(a, 4), from, to, !by_day, pf, pt);
        return Value::integer(n ? *n : -1);
    });
    r.add("KROTKIINW", [](Args a) {
        return Value::integer(KROTKIINW(flag_at(a, 0), date_at(a, 1), date_at(a, 2), load_employee(text_at(a, 3))));
    });
    r.add("ILOSCNPSPR", [](Args a) {
        return Value::integer(ILOSCNPSPR(load_employee(text_at(a, 0)), flag_at(a, 1), date_at(a, 2), date_at(a, 3)));
    });
    // WYPELTAB({FTE total, women, men}, {persons ...}, fraction, sex): the arrays are filled in place.
    r.add("WYPELTAB", [](Args a) {
        std::array<double, 3> fte = triple(arg(a, 0)), persons = triple(arg(a, 1));
        WYPELTAB(fte, persons, number_at(a, 2), text_at(a, 3));
        put_triple(arg(a, 0), fte);
        put_triple(arg(a, 1), persons);
        return Value();
    });
    // POPZSZUK(employee, dismissal date, day): a former period in the firm covers the day; its end (when it is not
    // the dismissal date) is written into the history under the record's lock.
    r.add("POPZSZUK", [](Args a) {
        Employee e = load_employee(text_at(a, 0));
        const Period* p = former_on(e, date_at(a, 2));
        if (!p) return Value(false);
        if (p->to != date_at(a, 1)) write_former_end(e, p->to);
        return Value(true);
    });
}

}  // namespace hr::stats
