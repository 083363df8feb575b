// A fresh installation with the employee, history, leave and calendar-group tables, one calendar group "S" of 8
// hours and the system's functions registered by name.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/history.hpp"
#include "employees/leave/leave_driver.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "system/system_by_name.hpp"
#include "tests/support/dates.hpp"
#include "tests/support/installation.hpp"
#include "tests/support/rows.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/generation.hpp"

using rt::operator""_cp;

// The employee helper leaves the employee table on the record it adds, while history and leave_row
// write to their own tables. Tests then compare the leave table as a whole through rows(), and the
// notices through alerts.
class LeaveFixture : public InstallationFixture {
protected:
    static constexpr int kPracowId = 150;

    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        // Notices are collected in alerts instead of being shown, so a test can compare their text
        // or require that there were none. The hook points to this fixture.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        for (int id : {hr::kKalengrId, kPracowId, hr::kPopsId, hr::kUrlopId})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE"));
        // The norm of 8 hours is what turns days into hours in the expected rows, for example 26
        // days into 208. Employees are tied to the group by its code in KALEN.
        ASSERT_TRUE(hr::add_group("S", "Standard", 8));
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    static rt::dbf::WorkArea& area(const char* alias) { return ws().area(ws().area_of(alias)); }

    // Appends an employee and leaves the employee table on it.
    void employee(const std::string& number, rt::Date hire, rt::Date seniority_start, rt::Date dismissed = {}) {
        // An empty dismissal date, the default, stands for somebody still employed.
        testsupport::append_row("PRACOW", {{"NREWID", rt::Value(number)},
                                           {"D_DEZA", rt::Value(hire)},
                                           {"D_ST", rt::Value(seniority_start)},
                                           {"D_ZW", rt::Value(dismissed)},
                                           {"D_UR", rt::Value(D(1970, 1, 1))},
                                           {"KALEN", rt::Value("S")}});
    }
    void history(const std::string& number, rt::Date changed, double fte, const std::string& position) {
        auto& wa = area("POPS");
        testsupport::append_row(wa, {{"NREWID", rt::Value(number)},
                                     {"D_WYNZAS", rt::Value(changed)},
                                     {"ETAT", rt::Value::number(fte, 3)},
                                     {"STANO", rt::Value(position)}});
    }
    // Hours are days times 8, so 5 days are stored with 40 hours. The text is "wpisany" for a
    // hand-entered row and "stary" for another; the driver writes a different one, so a row it has
    // replaced can be told from a row it left alone.
    void leave_row(const std::string& number, rt::Date from, double days, bool by_hand,
                   const std::string& code = "UN") {
        auto& wa = area("URLOP");
        testsupport::append_row(wa, {{"NREWID", rt::Value(number)},
                                     {"DURLOD", rt::Value(from)},
                                     {"KODU", rt::Value(code)},
                                     {"DNIU", rt::Value::number(days, 0)},
                                     {"RBGU", rt::Value::number(days * 8, 2)},
                                     {"RECZNIE", rt::Value(by_hand ? "T" : " ")},
                                     {"OPISU", rt::Value(by_hand ? "wpisany" : "stary")}});
    }

    // The live rows of the leave table: {employee, code, from, days, hours, by hand, text}, sorted.
    using Row = std::tuple<std::string, std::string, rt::Date, int, double, bool, std::string>;
    // Reads in record order and sorts afterwards, so an expected list does not depend on which
    // deleted records were used again. The active order is put back at the end, but the table is
    // left past its last row.
    std::vector<Row> rows() {
        auto& wa = area("URLOP");
        std::vector<Row> out;
        int order = wa.order();
        wa.set_order(0);
        for (wa.go_top(); !wa.eof(); wa.skip()) {
            // The walk can meet deleted records, which are no longer part of the register.
            if (wa.deleted()) continue;
            std::string text = wa.get_text(wa.field_index("OPISU"));
            // For a text of blanks alone the search returns npos, and npos + 1 is 0, so the whole
            // text is erased. The employee number and the code keep their padding, which is why
            // expected rows say "UN " with a blank.
            text.erase(text.find_last_not_of(' ') + 1);
            out.emplace_back(
                wa.get_text(wa.field_index("NREWID")), wa.get_text(wa.field_index("KODU")),
                wa.get_date(wa.field_index("DURLOD")), static_cast<int>(wa.get_number(wa.field_index("DNIU"))),
                wa.get_number(wa.field_index("RBGU")), wa.get_text(wa.field_index("RECZNIE")) == "T", text);
        }
        wa.set_order(order);
        std::sort(out.begin(), out.end());
        return out;
    }
};
