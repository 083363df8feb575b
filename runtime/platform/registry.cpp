/*
 * Keeps a tree of named keys holding text or 32-bit values in one text file and caches nothing
 * between calls: a query loads and parses the whole file, looks up one node and drops the tree. A
 * change goes through modify(), which holds a lock file, loads the current tree, lets a callback
 * edit it and stores the result by renaming a temporary file over the old one. Readers take no
 * lock and depend on that rename to see one whole file. Parse errors travel as Damaged up to
 * load(), which turns them into RegistryError, so a file that cannot be parsed stops a change
 * before store() runs.
 */
#include "runtime/platform/registry.hpp"

#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"

namespace rt::platform {

namespace {

// The longest key part, in code page 852 bytes. Value names are not held to it; Registry::write()
// has its own limit.
constexpr std::size_t kMaxName = 255;

// Key order, key and value lookup and root names all fold case through here. A different folding
// would change both the enumeration order and which names count as the same.
std::string upper_name(std::string_view s) { return rt::upper(s); }

// Two spellings of one name are equivalent keys for the map, so inserting "SOFTWARE" where
// "Software" exists finds the old entry and keeps its spelling.
struct CiLess {
    bool operator()(const std::string& a, const std::string& b) const { return upper_name(a) < upper_name(b); }
};

// One key. The map gives subkeys their sorted order; values sit in a vector because they are
// listed in creation order, which makes looking one up a linear search.
struct Node {
    std::map<std::string, Node, CiLess> subkeys;
    std::vector<std::pair<std::string, RegValue>> values;

    std::vector<std::pair<std::string, RegValue>>::iterator find_value(std::string_view name) {
        std::string u = upper_name(name);
        return std::find_if(values.begin(), values.end(), [&](const auto& v) { return upper_name(v.first) == u; });
    }
};

bool equal_ci(std::string_view a, std::string_view b) { return upper_name(a) == upper_name(b); }

// ---- the file format ----------------------------------------------------------------------------------------

std::string escape(std::string_view cp852, std::string_view extra) {
    // Escaping works on the UTF-8 bytes, so the parts of a multi-byte character (0x80 and up) pass
    // through unchanged. For example "50% " becomes "50%25%20": the percent sign because it starts
    // an escape, the blank because it is last.
    std::string utf8 = rt::cp852_to_utf8(cp852);
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned, since bytes from 0x80 up would be negative in a signed char and pass the test
        // for control bytes below 0x20.
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Blanks at the ends would not survive an editor; ";" or "#" first would read as a comment.
        bool edge = (c == ' ' && (i == 0 || i + 1 == utf8.size())) || (i == 0 && (c == ';' || c == '#'));
        if (c < 0x20 || c == 0x7F || c == '%' || edge || extra.find(static_cast<char>(c)) != std::string_view::npos) {
            // Exactly "%", two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Thrown by unescape() and parse() with the bare cause. parse() adds the line number and load()
// adds the file name while converting it to RegistryError.
struct Damaged {
    std::string why;
};

// Accepts lower case too, although the writer emits upper case, so hand-edited files still parse.
// Returns -1 for anything else.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses escape(). The bytes are collected first and converted once at the end, because a
// character may be spread over several escapes: "%C3%A9" is one letter, and neither half converts
// alone.
std::string unescape(std::string_view s) {
    std::string utf8;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            utf8.push_back(s[i]);
            continue;
        }
        // Both digits must lie inside the text: "%4" at the end fails here, while "%41" has its
        // last digit at i + 2 and passes.
        if (i + 2 >= s.size()) throw Damaged{"a broken % escape"};
        int h = hex_digit(s[i + 1]), l = hex_digit(s[i + 2]);
        if (h < 0 || l < 0) throw Damaged{"a broken % escape"};
        utf8.push_back(static_cast<char>(h * 16 + l));
        i += 2;
    }
    try {
        return rt::utf8_to_cp852(utf8);
    } catch (const rt::EncodingError&) {
        throw Damaged{"a character code page 852 lacks"};
    }
}

// Writes a key's own values before descending, since a value line belongs to the last section line
// above it. `path` is already escaped; only the new part is escaped on the way down, so the
// separating backslashes stay plain.
void write_node(std::string& out, const Node& n, const std::string& path, bool is_root) {
    // A key without values still gets its section line, or it would vanish on the next load. Only
    // the root may be left out, because parse() starts with one anyway.
    if (!is_root || !n.values.empty()) out += "[" + path + "]\n";
    for (const auto& [name, v] : n.values) {
        out += escape(name, "=[]");
        if (v.type == RegType::Dword) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "=dword:%08X\n", static_cast<unsigned>(v.dword));
            out += buf;
        } else {
            out += "=sz:" + escape(v.text, "") + "\n";
        }
    }
    for (const auto& [name, sub] : n.subkeys) write_node(out, sub, path + "\\" + escape(name, "[]=\\"), false);
}

// The text is built from the tree alone, so comments and blank lines added by hand do not survive
// the next change.
std::string serialize(const Node& root) {
    std::string out =
        "; Per-user settings (HKEY_CURRENT_USER) of the program. Written by the program; UTF-8, %XX escapes.\n";
    write_node(out, root, "HKCU", true);
    return out;
}

// Builds the tree line by line. Sections may come in any order and may repeat: missing parent keys
// are created and a repeated section adds to the same node. Empty text gives an empty root.
Node parse(const std::string& text) {
    Node root;
    // The key that value lines go to, null until the first section. The pointer stays good while
    // other keys are added because map insertion does not move existing nodes.
    Node* cur = nullptr;
    std::size_t pos = 0;
    int line_no = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string_view line(text.data() + pos, eol - pos);
        pos = eol + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        try {
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line[0] == '[') {
                if (line.back() != ']') throw Damaged{"a section line without \"]\""};
                std::string_view path = line.substr(1, line.size() - 2);
                // The path is split before it is unescaped, so a backslash inside a name, written
                // "%5C", is not taken for a separator.
                std::size_t sep = path.find('\\');
                std::string_view first = path.substr(0, sep);
                if (!equal_ci(first, "HKCU") && !equal_ci(first, "HKEY_CURRENT_USER"))
                    throw Damaged{"a key outside HKCU"};
                cur = &root;
                // Each round cuts off the part before the separator. "HKCU\Software\X" first
                // leaves "Software\X", which enters Software, then "X", which enters X and ends
                // the loop. A plain "HKCU" skips the loop and stays at the root.
                while (sep != std::string_view::npos) {
                    path.remove_prefix(sep + 1);
                    sep = path.find('\\');
                    std::string name = unescape(path.substr(0, sep));
                    if (name.empty() || name.size() > kMaxName) throw Damaged{"an empty or too long key name"};
                    cur = &cur->subkeys[name];
                }
                continue;
            }
            if (!cur) throw Damaged{"a value before the first section"};
            // The first "=" is the delimiter because names have theirs escaped; any later one
            // belongs to the text. An empty name is accepted.
            std::size_t eq = line.find('=');
            if (eq == std::string_view::npos) throw Damaged{"a line without \"=\""};
            std::string name = unescape(line.substr(0, eq));
            std::string_view data = line.substr(eq + 1);
            RegValue v;
            if (data.substr(0, 3) == "sz:") {
                v = RegValue::string(unescape(data.substr(3)));
            } else if (data.substr(0, 6) == "dword:" && data.size() == 14) {
                // The length test above leaves exactly eight digits, so the sum fits 32 bits.
                // "0000002A" gives 2 * 16 + 10 = 42.
                std::uint32_t n = 0;
                for (char c : data.substr(6)) {
                    int d = hex_digit(c);
                    if (d < 0) throw Damaged{"a bad dword"};
                    n = n * 16 + static_cast<std::uint32_t>(d);
                }
                v = RegValue::number(n);
            } else {
                throw Damaged{"an unknown value type"};
            }
            // When a name repeats within a key, in whatever case, the last value wins but keeps
            // the position and spelling of the first.
            auto it = cur->find_value(name);
            if (it != cur->values.end())
                it->second = v;
            else
                cur->values.emplace_back(std::move(name), std::move(v));
        } catch (Damaged& d) {
            // Changes the exception object itself, caught by reference, so the rethrow carries the
            // line number, counted from 1.
            d.why = "line " + std::to_string(line_no) + ": " + d.why;
            throw;
        }
    }
    return root;
}

// ---- file access ----------------------------------------------------------------------------------------------

std::string sys_error(int err) { return std::strerror(err); }

// The whole file; empty when it does not exist.
Node load(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file or folder is the normal state before the first change and reads as an
        // empty registry. Other failures must throw: treated as empty, they would let the next
        // change replace the real settings.
        if (errno == ENOENT || errno == ENOTDIR) return Node{};
        throw RegistryError(kRegIoFailed, "registry file " + file.string() + ": " + sys_error(errno));
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close(), which may overwrite errno.
            int err = errno;
            ::close(fd);
            throw RegistryError(kRegIoFailed, "registry file " + file.string() + ": " + sys_error(err));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    try {
        return parse(text);
    } catch (const Damaged& d) {
        throw RegistryError(kRegCorrupt, "registry file " + file.string() + " is damaged (" + d.why + ")");
    }
}

// Maps the system errors of locking and storing to registry result codes; whatever is not listed
// counts as an I/O failure.
long code_of_errno(int err) {
    switch (err) {
        case EACCES:
        case EPERM:
        case EROFS: return kRegAccessDenied;
        case ENOSPC:
        case EDQUOT: return kRegDiskFull;
        default: return kRegIoFailed;
    }
}

// Writes the file through a uniquely named temporary file and a rename; 0 or the code of the failure.
long store(const std::filesystem::path& file, const Node& root) {
    // Together with the process id this makes the temporary name differ between threads and
    // processes. A leftover file of the same name makes O_EXCL fail with EEXIST, and the loop
    // tries the next number.
    static std::atomic<unsigned> counter{0};
    std::string text = serialize(root);
    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::string suffix = ".";
        suffix.append(std::to_string(::getpid())).append(".").append(std::to_string(counter++)).append(".tmp");
        tmp = file;
        tmp += suffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return code_of_errno(errno);
    }
    if (fd < 0) return kRegIoFailed;
    // The file replaced keeps its permissions (a shared group's 0660 in a shared installation); a new one takes the
    // installation's, and outside any installation is its owner's alone.
    std::error_code ec;
    const bool permitted = std::filesystem::exists(file, ec) || rt::fs::installation_permissions().file != 0
                               ? rt::fs::give_permissions(fd, file)
                               : ::fchmod(fd, 0600) == 0;
    // The data must be flushed before the rename, or a crash could leave the new name on a file
    // whose contents never reached the disk.
    bool ok = permitted && rt::fs::write_all(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    // A failing close() counts only if nothing failed earlier, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename runs only when every earlier step succeeded. On failure the temporary file is
    // removed and the old registry file remains as it was.
    if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
        if (ok) err = errno;
        ::unlink(tmp.c_str());
        return code_of_errno(err);
    }
    // Make the rename itself durable.
    int dfd = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place at this point, so the outcome of the folder flush does not
    // change the result.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return kRegOk;
}

// Holds <file>.lock exclusively while alive. Threads of one process are serialised too (flock is per open file).
class FileLock {
public:
    // Takes the process-wide mutex first, then the file lock. The mutex is one for all files and
    // not recursive, so a thread holding a FileLock must not create a second one. Failures are
    // kept in error(), which the caller must check before touching the file.
    explicit FileLock(const std::filesystem::path& file) : guard_(mutex()) {
        std::filesystem::path dir = file.parent_path();
        if (!dir.empty()) {
            std::error_code ec;
            if (!std::filesystem::exists(dir, ec)) {
                std::filesystem::create_directories(dir, ec);
                if (!ec) ::chmod(dir.c_str(), 0700);
            }
        }
        // A separate file is locked because store() replaces the registry file: a lock on the old
        // file would not hold back a process that opens the new one.
        std::filesystem::path lock = file;
        lock += ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = code_of_errno(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = code_of_errno(errno);
                return;
            }
        }
    }
    // The body runs before guard_ is destroyed, so the file lock is released before the mutex.
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    long error() const { return error_; }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
    long error_ = kRegOk;
};

// ---- navigation -------------------------------------------------------------------------------------------------

const Node* find_key(const Node& root, const RegKeyPath& p) {
    // Other roots and malformed paths simply name no key. A path without parts yields the root,
    // which therefore exists even when there is no file.
    if (!p.current_user || !p.valid) return nullptr;
    const Node* n = &root;
    for (const auto& part : p.parts) {
        auto it = n->subkeys.find(part);
        if (it == n->subkeys.end()) return nullptr;
        n = &it->second;
    }
    return n;
}

// The cast only takes back the const added for the shared lookup; `root` itself came in non-const.
Node* find_key(Node& root, const RegKeyPath& p) {
    return const_cast<Node*>(find_key(static_cast<const Node&>(root), p));
}

// Parses a path for a change: nullopt with the code when it cannot be changed.
std::optional<RegKeyPath> path_for_change(std::string_view key, long& code) {
    // The root is judged before the parts, so "HKLM\a\\b" gives kRegAccessDenied, while
    // "HKCU\a\\b" gives kRegInvalidParameter. `code` is left alone on success.
    auto p = parse_key_path(key);
    if (!p) {
        code = kRegInvalidParameter;
        return std::nullopt;
    }
    if (!p->current_user) {
        code = kRegAccessDenied;
        return std::nullopt;
    }
    if (!p->valid) {
        code = kRegInvalidParameter;
        return std::nullopt;
    }
    return p;
}

// Runs one read-change-write cycle. The file is loaded after the lock is taken, so the callback
// sees changes other processes have finished. `change` returns a result code and sets `changed`
// when the tree differs; on an error code, or with nothing changed, the file is not rewritten. If
// load() throws, the lock is released on the way out.
template <class Change>
long modify(const std::filesystem::path& file, Change change) {
    FileLock lock(file);
    if (lock.error() != kRegOk) return lock.error();
    Node root = load(file);
    bool changed = false;
    long rc = change(root, changed);
    if (rc != kRegOk || !changed) return rc;
    return store(file, root);
}

}  // namespace

// Splits at every backslash and drops one empty part at the end. "HKCU\A\" gives the part A;
// "HKCU\A\\" still has an empty part after that and is marked invalid. An empty path has one empty
// part, which is no root, and gives nullopt.
std::optional<RegKeyPath> parse_key_path(std::string_view path) {
    RegKeyPath p;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t sep = path.find('\\', start);
        parts.emplace_back(path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();  // "HKCU\Software\" names Software
    const std::string root = upper_name(parts.front());
    static const char* const kCurrent[] = {"HKCU", "HKEY_CURRENT_USER"};
    static const char* const kOther[] = {"HKLM", "HKEY_LOCAL_MACHINE", "HKCR", "HKEY_CLASSES_ROOT",
                                         "HKU",  "HKEY_USERS",         "HKCC", "HKEY_CURRENT_CONFIG"};
    bool known = false;
    for (const char* r : kCurrent)
        if (root == r) known = p.current_user = true;
    for (const char* r : kOther)
        if (root == r) known = true;
    if (!known) return std::nullopt;
    p.root = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty() || parts[i].size() > kMaxName) p.valid = false;
        p.parts.push_back(parts[i]);
    }
    return p;
}

Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

// Paths that cannot name a stored key are answered without opening the file, so a damaged file
// does not throw for them.
bool Registry::key_exists(std::string_view key) const {
    auto p = parse_key_path(key);
    if (!p || !p->current_user || !p->valid) return false;
    Node root = load(file_);
    return find_key(root, *p) != nullptr;
}

std::optional<RegCounts> Registry::counts(std::string_view key) const {
    auto p = parse_key_path(key);
    if (!p) return std::nullopt;
    Node root = load(file_);
    const Node* n = find_key(root, *p);
    if (!n) return std::nullopt;
    return RegCounts{n->subkeys.size(), n->values.size()};
}

// The file is loaded again on every call, so an index is only meaningful while the key stays
// unchanged: after subkey 0 is deleted, the former subkey 1 answers to index 0. `name` is written
// only on success.
long Registry::enum_key(std::string_view key, std::size_t index, std::string& name) const {
    auto p = parse_key_path(key);
    if (!p) return kRegNotFound;
    Node root = load(file_);
    const Node* n = find_key(root, *p);
    if (!n) return kRegNotFound;
    if (index >= n->subkeys.size()) return kRegNoMoreItems;
    name = std::next(n->subkeys.begin(), static_cast<std::ptrdiff_t>(index))->first;
    return kRegOk;
}

long Registry::enum_value(std::string_view key, std::size_t index, std::string& name) const {
    auto p = parse_key_path(key);
    if (!p) return kRegNotFound;
    Node root = load(file_);
    const Node* n = find_key(root, *p);
    if (!n) return kRegNotFound;
    if (index >= n->values.size()) return kRegNoMoreItems;
    name = n->values[index].first;
    return kRegOk;
}

std::optional<RegValue> Registry::read(std::string_view key, std::string_view name) const {
    auto p = parse_key_path(key);
    if (!p) return std::nullopt;
    Node root = load(file_);
    Node* n = find_key(root, *p);
    if (!n) return std::nullopt;
    auto it = n->find_value(name);
    if (it == n->values.end()) return std::nullopt;
    // Returned as a copy, since the tree it was found in ends with this call.
    return it->second;
}

long Registry::create_key(std::string_view key) {
    long code = kRegOk;
    auto p = path_for_change(key, code);
    if (!p) return code;
    return modify(file_, [&](Node& root, bool& changed) {
        Node* n = &root;
        for (const auto& part : p->parts) {
            // An existing key is left as it is and does not count as a change, so creating a path
            // that is already complete writes nothing.
            auto [it, added] = n->subkeys.try_emplace(part);
            changed = changed || added;
            n = &it->second;
        }
        return kRegOk;
    });
}

long Registry::write(std::string_view key, std::string_view name, const RegValue& value) {
    long code = kRegOk;
    auto p = path_for_change(key, code);
    if (!p) return code;
    // Refused before the lock is taken, so no lock file or folder is created for it.
    if (name.size() > 16383) return kRegInvalidParameter;
    return modify(file_, [&](Node& root, bool& changed) {
        Node* n = &root;
        for (const auto& part : p->parts) n = &n->subkeys[part];
        auto it = n->find_value(name);
        if (it == n->values.end())
            n->values.emplace_back(std::string(name), value);
        else
            it->second = value;
        // Set even when the new value equals the old one, so each successful write rewrites the
        // file.
        changed = true;
        return kRegOk;
    });
}

long Registry::delete_value(std::string_view key, std::string_view name) {
    long code = kRegOk;
    auto p = path_for_change(key, code);
    if (!p) return code;
    return modify(file_, [&](Node& root, bool& changed) {
        Node* n = find_key(root, *p);
        if (!n) return kRegNotFound;
        auto it = n->find_value(name);
        if (it == n->values.end()) return kRegNotFound;
        n->values.erase(it);
        changed = true;
        return kRegOk;
    });
}

namespace {

// Shared by delete_key() and delete_tree(); `tree` only decides whether subkeys stand in the way.
// Missing keys give kRegNotFound and leave the file untouched.
long delete_key_impl(const std::filesystem::path& file, std::string_view key, bool tree) {
    long code = kRegOk;
    auto p = path_for_change(key, code);
    if (!p) return code;
    if (p->parts.empty()) return kRegAccessDenied;  // the root itself
    return modify(file, [&](Node& root, bool& changed) {
        // The entry has to be erased from its parent's map, so the parent is looked up first: for
        // "HKCU\A\B" that is A, and B is erased from it. The path has at least one part here, so
        // pop_back() is valid.
        RegKeyPath parent = *p;
        parent.parts.pop_back();
        Node* n = find_key(root, parent);
        if (!n) return kRegNotFound;
        auto it = n->subkeys.find(p->parts.back());
        if (it == n->subkeys.end()) return kRegNotFound;
        if (!tree && !it->second.subkeys.empty()) return kRegAccessDenied;
        n->subkeys.erase(it);
        changed = true;
        return kRegOk;
    });
}

}  // namespace

long Registry::delete_key(std::string_view key) { return delete_key_impl(file_, key, false); }
long Registry::delete_tree(std::string_view key) { return delete_key_impl(file_, key, true); }

// Tries the sources in order, an empty variable counting as unset. The program's own variable
// names the file itself, the other two only a base folder.
std::filesystem::path default_registry_file() {
    const std::string name = rt::fs::program_name();
    if (const char* f = std::getenv(rt::fs::program_env("REGISTRY").c_str()); f && *f) return f;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and the search goes on with
    // HOME. Without HOME the path starts at the current folder.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && x[0] == '/')
        return std::filesystem::path(x) / name / "registry.ini";
    const char* home = std::getenv("HOME");
    std::filesystem::path h = (home && *home) ? home : ".";
    return h / ".config" / name / "registry.ini";
}

namespace {
// A static inside the function is constructed on first use, so it is ready even for code that runs
// during static initialisation.
std::unique_ptr<Registry>& registry_slot() {
    static std::unique_ptr<Registry> r;
    return r;
}
}  // namespace

// The default file is worked out at the first call and then kept; later changes to the environment
// or program name have no effect until the file is set again.
Registry& registry() {
    auto& r = registry_slot();
    if (!r) r = std::make_unique<Registry>(default_registry_file());
    return *r;
}

// Destroys the previous Registry, so a reference obtained from registry() must not be kept across
// this call.
void set_registry_file(std::filesystem::path file) { registry_slot() = std::make_unique<Registry>(std::move(file)); }

namespace {

// The callback works out the default file when it runs, not at start-up, and so discards a file
// chosen earlier with set_registry_file().
const rt::StateReset registry_reset(
    "runtime: registry file", [] { set_registry_file(default_registry_file()); }, rt::ResetStage::Runtime);

}  // namespace

}  // namespace rt::platform
