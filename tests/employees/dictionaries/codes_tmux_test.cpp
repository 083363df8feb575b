// The insurance register in the real program in a real terminal on a demo installation: reached from the menus,
// the insurance titles filled with Ctrl+F3 (a second time adding nothing), and what the table holds afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "runtime/dbf/workarea.hpp"
#include "support/test_support.hpp"
#include "support/tmux.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Tmux;

class CodesProgram : public ::testing::Test {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(testsupport::have_tmux(), "tmux");
        HR_REQUIRE_PROGRAM(testsupport::program_built("dovur"), "dovur");
        HR_REQUIRE_PROGRAM(testsupport::program_built("hrinstall"), "hrinstall");
        testsupport::write_bytes(dir / "pw", "Tajne123\n");
        const auto r =
            testsupport::run_command("DOVUR_REGISTRY='" + registry() + "' " + bin("hrinstall") + " --root '" + root() +
                                     "' --password-file '" + (dir / "pw").string() + "' </dev/null >/dev/null 2>&1");
        ASSERT_EQ(r.status, 0);
        fs::create_directories(work());
    }
    std::string root() const { return (dir / "root").string(); }
    std::string registry() const { return (dir / "registry.ini").string(); }
    fs::path work() const { return dir / "work"; }
    static std::string bin(const std::string& name) { return std::string(HR_BIN_DIR) + "/" + name; }
    bool start(Tmux& t) {
        const std::string cmd = "cd " + work().string() + " && LANG=C.UTF-8 DOVUR_ROOT=" + root() +
                                " DOVUR_REGISTRY=" + registry() + " " + bin("dovur") + "; echo $? > " +
                                (dir / "status").string() + "; sleep 30";
        return t.start(cmd);
    }
    int status() {
        for (int i = 0; i < 100; ++i) {
            if (fs::exists(dir / "status")) {
                const std::string s = testsupport::read_bytes(dir / "status");
                if (!s.empty()) return std::stoi(s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    // The code table the installation made (in its data set's folder).
    fs::path kody() const {
        for (const auto& e : fs::recursive_directory_iterator(dir / "root"))
            if (e.path().filename() == "KODY.DBF" || e.path().filename() == "kody.dbf") return e.path();
        return {};
    }
    int type_rows(int type) {
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(450, kody().string(), "K_READ", {});
        auto& wa = ws.area(450);
        int n = 0;
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (!wa.deleted() && static_cast<int>(wa.get("TYPKO").number()) == type) ++n;
        ws.close(450);
        return n;
    }

    testsupport::TempDir dir;
};

TEST_F(CodesProgram, InsuranceTitlesFilledFromTheMenus) {
    Tmux t("codes_e2e");
    ASSERT_TRUE(start(t));
    ASSERT_TRUE(t.wait_for("Podaj identyfikator użytkownika")) << t.pane();
    t.keys("ADMIN Enter");
    ASSERT_TRUE(t.wait_for("podaj hasło")) << t.pane();
    t.keys("Tajne123 Enter");
    ASSERT_TRUE(t.wait_for("A Administracja")) << t.pane();
    t.keys("A", 400);
    ASSERT_TRUE(t.wait_for("7 Obsługa kodów systemu")) << t.pane();
    t.keys("7", 400);
    ASSERT_TRUE(t.wait_for("Z Kody ZUS")) << t.pane();
    t.keys("Z", 400);
    ASSERT_TRUE(t.wait_for("1 Kody tytułu ubezpieczenia")) << t.pane();
    t.keys("1", 400);
    ASSERT_TRUE(t.wait_for("KODY TYTUŁÓW UBEZPIECZEŃ")) << t.pane();

    t.keys("C-F3", 400);
    ASSERT_TRUE(t.wait_for("Czy uzupełnić kody Tytułów Ubezpieczeń")) << t.pane();
    t.keys("T", 1500);
    ASSERT_TRUE(t.wait_for("0110          UMOWA O PRACĘ", 10000)) << t.pane();
    EXPECT_EQ(type_rows(21), 93);

    t.keys("C-F3", 400);
    ASSERT_TRUE(t.wait_for("Czy uzupełnić kody Tytułów Ubezpieczeń")) << t.pane();
    t.keys("T", 1500);
    ASSERT_TRUE(t.wait_for("0110          UMOWA O PRACĘ", 10000)) << t.pane();
    EXPECT_EQ(type_rows(21), 93);

    // Out of the register and the menus, then the end of work.
    for (int i = 0; i < 6 && !t.wait_for("Koniec pracy modułu", 300); ++i) t.keys("Escape", 400);
    ASSERT_TRUE(t.wait_for("Koniec pracy modułu")) << t.pane();
    t.keys("T");
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(type_rows(21), 93);
}

}  // namespace
