#include "common/amount_in_words.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "common/money.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

enum Form { kSingular = 0, kPlural = 1, kGenitive = 2 };

const std::string& unit_word(int d) {
    static const std::array<std::string, 10> w{
        "", "jeden"_cp, "dwa"_cp, "trzy"_cp, "cztery"_cp, "pięć"_cp, "sześć"_cp, "siedem"_cp, "osiem"_cp, "dziewięć"_cp,
    };
    return w[static_cast<std::size_t>(d)];
}

std::string tens_word(int t) {
    switch (t) {
        case 2: return "dwadzieścia "_cp;
        case 3: return "trzydzieści "_cp;
        case 4: return "czterdzieści "_cp;
        default: return unit_word(t) + "dziesiąt "_cp;
    }
}

std::string teen_word(int u) {
    static const std::array<std::string, 10> stem{
        "", "jede"_cp, "dwa"_cp, "trzy"_cp, "czter"_cp, "pięt"_cp, "szes"_cp, "siedem"_cp, "osiem"_cp, "dziewięt"_cp,
    };
    if (u == 0) return "dziesięć "_cp;
    return stem[static_cast<std::size_t>(u)] + "naście "_cp;
}

std::string hundreds_word(int h) {
    if (h == 1) return "sto "_cp;
    if (h == 2) return "dwieście "_cp;
    if (h <= 4) return unit_word(h) + "sta "_cp;
    return unit_word(h) + "set "_cp;
}

const std::string& scale_word(int group, Form f) {
    static const std::array<std::array<std::string, 3>, 4> w{{
        {"", "", ""},
        {"tysiąc"_cp, "tysiące"_cp, "tysięcy"_cp},
        {"milion"_cp, "miliony"_cp, "milionów"_cp},
        {"miliard"_cp, "miliardy"_cp, "miliardów"_cp},
    }};
    return w[static_cast<std::size_t>(group)][f];
}

std::string group_words(int value, Form& form) {
    if (value == 1) {
        form = kSingular;
        return "jeden "_cp;
    }
    int h = value / 100, t = value / 10 % 10, u = value % 10;
    std::string words;
    form = kGenitive;
    if (t == 1) {
        words = teen_word(u);
    } else {
        if (t > 1) words = tens_word(t);
        if (u > 0) {
            words += unit_word(u) + " ";
            form = (u >= 2 && u <= 4) ? kPlural : kGenitive;
        }
    }
    if (h > 0) words = hundreds_word(h) + words;
    return words;
}

// The whole part in words; each group of three digits ends in one blank, also an empty group (so 1000 ends
// in two), which the printed documents have always carried.
std::string whole_words(std::int64_t whole) {
    if (whole == 0) return "zero"_cp;
    std::string text;
    for (int g = 0; whole > 0; ++g, whole /= 1000) {
        Form form = kGenitive;
        std::string words = group_words(static_cast<int>(whole % 1000), form);
        std::string scale = (g == 0 || words.empty()) ? std::string() : scale_word(g, form);
        text = words + scale + " " + text;
    }
    return text;
}

std::int64_t checked_hundredths(double amount) {
    auto h = to_hundredths(amount);
    if (!h) throw AmountInWordsError("Kwota słownie: kwota nie jest liczbą skończoną"_cp);
    if (*h < 0) throw AmountInWordsError("Kwota słownie: kwota ujemna"_cp);
    if (*h > 999999999999) throw AmountInWordsError("Kwota słownie: kwota ma więcej niż 10 cyfr całości"_cp);
    return *h;
}

std::string two_digits(std::int64_t n) {
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string last_word(const std::string& s) {
    std::size_t p = s.find_last_of(' ');
    return p == std::string::npos ? s : s.substr(p + 1);
}

CurrencyNameFn& currency_names() {
    static CurrencyNameFn fn;
    return fn;
}

}  // namespace

std::string SLOWNIE(double amount) {
    std::int64_t h = checked_hundredths(amount);
    return whole_words(h / 100) + "  " + two_digits(h % 100) + "/100";
}

std::string DEKLIZLGR(double amount) {
    std::int64_t h = checked_hundredths(amount);
    std::string zl = rt::fmt::trim_blanks(whole_words(h / 100));
    std::string gr = rt::fmt::trim_blanks(whole_words(h % 100));
    auto form = [](const std::string& words, const char* one, const char* few, const char* many) {
        if (words == "jeden") return std::string(one);
        std::string w = last_word(words);
        if (w == "dwa" || w == "trzy" || w == "cztery") return std::string(few);
        return std::string(many);
    };
    static const std::string zl1 = "złoty"_cp, zl2 = "złote"_cp, zl5 = "złotych"_cp;
    return zl + " " + form(zl, zl1.c_str(), zl2.c_str(), zl5.c_str()) + " " + gr + " " +
           form(gr, "grosz", "grosze", "groszy");
}

std::string FORM_SLOWNIE(double amount, std::string_view currency, std::string_view label) {
    std::string_view code = currency;
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    if (code == "ZLN") return std::string(label) + ": " + DEKLIZLGR(amount);
    // Without the currency table the code stands for the name, as for a currency the table lacks.
    std::string name = currency_names() ? currency_names()(currency) : std::string(code);
    return std::string(label) + " " + name + ": " + SLOWNIE(amount);
}

std::string FORM_SLOWNIE(double amount, std::string_view currency) {
    return FORM_SLOWNIE(amount, currency, "Słownie"_cp);
}

void set_currency_name_provider(CurrencyNameFn fn) { currency_names() = std::move(fn); }

namespace {

const rt::StateReset currency_reset("common: currency names", [] { set_currency_name_provider({}); });

}  // namespace

}  // namespace hr
