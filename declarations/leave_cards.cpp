/*
 * Prints leave cards for absence records and writes the text of one card into a report object. The
 * dialog settles on the current absence or on a period and department, and PRINTABKURL turns that
 * into record numbers, asks the emission mode and runs the form once a record. The form gets
 * nothing but a path, so the current rows of ABSENC, PRACOW and POPS carry the card's data and
 * must be positioned before print_form. PRINTABKURL puts those tables back through a guard;
 * WYDRKURLOP moves ABSENC and PRACOW and leaves them there.
 */
#include "declarations/leave_cards.hpp"

#include <algorithm>

#include "catalog/catalog.hpp"
#include "common/alert_hook.hpp"
#include "declarations/print_support.hpp"
#include "employees/container.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/printer_module.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace prints;

namespace {

constexpr int kEmployeeByNumber = 8;  // PRACOW order "NREWID"

// The whole text is compared, so a kind with trailing blanks would not count as leave.
bool is_leave(std::string_view kind) { return kind == "UW" || kind == "UZ" || kind == "UO"; }

// The PRACOW record of the employee number; false when there is none.
bool find_employee(rt::dbf::WorkArea* pr, const std::string& number) {
    if (!pr) return false;
    // The order stays switched and the found record stays current, which lets callers read the
    // employee's fields right after a true result.
    pr->set_order(kEmployeeByNumber);
    return pr->seek(Value(number)) && !pr->eof();
}

// The employee of the current absence and the employee's first history row.
void position_card(rt::dbf::WorkArea* ab, rt::dbf::WorkArea* pr, rt::dbf::WorkArea* hist) {
    const std::string nr = text(ab, "NREWID");
    find_employee(pr, nr);
    if (hist) {
        // The number alone is sought, so the seek stops at the first row that order 1 holds for
        // the employee.
        hist->set_order(1);
        hist->seek(Value(nr));
    }
}

// The leave absences of the range in the absence table's current key, the user picking the ones to print.
std::vector<std::uint32_t> pick_leaves(const LeaveCardRange& range) {
    rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC");
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!ab || !pr || !rt::has_console()) return {};
    // PrintIndex builds over the selected area, so ABSENC has to be selected before it. The
    // controlling order is read beforehand too, because the new index takes control of the area.
    ws().select(ab->number());
    const rt::dbf::Order* key = ab->controlling();
    // The conditions are code over the typed values: a department holding quotes or operators is just a code.
    PrintIndex index(key ? key->key_text() : std::string("NREWID+DTOS(DATA1)"), [ab, pr, range] {
        if (!is_leave(text(ab, "TYP_ABSEN"))) return false;
        // An absence must lie wholly inside the period: with 1 to 10 March asked for, leave from 8
        // to 12 March is left out. An empty end date needs its own test, while an empty start goes
        // through the plain comparison.
        if (date(ab, "DATA1") < range.from) return false;
        if (!range.to.empty() && range.to < date(ab, "DATA2")) return false;
        // This lookup also makes the employee's record current for the DZIAL test below, so the
        // two cannot change places. It stands after the cheaper tests because it costs a seek.
        if (!find_employee(pr, text(ab, "NREWID"))) return false;
        return range.department.empty() || rt::fmt::rtrim(text(pr, "DZIAL")) == range.department;
    });
    if (!index.built()) return {};
    ab->go_top();
    if (ab->eof()) return {};
    // Moving through ABSENC does not move PRACOW, so the cell looks the employee up again whenever
    // it is drawn. An unknown number shows as an empty cell.
    auto employee_field = [ab, pr](const char* name) {
        return [ab, pr, name] { return Value(find_employee(pr, text(ab, "NREWID")) ? text(pr, name) : std::string()); };
    };
    TableBrowser b;
    b.columns = {{.heading = "Nrewid", .expr = "NREWID"},
                 {.heading = "Nazwisko", .width = 20, .block = employee_field("NAZWISKO")},
                 {.heading = "Imię"_cp, .width = 15, .block = employee_field("IMIE")},
                 {.heading = "Data od", .expr = "DATA1"},
                 {.heading = "Data do", .expr = "DATA2"},
                 {.heading = " ", .width = 1, .block = [ab] {
                      // The last column marks leave on demand (UZ) with one letter and occasional
                      // leave (UO) with another; ordinary leave stays blank.
                      const std::string k = text(ab, "TYP_ABSEN");
                      return Value(k == "UZ" ? "Ż"_cp : k == "UO" ? std::string("O") : std::string(" "));
                  }}};
    b.titles.title = "WYBÓR URLOPÓW DO DRUKOWANIA KART URLOPOWYCH"_cp;
    // Record numbers are returned, not positions in the index, so they still hold after the
    // temporary index is dropped on return.
    return MYLISTCHOOSE(rt::console(), b);
}

// "KARTA URLOPOWA": the emission mode "1", "2" or "3"; "" for Esc and "0 Rezygnacja z emisji".
std::string emission_mode() {
    // Without a console nobody can be asked, and the full document is taken.
    if (!rt::has_console()) return "1";
    // As the documents' question, it starts on the full document.
    const int pick = alert_list(rt::console(), "KARTA URLOPOWA",
                                {"0 Rezygnacja z emisji", "1 Pełny dokument"_cp, "2 Dane", "3 Pusty formularz"}, 2);
    // Picks count from 1, so the second entry gives "1" and the fourth gives "3". The first entry
    // and Esc are below 2 and give the empty text.
    return pick > 1 ? std::to_string(pick - 1) : std::string();
}

}  // namespace

std::optional<int> PRINTABKURL(bool preview, const LeaveCardRange& range, std::vector<std::uint32_t> records) {
    rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC");
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!ab || !pr) return 0;
    std::optional<int> printed;
    // The guard must exist before pick_leaves runs, since picking already moves ABSENC and PRACOW.
    // POPS is included because position_card reorders it.
    TablesKept kept{"ABSENC", "PRACOW", "POPS"};
    // Record numbers from the caller win: the range is then not looked at.
    if (records.empty()) records = pick_leaves(range);
    if (records.empty()) {
        show_alert("Brak absencji do wydruku");
    } else if (const std::string mode = emission_mode(); !mode.empty()) {
        rt::PrivateScope scope;
        // The emission mode is handed on through this private variable, so the scope has to
        // enclose the whole run_print call.
        scope.declare("S_PCH1", Value(mode));
        const std::string form = class_directory("ZR_FKA") + "KUForm";
        rt::dbf::WorkArea* hist = rt::dbf::open_area("POPS");
        bool said = false;
        printed = run_print(preview, [&] {
            int n = 0;
            for (std::uint32_t rec : records) {
                // A record number past the end of the table is passed over without being counted.
                ab->go_to(rec);
                if (ab->eof()) continue;
                position_card(ab, pr, hist);
                // The form is given no work area, so ABSENC is made the selected one again before
                // it runs.
                ws().select(ab->number());
                // A card the form printer could not print says why; the next would say the same.
                if (!print_form(form)) {
                    said = true;
                    break;
                }
                ++n;
            }
            return n;
        });
        // A refusal before any card was printed becomes nullopt. If the third of five cards is
        // refused, the result stays 2; if no record existed at all, it stays 0.
        if (printed == 0 && said) printed.reset();
    }
    return printed;
}

std::optional<int> leave_cards_dialog(bool preview) {
    rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC");
    if (!ab || !rt::has_console()) return std::nullopt;
    std::uint32_t current = 0;
    if (const Value slot = CONTAINER(2); slot.is_number() && slot.number() > 0) {
        // ABSENC is moved just to check the record's kind, and this inner guard returns it to its
        // place before the dialog opens.
        TablesKept kept{"ABSENC"};
        ab->go_to(static_cast<std::uint32_t>(slot.number()));
        if (!ab->eof() && is_leave(text(ab, "TYP_ABSEN"))) current = ab->recno();
    }
    // 1 stands for the current absence, 2 for the chosen ones. Without a current leave absence it
    // starts at 2 and no radio buttons are shown.
    int who = current ? 1 : 2;
    Value from{rt::Date{}}, to{rt::Date{}}, dept(std::string(6, ' '));
    DropList depts = DDARNEW(1);
    // The six blanks of "wszystkie" are trimmed to an empty department further down, which
    // switches the department condition off.
    DDARADD(depts, "wszystkie", Value(std::string(6, ' ')));
    for (const CodeChoice& d : active_codes(12, 6, 20)) DDARADD(depts, d.code + " " + d.label, Value(d.code));
    {
        // This block ends before printing starts, so the function keys are bound again by the time
        // PRINTABKURL runs.
        FunctionKeysCleared keys;
        FormFields f;
        if (current) {
            // The button keeps references to `who` and `f`, so both must live until MYALERT
            // returns.
            f.push_back(radio_field(who, 1, 0, 0, " bieżąca"_cp, f));
            f.back()->ext.prompt = "Absencja: ";
            f.push_back(radio_field(who, 2, 0, 25, " wybrane", f));
        }
        // The dates and the department can be entered just while the chosen absences are selected.
        auto chosen_mode = [&who](BGet&, bool) { return who == 2; };
        f.push_back(
            ALERTGET(rt::GetSetBlock::of(from), "ODDNIA", "@D", chosen_mode, {}, "Od dnia: ", "", "", {}, 2, 0));
        f.push_back(ALERTGET(rt::GetSetBlock::of(to), "DODNIA", "@D", chosen_mode, {}, "Do dnia: ", "", "", {}, 3, 0));
        f.push_back(dropdown_button(depts, rt::GetSetBlock::of(dept), 4, 0, "DZIAL"));
        f.back()->ext.prompt = "Dział: "_cp;
        f.back()->when_check = chosen_mode;
        f.push_back(BUTTONOK({}, "", 6, 0));
        f.push_back(BUTTONCANCEL({}, "", 6, 8));
        AlertArgs a;
        a.message = "Wydruk kart urlopowych";
        a.fields.assign(f.begin(), f.end());
        if (MYALERT(rt::console(), a) != 1) return std::nullopt;
    }
    if (who == 1) return PRINTABKURL(preview, {}, {current});
    LeaveCardRange range;
    range.from = from.is_date() ? from.date() : rt::Date{};
    range.to = to.is_date() ? to.date() : rt::Date{};
    range.department = std::string(rt::fmt::rtrim(dept.is_text() ? dept.text() : std::string()));
    return PRINTABKURL(preview, range);
}

void WYDRKURLOP(NPrint& report, std::uint32_t record, int width) {
    rt::dbf::WorkArea* ab = rt::dbf::open_area("ABSENC");
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    if (!ab || !pr) return;
    ab->go_to(record);
    if (ab->eof()) return;
    find_employee(pr, text(ab, "NREWID"));
    // The card counter restarts at the report's first item, or when the cargo holds no number yet.
    if (report.COUNT() <= 1 || !report.CARGO().is_number()) report.CARGO() = Value::integer(0);
    // A negative width becomes 0 here; converted straight to an unsigned size it would ask for
    // enormous padding.
    const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    auto add = [&report](std::string line) { report.ADDLINE(Value(std::move(line))); };
    auto centred = [](std::string_view s, std::size_t in) {
        return std::string(in > s.size() ? (in - s.size()) / 2 : 0, ' ') + std::string(s);
    };
    const Value town_v = KADPLA(17);
    const std::string town(rt::fmt::alltrim(town_v.is_text() ? town_v.text() : std::string()));
    add(rt::fmt::padl((town.empty() ? std::string() : town + ", ") + dtoc(today()), w));
    auto code = [](int n) {
        const Value c = PRNPARGET(Value::integer(n));
        return c.is_text() ? c.text() : std::string();
    };
    const std::string title = "KARTA URLOPOWA";
    // The blanks are worked out from the title alone, without the texts of code(11) and code(12):
    // at width 80 the 14 characters leave 33 blanks in front.
    add(std::string(w > title.size() ? (w - title.size()) / 2 : 0, ' ') + code(11) + title + code(12));
    add("");
    const std::string kind = text(ab, "TYP_ABSEN");
    add(std::string(text(pr, "PLEC") == "K" ? "Pani" : "Pan") + " " + trimmed(pr, "IMIE") + " " +
        trimmed(pr, "NAZWISKO") + " korzysta z urlopu " +
        (kind == "UO" ? "okolicznościowego"_cp : std::string("wypoczynkowego")) +
        (kind == "UZ" ? " na żądanie"_cp : std::string()));
    add("w dniach od " + dtoc(date(ab, "DATA1")) + " do " + dtoc(date(ab, "DATA2")) + " włącznie,"_cp);
    add("w ilości "_cp + num(number(ab, "DNI"), 3, 0, "999") + " dni (" + num(number(ab, "ARBG"), 7, 2, "@E 9999.99") +
        " godzin)");
    add("");
    add(std::string(10, ' ') + std::string(20, '.') + std::string(20, ' ') + std::string(20, '.'));
    // The second caption is centred in columns 45 to 74, which puts it under the dots in columns
    // 50 to 69, although it is wider than they are.
    add(std::string(10, ' ') + rt::fmt::padr(centred("Podpis pracownika", 20), 20) + std::string(15, ' ') +
        centred("Pieczęć i podpis pracodawcy"_cp, 30));
    add(std::string(w, '-'));
    Value& cargo = report.CARGO();
    // Counted after the lines are in, so a record that does not exist leaves the counter alone.
    cargo = Value::integer(static_cast<std::int64_t>(cargo.number()) + 1);
}

void register_leave_card_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    // An argument that is no date becomes the empty date, which leaves that side of the period
    // open.
    auto date_at = [](Args a, std::size_t i) {
        const Value& v = arg(a, i);
        return v.is_date() ? v.date() : rt::Date{};
    };
    r.add("PRINTABKURL", [date_at](Args a) {
        LeaveCardRange range{date_at(a, 1), date_at(a, 2), {}};
        if (const Value& d = arg(a, 3); d.is_text()) range.department = std::string(rt::fmt::rtrim(d.text()));
        std::vector<std::uint32_t> records;
        // Items that are not positive numbers are dropped. If none remain, PRINTABKURL lets the
        // user pick.
        if (const Value& recs = arg(a, 4); recs.is_array())
            for (const Value& v : recs.array_items())
                if (v.is_number() && v.number() > 0) records.push_back(static_cast<std::uint32_t>(v.number()));
        const Value& p = arg(a, 0);
        const std::optional<int> n = PRINTABKURL(p.is_logical() && p.logical(), range, std::move(records));
        // NIL tells the caller that nothing ran that could print, as distinct from a count of 0.
        return n ? Value::integer(*n) : Value();
    });
    r.add("WYDRKURLOP", [](Args a) {
        const Value& o = arg(a, 0);
        auto* report = o.is_object() ? dynamic_cast<NPrint*>(o.object().get()) : nullptr;
        const Value& rec = arg(a, 1);
        const Value& w = arg(a, 2);
        if (report && rec.is_number())
            WYDRKURLOP(*report, static_cast<std::uint32_t>(rec.number()),
                       w.is_number() ? static_cast<int>(w.number()) : 80);
        return Value();
    });
}

}  // namespace hr
