/*
 * Gathers the data of an employment certificate for the employee at the current PRACOW record,
 * lets the user edit it and prints it. ZASPRA starts from the stored settings and runs two screen
 * pages: page 1 edits local Values that are copied into CertificateData once the page is left, and
 * page 2 works on the PayResult computed by F_PRZECWYN and adjusted by F_KWOZAS. Page 2 comes up
 * only when the average pay is wanted, and PgUp there leads back to page 1. Esc on either page
 * ends without a print. The print gets its data as memory variables.
 */
#include "declarations/benefits/certificate.hpp"

#include <cmath>
#include <functional>

#include "declarations/certificate/certificate_store.hpp"
#include "declarations/documents/documents.hpp"
#include "declarations/print_support.hpp"
#include "employees/container.hpp"
#include "employees/today.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_pages.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/program/program.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// The amount comes in hundredths: 123456 is formatted as the number 1234.56. The picture is ten
// characters wide, and page 2 lays out its columns for that width.
std::string money_text(std::int64_t cents) {
    static const rt::fmt::Picture picture = rt::fmt::parse_picture("@E 999,999.99");
    rt::fmt::Num n;
    n.value = static_cast<double>(cents) / 100.0;
    n.fmt = {10, 2};
    return rt::fmt::transform(n, picture, rt::settings());
}

// A value that is not logical counts as off, so the field conditions can ask it without checking
// the type first.
bool on(const Value& v) { return v.is_logical() && v.logical(); }

// The current employee (PRACOW), or nullptr.
rt::dbf::WorkArea* employee() {
    rt::dbf::WorkArea* pr = rt::dbf::open_area("PRACOW");
    return pr && !pr->eof() ? pr : nullptr;
}

// One page: the title, labels, the fields; the key it was left with (Esc 27, PgUp 18 ...).
int read_page(rt::Console& c, const std::vector<FormLabel>& labels, FormFields& f,
              const std::function<void()>& draw = {}) {
    return read_form_page(c, "DANE DO ZAŚWIADCZENIA O PRACY"_cp, labels, f, draw);
}

// Which kind of the result a box of page 2 turns over.
struct KindBox {
    // The item number F_KWOZAS expects, not the position in the list: the second box is item 6.
    // Items 11 and 12 are the two corrections, which have no box.
    int item;
    std::string label;
    bool IncomeKinds::*flag;
};
const std::vector<KindBox>& kind_boxes() {
    // The order here is the order of the rows on page 2 and of kind_values in ZASPRA. The loops
    // there run over six entries, so a box added or removed here needs them changed too.
    static const std::vector<KindBox> boxes = {
        {3, " Wynagrodz. bez skł.ZUS"_cp, &IncomeKinds::pay},
        {6, " Zasiłki nieopodatkowane"_cp, &IncomeKinds::untaxed},
        {7, " Umowy bez skł. ZUS  "_cp, &IncomeKinds::contracts},
        {8, " RN bez skł. ZUS "_cp, &IncomeKinds::bills},
        {9, " Skł. ZUS od brutto "_cp, &IncomeKinds::zus_gross},
        {10, " Skł. ZUS od netto  "_cp, &IncomeKinds::zus_net},
    };
    return boxes;
}

}  // namespace

CertificateData CertificateData::from_store() {
    CertificateData d;
    auto item = [](int n) { return KADRYZAS(n); };
    // An item that is absent or not logical leaves the given default in force.
    auto flag = [&](int n, bool def) {
        const Value v = item(n);
        return v.is_logical() ? v.logical() : def;
    };
    d.average = flag(1, true);
    if (const Value v = item(2); v.is_number()) d.months = static_cast<int>(v.number());
    d.purpose = flag(3, true);
    // Padded or cut to 68 characters, because the page 1 field for it has no picture to set a
    // width.
    if (const Value v = item(4); v.is_text()) d.purpose1 = rt::fmt::padr(v.text(), 68);
    if (const Value v = item(5); v.is_text()) d.purpose2 = rt::fmt::padr(v.text(), 68);
    d.charge = flag(6, false);
    // These numbers belong to the stored settings and differ from those in kind_boxes: pay is item
    // 7 here but item 3 there.
    d.kinds.pay = flag(7, true);
    d.kinds.zus_gross = flag(9, true);
    d.kinds.zus_net = flag(10, true);
    d.kinds.untaxed = flag(12, true);
    d.kinds.contracts = flag(13, true);
    d.kinds.bills = flag(16, true);
    // Only the first letter decides: text starting with W gives 'W', other text 'L'. An empty or
    // non-text item keeps the default of the structure.
    if (const Value v = item(18); v.is_text() && !v.text().empty()) d.basis = v.text()[0] == 'W' ? 'W' : 'L';
    return d;
}

void print_certificate(const CertificateData& d) {
    CONTAINER(9, Value(d.date));
    // The variables last until this function returns, so they must be declared before DRUK_DOK and
    // the call must stay inside this scope.
    rt::PrivateScope vars;
    vars.declare("R_DATA", Value(d.date));
    vars.declare("R_PRZEC", Value(d.average));
    vars.declare("R_ILOSCMC", Value::integer(d.months));
    // Amounts of a part that is switched off go out as zero. After page 2 set gross to 500000,
    // going back and clearing the average box leaves d.gross at 500000, but 0 is printed.
    vars.declare("R_WYNIKBR", hundredths_value(d.average ? d.gross : 0));
    vars.declare("R_WYNIKNE", hundredths_value(d.average ? d.net : 0));
    vars.declare("R_CELZAS", Value(d.purpose));
    vars.declare("R_CEL1", Value(d.purpose1));
    vars.declare("R_CEL2", Value(d.purpose2));
    vars.declare("R_OBCWYN", Value(d.charge));
    vars.declare("R_OBCKWO", hundredths_value(d.charge ? d.charged : 0));
    DRUK_DOK(rt::console(), "PR", "ZAŚWIADCZENIE O PRACY"_cp);
}

void ZASPRA() {
    if (!rt::has_console()) return;
    rt::Console& c = rt::console();
    rt::dbf::WorkArea* pr = employee();
    if (!pr) return;
    const std::string number = prints::text(pr, "NREWID");
    CertificateData d = CertificateData::from_store();
    const rt::Date dismissed = prints::date(pr, "D_ZW");
    // The dismissal date is taken only when ZWOLN is "T" and D_ZW is filled in; otherwise the
    // certificate starts with today's date.
    d.date = prints::text(pr, "ZWOLN") == "T" && !dismissed.empty() ? dismissed : today();

    const std::string screen = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    const int cur_row = c.row(), cur_col = c.col();
    // Kept outside the loop so that a return to page 1 does not lose the kinds chosen on page 2.
    std::optional<PayResult> result;
    bool print = false;
    int page = 1;
    // The values the pages edit.
    Value date(d.date), average(d.average), months(Value::integer(d.months)), basis(std::string(1, d.basis));
    Value purpose(d.purpose), purpose1(d.purpose1), purpose2(d.purpose2), charge(d.charge),
        charged(hundredths_value(d.charged));
    Value kind_values[6];
    while (true) {
        if (page == 1) {
            FormFields f;
            BGetRef g =
                ALERTGET(rt::GetSetBlock::of(date), "R_DATA", "", {}, {}, "Data zaświadczenia: "_cp, "", "", {}, 3, 2);
            g->ext.value = [](BGet& b, bool) { b.var_put(Value(today())); };
            f.push_back(g);
            f.push_back(
                check_box_field(average, 5, 2, " Przeciętne wynagrodzenie z ostatnich"_cp, CheckBoxText::After));
            BGetRef m =
                ALERTGET(rt::GetSetBlock::of(months), "R_ILOSCMC", "99", {}, {}, "", " miesięcy"_cp, "", {}, 5, 46);
            // Reads the value the check box edits, so the field opens or closes as soon as the box
            // changes, before anything reaches d.
            m->when_check = [&average](BGet&, bool) { return on(average); };
            m->valid_check = [](BGet& b, bool) {
                const Value v = b.var_get();
                if (v.is_number() && v.number() > 0) return true;
                rt::refuse_value("Ilość miesięcy musi być większa od 0"_cp);
                return false;
            };
            f.push_back(m);
            DropList l;
            DDARADD(l, "wg miesiąca listy płac"_cp, Value("L"));
            DDARADD(l, "wg miesiąca wypłaty"_cp, Value("W"));
            BGetRef b = dropdown_button(std::move(l), rt::GetSetBlock::of(basis), 7, 2);
            b->ext.prompt = "Dochody liczone do średniego wynagrodzenia:    "_cp;
            b->when_check = [&average](BGet&, bool) { return on(average); };
            f.push_back(b);
            f.push_back(check_box_field(purpose, 9, 2, " Cel zaświadczenia: "_cp, CheckBoxText::After));
            BGetRef p1 = ALERTGET(rt::GetSetBlock::of(purpose1), "R_CEL1", "", {}, {}, "", "", "", {}, 10, 6);
            p1->when_check = [&purpose](BGet&, bool) { return on(purpose); };
            f.push_back(p1);
            BGetRef p2 = ALERTGET(rt::GetSetBlock::of(purpose2), "R_CEL2", "", {}, {}, "", "", "", {}, 11, 6);
            // The second line opens only after the first has text. The trim is needed because an
            // untouched line may be 68 spaces, not an empty string.
            p2->when_check = [&purpose, &purpose1](BGet&, bool) {
                return on(purpose) && purpose1.is_text() && !rt::fmt::alltrim(purpose1.text()).empty();
            };
            f.push_back(p2);
            f.push_back(check_box_field(charge, 13, 2, " Wynagrodzenie obciążone kwotą  "_cp, CheckBoxText::After));
            BGetRef k = ALERTGET(rt::GetSetBlock::of(charged), "R_OBCKWO", "@E 999,999.99", {}, {}, "", " zł"_cp, "",
                                 {}, 13, 38);
            k->when_check = [&charge](BGet&, bool) { return on(charge); };
            f.push_back(k);
            const int key = read_page(c, {}, f);
            if (key == rt::key::Esc) break;
            // Copied only after the Esc test, so an abandoned page leaves d as it was.
            d.date = date.is_date() ? date.date() : rt::Date{};
            d.average = on(average);
            d.months = months.is_number() ? static_cast<int>(months.number()) : 0;
            d.basis = basis.is_text() && !basis.text().empty() && basis.text()[0] == 'W' ? 'W' : 'L';
            d.purpose = on(purpose);
            d.purpose1 = purpose1.is_text() ? purpose1.text() : std::string();
            d.purpose2 = purpose2.is_text() ? purpose2.text() : std::string();
            d.charge = on(charge);
            d.charged = value_hundredths(charged);
            if (!d.average) {
                print = true;
                break;
            }
            // Tested again here because a stored count of 0 could stand without the field's own
            // check having run; page 1 is then shown once more.
            if (d.months <= 0) continue;
            PayRequest q = d.request();
            // The new request would otherwise carry the kinds from d and undo the boxes changed on
            // page 2.
            if (result) q.kinds = result->kinds;
            result = F_PRZECWYN(number, d.date, q, result, true);
            for (std::size_t i = 0; i < 6; ++i) kind_values[i] = Value(result->kinds.*kind_boxes()[i].flag);
            page = 2;
            continue;
        }
        // page 2
        PayResult& r = *result;
        Value correction_gross(hundredths_value(r.correction_gross)),
            correction_net(hundredths_value(r.correction_net));
        // The rows are written in two pieces around the correction fields: total at column 10,
        // average at 22 to 31, the editable correction at 40 to 49, the stated amount from 53.
        auto draw = [&c, &r] {
            c.write_at(17, 2, "Wynagrodzenie: Łączne      Średnie      Korekta      Na zaświadczeniu"_cp);
            c.write_at(19, 2, "Brutto  " + money_text(r.total_gross) + "  " + money_text(r.average_gross));
            c.write_at(19, 53, money_text(r.stated_gross));
            c.write_at(21, 2, "Netto   " + money_text(r.total_net) + "  " + money_text(r.average_net));
            c.write_at(21, 53, money_text(r.stated_net));
        };
        FormFields f;
        for (std::size_t i = 0; i < 6; ++i) {
            const KindBox& box = kind_boxes()[i];
            BGetRef g = check_box_field(kind_values[i], 5 + static_cast<int>(i) * 2, 4, box.label, CheckBoxText::After);
            // The check refuses nothing; it serves to recalculate and redraw when the box is left.
            // The index is captured by value because the loop variable is gone by the time the
            // page is read.
            g->valid_check = [&r, &kind_values, i, draw](BGet&, bool) {
                F_KWOZAS(r, kind_boxes()[i].item, kind_values[i]);
                draw();
                return true;
            };
            f.push_back(g);
        }
        for (int item : {11, 12}) {
            Value& v = item == 11 ? correction_gross : correction_net;
            BGetRef g = ALERTGET(rt::GetSetBlock::of(v), item == 11 ? "KORBR" : "KORNE", "@E 999,999.99", {}, {}, "",
                                 "", "", {}, item == 11 ? 19 : 21, 40);
            g->valid_check = [&r, &v, item, draw](BGet&, bool) {
                F_KWOZAS(r, item, v);
                draw();
                return true;
            };
            f.push_back(g);
        }
        const int key =
            read_page(c, {{3, 2, "Do średniego wynagrodzenia liczone są następujące dochody: "_cp}}, f, draw);
        if (key == rt::key::Esc) break;
        // All values are applied once more, so the stated amounts do not depend on which fields
        // were left through their checks. This must come before d.gross and d.net are taken.
        for (std::size_t i = 0; i < 6; ++i) F_KWOZAS(r, kind_boxes()[i].item, kind_values[i]);
        F_KWOZAS(r, 11, correction_gross);
        F_KWOZAS(r, 12, correction_net);
        d.gross = r.stated_gross;
        d.net = r.stated_net;
        if (key == rt::key::PgUp) {
            page = 1;
            continue;
        }
        print = true;
        break;
    }
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
    c.set_cursor(cur_row, cur_col);
    if (print) print_certificate(d);
}

}  // namespace hr
