/*
 * Handles Windows-style paths as plain text and tests folders and drives through the runtime's
 * file layer. The splitting functions share parts_of, which cuts at backslashes, while the
 * module's own file names are built by cut_to_8 from its short name and a suffix. PATHACCESIBLE is
 * the common write test: SPR_SC uses it for a path typed into a form field and ISWRITEABLE for the
 * root of a drive. An empty path stays empty through PATHSLASH, so a name appended to it remains
 * relative.
 */
#include "startup/datasets/paths.hpp"

#include <cctype>
#include <system_error>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/seams.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

using rt::fmt::trimmed;

// Cuts at each backslash and keeps empty parts, so "C:\A\" gives "C:", "A" and "". The result has
// at least one element even for empty input, which EXTRACTFILE needs for back().
std::vector<std::string> parts_of(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

}  // namespace

std::string PATHSLASH(std::string_view path) {
    std::string p = trimmed(path);
    if (p.empty() || p.back() == '\\' || p.back() == ':') return p;
    return p + "\\";
}

std::string PATHNOTSLASH(std::string_view path) {
    std::string p = trimmed(path);
    if (!p.empty() && p.back() == '\\') p.pop_back();
    return p;
}

bool PATHEXIST(std::string_view path) {
    std::string p = trimmed(path);
    return p.empty() || rt::fs::dir_exists(p);
}

bool PATHPREPARE(std::string_view path) {
    std::string p = trimmed(path);
    if (p.empty()) return true;
    std::error_code ec;
    return rt::fs::make_dirs(p, ec);
}

bool PATHACCESIBLE(std::string_view path) {
    // A unique name made exclusively: stations probing the same folder never meet, and the probe goes away on
    // every way out (TempFile erases it).
    std::error_code ec;
    rt::fs::TempFile probe = rt::fs::make_temp_file(PATHSLASH(path), "$", ".TMP", ec);
    if (ec) return false;
    probe.remove();
    // Success also requires that the probe is gone: a folder where files can be made but not
    // deleted counts as not accessible.
    return !rt::fs::file_exists(probe.path());
}

// Without an active field, or with a value that is not text, there is nothing to check and the
// field passes.
bool SPR_SC(bool check) {
    rt::Get* g = active_input_field();
    if (g == nullptr) return true;
    rt::Value v = g->var_get();
    if (!v.is_text()) return true;
    std::string path = PATHSLASH(v.text());
    // Padding to the longer of both lengths keeps the field's width and cuts nothing: "C:\DATA"
    // with three blanks becomes "C:\DATA\" with two, and a value that fills its field grows by one
    // character.
    std::string shown = rt::fmt::padr(path, static_cast<std::int64_t>(std::max(v.text().size(), path.size())));
    g->var_put(rt::Value(shown));
    g->update_buffer();
    if (rt::has_console()) g->display(rt::console());
    if (check && !PATHACCESIBLE(path)) {
        show_alert("Brak dostępu do katalogu: "_cp + path);
        return false;
    }
    return true;
}

std::string DRIVENAME(std::string_view path) {
    // Only ASCII letters count; the 0x80 limit keeps out national letters that isalpha may accept
    // in some locales.
    if (!path.empty() && std::isalpha(static_cast<unsigned char>(path[0])) &&
        static_cast<unsigned char>(path[0]) < 0x80)
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    return std::string(1, rt::fs::drive_map().default_drive);
}

namespace {

// The drive's root folder, "X:\\", for a letter A..Z; "" otherwise.
std::string drive_root(std::string_view drive) {
    if (drive.empty()) return {};
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    if (c < 'A' || c > 'Z') return {};
    return std::string(1, c) + ":\\";
}

}  // namespace

bool ISWRITEABLE(std::string_view drive) {
    const std::string root = drive_root(drive);
    return !root.empty() && rt::fs::dir_exists(root) && PATHACCESIBLE(root);
}

bool ISREADABLE(std::string_view drive) {
    const std::string root = drive_root(drive);
    if (root.empty() || !rt::fs::dir_exists(root)) return false;
    std::error_code ec;
    // The listing itself is thrown away; only whether it raised an error matters.
    rt::fs::list_dir(root, {.files = true, .dirs = true}, ec);
    return !ec;
}

// "DEZA" and "PASW" give "DEZAPASW", while a five-letter "KADRY" gives "KADRYPAS", the suffix
// losing its end.
std::string cut_to_8(std::string_view short_name, std::string_view suffix) {
    std::string_view core = rt::fmt::rtrim(short_name);
    std::string s = std::string(core) + std::string(suffix) + std::string(short_name.substr(core.size()));
    if (s.size() > 8) s.resize(8);
    return std::string(rt::fmt::rtrim(s));
}

std::string PATHDEF() { return cut_to_8(module_short_name(), "DEF") + ".MEM"; }

// 0 selects the extension "MEM"; another number becomes the extension, filled with zeros to three
// digits, so 7 gives ".007".
std::string PATHDIR(int n) {
    std::string ext = "MEM";
    if (n != 0) {
        ext = std::to_string(n);
        while (ext.size() < 3) ext.insert(ext.begin(), '0');
    }
    return cut_to_8(module_short_name(), "DIR") + "." + ext;
}

std::string PATHPASW() {
    std::string dir;
    // DIRSYS is put before the name as it stands, so it has to bring its own final backslash; when
    // it is missing or not text the name stays relative.
    if (rt::Value* v = rt::memvars().find("DIRSYS"); v != nullptr && v->is_text()) dir = v->text();
    return dir + cut_to_8(module_short_name(), "PASW") + ".MEM";
}

std::string PATHMEM(std::string_view data_class) {
    bool found = false;
    return PATHSLASH(SETDRVRPATH(data_class, found)) + cut_to_8(module_short_name(), "MEM") + ".MEM";
}

std::vector<std::string> PATHTODIR(std::string_view path) {
    std::vector<std::string> out;
    for (auto& p : parts_of(path))
        if (!p.empty()) out.insert(out.begin(), p);
    return out;
}

std::string EXTRACTPATH(std::string_view path) {
    auto parts = parts_of(path);
    std::string out;
    // Stops before the last part, so "C:\A\F.DBF" gives "C:\A\" and a bare file name gives "".
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) out += parts[i] + "\\";
    return out;
}

std::string EXTRACTFILE(std::string_view path) { return parts_of(path).back(); }

// Cuts at the first dot, whereas EXTRACTEXT starts after the last one: "A.B.C" gives "A" here and
// "C" there.
std::string EXTRACTNAME(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

std::string EXTRACTEXT(std::string_view name) {
    auto p = name.rfind('.');
    return p == std::string_view::npos ? std::string() : std::string(name.substr(p + 1));
}

std::string PATHFILE(std::string_view folder, std::string_view file, bool add_slash) {
    return (add_slash ? PATHSLASH(folder) : std::string(folder)) + std::string(file);
}

}  // namespace hr
