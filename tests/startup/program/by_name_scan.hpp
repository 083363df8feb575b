// The sources read for calls by name, shared by the tests that check them: a small C++ tokenizer, the sites where
// the code calls a function by its name (the first argument of the by-name helpers, a menu's call_item, the names
// an action checks with available({...}), expression texts the program writes), and the names each file registers.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace by_name_scan {

// The system's folders above runtime/, as the sources are read.
inline const char* const kFolders[] = {"app",       "archive",     "catalog",   "common",  "declarations",
                                       "employees", "integration", "printing",  "screen",  "staffing",
                                       "startup",   "system",      "transfers", "worktime"};

// The helpers whose first argument is a function's name.
inline const std::set<std::string> kNameFirst = {"call_named", "call_or_unavailable", "call_if_registered", "by_name"};
// Members of the registry called as functions().NAME("..."); contains and find only ask.
inline const std::set<std::string> kRegistryMembers = {"call", "contains", "find", "call_if_registered"};

struct Token {
    enum Kind { Ident, String, Punct } kind;
    std::string text;
    int line = 0;
};

inline bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// C++ source as identifiers, string literals (their text, escapes left as written) and punctuation, each with its
// line; comments, numbers and character literals are dropped.
inline std::vector<Token> tokens_of(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0;
    int line = 1;
    auto skip_to = [&](std::size_t to) {
        to = std::min(to, s.size());
        line += static_cast<int>(
            std::count(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
        i = to;
    };
    while (i < s.size()) {
        const char c = s[i];
        const int at = line;
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            skip_to(s.find('\n', i));
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            skip_to(end == std::string::npos ? end : end + 2);
        } else if (c == '"') {
            std::string text;
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != '"') {
                if (s[j] == '\\' && j + 1 < s.size()) text += s[j++];
                text += s[j++];
            }
            skip_to(j + 1);
            out.push_back({Token::String, text, at});
        } else if (c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != '\'') j += s[j] == '\\' ? 2 : 1;
            skip_to(j + 1);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < s.size() && (ident_char(s[i]) || s[i] == '.')) ++i;
        } else if (ident_char(c)) {
            std::size_t b = i;
            while (i < s.size() && ident_char(s[i])) ++i;
            // A raw string or a prefixed literal: R"(...)", u8"...": the prefix is not an identifier.
            if (i < s.size() && s[i] == '"' && s.compare(b, i - b, "R") == 0) {
                const std::size_t open = s.find('(', i);
                const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
                const std::size_t end = s.find(close, open);
                out.push_back({Token::String, s.substr(open + 1, end - open - 1), at});
                skip_to(end + close.size());
            } else if (!(i < s.size() && s[i] == '"')) {
                out.push_back({Token::Ident, s.substr(b, i - b), at});
            }
        } else {
            if (c == '\n') ++line;
            if (!std::isspace(static_cast<unsigned char>(c))) out.push_back({Token::Punct, std::string(1, c), at});
            ++i;
        }
    }
    return out;
}

inline bool is_name(const std::string& s) {
    return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) && std::all_of(s.begin(), s.end(), ident_char);
}

inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

inline bool punct(const std::vector<Token>& t, std::size_t i, char c) {
    return i < t.size() && t[i].kind == Token::Punct && t[i].text[0] == c;
}
inline bool ident(const std::vector<Token>& t, std::size_t i, const char* name) {
    return i < t.size() && t[i].kind == Token::Ident && t[i].text == name;
}

// One place where the code calls a function by its name.
struct Site {
    enum Form {
        Call,        // a by-name helper or the registry called with the name
        Check,       // available({...}), functions().contains/find: asks whether the name is there
        MenuItem,    // a menu's call_item
        Expression,  // an expression text the program writes: the expression compiler calls it by name
        Built        // a by-name helper given a name made at run time: "PREFIX+" (a literal with more added) or
                     // "<VARIABLE>" (the name in a variable); which function it calls cannot be read
    } form;
    std::string name;  // upper case
    std::string file;  // relative to the source root
    int line;
};

// The sites of one file.
inline std::vector<Site> sites_of(const std::vector<Token>& t, const std::string& file) {
    std::vector<Site> out;
    auto add = [&](Site::Form form, const std::string& name, int line) {
        out.push_back({form, upper(name), file, line});
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Token::String) {
            // An expression text: NAME( inside a literal without blanks.
            const std::string& s = t[i].text;
            if (s.find(' ') != std::string::npos) continue;
            for (std::size_t p = s.find('('); p != std::string::npos; p = s.find('(', p + 1)) {
                std::size_t b = p;
                while (b > 0 && ident_char(s[b - 1])) --b;
                if (b < p && (b == 0 || (s[b - 1] != '>' && s[b - 1] != '.')) && is_name(s.substr(b, p - b)))
                    add(Site::Expression, s.substr(b, p - b), t[i].line);
            }
            continue;
        }
        if (t[i].kind != Token::Ident || !punct(t, i + 1, '(')) continue;
        const std::string& h = t[i].text;
        const bool member = i >= 4 && punct(t, i - 1, '.') && punct(t, i - 2, ')') && punct(t, i - 3, '(') &&
                            ident(t, i - 4, "functions");
        // The helper declared or defined ("bool call_named(...)", "std::optional<Value> call_named(...)"): no call.
        const bool declared =
            i > 0 && (punct(t, i - 1, '>') || (t[i - 1].kind == Token::Ident && t[i - 1].text != "return"));
        if (declared) continue;
        if (kNameFirst.count(h) || (member && kRegistryMembers.count(h))) {
            const bool asks = member && (h == "contains" || h == "find");
            if (i + 2 < t.size() && t[i + 2].kind == Token::String && is_name(t[i + 2].text) && !punct(t, i + 3, '+'))
                add(asks ? Site::Check : Site::Call, t[i + 2].text, t[i].line);
            else if (!asks && i + 2 < t.size() && t[i + 2].kind == Token::String && punct(t, i + 3, '+'))
                add(Site::Built, t[i + 2].text + "+", t[i].line);
            else if (!asks && i + 2 < t.size() && t[i + 2].kind == Token::Ident)
                add(Site::Built, "<" + t[i + 2].text + ">", t[i].line);
        } else if (h == "available" && punct(t, i + 2, '{')) {
            for (std::size_t j = i + 3; j < t.size() && !punct(t, j, '}'); ++j)
                if (t[j].kind == Token::String) add(Site::Check, t[j].text, t[j].line);
        } else if (h == "call_item") {
            // call_item(label, help, right, "NAME", ...): the fourth argument.
            int depth = 0, arg = 0;
            for (std::size_t j = i + 1; j < t.size(); ++j) {
                if (punct(t, j, '(') || punct(t, j, '{')) {
                    ++depth;
                } else if (punct(t, j, ')') || punct(t, j, '}')) {
                    if (--depth == 0) break;
                } else if (depth == 1 && punct(t, j, ',')) {
                    ++arg;
                } else if (depth == 1 && arg == 3 && t[j].kind == Token::String && is_name(t[j].text)) {
                    add(Site::MenuItem, t[j].text, t[j].line);
                }
            }
        }
    }
    return out;
}

// The names one file registers: r.add("NAME", ...) and the registering helpers add_...(r, "NAME", ...) whose name
// is followed by the function.
inline std::vector<std::string> names_registered(const std::vector<Token>& t) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        if (t[i].kind != Token::Ident || !punct(t, i + 1, '(')) continue;
        const std::string& h = t[i].text;
        std::size_t at = 0;
        if (h == "add" && i > 0 && (punct(t, i - 1, '.') || punct(t, i - 1, '>')))
            at = i + 2;
        else if (h.rfind("add_", 0) == 0 && h != "add_callback_functions" && t[i + 2].kind == Token::Ident &&
                 punct(t, i + 3, ','))
            at = i + 4;
        if (at && at + 1 < t.size() && t[at].kind == Token::String && is_name(t[at].text) && punct(t, at + 1, ',') &&
            t[at].text == upper(t[at].text))
            out.push_back(t[at].text);
    }
    return out;
}

// Every .cpp and .hpp of the folders, relative to the source root, with its text.
template <class Folders>
void for_each_source(const Folders& folders,
                     const std::function<void(const std::string& file, const std::string& text)>& fn) {
    const std::filesystem::path root(HR_SOURCE_DIR);
    for (const auto& f : folders) {
        const std::string folder(f);
        std::vector<std::filesystem::path> paths;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto ext = e.path().extension();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".hpp")) paths.push_back(e.path());
        }
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            fn(std::filesystem::relative(p, root).generic_string(), text.str());
        }
    }
}

// The demo installation's code lists and help texts are data: "ROZWIEDZIONY(A)" calls nothing.
inline bool is_data(const std::string& file) {
    return file == "system/install/seed_data.cpp" || file == "system/install/help_texts.cpp";
}

// The by-name sites of every source.
inline std::vector<Site> sites_in_sources() {
    std::vector<Site> out;
    for_each_source(kFolders, [&](const std::string& file, const std::string& text) {
        if (is_data(file)) return;
        const auto s = sites_of(tokens_of(text), file);
        out.insert(out.end(), s.begin(), s.end());
    });
    return out;
}

// Which file registers each name; the runtime's functions (TRANSFORM ...) are registered in runtime/. The forms
// names_registered knows come first; a name the registry holds that none of them gave (a table of names, a loop,
// a helper of its own) is taken from the first registering file (one that takes a FunctionRegistry) holding it as
// a literal that is not a call site.
inline std::map<std::string, std::string> registering_files(const std::function<bool(const std::string&)>& registered) {
    std::map<std::string, std::string> out;
    std::vector<std::string> folders(std::begin(kFolders), std::end(kFolders));
    folders.push_back("runtime");
    std::vector<std::pair<std::string, std::vector<Token>>> registering;
    for_each_source(folders, [&](const std::string& file, const std::string& text) {
        auto t = tokens_of(text);
        for (const std::string& name : names_registered(t)) out.emplace(name, file);
        if (text.find("FunctionRegistry") != std::string::npos) registering.emplace_back(file, std::move(t));
    });
    for (const auto& [file, t] : registering) {
        std::set<int> site_lines;
        for (const Site& s : sites_of(t, file))
            if (s.form != Site::Expression) site_lines.insert(s.line);
        for (const Token& k : t)
            if (k.kind == Token::String && is_name(k.text) && k.text == upper(k.text) && !site_lines.count(k.line) &&
                !out.count(k.text) && registered(k.text))
                out.emplace(k.text, file);
    }
    return out;
}

// The top folder of a file: "employees/leave/x.cpp" -> "employees".
inline std::string folder_of(const std::string& file) { return file.substr(0, file.find('/')); }

}  // namespace by_name_scan
