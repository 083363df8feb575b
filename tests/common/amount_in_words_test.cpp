#include "common/amount_in_words.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/text/codepage.hpp"

using rt::operator""_cp;

namespace {

using hr::SLOWNIE;

std::string cp(const char* utf8) { return rt::utf8_to_cp852(utf8); }

struct WordsCase {
    double amount;
    const char* words;   // SLOWNIE, UTF-8
    const char* deklin;  // DEKLIZLGR, UTF-8
};

// Grammar of numbers and of złoty/grosz; the blanks are those the documents carry (one per group of three digits).
const WordsCase kCases[] = {
    {0, "zero  00/100", "zero złotych zero groszy"},
    {1, "jeden    00/100", "jeden złoty zero groszy"},
    {2, "dwa    00/100", "dwa złote zero groszy"},
    {4, "cztery    00/100", "cztery złote zero groszy"},
    {5, "pięć    00/100", "pięć złotych zero groszy"},
    {10, "dziesięć    00/100", "dziesięć złotych zero groszy"},
    {11, "jedenaście    00/100", "jedenaście złotych zero groszy"},
    {12, "dwanaście    00/100", "dwanaście złotych zero groszy"},
    {13, "trzynaście    00/100", "trzynaście złotych zero groszy"},
    {14, "czternaście    00/100", "czternaście złotych zero groszy"},
    {15, "piętnaście    00/100", "piętnaście złotych zero groszy"},
    {16, "szesnaście    00/100", "szesnaście złotych zero groszy"},
    {17, "siedemnaście    00/100", "siedemnaście złotych zero groszy"},
    {18, "osiemnaście    00/100", "osiemnaście złotych zero groszy"},
    {19, "dziewiętnaście    00/100", "dziewiętnaście złotych zero groszy"},
    {21, "dwadzieścia jeden    00/100", "dwadzieścia jeden złotych zero groszy"},
    {22, "dwadzieścia dwa    00/100", "dwadzieścia dwa złote zero groszy"},
    {25, "dwadzieścia pięć    00/100", "dwadzieścia pięć złotych zero groszy"},
    {40, "czterdzieści    00/100", "czterdzieści złotych zero groszy"},
    {67, "sześćdziesiąt siedem    00/100", "sześćdziesiąt siedem złotych zero groszy"},
    {99, "dziewięćdziesiąt dziewięć    00/100", "dziewięćdziesiąt dziewięć złotych zero groszy"},
    {100, "sto    00/100", "sto złotych zero groszy"},
    {101, "sto jeden    00/100", "sto jeden złotych zero groszy"},
    {112, "sto dwanaście    00/100", "sto dwanaście złotych zero groszy"},
    {200, "dwieście    00/100", "dwieście złotych zero groszy"},
    {300, "trzysta    00/100", "trzysta złotych zero groszy"},
    {434, "czterysta trzydzieści cztery    00/100", "czterysta trzydzieści cztery złote zero groszy"},
    {500, "pięćset    00/100", "pięćset złotych zero groszy"},
    {999, "dziewięćset dziewięćdziesiąt dziewięć    00/100",
     "dziewięćset dziewięćdziesiąt dziewięć złotych zero groszy"},
    {1000, "jeden tysiąc    00/100", "jeden tysiąc złotych zero groszy"},
    {1001, "jeden tysiąc jeden    00/100", "jeden tysiąc jeden złotych zero groszy"},
    {2000, "dwa tysiące    00/100", "dwa tysiące złotych zero groszy"},
    {5000, "pięć tysięcy    00/100", "pięć tysięcy złotych zero groszy"},
    {12000, "dwanaście tysięcy    00/100", "dwanaście tysięcy złotych zero groszy"},
    {21000, "dwadzieścia jeden tysięcy    00/100", "dwadzieścia jeden tysięcy złotych zero groszy"},
    {22000, "dwadzieścia dwa tysiące    00/100", "dwadzieścia dwa tysiące złotych zero groszy"},
    {101000, "sto jeden tysięcy    00/100", "sto jeden tysięcy złotych zero groszy"},
    {1234.50, "jeden tysiąc dwieście trzydzieści cztery    50/100",
     "jeden tysiąc dwieście trzydzieści cztery złote pięćdziesiąt groszy"},
    {12345.67, "dwanaście tysięcy trzysta czterdzieści pięć    67/100",
     "dwanaście tysięcy trzysta czterdzieści pięć złotych sześćdziesiąt siedem groszy"},
    {1000000, "jeden milion     00/100", "jeden milion złotych zero groszy"},
    {1000005, "jeden milion  pięć    00/100", "jeden milion  pięć złotych zero groszy"},
    {2000000, "dwa miliony     00/100", "dwa miliony złotych zero groszy"},
    {5000000, "pięć milionów     00/100", "pięć milionów złotych zero groszy"},
    {1000000000, "jeden miliard      00/100", "jeden miliard złotych zero groszy"},
    {2002002002, "dwa miliardy dwa miliony dwa tysiące dwa    00/100",
     "dwa miliardy dwa miliony dwa tysiące dwa złote zero groszy"},
    {9999999999.99,
     "dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć "
     "tysięcy dziewięćset dziewięćdziesiąt dziewięć    99/100",
     "dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć "
     "tysięcy dziewięćset dziewięćdziesiąt dziewięć złotych dziewięćdziesiąt dziewięć groszy"},
    {0.01, "zero  01/100", "zero złotych jeden grosz"},
    {0.02, "zero  02/100", "zero złotych dwa grosze"},
    {0.05, "zero  05/100", "zero złotych pięć groszy"},
    {0.12, "zero  12/100", "zero złotych dwanaście groszy"},
    {0.22, "zero  22/100", "zero złotych dwadzieścia dwa grosze"},
    {1.005, "jeden    01/100", "jeden złoty jeden grosz"},  // rounded on the decimal value
    {2.675, "dwa    68/100", "dwa złote sześćdziesiąt osiem groszy"},
    {0.995, "jeden    00/100", "jeden złoty zero groszy"},
};

TEST(AmountInWords, Table) {
    for (const auto& c : kCases) {
        EXPECT_EQ(SLOWNIE(c.amount), cp(c.words)) << c.amount;
        EXPECT_EQ(hr::DEKLIZLGR(c.amount), cp(c.deklin)) << c.amount;
    }
}

TEST(AmountInWords, RefusesWhatItCannotSpell) {
    for (double bad : {-0.01, -1.0, -1234.5, 10000000000.0, 9999999999.995, 1e300}) {
        EXPECT_THROW(SLOWNIE(bad), hr::AmountInWordsError) << bad;
        EXPECT_THROW(hr::DEKLIZLGR(bad), hr::AmountInWordsError) << bad;
    }
    EXPECT_THROW(SLOWNIE(std::numeric_limits<double>::quiet_NaN()), hr::AmountInWordsError);
    EXPECT_THROW(SLOWNIE(std::numeric_limits<double>::infinity()), hr::AmountInWordsError);
    // Half a grosz below zero rounds to zero and is fine.
    EXPECT_EQ(SLOWNIE(-0.004), cp("zero  00/100"));
}

TEST(AmountInWords, FormSlownie) {
    EXPECT_EQ(hr::FORM_SLOWNIE(22, "ZLN"), cp("Słownie: dwadzieścia dwa złote zero groszy"));
    EXPECT_EQ(hr::FORM_SLOWNIE(1, "ZLN", "Kwota"), cp("Kwota: jeden złoty zero groszy"));
    hr::set_currency_name_provider(nullptr);
    EXPECT_EQ(hr::FORM_SLOWNIE(5, "EUR "), cp("Słownie EUR: pięć    00/100"));  // no currency table: the code
    hr::set_currency_name_provider([](std::string_view code) { return code == "EUR" ? std::string("euro") : ""; });
    EXPECT_EQ(hr::FORM_SLOWNIE(5.5, "EUR"), cp("Słownie euro: pięć    50/100"));
    hr::set_currency_name_provider(nullptr);
}

}  // namespace
