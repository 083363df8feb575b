/*
 * Brings the tax office table USKARB up to date from a list of offices, adding those it lacks and
 * asking the clerk what to do where a name or bank account differs. UZURZSKARB asks for the scope,
 * refresh_offices walks the list within it, listed_office_in_table looks for each office's record
 * and DODAJURZSK appends a new one, with another symbol when its own is taken. The list is grouped
 * by province: a group's position plus one is the province number, and 0 stands for the whole
 * country. The table must already be open, or nothing is written. The lookups change its order and
 * record, which UZURZSKARB restores at the end.
 */
#include "employees/dictionaries/office_refresh.hpp"

#include <memory>

#include "catalog/locks.hpp"
#include "common/area_state.hpp"
#include "common/values.hpp"
#include "employees/dictionaries/tax_offices.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/odometer.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/registers/engine.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;
using rt::dbf::ws;

// Empty means that the built-in list is in force. The value lives inside the function so that it
// is built on first use, whatever the order in which static objects are set up.
std::optional<OfficeGroups>& list_override() {
    static std::optional<OfficeGroups> l;
    return l;
}
// Ties the substituted list to the runtime's state reset, after which the built-in list applies
// again.
const rt::StateReset refresh_list_reset("employees: office refresh list", [] { list_override().reset(); });

// Area number 0 means that the table is not open; callers get a null pointer and must test it. The
// area still belongs to the workspace.
rt::dbf::WorkArea* refresh_table() {
    const int a = ws().area_of("USKARB");
    return a == 0 ? nullptr : &ws().area(a);
}

// The comparisons below pad the list's side to 6, 25 or 7 characters, so they count on the text
// coming back at the full width of its field.
std::string office_text(rt::dbf::WorkArea& wa, const char* field) { return wa.get_text(wa.field_index(field)); }

// The table's postal code as the list writes it ("99-999").
std::string shown_post_code(rt::dbf::WorkArea& wa) {
    // The table keeps bare digits. With @R the dash is inserted between them instead of taking a
    // digit's place, so 00950 is compared as 00-950.
    return rt::fmt::transform(office_text(wa, "KOD"), std::string_view("@R 99-999"));
}

// Post code, street and house number must all agree. An office that has moved therefore doesn't
// match its old record and is treated as missing from the table.
bool same_address(rt::dbf::WorkArea& wa, const BuiltInOffice& o) {
    return shown_post_code(wa) == rt::fmt::padr(o.post_code, 6) &&
           office_text(wa, "ULICA") == rt::fmt::padr(o.street, 25) &&
           office_text(wa, "NRDOM") == rt::fmt::padr(o.house, 7);
}
// Names and accounts compare without trailing blanks: one name of the list is stored unpadded.
bool same_name(rt::dbf::WorkArea& wa, const BuiltInOffice& o) {
    return rt::fmt::trimmed(office_text(wa, "NAZWAUS")) == rt::fmt::trimmed(o.name);
}
bool same_account(rt::dbf::WorkArea& wa, const BuiltInOffice& o) {
    return rt::fmt::trimmed(office_text(wa, "NRRACH")) == rt::fmt::trimmed(o.account);
}

// The office of `symbol` (trimmed name), "" when none has it; the table's order and record come back.
std::optional<std::string> holder_of(rt::dbf::WorkArea& wa, std::string_view symbol) {
    // The seek below moves the table, and callers are in the middle of their own walk through it,
    // so both order and record are kept.
    const int order = wa.order();
    const std::uint32_t rec = wa.recno();
    // Order 1 is keyed by the office symbol, padded to 6 characters.
    wa.set_order(1);
    // A found office with a blank name still yields a value, an empty text. Callers must test
    // whether there is a value, not whether the text is empty.
    std::optional<std::string> name;
    if (wa.seek(Value(rt::fmt::padr(symbol, 6)))) name = rt::fmt::trimmed(office_text(wa, "NAZWAUS"));
    wa.set_order(order);
    if (rec > 0) wa.go_to(rec);
    return name;
}

// The table's office that stands for a listed one, none when the list's office is missing. An office the list gives
// an address for is the first of its town at that address (or the next one there when that one matches the list
// whole); one the list knows only by its code and name is the office of that symbol.
std::optional<std::uint32_t> listed_office_in_table(rt::dbf::WorkArea& wa, const BuiltInOffice& o) {
    // Neither branch puts the order or the record back; that is left to the caller. The built-in
    // list has blank towns throughout, so its offices take this branch.
    if (rt::fmt::empty_text(o.town)) {
        wa.set_order(1);
        if (!wa.seek(Value(rt::fmt::padr(o.symbol, 6)))) return std::nullopt;
        return wa.recno();
    }
    const std::string town = rt::fmt::padr(o.town, 20);
    // Order 2 is keyed by town, padded to 20 characters. Records of one town stand together in it,
    // which lets the loop stop at the first record of another town.
    wa.set_order(2);
    if (!wa.seek(Value(town))) return std::nullopt;
    for (; !wa.eof() && office_text(wa, "MIASTO") == town; wa.skip()) {
        if (!same_address(wa, o)) continue;
        // Two offices can share a building. If records 12 and 13 follow each other at the address
        // and only 13 has the listed name and account, 13 is returned; if neither agrees, 12 is,
        // and the clerk is asked about it. Only one record ahead is tried.
        const std::uint32_t first = wa.recno();
        if (same_name(wa, o) && same_account(wa, o)) return first;
        wa.skip();
        if (!wa.eof() && office_text(wa, "MIASTO") == town && same_address(wa, o) && same_name(wa, o) &&
            same_account(wa, o))
            return wa.recno();
        return first;
    }
    return std::nullopt;
}

// The new symbol of an office whose own is taken: "" when the dialog was left.
std::string ask_new_symbol(rt::Console& c, const BuiltInOffice& row) {
    // Six blanks give the entry field the width of the symbol. The field is bound to this
    // variable, which must outlive the dialog.
    Value symbol(std::string(6, ' '));
    FormFields f{ALERTGET(
        rt::GetSetBlock::of(symbol), "KODUS", "@!", {},
        [](BGet& g, bool) {
            // The entry is accepted only when no reason for refusal comes back. DODAJURZSK doesn't
            // look the new symbol up again, so this check is what keeps a taken one out.
            const std::string why = office_symbol_refusal(text_of(g.var_get()), 0);
            if (!why.empty()) rt::refuse_value(why);
            return why.empty();
        },
        "Kod: ", "", "", {}, 0, 0)};
    // Makes a display-only line of the dialog. Inside the lambda, row is the line number and hides
    // the office of the same name.
    const auto say = [](std::string t, int row) {
        ButtonSpec s;
        s.kind = ButtonKind::Display;
        s.caption = std::move(t);
        s.row = row;
        s.col = 0;
        return BUTTONNEW(std::move(s));
    };
    f.push_back(say("Nazwa: " + rt::fmt::trimmed(row.name), 1));
    f.push_back(say("Adres: " + rt::fmt::trimmed(row.street) + " " + rt::fmt::trimmed(row.house), 2));
    // Seven blanks, the length of "Adres: ", set the post code and town under the street.
    f.push_back(say("       " + row.post_code + " " + rt::fmt::trimmed(row.town), 3));
    f.push_back(BUTTONOK({}, "", 5, 0));
    f.push_back(BUTTONCANCEL({}, "", 5, 8));
    AlertArgs a;
    a.message = "Podaj nowy Symbol Urzędu Skarbowego"_cp;
    a.fields.assign(f.begin(), f.end());
    // Only OK, the first button, counts as 1. Any other way out gives an empty text, and so does a
    // blank symbol after trimming; the caller takes both as a refusal.
    if (MYALERT(c, a) != 1) return {};
    return rt::fmt::trimmed(text_of(symbol));
}

}  // namespace

// The order is part of the data: position 0 belongs to province code 02, position 1 to 04 and so
// on up to 32. Moving a name would file offices under the wrong province.
const std::vector<std::string>& office_provinces() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const char* n : {"DOLNOŚLĄSKIE", "KUJAWSKO-POMORSKIE", "LUBELSKIE", "LUBUSKIE", "ŁÓDZKIE", "MAŁOPOLSKIE",
                              "MAZOWIECKIE", "OPOLSKIE", "PODKARPACKIE", "PODLASKIE", "POMORSKIE", "ŚLĄSKIE",
                              "ŚWIĘTOKRZYSKIE", "WARMIŃSKO-MAZURSKIE", "WIELKOPOLSKIE", "ZACHODNIOPOMORSKIE"})
            v.push_back(rt::utf8_to_cp852(n));
        return v;
    }();
    return names;
}

namespace {
// Row type of the included list, which needs it declared first. The names are converted to code
// page 852 when URZSKARBOWE builds its groups.
struct BuiltInOfficeSource {
    const char* code;
    const char* name;  // UTF-8, at most 30 characters
};
#include "employees/dictionaries/tax_offices_list.inc"
}  // namespace

const OfficeGroups& URZSKARBOWE() {
    // The tax authority's code list gives each office's code and name only: account, town and address stay blank,
    // never guessed (the refresh then finds an office by its symbol).
    static const OfficeGroups list = [] {
        // One group for each name in office_provinces, in the same order.
        OfficeGroups g(16);
        for (const BuiltInOfficeSource& o : kBuiltInOfficeSource) {
            // The code's first two digits are the province's statistical code: 02, 04 ... 32.
            const int province = ((o.code[0] - '0') * 10 + (o.code[1] - '0')) / 2 - 1;
            // A code beginning with 14 gives 14 / 2 - 1 = 6, MAZOWIECKIE. A prefix outside the
            // sixteen provinces makes at() throw instead of writing past the groups. The two
            // blanks bring a four-digit code to the six characters of a symbol.
            g.at(static_cast<std::size_t>(province))
                .push_back({std::string(o.code) + "  ", rt::fmt::padr(rt::utf8_to_cp852(o.name), 30),
                            std::string(26, ' '), std::string(20, ' '), std::string(6, ' '), std::string(25, ' '),
                            std::string(7, ' ')});
        }
        return g;
    }();
    return list;
}

// Passing an empty optional brings the built-in list back.
void set_refresh_office_list(std::optional<OfficeGroups> list) { list_override() = std::move(list); }
// The reference may point into the substituted list. UZURZSKARB holds it while its dialog is open,
// so the list must not be replaced during that time.
const OfficeGroups& refresh_office_list() { return list_override() ? *list_override() : URZSKARBOWE(); }

// The first entry stands for all towns and is there even when no office has a town, as with the
// built-in list.
std::vector<OfficeTown> FMIASTO0(const OfficeGroups& list, int province) {
    std::vector<OfficeTown> towns{{"WSZYSTKIE", 0}};
    for (std::size_t p = 0; p < list.size(); ++p) {
        if (province != 0 && static_cast<int>(p) + 1 != province) continue;
        for (const BuiltInOffice& o : list[p]) {
            if (rt::fmt::empty_text(o.town)) continue;  // an office the list gives no town for
            bool seen = false;
            // Towns are compared as the list stores them, padding included, and across provinces.
            // A name found in two provinces is listed once, with the number of the first.
            for (const OfficeTown& t : towns) seen = seen || t.town == o.town;
            if (!seen) towns.push_back({o.town, static_cast<int>(p) + 1});
        }
    }
    return towns;
}

// Settles the symbol with the clerk first and touches the table only afterwards, so declining
// leaves it unchanged. On both ways out after the append is tried, the order, record and selected
// area are put back, which lets refresh_offices call this in the middle of its walk.
OfficeAdded DODAJURZSK(const BuiltInOffice& row, std::string_view province) {
    rt::dbf::WorkArea* wa = refresh_table();
    if (wa == nullptr) return OfficeAdded::NotWritten;
    rt::Console& c = rt::console();
    std::string symbol = row.symbol;
    if (const auto holder = holder_of(*wa, symbol)) {
        // The semicolon breaks the message into two lines. Only the first answer goes on; leaving
        // the box counts as declining.
        const int answer = alert(
            c, "Symbol Urzędu Skarbowego "_cp + rt::fmt::trimmed(symbol) + " jest już zarezerwowany dla;"_cp + *holder,
            {"Zmiana symbolu nowego Urzędu"_cp, "Rezygnacja"});
        if (answer != 1) return OfficeAdded::Declined;
        symbol = ask_new_symbol(c, row);
        if (symbol.empty()) return OfficeAdded::Declined;
    }
    const AreaState caller = SS_AREA();
    const int order = wa->order();
    const std::uint32_t rec = wa->recno();
    // ADDRECALL works on the selected area, which may be another table of the caller's.
    ws().select(wa->number());
    if (!ADDRECALL()) {
        wa->set_order(order);
        if (rec > 0) wa->go_to(rec);
        SR_AREA(caller);
        return OfficeAdded::NotWritten;
    }
    // The field holds five digits, so the list's 00-950 is stored as 00950; shown_post_code puts
    // the dash back for comparing.
    std::string digits;
    for (char ch : row.post_code)
        if (ch != '-') digits += ch;
    wa->put("KODUS", Value(rt::fmt::padr(symbol, 6)));
    wa->put("NAZWAUS", Value(rt::fmt::padr(row.name, 30)));
    wa->put("KOD", Value(rt::fmt::padr(digits, 5)));
    wa->put("MIASTO", Value(rt::fmt::padr(row.town, 20)));
    // The province comes from the caller, as an office row carries none.
    wa->put("WOJEWOD", Value(rt::fmt::padr(province, 20)));
    wa->put("ULICA", Value(rt::fmt::padr(row.street, 25)));
    wa->put("NRDOM", Value(rt::fmt::padr(row.house, 7)));
    wa->put("NRRACH", Value(rt::fmt::padr(row.account, 40)));
    // Written out before the lock is released, so that another station can't take the record while
    // it is still incomplete. The table still stands on the new record here, so recno() names the
    // one to unlock.
    wa->commit();
    wa->unlock_record(wa->recno());
    wa->set_order(order);
    if (rec > 0) wa->go_to(rec);
    SR_AREA(caller);
    return OfficeAdded::Added;
}

// Leaves the table on whatever order and record the last lookup used; a caller that cares must
// save them first, as UZURZSKARB does.
void refresh_offices(const OfficeGroups& list, int province, std::string_view town) {
    rt::dbf::WorkArea* wa = refresh_table();
    if (wa == nullptr) return;
    rt::Console& c = rt::console();
    // Empty from here on means no restriction by town. All towns are asked for with the word
    // itself: an empty argument is padded to 20 blanks and picks the offices without a town.
    const std::string chosen_town = rt::fmt::trimmed(town) == "WSZYSTKIE" ? std::string() : rt::fmt::padr(town, 20);
    std::size_t total = 0, done = 0;
    // Counts whole provinces, whatever the town. The counter below advances before the town is
    // tested, so the two agree and the gauge ends at its full length.
    for (std::size_t p = 0; p < list.size(); ++p)
        if (province == 0 || static_cast<int>(p) + 1 == province) total += list[p].size();
    for (std::size_t p = 0; p < list.size(); ++p) {
        if (province != 0 && static_cast<int>(p) + 1 != province) continue;
        // A list with more groups than there are province names gets a blank province for the
        // surplus. The reference keeps the temporary string alive for the loop's body.
        const std::string& province_name = p < office_provinces().size() ? office_provinces()[p] : std::string();
        for (const BuiltInOffice& o : list[p]) {
            ODOMETER1(c, "Uzupełnianie Urzędów Skarbowych."_cp, chosen_town.empty() ? o.name : chosen_town,
                      static_cast<double>(total), static_cast<double>(++done));
            const std::string office_town = rt::fmt::padr(o.town, 20);
            if (!chosen_town.empty() && office_town != chosen_town) continue;
            const std::optional<std::uint32_t> a = listed_office_in_table(*wa, o);
            // The outcome is not looked at: an office declined or not written doesn't stop the
            // rest.
            if (!a) {
                DODAJURZSK(o, province_name);
                continue;
            }
            // The search may have stepped one record past the one it returned.
            wa->go_to(*a);
            // A list without accounts (the authority's code list has none) never offers to blank a clerk's one.
            const bool name_differs = !same_name(*wa, o),
                       account_differs = !rt::fmt::empty_text(o.account) && !same_account(*wa, o);
            if (!name_differs && !account_differs) continue;
            // The table's own symbol is shown, since an office found by its address may have a
            // different one in the list.
            const std::string a_symbol = rt::fmt::trimmed(office_text(*wa, "KODUS")),
                              a_name = rt::fmt::trimmed(office_text(*wa, "NAZWAUS"));
            AlertArgs q;
            // The message is put together from pieces: "ma inn" is completed to "inną nazwę" or
            // "inny numer konta". When both differ, the name is the one mentioned.
            q.message = "Urząd Skarbowy o symbolu "_cp + a_symbol + " ma inn" +
                        (name_differs ? "ą nazwę"_cp : "y numer konta") + ";niż w bazie Urzędów Skarbowych ("_cp +
                        a_name + ")";
            // A choice that does not apply is hidden and keeps its number.
            q.options = std::vector<AlertOption>{
                {name_differs ? "Zmiana nazwy Urzędu Skarbowego na "_cp + rt::fmt::trimmed(o.name) : std::string(), {}},
                {account_differs ? "Zmiana konta bankowego na " + rt::fmt::trimmed(o.account) : std::string(), {}},
                {account_differs ? "Zmiana nazwy Urzędu Skarbowego i konta bankowego"_cp : std::string(), {}},
                {"Dopisanie nowego Urzędu Skarbowego"_cp, {}},
                {"Rezygnacja ze zmian", {}}};
            q.start = 1;
            const int answer = MYALERT(c, q);
            // The first three answers change the record found. The fifth, or leaving the box,
            // keeps it as it is.
            if (answer >= 1 && answer <= 3) {
                const AreaState caller = SS_AREA();
                ws().select(wa->number());
                // The lock is taken on the current record of the selected area, so both are set
                // again after the dialog. If it can't be had, this office is skipped and the walk
                // goes on.
                wa->go_to(*a);
                if (LOCKREC()) {
                    // Answer 1 writes the name, 2 the account and 3 both, so each field is left
                    // out only for the other one's number.
                    if (answer != 2) wa->put("NAZWAUS", Value(rt::fmt::padr(o.name, 30)));
                    if (answer != 1) wa->put("NRRACH", Value(rt::fmt::padr(o.account, 40)));
                    wa->commit();
                    wa->unlock_record(*a);
                }
                SR_AREA(caller);
            } else if (answer == 4) {
                // The existing record stays and a second is added. If the listed symbol is already
                // in use, DODAJURZSK asks for another.
                DODAJURZSK(o, province_name);
            }
        }
    }
}

void UZURZSKARB() {
    rt::dbf::WorkArea* wa = refresh_table();
    if (wa == nullptr) return;
    rt::Console& c = rt::console();
    const OfficeGroups& list = refresh_office_list();
    // Kept here for the whole run, since the lookups of refresh_offices change both.
    const int order = wa->order();
    const std::uint32_t rec = wa->recno();
    const std::string screen = c.save_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1);
    Value province = Value::integer(0), town("WSZYSTKIE");
    DropList provinces;
    DDARADD(provinces, "WSZYSTKIE", Value::integer(0));
    for (std::size_t i = 0; i < office_provinces().size(); ++i)
        DDARADD(provinces, office_provinces()[i], Value::integer(static_cast<int>(i) + 1));
    // Shared by the function that refills the list and by the town button. The refill replaces the
    // contents in place, so the button sees the new towns without being rebuilt.
    auto towns = std::make_shared<DropList>();
    const auto fill_towns = [towns, &list](int p) {
        *towns = DropList{};
        // One width for every list, so a shorter list leaves nothing of a longer one on the screen.
        for (const OfficeTown& t : FMIASTO0(list, p)) DDARADD(*towns, rt::fmt::padr(t.town, 20), Value(t.town));
    };
    fill_towns(0);
    const rt::GetSetBlock town_var = rt::GetSetBlock::of(town);
    FormFields f;
    // The callback refers to local variables, which is sound because the dialog begins and ends
    // within this function.
    auto province_button = dropdown_button(
        provinces, rt::GetSetBlock::of(province), 0, 0, "", [&fill_towns, &province, &town](BGet&, bool) {
            // The towns follow the province left.
            fill_towns(province.is_number() ? static_cast<int>(province.number()) : 0);
            // A town chosen earlier may not lie in the new province, and the refresh would then
            // match no office.
            town = Value("WSZYSTKIE");
            return true;
        });
    province_button->ext.prompt = "Województwo: "_cp;
    f.push_back(province_button);
    ButtonSpec s;
    s.kind = ButtonKind::DropDown;
    s.row = 1;
    s.col = 5;  // the two lists one under the other
    // The list and the choice are read each time the button is drawn, so a change of province
    // shows at once.
    s.display = [towns, town_var] { return DDARDISPLAY(*towns, town_var); };
    s.action = [towns, town_var](BGet& g) {
        DDAREDIT(g, *towns, town_var);
        return Value();
    };
    s.value = town;
    auto town_button = BUTTONNEW(std::move(s));
    town_button->ext.prompt = "Miasto: ";
    f.push_back(town_button);
    f.push_back(BUTTONOK({}, "", 3, 0));
    f.push_back(BUTTONCANCEL({}, "", 3, 8));
    AlertArgs a;
    a.message = "Podaj zakres uzupełnienia danych"_cp;
    a.fields.assign(f.begin(), f.end());
    // Nothing is refreshed unless OK, the first button, was chosen.
    if (MYALERT(c, a) == 1)
        refresh_offices(list, province.is_number() ? static_cast<int>(province.number()) : 0,
                        town.is_text() ? town.text() : std::string());
    wa->set_order(order);
    if (rec > 0) wa->go_to(rec);
    c.restore_screen(0, 0, c.screen_rows() - 1, c.screen_cols() - 1, screen);
    LHOME();
}

void register_office_refresh_functions(rt::FunctionRegistry& r) {
    r.add("UZURZSKARB", [](std::span<Value>) {
        UZURZSKARB();
        return Value();
    });
    // Gives scripts the built-in list even while another is substituted; FMIASTO0 below goes by
    // the list in force.
    r.add("URZSKARBOWE", [](std::span<Value>) {
        rt::Array groups;
        for (const auto& g : URZSKARBOWE()) {
            rt::Array rows;
            // The order of these seven items is the one DODAJURZSK expects back in its first
            // argument.
            for (const BuiltInOffice& o : g)
                rows.push_back(Value::array({Value(o.symbol), Value(o.name), Value(o.account), Value(o.town),
                                             Value(o.post_code), Value(o.street), Value(o.house)}));
            groups.push_back(Value::array(std::move(rows)));
        }
        return Value::array(std::move(groups));
    });
    r.add("FMIASTO0", [](std::span<Value> a) {
        // A missing or non-numeric argument means all provinces.
        const int p = !a.empty() && a[0].is_number() ? static_cast<int>(a[0].number()) : 0;
        rt::Array out;
        for (const OfficeTown& t : FMIASTO0(refresh_office_list(), p))
            out.push_back(Value::array({Value(t.town), Value::integer(t.province)}));
        return Value::array(std::move(out));
    });
    r.add("DODAJURZSK", [](std::span<Value> a) {
        if (a.empty() || !a[0].is_array()) return Value(false);
        const rt::Array& row = a[0].array_items();
        // Items that are missing or not text become empty, so a short row is accepted.
        auto item = [&row](std::size_t i) {
            return i < row.size() && row[i].is_text() ? row[i].text() : std::string();
        };
        const BuiltInOffice o{item(0), item(1), item(2), item(3), item(4), item(5), item(6)};
        const std::string province = a.size() > 1 && a[1].is_text() ? a[1].text() : std::string();
        // Scripts learn only whether the office was added: a refusal by the clerk and a failed
        // write both come back as false.
        return Value(DODAJURZSK(o, province) == OfficeAdded::Added);
    });
}

}  // namespace hr
