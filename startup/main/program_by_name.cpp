// The program's identity, start-up and small start-up helpers, callable by name.
#include "runtime/xbase/args.hpp"
#include "startup/identity.hpp"
#include "startup/main/main.hpp"
#include "startup/program/program.hpp"

namespace hr {

// Each entry turns the argument list into the types its C++ function takes and wraps the result in
// a Value. Where a number is expected, arg() is asked for the type first and a[i] is read after
// that, so a missing or wrongly typed argument gives the default instead of a failed access.
void register_program_functions(rt::FunctionRegistry& r) {
    using namespace rt::args;
    using rt::Value;
    // Adapts functions without a result: the call is made for its effect and the caller gets NIL,
    // since an entry has to return a Value.
    auto nil = [](auto f) {
        return [f](Args a) {
            f(a);
            return Value();
        };
    };
    // The item is passed by reference, so a text argument changes the identity for the rest of the
    // run, and later readers such as the main menu's title see it.
    r.add("GCFGNS", [](Args a) { return Value(identity_item(module_identity().ns, arg(a, 0))); });
    r.add("GCFGNSS", [](Args a) { return Value(identity_item(module_identity().nss, arg(a, 0))); });
    r.add("GCFGNSSS", [](Args a) { return Value(identity_item(module_identity().nsss, arg(a, 0))); });
    r.add("GCFGNSSSS", [](Args a) { return Value(identity_item(module_identity().nssss, arg(a, 0))); });
    r.add("GCFGVER", [](Args a) { return Value(identity_item(module_identity().ver, arg(a, 0))); });
    r.add("GCFGINTERNAL", [](Args a) { return Value(identity_item(module_identity().internal, arg(a, 0))); });
    r.add("GCFGDATETIME", [](Args a) { return Value(identity_item(module_identity().datetime, arg(a, 0))); });
    // The library's version and date are constants, so arguments are ignored and nothing can be
    // set.
    r.add("GCFGLIBINTERNAL", [](Args) { return Value(std::string(kLibInternal)); });
    r.add("GCFGLIBDATETIME", [](Args) { return Value(std::string(kLibDateTime)); });
    r.add("MIESIAC", [](Args a) { return Value(MIESIAC(arg(a, 0))); });

    // The return type is written out because MAIN doesn't return: without it the lambda would be
    // deduced as void.
    r.add("MAIN", [](Args a) -> Value { MAIN(arg(a, 0)); });
    r.add("STARTER", [](Args a) {
        // 6 is the module number run_main and run_menu_shell pass as well.
        return Value(STARTER(arg(a, 0).is_number() ? static_cast<int>(a[0].number()) : 6, arg(a, 1), arg(a, 2)));
    });
    r.add("SAMBA", nil([](Args a) { SAMBA(arg(a, 0)); }));
    r.add("USTAWPARA", nil([](Args) { USTAWPARA(); }));
    r.add("KONIECPRACY", [](Args) { return Value(KONIECPRACY()); });
    r.add("GETWINPROPERTY", [](Args a) { return GETWINPROPERTY(text_or(a, 0)); });
    r.add("SETWINPROPERTY", [](Args a) { return Value(SETWINPROPERTY(text_or(a, 0))); });
    r.add("CHECKREG", nil([](Args) { CHECKREG(); }));
    r.add("GETARCHOS", [](Args) { return Value::integer(GETARCHOS()); });
    r.add("STARTREJMOD", nil([](Args) { STARTREJMOD(); }));
    r.add("ENDREJMOD", nil([](Args) { ENDREJMOD(); }));
    r.add("USTAW_SETPRN", [](Args a) { return Value(USTAW_SETPRN(arg(a, 0), arg(a, 1))); });
    r.add("INFOPROGRAMU", nil([](Args) { INFOPROGRAMU(); }));
    r.add("GCFGINFO", nil([](Args) { GCFGINFO(); }));
    r.add("USTMEMO", nil([](Args) { USTMEMO(); }));
    r.add("FPRNVIEWPRN", nil([](Args) { FPRNVIEWPRN(); }));
    r.add("FGDZIE", [](Args a) { return Value(FGDZIE(text_or(a, 0))); });
    r.add("QUITPROGRAM", [](Args) -> Value { QUITPROGRAM(2); });
    r.add("KBDSLEEP", nil([](Args a) { KBDSLEEP(arg(a, 0).is_number() ? a[0].number() : 0); }));
    r.add("UZYT", nil([](Args) { UZYT(); }));
    r.add("INVER", nil([](Args a) {
              // The first two arguments become 0 unless they are numbers; a fraction is cut off by
              // the cast.
              INVER(arg(a, 0).is_number() ? static_cast<int>(a[0].number()) : 0,
                    arg(a, 1).is_number() ? static_cast<int>(a[1].number()) : 0, text_or(a, 2));
          }));
    r.add("KOMWYB", nil([](Args) { KOMWYB(); }));
    r.add("DOUSB", nil([](Args) { DOUSB(); }));
    r.add("F_ZEWN", [](Args a) { return Value(F_ZEWN(text_or(a, 0), text_or(a, 1))); });
    r.add("REJLOG2CSV", nil([](Args) { REJLOG2CSV(); }));
    r.add("GETLOGFILE", [](Args) {
        rt::Array files;
        for (const std::string& f : GETLOGFILE()) files.emplace_back(f);
        return Value::array(std::move(files));
    });
    r.add("CNV2CSV", [](Args a) { return Value(CNV2CSV(text_or(a, 0))); });
    // No caller in this module starts a register window on a thread of its own.
    r.add("CHECKMTEWID", [](Args) {
        // With no register window open the result is an empty array, not NIL.
        rt::Array titles;
        for (const std::string& t : CHECKMTEWID()) titles.emplace_back(t);
        return Value::array(std::move(titles));
    });
}

}  // namespace hr
