// A code table in a temporary folder and a headless console for the browser tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/alert_hook.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "screen/browse/browse.hpp"
#include "screen/browse/browse_by_name.hpp"
#include "support/test_support.hpp"

namespace browsetest {

using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// Table KODY (TYP C2, KOD C6, NAZWA C20) indexed on TYP+KOD, open shared in work area 30 and selected; a second
// index on UPPER(NAZWA) is order 2.
class BrowseTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    rt::HeadlessConsole h;
    rt::ConsoleInstall install{h.console()};
    static constexpr int kArea = 30;
    // A key bound to a probe while a list waits: what the screen and the table show then.
    static constexpr int kProbe = key::F12;
    std::vector<std::vector<std::string>> shots;  // the screen rows at each probe
    std::vector<std::uint32_t> probe_recs;        // the current record at each probe
    std::vector<std::string> probe_msgs;          // the message line at each probe

    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    rt::dbf::WorkArea& wa() { return ws().area(kArea); }

    void SetUp() override {
        rt::dbf::install_workareas();
        hr::register_browse_functions(rt::functions());
        h->set_key(kProbe, [this](const rt::KeyCallContext&) {
            std::vector<std::string> rows;
            for (int r = 0; r < h->screen_rows(); ++r) rows.push_back(screen_row(r));
            shots.push_back(rows);
            probe_recs.push_back(wa().recno());
            probe_msgs.push_back(rt::message_line_text());
        });
    }

    std::string screen_row(int r) {
        std::string s;
        for (int c = 0; c < h->screen_cols(); ++c) s += static_cast<char>(h->screen_cell(r, c).ch);
        return std::string(rt::fmt::rtrim(s));
    }
    // The probe's screen holds this text somewhere (code page 852).
    static bool shows(const std::vector<std::string>& shot, const std::string& text) {
        for (const auto& r : shot)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
    static int row_of(const std::vector<std::string>& shot, const std::string& text) {
        for (std::size_t i = 0; i < shot.size(); ++i)
            if (shot[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

    // Rows {TYP, KOD, NAZWA}, in the order given.
    void make_table(const std::vector<std::vector<std::string>>& rows) {
        const std::string path = (dir / "KODY.DBF").string();
        ws().close(kArea);
        rt::dbf::Workspace::create(path,
                                   {rt::dbf::FieldDef{"TYP", 'C', 2, 0, 0}, rt::dbf::FieldDef{"KOD", 'C', 6, 0, 0},
                                    rt::dbf::FieldDef{"NAZWA", 'C', 20, 0, 0}});
        ws().use(kArea, path, "KODY", {rt::dbf::OpenMode::Exclusive, false});
        for (const auto& r : rows) {
            ASSERT_TRUE(wa().append_blank());
            wa().put("TYP", Value(r[0]));
            wa().put("KOD", Value(r[1]));
            wa().put("NAZWA", Value(r[2]));
        }
        wa().commit();
        rt::dbf::IndexSpec spec;
        spec.key = "TYP+KOD";
        wa().order_create((dir / "KODY1.NTX").string(), spec);
        spec.key = "UPPER(NAZWA)";
        wa().order_create((dir / "KODY2.NTX").string(), spec);
        ws().close(kArea);
        ws().use(kArea, path, "KODY", {rt::dbf::OpenMode::Shared, false});
        wa().order_add((dir / "KODY1.NTX").string());
        wa().order_add((dir / "KODY2.NTX").string());
        wa().set_order(1);
        ws().select(kArea);
        wa().go_top();
    }
    // n codes of type `typ` ("001" ...), named name_of(i).
    static std::vector<std::vector<std::string>> codes(const std::string& typ, int n, const std::string& stem = "N") {
        std::vector<std::vector<std::string>> out;
        for (int i = 1; i <= n; ++i) {
            std::string k = std::to_string(i);
            k = std::string(3 - std::min<std::size_t>(3, k.size()), '0') + k;
            out.push_back({typ, k, stem + k});
        }
        return out;
    }
    static std::vector<std::vector<std::string>> join(std::vector<std::vector<std::string>> a,
                                                      const std::vector<std::vector<std::string>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    void keys(std::initializer_list<int> k) { keys(std::vector<int>(k)); }
    void keys(const std::vector<int>& k) {
        for (int code : k) {
            h.input().push_key(code);
            h.input().push_pause(1);
        }
    }
    void type(const std::string& cp852) {
        for (unsigned char ch : cp852) keys({static_cast<int>(ch)});
    }
    std::string field(const char* name) { return std::string(rt::fmt::rtrim(wa().get_text(wa().field_index(name)))); }
    // The record whose KOD is given, under type typ.
    std::uint32_t rec_of(const std::string& typ, const std::string& kod) {
        const std::uint32_t here = wa().recno();
        const int order = wa().order();
        wa().set_order(1);
        std::uint32_t r = wa().seek(Value(typ + kod)) ? wa().recno() : 0;
        wa().set_order(order);
        wa().go_to(here);
        return r;
    }

    static hr::DbList list_of(const std::string& prefix) {
        hr::DbList l;
        l.display = [] {
            auto& w = rt::dbf::Workspace::instance().current();
            return std::string(rt::fmt::rtrim(w.get_text(w.field_index("KOD")))) + " " +
                   std::string(rt::fmt::rtrim(w.get_text(w.field_index("NAZWA"))));
        };
        l.header = "Kod    Nazwa";
        l.prefix = Value(prefix);
        l.title = "Kody";
        return l;
    }
};

}  // namespace browsetest
