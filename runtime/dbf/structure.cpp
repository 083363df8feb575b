/*
 * Turns a field list into the bytes of a DBF header and back, and field values into their
 * fixed-width text in a record and back. validate_fields normalises the list in place and has to
 * run before build_header, which copies names and lengths without checking them; parse_header does
 * its own checks, since its bytes come from a file. encode_number refuses a value that is too
 * wide, while the decoders answer unreadable text with 0, false or the empty date. The functions
 * share no state.
 */
#include "runtime/dbf/structure.hpp"

#include "runtime/dbf/error.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rt::dbf {

namespace {
// Low byte first. The casts matter where char is signed: 0x83 would otherwise widen to a negative
// number and spoil the upper bits. The offset is not checked here; parse_header tests the size
// before it reads.
std::uint16_t get16(std::string_view b, std::size_t o) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[o]) | (static_cast<unsigned char>(b[o + 1]) << 8));
}
std::uint32_t get32(std::string_view b, std::size_t o) {
    return static_cast<std::uint32_t>(get16(b, o)) | (static_cast<std::uint32_t>(get16(b, o + 2)) << 16);
}
void put16(std::string& b, std::size_t o, unsigned v) {
    b[o] = static_cast<char>(v & 0xFF);
    b[o + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t o, std::uint32_t v) {
    put16(b, o, v & 0xFFFF);
    put16(b, o + 2, v >> 16);
}
[[noreturn]] void bad_field(const std::string& file, const FieldDef& f, const std::string& why) {
    throw DbError(EG_ARG, 0, 0, file, "create", "Bad field " + f.name + ": " + why);
}
}  // namespace

// Goes by the fields, not by the version byte: Table::open looks for a memo file only when an M
// field exists.
bool Header::has_memo() const {
    for (const auto& f : fields)
        if (f.type == 'M') return true;
    return false;
}

void validate_fields(std::vector<FieldDef>& fields, const std::string& file) {
    if (fields.empty()) throw DbError(EG_ARG, 0, 0, file, "create", "No fields");
    if (fields.size() > kMaxFields) throw DbError(EG_LIMIT, 0, 0, file, "create", "Too many fields");
    // Offset 0 is the deletion flag, so the first field starts at 1.
    int off = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto& f = fields[i];
        std::string up;
        for (char c : f.name) up += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        while (!up.empty() && up.back() == ' ') up.pop_back();
        f.name = up;
        if (f.name.empty() || f.name.size() > 10) bad_field(file, f, "name must have 1 to 10 characters");
        for (char c : f.name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                bad_field(file, f, "bad character in name");
        // Compares names already upper-cased and trimmed, so "abc" and "ABC " clash.
        for (std::size_t j = 0; j < i; ++j)
            if (fields[j].name == f.name) bad_field(file, f, "name used twice");
        f.type = static_cast<char>(f.type >= 'a' && f.type <= 'z' ? f.type - 32 : f.type);
        switch (f.type) {
            case 'C':
                if (f.len < 1 || f.len > 65535) bad_field(file, f, "length");
                f.dec = 0;
                break;
            case 'N':
                if (f.len < 1 || f.len > 255) bad_field(file, f, "length");
                // Decimals need room for the point and one digit before it: length 5 allows at
                // most 3, as in 9.999.
                if (f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2)) bad_field(file, f, "decimals");
                break;
            case 'D':
                f.len = 8;
                f.dec = 0;
                break;
            case 'L':
                f.len = 1;
                f.dec = 0;
                break;
            case 'M':
                f.len = 10;
                f.dec = 0;
                break;
            default: bad_field(file, f, "unknown type");
        }
        // Checking the sum after each field keeps it far from overflowing and within the header's
        // 16-bit record length. A single C field of 65535 passes its own check, but with the
        // deletion flag it makes 65536 and is refused here.
        f.offset = off;
        off += f.len;
        if (off > 65535) throw DbError(EG_LIMIT, 0, 0, file, "create", "Record too long");
    }
}

std::string build_header(const std::vector<FieldDef>& fields, std::uint32_t records, Date updated) {
    // Fixed part, one 32-byte descriptor per field, two closing bytes. 2046 fields give 65506; one
    // more would give 65538, too much for the 16-bit length at offset 8.
    std::size_t hlen = 32 + 32 * fields.size() + 2;
    std::string h(hlen, '\0');
    bool memo = false;
    int rlen = 1;
    for (const auto& f : fields) {
        memo |= f.type == 'M';
        rlen += f.len;
    }
    h[0] = static_cast<char>(memo ? 0x83 : 0x03);
    Ymd d = updated.ymd();
    // One byte counts the years from 1900, and parse_header adds them back: 2024 is stored as 124.
    h[1] = static_cast<char>((d.year - 1900) & 0xFF);
    h[2] = static_cast<char>(d.month);
    h[3] = static_cast<char>(d.day);
    put32(h, 4, records);
    put16(h, 8, static_cast<unsigned>(hlen));
    put16(h, 10, static_cast<unsigned>(rlen));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        std::size_t o = 32 + 32 * i;
        // At most 10 of the 11 name bytes are filled, so a zero always ends the name.
        std::memcpy(&h[o], f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        h[o + 11] = f.type;
        // A character field has no decimals, so that byte carries the high part of its length: 300
        // is stored as 44 and 1, read back as 44 + 256 * 1.
        if (f.type == 'C') {
            h[o + 16] = static_cast<char>(f.len & 0xFF);
            h[o + 17] = static_cast<char>((f.len >> 8) & 0xFF);
        } else {
            h[o + 16] = static_cast<char>(f.len);
            h[o + 17] = static_cast<char>(f.dec);
        }
    }
    h[hlen - 2] = 0x0D;
    h[hlen - 1] = 0x00;
    return h;
}

Header parse_header(std::string_view b, const std::string& file) {
    if (b.size() < kHeaderFixed) throw_corrupt(file, "shorter than a table header");
    Header h;
    h.version = static_cast<std::uint8_t>(b[0]);
    // Only the low three bits are compared, so both 0x03 and 0x83 (with memo) pass.
    if ((h.version & 0x07) != 0x03) throw_corrupt(file, "not a DBF table (version byte)");
    h.year = 1900 + static_cast<unsigned char>(b[1]);
    h.month = static_cast<unsigned char>(b[2]);
    h.day = static_cast<unsigned char>(b[3]);
    h.records = get32(b, 4);
    h.header_len = get16(b, 8);
    h.record_len = get16(b, 10);
    // The least that can hold the fixed part, one descriptor and the end mark: 65 bytes. Together
    // with the next check it keeps the descriptor reads below inside b.
    if (h.header_len < 32 + 32 + 1) throw_corrupt(file, "header length too small");
    if (b.size() < h.header_len) throw_corrupt(file, "header cut short");
    int off = 1;
    // Ends at the 0x0D mark or where no whole descriptor is left, so a header lacking the mark is
    // still read within its length.
    for (std::size_t o = 32; o + 32 <= h.header_len; o += 32) {
        if (static_cast<unsigned char>(b[o]) == 0x0D) break;
        FieldDef f;
        std::size_t n = 0;
        while (n < 11 && b[o + n] != '\0') ++n;
        f.name = trim_right(b.substr(o, std::min<std::size_t>(n, 10)));
        f.type = b[o + 11];
        if (f.type >= 'a' && f.type <= 'z') f.type = static_cast<char>(f.type - 32);
        int lo = static_cast<unsigned char>(b[o + 16]), hi = static_cast<unsigned char>(b[o + 17]);
        switch (f.type) {
            case 'C': f.len = lo + 256 * hi; break;
            // F fields become N here, so the rest of the code meets a single numeric type.
            case 'N':
            case 'F':
                f.type = 'N';
                f.len = lo;
                f.dec = hi;
                break;
            case 'D':
            case 'L':
            case 'M': f.len = lo; break;
            default: throw_corrupt(file, "field " + f.name + " has an unknown type");
        }
        if (f.len <= 0) throw_corrupt(file, "field " + f.name + " has length 0");
        if ((f.type == 'D' && f.len != 8) || (f.type == 'L' && f.len != 1) || (f.type == 'M' && f.len != 10))
            throw_corrupt(file, "field " + f.name + " has a wrong length for its type");
        if (f.name.empty()) throw_corrupt(file, "field without a name");
        f.offset = off;
        off += f.len;
        h.fields.push_back(std::move(f));
    }
    if (h.fields.empty()) throw_corrupt(file, "no fields");
    // A record longer than its fields is accepted, the extra bytes belonging to no field; a
    // shorter one would make the last fields reach into the next record.
    if (off > h.record_len) throw_corrupt(file, "record length smaller than its fields");
    return h;
}

std::string trim_right(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

// The length counts bytes, not characters, so a multi-byte character can be cut in two.
std::string encode_char(std::string_view v, int len) {
    std::string s(v.substr(0, static_cast<std::size_t>(len)));
    s.resize(static_cast<std::size_t>(len), ' ');
    return s;
}

namespace {

// The first 15 significant digits of a > 0, correctly rounded, and its decimal exponent (a = 0.d1d2... * 10^exp10).
// Scaled in extended precision where the result is beyond doubt; printf decides the rest.
void significant_digits(double a, char digits[15], int& exp10) {
    static const long double p10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L, 1e10L,
                                      1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L};
    // Within this range the power needed, 14 - e, stays in the table: 1e-5 starts with the
    // estimate e = -6 and so k = 20, the last entry.
    if (a >= 1e-5 && a < 1e15) {
        int bin = 0;
        std::frexp(a, &bin);                                                    // a = f * 2^bin, f in [0.5, 1)
        // The estimate uses the power of two below a, so it can be one too low. For a = 10, bin is
        // 4 and e is 0; m reaches 1e15, e becomes 1, and k = 13 gives 1e14, which has the 15
        // digits wanted.
        int e = static_cast<int>(std::floor((bin - 1) * 0.30102999566398120));  // close; corrected below
        long double m = 0;
        for (int tries = 0; tries < 3; ++tries) {
            int k = 14 - e;
            if (k < 0 || k > 20) break;
            m = static_cast<long double>(a) * p10[k];
            if (m >= 1e15L) {
                ++e;
            } else if (m < 1e14L) {
                --e;
            } else {
                auto n = static_cast<std::uint64_t>(m);  // m is positive: the whole part
                long double frac = m - static_cast<long double>(n);
                // The product is itself rounded, so near one half it cannot tell which way to go;
                // printf works from the exact binary value.
                if (frac > 0.4999L && frac < 0.5001L) break;  // too close to call
                if (frac > 0.5L) ++n;
                // Rounding up can yield a 16th digit: 999999999999999.75 becomes 10^15, kept as
                // 100000000000000 with the exponent one higher.
                if (n == 1000000000000000ull) {
                    n = 100000000000000ull;
                    ++e;
                }
                for (int i = 14; i >= 0; --i) {
                    digits[i] = static_cast<char>('0' + n % 10);
                    n /= 10;
                }
                exp10 = e + 1;
                return;
            }
        }
    }
    char buf[64];
    // The digits sit at 0 and 2 to 15, the exponent's sign at 17. One is added because the result
    // is read as 0.d1d2..., not d1.d2...
    std::snprintf(buf, sizeof buf, "%.14e", a);  // d.dddddddddddddde+XX
    digits[0] = buf[0];
    for (int i = 2; i < 16; ++i) digits[i - 1] = buf[i];
    exp10 = std::atoi(buf + 17) + 1;
}

}  // namespace

std::optional<std::string> encode_number(double v, int len, int dec) {
    if (!std::isfinite(v) || len < 1 || dec < 0) return std::nullopt;
    // Round on the decimal value: first to 15 significant digits (what the binary value stands for), then half away
    // from zero at `dec` decimals on those digits.
    bool neg = v < 0;
    double a = std::fabs(v);
    char digits[15];
    int exp10 = 0;  // value = 0.d1d2d3... * 10^exp10
    if (a != 0) significant_digits(a, digits, exp10);
    // Positions outside the 15 digits read as '0', which supplies leading and trailing zeros; for
    // a == 0 the unset array is not touched.
    auto digit = [&](int k) { return a != 0 && k >= 0 && k < 15 ? digits[k] : '0'; };
    // integer and fraction digits, from the first integer digit (or the first decimal) to the last decimal
    const int start = std::min(0, exp10);
    const int count = exp10 + dec - start;
    // Keeps the loop below inside all: the carry slot and at most 400 digits.
    if (count > 400) return std::nullopt;
    char all[402];
    int n = 1;  // all[0] is room for a carry
    all[0] = '0';
    for (int k = start; k < exp10 + dec; ++k) all[n++] = digit(k);
    if (n == 1) all[n++] = '0';
    // 2.675 with 2 decimals has the digits 2675 and exp10 1, so digit(3) is '5' and 267 becomes
    // 268, although the binary value lies slightly below 2.675. The carry stops at all[0] at the
    // latest, as that starts as '0': 9.99 with 1 decimal turns 099 into 100, written 10.0.
    if (digit(exp10 + dec) >= '5') {
        int i = n - 1;
        while (all[i] == '9') all[i--] = '0';
        ++all[i];
    }
    // the integer part without leading zeros (one kept), then the decimals
    const int int_end = n - dec;
    int from = 0;
    while (from + 1 < int_end && all[from] == '0') ++from;
    // A value that rounds to zero loses its sign: -0.004 with 2 decimals gives 0.00.
    bool zero = from + 1 == int_end && all[from] == '0';
    for (int i = int_end; zero && i < n; ++i) zero = all[i] == '0';
    const bool minus = neg && !zero;
    const int width = (minus ? 1 : 0) + (int_end - from) + (dec > 0 ? dec + 1 : 0);
    if (width > len) return std::nullopt;
    std::string s(static_cast<std::size_t>(len), ' ');
    char* out = s.data() + (len - width);
    if (minus) *out++ = '-';
    for (int i = from; i < int_end; ++i) *out++ = all[i];
    if (dec > 0) {
        *out++ = '.';
        for (int i = int_end; i < n; ++i) *out++ = all[i];
    }
    return s;
}

std::string encode_date(Date d) {
    if (d.empty()) return std::string(8, ' ');
    Ymd y = d.ymd();
    int year = y.year % 10000;
    if (year < 0) {
        char b[16];
        std::snprintf(b, sizeof b, "%04d%02d%02d", year, y.month, y.day);
        return std::string(b, 8);
    }
    char buf[8] = {static_cast<char>('0' + year / 1000),       static_cast<char>('0' + year / 100 % 10),
                   static_cast<char>('0' + year / 10 % 10),    static_cast<char>('0' + year % 10),
                   static_cast<char>('0' + y.month / 10 % 10), static_cast<char>('0' + y.month % 10),
                   static_cast<char>('0' + y.day / 10 % 10),   static_cast<char>('0' + y.day % 10)};
    return std::string(buf, 8);
}

char encode_logical(bool v) { return v ? 'T' : 'F'; }

std::string encode_memo_ptr(std::uint32_t block, int len) {
    if (block == 0) return std::string(static_cast<std::size_t>(len), ' ');
    std::string s = std::to_string(block);
    // Keeps the last digits when the number is too long. In the 10 bytes of an M field nothing is
    // lost, since the largest block number, 4294967295, has 10 digits.
    if (static_cast<int>(s.size()) >= len) return s.substr(s.size() - static_cast<std::size_t>(len));
    return std::string(static_cast<std::size_t>(len) - s.size(), ' ') + s;
}

double decode_number(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    std::string clean;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) clean += t[i++];
    bool any = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        clean += t[i++];
        any = true;
    }
    // A decimal comma is read like a point. Reading stops at the first character that does not
    // fit, so "12AB" gives 12.
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        ++i;
        clean += '.';
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            clean += t[i++];
            any = true;
        }
    }
    if (!any) return 0;  // blanks, asterisks
    double v = std::strtod(clean.c_str(), nullptr);
    // Turns the negative zero that strtod returns for "-0.00" into plain 0.
    return v == 0 ? 0.0 : v;
}

Date decode_date(std::string_view t) {
    if (t.size() < 8) return Date();
    int y = 0, m = 0, d = 0;
    // Blanks fail this test and so give the empty date. Only digits are checked here; whether the
    // month and day exist is left to from_ymd.
    for (int i = 0; i < 8; ++i)
        if (t[static_cast<std::size_t>(i)] < '0' || t[static_cast<std::size_t>(i)] > '9') return Date();
    for (int i = 0; i < 4; ++i) y = y * 10 + (t[static_cast<std::size_t>(i)] - '0');
    m = (t[4] - '0') * 10 + (t[5] - '0');
    d = (t[6] - '0') * 10 + (t[7] - '0');
    return Date::from_ymd(y, m, d);
}

bool decode_logical(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

std::uint32_t decode_memo_ptr(std::string_view t) {
    std::uint64_t v = 0;
    bool any = false;
    for (char c : t) {
        // Blanks and zero bytes before the number are skipped, and one after it ends the reading:
        // "  12 x" gives 12, but "12x" gives 0.
        if (c == ' ' || c == '\0') {
            if (any) break;
            continue;
        }
        if (c < '0' || c > '9') return 0;
        v = v * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the text is;
        // 4294967296 already gives 0.
        if (v > 0xFFFFFFFFu) return 0;
        any = true;
    }
    return static_cast<std::uint32_t>(v);
}

}  // namespace rt::dbf
