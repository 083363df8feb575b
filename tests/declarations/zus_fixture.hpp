// A small data set for the insurance forms: the employee tables of a fresh installation on a headless console, the
// payer's stores, a few codes of the insurer's dictionaries, the countries, and today fixed at 2024-06-14.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../employees/dispatch_fixture.hpp"
#include "declarations/zus_runs.hpp"
#include "employees/today.hpp"
#include "runtime/format/strings.hpp"
#include "startup/stores/stores.hpp"
#include "support/rows.hpp"

using Row = std::vector<std::pair<const char*, rt::Value>>;

// SetUp fills the stores and dictionaries afresh for each test, and the helpers append employees,
// family members and disability periods on top. Many values reach a form only after a change:
// codes are translated through KODY, dashes dropped from the tax number, lower case raised. The
// form tests compare against the results, so a value changed here usually needs its expected text
// changed there.
class ZusFixture : public DispatchFixture {
protected:
    void SetUp() override {
        DispatchFixture::SetUp();
        // The filling dates the tests expect, 2024-06-14 in the XML and 2024.06.14 in the group
        // dialog, follow from this source, so it has to be set before a form is filled.
        hr::set_today_source([] { return D(2024, 6, 14); });
        ASSERT_TRUE(hr::KELPOPEN(225, std::nullopt, "ACE"));
        ASSERT_TRUE(hr::KELPOPEN(225));
        // Names as a fresh installation writes them; the register's form writes them upper case.
        add("KRAJP", {{"KODKRAJU", V("DE")}, {"OPIS", V("Niemcy")}, {"OBYW", V("NIEMIECKIE")}});
        add("KRAJP",
            {{"KODKRAJU", V("KR")}, {"OPIS", V("Korea Południowa"_cp)}, {"OBYW", V("POŁUDNIOWOKOREAŃSKIE"_cp)}});
        hr::KELPCLOSE(225);

        // The items are changed, handed to ZAPKADPLA, and only then is KADPLA(1, true) called; the
        // test that blanks the payer's identifiers repeats the same order.
        hr::Items pla = hr::INICKADPLA();
        pla[5] = V("PRZEDSIĘBIORSTWO HANDLOWE \"ZORZA\" SPÓŁKA Z OGRANICZONĄ"_cp);  // 50 wide, cut to 31
        // Stored with dashes, while the ZZA test expects 1234567890 in the file.
        pla[9] = V("123-456-78-90");
        pla[10] = V("12345678901234");
        ASSERT_TRUE(hr::ZAPKADPLA(pla));
        hr::KADPLA(1, true);
        hr::Items zus = hr::INICZUSMEM();
        // Lower case with a Polish letter in the surname below: the ZZA test reads "żak" back as
        // "ŻAK".
        zus[4] = V("małgorzata"_cp);
        zus[5] = V("żak"_cp);
        zus[6] = V("70010112345");
        zus[7] = V(D(1970, 1, 1));
        zus[8] = V("1");
        zus[9] = V("ABC 12-34 5");
        // The folder takes 8 characters, so 35 trailing blanks are stored with it.
        zus[12] = V(rt::fmt::padr("C:\\EXPL\\", 43));
        ASSERT_TRUE(hr::ZAPZUSMEM(zus));
        hr::ZUSMEM(1, true);
        rt::fs::make_dirs("C:\\EXPL");

        // Each call pairs an own code with the insurer's: KIER gives 123456, 01 gives 100, C gives
        // 11 in the files. Where the own code is empty, the row is known by the insurer's code
        // alone. 98X and 99X must stay out of type 22, because a test needs branch codes the
        // dictionary lacks.
        code(13, "KIER", "123456", "Kierownik");
        code(8, "01", "100", "Rozwiązanie umowy"_cp);
        code(10, "C", "11", "Córka"_cp);
        code(22, "", "01R", "Dolnośląski"_cp);
        code(22, "", "07R", "Mazowiecki");
        code(24, "", "1", "Lekki");
        code(21, "", "0110", "Pracownik");
    }

    static rt::Value V(const char* s) { return rt::Value(std::string(s)); }
    static rt::Value V(const std::string& s) { return rt::Value(s); }
    static rt::Value V(rt::Date d) { return rt::Value(d); }

    void add(const char* alias, const Row& r) { testsupport::append_row(alias, r); }
    void code(int type, const char* own, const char* insurer, const std::string& description) {
        auto& k = wa("KODY");
        testsupport::append_row(k, {{"TYPKO", rt::Value::integer(type)},
                                    {"KOD", V(own)},
                                    {"DODAT", V(insurer)},
                                    {"OPIS", V(description)},
                                    {"AKTYWNY", V(" ")}});
    }
    // An employee hired 2020-02-01 with a registered address, left current; `more` overrides.
    void person(const std::string& number, const Row& more = {}) {
        Row r{{"NREWID", V(number)},
              {"ZWOLN", V(" ")},
              {"AKTYWNY", V("T")},
              {"NAZWISKO", V("KOWALSKA")},
              {"IMIE", V("ANNA")},
              {"IMIE2", V("MARIA")},
              {"PLEC", V("K")},
              {"D_UR", V(D(1985, 3, 7))},
              {"PESEL", V("85030712345")},
              {"KRAJ", V("POLSKA")},
              {"TYTUB", V("011000")},
              {"EMERYT", V("N")},
              {"D_DEZA", V(D(2020, 2, 1))},
              {"KASACH", V("07R")},
              {"ZAWODWYK", V("KIER")},
              {"KOD", V("00950")},
              {"MIASTO", V("WARSZAWA")},
              {"GMINA", V("WARSZAWA")},
              {"ULICA", V("MARSZAŁKOWSKA"_cp)},
              {"NRDOM", V("10")},
              {"NRMIE", V("5")},
              {"TELEFON", V("+48 22 123 45 67 wew. 89")},
              {"ZKOD", V("05500")},
              {"ZMIASTO", V("PIASECZNO")},
              {"ZGMINA", V("PIASECZNO")},
              {"ZULICA", V("LEŚNA"_cp)},
              {"ZNRDOM", V("3A")},
              {"KKOD", V("00001")},
              {"KMIASTO", V("WARSZAWA")},
              {"KULICA", V("SKRYTKA")},
              {"KNRDOM", V("1")}};
        // A column already among the defaults gets the new value, any other is appended: PESEL is
        // replaced, DO_NR is added. The names are compared as text, not as pointers, and a column
        // given twice ends with its last value.
        for (const auto& m : more) {
            bool replaced = false;
            for (auto& x : r)
                if (std::string_view(x.first) == m.first) x.second = m.second, replaced = true;
            if (!replaced) r.push_back(m);
        }
        add("PRACOW", r);
    }
    void disability(const std::string& number, rt::Date from, rt::Date to, int degree) {
        add("POPI",
            {{"NREWID", V(number)}, {"DINVOD", V(from)}, {"DINVDO", V(to)}, {"GINV", rt::Value::integer(degree)}});
    }
    void member(const std::string& number, const char* surname, const char* name, rt::Date born, const Row& more = {}) {
        Row r{{"NREWID", V(number)}, {"NAZWR", V(surname)}, {"IMIER", V(name)}, {"D_URR", V(born)}};
        // Unlike in person(), nothing is replaced here: the extra columns simply follow the four
        // fixed ones, so they should not name one of those again.
        r.insert(r.end(), more.begin(), more.end());
        add("RODZINA", r);
    }
    // Positions the employee table on the employee (order 1).
    void on(const std::string& number) {
        auto& p = wa("PRACOW");
        p.set_order(1);
        for (p.go_top(); !p.eof(); p.skip())
            if (p.get("NREWID").text() == number) return;
        FAIL() << "no employee " << number;
    }
    std::uint32_t record_of(const std::string& number) {
        on(number);
        return wa("PRACOW").recno();
    }
    // Temporary index files left in the current folder.
    std::vector<std::string> temp_indexes() const {
        std::vector<std::string> out;
        // Only names that begin with "$" count, so tables and other files in the folder don't
        // disturb the check that a run removed its temporary indexes.
        for (const auto& e : std::filesystem::directory_iterator(native("C:\\WORK")))
            if (e.path().filename().string().rfind("$", 0) == 0) out.push_back(e.path().filename());
        return out;
    }
    std::string text(const std::string& s) const { return std::string(rt::fmt::alltrim(s)); }
};
