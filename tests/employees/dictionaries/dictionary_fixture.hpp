// A fresh installation with an empty code table KODY in the current folder, the system's functions registered by
// name and a headless console whose screens a key (F12) snaps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/dictionaries/code_table.hpp"
#include "employees/dictionaries/code_types.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;

class DictionaryFixture : public InstallationFixture {
protected:
    static constexpr int kSnap = -41;  // F12: nothing else binds it

    DictionaryFixture() : install_console_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    ~DictionaryFixture() override { c().set_key(kSnap, {}); }

    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId, std::nullopt, "ACE"));
    }

    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    std::string row_text(int r) { return c().screen_text(r); }
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }

    // A row written directly (CP852 texts).
    std::uint32_t put(int type, const std::string& kod, const std::string& opis, const std::string& dodat = "",
                      bool active = true, const std::string& dodat2 = "") {
        hr::KodyUse use(1);
        EXPECT_TRUE(use.ok());
        auto& wa = use.wa();
        EXPECT_TRUE(wa.append_blank());
        hr::CodeRow r;
        r.type = type;
        r.kod = kod;
        r.opis = opis;
        r.dodat = dodat;
        r.dodat2 = dodat2;
        r.active = active;
        hr::put_code_fields(wa, r);
        std::uint32_t n = wa.recno();
        wa.commit();
        wa.unlock_all();
        return n;
    }
    // Every live row in record order.
    std::vector<hr::CodeRow> rows() {
        std::vector<hr::CodeRow> out;
        hr::KodyUse use(0);
        auto& wa = use.wa();
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (!wa.deleted()) out.push_back(hr::read_code_row(wa));
        return out;
    }
    std::vector<hr::CodeRow> rows_of(int type) {
        std::vector<hr::CodeRow> out;
        for (auto& r : rows())
            if (r.type == type) out.push_back(r);
        return out;
    }
    std::string kody_path() const { return native("C:\\WORK\\KODY.DBF").string(); }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
};
