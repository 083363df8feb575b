// The personnel module's entry point.
#include "common/winutil.hpp"

#include <cstdio>
#include <string>

#include "runtime/fs/paths.hpp"

int main() {
    rt::fs::set_program_name(std::string(hr::kProgramName));
    // The start-up (login, data sets, menus) does not run from here yet: the program says what this build holds.
    std::printf("DOVUR - SYSTEM KADROWY %.*s\n", int(hr::kProgramVersion.size()), hr::kProgramVersion.data());
    std::puts("Start-up, login and the menus are not built yet: this build holds the platform layer,");
    std::puts("the screen toolkit's first parts and the tools (build/release/bin/xbtool, condemo).");
    return 0;
}
