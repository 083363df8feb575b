// The real program on a demo installation, for the tests that drive it in a terminal: hrinstall makes the
// installation in a temporary folder, the program runs in a tmux pane from a working folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalog/catalog_rows.hpp"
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
        HR_REQUIRE_PROGRAM(program_built("xbtool"), "xbtool");
        write_bytes(dir / "pw", password() + "\n");
        const auto r = run_command("DOVUR_REGISTRY='" + registry() + "' " + bin("hrinstall") + " --root '" + root() +
                                   "' --password-file '" + (dir / "pw").string() + "'" + (bare() ? " --bare" : "") +
                                   " </dev/null >/dev/null 2>&1");
        ASSERT_EQ(r.status, 0);
        std::filesystem::create_directories(work());
    }

    // The tests that add the codes and calendar they need use an installation without the demo's lists.
    virtual bool bare() const { return true; }
    static std::string password() { return "Tajne123"; }
    std::string root() const { return (dir / "root").string(); }
    std::string registry() const { return (dir / "registry.ini").string(); }
    std::filesystem::path work() const { return dir / "work"; }
    std::filesystem::path inst(const std::string& name) const { return dir / "root" / "C" / "TQ" / "INSTAL" / name; }
    static std::string bin(const std::string& name) { return testsupport::program_dir() + "/" + name; }

    // Starts the program (in a terminal of cols x rows, with more environment variables `env`, "NAME=value ...",
    // under a `wrapper` command when one is given, e.g. faketime; the command goes to tmux in single quotes);
    // its exit status goes to the file "status" of the temporary folder.
    bool start(Tmux& t, const std::string& args = {}, int cols = 80, int rows = 25, const std::string& env = {},
               const std::string& wrapper = {}) {
        const std::string cmd = "cd " + work().string() + " && " + env + " LANG=C.UTF-8 DOVUR_ROOT=" + root() +
                                " DOVUR_REGISTRY=" + registry() + " " + wrapper + " " + bin("dovur") + " " + args +
                                "; echo $? > " + (dir / "status").string() + "; sleep 30";
        std::filesystem::remove(dir / "status");
        return t.start(cmd, cols, rows);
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
    // Logs in as ADMIN: the identifier (typed, or the one offered taken), then the password.
    void login(Tmux& t, bool type_ident = true) {
        ASSERT_TRUE(t.wait_for("Podaj identyfikator użytkownika")) << t.pane();
        t.keys(type_ident ? "ADMIN Enter" : "Enter");
        ASSERT_TRUE(t.wait_for("podaj hasło")) << t.pane();
        t.keys(password() + " Enter");
    }
    // Logs in and opens "1", the employee register.
    void to_employees(Tmux& t) {
        login(t);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(t.wait_for("0 Zakończenie pracy modułu")) << t.pane();
        t.keys("1", 600);
        ASSERT_TRUE(t.wait_for("KARTOTEKA PRACOWNIKÓW")) << t.pane();
    }
    // A question answered with its second choice ("Nie").
    static void answer_no(Tmux& t, const std::string& question) {
        ASSERT_TRUE(t.wait_for(question)) << t.pane();
        t.keys("Right Enter", 400);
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
    // Appends rows to a table of that folder before the program starts; every index file the catalogue names for
    // the table is kept, as the program expects to find them.
    void append(const std::string& table, const std::vector<Row>& rows) const {
        // The index keys are evaluated through the work-area functions.
        if (!rt::functions().contains("RECNO")) rt::dbf::install_workareas();
        const std::vector<std::string> indexes = index_files(table);
        ASSERT_FALSE(indexes.empty()) << table << " is not a table of the catalogue";
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(kArea, data() + table, "T", {});
        auto& wa = ws.area(kArea);
        for (const auto& ix : indexes) wa.order_add(data() + ix);
        for (const Row& r : rows) {
            ASSERT_TRUE(wa.append_blank());
            for (const auto& [name, v] : r) wa.put(std::string_view(name), v);
            wa.commit();
            wa.unlock_all();
        }
        ws.close(kArea);
    }

    // A table as `xbtool dump` prints it: the structure, a blank line, a line per record. Read through another
    // program, so that what the files hold is checked, not what this process has in its buffers.
    std::string dump(const std::string& table) const { return dump_file(data() + table); }
    static std::string dump_file(const std::string& path) {
        return run_command(bin("xbtool") + " dump '" + path + "' 2>&1").out;
    }
    // A record's fields by name, each as the dump shows it without the blanks around.
    using Record = std::map<std::string, std::string>;
    // Every record of a table of the demo's folder (deleted ones too), in record order.
    std::vector<Record> records(const std::string& table) const { return records_of(dump(table)); }
    // The records whose field `name` holds `value`.
    std::vector<Record> records(const std::string& table, const std::string& name, const std::string& value) const {
        std::vector<Record> out;
        for (Record& r : records(table))
            if (const auto f = r.find(name); f != r.end() && f->second == value) out.push_back(std::move(r));
        return out;
    }
    // Every record as its given fields' values joined with "|".
    std::vector<std::string> rows(const std::string& table, const std::vector<std::string>& fields) const {
        std::vector<std::string> out;
        for (const Record& r : records(table)) {
            std::string line;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const auto f = r.find(fields[i]);
                line += (i == 0 ? "" : "|") + (f == r.end() ? "?" + fields[i] : f->second);
            }
            out.push_back(std::move(line));
        }
        return out;
    }
    // The records of a dump text.
    static std::vector<Record> records_of(const std::string& text) {
        auto split = [](const std::string& line) {
            std::vector<std::string> cells;
            for (std::size_t from = 0;;) {
                const std::size_t tab = line.find('\t', from);
                cells.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
                if (tab == std::string::npos) return cells;
                from = tab + 1;
            }
        };
        auto trim = [](const std::string& s) {
            const auto b = s.find_first_not_of(' ');
            return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
        };
        std::vector<std::string> names;
        std::vector<Record> out;
        bool header = true;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t nl = text.find('\n', at);
            if (nl == std::string::npos) nl = text.size();
            const std::string line = text.substr(at, nl - at);
            at = nl + 1;
            if (header) {
                if (line.empty())
                    header = false;
                else
                    names.push_back(split(line).front());
                continue;
            }
            // The record number and the deletion mark come first.
            const std::vector<std::string> cells = split(line);
            Record r;
            for (std::size_t i = 0; i < names.size() && i + 2 < cells.size(); ++i) r[names[i]] = trim(cells[i + 2]);
            out.push_back(std::move(r));
        }
        return out;
    }

    // The index files of a table of the personnel catalogue.
    static std::vector<std::string> index_files(const std::string& table) {
        for (const hr::catalog::TableRow& row : hr::catalog::ke_kadpla().rows)
            if (table == row.dbf) {
                std::vector<std::string> files;
                for (const hr::catalog::IndexRow& ix : row.indexes) files.emplace_back(ix.file);
                return files;
            }
        return {};
    }

    static constexpr int kArea = 450;
    TempDir dir;
};

}  // namespace testsupport
