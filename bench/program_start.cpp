// The program's start on a demo installation (made by hrinstall beside this program) and a headless console: from
// the start to the login form, and from the login to the main menu (data-set choice, parameter stores, the menu
// drawn) without the password check, each in this process; and the program itself started to its login box, in a
// process of its own. Each should stay well under 0.1 s of CPU.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/opener.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/main/main.hpp"
#include "startup/menus/menus.hpp"
#include "startup/program/program.hpp"
#include "startup/state.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"
#include "system/system_by_name.hpp"

namespace {

namespace fs = std::filesystem;

// A demo installation in a temporary folder, removed at the end.
class Demo {
public:
    Demo() {
        dir_ = fs::temp_directory_path() / ("bench-start-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "pw") << "Tajne123\n";
        const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "hrinstall";
        const std::string cmd = "DOVUR_REGISTRY='" + (dir_ / "reg.ini").string() + "' '" + tool.string() +
                                "' --root '" + (dir_ / "root").string() + "' --password-file '" +
                                (dir_ / "pw").string() + "' >/dev/null 2>&1 </dev/null";
        ok_ = std::system(cmd.c_str()) == 0;
        rt::fs::set_root(dir_ / "root");
        rt::fs::make_dirs("C:\\WORK");
        rt::fs::change_dir("C:\\WORK");
        rt::platform::set_registry_file(dir_ / "reg.ini");
        hr::register_system_functions();
    }
    ~Demo() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    std::string root() const { return (dir_ / "root").string(); }
    std::string registry() const { return (dir_ / "reg.ini").string(); }
    // The program's working folder (WORK on drive C of the installation).
    std::string work() const { return (dir_ / "root" / "C" / "WORK").string(); }

private:
    fs::path dir_;
    bool ok_ = false;
};

Demo& demo() {
    static Demo d;
    return d;
}

// Whether the screen shows a text (UTF-8).
bool shows(rt::HeadlessConsole& hc, const std::string& text) {
    for (int r = 0; r < hc->screen_rows(); ++r)
        if (hc->screen_text(r).find(text) != std::string::npos) return true;
    return false;
}

// A fresh process's start-up state (the functions stay registered).
void fresh_state() {
    rt::dbf::Workspace::instance().close_all();
    rt::memvars().clear();
    hr::reset_startup_state();
    hr::reset_dataset_state();
    hr::reset_store_caches();
    hr::SETKBUFFER("");
    rt::settings().century = false;
}

void BM_StartToLoginForm(benchmark::State& state) {
    if (!demo().ok()) {
        state.SkipWithError("hrinstall failed");
        return;
    }
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    int waited = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_state();
        state.ResumeTiming();
        // The login form is the first thing that waits for a key: the script is empty, so the wait ends the run.
        try {
            hr::STARTER(6, rt::Value(""), rt::Value());
        } catch (const rt::InputExhausted&) {
            ++waited;
        }
    }
    if (waited != static_cast<int>(state.iterations()) || !shows(hc, "SYSTEM KADROWY"))
        state.SkipWithError("the start did not reach the login form");
}
BENCHMARK(BM_StartToLoginForm)->Unit(benchmark::kMillisecond)->Iterations(20);

// The program itself started on a terminal of its own (a pseudo-terminal) until the login box shows ("Aktualna
// data"), then killed: the CPU time of that process (loading and relocating its libraries, the functions made
// callable by name, the start-up to the box) is the iteration's time.
void BM_ProgramStartToLoginBox(benchmark::State& state) {
    if (!demo().ok()) {
        state.SkipWithError("hrinstall failed");
        return;
    }
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "dovur";
    for (auto _ : state) {
        int fd = -1;
        const pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
        if (pid == 0) {
            setenv("DOVUR_ROOT", demo().root().c_str(), 1);
            setenv("DOVUR_REGISTRY", demo().registry().c_str(), 1);
            setenv("TERM", "xterm", 1);
            setenv("LANG", "C.UTF-8", 1);
            if (chdir(demo().work().c_str()) != 0) _exit(126);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string seen;
        char buf[4096];
        bool shown = false;
        while (!shown) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) break;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
            shown = seen.find("Aktualna data") != std::string::npos;
        }
        // on the processor in all, in nanoseconds
        double ns = 0;
        std::ifstream(fs::path("/proc") / std::to_string(pid) / "schedstat") >> ns;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(fd);
        if (!shown) {
            state.SkipWithError("no login box");
            return;
        }
        state.SetIterationTime(ns / 1e9);
    }
}
BENCHMARK(BM_ProgramStartToLoginBox)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_LoginToMainMenu(benchmark::State& state) {
    if (!demo().ok()) {
        state.SkipWithError("hrinstall failed");
        return;
    }
    rt::HeadlessConsole hc;
    rt::ConsoleInstall install(hc.console());
    for (auto _ : state) {
        state.PauseTiming();
        fresh_state();
        try {
            hr::STARTER(6, rt::Value("H"), rt::Value());
        } catch (const rt::InputExhausted&) {}
        hr::LoggedUser admin;
        admin.ident = "ADMIN";
        admin.name = "Administrator";
        admin.rights = std::string(25, '0');
        hr::H_SETGET(admin);
        hr::USER_SYSTEM(6);
        state.ResumeTiming();
        hr::SETDRVRGET(rt::Value("00_ZA2"), true, false);
        hr::USTAWPARA();
        try {
            hr::M_MAIN(true, -1, 0, 0);
        } catch (const rt::InputExhausted&) {}
    }
    if (!shows(hc, "0 Zakończenie pracy modułu")) state.SkipWithError("no main menu");
}
BENCHMARK(BM_LoginToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
