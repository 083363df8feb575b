// The start every dictionary register shares (the code lists, the form catalogue, the countries, the tax offices,
// the calendar): the register's code under the names the engine and the stored texts read (NZ, NT, ZB, ZBS),
// GO_TOP, "F-spec" as the register group's special-function menu, the print and preview blocks of "Wydrukuj", the
// hot keys the register adds kept for its run only, and its callbacks registered on first use. The caller opens
// and positions its table, adds its own keys and PRIVATEs, then runs the engine:
//     DictionaryRegister reg(c, "KR", country_register(), [](bool preview) { PRINTKRAJE(preview); });
//     reg.run({.top = 6, .left = 1, .bottom = 20, .right = 78, .area = Value::integer(area), .help_names = {...}});
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/console/console.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"

namespace hr {

class DictionaryRegister {
public:
    // The print (preview false) or preview of "Wydrukuj"; none: the personnel print dispatcher GOPRINT(code,
    // preview), or "Ta funkcja nie jest jeszcze dostępna" while it is not there.
    using Print = std::function<void(bool preview)>;

    DictionaryRegister(rt::Console& c, std::string code, std::shared_ptr<RegisterCallbacks> callbacks,
                       Print print = {});
    DictionaryRegister(const DictionaryRegister&) = delete;
    DictionaryRegister& operator=(const DictionaryRegister&) = delete;

    // A PRIVATE of the register's own, for its run.
    void declare(std::string_view name, rt::Value value);
    // The engine over the register until the user leaves it (`args` take the register's code).
    void run(RegisterArgs args) const;

private:
    std::string code_;
    rt::PrivateScope privates_;
    HotKeysKept keys_;
};

}  // namespace hr
