/*
 * Runs the module's menus and prepares the tables and register groups behind them. Each menu
 * function gives run_menu a builder; run_menu rebuilds the items on every pass, shows them and
 * runs the chosen one until an item asks to leave. Items call start-up functions, open a submenu
 * or use what is installed in menu_actions(). For registers the order is fixed: open the tables,
 * clear and fill the group, run it by key with EWGRDO, close the tables. CONTAINER slots carry the
 * view's settings between these steps and from one visit to the next.
 */
#include "startup/menus/menus.hpp"

#include <algorithm>
#include <map>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/colours/colours.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/macros/macros.hpp"
#include "screen/registers/groups.hpp"
#include "screen/screen_helpers.hpp"
#include "startup/container.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/identity.hpp"
#include "startup/menus/menu_actions.hpp"
#include "startup/parameters/parameter_dialogs.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/login.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// An item that runs one of the installed actions (a member of MenuActions), with fixed arguments.
template <class F, class... A>
MenuItem action_item(std::string label, std::string help, std::optional<int> right, F MenuActions::*action, A... args) {
    // The item keeps a pointer to the member, not the function itself. The installed set is
    // consulted when the item is chosen, so replacing it while a menu is on the screen takes
    // effect at once. The arguments are copied into the item.
    return {std::move(label), std::move(help), right,
            [action, args...](bool&, std::string&, int) { run_or_unavailable(menu_actions().*action, args...); }};
}

// An item that calls a function of the start-up or the screen below.
MenuItem call_item(std::string label, std::string help, std::optional<int> right, std::function<void()> fn) {
    // The exit flag and the label are ignored, so the menu stays open after the call.
    return {std::move(label), std::move(help), right, [fn = std::move(fn)](bool&, std::string&, int) { fn(); }};
}

MenuItem back_item() {
    return {"0 Powrót"_cp, "__POWRÓT"_cp, std::nullopt, [](bool& exit, std::string&, int) { exit = true; }};
}

using Submenu = int (*)(bool, int, int, int);
// row and col refer to the variables of the enclosing menu function, which run_menu moves to that
// menu's place before any item can run. The submenu gets them by value and shifts its own copies,
// so the parent stays where it is. The choice is passed along because M_AZB tells by it which item
// opened it. Such an item must not outlive the menu function that built it.
MenuItem submenu_item(std::string label, std::string help, std::optional<int> right, Submenu fn, int& row, int& col) {
    return {std::move(label), std::move(help), right,
            [fn, &row, &col](bool&, std::string&, int choice) { fn(false, choice, row, col); }};
}

// Opening takes plain numbers but closing takes IdOrAlias, hence the conversion.
std::vector<IdOrAlias> ids_of(const std::vector<int>& ids) { return {ids.begin(), ids.end()}; }

Value container(int slot) { return CONTAINER(slot); }
std::function<void()>& restriction_drop() {
    // A static inside the function exists from its first use, so it can be set before the menus
    // run. While it is empty, WYBOR drops the restriction itself.
    static std::function<void()> drop;
    return drop;
}

void container(int slot, const Value& v) { CONTAINER(slot, v); }

// Looks PRACOW up among the open areas without opening it; callers have to expect null.
rt::dbf::WorkArea* employees() {
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const int n = ws.area_of("PRACOW");
    return n > 0 ? &ws.area(n) : nullptr;
}

// Opens a list of tables for an item; the list is closed again when the object goes.
class TablesOpen {
public:
    // The destructor closes the list whether or not opening succeeded, so a partly opened list is
    // closed too. An item therefore just tests ok() and lets the object go out of scope after its
    // work; copying is barred, as a copy would close the tables a second time.
    explicit TablesOpen(std::vector<int> ids) : ids_(std::move(ids)) { ok_ = KELPOPENALL(ids_); }
    ~TablesOpen() { KELPCLOSEALL(ids_of(ids_)); }
    TablesOpen(const TablesOpen&) = delete;
    TablesOpen& operator=(const TablesOpen&) = delete;
    bool ok() const { return ok_; }

private:
    std::vector<int> ids_;
    bool ok_ = false;
};

// A table added here must also go into employee_group_close_list(), which is what gets closed.
// Tables 237 and 304 are missing because open_employee_group() opens them separately.
const std::vector<int> kEmployeeGroup{150, 156, 158, 179, 155, 157, 52, 226, 164, 171, 165, 167, 236, 151};
const std::vector<int> kCodeTables{164, 171, 165, 167, 241};

}  // namespace

// ---------------------------------------------------------------- the pass engine

bool menu_item_allowed(const std::optional<int>& right) {
    // An item without a right is open to everyone, and user " 0" passes without a look at the
    // rights. The blank before the zero belongs to the comparison.
    if (!right) return true;
    return USER_STR() == " 0" || USER_RIGHT(*right);
}

// A forbidden item gives an empty label instead of being left out, so that position n on the
// screen still means item n - 1 of the menu.
std::vector<std::string> visible_labels(const std::vector<MenuItem>& items) {
    std::vector<std::string> labels;
    for (const MenuItem& i : items) labels.push_back(menu_item_allowed(i.right) ? i.label : std::string());
    return labels;
}

// Level -1 puts the top menu at a fixed place and level 0 shifts from the parent's: 3,2 for the
// main menu, 4,12 for its submenu, 5,22 for the one below. Any other level leaves the position
// alone.
void MENUDATA(int& row, int& col, int level) {
    if (level == -1) {
        row = 3;
        col = 2;
    } else if (level == 0) {
        row += 1;
        col += 10;
    }
}

// Moves the menu up and left until it fits, keeping 3 rows and 3 columns beyond the labels. With
// 19 labels on a screen of 25 rows the last row is 24, so row 6 becomes 24 - 22 = 2. Empty labels
// count as rows too. A menu too big for the screen starts at 0.
void CHECKMENUPOS(int& row, int& col, const std::vector<std::string>& labels) {
    const int last_row = rt::has_console() ? rt::console().screen_rows() - 1 : 24;
    const int last_col = rt::has_console() ? rt::console().screen_cols() - 1 : 79;
    int longest = 0;
    for (const std::string& l : labels) longest = std::max(longest, static_cast<int>(l.size()));
    row = std::max(0, std::min(row, last_row - (static_cast<int>(labels.size()) + 3)));
    col = std::max(0, std::min(col, last_col - (longest + 3)));
}

// Needs a console. Returns the number of the item that set the exit flag. row and col are changed
// in place, because the submenu items made by build read the caller's variables through
// references.
int run_menu(bool top, int& row, int& col, const std::function<MenuDef()>& build) {
    rt::Console& c = rt::console();
    const ScreenArea saved = SSCREEN();
    int choice = 0;
    rt::PrivateScope scope;
    // A private variable is seen by the code called from here, and a submenu declares its own, so
    // a flag set inside the submenu doesn't reach this one. It goes away with the scope.
    scope.declare("WSK_KON", Value(true));
    MENUDATA(row, col, top ? -1 : 0);
    // Labels changed by actions, by item number counted from 1. build() makes fresh labels on each
    // pass, so without this map a change would be lost at the next one.
    std::map<int, std::string> written_back;
    // Drawn again after a resize, under whatever the chosen item opened: the frame, the module's box and the menu
    // with its last choice.
    std::string shown_title;
    // These variables and choice are declared before the layer because its drawing function refers
    // to them; they have to outlive it.
    std::vector<std::string> shown_labels;
    const rt::ScreenLayer layer(c, [&] {
        if (top) INFOPROGRAMU();
        if (!shown_title.empty()) draw_title_frame(shown_title);
        if (!shown_labels.empty()) {
            // Copies are fitted to the screen, not row and col themselves. The wanted position
            // survives, so a menu pushed aside on a small screen returns to it after the terminal
            // grows.
            int r = row, cl = col;
            CHECKMENUPOS(r, cl, shown_labels);
            draw_vachoice(c, r, cl, shown_labels, std::max(1, choice), {}, false);
        }
    });
    for (;;) {
        MenuDef menu = build();
        for (const auto& [n, label] : written_back)
            if (n >= 1 && n <= static_cast<int>(menu.items.size()))
                menu.items[static_cast<std::size_t>(n - 1)].label = label;
        const std::vector<std::string> labels = visible_labels(menu.items);
        HelpNames help;
        help.given_per_option = true;
        for (const MenuItem& i : menu.items) help.per_option.push_back(i.help);
        // Puts back the screen from before the menu, which removes whatever the last action left
        // behind.
        RSCREEN(saved);
        if (top) INFOPROGRAMU();
        if (!menu.title.empty()) draw_title_frame(menu.title);
        shown_title = menu.title;
        shown_labels = labels;
        int r = row, cl = col;
        CHECKMENUPOS(r, cl, labels);
        // An answer below 1 is taken as item 1. In the menus here that item is the way out, so it
        // must stay first.
        choice = std::max(1, VACHOICE(c, r, cl, labels, std::max(1, choice), {}, help));
        Value* wsk = rt::memvars().find("WSK_KON");
        // Something that ran during the choice has cleared the flag: the choice is dropped, the
        // flag raised again and the menu shown anew.
        if (wsk != nullptr && wsk->is_logical() && !wsk->logical()) {
            *wsk = Value(true);
            continue;
        }
        MenuItem& item = menu.items[static_cast<std::size_t>(choice - 1)];
        // A blank label can still be the answer, for example through the lower limit of 1, so the
        // right is tested again before the action runs.
        if (!menu_item_allowed(item.right) || !item.action) continue;
        bool exit = false;
        std::string label = item.label;
        // The action gets a copy of the label, and just a real difference from the item's own is
        // remembered for later passes.
        item.action(exit, label, choice);
        if (label != item.label) written_back[choice] = label;
        if (exit) {
            RSCREEN(saved);
            return choice;
        }
    }
}

// ---------------------------------------------------------------- the menus

int M_MAIN(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{module_identity().nsss, {}};
        auto& it = m.items;
        // The menu ends when KONIECPRACY returns true; otherwise it is shown again.
        it.push_back({"0 Zakończenie pracy modułu"_cp, "__KONIEC", std::nullopt,
                      [](bool& exit, std::string&, int) { exit = KONIECPRACY(); }});
        it.push_back({"1 Kartoteka pracowników"_cp, "G_PRACOW", 5, [](bool&, std::string&, int) { WYBOR(1); }});
        it.push_back({"2 Kartoteka byłych pracowników"_cp, "G_BPRACOW", 5, [](bool&, std::string&, int) { WYBOR(2); }});
        it.push_back({"3 Kartoteka zleceniobiorców"_cp, "G_ZPRACOW", 5, [](bool&, std::string&, int) { WYBOR(3); }});
        it.push_back(action_item("4 Przyjęcie do pracy"_cp, "G_PRZYJ", 4, &MenuActions::hire));
        it.push_back({"5 Zwolnienie pracownika", "G_ZWOLN", 4, [](bool&, std::string&, int) {
                          const auto& dismiss = menu_actions().dismiss;
                          // Tested before any table is opened, so an uninstalled action costs no
                          // opening and no employee question.
                          if (!dismiss) return say_unavailable();
                          TablesOpen t({150, 157, 52, 226, 236, 237, 151, 179, 155, 171, 164});
                          // KTO needs the tables open and leaves the employee table on the person
                          // chosen, where dismiss expects it. The object t closes the tables after
                          // dismiss has returned.
                          if (t.ok() && KTO()) dismiss();
                      }});
        it.push_back(submenu_item("6 Kartoteki dodatkowe", "G_DODAT", 5, M_KARTDODATK, row, col));
        it.push_back({"7 Grupowa zmiana płacy"_cp, "G_ZMPLA", 4, [](bool&, std::string&, int) {
                          const auto& group_pay = menu_actions().group_pay;
                          if (!group_pay) return say_unavailable();
                          TablesOpen t({150, 157, 164});
                          if (t.ok()) group_pay();
                      }});
        it.push_back(submenu_item("8 Statystyka zatrudnienia", "G_STATYS", 5, M_STATZATRUD, row, col));
        it.push_back(submenu_item("9 Wydruki definiowane", "G_WYDEF", 5, M_WYDRDEF, row, col));
        it.push_back({"O Wybór oddziału/zestawu danych"_cp, "__SYSCHOOS", std::nullopt, [](bool&, std::string&, int) {
                          // The parameters are set again only after a change, as they depend on
                          // the data set; if the choice is abandoned the user is told that the
                          // former set stays active.
                          if (SETDRVRGET(Value("00_ZA2"), false, false))
                              USTAWPARA();
                          else
                              show_alert("Dotychczasowy zestaw danych nadal aktywny !");
                      }});
        it.push_back({"N Nowy rok kadrowy", "G_NROK", 0, [](bool&, std::string&, int) {
                          const Value open_year = KADRYUP(4);
                          const int year = rt::fmt::year(rt::Date::today());
                          // The calendar must be past the open year: with 2023 open the action
                          // runs from 1 January 2024, while on any day of 2023 the message
                          // appears. The message also comes when the open year isn't a number.
                          if (open_year.is_number() && year > static_cast<int>(open_year.number()))
                              run_or_unavailable(menu_actions().new_year);
                          else
                              show_alert("Funkcję można wykonać dopiero;po zmianie roku kalendarzowego"_cp);
                      }});
        it.push_back(submenu_item("A Administracja", "__ADMINIST", 5, M_ADMINISTR, row, col));
        return m;
    });
}

int M_KARTDODATK(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Kartoteki dodatkowe", {back_item()}};
        // Each key must be one that UST_EWIPRAC registers, since EWGRDO finds the register by it.
        // The order of the rows is free.
        const struct {
            const char* label;
            const char* help;
            int key;
        } rows[] = {{"1 Rodzina", "KD_RODZINA", -2},
                    {"2 Historia zatrudnienia w firmie", "KD_PSTAWKI", -3},
                    {"3 Historia stopni niepełnospr.", "KD_PINV", -6},
                    {"4 Kasa zapomogowo-pożyczkowa", "KD_PPOZ", -17},
                    {"5 Absencje", "KD_ABSENCJE", -4},
                    {"6 Urlopy", "KD_URLOPY", -14},
                    {"7 Poprzednie zatrudnienie", "KD_PZATRUD", -5},
                    {"8 Ewidencje definiowane", "KD_EWIDEF", -37},
                    {"9 Parametry pracownika", "KD_KAPAR", 281}};
        for (const auto& r : rows) {
            const int key = r.key;
            m.items.push_back({rt::utf8_to_cp852(r.label), r.help, std::nullopt, [key](bool&, std::string&, int) {
                                   // The order matters: UST_EWIPRAC opens the tables and moves to
                                   // the first record, so the employee has to be asked for after
                                   // it. The closing below runs in every case, also when opening
                                   // failed or nobody was chosen.
                                   if (UST_EWIPRAC() && KTO()) EWGRDO(Value::integer(key));
                                   close_employee_group();
                               }});
        }
        return m;
    });
}

int M_STATZATRUD(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Zatrudnienie", {back_item()}};
        const char* rows[][2] = {{"1 Średnie zatrudnienie", "ZA_SREDNIE"},
                                 {"2 Zatrudnienie", "ZA_ZATRUDN"},
                                 {"3 Przyjęci w okresie czasu", "ZA_PRZYJET"},
                                 {"4 Zwolnieni w okresie czasu", "ZA_ZWOLNIE"},
                                 {"5 Zatrudnienie w dniu (działami)", "ZA_ZATDZIA"}};
        // The kind passed to the action is the row's position, 1 to 5, so reordering the rows
        // would change which statistic an item starts.
        int n = 1;
        for (const auto& r : rows)
            m.items.push_back(action_item(rt::utf8_to_cp852(r[0]), r[1], std::nullopt, &MenuActions::statistics, n++));
        return m;
    });
}

int M_WYDRDEF(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Wydruki definiowane", {back_item()}};
        m.items.push_back(action_item("1 Definiowanie", "WD_DEF", std::nullopt, &MenuActions::define_user_report));
        m.items.push_back(
            action_item("2 Wykonanie", "WD_WYK", std::nullopt, &MenuActions::user_reports, std::string("W")));
        m.items.push_back(
            action_item("3 Zmiany/kasowanie", "WD_ZMKAS", std::nullopt, &MenuActions::user_reports, std::string("K")));
        return m;
    });
}

int M_ADMINISTR(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Administracja", {back_item()}};
        auto& it = m.items;
        it.push_back(submenu_item("1 Parametry systemu", "A_PARAMETR", std::nullopt, M_PARSYS, row, col));
        it.push_back(action_item("2 Parametry drukarki", "A_PARADRUK", std::nullopt, &MenuActions::printer_setup));
        it.push_back(call_item("3 Ustawianie kolorów"_cp, "A_USTKOLOR", std::nullopt, KOLOR));
        it.push_back(call_item("4 Definiowanie klawiszy", "_A_KLAWISZ", std::nullopt, DEFF));
        it.push_back(call_item("5 Ustawianie hasła"_cp, "A_ZMHASEL", std::nullopt, [] { USTHASLO(); }));
        it.push_back(call_item("6 Parametry dodatkowe", "PLA_AD_DO", std::nullopt, SETUPN));
        it.push_back(submenu_item("7 Obsługa kodów systemu"_cp, "A_KODY", std::nullopt, M_KODY, row, col));
        it.push_back(submenu_item("8 Operacje na zbiorach", "A_FUNTECHN", 4, M_ZBIORY, row, col));
        it.push_back(submenu_item("L Funkcje naprawcze", "A_WERYFUN", 4, M_WERYFUN, row, col));
        it.push_back(action_item("S Obsługa poczty"_cp, "", std::nullopt, &MenuActions::mail_settings));
        it.push_back(action_item("E Współpraca z Excelem"_cp, "", std::nullopt, &MenuActions::spreadsheet_settings));
        it.push_back(
            {"I Informacja o module"_cp, "__INFO", std::nullopt, [](bool&, std::string&, int) { GCFGINFO(); }});
        return m;
    });
}

int M_WERYFUN(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Funkcje naprawcze", {back_item()}};
        m.items.push_back(action_item("1 Weryfikacja stażu pracowników"_cp, "A_WERYSTAZ", std::nullopt,
                                      &MenuActions::verify_seniority));
        m.items.push_back(action_item("2 Weryfikacja urlopów dla pracowników zatrudnionych"_cp, "A_WERYURL", 0,
                                      &MenuActions::verify_leave));
        return m;
    });
}

int M_PARSYS(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Parametry systemu", {back_item()}};
        auto& it = m.items;
        it.push_back(call_item("1 Parametry kartoteki pracownika", "A_PARPRACOW", std::nullopt, USTPAR_PRAC));
        it.push_back(call_item("2 Parametry Kasy zapomogowo-pożyczkowej"_cp, "A_PARKZP", std::nullopt, USTPAR_KZP));
        it.push_back(action_item("3 Parametry zaświadczenia o pracy"_cp, "A_PARZASWPR", std::nullopt,
                                 &MenuActions::certificate_parameters));
        it.push_back(call_item("4 Dane identyfikacyjne płatnika  "_cp, "A_PARDANPLA", std::nullopt, USTPAR_PLA));
        it.push_back(call_item("5 Informacje o ZUSie", "A_PARDANZUS", std::nullopt, USTPAR_ZUS));
        it.push_back(call_item("6 Sposób liczenia zatrudnienia"_cp, "A_PARSREZAT", std::nullopt, USTPAR_DEZA));
        return m;
    });
}

int M_KODY(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Obsługa kodów systemu"_cp, {back_item()}};
        // The keys are those UST_EWIKODY registers. They don't follow the order of the items, so a
        // row can be moved but its key has to go with it.
        const struct {
            const char* label;
            const char* help;
            int key;
        } rows[] = {{"1 Kalendarz", "A_KALENDAR", -1},
                    {"2 Kody stanowisk", "KS_KODY", -2},
                    {"3 Kody działów", "KS_DZIAL", -3},
                    {"4 Kody zawodów", "KS_ZAWD", -4},
                    {"5 Kody rodziny", "KS_KRODZ", -5},
                    {"6 Kody stanu cywilnego", "KS_SCYW", -6},
                    {"7 Kody korpusu wojskowego", "KS_KWOJ", -7},
                    {"8 Kody zwolnienia", "KS_ZWOL", -11},
                    {"9 Kody umowy o pracę", "KS_UMPR", -12},
                    {"K Ewidencja krajów", "KS_KRAJE", -15},
                    {"F Definicje formularzy", "KS_FORMUL", -14},
                    {"U Kody urzędów skarbowych", "KS_USKARB", -13}};
        for (const auto& r : rows) {
            // The countries belong to module 11 where the data set has it.
            if (r.key == -15 && ISMOD(11)) continue;
            const int key = r.key;
            m.items.push_back({rt::utf8_to_cp852(r.label), r.help, std::nullopt, [key](bool&, std::string&, int) {
                                   if (UST_EWIKODY()) EWGRDO(Value::integer(key));
                                   // Works on a copy because kCodeTables is also the list that
                                   // gets opened. Table 225 isn't opened by UST_EWIKODY but is
                                   // closed together with the rest, and the closing doesn't depend
                                   // on whether the opening succeeded.
                                   std::vector<int> close = kCodeTables;
                                   close.push_back(225);
                                   KELPCLOSEALL(ids_of(close));
                               }});
        }
        m.items.push_back(submenu_item("E Ewidencje definiowane", "KS_EWDEF", std::nullopt, M_EWIDEF, row, col));
        m.items.push_back(submenu_item("Z Kody ZUS", "KS_ZUS", std::nullopt, M_KODYZUS, row, col));
        return m;
    });
}

namespace {

// One row serves both sides: M_KODYZUS uses the label, help and key for the item, UST_EWIZUS the
// key, type and title for the register, so the two can't drift apart. Labels and titles are
// converted to code page 852 where they are used. A type is two characters, with a leading blank
// where it has one digit.
struct ZusCode {
    const char* label;
    const char* help;
    int key;
    const char* type;
    const char* title;
};
const ZusCode kZusCodes[] = {
    {"1 Kody tytułu ubezpieczenia", "KS_TYTUB", -1, "21", "Kody tytułu ubezpieczenia "},
    {"2 Kody stanowisk", "KS_KOSY", -2, "11", "Kody stanowisk "},
    {"3 Kody oddziałów NFZ", "KS_KASY", -3, "22", "Kody oddziałów NFZ "},
    {"4 Kody zawodów", "KS_ZAWD", -4, "13", "Kody zawodów "},
    {"5 Kody pokrewieństwa i powinowactwa", "KS_POKR", -5, "10", "Kody pokrewieństwa i powinowactwa "},
    {"6 Kody stopni niezdolności do pracy", "KS_NIEZD", -6, "23", "Kody stopni niezdolności do pracy "},
    {"7 Kody stopni niepełnosprawności", "KS_NIEP", -7, "24", "Kody stopni niepełnosprawności "},
    {"8 Kody przyczyn wyrejestrowania", "KS_PRWY", -11, " 8", "Kody przyczyn wyrejestrowania "},
    {"9 Kody pracy w szczególnych warunkach", "KS_PRSW", -12, "25", "Kody pracy w szczególnych warunkach "}};

// A register of the group under `key`: the registers belong to the subsystems above, which install them.
template <class F, class... A>
void add_register(int key, F MenuActions::*action, std::string title, rt::BlockRef condition, A... args) {
    // The action is looked up when the register is run, not when it is added. If none is installed
    // the block says so and returns NIL; otherwise it returns the action's logical result. The
    // arguments are copied into the block, which outlives this call. An empty condition is passed
    // on for registers that need no test.
    EWGRADD(key, {.action = rt::make_native_block([action, args...](std::span<Value>) {
                      const auto& run = menu_actions().*action;
                      if (!run) return say_unavailable(), Value();
                      return Value(run(args...));
                  }),
                  .label = std::move(title),
                  .condition = std::move(condition)});
}

}  // namespace

int M_KODYZUS(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Kody ZUS", {back_item()}};
        for (const ZusCode& z : kZusCodes) {
            const int key = z.key;
            m.items.push_back({rt::utf8_to_cp852(z.label), z.help, std::nullopt, [key](bool&, std::string&, int) {
                                   // UST_EWIZUS opens table 164 alone, so that is the one closed
                                   // afterwards, whether or not a register ran.
                                   if (UST_EWIZUS()) EWGRDO(Value::integer(key));
                                   KELPCLOSE(164);
                               }});
        }
        return m;
    });
}

int M_EWIDEF(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Ewidencje definiowane", {back_item()}};
        m.items.push_back(
            action_item("1 Definicja ewidencji", "ED_DEF", std::nullopt, &MenuActions::user_register_definitions));
        m.items.push_back(
            action_item("2 Kody ewidencji definiowanych", "ED_KOED", std::nullopt, &MenuActions::user_register_codes));
        return m;
    });
}

int M_ZBIORY(bool top, int, int row, int col) {
    return run_menu(top, row, col, [&] {
        MenuDef m{"Operacje na zbiorach", {back_item()}};
        // Both this item and the next open M_AZB, which tells them apart by position: 2 here, 3
        // below. An item put in front of this one would turn indexing into reorganisation.
        m.items.push_back(submenu_item("1 Indeksowanie", "KAD_IND", std::nullopt, M_AZB, row, col));
        m.items.push_back(submenu_item("2 Reorganizacja", "KAD_REO", std::nullopt, M_AZB, row, col));
        m.items.push_back(action_item("3 Archiwacja", "KAD_ARC", std::nullopt, &MenuActions::archive));
        m.items.push_back(action_item("4 Odtwarzanie", "KAD_RARC", std::nullopt, &MenuActions::restore));
        return m;
    });
}

namespace {
// From the second on, the rows of M_AZB stand in this order, one table each; a table added here
// needs its row at the same place.
const std::vector<int> kAllTables{150, 164, 171, 165, 167, 156, 157, 52, 226, 179, 155, 158, 151, 236, 237, 241, 304};
}

// Turns a row of M_AZB into tables: 1 gives the whole list, 2 gives {150}, 18 gives {304}, the
// last of the 17, and 19 or more gives an empty list.
std::vector<int> AZB(int n) {
    if (n <= 1) return kAllTables;
    if (n - 1 > static_cast<int>(kAllTables.size())) return {};
    return {kAllTables[static_cast<std::size_t>(n - 2)]};
}

int M_AZB(bool top, int parent_choice, int row, int col) {
    // The parent's item 2 is "1 Indeksowanie" (item 1 is the way back).
    const std::string mode = parent_choice == 2 ? "IC" : "RC";
    return run_menu(top, row, col, [&] {
        MenuDef m{"Wybór zbiorów"_cp, {back_item()}};
        const char* rows[][2] = {{"W Wszystkie zbiory ", "KAD_IN_WZB"},
                                 {"1 Zbiór Kartoteki Pracowników  ", "KAD_IN_PRA"},
                                 {"2 Zbiór Kodów Systemu ", "KAD_IN_KODY"},
                                 {"3 Zbiór Grup Kalendarzy ", "KAD_IN_KALGR"},
                                 {"4 Kalendarz Dni Wolnych ", "KAD_IN_KALE"},
                                 {"5 Zbiór Urzędów Skarbowych ", "KAD_IN_USKA"},
                                 {"6 Zbiór Rodziny Pracownika ", "KAD_IN_RODZ"},
                                 {"7 Zbiór Historii Zatrudnienia w firmie ", "KAD_IN_POPS"},
                                 {"8 Zbiór Historii Stopni niepełnospr. ", "KAD_IN_POPI"},
                                 {"9 Zbiór Kasy zapomogowo-pożyczkowej ", "KAD_IN_KZP"},
                                 {"U Zbiór Urlopów ", "KAD_IN_URLOP"},
                                 {"A Zbiór Absencji ", "KAD_IN_ABSEN"},
                                 {"Z Zbiór Poprzedniego Zatrudnienia ", "KAD_IN_POPZ"},
                                 {"R Zbiór Danych Rocznych ", "KAD_IN_DANEROKU"},
                                 {"D Definicje ewidencji słownikowych ", "KAD_IN_DEFES"},
                                 {"E Ewidencje definiowane ", "KAD_IN_EWIDEF"},
                                 {"F Definicje formularzy ", "KAD_IN_FORMUL"},
                                 {"P Zbiór Parametrów pracownika ", "KAD_IN_KAPAR"}};
        int n = 1;
        for (const auto& r : rows) {
            // The row's position, counted without the way back: "W" is 1 and stands for all the
            // tables, the employee file is 2. It is copied into the item, since n goes on
            // counting.
            const int item = n++;
            m.items.push_back({rt::utf8_to_cp852(r[0]), r[1], std::nullopt, [item, mode](bool&, std::string&, int) {
                                   run_or_unavailable(menu_actions().rebuild_tables, AZB(item), mode);
                               }});
        }
        return m;
    });
}

// ---------------------------------------------------------------- table groups

const std::vector<int>& employee_group_close_list() {
    // Holds what open_employee_group() opens and table 225 besides.
    static const std::vector<int> list{150, 156, 158, 179, 155, 157, 52,  226, 164,
                                       171, 165, 167, 236, 237, 151, 225, 304};
    return list;
}

// Opens one table with the open-mode flag raised. GETOPENMODE reads the flag without an argument
// and sets it with one; the former value is put back, so later openings aren't affected.
bool KELPDOPEN(int id, std::string_view mode) {
    const bool before = GETOPENMODE();
    GETOPENMODE(true);
    const bool ok = KELPOPEN(id, std::nullopt, mode);
    GETOPENMODE(before);
    return ok;
}

bool open_employee_group() {
    // Stops at the first table that fails and then closes the whole list, so a caller that gets
    // false has no half-opened group to deal with.
    if (KELPOPENALL(kEmployeeGroup) && KELPOPEN(237, std::nullopt, "A") && KELPDOPEN(304)) return true;
    close_employee_group();
    return false;
}

void close_employee_group() { KELPCLOSEALL(ids_of(employee_group_close_list())); }

// Opens the employee tables and fills the register group for one view: "" the employed, "ZW" the
// former employees, "ZL" the contractors. It starts nothing; the caller runs EWGRDO with a key and
// then closes the group. On false the register group is unchanged.
bool UST_EWIPRAC(const std::string& view) {
    if (!open_employee_group()) return false;
    if (rt::dbf::WorkArea* wa = employees()) {
        // Slot 11 holds the order the table had when WYBOR last ended, so the user finds the same
        // sorting again. Before that it holds no number, and order 1 is used.
        const Value order = container(11);
        wa->set_order(order.is_number() ? static_cast<int>(order.number()) : 1);
        wa->go_top();
    }
    // The group is shared with the code lists, so the registers of an earlier use must go before
    // the new ones are added.
    EWGRCLEAR();
    const auto& choices = menu_actions().code_choices;
    // Without an installed look-up the slots get NIL, which replaces choices left from an earlier
    // visit.
    container(7, choices ? choices(5, 2, 9) : Value());
    container(8, choices ? choices(3, 2, 20) : Value());
    container(1, Value("NIL"));
    container(4, Value::integer(1));
    if (view.empty()) container(3, Value(" "));
    // The value of ZWOLN that belongs to the view: blank for the employed, "T" for the former, "Z"
    // for the contractors.
    std::string status = view == "ZW" ? "T" : view == "ZL" ? "Z" : " ";
    const char* title = view == "ZW"   ? "Ewidencja pracowników zwolnionych "
                        : view == "ZL" ? "Ewidencja zleceniobiorców "
                                       : "Ewidencja pracowników ";
    add_register(-1, &MenuActions::card_file, rt::utf8_to_cp852(title), {}, view.empty() ? std::string("PR") : view);
    // Each per-employee register only while the table stands on an employee of the view.
    auto in_view = [status](bool leave_rule) {
        return rt::make_native_block([status, leave_rule](std::span<Value>) {
            rt::dbf::WorkArea* wa = employees();
            if (wa == nullptr || wa->eof()) return Value(false);
            const std::string z = wa->get("ZWOLN").text();
            if (leave_rule) return Value(status == " " ? z == " " : z != " ");
            return Value(z == status);
        });
    };
    // Leave and previous jobs aren't added for contractors, so their keys don't exist in that
    // view.
    const bool contractors = view == "ZL";
    add_register(-2, &MenuActions::family, "Rodzina pracownika ", in_view(false));
    add_register(-3, &MenuActions::job_history, "Historia zatrudnienia w firmie ", in_view(false));
    if (!contractors) add_register(-14, &MenuActions::leave, "Urlopy ", in_view(true));
    add_register(-4, &MenuActions::absences, "Absencja ", in_view(false));
    if (!contractors) add_register(-5, &MenuActions::previous_jobs, "Poprzednie zatrudnienie ", in_view(true));
    add_register(-6, &MenuActions::disability, "Historia stopni niepełnosprawności "_cp, in_view(false));
    add_register(-17, &MenuActions::loan_fund, "Kasa zapomogowo-pożyczkowa"_cp, in_view(false));
    add_register(-37, &MenuActions::user_registers, "Ewidencje definiowane", in_view(false));
    add_register(281, &MenuActions::employee_parameters, "Parametry pracownika", in_view(false));
    return true;
}

bool UST_EWIKODY() {
    // Returns false without closing anything; the menu item that calls it closes the tables either
    // way.
    if (!KELPOPENALL(kCodeTables)) return false;
    EWGRCLEAR();
    add_register(-1, &MenuActions::calendar, "Kalendarz ", {});
    const struct {
        int key;
        const char* type;
        const char* title;
    } codes[] = {{-2, "11", "Kody stanowisk "},       {-3, "12", "Kody działów "},
                 {-4, "13", "Kody zawodów "},         {-5, "10", "Kody rodziny "},
                 {-6, " 2", "Kody stanu cywilnego "}, {-7, " 7", "Kody korpusu wojskowego "},
                 {-11, " 8", "Kody zwolnienia "},     {-12, " 6", "Kody umowy o pracę "}};
    for (const auto& c : codes)
        add_register(c.key, &MenuActions::codes, rt::utf8_to_cp852(c.title), {}, std::string(c.type));
    add_register(-15, &MenuActions::countries, "Kody krajów "_cp, {});
    add_register(-14, &MenuActions::form_catalogue, "Definicje formularzy ", {}, std::string("K"));
    add_register(-13, &MenuActions::tax_offices, "Kody urzędów skarbowych "_cp, {});
    return true;
}

bool UST_EWIZUS() {
    if (!KELPOPENALL({164})) return false;
    EWGRCLEAR();
    for (const ZusCode& z : kZusCodes)
        add_register(z.key, &MenuActions::zus_codes, rt::utf8_to_cp852(z.title), {}, std::string(z.type));
    return true;
}

void WYBOR(int view) {
    // Asked first, so that the tables aren't opened for a register that can't run.
    if (!menu_actions().card_file) {
        say_unavailable();
        return;
    }
    // View 1, like any number other than 2 and 3, gives "", which UST_EWIPRAC treats as the
    // employed and passes to the card file as "PR".
    const std::string v = view == 2 ? "ZW" : view == 3 ? "ZL" : "";
    if (UST_EWIPRAC(v)) {
        EWGRDO(Value::integer(-1));
        if (rt::dbf::WorkArea* wa = employees()) {
            // Slot 10 holds a pair: the restriction and the order to go back to. If a restriction
            // is still set when the card file of the employed closes, it is dropped here.
            if (view == 1) {
                const Value restriction = container(10);
                if (restriction.is_array() && !restriction.array_items().empty() &&
                    !restriction.array_items()[0].is_nil()) {
                    if (restriction_drop()) {
                        restriction_drop()();
                    } else {
                        // The fallback when no drop is installed: the order is restored if the
                        // second element is there and is a number, and the pair is emptied so the
                        // next visit starts unrestricted.
                        const Value saved =
                            restriction.array_items().size() > 1 ? restriction.array_items()[1] : Value();
                        if (saved.is_number()) wa->set_order(static_cast<int>(saved.number()));
                        container(10, Value::array(rt::Array{Value(), Value()}));
                    }
                }
            }
            // Saved after the restriction has been dropped and while the table is still open; the
            // next UST_EWIPRAC starts with this order.
            container(11, Value::integer(wa->order()));
        }
    }
    // Back to the value for the employed, also when opening failed, since UST_EWIPRAC sets this
    // slot for the view "" alone.
    container(3, Value(" "));
    close_employee_group();
}

// Replaces the function WYBOR calls to lift a restriction; an empty one brings back WYBOR's own
// way. The function installed takes over the whole job, including the order and slot 10.
void set_restriction_drop(std::function<void()> drop) { restriction_drop() = std::move(drop); }

void NIC() {}
void DEZASTART() {}

}  // namespace hr
