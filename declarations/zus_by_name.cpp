// The insurance forms by name: the runs, and the fill functions, dialogs and block writers over the values of the
// run in progress.
#include "declarations/zus_by_name.hpp"

#include "declarations/zus_dialogs.hpp"
#include "declarations/zus_runs.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/args.hpp"

namespace hr {

namespace {

using rt::Value;
using namespace rt::args;

// Gives the argument's own items, not a copy, so what is written through the reference lands in
// the caller's array. Anything but an array goes to bad_args() under the name `fn`.
rt::Array& array_arg(Args a, std::size_t i, const char* fn) {
    const Value& v = arg(a, i);
    if (!v.is_array()) bad_args(fn, a);
    return v.array_items();
}

Value member_value(const ZcnaMember& m) {
    rt::Array items;
    for (int i = 1; i <= ZcnaMember::size; ++i) items.emplace_back(m[i]);
    return Value::array(std::move(items));
}

std::vector<ZcnaMember> members_of(const rt::Array& list, const char* fn, Args a) {
    std::vector<ZcnaMember> out;
    for (const Value& v : list) {
        if (!v.is_array()) bad_args(fn, a);
        // An inner array that is too short leaves the remaining texts as a new member has them,
        // surplus items are ignored, and an item that is not text becomes an empty one.
        ZcnaMember m;
        const rt::Array& items = v.array_items();
        for (int i = 1; i <= ZcnaMember::size && i <= static_cast<int>(items.size()); ++i) {
            const Value& it = items[static_cast<std::size_t>(i - 1)];
            // Members count their texts from 1, arrays from 0.
            m[i] = it.is_text() ? it.text() : std::string();
        }
        out.push_back(std::move(m));
    }
    return out;
}

void put_members(rt::Array& list, const std::vector<ZcnaMember>& members) {
    // Refilled in place so that the caller's array shows the result; the inner arrays are new
    // ones.
    list.clear();
    for (const auto& m : members) list.push_back(member_value(m));
}

// Appends to the caller's lines array.
template <class F>
Value appending(Args a, std::size_t at, const char* fn, F f) {
    // The array is checked before `f` runs and the lines are gathered apart, so a writer that
    // throws leaves the caller's array as it was.
    rt::Array& to = array_arg(a, at, fn);
    KeduLines lines;
    f(lines);
    for (auto& l : lines) to.emplace_back(std::move(l));
    return Value();
}

}  // namespace

void register_zus_functions(rt::FunctionRegistry& r) {
    r.add("ZUSZUA", [](Args a) {
        // Only the presence of the argument counts: a logical false passes true as well.
        ZUSZUA(rt::console(), !arg(a, 0).is_nil());
        return Value();
    });
    r.add("ZUSZZA", [](Args) {
        ZUSZZA(rt::console());
        return Value();
    });
    r.add("ZUSZWUA", [](Args) {
        ZUSZWUA(rt::console());
        return Value();
    });
    r.add("ZUSZCNA", [](Args) {
        ZUSZCNA(rt::console());
        return Value();
    });

    r.add("WYPELZUA0", [](Args) {
        // The run is looked up at each call, not at registration, so one registered function
        // serves whichever run is in progress.
        WYPELZUA0(current_zus_run().zua);
        return Value();
    });
    r.add("WYPELZUA", [](Args a) {
        WYPELZUA(current_zus_run().zua, logical_or(a, 0, false));
        return Value();
    });
    r.add("WYPELZZA", [](Args) {
        WYPELZZA(current_zus_run().zza);
        return Value();
    });
    r.add("WYPELZWUA", [](Args) {
        WYPELZWUA(current_zus_run().zwua);
        return Value();
    });
    r.add("WYPELZCNA", [](Args a) {
        std::vector<std::uint32_t> records;
        for (const Value& v : array_arg(a, 0, "WYPELZCNA")) {
            // Record numbers start at 1; the cast below cuts a fraction, so 12.7 reads record 12.
            if (!v.is_number() || v.number() < 1) bad_args("WYPELZCNA", a);
            records.push_back(static_cast<std::uint32_t>(v.number()));
        }
        rt::Array& list = array_arg(a, 1, "WYPELZCNA");
        ZusRun& run = current_zus_run();
        // Two overloads: this one fills the form, the next gives the members of the records, kept
        // in the run and copied to `list`.
        WYPELZCNA(run.zcna);
        run.members = WYPELZCNA(records);
        put_members(list, run.members);
        return Value();
    });

    r.add("DANEZUA", [](Args a) {
        ZusRun& run = current_zus_run();
        bool flag = logical_or(a, 1, run.identifier);
        const bool ok = DANEZUA(rt::console(), run.zua, logical_or(a, 0, true), flag);
        // A cancelled dialog leaves `flag` as it went in, so it is stored without looking at `ok`.
        run.identifier = flag;
        if (a.size() > 1) a[1] = Value(flag);
        return Value(ok);
    });
    r.add("DANEZZA", [](Args) { return Value(DANEZZA(rt::console(), current_zus_run().zza)); });
    r.add("DANEZWUA", [](Args) { return Value(DANEZWUA(rt::console(), current_zus_run().zwua)); });
    r.add("DANEZCNA", [](Args a) {
        rt::Array& list = array_arg(a, 0, "DANEZCNA");
        ZusRun& run = current_zus_run();
        // The caller's array replaces the run's members before the dialog, and is written back
        // even after a cancel, each member then at full length.
        run.members = members_of(list, "DANEZCNA", a);
        const bool ok = DANEZCNA(rt::console(), run.zcna, run.members);
        put_members(list, run.members);
        return Value(ok);
    });

    r.add("FORMZUAXML", [](Args a) {
        return appending(a, 0, "FORMZUAXML", [](KeduLines& l) { FORMZUAXML(current_zus_run().zua, l); });
    });
    r.add("FORMZZAXML", [](Args a) {
        return appending(a, 0, "FORMZZAXML", [](KeduLines& l) { FORMZZAXML(current_zus_run().zza, l); });
    });
    r.add("FORMZWUAXML", [](Args a) {
        return appending(a, 0, "FORMZWUAXML", [](KeduLines& l) { FORMZWUAXML(current_zus_run().zwua, l); });
    });
    r.add("FORMZCNAXML", [](Args a) {
        // The members come from the second argument, while the form comes from the run.
        const std::vector<ZcnaMember> members = members_of(array_arg(a, 1, "FORMZCNAXML"), "FORMZCNAXML", a);
        return appending(a, 0, "FORMZCNAXML",
                         [&members](KeduLines& l) { FORMZCNAXML(current_zus_run().zcna, members, l); });
    });

    install_zus_block_writers();
}

}  // namespace hr
