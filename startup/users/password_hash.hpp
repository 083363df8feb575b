// Password hashes: the suite's legacy checksum, which the shared tables and the other modules use, and the Argon2id
// hash this module keeps beside it. The checksum is trivially reversible and collides easily; it is kept only
// because the stored files need it. Nothing here logs or reports a password.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hr {

// H_CHKSUM: the password padded with blanks or cut to 11 characters; the sum of position times (code - 23), times
// (the user number's value + 1). A missing password gives 0, the empty one 594 x (number + 1).
long H_CHKSUM(const std::optional<std::string_view>& password, std::string_view user_number);

// The value kept in a legacy hash field when the legacy field must not let anyone in: every password's checksum
// is at least 594, and only a missing password gives 0.
inline constexpr long kNoLegacyHash = 1;

// The encoded Argon2id hash of the whole text (libsodium crypto_pwhash_str with the interactive limits); nullopt
// when it cannot be made (out of memory).
std::optional<std::string> password_hash(std::string_view text);
// Whether an encoded hash verifies the text. An empty or malformed hash verifies nothing.
bool password_verify(std::string_view encoded, std::string_view text);

// Whether the function of that name (as the call stack names it) takes, asks for or hashes a password: the error
// report never writes the arguments of an error raised inside one. The one list; each of them opens a frame of
// its name, also when C++ calls it.
bool handles_password(std::string_view function_name);

}  // namespace hr
