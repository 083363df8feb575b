// The personnel module's entry point.
#include "common/winutil.hpp"

#include <cstdio>
#include <string>

int main() {
    // The start-up subsystem (login, data sets, menus) is not built yet; say so plainly instead of pretending.
    std::printf("DOVUR - SYSTEM KADROWY %.*s\n", int(hr::kProgramVersion.size()), hr::kProgramVersion.data());
    std::puts("Start-up, login and the menus are not built yet: this build holds the platform layer,");
    std::puts("the screen toolkit's first parts and the tools (build/release/bin/xbtool, condemo).");
    return 0;
}
