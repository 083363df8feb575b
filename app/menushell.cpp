// The menu shell: the personnel module's start-up in mode "M", then the menus of the menu script until the end
// question is answered "Tak".
#include "app/program_main.hpp"
#include "startup/main/main.hpp"

int main(int argc, char** argv) {
    return app::program_main(argc, argv, "menushell", [](const rt::Value& last) { return hr::run_menu_shell(last); });
}
