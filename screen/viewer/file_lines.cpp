/*
 * Walks a file's CRLF-separated lines in both directions without holding the whole file in memory.
 * Reads go through one byte window that forward_view and backward_view reload on demand; the CRLF
 * finders scan through these views, and read_line_at turns an offset into the current line, its
 * start and the start of the next. Moving and searching are built on that. Any call that loads
 * replaces the window, so a view taken earlier must not be used afterwards.
 */
#include "screen/viewer/file_lines.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

namespace {

constexpr std::int64_t kWindow = 64 * 1024;

// A borrowed pointer: the registered reset clears it and deletes nothing.
FileLines*& open_lines() {
    static FileLines* lines = nullptr;
    return lines;
}

const rt::StateReset open_lines_reset("viewer: the open file's lines", [] { open_lines() = nullptr; });

// Reads up to n bytes at offset; the count read, -1 on an error.
long read_at(int fd, char* buf, std::size_t n, std::int64_t at) {
    // pread may return fewer bytes than asked, so it repeats until n bytes or the end of the file.
    // It leaves the descriptor's own position alone.
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(at) + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<long>(got);
}

}  // namespace

FileLines::FileLines(int fd) : fd_(fd) { refresh(); }

FileLines::~FileLines() {
    if (fd_ >= 0) ::close(fd_);
}

// Takes the size again and empties the window, but keeps the current line and its offsets. A
// failed fstat counts as an empty file.
void FileLines::refresh() {
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    window_.clear();
    window_at_ = 0;
}

void FileLines::load(std::int64_t from, std::int64_t to) {
    window_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from)));
    long got = read_at(fd_, window_.data(), window_.size(), from);
    window_.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    window_at_ = from;
    // A file cut short under us: what could be read is its end.
    if (static_cast<std::int64_t>(window_.size()) < to - from) size_ = from + static_cast<std::int64_t>(window_.size());
}

std::string_view FileLines::forward_view(std::int64_t at) {
    if (at >= size_) return {};
    const std::int64_t end = window_at_ + static_cast<std::int64_t>(window_.size());
    // The window is reused only if it holds two bytes from the offset on, or reaches the end of
    // the file. A lone last byte could be a CR whose LF lies outside: with bytes 0 to 65535 loaded
    // from a larger file, asking for 65535 reloads from there.
    if (!(at >= window_at_ && (end - at >= 2 || (end == size_ && at < end)))) {
        load(at, std::min(size_, at + kWindow));
        if (at >= window_at_ + static_cast<std::int64_t>(window_.size())) return {};
    }
    return std::string_view(window_).substr(static_cast<std::size_t>(at - window_at_));
}

std::string_view FileLines::backward_view(std::int64_t end) {
    end = std::min(end, size_);
    if (end <= 0) return {};
    const std::int64_t wend = window_at_ + static_cast<std::int64_t>(window_.size());
    // The mirror case: a single byte before the end is enough only at the start of the file, as it
    // could otherwise be an LF cut off from its CR.
    if (!(end <= wend && end > window_at_ && (end - window_at_ >= 2 || window_at_ == 0))) {
        load(std::max<std::int64_t>(0, end - kWindow), end);
        end = std::min(end, window_at_ + static_cast<std::int64_t>(window_.size()));
        if (end <= window_at_) return {};
    }
    return std::string_view(window_).substr(0, static_cast<std::size_t>(end - window_at_));
}

std::int64_t FileLines::find_crlf(std::int64_t p) {
    for (std::int64_t i = p;;) {
        std::string_view v = forward_view(i);
        if (v.size() < 2) return -1;
        const auto k = v.find("\r\n");
        if (k != std::string_view::npos) return i + static_cast<std::int64_t>(k);
        // the last byte may be a CR whose LF starts the next window
        i += static_cast<std::int64_t>(v.size()) - 1;
    }
}

std::int64_t FileLines::rfind_crlf(std::int64_t end) {
    for (std::int64_t e = end;;) {
        std::string_view v = backward_view(e);
        if (v.size() < 2) return -1;
        const auto k = v.rfind("\r\n");
        const std::int64_t start = e - static_cast<std::int64_t>(v.size());
        if (k != std::string_view::npos) return start + static_cast<std::int64_t>(k);
        // the first byte may be the LF of a CR before the window
        e = start + 1;
    }
}

// The line starts just after the last CRLF lying wholly before the given end, or at 0 when there
// is none.
std::int64_t FileLines::line_start_before(std::int64_t end) {
    const std::int64_t i = rfind_crlf(end);
    return i < 0 ? 0 : i + 2;
}

bool FileLines::read_line_at(std::int64_t p) {
    if (p < 0 || p >= size_) return false;
    const std::int64_t e = find_crlf(p);
    const std::int64_t end = e < 0 ? size_ : e;
    // Only the kept text is cut to kViewLineBytes; the next line's start still comes from the real
    // CRLF, so a long line is stepped over whole.
    const auto len = static_cast<std::size_t>(std::min<std::int64_t>(end - p, kViewLineBytes));
    std::string_view v = forward_view(p);
    // If the window ends before the wanted part of the line does, a new one starting at p gives as
    // much as one load can.
    if (v.size() < len) {
        load(p, std::min(size_, p + kWindow));
        v = forward_view(p);
    }
    line_.assign(v.substr(0, std::min(len, v.size())));
    pos_ = p;
    next_ = e < 0 ? size_ : e + 2;
    return true;
}

void FileLines::go_first() {
    if (!read_line_at(0)) {
        pos_ = next_ = 0;
        line_.clear();
    }
}

void FileLines::go_last() {
    if (size_ == 0) {
        go_first();
        return;
    }
    std::int64_t end = size_;
    std::string_view tail = backward_view(size_);
    // A closing CRLF ends the last line and does not begin an empty one. For "a\r\nb\r\n" the end
    // drops from 6 to 4, the CRLF at 1 is found and the line starts at 3.
    if (tail.size() >= 2 && tail.substr(tail.size() - 2) == "\r\n") end -= 2;
    read_line_at(line_start_before(end));
}

bool FileLines::next() { return next_ < size_ && read_line_at(next_); }

bool FileLines::previous() {
    // Steps back over the CRLF that ends the previous line; otherwise the same CRLF would be found
    // and the current line returned again. From offset 3 in "a\r\nb" the end becomes 1 and the
    // line starts at 0.
    if (pos_ < 2) return false;
    return read_line_at(line_start_before(pos_ - 2));
}

long FileLines::skip(long n) {
    long moved = 0;
    while (n > 0 && next()) {
        --n;
        ++moved;
    }
    while (n < 0 && previous()) {
        ++n;
        --moved;
    }
    return moved;
}

// Starts with the neighbouring line, so repeating a search moves on from the last match. A match
// leaves that line current; the callback gets the running count of lines that did not match.
bool FileLines::search(std::string_view text, bool case_sensitive, bool forward,
                       const std::function<void(long)>& searched) {
    const std::int64_t kept = pos_;
    const std::string want = case_sensitive ? std::string(text) : rt::upper(text);
    long count = 0;
    while (forward ? next() : previous()) {
        const bool match =
            case_sensitive ? line_.find(want) != std::string::npos : rt::upper(line_).find(want) != std::string::npos;
        if (match) return true;
        ++count;
        if (searched) searched(count);
    }
    // Puts the starting line back after a failed search, or goes to the first line if that offset
    // can no longer be read.
    if (!read_line_at(kept)) go_first();
    return false;
}

FileLines* open_file_lines() { return open_lines(); }

// Remembers the lines registered before, so nested viewers restore them on leaving. The lines must
// outlive this object.
OpenFileLines::OpenFileLines(FileLines& lines) : previous_(open_lines()) { open_lines() = &lines; }
OpenFileLines::~OpenFileLines() { open_lines() = previous_; }

// Reads at most n bytes from the handle's position and then moves it past what was used. With n =
// 10 at offset 0 of "ab\r\ncdef\r\n" the line is "ab" and the position 4. Without a CRLF in those
// bytes all of them are returned; at the end of the file the result is false and the line is
// untouched.
bool FREADLN(int handle, std::string& line, std::size_t n) {
    const off_t start = ::lseek(handle, 0, SEEK_CUR);
    if (start < 0 || n == 0) return false;
    std::string buf(n, '\0');
    const long got = read_at(handle, buf.data(), n, start);
    if (got <= 0) return false;
    buf.resize(static_cast<std::size_t>(got));
    const auto k = buf.find("\r\n");
    if (k == std::string::npos) {
        line = std::move(buf);
        ::lseek(handle, start + got, SEEK_SET);
    } else {
        line = buf.substr(0, k);
        ::lseek(handle, start + static_cast<off_t>(k) + 2, SEEK_SET);
    }
    return true;
}

}  // namespace hr
