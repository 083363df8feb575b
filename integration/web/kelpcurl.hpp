// kelpcurl: one HTTPS request at a time over libcurl's easy interface, the base of the web-service clients.
// Every transfer verifies the server's certificate and host name against the system's authorities and those of
// the file the system group CAFILE names; only HTTPS is spoken and redirects are not followed. A reply of an HTTP
// error status is still a reply (the services send their faults so); a transfer failure is libcurl's (connection,
// TLS, time-out) or a reply above 16 MiB.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

// The largest reply kept in memory.
inline constexpr std::size_t kMaxReply = 16u << 20;

class kelpcurl {
public:
    kelpcurl() = default;
    virtual ~kelpcurl();
    kelpcurl(const kelpcurl&) = delete;
    kelpcurl& operator=(const kelpcurl&) = delete;

    void* hCurl = nullptr;     // the easy handle of the current request
    std::string cEndPointURL;  // address of the request
    std::vector<std::string> aHeader;
    int nFlag = 1;         // content kind of InitHeader
    long Error = 0;        // libcurl's result of the last transfer; -7 an unknown shop request kind
    long ErrorBIR = 0;     // the company register's service error
    std::string ErrorMsg;  // libcurl's error text or the service's message (code page 852)
    int Method = 1;        // 1 POST, 2 GET
    std::string cResp;     // body of the last reply, as the service sent it

    // The header list emptied, then the one content-type line of the kind (1 SOAP 1.2, 2 SOAP 1.1, 3 JSON).
    void InitHeader(int flag);
    // A new handle with the header list, the address and the verification set; false when none could be made.
    bool InitSession();
    // Releases the handle; false when there was none.
    bool EndSession();
    // Sends the body (POST data when not empty) and ends the session. A failure shows libcurl's text, keeps it in
    // ErrorMsg and its code in Error, and leaves no reply. Returns the reply.
    std::string CurlExecute(std::string_view body = {});
    bool CurlOK() const { return Error == 0 && ErrorBIR == 0; }
    // The text between the first `start` of the reply and the first `end` after it ("" when either is missing),
    // converted from UTF-8 to code page 852 unless `translate` is false.
    std::string GetInfo(std::string_view start, std::string_view end, bool translate = true) const;

    // The HTTP status of the last reply (0 when none).
    long http_status() const { return status_; }

    // A download into an open file (a GET of the session's address, an HTTP error status a failure), with the
    // progress reported as (done, total) bytes; ends the session. A failure shows libcurl's text as CurlExecute.
    using Progress = std::function<void(double done, double total)>;
    bool Download(int fd, const Progress& progress);

protected:
    void fail(long code, const std::string& message);

private:
    void* headers_ = nullptr;  // curl_slist of aHeader
    long status_ = 0;
};

// The extra authorities of CAFILE ("" when none) for every TLS client.
std::string extra_authorities();

}  // namespace hr
