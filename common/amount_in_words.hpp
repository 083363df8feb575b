// Amounts in Polish words, for transfer orders and settlement documents. All texts are code page 852.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hr {

// An amount that cannot be spelled: negative, more than 10 whole digits, not finite.
class AmountInWordsError : public std::domain_error {
public:
    using std::domain_error::domain_error;
};

// Largest amount spelled: 9 999 999 999.99.
inline constexpr double kLargestAmountInWords = 9999999999.99;

// "jeden tysiąc dwieście trzydzieści cztery    50/100": the whole part in words, two blanks, the hundredths
// as "NN/100". The amount is rounded to hundredths first (halves away from zero).
std::string SLOWNIE(double amount);

// "jeden złoty zero groszy": both parts in words with the grammatical form of złoty and grosz.
std::string DEKLIZLGR(double amount);

// label + ": " + DEKLIZLGR for the currency "ZLN"; for another currency label + " " + its short name + ": " +
// SLOWNIE. The short name comes from the currency table through the seam below.
std::string FORM_SLOWNIE(double amount, std::string_view currency, std::string_view label);
std::string FORM_SLOWNIE(double amount, std::string_view currency);

// Short name of a currency code (NAZWAWALUTY of the currency module). Filled by the currency module at start-up;
// while empty, the code itself stands for the name (NAZWAWALUTY's answer for a currency it does not know).
using CurrencyNameFn = std::function<std::string(std::string_view code)>;
void set_currency_name_provider(CurrencyNameFn fn);

}  // namespace hr
