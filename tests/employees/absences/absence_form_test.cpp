// The absence form on the headless console: the dates are checked as they are left, the kind comes from the
// dictionary, and Esc leaves the value array as it was.
#include <gtest/gtest.h>

#include "absence_fixture.hpp"
#include "employees/absences/absence_register.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "screen/registers/register.hpp"

namespace {

namespace key = rt::key;
// Runs the absence form and the range dialog of the settlement on a console without a screen. All
// keys are queued before the call that reads them, and F10 serves as a camera: its handler copies
// the screen into shots, so a test can see the form in the middle of a key run. In the form tests
// US_ABSENC fills the value array, GT_ABSENC edits it, and the test then looks at the shots, the
// alerts, the last key and the array. A key run has to end with a key that leaves the form.
constexpr int kSnap = key::F10;

class AbsenceForm : public AbsenceFixture {
protected:
    AbsenceForm() : install_(hc_.console()) {
        c().set_key(kSnap, [this](const rt::KeyCallContext&) {
            // The rows are joined with line breaks, so a text searched for in a shot has to stand
            // within one row.
            std::string s;
            for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
            shots.push_back(s);
        });
    }
    // The handler refers to this object, so it is taken off here, while the console and shots
    // still exist; members are destroyed only after this body.
    ~AbsenceForm() override { c().set_key(kSnap, {}); }
    void SetUp() override {
        AbsenceFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "ACE"));
        ASSERT_TRUE(hr::KELPOPEN(164, std::nullopt, "E"));
        // Rows of type 9 are the absence kinds. CD comes first, and a new form starts with it, so
        // the key runs below count their steps from there.
        for (auto [code, desc, lp] : {std::tuple{"CD", "CHOROBA", "001"}, {"UW", "URLOP WYPOCZYNKOWY", "002"}})
            append(164, {{"TYPKO", rt::Value::integer(9)},
                         {"KOD", rt::Value(code)},
                         {"OPIS", rt::Value(desc)},
                         {"LP", rt::Value(lp)},
                         {"AKTYWNY", rt::Value(" ")}});
        stored(D(2024, 3, 10), D(2024, 3, 15), "CD");
        // The forms are called with the employee table on its first row and ABSENC selected. Both
        // are set last, after the rows have been added.
        area(150).go_top();
        ws().select(ws().area_of("ABSENC"));
    }
    rt::Console& c() { return hc_.console(); }
    rt::HeadlessBackend& in() { return hc_.input(); }
    // Values for a new absence, mode "D". In mode "A" the values come from the current absence
    // row, so those tests go to a record first. Counted from 0, the elements used here are 14 for
    // the start, 15 for the end, 17 for the kind and 20 for the hours.
    rt::Value values() {
        rt::Value v;
        hr::call_callback("US_ABSENC", {rt::Value("D")}, v);
        return v;
    }

    // Members are built in the order of their declaration, and install_ takes the console of hc_,
    // so hc_ has to stay above it.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_;
    std::vector<std::string> shots;
};

TEST_F(AbsenceForm, TheKindsOfTheDictionaryInTheirOrder) {
    auto kinds = hr::absence_kinds();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].code, "CD");
    // The text comes back with its padding: 18 characters and two blanks.
    EXPECT_EQ(kinds[1].description, "URLOP WYPOCZYNKOWY  ");
}

TEST_F(AbsenceForm, ADateInsideAnotherAbsenceIsRefusedAndTheFormStays) {
    rt::Value v = values();
    // 12 March lies within the stored 10 to 15 March, so the alert comes as the field is left. The
    // shot must then show the typed date still standing in the form.
    in().push_text("2024.03.12");
    in().push_keys({key::Enter, kSnap, key::Esc, key::Esc, key::Esc});
    hr::call_callback("GT_ABSENC", {rt::Value::integer(10), rt::Value("D")}, v);
    EXPECT_EQ(c().last_key(), key::Esc);
    EXPECT_TRUE(v.array_items()[14].date().empty()) << "Esc keeps the values as they were";
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0], "Data początku zawarta wewnątrz innej absencji"_cp);
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots[0].find("Data od: 2024.03.12   Data do:"), std::string::npos) << "the form stays";
}

TEST_F(AbsenceForm, DatesAndKindAccepted) {
    rt::Value v = values();
    in().push_text("2024.06.03");  // a full date moves on by itself
    in().push_text("2024.06.05");
    // PgDn leaves the form and keeps its values, unlike Esc. The kind is not touched, so the CD
    // checked below is the one the form began with.
    in().push_keys({key::Enter, kSnap, key::PgDn});
    hr::call_callback("GT_ABSENC", {rt::Value::integer(10), rt::Value("D")}, v);
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots[0].find("Rodzaj absencji"), std::string::npos) << shots[0];
    EXPECT_NE(c().last_key(), key::Esc) << shots[0];
    EXPECT_EQ(v.array_items()[14].date(), D(2024, 6, 3));
    EXPECT_EQ(v.array_items()[15].date(), D(2024, 6, 5));
    EXPECT_EQ(v.array_items()[17].text(), "CD");
}

// Child care kept in hours in 2024: the hours field is in the form only while the kind is OZ, and leaving OZ puts
// back the hours the form started with.
class ChildCareHoursForm : public AbsenceForm {
protected:
    // OZ becomes the third kind, two steps below CD, and only 2024 is switched to hours. ABSENC is
    // selected again at the end because rows were added to other tables.
    void SetUp() override {
        AbsenceForm::SetUp();
        append(164, {{"TYPKO", rt::Value::integer(9)},
                     {"KOD", rt::Value("OZ")},
                     {"OPIS", rt::Value("OPIEKA NAD DZIECKIEM")},
                     {"LP", rt::Value("003")},
                     {"AKTYWNY", rt::Value(" ")}});
        child_care_in_hours(2024);
        ws().select(ws().area_of("ABSENC"));
    }
    static bool has_hours(const std::string& shot) { return shot.find("Ilość godzin:") != std::string::npos; }
    static double hours_of(const rt::Value& v) { return v.array_items()[20].number(); }
};

TEST_F(ChildCareHoursForm, TheFieldAppearsForOzAndRefusesNoHours) {
    rt::Value v = values();
    in().push_text("2024.06.03");  // a full date moves on by itself
    in().push_text("2024.06.03");
    in().push_keys({kSnap, key::Space, key::Down, key::Enter, kSnap});  // CD, then UW: no hours
    in().push_keys({key::Space, key::Down, key::Enter, kSnap});         // OZ: the field is there
    in().push_key(key::Down);                                           // past the sickness code into the hours
    in().push_text("0");
    // The refused 0 is still in the field; Home and CtrlY clear it before the 6 is typed.
    in().push_keys({key::Enter, kSnap, key::Home, key::CtrlY});
    in().push_text("6");
    in().push_keys({key::Enter, key::PgDn});
    hr::call_callback("GT_ABSENC", {rt::Value::integer(10), rt::Value("D")}, v);
    // One shot each for CD, UW, OZ and the form after the refused 0.
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_FALSE(has_hours(shots[0])) << shots[0];
    EXPECT_FALSE(has_hours(shots[1])) << shots[1];
    EXPECT_NE(shots[2].find("Ilość godzin:    0"), std::string::npos) << shots[2];
    EXPECT_NE(shots[3].find("Ilość godzin:    0"), std::string::npos) << "refused: the form stays\n" << shots[3];
    // Comparing the whole list also shows that the 6 raised no second alert.
    EXPECT_EQ(alerts, (std::vector<std::string>{"Ilość godzin musi być większa od 0"_cp}));
    EXPECT_NE(c().last_key(), key::Esc);
    EXPECT_EQ(v.array_items()[17].text(), "OZ");
    EXPECT_EQ(hours_of(v), 6);
}

TEST_F(ChildCareHoursForm, LeavingOzRemovesTheFieldAndRestoresTheHours) {
    // One day with 4 hours. The table is then placed on this record, because mode "A" loads the
    // current row.
    const auto rec = stored(D(2024, 6, 4), D(2024, 6, 4), "OZ", 1, 4);
    area(hr::kAbsencId).go_to(rec);
    rt::Value v;
    hr::call_callback("US_ABSENC", {rt::Value("A")}, v);
    in().push_keys({kSnap, key::Enter, key::Enter, key::Down});  // dates kept; past the kind and code
    // 7 differs from the stored 4, so the last shot can tell restored hours from typed ones: had
    // the form kept the typing, it would show 7.
    in().push_text("7");
    in().push_keys({key::Enter, key::Up, key::Up});              // back on the kind
    in().push_keys({key::Space, key::Up, key::Enter, kSnap});    // UW: gone
    in().push_keys({key::Space, key::Down, key::Enter, kSnap});  // OZ again: the hours it started with
    in().push_key(key::PgDn);
    hr::call_callback("GT_ABSENC", {rt::Value::integer(10), rt::Value("A")}, v);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0].find("Ilość godzin:    4"), std::string::npos) << shots[0];
    EXPECT_FALSE(has_hours(shots[1])) << shots[1];
    EXPECT_NE(shots[2].find("Ilość godzin:    4"), std::string::npos) << shots[2];
    EXPECT_NE(c().last_key(), key::Esc);
    EXPECT_EQ(hours_of(v), 4);
    EXPECT_EQ(alerts, std::vector<std::string>{});
}

// The year of the start decides too: moved into a year without hours, the field goes.
TEST_F(ChildCareHoursForm, AStartInAYearWithoutHoursRemovesTheField) {
    const auto rec = stored(D(2024, 2, 5), D(2024, 2, 5), "OZ", 1, 4);
    area(hr::kAbsencId).go_to(rec);
    rt::Value v;
    hr::call_callback("US_ABSENC", {rt::Value("A")}, v);
    // No yearly row switches 2023 to hours, so the field goes although the kind is still OZ.
    // CtrlHome leads back to the start date, and with a day in 2024 the field returns with its 4
    // hours.
    in().push_text("2023.12.04");
    in().push_keys({kSnap, key::CtrlHome});
    in().push_text("2024.02.05");
    in().push_keys({kSnap, key::Esc});
    hr::call_callback("GT_ABSENC", {rt::Value::integer(10), rt::Value("A")}, v);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_FALSE(has_hours(shots[0])) << shots[0];
    EXPECT_NE(shots[1].find("Ilość godzin:    4"), std::string::npos) << shots[1];
}

// The range dialog of the settlement: Tab on a number field lists every employee in number order, a choice puts
// the number into the field, and the range chosen that way is the one settled.
TEST_F(AbsenceForm, TheRangeDialogLooksUpEmployeeNumbers) {
    append(150, {{"NREWID", rt::Value("000002")},
                 {"NAZWISKO", rt::Value("Kowalska")},
                 {"IMIE", rt::Value("Anna")},
                 {"DZIAL", rt::Value("PROD")},
                 {"D_DEZA", rt::Value(D(2020, 1, 1))},
                 {"ZWOLN", rt::Value("T")},
                 {"KALEN", rt::Value("S")}});
    // SetUp stored the first absence, so this one is record 2; the code below reaches both by
    // these numbers. Its 5 days are all unsettled.
    append(hr::kAbsencId, {{"NREWID", rt::Value("000002")},
                           {"DATA1", rt::Value(D(2024, 3, 4))},
                           {"DATA2", rt::Value(D(2024, 3, 8))},
                           {"TYP_ABSEN", rt::Value("CD")},
                           {"DNI", rt::Value::integer(5)},
                           {"ROZLICZ", rt::Value::integer(5)}});
    // name labels the case in a failure message, and keys is the whole run, from opening the list
    // to leaving the dialog.
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool settled_1, settled_2;  // ROZLICZ down to 0 for the employee's March absence
    };
    const int T = key::Tab, D_ = key::Down, E = key::Enter;
    // In the second case Down and Enter choose 000002 for the lower end, Down moves to the upper
    // end, and the same choice there gives the range 000002 to 000002, so only record 2 is
    // settled. The third case goes to the top of the list with CtrlPgUp and gets 000001 to 000001.
    // The first leaves both the list and the dialog with Esc, so nothing is settled.
    const std::vector<Case> cases = {
        {"Esc in the list keeps the field", {T, kSnap, key::Esc, kSnap, key::Esc}, false, false},
        {"second chosen into both ends", {T, kSnap, D_, E, kSnap, D_, T, D_, E, key::PgDn}, false, true},
        {"first chosen into both ends", {T, kSnap, key::CtrlPgUp, E, D_, T, key::CtrlPgUp, E, key::PgDn}, true, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        shots.clear();
        // The cases share one table, so ROZLICZ is put back to the full number of days before
        // each; otherwise a record settled in the second case would still be 0 in the third.
        for (auto& wa = area(hr::kAbsencId); auto rec : {1u, 2u}) {
            wa.go_to(rec);
            ASSERT_TRUE(wa.lock_record(0));
            wa.put("ROZLICZ", wa.get("DNI"));
            wa.commit();
            wa.unlock_all();
        }
        for (int k : tc.keys) in().push_key(k);
        hr::UZNAJROZLICZ();
        ASSERT_GE(shots.size(), 1u);
        const std::string& list = shots[0];
        EXPECT_NE(list.find("Podpowiedź dla pola Nr Ewidencyjny:"), std::string::npos) << list;
        EXPECT_NE(list.find("NREWID NAZWISKO             IMIĘ            DZIAŁ"), std::string::npos) << list;
        const auto first = list.find("000001 Nowak                Jan");
        const auto second = list.find("000002 Kowalska             Anna            PROD");
        EXPECT_NE(first, std::string::npos) << list;
        EXPECT_NE(second, std::string::npos) << "dismissed employees are listed too\n" << list;
        EXPECT_LT(first, second) << "number order";
        // The third case takes only one shot. In the first the field must still be blank after
        // Esc, in the second it must show the chosen number.
        if (shots.size() > 1) {
            EXPECT_NE(shots[1].find(tc.settled_2 ? "Od nr ewid: 000002" : "Od nr ewid:       "), std::string::npos)
                << shots[1];
        }
        auto unsettled = [&](std::uint32_t rec) {
            auto& wa = area(hr::kAbsencId);
            wa.go_to(rec);
            return static_cast<int>(wa.get("ROZLICZ").number());
        };
        // Compared in both directions: the record inside the range must come down to 0, and the
        // one outside must keep days to settle.
        EXPECT_EQ(unsettled(1) == 0, tc.settled_1) << unsettled(1);
        EXPECT_EQ(unsettled(2) == 0, tc.settled_2) << unsettled(2);
    }
}

}  // namespace
