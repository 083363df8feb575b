// Test certificates made with the openssl program, and a scripted SMTP server on 127.0.0.1 (port 0) that
// answers by a script and records what the client sent.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace mailtest {

// A test authority, a server certificate for localhost and 127.0.0.1 signed by it, one for another name, and a
// self-signed one nobody trusts.
struct Certificates {
    testsupport::TempDir dir;
    bool ok = false;
    std::filesystem::path ca() const { return dir / "ca.pem"; }
    std::filesystem::path cert(const std::string& n) const { return dir / (n + ".pem"); }
    std::filesystem::path key(const std::string& n) const { return dir / (n + ".key"); }

    Certificates() {
        const std::string d = dir.path().string();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        auto run = [](const std::string& cmd) { return testsupport::run_command(cmd + " 2>/dev/null").status == 0; };
        auto signed_cert = [&](const std::string& n, const std::string& cn, const std::string& san) {
            return run(
                "cd " + d + " && openssl req" + ec + " -keyout " + n + ".key -out " + n + ".csr -subj /CN=" + cn +
                " && printf 'subjectAltName=" + san + "\\n' > " + n + ".ext && openssl x509 -req -in " + n +
                ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out " + n + ".pem -extfile " + n + ".ext");
        };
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
    bool starttls = true;                        // offered in EHLO
    bool auth = true;                            // AUTH LOGIN PLAIN offered
    bool implicit_tls = false;                   // TLS from the first byte
    bool silent = false;                         // never greets
    bool close_in_data = false;                  // drops the connection after some of the message
    std::string cert = "good";                   // certificate used for TLS
    std::map<std::string, std::string> replies;  // command line (as sent) -> reply overriding the default
    std::string end_of_data = "250 2.0.0 queued";
};

class ScriptedServer {
public:
    ScriptedServer(const Certificates& certs, Script script) : certs_(certs), script_(std::move(script)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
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
        if (thread_.joinable()) thread_.join();
    }
    // The client's lines in order (the message itself as one entry "<message>" followed by its text in message()).
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> l(m_);
        return lines_;
    }
    std::string message() {
        std::lock_guard<std::mutex> l(m_);
        return message_;
    }
    bool had_tls() const { return tls_seen_; }

private:
    struct Link {
        int fd = -1;
        SSL* ssl = nullptr;
        std::string buf;
        bool send(const std::string& s) {
            if (ssl != nullptr) return SSL_write(ssl, s.data(), static_cast<int>(s.size())) > 0;
            return ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<long>(s.size());
        }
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

    bool tls(Link& k, SSL_CTX*& ctx) {
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(ctx, certs_.cert(script_.cert).c_str());
        SSL_CTX_use_PrivateKey_file(ctx, certs_.key(script_.cert).c_str(), SSL_FILETYPE_PEM);
        k.ssl = SSL_new(ctx);
        SSL_set_fd(k.ssl, k.fd);
        k.buf.clear();
        if (SSL_accept(k.ssl) != 1) return false;
        tls_seen_ = true;
        return true;
    }

    std::string reply(const std::string& line, const std::string& deflt) {
        auto it = script_.replies.find(line);
        return (it != script_.replies.end() ? it->second : deflt) + "\r\n";
    }

    void serve() {
        pollfd p{fd_, POLLIN, 0};
        while (!stop_ && ::poll(&p, 1, 100) == 0) {}
        if (stop_) return;
        Link k;
        k.fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (k.fd < 0) return;
        SSL_CTX* ctx = nullptr;
        talk(k, ctx);
        if (k.ssl != nullptr) SSL_free(k.ssl);
        if (ctx != nullptr) SSL_CTX_free(ctx);
        ::close(k.fd);
    }

    void talk(Link& k, SSL_CTX*& ctx) {
        if (script_.silent) {
            std::string l;
            pollfd p{k.fd, POLLIN, 0};
            while (!stop_ && ::poll(&p, 1, 100) == 0) {}
            return;
        }
        if (script_.implicit_tls && !tls(k, ctx)) return;
        k.send("220 test.example ESMTP ready\r\n");
        std::string l;
        while (k.line(l)) {
            record(l);
            std::string up = l;
            for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (up.rfind("EHLO", 0) == 0) {
                std::string r = "250-test.example\r\n";
                if (script_.starttls && k.ssl == nullptr) r += "250-STARTTLS\r\n";
                if (script_.auth) r += "250-AUTH LOGIN PLAIN\r\n";
                r += "250 8BITMIME";
                k.send(reply(l, r));
            } else if (up.rfind("HELO", 0) == 0) {
                k.send(reply(l, "250 test.example"));
            } else if (up == "STARTTLS") {
                k.send(reply(l, "220 go ahead"));
                if (!tls(k, ctx)) return;
            } else if (up == "AUTH LOGIN") {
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
                if (r[0] != '3') continue;
                std::string msg;
                if (script_.close_in_data) {
                    k.line(l);
                    return;
                }
                while (k.line(l) && l != ".") msg += l + "\r\n";
                {
                    std::lock_guard<std::mutex> g(m_);
                    message_ = msg;
                    lines_.push_back("<message>");
                }
                k.send(script_.end_of_data + "\r\n");
            } else if (up == "QUIT") {
                k.send("221 bye\r\n");
                return;
            } else {
                k.send(reply(l, "250 OK"));
            }
        }
    }

    const Certificates& certs_;
    Script script_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> tls_seen_{false};
    std::mutex m_;
    std::vector<std::string> lines_;
    std::string message_;
};

}  // namespace mailtest
