/*
 * Saves memory variables to .MEM files and restores them, keeping the byte format apart from file
 * access and from the variable store. On saving, save_memvars collects and sorts the visible
 * variables, and write_mem_file turns them into bytes through build_mem and moves the finished
 * file into place. On restoring, read_mem_file loads the bytes, parse_mem turns them into entries,
 * and restore_memvars hands each entry to a variable. Between calls, the only state kept here is
 * the counter behind the temporary file names.
 */
#include "runtime/xbase/memfile.hpp"

#include "runtime/fs/permissions.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "runtime/text/codepage.hpp"

namespace rt {

namespace {

constexpr std::size_t kHeader = 32;
constexpr unsigned char kChar = 0xC3, kNum = 0xCE, kDate = 0xC4, kLogical = 0xCC;

// parse_mem passes the start of the entry, not the exact bad byte: its position moves on only
// after a value has been read in full.
[[noreturn]] void damaged(const std::string& file, std::size_t offset, const std::string& what) {
    ErrorInfo e;
    e.gen_code = EG_CORRUPTION;
    e.sub_code = base_sub::kMemFile;
    e.description = "Damaged memory file: " + what + " at offset " + std::to_string(offset);
    e.operation = "RESTORE";
    e.file_name = file;
    throw Error(std::move(e));
}

// Takes the errno value as a parameter because callers must save it before close() or unlink(),
// either of which may overwrite errno.
[[noreturn]] void os_error(const std::string& op, const std::string& file, int err, int gen) {
    ErrorInfo e;
    e.gen_code = gen;
    // The DOS codes the runtime reports: 2 not found, 3 path not found, 5 access denied.
    e.os_code = err == ENOENT ? 2 : err == ENOTDIR ? 3 : (err == EACCES || err == EPERM) ? 5 : 29;
    e.sub_code = gen == EG_OPEN ? 2005 : 2006;
    e.description = std::string(gen == EG_OPEN ? "Open error" : "Create error") + ": " + std::strerror(err);
    e.operation = op;
    e.file_name = file;
    throw Error(std::move(e));
}

// Shifts the bytes in from last to first, so the result does not depend on the machine's byte
// order. 1.0 is stored as six zero bytes, F0 and 3F, and u becomes 0x3FF0000000000000.
double read_double(const unsigned char* p) {
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

void write_double(std::string& out, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Cuts to ten bytes, which leaves at least one NUL in the 11-byte name field; parse_mem refuses a
// name without it.
std::string mem_name(std::string_view name) {
    std::string n = upper(name);
    if (n.size() > 10) n.resize(10);
    return n;
}

}  // namespace

std::vector<MemEntry> parse_mem(std::string_view bytes, const std::string& file) {
    std::vector<MemEntry> out;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size(), p = 0;
    for (;;) {
        // The end-of-file mark may be missing, as the suite's other programs accept it.
        if (p == n || b[p] == 0x1A) break;
        // p is below n here, so the subtraction cannot wrap. Once this passes, h[0] to h[31] can
        // be read without further checks.
        if (n - p < kHeader) damaged(file, p, "truncated entry header");
        const unsigned char* h = b + p;
        // Name: 1-10 characters, NUL-padded to 11 bytes.
        std::size_t len = 0;
        while (len < 11 && h[len] != 0) ++len;
        // len reaches 11 when the field holds no NUL at all, so a missing terminator is caught
        // here together with an empty name.
        if (len == 0 || len > 10) damaged(file, p, "bad variable name");
        for (std::size_t i = 0; i < len; ++i)
            if (h[i] < 0x20) damaged(file, p, "bad variable name");
        // Bytes left over behind the first NUL count as damage, not as padding: "AB", NUL, "C" is
        // refused.
        for (std::size_t i = len; i < 11; ++i)
            if (h[i] != 0) damaged(file, p, "bad variable name");
        MemEntry e;
        e.name.assign(reinterpret_cast<const char*>(h), len);
        unsigned char type = h[11];
        unsigned w = h[16], d = h[17];
        std::size_t vp = p + kHeader;
        switch (type) {
            case kChar: {
                // The length includes the closing NUL, low byte first: w = 0x2C and d = 0x01 give
                // 300, a text of 299 characters.
                std::size_t vlen = w | (d << 8);
                // Zero has to be refused before the terminator test, where vp + vlen - 1 would
                // point back into the header.
                if (vlen == 0) damaged(file, p, "text without terminator");
                if (n - vp < vlen) damaged(file, p, "truncated text value");
                if (b[vp + vlen - 1] != 0) damaged(file, p, "text without terminator");
                // Built from the stored length, so NUL bytes inside the text survive.
                e.value = Value(std::string(reinterpret_cast<const char*>(b + vp), vlen - 1));
                p = vp + vlen;
                break;
            }
            case kNum: {
                if (n - vp < 8) damaged(file, p, "truncated number");
                if (d > w) damaged(file, p, std::to_string(d) + " decimals in a number " + std::to_string(w) + " wide");
                double v = read_double(b + vp);
                if (!std::isfinite(v)) damaged(file, p, "number is not finite");
                e.value = Value::number(v, static_cast<int>(w), static_cast<int>(d));
                p = vp + 8;
                break;
            }
            case kDate: {
                if (n - vp < 8) damaged(file, p, "truncated date");
                double v = read_double(b + vp);
                // The range is tested in negated form so that NaN, which fails both comparisons,
                // is refused too. What passes is a whole number that fits std::int32_t, so the
                // cast below loses nothing.
                if (!(v >= 0 && v <= 5373484.0) || v != std::floor(v)) damaged(file, p, "bad date");
                e.value = Value(Date::from_jdn(static_cast<std::int32_t>(v)));
                p = vp + 8;
                break;
            }
            case kLogical: {
                if (n - vp < 1) damaged(file, p, "truncated logical");
                e.value = Value(b[vp] != 0);
                p = vp + 1;
                break;
            }
            // The size of a value follows from its type, so an entry of unknown type cannot be
            // skipped to reach the next one.
            default: damaged(file, p, "unknown variable type");
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::string build_mem(const std::vector<MemEntry>& entries) {
    std::string out;
    for (const MemEntry& e : entries) {
        const Value& v = e.value;
        if (!(v.is_text() || v.is_number() || v.is_date() || v.is_logical())) continue;
        // The zero fill supplies the NUL padding of the name and each header byte that no case
        // below sets.
        std::string h(kHeader, '\0');
        std::string name = mem_name(e.name);
        std::memcpy(h.data(), name.data(), name.size());
        switch (v.type()) {
            case Type::Text: {
                std::size_t len = v.text().size() + 1;
                // The two-byte length field counts the NUL as well, so the longest text that fits
                // has 65534 characters; one of 65535 gives len = 65536 and is refused.
                if (len > 0xFFFF) {
                    ErrorInfo err;
                    err.gen_code = EG_LIMIT;
                    err.sub_code = 2003;
                    err.description = "Text too long for a memory file: " + name;
                    err.operation = "SAVE";
                    throw Error(std::move(err));
                }
                h[11] = static_cast<char>(kChar);
                h[16] = static_cast<char>(len & 0xFF);
                h[17] = static_cast<char>(len >> 8);
                out += h;
                out += v.text();
                out.push_back('\0');
                break;
            }
            case Type::Number: {
                h[11] = static_cast<char>(kNum);
                // Width and decimals get one byte each. Clamping stores a width of 300 as 255,
                // where a plain cast would wrap it to 44.
                h[16] = static_cast<char>(std::clamp(display_width(v.num()), 0, 255));
                h[17] = static_cast<char>(std::clamp<int>(v.num().fmt.decimals, 0, 255));
                out += h;
                write_double(out, v.number());
                break;
            }
            case Type::Date:
                h[11] = static_cast<char>(kDate);
                h[16] = 1;
                out += h;
                write_double(out, static_cast<double>(v.date().jdn()));
                break;
            case Type::Logical:
                h[11] = static_cast<char>(kLogical);
                h[16] = 1;
                out += h;
                out.push_back(v.logical() ? '\1' : '\0');
                break;
            default: break;
        }
    }
    out.push_back('\x1A');
    return out;
}

std::vector<MemEntry> read_mem_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) os_error("RESTORE", path.string(), errno, EG_OPEN);
    // No more than the file holds: a device or a file growing meanwhile must not be read without end.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        damaged(path.string(), 0, "not a regular file");
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    std::string bytes;
    bytes.reserve(size);
    char buf[65536];
    while (bytes.size() < size) {
        ssize_t r = ::read(fd, buf, std::min(sizeof buf, size - bytes.size()));
        if (r < 0) {
            if (errno == EINTR) continue;
            // Kept before close(), which may set errno itself.
            int err = errno;
            ::close(fd);
            os_error("RESTORE", path.string(), err, EG_READ);
        }
        // The file became shorter after fstat(). The bytes read so far still go to parse_mem,
        // which reports an entry that was cut in the middle.
        if (r == 0) break;
        bytes.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fd);
    return parse_mem(bytes, path.string());
}

void write_mem_file(const std::filesystem::path& path, const std::vector<MemEntry>& entries) {
    // Built before any file is created, so a text over the limit throws without leaving a
    // temporary file behind.
    std::string bytes = build_mem(entries);
    static std::atomic<unsigned> counter{0};
    std::filesystem::path dir = path.parent_path();
    std::string tmp_name = ".";
    tmp_name.append(path.filename().string());
    tmp_name.append(".").append(std::to_string(::getpid()));
    // The process id separates processes and the counter separates calls within one: the first
    // save of a.mem in process 1234 goes through .a.mem.1234.0.tmp.
    tmp_name.append(".").append(std::to_string(counter++)).append(".tmp");
    std::filesystem::path tmp = dir.empty() ? std::filesystem::path(tmp_name) : dir / tmp_name;
    // The temporary file takes the mode and group of the file it replaces (a new file: the installation's).
    int fd = rt::fs::create_native(tmp, O_WRONLY | O_EXCL);
    if (fd < 0) os_error("SAVE", path.string(), errno, EG_CREATE);
    (void)rt::fs::give_permissions(fd, path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than asked, so done tracks the progress and the loop
        // continues from there.
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            os_error("SAVE", path.string(), err, EG_WRITE);
        }
        done += static_cast<std::size_t>(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        os_error("SAVE", path.string(), err, EG_WRITE);
    }
    // Reached only after fsync() and close() have both succeeded, so a partly written file never
    // replaces the old one. Until this call the file at path is untouched.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        os_error("SAVE", path.string(), err, EG_WRITE);
    }
}

std::size_t save_memvars(Memvars& vars, const std::filesystem::path& path, std::string_view mask, bool like) {
    std::vector<MemEntry> entries;
    std::vector<std::string> full;
    // The mask is matched against the full names, before mem_name cuts them.
    for (auto& [name, v] : vars.visible(mask, like)) {
        if (!(v->is_text() || v->is_number() || v->is_date() || v->is_logical())) continue;
        entries.push_back(MemEntry{mem_name(name), *v});
        full.push_back(name);
    }
    // The suite's runtime writes them in descending order of name.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indexes instead of the entries, so that entries and full stay in step and the clash
    // message can still give the uncut names.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].name > entries[b].name; });
    std::vector<MemEntry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Equal names are neighbours after the sort, so comparing each with the one before finds
        // every clash. CUSTOMER_NAME and CUSTOMER_NO both become CUSTOMER_N and stop the save
        // before write_mem_file is called.
        if (k > 0 && entries[order[k]].name == entries[order[k - 1]].name) {
            ErrorInfo e;
            e.gen_code = EG_LIMIT;
            e.sub_code = base_sub::kMemNameClash;
            e.description =
                "Variables " + full[order[k - 1]] + " and " + full[order[k]] + " have the same first 10 characters";
            e.operation = "SAVE";
            e.file_name = path.string();
            throw Error(std::move(e));
        }
        sorted.push_back(entries[order[k]]);
    }
    write_mem_file(path, sorted);
    return sorted.size();
}

std::size_t restore_memvars(Memvars& vars, const std::filesystem::path& path) {
    std::vector<MemEntry> entries = read_mem_file(path);
    // Visible long names, by their first 10 characters, for names cut short in the file.
    auto visible = vars.visible("*", true);
    for (MemEntry& e : entries) {
        // An exact match wins, even when longer visible names share the same first ten characters.
        if (Value* v = vars.find(e.name)) {
            *v = std::move(e.value);
            continue;
        }
        // The pointers in visible stay good while the loop declares new PRIVATEs: each Value has
        // its own heap allocation, which does not move when a binding is added.
        Value* only = nullptr;
        int hits = 0;
        for (auto& [name, v] : visible) {
            if (name.size() > 10 && name.compare(0, 10, e.name) == 0) {
                only = v;
                ++hits;
            }
        }
        // With CUSTOMER_NO as the only long match, a stored CUSTOMER_N goes into it. If
        // CUSTOMER_NAME is visible too, hits is 2 and the target is ambiguous, so a PRIVATE named
        // CUSTOMER_N is created instead.
        if (hits == 1)
            *only = std::move(e.value);
        else
            vars.declare_private(e.name, std::move(e.value));
    }
    return entries.size();
}

}  // namespace rt
