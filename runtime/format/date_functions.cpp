/*
 * Turns dates and times of day into text and back, under a date pattern held in the settings. A
 * pattern is read as runs of y, m and d in either case; other characters are separators. Setting a
 * pattern stores it together with the century flag, and output by settings first stretches or
 * shrinks the year run to match that flag. Parsing takes only the order of the fields from the
 * pattern. Text that cannot be read gives the empty date, or -1 for a time.
 */
#include "runtime/format/date_functions.hpp"

#include <sys/time.h>

#include <cctype>
#include <ctime>

namespace rt::fmt {

namespace {

struct NamedFormat {
    const char* name;
    const char* pattern;
};
constexpr NamedFormat kNamed[] = {
    {"AMERICAN", "mm/dd/yy"}, {"ANSI", "yy.mm.dd"},    {"BRITISH", "dd/mm/yy"},  {"FRENCH", "dd/mm/yy"},
    {"GERMAN", "dd.mm.yy"},   {"ITALIAN", "dd-mm-yy"}, {"JAPANESE", "yy/mm/dd"}, {"USA", "mm-dd-yy"},
};

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_field(char c) {
    c = lower_ascii(c);
    return c == 'y' || c == 'm' || c == 'd';
}

// Writes exactly width digits, zero-padded, and drops higher ones: 7 at width 2 gives "07". The
// buffer limits width to 8, and v must not be negative.
void put_digits(std::string& out, int v, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    out.append(buf, static_cast<std::size_t>(width));
}

// Runs of y, m and d in a pattern, in their order; the year's run length tells two or four digits.
struct Field {
    char kind;
    int len;
};

// Stops after three runs, so out needs room for three. A letter that returns after a separator
// starts a new run, hence callers that need one of each kind must check the kinds.
int fields_of(std::string_view pattern, Field* out) {
    int n = 0;
    for (std::size_t i = 0; i < pattern.size() && n < 3;) {
        char c = lower_ascii(pattern[i]);
        if (!is_field(c)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < pattern.size() && lower_ascii(pattern[j]) == c) ++j;
        out[n++] = {c, static_cast<int>(j - i)};
        i = j;
    }
    return n;
}

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Only the caller's name is upper-cased, so the names in the table must stay in capitals.
std::optional<std::string> named_date_format(std::string_view name) {
    for (const auto& f : kNamed) {
        std::string_view n = f.name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < n.size() && same; ++i)
            same = n[i] == static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        if (same) return std::string(f.pattern);
    }
    return std::nullopt;
}

bool set_date_format(Settings& s, std::string_view name_or_pattern) {
    // A named format leaves the century flag as it was; only an explicit pattern sets it, from the
    // length of its year run.
    if (auto named = named_date_format(name_or_pattern)) {
        s.date_format = *named;
        return true;
    }
    Field f[3];
    if (fields_of(name_or_pattern, f) != 3) return false;
    bool y = false, m = false, d = false;
    int ylen = 0;
    for (const auto& x : f) {
        y |= x.kind == 'y';
        m |= x.kind == 'm';
        d |= x.kind == 'd';
        if (x.kind == 'y') ylen = x.len;
    }
    // With exactly three runs, all three flags set means each kind occurs once. Settings are
    // untouched up to here, so a refused pattern changes nothing.
    if (!(y && m && d)) return false;
    s.date_format = std::string(name_or_pattern);
    s.century = ylen >= 4;
    return true;
}

std::string effective_date_format(const Settings& s) {
    std::string out;
    const std::string& p = s.date_format;
    for (std::size_t i = 0; i < p.size();) {
        if (lower_ascii(p[i]) != 'y') {
            out += p[i++];
            continue;
        }
        std::size_t j = i;
        while (j < p.size() && lower_ascii(p[j]) == 'y') ++j;
        // The run's first letter is repeated, which keeps its case: "mm/dd/yy" becomes
        // "mm/dd/yyyy" with century on.
        out.append(s.century ? 4 : 2, p[i]);
        i = j;
    }
    return out;
}

// Year first and fixed width, so comparing the texts orders the dates; the empty date's blanks
// sort before any digits.
std::string dtos(Date d) {
    if (d.empty()) return std::string(8, ' ');
    Ymd x = d.ymd();
    std::string out;
    out.reserve(8);
    put_digits(out, x.year, 4);
    put_digits(out, x.month, 2);
    put_digits(out, x.day, 2);
    return out;
}

// Reads the first eight characters and ignores what follows; blanks, as dtos writes for the empty
// date, come back as the empty date.
Date stod(std::string_view text) {
    if (text.size() < 8) return {};
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (text[static_cast<std::size_t>(i)] < '0' || text[static_cast<std::size_t>(i)] > '9') return {};
        v[i] = text[static_cast<std::size_t>(i)] - '0';
    }
    return Date::from_ymd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

std::string dtoc(Date d, std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    Ymd x = d.ymd();
    for (std::size_t i = 0; i < pattern.size();) {
        char c = lower_ascii(pattern[i]);
        if (!is_field(c)) {
            out += pattern[i++];
            continue;
        }
        std::size_t j = i;
        while (j < pattern.size() && lower_ascii(pattern[j]) == c) ++j;
        // Month and day take two places whatever their run length. The empty date fills the same
        // widths with blanks and keeps the separators.
        int width = c == 'y' ? (j - i >= 4 ? 4 : 2) : 2;
        if (d.empty()) {
            out.append(static_cast<std::size_t>(width), ' ');
        } else {
            int v = c == 'y' ? (width == 4 ? x.year : x.year % 100) : c == 'm' ? x.month : x.day;
            put_digits(out, v, width);
        }
        i = j;
    }
    return out;
}

std::string dtoc(Date d, const Settings& s) { return dtoc(d, effective_date_format(s)); }

// Picks the year ending in yy within the hundred years from epoch: with epoch 1950, 60 gives 1960,
// while 24 gives 1924, which is too early, and so 2024.
int epoch_year(int yy, int epoch) {
    int y = epoch / 100 * 100 + yy;
    if (y < epoch) y += 100;
    return y;
}

Date ctod(std::string_view text, std::string_view pattern, int epoch) {
    Field f[3];
    if (fields_of(pattern, f) != 3) return {};
    int y = -1, m = -1, d = -1, ydigits = 0;
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
        if (i >= text.size()) return {};
        // The digit limit lets text without separators split: "01022024" under "mm/dd/yy" reads
        // 01, 02 and 2024. A year may take four digits even where the pattern shows two.
        int max = f[k].kind == 'y' ? 4 : 2;
        int v = 0, n = 0;
        while (i < text.size() && n < max && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + (text[i++] - '0');
            ++n;
        }
        if (f[k].kind == 'y') {
            y = v;
            ydigits = n;
        } else if (f[k].kind == 'm') {
            m = v;
        } else {
            d = v;
        }
    }
    if (y < 0 || m < 0 || d < 0) return {};
    // A year below 100 follows SET EPOCH whether written "24" or "0024".
    if (ydigits <= 2 || y < 100) y = epoch_year(y, epoch);
    return Date::from_ymd(y, m, d);
}

// The stored pattern will do without the century adjustment, since year digits are counted in the
// text itself.
Date ctod(std::string_view text, const Settings& s) { return ctod(text, s.date_format, s.epoch); }

int day(Date d) { return d.ymd().day; }
int month(Date d) { return d.ymd().month; }
int year(Date d) { return d.ymd().year; }
int dow(Date d) { return d.dow(); }

// The empty date has weekday 0, which would index before the table, so it is answered first.
std::string cdow(Date d) { return d.empty() ? std::string() : std::string(kDays[d.dow() - 1]); }
std::string cmonth(int m) { return m >= 1 && m <= 12 ? std::string(kMonths[m - 1]) : std::string(); }
std::string cmonth(Date d) { return cmonth(d.ymd().month); }

// Drops the fraction, raises negatives to zero and wraps at a day: 90061 gives "01:01:01".
std::string time_text(double secs) {
    long s = static_cast<long>(secs);
    if (s < 0) s = 0;
    s %= 86400;
    std::string out;
    out.reserve(8);
    put_digits(out, static_cast<int>(s / 3600), 2);
    out += ':';
    put_digits(out, static_cast<int>(s / 60 % 60), 2);
    out += ':';
    put_digits(out, static_cast<int>(s % 60), 2);
    return out;
}

double seconds_now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::time_t t = tv.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    long whole = tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
    // The integer division cuts microseconds to whole hundredths, so the result stays below 86400
    // and never rounds up into the next second.
    return static_cast<double>(whole) + static_cast<double>(tv.tv_usec / 10000) / 100.0;
}

std::string time_now() { return time_text(seconds_now()); }

// Minutes and seconds may be left out and count as zero: "8:30" gives 30600. Blank text, a part
// not starting with a digit or a value out of range gives -1.
long seconds_of(std::string_view t) {
    long parts[3] = {0, 0, 0};
    int k = 0;
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i >= t.size()) return -1;
    for (; k < 3 && i < t.size(); ++k) {
        if (t[i] < '0' || t[i] > '9') return -1;
        long v = 0;
        int n = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && n < 2) {
            v = v * 10 + (t[i++] - '0');
            ++n;
        }
        parts[k] = v;
        // Without a colon the reading ends here, and the rest of the text is not examined.
        if (i < t.size() && t[i] == ':')
            ++i;
        else
            break;
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

}  // namespace rt::fmt
