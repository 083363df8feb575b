/*
 * Computes and checks both kinds of password hash: a small checksum bound to the user's number,
 * and salted Argon2id strings from libsodium. Both Argon2id functions initialise the library
 * first, and the lookup of function names is independent of them.
 */
#include "startup/users/password_hash.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

namespace {

void init_sodium() {
    // sodium_init gives 1 when already initialised, so only a negative result is a failure. The
    // static makes it run once.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

bool handles_password(std::string_view function_name) {
    static constexpr std::array<std::string_view, 18> kNames = {
        "H_CHKSUM", "PASSWORD_HASH", "PASSWORD_VERIFY", "H_GETBOXED",  "H_CHECK",       "UZYTKOWNIK",
        "HASLO",    "HASLO0",        "USTHASLO",        "CHKPASSWD",   "SPRHASLO",      "H_SETPASSWD",
        "ADMIPASS", "CHECKOUTDATE",  "CHECKPASSWD",     "WRITEPASSWD", "WRITE_HISTORY", "MIGRATE_HISTORY"};
    const std::string name = rt::upper(rt::fmt::alltrim(function_name));
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

long H_CHKSUM(const std::optional<std::string_view>& password, std::string_view user_number) {
    RT_PROC("H_CHKSUM");
    if (!password) return 0;
    long sum = 0;
    // "A" has code 65: 1 x 42 plus 9 for each of positions 2 to 11 (585) makes 627; user 12 gets
    // 627 x 13 = 8151.
    for (std::size_t i = 0; i < 11; ++i) {
        const unsigned char c = i < password->size() ? static_cast<unsigned char>((*password)[i]) : ' ';
        sum += static_cast<long>(i + 1) * (static_cast<long>(c) - 23);
    }
    return sum * (static_cast<long>(rt::fmt::val(user_number).value) + 1);
}

// Each call draws a new salt, so equal texts give different strings; compare through
// password_verify only.
std::optional<std::string> password_hash(std::string_view text) {
    RT_PROC("PASSWORD_HASH");
    init_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, text.data(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(out);
}

bool password_verify(std::string_view encoded, std::string_view text) {
    RT_PROC("PASSWORD_VERIFY");
    init_sodium();
    // Table fields come padded with blanks, and libsodium needs a zero-terminated string.
    std::string e(rt::fmt::alltrim(encoded));
    if (e.empty() || e.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(e.c_str(), text.data(), text.size()) == 0;
}

}  // namespace hr
