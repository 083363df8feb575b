// The data-set, department, path and module-list functions the system calls by name.
#include <optional>

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/datasets/register.hpp"
#include "startup/datasets/repair.hpp"

namespace hr {

namespace {

using namespace rt::args;

// A code block given as a filter, evaluated with its table positioned; anything but a block means the default.
Filter block_filter(const rt::Value& v) {
    // An empty Filter is the same as the default of the filter parameters, so a number, a text or
    // a missing argument all count as no filter given.
    if (!v.is_block()) return {};
    // The block is captured by initialisation, so the filter no longer refers to v, which is a
    // parameter by reference and may be gone when the rows are tested.
    return [b = v.block()] {
        rt::Value r = b->call({});
        // Only a logical false rejects the row. A block that returns a number, a text or nothing
        // accepts it, so a block run just for its side effects filters nothing out.
        return !r.is_logical() || r.logical();
    };
}

// Flags from callers may be of types other than logical: whatever rt::is_empty does not count as
// empty switches the option on.
bool not_empty(const rt::Value& v) { return !rt::is_empty(v); }

// Anything but an array gives a default record (set 0, department 0, no classes), so the callee
// cannot tell a wrong argument from a blank record. Where that difference matters, call from_value
// directly, as SETDRVRNEW below does.
DataSetRecord record_arg(const rt::Value& v) { return DataSetRecord::from_value(v).value_or(DataSetRecord{}); }

rt::Value texts(const std::vector<std::string>& list) {
    rt::Array a;
    for (const auto& s : list) a.emplace_back(s);
    return rt::Value::array(std::move(a));
}

// The data sets: the choice, the current record, the register of sets and modules.
void add_data_set_functions(rt::FunctionRegistry& r) {
    r.add("SETDRVRGET", [](Args a) {
        return rt::Value(SETDRVRGET(arg(a, 0), not_empty(arg(a, 1)), not_empty(arg(a, 2)), block_filter(arg(a, 3)),
                                    block_filter(arg(a, 4))));
    });
    r.add("POBRANIEZESTAWU", [](Args a) {
        return rt::Value(POBRANIEZESTAWU(arg(a, 0), not_empty(arg(a, 1)), not_empty(arg(a, 2)), block_filter(arg(a, 3)),
                                         block_filter(arg(a, 4))));
    });
    // Department and set go in and out: they are copied to locals, changed by the dialog and
    // written back to the caller's slots. The fifth argument is output only, since single starts
    // as false whatever was passed.
    r.add("SETDCCHOOSE", [](Args a) {
        int department = int_or(a, 0, 0), set = int_or(a, 1, 0);
        bool single = false;
        SETDCCHOOSE(department, set, block_filter(arg(a, 2)), block_filter(arg(a, 3)), single);
        // Each write back checks the argument count first, because a caller may pass fewer
        // arguments and a[n] past the end is out of range.
        if (a.size() > 0) a[0] = rt::Value::integer(department);
        if (a.size() > 1) a[1] = rt::Value::integer(set);
        if (a.size() > 4) a[4] = rt::Value(single);
        return rt::Value();
    });
    r.add("SETDCGROUP", [](Args a) {
        bool single = false;
        int n = SETDCGROUP(int_or(a, 0, 0), block_filter(arg(a, 1)), block_filter(arg(a, 2)), single);
        if (a.size() > 3) a[3] = rt::Value(single);
        return rt::Value::integer(n);
    });
    r.add("SETDCSET", [](Args a) {
        bool single = false;
        int n = SETDCSET(int_or(a, 0, 0), int_or(a, 1, 0), block_filter(arg(a, 2)), block_filter(arg(a, 3)), single);
        if (a.size() > 4) a[4] = rt::Value(single);
        return rt::Value::integer(n);
    });
    // The first two arguments are outputs only and their incoming values are not read; the
    // previous department and set come from the third and fourth.
    r.add("SETDCOLD", [](Args a) {
        int department = 0, set = 0;
        SETDCOLD(department, set, int_or(a, 2, 0), int_or(a, 3, 0));
        if (a.size() > 0) a[0] = rt::Value::integer(department);
        if (a.size() > 1) a[1] = rt::Value::integer(set);
        return rt::Value();
    });
    r.add("SETDRVRREAD", [](Args a) {
        DataSetRecord rec;
        bool ok = SETDRVRREAD(rec, int_or(a, 1, 0), int_or(a, 2, 0), arg(a, 3), block_filter(arg(a, 4)),
                              block_filter(arg(a, 5)));
        // The caller's record is replaced only on success. After a failure the first argument
        // keeps its old value, even if rec was partly filled.
        if (ok && !a.empty()) a[0] = rec.to_value();
        return rt::Value(ok);
    });
    r.add("READCONFIG", [](Args a) {
        bool found = false;
        // Without an array as second argument the check runs on the current record. Both branches
        // give a copy, so rec is independent of the current record.
        DataSetRecord rec = a.size() > 1 && arg(a, 1).is_array() ? record_arg(arg(a, 1)) : SETDRVRTAKE();
        bool ok = READCONFIG(arg(a, 0), rec, found);
        if (a.size() > 2) a[2] = rt::Value(found);
        return rt::Value(ok);
    });
    r.add("SETGETPATH", [](Args a) {
        DepartmentCodes codes;
        DataSetRecord rec;
        rec.classes = SETGETPATH(int_or(a, 0, 0), codes);
        // Asking for a set's classes by name also replaces the department codes of the whole run,
        // even when the set is not the current one.
        dataset_state().codes = codes;
        // Going through to_value gives the classes in the same DICT form as in a full record.
        // Items count from 1 and the array from 0, so item 6 is index 5. The lambda returns by
        // value, so the element is copied out before the temporary array is destroyed.
        return rec.to_value().array_items()[5];
    });
    r.add("SETDRVRPAR", [](Args a) { return SETDRVRPAR(int_or(a, 0, 0)); });
    r.add("SETDRVRTAKE", [](Args) { return SETDRVRTAKE().to_value(); });
    r.add("SETDRVRNEW", [](Args a) {
        // A non-array argument leaves the current record as it is, instead of replacing it with a
        // blank one.
        if (auto rec = DataSetRecord::from_value(arg(a, 0))) SETDRVRNEW(*rec);
        return rt::Value();
    });
    r.add("SETDRVRCLASS", [](Args a) -> rt::Value {
        bool found = false;
        const ClassEntry* c = SETDRVRCLASS(text_or(a, 0), found);
        // The found flag is written before the null check, so the caller receives it also when no
        // class entry is returned.
        if (a.size() > 1) a[1] = rt::Value(found);
        if (c == nullptr) return {};
        // The order path, number, name, code is what callers index by position, so it must stay
        // the same as in ClassEntry.
        return rt::Value::array(
            rt::Array{rt::Value(c->path), rt::Value::integer(c->number), rt::Value(c->name), rt::Value(c->code)});
    });
    // One lambda serves two names, so SETDRVRPATH and GETFILEPATH cannot drift apart.
    auto path_fn = [](Args a) {
        bool found = false;
        std::string p = SETDRVRPATH(text_or(a, 0), found);
        if (a.size() > 1) a[1] = rt::Value(found);
        return rt::Value(p);
    };
    r.add("SETDRVRPATH", path_fn);
    r.add("GETFILEPATH", path_fn);
    r.add("SETDRVRSINGLETON", [](Args a) {
        // Only a logical argument is handed on as a flag. A number or text, even 0, becomes
        // nullopt, the same as a call without arguments.
        return rt::Value(
            SETDRVRSINGLETON(arg(a, 0).is_logical() ? std::optional<bool>(arg(a, 0).logical()) : std::nullopt));
    });
    r.add("SETDRVRBUF", [](Args a) {
        // Unlike SETDRVRNEW, a non-array argument is not ignored here: a blank record is passed
        // on.
        SETDRVRBUF(record_arg(arg(a, 0)));
        return rt::Value();
    });

    r.add("READREGIST", [](Args a) {
        READREGIST(int_or(a, 0, 0));
        return rt::Value();
    });
    r.add("GETSETS", [](Args a) {
        rt::Array out;
        for (const auto& s : GETSETS(block_filter(arg(a, 0)), block_filter(arg(a, 1)))) out.push_back(s.to_value());
        return rt::Value::array(std::move(out));
    });
    r.add("CHOOSESETS", [](Args a) { return CHOOSESETS(int_or(a, 0, 0), text_or(a, 1)); });
    r.add("WCZYTAJZESTAW", [](Args a) { return rt::Value(WCZYTAJZESTAW(record_arg(arg(a, 0)))); });
    r.add("DEPTPATH", [](Args a) { return rt::Value(DEPTPATH(text_or(a, 0), text_or(a, 1))); });
    r.add("ISMOD", [](Args a) { return rt::Value(ISMOD(int_or(a, 0, 0))); });
    r.add("IDENTFA", [](Args) { return rt::Value(IDENTFA()); });
    r.add("IDENTDO", [](Args) { return rt::Value(IDENTDO()); });
    r.add("REJESTRFA", [](Args a) { return rt::Value(REJESTRFA(text_or(a, 0))); });
    r.add("REJESTRDO", [](Args a) { return rt::Value(REJESTRDO(text_or(a, 0))); });
    // SETDATA, GETMED and SQLCRTINDEX give fixed answers whatever the arguments and touch no
    // state; the names are registered so that calls to them resolve.
    r.add("SETDATA", [](Args) { return rt::Value(""); });
    r.add("GETMED", [](Args) { return rt::Value(false); });
    r.add("SQLCRTINDEX", [](Args) { return rt::Value(); });
    r.add("GETHMG", [](Args a) {
        return rt::Value(GETHMG(arg(a, 0).is_logical() ? std::optional<bool>(arg(a, 0).logical()) : std::nullopt));
    });

    r.add("SYSLIST", [](Args) {
        rt::Array out;
        for (const auto& m : SYSLIST())
            out.push_back(rt::Value::array(rt::Array{rt::Value(m.name), rt::Value::integer(m.number)}));
        return rt::Value::array(std::move(out));
    });
    // int_opt keeps a missing number apart from 0, which int_or with a default of 0 would merge.
    r.add("SYSNAME", [](Args a) { return rt::Value(SYSNAME(int_opt(a, 0))); });
    r.add("SYSCHOOSE", [](Args a) { return rt::Value::integer(SYSCHOOSE(int_or(a, 0, 0), not_empty(arg(a, 1)))); });
}

// Paths, file names and the temporary structures' texts.
void add_path_functions(rt::FunctionRegistry& r) {
    r.add("PATHSLASH", [](Args a) { return rt::Value(PATHSLASH(text_or(a, 0))); });
    r.add("SPRSCIEZKA", [](Args a) { return rt::Value(PATHSLASH(text_or(a, 0))); });
    r.add("PATHNOTSLASH", [](Args a) { return rt::Value(PATHNOTSLASH(text_or(a, 0))); });
    r.add("PATHEXIST", [](Args a) { return rt::Value(PATHEXIST(text_or(a, 0))); });
    r.add("PATHPREPARE", [](Args a) { return rt::Value(PATHPREPARE(text_or(a, 0))); });
    r.add("PATHACCESIBLE", [](Args a) { return rt::Value(PATHACCESIBLE(text_or(a, 0))); });
    // Despite its name, PATH_EXIST runs PATHACCESIBLE, not PATHEXIST, so the two similar names may
    // answer differently for the same folder.
    r.add("PATH_EXIST", [](Args a) { return rt::Value(PATHACCESIBLE(text_or(a, 0))); });
    r.add("SPR_SC", [](Args a) { return rt::Value(SPR_SC(not_empty(arg(a, 0)))); });
    r.add("DRIVENAME", [](Args a) { return rt::Value(DRIVENAME(text_or(a, 0))); });
    r.add("ISWRITEABLE", [](Args a) { return rt::Value(ISWRITEABLE(text_or(a, 0))); });
    r.add("ISREADABLE", [](Args a) { return rt::Value(ISREADABLE(text_or(a, 0))); });
    r.add("PATHDEF", [](Args) { return rt::Value(PATHDEF()); });
    r.add("PATHDIR", [](Args a) { return rt::Value(PATHDIR(int_or(a, 0, 0))); });
    r.add("PATHPASW", [](Args) { return rt::Value(PATHPASW()); });
    r.add("PATHMEM", [](Args a) { return rt::Value(PATHMEM(text_or(a, 0))); });
    r.add("PATHTODIR", [](Args a) { return texts(PATHTODIR(text_or(a, 0))); });
    r.add("EXTRACTPATH", [](Args a) { return rt::Value(EXTRACTPATH(text_or(a, 0))); });
    r.add("EXTRACTFILE", [](Args a) { return rt::Value(EXTRACTFILE(text_or(a, 0))); });
    r.add("EXTRACTNAME", [](Args a) { return rt::Value(EXTRACTNAME(text_or(a, 0))); });
    r.add("EXTRACTEXT", [](Args a) { return rt::Value(EXTRACTEXT(text_or(a, 0))); });
    r.add("PATHFILE", [](Args a) { return rt::Value(PATHFILE(text_or(a, 0), text_or(a, 1), not_empty(arg(a, 2)))); });

    r.add("CREATMPSTR", [](Args a) {
        std::vector<int> keep;
        if (arg(a, 1).is_array())
            for (const auto& v : arg(a, 1).array_items())
                if (v.is_number()) keep.push_back(static_cast<int>(v.number()) - 1);
        return rt::Value(CREATMPSTR(text_or(a, 0), keep));
    });
    r.add("CHKDUPLSTR", [](Args a) { return rt::Value(CHKDUPLSTR(text_or(a, 0), not_empty(arg(a, 1)))); });
}

}  // namespace

// The two groups register no name in common, so the order of these calls does not matter.
void register_dataset_functions(rt::FunctionRegistry& r) {
    add_data_set_functions(r);
    add_path_functions(r);
}

}  // namespace hr
