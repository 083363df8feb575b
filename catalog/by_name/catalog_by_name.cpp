/*
 * Makes the catalogue, opener and folder-lock functions callable by name, by wrapping typed C++
 * functions in lambdas that take a list of dynamic values. The wrappers convert loosely: an
 * argument of the wrong type mostly counts as absent or becomes a neutral default, and an empty
 * optional result goes back as NIL. Descriptors travel as arrays: one is converted, worked on, and
 * the parts that may have changed are written into the caller's own array. The only state kept
 * here is the map of folder markers, which ties the handle number a caller holds to the C++ object
 * that keeps the marker.
 */
#include "catalog/by_name/catalog_by_name.hpp"

#include "runtime/xbase/args.hpp"

#include <map>
#include <memory>

#include "catalog/areas.hpp"
#include "catalog/catalog.hpp"
#include "catalog/changes/changes.hpp"
#include "catalog/dict.hpp"
#include "catalog/locks.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "catalog/setclasses.hpp"
#include "catalog/tables/tables_by_name.hpp"
#include "catalog/tempindex.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// An empty string still counts as given; only a value that is not text becomes "absent". KELPFILE
// and KELPPREPARE treat the two differently.
std::optional<std::string> opt_text(const Value& v) {
    return v.is_text() ? std::optional<std::string>(v.text()) : std::nullopt;
}
Value text_or_nil(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }
// The fraction is cut off, not rounded: 5.9 gives 5.
int int_or(const Value& v, int def) { return v.is_number() ? static_cast<int>(v.number()) : def; }

// Folder markers taken by name, by handle.
std::map<int, PathLock>& held_markers() {
    // Built on first use, so it does not depend on the order in which static objects of different
    // source files are set up.
    static std::map<int, PathLock> m;
    return m;
}

// {dbf name, {index names}}: anything else in it is an argument error, never an empty name put in place.
std::optional<ReplacementNames> names_of(const Value& v, const char* fn) {
    // Something other than an array means "no replacement names" and is accepted; only an array
    // with wrong contents is refused.
    if (!v.is_array()) return std::nullopt;
    const auto& a = v.array_items();
    // The lines after each refuse() rely on it not returning: a[0] is read straight after the
    // emptiness check.
    auto refuse = [&] { rt::throw_arg_error(0, fn, {v}); };
    if (a.empty() || !a[0].is_text()) refuse();
    ReplacementNames n;
    n.dbf = a[0].text();
    // {"A.DBF"} and {"A.DBF", NIL} are both valid and replace the table name alone.
    if (a.size() > 1 && !a[1].is_nil()) {
        if (!a[1].is_array()) refuse();
        for (const Value& x : a[1].array_items()) {
            if (!x.is_text()) refuse();
            n.indexes.push_back(x.text());
        }
    }
    return n;
}

// Writes a prepared descriptor back into the caller's array (arrays are shared by reference).
void write_back(const Value& target, const Descriptor& d) {
    if (!target.is_array()) return;
    Value fresh = to_value(d);
    auto& dst = target.array_items();
    const auto& src = fresh.array_items();
    // A shorter caller array grows so that the fixed positions below exist; a longer one keeps its
    // extra items. Item 3 is not copied, so a value the caller put there stays.
    if (dst.size() < src.size()) dst.resize(src.size());
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[4] = src[4];
    // Index names may have been replaced: change only the file names, keep the caller's entries otherwise.
    if (dst[7].is_array()) {
        auto& idx = dst[7].array_items();
        // Stops at the shorter of the two lists, and passes over entries that are not arrays or
        // are empty instead of building new ones.
        for (std::size_t i = 0; i < idx.size() && i < d.indexes.size(); ++i)
            if (idx[i].is_array() && !idx[i].array_items().empty()) idx[i].array_items()[0] = Value(d.indexes[i].file);
    }
}

Value area_entry(const std::optional<AreaEntry>& e) {
    if (!e) return {};
    return Value::array({Value::integer(e->area), Value(e->dbf)});
}

// A number is an id, cut to a whole number, and text is an alias. Anything else becomes the empty
// alias, so the close function is still called.
IdOrAlias id_or_alias(const Value& v) {
    if (v.is_number()) return static_cast<int>(v.number());
    return v.is_text() ? v.text() : std::string();
}

}  // namespace

// None of the lambdas captures anything, so they hold no reference to locals of this function
// after it returns.
void register_catalog_functions(rt::FunctionRegistry& r) {
    register_dict_functions(r);
    register_area_functions(r);
    register_tempindex_functions(r);
    register_lock_functions(r);
    register_lock_registry_functions(r);
    register_change_register_functions(r);
    register_table_row_functions(r);
    r.add("KELPFILE", [](Args a) -> Value {
        // There is no default id here, unlike in the accessors below, which pass 0 for a missing
        // number.
        if (!arg(a, 0).is_number()) return {};
        AdHocArgs ad;
        ad.alias = opt_text(arg(a, 1));
        ad.folder_var = opt_text(arg(a, 2));
        ad.dbf = opt_text(arg(a, 3));
        ad.memo = opt_text(arg(a, 4));
        ad.data_class = opt_text(arg(a, 5));
        // Puts one list into an otherwise blank nine-item descriptor array, so that index entries
        // (item 7) and field entries (item 8) are parsed by the same conversion as a whole
        // descriptor.
        auto probe = [](const Value& v, int item) -> std::optional<Descriptor> {
            if (!v.is_array()) return std::nullopt;
            rt::Array arr(9);
            arr[4] = Value("");
            arr[static_cast<std::size_t>(item)] = Value::array(v.array_items());
            return descriptor_from_value(Value::array(std::move(arr)));
        };
        // A list that does not convert leaves the member empty, which KELPFILE takes as "not
        // given".
        if (auto d = probe(arg(a, 6), 7)) ad.indexes = d->indexes;
        if (auto d = probe(arg(a, 7), 8)) ad.fields = d->fields;
        auto d = KELPFILE(static_cast<int>(arg(a, 0).number()), ad);
        if (!d) return {};
        // Follows the condition under which KELPFILE builds a descriptor from the arguments. For
        // id 600 with a DBF name and a field list, item 8 becomes the caller's entries.
        if (d->id > 501 && ad.dbf && arg(a, 7).is_array()) {
            // Field entries given as arrays keep their code blocks as they were.
            Value v = to_value(*d);
            v.array_items()[8] = Value::array(arg(a, 7).array_items());
            return v;
        }
        return to_value(*d);
    });
    r.add("KELPPREPARE", [](Args a) -> Value {
        auto d = descriptor_from_value(arg(a, 0));
        if (!d) return {};
        // A malformed names array raises its error while the arguments are evaluated, before the
        // descriptor or the caller's array has changed.
        KELPPREPARE(*d, opt_text(arg(a, 1)), names_of(arg(a, 2), "KELPPREPARE"), opt_text(arg(a, 3)));
        write_back(arg(a, 0), *d);
        return arg(a, 0);
    });
    r.add("KELPDBF", [](Args a) { return text_or_nil(KELPDBF(int_or(arg(a, 0), 0))); });
    r.add("KELPDBT", [](Args a) { return text_or_nil(KELPDBT(int_or(arg(a, 0), 0))); });
    r.add("KELPNTX", [](Args a) -> Value {
        auto l = KELPNTX(int_or(arg(a, 0), 0));
        // NIL means an unknown id; a known table without indexes gives an empty array.
        if (!l) return {};
        rt::Array out;
        for (const auto& s : *l) out.emplace_back(s);
        return Value::array(std::move(out));
    });
    r.add("KELPSETFILES", [](Args a) -> Value {
        if (!arg(a, 0).is_text()) return {};
        std::optional<SetClass> c = KELPSETFILES(arg(a, 0).text());
        return c ? to_value(*c) : Value();
    });
    r.add("KELPSETSYSTEMS", [](Args a) -> Value {
        std::optional<std::vector<std::string>> c = KELPSETSYSTEMS(int_or(arg(a, 0), 0));
        if (!c) return {};
        rt::Array items;
        for (const std::string& code : *c) items.emplace_back(code);
        return Value::array(std::move(items));
    });
    r.add("KELPCLASS", [](Args a) { return text_or_nil(KELPCLASS(int_or(arg(a, 0), 0))); });
    // Without a logical argument the mode is only read; with one it is set and the earlier mode
    // comes back.
    r.add("GETOPENMODE",
          [](Args a) { return Value(arg(a, 0).is_logical() ? GETOPENMODE(arg(a, 0).logical()) : GETOPENMODE()); });
    r.add("FIRSTWORKAREA", [](Args) { return Value::integer(FIRSTWORKAREA()); });
    r.add("SELDICTINIT", [](Args) {
        SELDICTINIT();
        return Value();
    });
    r.add("SELDICTPUT", [](Args a) {
        return area_entry(SELDICTPUT(int_or(arg(a, 0), 0), int_or(arg(a, 1), 0), opt_text(arg(a, 2))));
    });
    r.add("SELDICTREMOVE", [](Args a) { return area_entry(SELDICTREMOVE(int_or(arg(a, 0), 0))); });
    r.add("SELDICTSCAN", [](Args a) -> Value {
        auto n = SELDICTSCAN(int_or(arg(a, 0), 0));
        return n ? Value::integer(*n) : Value();
    });
    r.add("SELDICTSTATSCAN", [](Args a) { return Value::integer(SELDICTSTATSCAN(int_or(arg(a, 0), 0))); });
    r.add("SELDICTTBLSCAN", [](Args a) { return text_or_nil(SELDICTTBLSCAN(int_or(arg(a, 0), 0))); });
    // A missing or non-logical argument switches the extended catalogue off; unlike GETOPENMODE,
    // there is no read-only call.
    r.add("OPUM", [](Args a) { return Value(OPUM(arg(a, 0).is_logical() && arg(a, 0).logical())); });
    r.add("__DATASP", [](Args a) -> Value {
        rt::Date fallback = arg(a, 1).is_date() ? arg(a, 1).date() : rt::Date();
        if (!arg(a, 0).is_text()) return arg(a, 1);
        rt::Date d = DATASP(arg(a, 0).text(), fallback);
        // An empty date stands in for a missing fallback during the search. If it comes back, the
        // caller gets its own second argument, such as NIL, and not an empty date it never passed.
        if (d == fallback && !arg(a, 1).is_date()) return arg(a, 1);
        return Value(d);
    });
    r.add("SSS", [](Args a) { return Value(SSS(arg(a, 0).is_number() ? arg(a, 0).number() : 0)); });

    r.add("DBFOPEN", [](Args a) {
        std::string mode = arg(a, 1).is_text() ? arg(a, 1).text() : std::string();
        auto d = descriptor_from_value(arg(a, 0));
        // A value that is no descriptor still goes to the opener, as an empty optional, so the
        // opener decides the result.
        if (!d) return Value(DBFOPEN(std::optional<Descriptor>{}, mode));
        // Field entries given with code blocks keep them.
        bool ok = DBFOPEN(*d, mode);
        // Item 0 takes the id as it stands after the call, also when the open failed.
        if (arg(a, 0).is_array() && !arg(a, 0).array_items().empty())
            arg(a, 0).array_items()[0] = Value::integer(d->id);
        return Value(ok);
    });
    r.add("DBFOPENALL", [](Args a) {
        std::string mode = arg(a, 1).is_text() ? arg(a, 1).text() : std::string();
        if (!arg(a, 0).is_array()) return Value(false);
        // Stops at the first table that fails. Those opened before it are not closed here, and an
        // empty list gives true.
        for (const Value& v : arg(a, 0).array_items()) {
            auto d = descriptor_from_value(v);
            bool ok = d ? DBFOPEN(*d, mode) : DBFOPEN(std::optional<Descriptor>{}, mode);
            if (d && v.is_array() && !v.array_items().empty()) v.array_items()[0] = Value::integer(d->id);
            if (!ok) return Value(false);
        }
        return Value(true);
    });
    r.add("KELPOPEN", [](Args a) {
        return Value(KELPOPEN(int_or(arg(a, 0), 0), opt_text(arg(a, 1)),
                              arg(a, 2).is_text() ? arg(a, 2).text() : std::string(), names_of(arg(a, 3), "KELPOPEN"),
                              opt_text(arg(a, 4))));
    });
    r.add("KELPOPENALL", [](Args a) {
        std::vector<int> ids;
        if (arg(a, 0).is_array())
            for (const Value& v : arg(a, 0).array_items())
                if (v.is_number()) ids.push_back(static_cast<int>(v.number()));
        return Value(KELPOPENALL(ids, arg(a, 1).is_text() ? arg(a, 1).text() : std::string()));
    });
    r.add("KELPCLOSE", [](Args a) {
        KELPCLOSE(id_or_alias(arg(a, 0)));
        return Value();
    });
    // The list may mix both forms: {12, "KL"} closes id 12 and alias KL.
    r.add("KELPCLOSEALL", [](Args a) {
        if (arg(a, 0).is_array())
            for (const Value& v : arg(a, 0).array_items()) KELPCLOSE(id_or_alias(v));
        return Value();
    });
    r.add("DBCLOSEANY", [](Args) {
        DBCLOSEANY();
        return Value();
    });
    r.add("ERASECHECKED", [](Args) {
        ERASECHECKED();
        return Value();
    });
    r.add("ERRRETFILE", [](Args a) { return text_or_nil(ERRRETFILE(int_or(arg(a, 0), 0))); });
    r.add("ISPATHFREE",
          [](Args a) { return Value(ISPATHFREE(arg(a, 0).is_text() ? arg(a, 0).text() : std::string())); });
    // LOCKPATH(folder, @info): info becomes {handle, marker path}; the marker stays held until UNLOCKPATH(info).
    r.add("LOCKPATH", [](Args a) {
        PathLock lock;
        if (!LOCKPATH(arg(a, 0).is_text() ? arg(a, 0).text() : std::string(), lock)) return Value(false);
        // The handle and the path are read before the move below, because afterwards the local
        // lock may no longer hold them.
        int handle = lock.fd.get();
        Value info = Value::array({Value::integer(handle), Value(lock.path)});
        // The map takes over ownership. Left in the local variable, the lock object would be
        // destroyed at the end of this call.
        held_markers()[handle] = std::move(lock);
        if (a.size() > 1) a[1] = info;
        return Value(true);
    });
    r.add("UNLOCKPATH", [](Args a) {
        const Value& info = arg(a, 0);
        if (!info.is_array() || info.array_items().empty() || !info.array_items()[0].is_number()) return Value(false);
        auto it = held_markers().find(static_cast<int>(info.array_items()[0].number()));
        // Also the answer for a second UNLOCKPATH with the same info, since the first one removed
        // the entry.
        if (it == held_markers().end()) return Value(false);
        UNLOCKPATH(it->second);
        // Erased only after the release, which still needs the object the iterator points to.
        held_markers().erase(it);
        return Value(true);
    });
    r.add("DISKFREE", [](Args a) {
        return Value::number(static_cast<double>(DISKFREE(arg(a, 0).is_text() ? arg(a, 0).text() : std::string())));
    });
    r.add("FILESIZE", [](Args a) {
        return Value::number(static_cast<double>(FILESIZE(arg(a, 0).is_text() ? arg(a, 0).text() : std::string())));
    });

    // Fill of SETGROUP's NAME: the old GROUPTYPE field where the table has one.
    r.add("CAT_FILL_GROUPTYPE", [](Args) -> Value {
        auto& wa = rt::dbf::Workspace::instance().current();
        if (!wa.used()) return {};
        int i = wa.field_index("GROUPTYPE");
        return i >= 0 ? wa.get(i) : Value();
    });
}

namespace {

// Destroys the lock objects of markers that were never released by name, so that a state reset
// does not carry them over.
const rt::StateReset markers_reset("catalog: folder markers taken by name", [] { held_markers().clear(); });

}  // namespace

}  // namespace hr
