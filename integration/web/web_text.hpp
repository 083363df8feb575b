// Texts of the web-service clients: values put into requests (XML-escaped, percent-encoded), elements of replies
// found by their local name, the code-page conversion of what the services send, and the request logs with their
// credentials masked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

// A code page 852 value for a UTF-8 XML body: converted, & < > " ' escaped, control bytes other than tab, CR and LF
// replaced by "?".
std::string xml_value(std::string_view cp852);
// A code page 852 value for a path segment or query of a URL: converted to UTF-8 and every byte but the unreserved
// ones (letters, digits, "-", ".", "_", "~") percent-encoded.
std::string url_value(std::string_view cp852);

// The XML entities (the five named ones and numeric references) decoded once.
std::string decode_entities(std::string_view text);
// The content of the first element of that local name ("valid" finds <valid>, <ns2:valid>), as it stands; nullopt
// when there is none. An empty element (<a/>) is "". Works on a multipart body too, as it only scans the text.
std::optional<std::string> element_content(std::string_view body, std::string_view local_name);
// The content with its entities decoded once; "" when there is no such element.
std::string element_text(std::string_view body, std::string_view local_name);
// A field of the company register's report (the report already unescaped): the text after the first "name>" up to
// the next "</", entities decoded once; nullopt when the name is not there.
std::optional<std::string> report_field(std::string_view report, std::string_view name);

// UTF-8 to code page 852; what is not UTF-8 or has no place in the code page becomes "?". Never fails.
std::string from_utf8(std::string_view utf8);

// Every occurrence of each non-empty secret, and of its XML-escaped and percent-encoded forms, replaced by
// asterisks of the same length.
std::string masked(std::string text, const std::vector<std::string>& secrets);

// WRITERESP: the text written to a file of the current folder (created private to its owner, 0600), every "><"
// broken into ">" LF "<" so that each element stands on its own line, with the secrets masked first. False when
// the file cannot be written.
bool WRITERESP(std::string_view file, std::string_view text, const std::vector<std::string>& secrets);
// The credentials of the settings that a log must never show: the company register's keys (GUSLOG, BIRTESTKEY),
// the business register's token, the shop's password and today's shop key.
std::vector<std::string> known_credentials();

// Lower-case hexadecimal SHA-1 and SHA-512 digests.
std::string sha1_hex(std::string_view data);
std::string sha512_hex(std::string_view data);
// The shop's key for a password (code page 852) on a day: SHA-1 of the date (YYYYMMDD) followed by SHA-1 of the
// password's UTF-8 text.
std::string shop_key(std::string_view password, std::string_view yyyymmdd);

}  // namespace hr
