/*
 * Reads and rewrites settings files shared by several stations, through two independent object
 * models. TIniFile keeps keys outside sections and logs each change until UpdateFile; IniFile
 * demands a section before the first key and writes in Close. Both save the same way: take the
 * lock, read the file again, replay the logged changes on what is there now, and replace the file
 * by a rename, so other stations' edits to other keys survive. Files with unexpected control bytes
 * are refused at reading and left alone, and the write methods reject names and values that would
 * not read back as one line.
 */
#include "startup/settings/inifile.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>

#include "common/alert_hook.hpp"
#include "common/arraytext.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/winpath.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/sets.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

// Compares byte by byte with the runtime's upper-casing, so accented letters follow its rules and
// not the C locale's.
bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (rt::to_upper(static_cast<unsigned char>(a[i])) != rt::to_upper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The padding that str() puts on the left is cut, so the file holds "5" and not a column of blanks
// before it.
std::string number_text(rt::fmt::Num n) { return std::string(rt::fmt::ltrim(rt::fmt::str(n, rt::settings()))); }

// Reads a whole file; 0 or the DOS-style code (2 when it does not exist).
int read_whole(std::string_view win_path, std::string& out, rt::fs::Disposition disposition) {
    // Cleared before the open, so a missing file leaves empty bytes; UpdateFile and Close count on
    // that and start from an empty file.
    out.clear();
    std::error_code ec;
    rt::fs::Fd fd = rt::fs::open_file(win_path, rt::fs::Access::read, disposition, ec);
    if (!fd) return rt::fs::dos_code(ec);
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal has not failed; it is tried again.
            if (errno == EINTR) continue;
            return rt::fs::dos_from_errno(errno);
        }
        if (n == 0) return 0;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

int write_all(int fd, std::string_view bytes) {
    return rt::fs::write_all(fd, bytes) ? 0 : rt::fs::dos_from_errno(errno);
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A byte-order mark some editors put at the start of a file is not part of the first line.
std::string_view without_bom(std::string_view bytes) {
    if (bytes.substr(0, 3) == kBom) bytes.remove_prefix(3);
    return bytes;
}

// A rewrite keeps the file's mark, and a first line that begins with the mark's bytes (code page 852 letters) gets
// one in front: the reader skips one, so every key reads back as it was read or written.
std::string with_bom_as_read(std::string_view read, std::string out) {
    if (read.substr(0, 3) == kBom || std::string_view(out).substr(0, 3) == kBom) out.insert(0, kBom);
    return out;
}

// A settings file holds text: control bytes other than TAB, CR, LF and the end-of-file mark mean it is something
// else (damaged, or the wrong file), which is reported and never rewritten.
bool is_text(std::string_view bytes) {
    // Empty content passes, which lets a newly created file load. Bytes from 0x20 up, the national
    // letters among them, are accepted.
    for (unsigned char c : bytes)
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0x1A) return false;
    return true;
}

constexpr int kNotText = 13;  // DOS "invalid data"

void report_not_text(std::string_view file) { std::cerr << file << ": not a text file, left as it is\n"; }

// The other modules read these files line by line with no escaping: a line break (or a tab, which the readers
// drop) inside a name or value would change the file's meaning, and any other control byte would make the next
// reading take the whole file for something else than text, so such a write is refused.
void refuse_breaks(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
    // Every control byte is bad in all three parts, TAB included; extra adds the characters that
    // only matter in one of them.
    auto bad = [](std::string_view t, std::string_view extra) {
        for (unsigned char c : t)
            if (c < 0x20) return true;
        return t.find_first_of(extra) != std::string_view::npos;
    };
    // A key "a=b" with value "c" would be written "a=b=c" and read back as key "a" with value
    // "b=c", and a key starting with "[" would read as a section header. A value may hold these
    // characters, since readers split at the first "=".
    if (bad(section, "[]") || bad(key, "=[") || bad(value, ""))
        rt::throw_error(rt::EG_ARG, 0, "Znak sterujący lub nawias w nazwie albo wartości ustawienia"_cp, "WriteString",
                        {rt::Value(std::string(file)), rt::Value(std::string(section)), rt::Value(std::string(key))});
}

// Splits at CR and LF, dropping the separators (CR LF and LF-only files read alike).
std::vector<std::string_view> split_lines(std::string_view bytes) {
    // The views point into bytes, which must outlive them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Running one step past the end pushes the last line even without a line break. "a\r\nb" gives
    // "a", "" and "b"; the empty piece between CR and LF does no harm because both parsers skip
    // empty lines.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace

// ---- lock and replacement --------------------------------------------------------------------------------------

IniLock::IniLock(std::string_view win_path) {
    std::error_code ec;
    // The lock is a file of its own beside the settings file. replace_file renames a new file over
    // the old one, so a lock on the settings file itself would stay with the replaced file and
    // stop nobody.
    rt::fs::Resolved r = rt::fs::resolve(std::string(win_path) + ".LCK", ec);
    if (ec) {
        error_ = rt::fs::dos_code(ec);
        return;
    }
    if (!r.parent_exists) {
        error_ = rt::fs::dos::path_not_found;
        return;
    }
    lock_.emplace(r.native);
    if (!lock_->held()) {
        // A lock held elsewhere is reported as a sharing violation, so callers can tell "busy"
        // from a real file error.
        error_ = lock_->error() == EBUSY ? rt::fs::dos::sharing_violation : rt::fs::dos_from_errno(lock_->error());
        // After a failure lock_ is emptied, so it holds a value only while the lock is really
        // held.
        lock_.reset();
    }
}

IniLock::~IniLock() = default;

// Returns 0 or a DOS-style code. It takes no lock itself: callers hold an IniLock around it, or
// two stations could replace each other's result.
int replace_file(std::string_view win_path, std::string_view bytes) {
    std::error_code ec;
    // Made in the target's own folder so that the rename below stays within one file system; a
    // reader then sees the old file or the new one, never half of either.
    rt::fs::TempFile tmp = rt::fs::make_temp_file(rt::fs::folder_part(win_path), "$", ".TMP", ec);
    if (ec) return rt::fs::dos_code(ec);
    // The permissions of the file being replaced (the files are shared by the users of an installation).
    rt::fs::Resolved target = rt::fs::resolve(win_path, ec);
    // Skipped for a file that does not exist yet. It is done before the rename, so the new file
    // does not appear under the shared name with the temporary one's rights.
    if (!ec && target.exists) rt::fs::give_permissions(tmp.fd().get(), target.native);
    int code = write_all(tmp.fd().get(), bytes);
    // The bytes go to disk before the rename. Otherwise a crash could leave the real name pointing
    // at a file whose contents were never stored.
    if (code == 0 && ::fsync(tmp.fd().get()) != 0) code = rt::fs::dos_from_errno(errno);
    // Closing can report a write error that came late, so it counts as a step and the rename waits
    // for it.
    if (code == 0 && !tmp.fd().close()) code = rt::fs::dos_from_errno(errno);
    if (code == 0 && !rt::fs::rename_file(tmp.path(), win_path, rt::fs::Overwrite::yes, ec))
        code = rt::fs::dos_code(ec);
    // On any failure the temporary file is removed and the original has not been touched.
    if (code != 0) {
        tmp.remove();
        return code;
    }
    tmp.keep();
    return 0;
}

// ---- TIniFile --------------------------------------------------------------------------------------------------

std::vector<TIniFile::Item> TIniFile::parse(std::string_view bytes) {
    std::vector<Item> items;
    // Points into items and stays valid because, once a section is open, other lines go into its
    // own list; items grows only for the next header, which sets the pointer again.
    Item* section = nullptr;
    for (std::string_view raw : split_lines(without_bom(bytes))) {
        std::string line;
        // Tabs are dropped everywhere, inside values too, which is why refuse_breaks does not let
        // one be written.
        for (char c : raw)
            if (c != '\t') line += c;
        // Only the left side is trimmed, so blanks at the end of a value are kept.
        std::string_view l = rt::fmt::ltrim(line);
        if (l.empty()) continue;
        Item item;
        if (l[0] == '[') {
            std::string_view name = l.substr(1);
            // The name ends at the first "]": "[A] x" gives "A". A header without "]" takes the
            // rest of the line.
            std::size_t close = name.find(']');
            if (close != std::string_view::npos) name = name.substr(0, close);
            item.kind = Item::Kind::Section;
            item.name = std::string(name);
            items.push_back(std::move(item));
            section = &items.back();
            continue;
        }
        if (l[0] == ';') {
            item.kind = Item::Kind::Comment;
            item.name = std::string(l);
        } else {
            item.kind = Item::Kind::Key;
            // Split at the first "=": "a = b=c" gives key "a" and value "b=c". A line without "="
            // is a key with an empty value, and render writes it back as "name=".
            std::size_t eq = l.find('=');
            if (eq == std::string_view::npos) {
                item.name = std::string(l);
            } else {
                item.name = std::string(rt::fmt::rtrim(l.substr(0, eq)));
                item.value = std::string(rt::fmt::ltrim(l.substr(eq + 1)));
            }
        }
        // Lines before the first header stay at the top level, where an empty section name finds
        // them.
        if (section)
            section->lines.push_back(std::move(item));
        else
            items.push_back(std::move(item));
    }
    return items;
}

// Rebuilds the text from the parsed items, so indentation and blank lines of the original go,
// while comments and order stay.
std::string TIniFile::render(const std::vector<Item>& items) {
    std::string out;
    auto line = [&](const Item& i) {
        if (i.kind == Item::Kind::Comment)
            out += i.name;
        else
            out += i.name + "=" + i.value;
        out += "\r\n";
    };
    for (const Item& i : items) {
        if (i.kind != Item::Kind::Section) {
            line(i);
            continue;
        }
        out += "[" + i.name + "]\r\n";
        for (const Item& k : i.lines) line(k);
        // The blank line after each section does not pile up over rewrites, because parse skips
        // empty lines.
        out += "\r\n";
    }
    return out;
}

namespace {

using Item = TIniFile::Item;

Item* find_section(std::vector<Item>& items, std::string_view name) {
    // The first match wins: with two sections of the same name, lookups and changes reach only the
    // first. The pointer is valid only until the vector grows or shrinks.
    for (Item& i : items)
        if (i.kind == Item::Kind::Section && iequal(i.name, name)) return &i;
    return nullptr;
}
const Item* find_section(const std::vector<Item>& items, std::string_view name) {
    // The cast only shares the search: nothing is changed through it, and the result is const
    // again.
    return find_section(const_cast<std::vector<Item>&>(items), name);
}
Item* find_key(std::vector<Item>& lines, std::string_view key) {
    // Comments share the list with keys, so the kind is tested as well as the name.
    for (Item& i : lines)
        if (i.kind == Item::Kind::Key && iequal(i.name, key)) return &i;
    return nullptr;
}

}  // namespace

// Used twice for each change: at once on the object's own items, and again in UpdateFile on the
// file as it is then. It must therefore cope with sections and keys that are no longer there.
void TIniFile::apply(std::vector<Item>& items, const Change& c) {
    switch (c.kind) {
        case Change::Kind::Write: {
            if (c.section.empty()) {
                // A new key without a section goes to the very front. Appended at the end it would
                // be written below the last header and read back as part of that section.
                if (Item* k = find_key(items, c.key))
                    k->value = c.value;
                else
                    items.insert(items.begin(), Item{Item::Kind::Key, c.key, c.value, {}});
                return;
            }
            Item* s = find_section(items, c.section);
            if (!s) {
                items.push_back(Item{Item::Kind::Section, c.section, {}, {}});
                // Taken again after push_back, which may have moved the items.
                s = &items.back();
            }
            // An existing key keeps its place and its spelling, and only the value changes; a new
            // key goes to the section's end.
            if (Item* k = find_key(s->lines, c.key))
                k->value = c.value;
            else
                s->lines.push_back(Item{Item::Kind::Key, c.key, c.value, {}});
            return;
        }
        case Change::Kind::DeleteKey: {
            std::vector<Item>* lines = &items;
            if (!c.section.empty()) {
                Item* s = find_section(items, c.section);
                if (!s) return;
                lines = &s->lines;
            }
            for (auto it = lines->begin(); it != lines->end(); ++it)
                if (it->kind == Item::Kind::Key && iequal(it->name, c.key)) {
                    // Only the first match is removed, and the loop ends at once because erase
                    // invalidates the iterator.
                    lines->erase(it);
                    return;
                }
            return;
        }
        case Change::Kind::EraseSection: {
            if (c.section.empty()) {
                // For the empty name only the loose keys go; comments at the top and all sections
                // stay.
                std::erase_if(items, [](const Item& i) { return i.kind == Item::Kind::Key; });
                return;
            }
            for (auto it = items.begin(); it != items.end(); ++it)
                if (it->kind == Item::Kind::Section && iequal(it->name, c.section)) {
                    // The header goes with everything under it, comments included.
                    items.erase(it);
                    return;
                }
            return;
        }
    }
}

void TIniFile::change(Change c) {
    // Applied before it is logged, because the log takes the change by move. Reads on this object
    // see it at once, while the file waits for UpdateFile.
    apply(items_, c);
    changes_.push_back(std::move(c));
}

bool TIniFile::load(std::string_view win_path) {
    if (win_path.empty()) {
        std::cerr << "No filename passed to TIniFile():New()\n";
        return false;
    }
    file_ = std::string(win_path);
    std::string bytes;
    // A missing file is created empty, so loading a new name succeeds with no items.
    last_error_ = read_whole(win_path, bytes, rt::fs::Disposition::open_always);
    if (last_error_ != 0) return false;
    if (!is_text(bytes)) {
        report_not_text(win_path);
        last_error_ = kNotText;
        return false;
    }
    items_ = parse(bytes);
    // The log belongs to the contents just replaced; replaying it later would bring back changes
    // made before this load.
    changes_.clear();
    return true;
}

std::optional<TIniFile> TIniFile::New(std::string_view win_path) {
    TIniFile f;
    // The error code goes with the discarded object, so the caller learns only that loading
    // failed.
    if (!f.load(win_path)) return std::nullopt;
    return f;
}

// An empty section name means the keys before the first header. Nullopt means the key is missing,
// which differs from a key with an empty value.
std::optional<std::string> TIniFile::find(std::string_view section, std::string_view key) const {
    const std::vector<Item>* lines = &items_;
    if (!section.empty()) {
        const Item* s = find_section(items_, section);
        if (!s) return std::nullopt;
        lines = &s->lines;
    }
    for (const Item& i : *lines)
        if (i.kind == Item::Kind::Key && iequal(i.name, key)) return i.value;
    return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view deflt) const {
    std::optional<std::string> v = find(section, key);
    // The default stands in only for a missing key; a line "key=" gives the empty string.
    return v ? *v : std::string(deflt);
}

rt::fmt::Num TIniFile::ReadNumber(std::string_view section, std::string_view key, rt::fmt::Num deflt) const {
    // The default travels as text through the same conversion as a stored value. A key that is
    // present but does not hold a number gives what val() makes of its text, not the default.
    return rt::fmt::val(ReadString(section, key, number_text(deflt)));
}

rt::Date TIniFile::ReadDate(std::string_view section, std::string_view key, rt::Date deflt) const {
    // Dates are stored as yyyymmdd, so they do not depend on the date format in force.
    return rt::fmt::stod(ReadString(section, key, rt::fmt::dtos(deflt)));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool deflt) const {
    // Only the exact text ".t." is true; a present key with any other text, ".T." included, gives
    // false even when the default is true.
    return ReadString(section, key, deflt ? ".t." : ".f.") == ".t.";
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (key.empty()) {
        std::cerr << "Must specify an identifier\n";
        return;
    }
    // Checked before the change is made, so a refused write reaches neither the items nor the log.
    refuse_breaks(file_, section, key, value);
    change(Change{Change::Kind::Write, std::string(section), std::string(key), std::string(value)});
}

void TIniFile::WriteNumber(std::string_view section, std::string_view key, rt::fmt::Num value) {
    WriteString(section, key, number_text(value));
}

void TIniFile::WriteDate(std::string_view section, std::string_view key, rt::Date value) {
    WriteString(section, key, rt::fmt::dtos(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? ".t." : ".f.");
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    const std::vector<Item>* lines = &items_;
    if (!section.empty()) {
        const Item* s = find_section(items_, section);
        // An unknown section gives the same empty list as one without keys.
        if (!s) return keys;
        lines = &s->lines;
    }
    for (const Item& i : *lines)
        if (i.kind == Item::Kind::Key) keys.push_back(i.name);
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const Item& i : items_)
        if (i.kind == Item::Kind::Section) names.push_back(i.name);
    return names;
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    // Logged even when the key is not in this copy, so a key that another station has added since
    // the load is still deleted on update.
    change(Change{Change::Kind::DeleteKey, std::string(section), std::string(key), {}});
}

void TIniFile::EraseSection(std::string_view section) {
    change(Change{Change::Kind::EraseSection, std::string(section), {}, {}});
}

bool TIniFile::UpdateFile() {
    // Held until the function returns, covering reading, replaying and replacing; released any
    // earlier, another station's save could slip in between and be lost.
    IniLock lock(file_);
    if (lock.error() != 0) {
        last_error_ = lock.error();
        return false;
    }
    std::string bytes;
    int code = read_whole(file_, bytes, rt::fs::Disposition::open_existing);
    // A file that has vanished is not an error: bytes is empty, and the new file gets only the
    // logged changes.
    if (code != 0 && code != rt::fs::dos::file_not_found) {
        last_error_ = code;
        return false;
    }
    // Tested again because the file may have been replaced by something else since it was loaded.
    if (!is_text(bytes)) {
        report_not_text(file_);
        last_error_ = kNotText;
        return false;
    }
    std::vector<Item> fresh = parse(bytes);
    // If one station changed key X and this one changed Y, both end up in the file; for the same
    // key the station that saves last wins.
    for (const Change& c : changes_) apply(fresh, c);
    code = replace_file(file_, with_bom_as_read(bytes, render(fresh)));
    if (code != 0) {
        last_error_ = code;
        return false;
    }
    // The items and the log change only after the file has been replaced, so a failed update keeps
    // its changes and can be tried again.
    items_ = std::move(fresh);
    changes_.clear();
    last_error_ = 0;
    return true;
}

// ---- TExtIniFile -----------------------------------------------------------------------------------------------

std::optional<TExtIniFile> TExtIniFile::New(std::string_view win_path) {
    TExtIniFile f;
    if (!f.load(win_path)) return std::nullopt;
    return f;
}

rt::Value TExtIniFile::ReadArray(std::string_view section, std::string_view key, const rt::Value& deflt) const {
    // The default is turned into text and parsed back, so a missing key takes the same path as a
    // stored array.
    std::string text = ReadString(section, key, A2S(deflt));
    try {
        rt::ProtectedSection guard;
        return S2A(text);
    } catch (const ArrayTextError& e) {
        // The parser knows only the reason and the offset; the file, section and key are added so
        // that the message shows which setting is damaged.
        throw ArrayTextError(e.reason(), e.offset(),
                             file_name() + " [" + std::string(section) + "] " + std::string(key));
    }
}

void TExtIniFile::WriteArray(std::string_view section, std::string_view key, const rt::Value& array) {
    WriteString(section, key, A2S(array));
}

// ---- IniFile ---------------------------------------------------------------------------------------------------

IniFile::IniFile(std::string_view win_path, int mode) : name_(win_path), mode_(mode) {
    // Mode 1 changes an existing file, mode 2 starts an empty one, and any other mode only reads.
    write_ = mode == 1 || mode == 2;
    if (mode == 2) {
        IniLock lock(name_);
        // Mode 2 empties the file here, not in Close, so the old contents are gone even if nothing
        // is set later.
        error_ = lock.error() != 0 ? lock.error() : replace_file(name_, "");
        open_ = error_ == 0;
        return;
    }
    std::string bytes;
    // Mode 1 creates a missing file, whereas reading only reports it as an error.
    error_ = read_whole(name_, bytes, write_ ? rt::fs::Disposition::open_always : rt::fs::Disposition::open_existing);
    if (error_ != 0) return;
    if (!is_text(bytes)) {
        report_not_text(name_);
        // -1 marks contents that cannot be used, as opposed to the DOS codes of file errors.
        error_ = -1;
        return;
    }
    open_ = parse(bytes, &leading_, sections_);
    if (!open_) error_ = -1;
}

bool IniFile::parse(std::string_view bytes, std::vector<std::string>* leading, std::vector<Section>& out) {
    out.clear();
    if (leading) leading->clear();
    int number = 0;
    for (std::string_view raw : split_lines(without_bom(bytes))) {
        if (raw.empty()) continue;
        // Long lines come in pieces of kMaxLine characters, as the file reader hands them over.
        for (std::size_t at = 0; at < raw.size(); at += kMaxLine) {
            ++number;
            std::string_view piece = raw.substr(at, kMaxLine);
            std::string_view l = rt::fmt::alltrim(piece);
            // Tabs indent the keys this object writes.
            while (!l.empty() && (l.front() == '\t' || l.front() == ' ')) l.remove_prefix(1);
            while (!l.empty() && (l.back() == '\t' || l.back() == ' ')) l.remove_suffix(1);
            if (l.empty()) continue;
            // Stricter than TIniFile: the closing bracket must end the line, so "[A] x" is taken
            // as a key here.
            if (l.front() == '[' && l.back() == ']') {
                out.push_back(Section{std::string(l.substr(1, l.size() - 2)), {}});
                continue;
            }
            if (l.front() == ';') {
                // Comments above the first section have no owner, so they go to a separate list
                // that render puts back on top.
                if (out.empty()) {
                    if (leading) leading->push_back(std::string(l));
                } else {
                    out.back().lines.push_back(Line{true, std::string(l), {}});
                }
                continue;
            }
            std::size_t eq = l.find('=');
            // A key outside any section makes the whole file unusable to this class: parsing stops
            // with false, and the constructor leaves the object closed.
            if (out.empty()) {
                show_alert("Błędna struktura pliku ini "_cp + name_ + "." + ";Brak elementu \"sekcja\";linia " +
                           std::to_string(number) + " :" + std::string(piece));
                return false;
            }
            Line line;
            if (eq == std::string_view::npos) {
                line.key = std::string(l);
            } else {
                std::string_view k = l.substr(0, eq), v = l.substr(eq + 1);
                while (!k.empty() && (k.back() == ' ' || k.back() == '\t')) k.remove_suffix(1);
                while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
                line.key = std::string(k);
                line.value = std::string(v);
            }
            out.back().lines.push_back(std::move(line));
        }
    }
    return true;
}

std::string IniFile::GetValue(std::string_view section, std::string_view key, std::string_view deflt) const {
    // Only the first section of that name is searched; a key missing there gives the default even
    // if a later section of the same name holds it.
    for (const Section& s : sections_)
        if (iequal(s.name, section)) {
            for (const Line& l : s.lines)
                if (!l.comment && iequal(l.key, key)) return l.value;
            return std::string(deflt);
        }
    return std::string(deflt);
}

void IniFile::apply(std::vector<Section>& secs, std::string_view section, std::string_view key,
                    std::string_view value) {
    Section* s = nullptr;
    for (Section& x : secs)
        if (iequal(x.name, section)) {
            s = &x;
            break;
        }
    if (!s) {
        secs.push_back(Section{std::string(section), {}});
        // Taken from the vector after the push, since growing it may move the sections.
        s = &secs.back();
    }
    for (Line& l : s->lines)
        if (!l.comment && iequal(l.key, key)) {
            // The key's spelling and place stay as in the file; only the value is replaced.
            l.value = std::string(value);
            return;
        }
    s->lines.push_back(Line{false, std::string(key), std::string(value)});
}

bool IniFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    // Refused on a read-only, failed or closed object, so nothing gets logged that Close would not
    // write.
    if (!open_ || !write_) return false;
    refuse_breaks(name_, section, key, value);
    apply(sections_, section, key, value);
    // Kept beside the changed sections because Close replays it on a fresh reading of the file.
    changes_.push_back({std::string(section), {std::string(key), std::string(value)}});
    return true;
}

std::string IniFile::render() const {
    std::string out;
    for (const std::string& c : leading_) out += c + "\r\n";
    for (const Section& s : sections_) {
        // Each section is written as a blank line, the header and lines such as "\tKey = 1". Both
        // parsers strip the tab and the blanks around "=", so either class can read the result.
        out += "\r\n[" + s.name + "]\r\n";
        for (const Line& l : s.lines) {
            if (l.comment)
                out += l.key;
            else
                out += "\t" + l.key + " = " + l.value;
            out += "\r\n";
        }
    }
    return out;
}

bool IniFile::Close() {
    if (!open_) return false;
    // Cleared first, so the object closes once whatever happens next: a second Close returns
    // false, and a failed write cannot be repeated through it.
    open_ = false;
    if (!write_) return true;
    IniLock lock(name_);
    if ((error_ = lock.error()) != 0) return false;
    std::string bytes;
    // Mode 2 skips the merge: its file was emptied at opening, and the sections held here become
    // its whole contents.
    if (mode_ == 1) {
        // Another station may have changed the file since it was read: start from what is there now.
        int code = read_whole(name_, bytes, rt::fs::Disposition::open_existing);
        if (code == 0 && !is_text(bytes)) {
            report_not_text(name_);
            error_ = -1;
            return false;
        }
        std::vector<std::string> leading;
        std::vector<Section> fresh;
        if (code == 0 && parse(bytes, &leading, fresh)) {
            // Replayed in the order they were made, so the last of several values for one key is
            // the one that stays.
            for (const auto& [sec, kv] : changes_) apply(fresh, sec, kv.first, kv.second);
            leading_ = std::move(leading);
            sections_ = std::move(fresh);
        }
    }
    error_ = replace_file(name_, with_bom_as_read(bytes, render()));
    changes_.clear();
    return error_ == 0;
}

std::string IniFile::SecName(int n) const {
    // Sections count from 1; a number outside the range gives an empty name.
    return n >= 1 && n <= Sections() ? sections_[static_cast<std::size_t>(n - 1)].name : std::string();
}

namespace {
template <class Lines>
const auto* nth_key(const Lines& lines, int k) {
    // Keys count from 1 and comments are not counted: in "; note", "A", "B" the second key is B. A
    // k below 1 or past the end matches nothing and gives null.
    int seen = 0;
    for (const auto& l : lines)
        if (!l.comment && ++seen == k) return &l;
    // The cast gives this return the same pointer type as the one above, which the deduced return
    // type requires. front() is not evaluated, so an empty list is fine.
    return static_cast<decltype(&lines.front())>(nullptr);
}
}  // namespace

int IniFile::Params(int n) const {
    if (n < 1 || n > Sections()) return 0;
    int count = 0;
    // Gives the upper bound for k in ParNam and ParVal, which skip comments in the same way.
    for (const Line& l : sections_[static_cast<std::size_t>(n - 1)].lines)
        if (!l.comment) ++count;
    return count;
}

std::string IniFile::ParNam(int n, int k) const {
    if (n < 1 || n > Sections()) return {};
    // ParNam and ParVal share nth_key, so the same n and k give the name and value of one line.
    const Line* l = nth_key(sections_[static_cast<std::size_t>(n - 1)].lines, k);
    return l ? l->key : std::string();
}

std::string IniFile::ParVal(int n, int k) const {
    if (n < 1 || n > Sections()) return {};
    const Line* l = nth_key(sections_[static_cast<std::size_t>(n - 1)].lines, k);
    // A key without a value and a k out of range both give an empty string; compare k with
    // Params(n) to tell them apart.
    return l ? l->value : std::string();
}

}  // namespace hr
