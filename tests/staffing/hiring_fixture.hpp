// The employee tables of the hiring and dismissal operations on a fresh installation with a headless console; the
// employee, history and other rows the cases need; a second process holding a record.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../employees/dispatch_fixture.hpp"
#include "catalog/holder.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card/pages.hpp"
#include "employees/container.hpp"
#include "employees/today.hpp"
#include "runtime/format/strings.hpp"
#include "staffing/hiring_internal.hpp"
#include "startup/stores/stores.hpp"
#include "support/rows.hpp"

using Row = std::vector<std::pair<const char*, rt::Value>>;

class HiringFixture : public DispatchFixture {
protected:
    void SetUp() override {
        DispatchFixture::SetUp();
        for (int id : {226, 179, 158, 151, 171, 165}) {
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "ACE"));
            ASSERT_TRUE(hr::KELPOPEN(id));
        }
        hr::set_today_source([] { return D(2024, 6, 14); });
        hr::Items items = hr::INICKADUP();
        items[3] = rt::Value::integer(2024);
        ASSERT_TRUE(hr::ZAPKADRYUP(items));
    }

    // The tables a hire, a dismissal or a re-hire works on.
    static constexpr int kHiringTables[] = {150, 156, 157, 52, 155, 164, 226, 179, 158, 151, 171, 165, 167, 304, 225};
    // The employee table current, in number order, as the register leaves it for the operations.
    void on_register() {
        hr::CONTAINER(5, rt::Value("PR"));
        wa("PRACOW").set_order(1);
        ws().select(wa("PRACOW").number());
    }

    void add(const char* alias, const Row& r) { testsupport::append_row(alias, r); }
    // The codes, tax office and calendar group a hire's card refers to, and the wizard's pages and leave count
    // recorded instead of run (KODY, USKARB and the calendar tables open).
    void wizard_setup() {
        add("KODY",
            {{"TYPKO", rt::Value::number(11, 2, 0)}, {"KOD", rt::Value("KIER")}, {"OPIS", rt::Value("KIEROWNIK")}});
        add("KODY", {{"TYPKO", rt::Value::number(12, 2, 0)}, {"KOD", rt::Value("10")}, {"OPIS", rt::Value("BIURO")}});
        add("KODY", {{"TYPKO", rt::Value::number(13, 2, 0)}, {"KOD", rt::Value("ZAW")}, {"OPIS", rt::Value("ZAWOD")}});
        add("KODY", {{"TYPKO", rt::Value::number(21, 2, 0)},
                     {"KOD", rt::Value("0110")},
                     {"DODAT", rt::Value("0110")},
                     {"OPIS", rt::Value("PRACOWNIK")}});
        add("KODY", {{"TYPKO", rt::Value::number(22, 2, 0)},
                     {"KOD", rt::Value("01R")},
                     {"DODAT", rt::Value("01R")},
                     {"OPIS", rt::Value("ODDZIAL")}});
        add("USKARB", {{"KODUS", rt::Value("1234")}, {"NAZWAUS", rt::Value("URZAD")}});
        add("KALENGR",
            {{"GRUPA", rt::Value("S  ")}, {"NAZWA", rt::Value("STANDARD")}, {"DOBRBG", rt::Value::number(8, 2)}});
        // The pages the wizard shows, recorded among the calls as "PRACOWEKR<page> <mode>".
        hr::set_page_frame_stand_in([this](int page, std::string_view mode) { record_page(page, mode); });
    }
    // The leave recount that ends a re-hire or a cancelled dismissal, recorded among the calls as
    // "WERYURLOP .T. .T. <first year> <last year>" instead of run.
    void record_leave_recount() {
        hr::hiring::set_leave_recount_stand_in([this](bool entitlement, bool balance, int first,
                                                      const rt::Value& last) {
            calls.push_back(std::string("WERYURLOP") + (entitlement ? " .T." : " .F.") + (balance ? " .T." : " .F.") +
                            " " + std::to_string(first) +
                            (last.is_number() ? " " + std::to_string(static_cast<long long>(last.number())) : " NIL"));
        });
    }
    // A page the wizard showed, among the calls.
    void record_page(int page, std::string_view mode) {
        calls.push_back("PRACOWEKR" + std::to_string(page) + " " + std::string(mode));
    }
    // A card the hiring pages accept as it is (its codes are those of wizard_setup()).
    hr::CardValue card(const std::string& number) {
        hr::CardValue v;
        hr::PRACOWNOWY(v, hr::CardView{});
        v.nrewid = number;
        v.nazwisko = rt::fmt::padr("NOWAK", 31);
        v.imie = rt::fmt::padr("ANNA", 15);
        v.dzial = "10    ";
        v.stano = "KIER  ";
        v.etat = 1;
        v.sgm = "M";
        v.kar_pra = "N";
        v.d_deza = D(2024, 6, 1);
        v.d_ur = D(1985, 3, 7);
        v.kodus = "1234  ";
        v.kalen = "S  ";
        v.zawoducz = "ZAW   ";
        v.zawodwyk = "ZAW   ";
        v.tytub = "0110";
        v.kasach = "01R";
        return v;
    }
    // An employee left current: number, status, hire date, more fields.
    void person(const std::string& number, const char* status, rt::Date hired, const Row& more = {}) {
        Row r{{"NREWID", rt::Value(number)}, {"ZWOLN", rt::Value(status)}, {"NAZWISKO", rt::Value("NOWAK")},
              {"IMIE", rt::Value("ANNA")},   {"D_DEZA", rt::Value(hired)}, {"D_ST", rt::Value(hired)},
              {"D_ST_Z", rt::Value(hired)},  {"AKTYWNY", rt::Value("T")}};
        r.insert(r.end(), more.begin(), more.end());
        add("PRACOW", r);
    }
    void history(const std::string& number, rt::Date from, const Row& more = {}) {
        Row r{{"NREWID", rt::Value(number)}, {"D_WYNZAS", rt::Value(from)}};
        r.insert(r.end(), more.begin(), more.end());
        add("POPS", r);
    }
    // Positions the employee table on the employee (natural order kept as the area's).
    void on_employee(const std::string& number) {
        auto& p = wa("PRACOW");
        p.set_order(1);
        for (p.go_top(); !p.eof(); p.skip())
            if (p.get("NREWID").text() == number) return;
        FAIL() << "no employee " << number;
    }
    // A field of the employee's record.
    rt::Value of(const std::string& number, const char* field) {
        auto& p = wa("PRACOW");
        const std::uint32_t back = p.recno();
        rt::Value v;
        for (p.go_top(); !p.eof(); p.skip())
            if (p.get("NREWID").text() == number) v = p.get(field);
        if (back > 0) p.go_to(back);
        return v;
    }
    // Rows of a table belonging to the employee (deleted ones left out).
    std::vector<std::uint32_t> rows_of(const char* alias, const std::string& number) {
        auto& w = wa(alias);
        std::vector<std::uint32_t> out;
        const int order = w.order();
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip())
            if (!w.deleted() && w.get("NREWID").text() == number) out.push_back(w.recno());
        w.set_order(order);
        return out;
    }
    rt::Value field_at(const char* alias, std::uint32_t rec, const char* field) {
        auto& w = wa(alias);
        w.go_to(rec);
        return w.get(field);
    }
    std::size_t record_count(const char* alias) {
        auto& w = wa(alias);
        std::size_t n = 0;
        const int order = w.order();
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip())
            if (!w.deleted()) ++n;
        w.set_order(order);
        return n;
    }
    // The table's file, for a second process that opens it on its own.
    std::string file_of(const char* alias, const char* dbf) {
        return (std::filesystem::path(wa(alias).order_path(1)).parent_path() / dbf).string();
    }
    // A second process that opens the table itself and locks record `rec` until released.
    std::unique_ptr<cattest::Holder> hold(const char* alias, const char* dbf, std::uint32_t rec) {
        const std::string path = file_of(alias, dbf);
        const std::string name = alias;
        return std::make_unique<cattest::Holder>([path, name, rec] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, path, name + "X", {});
            w.area(400).go_to(rec);
            return w.area(400).lock_record(0);
        });
    }
    bool has_alert(const std::string& text) const {
        for (const auto& a : alerts)
            if (a == text) return true;
        return false;
    }
};
