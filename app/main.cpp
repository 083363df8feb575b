// The personnel module's entry point: the start of the system's programs, then the main loop.
#include "startup/main/main.hpp"
#include "app/program_main.hpp"

int main(int argc, char** argv) {
    return app::program_main(argc, argv, "dovur", [](const rt::Value& last) -> int { hr::MAIN(last); });
}
