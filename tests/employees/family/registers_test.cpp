// The family and disability registers on the register engine and the per-employee frame (headless console): a
// member and a certificate added through their forms reach the tables, the card's cached degree and the header
// follow the certificate, and each register's key bar by hiring mode.
#include <gtest/gtest.h>

#include "../card/card_fixture.hpp"
#include "employees/container.hpp"
#include "employees/disability/disability.hpp"
#include "employees/family/family.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace {

using rt::Value;
namespace key = rt::key;

class Registers : public CardFixture {
protected:
    Registers() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFixture::SetUp();
        for (int id : {150, 157, 156, 52, 164}) open(id);
        add("KODY", {{"TYPKO", Value::integer(10)}, {"KOD", Value("C")}, {"OPIS", Value("CORKA")}});
        // A user with every right.
        hr::RegisterServices rights = hr::register_services();
        rights.user_right = [](int) { return true; };
        hr::set_register_services(std::move(rights));
        employee("1", " ", "ADAMSKI", "1",
                 {{"IMIE", Value("JAN")}, {"D_UR", Value(D(1970, 1, 1))}, {"D_DEZA", Value(D(2010, 1, 1))}});
        employee("2", " ", "BOREK", "1");
        area("PRACOW").set_order(1);
        area("PRACOW").go_top();
        rt::memvars().declare_public("PRNPRZER") = Value::integer(1);
    }
    // Keys with a pause after each (longer than a notice waits), then Esc; the text at (row, col, width) at F12.
    std::vector<std::string> run(bool (*entry)(), const std::vector<int>& keys, int row, int col, int width) {
        std::vector<std::string> seen;
        c().set_key(key::F12, [&](const rt::KeyCallContext&) {
            seen.push_back(rt::fmt::trim_blanks(c().screen_text(row, col, width)));
        });
        for (int k : keys) {
            in().push_key(k);
            in().push_pause(1500);
        }
        in().push_key(key::Esc);
        try {
            EXPECT_TRUE(entry());
        } catch (...) {
            for (int r = 0; r < c().screen_rows(); ++r) std::fprintf(stderr, "%s\n", c().screen_text(r).c_str());
            for (auto& a : alerts) std::fprintf(stderr, "ALERT %s\n", rt::cp852_to_utf8(a).c_str());
            throw;
        }
        c().set_key(key::F12, {});
        return seen;
    }
    static std::vector<int> typed(std::string_view s) {
        std::vector<int> k;
        for (char ch : s) k.push_back(static_cast<unsigned char>(ch));
        return k;
    }
    static std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
        std::vector<int> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }

    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};

TEST_F(Registers, AFamilyMemberAddedThroughTheFormIsStoredUnderTheEmployee) {
    // "Dopisz"; the surname comes from the employee; first name, birth date (typed full it moves on), the kinship,
    // save; Esc leaves the form the engine offers for the next member.
    const auto seen = run(hr::EWIRODZ,
                          join({{'D', key::Down},
                                typed("OLA"),
                                {key::Enter},
                                typed("20050307"),
                                typed("C"),
                                {key::PgDn, key::Esc, key::F12}}),
                          12, 2, 34);
    EXPECT_EQ(seen, std::vector<std::string>{"ADAMSKI              OLA"});
    auto& r = area("RODZINA");
    r.go_top();
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.get("NREWID").text(), "     1");
    EXPECT_EQ(rt::fmt::trim_blanks(r.get("NAZWR").text()), "ADAMSKI");
    EXPECT_EQ(r.get("D_URR").date(), D(2005, 3, 7));
    EXPECT_EQ(r.get("RPESEL").text(), "052307     ");
    EXPECT_EQ(r.get("ZASRODZ").text(), "N");
    EXPECT_EQ(r.get("POKREW").text(), "C");
}

TEST_F(Registers, ACertificateAddedThroughTheFormSetsTheCardsDegreeAndTheHeader) {
    // "Dopisz": from 2020-01-01, no end, the degree "2s" from the list, save; Esc leaves the next row's form.
    const auto seen = run(
        hr::EWIPOPI,
        join({{'D'},
              typed("20200101"),
              {key::Enter, key::Space, key::Down, key::Down, key::Down, key::Enter, key::PgDn, key::Esc, key::F12}}),
        10, 25, 4);
    EXPECT_EQ(seen, std::vector<std::string>{"2s"});
    // The header's disability label follows.
    EXPECT_NE(c().screen_text(6).find("St.niepełnospr:2s"), std::string::npos) << c().screen_text(6);
    auto& p = area("POPI");
    p.go_top();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(p.get("NREWID").text(), "     1");
    EXPECT_EQ(p.get("DINVOD").date(), D(2020, 1, 1));
    EXPECT_TRUE(p.get("DINVDO").date().empty());
    EXPECT_EQ(p.get("GINV").number(), 5);
    auto& e = area("PRACOW");
    e.go_top();
    EXPECT_EQ(e.get("INWALIDA").number(), 5);
}

TEST_F(Registers, KeyBarByRegisterAndHiringMode) {
    const struct {
        const char* code;
        bool hiring;
        std::vector<int> hidden;
    } cases[] = {
        {"RODZ", false, {7}},
        {"RODZ", true, {1, 2, 3, 7, 8, 9}},
        {"POPI", false, {7}},
        {"POPI", true, {7}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.hiring) + " " + k.code);
        hr::CONTAINER(1, Value(k.hiring ? "PRZYJ" : "NIL"));
        rt::PrivateScope frame;
        rt::Array items;
        for (const char* label : {"Szukaj", "Następny", "Poprzedni", "Dopisz", "Aktualizuj", "Kasuj", "Grupa",
                                  "Wydrukuj", "F-spec", "Zakończ"})
            items.emplace_back(rt::utf8_to_cp852(label));
        frame.declare("AM_K", Value::array(std::move(items)));
        Value values;
        (std::string(k.code) == "RODZ" ? hr::family_register() : hr::disability_register())->bar_setup('M', values);
        std::vector<int> hidden;
        const auto& a = rt::memvars().find("AM_K")->array_items();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!a[i].is_text()) hidden.push_back(static_cast<int>(i + 1));
        EXPECT_EQ(hidden, k.hidden);
    }
}

}  // namespace
