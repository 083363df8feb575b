// The real program on a demo installation, for the tests that drive it in a terminal: hrinstall makes the
// installation in a temporary folder, the program runs in a tmux pane from a working folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"
#include "support/test_support.hpp"
#include "support/tmux.hpp"

namespace testsupport {

class DemoProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(have_tmux(), "tmux");
        HR_REQUIRE_PROGRAM(program_built("dovur"), "dovur");
        HR_REQUIRE_PROGRAM(program_built("hrinstall"), "hrinstall");
        write_bytes(dir / "pw", password() + "\n");
        const auto r = run_command("DOVUR_REGISTRY='" + registry() + "' " + bin("hrinstall") + " --root '" + root() +
                                   "' --password-file '" + (dir / "pw").string() + "' </dev/null >/dev/null 2>&1");
        ASSERT_EQ(r.status, 0);
        std::filesystem::create_directories(work());
    }

    static std::string password() { return "Tajne123"; }
    std::string root() const { return (dir / "root").string(); }
    std::string registry() const { return (dir / "registry.ini").string(); }
    std::filesystem::path work() const { return dir / "work"; }
    std::filesystem::path inst(const std::string& name) const { return dir / "root" / "C" / "TQ" / "INSTAL" / name; }
    static std::string bin(const std::string& name) { return std::string(HR_BIN_DIR) + "/" + name; }

    // Starts the program; its exit status goes to the file "status" of the temporary folder.
    bool start(Tmux& t, const std::string& args = {}) {
        const std::string cmd = "cd " + work().string() + " && LANG=C.UTF-8 DOVUR_ROOT=" + root() +
                                " DOVUR_REGISTRY=" + registry() + " " + bin("dovur") + " " + args + "; echo $? > " +
                                (dir / "status").string() + "; sleep 30";
        std::filesystem::remove(dir / "status");
        return t.start(cmd);
    }
    // The exit status once the program has ended (-1 when it has not within the time).
    int status() {
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(dir / "status")) {
                const std::string s = read_bytes(dir / "status");
                if (!s.empty()) return std::stoi(s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    bool ended() const { return std::filesystem::exists(dir / "status") && !read_bytes(dir / "status").empty(); }
    // Logs in as ADMIN and waits for the main menu.
    void login(Tmux& t, bool type_ident = true) {
        ASSERT_TRUE(t.wait_for("Podaj identyfikator użytkownika")) << t.pane();
        t.keys(type_ident ? "ADMIN Enter" : "Enter");
        ASSERT_TRUE(t.wait_for("podaj hasło")) << t.pane();
        t.keys(password() + " Enter");
    }
    // Esc to the end question, "Tak": the program ends with status 0.
    void quit(Tmux& t) {
        for (int i = 0; i < 8 && t.pane().find("Koniec pracy modułu DOVUR ?") == std::string::npos; ++i)
            t.keys("Escape", 400);
        ASSERT_TRUE(t.wait_for("Koniec pracy modułu DOVUR ?")) << t.pane();
        t.keys("T");
        EXPECT_EQ(status(), 0);
    }

    // The demo's folder of HR tables.
    std::string data() const { return (dir / "root" / "C" / "TQ" / "KADPLA").string() + "/"; }
    using Row = std::vector<std::pair<std::string, rt::Value>>;
    // Appends rows to a table of that folder before the program starts, its indexes (tag file names) kept.
    void append(const std::string& table, const std::vector<std::string>& indexes, const std::vector<Row>& rows) const {
        // The index keys are evaluated through the work-area functions.
        if (!rt::functions().contains("RECNO")) rt::dbf::install_workareas();
        auto& ws = rt::dbf::Workspace::instance();
        const std::string folder = data();
        ws.use(450, folder + table, "T", {});
        auto& wa = ws.area(450);
        for (const auto& ix : indexes) wa.order_add(folder + ix + ".NTX");
        for (const Row& r : rows) {
            ASSERT_TRUE(wa.append_blank());
            for (const auto& [name, v] : r) wa.put(std::string_view(name), v);
            wa.commit();
            wa.unlock_all();
        }
        ws.close(450);
    }

    TempDir dir;
};

}  // namespace testsupport
