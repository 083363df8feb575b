// A fresh installation with the calendar tables (groups, days, absences) created empty in the current folder, and
// the system's functions registered by name.
#pragma once

#include <optional>
#include <string>

#include "catalog/opener.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/functions.hpp"
#include "support/dates.hpp"
#include "support/installation.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"
#include "worktime/calendar_tables.hpp"
#include "worktime/counts.hpp"
#include "worktime/generation.hpp"

using rt::operator""_cp;

inline rt::Value N(double v) { return rt::Value::number(v, 2); }

// Gives each test its own empty calendar tables and helpers that read and write them directly,
// past the dialogs. The helpers open a table for the length of one call, so they can also check
// what a screen has left behind.
class CalendarFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        // The dialogs took over the message seam; the tests collect the messages again.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        // A failed ASSERT in this method or in a helper ends just that function, and the test body
        // may go on after a helper has failed.
        for (int id : {hr::kKalengrId, hr::kKalenId, hr::kAbsencId}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE"));
        }
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }

    void group(const std::string& code, double norm = 8) { ASSERT_TRUE(hr::add_group(code, "Grupa " + code, norm)); }

    // Writes a day directly (appended when missing).
    void put_day(const std::string& g, rt::Date d, const hr::CalendarDay& day) {
        hr::TableUse use(hr::kKalenId, "KALEN");
        ASSERT_TRUE(use.ok());
        auto& wa = use.wa();
        hr::KalenFields k(wa);
        // An existing row is locked before it is changed. A new one gets its group and date here,
        // because write_day receives neither of them.
        if (hr::seek_day(wa, g, d)) {
            ASSERT_TRUE(wa.lock_record(0));
        } else {
            ASSERT_TRUE(wa.append_blank());
            wa.put_text(k.grupa, hr::group_key(g));
            wa.put_date(k.dzien, d);
        }
        hr::write_day(wa, k, day);
        // The data is written out before the lock is released, so another user of the table does
        // not get the row half done.
        wa.commit();
        wa.unlock_all();
    }
    // Empty when the table cannot be opened or the day has no row. Tests that dereference the
    // result directly must have generated the day before.
    std::optional<hr::CalendarDay> day(const std::string& g, rt::Date d) {
        hr::TableUse use(hr::kKalenId, "KALEN");
        if (!use.ok() || !hr::seek_day(use.wa(), g, d)) return std::nullopt;
        return hr::read_day(use.wa(), hr::KalenFields(use.wa()));
    }
    // Live rows of the group (deleted ones hidden), counted through the index.
    int rows(const std::string& g) {
        hr::TableUse use(hr::kKalenId, "KALEN");
        auto& wa = use.wa();
        int n = 0;
        // Relies on the index keeping a group's rows together: the count starts at the first and
        // stops at the first row of another group. A group without rows gives 0.
        wa.seek(rt::Value(hr::group_key(g)), true);
        for (; !wa.eof() && wa.get("GRUPA").text() == hr::group_key(g); wa.skip()) ++n;
        return n;
    }
    void absence(const std::string& emp, rt::Date from, rt::Date to, const std::string& kind) {
        hr::TableUse use(hr::kAbsencId, "ABSENC");
        ASSERT_TRUE(use.ok());
        auto& wa = use.wa();
        testsupport::append_row(wa, {{"NREWID", rt::Value(emp)},
                                     {"DATA1", rt::Value(from)},
                                     {"DATA2", rt::Value(to)},
                                     {"TYP_ABSEN", rt::Value(kind)}});
    }
    // Changes the function makes to its arguments are not seen by the caller, only its return
    // value is.
    rt::Value call(const char* name, std::vector<rt::Value> args) {
        return rt::functions().call(name, std::move(args));
    }
};
