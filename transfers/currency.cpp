/*
 * Finds the rate of a currency for a day, converts amounts with it, and looks up currency names,
 * cash desk currencies and the default and print currencies. KURSPOBIERZ is the centre: it gives
 * new złoty for one unit, and when no row fits it may turn to ADDKURS, which asks the user and
 * appends one. Converting between two currencies therefore multiplies by one rate and divides by
 * the other. SEEKWAL and KURSTYP work as a pair, the first placing the open table and the second
 * reading that row. The print currency, the question switch and the stack of released keys are
 * shared by the whole program and reset together.
 */
#include "transfers/currency.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "catalog/locks.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/amount_in_words.hpp"
#include "common/money.hpp"
#include "common/values.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/datasets/datasets.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

constexpr int kCurrencies = 15;
constexpr int kRates = 16;

// Seeks and comparisons use this fixed width, so blanks around a code do not matter: " EUR " and
// "EUR" give the same key.
std::string code_of(std::string_view currency) { return rt::fmt::padr(rt::fmt::alltrim(currency), 3); }

// The rates table stands on the newest row of the currency dated on or before the date; false when none.
bool seek_rate(rt::dbf::WorkArea& wa, std::string_view currency, rt::Date date) {
    // The key is the code followed by the descending form of the date, so within a currency the
    // newest row comes first. With rows of 1 and 10 March, a soft seek for 7 March passes the
    // later one and stops on 1 March.
    const std::string code = code_of(currency);
    wa.seek(rt::Value(code + rt::fmt::descend(rt::fmt::dtos(date))), true);
    // A soft seek that finds no row of this currency stops on the next currency or at the end of
    // the table, so the code has to be compared again.
    return !wa.eof() && text_of(wa.get("WALUTA")) == code && date_of(wa.get("DATA")) <= date;
}

double rate_of(rt::dbf::WorkArea& wa, RateKind kind) {
    const char* field = kind == RateKind::selling  ? "KURS_SPRZE"
                        : kind == RateKind::buying ? "KURS_ZAKUP"
                                                   : "KURS_SRED";
    return number_of(wa.get(field));
}

// Empty means that no print currency was chosen yet; WALWYDRUKU then fills in the default one.
std::string& print_currency() {
    static std::string currency;
    return currency;
}

bool& rate_questions() {
    static bool ask = true;
    return ask;
}

// The keys put aside while the rate is asked for: 1, 3, 5, 6, 9, 18, 24, 28 and the function keys -1 to -39.
class KeysAside {
public:
    // Each assignment is saved before it is cleared: set_key hands back the block it replaces,
    // while the function keys are copied as a range first.
    explicit KeysAside(rt::Console& c) : c_(c) {
        for (int k : kKeys) saved_.emplace_back(k, c.set_key(k, {}));
        functions_ = c.save_keys(-39, -1);
        for (int k = -39; k <= -1; ++k) c.set_key(k, {});
    }
    // Gives the assignments back. Nested objects must end in the reverse order of their making,
    // because an inner one has saved the keys as the outer one left them, that is cleared.
    ~KeysAside() {
        for (auto& [k, block] : saved_) c_.set_key(k, std::move(block));
        c_.restore_keys(-39, -1, std::move(functions_));
    }
    // A copy would give the same assignments back a second time.
    KeysAside(const KeysAside&) = delete;
    KeysAside& operator=(const KeysAside&) = delete;

private:
    static constexpr int kKeys[] = {1, 3, 5, 6, 9, 18, 24, 28};
    // Held by reference, so the console must outlive the object.
    rt::Console& c_;
    std::vector<std::pair<int, rt::KeyBlock>> saved_;
    std::map<int, rt::KeyBlock> functions_;
};

std::vector<std::unique_ptr<KeysAside>>& keys_put_aside() {
    static std::vector<std::unique_ptr<KeysAside>> stack;
    return stack;
}

// Clearing the stack also destroys its objects, and their destructors give the keys back to the
// console.
void reset_rate_questions() {
    rate_questions() = true;
    print_currency().clear();
    keys_put_aside().clear();
}

const rt::StateReset rate_questions_reset("transfers: questions about missing rates", reset_rate_questions);

// Exact comparison is right here, since these powers of ten have exact double values.
bool unit_allowed(double u) { return u == 1 || u == 10 || u == 100 || u == 1000 || u == 10000; }

}  // namespace

RateKind rate_kind(const rt::Value& kind) {
    if (!kind.is_logical()) return RateKind::average;
    return kind.logical() ? RateKind::selling : RateKind::buying;
}

// `rate` is set on every path, so a caller that ignores the result still has a usable number. An
// empty date means today.
bool KURSPOBIERZ(double& rate, std::string_view currency, rt::Date date, RateKind kind) {
    const std::string code(rt::fmt::alltrim(currency));
    if (code.empty() || code == "ZLN") {
        rate = 1;
        return true;
    }
    // 10000 old złoty made one new złoty, so the rate is fixed and the table is not opened.
    if (code == "ZLS") {
        rate = 0.0001;
        return true;
    }
    // Set before the table is opened, so that both failing returns below leave 1.
    rate = 1;
    TableUse rates(kRates, "WKR", 1, "OHP");
    if (!rates.ok()) return false;
    rt::dbf::WorkArea& wa = rates.wa();
    const rt::Date on = date.empty() ? rt::Date::today() : date;
    if (!seek_rate(wa, code, on)) {
        // The order of the tests matters: the dialog opens only when questions are on and there is
        // a console. The second seek puts the work area on the appended row for the reads below;
        // it does not find a row that the user dated after `on`.
        if (!rate_questions() || !rt::has_console() || !ADDKURS(code, on) || !seek_rate(wa, code, on)) return false;
    }
    double r = rate_of(wa, kind);
    const double unit = number_of(wa.get("JEDNOSTKA"));
    // The table quotes a rate for `unit` pieces of the currency: 2.5 for 100 becomes 0.025 for
    // one. A unit of 0 is taken as 1, which avoids a division by zero.
    if (unit != 0 && unit != 1) r = XROUND(r / unit, 8);
    rate = r;
    return true;
}

void set_rate_questions(bool ask) { rate_questions() = ask; }

// The keys are released before the table is opened, and given back last on every return. Nothing
// is written until the user has confirmed the dialog.
bool ADDKURS(std::string_view currency, rt::Date date) {
    rt::Console& c = rt::console();
    KeysAside keys(c);
    TableUse rates(kRates, "WKR", 1, "OHP");
    if (!rates.ok()) return false;
    rt::dbf::WorkArea& wa = rates.wa();
    const std::string code = code_of(currency);
    // The dialog fields are bound to these values, so they must live as long as the loop below;
    // the row is written from them afterwards.
    rt::Value on(date), buying = rt::Value::number(0, 4), selling = rt::Value::number(0, 4),
                        average = rt::Value::number(0, 4), unit = rt::Value::integer(1);
    std::string message = "UWAGA - brak kursu waluty: "_cp + std::string(rt::fmt::alltrim(currency)) +
                          ";na dzień: "_cp + rt::fmt::dtoc(date, rt::settings()) +
                          ";;Podaj kursy tej waluty;w stosunku do nowego złotego!"_cp;
    // The newest row of the currency dated before the asked day gives the defaults.
    if (seek_rate(wa, code, date - 1)) {
        buying = rt::Value::number(number_of(wa.get("KURS_ZAKUP")), 4);
        selling = rt::Value::number(number_of(wa.get("KURS_SPRZE")), 4);
        average = rt::Value::number(number_of(wa.get("KURS_SRED")), 4);
        unit = rt::Value::integer(static_cast<long long>(number_of(wa.get("JEDNOSTKA"))));
        message += ";(podpowiedz kursów z dnia: "_cp + rt::fmt::dtoc(date_of(wa.get("DATA")), rt::settings()) + ")";
    }
    // Zero is refused as well as negative numbers, because VALKURSKURS divides by the second rate.
    auto positive = [](BGet& g, bool) {
        const rt::Value v = g.var_get();
        return v.is_number() && v.number() > 0;
    };
    // A day later than the asked one is accepted; an earlier or an empty one is not.
    auto not_before = [date](BGet& g, bool) {
        const rt::Value v = g.var_get();
        return v.is_date() && !v.date().empty() && v.date() >= date;
    };
    // An entry that is not a number goes on as 0, which SPRAWDZJ refuses with its message.
    auto unit_check = [](BGet& g, bool) {
        const rt::Value v = g.var_get();
        return SPRAWDZJ(v.is_number() ? v.number() : 0);
    };
    // The fields are built anew in each round over the same values. Button 1 leaves the loop to
    // save; otherwise "Powtórz" starts another round, and any other answer returns false with the
    // table unchanged.
    while (true) {
        AlertArgs a;
        a.message = message;
        a.fields = {
            ALERTGET(rt::GetSetBlock::of(on), "KURSDATA", "", {}, not_before, "kursy na dzień: "_cp, {}, {}, {}, 0, 0),
            ALERTGET(rt::GetSetBlock::of(buying), "KURSZAK", "999999.9999", {}, positive, "   kurs zakupu: ", {}, {},
                     {}, 1, 0),
            ALERTGET(rt::GetSetBlock::of(selling), "KURSSPR", "999999.9999", {}, positive, "kurs sprzedaży: "_cp, {},
                     {}, {}, 2, 0),
            ALERTGET(rt::GetSetBlock::of(average), "KURSSRE", "999999.9999", {}, positive, "   kurs średni: "_cp, {},
                     {}, {}, 3, 0),
            ALERTGET(rt::GetSetBlock::of(unit), "KURSJED", "99999", {}, unit_check, "     jednostka: ", {}, {}, {}, 4,
                     0)};
        if (MYALERT(c, a) == 1) break;
        if (alert(c,
                  "UWAGA - brak kursu spowoduje;przeliczenie na nowe złote;może spowodować to niepoprawność "
                  "obliczeń!;;Zaleca się powtórzenie dopisywania!"_cp,
                  {"Powtórz"_cp, "Zaniechaj"}, 1) != 1)
            return false;
    }
    // ADDRECALL is given no work area, so the rates table has to be the current one before the
    // call.
    rates.select();
    if (!ADDRECALL(false)) return false;
    // The padded code is stored, since seek_rate compares the field with a code of that width.
    wa.put("WALUTA", rt::Value(code));
    wa.put("DATA", on);
    wa.put("KURS_ZAKUP", buying);
    wa.put("KURS_SPRZE", selling);
    wa.put("KURS_SRED", average);
    wa.put("JEDNOSTKA", unit);
    // The row is committed before its lock is released, so that another user who then locks it
    // finds the finished values.
    wa.commit();
    wa.unlock_record(wa.recno());
    return true;
}

// Used as a field check by ADDKURS, so the message appears while the dialog is still open. Without
// a console it goes through show_alert instead.
bool SPRAWDZJ(double unit) {
    if (unit_allowed(unit)) return true;
    const std::string message = "Wprowadzono złą jednostkę! Jednostka może mieć wartość 1,10,100,1000,10000."_cp;
    if (rt::has_console()) {
        alert(rt::console(), message);
    } else {
        show_alert(message);
    }
    return false;
}

// Calls may be nested: each one adds a set to the stack, and PUT_SET_FROM gives back the latest
// first.
void CLEAR_SET() {
    if (rt::has_console()) keys_put_aside().push_back(std::make_unique<KeysAside>(rt::console()));
}

// Destroying the top object is what restores the keys; with an empty stack the call does nothing.
void PUT_SET_FROM() {
    if (!keys_put_aside().empty()) keys_put_aside().pop_back();
}

// Works only on a table that is already open, and never asks for a missing rate. The position is
// kept so that KURSTYP can read the found row afterwards.
bool SEEKWAL(std::string_view currency, rt::Date date) {
    TableUse rates(TableUse::IfOpen{}, "WKR", 1);
    if (!rates.ok()) return false;
    rates.keep_position();
    return seek_rate(rates.wa(), currency, date.empty() ? rt::Date::today() : date);
}

// The rate comes as it stands in the row, not divided by JEDNOSTKA as in KURSPOBIERZ; RECALC does
// that division. At the end of the table the result is 0.
double KURSTYP(RateKind kind) {
    TableUse rates(TableUse::IfOpen{}, "WKR", 1);
    if (!rates.ok() || rates.wa().eof()) return 0;
    rates.keep_position();
    return rate_of(rates.wa(), kind);
}

// A unit of 0 gives 0 instead of a division by zero, which also covers a unit still being typed in
// READKURS. For example, 2.5 for 100 units gives 0.025.
double RECALC(double unit, double rate) { return unit == 0 ? 0 : XROUND(rate / unit, 8); }

// The dialog edits its own `unit` and `rate`; `value` is replaced only at the end. As `value` is
// the rate of one unit, the unit starts at 1.
bool READKURS(rt::Console& c, double& value, std::string_view currency, rt::Date date) {
    const bool dated = !rt::fmt::alltrim(currency).empty() && !date.empty();
    rt::Value unit = rt::Value::integer(1), rate = rt::Value::number(value, 4);
    AlertArgs a;
    a.message = "Kurs";
    if (dated) a.message += " na dzień: "_cp + rt::fmt::dtoc(date, rt::settings());
    const std::string code(rt::fmt::alltrim(currency));
    // Without both a currency and a date there is nothing to look up. When KURSPOBIERZ fails, the
    // 1 it leaves in `r` is dropped and the entered rate stays.
    auto fetch = [&rate, code, date, dated](BGet& g, bool) {
        if (!dated) return;
        double r = 0;
        if (KURSPOBIERZ(r, code, date, RateKind::average)) {
            rate = rt::Value::number(r, 4);
            g.var_put(rate);
        }
    };
    auto converted = [&unit, &rate] {
        const double u = number_of(unit), r = number_of(rate);
        return "Po przeliczeniu: " +
               rt::fmt::transform(rt::fmt::Num{RECALC(u, r), {0, 8}}, "9999999.99999999", rt::settings());
    };
    ButtonSpec spec;
    spec.kind = ButtonKind::Display;
    spec.display = converted;
    spec.row = 2;
    spec.col = 0;
    BGetRef shown = BUTTONNEW(std::move(spec));
    // The converted rate drawn again once the unit or the rate was left.
    auto refresh = [shown](BGet&, bool) {
        set_field_hidden(*shown, true);
        set_field_hidden(*shown, false);
        return true;
    };
    BGetRef rate_field = ALERTGET(rt::GetSetBlock::of(rate), "KURSKURS", "9999999.9999", {}, refresh,
                                  "           Kurs: ", {}, {}, {}, 1, 0);
    rate_field->ext.value = fetch;
    a.fields = {
        ALERTGET(rt::GetSetBlock::of(unit), "KURSJEDN", "99999", {}, refresh, "      Jednostka: ", {}, {}, {}, 0, 0),
        rate_field, shown};
    // Esc as the last key counts as giving up even when the dialog reports button 1.
    if (MYALERT(c, a) != 1 || c.last_key() == rt::key::Esc) return false;
    value = RECALC(number_of(unit), number_of(rate));
    return true;
}

// With 80 columns "Waluta: ZLN" has 11 characters and starts in column 69. The lower limit of 0
// keeps the column valid on a screen narrower than the text.
void DISPWALWYDRUKU(rt::Console& c) {
    const std::string text = "Waluta: " + WALWYDRUKU();
    c.write_at(3, std::max(0, c.screen_cols() - static_cast<int>(text.size())), text);
}

// KURSPOBIERZ leaves 1 when it fails, so the result is tested and 0 given instead, which a caller
// can tell from a real rate.
double FRMKURS(std::string_view currency, rt::Date date, RateKind kind) {
    double rate = 0;
    return KURSPOBIERZ(rate, currency, date, kind) ? rate : 0;
}

// The amount passes through new złoty: 100 at rate 4.2 into a currency at rate 4 gives 105.
// Nothing is rounded here. Only absent values count as 1, so units and the second rate must not be
// given as 0.
double VALKURSKURS(double amount, std::optional<double> rate1, std::optional<double> rate2, std::optional<double> unit1,
                   std::optional<double> unit2) {
    const double r1 = rate1.value_or(1) / unit1.value_or(1);
    const double r2 = rate2.value_or(1) / unit2.value_or(1);
    return amount * r1 / r2;
}

double KURS_KURS(double amount, std::optional<double> rate1, std::optional<double> rate2, std::optional<double> unit1,
                 std::optional<double> unit2) {
    return XROUND(VALKURSKURS(amount, rate1, rate2, unit1, unit2), 2);
}

// The same currency on both sides returns the amount untouched, with no rate needed and no
// rounding. Otherwise both rates must be found, or the result stays 0.
bool WALPOLICZ(std::string_view currency1, double amount, std::string_view currency2, double& result, rt::Date date,
               RateKind kind) {
    result = 0;
    if (code_of(currency1) == code_of(currency2)) {
        result = amount;
        return true;
    }
    double r1 = 1, r2 = 1;
    if (!KURSPOBIERZ(r1, currency1, date, kind) || !KURSPOBIERZ(r2, currency2, date, kind)) return false;
    result = KURS_KURS(amount, r1, r2);
    return true;
}

std::string WALDOKUMENTU(rt::Date date) {
    if (date.empty()) date = rt::Date::today();
    return date < rt::Date::from_ymd(1995, 1, 1) ? "ZLS" : "ZLN";
}

// The code is returned just as it was given, not trimmed or padded, when the table cannot be
// opened or has no such row.
std::string NAZWAWALUTY(std::string_view currency, std::string_view mode) {
    TableUse currencies(kCurrencies, "WKD", 1, mode);
    if (currencies.ok() && currencies.wa().seek(rt::Value(code_of(currency))))
        return std::string(rt::fmt::alltrim(text_of(currencies.wa().get("SKROT"))));
    return std::string(currency);
}

double GETEUROP(std::string_view currency) {
    TableUse currencies(kCurrencies, "WKD", 1, "OHP");
    if (currencies.ok() && currencies.wa().seek(rt::Value(code_of(currency))))
        return number_of(currencies.wa().get("P_EURO"));
    return 0;
}

// The key starting with "K" is tried first and the one with "B" only after it. The return value
// speaks of the desk alone: when its currency has no rate, the result is still true and `rate` is
// 1.
bool WALUTAKASY(std::string_view code, rt::Date date, std::string& currency, double& rate) {
    TableUse desks(58, "KA", 1, "OHP");
    if (!desks.ok()) return false;
    rt::dbf::WorkArea& wa = desks.wa();
    const std::string c = code_of(code);
    if (!wa.seek(rt::Value("K" + c)) && !wa.seek(rt::Value("B" + c))) return false;
    currency = std::string(rt::fmt::alltrim(text_of(wa.get("WALUTA"))));
    KURSPOBIERZ(rate, currency, date, RateKind::average);
    return true;
}

// The caller must have made the cash report the current work area. A report with 1000 + 500 - 300
// in currency and 4800 in PLN gives 4800 / 1200 = 4.
double SETRKKURS() {
    rt::dbf::WorkArea& wa = rt::dbf::Workspace::instance().current();
    auto n = [&wa](const char* field) { return number_of(wa.get(field)); };
    // Rounding to 2 decimals removes floating-point remainders, so a balance that comes to nothing
    // is exactly 0 and is not used as a divisor.
    const double in_currency = XROUND(n("BILANS") + n("WINIEN") - n("MA"), 2);
    const double in_pln = XROUND(n("BILANSS") + n("WINIENS") - n("MAS"), 2);
    if (in_currency != 0) {
        const double rate = XROUND(in_pln / in_currency, 8);
        // The upper limit is the largest number that seven integer digits and eight decimals can
        // show.
        if (rate > 0 && rate <= 9999999.99999999) return rate;
    }
    std::string currency;
    double rate = 0;
    const std::string code = rt::fmt::left(text_of(wa.get("IDENT")), 3);
    if (!WALUTAKASY(code, date_of(wa.get("ODDATY")), currency, rate)) return 0;
    return currency == "ZLN" || currency.empty() ? 1 : rate;
}

std::string WALDOMYSLNA() {
    const rt::Value v = SETDRVRPAR(21);
    const std::string set_currency = v.is_text() ? std::string(rt::fmt::alltrim(v.text())) : std::string();
    return set_currency.empty() ? WALDOKUMENTU(rt::Date::today()) : set_currency;
}

// Because the old currency is returned, a caller can switch for one printout and then pass the old
// one back. A blank currency changes nothing.
std::string WALWYDRUKU(std::optional<std::string> new_currency) {
    if (print_currency().empty()) print_currency() = WALDOMYSLNA();
    std::string old = print_currency();
    if (new_currency && !rt::fmt::alltrim(*new_currency).empty())
        print_currency() = std::string(rt::fmt::alltrim(*new_currency));
    return old;
}

// When the rate is missing the divisor stays 1, so the result is the amount in new złoty,
// unrounded.
double WARTDOKUMENTU(double amount, double rate, rt::Date date, bool& ok) {
    double print_rate = 1;
    ok = KURSPOBIERZ(print_rate, WALWYDRUKU(), date, RateKind::average);
    return VALKURSKURS(amount, rate, print_rate);
}

// Codes and labels are added in pairs, so the same index serves both lists.
CurrencyList WALUTYLISTA(std::string_view currency, bool without_table) {
    CurrencyList list;
    if (!without_table) {
        TableUse currencies(kCurrencies, "WKD", 1, "OHP");
        if (currencies.ok()) {
            rt::dbf::WorkArea& wa = currencies.wa();
            for (wa.go_top(); !wa.eof(); wa.skip(1)) {
                if (wa.deleted()) continue;
                const std::string code(rt::fmt::alltrim(text_of(wa.get("WALUTA"))));
                list.codes.push_back(code);
                list.labels.push_back(rt::fmt::padr(code, 3) + " " +
                                      std::string(rt::fmt::alltrim(text_of(wa.get("NAZWA")))));
            }
        }
    }
    // Serves both `without_table` and a table that is unavailable or has no rows left after the
    // deleted ones are passed over.
    if (list.codes.empty()) {
        list.codes = {"ZLS", "ZLN"};
        list.labels = {"ZLS Stary złoty"_cp, "ZLN Nowy złoty"_cp};
    }
    const std::string given(rt::fmt::alltrim(currency));
    if (!given.empty() && std::find(list.codes.begin(), list.codes.end(), given) == list.codes.end()) {
        list.codes.push_back(given);
        list.labels.push_back(given + " ?");
    }
    const auto it = std::find(list.codes.begin(), list.codes.end(), WALDOMYSLNA());
    // Positions count from 1, so the default currency found at index 2 gives 3.
    list.default_position = it == list.codes.end() ? 1 : static_cast<int>(it - list.codes.begin()) + 1;
    return list;
}

// An empty value means that no rate is in force; a `what` other than 2 gives the date.
rt::Value GETINFOTBL(std::string_view currency, rt::Date date, int what) {
    TableUse rates(kRates, "WKR", 1, "OHP");
    if (!rates.ok() || !seek_rate(rates.wa(), currency, date.empty() ? rt::Date::today() : date)) return rt::Value();
    return what == 2 ? rates.wa().get("TABELA_KUR") : rates.wa().get("DATA");
}

void install_currency_names() {
    // Amounts in words are printed in data sets without the currency table too: no box about it then.
    set_currency_name_provider([](std::string_view code) { return NAZWAWALUTY(code, "OHPE"); });
}

}  // namespace hr
