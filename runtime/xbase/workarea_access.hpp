// How expressions reach the tables. The table layer (runtime/dbf) implements WorkAreaAccess and installs it at
// start-up with set_workarea_access(); until then every field reference is a run-time error.
//
// Division of work:
//  - This interface covers only what the compiler needs: alias -> work area, field name -> field slot, reading and
//    assigning a field by slot, and selecting an area for the duration of ALIAS->(expr).
//  - The work-area functions (RECNO, EOF, BOF, DELETED, FOUND, ALIAS, SELECT, USED, INDEXKEY, INDEXORD, DBFILTER,
//    FIELDGET, FIELDPUT, DBSEEK, DBSKIP, DBGOTOP, ...) are registered by the table layer itself in the function
//    registry (functions.hpp), like any other subsystem's functions.
//
// Speed: a compiled field reference resolves its field slot once and keeps it, together with the generation() it
// was resolved under; it only looks the name up again after generation() changed. So the table layer must bump the
// generation whenever any table is opened or closed, or an alias changes (not on SELECT, record movement or field
// writes). A bare name or FIELD->X without alias also remembers the current area it was resolved in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/xbase/value.hpp"

namespace rt {

class WorkAreaAccess {
public:
    virtual ~WorkAreaAccess() = default;

    std::uint64_t generation() const { return generation_; }

    // The selected work area (1-based); 0 when none is selected.
    virtual int current_area() const = 0;
    // The area of an alias (upper case, e.g. "PRACOW"), or 0 when no table has that alias. The single letters A..J
    // and area numbers written as text are resolved here too, as the runtime does.
    virtual int area_of_alias(std::string_view upper_alias) const = 0;
    // The 0-based slot of a field (upper-case name) in the table open in `area`, or -1 (also when no table is open).
    virtual int field_slot(int area, std::string_view upper_name) const = 0;
    // Reads the field of the current record into `out` (text padded to the field width; number with the field's
    // width and decimals; date; logical; memo as text).
    virtual void read_field(int area, int slot, Value& out) = 0;
    // Assigns a field (FIELD->X := value). Type or width problems raise rt::Error.
    virtual void write_field(int area, int slot, const Value& v) = 0;
    // Selects `area` and returns the area selected before (for ALIAS->(expr)).
    virtual int select_area(int area) = 0;

    // The evaluator's alias map: while `from` is mapped, ALIAS->X and ALIAS->(expr) in expressions written with
    // `from` reach the area of `to` (a table reopened under another alias keeps its texts as written). Both upper
    // case; the latest mapping of a name wins. Prefer the scope guard AliasMapping.
    void map_alias(std::string from, std::string to);
    void unmap_alias(std::string_view from);
    void clear_alias_map();
    // area_of_alias through the map: what the compiled expressions use.
    int resolve_alias(std::string_view upper_alias) const;

protected:
    // Call whenever the meaning of a (area, name) -> slot or alias -> area lookup may have changed.
    void bump_generation() { ++generation_; }

private:
    std::uint64_t generation_ = 1;
    std::vector<std::pair<std::string, std::string>> alias_map_;
};

// The installed table layer, or nullptr.
WorkAreaAccess* workarea_access();
void set_workarea_access(WorkAreaAccess* access);

// Maps an alias for the guard's lifetime (nothing when no table layer is installed).
class AliasMapping {
public:
    AliasMapping(std::string from, std::string to);
    ~AliasMapping();
    AliasMapping(const AliasMapping&) = delete;
    AliasMapping& operator=(const AliasMapping&) = delete;

private:
    std::string from_;
    WorkAreaAccess* access_;
};

}  // namespace rt
