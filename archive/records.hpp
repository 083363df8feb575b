// The archive's records: the run state both sides carry, the catalogue (written last, as part 000), its group and
// file records and the tree of department, data set and class. Typed here; the array forms are what the catalogue
// part holds and what callers by name see.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/setclasses.hpp"
#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr::arc {

// ARCCONTROL's record (9 items).
struct RunState {
    int handle = -1;
    int part = 0;
    std::int64_t offset = 0;
    std::string name = "ARCHIWUM";
    bool aborted = false;
    std::string drive = "A";
    std::string description;  // padded to 100
    bool overwrite = false;
    int compression = 0;  // 0 "Brak", 2 "Szybka"

    rt::Value to_value() const;
    static RunState from_value(const rt::Value& v);
};
RunState ARCCONTROL(const rt::Value& name = {}, const rt::Value& description = {}, const rt::Value& drive = {});
// The current part's path: drive + ":\" + name + "." + the part as three digits.
std::string ARCHIVENAME(std::string_view drive, const RunState& state);

struct RestoreSlot {
    std::int64_t written = 0;
    int error = 0;
};

// A file record (14 items). Status: -1 chosen and not written, none not archived, 0 whole, > 0 a DOS code.
struct FileRecord {
    std::string name;
    std::int64_t size = 0;
    std::int64_t stored = 0;
    int first_part = 1;
    std::int64_t offset = 0;
    std::int64_t chunks = 0;
    std::optional<int> status = -1;
    rt::Date date;
    std::string time;
    int flag = 1;  // 1 required, 2 optional
    std::optional<RestoreSlot> slot;
    rt::Value extra;
    std::vector<std::string> indexes;  // index files to delete after a restore

    rt::Value to_value() const;
};

// A group record (9 items).
struct GroupRecord {
    std::string name;
    std::string folder;
    std::int64_t total = 0;
    rt::Date newest;
    rt::Value extra;
    std::vector<FileRecord> files;
    int class_number = 0;
    std::string class_code;

    rt::Value to_value() const;
};

struct TreeClass {
    std::string code;
    int number = 0;
};
struct TreeSet {
    std::string name;
    int number = 0;
    std::vector<TreeClass> classes;
};
struct TreeDepartment {
    std::string name;
    int number = 0;
    std::vector<TreeSet> sets;
};

// The catalogue record (10 items).
struct Catalogue {
    std::uint32_t id = 0;
    rt::Date date;
    int module = 0;
    std::string user;
    std::string description;
    int parts = 0;
    rt::Value extra;
    std::vector<GroupRecord> groups;
    std::vector<TreeDepartment> tree;

    rt::Value to_value() const;
    // Lenient: items of another type keep their defaults (callers by name build catalogues piece by piece).
    static Catalogue from_value(const rt::Value& v);
};

// A catalogue read from an archive: every item checked before anything is used. The error is the text to show.
struct CatalogueCheck {
    std::optional<Catalogue> catalogue;
    std::string error;
};
CatalogueCheck checked_catalogue(const rt::Value& v);

// A name an archive may give a file in a data folder: not empty, no "\", "/", ":" or "..", no control character.
bool plain_file_name(std::string_view name);

// ARCCREATE: a fresh catalogue; the id is the seconds since midnight now.
Catalogue ARCCREATE(std::optional<int> module = {}, std::optional<std::string> user = {}, rt::Value extra = {});
std::uint32_t seconds_since_midnight();
void ARCADD_GROUP(Catalogue& c, std::string_view name, int number);
void ARCADD_SET(Catalogue& c, int department, std::string_view set_name, int set_number);
void ARCADD_CLASS(Catalogue& c, int set_number, std::string_view class_code, int class_number);
void ARCADDGROUP(Catalogue& c, std::string_view name, std::string_view folder, int class_number,
                 std::string_view class_code, rt::Value extra = {});
void ARCADDFILE(Catalogue& c, std::string_view name, int flag = 1, std::vector<std::string> indexes = {},
                rt::Value extra = {});
// A class member with an archive flag: a table id gives its data file with its index names and its memo file; a
// file name or mask is added as it stands. False when the member is not archived or unknown.
bool ARCADDXFILE(Catalogue& c, const SetMember& member, rt::Value extra = {});

// The tree-drawing prefix of a report line: TREEONE(a, b) + TREEONE(b, c) + TREEONE(c, d) + TREEONE(d, none).
std::string TREEONE(std::optional<int> x, std::optional<int> y);
std::string TREEPREFIX(std::optional<int> a, std::optional<int> b = {}, std::optional<int> c = {},
                       std::optional<int> d = {});

// The time text of a file record: "hh:mm:ss".
std::string time_text(int hour, int minute, int second);

}  // namespace hr::arc
