// Random pictures, texts and numbers through the parsing and formatting entry points: under the sanitizers any
// out-of-range access fails the test; the results must also keep the shapes the callers rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/picture.hpp"
#include "runtime/format/strings.hpp"

namespace {

using namespace rt::fmt;

// A xorshift generator with a fixed seed, so a failing input comes back on the next run. The seed
// must not be zero, because shifts and xors of zero stay zero. Each test makes its own Rng; an
// added draw changes the inputs that follow it in that test.
struct Rng {
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Gives 0 to n - 1, and n must be positive. The remainder is taken unsigned, before the cast,
    // so it cannot be negative.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // The length runs from 0 to max_len, so empty text is among the inputs. The alphabet must have
    // at least one character.
    std::string text(const char* alphabet, int max_len) {
        std::string a = alphabet, out;
        int n = below(max_len + 1);
        for (int i = 0; i < n; ++i) out += a[static_cast<std::size_t>(below(static_cast<int>(a.size())))];
        return out;
    }
};

TEST(Robustness, RandomPicturesAndValues) {
    Rng r;
    Settings s;
    for (int i = 0; i < 20000; ++i) {
        std::string pic = r.text("@!EZRKBXCD(S0123456789 #ANLY.,-/*$", 14);
        Picture p = parse_picture(pic);
        double v = static_cast<double>(static_cast<std::int64_t>(r.next() % 2000000001ULL) - 1000000000) /
                   static_cast<double>(1 + r.below(10000));
        std::string number = transform(Num{v, {r.below(25), r.below(6)}}, p, s);
        // Parentheses and the debit and credit marks are left out, so the length is held to the
        // template for the other pictures alone.
        if (!p.templ.empty() && !p.parens && !p.debit && !p.credit) {
            EXPECT_EQ(number.size(), p.templ.size()) << pic << " " << v;
        }
        std::string text = r.text("abcXYZ019 .-", 12);
        std::string t = transform(text, p);
        if (!p.templ.empty() && p.scroll == 0) {
            EXPECT_EQ(t.size(), p.templ.size()) << pic;
        }
        (void)transform(rt::Date::from_jdn(2400000 + r.below(100000)), p, s);
        (void)transform(r.below(2) == 0, p);
        // The width runs from -2 to 17, so widths no field can have are tried too. These calls
        // have no expected result; they have to return without a fault.
        for (auto kind : {ValueKind::Text, ValueKind::Number, ValueKind::Date, ValueKind::Logical}) {
            std::string templ = edit_template(p, kind, r.below(20) - 2, r.below(5), s);
            for (char c : templ) (void)accept_char(c, static_cast<unsigned char>(r.next()), kind, p);
            (void)number_from_buffer(number, p, {10, 2});
            (void)text_from_buffer(t, p);
        }
    }
}

TEST(Robustness, RandomNumbersTextsAndDates) {
    Rng r;
    Settings s;
    for (int i = 0; i < 20000; ++i) {
        std::string t = r.text(" -+.0123456789eE,abc\t", 16);
        Num n = val(t);
        std::string shown = str(n, s);
        EXPECT_GE(static_cast<int>(shown.size()), n.fmt.width) << t;
        int w = r.below(30) - 3, d = r.below(12) - 2;
        std::string fixed = str(n.value * (r.below(1000) + 1), w, d);
        // A width below 1 stands for 10. The length holds even when the number does not fit, since
        // asterisks then fill the field.
        EXPECT_EQ(static_cast<int>(fixed.size()), w < 1 ? 10 : w) << t;
        EXPECT_EQ(strzero(n.value, w < 1 ? 10 : w, d < 0 ? 0 : d).size(), fixed.size());
        std::string date = r.text("0123456789./- ", 12);
        (void)ctod(date, s);
        (void)rt::fmt::stod(date);
        (void)seconds_of(date);
        std::string h = r.text("abca", 10), nd = r.text("ab", 3);
        // Both run from -15 to 14, past either end of a text of at most 10 characters.
        std::int64_t a = r.below(30) - 15, b = r.below(30) - 15;
        EXPECT_LE(substr(h, a, b).size(), h.size());
        (void)strtran(h, nd, r.text("xy", 3), a, b);
        (void)stuff(h, a, b, nd);
        (void)compare(h, nd, r.below(2) == 0);
    }
}

}  // namespace
