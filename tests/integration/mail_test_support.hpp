// Test certificates made with the openssl program, and a scripted SMTP server on 127.0.0.1 (port 0) that
// answers by a script and records what the client sent.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

// Handed to posix_spawn, so that the Python server starts with the environment of the test
// program.
extern char** environ;

namespace mailtest {

// A test authority, a server certificate for localhost and 127.0.0.1 signed by it, one for another name, and a
// self-signed one nobody trusts.
struct Certificates {
    // Holds all the keys and certificates, so the object must live as long as any server that
    // reads them.
    testsupport::TempDir dir;
    bool ok = false;
    std::filesystem::path ca() const { return dir / "ca.pem"; }
    std::filesystem::path cert(const std::string& n) const { return dir / (n + ".pem"); }
    std::filesystem::path key(const std::string& n) const { return dir / (n + ".key"); }

    // Does not throw when openssl fails: the result is left in ok, which a test has to check
    // before it relies on the files.
    Certificates() {
        const std::string d = dir.path().string();
        // Options common to all the keys: an elliptic-curve key, which is quick to make, and
        // -nodes, which leaves it without a passphrase so that a server can load it unattended.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        auto run = [](const std::string& cmd) { return testsupport::run_command(cmd + " 2>/dev/null").status == 0; };
        // Makes a key and a request, writes the alternative names to an .ext file, and signs with
        // the authority. The names go through that file because openssl x509 does not take over
        // the request's extensions by default. Clients check the server's name against these
        // entries.
        auto signed_cert = [&](const std::string& n, const std::string& cn, const std::string& san) {
            return run(
                "cd " + d + " && openssl req" + ec + " -keyout " + n + ".key -out " + n + ".csr -subj /CN=" + cn +
                " && printf 'subjectAltName=" + san + "\\n' > " + n + ".ext && openssl x509 -req -in " + n +
                ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out " + n + ".pem -extfile " + n + ".ext");
        };
        // The authority comes first, as the signed certificates need its key, and the chain stops
        // at the first failure. \"other\" differs from \"good\" in its name alone, while
        // \"stranger\" carries the right names but is signed by itself, so a test can tell a wrong
        // name from an unknown issuer.
        ok = run("cd " + d + " && openssl req -x509" + ec +
                 " -keyout ca.key -out ca.pem -days 2 -subj /CN=Test-CA"
                 " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign") &&
             signed_cert("good", "localhost", "DNS:localhost,IP:127.0.0.1") &&
             signed_cert("other", "other.test", "DNS:other.test") &&
             run("cd " + d + " && openssl req -x509" + ec +
                 " -keyout stranger.key -out stranger.pem -days 2 -subj /CN=localhost"
                 " -addext subjectAltName=DNS:localhost,IP:127.0.0.1");
    }
};

// How the scripted server answers.
struct Script {
    // Left out of the EHLO answer once TLS is on, as there is nothing more to switch.
    bool starttls = true;                        // offered in EHLO
    bool auth = true;                            // AUTH LOGIN PLAIN offered
    bool implicit_tls = false;                   // TLS from the first byte
    bool silent = false;                         // never greets
    bool close_in_data = false;                  // drops the connection after some of the message
    std::string cert = "good";                   // certificate used for TLS
    std::map<std::string, std::string> replies;  // command line (as sent) -> reply overriding the default
    // Sent after the dot that ends the message, so a code other than 250 here lets the server
    // refuse a message it has already read.
    std::string end_of_data = "250 2.0.0 queued";
};

// Serves a single connection on a thread of its own and then ends, so each conversation needs a
// new object. Construct it, let the client talk, call finish(), then read lines() and message().
class ScriptedServer {
public:
    // Only a reference to the certificates is kept, so they must outlive the server; those from
    // certs() do.
    ScriptedServer(const Certificates& certs, Script script) : certs_(certs), script_(std::move(script)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port stays zero from the initialisation, which makes the system pick a free one, and
        // tests running side by side do not collide.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        // The chosen port is known only after bind, so it is asked back from the socket and turned
        // from network to host byte order.
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last. By now the socket listens, so a client may connect at once, and all
        // members are initialised, including those declared after thread_.
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        // The flag is set first, so that a thread woken by the shutdown sees it and leaves. The
        // socket is closed only after the join, since the thread may use the descriptor until
        // then. A conversation already under way ends when the client quits or closes its end.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // Waits until the conversation is over (the client quit or closed its end).
    void finish() {
        // After the join nothing more is recorded, so lines() and message() are complete. The
        // joinable test lets the destructor run later without joining twice.
        if (thread_.joinable()) thread_.join();
    }
    // The client's lines in order (the message itself as one entry "<message>" followed by its text in message()).
    std::vector<std::string> lines() {
        // Returns a copy made under the lock, because the server's thread may still be adding
        // lines.
        std::lock_guard<std::mutex> l(m_);
        return lines_;
    }
    std::string message() {
        std::lock_guard<std::mutex> l(m_);
        return message_;
    }
    // True only after a completed handshake; an offered or failed one does not count.
    bool had_tls() const { return tls_seen_; }

private:
    // One client connection. It is plain until ssl is set, and from then on send and line go
    // through TLS, so talk need not care which it is.
    struct Link {
        int fd = -1;
        SSL* ssl = nullptr;
        std::string buf;
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return, where a
        // signal would end the test program.
        bool send(const std::string& s) {
            if (ssl != nullptr) return SSL_write(ssl, s.data(), static_cast<int>(s.size())) > 0;
            return ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<long>(s.size());
        }
        // Returns the text before the next CRLF and keeps what follows in buf for the next call:
        // after \"A\\r\\nB\" it gives A and holds B. If the connection ends first it returns
        // false, and an unfinished line is not handed over.
        bool line(std::string& out) {
            for (;;) {
                if (auto p = buf.find("\r\n"); p != std::string::npos) {
                    out = buf.substr(0, p);
                    buf.erase(0, p + 2);
                    return true;
                }
                char tmp[4096];
                const long n = ssl != nullptr ? SSL_read(ssl, tmp, sizeof tmp) : ::recv(fd, tmp, sizeof tmp, 0);
                if (n <= 0) return false;
                buf.append(tmp, static_cast<std::size_t>(n));
            }
        }
    };

    void record(const std::string& l) {
        std::lock_guard<std::mutex> g(m_);
        lines_.push_back(l);
    }

    // The context goes back through the reference even when the handshake fails, because serve()
    // frees both it and the session.
    bool tls(Link& k, SSL_CTX*& ctx) {
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(ctx, certs_.cert(script_.cert).c_str());
        SSL_CTX_use_PrivateKey_file(ctx, certs_.key(script_.cert).c_str(), SSL_FILETYPE_PEM);
        k.ssl = SSL_new(ctx);
        SSL_set_fd(k.ssl, k.fd);
        // Bytes that arrived in plain before the handshake are dropped, so they cannot be taken
        // for commands given under TLS.
        k.buf.clear();
        // Waits for the client. False means the handshake broke off, as when the client refuses
        // the certificate, and talk() then ends the conversation.
        if (SSL_accept(k.ssl) != 1) return false;
        tls_seen_ = true;
        return true;
    }

    // Adds the closing CRLF itself, so a scripted reply is written without it, and only the inner
    // breaks of a reply of several lines are spelled out.
    std::string reply(const std::string& line, const std::string& deflt) {
        auto it = script_.replies.find(line);
        return (it != script_.replies.end() ? it->second : deflt) + "\r\n";
    }

    void serve() {
        pollfd p{fd_, POLLIN, 0};
        // Polls in steps of 100 ms so that stop_ is noticed even when no client ever comes; a
        // plain accept would block for good.
        while (!stop_ && ::poll(&p, 1, 100) == 0) {}
        if (stop_) return;
        Link k;
        k.fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (k.fd < 0) return;
        SSL_CTX* ctx = nullptr;
        // talk() returns from many places, so the session, the context and the socket are released
        // here in one place. The session goes before the context it was made from.
        talk(k, ctx);
        if (k.ssl != nullptr) SSL_free(k.ssl);
        if (ctx != nullptr) SSL_CTX_free(ctx);
        ::close(k.fd);
    }

    void talk(Link& k, SSL_CTX*& ctx) {
        if (script_.silent) {
            std::string l;
            pollfd p{k.fd, POLLIN, 0};
            // Sends no greeting and holds the connection open until the client sends something,
            // closes, or the server is stopped. This gives the client a server to time out on.
            while (!stop_ && ::poll(&p, 1, 100) == 0) {}
            return;
        }
        // With TLS from the first byte the handshake comes before the greeting, and without it
        // nothing is said at all.
        if (script_.implicit_tls && !tls(k, ctx)) return;
        k.send("220 test.example ESMTP ready\r\n");
        std::string l;
        while (k.line(l)) {
            record(l);
            std::string up = l;
            // Commands are recognised in any case, but recording and the lookup in replies use the
            // line as the client sent it. The cast to unsigned char is needed because toupper is
            // undefined for negative values.
            for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (up.rfind("EHLO", 0) == 0) {
                // Lines that start with 250- announce that more follow, and the last one has a
                // blank instead. A scripted reply for this command replaces the whole list, offers
                // included.
                std::string r = "250-test.example\r\n";
                if (script_.starttls && k.ssl == nullptr) r += "250-STARTTLS\r\n";
                if (script_.auth) r += "250-AUTH LOGIN PLAIN\r\n";
                r += "250 8BITMIME";
                k.send(reply(l, r));
            } else if (up.rfind("HELO", 0) == 0) {
                k.send(reply(l, "250 test.example"));
            } else if (up == "STARTTLS") {
                // The answer still goes out in plain, and the handshake follows on the same
                // socket. The client then sends EHLO again, now answered without STARTTLS.
                k.send(reply(l, "220 go ahead"));
                if (!tls(k, ctx)) return;
            } else if (up == "AUTH LOGIN") {
                // The client answers each of the two prompts with one line, which is recorded as
                // sent. Nothing is compared with a known user: the script alone decides whether
                // the login succeeds.
                k.send("334 VXNlcm5hbWU6\r\n");
                if (!k.line(l)) return;
                record(l);
                k.send("334 UGFzc3dvcmQ6\r\n");
                if (!k.line(l)) return;
                record(l);
                k.send(reply("AUTH", "235 2.7.0 accepted"));
            } else if (up.rfind("AUTH PLAIN", 0) == 0) {
                k.send(reply("AUTH", "235 2.7.0 accepted"));
            } else if (up == "DATA") {
                const std::string r = reply(l, "354 go on");
                k.send(r);
                // Only a code that begins with 3 invites the message. After any other scripted
                // reply the client goes on with commands, so the loop does too. The reply holds at
                // least its CRLF, so index 0 exists.
                if (r[0] != '3') continue;
                std::string msg;
                if (script_.close_in_data) {
                    // Reads one line of the message and leaves without an answer; serve() then
                    // closes the socket while the client is still sending or waiting.
                    k.line(l);
                    return;
                }
                while (k.line(l) && l != ".") msg += l + "\r\n";
                {
                    // The text and its marker are stored under one lock, so a reader that finds
                    // \"<message>\" in the lines also finds the text. Lines are kept as they came,
                    // with any dot doubled by the client still in place.
                    std::lock_guard<std::mutex> g(m_);
                    message_ = msg;
                    lines_.push_back("<message>");
                }
                k.send(script_.end_of_data + "\r\n");
            } else if (up == "QUIT") {
                k.send("221 bye\r\n");
                return;
            } else {
                // Covers the remaining commands, MAIL FROM and RCPT TO among them: accepted unless
                // the script names that exact line.
                k.send(reply(l, "250 OK"));
            }
        }
    }

    // Borrowed from the caller, while the script is a copy of its own.
    const Certificates& certs_;
    Script script_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Set by the destructor and read by the server's thread, hence atomic. lines_ and message_ are
    // shared in the same way and are guarded by m_.
    std::atomic<bool> stop_{false};
    std::atomic<bool> tls_seen_{false};
    std::mutex m_;
    std::vector<std::string> lines_;
    std::string message_;
};

// The certificates of the test program, made once.
inline const Certificates& certs() {
    // Built at the first call and then shared, as making keys means running openssl several times.
    // A failure is not retried; it stays visible in ok.
    static const Certificates c;
    return c;
}

// Debian's own Python, where python3-aiosmtpd is installed.
inline constexpr const char* kPython = "/usr/bin/python3";

// Python exits with a status other than 0 if the import fails or the interpreter itself is
// missing, so both count as absent.
inline bool aiosmtpd_present() {
    return testsupport::run_command(std::string(kPython) + " -c 'import aiosmtpd' 2>/dev/null").status == 0;
}

// The server talks to the test through files in its folder. Message n becomes msgn.rcpt and then
// msgn.eml, and the 250 answer goes out after both are written, so a client that saw success can
// read them. The port is written under another name and renamed, which keeps a reader from seeing
// half a number. With TLS on, STARTTLS is required. After 600 seconds the process ends by itself,
// even if nobody stops it.
inline const char* const kServer = R"PY(
import asyncio, os, ssl, sys, warnings
warnings.simplefilter("ignore")
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

outdir, cert, key, user, password, tls = sys.argv[1:7]

class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(outdir) if f.endswith(".eml")])
        with open(os.path.join(outdir, "msg%d.rcpt" % n), "w") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
        with open(os.path.join(outdir, "msg%d.eml" % n), "wb") as f:
            f.write(envelope.original_content)
        return "250 OK"

def check(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == user.encode() and \
        auth_data.password == password.encode()
    return AuthResult(success=ok)

async def main():
    ctx = None
    if tls == "1":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(cert, key)
    loop = asyncio.get_running_loop()
    srv = await loop.create_server(
        lambda: SMTP(Handler(), hostname="test.example", tls_context=ctx, require_starttls=ctx is not None,
                     authenticator=check, auth_require_tls=True, auth_exclude_mechanism=[]),
        "127.0.0.1", 0)
    with open(os.path.join(outdir, "port.tmp"), "w") as f:
        f.write(str(srv.sockets[0].getsockname()[1]))
    os.rename(os.path.join(outdir, "port.tmp"), os.path.join(outdir, "port"))
    await asyncio.sleep(600)

asyncio.run(main())
)PY";

// The server in a child process, gone with the object.
class AioServer {
public:
    // Returns once the server listens or the wait has run out. It does not throw when the server
    // fails to start: port() is then 0, which a test has to check.
    AioServer(const std::string& user, const std::string& password, bool tls) {
        testsupport::write_bytes(dir_ / "server.py", kServer);
        const std::string out = dir_.path().string();
        std::vector<std::string> args{kPython,
                                      (dir_ / "server.py").string(),
                                      out,
                                      certs().cert("good").string(),
                                      certs().key("good").string(),
                                      user,
                                      password,
                                      tls ? "1" : "0"};
        // Points into the strings of args, so it is built only after args is complete, and args
        // must not change before the spawn. The null pointer at the end is how the child finds the
        // end of its arguments.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and not -1. A pid_ of 0 stands for no child, and
        // both the wait below and the destructor go by it.
        if (posix_spawn(&pid_, kPython, nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        // Waits at most 200 times 50 ms, which is 10 seconds, for the port file. It appears only
        // when the server already accepts connections.
        for (int i = 0; i < 200 && pid_ != 0 && !std::filesystem::exists(dir_ / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::filesystem::exists(dir_ / "port")) port_ = std::stoi(testsupport::read_bytes(dir_ / "port"));
    }
    ~AioServer() {
        // The test matters, because kill with pid 0 would signal the whole process group, the test
        // program included. Waiting afterwards collects the child, so no zombie is left.
        if (pid_ != 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would stop the same child a second time.
    AioServer(const AioServer&) = delete;
    AioServer& operator=(const AioServer&) = delete;

    int port() const { return port_; }
    // A received message as Python's email module reads it: one "key: value" line each.
    std::string parsed(int n) const {
        // Python's own parser judges the message, not the code under test. It decodes the headers
        // and the transfer encoding, prints the body with repr so that a line break shows as \\n
        // on one line, and gives attachments as digests, which keeps binary data out of the
        // output.
        const std::string script =
            "import email, email.policy, hashlib, sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
            "print('subject:', m['Subject'])\n"
            "print('priority:', m['X-Priority'], m['Importance'])\n"
            "print('date:', m['Date'] is not None, 'id:', m['Message-ID'] is not None)\n"
            "body = m.get_body(('plain',))\n"
            "print('body:', repr(body.get_content()))\n"
            "for a in m.iter_attachments():\n"
            "    print('file:', a.get_filename(), hashlib.sha256(a.get_payload(decode=True)).hexdigest())\n";
        testsupport::write_bytes(dir_ / "parse.py", script);
        return testsupport::run_command(std::string(kPython) + " " + (dir_ / "parse.py").string() + " " +
                                        (dir_ / ("msg" + std::to_string(n) + ".eml")).string())
            .out;
    }
    // The first line is the sender, followed by the recipients in the order the server accepted
    // them.
    std::string envelope(int n) const { return testsupport::read_bytes(dir_ / ("msg" + std::to_string(n) + ".rcpt")); }
    bool received(int n) const { return std::filesystem::exists(dir_ / ("msg" + std::to_string(n) + ".eml")); }

private:
    // Declared before the other members. The destructor's body stops the child first, and only
    // then is this folder destroyed, so the server does not lose it while running.
    testsupport::TempDir dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace mailtest
