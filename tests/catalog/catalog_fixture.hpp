// A fresh installation for the catalogue tests (tests/support/installation.hpp), clean work areas and catalogue
// state, and a scripted opener interface that records every question and status text and answers from a queue.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/by_name/catalog_by_name.hpp"
#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "catalog/opener_ui.hpp"
#include "catalog/state.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "tests/support/installation.hpp"
#include "tests/support/test_support.hpp"

using rt::operator""_cp;

// Stands in for the user during a test. Replies are taken from the front of `answers` and `keys`,
// so a test must queue them in the order the opener will ask. Everything else is recorded for
// later checks and nothing blocks.
class ScriptUi : public hr::OpenerUi {
public:
    // Owns copies of the text and buttons, because the caller's string_view need not outlive the
    // call to ask.
    struct Asked {
        std::string text;
        std::vector<std::string> buttons;
    };
    int ask(std::string_view text, const std::vector<std::string>& buttons) override {
        asked.push_back({std::string(text), buttons});
        // An unscripted question does not fail the test: a lone button counts as pressed and gives
        // 1, while a question with several buttons gives 0. A test that depends on a choice must
        // therefore queue it.
        if (answers.empty()) return buttons.size() == 1 ? 1 : 0;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string save_status() override { return "saved"; }
    void show_status(std::string_view text) override { statuses.emplace_back(text); }
    void restore_status(const std::string&) override { ++restores; }
    int wait_key(double seconds) override {
        // The requested time is added up rather than slept, so a test can check how long the
        // opener would have waited without taking that long.
        waited += seconds;
        if (keys.empty()) return 0;
        int k = keys.front();
        keys.pop_front();
        return k;
    }
    void progress_open(std::string_view title, std::string_view line) override {
        // Title and line are joined with a bar, so one string comparison checks both.
        progress_titles.push_back(std::string(title) + "|" + std::string(line));
    }
    // Each step overwrites the previous one, leaving the final done and total for the test to
    // check.
    void progress_step(std::uint64_t done, std::uint64_t total) override { last_progress = {done, total}; }
    void progress_close() override { ++progress_closes; }

    // The questions asked whose text begins with `prefix`.
    int count_asked(std::string_view prefix) const {
        int n = 0;
        // Giving rfind position 0 restricts the match to the start of the text, and the true or
        // false result is added as 1 or 0.
        for (const auto& a : asked) n += a.text.rfind(prefix, 0) == 0;
        return n;
    }

    std::vector<Asked> asked;
    std::deque<int> answers;
    std::vector<std::string> statuses;
    std::deque<int> keys;
    double waited = 0;
    int restores = 0;
    std::vector<std::string> progress_titles;
    std::pair<std::uint64_t, std::uint64_t> last_progress{};
    int progress_closes = 0;
};

class CatalogFixture : public ::testing::Test {
protected:
    // What the catalogue leaves behind is put back after every test (support/state_reset.hpp).
    void SetUp() override {
        // A derived fixture that overrides SetUp must call this one first, since its tables are
        // created and opened through the workspace installed here. The interface is shared with
        // the catalogue, so a test can fill the queues and read the records through `ui`.
        rt::dbf::install_workareas();
        hr::register_catalog_functions(rt::functions());
        ui = std::make_shared<ScriptUi>();
        hr::set_opener_ui(ui);
    }

    std::filesystem::path native(const std::string& win) const { return rt::fs::native_path(win); }
    std::string bytes_of(const std::string& win) const { return testsupport::read_bytes(native(win)); }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }

    // Creates a table with the given fields and rows of values (one vector per record).
    static void make_table(const std::string& win, std::vector<rt::dbf::FieldDef> fields,
                           const std::vector<std::vector<rt::Value>>& rows = {}) {
        // The table is created first and then reopened exclusively in area 400 to be filled, so a
        // test must not keep a table of its own there. Without rows the function returns before
        // touching that area.
        rt::dbf::Workspace::create(rt::fs::native_path(win).string(), fields);
        if (rows.empty()) return;
        auto& w = rt::dbf::Workspace::instance();
        rt::dbf::OpenOptions o;
        o.mode = rt::dbf::OpenMode::Exclusive;
        w.use(400, rt::fs::native_path(win).string(), "MAKE_TMP", o);
        auto& wa = w.area(400);
        for (const auto& r : rows) {
            wa.append_blank();
            // Values go in by position, so a row must follow the order of `fields`. A row shorter
            // than the field list leaves the remaining fields of the appended record blank.
            for (std::size_t i = 0; i < r.size(); ++i) wa.put(static_cast<int>(i), r[i]);
        }
        wa.commit();
        w.close(400);
    }
    static rt::dbf::FieldDef fld(const char* name, char type, int len, int dec = 0) {
        rt::dbf::FieldDef f;
        f.name = name;
        f.type = type;
        f.len = len;
        f.dec = dec;
        return f;
    }
    // An ad hoc descriptor in the current folder, opening in work area `id`.
    static hr::Descriptor adhoc(int id, const std::string& alias, const std::string& dbf,
                                std::vector<hr::FieldEntry> fields = {}, std::vector<hr::IndexEntry> idx = {}) {
        hr::AdHocArgs a;
        a.alias = alias;
        a.dbf = dbf;
        a.fields = std::move(fields);
        a.indexes = std::move(idx);
        // Id 600 is not listed in the catalogue, so the descriptor is built from the arguments.
        // The table name is needed for this: without one the id resolves to nothing and there
        // would be no descriptor to prepare.
        auto d = hr::KELPFILE(600, a);
        hr::KELPPREPARE(*d);
        // The id is replaced after resolving and preparing, because KELPFILE must see 600 to take
        // the ad hoc arguments while the caller wants its own work area.
        d->id = id;
        return *d;
    }
    static hr::FieldEntry entry(const char* name, char type, int len, int dec = 0, hr::Fill fill = {}) {
        hr::FieldEntry e;
        e.name = name;
        e.type = type;
        e.len.value = len;
        e.dec.value = dec;
        e.fill = std::move(fill);
        return e;
    }
    // The text is stored as source and not evaluated here, so it may refer to things that exist by
    // the time the fill runs.
    static hr::Fill expr_fill(const char* text) {
        hr::Fill f;
        f.kind = hr::Fill::Kind::Expression;
        f.text = text;
        return f;
    }

    // A member rather than a local of SetUp, so the installation exists before SetUp creates
    // anything in it and lasts until the fixture object is destroyed.
    testsupport::Installation install_;
    std::shared_ptr<ScriptUi> ui;
};
