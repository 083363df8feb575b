/*
 * Lays text, numbers, dates and logicals out by xBase picture strings, and reads edited field text
 * back into values. parse_picture splits a picture into function flags and a template; the
 * transform overloads taking a picture string parse it and hand over to those taking a Picture.
 * Text and logicals fill the template from the left and numbers outwards from its decimal point,
 * while dates follow a date pattern and ignore the template. For entry, edit_template supplies the
 * mask, is_edit_position and accept_char judge a typed character against a mask character, and the
 * *_from_buffer functions convert the finished buffer. Nothing is kept between calls.
 */
#include "runtime/format/picture.hpp"

#include <charconv>
#include <cmath>

#include "runtime/format/date_functions.hpp"
#include "runtime/text/codepage.hpp"

namespace rt::fmt {

namespace {

// Template characters that take a character of the value; anything else is a literal. The match is
// case-sensitive, so a lower-case 'x' in a template is printed as it stands.
bool is_text_place(char t) {
    switch (t) {
        case '9':
        case '#':
        case '!':
        case 'X':
        case 'A':
        case 'N':
        case 'L':
        case 'Y': return true;
        default: return false;
    }
}

bool is_digit_place(char t) { return t == '9' || t == '#'; }

// The inner cast keeps bytes from 128 up from turning negative where char is signed.
char upper_byte(char c) { return static_cast<char>(to_upper(static_cast<unsigned char>(c))); }

std::string upper_text(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper_byte(c);
    return out;
}

// A number laid into a template: digits from the right of the point leftwards, the minus just left of the first
// digit, thousands separators only between digits. Everything but the point becomes '*' when it does not fit.
std::string number_into_template(double v, const std::string& t, bool european, bool show_minus) {
    // Templates are written with '.' as the point and ',' as the separator, also under @E; the
    // European form swaps only the characters put out.
    std::size_t point = t.find('.');
    std::size_t int_end = point == std::string::npos ? t.size() : point;
    int int_places = 0, dec_places = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!is_digit_place(t[i])) continue;
        (i < int_end ? int_places : dec_places) += 1;
    }
    const char dec_char = european ? ',' : '.';
    const char sep_char = european ? '.' : ',';
    std::string out(t.size(), ' ');
    auto overflow = [&] {
        for (std::size_t i = 0; i < t.size(); ++i) out[i] = i == point ? dec_char : '*';
        return out;
    };
    if (!std::isfinite(v)) return overflow();
    bool neg = false;
    // Rounding goes to as many decimals as the template has digit places after the point. The sign
    // is that of the rounded value, so -0.004 in "9.99" gives "0.00" and needs no place for a
    // minus.
    std::string digits = round_digits(v, dec_places, &neg);
    if (!show_minus) neg = false;
    std::string int_part = dec_places > 0 ? digits.substr(0, digits.find('.')) : digits;
    std::string frac = dec_places > 0 ? digits.substr(digits.find('.') + 1) : std::string();
    // A template without integer places, such as ".99", can still show 0.5 as ".50": the lone zero
    // before the point is dropped and does not count as overflow.
    if (int_part == "0" && int_places == 0) int_part.clear();
    // The minus needs a digit place of its own; separators are not counted as room. -123 overflows
    // "999" but fits "9999".
    if (static_cast<int>(int_part.size()) + (neg ? 1 : 0) > int_places) return overflow();
    // Integer part, right to left.
    std::size_t left = int_part.size();
    bool minus_done = !neg;
    // With -1234.5 in "999,999.99" this walk puts 4, 3, 2, the comma, 1 and then the minus, for "
    // -1,234.50". Digit places left over on the far left stay blank.
    for (std::size_t k = int_end; k-- > 0;) {
        char c = t[k];
        if (is_digit_place(c)) {
            if (left > 0) {
                out[k] = int_part[--left];
            } else if (!minus_done) {
                out[k] = '-';
                minus_done = true;
            }
        } else if (c == ',') {
            // A separator with no digits left to its left gives its position to the pending minus,
            // or stays blank: -123 in "999,999" is "   -123", not "  -,123".
            if (left > 0) {
                out[k] = sep_char;
            } else if (!minus_done) {
                out[k] = '-';
                minus_done = true;
            }
        } else {
            out[k] = c;
        }
    }
    // Point and decimals, left to right.
    std::size_t next = 0;
    for (std::size_t k = int_end; k < t.size(); ++k) {
        char c = t[k];
        if (k == point) {
            out[k] = dec_char;
        } else if (is_digit_place(c)) {
            out[k] = next < frac.size() ? frac[next++] : '0';
        } else if (c == ',') {
            out[k] = sep_char;
        } else {
            out[k] = c;
        }
    }
    return out;
}

// Moves the leading blanks to the end, so the length does not change.
std::string left_justify(const std::string& s) {
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos || i == 0) return s;
    std::string out = s.substr(i);
    out.append(i, ' ');
    return out;
}

}  // namespace

// A leading '@' opens the function part, which runs to the first blank; the rest is the template.
// "@E 999.99" sets european and leaves "999.99", "@!" leaves an empty template, and a picture
// without '@' is all template.
Picture parse_picture(std::string_view pic) {
    Picture p;
    std::size_t i = 0;
    if (!pic.empty() && pic[0] == '@') {
        p.has_functions = true;
        i = 1;
        while (i < pic.size() && pic[i] != ' ') {
            char c = upper_byte(pic[i++]);
            switch (c) {
                case '!': p.upper = true; break;
                case 'E': p.european = true; break;
                case 'Z': p.zero_blank = true; break;
                case 'R': p.insert_literals = true; break;
                case 'K': p.clear_on_key = true; break;
                case 'B': p.left_justify = true; break;
                case 'X': p.debit = true; break;
                case 'C': p.credit = true; break;
                case '(':
                case ')': p.parens = true; break;
                case 'D': p.date = true; break;
                case 'A': p.letters = true; break;
                case 'S': {
                    int n = 0;
                    // The bound on n stops the count long before an int could overflow; digits
                    // after that fall through to the default case and are ignored.
                    while (i < pic.size() && pic[i] >= '0' && pic[i] <= '9' && n < 100000)
                        n = n * 10 + (pic[i++] - '0');
                    p.scroll = n;
                    break;
                }
                default: break;  // '@' between functions, unknown letters
            }
        }
        if (i < pic.size()) ++i;  // the blank that ends the function part
    }
    p.templ = std::string(pic.substr(i));
    return p;
}

// Text longer than the template is cut off and shorter text is filled with blanks. The template
// characters place characters here but do not check them: a letter passes a '9' place. That check
// belongs to accept_char.
std::string transform(std::string_view text, const Picture& p) {
    std::string out;
    if (p.templ.empty()) {
        out = p.upper ? upper_text(text) : std::string(text);
    } else {
        out.reserve(p.templ.size());
        std::size_t j = 0;
        for (char t : p.templ) {
            if (is_text_place(t)) {
                if (j < text.size()) {
                    char c = text[j++];
                    out += (t == '!' || p.upper) ? upper_byte(c) : c;
                } else {
                    out += ' ';
                }
            } else {
                out += t;
                // "123456" through "999-999" gives "123-56 ", since the '-' uses up the 4; with @R
                // it gives "123-456".
                if (!p.insert_literals) ++j;  // without @R a literal stands in for a character of the value
            }
        }
    }
    if (p.scroll > 0 && out.size() > static_cast<std::size_t>(p.scroll)) out.resize(static_cast<std::size_t>(p.scroll));
    return out;
}

std::string transform(Num n, const Picture& p, const Settings& s) {
    const double v = n.value;
    const bool negative = v < 0;
    // @C is left out because it marks only values above zero, so a negative number under it still
    // needs its minus.
    const bool sign_elsewhere = p.parens || p.debit;
    std::string out;
    if (p.templ.empty()) {
        Num shown = n;
        if (sign_elsewhere) shown.value = std::fabs(v);
        out = str(shown, s);
        if (p.european)
            for (char& c : out) c = c == '.' ? ',' : c == ',' ? '.' : c;
    } else {
        out = number_into_template(sign_elsewhere ? std::fabs(v) : v, p.templ, p.european, true);
    }
    // The test is on the value, not on the digits shown: 0.001 through "@Z 9.99" still reads
    // "0.00". The blanks keep the width the number would have had.
    if (p.zero_blank && v == 0) return std::string(out.size(), ' ');
    if (p.left_justify) out = left_justify(out);
    // The '(' takes the blank just before the number, or is inserted when there is none, and the
    // ')' always adds a character: -12 through "@( 9999" gives " (12)", -1234 gives "(1234)".
    // Asterisks from an overflow get no parentheses.
    if (negative && p.parens && out.find('*') == std::string::npos) {
        std::size_t first = out.find_first_not_of(' ');
        if (first == std::string::npos) first = out.size();
        if (first > 0)
            out[first - 1] = '(';
        else
            out.insert(out.begin(), '(');
        out += ')';
    }
    if (p.debit && negative) out += " DB";
    if (p.credit && v > 0) out += " CR";
    return out;
}

std::string transform(Date d, const Picture& p, const Settings& s) {
    // @D takes precedence over @E; without @D, @E forces day-first order whatever SET DATE says.
    if (p.european && !p.date) return dtoc(d, s.century ? "dd/mm/yyyy" : "dd/mm/yy");
    return dtoc(d, s);
}

// The first text place shows the value, as Y/N for 'Y' and T/F for the others. What follows is
// dropped unless @R is set, when literals stay and further places turn blank: true in "[L]" gives
// "[T", with @R "[T]".
std::string transform(bool b, const Picture& p) {
    if (p.templ.empty()) return b ? "T" : "F";
    std::string out;
    bool placed = false;
    for (char t : p.templ) {
        if (is_text_place(t)) {
            if (placed) {
                if (p.insert_literals) out += ' ';
                continue;
            }
            out += t == 'Y' ? (b ? 'Y' : 'N') : (b ? 'T' : 'F');
            placed = true;
        } else if (p.insert_literals || !placed) {
            out += t;
        }
    }
    return out;
}

std::string transform(std::string_view text, std::string_view picture) {
    return transform(text, parse_picture(picture));
}
std::string transform(Num n, std::string_view picture, const Settings& s) {
    return transform(n, parse_picture(picture), s);
}
std::string transform(Date d, std::string_view picture, const Settings& s) {
    return transform(d, parse_picture(picture), s);
}
std::string transform(bool b, std::string_view picture) { return transform(b, parse_picture(picture)); }

std::string edit_template(const Picture& p, ValueKind kind, int width, int decimals, const Settings& s) {
    // A date takes its mask from the date pattern below, so a template in its picture is passed
    // over.
    if (!p.templ.empty() && kind != ValueKind::Date) return p.templ;
    if (width < 0) width = 0;
    switch (kind) {
        case ValueKind::Text: return std::string(static_cast<std::size_t>(width), p.upper ? '!' : 'X');
        case ValueKind::Number: {
            // The point is given a place only when at least one integer digit remains before it:
            // width 8 with 2 decimals gives "99999.99", width 3 with 2 decimals gives "999".
            if (decimals <= 0 || decimals + 1 >= width) return std::string(static_cast<std::size_t>(width), '9');
            std::string t(static_cast<std::size_t>(width - decimals - 1), '9');
            t += '.';
            t.append(static_cast<std::size_t>(decimals), '9');
            return t;
        }
        case ValueKind::Date: {
            std::string t =
                p.european && !p.date ? std::string(s.century ? "dd/mm/yyyy" : "dd/mm/yy") : effective_date_format(s);
            // Only the pattern letters become digit places; the separators stay literals the
            // cursor cannot fill, so "dd/mm/yy" becomes "99/99/99".
            for (char& c : t) {
                char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
                if (l == 'y' || l == 'm' || l == 'd') c = '9';
            }
            return t;
        }
        case ValueKind::Logical: return "L";
    }
    return {};
}

// Whether a mask character can be filled depends on the kind: 'X' is a place in a text field but a
// literal in a number field.
bool is_edit_position(char t, ValueKind kind) {
    switch (kind) {
        case ValueKind::Text: return is_text_place(t);
        case ValueKind::Number: return is_digit_place(t);
        case ValueKind::Date: return is_digit_place(t);
        case ValueKind::Logical: return t == 'L' || t == 'Y' || t == '#' || t == '!' || t == 'X';
    }
    return false;
}

// Gives the character to store, which may differ from the one typed, or nullopt to refuse it.
std::optional<char> accept_char(char t, unsigned char c, ValueKind kind, const Picture& p) {
    if (!is_edit_position(t, kind)) return std::nullopt;
    const bool digit = c >= '0' && c <= '9';
    const bool sign = c == '-' || c == '+';
    if (kind == ValueKind::Number) {
        // A sign passes at any digit place, a blank only at '#'. Where the sign stands does not
        // matter, as number_from_buffer takes a minus anywhere.
        if (digit || sign || (t == '#' && c == ' ')) return static_cast<char>(c);
        return std::nullopt;
    }
    if (kind == ValueKind::Date) return digit ? std::optional<char>(static_cast<char>(c)) : std::nullopt;
    const unsigned char u = to_upper(c);
    // 'L' and 'Y' places restrict text fields in the same way. The answer is stored in the letters
    // of the place: a typed 't' becomes 'Y' at a 'Y' place and 'T' elsewhere.
    if (kind == ValueKind::Logical || t == 'L' || t == 'Y') {
        bool yes = u == 'T' || u == 'Y', no = u == 'F' || u == 'N';
        if (!yes && !no) return std::nullopt;
        if (t == 'Y') return yes ? 'Y' : 'N';
        return yes ? 'T' : 'F';
    }
    bool ok = true;
    switch (t) {
        case '9': ok = digit; break;
        case '#': ok = digit || sign || c == ' '; break;
        case 'A': ok = is_alpha(c); break;
        case 'N': ok = is_alpha(c) || digit; break;
        default: break;  // X and !
    }
    // @A governs the field only when the picture has no template; otherwise each place sets its
    // own rule.
    if (ok && p.letters && p.templ.empty()) ok = is_alpha(c);
    if (!ok) return std::nullopt;
    return static_cast<char>((t == '!' || p.upper) ? u : c);
}

Num number_from_buffer(std::string_view buffer, const Picture& p, NumFmt shape) {
    const char dec_char = p.european ? ',' : '.';
    std::string digits;
    bool neg = false, point = false;
    // Separators, blanks and literals are skipped, so "1.234,50" under @E collects "1234.50". A
    // buffer without digits gives 0, and the shape is passed through untouched by what was typed.
    for (char c : buffer) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == dec_char && !point) {
            digits += '.';
            point = true;
        } else if (c == '-' || (c == '(' && p.parens)) {
            neg = true;
        }
    }
    double v = 0;
    if (!digits.empty() && digits != ".") {
        if (digits[0] == '.') digits.insert(digits.begin(), '0');
        std::from_chars(digits.data(), digits.data() + digits.size(), v);
    }
    return {neg && v != 0 ? -v : v, shape};
}

// Undoes the layout of the text transform: under @R the literals were added, so they come out
// again ("123-456" by "999-999" gives "123456"). Without @R they are part of the value and stay.
std::string text_from_buffer(std::string_view buffer, const Picture& p) {
    if (!p.insert_literals || p.templ.empty()) return std::string(buffer);
    std::string out;
    out.reserve(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i)
        if (i >= p.templ.size() || is_text_place(p.templ[i])) out += buffer[i];
    return out;
}

Date date_from_buffer(std::string_view buffer, const Settings& s) { return ctod(buffer, s); }

// The first non-blank character decides; a blank buffer or any other letter counts as false.
bool logical_from_buffer(std::string_view buffer) {
    for (char c : buffer) {
        if (c == ' ') continue;
        return c == 'T' || c == 't' || c == 'Y' || c == 'y';
    }
    return false;
}

}  // namespace rt::fmt
