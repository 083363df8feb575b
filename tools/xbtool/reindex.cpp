#include "commands.hpp"

#include <cstdio>

namespace xbtool {

// Placeholder until the runtime piece behind this command lands: it says so and fails.
int cmd_reindex(const Args&) {
    std::fputs("xbtool reindex: not available in this build yet\n", stderr);
    return 2;
}

}  // namespace xbtool
