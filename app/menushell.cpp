// The menu shell: the personnel module's start-up in mode "M", then the menus of the menu script until the end
// question is answered "Tak". The EXIT procedures run on every way out.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "common/winutil.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/value.hpp"
#include "startup/errors/errorsys.hpp"
#include "startup/menushell/menu_shell.hpp"
#include "startup/program/program.hpp"
#include "startup/trace.hpp"
#include "system/system_by_name.hpp"

namespace {

void exit_procedures() {
    static bool done = false;
    if (done) return;
    done = true;
    try {
        hr::TRACE_STOP();
        hr::TR35_STOP();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "menushell: %s\n", e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    rt::fs::set_program_name(std::string(hr::kProgramName));
    try {
        // The installation's folder first: without one there is nothing to start.
        (void)rt::fs::drive_map();
        rt::Console console(std::make_unique<rt::TerminalBackend>(), std::make_shared<rt::SystemClock>());
        rt::ConsoleInstall install(console);
        hr::register_system_functions();
        hr::install_screen_services();
        hr::ERRORSYS();
        rt::set_program_end([](int status) {
            exit_procedures();
            std::exit(status);
        });
        hr::TRACE_START();
        hr::TR35START();
        const rt::Value last = argc > 1 ? rt::Value(std::string(argv[argc - 1])) : rt::Value();
        rt::end_program(hr::run_menu_shell(last));
    } catch (const std::exception& e) {
        exit_procedures();
        std::fprintf(stderr, "menushell: %s\n", e.what());
        return 1;
    }
}
