/*
 * Keeps an archive's catalogue in typed records and converts it to and from nested Value arrays,
 * where position alone gives an entry its meaning. The to_value methods write the arrays;
 * from_value reads them leniently and puts defaults in place of unusable entries.
 * checked_catalogue runs a strict pass before that reading, for data that came from an archive.
 * The ARCADD functions fill a Catalogue in steps: groups before their files, departments before
 * sets, sets before classes. A change to the array layout has to be made in writer, lenient reader
 * and checker together.
 */
#include "archive/records.hpp"

#include <cmath>
#include <cstdio>

#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"

namespace hr::arc {

using rt::operator""_cp;
using rt::Value;

namespace {

Value num(std::int64_t n) { return Value::integer(n); }
Value arr(rt::Array items) { return Value::array(std::move(items)); }

// Returns a reference into v, valid only as long as v lives, or the shared empty Value if v is no
// array or is too short. This lets the readers below index without testing lengths.
const Value& item(const Value& v, std::size_t i) {
    static const Value nil;
    if (!v.is_array() || i >= v.array_items().size()) return nil;
    return v.array_items()[i];
}
std::string text_at(const Value& v, std::size_t i) {
    const Value& x = item(v, i);
    return x.is_text() ? x.text() : std::string();
}
// Fractions are cut off towards zero; a missing entry, another type, NaN or infinity gives def.
std::int64_t int_at(const Value& v, std::size_t i, std::int64_t def = 0) {
    const Value& x = item(v, i);
    return x.is_number() && std::isfinite(x.number()) ? static_cast<std::int64_t>(x.number()) : def;
}
rt::Date date_at(const Value& v, std::size_t i) {
    const Value& x = item(v, i);
    return x.is_date() ? x.date() : rt::Date{};
}

// Never fails: each entry of the wrong type falls back to an empty or default value. Positions
// match FileRecord::to_value, whose last entry, 13, is not read.
FileRecord file_from(const Value& v) {
    FileRecord f;
    f.name = text_at(v, 0);
    f.size = int_at(v, 1);
    f.stored = int_at(v, 2);
    // Parts count from 1, so a missing entry means the first part and not 0.
    f.first_part = static_cast<int>(int_at(v, 3, 1));
    f.offset = int_at(v, 4);
    f.chunks = int_at(v, 5);
    // An absent status has to stay distinct from status 0, hence the type test before int_at.
    f.status = item(v, 6).is_number() ? std::optional<int>(static_cast<int>(int_at(v, 6))) : std::nullopt;
    f.date = date_at(v, 7);
    f.time = text_at(v, 8);
    f.flag = static_cast<int>(int_at(v, 9, 1));
    if (const Value& s = item(v, 10); s.is_array()) f.slot = RestoreSlot{int_at(s, 0), static_cast<int>(int_at(s, 1))};
    f.extra = item(v, 11);
    // Entries that are not text are skipped, so the list may come out shorter than the array.
    if (const Value& ix = item(v, 12); ix.is_array())
        for (const Value& n : ix.array_items())
            if (n.is_text()) f.indexes.push_back(n.text());
    return f;
}

GroupRecord group_from(const Value& v) {
    GroupRecord g;
    g.name = text_at(v, 0);
    g.folder = text_at(v, 1);
    g.total = int_at(v, 2);
    g.newest = date_at(v, 3);
    g.extra = item(v, 4);
    if (const Value& fs = item(v, 5); fs.is_array())
        for (const Value& f : fs.array_items()) g.files.push_back(file_from(f));
    g.class_number = static_cast<int>(int_at(v, 6));
    g.class_code = text_at(v, 7);
    return g;
}

// Reads three nested levels of name, number and children; classes have no children. A level that
// is not an array is taken as empty.
std::vector<TreeDepartment> tree_from(const Value& v) {
    std::vector<TreeDepartment> out;
    if (!v.is_array()) return out;
    for (const Value& d : v.array_items()) {
        TreeDepartment dep{text_at(d, 0), static_cast<int>(int_at(d, 1)), {}};
        if (const Value& sets = item(d, 2); sets.is_array())
            for (const Value& s : sets.array_items()) {
                TreeSet set{text_at(s, 0), static_cast<int>(int_at(s, 1)), {}};
                if (const Value& cls = item(s, 2); cls.is_array())
                    for (const Value& c : cls.array_items())
                        set.classes.push_back({text_at(c, 0), static_cast<int>(int_at(c, 1))});
                dep.sets.push_back(std::move(set));
            }
        out.push_back(std::move(dep));
    }
    return out;
}

// Counterpart of tree_from. The entry counts, 3 for departments and sets and 2 for classes, are
// those check_tree insists on.
Value tree_value(const std::vector<TreeDepartment>& tree) {
    rt::Array deps;
    for (const TreeDepartment& d : tree) {
        rt::Array sets;
        for (const TreeSet& s : d.sets) {
            rt::Array cls;
            for (const TreeClass& c : s.classes) cls.push_back(arr({Value(c.code), num(c.number)}));
            sets.push_back(arr({Value(s.name), num(s.number), arr(std::move(cls))}));
        }
        deps.push_back(arr({Value(d.name), num(d.number), arr(std::move(sets))}));
    }
    return arr(std::move(deps));
}

// ---- the strict reading of a catalogue that came from an archive

struct Checker {
    std::string error;
    // Always returns false, so a test can end in "|| fail()". A more specific message set earlier
    // by name() is kept.
    bool fail() {
        if (error.empty()) error = "Błąd odczytu katalogu archiwum!"_cp;
        return false;
    }
    bool array_of(const Value& v, std::size_t n) { return (v.is_array() && v.array_items().size() == n) || fail(); }
    // Accepts whole numbers from lo to hi, both included: 1.5, NaN and infinity fail. The limits
    // also ensure that the later conversion to an integer neither cuts nor overflows.
    bool whole(const Value& v, double lo, double hi) {
        return (v.is_number() && std::isfinite(v.number()) && v.number() == std::floor(v.number()) &&
                v.number() >= lo && v.number() <= hi) ||
               fail();
    }
    bool text(const Value& v) { return v.is_text() || fail(); }
    bool date(const Value& v) { return v.is_date() || fail(); }
    bool list(const Value& v) { return v.is_array() || fail(); }
    bool name(const std::string& n) {
        if (plain_file_name(n)) return true;
        std::string shown;
        // Control characters are shown as '?', so a bad name cannot disturb the screen the message
        // appears on.
        for (char ch : n) shown.push_back(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch);
        error = "Błąd odczytu katalogu archiwum!;Niedozwolona nazwa zbioru: "_cp + shown;
        return false;
    }
};

// Lies below 2^53, so every whole number up to it is exact in a double.
constexpr double kMaxBytes = 1e15;

// The length is tested first because the entries are then indexed directly. Entries 11 and 13 may
// hold anything; from_value carries 11 along as extra.
bool check_file(Checker& k, const Value& f) {
    if (!k.array_of(f, 14)) return false;
    const auto& a = f.array_items();
    if (!k.text(a[0]) || !k.name(std::string(rt::fmt::alltrim(a[0].text())))) return false;
    if (!k.whole(a[1], 0, kMaxBytes) || !k.whole(a[2], 0, kMaxBytes) || !k.whole(a[3], 1, 999) ||
        !k.whole(a[4], 0, kMaxBytes) || !k.whole(a[5], 0, kMaxBytes))
        return false;
    // A chunk carries at most 4096 payload bytes. Three chunks allow 12288 stored bytes, and 12289
    // is refused; a file with no chunks must have none stored.
    if (a[2].number() > 4096.0 * a[5].number()) return k.fail();
    if (!a[6].is_nil() && !k.whole(a[6], -1, 1e9)) return false;
    if (!k.date(a[7]) || !k.text(a[8]) || !k.whole(a[9], 0, 9)) return false;
    // Only the outer type matters here, since file_from reads the slot's two numbers with
    // defaults.
    if (!a[10].is_nil() && !k.list(a[10])) return false;
    // Index names obey the same rule as the file's own name. Instead of a list, nil or a blank
    // text is accepted, and file_from reads both as no indexes.
    if (a[12].is_array()) {
        for (const Value& n : a[12].array_items())
            if (!k.text(n) || !k.name(std::string(rt::fmt::alltrim(n.text())))) return false;
    } else if (!a[12].is_nil() && !(a[12].is_text() && rt::fmt::alltrim(a[12].text()).empty())) {
        return k.fail();
    }
    return true;
}

// Checks shape and types only: duplicate numbers and empty names pass.
bool check_tree(Checker& k, const Value& tree) {
    if (!k.list(tree)) return false;
    for (const Value& d : tree.array_items()) {
        if (!k.array_of(d, 3) || !k.text(d.array_items()[0]) || !k.whole(d.array_items()[1], -1e9, 1e9) ||
            !k.list(d.array_items()[2]))
            return false;
        for (const Value& s : d.array_items()[2].array_items()) {
            if (!k.array_of(s, 3) || !k.text(s.array_items()[0]) || !k.whole(s.array_items()[1], -1e9, 1e9) ||
                !k.list(s.array_items()[2]))
                return false;
            for (const Value& c : s.array_items()[2].array_items())
                if (!k.array_of(c, 2) || !k.text(c.array_items()[0]) || !k.whole(c.array_items()[1], -1e9, 1e9))
                    return false;
        }
    }
    return true;
}

// Works from the outside in and stops at the first bad entry. Entries 6 and 8 here, and 4 and 8 of
// a group, are not checked.
bool check_catalogue(Checker& k, const Value& v) {
    if (!k.array_of(v, 10)) return false;
    const auto& a = v.array_items();
    // The id must be a second of the day, 0 to 86399, as seconds_since_midnight produces it.
    if (!k.whole(a[0], 0, 86399) || !k.date(a[1]) || !k.whole(a[2], -1e9, 1e9) || !k.text(a[3]) || !k.text(a[4]) ||
        !k.whole(a[5], 0, 999) || !k.list(a[7]))
        return false;
    for (const Value& g : a[7].array_items()) {
        if (!k.array_of(g, 9)) return false;
        const auto& b = g.array_items();
        if (!k.text(b[0]) || !k.text(b[1]) || !k.whole(b[2], 0, 1e18) || !k.date(b[3]) || !k.list(b[5]) ||
            !k.whole(b[6], -1e9, 1e9) || !k.text(b[7]))
            return false;
        for (const Value& f : b[5].array_items())
            if (!check_file(k, f)) return false;
    }
    return check_tree(k, a[9]);
}

}  // namespace

// ---- run state

Value RunState::to_value() const {
    // The order of these nine entries is the one from_value reads back by index.
    return arr({num(handle), num(part), num(offset), Value(name), Value(aborted), Value(drive), Value(description),
                Value(overwrite), num(compression)});
}

// Starts from the ARCCONTROL defaults. Name, drive and description are replaced only by a text,
// whereas the numbers are always set, to -1 for a missing handle and to 0 for the others.
RunState RunState::from_value(const Value& v) {
    RunState s = ARCCONTROL();
    s.handle = static_cast<int>(int_at(v, 0, -1));
    s.part = static_cast<int>(int_at(v, 1));
    s.offset = int_at(v, 2);
    if (item(v, 3).is_text()) s.name = text_at(v, 3);
    s.aborted = item(v, 4).is_logical() && item(v, 4).logical();
    if (item(v, 5).is_text()) s.drive = text_at(v, 5);
    if (item(v, 6).is_text()) s.description = text_at(v, 6);
    s.overwrite = item(v, 7).is_logical() && item(v, 7).logical();
    s.compression = static_cast<int>(int_at(v, 8));
    return s;
}

// Each argument that is not usable text leaves its default in place.
RunState ARCCONTROL(const Value& name, const Value& description, const Value& drive) {
    RunState s;
    s.description = rt::fmt::padr("Nowe archiwum", 100);
    if (name.is_text() && !rt::fmt::alltrim(name.text()).empty()) {
        // Trimmed again after the cut, which can end on a blank: "ARCHIVE 2024" is cut to "ARCHIVE
        // " and becomes "ARCHIVE".
        s.name = std::string(rt::fmt::alltrim(name.text())).substr(0, 8);
        s.name = std::string(rt::fmt::rtrim(s.name));
    }
    // Unlike the name, a description made only of blanks counts as given.
    if (description.is_text() && !description.text().empty()) s.description = rt::fmt::padr(description.text(), 100);
    if (drive.is_text() && !rt::fmt::alltrim(drive.text()).empty())
        s.drive = std::string(1, rt::fmt::alltrim(drive.text())[0]);
    return s;
}

// The drive comes from the argument, not from state.drive. Drive "C", name "KADRY" and part 7 give
// C:\KADRY.007; an empty drive becomes A.
std::string ARCHIVENAME(std::string_view drive, const RunState& state) {
    std::string part = std::to_string(state.part);
    while (part.size() < 3) part.insert(part.begin(), '0');
    const std::string letter = drive.empty() ? std::string("A") : std::string(1, drive[0]);
    return letter + ":\\" + std::string(rt::fmt::alltrim(state.name)) + "." + part;
}

// ---- records

Value FileRecord::to_value() const {
    rt::Array ix;
    for (const std::string& n : indexes) ix.push_back(Value(n));
    // Must yield exactly 14 entries, or check_file refuses the record when it is read again.
    // Absent status, slot and indexes are written as empty Values to keep the later positions in
    // place.
    return arr({Value(name), num(size), num(stored), num(first_part), num(offset), num(chunks),
                status ? num(*status) : Value(), Value(date), Value(time), num(flag),
                slot ? arr({num(slot->written), num(slot->error)}) : Value(), extra,
                indexes.empty() ? Value() : arr(std::move(ix)), Value()});
}

Value GroupRecord::to_value() const {
    rt::Array fs;
    for (const FileRecord& f : files) fs.push_back(f.to_value());
    // Nine entries, the last one empty, as check_catalogue expects for a group.
    return arr({Value(name), Value(folder), num(total), Value(newest), extra, arr(std::move(fs)), num(class_number),
                Value(class_code), Value()});
}

Value Catalogue::to_value() const {
    rt::Array gs;
    for (const GroupRecord& g : groups) gs.push_back(g.to_value());
    // Ten entries; the empty one at position 8 keeps the tree at 9, where from_value and the
    // checker look for it.
    return arr({num(id), Value(date), num(module), Value(user), Value(description), num(parts), extra,
                arr(std::move(gs)), Value(), tree_value(tree)});
}

// Accepts any Value without complaint; data from an archive goes through checked_catalogue first.
Catalogue Catalogue::from_value(const Value& v) {
    Catalogue c;
    c.id = static_cast<std::uint32_t>(int_at(v, 0));
    c.date = date_at(v, 1);
    c.module = static_cast<int>(int_at(v, 2));
    c.user = text_at(v, 3);
    c.description = text_at(v, 4);
    c.parts = static_cast<int>(int_at(v, 5));
    c.extra = item(v, 6);
    if (const Value& gs = item(v, 7); gs.is_array())
        for (const Value& g : gs.array_items()) c.groups.push_back(group_from(g));
    c.tree = tree_from(item(v, 9));
    return c;
}

// Returns either a catalogue with an empty error text or no catalogue with the message to show.
// The conversion has to come second, because from_value would quietly turn bad entries into
// defaults.
CatalogueCheck checked_catalogue(const Value& v) {
    Checker k;
    if (!check_catalogue(k, v)) return {std::nullopt, k.error};
    return {Catalogue::from_value(v), {}};
}

bool plain_file_name(std::string_view name) {
    // Two dots are refused anywhere, so "A..B" fails just as "..\X" does.
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char ch : name) {
        // Where char is signed, letters from 0x80 up would be negative and fall under the 0x20
        // limit without this cast.
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7F || ch == '\\' || ch == '/' || ch == ':') return false;
    }
    // Catches what the loop lets through: names of blanks only, and a single dot with or without
    // blanks around it.
    return !rt::fmt::alltrim(name).empty() && rt::fmt::alltrim(name) != ".";
}

// ---- building a catalogue

void ARCADD_GROUP(Catalogue& c, std::string_view name, int number) {
    // The number identifies a department; a second call with the same number changes nothing, not
    // even the name.
    for (const TreeDepartment& d : c.tree)
        if (d.number == number) return;
    c.tree.push_back({std::string(name), number, {}});
}

// Does nothing if the department has not been added yet. Set numbers are compared within that
// department only.
void ARCADD_SET(Catalogue& c, int department, std::string_view set_name, int set_number) {
    for (TreeDepartment& d : c.tree) {
        if (d.number != department) continue;
        for (const TreeSet& s : d.sets)
            if (s.number == set_number) return;
        d.sets.push_back({std::string(set_name), set_number, {}});
        return;
    }
}

// Looks through all departments and stops at the first set with this number, so an equal set
// number in a later department receives no classes. An unknown set number adds nothing.
void ARCADD_CLASS(Catalogue& c, int set_number, std::string_view class_code, int class_number) {
    for (TreeDepartment& d : c.tree)
        for (TreeSet& s : d.sets) {
            if (s.number != set_number) continue;
            for (const TreeClass& k : s.classes)
                if (k.number == class_number) return;
            s.classes.push_back({std::string(class_code), class_number});
            return;
        }
}

// Appends without looking for duplicates, unlike the tree functions. The new group becomes the
// target of the ARCADDFILE calls that follow.
void ARCADDGROUP(Catalogue& c, std::string_view name, std::string_view folder, int class_number,
                 std::string_view class_code, Value extra) {
    GroupRecord g;
    g.name = std::string(name);
    g.folder = std::string(folder);
    g.class_number = class_number;
    g.class_code = std::string(class_code);
    g.extra = std::move(extra);
    c.groups.push_back(std::move(g));
}

void ARCADDFILE(Catalogue& c, std::string_view name, int flag, std::vector<std::string> indexes, Value extra) {
    // Without a group there is no place for the record, and the file is dropped without notice.
    if (c.groups.empty()) return;
    FileRecord f;
    f.name = name.empty() ? std::string("UNKNOWN.") : std::string(name);
    f.flag = flag;
    f.indexes = std::move(indexes);
    f.extra = std::move(extra);
    c.groups.back().files.push_back(std::move(f));
}

// Draws one level of a tree line. With y present a deeper level follows, so x gives only a
// vertical bar or a gap; otherwise x is the entry's own level and gets the branch. 0 picks the
// closing form, any other number the continuing one.
std::string TREEONE(std::optional<int> x, std::optional<int> y) {
    if (!x) return "";
    if (y) return *x == 0 ? std::string("   ") : "│  "_cp;
    return *x == 0 ? "└─ "_cp : "├─ "_cp;
}

// Passes each level its successor to show whether the line goes deeper. For (1, 0, none, none) the
// first level gives "│  ", the second "└─ " and the rest nothing, together "│  └─ ".
std::string TREEPREFIX(std::optional<int> a, std::optional<int> b, std::optional<int> c, std::optional<int> d) {
    return TREEONE(a, b) + TREEONE(b, c) + TREEONE(c, d) + TREEONE(d, std::nullopt);
}

// Pads each part to two digits: 9, 5, 7 gives 09:05:07. snprintf cuts at the buffer's size, so
// oversized numbers cannot write past it.
std::string time_text(int hour, int minute, int second) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    return buf;
}

}  // namespace hr::arc
