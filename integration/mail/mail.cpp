/*
 * Keeps one user's mail settings in memory, moves them between there and the parameter registry,
 * and turns a prepared message into an SMTP session. A record has to be present, from
 * READMAILPARAMS or set by name, before WRITEMAILPARAMS has something to write. CODEPASSWD and
 * open_password share one key file: the record carries the encrypted password, and
 * send_prepared_mail opens it for the session. Texts stay in code page 852 up to the sending,
 * where addresses, subject, body and attachment names are converted to ISO 8859-2. Addresses,
 * password and attachments are checked before the connection is opened.
 */
#include "integration/mail/mail.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/cpxchange.hpp"
#include "integration/mail/mime.hpp"
#include "integration/smtp/smtp_client.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/settings/params.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

constexpr unsigned char kStoredMark = 0x80;
constexpr char kStoredLineBreak = 127;

// Strips blanks and tabs only; line ends stay. For " a b " the loops stop at b = 1 and e = 4,
// which gives "a b"; a text of blanks alone ends with b == e and gives "".
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// The search goes on behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty: it would match at each position and, with a non-empty
// `to`, the loop would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

bool sodium_ready() {
    // sodium_init gives 0 the first time, 1 when the library is already set up and -1 on failure.
    // The static keeps the first answer, so a failure is not tried again in this process.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// The installation's key; made when `create` and missing (a temporary file linked into place, so that two
// stations making it at once both end with the same key).
std::optional<std::array<unsigned char, crypto_secretbox_KEYBYTES>> mail_key(bool create) {
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key{};
    const std::filesystem::path path = rt::fs::native_path(mail_key_path());
    // The first pass reads the key or makes the file; the second reads back what stands under the
    // final name, which may be the key of another station that was faster.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            const long n = ::read(fd, key.data(), key.size());
            ::close(fd);
            // A file of the wrong length is not replaced: a new key could not open the passwords
            // already stored.
            if (n == static_cast<long>(key.size())) return key;
            return std::nullopt;
        }
        // Only a missing file leads to making a key. A file that exists but cannot be opened, for
        // lack of rights or because it is a symbolic link, gives no key.
        if (errno != ENOENT || !create || !sodium_ready()) return std::nullopt;
        static std::atomic<int> counter{0};
        std::filesystem::path tmp = path;
        // The process id and the counter keep the temporary names apart between processes on one
        // machine and between calls in one process.
        tmp += "." + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        // the installation's permissions: every user of the installation reads the key, nobody else
        const int out = rt::fs::create_native(tmp, O_WRONLY | O_EXCL);
        if (out < 0) return std::nullopt;
        randombytes_buf(key.data(), key.size());
        // The bytes must be complete and flushed before the link, so that the final name does not
        // show a partly written key.
        const bool written = ::write(out, key.data(), key.size()) == static_cast<long>(key.size()) && ::fsync(out) == 0;
        ::close(out);
        sodium_memzero(key.data(), key.size());
        if (written) {
            // link does not overwrite an existing name, as rename would. Its result is not needed:
            // if another station's file is already there, the next pass reads that one.
            [[maybe_unused]] const int rc = ::link(tmp.c_str(), path.c_str());
        }
        ::unlink(tmp.c_str());
        if (!written) return std::nullopt;
    }
    return std::nullopt;
}

std::vector<std::string> split_addresses(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The test is <= because a list ending in ";" leaves start equal to the size; that last empty
    // piece is dropped and the loop breaks. "a; b;;" gives "a" and "b".
    while (start <= list.size()) {
        const auto sep = list.find(';', start);
        std::string a = trim(list.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (!a.empty()) out.push_back(a);
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return out;
}

// SMTP puts an address between < and > on a single command line, so these two signs and control
// bytes such as CR and LF cannot be part of it. Bytes above 127 pass, and the form of the address,
// such as an "@", is not tested.
bool address_ok(std::string_view a) {
    if (a.empty()) return false;
    for (char ch : a) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32 || b == 127 || ch == '<' || ch == '>') return false;
    }
    return true;
}

std::string to_iso(std::string_view cp852) { return CPXCHANGE(cp852, kCp852, kCpIso8859_2); }

}  // namespace

// ---------------------------------------------------------------- the record

Value MailParams::to_array() const {
    // The order is the stored layout and must match the indexes in from_array: the port, for
    // example, is item 6 here and a[5] there.
    rt::Array a;
    a.emplace_back(active);
    a.emplace_back(server);
    a.emplace_back(sender);
    a.emplace_back(password);
    a.emplace_back(trace);
    a.push_back(Value::integer(port));
    a.emplace_back(folder);
    a.emplace_back(delete_after);
    a.emplace_back(copy_to_sender);
    a.emplace_back(body);
    return Value::array(std::move(a));
}

MailParams MailParams::from_array(const Value& v) {
    MailParams p;
    if (!v.is_array()) return p;
    const rt::Array& a = v.array_items();
    auto logical = [&](std::size_t i, bool& out) {
        if (i < a.size() && a[i].is_logical()) out = a[i].logical();
    };
    auto text = [&](std::size_t i, std::string& out) {
        if (i < a.size() && a[i].is_text()) out = a[i].text();
    };
    logical(0, p.active);
    text(1, p.server);
    text(2, p.sender);
    text(3, p.password);
    logical(4, p.trace);
    if (a.size() > 5 && a[5].is_number()) p.port = static_cast<int>(a[5].number());
    text(6, p.folder);
    logical(7, p.delete_after);
    logical(8, p.copy_to_sender);
    text(9, p.body);
    return p;
}

// The static inside the function is built at the first call, so the state is usable even from code
// that runs during static initialisation of another file.
MailState& mail_state() {
    static MailState s;
    return s;
}

void reset_mail_state() { mail_state() = MailState{}; }

namespace {
const rt::StateReset mail_reset("integration: mail parameters", reset_mail_state);
}  // namespace

void READMAILPARAMS() {
    READVALPRMS(USER_IDENT());
    MailParams p;
    const Value v = GETPARVAL("MAIL");
    // With no stored array, or an empty one, the record is still set, to the defaults; after this
    // call WRITEMAILPARAMS has a record to write.
    if (v.is_array() && !v.array_items().empty()) p = MailParams::from_array(v);
    p.body = replace_all(p.body, std::string(1, kStoredLineBreak), "\r\n");
    mail_state().record = p;
}

bool WRITEMAILPARAMS() {
    if (!mail_state().record) return false;
    // Works on a copy, so the record in memory keeps its CR LF.
    MailParams p = *mail_state().record;
    // The pair has to go before the single bytes: replaced one by one, CR and LF would give two
    // breaks, and "a\r\nb" would come back with an empty line in it.
    p.body = replace_all(p.body, "\r\n", std::string(1, kStoredLineBreak));
    // The INI reader drops tabs and line ends: a tab is kept as a blank, a lone line end as a break.
    p.body = replace_all(p.body, "\t", " ");
    p.body = replace_all(p.body, "\n", std::string(1, kStoredLineBreak));
    p.body = replace_all(p.body, "\r", std::string(1, kStoredLineBreak));
    return UPDATEVALPRM("MAIL", USER_IDENT(), p.to_array());
}

// ---------------------------------------------------------------- the password

std::string mail_key_path() { return install_dir() + "MAILKEY.BIN"; }

std::optional<std::string> open_password(std::string_view stored) {
    if (stored.empty()) return std::string();
    // Text without the mark byte is taken as not stored; this is how CODEPASSWD tells a plain
    // password from an encrypted one.
    if (static_cast<unsigned char>(stored.front()) != kStoredMark || !sodium_ready()) return std::nullopt;
    std::string raw;
    // The length test keeps the subtractions below from wrapping round. Nonce and MAC take 24 + 16
    // bytes, so 48 raw bytes leave box_len = 24 and a password of 8.
    if (!base64_decode(stored.substr(1), raw) || raw.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;
    // Reading does not make a key, since a new one could not open what was encrypted before.
    const auto key = mail_key(false);
    if (!key) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.data());
    const auto* box = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t box_len = raw.size() - crypto_secretbox_NONCEBYTES;
    std::string plain(box_len - crypto_secretbox_MACBYTES, '\0');
    // The MAC is checked as part of opening, so another key or a changed byte ends here and not in
    // a garbled password.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, box_len, nonce, key->data()) !=
        0)
        return std::nullopt;
    return plain;
}

std::string CODEPASSWD(std::string_view text) {
    if (text.empty()) return {};
    // Works in both directions: a text that opens is returned plain, and anything else is
    // encrypted, even a plain password that happens to begin with the mark byte.
    if (auto plain = open_password(text)) return *plain;
    const auto key = mail_key(true);
    // Without a key the result is "", the same as for an empty password; the plain text is not
    // handed back.
    if (!key) return {};
    std::string raw(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(raw.data());
    // A fresh random nonce for each call means that the same password gives a different stored
    // form each time. The nonce is not secret and travels in front of the ciphertext.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(text.data()),
                          text.size(), nonce, key->data());
    return std::string(1, static_cast<char>(kStoredMark)) + base64_encode(raw);
}

// ---------------------------------------------------------------- sending

std::string mail_body_of(std::string_view templ) {
    std::string b(templ);
    b = replace_all(b, "%n", trim(USER_NAME()));
    for (int i = 1; i <= 3; ++i) {
        // %f1 to %f3 take the items 7 to 9; an item that is not text leaves nothing in its place.
        const Value line = SETDRVRPAR(6 + i);
        b = replace_all(b, "%f" + std::to_string(i), line.is_text() ? trim(line.text()) : std::string());
    }
    return b;
}

namespace {

// The server's own words, as far as they can be shown on one line of a box.
std::string server_words(std::string_view reply) {
    std::string out;
    // A reply of several lines is cut at the first line end. The ";" becomes a blank because the
    // messages here use it to separate their lines.
    for (char ch : reply.substr(0, reply.find('\n'))) out += ch >= 32 && ch < 127 && ch != ';' ? ch : ' ';
    return trim(out.substr(0, 60));
}

// Why the sending failed, as the person is told it.
std::string fault_text(const tIPClientSMTP& client, const MailUrl& url) {
    const std::string server = url.host + ":" + std::to_string(url.effective_port());
    switch (client.fault()) {
        case SmtpFault::host_not_found: return "Nie znaleziono serwera poczty "_cp + url.host + ".";
        case SmtpFault::unreachable: return "Serwer poczty "_cp + server + " nie odpowiada.";
        case SmtpFault::connection_lost: return "Połączenie z serwerem poczty zostało przerwane."_cp;
        case SmtpFault::not_smtp: return "Pod adresem "_cp + server + " nie odpowiada serwer poczty.";
        case SmtpFault::certificate:
            return "Certyfikat serwera poczty nie jest zaufany;lub nie należy do serwera "_cp + url.host + ".";
        case SmtpFault::tls: return "Nie udało się nawiązać szyfrowanego połączenia;z serwerem poczty."_cp;
        case SmtpFault::no_tls:
            return "Serwer poczty nie szyfruje połączenia;(hasło nie może być wysłane jawnym tekstem)."_cp;
        case SmtpFault::login_refused: return "Serwer poczty nie przyjął użytkownika lub hasła."_cp;
        case SmtpFault::sender_refused: return "Serwer poczty nie przyjął adresu nadawcy."_cp;
        case SmtpFault::recipients_refused: return "Serwer poczty nie przyjął żadnego adresata."_cp;
        case SmtpFault::message_refused:
            return "Serwer poczty nie przyjął wiadomości: "_cp + server_words(client.last_reply());
        case SmtpFault::server_refused: return "Serwer poczty odmówił: "_cp + server_words(client.last_reply());
        case SmtpFault::bad_address: return "Błędny adres poczty."_cp;
        // An empty reason makes send_prepared_mail show its general sentence alone.
        case SmtpFault::none: break;
    }
    return {};
}

// The file of an attachment, or why it cannot be sent.
std::string attachment_problem(const std::string& file) {
    std::error_code ec;
    const rt::fs::Resolved r = rt::fs::resolve(file, ec);
    // Code 5 is the DOS error for access denied, reported here as a path outside the folders of
    // the drives; other errors count as a bad name.
    if (ec)
        return (rt::fs::dos_code(ec) == 5 ? "Załącznik spoza folderów dysków: "_cp : "Błędna nazwa załącznika: "_cp) +
               file;
    if (!r.exists || r.is_dir) return "Brak załącznika: "_cp + file;
    return {};
}

}  // namespace

SendOutcome send_prepared_mail(const MailParams& p, const OutgoingMail& m) {
    const std::string failed = "Wystąpił błąd podczas wysyłania poczty."_cp;
    auto failure = [&failed](const std::string& why) {
        return SendOutcome{false, why.empty() ? failed : failed + ";" + why};
    };
    std::vector<std::string> to = split_addresses(m.to);
    const std::string sender = trim(p.sender);
    for (const std::string& a : to)
        if (!address_ok(a)) return {false, "Błędny adres poczty: "_cp + a};
    if (!address_ok(sender)) return {false, "Błędny adres poczty: "_cp + sender};
    if (to.empty()) return failure("Nie podano adresata."_cp);
    // Comes after the test for an empty list, so the sender's copy alone does not make a message
    // worth sending.
    if (p.copy_to_sender) to.push_back(sender);
    const std::optional<std::string> password = open_password(p.password);
    // An empty stored password passes as an empty text; only a form that does not open stops the
    // sending.
    if (!password) return failure("Nie można odczytać zapisanego hasła;wpisz je ponownie w parametrach poczty."_cp);

    MimeMessage msg;
    msg.from = to_iso(sender);
    for (const std::string& a : to) msg.to.push_back(to_iso(a));
    msg.subject = to_iso(m.subject);
    msg.body = to_iso(m.body);
    // Any priority other than 1 is sent as normal, 3.
    msg.priority = m.priority == 1 ? 1 : 3;
    msg.date = std::time(nullptr);
    for (const std::string& f : m.files) {
        if (const std::string problem = attachment_problem(f); !problem.empty()) return failure(problem);
        std::ifstream in(rt::fs::native_path(f), std::ios::binary);
        if (!in) return failure("Nie można odczytać załącznika: "_cp + f);
        std::ostringstream data;
        data << in.rdbuf();
        std::string name = f;
        // Both separators count, so the recipient sees only the name: "C:\DOK\a.pdf" and
        // "/dok/a.pdf" both give "a.pdf".
        if (const auto slash = name.find_last_of("\\/"); slash != std::string::npos) name = name.substr(slash + 1);
        msg.attachments.push_back({to_iso(name), data.str()});
    }

    MailUrl url;
    url.host = trim(p.server);
    url.port = p.port > 0 ? p.port : 25;
    // Port 465 is the one where TLS starts with the connection itself; any other port uses the
    // plain scheme.
    url.protocol = url.port == 465 ? "smtps" : "smtp";
    url.user = msg.from;
    // Servers take the credentials in UTF-8 (RFC 4616).
    url.password = rt::cp852_to_utf8(*password);
    tIPClientSMTP client(url, p.trace);
    bool ok = client.OpenSecure(false);
    const std::string host = smtp_host_name(-1);
    // A name starting with "[" is an address literal, not a host name, and is replaced.
    msg.host = host.front() == '[' ? "localhost" : host;
    std::string joined;
    for (const std::string& a : msg.to) joined += (joined.empty() ? "" : ",") + a;
    ok = ok && client.SendMail({msg.from, joined, build_mime(msg)});
    // The session is closed after a failed sending as well, as long as the connection stands.
    if (client.connected()) client.Quit();
    // Wiped ahead of both returns; fault_text below needs only the host and port of url.
    sodium_memzero(url.password.data(), url.password.size());
    if (!ok) return failure(fault_text(client, url));

    std::string text = "Poczta została wysłana."_cp;
    if (!client.refused().empty()) {
        std::string list;
        for (const std::string& a : client.refused()) list += (list.empty() ? "" : ", ") + a;
        // The list holds addresses as they were sent, in ISO 8859-2, and goes back to code page
        // 852 for the screen.
        text += ";Serwer odrzucił adresy: "_cp + CPXCHANGE(list, kCpIso8859_2, kCp852);
    }
    if (p.delete_after) {
        for (const std::string& f : m.files) {
            std::error_code ec;
            // The error code keeps remove from throwing; a file that cannot be deleted does not
            // change the result, since the mail has already gone.
            std::filesystem::remove(rt::fs::native_path(f), ec);
        }
    }
    return {true, text};
}

}  // namespace hr
