/*
 * Byte-level text functions behind the xBase string operations, where each byte is one character.
 * Positions and counts arrive as signed 64-bit numbers, are clamped against the signed text
 * length, and are converted to unsigned offsets only once they are known to be in range. rtrim,
 * ltrim and alltrim return views into the caller's text, so that text must outlive the result; the
 * other text results are strings of their own. Nothing here keeps state between calls.
 */
#include "runtime/format/strings.hpp"

#include <algorithm>

#include "runtime/text/codepage.hpp"

namespace rt::fmt {

namespace {
using Size = std::int64_t;

Size ssize(std::string_view s) { return static_cast<Size>(s.size()); }

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string substr(std::string_view s, Size start) { return substr(s, start, ssize(s)); }

// For "ABCDE", start -2 gives offset 3 and so "DE"; start -9 gives -4, which clamps to 0.
std::string substr(std::string_view s, Size start, Size count) {
    Size n = ssize(s);
    Size pos;
    if (start < 0) {
        pos = n + start;
        if (pos < 0) pos = 0;
    } else {
        pos = start > 0 ? start - 1 : 0;
    }
    // This check comes first so that n - pos is positive below. Comparing count with n - pos,
    // instead of adding it to pos, keeps a huge count from overflowing.
    if (pos >= n || count <= 0) return {};
    if (count > n - pos) count = n - pos;
    return std::string(s.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(count)));
}

std::string left(std::string_view s, Size n) {
    if (n <= 0) return {};
    return std::string(s.substr(0, static_cast<std::size_t>(std::min(n, ssize(s)))));
}

std::string right(std::string_view s, Size n) {
    if (n <= 0) return {};
    // Without this early return the unsigned subtraction below would wrap for an n longer than the
    // text.
    if (n >= ssize(s)) return std::string(s);
    return std::string(s.substr(s.size() - static_cast<std::size_t>(n)));
}

std::size_t at(std::string_view needle, std::string_view hay) {
    // find() reports an empty needle at offset 0, which would come out as position 1.
    if (needle.empty()) return 0;
    auto p = hay.find(needle);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t rat(std::string_view needle, std::string_view hay) {
    if (needle.empty()) return 0;
    auto p = hay.rfind(needle);
    return p == std::string_view::npos ? 0 : p + 1;
}

bool contains(std::string_view needle, std::string_view hay) {
    return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

// Scans left to right over s itself, so matches do not overlap and inserted text is not searched
// again. With s "aXbXcX", search "X", replace "-", start 2 and count 1, the first X is copied, the
// second becomes "-", and the tail "cX" follows: "aXb-cX".
std::string strtran(std::string_view s, std::string_view search, std::string_view replace, Size start, Size count) {
    // An empty search would match without moving pos and loop forever. It is tested before start,
    // so it returns s even when start is below 1.
    if (search.empty()) return std::string(s);
    if (start < 1) return {};
    std::string out;
    out.reserve(s.size());
    Size seen = 0, done = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        auto hit = s.find(search, pos);
        if (hit == std::string_view::npos) break;
        ++seen;
        out.append(s.substr(pos, hit - pos));
        if (seen >= start && (count < 0 || done < count)) {
            out.append(replace);
            ++done;
        } else {
            out.append(search);
        }
        pos = hit + search.size();
        // Nothing further can change once the quota is used, so the rest is copied in one piece
        // below. A count of 0 gets here at the start-th match, after that match was copied
        // unchanged.
        if (count >= 0 && done >= count && seen >= start) break;
    }
    out.append(s.substr(std::min(pos, s.size())));
    return out;
}

// pos must be clamped before del, whose limit is what remains after pos. Example: "ABCDE", start
// 2, del 3, insert "x" gives "A" + "x" + "E".
std::string stuff(std::string_view s, Size start, Size del, std::string_view insert) {
    Size n = ssize(s);
    Size pos = start > 0 ? start - 1 : 0;
    if (pos > n) pos = n;
    if (del < 0) del = 0;
    if (del > n - pos) del = n - pos;
    std::string out;
    out.reserve(static_cast<std::size_t>(n - del) + insert.size());
    out.append(s.substr(0, static_cast<std::size_t>(pos)));
    out.append(insert);
    out.append(s.substr(static_cast<std::size_t>(pos + del)));
    return out;
}

std::string padr(std::string_view s, Size n, char fill) {
    if (n <= 0) return {};
    if (ssize(s) >= n) return std::string(s.substr(0, static_cast<std::size_t>(n)));
    std::string out(s);
    out.append(static_cast<std::size_t>(n) - s.size(), fill);
    return out;
}

std::string padl(std::string_view s, Size n, char fill) {
    if (n <= 0) return {};
    if (ssize(s) >= n) return std::string(s.substr(0, static_cast<std::size_t>(n)));
    std::string out(static_cast<std::size_t>(n) - s.size(), fill);
    out.append(s);
    return out;
}

std::string padc(std::string_view s, Size n, char fill) {
    if (n <= 0) return {};
    if (ssize(s) >= n) return std::string(s.substr(0, static_cast<std::size_t>(n)));
    // "AB" padded to 5 has total 3: one fill byte on the left, two on the right.
    std::size_t total = static_cast<std::size_t>(n) - s.size();
    std::string out(total / 2, fill);
    out.append(s);
    out.append(total - total / 2, fill);
    return out;
}

std::string_view rtrim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

std::string_view ltrim(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_blank(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// The two sides differ: rtrim stops at a tab, so a tab at the end stays, while a leading one goes.
std::string_view alltrim(std::string_view s) { return ltrim(rtrim(s)); }

std::string trim_blanks(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    // A text of blanks only must leave here, because substr() throws when given npos as its start.
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string replicate(std::string_view s, Size n) {
    std::string out;
    if (n <= 0 || s.empty()) return out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (Size i = 0; i < n; ++i) out.append(s);
    return out;
}

std::string space(Size n) { return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), ' '); }

std::string minus(std::string_view a, std::string_view b) {
    std::string_view core = rtrim(a);
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(core);
    out.append(b);
    // The blanks cut from a are put back after b, so the result is always a.size() + b.size()
    // bytes long.
    out.append(a.size() - core.size(), ' ');
    return out;
}

std::string descend(std::string_view s) {
    std::string out(s);
    // The mask turns the 256 that byte 0 produces back into 0; 'A' (65) becomes 191. The unsigned
    // cast keeps bytes above 127 from counting as negative.
    for (char& c : out) c = static_cast<char>((256 - static_cast<unsigned char>(c)) & 0xFF);
    return out;
}

bool empty_text(std::string_view s) {
    for (char c : s)
        if (!is_blank(static_cast<unsigned char>(c))) return false;
    return true;
}

// Bytes are ordered by collation rank, not by value, and the first differing rank decides. At most
// one of the two trimming loops runs, and it stops at the other text's length, so "A  " and "A"
// come out equal under exact.
int compare(std::string_view a, std::string_view b, bool exact) {
    std::size_t la = a.size(), lb = b.size();
    if (exact) {
        while (la > lb && a[la - 1] == ' ') --la;
        while (lb > la && b[lb - 1] == ' ') --lb;
    }
    std::size_t n = std::min(la, lb);
    for (std::size_t i = 0; i < n; ++i) {
        int ra = collation_rank(static_cast<unsigned char>(a[i]));
        int rb = collation_rank(static_cast<unsigned char>(b[i]));
        if (ra != rb) return ra < rb ? -1 : 1;
    }
    if (la == lb) return 0;
    if (exact) return la < lb ? -1 : 1;
    // Not symmetric: "AB" against "ABC" gives -1, but "ABC" against "AB" gives 0. Swapping the
    // arguments therefore does not simply flip the sign.
    return lb > la ? -1 : 0;
}

bool isalpha_first(std::string_view s) { return !s.empty() && is_alpha(static_cast<unsigned char>(s[0])); }
bool isdigit_first(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
bool isupper_first(std::string_view s) { return !s.empty() && is_upper(static_cast<unsigned char>(s[0])); }
bool islower_first(std::string_view s) { return !s.empty() && is_lower(static_cast<unsigned char>(s[0])); }

}  // namespace rt::fmt
