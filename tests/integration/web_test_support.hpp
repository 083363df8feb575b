// A stub of the web services for the clients' tests: Python's http.server with ssl on 127.0.0.1 (port 0), with the
// test authority's certificates of mail_test_support.hpp. It answers by rules read afresh from a JSON file at every
// request (the first rule whose method, path prefix and body text match) and records every request (method, path,
// headers, body) as one JSON line.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "integration/json/json.hpp"
#include "mail_test_support.hpp"
#include "support/test_support.hpp"

namespace webtest {

// Runs a small HTTPS server as a child process and steers it through files in one temporary
// directory. The constructor writes the script and an empty rule list, spawns Python and waits for
// the port file; later set_rules() replaces rules.json and requests() reads log.jsonl back, so the
// two processes share nothing but files. The script logs a request before it looks for a rule, so
// one answered with 404 is recorded too. A test sets its rules, hands address() to the client,
// makes its calls and then reads the requests.
inline const char* const kStub = R"PY(
import http.server, json, os, ssl, sys

cert, key, rules_file, log_file, port_file = sys.argv[1:6]

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with open(log_file, "a") as f:
            f.write(json.dumps({"method": self.command, "path": self.path,
                                "headers": {k.lower(): v for k, v in self.headers.items()},
                                "body": body.decode("latin-1")}) + "\n")
        with open(rules_file, encoding="utf-8") as f:
            rules = json.load(f)
        text = body.decode("latin-1")
        for r in rules:
            if r.get("method", self.command) != self.command: continue
            if not self.path.startswith(r.get("path", "")): continue
            if r.get("match", "") not in text: continue
            if "file" in r:
                with open(r["file"], "rb") as f:
                    data = f.read()
            else:
                data = r.get("body", "").encode("utf-8")
            self.send_response(r.get("status", 200))
            self.send_header("Content-Type", r.get("type", "text/xml; charset=utf-8"))
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = answer
    do_POST = answer

server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
)PY";

// One canned reply.
struct Rule {
    // An empty method is left out of the JSON, so the script falls back to the request's own
    // method and the comparison holds for any.
    std::string method{};  // "" any
    // Tested with startswith, so "/a" also fits "/ab". As the first fitting rule answers, a rule
    // with a longer prefix must stand before one with a shorter prefix.
    std::string path{};    // prefix of the path and query
    std::string match{};   // text the body must hold ("" any)
    int status = 200;
    std::string type = "text/xml; charset=utf-8";
    std::string body{};  // UTF-8
    // Opened by the server at each request, so the file may be changed between two calls; if it is
    // set, body is not passed on at all.
    std::string file{};  // a file's bytes instead of the body
};

// One recorded request.
struct Request {
    std::string method, path, body;
    rt::Value headers;  // hash of lower-case names
    // The name must be in lower case, because the script lowers the keys as it logs them:
    // "content-type" finds a value, "Content-Type" does not. A header that is absent and one that
    // is empty both give ""; has_header() tells them apart.
    std::string header(const std::string& name) const {
        const rt::Value* v = headers.is_hash() ? headers.hash_ref()->find(rt::Value(name)) : nullptr;
        return v && v->is_text() ? v->text() : std::string();
    }
    bool has_header(const std::string& name) const {
        return headers.is_hash() && headers.hash_ref()->find(rt::Value(name)) != nullptr;
    }
};

class Stub {
public:
    // `cert` names a certificate of mailtest::certs(): "good" (localhost, signed by the test authority), "other"
    // (another host's name), "stranger" (self-signed).
    explicit Stub(const std::string& cert = "good") {
        // The script and the rules must be on disk before the process starts, since it reads both
        // by path.
        testsupport::write_bytes(dir_ / "stub.py", kStub);
        set_rules({});
        std::vector<std::string> args{mailtest::kPython,
                                      (dir_ / "stub.py").string(),
                                      mailtest::certs().cert(cert).string(),
                                      mailtest::certs().key(cert).string(),
                                      (dir_ / "rules.json").string(),
                                      (dir_ / "log.jsonl").string(),
                                      (dir_ / "port").string()};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must not grow from here on and
        // must live until posix_spawn has returned.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number, not -1. A pid_ of 0 means that there is no process,
        // which ends the wait below at once and makes stop() do nothing.
        if (posix_spawn(&pid_, mailtest::kPython, nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
        // Waits at most 200 x 50 ms = 10 s. The script writes the number to port.tmp and renames
        // it, so once the file exists it holds the whole number.
        for (int i = 0; i < 200 && pid_ != 0 && !std::filesystem::exists(dir_ / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Without a port file port_ stays 0 and the constructor still returns; a test then sees
        // its client fail to connect.
        if (std::filesystem::exists(dir_ / "port")) port_ = std::stoi(testsupport::read_bytes(dir_ / "port"));
    }
    ~Stub() { stop(); }
    Stub(const Stub&) = delete;
    Stub& operator=(const Stub&) = delete;

    // The waitpid after the signal reaps the child, and setting pid_ to 0 lets the destructor
    // follow an explicit stop() without signalling a foreign process. The directory outlives the
    // process, so the log can still be read after a stop.
    void stop() {
        if (pid_ != 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    int port() const { return port_; }
    std::string address(const std::string& host = "localhost") const {
        return "https://" + host + ":" + std::to_string(port_);
    }
    const testsupport::TempDir& dir() const { return dir_; }

    // Replaces the whole list and keeps its order, which decides between rules that both fit. It
    // may be called while the server runs: the next request reads the new file.
    void set_rules(const std::vector<Rule>& rules) {
        rt::Array list;
        for (const Rule& r : rules) {
            rt::Value h = rt::Value::hash();
            auto put = [&](const char* k, rt::Value v) { h.hash_ref()->set(rt::Value(k), std::move(v)); };
            if (!r.method.empty()) put("method", rt::Value(r.method));
            put("path", rt::Value(r.path));
            put("match", rt::Value(r.match));
            put("status", rt::Value::integer(r.status));
            put("type", rt::Value(r.type));
            // The script asks whether the key "file" is there, not whether it holds something, so
            // just one of the two keys may be written.
            if (r.file.empty())
                put("body", rt::Value(r.body));
            else
                put("file", rt::Value(r.file));
            list.push_back(h);
        }
        // The bodies are UTF-8; the JSON writer keeps bytes, which Python reads back as UTF-8 text.
        testsupport::write_bytes(dir_ / "rules.json", hr::U_TOJSON(rt::Value::array(std::move(list))));
    }

    // Gives the requests in the order they were logged; a log that does not exist yet means no
    // requests, not a failure.
    std::vector<Request> requests() const {
        std::vector<Request> out;
        const std::string log =
            std::filesystem::exists(dir_ / "log.jsonl") ? testsupport::read_bytes(dir_ / "log.jsonl") : "";
        std::size_t start = 0;
        while (start < log.size()) {
            // For a last line without a line end, end is npos: substr then takes the rest and the
            // loop stops after this record.
            const std::size_t end = log.find('\n', start);
            const rt::Value v = hr::U_FROMJSON(log.substr(start, end - start));
            // A field that is absent or not text becomes "", so an odd record still gives a
            // Request.
            auto text = [&](const char* k) {
                const rt::Value* x = v.is_hash() ? v.hash_ref()->find(rt::Value(k)) : nullptr;
                return x && x->is_text() ? x->text() : std::string();
            };
            Request r{text("method"), text("path"), text("body"), rt::Value()};
            if (const rt::Value* h = v.is_hash() ? v.hash_ref()->find(rt::Value("headers")) : nullptr) r.headers = *h;
            out.push_back(std::move(r));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    // The script opens the log for appending at each request and so creates it anew; removing a
    // file that is not there is no error.
    void clear_requests() const { std::filesystem::remove(dir_ / "log.jsonl"); }

private:
    testsupport::TempDir dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace webtest
