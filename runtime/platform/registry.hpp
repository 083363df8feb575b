// The per-user registry (HKEY_CURRENT_USER) kept in a key/value file in the user's configuration folder, since
// Linux has no registry. Keys hold subkeys and named values (text or a 32-bit number), as on Windows; names
// are code page 852 and compared case-insensitively, keeping the spelling they were created with.
//
// The file: $<NAME>_REGISTRY when set, else $XDG_CONFIG_HOME/<name>/registry.ini, else ~/.config/<name>/registry.ini
// (<name> is the program's, rt::fs::set_program_name; code and tests choose another file with set_registry_file()).
// One section per key, "[HKCU\Software\WINKELP]",
// then its values as name=sz:text or name=dword:0000002A. The file is UTF-8; "%XX" escapes "%", control bytes,
// blanks at the ends and the characters that delimit names ("[", "]", "=", and "\" in key names).
//
// Every change locks <file>.lock, reads the file again, writes a temporary file (unique name, mode 0600) next
// to it, flushes it and renames it over the file: two processes changing different values both keep their
// change, and a reader sees either the old or the new file, never a torn one.
//
// Only HKCU exists. HKLM and the other roots are known names that hold nothing: reads find no key, changes
// fail with 5 (access denied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt::platform {

// Windows result codes of registry calls.
inline constexpr long kRegOk = 0;
inline constexpr long kRegNotFound = 2;      // the key or value does not exist
inline constexpr long kRegAccessDenied = 5;  // also: deleting a key that has subkeys; another root than HKCU
inline constexpr long kRegDiskFull = 112;
inline constexpr long kRegInvalidParameter = 87;  // a name too long (over 255) or an empty part inside a path
inline constexpr long kRegNoMoreItems = 259;      // enumeration index past the end
inline constexpr long kRegCorrupt = 1015;         // the file is damaged
inline constexpr long kRegIoFailed = 1016;        // the file could not be read or written

// A damaged or unreadable registry file. code() is kRegCorrupt or kRegIoFailed; what() names the file.
class RegistryError : public std::runtime_error {
public:
    RegistryError(long code, const std::string& what) : std::runtime_error(what), code_(code) {}
    long code() const { return code_; }

private:
    long code_;
};

enum class RegType { String, Dword };

struct RegValue {
    RegType type = RegType::String;
    std::string text;         // String: code page 852
    std::uint32_t dword = 0;  // Dword
    static RegValue string(std::string s) { return {RegType::String, std::move(s), 0}; }
    static RegValue number(std::uint32_t n) { return {RegType::Dword, {}, n}; }
    friend bool operator==(const RegValue&, const RegValue&) = default;
};

struct RegCounts {
    std::size_t subkeys = 0;
    std::size_t values = 0;
};

// A key path "HKCU\Software\WINKELP\" split into its root and parts (a trailing "\" is dropped).
struct RegKeyPath {
    bool current_user = false;       // the root is HKCU / HKEY_CURRENT_USER
    std::string root;                // as given
    std::vector<std::string> parts;  // may be empty: the root itself
    bool valid = true;               // false for an empty part inside the path or a part over 255 characters
};
// nullopt when the first part is not a registry root.
std::optional<RegKeyPath> parse_key_path(std::string_view path);

class Registry {
public:
    explicit Registry(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }

    // Queries. A damaged or unreadable file throws RegistryError.
    bool key_exists(std::string_view key) const;
    // nullopt when the key does not exist.
    std::optional<RegCounts> counts(std::string_view key) const;
    // Subkeys come sorted by upper-case name (as Windows lists them), values in the order they were created.
    // 0 and the name, kRegNoMoreItems past the end, kRegNotFound when the key does not exist.
    long enum_key(std::string_view key, std::size_t index, std::string& name) const;
    long enum_value(std::string_view key, std::size_t index, std::string& name) const;
    std::optional<RegValue> read(std::string_view key, std::string_view name) const;

    // Changes; each returns a result code. A damaged file is never overwritten: RegistryError.
    // Creates the key and any missing keys above it.
    long create_key(std::string_view key);
    // Sets a value, creating the key path when missing.
    long write(std::string_view key, std::string_view name, const RegValue& value);
    long delete_value(std::string_view key, std::string_view name);
    // Deletes a key without subkeys (kRegAccessDenied when it has some; its values go with it).
    long delete_key(std::string_view key);
    // Deletes a key with everything under it.
    long delete_tree(std::string_view key);

private:
    std::filesystem::path file_;
};

// The file chosen from the environment (see above).
std::filesystem::path default_registry_file();
// The process-wide registry, on default_registry_file() until set_registry_file() chooses another.
Registry& registry();
void set_registry_file(std::filesystem::path file);

}  // namespace rt::platform
