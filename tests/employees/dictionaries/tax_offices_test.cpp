// The tax offices: a symbol changed everywhere at once (the employees, the office, the employer's own office), the
// symbol checked for use, and the change refused with nothing changed while another process holds an employee.
#include <gtest/gtest.h>

#include <unistd.h>

#include "../card/card_form_fixture.hpp"
#include "catalog/locks.hpp"
#include "employees/dictionaries/tax_offices.hpp"
#include "support/child_process.hpp"

namespace {

using rt::Value;

// Changes a tax office's symbol through hr::change_office_symbol and reads back the places that
// hold it: the office in USKARB, the employees in PRACOW and the employer's own data. The call
// takes only the new symbol and works on the current office, so on_office must position USKARB
// first. In the second test a child process holds one employee while the parent tries the change,
// and two pipes keep those steps in order.
class TaxOffices : public CardFormFixture {
protected:
    void SetUp() override {
        CardFormFixture::SetUp();
        for (auto [symbol, name] :
             {std::pair{"1435", "URZĄD A"}, std::pair{"1436", "URZĄD B"}, std::pair{"0202", "URZĄD C"}})
            add("USKARB", {{"KODUS", Value(symbol)}, {"NAZWAUS", Value(rt::utf8_to_cp852(name))}});
        // Two employees hold 1435 and the third 0202, so a change of 1435 must move the first two
        // and leave the third alone.
        employee("1", " ", "ADAMSKI", "A", {{"KODUS", Value("1435")}});
        employee("2", "T", "BOREK", "B", {{"KODUS", Value("1435")}});
        employee("3", " ", "CEGLA", "C", {{"KODUS", Value("0202")}});
        auto employer = hr::INICKADPLA();
        // Index 23 counts from zero; the tests read the same item back as KADPLA(24), which counts
        // from one.
        employer[23] = Value("1435  ");
        ASSERT_TRUE(hr::ZAPKADPLA(employer));
        hr::KADPLA(1, true);
    }
    static bool on_office(const char* symbol) {
        auto& wa = area("USKARB");
        wa.set_order(1);
        // The key is padded to six places ("1435" becomes "1435  "), and a hit leaves USKARB on
        // that office.
        return wa.seek(Value(rt::fmt::padr(symbol, 6)));
    }
    static std::vector<std::string> employee_offices() {
        std::vector<std::string> out;
        auto& wa = area("PRACOW");
        wa.set_order(1);
        for (const char* nr : {"1", "2", "3"}) {
            go_employee(nr);
            out.push_back(rt::fmt::trim_blanks(wa.get_text(wa.field_index("KODUS"))));
        }
        return out;
    }
};

TEST_F(TaxOffices, ASymbolChangeReachesTheEmployeesAndTheEmployer) {
    ASSERT_TRUE(on_office("1435"));
    // Taken by another office: refused, nothing changed.
    EXPECT_EQ(hr::change_office_symbol("1436"), hr::SymbolChange::Refused);
    EXPECT_EQ(employee_offices(), (std::vector<std::string>{"1435", "1435", "0202"}));
    // The check answers with the message to show, and an empty text means the symbol may be used.
    EXPECT_EQ(hr::office_symbol_refusal("1436", 0), "Powtórzenie wartości pola!"_cp);
    EXPECT_EQ(hr::office_symbol_refusal("   ", 0), "Pole musi być wypełnione!"_cp);
    EXPECT_EQ(hr::office_symbol_refusal("1437", 0), "");
    ASSERT_TRUE(on_office("1435"));
    EXPECT_EQ(hr::change_office_symbol("1437"), hr::SymbolChange::Changed);
    EXPECT_EQ(employee_offices(), (std::vector<std::string>{"1437", "1437", "0202"}));
    EXPECT_TRUE(on_office("1437"));
    EXPECT_FALSE(on_office("1435"));
    EXPECT_EQ(rt::fmt::trim_blanks(hr::KADPLA(24, true).text()), "1437");
}

TEST_F(TaxOffices, AnotherProcessHoldingAnEmployeeRefusesTheChange) {
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // The lambda's result becomes the child's exit status: 3 if the table cannot be opened, 0 at
    // the normal end.
    const pid_t pid = testsupport::spawn([&] {
        if (!hr::KELPOPEN(150, std::string("PRAC2"))) return 3;
        auto& w = rt::dbf::Workspace::instance();
        w.select(w.area_of("PRAC2"));
        w.area(w.area_of("PRAC2")).go_top();
        const char ok = hr::LOCKREC() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // Blocks until the parent has made its attempt, since the lock would go with the process.
        char c = 0;
        (void)!read(done[0], &c, 1);
        return 0;
    });
    char ok = 0;
    // Waits for the child's report; without it the change could run before the lock is taken.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    ASSERT_TRUE(on_office("1435"));
    alerts.clear();
    // NotLocked is told apart from Refused, the answer for a symbol another office has.
    EXPECT_EQ(hr::change_office_symbol("1437"), hr::SymbolChange::NotLocked);
    (void)!write(done[1], "x", 1);
    EXPECT_EQ(testsupport::wait_for(pid), 0);
    EXPECT_TRUE(alerted("Nie udało się zaktualizować symbolu Urzędu Skarbowego !;Spróbuj jeszcze raz."_cp));
    EXPECT_EQ(employee_offices(), (std::vector<std::string>{"1435", "1435", "0202"}));
    EXPECT_TRUE(on_office("1435"));
    EXPECT_EQ(rt::fmt::trim_blanks(hr::KADPLA(24, true).text()), "1435");
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
