/*
 * Sets up what a program needs, runs its loop and turns the outcome into an exit status. The
 * console, the handlers and the start procedures must be in place before `run` is called; its
 * result goes to rt::end_program, whose handler closes down and exits. A standard exception takes
 * the other way out: the same closing, a message and status 1.
 */
#include "app/program_main.hpp"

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
#include "startup/errors/errorsys.hpp"
#include "startup/program/program.hpp"
#include "startup/trace.hpp"
#include "system/system_by_name.hpp"

namespace app {

namespace {

const char* g_name = "";

void exit_procedures() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a call from the other way out does nothing, even when the
    // first one failed halfway.
    done = true;
    try {
        hr::TRACE_STOP();
        hr::TR35_STOP();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", g_name, e.what());
    }
}

}  // namespace

int program_main(int argc, char** argv, const char* name, const std::function<int(const rt::Value&)>& run) {
    g_name = name;
    rt::fs::set_program_name(std::string(hr::kProgramName));
    try {
        // The installation's folder first: without one there is nothing to start.
        (void)rt::fs::drive_map();
        rt::Console console(std::make_unique<rt::TerminalBackend>(), std::make_shared<rt::SystemClock>());
        rt::ConsoleInstall install(console);
        hr::register_system_functions();
        hr::install_screen_services();
        hr::ERRORSYS();
        // std::exit does not unwind program_main's stack, so the closing procedures are called
        // here and not left to a destructor.
        rt::set_program_end([](int status) {
            exit_procedures();
            std::exit(status);
        });
        hr::TRACE_START();
        hr::TR35START();
        const rt::Value last = argc > 1 ? rt::Value(std::string(argv[argc - 1])) : rt::Value();
        rt::end_program(run(last));
    } catch (const std::exception& e) {
        exit_procedures();
        std::fprintf(stderr, "%s: %s\n", g_name, e.what());
        return 1;
    }
    return 0;
}

}  // namespace app
