// The personnel module's entry point.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // The start-up subsystem (login, data sets, menus) is not built yet; say so plainly instead of pretending.
    std::string last = argc > 1 ? argv[argc - 1] : "";
    std::puts("DOVUR - SYSTEM KADROWY 850.002");
    std::puts("The start-up, login and menus are not built yet: this build holds the platform layer only.");
    std::puts("See README.md for what exists and how to run its tests and tools.");
    (void)last;
    return 0;
}
