// Data sets, departments and data directories: the choice of department and data set (reusing a choice made
// today), the data-set record every part of the system reads, the folder of each data class, the check that the
// module's parameter file is there, and the suite's list of modules.
//
// Install-directory tables: 3 UZ (users: SETS, GROUPS), 20 HEAD (data sets), 21 ITEM (a set's classes), 22 CLASS
// (data directories, PATH in Windows form), 23 GROUP (departments), 24 DEPTS (department codes of a class).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace hr {

// One data class of a set: {directory path trimmed, class number, class name, class code}.
struct ClassEntry {
    std::string path;
    int number = 0;
    std::string name;
    std::string code;
};

// The data-set record (26 items, SETDRVRPAR(n)).
struct DataSetRecord {
    int set = 0;                        // 1
    std::string set_name;               // 2
    std::string set_group;              // 3
    int department = 0;                 // 4
    std::string department_name;        // 5
    std::vector<ClassEntry> classes;    // 6, in the order of the set's items
    std::array<std::string, 20> texts;  // 7..26: firm lines, address, NIP, long names, currency, modules ...

    const ClassEntry* find_class(std::string_view code) const;
    // Items 7..26 by number.
    const std::string& text(int item) const { return texts[static_cast<std::size_t>(item - 7)]; }
    std::string& text(int item) { return texts[static_cast<std::size_t>(item - 7)]; }
    std::string systems() const { return text(22); }

    // The 26-item array; item 6 is a DICT keyed by class code.
    rt::Value to_value() const;
    // From such an array; items of another type keep their defaults. nullopt when not an array.
    static std::optional<DataSetRecord> from_value(const rt::Value& v);
};

// The two department codes and states taken from DEPTS for classes "03_BA1" and "03_BA2".
struct DepartmentCodes {
    std::string code1 = "      ", code2 = "      ";
    std::string state1 = " ", state2 = " ";
};

// The whole run's state of this Part.
struct DataSetState {
    DataSetRecord current;
    DepartmentCodes codes;
    bool singleton = false;
    bool hmg = false;
};
DataSetState& dataset_state();
// Forgets the chosen set (tests, a new session).
void reset_dataset_state();

// Number lists (SETS, GROUPS, SYSTEMS): n is in the list when " n " occurs in " " + trimmed list + " "; a list
// beginning with the bytes 01 F6 02 holds every number.
bool in_number_list(std::string_view list, std::optional<long> n);
std::string all_marker();

// A filter is evaluated with its table positioned on the candidate row.
using Filter = std::function<bool()>;

// ---- the choice --------------------------------------------------------------------------------------------

bool SETDRVRGET(const rt::Value& data_class, bool reuse, bool quiet, Filter department_filter = {},
                Filter set_filter = {});
bool POBRANIEZESTAWU(const rt::Value& data_class, bool reuse, bool quiet, Filter department_filter = {},
                     Filter set_filter = {});
// The dialog. The tables GROUP and HEAD are open.
void SETDCCHOOSE(int& department, int& set, const Filter& department_filter, const Filter& set_filter, bool& single);
int SETDCGROUP(int current, const Filter& department_filter, const Filter& set_filter, bool& single);
int SETDCSET(int department, int current, const Filter& department_filter, const Filter& set_filter, bool& single);
// Nothing chosen: department and set keep their previous values.
void SETDCOLD(int& department, int& set, int old_department, int old_set);

// Builds a record of a department and set (tables GROUP, HEAD, ITEM, CLASS open).
bool SETDRVRREAD(DataSetRecord& record, int department, int set, const rt::Value& data_class,
                 const Filter& department_filter = {}, const Filter& set_filter = {});
// The module's parameter file exists in the class's folder of the record.
bool READCONFIG(const rt::Value& data_class, const DataSetRecord& record, bool& found);
// The class list of a set; also sets `codes` from DEPTS.
std::vector<ClassEntry> SETGETPATH(int set, DepartmentCodes& codes);

// ---- the current record ------------------------------------------------------------------------------------

rt::Value SETDRVRPAR(int n);
const DataSetRecord& SETDRVRTAKE();
void SETDRVRNEW(const DataSetRecord& record);
const ClassEntry* SETDRVRCLASS(std::string_view data_class, bool& found);
std::string SETDRVRPATH(std::string_view data_class, bool& found);
bool SETDRVRSINGLETON(std::optional<bool> flag = {});
void SETDRVRBUF(const DataSetRecord& record);

// ---- reached by no caller of this module --------------------------------------------------------------------

void READREGIST(int set);
struct SetListItem {
    std::string label;  // set group + " " + name
    int set = 0;
    std::string set_group;
    int department = 0;
    std::string name;
    rt::Value to_value() const;
};
std::vector<SetListItem> GETSETS(const Filter& department_filter = {}, const Filter& set_filter = {});
// Several sets ticked by the user ({set group, department, name, set} each); a single allowed set without asking.
rt::Value CHOOSESETS(int module, const std::string& preselect);
bool WCZYTAJZESTAW(const DataSetRecord& record);
std::string DEPTPATH(std::string_view department_code, std::string_view type);
bool ISMOD(int module);
std::string IDENTFA();
std::string IDENTDO();
bool REJESTRFA(std::string_view state);
bool REJESTRDO(std::string_view state);
bool GETHMG(std::optional<bool> flag = {});

// ---- the suite's modules ------------------------------------------------------------------------------------

struct ModuleEntry {
    std::string name;
    int number;
};
const std::vector<ModuleEntry>& SYSLIST();
std::string SYSNAME(std::optional<int> n = {});
int SYSCHOOSE(int current, bool with_all);

// The parameter file of the module in a folder (short name + "MEM" cut to 8, ".MEM").
std::string parameter_file_name();
// The last choice file of the current module (LAST_006.CFG).
std::string last_choice_file();

// Installs the data-set class folders into the catalogue (the opener finds every class table there).
void install_dataset_context();

}  // namespace hr
