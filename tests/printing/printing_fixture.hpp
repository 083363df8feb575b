// A headless console, the system's functions, a small table in a fresh current folder, and a report whose
// routines ("W...T" and "E...T" for the report code "T") are registered by name and log their calls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/console/headless.hpp"
#include "runtime/console/pace.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/number.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/output/output_routing.hpp"
#include "support/test_support.hpp"
#include "system/system_by_name.hpp"

namespace printtest {

using rt::Value;

class PrintingTest : public ::testing::Test {
protected:
    PrintingTest() : install_(hc_.console()) {
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp_.path());
        // The drives too: a print named with a drive ("C:\\PDF\\...") stays inside the test's folder.
        rt::fs::set_root(tmp_.path());
        hr::register_system_functions();
        hr::install_dialog_hooks();
    }
    ~PrintingTest() override { std::filesystem::current_path(old_cwd_); }

    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& input() { return hc_.input(); }
    rt::ManualClock& clock() { return hc_.clock(); }
    std::filesystem::path dir() const { return tmp_.path(); }

    // RAPDEMO.DBF with NR N 3 and NAZWA C 20, record n holding n and "Pozycja " + n (or the texts given), open in
    // area 1 and selected.
    void make_table(int records, std::vector<std::string> names = {}) {
        rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
        rt::dbf::Workspace::create("RAPDEMO.DBF", {{"NR", 'N', 3, 0}, {"NAZWA", 'C', 20, 0}});
        ws.use(1, "RAPDEMO.DBF", "RAPDEMO", {});
        ws.select(1);
        rt::dbf::WorkArea& wa = ws.current();
        for (int i = 1; i <= records; ++i) {
            wa.append_blank();
            wa.put("NR", Value::integer(i));
            wa.put("NAZWA", Value(i <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i - 1)]
                                                                      : "Pozycja " + std::to_string(i)));
        }
        wa.commit();
        wa.unlock_all();
        wa.go_top();
    }
    rt::dbf::WorkArea& table() { return rt::dbf::Workspace::instance().current(); }

    // Registers (or replaces) a function by name.
    void define(const std::string& name, std::function<Value(std::span<Value>)> fn) {
        auto& r = rt::functions();
        r.remove(name);
        r.add(name, std::move(fn));
    }

    static int number(std::string_view var) {
        Value* v = rt::memvars().find(var);
        return v && v->is_number() ? static_cast<int>(v->number()) : -1;
    }
    static std::string text_of(const Value& v) {
        if (v.is_nil()) return "NIL";
        if (v.is_number()) return rt::fmt::str_trimmed(v.num(), rt::settings());
        if (v.is_text()) return v.text();
        return "?";
    }

    // The report "T": WGLOT sets the cargo to 0, WNAGT and WLINT write one line each at LW + 1 (the record's NR),
    // WKONT writes the count. Every call is logged with LP/LS/LW as the routine saw them.
    void define_report(bool cargo = true) {
        rt::memvars().declare_public("ZBS") = Value("T");
        define("WGLOT", [this, cargo](std::span<Value> a) {
            log.push_back("WGLO");
            if (cargo && !a.empty()) a[0] = Value::integer(0);
            return Value();
        });
        define("WNAGT", [this](std::span<Value> a) {
            std::string args;
            for (std::size_t i = 0; i + 1 < a.size(); ++i) args += (i ? "," : "") + text_of(a[i]);
            log.push_back("WNAG(" + args + ") LW=" + std::to_string(number("LW")));
            line("Strona " + std::to_string(number("LS")));
            return Value();
        });
        define("WLINT", [this](std::span<Value> a) {
            const int nr = static_cast<int>(table().get("NR").number());
            log.push_back("WLIN " + std::to_string(nr) + " LW=" + std::to_string(number("LW")));
            line("Rekord " + std::to_string(nr));
            // A row takes as long as the print waits between two looks at the keyboard, so each row is looked at.
            clock().advance(rt::Pace::kIntervalMs);
            if (!a.empty() && a[0].is_number()) a[0] = Value::integer(static_cast<long long>(a[0].number()) + 1);
            return Value();
        });
        define("WKONT", [this](std::span<Value> a) {
            log.push_back("WKON " + (a.empty() ? std::string("?") : text_of(a[0])));
            line("Razem: " + (a.empty() ? std::string() : text_of(a[0])));
            return Value();
        });
        define("KONWYDR", [this](std::span<Value>) {
            log.push_back("KONWYDR");
            return Value();
        });
        define("ENDWYDR", [this](std::span<Value>) {
            log.push_back("ENDWYDR");
            return Value();
        });
    }
    // One line at LW + 1, column 0, through the output routing.
    static void line(const std::string& text) {
        rt::memvars().assign("LW", Value::integer(number("LW") + 1));
        hr::WINDEVPOS(number("LW"), 0);
        hr::WINDEVOUT(Value(text));
    }

    std::vector<std::string> log;

private:
    rt::HeadlessConsole hc_{25, 80};
    rt::ConsoleInstall install_;
    testsupport::TempDir tmp_;
    std::filesystem::path old_cwd_;
};

}  // namespace printtest
