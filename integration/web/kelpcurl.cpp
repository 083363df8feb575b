/*
 * Takes one HTTPS request from its header list to its reply over a libcurl loaded at run time. The
 * order is InitHeader, InitSession, then CurlExecute for a reply in memory or Download for a
 * stream into an open file. Both hand run_transfer a Transfer with the sink for the bytes and then
 * release the handle, so a further request needs a new InitSession. A missing library, a missing
 * handle or a failed transfer goes to fail(), which keeps the code and the text and shows them.
 */
#include "integration/web/kelpcurl.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <optional>

#include "common/alert_hook.hpp"
#include "integration/web/web_settings.hpp"
#include "integration/web/web_text.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/shared_library.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/settings/params.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

// libcurl's functions, bound when a web service is first called.
struct Curl {
    // decltype only takes the signature from curl.h, so these members need no link to libcurl
    // itself.
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// One shared object, so that InitSession can ask missing() of the same library whose binding
// failed.
const rt::platform::SharedLibrary& curl_library() {
    static const rt::platform::SharedLibrary lib("libcurl.so.4", "libcurl4");
    return lib;
}

const std::optional<Curl>& loaded_curl() {
    // The outcome is kept for the life of the process, a failure too: a libcurl installed later is
    // found only after a restart.
    static const std::optional<Curl> api = []() -> std::optional<Curl> {
        const rt::platform::SharedLibrary& lib = curl_library();
        Curl c;
        // All eight or none: one missing name gives nullopt, so a half-filled table is not handed
        // out.
        const bool bound =
            lib.bind(c.easy_cleanup, "curl_easy_cleanup") && lib.bind(c.easy_getinfo, "curl_easy_getinfo") &&
            lib.bind(c.easy_init, "curl_easy_init") && lib.bind(c.easy_perform, "curl_easy_perform") &&
            lib.bind(c.easy_setopt, "curl_easy_setopt") && lib.bind(c.easy_strerror, "curl_easy_strerror") &&
            lib.bind(c.slist_append, "curl_slist_append") && lib.bind(c.slist_free_all, "curl_slist_free_all");
        return bound ? std::optional<Curl>(c) : std::nullopt;
    }();
    return api;
}

// Only once loaded_curl() holds them (a session was made).
const Curl& curl() { return *loaded_curl(); }

CURL* curl_of(void* h) { return static_cast<CURL*>(h); }

// Adds the authorities of CAFILE to those libcurl loaded from the system.
CURLcode add_authorities(CURL*, void* ssl_ctx, void* file) {
    // The pointer run_transfer set with CURLOPT_SSL_CTX_DATA. The store below still belongs to the
    // context and must not be freed here.
    const auto* path = static_cast<const std::string*>(file);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    // An error returned here ends the transfer, so a CAFILE that cannot be loaded fails the
    // request instead of leaving just the system's authorities.
    return X509_STORE_load_locations(store, path->c_str(), nullptr) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Borrowed pointers, valid while the caller's locals live; progress is null for CurlExecute.
struct Transfer {
    const std::function<bool(const char*, std::size_t)>* sink;
    const kelpcurl::Progress* progress;
};

// libcurl takes any count other than the one it offered as a write error and stops; returning 0 is
// how a sink refuses data.
std::size_t on_data(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    return (*t->sink)(data, size * n) ? size * n : 0;
}

// libcurl passes the total first, Progress wants the done bytes first. The total is 0 while the
// size is unknown; returning 0 lets the transfer go on.
int on_progress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->progress != nullptr && *t->progress) (*t->progress)(static_cast<double>(done), static_cast<double>(total));
    return 0;
}

}  // namespace

std::string extra_authorities() {
    const rt::Value v = GETPARVAL("CAFILE");
    if (!v.is_text()) return {};
    const std::string name(rt::fmt::alltrim(v.text()));
    if (name.empty()) return {};
    // A name of the system (a Windows path) through the path layer; a Linux path as it is.
    if (name[0] == '/') return name;
    std::error_code ec;
    const rt::fs::Resolved r = rt::fs::resolve(name, ec);
    // A name the path layer cannot resolve is used as written, so the failure shows up when the
    // authorities are loaded.
    return ec ? name : r.native.string();
}

kelpcurl::~kelpcurl() { EndSession(); }

// Must come before InitSession, which copies aHeader into libcurl's list; lines added to aHeader
// between the two are sent as well. Another flag leaves the list empty.
void kelpcurl::InitHeader(int flag) {
    nFlag = flag;
    aHeader.clear();
    switch (flag) {
        case 1: aHeader.emplace_back("Content-Type: application/soap+xml; charset=utf-8"); break;
        case 2: aHeader.emplace_back("Content-Type: text/xml; charset=utf-8"); break;
        case 3: aHeader.emplace_back("Content-Type: application/json, text/plain; charset=utf-8"); break;
        default: break;
    }
}

bool kelpcurl::InitSession() {
    // Releases a session that was prepared but not used, which would otherwise leak with its
    // header list.
    EndSession();
    if (!loaded_curl()) {
        fail(CURLE_FAILED_INIT, curl_library().missing());
        return false;
    }
    CURL* c = curl().easy_init();
    if (c == nullptr) {
        fail(CURLE_FAILED_INIT, "Nie można przygotować połączenia z usługą."_cp);
        return false;
    }
    hCurl = c;
    curl_slist* list = nullptr;
    // Each append copies the text, but the handle only refers to the list, so headers_ keeps it
    // until EndSession.
    for (const std::string& h : aHeader) list = curl().slist_append(list, h.c_str());
    headers_ = list;
    curl().easy_setopt(c, CURLOPT_HTTPHEADER, list);
    // libcurl copies the address: a later change of cEndPointURL takes effect at the next
    // InitSession.
    curl().easy_setopt(c, CURLOPT_URL, cEndPointURL.c_str());
    curl().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A service that stops answering ends the wait after a minute without a byte.
    curl().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // There is no limit on the whole transfer, so a long download may run as long as bytes keep
    // coming.
    curl().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    if (Method == 1)
        curl().easy_setopt(c, CURLOPT_POST, 1L);
    else
        curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
    return true;
}

bool kelpcurl::EndSession() {
    // Also keeps curl() from being called when libcurl could not be loaded, as no handle exists
    // then.
    if (hCurl == nullptr) return false;
    // The handle goes first because it still refers to the header list freed below.
    curl().easy_cleanup(curl_of(hCurl));
    hCurl = nullptr;
    curl().slist_free_all(static_cast<curl_slist*>(headers_));
    headers_ = nullptr;
    return true;
}

void kelpcurl::fail(long code, const std::string& message) {
    Error = code;
    ErrorMsg = message;
    show_alert(message);
}

namespace {

// One transfer on a handle made by InitSession; the CAFILE string must outlive it.
CURLcode run_transfer(CURL* c, Transfer& t, std::string& why, long& status) {
    char errbuf[CURL_ERROR_SIZE] = {};
    curl().easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl().easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl().easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl().easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl().easy_setopt(c, CURLOPT_NOPROGRESS, t.progress != nullptr ? 0L : 1L);
    const std::string ca = extra_authorities();
    if (!ca.empty()) {
        curl().easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, add_authorities);
        curl().easy_setopt(c, CURLOPT_SSL_CTX_DATA, &ca);
    }
    const CURLcode rc = curl().easy_perform(c);
    status = 0;
    curl().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The buffer holds the detailed text; when libcurl left it empty, the general text of the code
    // stands in.
    why = errbuf[0] != '\0' ? errbuf : curl().easy_strerror(rc);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    return rc;
}

}  // namespace

std::string kelpcurl::CurlExecute(std::string_view body) {
    // Emptied before anything can fail, so GetInfo cannot read the previous reply.
    cResp.clear();
    if (hCurl == nullptr) return {};
    CURL* c = curl_of(hCurl);
    // libcurl does not copy POSTFIELDS, so this string must live until the transfer is over.
    const std::string data(body);
    // A POST always has its data set, even empty: without it libcurl would read the body from standard input.
    if (!data.empty() || Method == 1) {
        // With the size given, libcurl does not measure the body up to a zero byte. Setting
        // POSTFIELDS also makes the request a POST, so a body given with Method 2 is not sent as a
        // GET.
        curl().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
        curl().easy_setopt(c, CURLOPT_POSTFIELDS, data.c_str());
    }
    std::string reply;
    bool too_large = false;
    const std::function<bool(const char*, std::size_t)> sink = [&](const char* p, std::size_t n) {
        // Checked before appending: a reply of exactly 16777216 bytes passes, one more byte stops
        // the transfer.
        if (reply.size() + n > kMaxReply) {
            too_large = true;
            return false;
        }
        reply.append(p, n);
        return true;
    };
    Transfer t{&sink, nullptr};
    std::string why;
    const CURLcode rc = run_transfer(c, t, why, status_);
    EndSession();
    if (rc != CURLE_OK) {
        fail(rc, too_large ? "Odpowiedź usługi przekracza 16 MiB."_cp : from_utf8(why));
        return {};
    }
    Error = 0;
    cResp = std::move(reply);
    return cResp;
}

bool kelpcurl::Download(int fd, const Progress& progress) {
    if (hCurl == nullptr) return false;
    CURL* c = curl_of(hCurl);
    // Overrides the POST that InitSession sets for the default Method.
    curl().easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // Makes a status of 400 or above a failure, so the body of an error page is not written as the
    // file.
    curl().easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // A failed write, such as on a full disk, stops the transfer. Bytes already written stay in
    // the file and the descriptor stays open; both are the caller's to handle.
    const std::function<bool(const char*, std::size_t)> sink = [fd](const char* p, std::size_t n) {
        return rt::fs::write_all(fd, std::string_view(p, n));
    };
    Transfer t{&sink, &progress};
    std::string why;
    const CURLcode rc = run_transfer(c, t, why, status_);
    EndSession();
    if (rc != CURLE_OK) {
        fail(rc, from_utf8(why));
        return false;
    }
    Error = 0;
    return true;
}

// A plain text search without XML parsing: in "<a>12</a>" with "<a>" and "</a>", from is 3, b is 5
// and the result "12". Entities are not decoded here, and "" may also mean an empty element.
std::string kelpcurl::GetInfo(std::string_view start, std::string_view end, bool translate) const {
    const std::size_t a = cResp.find(start);
    if (a == std::string::npos) return {};
    const std::size_t from = a + start.size();
    const std::size_t b = cResp.find(end, from);
    if (b == std::string::npos) return {};
    const std::string text = cResp.substr(from, b - from);
    return translate ? from_utf8(text) : text;
}

}  // namespace hr
