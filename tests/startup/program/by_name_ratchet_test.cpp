// Calls by name only where they are needed. Every by-name site of the sources is classified by where its callee is
// built (the folder whose source registers the name) against the caller's folder and the tiers of the build (the
// top CMakeLists.txt's hr_library call, bottom up; app/ above them all): the same folder, the same tier, below,
// upward, or not registered at all; an expression text the program writes is a stored text and calls by name by
// nature. A call into the caller's own folder, tier or below is a C++ call unless the (caller file, name) pair is
// a seam listed below with its reason; an entry that no longer occurs must leave the list, so it only shrinks.
// The counts by kind are printed (and recorded as the test's properties) for docs/architecture.md.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"
#include "tests/startup/program/by_name_scan.hpp"

namespace {

using namespace by_name_scan;

struct Seam {
    const char* file;  // the caller
    const char* name;  // the function it calls by name
    const char* reason;
};

// Reasons shared by several entries.
// An empty hook a report module of the suite supplies.
constexpr const char* kHook = "a hook another module of the suite supplies; registered empty here";
// A name a stored text or a definition holds, read at run time.
constexpr const char* kStored =
    "a name held by a stored text or a definition (the catalogue, a report, a register, a "
    "pick list, a memo editor's caller), called as it names it";

// The seams: by-name calls into the caller's own folder, tier or below that stay, and every name built at run time,
// grouped by the caller's folder.
const Seam kSeams[] = {
    // catalog/
    {"catalog/descriptor.cpp", "<TEXT>", kStored},
    {"catalog/tables/row_functions.cpp", "<SIDE>", kHook},  // GETDRDMALIST or GETDRDWNLIST

    // screen/
    {"screen/browse/pick_list.cpp", "TAB_+", kStored},
    {"screen/browse/pick_list.cpp", "<HANDLER>", kStored},
    {"screen/memo/memo_by_name.cpp", "<NAME>", kStored},
    {"screen/registers/register.cpp", "<NAME>", kStored},

    // startup/
    {"startup/program/program.cpp", "<MODULE_IDENTITY>", kHook},  // the module's start hook, <module>START
    {"startup/program/program.cpp", "<NAME>", "call_named itself, handing the name it was given on"},

    // printing/
    {"printing/forms/form_print.cpp", "LSPEC", kHook},                   // same folder (printing)
    {"printing/printers/report_options_screen.cpp", "PROGSUMA", kHook},  // same folder (printing)
    {"printing/preview.cpp", "<RT>", kStored},
    {"printing/report_run.cpp", "<NAME>", kStored},
    {"printing/report_run.cpp", "<RT>", kStored},
    {"printing/report_run.cpp", "<HOW>", kStored},
    {"printing/report_run.cpp", "<FIRST>", kStored},
    {"printing/report_run.cpp", "<SKIP>", kStored},
};

// The tiers of the build, bottom up: hr_library(common catalog "employees printing" system) in CMakeLists.txt.
std::map<std::string, int> tiers_of_build() {
    std::ifstream in(std::string(HR_SOURCE_DIR) + "/CMakeLists.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::size_t at = s.find("\nhr_library(");
    if (at == std::string::npos) return {};
    at = s.find('(', at) + 1;
    const std::size_t end = s.find(')', at);
    std::map<std::string, int> out;
    int tier = 0;
    std::size_t i = at;
    while (i < end) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s[i] == '"') {
            const std::size_t close = s.find('"', i + 1);
            std::istringstream words(s.substr(i + 1, close - i - 1));
            for (std::string w; words >> w;) out[w] = tier;
            ++tier;
            i = close + 1;
        } else {
            std::size_t b = i;
            while (i < end && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            out[s.substr(b, i - b)] = tier++;
        }
    }
    out["app"] = tier;
    out["runtime"] = -1;
    return out;
}

enum class Kind { SameFolder, SameTier, Below, Upward, Unregistered, Expression, Built };
const char* kind_name(Kind k) {
    switch (k) {
        case Kind::SameFolder: return "same folder";
        case Kind::SameTier: return "same tier";
        case Kind::Below: return "below";
        case Kind::Upward: return "upward";
        case Kind::Unregistered: return "not registered";
        case Kind::Expression: return "expression text";
        case Kind::Built: return "built name";
    }
    return "";
}

struct Classified {
    Site site;
    Kind kind;
    std::string callee_folder;
};

std::vector<Classified> classify(const std::vector<Site>& sites, const std::map<std::string, std::string>& registrar,
                                 const std::map<std::string, int>& tiers) {
    std::vector<Classified> out;
    for (const Site& s : sites) {
        Classified c{s, Kind::Expression, ""};
        const auto r = registrar.find(s.name);
        if (r != registrar.end()) c.callee_folder = folder_of(r->second);
        if (s.form == Site::Expression) {
            c.kind = Kind::Expression;
        } else if (s.form == Site::Built) {
            c.kind = Kind::Built;
        } else if (r == registrar.end()) {
            c.kind = Kind::Unregistered;
        } else {
            const std::string caller = folder_of(s.file);
            const int from = tiers.at(caller), to = tiers.at(c.callee_folder);
            c.kind = caller == c.callee_folder ? Kind::SameFolder
                     : from == to              ? Kind::SameTier
                     : to < from               ? Kind::Below
                                               : Kind::Upward;
        }
        out.push_back(c);
    }
    return out;
}

// A built name may reach a callee of any folder: each is a listed seam.
bool checked(Kind k) { return k == Kind::SameFolder || k == Kind::SameTier || k == Kind::Below || k == Kind::Built; }

TEST(ByNameRatchet, CallsIntoTheCallersTierOrBelowAreCxxCallsOrListedSeams) {
    hr::register_system_functions();
    const auto tiers = tiers_of_build();
    for (const char* folder : kFolders) ASSERT_TRUE(tiers.count(folder)) << folder << " has no tier";
    const auto registrar = registering_files([](const std::string& name) { return rt::functions().contains(name); });
    const auto sites = classify(sites_in_sources(), registrar, tiers);
    ASSERT_GT(sites.size(), 100u);  // the scan found the calls at all

    // Every name a source registers is in the registry, and the other way round for the names called by name: the
    // map from name to folder is the registry's.
    std::string unmapped;
    for (const auto& c : sites)
        if (c.kind == Kind::Unregistered && rt::functions().contains(c.site.name))
            unmapped += "\n  " + c.site.name + " (" + c.site.file + ")";
    EXPECT_EQ(unmapped, "") << "registered, but no source was found registering it: teach names_registered the form";

    std::set<std::pair<std::string, std::string>> listed, used;
    for (const Seam& s : kSeams) {
        EXPECT_TRUE(listed.emplace(s.file, s.name).second) << "listed twice: " << s.file << " " << s.name;
        EXPECT_NE(std::string(s.reason), "") << s.file << " " << s.name;
    }
    std::string unlisted;
    std::set<std::pair<std::string, std::string>> reported;
    for (const auto& c : sites) {
        if (!checked(c.kind)) continue;
        const std::pair<std::string, std::string> key{c.site.file, c.site.name};
        if (listed.count(key)) {
            used.insert(key);
        } else if (reported.insert(key).second) {
            unlisted += "\n  {\"" + c.site.file + "\", \"" + c.site.name + "\", \"\"},  // line " +
                        std::to_string(c.site.line) + ", " + kind_name(c.kind) + " (" + c.callee_folder + ")";
        }
    }
    std::string stale;
    for (const auto& key : listed)
        if (!used.count(key)) stale += "\n  " + key.first + " " + key.second;
    if (!unlisted.empty()) std::cout << "unlisted:" << unlisted << "\n";
    EXPECT_EQ(unlisted, "") << "by name into the caller's own folder, tier or below: call the C++ function (or a "
                               "typed seam), or list the seam with its reason";
    EXPECT_EQ(stale, "") << "listed, but no longer called by name into the caller's folder, tier or below: take "
                            "them off the list";

    // The counts, for docs/architecture.md.
    std::map<Kind, int> by_kind;
    std::map<std::string, std::map<Kind, int>> by_caller;
    std::map<std::string, int> upward;
    for (const auto& c : sites) {
        ++by_kind[c.kind];
        ++by_caller[folder_of(c.site.file)][c.kind];
        if (c.kind == Kind::Upward) ++upward[folder_of(c.site.file) + " -> " + c.callee_folder];
    }
    std::ostringstream out;
    out << "by-name sites by kind:";
    for (const auto& [k, n] : by_kind) {
        out << " " << kind_name(k) << " " << n << ";";
        ::testing::Test::RecordProperty(kind_name(k), n);
    }
    out << " seams listed " << listed.size() << "\nby caller folder:";
    for (const auto& [folder, kinds] : by_caller) {
        out << "\n  " << folder << ":";
        for (const auto& [k, n] : kinds) out << " " << kind_name(k) << " " << n << ";";
    }
    out << "\nupward:";
    for (const auto& [edge, n] : upward) out << "\n  " << edge << " " << n;
    std::cout << out.str() << "\n";
}

// The classification and the registering forms on a small made-up source.
TEST(ByNameRatchet, SitesAreClassifiedByTheFolderThatRegistersTheCallee) {
    const auto registered = names_registered(tokens_of(R"src(
        r.add("LICZ", [](Args a) { return Value(); });
        add_action(r, "AKCJA", AKCJA);
        g.add("POPS");                       // a table of a group, not a function
        add_callback_functions(r, "KR", x);  // names made at run time
    )src"));
    EXPECT_EQ(registered, (std::vector<std::string>{"LICZ", "AKCJA"}));

    const std::map<std::string, int> tiers = {
        {"common", 0}, {"screen", 1}, {"employees", 2}, {"printing", 2}, {"app", 3}};
    const std::map<std::string, std::string> registrar = {{"LICZ", "employees/by_name/leave_by_name.cpp"},
                                                          {"DRUK", "printing/by_name/printing_by_name.cpp"},
                                                          {"KOL", "screen/by_name/screen_by_name.cpp"}};
    const std::vector<Site> sites = {{Site::Call, "LICZ", "employees/card/form.cpp", 1},
                                     {Site::Call, "DRUK", "employees/card/form.cpp", 2},
                                     {Site::Check, "KOL", "employees/card/form.cpp", 3},
                                     {Site::Call, "LICZ", "screen/frame.cpp", 4},
                                     {Site::Call, "BRAK", "common/x.cpp", 5},
                                     {Site::Expression, "LICZ", "employees/card/form.cpp", 6},
                                     {Site::MenuItem, "DRUK", "app/main.cpp", 7}};
    std::vector<Kind> kinds;
    for (const auto& c : classify(sites, registrar, tiers)) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::SameFolder, Kind::SameTier, Kind::Below, Kind::Upward, Kind::Unregistered,
                                        Kind::Expression, Kind::Below}));
}

}  // namespace
