/*
 * Finds the data set the user works on (a department from GROUP plus a set from HEAD) and keeps it
 * in one process-wide DataSetState. POBRANIEZESTAWU takes a pair remembered today or runs the
 * dialog, SETDRVRREAD turns the pair into a DataSetRecord with the class folders from SETGETPATH,
 * and the accessors then answer from that record. Filters take no arguments: they judge the
 * current rows of GROUP and HEAD, so the row has to be sought first and the filter evaluated next.
 * Tables are held through TableUse, which keeps the work-area selection unchanged.
 */
#include "startup/datasets/datasets.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "catalog/catalog.hpp"
#include "catalog/dict.hpp"
#include "catalog/opener.hpp"
#include "catalog/state.hpp"
#include "common/alert_hook.hpp"
#include "common/arraytext.hpp"
#include "common/filenames.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/memfile.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/datasets/seams.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// These are the ids for KELPOPEN and KELPCLOSE. Each has to go with its own alias, as kItems with
// ITEM, because TableUse tests the alias but opens by the id.
constexpr int kUsers = 3, kHeads = 20, kItems = 21, kClasses = 22, kGroups = 23, kDepts = 24;

using rt::fmt::trimmed;

using rt::dbf::ws;

// A field the table lacks reads as empty text here and as 0 in number_of, so a table without the
// column raises no error at this point.
std::string text_of(rt::dbf::WorkArea& w, std::string_view field) {
    int i = w.field_index(field);
    return i < 0 ? std::string() : w.get_text(i);
}
int number_of(rt::dbf::WorkArea& w, std::string_view field) {
    int i = w.field_index(field);
    return i < 0 ? 0 : static_cast<int>(w.get_number(i));
}

// Seeks under an order and sets the previous order again; the record found stays current.
bool seek_under(rt::dbf::WorkArea& w, int order, const std::string& key) {
    int before = w.order();
    w.set_order(order);
    bool found = w.seek(rt::Value(key));
    w.set_order(before);
    return found;
}

// An install table used for the length of a C++ scope: opened unless its alias is open already, and closed again
// only when this scope opened it.
class TableUse {
public:
    // An alias that is open already counts as ok but not as opened. That is how the nested use in
    // SETGETPATH leaves ITEM and CLASS open for POBRANIEZESTAWU, which still needs them.
    TableUse(int id, std::string_view alias, std::string_view mode = "") : id_(id) {
        if (rt::dbf::open_area(alias) != nullptr) {
            ok_ = true;
            return;
        }
        // KELPOPEN may change the current work area, so the selection is noted before and restored
        // after, whether or not the table opened.
        int before = ws().current_number();
        ok_ = KELPOPEN(id, std::nullopt, mode);
        opened_ = ok_;
        ws().select(before);
    }
    ~TableUse() { close(); }
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;
    bool ok() const { return ok_; }
    bool opened() const { return opened_; }
    // Clearing opened_ first makes a later call, the destructor's included, do nothing. ok_ keeps
    // its value after closing.
    void close() {
        if (!opened_) return;
        opened_ = false;
        int before = ws().current_number();
        KELPCLOSE(id_);
        ws().select(before);
    }

private:
    int id_;
    bool ok_ = false;
    bool opened_ = false;
};

std::string number_text(long n) { return std::to_string(n); }

// from_value reads path, number and name back by these positions, so the order here and the
// indexes there have to change together. It takes the code from the dictionary key and not from
// the fourth item.
rt::Value class_value(const ClassEntry& c) {
    return rt::Value::array(
        rt::Array{rt::Value(c.path), rt::Value::integer(c.number), rt::Value(c.name), rt::Value(c.code)});
}

// SETDRVRREAD has these filled while a record is still on trial. POBRANIEZESTAWU copies them into
// the state only once the record is accepted, so a failed read leaves the codes in use alone.
DepartmentCodes& pending_codes() {
    static DepartmentCodes codes;
    return codes;
}

// Filters evaluated on the rows of GROUP and HEAD; an empty one lets everything through.
bool passes(const Filter& f) { return !f || f(); }

// Whether at least one set of the department's set group passes the set filter (HEAD is moved).
bool group_has_set(rt::dbf::WorkArea& head, const std::string& set_group, const Filter& set_filter) {
    std::string upper_group = rt::upper(set_group);
    int before = head.order();
    head.set_order(1);
    head.seek(rt::Value(upper_group), true);
    bool any = false;
    for (; !head.eof(); head.skip(1)) {
        std::string g = text_of(head, "SETGROUP");
        // The walk covers the rows whose group is equal apart from case and ends at the first
        // other one. Within it the exact comparison below picks the rows that belong: for the
        // group "Ab" a row with "AB" is passed over but doesn't end the walk.
        if (rt::upper(g) != upper_group) break;
        if (g == set_group && passes(set_filter)) {
            any = true;
            break;
        }
    }
    head.set_order(before);
    return any;
}

// Gives a position counted from 1 for choose_from_list, and 1 when n is absent: with the numbers
// 3, 7, 9 the value 7 gives 2 and the value 5 gives 1.
int index_of(const std::vector<int>& numbers, int n) {
    auto it = std::find(numbers.begin(), numbers.end(), n);
    return it == numbers.end() ? 1 : static_cast<int>(it - numbers.begin()) + 1;
}

// Compares calendar days, not elapsed hours: a file written at 23:59 is no longer from today two
// minutes later. A stamp that can't be read counts as not today.
bool dated_today(const std::string& file) {
    std::error_code ec;
    rt::fs::FileStamp st = rt::fs::modified(file, ec);
    if (ec) return false;
    rt::Ymd t = rt::Date::today().ymd();
    return st.year == t.year && st.month == t.month && st.day == t.day;
}

}  // namespace

// ---- record --------------------------------------------------------------------------------------------------

const ClassEntry* DataSetRecord::find_class(std::string_view code) const {
    for (const auto& c : classes)
        if (c.code == code) return &c;
    return nullptr;
}

// Lays the record out as the array SETDRVRPAR indexes: items 1 to 5 are set number, set name, set
// group, department number and department name, item 6 is a dictionary of the classes by code, and
// the texts follow from 7.
rt::Value DataSetRecord::to_value() const {
    rt::Value dict = DICTNEW();
    for (const auto& c : classes) DICTPUT(dict, rt::Value(c.code), class_value(c));
    rt::Array a{rt::Value::integer(set),        rt::Value(set_name),        rt::Value(set_group),
                rt::Value::integer(department), rt::Value(department_name), dict};
    for (const auto& t : texts) a.emplace_back(t);
    return rt::Value::array(std::move(a));
}

// Reads the layout of to_value back leniently: an item that is missing or of another type keeps
// the record's default, and a class entry without a text key or an array value is skipped. Only a
// value that is no array at all gives nullopt.
std::optional<DataSetRecord> DataSetRecord::from_value(const rt::Value& v) {
    if (!v.is_array()) return std::nullopt;
    const rt::Array& a = v.array_items();
    // Positions count from 1, so n must not be 0. One past the end gives NIL, which lets a shorter
    // array be read as far as it goes.
    auto item = [&](std::size_t n) -> const rt::Value& {
        static const rt::Value nil;
        return n <= a.size() ? a[n - 1] : nil;
    };
    DataSetRecord r;
    if (item(1).is_number()) r.set = static_cast<int>(item(1).number());
    if (item(2).is_text()) r.set_name = item(2).text();
    if (item(3).is_text()) r.set_group = item(3).text();
    if (item(4).is_number()) r.department = static_cast<int>(item(4).number());
    if (item(5).is_text()) r.department_name = item(5).text();
    DICTEVAL(item(6), [&](const rt::Value& val, const rt::Value& key) {
        if (!key.is_text() || !val.is_array()) return;
        const rt::Array& e = val.array_items();
        ClassEntry c;
        c.code = key.text();
        if (!e.empty() && e[0].is_text()) c.path = e[0].text();
        if (e.size() > 1 && e[1].is_number()) c.number = static_cast<int>(e[1].number());
        if (e.size() > 2 && e[2].is_text()) c.name = e[2].text();
        r.classes.push_back(std::move(c));
    });
    for (int n = 7; n <= 26; ++n)
        if (item(static_cast<std::size_t>(n)).is_text()) r.text(n) = item(static_cast<std::size_t>(n)).text();
    return r;
}

DataSetState& dataset_state() {
    static DataSetState s;
    return s;
}

// The pending codes are cleared along with the state, so nothing read before the reset can be
// copied into the state after it.
void reset_dataset_state() {
    dataset_state() = DataSetState{};
    pending_codes() = DepartmentCodes{};
}

// ---- number lists --------------------------------------------------------------------------------------------

std::string all_marker() { return std::string("\x01\xF6\x02", 3); }

// Both the list and the number are padded with blanks so that only whole numbers match: in "3 12"
// the search for " 12 " succeeds and the one for " 1 " fails. A list that starts with all_marker()
// lets every number through, but a missing n is refused even then.
bool in_number_list(std::string_view list, std::optional<long> n) {
    if (!n) return false;
    std::string t = trimmed(list);
    if (t.compare(0, 3, all_marker()) == 0) return true;
    return (" " + t + " ").find(" " + number_text(*n) + " ") != std::string::npos;
}

// ---- file names ----------------------------------------------------------------------------------------------

std::string parameter_file_name() { return cut_to_8(module_short_name(), "MEM") + ".MEM"; }

// Pads the module number to three digits, so 7 gives LAST_007.CFG. With the number in the name,
// each module remembers its own choice.
std::string last_choice_file() {
    std::string n = std::to_string(module_number());
    while (n.size() < 3) n.insert(n.begin(), '0');
    return "LAST_" + n + ".CFG";
}

// ---- building a record ---------------------------------------------------------------------------------------

std::vector<ClassEntry> SETGETPATH(int set, DepartmentCodes& codes) {
    // Walks the ITEM rows of the set and looks each class number up in CLASS; a row whose class is
    // missing or has another type is dropped. codes is cleared before anything else, so a set of 0
    // or less gives an empty list and no codes left over from an earlier call.
    codes = DepartmentCodes{};
    std::vector<ClassEntry> classes;
    if (set <= 0) return classes;
    int before = ws().current_number();
    // The department codes are extras: without SETDEPTS the classes still resolve, only the codes stay blank.
    TableUse depts(kDepts, "DEPTS", "E");
    TableUse items(kItems, "ITEM");
    TableUse cls(kClasses, "CLASS");
    rt::dbf::WorkArea* item = rt::dbf::open_area("ITEM");
    rt::dbf::WorkArea* klass = rt::dbf::open_area("CLASS");
    rt::dbf::WorkArea* dept = depts.ok() ? rt::dbf::open_area("DEPTS") : nullptr;
    if (item == nullptr || klass == nullptr) {
        ws().select(before);
        return classes;
    }
    const std::string key = SSS(set);
    int item_order = item->order();
    item->set_order(1);
    item->seek(rt::Value(key), true);
    // The walk relies on order 1 keeping the rows of one set together, as it ends at the first row
    // of another set. A continue inside still moves on to the next row.
    for (; !item->eof() && number_of(*item, "SET") == set; item->skip(1)) {
        int class_no = number_of(*item, "CLASS");
        std::string type = text_of(*item, "TYPE");
        if (!seek_under(*klass, 1, SSS(class_no))) continue;
        if (text_of(*klass, "TYPE") != type) continue;
        ClassEntry c{trimmed(text_of(*klass, "PATH")), number_of(*klass, "CLASS"), text_of(*klass, "NAME"), type};
        // The list holds one entry for each type. A later row of the same type overwrites the
        // earlier entry in its place, so the last row wins.
        if (std::none_of(classes.begin(), classes.end(), [&](const ClassEntry& e) { return e.code == type; }))
            classes.push_back(c);
        else
            std::replace_if(
                classes.begin(), classes.end(), [&](const ClassEntry& e) { return e.code == type; }, c);
        // Only these two types carry department codes. Without a DEPTS row the code becomes six
        // blanks and the state one blank. A later row of the same type replaces the codes too,
        // which keeps them in step with the class entry above.
        if (dept != nullptr && (type == "03_BA1" || type == "03_BA2")) {
            bool found = seek_under(*dept, 2, SSS(class_no));
            std::string code = found ? text_of(*dept, "DEPT") : std::string(6, ' ');
            std::string state = found ? text_of(*dept, "STATE") : std::string(" ");
            (type == "03_BA1" ? codes.code1 : codes.code2) = code;
            (type == "03_BA1" ? codes.state1 : codes.state2) = state;
        }
    }
    item->set_order(item_order);
    ws().select(before);
    return classes;
}

// Loads the parameter file from the folder of the given class. A data_class that isn't text asks
// for no file and succeeds. A class the record lacks, a missing file and a read error all end in
// the same alert, with found and the result both false.
bool READCONFIG(const rt::Value& data_class, const DataSetRecord& record, bool& found) {
    found = true;
    if (!data_class.is_text()) return true;
    const ClassEntry* c = record.find_class(data_class.text());
    // A set without the class has no folder for it: never look in the current folder instead.
    std::string file = c != nullptr ? PATHSLASH(c->path) + parameter_file_name() : std::string();
    bool readable = false;
    if (c != nullptr && rt::fs::file_exists(file)) {
        try {
            rt::ProtectedSection guard;
            rt::read_mem_file(rt::fs::native_path(file));
            readable = true;
        } catch (const rt::Error&) {
            readable = false;
        }
    }
    if (!readable) {
        show_alert("Brak zbioru parametrów modułu: "_cp + SYSNAME());
        found = false;
        return false;
    }
    return true;
}

// Turns a department and a set number into a full record. GROUP and HEAD have to be open already.
// It fails when a number is unknown, a filter refuses the row, or the two rows name different set
// groups. record is assigned only at the very end, so after a failure the caller still has what it
// passed in.
bool SETDRVRREAD(DataSetRecord& record, int department, int set, const rt::Value& data_class,
                 const Filter& department_filter, const Filter& set_filter) {
    rt::dbf::WorkArea* group = rt::dbf::open_area("GROUP");
    rt::dbf::WorkArea* head = rt::dbf::open_area("HEAD");
    if (group == nullptr || head == nullptr) return false;
    // The seek has to come before the filter, which judges the row the seek leaves current. The
    // field reads further down use that same row.
    if (!seek_under(*group, 2, SSS(department)) || !passes(department_filter)) return false;
    if (!seek_under(*head, 2, SSS(set))) return false;
    if (text_of(*head, "SETGROUP") != text_of(*group, "SETGROUP") || !passes(set_filter)) return false;

    DataSetRecord r;
    r.set = number_of(*head, "SET");
    r.set_name = text_of(*head, "NAME");
    r.set_group = text_of(*group, "SETGROUP");
    r.department = number_of(*group, "GROUP");
    r.department_name = text_of(*group, "NAME");
    // Pairs a text position in the record with its GROUP field. Position 22 is left out because it
    // comes from HEAD and is set after the loop; together they fill positions 7 to 26.
    static constexpr std::pair<int, const char*> kGroupTexts[] = {
        {7, "NAZWA1"},   {8, "NAZWA2"},   {9, "NAZWA3"},   {10, "KOD_POCZ"}, {11, "MIASTO"},
        {12, "ULICA"},   {13, "TELEFON"}, {14, "FAX"},     {15, "NIP"},      {16, "NAZWAF1"},
        {17, "NAZWAF2"}, {18, "NAZWAF3"}, {19, "NAZWAF4"}, {20, "NAZWAF5"},  {21, "WALUTA"},
        {23, "PATH"},    {24, "REGON"},   {25, "NAZWAF6"}, {26, "NAZWAF7"}};
    for (auto [n, f] : kGroupTexts) r.text(n) = text_of(*group, f);
    r.text(22) = text_of(*head, "SYSTEMS");
    r.classes = SETGETPATH(r.set, pending_codes());

    bool found = false;
    // READCONFIG finds the folder through r.classes, so it has to come after SETGETPATH.
    if (!READCONFIG(data_class, r, found)) return false;
    record = std::move(r);
    return true;
}

// ---- the dialog ----------------------------------------------------------------------------------------------

int SETDCGROUP(int current, const Filter& department_filter, const Filter& set_filter, bool& single) {
    // Returns the number of the chosen department, 0 when the list is left without a choice, or -1
    // when there is nothing to offer or a table isn't open. A department is offered when it passes
    // its own filter and at least one set of its group passes the set filter. A lone department is
    // taken without showing a list.
    single = false;
    rt::dbf::WorkArea* group = rt::dbf::open_area("GROUP");
    rt::dbf::WorkArea* head = rt::dbf::open_area("HEAD");
    if (group == nullptr || head == nullptr) return -1;
    int result = 0;
    for (;;) {
        std::vector<std::string> labels;
        std::vector<int> numbers;
        group->set_order(1);
        for (group->go_top(); !group->eof(); group->skip(1)) {
            int n = number_of(*group, "GROUP");
            // A department number is offered once. A row that failed the tests below isn't in
            // numbers, so a later row with the same number still gets its chance.
            if (std::find(numbers.begin(), numbers.end(), n) != numbers.end()) continue;
            if (!passes(department_filter)) continue;
            // group_has_set moves HEAD and leaves GROUP where it is, so the walk through GROUP
            // keeps its place.
            if (!group_has_set(*head, text_of(*group, "SETGROUP"), set_filter)) continue;
            labels.push_back(trimmed(text_of(*group, "SETGROUP")));
            numbers.push_back(n);
        }
        if (numbers.empty()) {
            result = -1;
            break;
        }
        int chosen;
        if (numbers.size() == 1) {
            single = true;
            chosen = numbers[0];
        } else {
            int k = choose_from_list("Wybierz oddział"_cp, labels, index_of(numbers, current));
            if (k <= 0) {
                result = 0;
                break;
            }
            chosen = numbers[static_cast<std::size_t>(k - 1)];
        }
        // The rows may have changed while the list was open.
        if (seek_under(*group, 2, SSS(chosen)) && passes(department_filter)) {
            result = chosen;
            break;
        }
    }
    head->set_order(0);
    group->set_order(0);
    return result;
}

// Returns the number of the chosen set. 0 means that the list was left without a choice, that a
// table isn't open, or that the department is unknown or refused by its filter; -1 means that no
// set of the group passes the set filter. SETDCCHOOSE shows its message about sets only for -1, so
// the two must stay apart.
int SETDCSET(int department, int current, const Filter& department_filter, const Filter& set_filter, bool& single) {
    single = false;
    rt::dbf::WorkArea* group = rt::dbf::open_area("GROUP");
    rt::dbf::WorkArea* head = rt::dbf::open_area("HEAD");
    if (group == nullptr || head == nullptr) return 0;
    if (!seek_under(*group, 2, SSS(department)) || !passes(department_filter)) return 0;
    const std::string set_group = text_of(*group, "SETGROUP");
    const std::string upper_group = rt::upper(set_group);
    for (;;) {
        std::vector<std::string> labels;
        std::vector<int> numbers;
        head->set_order(1);
        head->seek(rt::Value(upper_group), true);
        for (; !head->eof(); head->skip(1)) {
            std::string g = text_of(*head, "SETGROUP");
            if (rt::upper(g) != upper_group) break;
            if (g != set_group || !passes(set_filter)) continue;
            labels.push_back(trimmed(text_of(*head, "NAME")));
            numbers.push_back(number_of(*head, "SET"));
        }
        head->set_order(0);
        if (numbers.empty()) return -1;
        int chosen;
        if (numbers.size() == 1) {
            single = true;
            chosen = numbers[0];
        } else {
            int k = choose_from_list("Wybierz zestaw danych"_cp, labels, index_of(numbers, current));
            if (k <= 0) return 0;
            chosen = numbers[static_cast<std::size_t>(k - 1)];
        }
        // A set that has gone, changed its group or stopped passing the filter while the list was
        // open sends the loop round to build a new list.
        if (seek_under(*head, 2, SSS(chosen)) && text_of(*head, "SETGROUP") == set_group && passes(set_filter))
            return chosen;
    }
}

void SETDCOLD(int& department, int& set, int old_department, int old_set) {
    department = old_department;
    set = old_set;
}

// Runs the two lists as one dialog. Leaving the set list goes back to the department list with the
// last department preselected, and leaving the department list ends the dialog with the old pair.
// department and set are given new values only when both steps have succeeded.
void SETDCCHOOSE(int& department, int& set, const Filter& department_filter, const Filter& set_filter, bool& single) {
    const int old_department = department, old_set = set;
    single = false;
    int current_department = department;
    for (;;) {
        bool one_department = false;
        int d = SETDCGROUP(current_department, department_filter, set_filter, one_department);
        if (d == -1) {
            show_alert("Nie jesteś uprawniony;do pracy w żadnym oddziale!"_cp);
            break;
        }
        if (d == 0) break;
        bool one_set = false;
        int s = SETDCSET(d, set, department_filter, set_filter, one_set);
        if (s > 0) {
            department = d;
            set = s;
            // Reported only when both steps found a lone candidate: one department with several
            // sets isn't single.
            single = one_department && one_set;
            return;
        }
        if (s == -1) show_alert("Nie jesteś uprawniony;do żadnego zestawu danych!"_cp);
        // With a lone department there is no list to go back to; another round would just take the
        // same department again.
        if (one_department) break;
        current_department = d;
    }
    SETDCOLD(department, set, old_department, old_set);
}

// ---- the choice ----------------------------------------------------------------------------------------------

bool POBRANIEZESTAWU(const rt::Value& data_class, bool reuse, bool quiet, Filter department_filter, Filter set_filter) {
    // Reads which sets and groups the logged user may use, opens the catalogue tables, tries the
    // remembered pair when reuse is set, and otherwise runs the dialog. The state receives the new
    // record only when it has been read completely, and the context, parameters and printer
    // settings are renewed only after that, so a failure leaves the record in use as it was.
    DataSetState& st = dataset_state();
    int department = st.current.department, set = st.current.set;

    if (!CAN_OPEN(20)) {
        show_alert("Wybór zestawu danych nie jest możliwy;z powodu zbyt dużej liczby otwartych zbiorów."_cp);
        return false;
    }
    const int before = ws().current_number();
    bool ok = false;
    {
        // Tables opened inside this block are closed again before the parameters and printer
        // settings are reloaded below it.
        TableUse users(kUsers, "UZ");
        if (!users.ok()) return false;
        rt::dbf::WorkArea* uz = rt::dbf::open_area("UZ");
        // The users table of the login stays where it was.
        const int uz_order = uz->order();
        const std::uint32_t uz_record = uz->recno();
        uz->set_order(1);
        const bool known = uz->seek(rt::Value(logged_user_number()));
        const std::string user_sets = known ? text_of(*uz, "SETS") : std::string();
        const std::string user_groups = known ? text_of(*uz, "GROUPS") : std::string();
        // The SETS and GROUPS texts have to be read before this point, as it moves UZ off the
        // user's row. A table opened here needs no restoring, because it is closed at the end of
        // the block.
        if (!users.opened()) {
            uz->set_order(uz_order);
            uz->go_to(uz_record);
        }
        if (!known) {
            ws().select(before);
            return false;
        }

        TableUse heads(kHeads, "HEAD"), groups(kGroups, "GROUP"), items(kItems, "ITEM"), classes(kClasses, "CLASS");
        if (!heads.ok() || !groups.ok() || !items.ok() || !classes.ok()) {
            ws().select(before);
            return false;
        }
        const int module = module_number();
        if (!department_filter) {
            // The permitted groups are copied into the filter because UZ doesn't stay on the
            // user's row. GROUP is looked up at each call, so the filter judges whichever row is
            // current then.
            department_filter = [user_groups] {
                return in_number_list(user_groups, number_of(*rt::dbf::open_area("GROUP"), "GROUP"));
            };
        }
        if (!set_filter) {
            // Two lists have to agree: the user's SETS must name the set, and the set's SYSTEMS
            // must name the module. Module 0 skips the second test.
            set_filter = [user_sets, module] {
                rt::dbf::WorkArea& h = *rt::dbf::open_area("HEAD");
                return in_number_list(user_sets, number_of(h, "SET")) &&
                       (module == 0 || in_number_list(text_of(h, "SYSTEMS"), module));
            };
        }

        DataSetRecord record;
        bool chosen = false;
        const std::string last = last_choice_file();
        // A remembered pair counts only on the day it was written. It goes through the filters
        // again, so a set this user may not use leads to the dialog instead.
        if (reuse && rt::fs::file_exists(last) && dated_today(last)) {
            rt::Value saved;
            // The file holds the department first and the set second, as written further down.
            // Anything that doesn't have this shape falls through to the dialog.
            if (read_array_file(last, saved).ok && saved.is_array() && saved.array_items().size() >= 2 &&
                saved.array_items()[0].is_number() && saved.array_items()[1].is_number()) {
                chosen = SETDRVRREAD(record, static_cast<int>(saved.array_items()[0].number()),
                                     static_cast<int>(saved.array_items()[1].number()), data_class, department_filter,
                                     set_filter);
            }
        }
        if (!chosen) {
            bool single = false;
            SETDCCHOOSE(department, set, department_filter, set_filter, single);
            // A dialog left without a choice hands back the old pair, so this rereads the set
            // already in use and can still succeed.
            chosen = SETDRVRREAD(record, department, set, data_class);
            st.singleton = single;
            if (chosen) {
                if (single && !reuse && !quiet) {
                    show_alert("W module: "_cp + SYSNAME() + ";masz dostęp do jednego zestawu danych:;"_cp +
                               trimmed(record.set_name) + " (" + trimmed(record.department_name) + ")");
                }
                WRITEARRAY(last, rt::Value::array(
                                     rt::Array{rt::Value::integer(record.department), rt::Value::integer(record.set)}));
            }
        }
        if (chosen) {
            // record is moved from here, so later code has to read the set from st.current.
            st.current = std::move(record);
            st.codes = pending_codes();
            ok = true;
        }
    }
    ws().select(before);
    if (ok) {
        install_dataset_context();
        session().dataset = std::to_string(st.current.set);
        // The parameters are read for the pair of user and set, so session().dataset has to hold
        // the new number first.
        READVALPRMS(logged_user_ident(), session().dataset);
        reload_printer_config();
    }
    return ok;
}

// Puts a condition in front of POBRANIEZESTAWU: while register windows are open it shows an alert
// and changes nothing.
bool SETDRVRGET(const rt::Value& data_class, bool reuse, bool quiet, Filter department_filter, Filter set_filter) {
    if (register_windows_open()) {
        show_alert("Przed zmianą zestawu należy zamknąć wszystkie ewidencje"_cp);
        return false;
    }
    bool ok = POBRANIEZESTAWU(data_class, reuse, quiet, std::move(department_filter), std::move(set_filter));
    if (ok) SETDRVRBUF(dataset_state().current);
    return ok;
}

// ---- the current record --------------------------------------------------------------------------------------

rt::Value SETDRVRPAR(int n) {
    // n follows the layout of to_value: 1 gives the set number, 4 the department number, 6 the
    // class dictionary. Outside 1 to 26 the result is NIL. The array is built anew for each call,
    // so changing a returned dictionary doesn't change the record.
    if (n < 1 || n > 26) return {};
    return dataset_state().current.to_value().array_items()[static_cast<std::size_t>(n - 1)];
}

// The reference goes to the process-wide record itself, so its contents change with the next
// choice. Copy the record to keep the old set.
const DataSetRecord& SETDRVRTAKE() { return dataset_state().current; }

// Makes a ready record current without the dialog. Set 0 leaves the session's data set name empty.
// Unlike POBRANIEZESTAWU it reads no stored parameters.
void SETDRVRNEW(const DataSetRecord& record) {
    dataset_state().current = record;
    install_dataset_context();
    session().dataset = record.set != 0 ? std::to_string(record.set) : std::string();
}

// The entry belongs to the current record, so the pointer must not be held across a new choice,
// which replaces the class list.
const ClassEntry* SETDRVRCLASS(std::string_view data_class, bool& found) {
    const ClassEntry* c = dataset_state().current.find_class(data_class);
    found = c != nullptr;
    return c;
}

// An unknown class and a class with a blank path both give an empty text; only found tells them
// apart.
std::string SETDRVRPATH(std::string_view data_class, bool& found) {
    const ClassEntry* c = SETDRVRCLASS(data_class, found);
    return c != nullptr ? trimmed(c->path) : std::string();
}

// Returns the flag as it was before the call, so a caller can set it and later put the old value
// back. Without an argument it only reads. GETHMG works the same way.
bool SETDRVRSINGLETON(std::optional<bool> flag) {
    bool prev = dataset_state().singleton;
    if (flag) dataset_state().singleton = *flag;
    return prev;
}

// The shell's data store keeps nothing in this module.
void SETDRVRBUF(const DataSetRecord&) {}

// Replaces class_dir in the present catalogue context and keeps its other members. The lambda asks
// SETDRVRPATH at each call, so it follows later changes of the current record without being
// installed again. An unknown class yields an empty folder.
void install_dataset_context() {
    CatalogContext ctx = catalog_state().context;
    ctx.class_dir = [](const std::string& data_class) {
        bool found = false;
        return SETDRVRPATH(data_class, found);
    };
    set_catalog_context(std::move(ctx));
}

// ---- reached by no caller ------------------------------------------------------------------------------------

void READREGIST(int set) {
    // Only the codes are wanted here: the class list is dropped and the current record stays as it
    // is.
    DepartmentCodes codes;
    SETGETPATH(set, codes);
    dataset_state().codes = codes;
}

// The nested third item (set group, department, name, set number) is the part CHOOSESETS hands to
// its caller, so its order matters outside too.
rt::Value SetListItem::to_value() const {
    return rt::Value::array(rt::Array{rt::Value(label), rt::Value::integer(set),
                                      rt::Value::array(rt::Array{rt::Value(set_group), rt::Value::integer(department),
                                                                 rt::Value(name), rt::Value::integer(set)})});
}

// Lists the sets in HEAD's order 1, each joined to the GROUP row that the seek finds for its set
// group. A set appears once even when several departments share that group.
std::vector<SetListItem> GETSETS(const Filter& department_filter, const Filter& set_filter) {
    std::vector<SetListItem> out;
    int before = ws().current_number();
    TableUse heads(kHeads, "HEAD"), groups(kGroups, "GROUP");
    if (!heads.ok() || !groups.ok()) return out;
    rt::dbf::WorkArea& head = *rt::dbf::open_area("HEAD");
    rt::dbf::WorkArea& group = *rt::dbf::open_area("GROUP");
    head.set_order(1);
    for (head.go_top(); !head.eof(); head.skip(1)) {
        std::string set_group = text_of(head, "SETGROUP");
        if (!seek_under(group, 1, set_group) || text_of(group, "SETGROUP") != set_group) continue;
        // Both rows are current at this point, as the filters expect.
        if (!passes(department_filter) || !passes(set_filter)) continue;
        SetListItem it;
        it.set_group = set_group;
        it.name = text_of(head, "NAME");
        it.label = set_group + " " + it.name;
        it.set = number_of(head, "SET");
        it.department = number_of(group, "GROUP");
        out.push_back(std::move(it));
    }
    head.set_order(0);
    ws().select(before);
    return out;
}

// Lets the user mark several sets and returns one four-item array for each. An unknown user gets
// an empty array, and a single permitted set comes back without a dialog. With several sets but no
// console to ask on, the result is empty.
rt::Value CHOOSESETS(int module, const std::string& preselect) {
    std::string user_sets, user_groups;
    {
        TableUse users(kUsers, "UZ");
        rt::dbf::WorkArea* uz = users.ok() ? rt::dbf::open_area("UZ") : nullptr;
        if (uz == nullptr) return rt::Value::array();
        uz->set_order(1);
        if (!uz->seek(rt::Value(logged_user_number()))) return rt::Value::array();
        // Copied out before the block ends, because UZ may be closed there while the filters below
        // still need both lists.
        user_sets = text_of(*uz, "SETS");
        user_groups = text_of(*uz, "GROUPS");
    }
    auto sets = GETSETS([&] { return in_number_list(user_groups, number_of(*rt::dbf::open_area("GROUP"), "GROUP")); },
                        [&] {
                            rt::dbf::WorkArea& h = *rt::dbf::open_area("HEAD");
                            return in_number_list(user_sets, number_of(h, "SET")) &&
                                   (module == 0 || in_number_list(text_of(h, "SYSTEMS"), module));
                        });
    rt::Array out;
    if (sets.size() == 1) {
        out.push_back(sets[0].to_value().array_items()[2]);
        return rt::Value::array(std::move(out));
    }
    if (sets.empty() || !rt::has_console()) return rt::Value::array(std::move(out));
    rt::Array items;
    for (const auto& s : sets) items.push_back(MYALCHADD(rt::Value(s.label), rt::Value::integer(s.set)));
    std::string chosen = CHOOSER(rt::console(), preselect, multi_items(rt::Value::array(std::move(items))),
                                 "Wybierz zestawy danych:"_cp, true);
    // Going through sets, not through the marks, keeps the result in the order of GETSETS.
    for (const auto& s : sets)
        if (MYALCHSED(chosen, rt::Value::integer(s.set))) out.push_back(s.to_value().array_items()[2]);
    return rt::Value::array(std::move(out));
}

// The record becomes current before its parameter file is read and stays current when READCONFIG
// fails; false says only that the file wasn't loaded.
bool WCZYTAJZESTAW(const DataSetRecord& record) {
    SETDRVRNEW(record);
    bool found = false;
    return READCONFIG(rt::Value("00_SE0"), record, found);
}

// The key is the upper-case code padded to six characters, followed by the type: "ab" with type
// "1" gives "AB    1". The class number found has to belong to the current set; if it doesn't, or
// the table or row is missing, the path is empty.
std::string DEPTPATH(std::string_view department_code, std::string_view type) {
    TableUse depts(kDepts, "DEPTS", "E");
    rt::dbf::WorkArea* d = depts.ok() ? rt::dbf::open_area("DEPTS") : nullptr;
    if (d == nullptr) return {};
    std::string key = rt::upper(rt::fmt::padr(department_code, 6)) + std::string(type);
    if (!seek_under(*d, 1, key)) return {};
    int class_no = number_of(*d, "CLASS");
    for (const auto& c : dataset_state().current.classes)
        if (c.number == class_no) return c.path;
    return {};
}

bool ISMOD(int module) { return in_number_list(dataset_state().current.systems(), module); }
// IDENTFA and REJESTRFA answer from the codes SETGETPATH stored for 03_BA1, IDENTDO and REJESTRDO
// from those for 03_BA2. The state is compared as a whole text, so a class that had no DEPTS row
// matches a single blank.
std::string IDENTFA() { return dataset_state().codes.code1; }
std::string IDENTDO() { return dataset_state().codes.code2; }
bool REJESTRFA(std::string_view state) { return dataset_state().codes.state1 == state; }
bool REJESTRDO(std::string_view state) { return dataset_state().codes.state2 == state; }

bool GETHMG(std::optional<bool> flag) {
    bool prev = dataset_state().hmg;
    if (flag) dataset_state().hmg = *flag;
    return prev;
}

// ---- modules -------------------------------------------------------------------------------------------------

const std::vector<ModuleEntry>& SYSLIST() {
    // The numbers are not positions: Administrator stands last with number 9, and 10 and 12 don't
    // occur. Look an entry up by its number, as SYSNAME does.
    static const std::vector<ModuleEntry> list = {
        {"Sprzedaż"_cp, 1},          {"Zakup"_cp, 2},           {"Rozrachunki"_cp, 3},    {"Finanse"_cp, 4},
        {"Magazyny"_cp, 5},          {"Dovur"_cp, 6},           {"Płace"_cp, 7},          {"Cennik"_cp, 8},
        {"Kontrahenci"_cp, 11},      {"Produkcja"_cp, 13},      {"Środki trwałe"_cp, 14}, {"Księga podatkowa"_cp, 15},
        {"Archiwacja Rozr."_cp, 16}, {"Księgi inwent."_cp, 17}, {"Administrator"_cp, 9}};
    return list;
}

// Without an argument it names the running module. A number that isn't in SYSLIST gives an empty
// name.
std::string SYSNAME(std::optional<int> n) {
    int m = n.value_or(module_number());
    for (const auto& e : SYSLIST())
        if (e.number == m) return e.name;
    return {};
}

// Returns the module number, 0 for the entry that stands for all modules, or -1 when the list is
// left. labels and numbers grow together, which turns the chosen position back into a number:
// module 11 is at position 9, or at 10 when with_all puts its entry in front.
int SYSCHOOSE(int current, bool with_all) {
    std::vector<std::string> labels;
    std::vector<int> numbers;
    if (with_all) {
        labels.push_back("Wszystkie"_cp);
        numbers.push_back(0);
    }
    for (const auto& e : SYSLIST()) {
        labels.push_back(e.name);
        numbers.push_back(e.number);
    }
    int k = choose_from_list("Wybierz system"_cp, labels, index_of(numbers, current));
    return k <= 0 ? -1 : numbers[static_cast<std::size_t>(k - 1)];
}

namespace {

const rt::StateReset datasets_reset("startup: data sets", reset_dataset_state);

}  // namespace

}  // namespace hr
