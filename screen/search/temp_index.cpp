/*
 * Builds index files over the current work area and removes them again. One path creates a
 * uniquely named file and hands its native path to the work area's order_create; the other builds
 * under a name the caller gives. Both return their result by name or flag, and drop_index undoes a
 * build by closing the order and erasing the file.
 */
#include "screen/search/temp_index.hpp"

#include <system_error>

#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr::search {

int MAXWORKAREA() {
    auto& ws = rt::dbf::Workspace::instance();
    // Counting down makes the first used area the highest: with 1 and 7 open the result is 7.
    for (int n = rt::dbf::kMaxAreas; n >= 1; --n)
        if (ws.area(n).used()) return n;
    return 0;
}

std::string create_temp_index(const rt::dbf::IndexSpec& spec) {
    rt::fs::TempFile file = rt::fs::make_temp_file("", "$ft", ".ntx");
    std::string name = file.name();
    file.fd().close();
    try {
        rt::dbf::Workspace::instance().current().order_create(file.native().string(), spec);
    } catch (...) {
        // Closes the order if the failed build had already attached it, then erases the file.
        drop_index(name);
        throw;
    }
    file.keep();
    return name;
}

std::string CRTTMPIND(const rt::dbf::IndexSpec& spec) {
    try {
        rt::ProtectedSection guard;
        return create_temp_index(spec);
    } catch (const rt::Error&) {
        return "";
    }
}

bool DOCRTINDEX(const std::string& file, const rt::dbf::IndexSpec& spec) {
    try {
        rt::ProtectedSection guard;
        std::filesystem::path native = rt::fs::native_path(file);
        rt::dbf::Workspace::instance().current().order_create(native.string(), spec);
    } catch (const rt::Error&) {
        return false;
    }
    return true;
}

void drop_index(const std::string& file) {
    if (file.empty()) return;
    std::error_code ec;
    std::filesystem::path native;
    try {
        rt::ProtectedSection guard;
        native = rt::fs::native_path(file);
    } catch (const rt::Error&) {
        return;
    }
    auto& wa = rt::dbf::Workspace::instance().current();
    if (wa.used()) {
        // Orders are numbered from 1 and matched by file identity, so a differently spelled path
        // still matches. The loop stops after closing, since the list has changed.
        for (std::size_t i = 1; i <= wa.order_count(); ++i)
            if (std::filesystem::equivalent(wa.order_path(static_cast<int>(i)), native, ec)) {
                wa.order_close(wa.order_path(static_cast<int>(i)));
                break;
            }
    }
    rt::fs::erase_file(file, ec);
}

}  // namespace hr::search
