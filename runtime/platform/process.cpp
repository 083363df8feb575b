#include "runtime/platform/process.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace rt::platform {

std::optional<int> parent_pid(int pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return std::nullopt;
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "pid (comm) state ppid ...": the command name may hold blanks and parentheses, so look after the last ")".
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long ppid = -1;
    if (!(rest >> state >> ppid) || ppid < 0) return std::nullopt;
    return static_cast<int>(ppid);
}

ProcessList process_list() {
    ProcessList out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        out.ids.push_back(std::atoi(name.c_str()));
    }
    std::sort(out.ids.begin(), out.ids.end());
    for (int pid : out.ids) {
        std::error_code lec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", lec);
        if (lec || exe.empty()) continue;
        // A program replaced on disk while running is still that program: the name without the kernel's mark.
        std::string name = exe.string();
        static constexpr std::string_view kDeleted = " (deleted)";
        if (name.size() > kDeleted.size() && name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
        out.readable.push_back({pid, name});
    }
    return out;
}

}  // namespace rt::platform
