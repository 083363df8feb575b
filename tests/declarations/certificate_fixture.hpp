// A data set for work certificates: the employee tables with the absences, leave rows, yearly rows, calendars,
// user-defined registers and a payroll-sums table, today fixed at 2020-07-01 and dates shown as the program shows
// them ("2020.06.30").
#pragma once

#include <string>

#include "../staffing/hiring_fixture.hpp"
#include "catalog/catalog.hpp"
#include "declarations/certificate/certificate.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/xbase/sets.hpp"

// Builds the tables and settings that work-certificate tests run against, on top of the hiring
// data set. SetUp must finish first, because it fixes the date, the date format and the open
// tables that the helpers rely on. A test then adds an employee and its history or absence rows,
// calls the helper that prepares the certificate, and reads single variables back as text. The
// payroll-sums table is not part of SetUp; a test that needs it creates it itself.
class CertificateFixture : public HiringFixture {
protected:
    void SetUp() override {
        HiringFixture::SetUp();
        hr::set_today_source([] { return D(2020, 7, 1); });
        rt::settings().century = true;
        rt::settings().date_format = "yyyy.mm.dd";
        for (int id : {236, 237}) {
            // A failed ASSERT returns from SetUp at once, and GoogleTest then skips the test body.
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE"));
            ASSERT_TRUE(hr::KELPOPEN(id));
        }
        add("KALENGR",
            {{"GRUPA", rt::Value("S  ")}, {"NAZWA", rt::Value("STANDARD")}, {"DOBRBG", rt::Value::number(8, 2)}});
    }

    // The payroll-sums table as the payroll module writes it (the fields the certificate reads).
    void make_plasum() {
        // The ASSERT leaves only this helper, so the calling test continues after a failure here.
        // The path is checked before it is dereferenced below.
        const auto dbf = hr::KELPDBF(163);
        ASSERT_TRUE(dbf);
        // Each entry gives name, type, width and decimals. A numeric width includes the decimal
        // point, so EKWURLIL with 7 and 2 holds at most 9999.99.
        rt::dbf::Workspace::create(native(*dbf).string(), {{"NREWID", 'C', 6, 0, 0},
                                                           {"STU", 'C', 1, 0, 0},
                                                           {"RRMM", 'C', 4, 0, 0},
                                                           {"SLP", 'C', 2, 0, 0},
                                                           {"STUW", 'C', 1, 0, 0},
                                                           {"RMWYPL", 'C', 4, 0, 0},
                                                           {"DNIZCHORF", 'N', 3, 0, 0},
                                                           {"DNINZCHORF", 'N', 3, 0, 0},
                                                           {"DNIWCHORF", 'N', 3, 0, 0},
                                                           {"DNINPCHORF", 'N', 3, 0, 0},
                                                           {"EKWURLIL", 'N', 7, 2, 0},
                                                           {"EKWURLKW", 'N', 13, 2, 0}});
        ASSERT_TRUE(hr::KELPOPEN(163, std::nullopt, ""));
    }

    // A dismissed employee (2015-01-01 to 2020-06-30), left current.
    void dismissed(const std::string& number, const Row& more = {}) {
        // KALEN holds the same padded text as the GRUPA of the calendar row that SetUp adds. The
        // caller's extra fields follow these defaults.
        Row r{{"D_ZW", rt::Value(D(2020, 6, 30))}, {"KALEN", rt::Value("S  ")}, {"KODZWOLN", rt::Value("01")}};
        r.insert(r.end(), more.begin(), more.end());
        person(number, "T", D(2015, 1, 1), r);
        on_employee(number);
    }
    void row(const std::string& number, rt::Date from, double fraction, rt::Date end = {}, const char* position = "") {
        history(
            number, from,
            {{"ETAT", rt::Value::number(fraction, 5, 3)}, {"D_ZW", rt::Value(end)}, {"STANO", rt::Value(position)}});
    }
    // Zero days means "count them": both end dates are included, so June 1 to June 5 gives 4 + 1 =
    // 5. An explicit zero therefore cannot be passed for a longer range.
    void absence(const std::string& number, const char* kind, rt::Date from, rt::Date to, int days = 0, int settled = 0,
                 double hours = 0) {
        add("ABSENC", {{"NREWID", rt::Value(number)},
                       {"TYP_ABSEN", rt::Value(kind)},
                       {"DATA1", rt::Value(from)},
                       {"DATA2", rt::Value(to)},
                       {"DNI", rt::Value::integer(days == 0 ? (to - from) + 1 : days)},
                       {"ROZLICZ", rt::Value::integer(settled)},
                       {"ARBG", rt::Value::number(hours, 2)}});
    }

    // The certificate before its pages; fails the test on a refusal.
    hr::WorkCertificate certificate(rt::Date from = {}, rt::Date to = {}) {
        hr::PreparedCertificate p = hr::prepare_certificate(from, to);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // After a refusal the certificate is still returned.
        EXPECT_FALSE(p.refusal) << rt::cp852_to_utf8(p.refusal.value_or(""));
        return p.certificate;
    }
    // An absent name gives a marker instead of dereferencing the end iterator. Dates follow the
    // settings made in SetUp, numbers get two decimals in a width of 10, and a logical value ends
    // up as "<other>".
    static std::string var(const hr::WorkCertificate& c, const std::string& name) {
        auto it = c.vars.find(name);
        if (it == c.vars.end()) return "<missing>";
        if (it->second.is_date()) return rt::fmt::dtoc(it->second.date(), rt::settings());
        if (it->second.is_number()) return rt::fmt::str(it->second.number(), 10, 2);
        return it->second.is_text() ? rt::cp852_to_utf8(it->second.text()) : "<other>";
    }
    // The text without its padding.
    static std::string trimmed(const hr::WorkCertificate& c, const std::string& name) {
        // Only the right side is stripped, so a number keeps its leading blanks. The copy is made
        // while the temporary from var is still alive.
        return std::string(rt::fmt::rtrim(var(c, name)));
    }
};
