#include "common/arraytext.hpp"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/sets.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

std::string describe(const std::string& reason, std::size_t offset, const std::string& file) {
    std::string d = "Uszkodzony zapis tablicy"_cp;
    if (!file.empty()) d += " w pliku " + file;
    d += ": " + reason + " (bajt " + std::to_string(offset) + ")";
    return d;
}

rt::ErrorInfo make_info(const std::string& reason, std::size_t offset, const std::string& file) {
    rt::ErrorInfo info;
    info.gen_code = rt::EG_CORRUPTION;
    info.subsystem = "HR";
    info.description = describe(reason, offset, file);
    info.operation = "S2A";
    info.file_name = file;
    return info;
}

// The progress block may draw: the screen is put back when the file work ends.
class ScreenKeeper {
public:
    ScreenKeeper() {
        if (!rt::has_console()) return;
        rt::Console& c = rt::console();
        rows_ = c.screen_rows();
        cols_ = c.screen_cols();
        saved_ = c.save_screen(0, 0, rows_ - 1, cols_ - 1);
        active_ = true;
    }
    ~ScreenKeeper() {
        if (active_ && rt::has_console()) rt::console().restore_screen(0, 0, rows_ - 1, cols_ - 1, saved_);
    }
    ScreenKeeper(const ScreenKeeper&) = delete;
    ScreenKeeper& operator=(const ScreenKeeper&) = delete;

private:
    bool active_ = false;
    int rows_ = 0, cols_ = 0;
    std::string saved_;
};

void progress(const rt::Value& block) {
    if (block.is_block()) rt::eval_block(block);
}

// ---- writing ---------------------------------------------------------------------------------------------------

std::string date_text(rt::Date d) {
    if (d.empty()) return "    .  .  ";
    rt::Ymd y = d.ymd();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", y.year % 10000, y.month, y.day);
    return buf;
}

// `path`: the arrays being written around this value. An array inside itself could only be written without end.
void write_value(std::string& out, const rt::Value& v, const rt::Value& block, std::vector<const rt::Array*>& path) {
    if (path.size() > static_cast<std::size_t>(kArrayTextMaxDepth) ||
        (v.is_array() && std::find(path.begin(), path.end(), v.array_ref().get()) != path.end()))
        rt::throw_error(rt::EG_LIMIT, 0, "Zbyt głębokie zagnieżdżenie tablicy"_cp, "A2S");
    progress(block);
    switch (v.type()) {
        case rt::Type::Number: {
            std::string digits(rt::fmt::ltrim(rt::fmt::str(v.num(), rt::settings())));
            out += 'N';
            out += std::to_string(digits.size());
            out += ' ';
            out += digits;
            break;
        }
        case rt::Type::Text:
            out += 'C';
            out += std::to_string(v.text().size());
            out += ' ';
            out += v.text();
            break;
        case rt::Type::Date:
            out += 'D';
            out += date_text(v.date());
            break;
        case rt::Type::Logical: out += v.logical() ? "LT" : "LF"; break;
        case rt::Type::Array: {
            const rt::Array& items = v.array_items();
            out += 'A';
            out += std::to_string(items.size());
            out += ' ';
            path.push_back(&items);
            for (const rt::Value& item : items) write_value(out, item, block, path);
            path.pop_back();
            break;
        }
        default: out += v.type_letter(); break;
    }
}

// ---- reading ---------------------------------------------------------------------------------------------------

class Source {
public:
    virtual ~Source() = default;
    // The next byte, or -1 at the end (or after a read error).
    virtual int get() = 0;
    // Appends up to n bytes; false when fewer were available.
    virtual bool read(std::size_t n, std::string& out) = 0;
    virtual std::size_t offset() const = 0;
};

class StringSource : public Source {
public:
    explicit StringSource(std::string_view s) : s_(s) {}
    int get() override { return pos_ < s_.size() ? static_cast<unsigned char>(s_[pos_++]) : -1; }
    bool read(std::size_t n, std::string& out) override {
        if (n > s_.size() - pos_) {
            pos_ = s_.size();
            return false;
        }
        out.append(s_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    std::size_t offset() const override { return pos_; }
    std::string_view rest() const { return s_.substr(pos_); }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// Buffered reading from a descriptor; finish() puts the file position back just after the bytes consumed.
class FdSource : public Source {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    int get() override {
        if (pos_ == len_ && !fill()) return -1;
        ++consumed_;
        return static_cast<unsigned char>(buf_[pos_++]);
    }
    bool read(std::size_t n, std::string& out) override {
        while (n > 0) {
            if (pos_ == len_ && !fill()) return false;
            std::size_t take = std::min(n, len_ - pos_);
            out.append(buf_ + pos_, take);
            pos_ += take;
            consumed_ += take;
            n -= take;
        }
        return true;
    }
    std::size_t offset() const override { return consumed_; }
    int error() const { return error_; }
    // Gives back the read-ahead; false (with error()) when the position cannot be restored.
    bool finish() {
        if (len_ > pos_ && ::lseek(fd_, -static_cast<off_t>(len_ - pos_), SEEK_CUR) < 0) {
            error_ = rt::fs::dos_from_errno(errno);
            return false;
        }
        pos_ = len_ = 0;
        return true;
    }

private:
    bool fill() {
        if (error_ != 0) return false;
        ssize_t n;
        do n = ::read(fd_, buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            error_ = rt::fs::dos_from_errno(errno);
            return false;
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        return n > 0;
    }

    int fd_;
    char buf_[4096];
    std::size_t pos_ = 0, len_ = 0, consumed_ = 0;
    int error_ = 0;
};

// The longest digit text a number can print (a double's largest value has 309 integer digits).
constexpr std::uint64_t kMaxNumberText = 512;

class Parser {
public:
    Parser(Source& src, const rt::Value& block, std::string file) : src_(src), block_(block), file_(std::move(file)) {}

    rt::Value top() {
        int t = src_.get();
        if (t < 0) return {};
        return value(t, 0);
    }

private:
    [[noreturn]] void fail(const std::string& reason) { throw ArrayTextError(reason, src_.offset(), file_); }

    static std::string letter_name(int c) {
        if (c >= 0x20 && c < 0x7F) return std::string("\"") + static_cast<char>(c) + "\"";
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", c);
        return buf;
    }

    // Decimal digits up to a blank.
    std::uint64_t length(const std::string& what) {
        std::uint64_t n = 0;
        int digits = 0;
        for (;;) {
            int c = src_.get();
            if (c == ' ' && digits > 0) return n;
            if (c < 0) fail("brak " + what + " (koniec tekstu)");
            if (c < '0' || c > '9')
                fail(digits == 0 ? "brak " + what + ", jest znak " + letter_name(c)
                                 : "po " + what + " brak spacji, jest znak " + letter_name(c));
            if (++digits > 18) fail(what + " ma za dużo cyfr"_cp);
            n = n * 10 + static_cast<unsigned>(c - '0');
        }
    }

    static bool number_text(std::string_view s) {
        std::size_t i = 0;
        if (i < s.size() && s[i] == '-') ++i;
        int digits = 0;
        bool point = false;
        for (; i < s.size(); ++i) {
            if (s[i] >= '0' && s[i] <= '9')
                ++digits;
            else if (s[i] == '.' && !point)
                point = true;
            else
                return false;
        }
        return digits > 0;
    }

    static int two(std::string_view s, std::size_t at) {
        if (s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return -1;
        return (s[at] - '0') * 10 + (s[at + 1] - '0');
    }

    rt::Value value(int type, int depth) {
        if (depth > kArrayTextMaxDepth) fail("zbyt głębokie zagnieżdżenie tablic"_cp);
        progress(block_);
        switch (type) {
            case 'N': {
                std::uint64_t n = length("długości liczby"_cp);
                std::string digits;
                if (n > kMaxNumberText || !src_.read(n, digits)) fail("liczba krótsza niż podana długość"_cp);
                if (!number_text(digits)) fail("niepoprawna liczba \"" + digits + "\"");
                return rt::Value(rt::fmt::val(digits));
            }
            case 'C': {
                std::uint64_t n = length("długości tekstu"_cp);
                std::string text;
                if (!src_.read(n, text)) fail("tekst krótszy niż podana długość "_cp + std::to_string(n));
                return rt::Value(std::move(text));
            }
            case 'D': {
                std::string d;
                if (!src_.read(10, d)) fail("data krótsza niż 10 znaków"_cp);
                if (d == "    .  .  ") return rt::Value(rt::Date());
                int y1 = two(d, 0), y2 = two(d, 2), m = two(d, 5), dd = two(d, 8);
                if (y1 < 0 || y2 < 0 || m < 0 || dd < 0 || d[4] != '.' || d[7] != '.' ||
                    !rt::is_valid_ymd(y1 * 100 + y2, m, dd))
                    fail("niepoprawna data \"" + d + "\"");
                return rt::Value(rt::Date::from_ymd(y1 * 100 + y2, m, dd));
            }
            case 'L': {
                int c = src_.get();
                if (c == 'T') return rt::Value(true);
                if (c == 'F') return rt::Value(false);
                fail(c < 0 ? "brak wartości logicznej"_cp : "niepoprawna wartość logiczna "_cp + letter_name(c));
            }
            case 'A': {
                std::uint64_t count = length("liczby elementów"_cp);
                rt::Value arr = rt::Value::array();
                rt::Array& items = arr.array_items();
                // Each item takes at least one byte: the array grows only as far as the text really goes.
                for (std::uint64_t i = 0; i < count; ++i) {
                    int t = src_.get();
                    if (t < 0)
                        fail("tablica ma " + std::to_string(i) + " z " + std::to_string(count) + " elementów"_cp);
                    items.push_back(value(t, depth + 1));
                }
                return arr;
            }
            case 'U':
            case 'B':
            case 'O':
            case 'H': return {};
            default: fail("nieznany typ " + letter_name(type));
        }
    }

    Source& src_;
    const rt::Value& block_;
    std::string file_;
};

}  // namespace

ArrayTextError::ArrayTextError(std::string reason, std::size_t offset, std::string file)
    : rt::Error(make_info(reason, offset, file)), reason_(std::move(reason)), offset_(offset) {}

std::string A2S(const rt::Value& value, const rt::Value& block) {
    std::string out;
    std::vector<const rt::Array*> path;
    write_value(out, value, block, path);
    return out;
}

rt::Value S2A(std::string_view& text, const rt::Value& block) {
    StringSource src(text);
    Parser p(src, block, {});
    rt::Value v = p.top();
    text = src.rest();
    return v;
}

rt::Value S2A(const std::string& text, const rt::Value& block) {
    std::string_view view(text);
    return S2A(view, block);
}

namespace {

int write_all(int fd, std::string_view bytes) {
    return rt::fs::write_all(fd, bytes) ? 0 : rt::fs::dos_from_errno(errno);
}

}  // namespace

int A2F(int fd, const rt::Value& value, const rt::Value& block) { return write_all(fd, A2S(value, block)); }

int F2A(int fd, rt::Value& value, const rt::Value& block, std::string_view file_name) {
    value = rt::Value();
    FdSource src(fd);
    Parser p(src, block, std::string(file_name));
    try {
        rt::ProtectedSection guard;
        rt::Value v = p.top();
        if (src.error() != 0 || !src.finish()) return src.error();
        value = std::move(v);
        return 0;
    } catch (const ArrayTextError&) {
        // A read error shows up as a text ending early: report the file error, not damage.
        if (src.error() != 0) return src.error();
        throw;
    }
}

std::optional<std::int64_t> READLENGTH(int fd) {
    std::int64_t n = 0;
    int digits = 0;
    for (;;) {
        char c;
        ssize_t r = ::read(fd, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        if (c == ' ') return digits > 0 ? std::optional<std::int64_t>(n) : std::nullopt;
        if (c < '0' || c > '9' || ++digits > 18) return std::nullopt;
        n = n * 10 + (c - '0');
    }
}

ArrayFileResult read_array_file(std::string_view win_path, rt::Value& value, const rt::Value& block) {
    ArrayFileResult r;
    value = rt::Value();
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(win_path, rt::fs::Access::read, rt::fs::Disposition::open_existing, ec);
    if (!fd) {
        r.dos_code = rt::fs::dos_code(ec);
        r.message = "Nie można otworzyć pliku "_cp + std::string(win_path) + " (" + std::to_string(r.dos_code) + ")";
        return r;
    }
    try {
        rt::ProtectedSection guard;
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && st.st_size == 0)
            throw ArrayTextError("plik jest pusty", 0, std::string(win_path));
        int code = F2A(fd.get(), value, block, win_path);
        if (code != 0) {
            r.dos_code = code;
            r.message = "Błąd odczytu pliku "_cp + std::string(win_path) + " (" + std::to_string(code) + ")";
            return r;
        }
    } catch (const ArrayTextError& e) {
        value = rt::Value();
        r.damaged = true;
        r.message = e.info().description;
        return r;
    }
    r.ok = true;
    return r;
}

bool WRITEARRAY(std::string_view win_path, const rt::Value& value, const rt::Value& block) {
    ScreenKeeper screen;
    std::string text = A2S(value, block);
    std::error_code ec;
    rt::fs::TempFile tmp = rt::fs::make_temp_file(rt::fs::folder_part(win_path), "$", ".TMP", ec);
    if (ec) return false;
    if (write_all(tmp.fd().get(), text) != 0 || ::fsync(tmp.fd().get()) != 0 || !tmp.fd().close()) {
        tmp.remove();
        return false;
    }
    if (!rt::fs::rename_file(tmp.path(), win_path, rt::fs::Overwrite::yes, ec)) {
        tmp.remove();
        return false;
    }
    tmp.keep();
    return true;
}

bool READARRAY(std::string_view win_path, rt::Value& value, const rt::Value& block) {
    ArrayFileResult r;
    {
        ScreenKeeper screen;
        r = read_array_file(win_path, value, block);
    }
    if (r.damaged) show_alert(r.message);
    return r.ok;
}

}  // namespace hr
