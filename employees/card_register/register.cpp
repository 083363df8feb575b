/*
 * Runs the employee card register over the PRACOW table, which holds three groups told apart by
 * the letter in ZWOLN: the views "PR", "ZW" and "ZL". EWIPRACOW sets up the private variables,
 * tables, hot keys and starting record, then gives control to the register engine, which works
 * through the callbacks in card_callbacks(). When a card is edited, its values are filled into a
 * CardValue, changed by the form, checked against the record and written. The view and page are
 * not passed along but read from CONTAINER slots 5 and 4, so slot 5 has to be set before the
 * drawing or the key conditions run.
 */
#include "employees/card_register/register.hpp"

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/card/card_save.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card/delete_guard.hpp"
#include "employees/card/header.hpp"
#include "employees/card/pages.hpp"
#include "employees/card/restriction.hpp"
#include "employees/card/search.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/card_register/side_dialogs.hpp"
#include "employees/container.hpp"
#include "employees/dispatch/dispatch.hpp"
#include "employees/key_help.hpp"
#include "integration/mail/mail.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "startup/program/program.hpp"
#include "startup/trace.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

namespace {

// Null when the table is not open, so callers test the result before using it. The area is looked
// up afresh at each call instead of being remembered.
rt::dbf::WorkArea* employees() {
    auto& ws = rt::dbf::Workspace::instance();
    const int n = ws.area_of("PRACOW");
    return n > 0 && ws.area(n).used() ? &ws.area(n) : nullptr;
}

std::string current_view() {
    const Value v = CONTAINER(5);
    return v.is_text() && !v.text().empty() ? v.text() : std::string("PR");
}

// Anything outside 1 to 5 falls back to page 1, so the page can be used directly to choose a
// frame: 0, 6 and a non-number all give 1.
int current_page() {
    const Value v = CONTAINER(4);
    const int p = v.is_number() ? static_cast<int>(v.number()) : 1;
    return p >= 1 && p <= 5 ? p : 1;
}

rt::BlockRef block(std::function<Value()> fn) {
    return rt::make_native_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}
// A key's action that gives nothing back.
rt::BlockRef action(std::function<void()> fn) {
    return block([fn = std::move(fn)] {
        fn();
        return Value();
    });
}
// The number goes to POMOC as it stands and is not the code of the key pressed (F8 goes with -7),
// so key and number have to be kept paired by hand in add_card_hot_keys.
rt::BlockRef pomoc(int k) {
    return action([k] { POMOC(rt::console(), k); });
}

std::string letter_of_current_view() { return view_letter(current_view()); }

// The ten names go by position with the items of the bottom bar. An empty name marks an item the
// view does not use: for "ZW" these are 4 to 7, the same ones STR_PRACOW sets to 0. A change in
// one place needs the matching change in the other.
const std::vector<std::string>& help_names(const std::string& view) {
    static const std::vector<std::string> pr = {"_L_SZUKAJ",  "_L_NASTĘPN"_cp, "_L_POPRZED", "",
                                                "_L_AKTUALI", "_L_KASUJ",      "_L_DZIAL",   "_L_WYDRUKU",
                                                "_L_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    static const std::vector<std::string> zw = {"_Z_SZUKAJ",   "_L_NASTĘPN"_cp, "_L_POPRZED",   "", "", "", "",
                                                "_LZ_WYDRUKU", "_L_F-SPEC",     "_L_ZAKOŃCZ"_cp};
    static const std::vector<std::string> zl = {"_C_SZUKAJ",  "_C_NASTĘPN"_cp, "_C_POPRZED", "_C_DOPISZ",
                                                "_C_AKTUALI", "_C_KASUJ",      "",           "_LC_WYDRUKU",
                                                "_L_F-SPEC",  "_L_ZAKOŃCZ"_cp};
    return view == "ZW" ? zw : view == "ZL" ? zl : pr;
}

// Both texts are 19 characters long, so each one covers the other completely in columns 58 to 76
// and nothing has to be cleared first.
void draw_rule_or_mark(bool restricted) {
    say(3, 58, restricted ? "(jest ograniczenie)"_cp : rt::fmt::replicate("\xC4", 19));
}

}  // namespace

// The table holds all three groups, so the current record can belong to another view, for example
// when a search found nothing in this one. Comparing the letter keeps such a record from being
// treated as the employee on the screen.
bool employee_shown() {
    rt::dbf::WorkArea* wa = employees();
    if (!wa || wa->eof()) return false;
    return wa->get("ZWOLN").text() == letter_of_current_view();
}

void add_card_hot_keys(std::string_view view_in) {
    const std::string view(view_in);
    const bool pr = view == "PR", zw = view == "ZW", zl = view == "ZL";
    // This condition is worked out when it is asked for, not when the key is added, so it follows
    // the record as the user moves. The set of keys and their labels, in contrast, are fixed here
    // from the view given.
    rt::BlockRef shown = block([] { return Value(employee_shown()); });
    auto add = [](int k, rt::BlockRef action, std::string label, std::optional<int> level, rt::BlockRef condition) {
        HKEYADD(k, {.action = std::move(action),
                    .label = std::move(label),
                    .level = level,
                    .condition = std::move(condition)});
    };
    const int shift = rt::ModShift, ctrl = rt::ModCtrl, alt = rt::ModAlt;
    add(key::fkey(2, alt), block([] {
            if (rt::dbf::WorkArea* wa = employees())
                KELPSENDMAIL(rt::console(), Value(rt::fmt::trim_blanks(wa->get("EMAIL").text())));
            return Value();
        }),
        "Wyślij E-mail do pracownika"_cp, std::nullopt, block([] {
            rt::dbf::WorkArea* wa = employees();
            // The order of the tests matters: employee_shown() is false when the table is not
            // open, so wa is not used as a null pointer, and the field is known to exist before
            // its text is read.
            return Value(employee_shown() && wa->field_index("EMAIL") >= 0 &&
                         !rt::fmt::trim_blanks(wa->get("EMAIL").text()).empty());
        }));
    add(key::fkey(2, shift), action([] { ADRESKORESP(); }), "Adresy dodatkowe", 4, shown);
    add(key::F8, pomoc(-7), "Kolejna strona danych o pracowniku ", std::nullopt, {});
    add(key::F9, pomoc(-8),
        pr   ? "Wydruk angażu/przeszeregowania/zmiany angażu "_cp
        : zw ? "Wydruk świadectwa pracy "_cp
             : "Formularze ZUS ",
        std::nullopt, shown);
    if (pr) add(key::fkey(5, ctrl), action([] { F_URLDOT(); }), "Urlop u poprzedniego pracodawcy", 4, shown);
    if (pr || zw) add(key::fkey(6, shift), pomoc(-15), "Weryfikacja stażu pracy "_cp, 4, shown);
    add(key::fkey(7, shift), pomoc(-16), "Uwagi o pracowniku ", 4, shown);
    // Besides a shown employee this key needs the payroll right, so the plain condition used by
    // the other keys is not enough.
    add(key::fkey(9, alt), pomoc(-38),
        zl ? "Wydruk zaświadczenia o pracy"_cp : "Wydruk zaświadczenia o pracy / o zasiłkach "_cp, std::nullopt,
        block([] { return Value(employee_shown() && payroll_right()); }));
    add(key::fkey(8, ctrl), pomoc(-27), "Zmiana posortowania kartoteki ", std::nullopt, {});
    add(key::fkey(11, shift), action([] { OCHRONADANYCH(); }), "Ochrona danych osobowych", 4, shown);
    if (pr) add(key::fkey(4, shift), pomoc(-13), "Grupowa zmiana płacy "_cp, 4, shown);
    // One action number serves all three views and only the label differs, so what the key does
    // has to be decided from the view further on.
    add(key::fkey(6, ctrl), pomoc(-25),
        pr   ? "Przeniesienie do kartoteki Zleceniobiorców "_cp
        : zw ? "Ponowne przyjęcie do pracy "_cp
             : "Przyjęcie do pracy "_cp,
        4, shown);
    if (zw || zl)
        add(key::fkey(4, ctrl), pomoc(-23),
            zw ? "Anulowanie zwolnienia "_cp : "Zakończenie/anulowanie współpracy ze zleceniobiorcą "_cp, 4, shown);
    if (zw) add(key::fkey(9, ctrl), pomoc(-28), "Wydruk archiwalnych świad. pracy "_cp, std::nullopt, shown);
    if (zl) add(key::fkey(9, shift), pomoc(-18), "Wydruk umowy zlecenia/o dzieło "_cp, std::nullopt, shown);
}

// Adding an employee takes precedence over the view: with mode "D" the hiring title appears
// whichever group is open. The page number is appended last, so page 2 ends in "EKRAN 2".
void draw_card_title(std::string_view mode) {
    const std::string view = current_view();
    std::string title = mode == "D"    ? "PRZYJĘCIE DO PRACY - EKRAN "_cp
                        : view == "ZW" ? "KARTOTEKA ZWOLNIONYCH - EKRAN "
                        : view == "ZL" ? "KARTOTEKA ZLECENIOBIORCÓW - EKRAN "_cp
                                       : "KARTOTEKA PRACOWNIKÓW - EKRAN "_cp;
    title += std::to_string(current_page());
    RAMA0(title);
}

void NAGPRACOW(std::string_view mode) {
    draw_card_title(mode);
    EKR_NAGL();
    page_frame(current_page(), mode);
}

void DS_PRACOW(char mode, bool highlight) {
    // Taking the highlight off a row draws nothing. With a single card on the screen there is no
    // old row to repaint, and drawing here would only repeat the whole card.
    if (mode == 'Z' && !highlight) return;
    // A page switch clears the card: title, frames and values are drawn together.
    const Value slot1 = CONTAINER(1);
    // Slot 1 holding "PRZYJ" gives the title and frames for hiring. They are drawn before the
    // end-of-file test, so an empty group still shows a card, just without values.
    NAGPRACOW(slot1.is_text() && slot1.text() == "PRZYJ" ? "D" : "");
    if (!employees() || employees()->eof()) return;
    PISZ_NAGL();
    page_values(current_page());
}

// Sets the bottom bar for the view, with 0 for an item that does not apply. Without right 3, item
// 6 goes in the "PR" and "ZL" views, and item 4 too in "ZL"; "PR" has no item 4 for anyone, and
// "ZW" loses both whatever the rights.
void STR_PRACOW() {
    const std::string view = current_view();
    const bool right3 = USER_RIGHT(3);
    if (view == "ZW") {
        for (int n : {4, 5, 6, 7}) set_bar_item(n, Value::integer(0));
    } else if (view == "ZL") {
        if (!right3) {
            set_bar_item(4, Value::integer(0));
            set_bar_item(6, Value::integer(0));
        }
        set_bar_item(7, Value::integer(0));
    } else {
        set_bar_item(4, Value::integer(0));
        set_bar_item(7, Value("Dział"_cp));
        if (!right3) set_bar_item(6, Value::integer(0));
    }
    PODPKFUN("PRACOW");
}

// Only an update is checked, as other modes have no existing record to compare. Returning false is
// what refuses the save, after a message saying what happened to the employee.
bool SP_PRACOW(char mode) {
    if (mode != 'A') return true;
    rt::dbf::WorkArea* wa = employees();
    if (!wa || wa->eof()) return true;
    // The list may have gone out of date: another station may have dismissed, re-hired, moved or deleted the
    // employee before this card was locked. What the save would write is checked against the record as it is.
    wa->go_to(wa->recno());
    const std::string now = wa->get("ZWOLN").text();
    const std::string letter = letter_of_current_view();
    // Both conditions are needed, since a deleted record still carries its old letter and would
    // otherwise pass.
    if (!wa->deleted() && now == letter) return true;
    std::string what;
    if (wa->deleted())
        what = "został usunięty z kartoteki"_cp;
    else if (now == "T")
        what = "został zwolniony"_cp;
    else if (now == "Z")
        what = "został przeniesiony do kartoteki zleceniobiorców"_cp;
    else
        what = "został ponownie przyjęty do pracy"_cp;
    show_alert("Pracownik "_cp + what + " na innym stanowisku.;Zmiany karty nie zostały zapisane."_cp);
    return false;
}

// Asks for a department code and narrows the list to it. True means the restriction was changed or
// dropped; cancelling, retyping the same code or failing to restrict gives false.
bool GRUPPRACOW() {
    rt::dbf::WorkArea* wa = employees();
    if (!wa || !employee_shown()) return false;
    const auto active = department_restriction();
    // The code is padded to 6 characters to give the field its full width, so both sides are
    // trimmed before they are compared: "AB" and "AB    " count as the same department.
    Value code(rt::fmt::padr(active ? active->code : std::string(), 6));
    FormFields f{ALERTGET(rt::GetSetBlock::of(code), "KOD", "@K!", {}, {}, "Podaj kod działu:  "_cp, "", "prgrdzial"),
                 BUTTONOK({}, "", 2, 0), BUTTONCANCEL({}, "", 2, 8)};
    AlertArgs a;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(rt::console(), a) != 1) return false;
    const std::string typed = rt::fmt::trim_blanks(code.is_text() ? code.text() : std::string());
    const std::string before = active ? rt::fmt::trim_blanks(active->code) : std::string();
    if (typed == before) return false;
    if (typed.empty()) {
        draw_rule_or_mark(false);
        drop_department_restriction();
        return true;
    }
    // When one restriction replaces another, the base order is carried over from the first. The
    // work area's present order is used only when no restriction is active, so the order from
    // before the first one is not lost.
    const int base = active ? active->base_order : wa->order();
    if (!active) draw_rule_or_mark(true);
    if (!restrict_departments(typed, base)) {
        draw_rule_or_mark(false);
        show_alert("Ograniczenie zakresu wyświetlania;do danego działu chwilowo niemożliwe;Spróbuj jeszcze raz"_cp);
        return false;
    }
    return true;
}

// The table is built once and shared. Its lambdas hold no state: view, page and record are looked
// up at each call, so one table serves all three views. Designated initialisers have to stay in
// the order in which RowCallbacks declares its members.
const RowCallbacks<CardValue>& card_callbacks() {
    static const RowCallbacks<CardValue> cb{
        .row = [](int, char mode, bool highlight) { DS_PRACOW(mode, highlight); },
        .search = [](int) { SZUKPRACOW(); },
        .group = [] { GRUPPRACOW(); },
        .header = [] { NAGPRACOW(); },
        .bar_setup = [](char) { STR_PRACOW(); },
        .write =
            [](char mode, CardValue& v) {
                // The position and page are collected at the moment of writing, so the save gets
                // those in force then.
                SaveContext ctx;
                ctx.mode = mode;
                ctx.where = CardView::current();
                ctx.page = current_page();
                RP_PRACOW(ctx, v);
            },
        .fill = [](char mode) { return US_PRACOW(mode, CardView::current()); },
        .form = [](int, char mode, CardValue& v) { GT_PRACOW(rt::console(), mode, v, CardView::current()); },
        .check = [](char mode, const CardValue&) { return SP_PRACOW(mode); },
        .may_delete = [](int) { return KAS_PRACOW(); },
    };
    return cb;
}

std::shared_ptr<RegisterCallbacks> card_register() {
    static const auto r = typed_register(card_callbacks());
    return r;
}

bool EWIPRACOW(std::string_view view_in) {
    std::string view = rt::fmt::trim_blanks(view_in);
    // Unknown or empty names open the "PR" view, while "ZL  " with trailing blanks is still
    // accepted as "ZL".
    if (view != "ZW" && view != "ZL") view = "PR";
    const std::string letter = view_letter(view);
    const AreaState saved = SS_AREA();
    // Restores the saved work areas on every way out, including the early return when the table is
    // missing. It is declared before priv and so destroyed after it: the private variables go
    // first, then the areas are put back.
    struct Back {
        AreaState s;
        ~Back() { SR_AREA(s); }
    } back{saved};

    rt::PrivateScope priv;
    for (const char* n : {"NZ", "NT", "ZB"}) priv.declare(n, Value("PRACOW"));
    priv.declare("ZBS", Value(view == "ZL" ? "KP" : "PRACOW"));
    priv.declare("PGDN", Value(""));
    priv.declare("PGUP", Value(""));
    priv.declare("GO_TOP", Value(false));
    priv.declare("PR", Value::integer(0));
    priv.declare(
        "FUNSPECX",
        Value(rt::make_native_block([](std::span<Value>) { return Value::integer(EWGRMACTIONS(rt::console())); })));
    priv.declare("CZYM_DRUK");
    priv.declare("CZYM_PRZEG");
    // Has to come before the keys and the register, because current_view() reads this slot and
    // would otherwise give the view of an earlier call.
    CONTAINER(5, Value(view));

    KELPOPEN(167, std::nullopt, "O");
    // The country table lives in the personnel data folder here (the country register keeps it there too).
    const std::string folder = class_directory("00_ZA2");
    KELPOPEN(225, std::nullopt, "AO", std::nullopt, folder.empty() ? std::nullopt : std::optional<std::string>(folder));

    rt::dbf::WorkArea* wa = employees();
    if (!wa) return true;
    rt::dbf::Workspace::instance().select(wa->number());
    wa->go_top();
    add_card_hot_keys(view);

    // A remembered employee number selects the starting card; without one the search goes by the
    // group letter alone.
    const Value traced = TRACEGET(41);
    const std::string nr = traced.is_text() ? rt::fmt::trim_blanks(traced.text()) : std::string();
    if (!nr.empty()) {
        const int order = wa->order();
        wa->set_order(1);
        // The key is the letter followed by the number right-aligned to 6: for "T" and "12" it is
        // "T", four blanks and "12". Order 1 is switched on just for this search and the former
        // order comes back afterwards.
        wa->seek(Value(letter + rt::fmt::padl(nr, 6)), true);
        wa->set_order(order);
    } else {
        wa->seek(Value(letter), true);
    }
    CONTAINER(3, Value(letter));

    // A later entry finds the register already there and does not add it twice.
    if (!find_register("PRACOW")) add_register("PRACOW", card_register());
    RegisterArgs a;
    a.top = 2;
    a.left = 79;
    a.bottom = 2;
    a.right = 79;
    a.area = Value::integer(wa->number());
    // The scope yields the letter chosen on entry, captured by value, which keeps the register
    // within one group of the shared table.
    a.scope = Value(rt::make_native_block([letter](std::span<Value>) { return Value(letter); }));
    a.filter = ".t.";
    a.code = "PRACOW";
    a.help_names = help_names(view);
    run_register(a);
    return true;
}

}  // namespace hr
