/*
 * Builds a line-based text document and its fixed-width number and date fields. A caller writes
 * the head with ZAPBEG, the blocks with ZAPBLO and the foot with ZAPEND, in that order, because
 * the foot closes the tag the head opened. BLOK and its two variants gather blocks in memory,
 * still in code page 852, and ZAPBLO converts them on the way out. The number fields share one
 * rounding helper; LICZET also reads the employee table for its warning.
 */
#include "declarations/kedu13.hpp"

#include <cstdint>

#include "common/alert_hook.hpp"
#include "common/cpxchange.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

constexpr std::string_view kCrLf = "\r\n";

bool write_lines(int fd, const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += kCrLf;
    }
    return rt::fs::write_all(fd, out);
}

// |n| x 10^decimals rounded half away from zero, as digits without leading zeros.
std::string scaled_digits(double n, int decimals, bool* negative) {
    std::string d = rt::fmt::round_digits(n, decimals, negative);
    std::string out;
    // Dropping the point does the scaling: 12.5 with two decimals is "12.50", then "1250"; 0.05 is
    // "0.05", then "005" and finally "5".
    for (char ch : d)
        if (ch != '.') out += ch;
    std::size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

std::string number_field(double n, int width, int decimals, bool keep_zero, bool left) {
    bool negative = false;
    std::string digits = scaled_digits(n, decimals, &negative);
    // Zero is judged after rounding, so 0.004 with two decimals also gives blanks.
    if (digits == "0" && !keep_zero) return rt::fmt::space(width);
    std::string s = (negative ? "-" : "") + digits;
    // The flag names the side that gets the blanks: -12.5 in width 8 is three blanks and "-1250"
    // when set, "-1250" and three blanks otherwise.
    return left ? rt::fmt::padl(s, width) : rt::fmt::padr(s, width);
}

std::string three(long n) { return rt::fmt::padl(std::to_string(n), 3, '0'); }

// The surname of the employee the employee table stands on, when it is open.
std::string current_surname() {
    auto& ws = rt::dbf::Workspace::instance();
    // The table is read through its area number without being selected, so the caller's current
    // area stays as it is.
    int a = ws.area_of("PRACOW");
    if (a == 0) return {};
    auto& wa = ws.area(a);
    if (!wa.used() || wa.field_index("NAZWISKO") < 0) return {};
    return std::string(rt::fmt::alltrim(wa.get_text(wa.field_index("NAZWISKO"))));
}

}  // namespace

bool ZAPBEG(int fd) {
    return write_lines(fd, {"<!DOCTYPE KEDU PUBLIC '-//ZUS//DTD KEDU 1.3//PL'[", "<!ENTITY wersja '001.300' >",
                            "<!ENTITY strona.kodowa 'ISO 8859-2'>]>", "<KEDU>", "<naglowek.KEDU>", std::string(51, ' '),
                            std::string(8, ' '), std::string(24, ' '), std::string(24, ' '), std::string(32, ' '),
                            "</naglowek.KEDU>"});
}

bool ZAPEND(int fd) { return write_lines(fd, {"<stopka.KEDU>", "</stopka.KEDU>", "</KEDU>"}); }

bool ZAPBLO(int fd, const Kedu13Lines& lines) {
    std::vector<std::string> converted;
    converted.reserve(lines.size());
    for (const auto& l : lines) converted.push_back(CPXCHANGE(l, kCp852, kCpIso8859_2));
    return write_lines(fd, converted);
}

void BLOK(std::string_view name, const Kedu13Lines& lines, Kedu13Lines& output) {
    // The output must be a different vector from the lines, since a vector cannot insert a range
    // of its own elements.
    output.push_back("<" + std::string(name) + ">");
    output.insert(output.end(), lines.begin(), lines.end());
    output.push_back("</" + std::string(name) + ">");
}

namespace {
void zero_block(std::string_view name, const Kedu13Lines& lines, Kedu13Lines& output) {
    Kedu13Lines inner(lines);
    inner.insert(inner.end(), {std::string(16, '0'), std::string(16, '0'), "00"});
    BLOK(name, inner, output);
}
}  // namespace

void BLODIPL(const Kedu13Lines& lines, Kedu13Lines& output) { zero_block("DIPL", lines, output); }
void BLODAU(const Kedu13Lines& lines, Kedu13Lines& output) { zero_block("DAU", lines, output); }

std::string LICZBA0(double n, int width) {
    bool negative = false;
    std::string digits = scaled_digits(n, 2, &negative);
    // The sign is put before the zeros and takes one place of the width: -12.5 in width 8 is
    // "-0001250".
    if (negative) return "-" + rt::fmt::padl(digits, width - 1, '0');
    return rt::fmt::padl(digits, width, '0');
}

std::string LICZBA1(double n, int width, int decimals, bool keep_zero) {
    return number_field(n, width, decimals, keep_zero, false);
}

std::string LICZBA2(double n, int width, int decimals, bool keep_zero) {
    return number_field(n, width, decimals, keep_zero, true);
}

std::string LICZET(double fraction) {
    const std::string blank(6, ' ');
    // Thousandths of the decimal value, the rest cut off: 1.005 is 1005, 0.1667 is 166.
    bool negative = false;
    // Nine decimals first, so that a binary value just below 1.005 still reads as 1.005000000
    // before the cut to thousandths.
    std::string d = rt::fmt::round_digits(fraction, 9, &negative);
    std::size_t dot = d.find('.');
    std::int64_t num = std::stoll(d.substr(0, dot)) * 1000 + std::stoll(d.substr(dot + 1, 3));
    if (num == 0) return blank;
    std::int64_t den = 1000;
    if (!negative) {
        // Reduces by the only prime factors of 1000: 0.5 is 500/1000 and ends as 1/2, a full 1.0
        // ends as 1/1 and gives "001001".
        for (int f : {2, 5})
            while (num % f == 0 && den % f == 0) num /= f, den /= f;
        // A denominator still at 1000 has no room in three digits, so the value must be a rounded
        // third or sixth: 0.333 becomes 1/3. Anything else, such as 0.123, sets the denominator to
        // 0 and ends in the warning.
        if (den == 1000) {
            struct Known {
                int thousandths, num, den;
            };
            static constexpr Known kKnown[] = {{333, 1, 3}, {667, 2, 3}, {1333, 4, 3}, {1667, 5, 3},
                                               {167, 1, 6}, {833, 5, 6}, {1167, 7, 6}, {1833, 11, 6}};
            bool found = false;
            for (const auto& k : kKnown)
                if (num == k.thousandths) num = k.num, den = k.den, found = true;
            if (!found) den = 0;
        }
        // The numerator needs three digits too: 10.01 reduces to 1001/100 and is refused. Negative
        // fractions skip the reduction and reach the warning as well.
        if (den != 0 && num <= 999) return three(num) + three(den);
    }
    bool neg3 = false;
    std::string shown = rt::fmt::round_digits(fraction, 3, &neg3);
    show_alert(current_surname() + "; Nie przeliczono poprawnie etatu;"_cp + "Jest:" + (neg3 ? "-" : "") + shown +
               ";Pole pozostało puste"_cp);
    return blank;
}

std::string DOBRADATA(rt::Date d) {
    if (d.empty()) return std::string(8, ' ');
    auto ymd = d.ymd();
    return rt::fmt::padl(std::to_string(ymd.day), 2, '0') + rt::fmt::padl(std::to_string(ymd.month), 2, '0') +
           rt::fmt::padl(std::to_string(ymd.year), 4, '0');
}

std::string D2DDMM(rt::Date d) { return rt::fmt::left(DOBRADATA(d), 4); }

}  // namespace hr
