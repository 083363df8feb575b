// A scratch installation root for a benchmark's data: a folder of its own under the temporary folder, made the path
// layer's root, and removed with the tables closed first when the data goes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"

namespace benchsupport {

struct ScratchRoot {
    std::filesystem::path root;
    explicit ScratchRoot(const std::string& name)
        : root(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(root);
        rt::fs::set_root(std::filesystem::absolute(root));
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    ~ScratchRoot() {
        rt::dbf::Workspace::instance().close_all();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace benchsupport
