// INI text files shared with the suite's other programs (WPARDEF.INI, WPARVAL.INI, WPRNRAP.INI, the running-module
// list, the forms-generator export). Two objects, as the system has them:
//
// TIniFile (and TExtIniFile, which adds arrays in typed array text): the file is read into a list of items
// (comments, loose keys before any section, sections with their keys and comments) and rewritten whole by
// UpdateFile() as "[name]" lines, key=value lines and an empty line after each section, every line ending in CR LF.
//
// IniFile (INIFILE): the older object of the forms-generator export: sections of "<TAB>key = value" lines, each
// section preceded by an empty line.
//
// Several stations rewrite the same files. A rewrite therefore takes an exclusive lock (<file>.LCK next to it),
// reads the file again inside the lock, applies to it this object's changes since it was read (so a value another
// station changed meanwhile is kept), writes a temporary file in the same folder and renames it over the file: a
// reader sees the old or the new file, never a torn one, and two stations changing different values both keep
// their change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "runtime/fs/lock_file.hpp"

#include "runtime/format/date.hpp"
#include "runtime/format/number.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// Holds the lock file of an INI or settings file exclusively while alive (blocking until it is free). The file is
// removed while still held, when the holder is done: a station that waited on it finds it gone and takes a new one
// (a lock counts only on the file the name holds), so no lock file stays behind, and one left by a process that
// died goes with the next save.
class IniLock {
public:
    explicit IniLock(std::string_view win_path);
    ~IniLock();
    IniLock(const IniLock&) = delete;
    IniLock& operator=(const IniLock&) = delete;
    // 0, or the DOS-style code why the lock could not be taken.
    int error() const { return error_; }

private:
    std::optional<rt::fs::LockFile> lock_;
    int error_ = 0;
};

// Replaces a file with `bytes` through a temporary file in its folder and a rename; 0 or the DOS-style code.
// The caller holds the file's IniLock.
int replace_file(std::string_view win_path, std::string_view bytes);

class TIniFile {
public:
    struct Item {
        enum class Kind { Comment, Key, Section };
        Kind kind = Kind::Comment;
        std::string name;         // comment text, key, or section name
        std::string value;        // value of a key
        std::vector<Item> lines;  // keys and comments of a section
    };

    // Opens a file, creating it empty when it does not exist. An empty name writes "No filename passed to
    // TIniFile():New()" to the error output; it and a file that cannot be opened or read give nothing.
    static std::optional<TIniFile> New(std::string_view win_path);

    const std::string& file_name() const { return file_; }
    const std::vector<Item>& contents() const { return items_; }

    // Sections and keys are compared without regard to case; an empty section means the file's loose keys. A
    // section that occurs twice is found at its first occurrence.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view deflt = {}) const;
    // The value of a key, nullopt when the key is not there.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // VAL of the text; the default is written as a number first.
    rt::fmt::Num ReadNumber(std::string_view section, std::string_view key, rt::fmt::Num deflt = {}) const;
    // yyyymmdd.
    rt::Date ReadDate(std::string_view section, std::string_view key, rt::Date deflt = {}) const;
    // True only for ".t." (".T." is false).
    bool ReadBool(std::string_view section, std::string_view key, bool deflt = false) const;

    // An empty key writes "Must specify an identifier" to the error output and changes nothing. An empty section
    // sets a loose key (a new one goes to the top of the file). A key is changed in place or appended to its
    // section; a missing section is appended at the end.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteNumber(std::string_view section, std::string_view key, rt::fmt::Num value);
    void WriteDate(std::string_view section, std::string_view key, rt::Date value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Key names of a section in file order (an empty name: the loose keys); section names in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::vector<std::string> ReadSections() const;
    void DeleteKey(std::string_view section, std::string_view key);
    // Removes the section (an empty name: every loose key).
    void EraseSection(std::string_view section);

    // Rewrites the file (see above). False when it cannot be written; last_error() then holds the DOS-style code.
    bool UpdateFile();
    int last_error() const { return last_error_; }

    // The bytes UpdateFile() writes for a list of items.
    static std::string render(const std::vector<Item>& items);
    static std::vector<Item> parse(std::string_view bytes);

protected:
    TIniFile() = default;
    bool load(std::string_view win_path);

private:
    struct Change {
        enum class Kind { Write, DeleteKey, EraseSection } kind;
        std::string section, key, value;
    };
    static void apply(std::vector<Item>& items, const Change& c);
    void change(Change c);

    std::string file_;
    std::vector<Item> items_;
    std::vector<Change> changes_;  // since the file was last read
    int last_error_ = 0;
};

// TIniFile with arrays kept as typed array text.
class TExtIniFile : public TIniFile {
public:
    static std::optional<TExtIniFile> New(std::string_view win_path);
    // The value read as typed array text; the default is turned into text for the look-up. A damaged value
    // raises ArrayTextError naming the file, section and key.
    rt::Value ReadArray(std::string_view section, std::string_view key, const rt::Value& deflt) const;
    void WriteArray(std::string_view section, std::string_view key, const rt::Value& array);

private:
    TExtIniFile() = default;
};

// The older INI object (INIFILE). Mode 0 reads; 1 and 2 write (2 always starts from an empty file; a missing file
// is created when writing). A malformed file is shown through the alert hook and leaves the object not open.
class IniFile {
public:
    IniFile(std::string_view win_path, int mode);

    bool IsOpen() const { return open_; }
    const std::string& Name() const { return name_; }
    bool Write() const { return write_; }
    // 0, a DOS-style code, or -1 for a malformed file.
    int Error() const { return error_; }

    std::string GetValue(std::string_view section, std::string_view key, std::string_view deflt = {}) const;
    // Only when opened for writing; missing sections and keys are created. False otherwise.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    // When writing, rewrites the file. False when that fails.
    bool Close();

    int Sections() const { return static_cast<int>(sections_.size()); }
    // 1-based; empty / 0 out of range.
    std::string SecName(int n) const;
    int Params(int n) const;
    std::string ParNam(int n, int k) const;
    // The value method (message name "2").
    std::string ParVal(int n, int k) const;

    static constexpr std::size_t kMaxLine = 254;

private:
    struct Line {
        bool comment = false;
        std::string key, value;  // key = comment text for comments
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };
    bool parse(std::string_view bytes, std::vector<std::string>* leading, std::vector<Section>& out);
    void apply(std::vector<Section>& secs, std::string_view section, std::string_view key, std::string_view value);
    std::string render() const;

    std::string name_;
    int mode_ = 0;
    bool write_ = false;
    bool open_ = false;
    int error_ = 0;
    std::vector<std::string> leading_;  // comment lines before the first section
    std::vector<Section> sections_;
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> changes_;
};

}  // namespace hr
