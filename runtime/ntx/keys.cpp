// Key bytes of numeric, date and logical values, and the key order.
#include "runtime/ntx/ntx.hpp"
#include "runtime/text/codepage.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace rt::ntx {

// Turns numbers and dates into fixed-width text whose plain byte order matches their value order,
// and turns numeric keys back into numbers. A double is rounded in decimal, padded to the field
// width, then passed to numeric_key_from_str, which recodes negatives; numeric_key_value reverses
// that recoding. Character keys are ordered by collation instead. The rest maps errno values to
// DOS codes, sizes pages and packs keys for building.
NtxError::NtxError(Kind kind, const std::string& file, const std::string& what, int os_code)
    : std::runtime_error(file + ": " + what), kind_(kind), file_(file), os_code_(os_code) {}

// Several errno values share one code, so the result cannot be turned back into the original
// errno.
int dos_error_code(int e) {
    switch (e) {
        case ENOENT: return 2;
        case ENOTDIR: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS: return 5;
        case EBADF: return 6;
        case ENOMEM: return 8;
        case EAGAIN:
        case EDEADLK: return 33;
        case EBUSY: return 32;
        case EEXIST: return 80;
        case ENOSPC: return 112;
        case EIO: return 29;
        default: return 31;  // general failure
    }
}

namespace {

// Digits of |v| rounded half away from zero to `decimals` places, judged on the value's 15 significant decimal
// digits so that 4500.005 rounds up although its binary value lies just below the half.
std::string round_decimal(double v, int decimals) {
    v = std::fabs(v);
    if (v == 0) return decimals > 0 ? "0." + std::string(decimals, '0') : "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", v);  // d.dddddddddddddde[+-]xx
    std::string digits;
    digits += buf[0];
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9') digits += *p++;
    int exp = std::atoi(p + 1);
    // The value is 0.digits * 10^(exp+1); the integer part has exp+1 digits.
    int int_digits = exp + 1;
    // For 4500.005 with 2 decimals, exp is 3 and keep is 6; digits[6] is '5', so "450000" becomes
    // "450001", giving 4500.01.
    int keep = int_digits + decimals;  // digits kept before rounding
    std::string kept;
    // The first significant digit lies at least one place beyond the rounding position, so the
    // value is below a tenth of the last unit and cannot round up.
    if (keep < 0) return decimals > 0 ? "0." + std::string(decimals, '0') : "0";
    bool round_up = keep < int(digits.size()) && digits[keep] >= '5';
    kept = digits.substr(0, std::min<std::size_t>(keep, digits.size()));
    while (int(kept.size()) < keep) kept += '0';
    if (round_up) {
        int i = int(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
        }
        // The carry ran off the front: 9.99 to 1 decimal turns "99" into "00", then "100" with two
        // integer digits. An empty kept also lands here, so 0.005 to 2 decimals gives 0.01.
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++int_digits;
        }
    }
    // kept holds int_digits integer digits (maybe fewer than 1 when the value is below 1) then the decimals.
    std::string ip, fp;
    if (int_digits <= 0) {
        ip = "0";
        fp = std::string(-int_digits, '0') + kept;
    } else {
        ip = kept.substr(0, int_digits);
        fp = kept.substr(int_digits);
    }
    fp = fp.substr(0, decimals);
    while (int(fp.size()) < decimals) fp += '0';
    std::size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    return decimals > 0 ? ip + "." + fp : ip;
}

}  // namespace

std::string numeric_key(double value, int size, int decimals) {
    if (size <= 0) return {};
    if (decimals < 0) decimals = 0;
    // Must precede round_decimal, which expects digits and an exponent in the printed value.
    if (!std::isfinite(value)) return std::string(size, '*');
    std::string digits = round_decimal(value, decimals);
    // A negative that rounds to zero loses its sign, so -0.001 with 2 decimals gets the same key
    // as 0.
    bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
    std::string text = (negative ? "-" : "") + digits;
    if (int(text.size()) > size) return std::string(size, '*');
    text.insert(0, size - text.size(), ' ');
    return numeric_key_from_str(text);
}

// Negative digits map to 0x2C minus the digit, so larger magnitudes sort lower: "  -7" becomes
// ",,,%" and "  -8" becomes ",,,$". Both sort below any key starting with '0'.
std::string numeric_key_from_str(std::string_view str_text) {
    std::string k(str_text);
    if (k.find('*') != std::string::npos) return k;
    bool negative = k.find('-') != std::string::npos;
    for (auto& c : k) {
        if (c == ' ' || c == '-')
            c = '0';
        else if (negative && c >= '0' && c <= '9')
            c = char(0x2C - (c - '0'));
    }
    if (negative) {
        // the leading blanks and the sign became "0" and are digits too
        for (auto& c : k)
            if (c == '0') c = ',';
    }
    return k;
}

double numeric_key_value(std::string_view key) {
    // Only an all-asterisk key counts as overflow, since '*' is also the digit 2 in a negative
    // key.
    if (key.empty() || key.find_first_not_of('*') == std::string_view::npos) return 0;  // too wide for STR()
    bool negative = key[0] == ',' || (key[0] >= '#' && key[0] < '0');
    std::string text;
    for (char c : key) {
        if (c == '.')
            text += '.';
        else if (negative && c >= '#' && c <= ',')
            text += char('0' + (0x2C - c));
        else
            text += c;
    }
    double v = std::strtod(text.c_str(), nullptr);
    return negative ? -v : v;
}

// Blank or wrongly sized text becomes eight spaces, which sort before digits.
std::string date_key(std::string_view dtos_text) {
    if (dtos_text.size() != 8 || dtos_text.find_first_not_of(' ') == std::string_view::npos) return std::string(8, ' ');
    return std::string(dtos_text);
}

int compare_keys(KeyType type, std::string_view a, std::string_view b) {
    if (type == KeyType::Character) return collate_compare(a, b);
    std::size_t n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Each slot costs the key, 8 bytes of child and recno, and a 2-byte offset; one slot is kept spare
// and the result is made even. Key size 20 gives 34 - 1 = 33, so 32.
int max_keys_for(int key_size) {
    int m = 1020 / (key_size + 10) - 1;
    if (m % 2) --m;
    return m;
}

KeyList::KeyList(int key_size) : key_size_(key_size) {}

void KeyList::reserve(std::size_t n) {
    bytes_.reserve(n * key_size_);
    recnos_.reserve(n);
}

// Short keys are blank-padded and long ones cut, so key i stays at i * key_size_, matching
// recnos_[i].
void KeyList::add(std::string_view key, std::uint32_t recno) {
    std::size_t at = bytes_.size();
    bytes_.resize(at + key_size_, ' ');
    std::memcpy(bytes_.data() + at, key.data(), std::min<std::size_t>(key.size(), key_size_));
    recnos_.push_back(recno);
}

}  // namespace rt::ntx
