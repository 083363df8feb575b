/*
 * Builds the complete text of a mail message in memory, ready to be passed to an SMTP client.
 * build_mime writes the headers, then the body through quoted_printable, then each attachment
 * through base64_encode, with one random boundary between the parts. Subject and attachment names
 * go through encoded_words, which leaves plain ASCII text as it is. Nothing is kept between calls;
 * dot stuffing is left to the sending side.
 */
#include "integration/mail/mime.hpp"

#include <sodium.h>

#include <array>
#include <cstdio>

#include "integration/smtp/smtp_client.hpp"

namespace hr {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The braces list three characters, so 0xB1 gives the string "=B1".
std::string hex_byte(unsigned char b) { return {'=', kHex[b >> 4], kHex[b & 15]}; }

std::string random_hex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string out;
    for (unsigned char b : raw) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Bytes from 127 up and control characters other than tab cannot stand in a header. Text that
// contains "=?" is encoded too, or a reader could take it for an encoded word.
bool needs_encoding(std::string_view s) {
    for (unsigned char b : s)
        if (b >= 127 || (b < 32 && b != '\t')) return true;
    return s.find("=?") != std::string_view::npos;
}

std::string rfc5322_date(std::time_t t) {
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_gmtoff is in seconds east of UTC. The sign is printed on its own and the rest from the
    // absolute value: -12600 gives -210 minutes and "-0330".
    const long off = tm.tm_gmtoff / 60;
    std::array<char, 64> buf{};
    std::snprintf(buf.data(), buf.size(), "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday % 7],
                  tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  off < 0 ? '-' : '+', (off < 0 ? -off : off) / 60, (off < 0 ? -off : off) % 60);
    return buf.data();
}

}  // namespace

std::string quoted_printable(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    // The "<=" lets a text ending in LF run one last round on an empty line, which ends the loop;
    // "a\n" gives "a\r\n".
    while (i <= text.size()) {
        auto end = text.find('\n', i);
        const bool last = end == std::string_view::npos;
        std::string_view line = text.substr(i, last ? std::string_view::npos : end - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string enc;
        std::size_t col = 0;
        for (std::size_t k = 0; k < line.size(); ++k) {
            const auto b = static_cast<unsigned char>(line[k]);
            const bool at_end = k + 1 == line.size();
            std::string piece;
            // A blank or tab at the end of a line is written as =20 or =09, because mail transport
            // may strip it there.
            if (b == '=' || b >= 127 || (b < 32 && b != '\t') || ((b == ' ' || b == '\t') && at_end))
                piece = hex_byte(b);
            else
                piece = std::string(1, static_cast<char>(b));
            // A soft break keeps each line within 76 characters (the "=" counted).
            if (col + piece.size() > 75) {
                enc += "=\r\n";
                col = 0;
            }
            enc += piece;
            col += piece.size();
        }
        out += enc;
        if (last) break;
        out += "\r\n";
        i = end + 1;
    }
    return out;
}

// Folds into several encoded words joined by CR LF and a blank; a reader drops that gap between
// neighbouring words, so the text comes back unbroken.
std::string encoded_words(std::string_view text) {
    if (!needs_encoding(text)) return std::string(text);
    std::string out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        if (!out.empty()) out += "\r\n ";
        out += "=?ISO-8859-2?Q?" + word + "?=";
        word.clear();
    };
    for (unsigned char b : text) {
        std::string piece;
        // "_" stands for a blank in Q encoding, so a real underscore falls through to hex_byte and
        // becomes =5F.
        if (b == ' ')
            piece = "_";
        else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '!' || b == '*' ||
                 b == '+' || b == '-' || b == '/')
            piece = std::string(1, static_cast<char>(b));
        else
            piece = hex_byte(b);
        // An encoded word is at most 75 characters with its 17 of framing.
        if (word.size() + piece.size() > 58) flush();
        word += piece;
    }
    flush();
    return out;
}

std::string build_mime(const MimeMessage& m) {
    // "=_" cannot occur in quoted-printable or Base64 output, so no encoded part can contain this
    // boundary.
    const std::string boundary = "=_part_" + random_hex(12);
    std::string subject;
    for (char ch : m.subject)
        if (ch != '\r' && ch != '\n') subject += ch;
    std::string to;
    for (const std::string& a : m.to) to += (to.empty() ? "" : ",\r\n ") + a;
    std::string s;
    s += "From: " + m.from + "\r\n";
    s += "To: " + to + "\r\n";
    s += "Subject: " + encoded_words(subject) + "\r\n";
    s += "Date: " + rfc5322_date(m.date) + "\r\n";
    s += "Message-ID: <" + random_hex(16) + "@" + m.host + ">\r\n";
    s += "MIME-Version: 1.0\r\n";
    s += m.priority == 1 ? "X-Priority: 1\r\nImportance: High\r\n" : "X-Priority: 3\r\nImportance: Normal\r\n";
    s += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    s += "\r\nThis is a message in MIME format.\r\n";
    s += "\r\n--" + boundary + "\r\n";
    s += "Content-Type: text/plain; charset=ISO-8859-2\r\n";
    s += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    s += quoted_printable(m.body) + "\r\n";
    for (const MimeAttachment& a : m.attachments) {
        std::string name;
        // Quotes and backslashes would end or alter the quoted parameter, and control characters
        // could break the header line, so they are left out.
        for (char ch : a.name)
            if (ch != '"' && ch != '\\' && static_cast<unsigned char>(ch) >= 32) name += ch;
        const std::string enc = encoded_words(name);
        s += "--" + boundary + "\r\n";
        s += "Content-Type: application/octet-stream; name=\"" + enc + "\"\r\n";
        s += "Content-Transfer-Encoding: base64\r\n";
        s += "Content-Disposition: attachment; filename=\"" + enc + "\"\r\n\r\n";
        const std::string b64 = base64_encode(a.data);
        // Cuts the Base64 text into lines of 76 characters; 100 characters make lines of 76 and
        // 24. An empty attachment gets no line.
        for (std::size_t i = 0; i < b64.size(); i += 76) s += b64.substr(i, 76) + "\r\n";
    }
    s += "--" + boundary + "--\r\n";
    return s;
}

}  // namespace hr
