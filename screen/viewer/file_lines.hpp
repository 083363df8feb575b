// The line browsing of the text file viewer: a file of any size stepped line by line. Lines end with CR LF (a page
// break, FF CR, is part of a line); a line shows at most its first 1024 bytes, and every step lands on the start of
// a line, so the rest of a longer line never becomes a line of its own. The file is read through a window of its
// bytes, so stepping and searching cost one read per window, not one per line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/get/browse_source.hpp"

namespace hr {

inline constexpr std::size_t kViewLineBytes = 1024;

class FileLines {
public:
    // Takes the descriptor (an open file, read-only); closed when the object goes away.
    explicit FileLines(int fd);
    ~FileLines();
    FileLines(const FileLines&) = delete;
    FileLines& operator=(const FileLines&) = delete;

    int handle() const { return fd_; }
    // The current line (FILELINE) and the position of its start.
    const std::string& line() const { return line_; }
    std::int64_t position() const { return pos_; }
    // No line at all (an empty file).
    bool empty() const { return size_ == 0; }

    // Forgets the bytes read so far (the file may have grown or shrunk).
    void refresh();

    // FILEGOFIRST, FILEGOLAST.
    void go_first();
    void go_last();
    // GONEXTLN, GOPREVLN: true when there was a line to go to (otherwise nothing changes).
    bool next();
    bool previous();
    // FILESKIP: n lines forwards (negative: back) as far as lines exist; the number moved, signed.
    long skip(long n);

    // FRWDSRCH, BKWDSRCH: from the neighbour of the current line on; a line matches when it holds the text (with
    // case off: in upper case). Found: that line is current. Not found: the current line stays. `searched` is told
    // the count of lines that did not match, after each.
    bool search(std::string_view text, bool case_sensitive, bool forward,
                const std::function<void(long)>& searched = {});

private:
    // Makes the line starting at p current; false when p is at or beyond the end.
    bool read_line_at(std::int64_t p);
    // The first CR LF at or after p (the CR's offset), -1 when none.
    std::int64_t find_crlf(std::int64_t p);
    // The last CR LF wholly before `end` (the CR's offset), -1 when none.
    std::int64_t rfind_crlf(std::int64_t end);
    // The start of the line whose text ends at `end` (exclusive).
    std::int64_t line_start_before(std::int64_t end);
    // Bytes from `at` on as far as the window holds them (at least 2 when the file has them); empty at the end.
    std::string_view forward_view(std::int64_t at);
    // Bytes before `end` as far as the window holds them (at least 2 when there are).
    std::string_view backward_view(std::int64_t end);
    void load(std::int64_t from, std::int64_t to);

    int fd_;
    std::int64_t size_ = 0;
    std::string window_;
    std::int64_t window_at_ = 0;
    std::int64_t pos_ = 0;
    std::int64_t next_ = 0;
    std::string line_;
};

// The viewer's rows: the lines of a file.
class FileLinesSource final : public rt::BrowseSource {
public:
    explicit FileLinesSource(FileLines& lines) : lines_(lines) {}
    void go_top() override { lines_.go_first(); }
    void go_bottom() override { lines_.go_last(); }
    long skip(long n) override { return lines_.skip(n); }
    bool empty() override { return lines_.empty(); }

private:
    FileLines& lines_;
};

// The lines of the viewer open now (the by-name line routines act on it); nullptr when none is open.
FileLines* open_file_lines();
// Keeps `lines` as the open viewer's for its extent.
class OpenFileLines {
public:
    explicit OpenFileLines(FileLines& lines);
    ~OpenFileLines();
    OpenFileLines(const OpenFileLines&) = delete;
    OpenFileLines& operator=(const OpenFileLines&) = delete;

private:
    FileLines* previous_;
};

// FREADLN(handle, @line, n): reads n bytes from the handle's position; the line is the text before the first CR LF
// and the position goes just behind it; with no CR LF among them the bytes read are the line. False when nothing
// could be read.
bool FREADLN(int handle, std::string& line, std::size_t n = kViewLineBytes);

}  // namespace hr
