/*
 * Holds the checks behind the employee card's name, hire date, birth date and PESEL fields. Checks
 * that only warn show an alert and let the value stand, whereas the age bounds refuse the field.
 * The table lookups work on tables that are already open and finish with them before the alert
 * appears. The PESEL part also steers typing, through two callbacks on the field that share one
 * small state.
 */
#include "employees/card/card_fields.hpp"

#include <memory>

#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/field_checks.hpp"
#include "employees/seniority.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/get.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/stores/stores.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::fmt::trim_blanks;

bool refuse(const std::string& message) { return refuse_field(message); }

// A parameter that is not a number yields the default instead of an error.
int param_int(int n, int def) {
    rt::Value v = KADRYUP(n);
    return v.is_number() ? static_cast<int>(v.number()) : def;
}

}  // namespace

// The name is looked up twice, first among the employed (blank status) and then among the
// dismissed ("T"), and the first match ends the search, so at most one alert is shown. When the
// table is not open, the check passes silently.
bool SPRNAZWISKO(char mode, std::string_view surname, std::string_view first_name) {
    // The padding to 31 and 15 characters has to agree with the key rebuilt from each record
    // below, otherwise no namesake would ever compare equal.
    const std::string name = rt::fmt::padr(surname, 31) + rt::fmt::padr(first_name, 15);
    std::string message;
    {
        TableUse t(TableUse::IfOpen{}, "PRACOW", 2);
        if (!t.ok()) return true;
        auto& wa = t.wa();
        // Remembered before the seeks move the record pointer; an update uses it to leave out the
        // card being edited.
        const std::uint32_t self = t.saved_record();
        for (const char* status : {" ", "T"}) {
            const std::string key = status + name;
            bool hit = false;
            if (wa.seek(rt::Value(key))) {
                // The walk goes on past the card's own record, because a namesake may be stored
                // behind it under the same key.
                for (; !wa.eof(); wa.skip()) {
                    std::string k = wa.get_text(wa.field_index("ZWOLN")) +
                                    rt::fmt::padr(wa.get_text(wa.field_index("NAZWISKO")), 31) +
                                    rt::fmt::padr(wa.get_text(wa.field_index("IMIE")), 15);
                    if (k != key) break;
                    if (mode == 'D' || wa.recno() != self) {
                        hit = true;
                        break;
                    }
                }
            }
            if (!hit) continue;
            message = status[0] == ' '
                          ? "Pracownik o podanym imieniu i nazwisku;już istnieje w Kartotece Pracowników;"_cp
                          : "Pracownik o podanym imieniu i nazwisku;już istnieje w Kartotece Byłych Pracowników;"_cp;
            message += wa.get_text(wa.field_index("NREWID")) + " " +
                       trim_blanks(wa.get_text(wa.field_index("NAZWISKO"))) + " " +
                       trim_blanks(wa.get_text(wa.field_index("IMIE")));
            break;
        }
    }
    // Shown only after the block above has ended, so that the table use is over while the alert
    // waits for the user.
    if (!message.empty()) show_alert(message);
    return true;
}

int age_on(rt::Date birth, rt::Date on) {
    using namespace rt::fmt;
    int age = year(on) - year(birth);
    // The year of the birthday counts only once the day is reached: born 15 June 1990, a person is
    // 29 on 14 June 2020 and 30 on the next day. Someone born on 29 February turns a year older on
    // 1 March in a common year.
    if (!(month(on) > month(birth) || (month(on) == month(birth) && day(on) >= day(birth)))) --age;
    return age;
}

bool SPRD_DEZA(bool, rt::Date birth, rt::Date hire) {
    if (birth.empty() || hire.empty()) return true;
    const int age = age_on(birth, hire);
    // Both bounds are inclusive: with 18 and 65 set, the ages 18 and 65 pass while 17 and 66 are
    // refused.
    const int low = param_int(3, 0), high = param_int(5, 0);
    if (age < low)
        return refuse("Wiek pracownika poniżej dolnej granicy zatrudnienia;określonej w Administracji Systemu ("_cp +
                      rt::fmt::padl(std::to_string(low), 2) + ")");
    if (age > high)
        return refuse("Wiek pracownika powyżej górnej granicy zatrudnienia;określonej w Administracji Systemu ("_cp +
                      rt::fmt::padl(std::to_string(high), 2) + ")");
    return true;
}

bool SPRPOPZ(std::string_view number, rt::Date hire) {
    if (hire.empty()) return true;
    std::string message;
    {
        TableUse t(TableUse::IfOpen{}, "POPZ", 1);
        if (!t.ok()) return true;
        auto& wa = t.wa();
        // Numbers are compared right-aligned in six places, so "123" is sought as three blanks and
        // 123.
        const std::string key = rt::fmt::padl(trim_blanks(number), 6);
        if (wa.seek(rt::Value(key), true)) {
            for (; !wa.eof() && wa.get_text(wa.field_index("NREWID")) == key; wa.skip()) {
                rt::Date end = wa.get_date(wa.field_index("DATAZ"));
                // A row without an end date is passed over. An end on the hire date itself already
                // warns, and the first such row is the one reported.
                if (!end.empty() && end >= hire) {
                    message =
                        "Data zatrudnienia jest wcześniejsza niż data;zakończenia pracy w poprzednim zakładzie ("_cp +
                        rt::fmt::dtoc(end, "yyyy.mm.dd") + ")";
                    break;
                }
            }
        }
    }
    if (!message.empty()) show_alert(message);
    return true;
}

bool pesel_check_digit_fits(std::string_view pesel) {
    if (pesel.size() != 11) return false;
    static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (std::size_t i = 0; i < 11; ++i)
        if (pesel[i] < '0' || pesel[i] > '9') return false;
    for (std::size_t i = 0; i < 10; ++i) sum += (pesel[i] - '0') * weights[i];
    // For 1234567890 the weighted sum is 217, so the eleventh digit must be 3. The outer remainder
    // turns 10 into 0 when the sum is a multiple of ten.
    return (10 - sum % 10) % 10 == pesel[10] - '0';
}

std::string pesel_for_birth_date(std::string_view pesel, rt::Date birth) {
    // Padding to 11 guarantees that five characters follow the sixth, even for a short or empty
    // number.
    std::string p = rt::fmt::padr(pesel, 11);
    return F_PESEL(birth) + p.substr(6);
}

bool pesel_check_digit_warning(std::string_view pesel) {
    // A number containing a blank is not judged, since it is still incomplete. One without blanks
    // but of the wrong length does warn.
    if (pesel.find(' ') != std::string_view::npos || pesel_check_digit_fits(pesel)) return false;
    show_alert("Nieprawidłowa cyfra kontrolna numeru PESEL"_cp);
    return true;
}

void pesel_typing(BGet& field, std::function<bool(const BGet&)> past_date) {
    // What was typed since the cursor went to the seventh digit; `full`: the last five are typed.
    struct Typing {
        bool watching = false, full = false;
        std::string digits;
    };
    // Both callbacks outlive this call and must see the same state, so they share its ownership.
    auto t = std::make_shared<Typing>();
    field.on_focus = [t, past_date = std::move(past_date)](BGet& g) {
        *t = Typing{};
        // When the predicate declines, watching stays off and the key callback leaves every key to
        // the field's ordinary handling.
        if (past_date && !past_date(g)) return;
        g.move_to(6);
        t->watching = true;
    };
    field.on_key = [t](BGet& g, int k) {
        if (!t->watching) return false;
        const bool digit = k >= '0' && k <= '9';
        if (t->full) {
            t->watching = false;
            if (digit) {
                // The five held digits and this one are typed again from the start. After 90061 a
                // 5 puts 900615 in front, and the rest is cleared so that old digits do not remain
                // behind.
                g.home();
                for (char ch : t->digits + static_cast<char>(k)) g.overstrike(static_cast<unsigned char>(ch));
                g.del_end();
                return true;
            }
            // Keys outside the character range, such as cursor keys, keep their usual meaning in
            // the field.
            if (k < 32 || k > 255) return false;
            // The key is put back at the front of the queue, ahead of anything typed since, so the
            // next field receives it first.
            g.exit_state = rt::ExitState::Enter;
            rt::console().put_key_first(k);
            return true;
        }
        // The first other key ends the watch until the field is entered again; digits after it are
        // ordinary typing.
        if (!digit) {
            t->watching = false;
            return false;
        }
        t->digits += static_cast<char>(k);
        rt::get_apply_key(rt::console(), g, k);
        if (g.type_out()) {
            // Held until the next key says whether the number goes on.
            t->full = true;
            // Filling the last place may have set the field to leave by itself; that is undone
            // here, or the sixth digit would land in the next field.
            if (g.exit_state == rt::ExitState::Enter) g.exit_state = rt::ExitState::None;
        }
        return true;
    };
}

int pesel_warnings(std::string_view pesel, rt::Date birth) {
    std::string p = rt::fmt::padr(pesel, 11);
    // A blank ends the checks at once, because the date code and the check digit mean nothing on
    // an incomplete number. Otherwise both are tested independently and up to two alerts are
    // shown.
    if (p.find(' ') != std::string::npos) {
        show_alert("Pole powinno być wypełnione całkowicie!"_cp);
        return 1;
    }
    int shown = 0;
    if (!F_CZYPESEL(p, birth)) {
        show_alert("PESEL niezgodny z datą urodzenia pracownika"_cp);
        ++shown;
    }
    if (pesel_check_digit_warning(p)) ++shown;
    return shown;
}

}  // namespace hr
