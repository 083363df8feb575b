// A fresh installation with the tables the card form and its save use, created empty in the current folder, the
// HR parameters of a known year and the system's functions registered by name.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/card/card_numbers.hpp"
#include "employees/card/card_value.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/stores/stores.hpp"
#include "support/dates.hpp"
#include "support/installation.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;

namespace cardtest {

using ::D;
using Row = std::vector<std::pair<const char*, rt::Value>>;

// The HR year of the tests and "today".
inline constexpr int kYear = 2024;

}  // namespace cardtest

class CardFormFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        hr::set_today_source([] { return cardtest::D(cardtest::kYear, 6, 14); });
        rt::memvars().declare_public("PRNTR") = rt::Value::number(0.1, 1);
        auto up = hr::INICKADUP();
        up[3] = rt::Value::integer(cardtest::kYear);  // the open HR year
        up[2] = rt::Value::integer(16);               // youngest age at hiring
        up[4] = rt::Value::integer(70);               // oldest
        ASSERT_TRUE(hr::ZAPKADRYUP(up));
        open_tables();
    }
    void open_tables() {
        for (int id : {hr::kPracowId, hr::kDanerokuId, hr::kPopsId, hr::kPopiId, hr::kPopzId, hr::kUskarbId})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
        area("PRACOW").set_order(1);
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    static rt::dbf::WorkArea& area(std::string_view alias) { return ws().area(ws().area_of(alias)); }

    // Appends a row through the table's indexes.
    static void add(std::string_view alias, const cardtest::Row& r) { testsupport::append_row(alias, r); }
    // An employee: number, status letter, surname, first name, more fields.
    static void employee(const std::string& nr, const char* zwoln, const std::string& surname, const std::string& first,
                         const cardtest::Row& more = {}) {
        cardtest::Row r{{"NREWID", rt::Value(rt::fmt::padl(nr, 6))},
                        {"ZWOLN", rt::Value(zwoln)},
                        {"NAZWISKO", rt::Value(surname)},
                        {"IMIE", rt::Value(first)}};
        r.insert(r.end(), more.begin(), more.end());
        add("PRACOW", r);
    }
    // Positions PRACOW on an employee by number.
    static bool go_employee(const std::string& nr) {
        auto& wa = area("PRACOW");
        wa.set_order(8);
        bool found = wa.seek(rt::Value(rt::fmt::padl(nr, 6)));
        wa.set_order(1);
        return found;
    }
    // Rows of a table for one employee, in the table's first order.
    static std::vector<std::uint32_t> rows_of(std::string_view alias, const std::string& nr) {
        auto& wa = area(alias);
        wa.set_order(1);
        std::vector<std::uint32_t> out;
        const std::string key = rt::fmt::padl(nr, 6);
        if (wa.seek(rt::Value(key), true))
            for (; !wa.eof() && wa.get("NREWID").text() == key; wa.skip()) out.push_back(wa.recno());
        return out;
    }
    static rt::Value field(std::string_view alias, std::uint32_t rec, const char* name) {
        auto& wa = area(alias);
        wa.go_to(rec);
        return wa.get(std::string_view(name));
    }
    // A function registered by name for the length of a test (put back by the state reset).
    static void provide(const char* name, rt::Function fn) {
        rt::functions().remove(name);
        rt::functions().add(name, std::move(fn));
    }
    bool alerted(const std::string& cp852) const {
        for (const auto& a : alerts)
            if (a.find(cp852) != std::string::npos) return true;
        return false;
    }
};
