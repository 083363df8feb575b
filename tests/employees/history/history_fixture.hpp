// The employee and history tables of a fresh installation with one employee hired on 2010-01-04, today 2024-06-14,
// the headless console, and a few codes.
#pragma once

#include <string>
#include <vector>

#include "../card/card_fixture.hpp"
#include "employees/history/history_registers.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"

// Sets up the shared state of the history tests: the card fixture's tables first, then the extra
// tables opened by number, the employees and the codes, with employee 7 left as the current
// record. Tests then add history rows with pops, feed keys through in() and read back the tables,
// the screen or the alerts.
class HistoryFixture : public CardFixture {
protected:
    HistoryFixture() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFixture::SetUp();
        for (int id : {150, 155, 157, 158, 164, 179}) open(id);
        rt::memvars().declare_public("PRNTR") = rt::Value::number(0.1, 1);
        rt::memvars().declare_public("PRNPRZER") = rt::Value::integer(1);
        employee("7", " ", "Kowalska", "PROD",
                 {{"IMIE", rt::Value("Anna")},
                  {"D_DEZA", rt::Value(D(2010, 1, 4))},
                  {"D_UR", rt::Value(D(1985, 3, 7))},
                  {"D_ROZWUM", rt::Value(D(2030, 1, 1))}});
        employee("9", "Z", "Zlecenie", "", {{"D_DEZA", rt::Value(D(2024, 1, 1))}});
        code(11, "KSIEG", "KSIĘGOWA"_cp);
        code(11, "UCZEŃ"_cp, "UCZEŃ ZAWODU"_cp);
        code(6, "UO", "UMOWA NA CZAS NIEOKREŚLONY"_cp, "N");
        code(6, "UT", "UMOWA NA CZAS OKREŚLONY"_cp, "T");
        code(8, "PS", "POROZUMIENIE STRON");
        current("7");
    }
    void code(int type, const std::string& kod, const std::string& opis, const std::string& dodat = "") {
        // LP is the table's record count plus one, padded to three places and shared by all code
        // types: after 4 records the next code gets "  5".
        add("KODY", {{"TYPKO", rt::Value::integer(type)},
                     {"KOD", rt::Value(kod)},
                     {"OPIS", rt::Value(opis)},
                     {"DODAT", rt::Value(dodat)},
                     {"LP", rt::Value(rt::fmt::padl(std::to_string(area("KODY").reccount() + 1), 3))}});
    }
    // Moves the employee table to this number through order 8, then goes back to order 1 with the
    // record kept. A number not found fails the test and leaves order 8 set.
    void current(const std::string& nr) {
        auto& wa = area("PRACOW");
        wa.set_order(8);
        ASSERT_TRUE(wa.seek(rt::Value(rt::fmt::padl(nr, 6))));
        wa.set_order(1);
    }
    // A history row of employee 7.
    std::uint32_t pops(rt::Date changed, double fte, const Row& more = {}, const std::string& nr = "7") {
        Row r{{"NREWID", rt::Value(rt::fmt::padl(nr, 6))},
              {"D_WYNZAS", rt::Value(changed)},
              {"ETAT", rt::Value::number(fte, 3)},
              {"STANO", rt::Value("KSIEG")},
              {"TYPUMOWY", rt::Value("UO")}};
        // The extra fields follow the defaults, and callers count on the later value winning: the
        // FTE tests pass 0 and give the real ETAT here.
        r.insert(r.end(), more.begin(), more.end());
        add("POPS", r);
        return area("POPS").recno();
    }
    // A function registered by name for the length of a test (the state reset puts the registry back).
    static void provide(const char* name, rt::Function fn) {
        rt::functions().remove(name);
        rt::functions().add(name, std::move(fn));
    }
    bool alerted(const std::string& cp852) const {
        for (const auto& a : alerts)
            if (a.find(cp852) != std::string::npos) return true;
        return false;
    }
    rt::HeadlessBackend& in() { return hc_.input(); }

    // Declared before install_console_, whose initializer uses this console, and so destroyed
    // after it.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
};
