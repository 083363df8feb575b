/*
 * Turns the semicolon-separated text of a menu script into a tree of items and writes a user's own
 * items back in the same format. MAKE_MENU runs the whole path: it reads the file, parses it and
 * then prunes the tree by the logged user's rights. Nested submenus are read by recursion over one
 * shared line index, so each level continues where the inner one stopped. STRUCTMENU reads the
 * same format without building a tree and returns flat records. ACTION and SHELL entries take two
 * lines, a rule that both readers and the writer must keep alike.
 */
#include "startup/menushell/menu_script.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/alert_hook.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/settings/params.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// Trims both ends before folding case, so keywords match however they are indented. The cast to
// unsigned char keeps bytes above 127 from reaching the conversion as negative numbers.
std::string upper(std::string_view s) {
    std::string out(rt::fmt::alltrim(s));
    for (char& ch : out) ch = static_cast<char>(rt::to_upper(static_cast<unsigned char>(ch)));
    return out;
}

// Empty fields are kept: "a;b;" gives three fields, the last one empty. The result has at least
// one element even for an empty line, which is why callers may read f[0] unchecked.
std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(';', start);
        out.emplace_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

// A line may leave out its trailing fields; they read as empty.
std::string field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

char key_of(const std::string& s) { return s.empty() ? ' ' : s[0]; }

// Reads leading digits only: "12ab" gives 12, while "-5" and an empty field give 0.
int number_of(const std::string& s) {
    const std::string t(rt::fmt::alltrim(s));
    int n = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') break;
        n = n * 10 + (ch - '0');
    }
    return n;
}

// Only the first letter counts, in either case, so "Tak" and "t" are true, while "Nie" and an
// empty field are false.
bool flag_of(const std::string& s) {
    const std::string t(rt::fmt::alltrim(s));
    return !t.empty() && rt::to_upper(static_cast<unsigned char>(t[0])) == 'T';
}

// Blank lines inside the text are kept so that an index plus one is the line's number in the file.
// A newline at the very end adds no extra empty line.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = text.find('\n', start);
        std::string line(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

bool is_comment(const std::string& line) {
    const std::string_view t = rt::fmt::ltrim(line);
    return t.empty() || t[0] == '#';
}

// DODAJ_POZ: the items from line i to the END of the submenu (or the end of the text); false once an unknown
// keyword ended the reading.
bool add_items(const std::vector<std::string>& lines, std::size_t& i, std::vector<ScriptItem>& out, MenuScript& m,
               const ScriptContext& ctx, bool nested) {
    while (i < lines.size()) {
        const std::string& line = lines[i];
        if (is_comment(line)) {
            ++i;
            continue;
        }
        const std::vector<std::string> f = split(line);
        const std::string word = upper(f[0]);
        // The index moves on before the keyword is handled, so a nested call or a second line
        // starts at the next line; the keyword's own index is kept for the item's line number.
        const std::size_t here = i++;
        if (word == "END") {
            // END closes only a nested level; a stray one at the top is skipped.
            if (nested) return true;
            continue;
        }
        if (word == "SUBMENU") {
            ScriptItem s;
            s.kind = ScriptKind::Submenu;
            s.label = field(f, 1);
            s.key = key_of(field(f, 2));
            s.module = number_of(field(f, 3));
            s.help = field(f, 4);
            // The recursion advances the same index, so this loop resumes after the submenu's END.
            // The submenu is stored even when the reading was stopped inside it, which keeps the
            // items read so far.
            const bool go_on = add_items(lines, i, s.items, m, ctx, true);
            out.push_back(std::move(s));
            if (!go_on) return false;
        } else if (word == "ACTION" || word == "SHELL") {
            ScriptItem a;
            a.kind = word == "ACTION" ? ScriptKind::Action : ScriptKind::Shell;
            a.label = field(f, 1);
            a.key = key_of(field(f, 2));
            a.module = number_of(field(f, 3));
            a.help = field(f, 4);
            a.line = std::to_string(here + 1);
            // The line after the keyword is taken as data whatever it looks like, even a comment
            // or another keyword. At the end of the text the fields stay empty.
            const std::vector<std::string> g = i < lines.size() ? split(lines[i]) : std::vector<std::string>{};
            if (i < lines.size()) ++i;
            a.folder = std::string(rt::fmt::alltrim(field(g, 0)));
            a.command = std::string(rt::fmt::alltrim(field(g, 1)));
            a.polish = flag_of(field(g, 2));
            a.clear = flag_of(field(g, 3));
            a.pause = flag_of(field(g, 4));
            out.push_back(std::move(a));
        } else if (word == "FUNCTION") {
            const std::string name = upper(field(f, 3));
            const auto fn = menu_function(name, ctx.under_shell);
            // An unknown or unavailable function drops just this item; the reading goes on.
            if (!fn) continue;
            ScriptItem it;
            it.kind = ScriptKind::Function;
            it.label = rt::fmt::empty_text(field(f, 1)) ? fn->second : field(f, 1);
            it.key = key_of(field(f, 2));
            it.code = fn->first;
            if (it.code == menu_fn::kUserMenu) {
                it.script = ctx.user_script;
                // USERMENU and DEFUSER share one code, so only the name tells whether the editor
                // is included.
                it.with_editor = name == "DEFUSER";
            }
            out.push_back(std::move(it));
        } else if (word == "POSITION") {
            // POSITION and OFFSET set the whole script's values even inside a submenu, and the
            // last one read wins.
            m.row = number_of(field(f, 1));
            m.col = number_of(field(f, 2));
        } else if (word == "OFFSET") {
            m.offset_rows = number_of(field(f, 1));
            m.offset_cols = number_of(field(f, 2));
        } else {
            // Moving the index to the end, together with the false result, stops the outer levels
            // too.
            i = lines.size();
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::pair<int, std::string>> menu_function(std::string_view name, bool under_shell) {
    static const std::vector<std::tuple<std::string, int, std::string>> kTable = {
        {"ENDMENU", menu_fn::kEnd, "Koniec pracy"},
        {"DOSSHELL", menu_fn::kDosShell, "Wyjście do DOS"_cp},
        {"COLORS", menu_fn::kColours, "Ustawianie kolorów"_cp},
        {"USER", menu_fn::kUser, "Zmiana użytkownika"_cp},
        {"PASSWORD", menu_fn::kPassword, "Zmiana hasła"_cp},
        {"CLOCK", menu_fn::kClock, "Ustawianie zegara"},
        {"STANDARD", menu_fn::kStandard, "Polskie znaki"},
        {"RETURN", menu_fn::kReturn, "Powrót"_cp},
        {"REJESTR", menu_fn::kRegistry, "Czyszczenie rejestru"},
        {"MODULY", menu_fn::kModules, "Otwarte moduły"_cp},
        {"POCZTA", menu_fn::kMail, "Obsługa poczty"_cp},
        {"MSGS", menu_fn::kMessages, "Wysłanie wiadomości"_cp},
        {"MINFO", menu_fn::kVersions, "Informacja o modułach"_cp},
        {"USERMENU", menu_fn::kUserMenu, "Menu użytkownika"_cp},
        {"DEFUSER", menu_fn::kUserMenu, "Menu użytkownika"_cp},
    };
    const std::string n = upper(name);
    for (const auto& [fn, code, label] : kTable) {
        if (fn != n) continue;
        // These two functions exist only under the shell. MAKE_MENU parses with under_shell false,
        // so it leaves them out.
        if ((code == menu_fn::kClock || code == menu_fn::kStandard) && !under_shell) return std::nullopt;
        return std::make_pair(code, label);
    }
    return std::nullopt;
}

MenuScript parse_menu_script(std::string_view text, const ScriptContext& ctx) {
    MenuScript m;
    const std::vector<std::string> lines = lines_of(text);
    std::size_t i = 0;
    // The result is ignored on purpose: after an unknown keyword the items read before it still
    // form the menu.
    add_items(lines, i, m.items, m, ctx, false);
    return m;
}

// Level 6 removes an item with everything below it; module 0 is never checked. Children are pruned
// before the emptiness test, so a submenu that loses its last item disappears as well.
void PRZESZUKAJ(std::vector<ScriptItem>& items, std::string_view rights) {
    std::erase_if(items, [&](ScriptItem& it) {
        if (it.module > 0 && H_MODLEVEL(rights, it.module) == 6) return true;
        if (it.kind != ScriptKind::Submenu) return false;
        PRZESZUKAJ(it.items, rights);
        return it.items.empty();
    });
}

std::string menu_script_file() {
    const std::string in_install = install_dir() + "wmenu.scr";
    return rt::fs::file_exists(in_install) ? in_install : std::string("wmenu.scr");
}

// Leading blanks go first, then zeros pad to three characters: " 7" becomes "007" and the name
// ends in "wmenu.scr007.scr". Longer numbers stay whole.
std::string user_script_file(std::string_view user_number) {
    std::string n(rt::fmt::ltrim(user_number));
    if (n.size() < 3) n.insert(0, 3 - n.size(), '0');
    return install_dir() + "wmenu.scr" + n + ".scr";
}

// Binary mode keeps the bytes and line ends unchanged. An empty file gives an empty string,
// distinct from nullopt for one that can't be opened.
std::optional<std::string> read_script(std::string_view win_path) {
    std::error_code ec;
    const std::filesystem::path p = rt::fs::resolve(win_path, ec).native;
    if (ec) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<MenuScript> MAKE_MENU(std::string_view file) {
    const std::optional<std::string> text = read_script(file);
    if (!text) {
        show_alert("Brak skryptu zawierjącego menu ("_cp + std::string(file) + ").; Dalsza praca nie jest możliwa."_cp);
        return std::nullopt;
    }
    const LoggedUser& u = H_SETGET();
    MenuScript m = parse_menu_script(*text, {.user_script = user_script_file(u.number), .under_shell = false});
    PRZESZUKAJ(m.items, u.rights);
    return m;
}

// Each item becomes two lines, for example "SHELL;Edytor;E;0;;" and then "C:\X;ED;Tak;Nie;Tak;".
// Module 0 makes the item free of the rights check when it is read back.
std::string user_script_text(const std::vector<ScriptItem>& items) {
    std::string out;
    auto yes_no = [](bool b) { return b ? std::string("Tak;") : std::string("Nie;"); };
    for (const ScriptItem& it : items) {
        out += (it.kind == ScriptKind::Shell ? "SHELL" : "ACTION") + std::string(";") + it.label + ";" +
               std::string(1, it.key) + ";" + "0" + ";" + ";" + "\r\n";
        out += it.folder + ";" + it.command + ";" + yes_no(it.polish) + yes_no(it.clear) + yes_no(it.pause) + "\r\n";
    }
    return out;
}

bool ZAPISZ(const std::vector<ScriptItem>& items, std::string_view file) {
    const std::string text = user_script_text(items);
    std::error_code ec;
    {
        rt::fs::Fd fd = rt::fs::open_file(file, rt::fs::Access::write, rt::fs::Disposition::create_always, ec);
        // Closing is part of success, since a write error may show up only then. The inner block
        // releases the file before the alert is shown.
        if (!ec && rt::fs::write_all(fd.get(), text) && fd.close()) return true;
    }
    show_alert("Wystapił błąd zapisu menu użytkownika;do pliku "_cp + std::string(file));
    return false;
}

Value STRUCTMENU(std::string_view file) {
    rt::Array out;
    const std::optional<std::string> text = read_script(file);
    if (!text) return Value::array(std::move(out));
    static const std::vector<std::string> kKnown = {"SUBMENU",  "END",      "ACTION", "SHELL",
                                                    "FUNCTION", "POSITION", "OFFSET"};
    // Set while the next line is the data line of an ACTION or SHELL; that line skips the comment
    // and keyword tests, as in add_items.
    bool second_line = false;
    for (const std::string& line : lines_of(*text)) {
        if (!second_line && is_comment(line)) continue;
        const std::vector<std::string> f = split(line);
        if (!second_line && std::find(kKnown.begin(), kKnown.end(), upper(f[0])) == kKnown.end()) break;
        rt::Array rec;
        // Every record has nine elements: short lines are padded with empty text, further fields
        // are cut off.
        for (std::size_t i = 0; i < 9; ++i) rec.push_back(Value(field(f, i)));
        out.push_back(Value::array(std::move(rec)));
        const std::string w = upper(f[0]);
        // The old flag is tested first, so a data line that itself begins with "ACTION" does not
        // claim another line.
        second_line = !second_line && (w == "ACTION" || w == "SHELL");
    }
    return Value::array(std::move(out));
}

// Two empty arrays are equal; if either side is not an array the result is false, even for equal
// values.
bool ACOMP(const Value& a, const Value& b) {
    if (!a.is_array() || !b.is_array()) return false;
    const auto& x = a.array_items();
    const auto& y = b.array_items();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] == y[i])) return false;
    return true;
}

}  // namespace hr
