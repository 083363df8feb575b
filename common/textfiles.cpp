/*
 * Reads a text file through a plain descriptor: one function opens it, one cuts off the next line,
 * one splits a line into fields, and READTEXTFILE drives the three and hands the results to a
 * visitor. Between calls the only state is the descriptor's file position. FREADLINE reads a whole
 * block and then seeks back to just behind the line end, so the handle must be seekable.
 */
#include "common/textfiles.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/alert_hook.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

constexpr char kCtrlZ = 26;

// Strips blanks only; tabs and CR stay. The result is a view into s and lives no longer than its
// text.
std::string_view trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// read() until n bytes or the end; -1 with errno on an error.
ssize_t read_full(int fd, char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

int OPENTEXTFILE(std::string_view file, bool report, int* error) {
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(file, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    int code = ec ? rt::fs::dos_code(ec) : 0;
    if (error) *error = code;
    if (!fd) {
        if (report) show_alert("Brak dostępu do zbioru "_cp + std::string(file) + ";" + dos_error_text(code));
        return -1;
    }
    // release() takes the descriptor out of its owner, so the caller must close it.
    return fd.release();
}

int FREADLINE(int handle, std::optional<std::string>& line, int max_length, std::string_view separator) {
    line.reset();
    if (max_length < 0) max_length = 0;
    std::string chunk(static_cast<std::size_t>(max_length) + 1, '\0');
    off_t start = ::lseek(handle, 0, SEEK_CUR);
    ssize_t n = read_full(handle, chunk.data(), chunk.size());
    if (n < 0 || start < 0) return errno == EBADF ? rt::fs::dos::invalid_handle : rt::fs::dos_from_errno(errno);
    chunk.resize(static_cast<std::size_t>(n));
    if (chunk.empty()) return 0;
    std::string_view t = trim(chunk);
    // A block whose first non-blank character is Ctrl+Z counts as the end: error 0 with line still
    // nullopt.
    if (!t.empty() && t.front() == kCtrlZ) return 0;

    const bool crlf = separator == "\r\n";
    // Searching for the LF alone finds both CR LF and a lone LF; an empty separator finds nothing,
    // so the text comes in blocks.
    std::size_t at = crlf ? chunk.find('\n') : (separator.empty() ? std::string::npos : chunk.find(separator));
    if (at != std::string::npos) {
        // Example: at position 100 the block "ab\r\ncd" has its LF at index 3, so next is 4, the
        // line is "ab" and the following call starts at 104.
        std::size_t next = at + (crlf ? 1 : separator.size());
        if (crlf && at > 0 && chunk[at - 1] == '\r') --at;
        line = chunk.substr(0, at);
        if (::lseek(handle, start + static_cast<off_t>(next), SEEK_SET) < 0) return rt::fs::dos_from_errno(errno);
        return 0;
    }
    // A CR LF split across the end of the chunk: take the LF too, so the next call does not see an empty line.
    if (crlf && chunk.back() == '\r') {
        char c = 0;
        ssize_t r = read_full(handle, &c, 1);
        if (r < 0) return rt::fs::dos_from_errno(errno);
        if (r == 1 && c == '\n') {
            chunk.pop_back();
            line = chunk;
            return 0;
        }
        // The byte belongs to the next line, so it is put back.
        if (r == 1 && ::lseek(handle, -1, SEEK_CUR) < 0) return rt::fs::dos_from_errno(errno);
    }
    if (chunk.back() == kCtrlZ) chunk.pop_back();
    line = std::move(chunk);
    return 0;
}

// "a, b,,c," gives a, b, "" and c: a gap between two separators is a field, the nothing behind the
// last one is not.
std::vector<std::string> split_fields(std::string_view line, std::string_view separator) {
    std::vector<std::string> out;
    if (line.empty()) return out;
    if (separator.empty()) {
        out.emplace_back(trim(line));
        return out;
    }
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = line.find(separator, pos);
        if (at == std::string_view::npos) {
            if (pos < line.size()) out.emplace_back(trim(line.substr(pos)));
            break;
        }
        out.emplace_back(trim(line.substr(pos, at - pos)));
        pos = at + separator.size();
    }
    return out;
}

bool READTEXTFILE(std::string_view file, const TextFileVisitor& visit, bool report, std::string_view separator) {
    int fd = OPENTEXTFILE(file, report);
    if (fd < 0) return false;
    // From here on the descriptor is closed on each way out, also when the visitor throws.
    rt::fs::Fd guard(fd);
    int number = 0;
    for (;;) {
        std::optional<std::string> raw;
        // The separator parameter is not passed on: it splits fields, while lines still end in CR
        // LF or LF. A line longer than the 3073-byte block arrives as several.
        int err = FREADLINE(fd, raw, 3072);
        if (err != 0) {
            if (report) show_alert("Błąd odczytu zbioru "_cp + std::string(file) + ";" + dos_error_text(err));
            return false;
        }
        if (!raw) break;
        TextFileLine line;
        std::string_view text = trim(*raw);
        if (!text.empty() && text.front() == ';') {
            line.comment = true;
            line.text = std::string(text);
        } else {
            line.fields = split_fields(text, separator);
            line.number = ++number;
        }
        if (visit(line)) break;
    }
    return true;
}

}  // namespace hr
