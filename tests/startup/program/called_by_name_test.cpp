// Every name the program calls by name is registered, or belongs to a part not built yet. The sources are read
// for the names: the first argument of the by-name helpers (call_named, call_or_unavailable, functions().call and
// friends), the function of a menu's call_item, the names an action checks with available({...}), and the
// functions called in expression texts the program writes (a literal without blanks holding NAME(...), such as
// the catalogue's index keys and fills). Names made at run time ("WGLO" + NZ, "DS_" + code) are out of its reach
// (the ratchet lists where they are made).
// A misspelt name fails here instead of quietly saying "Ta funkcja nie jest jeszcze dostępna"; a part that lands
// takes its names off the list below.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/xbase/call_if_registered.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"
#include "tests/startup/program/by_name_scan.hpp"

namespace {

// Functions of the parts not built yet, each called by name from the code that is.
const std::set<std::string> kNotBuiltYet = {
    // the payroll module's settings, which the fills of its component flags ask (this module has no payroll)
    "ZASOPMEM",
    "PLA_MEM",
};

using namespace by_name_scan;

// The names called by name, each with one place that calls it.
std::map<std::string, std::string> names_called_in_sources() {
    std::map<std::string, std::string> out;
    for (const Site& s : sites_in_sources())
        if (s.form != Site::Built) out.emplace(s.name, s.file);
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
        call_named("PRACOWEKR" + std::to_string(n));   // made at run time: a built name
        call_named(lookup, {});                        // so is one in a variable
        it.push_back(call_item("4 Przyjęcie", "G_PRZYJ", 4, "PRZYJP"));
        if (!available({"EWGRADD", "EWGRDO"})) return;
        show("Rok (nieotwarty)");                      // a text, not an expression
        const char* key = "DTOS(DATA)+STR(NR,5)";
        // call_named("W_KOMENTARZU");
        other.find("NIE_FUNKCJA");
    )src";
    std::set<std::string> out, built;
    for (const Site& s : sites_of(tokens_of(source), "x")) (s.form == Site::Built ? built : out).insert(s.name);
    const std::vector<std::string> names(out.begin(), out.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DTOS", "EWGRADD", "EWGRDO", "GOPRINT", "PRZYJP", "STR", "USER_RIGHT"}));
    EXPECT_EQ(built, (std::set<std::string>{"<LOOKUP>", "PRACOWEKR+"}));
}

}  // namespace
