// STATYST: the statistics' dialogs, the run with its progress box, and the destination menu.
#include <memory>

#include "declarations/hr_prints.hpp"
#include "declarations/print_support.hpp"
#include "declarations/statistics/statistics.hpp"
#include "employees/field_checks.hpp"
#include "employees/today.hpp"
#include "printing/report_run.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/console/pace.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"

namespace hr::stats {

using rt::operator""_cp;
using rt::Value;

namespace {

// A value of another type becomes the empty date, so the field checks below refuse it with the
// same message as a blank field.
rt::Date date_value(const Value& v) { return v.is_date() ? v.date() : rt::Date{}; }

// The text is moved into the display closure, which then owns it, so a caller can pass a
// temporary.
BGetRef label(std::string text, int row, int col) {
    ButtonSpec s;
    s.kind = ButtonKind::Display;
    s.row = row;
    s.col = col;
    s.display = [text = std::move(text)] { return text; };
    return BUTTONNEW(std::move(s));
}

// The two dates of a period (both required, the end not before the start; Tab gives today), and for statistics 3
// and 4 the order. False for Esc.
bool period_dialog(const std::string& message, Options& o, bool with_order) {
    // The fields edit these local copies through the get/set blocks. The options are written only
    // after the dialog is confirmed, so leaving it keeps the caller's dates and order as they
    // were.
    Value from(o.from), to(o.to);
    auto today_value = [](BGet& g, bool) { g.var_put(Value(today())); };
    FormFields f;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(from), "ODDNIA", "@D", {},
        [](BGet& g, bool) {
            if (date_value(g.var_get()).empty()) return refuse_field("Pole musi być wypełnione!"_cp);
            return true;
        },
        "Od dnia: ", "", "", {}, 1, 0));
    f.back()->ext.value = today_value;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(to), "DODNIA", "@D", {},
        [&from](BGet& g, bool) {
            // The start is captured by reference, so the end is compared with the start as it
            // stands now, not as it was when the dialog was built. Equal dates pass: a period of
            // one day is valid.
            const rt::Date d = date_value(g.var_get());
            if (d.empty()) return refuse_field("Pole musi być wypełnione!"_cp);
            if (d < date_value(from)) return refuse_field("Data końca mniejsza od daty początku"_cp);
            return true;
        },
        "Do dnia: ", "", "", {}, 2, 0));
    f.back()->ext.value = today_value;
    // Declared outside the branch because the list button refers to it while the dialog runs.
    // Without the list it keeps the incoming order, which is then written back unchanged.
    Value order(Value::integer(o.order));
    int row = 4;
    if (with_order) {
        DropList orders = DDARNEW(2);
        // The codes are 1 to 4 by position and must match the meaning of Options::order: the third
        // entry, department and name, stores 3. Rearranging the texts alone would change the
        // sorting the user gets.
        int n = 0;
        for (const char* l : {"Nr ewid", "Nazwisko i imię", "Dział i nazwisko", "Data zatrudnienia"})
            DDARADD(orders, rt::utf8_to_cp852(l), Value::integer(++n));
        f.push_back(dropdown_button(orders, rt::GetSetBlock::of(order), 4, 0, "UPORZ"));
        f.back()->ext.prompt = "Uporządkowanie: "_cp;
        row = 6;
    }
    f.push_back(BUTTONOK({}, "", row, 0));
    f.push_back(BUTTONCANCEL({}, "", row, 8));
    AlertArgs a;
    a.message = message;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1) return false;
    o.from = date_value(from);
    o.to = date_value(to);
    if (order.is_number()) o.order = static_cast<int>(order.number());
    return true;
}

// "Określ zakres przy naliczaniu statystyki:": the kinds of leave to skip, apprentices, and who is always counted.
bool options_dialog(Options& o) {
    Value childcare(o.skip_childcare), maternity(o.skip_maternity), paternity(o.skip_paternity),
        parental(o.skip_parental), unpaid(o.skip_unpaid), apprentices(o.skip_apprentices),
        disabled_apprentices(o.always_disabled_apprentices), disabled(o.always_disabled);
    auto on = [](const Value& v) { return v.is_logical() && v.logical(); };
    // Both conditions capture the values by reference, so each call sees the current ticks. They
    // tie the two "always count" boxes at the bottom to the choices they depend on: one to the
    // leave kinds, the other to apprentices.
    auto any_leave = [&, on](BGet&, bool) {
        return on(childcare) || on(maternity) || on(paternity) || on(parental) || on(unpaid);
    };
    auto apprentices_skipped = [&apprentices, on](BGet&, bool) { return on(apprentices); };
    FormFields f;
    f.push_back(label("Czy pomijać pracowników przebywających:"_cp, 0, 0));
    const auto after = CheckBoxText::After;
    f.push_back(check_box_field(childcare, 1, 2, " na urlopach wychowawczych", after));
    f.push_back(check_box_field(maternity, 2, 2, " na urlopach macierzyńskich"_cp, after));
    f.push_back(check_box_field(paternity, 3, 2, " na urlopach ojcowskich", after));
    f.push_back(check_box_field(parental, 4, 2, " na urlopach rodzicielskich", after));
    f.push_back(check_box_field(unpaid, 5, 2, " na urlopach bezpłatnych, w wojsku"_cp, after));
    // This is the second line of the box above, not a box of its own: skip_unpaid stands for
    // unpaid leave, military service and rehabilitation benefit together.
    f.push_back(label("     lub na świadczeniu rehabilitacyjnym"_cp, 6, 2));
    f.push_back(check_box_field(apprentices, 7, 2, " uczniów"_cp, after));
    f.push_back(label("Czy uwzględniać zawsze:"_cp, 9, 0));
    f.push_back(
        check_box_field(disabled_apprentices, 10, 2, " uczniów niepełnosprawnych"_cp, after, apprentices_skipped));
    f.push_back(check_box_field(disabled, 11, 2, " pracowników niepełnosprawnych"_cp, after, any_leave));
    f.push_back(BUTTONOK({}, "", 13, 0));
    f.push_back(BUTTONCANCEL({}, "", 13, 8));
    AlertArgs a;
    a.message = "Określ zakres przy naliczaniu statystyki:"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1) return false;
    o.skip_childcare = on(childcare);
    o.skip_maternity = on(maternity);
    o.skip_paternity = on(paternity);
    o.skip_parental = on(parental);
    o.skip_unpaid = on(unpaid);
    o.skip_apprentices = on(apprentices);
    // The two "always" answers are copied even when their condition does not hold. With nothing
    // ticked above, always_disabled can still be true, so it means something only together with a
    // skip flag.
    o.always_disabled_apprentices = on(disabled_apprentices);
    o.always_disabled = on(disabled);
    return true;
}

// The day of statistic 5 (31 December of the previous year; Tab gives today).
bool day_dialog(Options& o) {
    Value day(rt::Date::from_ymd(today().ymd().year - 1, 12, 31));
    FormFields f{ALERTGET(
                     rt::GetSetBlock::of(day), "DZIEN", "@D", {},
                     [](BGet& g, bool) {
                         if (date_value(g.var_get()).empty()) return refuse_field("Pole musi być wypełnione!"_cp);
                         return true;
                     },
                     "Dzień: "_cp, "", "", {}, 1, 0),
                 BUTTONOK({}, "", 3, 0), BUTTONCANCEL({}, "", 3, 8)};
    f[0]->ext.value = [](BGet& g, bool) { g.var_put(Value(today())); };
    AlertArgs a;
    a.message = "Dzień badania zatrudnienia:"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1) return false;
    // Both ends get the same day, so code that reads either one sees the day chosen.
    o.from = o.to = date_value(day);
    return true;
}

// Returns false as soon as one dialog is left, and the later ones are then not shown. Kinds 3 to 5
// never reach options_dialog, so their skip flags keep the defaults; apprentices are asked about
// during the run instead, through the callback STATYST passes.
bool dialogs(Options& o) {
    rt::Console& c = rt::console();
    switch (o.kind) {
        case 1: return period_dialog("Okres do obliczania średniego zatrudnienia:"_cp, o, false) && options_dialog(o);
        case 2:
            // Too many points leads back to the period dialog, which opens with the dates just
            // entered because they are already in the options. Exactly 120 points pass; 121 bring
            // the message and another round.
            for (;;) {
                if (!period_dialog("Okres badania zatrudnienia:", o, false)) return false;
                const int every =
                    alert(c, "Co jaki czas podawać stan zatrudnienia ?"_cp, {"Dzień"_cp, "Tydzień"_cp, "Miesiąc"_cp});
                if (every < 1) return false;
                // The cast relies on the buttons standing in the order of the enum: the second
                // one, "Tydzień", answers 2, which is Every::Week.
                o.every = static_cast<Every>(every);
                if (point_count(o.from, o.to, o.every) <= 120) break;
                alert(c, "Zbyt dużo dni obliczeń;Może byc maksymalnie 120"_cp);
            }
            return options_dialog(o);
        case 3:
        case 4: return period_dialog("Okres badania przyjęć/zwolnień:"_cp, o, true);
        case 5: return day_dialog(o);
        default: return false;
    }
}

// "Esc - przerwanie obliczeń" and the bar; Esc stops.
Progress progress_box(rt::Console& c) {
    // Progress is a std::function and may be copied; the shared pointer makes the copies use one
    // Pace, so the drawing rate stays common to them. The console is held by reference and must
    // outlive the callback.
    return [&c, pace = std::make_shared<rt::Pace>()](double done, double total) {
        // Calls that come too soon return without drawing or reading keys, so Esc takes effect at
        // the next call that is due. With 40 of 200 done a call may be passed over, but 200 of 200
        // is drawn regardless, so the bar reaches its end.
        if (!pace->due() && done < total) return true;
        ODOMETER1(c, "Esc - przerwanie obliczeń"_cp, "Proszę czekać. Trwają obliczenia."_cp, total, done);
        // Reads the waiting keys until none is left or Esc is found, so an Esc typed after other
        // keys still counts. The other keys read here are dropped.
        for (int k = c.inkey(); k != 0; k = c.inkey())
            if (k == rt::key::Esc) return false;
        return true;
    };
}

}  // namespace

// Only the second button gives true. Leaving the question, or running without a console, counts as
// "Nie".
bool CZYUCZEN(bool ask) {
    if (!ask || !rt::has_console()) return false;
    return alert(rt::console(), "Czy uwzględniać uczniów ?"_cp, {"Nie", "Tak"}) == 2;
}

void STATYST(int kind) {
    if (!rt::has_console() || kind < 1 || kind > 5) return;
    rt::Console& c = rt::console();
    Options o;
    o.kind = kind;
    {
        // The block ends this object's life before the computation starts, and also when a dialog
        // is left.
        prints::FunctionKeysCleared keys;
        if (!dialogs(o)) return;
    }
    // Saved after the dialogs and restored before the outcome is tested, so the progress box
    // disappears after an interrupted or refused run too.
    const std::string screen = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    // Statistic 5 gets an empty Progress, as ZATRUD takes none: it shows no bar and cannot be
    // stopped with Esc.
    StatisticRun run(
        o, [] { return CZYUCZEN(true); }, kind <= 4 ? progress_box(c) : Progress{});
    const Outcome outcome = run.compute();
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
    if (outcome != Outcome::Done) return;
    {
        // The menu has to run inside this scope, because the variables declared here last only
        // until the block ends.
        rt::PrivateScope vars;
        for (const char* n : {"NZ", "ZBS"}) vars.declare(n, Value("STAT"));
        // One block prints (CZYM_DRUK) and the other previews (CZYM_PRZEG). The flag is captured
        // by value because the blocks are called after the loop variable is gone.
        for (bool preview : {false, true})
            vars.declare(preview ? "CZYM_PRZEG" : "CZYM_DRUK", Value(rt::make_native_block([preview](std::span<Value>) {
                             print_for_hook(preview, [preview] { return PRINTSTAT(preview); });
                             return Value();
                         })));
        auto& ws = rt::dbf::Workspace::instance();
        // The statistic's table is made the current area for the menu, and the area selected
        // before is put back afterwards.
        const int selected = ws.select(kStatArea);
        ReportCaller here;
        WYDRUK({.report_name = Value("STAT")});
        ws.select(selected);
    }
    // Must follow the menu, which prints from the table this call closes and may erase.
    run.finish(true);
}

}  // namespace hr::stats
