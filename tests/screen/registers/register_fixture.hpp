// A small real table in a temporary folder, a headless console and a recording register for the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "catalog/opener_ui.hpp"
#include "common/alert_hook.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "screen/registers/register.hpp"
#include "screen/registers/registers_by_name.hpp"
#include "support/test_support.hpp"

namespace regtest {

using rt::Value;
using rt::operator""_cp;

// Questions answered from a queue (default: the last button, "Rezygnacja"), no keys during lock waits.
class QuietUi : public hr::OpenerUi {
public:
    int ask(std::string_view text, const std::vector<std::string>& buttons) override {
        asked.emplace_back(text);
        return static_cast<int>(buttons.size());
    }
    std::string save_status() override { return {}; }
    void show_status(std::string_view) override {}
    void restore_status(const std::string&) override {}
    int wait_key(double) override { return 0; }
    void progress_open(std::string_view, std::string_view) override {}
    void progress_step(std::uint64_t, std::uint64_t) override {}
    void progress_close() override {}
    std::vector<std::string> asked;
};

// What the register's form does on one call: the name typed (or Esc).
struct FormStep {
    std::string name;
    bool esc = false;
};

// A register over the table REG (GRP C2, NR N5, NAME C10): rows show NR and NAME; the form takes its steps from a
// queue; the check refuses an empty NAME; every call is recorded.
class RecordingRegister : public hr::RegisterCallbacks {
public:
    std::set<hr::Slot> missing;
    std::vector<std::string> trail;
    std::deque<FormStep> steps;
    std::vector<std::string> form_saw;  // the NAME in the value array when the form opened
    std::string grp = "A";
    std::function<void(Value&)> on_header;

    bool supplies(hr::Slot s) const override { return missing.count(s) == 0; }

    static rt::dbf::WorkArea& wa() { return rt::dbf::Workspace::instance().current(); }
    static std::string name_of_record() { return std::string(rt::fmt::rtrim(wa().get_text(wa().field_index("NAME")))); }

    void row(int row, char mode, bool highlight, Value&) override {
        trail.push_back(std::string("row ") + mode + (highlight ? "+" : "") + " " + std::to_string(row) + " " +
                        name_of_record());
        rt::console().write_at(row, 1, rt::fmt::padr(name_of_record(), 10), rt::console().color_attr());
    }
    void search(int, Value&) override { trail.push_back("search"); }
    void group(Value&) override { trail.push_back("group"); }
    void header(Value& v) override {
        trail.push_back("header");
        if (on_header) on_header(v);
    }
    void bar_setup(char mode, Value&) override { trail.push_back(std::string("bar ") + mode); }
    void write(char mode, Value& v) override {
        trail.push_back(std::string("write ") + mode);
        wa().put("GRP", Value(grp));
        wa().put("NAME", v.array_items()[0]);
        wa().put("NR", Value::integer(100 + static_cast<int>(wa().recno())));
    }
    void fill(char mode, Value& v) override {
        trail.push_back(std::string("fill ") + mode);
        v = Value::array({Value(mode == 'A' ? name_of_record() : std::string())});
    }
    void form(int, char mode, Value& v) override {
        form_saw.push_back(std::string(rt::fmt::rtrim(v.array_items()[0].text())));
        trail.push_back(std::string("form ") + mode);
        FormStep s = steps.empty() ? FormStep{"", true} : steps.front();
        if (!steps.empty()) steps.pop_front();
        if (s.esc) {
            rt::console().set_last_key(27);
            return;
        }
        v.array_items()[0] = Value(s.name);
        rt::console().set_last_key(13);
    }
    bool check(char mode, Value& v) override {
        bool ok = !rt::fmt::alltrim(v.array_items()[0].text()).empty();
        trail.push_back(std::string("check ") + mode + (ok ? " ok" : " refused"));
        return ok;
    }
    bool may_delete(int, Value&) override {
        trail.push_back("delete");
        return true;
    }

    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& t : trail) n += t.rfind(prefix, 0) == 0;
        return n;
    }
};

class RegisterTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    std::shared_ptr<RecordingRegister> reg = std::make_shared<RecordingRegister>();
    QuietUi* ui = nullptr;
    std::vector<std::string> alerts;
    static constexpr int kArea = 40;

    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    rt::dbf::WorkArea& wa() { return ws().area(kArea); }
    std::string table() const { return (dir / "REG.DBF").string(); }
    std::string index() const { return (dir / "REG.NTX").string(); }

    void SetUp() override {
        rt::dbf::install_workareas();
        hr::register_register_functions(rt::functions());
        // A user with every right: without the users' module nobody is logged in, and the engine grants nothing.
        hr::RegisterServices rights = hr::register_services();
        rights.user_right = [](int) { return true; };
        hr::set_register_services(std::move(rights));
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        auto u = std::make_shared<QuietUi>();
        ui = u.get();
        hr::set_opener_ui(u);
        rt::memvars().declare_public("PRNPRZER") = Value::integer(0);
        rt::memvars().declare_public("PRNTR") = Value::number(1);
        rt::dbf::Workspace::create(table(),
                                   {rt::dbf::FieldDef{"GRP", 'C', 2, 0, 0}, rt::dbf::FieldDef{"NR", 'N', 5, 0, 0},
                                    rt::dbf::FieldDef{"NAME", 'C', 10, 0, 0}});
        hr::add_register("T", reg);
        bind_probe();
    }

    // Records: group "A" numbered 1..a (names A01 ...), with `before` records of group "0" and `after` of "B".
    void fill_table(int a, int before = 0, int after = 0) {
        ws().close(kArea);
        rt::dbf::Workspace::create(table(),
                                   {rt::dbf::FieldDef{"GRP", 'C', 2, 0, 0}, rt::dbf::FieldDef{"NR", 'N', 5, 0, 0},
                                    rt::dbf::FieldDef{"NAME", 'C', 10, 0, 0}});
        h->clear();
        ws().use(kArea, table(), "REG", {rt::dbf::OpenMode::Exclusive, false});
        auto add = [&](const char* g, int nr, const std::string& name) {
            ASSERT_TRUE(wa().append_blank());
            wa().put("GRP", Value(g));
            wa().put("NR", Value::integer(nr));
            wa().put("NAME", Value(name));
        };
        auto nm = [](char p, int n) { return std::string(1, p) + (n < 10 ? "0" : "") + std::to_string(n); };
        for (int i = 1; i <= before; ++i) add("0", i, nm('Z', i));
        for (int i = 1; i <= a; ++i) add("A", i, nm('A', i));
        for (int i = 1; i <= after; ++i) add("B", i, nm('B', i));
        wa().commit();
        rt::dbf::IndexSpec spec;
        spec.key = "GRP+STR(NR,5)";
        wa().order_create(index(), spec);
        ws().close(kArea);
        ws().use(kArea, table(), "REG", {rt::dbf::OpenMode::Shared, false});
        wa().order_add(index());
        ws().select(kArea);
        wa().go_top();
    }

    hr::RegisterArgs args(int top = 4, int bottom = 13, int lines = 1) {
        hr::RegisterArgs a;
        a.top = top;
        a.bottom = bottom;
        a.left = 0;
        a.right = 78;
        a.area = Value::integer(kArea);
        a.scope = Value(std::string("\"A\""));
        a.code = "T";
        a.lines_per_record = lines;
        return a;
    }

    // Each key apart, so that a notice emptying the type-ahead takes none of the following ones.
    void keys(std::initializer_list<int> k) { keys(std::vector<int>(k)); }
    void keys(const std::vector<int>& k) {
        for (int code : k) {
            h.input().push_key(code);
            h.input().push_pause(1);
        }
    }
    // What the probe key (F12, bound while the key bar waits) saw: the current record, the cursor's screen row
    // from PR, and the names on the first and last list rows.
    struct Seen {
        std::string current;
        int row = -1;
        std::string first, last, above, below;
    };
    std::vector<Seen> seen;
    static constexpr int kProbe = -41;
    void bind_probe() {
        h->set_key(kProbe, [this](const rt::KeyCallContext&) {
            hr::RegisterState* s = hr::running_register();
            Seen v;
            v.current = current_name();
            v.row = s->top() + s->cursor_row() * s->lines_per_record();
            v.first = std::string(rt::fmt::rtrim(h->screen_text(s->top(), 1, 10)));
            v.last = std::string(rt::fmt::rtrim(h->screen_text(s->bottom(), 1, 10)));
            v.above = h->screen_text(s->top(), 79, 1);
            v.below = h->screen_text(s->bottom(), 79, 1);
            seen.push_back(v);
        });
    }
    // The row (screen) of the cursor mark ">", -1 when none.
    int cursor_row() {
        for (int r = 0; r <= h->maxrow(); ++r)
            if (h->screen_text(r, 0, 1) == ">") return r;
        return -1;
    }

    std::string screen(int row) { return std::string(rt::fmt::rtrim(h->screen_text(row))); }
    std::string current_name() { return RecordingRegister::name_of_record(); }
};

}  // namespace regtest
