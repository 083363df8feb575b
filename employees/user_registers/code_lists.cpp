/*
 * Keeps the code list of the user-defined registers in memory as pairs sorted by key, together
 * with a log of the changes made since it was loaded. ADESLOWINIT loads the list and empties the
 * log, so it comes before look-ups and edits. Edits go to both the list and the log. ASLOWWRITE
 * does not save the list in memory: it reads the file again under a lock, replays the log on it
 * and replaces the file, so codes other processes added meanwhile survive. The same operations are
 * also registered for calls by name.
 */
#include "employees/user_registers/code_lists.hpp"

#include <algorithm>
#include <variant>

#include "catalog/catalog.hpp"
#include "common/alert_hook.hpp"
#include "common/arraytext.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/settings/inifile.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;

// A code added or its description replaced; replaying it gives the same result whether or not the
// file has the key by then.
struct Put {
    std::string key, description;
};
// A code deleted; replaying it on a file without the key changes nothing.
struct Remove {
    std::string key;
};
using Change = std::variant<Put, Remove>;

// The list of the last load and what this process changed in it since.
struct CodeListState {
    // Sorted by key at all times, as the binary searches require.
    std::vector<CodePair> pairs;
    // Kept in the order made, which matters for repeated keys: a Put followed by a Remove of
    // "07AB" must end with the code gone.
    std::vector<Change> changes;
    // Set when the file exists but could not be understood. It blocks ASLOWWRITE, so a list that
    // merely looks empty does not replace the file's contents; a successful ADESLOWINIT clears it.
    bool unreadable = false;
};
CodeListState& state() {
    static CodeListState s;
    return s;
}
const rt::StateReset code_list_reset("employees: the user registers' code list in memory",
                                     [] { state() = CodeListState{}; });

bool key_less(const CodePair& a, const CodePair& b) { return a.first < b.first; }

// Cuts to 50 characters before trimming, so blanks left at the cut go too; the result is upper
// case.
std::string description_of(std::string_view d) { return rt::upper(rt::fmt::rtrim(d.substr(0, 50))); }

// Inserting at the lower bound keeps the order without sorting again, and an equal key is
// overwritten, so no duplicate arises here.
void put_into(std::vector<CodePair>& pairs, const std::string& key, const std::string& description) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), CodePair{key, {}}, key_less);
    if (it != pairs.end() && it->first == key)
        it->second = description;
    else
        pairs.insert(it, {key, description});
}

void remove_from(std::vector<CodePair>& pairs, const std::string& key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), CodePair{key, {}}, key_less);
    if (it != pairs.end() && it->first == key) pairs.erase(it);
}

// The file's pairs, sorted; nullopt when it cannot be read or holds something else. A missing or empty file is an
// empty list.
std::optional<std::vector<CodePair>> read_pairs(std::string_view file) {
    std::error_code ec;
    if (!rt::fs::file_exists(file)) return std::vector<CodePair>{};
    // When the size cannot be determined the file is not taken for empty; the read below decides.
    if (rt::fs::file_size(file, ec) == 0 && !ec) return std::vector<CodePair>{};
    Value v;
    const ArrayFileResult r = read_array_file(file, v);
    if (!r.ok) return std::nullopt;
    auto pairs = code_pairs_of(v);
    // The file's order is not relied on. The stable sort keeps equal keys in file order, so
    // look-ups find the first of them.
    if (pairs) std::stable_sort(pairs->begin(), pairs->end(), key_less);
    return pairs;
}

}  // namespace

// Without a data folder the bare file name is used, which means the current directory.
std::string code_list_file() {
    bool found = false;
    const std::string dir = SETDRVRPATH("00_ZA2", found);
    return dir.empty() ? std::string(kCodeListFile) : PATHSLASH(dir) + kCodeListFile;
}

rt::Value code_pairs_value(const std::vector<CodePair>& pairs) {
    rt::Array a;
    a.reserve(pairs.size());
    for (const auto& [k, d] : pairs) a.push_back(Value::array(rt::Array{Value(k), Value(d)}));
    return Value::array(std::move(a));
}

// All or nothing: one item that is not a pair of texts rejects the whole value. Skipping it
// instead would lose it at the next write.
std::optional<std::vector<CodePair>> code_pairs_of(const rt::Value& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<CodePair> out;
    for (const Value& item : v.array_items()) {
        if (!item.is_array() || item.array_items().size() != 2) return std::nullopt;
        const Value& k = item.array_items()[0];
        const Value& d = item.array_items()[1];
        if (!k.is_text() || !d.is_text()) return std::nullopt;
        out.emplace_back(k.text(), d.text());
    }
    return out;
}

// The number always takes two places so that the code starts at a fixed offset: "7" and "AB " give
// "7 AB". Trailing blanks are dropped, so padded and trimmed input produce the same key.
std::string code_key(std::string_view number, std::string_view code) {
    return rt::fmt::padr(number, 2) + std::string(rt::fmt::rtrim(code));
}

// Changes not yet written are dropped here. An unreadable file leaves an empty list and a message,
// and the result is then an empty array.
rt::Value ADESLOWINIT(std::string_view file) {
    CodeListState& s = state();
    s.changes.clear();
    auto pairs = read_pairs(file);
    s.unreadable = !pairs;
    s.pairs = pairs ? std::move(*pairs) : std::vector<CodePair>{};
    if (s.unreadable) show_alert("Błąd odczytu zbioru kodów ewidencji definiowanych: "_cp + std::string(file));
    return code_pairs_value(s.pairs);
}

const std::vector<CodePair>& code_list() { return state().pairs; }
bool code_list_unreadable() { return state().unreadable; }

// An absent key gives nullopt, which keeps it distinct from a code whose description is empty.
std::optional<std::string> ASLOWSCAN(std::string_view key) {
    const auto& pairs = state().pairs;
    auto it = std::lower_bound(pairs.begin(), pairs.end(), CodePair{std::string(key), {}}, key_less);
    if (it != pairs.end() && it->first == key) return it->second;
    return std::nullopt;
}

// Nothing reaches the file until ASLOWWRITE. The list and the log get the same shortened,
// upper-case description, and the log entry is moved last because put_into still reads it.
void ASLOWPUT(std::string_view key, std::string_view description) {
    Put p{std::string(key), description_of(description)};
    put_into(state().pairs, p.key, p.description);
    state().changes.emplace_back(std::move(p));
}

// Logged even when the key is not in memory, since another process may have added it to the file.
void ASLOWREMOVE(std::string_view key) {
    remove_from(state().pairs, std::string(key));
    state().changes.emplace_back(Remove{std::string(key)});
}

// Example: this process put "07AB" while another saved "07CD"; the fresh read brings "07CD", the
// replay adds "07AB", and both are written. If both changed the same key, the later writer wins.
bool ASLOWWRITE(std::string_view file) {
    CodeListState& s = state();
    if (s.unreadable) return false;
    const IniLock lock(file);
    if (lock.error() != 0) return false;
    // Must be read after the lock is taken; otherwise another process could write between this
    // read and the replacement.
    auto now = read_pairs(file);
    if (!now) {
        s.unreadable = true;
        return false;
    }
    for (const Change& c : s.changes) {
        if (const Put* p = std::get_if<Put>(&c))
            put_into(*now, p->key, p->description);
        else
            remove_from(*now, std::get<Remove>(c).key);
    }
    // On failure the function leaves here with the log intact, so a later call can try the same
    // changes again. Memory takes over the merged list only once the file holds it.
    if (replace_file(file, A2S(code_pairs_value(*now))) != 0) return false;
    s.pairs = std::move(*now);
    s.changes.clear();
    return true;
}

bool LNOTEXIST(std::string_view key) { return !ASLOWSCAN(key).has_value(); }

// Despite the name, true means the key is free; a taken key shows a message and gives false.
bool LEXIST(std::string_view key, std::string_view register_number) {
    if (LNOTEXIST(key)) return true;
    // The message shows the code without its register number. With no number given two characters
    // are skipped, so "07AB" is reported as "AB".
    const std::size_t skip = register_number.empty() ? 2 : register_number.size();
    const std::string code = key.size() > skip ? std::string(key.substr(skip)) : std::string();
    show_alert("Istnieje już kod "_cp + code + " w tej ewidencji");
    return false;
}

// The number is padded so that register "7" matches "7 AB" but not "70AB". The keys returned still
// carry the number.
std::vector<CodePair> AECLONE(const std::vector<CodePair>& list, std::string_view number) {
    const std::string prefix = rt::fmt::padr(number, 2);
    std::vector<CodePair> out;
    for (const auto& p : list)
        if (p.first.size() >= prefix.size() && p.first.compare(0, prefix.size(), prefix) == 0) out.push_back(p);
    return out;
}

void register_code_list_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    // By name only a bare file name of the data folder: a name with a folder in it could reach any file.
    auto file_of = [](Args a) -> std::optional<std::string> {
        const std::string name = text_or(a, 0);
        // No name given means the standard list file.
        if (name.empty()) return code_list_file();
        if (name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..") return std::nullopt;
        bool found = false;
        const std::string dir = SETDRVRPATH("00_ZA2", found);
        return dir.empty() ? name : PATHSLASH(dir) + name;
    };
    r.add("ADESLOWINIT", [file_of](Args a) {
        const auto f = file_of(a);
        // A refused name returns an empty list and leaves the loaded one and its pending changes
        // alone.
        return f ? ADESLOWINIT(*f) : code_pairs_value({});
    });
    r.add("ASLOWSCAN", [](Args a) {
        const auto d = ASLOWSCAN(text_or(a, 0));
        // An absent key becomes an empty Value rather than an empty text.
        return d ? Value(*d) : Value();
    });
    r.add("ASLOWPUT", [](Args a) {
        ASLOWPUT(text_or(a, 0), text_or(a, 1));
        return Value();
    });
    r.add("ASLOWREMOVE", [](Args a) {
        ASLOWREMOVE(text_or(a, 0));
        return Value();
    });
    r.add("ASLOWWRITE", [file_of](Args a) {
        const auto f = file_of(a);
        return Value(f && ASLOWWRITE(*f));
    });
    r.add("LNOTEXIST", [](Args a) { return Value(LNOTEXIST(text_or(a, 0))); });
    r.add("LEXIST", [](Args a) { return Value(LEXIST(text_or(a, 0))); });
    r.add("AECLONE", [](Args a) {
        const auto list = code_pairs_of(arg(a, 0));
        // Works on the list passed in, not the one in memory; an argument that is not a list of
        // text pairs gives an empty list.
        return code_pairs_value(list ? AECLONE(*list, text_or(a, 1)) : std::vector<CodePair>{});
    });
}

}  // namespace hr
