#include "startup/users/password_hash.hpp"

#include <sodium.h>

#include <cstdlib>
#include <stdexcept>

#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"

namespace hr {

namespace {

void init_sodium() {
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

long H_CHKSUM(const std::optional<std::string_view>& password, std::string_view user_number) {
    if (!password) return 0;
    long sum = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        const unsigned char c = i < password->size() ? static_cast<unsigned char>((*password)[i]) : ' ';
        sum += static_cast<long>(i + 1) * (static_cast<long>(c) - 23);
    }
    return sum * (static_cast<long>(rt::fmt::val(user_number).value) + 1);
}

std::optional<std::string> password_hash(std::string_view text) {
    init_sodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, text.data(), text.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(out);
}

bool password_verify(std::string_view encoded, std::string_view text) {
    init_sodium();
    std::string e(rt::fmt::alltrim(encoded));
    if (e.empty() || e.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(e.c_str(), text.data(), text.size()) == 0;
}

}  // namespace hr
