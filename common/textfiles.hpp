// Reading text files line by line and as comma-separated fields. Handles are the operating system's file
// descriptors, as the runtime's low-level file functions give them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

// Opens a file read-only; the handle, or -1. When it fails and report is true, shows
// "Brak dostępu do zbioru <file>;<description of the error>". *error (when given) receives the DOS code.
int OPENTEXTFILE(std::string_view file, bool report, int* error = nullptr);

// Reads the next line of at most max_length + 1 bytes. Lines end in CR LF or in a lone LF (or in `separator` when
// one other than CR LF is given); a longer line comes back in pieces. line is nullopt at the end of the file, on
// an error, and at a Ctrl+Z that ends the text. Returns the DOS-style error code (0 = fine).
int FREADLINE(int handle, std::optional<std::string>& line, int max_length = 1024, std::string_view separator = "\r\n");

// One line of READTEXTFILE: a comment line (";..."), passed whole with number 0, or the line's fields with the
// running number of such lines from 1.
struct TextFileLine {
    bool comment = false;
    std::string text;                 // the trimmed comment line
    std::vector<std::string> fields;  // the trimmed fields of any other line
    int number = 0;
};
// Returns true to stop reading.
using TextFileVisitor = std::function<bool(const TextFileLine&)>;

// Reads a whole file: false when it cannot be opened (shown when report is true) or a read fails midway (shown
// likewise); otherwise true after the visitor asked to stop or the file ended.
bool READTEXTFILE(std::string_view file, const TextFileVisitor& visit, bool report = false,
                  std::string_view separator = ",");

// The split READTEXTFILE applies: trimmed fields; a separator at the end adds no empty field; "" gives none.
std::vector<std::string> split_fields(std::string_view line, std::string_view separator);

}  // namespace hr
