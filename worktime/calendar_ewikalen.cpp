/*
 * Shows one calendar group day by day and lets the user move, edit, fill and switch groups. The
 * current row of the KALEN work area and the shared calendar_screen_state (group and day) describe
 * the same position: go_day moves both together, and drawing the highlighted row copies the row
 * into the state. run_calendar_register picks a group, opens the table if needed, finds or
 * generates the starting month, adds the keys and then hands control to the engine. The engine
 * comes back through calendar_callbacks, and the keys and menus act on the same row and state.
 */
#include "worktime/calendar_ewikalen.hpp"

#include "catalog/opener.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/frame/frame.hpp"
#include "screen/registers/dictionary_register.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "screen/registers/typed_register.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_dialogs.hpp"
#include "worktime/calendar_register.hpp"
#include "worktime/calendar_texts.hpp"
#include "worktime/counts.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

namespace {

using rt::fmt::trimmed;

// Null means that no work area has the alias KALEN; run_calendar_register relies on this to decide
// whether it must open the table itself.
rt::dbf::WorkArea* kalen_area() {
    auto& ws = rt::dbf::Workspace::instance();
    int a = ws.area_of("KALEN");
    return a == 0 ? nullptr : &ws.area(a);
}

// The current row's group and day.
std::optional<std::pair<std::string, rt::Date>> current_row() {
    // The values are copied out, so they stay usable after the work area moves. An empty result
    // covers both a closed table and a position past the last row, and callers then skip their
    // drawing.
    rt::dbf::WorkArea* wa = kalen_area();
    if (wa == nullptr || wa->eof()) return std::nullopt;
    KalenFields k(*wa);
    return std::make_pair(wa->get_text(k.grupa), wa->get_date(k.dzien));
}

// Positions the register on a day of its group (the state follows).
bool go_day(std::string_view group, rt::Date day) {
    // The state is written only after the seek succeeds. After a failure it still names the old
    // group and day, but callers that need the old row current seek it again themselves.
    rt::dbf::WorkArea* wa = kalen_area();
    if (wa == nullptr || !seek_day(*wa, group, day)) return false;
    auto& st = calendar_screen_state();
    st.group = group_key(group);
    st.day = day;
    return true;
}

// Zero-padded year and month, so March 2024 gives "2024/03".
std::string ym_text(rt::Date d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d", d.ymd().year, d.ymd().month);
    return buf;
}

// Wraps a C++ callable as a code block value, the form in which the register takes its variables
// and its scope.
Value block(std::function<Value(std::span<Value>)> fn) { return Value(rt::make_native_block(std::move(fn))); }

}  // namespace

// The old cell has to be redrawn without its frame before go_day moves on, and the new one framed
// afterwards; in another order two days could look current. A refusal text is announced last,
// after the cells are drawn. False tells the caller that there was no row or that the key is not a
// movement.
bool calendar_key(rt::Console& c, int k) {
    auto row = current_row();
    if (!row) return false;
    auto m = calendar_move(row->first, row->second, k);
    if (!m) return false;
    draw_calendar_day(c, row->first, row->second, false);
    go_day(row->first, m->day);
    draw_calendar_day(c, row->first, m->day, true);
    if (!m->message.empty()) rt::announce_refusal(c, m->message);
    return true;
}

// The answer counts the items from 1, so 2 is "Dopisz grupę" and 5 is "Kasuj rok dla grupy";
// "Rezygnacja" falls to the default. Except where a new group was picked after a year's deletion,
// the header is redrawn at the end, as the group's name or norm may have changed.
void calendar_group_menu(rt::Console& c) {
    auto& st = calendar_screen_state();
    const std::vector<std::string> items = {"Rezygnacja", "Dopisz grupę"_cp, "Aktualizuj dane grupy", "Kasuj grupę"_cp,
                                            "Kasuj rok dla grupy"};
    switch (alert_list(c, "Funkcje grupy", items, 1)) {
        case 2: {
            // The new group's code is not used further: the register stays on the group it was
            // showing.
            std::string code;
            DOPISZGRUPE(c, code);
            break;
        }
        case 3: AKTGRUPYN(c, st.group); break;
        case 4: KASUJGRUPE(c, st.group); break;
        case 5: {
            // Copies, because st is a reference to the shared state and go_day overwrites it,
            // while the old group and day are still needed below.
            const std::string group = st.group;
            const rt::Date day = st.day;
            if (!KASUJGRUPYROK(c, group, day.ymd().year)) break;
            // Back to the old day, else the group's first; with no day left the group is chosen again.
            if (go_day(group, day)) break;
            if (rt::Date first = first_day(group); !first.empty() && go_day(group, first)) break;
            // The number of tries is bounded because WYBIERZGRUPE returns a sole group without
            // asking; if that group had no days, an open loop would never end. After four failures
            // Esc is put in the keyboard buffer to end the register, which has no day left to
            // stand on.
            for (int i = 0; i < 4; ++i) {
                auto g = WYBIERZGRUPE(c, false, group);
                if (g && go_day(*g, first_day(*g))) return;
            }
            c.put_key(key::Esc);
            break;
        }
        default: break;
    }
    if (auto row = current_row()) draw_calendar_header(c, row->first, row->second);
}

void calendar_fill_menu(rt::Console& c) {
    auto& st = calendar_screen_state();
    const std::vector<std::string> items = {"Rezygnacja", "Generowanie kalendarza na rok",
                                            "Globalna aktualizacja kalendarza"};
    switch (alert_list(c, "Funkcje wypełniające kalendarz"_cp, items, 1)) {
        // Offers the year after the one shown: standing on a day in 2024 it proposes 2025. Without
        // a group the dialog lets the user choose several.
        case 2: GENERUJKA(c, std::nullopt, st.day.ymd().year + 1); break;
        case 3: AKTUALIZKA(c, st.group, st.day); break;
        default: break;
    }
    if (auto row = current_row()) {
        // Seeks the row's own group and day again before drawing. It uses seek_day rather than
        // go_day, so the shared state is left alone.
        seek_day(*kalen_area(), row->first, row->second);
        draw_calendar_header(c, row->first, row->second);
    }
}

// Returns true only when the register really stands in another group. Each other outcome goes back
// to the old group and day, because the attempts may have moved the work area.
bool GRUPKALEN(rt::Console& c) {
    auto& st = calendar_screen_state();
    const std::string old_group = st.group;
    const rt::Date old_day = st.day;
    auto g = WYBIERZGRUPE(c, true, old_group);
    if (g && group_key(*g) != group_key(old_group)) {
        // Tries the same month in the new group first: from 17 May 2024 it looks for 1 May 2024,
        // and failing that takes the group's first day. The header then uses st.day, which holds
        // whichever of the two was found.
        rt::Date d = rt::Date::from_ymd(old_day.ymd().year, old_day.ymd().month, 1);
        if (go_day(*g, d) || go_day(*g, first_day(*g))) {
            draw_calendar_header(c, *g, st.day);
            return true;
        }
    }
    // Shown when the same group was picked or the picked one has no day to stand on; a cancelled
    // choice passes without a message.
    if (g) alert(c, "Dotychczasowa grupa nadal aktywna");
    go_day(old_group, old_day);
    return false;
}

// The result is true on every path, also when the choice is cancelled, the table does not open or
// generation is declined, so it does not tell whether the register was shown.
bool run_calendar_register(rt::Console& c, const CalendarEngine& engine) {
    // The register's keys (added below, once a group is chosen) last for its run.
    DictionaryRegister reg(c, "KALEN", calendar_register());
    // Only the text "N" means forward; any other argument, or none, goes back like PgUp.
    reg.declare("PGDNUP", block([&c](std::span<Value> a) {
                    bool next = !a.empty() && a[0].is_text() && a[0].text() == "N";
                    calendar_key(c, next ? key::PgDn : key::PgUp);
                    return Value();
                }));
    take_calendar_colours();

    auto group = WYBIERZGRUPE(c);
    if (!group) return true;
    // Remembers whether the table was opened here, so that a KALEN already in use by a caller
    // stays open afterwards.
    const bool opened = kalen_area() == nullptr;
    if (opened && !KELPOPEN(kKalenId)) return true;
    // Closes the table on every way out, early returns included. Being declared after reg, it is
    // destroyed first, so the table closes before the register's own clean-up.
    struct Close {
        bool opened;
        ~Close() {
            if (opened) KELPCLOSE(kKalenId);
        }
    } close{opened};

    // The year comes from KADRYUP(4) if that is a positive number, else from today; the month is
    // always today's. With year 2023 set and today in May 2024 the start is 1 May 2023.
    Value hr_year = KADRYUP(4);
    const rt::Date today = calendar_today();
    const int year =
        hr_year.is_number() && hr_year.number() > 0 ? static_cast<int>(hr_year.number()) : today.ymd().year;
    const rt::Date start = rt::Date::from_ymd(year, today.ymd().month, 1);
    if (!go_day(*group, start)) {
        if (alert(c,
                  "Brak kalendarza dla grupy "_cp + trimmed(*group) + " na miesiąc "_cp + ym_text(start) +
                      ";;Czy wygenerować?"_cp,
                  {"Tak", "Nie"}, 1) != 1)
            return true;
        // The dialog's result is not used: a confirmed generation need not have produced the
        // starting day, so the second seek decides whether to go on.
        GENERUJKA(c, *group, year);
        if (!go_day(*group, start)) return true;
    }

    // The key code is captured by value because each block outlives its loop pass; the console is
    // captured by reference and belongs to the caller.
    auto move_key = [&c](int k) {
        return rt::make_native_block([&c, k](std::span<Value>) { return Value(calendar_key(c, k)); });
    };
    for (int k : {key::PgDn, key::PgUp, key::Down, key::Up, key::End, key::Home, key::CtrlDown, key::CtrlUp})
        HKEYADD(k, {.action = move_key(k)});
    // Function key codes run downwards, so CtrlF1 - 1 is Ctrl+F2 and ShiftF1 - 6 is Shift+F7.
    HKEYADD(key::CtrlF1 - 1, {.action = move_key(key::CtrlF1 - 1), .label = "Następny rok"_cp});
    HKEYADD(key::CtrlF1 - 2, {.action = move_key(key::CtrlF1 - 2), .label = "Poprzedni rok"});
    HKEYADD(key::ShiftF1 - 6, {.action = rt::make_native_block([&c](std::span<Value>) {
                                   calendar_group_menu(c);
                                   return Value();
                               }),
                               .label = "Funkcje grupy",
                               .level = 4});
    HKEYADD(key::ShiftF1 - 7, {.action = rt::make_native_block([&c](std::span<Value>) {
                                   calendar_fill_menu(c);
                                   return Value();
                               }),
                               .label = "Funkcje wypełniające kalendarz"_cp,
                               .level = 4});
    engine();
    return true;
}

bool EWIKALEN(rt::Console& c) {
    // The window is a single row, as top and bottom are both kDayRow. The scope is a block and not
    // a fixed value, so each evaluation reads the group then in the state and follows a change of
    // group.
    return run_calendar_register(c, [] {
        run_register({.top = kDayRow,
                      .left = 1,
                      .bottom = kDayRow,
                      .right = 78,
                      .area = Value::integer(kKalenId),
                      .scope = block([](std::span<Value>) { return Value(calendar_screen_state().group); }),
                      .filter = "",
                      .code = "KALEN",
                      .help_names = {"KAL_SZUKAJ", "KAL_NASTEPN", "KAL_POPRZED", "KAL_DOPISZ", "KAL_AKTUALI",
                                     "KAL_KASUJ", "KAL_ZMGR", "KAL_WYDRUK", "KAL_F-SPEC", "KAL_ZAKONCZ"}});
    });
}

// One table serves every run: the callbacks capture nothing and work only through the console, the
// KALEN row and the shared state.
const RowCallbacks<CalendarDay>& calendar_callbacks() {
    static const RowCallbacks<CalendarDay> cb{
        .row =
            [](int, char, bool highlight) {
                if (auto row = current_row()) {
                    // Only the highlighted row may set the state; a plain redraw of another day
                    // must not change which day the form and the search work on.
                    if (highlight) {
                        calendar_screen_state().group = group_key(row->first);
                        calendar_screen_state().day = row->second;
                    }
                    draw_calendar_day(rt::console(), row->first, row->second, highlight);
                }
            },
        .search =
            [](int) {
                auto& st = calendar_screen_state();
                const rt::Date old = st.day;
                auto d = SZUKKALEN(rt::console(), st.group);
                // A cancelled search, or a day the group does not have, puts the register back on
                // the day it started from.
                if (!d || !go_day(st.group, *d)) go_day(st.group, old);
            },
        .group = [] { GRUPKALEN(rt::console()); },
        .header =
            [] {
                // The frame clears what the menus left under the register.
                RAMA("KALENDARZ DNI WOLNYCH");
                if (auto row = current_row()) draw_calendar_header(rt::console(), row->first, row->second);
            },
        .bar_setup =
            [](char) {
                // Days are changed, never added or deleted one by one.
                for (int n : {4, 6}) set_bar_item(n, Value::integer(0));
            },
        .write =
            [](char, const CalendarDay& after) {
                // The engine holds the record's lock.
                rt::dbf::WorkArea* wa = kalen_area();
                if (wa == nullptr || wa->eof()) return;
                KalenFields k(*wa);
                // The old values must be read before write_day, or the comparison would find no
                // difference. Hours are compared in hundredths. The row is written in either case,
                // but day_changed is raised only for a real change and is not cleared here.
                const CalendarDay before = read_day(*wa, k);
                bool changed = before.type != after.type;
                for (std::size_t i = 0; i < 8; ++i)
                    changed = changed || hundredths(before.hours[i]) != hundredths(after.hours[i]);
                write_day(*wa, k, after);
                if (changed) calendar_screen_state().day_changed = true;
            },
        .fill =
            [](char) {
                // Without a current row the form starts from a default day.
                CalendarDay d;
                if (rt::dbf::WorkArea* wa = kalen_area(); wa && !wa->eof()) d = read_day(*wa, KalenFields(*wa));
                return d;
            },
        .form =
            [](int, char, CalendarDay& d) {
                auto& st = calendar_screen_state();
                // The form edits a copy, so an abandoned edit leaves d as it was. Esc is then set
                // as the last key, so that the edit reads as cancelled.
                CalendarDay edited = d;
                if (GT_KALEN(rt::console(), st.group, st.day, edited))
                    d = edited;
                else
                    rt::console().set_last_key(key::Esc);
            },
        .check = [](char, const CalendarDay&) { return true; },
        .may_delete = [](int) { return false; },
    };
    return cb;
}

// The same object serves the running register and the functions callable by name.
std::shared_ptr<RegisterCallbacks> calendar_register() {
    static const auto r = typed_register(calendar_callbacks());
    return r;
}

void register_calendar_callbacks(rt::FunctionRegistry& r) {
    r.add("EWIKALEN", [](std::span<Value>) { return Value(EWIKALEN(rt::console())); });
    add_callback_functions(r, "KALEN", calendar_register());
}

}  // namespace hr
