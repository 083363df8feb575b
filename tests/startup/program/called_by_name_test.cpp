// Every name the program calls by name is registered, or belongs to a part not built yet. The sources are read
// for the names: the first argument of the by-name helpers (call_named, call_or_unavailable, functions().call and
// friends), the function of a menu's call_item, the names an action checks with available({...}), and the
// functions called in expression texts the program writes (a literal without blanks holding NAME(...), such as
// the catalogue's index keys and fills). Names made at run time ("WGLO" + NZ, "DS_" + code) are out of its reach.
// A misspelt name fails here instead of quietly saying "Ta funkcja nie jest jeszcze dostępna"; a part that lands
// takes its names off the list below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"

namespace {

// Functions of the parts not built yet, each called by name from the code that is.
const std::set<std::string> kNotBuiltYet = {
    // the payroll module's settings, which the fills of its component flags ask (this module has no payroll)
    "ZASOPMEM",
    "PLA_MEM",
};

const char* const kFolders[] = {"app",         "archive",  "catalog", "common",  "declarations", "employees",
                                "integration", "printing", "screen",  "startup", "system",       "worktime"};

// The helpers whose first argument is a function's name.
const std::set<std::string> kNameFirst = {"call_named", "call_or_unavailable", "call_if_registered", "by_name"};
// Members of the registry called as functions().NAME("...").
const std::set<std::string> kRegistryMembers = {"call", "contains", "find", "call_if_registered"};

struct Token {
    enum Kind { Ident, String, Punct } kind;
    std::string text;
};

bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// C++ source as identifiers, string literals (their text, escapes left as written) and punctuation; comments,
// numbers and character literals are dropped.
std::vector<Token> tokens_of(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            i = s.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i = s.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (c == '"') {
            std::string text;
            ++i;
            while (i < s.size() && s[i] != '"') {
                if (s[i] == '\\' && i + 1 < s.size()) text += s[i++];
                text += s[i++];
            }
            ++i;
            out.push_back({Token::String, text});
        } else if (c == '\'') {
            ++i;
            while (i < s.size() && s[i] != '\'') i += s[i] == '\\' ? 2 : 1;
            ++i;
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
                out.push_back({Token::String, s.substr(open + 1, end - open - 1)});
                i = end + close.size();
            } else if (!(i < s.size() && s[i] == '"')) {
                out.push_back({Token::Ident, s.substr(b, i - b)});
            }
        } else {
            if (!std::isspace(static_cast<unsigned char>(c))) out.push_back({Token::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

bool is_name(const std::string& s) {
    return !s.empty() && !std::isdigit(static_cast<unsigned char>(s[0])) && std::all_of(s.begin(), s.end(), ident_char);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool punct(const std::vector<Token>& t, std::size_t i, char c) {
    return i < t.size() && t[i].kind == Token::Punct && t[i].text[0] == c;
}
bool ident(const std::vector<Token>& t, std::size_t i, const char* name) {
    return i < t.size() && t[i].kind == Token::Ident && t[i].text == name;
}

// The names one file calls by name, with where.
void names_called(const std::vector<Token>& t, const std::string& where, std::map<std::string, std::string>& out) {
    auto add = [&](const std::string& name) { out.emplace(upper(name), where); };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Token::String) {
            // An expression text: NAME( inside a literal without blanks.
            const std::string& s = t[i].text;
            if (s.find(' ') != std::string::npos) continue;
            for (std::size_t p = s.find('('); p != std::string::npos; p = s.find('(', p + 1)) {
                std::size_t b = p;
                while (b > 0 && ident_char(s[b - 1])) --b;
                if (b < p && (b == 0 || (s[b - 1] != '>' && s[b - 1] != '.')) && is_name(s.substr(b, p - b)))
                    add(s.substr(b, p - b));
            }
            continue;
        }
        if (t[i].kind != Token::Ident || !punct(t, i + 1, '(')) continue;
        const std::string& h = t[i].text;
        const bool member = i >= 4 && punct(t, i - 1, '.') && punct(t, i - 2, ')') && punct(t, i - 3, '(') &&
                            ident(t, i - 4, "functions");
        if (kNameFirst.count(h) || (member && kRegistryMembers.count(h))) {
            if (i + 2 < t.size() && t[i + 2].kind == Token::String && is_name(t[i + 2].text) && !punct(t, i + 3, '+'))
                add(t[i + 2].text);
        } else if (h == "available" && punct(t, i + 2, '{')) {
            for (std::size_t j = i + 3; j < t.size() && !punct(t, j, '}'); ++j)
                if (t[j].kind == Token::String) add(t[j].text);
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
                    add(t[j].text);
                }
            }
        }
    }
}

std::map<std::string, std::string> names_called_in_sources() {
    std::map<std::string, std::string> out;
    const std::filesystem::path root(HR_SOURCE_DIR);
    for (const char* folder : kFolders)
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
            // The demo installation's code lists and help texts are data: "ROZWIEDZIONY(A)" calls nothing.
            if (e.path().parent_path().filename() == "install" &&
                e.path().parent_path().parent_path().filename() == "system" &&
                (e.path().filename() == "seed_data.cpp" || e.path().filename() == "help_texts.cpp"))
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            names_called(tokens_of(text.str()), std::filesystem::relative(e.path(), root).string(), out);
        }
    return out;
}

TEST(CalledByName, EveryNameIsRegisteredOrItsPartIsNotBuiltYet) {
    hr::register_system_functions();
    const auto called = names_called_in_sources();
    ASSERT_GT(called.size(), 50u);  // the scan found the calls at all
    std::string missing, built;
    for (const auto& [name, where] : called)
        if (!rt::functions().contains(name) && !kNotBuiltYet.count(name)) missing += "\n  " + name + " (" + where + ")";
    for (const std::string& name : kNotBuiltYet)
        if (rt::functions().contains(name)) built += "\n  " + name;
    EXPECT_EQ(missing, "") << "called by name, registered by nobody: a misspelt name, or a part to add to "
                              "kNotBuiltYet";
    EXPECT_EQ(built, "") << "registered now: take them off kNotBuiltYet";
}

// The scan itself: what it takes for a name and what it leaves.
TEST(CalledByName, TheScanFindsNamesWhereTheProgramWritesThem) {
    const std::string source = R"src(
        call_named("EWGRDO", {Value::integer(-1)});   // a helper's first argument
        rt::call_if_registered("USER_RIGHT");
        if (rt::functions().contains("GOPRINT")) {}
        call_named("PRACOWEKR" + std::to_string(n));   // made at run time: out of reach
        it.push_back(call_item("4 Przyjęcie", "G_PRZYJ", 4, "PRZYJP"));
        if (!available({"EWGRADD", "EWGRDO"})) return;
        show("Rok (nieotwarty)");                      // a text, not an expression
        const char* key = "DTOS(DATA)+STR(NR,5)";
        // call_named("W_KOMENTARZU");
        other.find("NIE_FUNKCJA");
    )src";
    std::map<std::string, std::string> out;
    names_called(tokens_of(source), "x", out);
    std::vector<std::string> names;
    for (const auto& [n, w] : out) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"DTOS", "EWGRADD", "EWGRDO", "GOPRINT", "PRZYJP", "STR", "USER_RIGHT"}));
}

}  // namespace
