// The resets of the process-wide state objects: run in their stages, and registered by every file that makes a
// state object (a source scan, so a new state object without its reset fails here).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "runtime/state/state_reset.hpp"

namespace {

namespace fs = std::filesystem;

// The probes below append to this list when their resets run. It is defined above them because
// objects in one source file are initialised in the order they are written.
std::vector<std::string> g_order;

// The probes are registered as tables, system, runtime, but the test expects tables, runtime,
// system, so a runner that merely followed the order of registration would fail.
const rt::StateReset tables_probe(
    "test: tables probe", [] { g_order.push_back("tables"); }, rt::ResetStage::Tables);
// No stage is given here, so this probe also pins the default stage, which has to run after
// Runtime.
const rt::StateReset system_probe("test: system probe", [] { g_order.push_back("system"); });
const rt::StateReset runtime_probe(
    "test: runtime probe", [] { g_order.push_back("runtime"); }, rt::ResetStage::Runtime);

// The registry is shared by the whole process and may hold other resets, so the names are filtered
// by the "test: " prefix. The names must come back in running order, not in the order of
// registration.
TEST(StateReset, RunsEveryResetTablesFirstAndTheSystemLast) {
    g_order.clear();
    rt::reset_process_state();
    EXPECT_EQ(g_order, (std::vector<std::string>{"tables", "runtime", "system"}));
    std::vector<std::string> probes;
    for (const std::string& n : rt::state_reset_names())
        if (n.starts_with("test: ")) probes.push_back(n);
    EXPECT_EQ(probes, (std::vector<std::string>{"test: tables probe", "test: runtime probe", "test: system probe"}));
}

TEST(StateReset, ANameRegisteredTwiceIsRefused) {
    // The name is already held by runtime_probe in the Runtime stage. This attempt uses the
    // default stage, which shows that the name alone decides.
    EXPECT_THROW(rt::StateReset("test: runtime probe", [] {}), std::logic_error);
}

// Files that hold process-wide values on purpose, with no reset: what a fresh process would have is what they hold,
// or the value is set and put back around its use.
const std::map<std::string, std::string> kWithoutReset = {
    {"runtime/state/state_reset.cpp", "the resets themselves"},
    {"runtime/fs/files.cpp", "a counter making temporary names unique for the whole run"},
    {"runtime/dbf/order.cpp", "a counter making temporary names unique for the whole run"},
    {"runtime/xbase/memfile.cpp", "a counter making temporary names unique for the whole run"},
    {"catalog/tempindex.cpp", "a counter making temporary names unique for the whole run"},
    {"runtime/xbase/expr.cpp",
     "compiled expressions (the same in every test); the running expression's "
     "environment, set and put back by the evaluation"},
    {"runtime/console/terminfo.cpp", "locks around the terminal description"},
    {"runtime/console/terminal.cpp", "the terminal's restore state and signal handlers, installed with the terminal"},
    {"runtime/console/console.cpp", "the installed console, put back by the installer that set it"},
    {"runtime/dbf/probe.hpp", "the crash tests' probe, set in the child process that dies"},
    {"runtime/dbf/osfile.cpp", "a count of file calls, read as a difference"},
    {"runtime/fs/mapped.cpp", "the bus-error handler that was there before ours"},
    {"runtime/fs/fault.hpp", "the fault gate's switch, declared for the inline check; fault.cpp resets it"},
    {"runtime/dbf/error.cpp", "the warning handler, set for the length of an open and put back"},
    {"runtime/dbf/access.cpp", "the expressions' view of the work areas; nothing of its own"},
    {"printing/page_composer.cpp", "font metrics and images, read once"},
    {"employees/card_register/card_form_by_name.cpp", "the stand-in for a missing argument"},
    {"declarations/user_reports/run.cpp", "the running report, set and put back around its run"},
};

// A function-local static or a g_ global that is not constant.
bool makes_state(const std::string& line) {
    // The line must be indented, and the word after static must not be const, constexpr or inline.
    // No parenthesis is allowed before the initialiser, so a static member function such as
    // "static CardValue from_array(...);" does not match.
    static const std::regex local(
        R"(^\s+static\s+(?!const\b|constexpr\b|inline\b)(thread_local\s+)?[\w:<>,\s*&]+?[\s*&]\w+\s*(=[^;]*|\{[^;]*\})?;)");
    // The declaration must start in the first column and have a type before the g_ name. An
    // indented assignment such as "    g_env = env;" therefore does not count.
    static const std::regex global(
        R"(^(static\s+)?(volatile\s+)?(?!const\b|constexpr\b)\w[\w:<>,\s*]*[\s*]g_\w+\s*(=[^;]*|\{[^;]*\})?;)");
    // Each pattern needs one of these two words, so this cheap search spares most lines the
    // regular expressions without changing the answer.
    if (line.find("static") == std::string::npos && line.find("g_") == std::string::npos) return false;
    return std::regex_search(line, local) || std::regex_search(line, global);
}

// Checks the two patterns on sample lines, since a pattern that matched too little would let the
// source scan below pass without noticing state.
TEST(StateReset, WhatCountsAsAProcessWideValue) {
    const struct {
        const char* line;
        bool state;
    } cases[] = {
        {"    static Pending p;", true},
        {"    static std::map<int, PathLock> m;", true},
        {"    static std::shared_ptr<OpenerUi> ui = std::make_shared<BasicOpenerUi>();", true},
        {"    static ExitState e = ExitState::None;", true},
        {"WorkAreaAccess* g_access = nullptr;", true},
        {"std::atomic<bool> g_stop_wanted{false};", true},
        {"    static const Labels l = make_labels({\"T\"}, {\"Tak\"});", false},
        {"    static constexpr int kMax = 4;", false},
        {"    static Position of(rt::dbf::WorkArea& wa) { return {wa.recno(), wa.eof()}; }", false},
        {"    static CardValue from_array(const rt::Value& array);", false},
        {"const std::string g_name = \"x\";", false},
        {"    g_env = env;", false},
    };
    for (const auto& c : cases) EXPECT_EQ(makes_state(c.line), c.state) << c.line;
}

TEST(StateReset, EveryFileMakingStateRegistersItsReset) {
    const fs::path root = HR_SOURCE_DIR;
    std::vector<std::string> missing;
    int scanned = 0;
    for (const char* folder : {"runtime", "common", "catalog", "screen", "startup", "worktime", "employees", "printing",
                               "declarations", "archive", "integration", "transfers", "system"}) {
        // recursive_directory_iterator throws when its starting folder does not exist, so an
        // absent folder is skipped.
        if (!fs::exists(root / folder)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
            // The relative path is written with forward slashes, the form used by the keys of
            // kWithoutReset.
            const std::string rel = fs::relative(e.path(), root).generic_string();
            std::ifstream in(e.path());
            std::string line, first;
            bool registers = false;
            while (std::getline(in, line)) {
                // The trailing space ties the match to an object definition with a name after the
                // type. The shorter spelling serves code that is already inside namespace rt.
                if (line.find("const rt::StateReset ") != std::string::npos ||
                    line.find("const StateReset ") != std::string::npos)
                    registers = true;
                // Only the first state line is kept, for the message. One registration anywhere in
                // the file, before or after that line, covers the whole file.
                if (first.empty() && makes_state(line)) first = line;
            }
            ++scanned;
            if (!first.empty() && !registers && !kWithoutReset.contains(rel)) missing.push_back(rel + ": " + first);
        }
    }
    // Absent folders are skipped silently, so a wrong root would give an empty list of missing
    // resets. This minimum keeps such a run from passing.
    EXPECT_GT(scanned, 100);
    EXPECT_TRUE(missing.empty()) << "state without a registered reset (rt::StateReset beside it):\n"
                                 << [&] {
                                        // The list is joined by a lambda called on the spot, and
                                        // gtest evaluates the streamed message only when the
                                        // expectation fails.
                                        std::string s;
                                        for (const auto& m : missing) s += "  " + m + "\n";
                                        return s;
                                    }();
}

}  // namespace
