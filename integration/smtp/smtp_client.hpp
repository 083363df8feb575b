// The SMTP client: one message to an outgoing mail server over a TCP connection, in plain text or TLS.
//
// The password never crosses the network in the clear: port 465 ("smtps") speaks TLS from the start; otherwise the
// client says EHLO, switches to TLS with STARTTLS when the server offers it (RFC 3207) and says EHLO again. With a
// password and no TLS it refuses before any AUTH line. Certificates are always checked against the host name (or
// the address when the server is given as one), with the system's trust store and the file of the CAFILE
// setting. A relay without a password works in plain text.
//
// The trace log (smtp.log in the current folder, appended, mode 0600) holds every line sent and received in order;
// the authentication lines are masked.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

// A mail URL: "smtp://user:password@host:port/rcpt1,rcpt2" ("smtps" for TLS from the start). The user's at sign
// may be written "&at;"; user and password may carry %XX escapes.
struct MailUrl {
    std::string protocol = "smtp";
    std::string user, password, host;
    int port = 0;      // 0: 465 for "smtps", else 25
    std::string file;  // recipients for Write, separated by ","

    static MailUrl parse(std::string_view url);
    int effective_port() const;
    bool implicit_tls() const;
};

// Why the last steps failed, told to the person in their words (error() and the trace keep the technical account).
enum class SmtpFault {
    none,
    host_not_found,      // the server's name is not known
    unreachable,         // nothing answers on the server's port
    connection_lost,     // the connection broke, or the server stopped answering
    not_smtp,            // a reply without a code
    certificate,         // the server's certificate is not trusted, or not for this server
    tls,                 // no encrypted connection could be made (or the extra certificates could not be read)
    no_tls,              // a password is set and the connection is not encrypted
    server_refused,      // the server refused a command (greeting, EHLO, STARTTLS ...)
    login_refused,       // the server refused the user name or the password
    sender_refused,      // MAIL FROM refused
    recipients_refused,  // no recipient accepted
    message_refused,     // the message refused after DATA
    bad_address,         // an address with a control character or a bracket
};

// A ready message for SendMail: the sender, the "To" field (addresses separated by ","), the whole text.
struct SmtpMessage {
    std::string from;
    std::string to;
    std::string text;
};

class tIPClientSMTP {
public:
    bool isAuth = false;

    // New: port and time-out set, the trace log opened when asked.
    tIPClientSMTP(MailUrl url, bool trace);
    ~tIPClientSMTP();
    tIPClientSMTP(const tIPClientSMTP&) = delete;
    tIPClientSMTP& operator=(const tIPClientSMTP&) = delete;
    static std::unique_ptr<tIPClientSMTP> New(std::string_view url, bool trace) {
        return std::make_unique<tIPClientSMTP>(MailUrl::parse(url), trace);
    }

    // Connects, reads the greeting and greets with HELO (Open) or EHLO (OpenSecure). `tls` demands TLS: without
    // it, STARTTLS is still used whenever the server offers it (EHLO only).
    bool Open(bool tls = false);
    bool OpenSecure(bool tls = false);
    // One reply (all its lines): 2xx good, 3xx good where the command expects it (334, 354); 4xx, 5xx, a network
    // error or no reply fail.
    bool GetOK();
    // AUTH LOGIN and AUTH PLAIN (RFC 4616); both refuse without TLS.
    bool Auth(std::string_view user, std::string_view password);
    bool AuthPlain(std::string_view user, std::string_view password);
    bool Mail(std::string_view from);
    bool Rcpt(std::string_view to);
    // DATA, then the text: bare LF becomes CR LF, a leading "." is doubled, CR LF "." CR LF ends it.
    bool Data(std::string_view text);
    bool Commit();
    bool Quit();
    bool Close();
    // Streamed writing: the first call sends MAIL FROM (the URL's user), RCPT TO for each recipient of the URL's
    // file part and DATA; then the data (dot-stuffed). Bytes written, or -1.
    long Write(std::string_view data);
    // Authenticates when needed and allowed, MAIL FROM, RCPT TO for each address of the "To" field (refusals
    // noted), DATA. False when not connected, the sender or every recipient was refused, or the data failed.
    bool SendMail(const SmtpMessage& message);
    // EHLO and the reply's AUTH mechanisms; closes again. True when LOGIN or PLAIN is offered.
    bool ServerSuportSecure(bool& plain, bool& login);

    // Settings and what the last steps left.
    int timeout_ms = 50000;
    std::string ca_file;  // extra trusted certificates; empty: CAFILE
    const MailUrl& url() const { return url_; }
    bool connected() const;
    bool secure() const;
    int last_code() const { return last_code_; }
    const std::string& last_reply() const { return last_reply_; }
    const std::vector<std::string>& refused() const { return refused_; }
    // Capabilities of the last EHLO reply (upper case, one per line without the code).
    const std::vector<std::string>& capabilities() const { return caps_; }
    bool offers(std::string_view keyword) const;
    // A server refusal, as opposed to a network or TLS failure.
    const std::string& error() const { return error_; }
    // The kind of the last failure; none after steps that went through.
    SmtpFault fault() const { return fault_; }

private:
    struct Conn;
    bool open_with(bool ehlo, bool tls);
    bool greet(bool ehlo);
    bool start_tls();
    bool send_line(std::string_view line, std::string_view shown = {});
    bool send_raw(std::string_view data);
    bool read_reply();
    bool reply_good(bool intermediate);
    bool command(std::string_view line, bool intermediate = false, std::string_view shown = {});
    void trace(std::string_view dir, std::string_view line);
    void fail(SmtpFault fault, std::string why);
    // A refusal of the server, when the step just failed on one, becomes the step's own kind of refusal.
    void refusal_is(SmtpFault fault);

    MailUrl url_;
    std::unique_ptr<Conn> conn_;
    int trace_fd_ = -1;
    int last_code_ = 0;
    std::string last_reply_;
    std::vector<std::string> caps_;
    std::vector<std::string> refused_;
    std::string error_;
    SmtpFault fault_ = SmtpFault::none;
    bool writing_ = false;
    bool at_line_start_ = true;
};

// Base64 (RFC 4648) of bytes, one line.
std::string base64_encode(std::string_view bytes);
// Bytes of Base64 text (blanks and line breaks skipped); nullopt for anything else.
bool base64_decode(std::string_view text, std::string& out);
// The name the client gives in EHLO/HELO: the host's full name, else an address literal of the local end.
std::string smtp_host_name(int socket_fd);

}  // namespace hr
