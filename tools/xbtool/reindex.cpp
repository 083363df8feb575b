#include "commands.hpp"

#include "runtime/dbf/workarea.hpp"
#include "system/system_by_name.hpp"

#include <cstdio>

namespace xbtool {

// reindex TABLE.DBF FILE.NTX...: builds each index file again from its own key, FOR condition and flags. The table
// is opened exclusively, so nobody else may hold it.
int cmd_reindex(const Args& args) {
    if (args.size() < 2) {
        std::fputs("usage: xbtool reindex TABLE.DBF FILE.NTX...\n", stderr);
        return 2;
    }
    // An index may be keyed with any of the system's pure functions (SSS ...).
    hr::register_system_functions();
    auto& ws = rt::dbf::Workspace::instance();
    ws.use(1, args[0], "", {rt::dbf::OpenMode::Exclusive, false});
    auto& wa = ws.area(1);
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Read from the header rather than opened: a damaged file is rebuilt too.
        rt::dbf::IndexSpec spec = rt::dbf::read_index_spec(args[i]);
        wa.order_create(args[i], spec);
    }
    ws.close_all();
    std::printf("%zu index file(s) rebuilt\n", args.size() - 1);
    return 0;
}

}  // namespace xbtool
