/*
 * Checks and adjusts typed file names by trying them on the file system. The field check trims the
 * name, rejects blanks and wildcards, adds the extension, writes the result back into the field
 * and only then looks at the disk. Creation is tested by really creating the file, and the free
 * handle count by really opening handles, so the answers hold for the moment of the call. The
 * single-name check uses the same creation test but can also show the reason in an alert.
 */
#include "common/filenames.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trim_blanks;

// Also shortens: a string longer than len loses its end.
std::string pad_right(std::string s, std::size_t len) {
    s.resize(len, ' ');
    return s;
}

bool has_wildcard(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

// Opens n handles on the null device; how many it got (all closed again).
int open_null(int n) {
    // The handles are all held until the loop ends; closing each at once would free its slot and
    // the limit would never be met.
    std::vector<int> fds;
    for (int i = 0; i < n; ++i) {
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        fds.push_back(fd);
    }
    for (int fd : fds) ::close(fd);
    return static_cast<int>(fds.size());
}

// Mode 1 and 3: the file exists, or can be created (kept when keep).
bool creatable(const std::string& name, bool keep) {
    // An existing file counts as creatable and is left untouched, so the erase below concerns just
    // the file made here.
    if (rt::fs::file_exists(name)) return true;
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::create_exclusive(name, ec);
    if (!fd) return false;
    fd.close();
    if (!keep) rt::fs::erase_file(name, ec);
    return true;
}

}  // namespace

std::string empty_file_name_text() { return "Nazwa zbioru nie może być pusta"_cp; }
std::string wildcard_file_name_text() { return "Nazwa zbioru nie może zawierać znaków \"*\" i \"?\""_cp; }

std::string CHKGENFNAME(std::string_view name, std::string_view replacement) {
    std::string out;
    for (char c : name) {
        // Only the first character of the replacement is used, so the result is never longer than
        // the name.
        if (std::string_view("*?/\\:\"<>|").find(c) == std::string_view::npos)
            out.push_back(c);
        else if (!replacement.empty())
            out.push_back(replacement.front());
    }
    return out;
}

std::string EXTENSION(std::string_view name, std::string_view extension) {
    std::size_t end = name.find_last_not_of(' ');
    std::string_view body = end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
    std::string_view blanks = name.substr(body.size());
    // The search for a dot stays behind the last "\": in "A.B\X" the last four characters would
    // otherwise include the folder's dot.
    std::size_t slash = body.rfind('\\');
    std::string_view last = slash == std::string_view::npos ? body : body.substr(slash + 1);
    // A dot further left does not count: "DANE.BACKUP" ends in "CKUP" and becomes
    // "DANE.BACKUP.DBF".
    std::string_view tail = last.size() > 4 ? last.substr(last.size() - 4) : last;
    if (tail.find('.') != std::string_view::npos) return std::string(name);
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    return std::string(body) + "." + std::string(extension) + std::string(blanks);
}

bool IS_FILE(std::string_view name, std::string_view extension) {
    return rt::fs::file_exists(trim_blanks(EXTENSION(name, extension)));
}

bool CAN_OPEN(int n) { return n <= 0 || open_null(n) == n; }

int FILES() { return open_null(255); }

int NEWVALIDFILE(std::string& field_text, std::string_view extension, bool required, int mode) {
    std::string name = trim_blanks(field_text);
    // Must come before the extension is added, since a blank field would turn into ".DBF" and no
    // longer look empty.
    if (name.empty()) return required ? 1 : 0;
    if (has_wildcard(name)) return 2;
    // The extension must fit in the field: a name cut short would be another file.
    std::string with_ext = EXTENSION(field_text, extension);
    // "KADRY" in a field of 8 needs 9 characters with ".DBF"; the field is left as typed and the
    // mode's own file error is returned.
    if (trim_blanks(with_ext).size() > field_text.size()) return mode == 2 ? 4 : 3;
    // EXTENSION keeps the trailing blanks, so "KADRY" in a field of 12 comes back 16 long and is
    // cut to 12. The field keeps the extended name even if the file check below fails.
    field_text = pad_right(with_ext, field_text.size());
    name = trim_blanks(field_text);
    switch (mode) {
        case 1: return creatable(name, false) ? 0 : 3;
        case 2: return rt::fs::file_exists(name) ? 0 : 4;
        case 3: return creatable(name, true) ? 0 : 3;
        default: return 0;
    }
}

bool CAN_CREATE(std::string_view name, bool report) {
    std::string n = trim_blanks(name);
    if (n.empty()) {
        if (report) show_alert(empty_file_name_text());
        return false;
    }
    if (has_wildcard(n)) {
        if (report) show_alert(wildcard_file_name_text());
        return false;
    }
    if (!creatable(n, false)) {
        if (report) show_alert("Utworzenie zbioru;"_cp + n + ";nie jest możliwe!!!"_cp);
        return false;
    }
    return true;
}

}  // namespace hr
