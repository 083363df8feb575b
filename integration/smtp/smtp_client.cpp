/*
 * Speaks SMTP to a mail server over a plain or TLS socket. An opening call connects, reads the
 * greeting and introduces the client, switching to TLS where the address or the server calls for
 * it; SendMail then logs in if needed and sends one message, while Write and Commit send a message
 * in pieces. Commands pass through send_line, read_reply and reply_good, which leave the reply,
 * the fault and the error text in shared members. A lost connection drops conn_, and later calls
 * then fail at once. The Base64 functions and the MailUrl parser stand apart from the connection.
 */
#include "integration/smtp/smtp_client.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "runtime/xbase/value.hpp"
#include "startup/settings/params.hpp"

namespace hr {

namespace {

constexpr std::size_t kMaxReplyLine = 512;

std::string upper(std::string s) {
    // toupper is undefined for negative values, so the character goes through unsigned char first.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// "%41" becomes "A". A "%" without two hex digits after it stays as it is, so stoi always gets two
// valid digits and cannot throw.
std::string percent_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Turns each "&at;" into "@". The replacement cannot form a new "&at;", so the loop ends. MailUrl
// keeps the user in the "&at;" form, and the conversion happens where the name is sent.
std::string at_sign(std::string_view user) {
    std::string u(user);
    for (std::size_t p; (p = u.find("&at;")) != std::string::npos;) u.replace(p, 4, "@");
    return u;
}

// A mailbox that can go between "<" and ">" on one command line.
bool plain_address(std::string_view a) {
    // CR or LF would end the command line early and start another, and a bracket would close or
    // reopen the address. An empty string passes.
    return std::none_of(a.begin(), a.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b < 32 || b == 127 || ch == '<' || ch == '>';
    });
}

// Decides in start_tls whether the certificate is matched against an address or a name. An IPv6
// host arrives without its brackets, which MailUrl::parse has removed.
bool is_ip_literal(const std::string& host) {
    in6_addr a6{};
    in_addr a4{};
    return inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

}  // namespace

// ---------------------------------------------------------------- Base64

std::string base64_encode(std::string_view in) {
    static constexpr char kAlpha[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += kAlpha[(v >> 18) & 63];
        out += kAlpha[(v >> 12) & 63];
        out += kAlpha[(v >> 6) & 63];
        out += kAlpha[v & 63];
    }
    // One or two bytes remain. One byte gives two characters and "==", two give three and "=": "M"
    // becomes "TQ==" and "Ma" becomes "TWE=".
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += kAlpha[(v >> 18) & 63];
        out += kAlpha[(v >> 12) & 63];
        out += i + 1 < in.size() ? kAlpha[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Collects six bits per character and emits a byte whenever eight are there. For "TQ==", T is 19
// and Q is 16, so acc is 19 * 64 + 16 = 1232; shifted right by the 4 spare bits that is 77, "M".
// On false, out may hold the bytes decoded so far.
bool base64_decode(std::string_view text, std::string& out) {
    out.clear();
    unsigned acc = 0;
    int bits = 0, pad = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else if (ch == '=') {
            ++pad;
            continue;
        } else if (ch == ' ' || ch == '\r' || ch == '\n' || ch == '\t') {
            continue;
        } else {
            return false;
        }
        // Once "=" has been seen only more "=" or white space may follow.
        if (pad > 0) return false;
        // Old bits run off the top of the unsigned value harmlessly, as only the lowest bits are
        // read.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return pad <= 2;
}

// ---------------------------------------------------------------- URL

MailUrl MailUrl::parse(std::string_view url) {
    MailUrl u;
    std::string_view rest = url;
    if (const auto p = rest.find("://"); p != std::string_view::npos) {
        u.protocol = upper(std::string(rest.substr(0, p))) == "SMTPS" ? "smtps" : "smtp";
        rest.remove_prefix(p + 3);
    }
    // The user's own at sign is written "&at;", so the first one ends the user part.
    if (const auto at = rest.find('@'); at != std::string_view::npos) {
        const std::string_view info = rest.substr(0, at);
        // The split comes before the decoding, so a colon inside the user name can be written
        // "%3A". Only the first colon separates, and later ones belong to the password. Without a
        // colon, substr takes the whole part as the user.
        const auto colon = info.find(':');
        u.user = percent_decode(info.substr(0, colon));
        if (colon != std::string_view::npos) u.password = percent_decode(info.substr(colon + 1));
        rest.remove_prefix(at + 1);
    }
    const auto slash = rest.find('/');
    std::string_view hostport = rest.substr(0, slash);
    // What follows the first slash is kept whole; Write reads it as a list of recipients separated
    // by commas.
    if (slash != std::string_view::npos) u.file = std::string(rest.substr(slash + 1));
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:25"
    // gives host "::1" and port 25. Without a closing bracket the rest is the host and the port is
    // left alone.
    if (!hostport.empty() && hostport.front() == '[') {
        const auto close = hostport.find(']');
        u.host = std::string(hostport.substr(1, close == std::string_view::npos ? hostport.size() - 1 : close - 1));
        hostport.remove_prefix(close == std::string_view::npos ? hostport.size() : close + 1);
        if (!hostport.empty() && hostport.front() == ':') u.port = std::atoi(std::string(hostport.substr(1)).c_str());
    } else if (const auto colon = hostport.rfind(':'); colon != std::string_view::npos) {
        u.host = std::string(hostport.substr(0, colon));
        u.port = std::atoi(std::string(hostport.substr(colon + 1)).c_str());
    } else {
        u.host = std::string(hostport);
    }
    return u;
}

// A port of zero or less counts as not given, which also covers a port text that atoi reads as 0.
int MailUrl::effective_port() const {
    if (port > 0) return port;
    return protocol == "smtps" ? 465 : 25;
}

// Port 465 means TLS from the first byte even under the plain smtp protocol name.
bool MailUrl::implicit_tls() const { return protocol == "smtps" || effective_port() == 465; }

// ---------------------------------------------------------------- connection

struct tIPClientSMTP::Conn {
    int fd = -1;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    std::string buffer;

    // The order matters: SSL_shutdown still writes to the socket, so the descriptor is closed
    // last.
    ~Conn() {
        if (ssl != nullptr) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (ctx != nullptr) SSL_CTX_free(ctx);
        if (fd >= 0) ::close(fd);
    }

    // Sends everything or reports failure. One call may take only part of the data, so the view is
    // shortened by what went out. MSG_NOSIGNAL turns a closed peer into an error instead of a
    // SIGPIPE that would end the program.
    bool write_all(std::string_view data) {
        while (!data.empty()) {
            long n;
            if (ssl != nullptr) {
                // SSL_write takes an int length, so a large message goes in pieces of at most 1
                // MiB.
                n = SSL_write(ssl, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)));
            } else {
                n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
            }
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // One line without its CR LF (cut to the longest reply line); false on a closed connection or time-out.
    bool read_line(std::string& line) {
        for (;;) {
            // One read may bring several lines. Those after the first stay in buffer and are
            // served by later calls without touching the socket.
            if (const auto lf = buffer.find('\n'); lf != std::string::npos) {
                line = buffer.substr(0, lf);
                buffer.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.size() > kMaxReplyLine) line.resize(kMaxReplyLine);
                return true;
            }
            std::array<char, 4096> chunk{};
            long n;
            if (ssl != nullptr) {
                n = SSL_read(ssl, chunk.data(), static_cast<int>(chunk.size()));
            } else {
                n = ::recv(fd, chunk.data(), chunk.size(), 0);
                if (n < 0 && errno == EINTR) continue;
            }
            if (n <= 0) return false;
            buffer.append(chunk.data(), static_cast<std::size_t>(n));
            // A server that never ends its line is not a mail server.
            if (buffer.size() > 64 * 1024) return false;
        }
    }
};

tIPClientSMTP::tIPClientSMTP(MailUrl url, bool trace) : url_(std::move(url)) {
    // The log is only appended to, readable by its owner alone, and not opened through a symbolic
    // link. If the open fails, trace_fd_ is negative and tracing stays off.
    if (trace) trace_fd_ = ::open("smtp.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Drops the connection without a QUIT; Close is the call that takes leave of the server.
tIPClientSMTP::~tIPClientSMTP() {
    conn_.reset();
    if (trace_fd_ >= 0) ::close(trace_fd_);
}

bool tIPClientSMTP::connected() const { return conn_ != nullptr && conn_->fd >= 0; }
bool tIPClientSMTP::secure() const { return connected() && conn_->ssl != nullptr; }

// Matches a whole keyword, with or without parameters: "AUTH" is found in "AUTH LOGIN" and
// "AUTH=LOGIN" but not in "AUTHX". greet stores the capabilities in upper case, so raising the
// keyword makes the test ignore case. After HELO the list is empty.
bool tIPClientSMTP::offers(std::string_view keyword) const {
    const std::string k = upper(std::string(keyword));
    return std::any_of(caps_.begin(), caps_.end(), [&](const std::string& c) {
        return c == k ||
               (c.size() > k.size() && c.compare(0, k.size(), k) == 0 && (c[k.size()] == ' ' || c[k.size()] == '='));
    });
}

void tIPClientSMTP::trace(std::string_view dir, std::string_view line) {
    if (trace_fd_ < 0) return;
    std::string rec(dir);
    rec += line;
    rec += '\n';
    // The result is ignored on purpose: a failing log does not stop the mail.
    [[maybe_unused]] const auto n = ::write(trace_fd_, rec.data(), rec.size());
}

void tIPClientSMTP::fail(SmtpFault fault, std::string why) {
    fault_ = fault;
    error_ = std::move(why);
    trace("! ", error_);
}

// Gives a refusal its more exact meaning once the caller knows which step was refused. Other
// faults, such as a lost connection, are left as they are.
void tIPClientSMTP::refusal_is(SmtpFault fault) {
    if (fault_ == SmtpFault::server_refused) fault_ = fault;
}

bool tIPClientSMTP::send_raw(std::string_view data) {
    // Leaves fault_ and error_ alone, so the reason for an earlier loss of the connection stays
    // readable.
    if (!connected()) return false;
    if (!conn_->write_all(data)) {
        fail(SmtpFault::connection_lost, "connection lost while sending");
        conn_.reset();
        return false;
    }
    return true;
}

// When shown is given it goes to the log in place of the line; the login calls use this to keep
// names and passwords out of it.
bool tIPClientSMTP::send_line(std::string_view line, std::string_view shown) {
    trace("C: ", shown.empty() ? line : shown);
    std::string l(line);
    l += "\r\n";
    return send_raw(l);
}

// Gathers a reply of one or more lines into last_reply_, joined by LF. "250-SIZE" announces
// another line and "250 OK" ends the reply. True means only that a well-formed reply arrived;
// reply_good judges its code.
bool tIPClientSMTP::read_reply() {
    last_code_ = 0;
    last_reply_.clear();
    if (!connected()) return false;
    for (;;) {
        std::string line;
        if (!conn_->read_line(line)) {
            fail(SmtpFault::connection_lost, "no reply from the server");
            conn_.reset();
            return false;
        }
        trace("S: ", line);
        if (!last_reply_.empty()) last_reply_ += '\n';
        last_reply_ += line;
        if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
            !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2]))) {
            fail(SmtpFault::not_smtp, "a reply without a code");
            return false;
        }
        last_code_ = std::stoi(line.substr(0, 3));
        // The last line of a reply has a blank (or nothing) after its code.
        if (line.size() == 3 || line[3] != '-') return true;
    }
}

// Accepts 2xx, and also 3xx where the server is expected to ask for more, as after DATA or AUTH
// LOGIN. A code of 0 means no reply, so the fault set by read_reply is not overwritten.
bool tIPClientSMTP::reply_good(bool intermediate) {
    if (last_code_ >= 200 && last_code_ < 300) return true;
    if (intermediate && last_code_ >= 300 && last_code_ < 400) return true;
    if (last_code_ != 0) {
        error_ = last_reply_;
        fault_ = SmtpFault::server_refused;
    }
    return false;
}

bool tIPClientSMTP::GetOK() { return read_reply() && reply_good(false); }

bool tIPClientSMTP::command(std::string_view line, bool intermediate, std::string_view shown) {
    return send_line(line, shown) && read_reply() && reply_good(intermediate);
}

// Finds the name for EHLO or HELO: the canonical host name if it contains a dot, else the socket's
// local address as a literal in brackets, else the loopback address.
std::string smtp_host_name(int socket_fd) {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) == 0) {
        addrinfo hints{};
        hints.ai_flags = AI_CANONNAME;
        addrinfo* res = nullptr;
        std::string full;
        if (::getaddrinfo(name.data(), nullptr, &hints, &res) == 0 && res != nullptr) {
            if (res->ai_canonname != nullptr) full = res->ai_canonname;
            ::freeaddrinfo(res);
        }
        if (full.find('.') != std::string::npos) return full;
    }
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (socket_fd >= 0 && ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0) {
        if (ss.ss_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr, text.data(), text.size());
            return "[" + std::string(text.data()) + "]";
        }
        if (ss.ss_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr, text.data(), text.size());
            return "[IPv6:" + std::string(text.data()) + "]";
        }
    }
    return "[127.0.0.1]";
}

namespace {

// Tries each address of the host in turn and returns the first connected socket, or -1 with why
// and fault filled. The time-out counts per address, so two silent addresses can take twice as
// long; the name lookup is not covered by it.
int connect_with_timeout(const std::string& host, int port, int timeout_ms, std::string& why, SmtpFault& fault) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res); rc != 0) {
        why = std::string("host not found: ") + gai_strerror(rc);
        fault = SmtpFault::host_not_found;
        return -1;
    }
    int fd = -1;
    for (addrinfo* ai = res; ai != nullptr; ai = ai->ai_next) {
        // Non-blocking, so that connect returns at once and poll can limit the wait.
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            rc = ::poll(&p, 1, timeout_ms);
            int err = 0;
            socklen_t len = sizeof err;
            // POLLOUT only says that the attempt is over; SO_ERROR tells whether it succeeded.
            if (rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                rc = 0;
            else
                rc = -1;
        }
        if (rc == 0) break;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(res);
    if (fd < 0) {
        why = "cannot connect to " + host + ":" + service;
        fault = SmtpFault::unreachable;
        return -1;
    }
    // Blocking from here on, every read and write bounded by the time-out.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Splits milliseconds into seconds and microseconds: 2500 gives 2 and 500000.
    timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

std::string ssl_errors() {
    std::string out;
    // Empties the library's error queue, so a later failure does not report these entries again.
    while (const unsigned long e = ERR_get_error()) {
        std::array<char, 256> buf{};
        ERR_error_string_n(e, buf.data(), buf.size());
        if (!out.empty()) out += "; ";
        out += buf.data();
    }
    return out;
}

}  // namespace

// Needs a connected conn_. Wraps its socket in TLS and checks the server's certificate against the
// host of the URL. Context and session are stored in the Conn at once, so its destructor frees
// them after an early return.
bool tIPClientSMTP::start_tls() {
    Conn& c = *conn_;
    c.ctx = SSL_CTX_new(TLS_client_method());
    if (c.ctx == nullptr) {
        fail(SmtpFault::tls, "TLS: " + ssl_errors());
        return false;
    }
    // These settings must be made before SSL_new, which takes them over from the context. With
    // SSL_VERIFY_PEER the handshake itself fails on a certificate that does not verify.
    SSL_CTX_set_min_proto_version(c.ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(c.ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(c.ctx);
    // ca_file goes first, then the CAFILE parameter. The file adds to the system's certificates
    // and does not replace them; one that cannot be read ends the attempt.
    std::string extra = ca_file;
    if (extra.empty()) {
        const rt::Value v = GETPARVAL("CAFILE");
        if (v.is_text()) extra = trim(v.text());
    }
    if (!extra.empty() && SSL_CTX_load_verify_locations(c.ctx, extra.c_str(), nullptr) != 1) {
        fail(SmtpFault::tls, "TLS: cannot read the certificates of " + extra + ": " + ssl_errors());
        return false;
    }
    c.ssl = SSL_new(c.ctx);
    if (c.ssl == nullptr) {
        fail(SmtpFault::tls, "TLS: " + ssl_errors());
        return false;
    }
    SSL_set_fd(c.ssl, c.fd);
    X509_VERIFY_PARAM* param = SSL_get0_param(c.ssl);
    // An address is compared with the IP entries of the certificate and sends no server name,
    // because that extension carries host names only.
    if (is_ip_literal(url_.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, url_.host.c_str());
    } else {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(param, url_.host.c_str(), 0);
        SSL_set_tlsext_host_name(c.ssl, url_.host.c_str());
    }
    if (SSL_connect(c.ssl) != 1) {
        // Read before SSL_free, as the verdict belongs to the session.
        const long vr = SSL_get_verify_result(c.ssl);
        std::string why = vr != X509_V_OK ? X509_verify_cert_error_string(vr) : ssl_errors();
        // Freed here and set to null, so that ~Conn does not call SSL_shutdown after a failed
        // handshake. The reset below also destroys c, which must not be used afterwards.
        SSL_free(c.ssl);
        c.ssl = nullptr;
        fail(vr != X509_V_OK ? SmtpFault::certificate : SmtpFault::tls, "TLS handshake failed: " + why);
        conn_.reset();
        return false;
    }
    // Anything read before the handshake is the plain stream's (RFC 3207 discards it).
    c.buffer.clear();
    trace("! ", "TLS");
    return true;
}

bool tIPClientSMTP::greet(bool ehlo) {
    const std::string name = smtp_host_name(conn_->fd);
    // Emptied before the command: after STARTTLS, capabilities announced in plain text must not
    // count any more.
    caps_.clear();
    if (!command((ehlo ? "EHLO " : "HELO ") + name)) return false;
    if (ehlo) {
        std::size_t start = 0;
        bool first = true;
        while (start <= last_reply_.size()) {
            const auto end = last_reply_.find('\n', start);
            const std::string line = last_reply_.substr(start, end == std::string::npos ? end : end - start);
            // The first line is the server's greeting, not a capability. From the others the code
            // and its separator are cut: "250-AUTH LOGIN" gives "AUTH LOGIN".
            if (!first && line.size() > 4) caps_.push_back(upper(trim(line.substr(4))));
            first = false;
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return true;
}

// The shared path of Open and OpenSecure. It clears the state of the previous session, connects,
// starts TLS first if the port expects it, then reads the greeting and introduces the client. With
// tls false and no STARTTLS offered, the connection stays plain and still counts as opened.
bool tIPClientSMTP::open_with(bool ehlo, bool tls) {
    conn_.reset();
    isAuth = false;
    writing_ = false;
    error_.clear();
    fault_ = SmtpFault::none;
    refused_.clear();
    std::string why;
    SmtpFault fault = SmtpFault::none;
    const int fd = connect_with_timeout(url_.host, url_.effective_port(), timeout_ms, why, fault);
    if (fd < 0) {
        fail(fault, why);
        return false;
    }
    conn_ = std::make_unique<Conn>();
    conn_->fd = fd;
    trace("! ", "connected to " + url_.host + ":" + std::to_string(url_.effective_port()));
    if (url_.implicit_tls() && !start_tls()) return false;
    if (!GetOK()) return false;
    if (!greet(ehlo)) return false;
    if (secure()) return true;
    // HELO brings no list of capabilities, so there a wanted STARTTLS is simply tried. After EHLO
    // it is used whenever offered, even if tls is false.
    if (tls || (ehlo && offers("STARTTLS"))) {
        if (ehlo && !offers("STARTTLS")) {
            fail(SmtpFault::no_tls, "the server offers no STARTTLS");
            return false;
        }
        if (!command("STARTTLS")) return false;
        if (!start_tls()) return false;
        // The server forgets the earlier introduction once TLS is up, so it is repeated, which
        // also refills caps_.
        return greet(ehlo);
    }
    return true;
}

bool tIPClientSMTP::Open(bool tls) { return open_with(false, tls); }
bool tIPClientSMTP::OpenSecure(bool tls) { return open_with(true, tls); }

bool tIPClientSMTP::Auth(std::string_view user, std::string_view password) {
    isAuth = false;
    if (!secure()) {
        fail(SmtpFault::no_tls, "no AUTH without TLS");
        return false;
    }
    // Three steps, each sent only if the one before succeeded: the command, the user and the
    // password, the last two in Base64. The first two expect a 3xx reply, the last a 2xx.
    isAuth = command("AUTH LOGIN", true) && command(base64_encode(at_sign(user)), true, "****") &&
             command(base64_encode(password), false, "****");
    if (!isAuth) refusal_is(SmtpFault::login_refused);
    return isAuth;
}

bool tIPClientSMTP::AuthPlain(std::string_view user, std::string_view password) {
    isAuth = false;
    if (!secure()) {
        fail(SmtpFault::no_tls, "no AUTH without TLS");
        return false;
    }
    std::string token;
    // The token is NUL, user, NUL, password; "u" and "p" make 4 bytes. The NUL is added as a
    // character because an empty-looking literal would add nothing.
    token += '\0';
    token += at_sign(user);
    token += '\0';
    token += password;
    isAuth = command("AUTH PLAIN " + base64_encode(token), false, "AUTH PLAIN ****");
    if (!isAuth) refusal_is(SmtpFault::login_refused);
    return isAuth;
}

bool tIPClientSMTP::Mail(std::string_view from) {
    if (!plain_address(from)) {
        fail(SmtpFault::bad_address, "a sender address with a control character or bracket");
        return false;
    }
    return command("MAIL FROM:<" + std::string(from) + ">");
}

bool tIPClientSMTP::Rcpt(std::string_view to) {
    if (!plain_address(to)) {
        fail(SmtpFault::bad_address, "a recipient address with a control character or bracket");
        return false;
    }
    return command("RCPT TO:<" + std::string(to) + ">");
}

namespace {

// Bare LF to CR LF, a "." opening a line doubled; `at_start` carries the line state between pieces.
std::string stuff(std::string_view text, bool& at_start) {
    std::string out;
    out.reserve(text.size() + text.size() / 50 + 8);
    char prev = at_start ? '\n' : 'x';
    for (char ch : text) {
        if (at_start && ch == '.') out += '.';
        if (ch == '\n' && prev != '\r') out += '\r';
        out += ch;
        at_start = ch == '\n';
        prev = ch;
    }
    return out;
}

}  // namespace

// Sends a whole message in one call, and only its size goes to the log. The closing dot must stand
// on a line of its own, so "Hi" gets "\r\n.\r\n", while a text already ending in LF gets just
// ".\r\n".
bool tIPClientSMTP::Data(std::string_view text) {
    if (!command("DATA", true)) return false;
    bool at_start = true;
    std::string body = stuff(text, at_start);
    trace("C: ", "<" + std::to_string(body.size()) + " bytes of message>");
    body += at_start ? ".\r\n" : "\r\n.\r\n";
    return send_raw(body) && read_reply() && reply_good(false);
}

// Ends the message begun by Write and waits for the server's verdict. Without one in progress it
// returns false and sends nothing.
bool tIPClientSMTP::Commit() {
    if (!writing_) return false;
    writing_ = false;
    trace("C: ", ".");
    return send_raw(at_line_start_ ? ".\r\n" : "\r\n.\r\n") && read_reply() && reply_good(false);
}

bool tIPClientSMTP::Quit() {
    isAuth = false;
    return command("QUIT");
}

// True whenever there was a connection, even if the server refuses the QUIT.
bool tIPClientSMTP::Close() {
    if (!connected()) return false;
    Quit();
    conn_.reset();
    return true;
}

// The first call sends the envelope: the URL's user as sender and its file part as recipients,
// where a single refusal ends the attempt. Later calls only add text until Commit. The result is
// the size of data as given, without added dots and CRs, or -1.
long tIPClientSMTP::Write(std::string_view data) {
    if (!connected()) return -1;
    if (!writing_) {
        if (url_.file.empty()) return -1;
        if (!Mail(at_sign(url_.user))) return -1;
        std::size_t start = 0;
        while (start <= url_.file.size()) {
            const auto comma = url_.file.find(',', start);
            const std::string to =
                trim(url_.file.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!to.empty() && !Rcpt(to)) return -1;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!command("DATA", true)) return -1;
        writing_ = true;
        at_line_start_ = true;
    }
    if (!send_raw(stuff(data, at_line_start_))) return -1;
    return static_cast<long>(data.size());
}

bool tIPClientSMTP::SendMail(const SmtpMessage& message) {
    if (!connected()) return false;
    // Logging in is skipped when it has been done already or when the URL holds no password.
    if (!isAuth && !url_.password.empty()) {
        // A password goes only over TLS; a server that offers no AUTH is a relay that needs none.
        if (!secure()) {
            fail(SmtpFault::no_tls, "a password is set and the connection is not encrypted");
            return false;
        }
        if (offers("AUTH")) {
            std::string mechs;
            // The blanks around each list let LOGIN match as a whole word: "AUTH PLAIN LOGIN"
            // gives "  PLAIN LOGIN ". LOGIN is preferred, otherwise PLAIN is tried.
            for (const std::string& c : caps_)
                if (c.rfind("AUTH", 0) == 0) mechs += " " + c.substr(4) + " ";
            const bool ok = mechs.find(" LOGIN ") != std::string::npos || mechs.find("=LOGIN") != std::string::npos
                                ? Auth(url_.user, url_.password)
                                : AuthPlain(url_.user, url_.password);
            if (!ok) return false;
        }
    }
    refused_.clear();
    if (!Mail(message.from)) {
        refusal_is(SmtpFault::sender_refused);
        return false;
    }
    std::string to;
    // Removes all white space, so "a, b" splits at the comma into "a" and "b".
    for (char ch : message.to)
        if (ch != '\r' && ch != '\n' && ch != '\t' && ch != ' ') to += ch;
    int accepted = 0;
    std::size_t start = 0;
    while (start <= to.size()) {
        const auto comma = to.find(',', start);
        const std::string a = to.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!a.empty()) {
            // A refused recipient is noted in refused_ and the others still get the message; only
            // a lost connection stops the loop. True from this method can therefore go together
            // with a non-empty refused_.
            if (Rcpt(a))
                ++accepted;
            else if (connected())
                refused_.push_back(a);
            else
                return false;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Also reached when the recipient text held no address at all.
    if (accepted == 0) {
        fail(SmtpFault::recipients_refused, "no recipient accepted");
        return false;
    }
    if (Data(message.text)) return true;
    refusal_is(SmtpFault::message_refused);
    return false;
}

// Opens a connection only to read which logins the server offers, and sends no mail. After a
// STARTTLS the answer comes from the list announced inside TLS.
bool tIPClientSMTP::ServerSuportSecure(bool& plain, bool& login) {
    plain = login = false;
    const bool opened = OpenSecure(false);
    if (opened) {
        for (const std::string& c : caps_) {
            if (c.rfind("AUTH", 0) != 0) continue;
            if (c.find("LOGIN") != std::string::npos) login = true;
            if (c.find("PLAIN") != std::string::npos) plain = true;
        }
    }
    // Called even when the opening failed, because a refused greeting or command can leave the
    // socket open.
    Close();
    return login || plain;
}

}  // namespace hr
