// A fresh installation with the employee table (and whatever other personnel tables a test asks for) created empty
// in the current folder through the catalogue, and the system's functions registered by name.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/stores/stores.hpp"
#include "support/dates.hpp"
#include "support/installation.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;

using Row = std::vector<std::pair<const char*, rt::Value>>;

class CardFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        hr::set_today_source([] { return D(2024, 6, 14); });
        open_year(2024);
    }
    // The open HR year of the parameter store.
    void open_year(int y) {
        hr::Items items = hr::INICKADUP();
        items[3] = rt::Value::integer(y);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }

    // Opens (creating it when missing) the table of `id` in its own work area.
    void open(int id) { ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id; }
    rt::dbf::WorkArea& area(std::string_view alias) { return ws().area(ws().area_of(alias)); }

    // Appends a row through the table's indexes.
    void add(std::string_view alias, const Row& r) { testsupport::append_row(alias, r); }
    // An employee: number (right-aligned to 6), status letter, surname, department.
    void employee(const std::string& nr, const char* zwoln, const std::string& surname, const std::string& dzial,
                  const Row& more = {}) {
        Row r{{"NREWID", rt::Value(rt::fmt::padl(nr, 6))},
              {"ZWOLN", rt::Value(zwoln)},
              {"NAZWISKO", rt::Value(surname)},
              {"DZIAL", rt::Value(dzial)}};
        r.insert(r.end(), more.begin(), more.end());
        add("PRACOW", r);
    }
    // Trimmed values of one field over the records of the controlling order.
    std::vector<std::string> listed(std::string_view alias, const char* field) {
        auto& wa = area(alias);
        std::vector<std::string> out;
        for (wa.go_top(); !wa.eof(); wa.skip())
            out.push_back(rt::fmt::trim_blanks(wa.get(std::string_view(field)).text()));
        return out;
    }
};
