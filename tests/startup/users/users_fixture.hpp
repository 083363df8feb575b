// An installation with a small users table for the login tests: the start-up fixture's drive tree, the functions
// registered, a headless console, and the program's end turned into an exception the test can catch.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/opener.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "startup/settings/inifile.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"
#include "startup/users/logged_users.hpp"
#include "startup/users/login.hpp"
#include "startup/users/password_hash.hpp"
#include "startup/users/policy.hpp"
#include "startup/users/user.hpp"
#include "system/system_by_name.hpp"
#include "tests/startup/startup_fixture.hpp"

using rt::operator""_cp;

using ProgramEnded = rt::ProgramEnd;

struct UserRow {
    UserRow(std::string n, std::string i, std::string nm, std::optional<std::string> pw,
            std::string r = std::string(25, '5'), bool act = true, std::string a2 = {})
        : number(std::move(n)),
          ident(std::move(i)),
          name(std::move(nm)),
          password(std::move(pw)),
          rights(std::move(r)),
          active(act),
          argon(std::move(a2)) {}
    std::string number, ident, name;
    std::optional<std::string> password;  // the legacy checksum of it goes into HASLO; nullopt: HASLO 0
    std::string rights;
    bool active;
    std::string argon;  // HASLO_A2
};

class UsersFixture : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        hr::register_system_functions();
        // The dialogs install their message box on the first registration: collect the messages again.
        hr::set_alert_hook([this](std::string_view m) { alerts.emplace_back(m); });
        rt::set_program_end([](int s) { throw ProgramEnded{s}; });
    }
    // Between the steps of one test: no tables open, nothing confirmed, no context.
    static void reset() {
        rt::dbf::Workspace::instance().close_all();
        hr::ERASECHECKED();
        hr::set_catalog_context({});
    }
    static rt::dbf::Workspace& ws() { return rt::dbf::Workspace::instance(); }

    static rt::dbf::FieldDef fld(const char* name, char type, int len) {
        rt::dbf::FieldDef f;
        f.name = name;
        f.type = type;
        f.len = len;
        return f;
    }
    // UZYTK.DBF with the suite's 13 fields, and the new one unless `legacy_structure`.
    void make_users(const std::vector<UserRow>& rows, bool legacy_structure = false) {
        std::vector<rt::dbf::FieldDef> f{fld("NR_UZYTK", 'C', 2), fld("IDENT", 'C', 8),    fld("NAZWISKO", 'C', 20),
                                         fld("KATALOG", 'C', 40), fld("HASLO", 'N', 9),    fld("UPR", 'C', 20),
                                         fld("SETS", 'C', 100),   fld("GROUPS", 'C', 100), fld("KASAZAPLA", 'C', 3),
                                         fld("DR_FISK", 'C', 30), fld("WYDRUK", 'C', 26),  fld("AKTYWNY", 'L', 1),
                                         fld("NRMOD", 'N', 2)};
        if (!legacy_structure) f.push_back(fld("HASLO_A2", 'C', 128));
        const std::string path = native("C:\\TQ\\INSTAL\\UZYTK.DBF").string();
        rt::dbf::Workspace::create(path, f);
        rt::dbf::OpenOptions o;
        o.mode = rt::dbf::OpenMode::Exclusive;
        ws().use(400, path, "MAKE_TMP", o);
        auto& wa = ws().area(400);
        for (const UserRow& r : rows) {
            wa.append_blank();
            wa.put("NR_UZYTK", rt::Value(r.number));
            wa.put("IDENT", rt::Value(r.ident));
            wa.put("NAZWISKO", rt::Value(r.name));
            wa.put("HASLO", rt::Value::integer(hr::H_CHKSUM(
                                r.password ? std::optional<std::string_view>(*r.password) : std::nullopt, r.number)));
            wa.put("UPR", rt::Value(r.rights));
            wa.put("WYDRUK", rt::Value(std::string(26, '1')));
            wa.put("AKTYWNY", rt::Value(r.active));
            if (!legacy_structure) wa.put("HASLO_A2", rt::Value(r.argon));
        }
        wa.commit();
        ws().close(400);
    }
    // The row of a user number as it stands on disk (read through a fresh open).
    struct DiskRow {
        long haslo = 0;
        std::string argon;
        int nrmod = 0;
        bool has_a2 = false;
        std::size_t fields = 0;
    };
    DiskRow disk_row(const std::string& number) {
        const std::string path = native("C:\\TQ\\INSTAL\\UZYTK.DBF").string();
        ws().use(401, path, "READ_TMP", {});
        auto& wa = ws().area(401);
        DiskRow d;
        d.fields = wa.field_count();
        for (wa.go_top(); !wa.eof(); wa.skip(1)) {
            if (wa.get("NR_UZYTK").text() != number) continue;
            d.haslo = static_cast<long>(wa.get("HASLO").number());
            d.has_a2 = wa.field_index("HASLO_A2") >= 0;
            if (d.has_a2) d.argon = std::string(rt::fmt::alltrim(wa.get("HASLO_A2").text()));
            d.nrmod = static_cast<int>(wa.get("NRMOD").number());
            break;
        }
        ws().close(401);
        return d;
    }
    // Sets the installation's LEGACYPSWD value in WPARVAL.INI.
    void set_legacy_setting(bool on) {
        hr::IniFile ini(hr::wparval_path(), 1);
        ini.SetValue("SYSTEM", "LEGACYPSWD", on ? ".t." : ".f.");
        ini.Close();
    }
    // Stores the users' password policy in the parameter registry (the login loads it) and puts it in force.
    static void policy(int validity, int min_len = 0, bool digits = false, bool upper = false, int reuse = 0) {
        if (!hr::GETPARLEVEL("PASSWORDS")) hr::INITDEFPRMS();
        rt::Array a{rt::Value::integer(validity), rt::Value::integer(min_len), rt::Value(digits), rt::Value(upper),
                    rt::Value::integer(reuse)};
        ASSERT_TRUE(hr::UPDATEVALPRM("PASSWORDS", "", rt::Value::array(std::move(a))));
        hr::INITPASSWDPARAMS(false);
    }

    rt::HeadlessConsole hc;
    rt::ConsoleInstall install{hc.console()};

private:
};
