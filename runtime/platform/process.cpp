#include "runtime/platform/process.hpp"

#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace rt::platform
