// The tables of the absence functions in a fresh installation: a generated calendar of 2024 for group "S" (norm 8),
// one employee "000001" hired 2020-01-01 in group S, the open HR year 2024, and questions answered from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "employees/absences/absence_data.hpp"
#include "employees/absences/absence_ui.hpp"
#include "employees/today.hpp"
#include "runtime/xbase/memvar.hpp"
#include "startup/stores/stores.hpp"
#include "support/rows.hpp"
#include "worktime/calendar_fixture.hpp"

// Records what is said and answers questions in order (the default button when the script has no more).
class ScriptedAbsenceUi : public hr::AbsenceUi {
public:
    void refuse(std::string_view t) override { refusals.emplace_back(t); }
    void notice(std::string_view t) override { notices.emplace_back(t); }
    // Returns the number of the button counted from 1. The next scripted answer is compared with
    // the whole label: with buttons "Tak" and "Nie", the answer "Nie" gives 2. An answer that fits
    // no button gives 0 and is used up all the same. The question is recorded in each case, even
    // when the default is returned.
    int ask(std::string_view t, const std::vector<std::string>& buttons, int deflt) override {
        questions.emplace_back(t);
        if (answers.empty()) return deflt;
        const std::string a = answers.front();
        answers.pop_front();
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == a) return static_cast<int>(i) + 1;
        return 0;
    }
    std::vector<std::string> refusals, notices, questions;
    std::deque<std::string> answers;
};

// Prepares the tables anew for each test and offers helpers that add or change rows through append
// and area. The ui object is shared with the absence functions, so a test can queue answers in it
// before a call and read the recorded texts afterwards.
class AbsenceFixture : public CalendarFixture {
protected:
    // The helpers for history, yearly data, entitlement and stored absences write for this
    // employee only; rows for another one go through append.
    static constexpr const char* kEmp = "000001";

    void SetUp() override {
        CalendarFixture::SetUp();
        for (int id : {150, 151, 157, 179}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE")) << id;
        for (int id : {150, 151, 155, 157, 179}) ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "E")) << id;
        // A fixed day, 14 June 2024, keeps the results independent of the day on which the tests
        // run.
        hr::set_today_source([] { return D(2024, 6, 14); });
        rt::memvars().declare_public("PRNTR") = rt::Value::number(0.1, 1);
        // The whole array is read, one element is changed and all of it is written back, so the
        // other settings stay as they were.
        auto up = hr::INICKADUP();
        up[3] = rt::Value::integer(2024);
        ASSERT_TRUE(hr::ZAPKADRYUP(up));
        group("S", 8);
        // The result must be above zero, since working days of 2024 can be counted only if the
        // calendar has rows. The employee added next refers to the same group through KALEN.
        ASSERT_GT(hr::generate_year("S", 2024, {}), 0);
        employee(kEmp, D(2020, 1, 1));
        ui = std::make_shared<ScriptedAbsenceUi>();
        hr::set_absence_ui(ui);
    }

    // Hours come before days in the parameters, while the fields below are filled in the other
    // order, so take care with two bare numbers in a call. An employee not dismissed gets a blank
    // in ZWOLN and an empty date.
    void employee(const std::string& number, rt::Date hire, bool dismissed = false, rt::Date dismissal = {},
                  double used_hours = 0, double used_days = 0) {
        append(150, {{"NREWID", rt::Value(number)},
                     {"NAZWISKO", rt::Value("Nowak")},
                     {"IMIE", rt::Value("Jan")},
                     {"D_DEZA", rt::Value(hire)},
                     {"ZWOLN", rt::Value(dismissed ? "T" : " ")},
                     {"D_ZW", rt::Value(dismissal)},
                     {"KALEN", rt::Value("S")},
                     {"POZOSTAJE", rt::Value::number(used_days, 0)},
                     {"POZOSTRBG", rt::Value::number(used_hours, 2)}});
    }
    // The history row valid from `from`: FTE and contract end.
    void history(rt::Date from, double fte, rt::Date contract_end = {}) {
        append(157, {{"NREWID", rt::Value(kEmp)},
                     {"D_WYNZAS", rt::Value(from)},
                     {"ETAT", rt::Value::number(fte, 3)},
                     {"D_UM", rt::Value(contract_end)}});
    }
    // The letter G switches child care to hours for this one year; a year without such a row stays
    // with days.
    void child_care_in_hours(int year) {
        append(151, {{"NREWID", rt::Value(kEmp)}, {"ROK", rt::Value::integer(year)}, {"ROPIEKADZ", rt::Value("G")}});
    }
    void entitlement(rt::Date date, int days, double hours = 0) {
        append(179, {{"NREWID", rt::Value(kEmp)},
                     {"DURLOD", rt::Value(date)},
                     {"KODU", rt::Value("UN")},
                     {"DNIU", rt::Value::integer(days)},
                     {"RBGU", rt::Value::number(hours, 2)}});
    }
    // A stored absence; its record number.
    std::uint32_t stored(rt::Date from, rt::Date to, const std::string& kind, int days = -1, double hours = 0,
                         const std::string& kodch = "  ", int unsettled = -1) {
        // Calendar days with both ends counted: 10 to 15 March gives 5 + 1 = 6. Weekends are
        // included, so a test that needs working days has to pass the number itself.
        if (days < 0) days = to - from + 1;
        return append(hr::kAbsencId, {{"NREWID", rt::Value(kEmp)},
                                      {"DATA1", rt::Value(from)},
                                      {"DATA2", rt::Value(to)},
                                      {"TYP_ABSEN", rt::Value(kind)},
                                      {"KODCH", rt::Value(kodch)},
                                      {"DNI", rt::Value::integer(days)},
                                      {"ARBG", rt::Value::number(hours, 2)},
                                      {"ROZLICZ", rt::Value::integer(unsettled < 0 ? days : unsettled)}});
    }
    // Leaves the table on the new row, whose record number is returned.
    std::uint32_t append(int id, const std::vector<std::pair<const char*, rt::Value>>& fields) {
        auto& wa = area(id);
        testsupport::append_row(wa, fields);
        return wa.recno();
    }
    static rt::dbf::WorkArea& area(int id) {
        // Turns a table number into its alias. A number not listed falls through to KALEN, so a
        // further table needs a line here before the helpers can use it.
        const char* alias = id == 150   ? "PRACOW"
                            : id == 151 ? "DANEROKU"
                            : id == 157 ? "POPS"
                            : id == 179 ? "URLOP"
                            : id == 155 ? "ABSENC"
                            : id == 164 ? "KODY"
                                        : "KALEN";
        return ws().area(ws().area_of(alias));
    }
    // Walks from the top and leaves the table on the row found. Without a match it ends past the
    // last row and gives an empty value.
    rt::Value employee_field(const char* name) {
        auto& wa = area(150);
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get("NREWID").text() == kEmp) return wa.get(name);
        return {};
    }
    void set_employee_field(const char* name, const rt::Value& v) {
        auto& wa = area(150);
        for (wa.go_top(); !wa.eof(); wa.skip())
            if (wa.get("NREWID").text() == kEmp) {
                // The record is locked before the change, and the lock is released only after the
                // commit.
                EXPECT_TRUE(wa.lock_record(0));
                wa.put(name, v);
                wa.commit();
                wa.unlock_all();
            }
    }
    // Needs the row of kEmp in the table, which SetUp adds.
    hr::AbsenceEmployee emp() { return *hr::find_absence_employee(kEmp); }
    std::vector<hr::AbsenceRow> rows() { return hr::employee_absences(kEmp); }

    std::shared_ptr<ScriptedAbsenceUi> ui;
};
