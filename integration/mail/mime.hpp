// The message as it goes to the server: RFC 5322 headers, multipart/mixed (RFC 2045-2049) with the body as
// text/plain in ISO-8859-2 quoted-printable and each attachment in Base64 under its file name; the subject and
// the names as RFC 2047 encoded words; X-Priority and Importance.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

struct MimeAttachment {
    std::string name;  // ISO-8859-2
    std::string data;
};

struct MimeMessage {
    std::string from;
    std::vector<std::string> to;
    std::string subject;  // ISO-8859-2; CR and LF are dropped
    std::string body;     // ISO-8859-2, lines separated by CR LF or LF
    std::vector<MimeAttachment> attachments;
    int priority = 3;  // 1 high, 3 normal
    std::time_t date = 0;
    std::string host = "localhost";  // right side of the Message-ID
};

// The whole message, lines ending in CR LF.
std::string build_mime(const MimeMessage& m);

// Quoted-printable (RFC 2045) of text with CR LF or LF line ends, lines of at most 76 characters.
std::string quoted_printable(std::string_view text);
// An RFC 2047 encoded header text ("=?ISO-8859-2?Q?...?=" words, folded) when it needs one, else the text.
std::string encoded_words(std::string_view text);

}  // namespace hr
