// The employee tables created empty in a fresh installation, a headless console, the system's functions by name,
// and recorders standing in for other parts' functions and for the documents an employee's keys open.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "catalog/opener.hpp"
#include "employees/container.hpp"
#include "employees/document_emission.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "support/dates.hpp"
#include "support/installation.hpp"
#include "support/rows.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;

class DispatchFixture : public InstallationFixture {
protected:
    DispatchFixture() : install_console_(hc_.console()) {
        // A shot: the screen and the refusal waiting on the message line.
        c().set_key(kSnap, [this](const rt::KeyCallContext&) {
            shots.push_back(screen() + rt::cp852_to_utf8(rt::message_line_text()));
        });
    }
    ~DispatchFixture() override { c().set_key(kSnap, {}); }

    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        rt::memvars().declare_public("PRNTR") = rt::Value::integer(0);
        rt::memvars().declare_public("PRNTF") = rt::Value::integer(0);
        for (int id : {150, 156, 157, 158, 52, 155, 164, 179}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE"));
            ASSERT_TRUE(hr::KELPOPEN(id));
        }
    }

    static constexpr int kSnap = -19;  // Shift+F10: no register or dialog uses it
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }
    rt::dbf::WorkArea& wa(const char* alias) { return ws().area(ws().area_of(alias)); }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    std::string last_shot() const { return shots.empty() ? std::string() : shots.back(); }

    // An employee appended to PRACOW (and left current).
    void employee(const std::string& number, const char* status = " ", rt::Date dismissed = {}) {
        testsupport::append_row("PRACOW", {{"NREWID", rt::Value(number)},
                                           {"ZWOLN", rt::Value(status)},
                                           {"NAZWISKO", rt::Value("KOWALSKI")},
                                           {"IMIE", rt::Value("JAN")},
                                           {"DZIAL", rt::Value("10")},
                                           {"D_ZW", rt::Value(dismissed)}});
    }
    void family_row(const std::string& number) {
        auto& f = wa("RODZINA");
        testsupport::append_row(f, {{"NREWID", rt::Value(number)}});
    }

    // A stand-in under `name`: each call is recorded as the name followed by its text and number arguments.
    void record(const std::string& name, rt::Value result = rt::Value(true)) {
        rt::functions().remove(name);
        rt::functions().add(name, [this, name, result](rt::args::Args a) {
            std::string call = name;
            for (const rt::Value& v : a) {
                if (v.is_text()) call += " " + v.text();
                if (v.is_number()) call += " " + std::to_string(static_cast<long long>(v.number()));
                if (v.is_logical()) call += v.logical() ? " .T." : " .F.";
                if (v.is_nil()) call += " NIL";
                if (v.is_date()) call += " " + rt::fmt::dtos(v.date());
            }
            calls.push_back(call);
            return result;
        });
    }
    // Stand-ins for the documents, each call recorded as the name of the function it stands for followed by its
    // arguments (an empty date as "-"); the certificate periods stay the real ones.
    void record_documents() {
        hr::EmployeeDocuments d = hr::employee_documents();
        auto dialog = [this](const char* name) { return [this, name](rt::Console&) { calls.push_back(name); }; };
        auto run = [this](const char* name) { return [this, name] { calls.push_back(name); }; };
        auto date = [](rt::Date v) { return v.empty() ? std::string("-") : rt::fmt::dtos(v); };
        d.document = [this](rt::Console&, const std::string& code, const std::string& title) {
            calls.push_back("DRUK_DOK " + code + " " + title);
            return true;
        };
        d.print = [this](const std::string& code, bool preview) {
            calls.push_back("GOPRINT " + code + (preview ? " .T." : " .F."));
        };
        d.employment_letter = dialog("ANGAZYK");
        d.leave_application = dialog("WNIOSEKURL");
        d.own_forms = dialog("FORM_WLASNE");
        d.contract_forms = dialog("ZLECUMFORM");
        d.work_certificate = [this, date](rt::Console&, rt::Date from, rt::Date to) {
            calls.push_back("SWIADPR " + date(from) + " " + date(to));
        };
        d.certificate_duplicate = dialog("SWPRARCH");
        d.employment_certificate = run("ZASPRA");
        d.benefits_certificate = run("ZASZAS");
        d.zus_zua = [this](rt::Console&, bool no_question) { calls.push_back(no_question ? "ZUSZUA .T." : "ZUSZUA"); };
        d.zus_zza = dialog("ZUSZZA");
        d.zus_zwua = dialog("ZUSZWUA");
        d.zus_zcna = dialog("ZUSZCNA");
        hr::set_employee_documents(std::move(d));
    }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    std::vector<std::string> shots;
    std::vector<std::string> calls;
};
