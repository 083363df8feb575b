/*
 * Turns form values into KEDU XML lines and writes them between a file head and tail. Values stay
 * in code page 852 while BLOKXML and the document head and foot append lines; ZAPBLOXML converts
 * whole lines to UTF-8 at the end. Escaping therefore happens per value, before the tags are put
 * around it, and not again on output. ZAPBEGXML comes first and ZAPENDXML last, since they open
 * and close the root element. Date helpers convert between dates and their text forms.
 */
#include "declarations/kedu_xml.hpp"

#include <array>
#include <cctype>

#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"

namespace hr {

namespace {

constexpr std::array<KeduForm, 4> kForms{{
    {"ZUA", "ZUSZUA", "100"},
    {"ZZA", "ZUSZZA", "200"},
    {"ZWUA", "ZUSZWUA", "300"},
    {"ZCNA", "ZUSZCNA", "400"},
}};

constexpr std::string_view kCrLf = "\r\n";

// Takes an unsigned byte on purpose: as a signed char, the Polish letters above 127 would be
// negative and count as control bytes.
bool is_control(unsigned char b) { return b < 32 || b == 127; }

// Control bytes as blanks and the five entities; the rest as it is.
std::string escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += is_control(b) ? ' ' : ch;
        }
    }
    return out;
}

std::string blanked(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (is_control(static_cast<unsigned char>(ch))) ch = ' ';
    return out;
}

std::string p_name(std::size_t i) { return "p" + std::to_string(i); }

void block(std::string_view name, const rt::Value& values, KeduLines& lines, const std::vector<std::string>& children,
           std::optional<long> number) {
    std::string start = "<" + std::string(name);
    if (number) start += " id_bloku=\"" + std::to_string(*number) + "\"";
    lines.push_back(start + ">");
    if (values.is_array()) {
        const rt::Array& items = values.array_items();
        // Tags are numbered by place in the array, and skipped values still use up their number:
        // the values "A", nil, "C" give p1 and p3.
        for (std::size_t i = 1; i <= items.size(); ++i) {
            const rt::Value& v = items[i - 1];
            if (v.is_array()) {
                // An inner array becomes a nested block under its given name or, without one, its
                // numbered tag. Its own inner arrays get no names and are all numbered.
                std::string child = i <= children.size() && !children[i - 1].empty() ? children[i - 1] : p_name(i);
                block(child, v, lines, {}, std::nullopt);
            } else if (v.is_text()) {
                std::string t = kedu_value_text(v.text());
                // A text of blanks only is left out altogether, whereas an empty inner array still
                // gives its start and end tags.
                if (!t.empty()) lines.push_back("<" + p_name(i) + ">" + t + "</" + p_name(i) + ">");
            } else if (!v.is_nil()) {
                // Numbers and dates must be made into text by the caller. The error leaves the
                // lines appended so far, start tag included, in the output.
                rt::throw_arg_error(3012, "BLOKXML", {rt::Value(std::string(name)), values});
            }
        }
    } else if (!values.is_nil()) {
        rt::throw_arg_error(3012, "BLOKXML", {rt::Value(std::string(name)), values});
    }
    lines.push_back("</" + std::string(name) + ">");
}

std::string two(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// Digits only, as a number; -1 when anything else is there.
int digits(std::string_view s) {
    // A sign counts as a foreign character, so -1 cannot be mistaken for a value read. Callers
    // pass at most four characters, which keeps the sum well inside an int.
    if (s.empty()) return -1;
    int n = 0;
    for (char ch : s) {
        if (!std::isdigit(static_cast<unsigned char>(ch))) return -1;
        n = n * 10 + (ch - '0');
    }
    return n;
}

}  // namespace

const KeduForm* kedu_form(std::string_view code) {
    for (const auto& f : kForms)
        if (f.code == code) return &f;
    return nullptr;
}

std::string kedu_value_text(std::string_view cp852) {
    // Control bytes become blanks before the trimming, so a leading tab goes too; escaping comes
    // last: a tab and "A&B" end as "A&amp;B".
    std::string b = blanked(cp852);
    return escaped(rt::fmt::alltrim(b));
}

// Unlike kedu_value_text this keeps outer blanks and already returns UTF-8, so its result must not
// be put into lines for ZAPBLOXML, which would convert it a second time.
std::string CNVUTF8(std::string_view cp852) { return rt::cp852_to_utf8(escaped(cp852)); }

void BLOKXML(std::string_view name, const rt::Value& values, KeduLines& lines,
             const std::vector<std::string>& child_names, std::optional<long> block_number) {
    block(name, values, lines, child_names, block_number);
}

void NAGLDOKXML(KeduLines& lines) {
    lines.insert(lines.end(), {"<naglowek.DP>", "</naglowek.DP>", "<identyfikacja.PL>", "</identyfikacja.PL>"});
}

void STOPKADOKXML(KeduLines& lines) { lines.insert(lines.end(), {"<stopka.DP>", "</stopka.DP>"}); }

std::string kedu_head(std::string_view version) {
    std::string ns, location, indent = " ";
    if (version == "5") {
        ns = "http://www.zus.pl/2018/KEDU_5";
    } else if (version == "5_2") {
        ns = "http://www.zus.pl/2020/KEDU_5_2";
        location = "kedu_5_2.xsd";
    } else if (version == "5_4") {
        ns = "http://www.zus.pl/2021/KEDU_5_4";
        location = "kedu_5_4.xsd";
    } else {
        // Every version string not named above falls back to this schema.
        ns = "http://www.zus.pl/2013/KEDU_4";
        location = "kedu_4.xsd";
        indent = "      ";
    }
    std::vector<std::string> lines{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                   "<KEDU wersja_schematu=\"1\" xmlns=\"" + ns + "\""};
    lines.push_back(indent + "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"");
    if (!location.empty()) {
        lines.push_back(indent + "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
        lines.push_back(indent + "xsi:schemaLocation=\"" + ns + " " + location + "\"");
    }
    // The start tag is closed on whichever attribute line came last: for version "5", which has no
    // schema location, that is the xs line.
    lines.back() += ">";
    const KeduProgram& p = kKeduProgram;
    // These strings are written as they stand, so they must hold no markup characters and already
    // be valid UTF-8.
    lines.insert(lines.end(), {"<naglowek.KEDU>", "<program>", "<producent>" + std::string(p.producer) + "</producent>",
                               "<symbol>" + std::string(p.symbol) + "</symbol>",
                               "<wersja>" + std::string(p.version) + "</wersja>", "</program>", "</naglowek.KEDU>"});
    std::string out;
    for (const auto& l : lines) out += l + std::string(kCrLf);
    return out;
}

std::string kedu_tail() { return "</KEDU>" + std::string(kCrLf); }

bool ZAPBEGXML(int fd, std::string_view version) { return rt::fs::write_all(fd, kedu_head(version)); }

bool ZAPENDXML(int fd) { return rt::fs::write_all(fd, kedu_tail()); }

bool ZAPBLOXML(int fd, const KeduLines& lines) {
    // The lines are not escaped here, as their tags would be destroyed; values must have been
    // escaped earlier.
    std::string out;
    for (const auto& l : lines) {
        out += rt::cp852_to_utf8(l);
        out += kCrLf;
    }
    return rt::fs::write_all(fd, out);
}

std::string DDATAXML(rt::Date d) {
    if (d.empty()) return {};
    auto ymd = d.ymd();
    std::string y = std::to_string(ymd.year);
    while (y.size() < 4) y.insert(0, "0");
    // Month and day get two digits and the year four: 5 March 2024 is "2024-03-05".
    return y + "-" + two(ymd.month) + "-" + two(ymd.day);
}

rt::Date C2DATA(std::string_view text) {
    std::string_view t = rt::fmt::alltrim(text);
    int y, m, d;
    // A hyphen chooses the order of the parts: "2024-03-05" is read year first, "05032024" day
    // first, and both give the same date.
    if (t.find('-') != std::string_view::npos) {
        if (t.size() != 10 || t[4] != '-' || t[7] != '-') return {};
        y = digits(t.substr(0, 4)), m = digits(t.substr(5, 2)), d = digits(t.substr(8, 2));
    } else {
        if (t.size() != 8) return {};
        d = digits(t.substr(0, 2)), m = digits(t.substr(2, 2)), y = digits(t.substr(4, 4));
    }
    // Catches the -1 of a part that is not a number together with zero parts such as "00000000";
    // both give the empty date.
    if (y <= 0 || m <= 0 || d <= 0) return {};
    return rt::Date::from_ymd(y, m, d);
}

}  // namespace hr
