// A fresh installation with the functions registered, a headless console and the program's end turned into an
// exception the test can catch.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/arraytext.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/platform/registry.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/users/user.hpp"
#include "support/installation.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;

class ProgramFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        hr::register_system_functions();
        // The dialogs took over the message seam; the tests collect the messages again.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        rt::set_program_end([](int s) { throw rt::ProgramEnd{s}; });
        // The user's printer list an installation has: the virtual printer, the default.
        std::vector<rt::Value> printer = hr::PrinterModule::default_config();
        printer[hr::prn::kDevice - 1] = printer[hr::prn::kName - 1] = rt::Value("Drukarka wirtualna");
        printer[hr::prn::kKind - 1] = rt::Value::integer(hr::prn::kKindRaw);
        rt::platform::registry().write(
            "HKCU\\Software\\WINKELP\\PRINTERS", "",
            rt::platform::RegValue::string(hr::A2S(rt::Value::array({rt::Value::array(printer)}))));
    }

    // A logged user of module 6 with the given rights digit for it.
    static void user(const std::string& number, char digit) {
        hr::LoggedUser u;
        u.number = number;
        u.ident = "JAN";
        u.name = "Jan Nowak";
        u.rights = std::string(25, '6');
        u.rights[5] = digit;
        hr::H_SETGET(u);
        hr::USER_SYSTEM(6);
    }
    // A screen row as UTF-8 text.
    std::string row(int r) { return hc->screen_text(r); }
    std::string screen() {
        std::string s;
        for (int r = 0; r < hc->screen_rows(); ++r) s += row(r) + "\n";
        return s;
    }

    rt::HeadlessConsole hc;
    rt::ConsoleInstall install{hc.console()};
};
