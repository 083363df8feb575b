#include "commands.hpp"

#include "runtime/dbf/workarea.hpp"
#include "system/system_by_name.hpp"

#include <cstdio>

namespace xbtool {

// verify TABLE.DBF FILE.NTX...: every index against the table; exit 0 when all are consistent, 1 with the first
// fault otherwise.
int cmd_verify(const Args& args) {
    if (args.size() < 2) {
        std::fputs("usage: xbtool verify TABLE.DBF FILE.NTX...\n", stderr);
        return 2;
    }
    // An index may be keyed with any of the system's pure functions (SSS ...).
    hr::register_system_functions();
    auto& ws = rt::dbf::Workspace::instance();
    ws.use(1, args[0], "", {rt::dbf::OpenMode::Shared, true});
    auto& wa = ws.area(1);
    for (std::size_t i = 1; i < args.size(); ++i) wa.order_add(args[i]);
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (auto fault = wa.verify_order(static_cast<int>(i))) {
            std::fprintf(stderr, "xbtool verify: %s\n", fault->c_str());
            return 1;
        }
    }
    std::printf("%u records, %zu index file(s) consistent\n", wa.reccount(), args.size() - 1);
    return 0;
}

}  // namespace xbtool
