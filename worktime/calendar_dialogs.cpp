/*
 * Runs the dialogs that choose, add, change and delete calendar groups and that generate, fill or
 * delete their calendar days. A form is a list of fields bound by reference to local Values;
 * MYALERT runs it, and the tables are written only after it returns 1, the OK button. The values
 * are then copied into a settings structure or passed on directly to the calendar functions, with
 * a progress callback for the bulk changes. The screen is saved around those changes and put back
 * before the closing message appears.
 */
#include "worktime/calendar_dialogs.hpp"

#include <algorithm>

#include "common/date_periods.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_reader.hpp"
#include "worktime/calendar_texts.hpp"
#include "worktime/counts.hpp"
#include "worktime/generation.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

using rt::fmt::trimmed;
// Lets a field check end in `condition || refuse(text)`, so the reason is built and recorded only
// when the condition fails.
bool refuse(std::string reason) { return refuse_with(std::move(reason)); }
// A value that is not logical counts as false instead of being read as a logical.
bool is_true(const Value& v) { return v.is_logical() && v.logical(); }

// A clock-time field (hours.minutes).
BGetRef clock_field(Value& var, const char* name, int row, int col, std::string prompt, FieldCheck when = {}) {
    // The field keeps a reference to `var`, so the variable must outlive the form. A value that is
    // not a number is tested as -1.
    return ALERTGET(
        rt::GetSetBlock::of(var), name, "99.99", std::move(when),
        [](BGet& g, bool) {
            Value v = g.var_get();
            return is_clock_time(v.is_number() ? v.number() : -1) || refuse(clock_time_refusal());
        },
        std::move(prompt), "", "", {}, row, col);
}

BGetRef check_box(Value& var, int row, int col, std::string text, FieldCheck when = {}) {
    return check_box_field(var, row, col, std::move(text), CheckBoxText::After, std::move(when));
}

// A radio button of a group kept in `choice`; the others are redrawn when it is chosen.
BGetRef radio(int& choice, int value, FormFields& form, int row, int col, std::string text, FieldCheck when = {}) {
    // The button holds references to both `choice` and `form`, so the caller's list may still grow
    // after this call but must stay in place until the dialog ends.
    ButtonSpec s;
    s.kind = ButtonKind::Radio;
    s.row = row;
    s.col = col;
    s.display = [&choice, value] { return std::string(choice == value ? "(*)" : "( )"); };
    s.action = [&choice, value, &form](BGet&) {
        choice = value;
        // The marks are worked out from `choice` at drawing time, so the whole form is drawn
        // again; otherwise the button chosen before would keep its asterisk.
        for (auto& g : form) g->show(rt::console());
        return Value();
    };
    s.when = std::move(when);
    BGetRef g = BUTTONNEW(std::move(s));
    g->ext.description = std::move(text);
    return g;
}

// The order of the groups is kept, so that a position picked in the list can be used as an index
// into the same vector.
std::vector<std::string> group_items(const std::vector<CalendarGroup>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) out.push_back(g.code + " " + g.name);
    return out;
}

// A progress box for a bulk change.
CalendarProgress odometer(rt::Console& c, std::string text) {
    // Draws on the first step, the last one and each sixteenth: with a total of 40 the box is
    // drawn at 1, 16, 32 and 40.
    return [&c, text](long done, long total) {
        if (done == 1 || done == total || done % 16 == 0)
            ODOMETER1(c, "", text, static_cast<double>(total), static_cast<double>(done));
    };
}

// The screen under a progress box comes back afterwards.
struct SavedScreen {
    // `c` must stay declared before `saved`, because members are initialised in that order and
    // `saved` is read through `c`.
    rt::Console& c;
    std::string saved = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    ~SavedScreen() { c.restore_screen(0, 0, c.maxrow(), c.maxcol(), saved); }
};

}  // namespace

// With `change`, an empty result means that the group in use stays as it is, also when the table
// has no group or just one. Without it, an empty table leads to adding the first group, and a
// single group is returned without asking.
std::optional<std::string> WYBIERZGRUPE(rt::Console& c, bool change, std::string_view current) {
    auto groups = all_groups();
    if (groups.empty()) {
        if (change) return std::nullopt;
        alert(c, "Brak grup kalendarza."_cp);
        std::string code;
        if (!DOPISZGRUPE(c, code)) return std::nullopt;
        return group_key(code);
    }
    if (groups.size() == 1) {
        if (change) {
            alert(c, "W kalendarzu istnieje tylko jedna grupa.;Dotychczasowa grupa nadal aktywna."_cp);
            return std::nullopt;
        }
        return groups[0].code;
    }
    // List positions start at 1. If the current group is at index 2 the list opens at 3; if it is
    // not in the table the list opens at 1.
    int start = 1;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code == group_key(current)) start = static_cast<int>(i) + 1;
    int pick = alert_list(c, "Wybór grupy kalendarza:"_cp, group_items(groups), start);
    if (pick < 1) return std::nullopt;
    return groups[static_cast<std::size_t>(pick - 1)].code;
}

namespace {

// The group form: code (only when adding), name and norm.
bool group_form(rt::Console& c, std::string message, Value& code, Value& name, Value& norm, bool adding) {
    // Without the code field the rows below move up by one: the buttons are on row 4 when adding
    // and on row 3 when changing.
    FormFields f;
    if (adding)
        f.push_back(ALERTGET(
            rt::GetSetBlock::of(code), "GRUPA", "@!", {},
            [](BGet& g, bool) {
                // A new code must be neither blank nor already in the table; both are checked in
                // the field, before add_group is reached.
                std::string v = g.var_get().text();
                if (trimmed(v).empty()) return refuse("Pole musi być wypełnione"_cp);
                if (find_group(v)) return refuse("Grupa "_cp + trimmed(v) + " już istnieje"_cp);
                return true;
            },
            "Grupa: ", "", "", {}, 0, 0));
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(name), "NAZWA", "", {},
        [](BGet& g, bool) { return !trimmed(g.var_get().text()).empty() || refuse("Pole musi być wypełnione"_cp); },
        "Nazwa: ", "", "", {}, adding ? 1 : 0, 0));
    f.push_back(clock_field(norm, "DOBRBG", adding ? 2 : 1, 0, "Dobowa norma czasu pracy: "_cp));
    // f.back() is the norm field just added, so this line must directly follow it.
    f.back()->ext.description = " (w godzinach i minutach)";
    f.push_back(BUTTONOK({}, "", adding ? 4 : 3, 0));
    f.push_back(BUTTONCANCEL({}, "", adding ? 4 : 3, 8));
    AlertArgs a;
    a.message = std::move(message);
    a.fields.assign(f.begin(), f.end());
    return MYALERT(c, a) == 1;
}

}  // namespace

bool DOPISZGRUPE(rt::Console& c, std::string& code) {
    // The blanks give the new values their width: three characters for the code and twenty for the
    // name. The norm starts at 8.00.
    Value v_code(std::string(3, ' ')), name(std::string(20, ' ')), norm = Value::number(8, 5, 2);
    if (!group_form(c, "Dopisz nową grupę do tabeli grup kalendarza"_cp, v_code, name, norm, true)) return false;
    if (!add_group(v_code.text(), name.text(), norm.number())) {
        alert(c, "Nie udało się dopisać grupy "_cp + trimmed(v_code.text()));
        return false;
    }
    // `code` is set only once the group has been added; after a cancel or a failure the caller's
    // string is unchanged.
    code = v_code.text();
    return true;
}

bool AKTGRUPYN(rt::Console& c, std::string_view group) {
    auto g = find_group(group);
    if (!g) return false;
    Value code(g->code), name(g->name), norm = Value::number(g->norm, 5, 2);
    // The form shows no code field here, so the code stays the key under which update_group finds
    // the group. False stands for an unknown group, a cancelled form or a failed update alike.
    if (!group_form(c, "Aktualizuj dane grupy "_cp + trimmed(g->code), code, name, norm, false)) return false;
    return update_group(g->code, name.text(), norm.number());
}

bool KASUJGRUPE(rt::Console& c, std::string_view current) {
    // The current group is left out, so it cannot be deleted from here; if it is the only one, the
    // result is false without a message.
    std::vector<CalendarGroup> others;
    for (auto& g : all_groups())
        if (g.code != group_key(current)) others.push_back(g);
    if (others.empty()) return false;
    int pick = alert_list(c, "Wybór grupy do skasowania:"_cp, group_items(others), 1);
    if (pick < 1) return false;
    const CalendarGroup& g = others[static_cast<std::size_t>(pick - 1)];
    std::string named = trimmed(g.code) + " " + trimmed(g.name);
    // \"Nie\" comes first in the list, so only answer 2 goes on to the deletion.
    if (alert(c, "Czy na pewno skasować grupę "_cp + named + "?", {"Nie", "Tak"}, 1) != 2) return false;
    DeleteResult r;
    {
        // The inner block ends the life of `keep` before the message below is shown; without it
        // the restore at the end of the function would come after that message.
        SavedScreen keep{c};
        r = delete_group(g.code, odometer(c, "Kasowanie grupy "_cp + named + " z kalendarza"));
    }
    if (r != DeleteResult::Deleted) return false;
    alert(c, "Skasowano grupę "_cp + named);
    return true;
}

bool KASUJGRUPYROK(rt::Console& c, std::string_view group, int default_year) {
    auto groups = all_groups();
    if (groups.empty()) return false;
    DropList list;
    for (const auto& g : groups) DDARADD(list, g.code + " " + g.name, Value(g.code));
    Value v_group(group_key(group)), year = Value::number(default_year, 4, 0);
    // The dropdown writes the code of the chosen group into v_group, while its list shows code and
    // name. Both variables are read again after the dialog.
    FormFields f{dropdown_button(list, rt::GetSetBlock::of(v_group), 0, 7, "GRUPA"),
                 ALERTGET(
                     rt::GetSetBlock::of(year), "ROK", "9999", {},
                     [](BGet& g, bool) { return g.var_get().number() >= 1950 || refuse("Rok od 1950"); }, "Rok: ", "",
                     "", {}, 1, 0),
                 BUTTONOK({}, "", 3, 0), BUTTONCANCEL({}, "", 3, 8)};
    // f[0] is the dropdown, which gets its prompt here; it must stay first in the list.
    f[0]->ext.prompt = "Grupa: ";
    AlertArgs a;
    a.message = "Kasowanie roku dla grupy:"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return false;
    const std::string g = trimmed(v_group.text()), y = std::to_string(static_cast<int>(year.number()));
    if (alert(c, "Czy na pewno skasować rok "_cp + y + " dla grupy " + g + "?", {"Nie", "Tak"}, 1) != 2) return false;
    DeleteResult r;
    {
        SavedScreen keep{c};
        r = delete_group_year(v_group.text(), static_cast<int>(year.number()),
                              odometer(c, "Kasowanie roku "_cp + y + " dla grupy " + g + " z kalendarza"));
    }
    // A year without rows gets its own message. Other results than Deleted end the function with
    // false and no message from here.
    if (r == DeleteResult::Nothing) alert(c, "W kalendarzu brak danych dla roku "_cp + y + " w grupie " + g);
    if (r != DeleteResult::Deleted) return false;
    alert(c, "Skasowano rok "_cp + y + " dla grupy " + g);
    return true;
}

bool GENERUJKA(rt::Console& c, std::optional<std::string> group, int default_year) {
    std::vector<std::string> groups;
    // A group passed in skips the selection list; otherwise one or more groups are ticked and each
    // goes through the same year and settings.
    if (group) {
        groups.push_back(group_key(*group));
    } else {
        auto all = all_groups();
        AlertArgs pick;
        pick.message = "GENEROWANIE KALENDARZY DLA WYBRANYCH GRUP"_cp;
        pick.footer = "Grupa Nazwa";
        for (const auto& g : all) pick.items.push_back({g.code + " " + g.name, trimmed(g.code)});
        pick.selection = std::string(all.size() * 4, ' ');  // room for every code
        if (MYALERT(c, pick) == 0) return false;
        // The ticked codes are matched in trimmed form, as they were put into the list, but the
        // untrimmed code of the table is what goes on to the generation.
        for (const auto& g : all)
            if (MYALCHSED(*pick.selection, Value(trimmed(g.code)))) groups.push_back(g.code);
        if (groups.empty()) return false;
    }

    Value year = Value::number(default_year, 4, 0), pattern(std::string(3, ' '));
    int mode = 2;  // 1 on the pattern group, 2 default hours
    Value hours[8];
    // The eight values are four pairs of start and end: the first pair starts as 8.00 to 16.00 and
    // the other three as zeros.
    for (int i = 0; i < 8; ++i) hours[i] = Value::number(i == 0 ? 8 : i == 1 ? 16 : 0, 5, 2);
    Value saturdays(true), sundays(true), holidays(true);
    // These conditions read `mode` each time they are asked, so a change of the radio button opens
    // one set of fields and closes the other without rebuilding the form.
    auto on_pattern = [&mode](BGet&, bool) { return mode == 1; };
    auto on_default = [&mode](BGet&, bool) { return mode == 2; };
    FormFields f;
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(year), "ROK", "9999", {},
        [](BGet& g, bool) {
            double y = g.var_get().number();
            if (y == 0) return refuse("Pole musi być wypełnione"_cp);
            return y >= 1950 || refuse("Rok od 1950");
        },
        "Rok: ", "", "", {}, 0, 0));
    f.push_back(radio(mode, 1, f, 1, 0, " Na podstawie grupy: "_cp));
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(pattern), "GRUPAW", "@!", on_pattern,
        [&](BGet& g, bool) {
            // The pattern is checked only in mode 1, so an empty pattern does not block the
            // default hours. The check reads the year as it stands at that moment, along with the
            // groups to be generated.
            if (mode != 1) return true;
            auto why = pattern_refusal(g.var_get().text(), groups, static_cast<int>(year.number()));
            return !why || refuse(*why);
        },
        "", "", "", {}, 1, 25));
    ButtonSpec pattern_name;
    pattern_name.kind = ButtonKind::Display;
    pattern_name.row = 1;
    pattern_name.col = 30;
    pattern_name.display = [&pattern] {
        // The name is looked up at each drawing. For an unknown code twenty blanks are returned,
        // which cover a name shown earlier.
        auto g = find_group(pattern.text());
        return g ? g->name : std::string(20, ' ');
    };
    f.push_back(BUTTONNEW(pattern_name));
    f.push_back(radio(mode, 2, f, 2, 0, " Domyślnie: (czas w godzinach i minutach)"_cp));
    // Each row edits one pair: p = 1 takes hours[2] and hours[3] and stands on row 4.
    for (int p = 0; p < 4; ++p) {
        f.push_back(clock_field(hours[2 * p], "GODZOD", 3 + p, 4, "od godz. ", on_default));
        f.push_back(clock_field(hours[2 * p + 1], "GODZDO", 3 + p, 20, "do godz. ", on_default));
    }
    ButtonSpec sum;
    sum.kind = ButtonKind::Display;
    sum.row = 7;
    sum.col = 4;
    sum.display = [&hours] {
        // The sum is worked out from the current field values at each drawing, so it needs no
        // variable of its own.
        DayHours h;
        for (std::size_t i = 0; i < 8; ++i) h[i] = hours[i].number();
        return "ilość rbg: "_cp + rt::fmt::str(day_hours(h), 6, 2);
    };
    f.push_back(BUTTONNEW(sum));
    f.push_back(check_box(saturdays, 8, 0, " wolne soboty"));
    f.push_back(check_box(sundays, 9, 0, " niedziele jako święto"_cp));
    f.push_back(check_box(holidays, 11, 0, " święta w roku"_cp));
    f.push_back(BUTTONOK({}, "", 13, 0));
    f.push_back(BUTTONCANCEL({}, "", 13, 8));
    AlertArgs a;
    a.message = "Generowanie kalendarza na rok dla wybranych grup:;"_cp;
    // The list is copied, not moved: the radio buttons redraw through `f`, which must still hold
    // the fields while the dialog runs.
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return false;

    const int y = static_cast<int>(year.number());
    YearSettings s;
    for (std::size_t i = 0; i < 8; ++i) s.hours[i] = hours[i].number();
    s.free_saturdays = is_true(saturdays);
    s.sundays_holidays = is_true(sundays);
    s.holidays = is_true(holidays);
    // The pattern is set only in mode 1. The hours are copied in both modes.
    if (mode == 1) s.pattern = pattern.text();
    std::vector<std::string> written, failed;
    for (const auto& g : groups) {
        // The question is asked only for a group that already has rows in that year. A refusal
        // skips that group alone, which then appears in neither list, and the loop goes on.
        if (year_has_rows(g, y) && alert(c,
                                         "W kalendarzu istnieją już dane dla roku "_cp + std::to_string(y) +
                                             " w grupie " + trimmed(g) + ";" + "Czy nakryć istniejące dane?"_cp,
                                         {"Nie", "Tak"}, 1) != 2)
            continue;
        // A result above zero puts the group among the written ones; zero or less puts it among
        // the failed.
        int n;
        {
            SavedScreen keep{c};
            n = generate_year(
                g, y, s,
                odometer(c, "Generowanie roku "_cp + std::to_string(y) + " dla grupy " + trimmed(g) + " z kalendarza"));
        }
        (n > 0 ? written : failed).push_back(g);
    }
    std::string closing = generation_closing(y, written, failed);
    if (!closing.empty()) alert(c, closing);
    // True means that the form was confirmed, even if each group was skipped or failed.
    return true;
}

bool AKTUALIZKA(rt::Console& c, std::string_view group, rt::Date current) {
    auto groups = all_groups();
    if (groups.empty()) return false;
    if (current.empty()) current = rt::Date::today();
    DropList glist;
    for (const auto& g : groups) DDARADD(glist, g.code + " " + g.name, Value(g.code));
    DropList types;
    // The type is a one-character code, and a working day is a blank, not an empty value.
    DDARADD(types, "Święto"_cp, Value("W"));
    DDARADD(types, "Wolny", Value("O"));
    DDARADD(types, "Roboczy", Value(" "));

    Value v_group(group_key(group)), from(BEGINMONTH(current)), to(ENDMONTH(current));
    int mode = 2;  // 1 weekly, 2 cyclic
    Value l_type[3], l_from[3], l_to[3], l_days[3];
    for (int i = 0; i < 3; ++i) {
        l_type[i] = Value(" ");
        l_from[i] = Value::number(8, 5, 2);
        l_to[i] = Value::number(16, 5, 2);
        // The weekdays of a line are kept as text made by weekday_codes; each line starts with no
        // day chosen.
        l_days[i] = Value(std::string());
    }
    Value skip_free(true), skip_hol(true), start = Value::number(8, 5, 2), skip_hol_c(false);
    Value work[4], free[4];
    for (int i = 0; i < 4; ++i) work[i] = free[i] = Value::number(0, 5, 2);
    auto weekly = [&mode](BGet&, bool) { return mode == 1; };
    auto cyclic = [&mode](BGet&, bool) { return mode == 2; };

    FormFields f;
    f.push_back(dropdown_button(glist, rt::GetSetBlock::of(v_group), 0, 10, "GRUPA"));
    f.back()->ext.prompt = "Grupa: ";
    // A value that is not a date is turned into an empty one, so it is refused as a missing entry
    // before its year is looked at.
    auto date_check = [](BGet& g, bool) {
        rt::Date d = g.var_get().is_date() ? g.var_get().date() : rt::Date();
        if (d.empty()) return refuse("Pole musi być wypełnione"_cp);
        return d.ymd().year >= 1950 || refuse("Rok od 1950");
    };
    f.push_back(ALERTGET(rt::GetSetBlock::of(from), "ODDNIA", "", {}, date_check, "Od dnia: ", "", "", {}, 1, 0));
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(to), "DODNIA", "", {},
        [&](BGet& g, bool flag) {
            // The date itself is checked first and only then compared with the start. Equal dates
            // pass, so a period of one day is allowed.
            if (!date_check(g, flag)) return false;
            return !(from.date() > to.date()) || refuse("Błędny zakres"_cp);
        },
        "do dnia: ", "", "", {}, 1, 22));
    f.push_back(radio(mode, 1, f, 3, 0, " tygodniowo: "_cp));
    for (int i = 0; i < 3; ++i) {
        int row = 4 + i;
        f.push_back(dropdown_button(types, rt::GetSetBlock::of(l_type[i]), row, 8, "TYP"));
        f.back()->ext.prompt = "\xA8 typ ";
        // The dropdown call above takes no condition, so the one for the weekly mode is set on the
        // finished field.
        f.back()->when_check = weekly;
        f.push_back(clock_field(l_from[i], "GODZOD", row, 20, "od godz. ", weekly));
        f.push_back(clock_field(l_to[i], "GODZDO", row, 35, "do godz. ", weekly));
        ButtonSpec days;
        days.row = row;
        days.col = 64;
        days.when = weekly;
        // A pointer to this line's variable is captured by value, because the loop's `i` is gone
        // by the time the button is used, while l_days lives as long as the form.
        Value* var = &l_days[i];
        // The fixed width keeps the closing bracket in place and covers the rest of a longer list
        // shown before.
        days.display = [var] { return "[" + rt::fmt::padr(var->text(), 21) + "]"; };
        days.action = [var, &c](BGet&) {
            static const char* names[7] = {"Poniedziałek", "Wtorek", "Środa",    "Czwartek",
                                           "Piątek",       "Sobota", "Niedziela"};
            std::vector<MultiItem> items;
            for (int d = 1; d <= 7; ++d) items.push_back({rt::utf8_to_cp852(names[d - 1]), weekday_codes({d})});
            std::string sel;
            // The stored text is taken apart into days and joined again as single codes with
            // commas: days 1 and 3 give two codes with one comma between them, and none in front
            // of the first.
            for (int d : weekdays_of(var->text())) sel += (sel.empty() ? "" : ",") + weekday_codes({d});
            std::string chosen = CHOOSER(c, sel, items, "Wybierz dzień tygodnia:"_cp, false);
            // Collecting the ticked days in a set puts them in weekday order, whatever the order
            // in the chooser's answer.
            std::set<int> days;
            for (int d = 1; d <= 7; ++d)
                if (MYALCHSED(chosen, Value(weekday_codes({d})))) days.insert(d);
            *var = Value(weekday_codes(days));
            return Value(true);
        };
        f.push_back(BUTTONNEW(days));
        f.back()->ext.prompt = "dni tygodnia: "_cp;
    }
    f.push_back(check_box(skip_free, 7, 4, " Pominąć wolne dni"_cp, weekly));
    f.push_back(check_box(skip_hol, 7, 30, " Pominąć święta"_cp, weekly));
    f.push_back(radio(mode, 2, f, 8, 0, " cyklicznie:"_cp));
    f.push_back(clock_field(start, "GODZOD", 9, 4, "od godz. ", cyclic));
    for (int i = 0; i < 4; ++i) {
        // The pairs open one after another: a work time needs a free time above zero in the pair
        // before, and a free time needs a work time above zero in its own. With work[0] = 12.00
        // and free[0] = 24.00 the second pair opens; with free[0] at 0 its work field stays
        // closed. `i` is captured by value because it changes with the loop.
        auto enabled_work = [&, i](BGet&, bool) {
            return mode == 2 && (i == 0 || hundredths(free[i - 1].number()) > 0);
        };
        auto enabled_free = [&, i](BGet&, bool) { return mode == 2 && hundredths(work[i].number()) > 0; };
        // These are lengths of time, not times of day, so the clock check is left out and a length
        // such as 48.00 can be entered.
        f.push_back(ALERTGET(rt::GetSetBlock::of(work[i]), "PRACA", "99.99", enabled_work, {}, " Praca ", "", "", {},
                             10 + i, 4));
        f.push_back(ALERTGET(rt::GetSetBlock::of(free[i]), "WOLNE", "99.99", enabled_free, {}, " Wolne ", "", "", {},
                             10 + i, 22));
    }
    f.push_back(check_box(skip_hol_c, 14, 4, " Pominąć święta"_cp, cyclic));
    ButtonSpec hint;
    hint.kind = ButtonKind::Display;
    hint.row = 15;
    hint.col = 4;
    hint.caption = "(podaj czas w godzinach i minutach)";
    hint.display = [] { return std::string("(podaj czas w godzinach i minutach)"); };
    f.push_back(BUTTONNEW(hint));
    f.push_back(BUTTONOK({}, "", 17, 0));
    f.push_back(BUTTONCANCEL({}, "", 17, 8));
    AlertArgs a;
    a.message = "Wypełnienie kalendarza za okres dla grupy:;"_cp;
    a.fields.assign(f.begin(), f.end());
    if (MYALERT(c, a) != 1) return false;

    FillSettings s;
    // Both the weekly lines and the cyclic times are copied below whichever mode was chosen; this
    // flag tells which of them was meant.
    s.cyclic = mode == 2;
    for (int i = 0; i < 3; ++i) {
        std::string t = l_type[i].text();
        // Only the first character of the type is used: \"W\" gives 'W', and an empty text falls
        // back to the blank of a working day.
        s.lines[i] = {t.empty() ? ' ' : t[0], l_from[i].number(), l_to[i].number(), weekdays_of(l_days[i].text())};
    }
    s.skip_free = is_true(skip_free);
    s.skip_holidays_weekly = is_true(skip_hol);
    s.start = start.number();
    for (int i = 0; i < 4; ++i) {
        s.work[i] = work[i].number();
        s.free[i] = free[i].number();
    }
    s.skip_holidays_cyclic = is_true(skip_hol_c);
    const std::string g = trimmed(v_group.text());
    // The text is built once, for use both in the progress box and in the closing message.
    const std::string range =
        "za okres od " + rt::fmt::dtoc(from.date(), rt::settings()) + " do " + rt::fmt::dtoc(to.date(), rt::settings());
    bool ran;
    {
        SavedScreen keep{c};
        // The callback is written out here because this box has two lines, the group and the
        // period, while odometer() leaves the first one empty. It draws at the same steps.
        ran = fill_calendar(v_group.text(), from.date(), to.date(), s, [&](long done, long total) {
            if (done == 1 || done == total || done % 16 == 0)
                ODOMETER1(c, "Wypełnianie kalendarza dla grupy "_cp + g, range, static_cast<double>(total),
                          static_cast<double>(done));
        });
    }
    // A fill that did not run ends with false and no message from here; the screen has already
    // been restored.
    if (!ran) return false;
    alert(c, "Wypełniono kalendarz dla grupy "_cp + g + ";" + range);
    return true;
}

bool SPRGRKALEN(rt::Console& c, BGet& g, int row, int col) {
    Value v = g.var_get();
    // A value that is not text is looked up as an empty code.
    std::string code = v.is_text() ? v.text() : std::string();
    if (auto grp = find_group(code)) {
        c.write_at(row, col, grp->name);
        return true;
    }
    // Blanks cover the name of the group shown before, so that it does not stand beside an unknown
    // code while the question is open.
    c.write_at(row, col, std::string(20, ' '));
    // Here \"Tak\" comes first, so answer 1 adds the group, unlike in the deletion questions,
    // where 2 confirms. Any other answer refuses the field.
    if (alert(c, "Brak grupy kalendarza "_cp + trimmed(code) + " w tabeli grup kalendarza." + ";Czy dopisać ?"_cp,
              {"Tak", "Nie"}, 1) != 1)
        return refuse("Brak grupy kalendarza "_cp + trimmed(code));
    std::string added;
    if (!DOPISZGRUPE(c, added)) return refuse("Brak grupy kalendarza "_cp + trimmed(code));
    // The add form starts blank, so the code added may differ from the one typed here, and it
    // replaces that one. It is padded to the length of the old value: \"AB\" in a field of five
    // gets three blanks. If the old value was empty, the width is 3.
    g.var_put(Value(rt::fmt::padr(added, static_cast<std::int64_t>(code.size() ? code.size() : 3))));
    // The buffer is updated after var_put so that it follows the new code and not the one typed
    // before.
    g.update_buffer();
    // The name is looked up by the added code, since `code` still holds the one that was not
    // found.
    if (auto grp = find_group(added)) c.write_at(row, col, grp->name);
    return true;
}

}  // namespace hr
