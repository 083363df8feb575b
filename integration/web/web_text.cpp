/*
 * Prepares text for requests, picks values out of XML replies and writes the masked logs. Outgoing
 * values go from CP852 to UTF-8 and are then escaped; incoming ones are found by tag, have their
 * entities decoded and are brought back to CP852 by the caller through from_utf8. XML is searched
 * as plain text without a parser, so elements are matched by name alone, wherever they stand.
 * WRITERESP masks the credentials it is given, while known_credentials and shop_key supply the
 * configured and derived ones.
 */
#include "integration/web/web_text.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cctype>
#include <system_error>

#include "integration/web/web_settings.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The characters that can follow a tag's name: its end, a self-closing slash, or white space
// before attributes.
bool is_name_end(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Gives two lower-case digits per byte, high half first, so 0xAF becomes "af" and a SHA-1 of 20
// bytes takes 40 characters. A failed digest gives "".
std::string digest_hex(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1) return {};
    std::string hex;
    hex.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        hex += kHex[out[i] >> 4];
        hex += kHex[out[i] & 15];
    }
    return hex;
}

}  // namespace

// Converts first and escapes afterwards. The escaped characters are ASCII and never occur inside a
// multi-byte UTF-8 sequence, so working byte by byte cannot split a letter.
std::string xml_value(std::string_view cp852) {
    const std::string utf8 = rt::cp852_to_utf8(cp852);
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // XML 1.0 forbids control characters other than tab, CR and LF. Without the cast,
                // bytes from 128 up would be negative where char is signed, and every accented
                // letter would turn into "?".
                if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\r' && c != '\n')
                    out += '?';
                else
                    out += c;
        }
    }
    return out;
}

std::string url_value(std::string_view cp852) {
    std::string out;
    for (const char c : rt::cp852_to_utf8(cp852)) {
        const unsigned char u = static_cast<unsigned char>(c);
        // These are the unreserved URL characters. All others are encoded per UTF-8 byte, so a
        // blank becomes "%20" and "/" becomes "%2F", which keeps a value from adding path
        // segments.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += static_cast<char>(std::toupper(kHex[u >> 4]));
            out += static_cast<char>(std::toupper(kHex[u & 15]));
        }
    }
    return out;
}

// Decodes in a single pass and does not look at its own output again, so "&amp;lt;" gives "&lt;"
// and not "<". Anything that is no known entity stays as written.
std::string decode_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semi = text.find(';', i + 1);
        // A semicolon more than 12 positions away is taken as unrelated, and the "&" is kept as an
        // ordinary character.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        std::string put;
        if (name == "lt")
            put = "<";
        else if (name == "gt")
            put = ">";
        else if (name == "amp")
            put = "&";
        else if (name == "quot")
            put = "\"";
        else if (name == "apos")
            put = "'";
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned long cp = 0;
            bool ok = !digits.empty();
            for (const char d : digits) {
                const int v = d >= '0' && d <= '9'          ? d - '0'
                              : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                              : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                            : -1;
                // The limit is tested before the next multiplication, so a long run of digits
                // cannot overflow cp. For "#321" cp goes 3, 32, 321.
                if (v < 0 || cp > 0x10FFFF) {
                    ok = false;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
            }
            if (ok && cp > 0 && cp <= 0x10FFFF) rt::append_utf8(put, static_cast<char32_t>(cp));
        }
        // An unknown name, a malformed number and code 0 all leave put empty. Just the "&" is
        // copied then, and the following characters pass through the loop normally.
        if (put.empty()) {
            out += '&';
            continue;
        }
        out += put;
        // Moves to the semicolon; the loop's own step then goes past it.
        i = semi;
    }
    return out;
}

// Returns the raw content of the first element with this local name, whatever its prefix: "valid"
// finds both <valid> and <ns2:valid>. Nullopt means absent or unclosed, while an empty element
// gives "".
std::optional<std::string> element_content(std::string_view body, std::string_view local_name) {
    for (std::size_t lt = body.find('<'); lt != std::string_view::npos; lt = body.find('<', lt + 1)) {
        std::size_t end = lt + 1;
        while (end < body.size() && !is_name_end(body[end])) ++end;
        const std::string_view qname = body.substr(lt + 1, end - lt - 1);
        // Skips closing tags, declarations and comment openers, which also start with "<".
        if (qname.empty() || qname[0] == '/' || qname[0] == '?' || qname[0] == '!') continue;
        const std::size_t colon = qname.rfind(':');
        if ((colon == std::string_view::npos ? qname : qname.substr(colon + 1)) != local_name) continue;
        const std::size_t gt = body.find('>', end);
        if (gt == std::string_view::npos) return std::nullopt;
        // A self-closed element has no closing tag to look for, so it is answered here as present
        // but empty.
        if (body[gt - 1] == '/') return std::string();
        const std::string close = "</" + std::string(qname);
        for (std::size_t c = body.find(close, gt + 1); c != std::string_view::npos; c = body.find(close, c + 1)) {
            // The name must be followed by optional white space and ">", otherwise "</name" would
            // also match the start of "</names>".
            std::size_t k = c + close.size();
            while (k < body.size() && (body[k] == ' ' || body[k] == '\t' || body[k] == '\r' || body[k] == '\n')) ++k;
            if (k < body.size() && body[k] == '>') return std::string(body.substr(gt + 1, c - gt - 1));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Absent and empty elements both give "". Callers that must tell them apart need element_content.
std::string element_text(std::string_view body, std::string_view local_name) {
    const std::optional<std::string> c = element_content(body, local_name);
    return c ? decode_entities(*c) : std::string();
}

std::optional<std::string> report_field(std::string_view report, std::string_view name) {
    // The opening "<" is left out of the search, so a tag that merely ends in the name matches
    // too: "nazwaSkrocona" also finds <x_nazwaSkrocona>. The value runs to the next "</", or to
    // the end of the report if there is none.
    const std::string open = std::string(name) + ">";
    const std::size_t at = report.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t from = at + open.size();
    const std::size_t to = report.find("</", from);
    return decode_entities(report.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}

std::string from_utf8(std::string_view utf8) {
    // Characters without a CP852 equivalent become "?"; the count of them is required by the call
    // but not used.
    std::size_t unmapped = 0;
    return rt::utf8_to_cp852(utf8, '?', &unmapped);
}

std::string masked(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets) {
        // An empty secret would match at every position without moving the search on, so the loop
        // below would never end.
        if (s.empty()) continue;
        // A secret may appear as it is, escaped in XML or percent-encoded. "a&b" is therefore also
        // sought as "a&amp;b" and "a%26b", and each is replaced by as many asterisks as it has
        // characters.
        for (const std::string& form : {s, xml_value(s), url_value(s)}) {
            for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + form.size()))
                text.replace(at, form.size(), std::string(form.size(), '*'));
        }
    }
    return text;
}

bool WRITERESP(std::string_view file, std::string_view text, const std::vector<std::string>& secrets) {
    // Masking comes before the line breaks, since a break put into a secret containing "><" would
    // hide it from the search.
    std::string out = masked(std::string(text), secrets);
    for (std::size_t at = out.find("><"); at != std::string::npos; at = out.find("><", at + 2))
        out.insert(at + 1, "\n");
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(file, rt::fs::Access::write, rt::fs::Disposition::create_always, ec);
    if (ec) return false;
    // Nothing is written before the file is the owner's alone.
    if (::fchmod(fd.get(), 0600) != 0) return false;
    // Closing is part of the result, so an error reported only then also gives false. The clients
    // ignore the result, and a log that cannot be written does not stop a request.
    return rt::fs::write_all(fd.get(), out) && fd.close();
}

// Collects the secrets that can be looked up at any time, unset ones included as "". For the shop
// both the password and today's key are listed, as the key is what its requests carry.
std::vector<std::string> known_credentials() {
    std::vector<std::string> out{public_text("GUSLOG"), web_setting("BIRTESTKEY"), web_setting("CEIDGTOKEN")};
    if (const std::string pw = public_text("IDOPSW"); !pw.empty()) {
        out.push_back(pw);
        out.push_back(shop_key(pw, rt::fmt::dtos(rt::Date::today())));
    }
    return out;
}

std::string sha1_hex(std::string_view data) { return digest_hex(EVP_sha1(), data); }
std::string sha512_hex(std::string_view data) { return digest_hex(EVP_sha512(), data); }

// Hashes the eight date digits followed by the 40 hex digits of the password's own SHA-1, 48
// characters in all. The key thus changes with the date, and the inner digest must stay lower-case
// for the result to match.
std::string shop_key(std::string_view password, std::string_view yyyymmdd) {
    // The shop knows the password as UTF-8 text.
    return sha1_hex(std::string(yyyymmdd) + sha1_hex(rt::cp852_to_utf8(password)));
}

}  // namespace hr
