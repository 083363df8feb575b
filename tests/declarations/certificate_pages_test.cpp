// The certificate of employment on the headless console: the two pages, the months check, the kinds of income and
// the corrections of page 2, the page keys, and the document variables the "PR" template is printed with.
#include <gtest/gtest.h>

#include "../printing/form_templates.hpp"
#include "declarations/benefits/certificate.hpp"
#include "declarations/documents/documents.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "payroll_sums_fixture.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/xbase/sets.hpp"

namespace {

namespace key = rt::key;
using payrolltest::month_row;
using payrolltest::N;
using rt::Value;

// Runs the certificate dialogue from a queued key script and records what it shows and what it
// would print. The snapshot key, pushed among the ordinary keys, stores the current screen in
// shots, while the document destination stores the variables of each emission in printed. Keys
// have to be queued before ZASPRA is called, since the dialogue reads them while it runs. The
// tests then compare both records with the payroll rows and the employee that SetUp wrote.
class CertificatePages : public CardFormFixture {
protected:
    // hc_ is declared before install_console_, so it already exists when its console is passed on
    // here. Keep that declaration order.
    CertificatePages() : install_console_(hc_.console()) {
        hc_.console().set_key(kSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < hc_.console().screen_rows(); ++r) s += hc_.console().screen_text(r) + "\n";
            // The message line is appended separately, which lets a test find a refusal text in
            // the same snapshot as the page.
            shots.push_back(s + rt::cp852_to_utf8(rt::message_line_text()));
        });
    }
    // The handler captures this, so it is cleared while hc_ and shots still exist.
    ~CertificatePages() override { hc_.console().set_key(kSnap, {}); }
    void SetUp() override {
        CardFormFixture::SetUp();
        rt::memvars().declare_public("PRNTF") = Value::integer(0);
        ASSERT_TRUE(hr::KELPOPEN(hr::kFormulId, std::nullopt, "AE"));
        // PLIKF has to match the name of the template written below, which links the catalogue
        // entry to its form.
        add("FORMUL", {{"FORMULARZ", Value("PR")},
                       {"NAZWAF", Value("Zaświadczenie"_cp)},
                       {"PLIKF", Value("PRFORM")},
                       {"DOVUR", Value(true)},
                       {"PLACE", Value(false)}});
        formtest::Template t;
        t.name = "PRFORM";
        t.lines = {"Zaświadczenie"_cp};
        formtest::Writer w;
        w.add_template(t, native("C:\\WORK"));
        ASSERT_TRUE(w.write(scratch_.path()));
        // Pay in March, April and May 2024 (today is 2024-06-14).
        payrolltest::write_payroll_sums({month_row("1", "2403", {{"WYNZAS", N(3000)}}),
                                         month_row("1", "2404", {{"WYNZAS", N(4000)}}),
                                         month_row("1", "2405", {{"WYNZAS", N(5000)}})});
        // ZASPRA takes no arguments, so the employee is made current and the PRACOW area selected
        // before a test starts it.
        employee("1", " ", "NOWAK", "ANNA", {{"D_DEZA", Value(D(2019, 1, 2))}});
        ASSERT_TRUE(go_employee("1"));
        ws().select(area("PRACOW").number());
        // What the template would print: the document variables at the emission.
        hr::set_document_destination([this](const std::string&, const Value&) {
            // Formats a value independently of the date settings: dates become eight digits such
            // as 20240614, and a variable that does not exist shows as "?".
            auto var = [](const char* n) {
                const Value* v = rt::memvars().find(n);
                if (!v) return std::string("?");
                if (v->is_date()) return rt::fmt::dtos(v->date());
                if (v->is_logical()) return std::string(v->logical() ? ".T." : ".F.");
                if (v->is_number()) return rt::fmt::str(v->number(), 10, 2);
                return std::string(rt::fmt::rtrim(v->text()));
            };
            std::string s;
            // Each pair ends with a blank, so a search for "R_DATA=20240430 " matches the whole
            // value and not just its beginning.
            for (const char* n :
                 {"R_DATA", "R_PRZEC", "R_ILOSCMC", "R_WYNIKBR", "R_WYNIKNE", "R_CELZAS", "R_OBCWYN", "R_OBCKWO"})
                s += std::string(n) + "=" + std::string(rt::fmt::alltrim(var(n))) + " ";
            printed.push_back(s);
            return true;
        });
    }
    rt::HeadlessBackend& in() { return hc_.input(); }
    bool shot_has(std::size_t i, const std::string& utf8) const {
        // The index is checked first, so a snapshot that was never taken counts as text not found.
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }

    // The constructor and destructor bind and release this code, and the scripts push it, so it
    // must differ from the keys the dialogue itself uses.
    static constexpr int kSnap = -19;
    rt::HeadlessConsole hc_{25, 80};
    rt::ConsoleInstall install_console_;
    testsupport::TempDir scratch_;
    std::vector<std::string> shots, printed;
};

// After each print: Enter takes the full document, Esc ends the emission.
TEST_F(CertificatePages, BothPagesThenThePrintWithTheAverages) {
    // The first PgDn moves from page 1 to page 2, the second leaves page 2 for the print.
    in().push_keys({kSnap, key::PgDn, kSnap, key::PgDn, key::Enter, key::Esc});
    hr::ZASPRA();
    // ASSERT, because the failure messages below index shots directly.
    ASSERT_EQ(shots.size(), 2u);
    for (const char* label :
         {"DANE DO ZAŚWIADCZENIA O PRACY", "Data zaświadczenia: 2024.06.14", "[X] Przeciętne wynagrodzenie z ostatnich",
          " 3 miesięcy", "Dochody liczone do średniego wynagrodzenia:    [wg miesiąca listy płac",
          "[X] Cel zaświadczenia:", "[ ] Wynagrodzenie obciążone kwotą"})
        EXPECT_TRUE(shot_has(0, label)) << label << "\n" << shots[0];
    // The last two labels are the total, 3000 + 4000 + 5000 = 12 000, and its average over three
    // months, 4 000.
    for (const char* label :
         {"Do średniego wynagrodzenia liczone są następujące dochody:", "[X] Wynagrodz. bez skł.ZUS",
          "[X] Zasiłki nieopodatkowane", "[X] Umowy bez skł. ZUS", "[X] RN bez skł. ZUS", "[X] Skł. ZUS od brutto",
          "[X] Skł. ZUS od netto", "Wynagrodzenie: Łączne      Średnie      Korekta      Na zaświadczeniu",
          " 12.000,00", "  4.000,00"})
        EXPECT_TRUE(shot_has(1, label)) << label << "\n" << shots[1];
    ASSERT_EQ(printed.size(), 1u);
    // Net equals gross here because the payroll rows fill only WYNZAS.
    EXPECT_EQ(printed[0],
              "R_DATA=20240614 R_PRZEC=.T. R_ILOSCMC=3.00 R_WYNIKBR=4000.00 R_WYNIKNE=4000.00 R_CELZAS=.T. "
              "R_OBCWYN=.F. R_OBCKWO=0.00 ");
    // After the print, container 9 holds the same date as R_DATA.
    EXPECT_EQ(rt::fmt::dtos(hr::CONTAINER(9).date()), "20240614");
}

TEST_F(CertificatePages, ZeroMonthsRefusedAndEscPrintsNothing) {
    // Date, box, months: cleared and left with Enter.
    in().push_keys({key::Down, key::Down, 25 /* Ctrl+Y */, key::Enter, kSnap, key::Esc});
    hr::ZASPRA();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shot_has(0, "Ilość miesięcy musi być większa od 0")) << shots[0];
    EXPECT_TRUE(printed.empty());
}

TEST_F(CertificatePages, WithoutTheAverageThePrintFollowsPageOne) {
    // Space clears the box that is ticked by default. One PgDn is then enough to reach the print,
    // where the run with averages needs two, because page 2 is not shown.
    in().push_keys({key::Down, ' ', key::PgDn, key::Enter, key::Esc});
    hr::ZASPRA();
    ASSERT_EQ(printed.size(), 1u);
    // The month count stays at 3 although the averages drop to zero; clearing the box does not
    // reset it.
    EXPECT_NE(printed[0].find("R_PRZEC=.F. R_ILOSCMC=3.00 R_WYNIKBR=0.00 R_WYNIKNE=0.00"), std::string::npos)
        << printed[0];
}

TEST_F(CertificatePages, BoxesAndCorrectionsOfPageTwoAndBackToPageOne) {
    // Page 2: pay left out, then the correction of the gross (the seventh field) 100; PgUp, page 1 again, page 2
    // keeps both; Esc there prints nothing.
    in().push_keys({key::PgDn, ' ', key::Down, key::Down, key::Down, key::Down, key::Down, key::Down, '1', '0', '0',
                    key::Enter, kSnap, key::PgUp, kSnap, key::PgDn, kSnap, key::Esc});
    hr::ZASPRA();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_TRUE(shot_has(0, "[ ] Wynagrodz. bez skł.ZUS")) << shots[0];
    EXPECT_TRUE(shot_has(0, "Brutto        0,00        0,00")) << shots[0];
    // The correction is subtracted: with pay left out the gross average is 0, and 0 - 100 gives
    // -100,00 for the certificate.
    EXPECT_TRUE(shot_has(0, "-100,00")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Data zaświadczenia:")) << shots[1];
    EXPECT_TRUE(shot_has(2, "[ ] Wynagrodz. bez skł.ZUS")) << shots[2];
    EXPECT_TRUE(shot_has(2, "-100,00")) << shots[2];
    EXPECT_TRUE(printed.empty());
}

}  // namespace

namespace {

TEST_F(CertificatePages, ADismissedEmployeesCertificateIsDatedTheDismissal) {
    employee("2", "T", "KOWALSKI", "JAN", {{"D_DEZA", Value(D(2019, 1, 2))}, {"D_ZW", Value(D(2024, 4, 30))}});
    auto& pr = area("PRACOW");
    // SetUp left employee 1 current, so the test has to move to employee 2. The sought key is the
    // number right-aligned to six characters.
    pr.set_order(8);
    ASSERT_TRUE(pr.seek(Value("     2")));
    // Page 2 is passed without a snapshot, so only page 1 is recorded.
    in().push_keys({kSnap, key::PgDn, key::PgDn, key::Enter, key::Esc});
    hr::ZASPRA();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shot_has(0, "Data zaświadczenia: 2024.04.30")) << shots[0];
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("R_DATA=20240430 "), std::string::npos) << printed[0];
    // The averages box stays ticked, so the zero comes from the data: SetUp writes payroll rows
    // for employee 1 only.
    EXPECT_NE(printed[0].find("R_WYNIKBR=0.00 "), std::string::npos) << "employee 2 has no payroll rows";
}

}  // namespace
