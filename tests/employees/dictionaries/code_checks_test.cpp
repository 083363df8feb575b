// The checks of coded fields on the headless console over a real KODY: activation and adding of own codes, the
// insurer's codes matched on their whole width, the own-code question, rows that cannot be locked, the
// description of an insurer's code, and the fill of the insurance titles.
#include <gtest/gtest.h>

#include "catalog/holder.hpp"
#include "dictionary_fixture.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "employees/dictionaries/insurance_titles.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/stores/stores.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

class CodeChecks : public DictionaryFixture {
protected:
    // A form field over `var` (as the card's fields are).
    std::shared_ptr<hr::BGet> field(Value& var) { return hr::BGet::make(10, 10, rt::GetSetBlock::of(var), "POLE"); }
    // Another process holds the lock of a record of KODY until the returned holder goes.
    std::unique_ptr<cattest::Holder> hold(std::uint32_t recno) {
        std::string p = kody_path();
        return std::make_unique<cattest::Holder>([p, recno] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, p, "KODYINNE", {});
            w.area(400).go_to(recno);
            return w.area(400).lock_record(0);
        });
    }
    // Another process holds the whole table.
    std::unique_ptr<cattest::Holder> hold_table() {
        std::string p = kody_path();
        return std::make_unique<cattest::Holder>([p] {
            auto& w = rt::dbf::Workspace::instance();
            w.use(400, p, "KODYINNE", {});
            return w.area(400).lock_file();
        });
    }
    void set_account_length(int n) {
        hr::Items items = hr::INICKADPLA();
        items[32] = Value::integer(n);
        ASSERT_TRUE(hr::ZAPKADPLA(items));
        hr::KADPLA(33, true);
    }
    // The reason a check left for the message line, as the reader would show it.
    std::string said() {
        rt::announce_refusal(c(), "");
        rt::draw_message_line(c());
        return rt::message_line_text();
    }
    void no_wait() {
        rt::memvars().declare_public("PRNTR") = Value::integer(0);
        rt::memvars().declare_public("PRNTF") = Value::integer(0);
    }
};

TEST_F(CodeChecks, ActiveCodeShowsItsDescriptionAndAWholeCodeIsMatched) {
    put(11, "KIER  ", "Kierownik");
    put(12, "10    ", "Dział dziesiąty"_cp);
    Value v("KIER  ");
    auto g = field(v);
    EXPECT_TRUE(hr::SPRKOD(c(), 11, *g, {12, 5, 30}));
    EXPECT_EQ(row_text(12).substr(5, 30), "Kierownik                     ");

    // "1" never finds "10": the question to add comes, and Esc declines it.
    Value one("1     ");
    auto g1 = field(one);
    in().push_keys({kSnap, key::Esc});
    EXPECT_FALSE(hr::SPRKOD(c(), 12, *g1, {12, 5, 30}));
    EXPECT_TRUE(shot_has(0, "Brak kodu 1 w tabeli kodów działów")) << shots[0];
    EXPECT_EQ(row_text(12).substr(5, 30), std::string(30, ' '));
    EXPECT_EQ(said(), "Brak kodu w tabeli kodów"_cp);
    EXPECT_EQ(rows_of(12).size(), 1u);
}

TEST_F(CodeChecks, InactiveCodeIsActivatedOnlyOnYes) {
    const struct {
        const char* answer;
        bool result;
    } cases[] = {{"N", false}, {"T", true}};
    std::uint32_t rec = put(11, "KIER  ", "Kierownik", "", false);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer);
        shots.clear();
        Value v("KIER  ");
        auto g = field(v);
        in().push_keys({kSnap});
        in().push_text(k.answer);
        EXPECT_EQ(hr::SPRKOD(c(), 11, *g, {12, 5, 30}), k.result);
        EXPECT_TRUE(shot_has(0, "Kod KIER istnieje w tabeli kodów stanowisk,")) << shots[0];
        EXPECT_TRUE(shot_has(0, "ale jest nieaktywny"));
        auto r = rows_of(11);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].recno, rec);
        EXPECT_EQ(r[0].active, k.result);
    }
}

TEST_F(CodeChecks, ActivationOfARowAnotherStationHoldsRefusesAndLeavesItInactive) {
    std::uint32_t rec = put(11, "KIER  ", "Kierownik", "", false);
    no_wait();
    auto other = hold(rec);
    ASSERT_TRUE(other->taken());
    Value v("KIER  ");
    auto g = field(v);
    in().push_text("T");
    EXPECT_FALSE(hr::SPRKOD(c(), 11, *g, {12, 5, 30}));
    EXPECT_EQ(said(), "Nie udało się zablokować rekordu kodu"_cp);
    other->release();
    EXPECT_FALSE(rows_of(11)[0].active);
}

TEST_F(CodeChecks, MissingCodeAddedThroughTheDialogKeepsTheFieldsOfItsType) {
    const struct {
        int type;
        const char* typed;  // into the field
        const char* extra;  // typed into the type's extra fields, Enter between them
        const char *kod, *dodat, *dodat2;
        const char* dialog;
    } cases[] = {
        {13, "SPAW  ", "7212020721204", "SPAW  ", "7212020   ", "721204", "Kod GUS:"},
        {6, "UT", "", "UT    ", "          ", "      ", "Dopisz nowy kod do tabeli kodów umowy o pracę"},
        {10, "C", "11", "C     ", "11        ", "      ", "Kod ZUS:"},
        {12, "D1    ", "1234567890", "D1    ", "1234567890", "      ", "Konto:"},
    };
    set_account_length(12);  // longer than DODAT: the picture holds 10 digits
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        shots.clear();
        Value v(k.typed);
        auto g = field(v);
        in().push_keys({key::Enter, kSnap});  // "Tak"; the dialog opens on the description
        in().push_text("Opis " + std::to_string(k.type));
        if (*k.extra) {
            in().push_keys({key::Enter});
            std::string extra = k.extra;
            for (std::size_t at = 0; at <= extra.size();) {
                auto cr = extra.find('\r', at);
                in().push_text(extra.substr(at, cr == std::string::npos ? std::string::npos : cr - at));
                if (cr == std::string::npos) break;
                in().push_keys({key::Enter});
                at = cr + 1;
            }
        }
        in().push_keys({key::PgDn});
        EXPECT_TRUE(hr::SPRKOD(c(), k.type, *g, {12, 5, 20}));
        EXPECT_TRUE(shot_has(0, k.dialog)) << shots[0];
        auto r = rows_of(k.type);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].kod, k.kod);
        EXPECT_EQ(r[0].dodat, k.dodat);
        EXPECT_EQ(r[0].dodat2, k.dodat2);
        EXPECT_TRUE(r[0].active);
        EXPECT_EQ(rt::fmt::alltrim(r[0].opis), "OPIS " + std::to_string(k.type));
        EXPECT_EQ(row_text(12).substr(5, 20), rt::fmt::padr("OPIS " + std::to_string(k.type), 20));
    }
    // A contract type added so is not fixed-term.
    EXPECT_NE(rows_of(6)[0].dodat.substr(0, 1), "T");
}

TEST_F(CodeChecks, TheDialogRefusesAnEmptyOrRepeatedCodeAndItsEscDeclines) {
    put(2, "W     ", "Wolny");
    Value v("Z");
    auto g = field(v);
    // "Tak", up to the code, changed to one that exists (the full field is left at once), then emptied, then Esc.
    in().push_keys({key::Enter, key::Up, key::Home});
    in().push_text("W");
    in().push_keys({kSnap, key::Del, key::Enter, kSnap, key::Esc});
    EXPECT_FALSE(hr::SPRKOD(c(), 2, *g, {12, 5, 20}));
    EXPECT_TRUE(shot_has(0, "Powtórzenie wartości pola!")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Pole musi być wypełnione")) << shots[1];
    EXPECT_EQ(rows_of(2).size(), 1u);
    EXPECT_EQ(v.text(), "Z");
}

TEST_F(CodeChecks, AddingWhileAnotherStationHoldsTheTableRefusesAndWritesNothing) {
    no_wait();
    auto other = hold_table();
    ASSERT_TRUE(other->taken());
    Value v("X");
    auto g = field(v);
    in().push_keys({key::Enter});
    in().push_text("Opis");
    in().push_keys({key::PgDn});
    EXPECT_FALSE(hr::SPRKOD(c(), 7, *g, {12, 5, 20}));
    EXPECT_EQ(said(), "Nie udało się zablokować rekordu kodu"_cp);
    other->release();
    EXPECT_TRUE(rows().empty());
}

TEST_F(CodeChecks, InsurersCodeIsMatchedOnItsWholeWidth) {
    put(21, "", "UMOWA O PRACĘ"_cp, "0110");
    Value full("0110");
    auto g = field(full);
    EXPECT_TRUE(hr::SPRKODZUS(c(), 21, *g, hr::DescriptionPlace{12, 5, 20}));
    EXPECT_EQ(row_text(12).find("UMOWA O PRACĘ"), 5u);
    // Without a place nothing is written.
    EXPECT_TRUE(hr::SPRKODZUS(c(), 21, *g, std::nullopt));

    // The six-character title code: its first four characters are looked up.
    Value title("011000");
    auto gt = field(title);
    EXPECT_TRUE(hr::SPRKODZUS(c(), 21, *gt, std::nullopt));

    Value part("011 ");
    auto gp = field(part);
    in().push_keys({kSnap, key::Esc});
    EXPECT_FALSE(hr::SPRKODZUS(c(), 21, *gp, std::nullopt));
    EXPECT_TRUE(shot_has(0, "Brak kodu ZUS 011 w tabeli kodów tytułów ubezpieczeń")) << shots[0];
}

TEST_F(CodeChecks, InsurersCodeAddedThroughTheDialogReplacesTheFieldsFirstCharacters) {
    Value v("051000");
    auto g = field(v);
    in().push_keys({key::Enter, key::Home});
    in().push_text("0520");  // the full field is left at once
    in().push_text("TWÓRCA");
    in().push_keys({key::PgDn});
    EXPECT_TRUE(hr::SPRKODZUS(c(), 21, *g, hr::DescriptionPlace{12, 5, 10}));
    EXPECT_EQ(v.text(), "052000");
    auto r = rows_of(21);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].dodat, "0520      ");
    EXPECT_EQ(r[0].kod, "      ");
    EXPECT_EQ(rt::fmt::alltrim(r[0].opis), "TWÓRCA"_cp);
}

TEST_F(CodeChecks, OwnCodeOfAnotherRowIsCompletedOnlyOnYes) {
    const struct {
        const char* answer;
        bool result;
    } cases[] = {{"N", false}, {"T", true}};
    std::uint32_t rec = put(11, "KIER  ", "Kierownik");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer);
        shots.clear();
        Value v("123456");
        auto g = field(v);
        in().push_keys({key::Enter, key::Enter});  // "Tak", the code as it is
        in().push_text("Nowy opis");
        in().push_keys({key::Enter});
        in().push_text("KIER");
        in().push_keys({key::PgDn, kSnap});
        in().push_text(k.answer);
        if (!k.result) in().push_keys({key::Esc});
        EXPECT_EQ(hr::SPRKODZUS(c(), 11, *g, std::nullopt), k.result);
        EXPECT_TRUE(shot_has(0, "Kod istnieje w tabeli kodów TQ-Kelp")) << shots[0];
        auto r = rows_of(11);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].recno, rec);
        EXPECT_EQ(r[0].dodat, k.result ? "123456    " : "          ");
        EXPECT_EQ(rt::fmt::alltrim(r[0].opis), "Kierownik");
    }
}

TEST_F(CodeChecks, NewOccupationFromTheInsurersDialogNeedsItsOwnCode) {
    Value v("7212020");
    auto g = field(v);
    in().push_keys({key::Enter, key::Enter});
    in().push_text("Spawacz");
    in().push_keys({key::PgDn, kSnap, key::Esc});
    EXPECT_FALSE(hr::SPRKODZUS(c(), 13, *g, std::nullopt));
    EXPECT_TRUE(shot_has(0, "Pole musi być wypełnione")) << shots[0];
    EXPECT_TRUE(rows().empty());
}

TEST_F(CodeChecks, DescriptionOfAnInsurersCode) {
    put(22, "", "Mazowiecki", "07R");
    hr::KodyUse open(1);  // as a caller would have it open
    const struct {
        const char* code;
        int width;
        const char* result;
    } cases[] = {{"07R", 12, "Mazowiecki  "}, {"07R", 5, "Mazow"}, {"07", 12, "?"}, {"08R", 12, "?"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(
            rt::functions().call("CZYTAJKODZUS", {Value::integer(22), Value(k.code), Value::integer(k.width)}).text(),
            k.result);
    }
}

TEST_F(CodeChecks, InsuranceTitlesAreAddedOnceInTheirOrder) {
    // An existing code keeps its description; a deleted row is used again.
    put(21, "", "MOJ OPIS", "0120");
    std::uint32_t gone = put(13, "X     ", "Do skasowania");
    {
        hr::KodyUse use(1);
        use.wa().go_to(gone);
        ASSERT_TRUE(use.wa().lock_record(0));
        use.wa().put("TYPKO", Value::integer(0));
        use.wa().put("KOD", Value(""));
        use.wa().put("OPIS", Value(""));
        use.wa().delete_record();
        use.wa().commit();
        use.wa().unlock_all();
    }
    in().push_keys({kSnap});
    in().push_text("T");
    EXPECT_EQ(hr::UZTYTUB(c()), 92);
    EXPECT_TRUE(shot_has(0, "Czy uzupełnić kody Tytułów Ubezpieczeń")) << shots[0];
    auto r = rows_of(21);
    ASSERT_EQ(r.size(), 93u);
    EXPECT_EQ(r[0].opis.substr(0, 8), "MOJ OPIS");
    EXPECT_EQ(r[1].recno, gone);
    std::vector<hr::InsuranceTitle> expected;
    for (const auto& t : hr::insurance_titles())
        if (std::string(t.code) != "0120") expected.push_back(t);
    for (std::size_t i = 1; i < r.size(); ++i) {
        // Record order follows the list: the first title took the deleted row, the known one is skipped.
        SCOPED_TRACE(i);
        const auto& t = expected[i - 1];
        EXPECT_EQ(r[i].dodat, rt::fmt::padr(t.code, 10));
        EXPECT_EQ(r[i].opis, rt::fmt::padr(t.description, 50));
        EXPECT_EQ(r[i].kod, "      ");
        EXPECT_TRUE(r[i].active);
    }

    // A second run adds nothing; "NIE" (the default) asks nothing more.
    in().push_text("T");
    EXPECT_EQ(hr::UZTYTUB(c()), 0);
    in().push_keys({key::Enter});
    EXPECT_EQ(hr::UZTYTUB(c()), 0);
    EXPECT_EQ(rows_of(21).size(), 93u);
}

TEST_F(CodeChecks, InsuranceTitleWhoseRowCannotBeHadIsNotCounted) {
    // With the table held elsewhere nothing can be appended: nothing is counted and nothing half written.
    no_wait();
    auto other = hold_table();
    ASSERT_TRUE(other->taken());
    EXPECT_EQ(hr::add_missing_insurance_titles(nullptr), 0);
    other->release();
    EXPECT_TRUE(rows().empty());
}

}  // namespace

namespace {

class AccountLength : public CodeChecks {};

TEST_F(AccountLength, TheAccountPictureNeverExceedsTheField) {
    const struct {
        int stored;
        const char* picture;
    } cases[] = {{5, "@K 99999"}, {10, "@K 9999999999"}, {12, "@K 9999999999"}, {0, "@K 9"}, {-3, "@K 9"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        set_account_length(k.stored);
        EXPECT_EQ(hr::account_picture(), k.picture);
    }
}

}  // namespace

namespace {

// What the clerk types at once after "Tak" is the description, even where the code field holds one character; an
// empty description is refused like an empty code; a blank field is refused without an offer to add it.
TEST_F(CodeChecks, TheAddDialogTakesTheDescriptionTypedAtOnceAndNeverAddsABlankOrUndescribedCode) {
    Value v("K");
    auto g = field(v);
    in().push_keys({key::Enter});
    in().push_text("Kawaler");
    in().push_keys({key::PgDn});
    EXPECT_TRUE(hr::SPRKOD(c(), 2, *g, {12, 5, 20}));
    auto r = rows_of(2);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(rt::fmt::alltrim(r[0].kod), "K");
    EXPECT_EQ(rt::fmt::alltrim(r[0].opis), "KAWALER");

    // Nothing typed into the description: refused with the reason, Esc declines, nothing added.
    Value w("W");
    auto gw = field(w);
    in().push_keys({key::Enter, key::PgDn, kSnap, key::Esc});
    EXPECT_FALSE(hr::SPRKOD(c(), 2, *gw, {12, 5, 20}));
    EXPECT_TRUE(shot_has(0, "Pole musi być wypełnione")) << (shots.empty() ? "" : shots[0]);
    EXPECT_EQ(rows_of(2).size(), 1u);

    // Blank fields, own codes and the insurer's, with empty tables: refused with the reason, no question, nothing
    // written.
    const auto before = rows().size();
    for (int type : {11, 12, 13}) {
        Value b("      ");
        auto gb = field(b);
        EXPECT_FALSE(hr::SPRKOD(c(), type, *gb, {12, 5, 20})) << type;
        EXPECT_EQ(said(), "Pole musi być wypełnione"_cp);
    }
    for (int type : {21, 22}) {
        Value b("      ");
        auto gb = field(b);
        EXPECT_FALSE(hr::SPRKODZUS(c(), type, *gb, std::nullopt)) << type;
        EXPECT_EQ(said(), "Pole musi być wypełnione"_cp);
    }
    EXPECT_EQ(rows().size(), before);
    EXPECT_EQ(in().pending(), 0u);  // nothing was asked
}

}  // namespace

namespace {

TEST(InsuranceTitles, UnconfirmedCodesCarryTheirGroupsTextMarkedAsSuch) {
    // The codes themselves, in their order, stay as the insurer lists them.
    const std::string codes =
        "0110 0111 0112 0120 0124 0125 0126 0200 0310 0320 0411 0412 0417 0418 0421 0422 0424 0425 0426 0427 0428 "
        "0429 0510 0511 0512 0520 0530 0540 0543 0544 0545 0570 0572 0610 0710 0720 0800 0910 0911 0920 0940 0941 "
        "1010 1012 1020 1040 1050 1110 1111 1112 1113 1114 1120 1130 1131 1132 1133 1134 1135 1140 1150 1151 1152 "
        "1153 1211 1240 1310 1320 1321 1322 1422 1500 1610 1700 1810 1811 1830 1900 2010 2020 2030 2110 2120 2210 "
        "2230 2240 2410 2500 2501 2510 2511 3000 5000";
    std::string listed;
    for (const auto& t : hr::insurance_titles()) listed += (listed.empty() ? "" : " ") + std::string(t.code);
    EXPECT_EQ(listed, codes);

    const struct {
        const char* code;
        const char* text;  // UTF-8
        bool group_only;
    } cases[] = {
        {"0110", "UMOWA O PRACĘ - UBEZPIECZ. SPOŁECZNE I ZDROWOTNE  ", false},
        {"1240", "OSOBA POBIERAJĄCA ZASIŁEK MACIERZYŃSKI", false},
        {"0417", "UMOWA AGENCYJNA LUB ZLECENIA - 0417 (OPIS GRUPY)", true},
        {"0911", "POSŁOWIE, SENATOROWIE, RADNI - 0911 (OPIS GRUPY)", true},
        {"1040", "DUCHOWNI - 1040 (OPIS GRUPY)", true},   // once a placeholder
        {"1111", "ŻOŁNIERZE - 1111 (OPIS GRUPY)", true},  // once the unemployed's stipend
        {"2230", "TYTUŁ UBEZPIECZENIA - 2230 (OPIS GRUPY)", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        bool found = false;
        for (const auto& t : hr::insurance_titles())
            if (std::string(t.code) == k.code) {
                found = true;
                EXPECT_EQ(t.description, rt::utf8_to_cp852(k.text));
                EXPECT_EQ(t.group_only, k.group_only);
            }
        EXPECT_TRUE(found);
    }
    // Every group-only text says so, and every text fits the description field.
    for (const auto& t : hr::insurance_titles()) {
        SCOPED_TRACE(t.code);
        EXPECT_LE(t.description.size(), 50u);
        const std::string mark = hr::group_only_marker(t.code);
        const bool marked = t.description.size() >= mark.size() &&
                            t.description.compare(t.description.size() - mark.size(), mark.size(), mark) == 0;
        EXPECT_EQ(marked, t.group_only);
    }
}

}  // namespace
