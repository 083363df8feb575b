// The key dispatcher on the headless console: the card pages, the document and form choices with their hidden
// items, the order change (also under a department restriction and while hiring), the notes, the after-action
// hook by register code.
#include <gtest/gtest.h>

#include "dispatch_fixture.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/dispatch/dispatch.hpp"
#include "employees/dispatch/order_change.hpp"
#include "employees/dispatch/register_hooks.hpp"
#include "employees/dispatch/staffing_moves.hpp"
#include "employees/document_emission.hpp"
#include "employees/seniority.hpp"
#include "employees/seniority_start.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/registers/engine_hooks.hpp"
#include "support/rows.hpp"
#include "tests/employees/leave_runs.hpp"

namespace {

namespace key = rt::key;
using rt::Value;

// Function keys with a modifier have negative Clipper inkey codes in runs of ten: Shift+F1 is -10,
// Ctrl+F1 is -20 and Alt+F1 is -30, going one lower for each following key. Ctrl+F8 is therefore
// -20 - 7 = -27 and Shift+F7 is -10 - 6 = -16.
constexpr int kShiftF7 = -16, kCtrlF8 = -27, kAltF9 = -38, kCtrlF4 = -23, kCtrlF6 = -25, kShiftF9 = -18, kCtrlF9 = -28;

class Dispatch : public DispatchFixture {};

// F8 reads the view from CONTAINER(5) and the page from CONTAINER(4), and stores the next page
// back in slot 4. Page 5 wraps to 1 in all three views. ZL goes from 2 straight to 4 where PR goes
// from 2 to 3. Both slots are set anew for each case, so no case depends on the page left by the
// one before.
TEST_F(Dispatch, F8StepsThroughTheCardPagesAndSkipsPage3ForContractors) {
    employee("     1");
    const struct {
        const char* view;
        int page, next;
    } cases[] = {{"PR", 1, 2}, {"PR", 2, 3}, {"PR", 4, 5}, {"PR", 5, 1}, {"ZW", 3, 4},
                 {"ZW", 5, 1}, {"ZL", 2, 4}, {"ZL", 4, 5}, {"ZL", 5, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.view) + " page " + std::to_string(k.page));
        hr::CONTAINER(5, Value(k.view));
        hr::CONTAINER(4, Value::integer(k.page));
        // The text is thirteen characters long, so it covers exactly the columns 5 to 17 read back
        // below. The check holds only while the pages reached draw nothing there for this
        // employee.
        c().write_at(10, 5, "old card text");
        hr::POMOC(c(), key::F8);
        EXPECT_EQ(hr::CONTAINER(4).number(), k.next);
        EXPECT_EQ(c().screen_text(10, 5, 13), "             ");  // rows 4 to 23 cleared
    }
}

// Called with the console alone, POMOC takes its key from the console's last key. F8 is put there
// without being queued, and page 2 steps to 3 just as it does when the key is passed in.
TEST_F(Dispatch, TheLastKeyIsTheKeyWithoutAnArgument) {
    hr::CONTAINER(5, Value("PR"));
    hr::CONTAINER(4, Value::integer(2));
    c().set_last_key(key::F8);
    hr::POMOC(c());
    EXPECT_EQ(hr::CONTAINER(4).number(), 3);
}

TEST_F(Dispatch, TheWorkAreaAndTheDocumentVariablesAreTheDispatchersOwn) {
    employee("     1");
    hr::set_today_source([] { return D(2024, 5, 6); });
    hr::CONTAINER(5, Value("PR"));
    Value seen;
    // Taking the installed set, changing one member and installing it again keeps the other
    // documents. A fresh EmployeeDocuments would leave them empty.
    hr::EmployeeDocuments d = hr::employee_documents();
    // The variables are there only while the document runs, so their values are collected inside
    // the callback. find returns a null pointer for an unknown name, as the check after the call
    // shows, so dereferencing it is right at this point and not later.
    d.employment_letter = [&](rt::Console&) {
        seen = Value::array(rt::Array{*rt::memvars().find("ED_DATA"), *rt::memvars().find("ED_WYST"),
                                      *rt::memvars().find("ED_MIEJS2"), *rt::memvars().find("ED_INNE4")});
    };
    hr::set_employee_documents(std::move(d));
    // Another area than the employees' is selected before the key. If the dispatcher did not put
    // the selection back, the last check of this test would see it.
    ws().select(wa("POPS").number());
    in().push_keys({key::Down, key::Enter});  // "Angaż"
    hr::POMOC(c(), key::F9);
    ASSERT_TRUE(seen.is_array());
    EXPECT_EQ(seen.array_items()[0].date(), D(2024, 5, 6));
    EXPECT_EQ(seen.array_items()[1].date(), D(2024, 5, 6));
    EXPECT_EQ(seen.array_items()[2].text(), std::string(60, ' '));
    EXPECT_EQ(seen.array_items()[3].text(), std::string(60, '.'));
    EXPECT_EQ(rt::memvars().find("ED_DATA"), nullptr);  // released afterwards
    EXPECT_EQ(ws().current_number(), wa("POPS").number());
}

// The contractors' forms: the items for the end of work and for the family show only when they apply, and the
// others keep their numbers.
TEST_F(Dispatch, ContractorFormsHideWhatDoesNotApplyAndKeepTheNumbers) {
    record_documents();
    hr::CONTAINER(5, Value("ZL"));
    // The keys count only the items shown. With nothing extra, three Downs reach the fourth
    // visible item, the own forms. With an end date the fourth is ZWUA, and with a family row it
    // is ZCNA. The action must follow the item's own number and not its place on the screen, or a
    // hidden item would shift the ones after it.
    const struct {
        bool ended, family;
        std::vector<int> keys;
        const char* called;
        bool zwua_shown, zcna_shown;
    } cases[] = {
        {false, false, {key::End, key::Enter}, "FORM_WLASNE", false, false},
        {false, false, {key::Down, key::Down, key::Down, key::Enter}, "FORM_WLASNE", false, false},
        {false, false, {key::Down, key::Down, key::Enter}, "ZUSZUA .T.", false, false},
        {true, false, {key::Down, key::Down, key::Down, key::Enter}, "ZUSZWUA", true, false},
        {false, true, {key::Down, key::Down, key::Down, key::Enter}, "ZUSZCNA", false, true},
        {true, true, {key::End, key::Enter}, "FORM_WLASNE", true, true},
        {true, true, {key::Down, key::Enter}, "ZUSZZA", true, true},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(n);
        // Each case gets its own employee, "   100" to "   106", so the end date or family row of
        // one case cannot show up in the next. The number stays six characters wide only while a
        // single digit is appended, which allows ten cases.
        const std::string number = "   10" + std::to_string(n++);
        employee(number, "Z", k.ended ? D(2024, 1, 31) : rt::Date{});
        if (k.family) family_row(number);
        calls.clear();
        shots.clear();
        // The snapshot key goes in ahead of the choice, so the picture is taken while the menu is
        // open. After Enter it would come too late to show the items.
        in().push_key(kSnap);
        for (int code : k.keys) in().push_key(code);
        hr::POMOC(c(), key::F9);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], k.called);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NE(shots[0].find("Formularz ZUS ZZA"), std::string::npos) << shots[0];
        EXPECT_NE(shots[0].find("Formularze własne"), std::string::npos);
        EXPECT_EQ(shots[0].find("Formularz ZUS ZWUA") != std::string::npos, k.zwua_shown);
        EXPECT_EQ(shots[0].find("Formularz ZUS ZCNA") != std::string::npos, k.zcna_shown);
    }
}

TEST_F(Dispatch, AnActionOfAPartNotThereSaysSoAndChangesNothing) {
    employee("     1", "Z");
    hr::CONTAINER(5, Value("ZL"));
    hr::EmployeeDocuments d = hr::employee_documents();
    d.own_forms = nullptr;  // a part taken away: its menu item says so
    hr::set_employee_documents(std::move(d));
    // The item stays in the menu although its function is empty; the alert comes only when it is
    // chosen. End reaches it because the own forms are the last item of this view.
    in().push_keys({key::End, key::Enter});
    hr::POMOC(c(), key::F9);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Ta funkcja nie jest jeszcze dostępna"_cp);

    // The moves between the views are installed from above; without them Ctrl+F4 says so.
    hr::set_staffing_moves({});
    // The next check compares the complete list, so the first alert has to go. The employee has no
    // end date in view ZL, which makes Ctrl+F4 ask for end_cooperation, one of the functions left
    // empty by the set just installed.
    alerts.clear();
    hr::POMOC(c(), kCtrlF4);
    EXPECT_EQ(alerts, (std::vector<std::string>{"Ta funkcja nie jest jeszcze dostępna"_cp}));
}

// Ctrl+F4 and Ctrl+F6 start the move of the employee's view: the dismissal cancelled, a contractor's cooperation
// ended (or its end cancelled once it has an end date), re-hiring, the transfer to the contractors.
TEST_F(Dispatch, CtrlF4AndCtrlF6StartTheMoveOfTheView) {
    std::string moved;
    // Each callback made here notes its name in `moved`. The string is held by reference, so one
    // variable serves all five moves; the name is copied as a pointer to a literal, which stays
    // valid after the factory returns.
    auto move = [&moved](const char* name) { return [&moved, name](rt::Console&) { moved = name; }; };
    hr::set_staffing_moves({.cancel_dismissal = move("cancel dismissal"),
                            .end_cooperation = move("end cooperation"),
                            .cancel_end_of_cooperation = move("cancel end"),
                            .rehire = move("rehire"),
                            .to_contractors = move("to contractors")});
    // In view ZL the end date decides what Ctrl+F4 does: empty starts the end of cooperation,
    // 2024-02-29 cancels it. PR has no move on that key, so an empty name is expected. Ctrl+F6
    // re-hires from both ZW and ZL.
    const struct {
        const char* view;
        rt::Date end;
        int key;
        const char* move;
    } cases[] = {
        {"ZW", D(2024, 2, 29), kCtrlF4, "cancel dismissal"},
        {"ZL", {}, kCtrlF4, "end cooperation"},
        {"ZL", D(2024, 2, 29), kCtrlF4, "cancel end"},
        {"PR", {}, kCtrlF4, ""},
        {"ZW", D(2024, 2, 29), kCtrlF6, "rehire"},
        {"ZL", {}, kCtrlF6, "rehire"},
        {"PR", {}, kCtrlF6, "to contractors"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.view) + " " + std::to_string(k.key));
        const std::string view = k.view;
        // The employee has to fit the view: T goes with ZW, Z with ZL and a blank with PR. The end
        // date is passed along because Ctrl+F4 looks at it in view ZL.
        employee("     1", view == "ZW" ? "T" : view == "ZL" ? "Z" : " ", k.end);
        hr::CONTAINER(5, Value(k.view));
        moved.clear();
        hr::POMOC(c(), k.key);
        EXPECT_EQ(moved, k.move);
    }
    // This also covers Ctrl+F4 in view PR. A key without a meaning in the view is ignored
    // silently, while a move that has a meaning but is not installed raises the alert seen in the
    // test above.
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Dispatch, CertificatesChoiceAndTheContractorsCertificateAtOnce) {
    employee("     1");
    record_documents();
    hr::CONTAINER(5, Value("PR"));
    // The queue serves the three calls in view PR: Down and Enter take the second certificate, End
    // and Enter the last one, Esc leaves without any. Nothing remains for the fourth call, so view
    // ZL has to reach ZASPRA without opening a menu.
    in().push_keys({key::Down, key::Enter, key::End, key::Enter, key::Esc});
    hr::POMOC(c(), kAltF9);
    hr::POMOC(c(), kAltF9);
    hr::POMOC(c(), kAltF9);
    hr::CONTAINER(5, Value("ZL"));
    hr::POMOC(c(), kAltF9);  // no choice
    EXPECT_EQ(calls, (std::vector<std::string>{"ZASZAS", "ZASPRA", "ZASPRA"}));
}

// The regrading document: the change date must fall on a history row.
TEST_F(Dispatch, RegradingFormRefusesADateWithoutAHistoryRow) {
    employee("     7");
    hr::set_today_source([] { return D(2024, 5, 6); });
    hr::CONTAINER(5, Value("PR"));
    // The history starts on 2024-01-01.
    auto& pops = wa("POPS");
    testsupport::append_row(pops, {{"NREWID", Value("     7")}, {"D_WYNZAS", Value(D(2024, 1, 1))}});
    record_documents();
    in().push_keys({key::Down, key::Down, key::Down, key::Enter});  // "Przeszeregowanie"
    // 2023-12-31 is the day before the only history row begins, so no row covers it. The eight
    // digits fill the date field and its check runs at once, which is why the first snapshot,
    // taken before PgDn, already shows the refusal.
    in().push_text("20231231");
    in().push_keys({kSnap, key::PgDn, kSnap, key::Esc});  // the final check refuses it again
    hr::POMOC(c(), key::F9);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("W historii zatrudnienia brak danych na dzień 2023.12.31"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("W historii zatrudnienia brak danych na dzień 2023.12.31"), std::string::npos) << shots[1];
    EXPECT_NE(last_shot().find("PRZESZEREGOWANIE"), std::string::npos);

    // The menu ends with the own forms as its seventh item here, so two Ups from End lead to the
    // fifth. 2024-02-01 lies after the start of the history row, and PgDn now goes through and
    // leaves exactly one call.
    in().push_keys({key::End, key::Up, key::Up, key::Enter});  // "Zmiana angażu"
    in().push_text("20240201");
    in().push_keys({key::PgDn});
    hr::POMOC(c(), key::F9);
    EXPECT_EQ(calls, (std::vector<std::string>{"DRUK_DOK ZM ZMIANA ANGAŻU"_cp}));
}

TEST_F(Dispatch, AbsencePrintsGoThroughTheDestinationMenuWithTheirCodes) {
    employee("     4");
    auto& abs = wa("ABSENC");
    testsupport::append_row(abs, {{"NREWID", Value("     4")}});
    record_documents();
    auto s = hr::register_services();
    // This replacement for the destination menu evaluates both blocks instead of letting the user
    // pick one. A single choice therefore leaves two records, GOPRINT with .F. from CZYM_DRUK and
    // with .T. from CZYM_PRZEG. Both have to be set before wydruk is called.
    s.wydruk = [] {
        rt::eval_block(*rt::memvars().find("CZYM_DRUK"));
        rt::eval_block(*rt::memvars().find("CZYM_PRZEG"));
    };
    hr::set_register_services(std::move(s));
    // NT names the open register, and with ABSENC in it F9 offers the absence prints. The two
    // block variables must exist because wydruk above dereferences what find returns. The scope
    // releases all three names when the test ends.
    rt::PrivateScope frame;
    frame.declare("NT", Value("ABSENC"));
    frame.declare("CZYM_DRUK", Value(""));
    frame.declare("CZYM_PRZEG", Value(""));
    const struct {
        std::vector<int> keys;
        std::vector<std::string> calls;
    } cases[] = {
        {{key::Down, key::Enter}, {"GOPRINT ABSKURL .F.", "GOPRINT ABSKURL .T."}},
        {{key::Down, key::Down, key::Enter}, {"GOPRINT ABSWYDR .F.", "GOPRINT ABSWYDR .T."}},
        {{key::End, key::Enter}, {"GOPRINT ABNIES .F.", "GOPRINT ABNIES .T."}},
        {{key::Enter}, {}},
        {{key::Esc}, {}},
    };
    for (const auto& k : cases) {
        calls.clear();
        for (int code : k.keys) in().push_key(code);
        hr::POMOC(c(), key::F9);
        EXPECT_EQ(calls, k.calls);
    }
    EXPECT_EQ(hr::CONTAINER(2).number(), abs.recno());  // the leave cards start from the absence shown
}

TEST_F(Dispatch, SeniorityVerificationRecomputesTheStartDatesAndRedrawsPage3) {
    employee("     6", "T", D(2020, 6, 30));
    auto& e = wa("PRACOW");
    // Fields are written under the record lock, and the commit comes before the unlock so that the
    // changed record is stored by the time the lock is given up.
    ASSERT_TRUE(e.lock_record(0));
    e.put("D_DEZA", Value(D(2015, 7, 1)));
    // Start dates gone stale: the verification puts them right from the hire date and the previous employment.
    e.put("D_ST", Value(D(2001, 1, 1)));
    e.put("D_ST_Z", Value(D(2001, 1, 1)));
    e.commit();
    e.unlock_all();
    // The expected dates come from LICZSTAZ itself, so this test covers the storing and the
    // redrawing, not the arithmetic. The assertion after it keeps the test meaningful: if the
    // right date were 2001-01-01 as well, an untouched record would pass.
    const hr::SeniorityStart s = hr::LICZSTAZ("     6", D(2015, 7, 1));
    ASSERT_NE(s.total, D(2001, 1, 1));
    hr::CONTAINER(5, Value("ZW"));
    hr::CONTAINER(4, Value::integer(3));
    // By the numbering of the constants at the top, -15 is Shift+F6, one key before Shift+F7 at
    // -16.
    hr::POMOC(c(), -15);
    EXPECT_EQ(e.get_date(e.field_index("D_ST")), s.total);
    EXPECT_EQ(e.get_date(e.field_index("D_ST_Z")), s.in_firm);
    // The screen is read as UTF-8 while PODAJSTAZ returns CP852, so one side is converted before
    // the comparison. The period is counted up to the end of employment, 2020-06-30, which keeps
    // the text independent of the current date.
    EXPECT_EQ(rt::utf8_to_cp852(c().screen_text(13, 16, 26)), hr::PODAJSTAZ(s.total, D(2020, 6, 30)));
    EXPECT_EQ(rt::utf8_to_cp852(c().screen_text(14, 16, 26)), hr::PODAJSTAZ(s.in_firm, D(2020, 6, 30)));
    EXPECT_TRUE(alerts.empty());
}

// The work certificate from the employed's document menu, offered only with periods to certify.
TEST_F(Dispatch, WorkCertificatePeriods) {
    employee("     8");
    hr::CONTAINER(5, Value("PR"));
    record_documents();
    const char* two[] = {"2005.02.01 - 2010.06.30", "2001.01.01 - 2003.12.31"};  // newest first
    // The inner callback runs only later, inside POMOC, when this helper has already returned. It
    // therefore captures the list and the flag by value; references to the parameters would be
    // dangling by then.
    auto periods = [&](std::vector<const char*> list, bool offered) {
        hr::EmployeeDocuments d = hr::employee_documents();
        d.certificate_periods = [list, offered](std::vector<std::string>& out) {
            out.assign(list.begin(), list.end());
            return offered;
        };
        hr::set_employee_documents(std::move(d));
    };
    // In the first case End picks the certificate, Down the single kind, and Down again the second
    // period, so 2001.01.01 - 2003.12.31 arrives as 20010101 and 20031231. The joint kind passes
    // an empty start, recorded as "-", and the end of the newest period, 20100630. With one period
    // both further choices are skipped.
    const struct {
        std::vector<const char*> list;
        bool offered;
        std::vector<int> keys;
        std::vector<std::string> calls;
    } cases[] = {
        // single period chosen from the list
        {{two[0], two[1]},
         true,
         {key::End, key::Enter, key::Down, key::Enter, key::Down, key::Enter},
         {"SWIADPR 20010101 20031231"}},
        // joint: from the hire date to the end of the first period
        {{two[0], two[1]}, true, {key::End, key::Enter, key::End, key::Enter}, {"SWIADPR - 20100630"}},
        {{two[1]}, true, {key::End, key::Enter}, {"SWIADPR 20010101 20031231"}},
        // not offered: the last item is "Formularze własne"
        {{}, false, {key::End, key::Enter}, {}},
    };
    for (const auto& k : cases) {
        periods(k.list, k.offered);
        calls.clear();
        for (int code : k.keys) in().push_key(code);
        hr::POMOC(c(), key::F9);
        // An empty list in the table does not mean silence: the keys still choose the last item,
        // so the call expected in its place is named here.
        if (k.calls.empty()) {
            EXPECT_EQ(calls, (std::vector<std::string>{"FORM_WLASNE"}));
            continue;
        }
        EXPECT_EQ(calls, k.calls);
    }
}

// Each document key of each view opens its own document, and the keys of one view do nothing in the others.
TEST_F(Dispatch, EachDocumentKeyOpensItsDocument) {
    // The set is copied after the recording callbacks are in, so replacing certificate_periods
    // keeps them. The new function returns true without adding a period: the return value decides
    // whether the item is offered, and the certificate then gets two empty dates, recorded as
    // "SWIADPR - -".
    record_documents();
    hr::EmployeeDocuments d = hr::employee_documents();
    d.certificate_periods = [](std::vector<std::string>&) { return true; };  // offered without a period
    hr::set_employee_documents(std::move(d));
    const int down = key::Down;
    // The second Enter in two of the rows answers a further choice behind the ZUS item. Its first
    // entry differs by view: ZUSZUA in PR, ZUSZWUA in ZW.
    const struct {
        const char* view;
        int key;
        std::vector<int> keys;
        std::vector<std::string> calls;
    } cases[] = {
        {"PR", key::F9, {down, key::Enter}, {"ANGAZYK"}},
        {"PR", key::F9, {down, down, key::Enter, key::Enter}, {"ZUSZUA"}},
        {"PR", key::F9, {down, down, down, down, down, key::Enter}, {"WNIOSEKURL"}},
        {"PR", key::F9, {down, down, down, down, down, down, key::Enter}, {"FORM_WLASNE"}},
        {"PR", key::F9, {key::End, key::Enter}, {"SWIADPR - -"}},
        {"ZW", key::F9, {down, key::Enter}, {"SWIADPR - -"}},
        {"ZW", key::F9, {down, down, key::Enter, key::Enter}, {"ZUSZWUA"}},
        {"ZW", key::F9, {key::End, key::Enter}, {"FORM_WLASNE"}},
        {"ZW", kCtrlF9, {}, {"SWPRARCH"}},
        {"ZL", kShiftF9, {}, {"ZLECUMFORM"}},
        {"PR", kCtrlF9, {}, {}},
        {"ZL", kCtrlF9, {}, {}},
        {"PR", kShiftF9, {}, {}},
        {"ZW", kShiftF9, {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.view) + " " + std::to_string(k.key) + " " + std::to_string(k.keys.size()));
        const std::string view = k.view;
        employee("     9", view == "ZW" ? "T" : view == "ZL" ? "Z" : " ");
        hr::CONTAINER(5, Value(k.view));
        calls.clear();
        for (int code : k.keys) in().push_key(code);
        hr::POMOC(c(), k.key);
        EXPECT_EQ(calls, k.calls);
        // Keys left over would run into the menus of the next case. An empty queue also shows that
        // no fewer menus opened than the row has keys for.
        EXPECT_EQ(in().pending(), 0u);
    }
    EXPECT_TRUE(alerts.empty());
}

// What system/ installs at start-up: every document an employee's keys open.
TEST_F(Dispatch, EveryDocumentIsInstalledAtStartUp) {
    const hr::EmployeeDocuments& d = hr::employee_documents();
    // Nothing is replaced beforehand, because the installed set itself is under test. bool() only
    // asks whether a function is present; none is called. A member added to EmployeeDocuments
    // needs its own row here to be checked.
    const std::pair<const char*, bool> installed[] = {
        {"document", bool(d.document)},
        {"print", bool(d.print)},
        {"employment letter", bool(d.employment_letter)},
        {"leave application", bool(d.leave_application)},
        {"own forms", bool(d.own_forms)},
        {"contract forms", bool(d.contract_forms)},
        {"certificate periods", bool(d.certificate_periods)},
        {"work certificate", bool(d.work_certificate)},
        {"certificate duplicate", bool(d.certificate_duplicate)},
        {"employment certificate", bool(d.employment_certificate)},
        {"benefits certificate", bool(d.benefits_certificate)},
        {"ZUS ZUA", bool(d.zus_zua)},
        {"ZUS ZZA", bool(d.zus_zza)},
        {"ZUS ZWUA", bool(d.zus_zwua)},
        {"ZUS ZCNA", bool(d.zus_zcna)},
    };
    for (const auto& [what, there] : installed) EXPECT_TRUE(there) << what;
}

// ---------------------------------------------------------------- the order

class OrderChange : public DispatchFixture {
protected:
    // The base SetUp runs first, as the employees and areas below rely on it. Adding 3, 1, 2 makes
    // the order of entry differ from the order by number. NT is declared public because a private
    // variable of this function would be gone before the test body starts.
    void SetUp() override {
        DispatchFixture::SetUp();
        employee("     3");
        employee("     1");
        employee("     2");
        ws().select(wa("PRACOW").number());
        wa("PRACOW").set_order(1);
        hr::CONTAINER(5, Value("PR"));
        rt::memvars().declare_public("NT") = Value("PRACOW");
    }
};

TEST_F(OrderChange, WithoutARestrictionTheTableTakesTheOrderChosen) {
    // Down moves to the second order, Space marks it and PgDn confirms. The snapshot comes first,
    // so it shows the mark still on the order in force, the employee number.
    in().push_keys({kSnap, key::Down, key::Space, key::PgDn});
    hr::POMOC(c(), kCtrlF8);
    EXPECT_EQ(wa("PRACOW").order(), 2);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Zmiana kolejności: (• - aktualna)"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("(•) Numer ewidencyjny"), std::string::npos) << shots[0];
    EXPECT_EQ(c().screen_text(23, 2, 36), "kolejność:-nazwisko─────────────────");

    // In another register the rule is double.
    rt::memvars().assign("NT", Value("POPS"));
    // Two Downs reach order 3 although order 2 is now in force, so the cursor starts on the first
    // entry and not on the marked one. The label fills 36 cells: 11 for "kolejność:-", 16 for the
    // name and 9 for the rule.
    in().push_keys({key::Down, key::Down, key::Space, key::PgDn});
    hr::POMOC(c(), kCtrlF8);
    EXPECT_EQ(wa("PRACOW").order(), 3);
    EXPECT_EQ(c().screen_text(23, 2, 36), "kolejność:-dział i nazwisko═════════");
}

// PRZYJ in CONTAINER(1) marks hiring. An unchanged order alone would not prove that the dialog
// stayed closed, since it could also have been left without a choice. The first queued key still
// waiting proves it.
TEST_F(OrderChange, NothingWhileHiring) {
    hr::CONTAINER(1, Value("PRZYJ"));
    in().push_keys({key::Down, key::Space, key::PgDn});
    hr::POMOC(c(), kCtrlF8);
    EXPECT_EQ(wa("PRACOW").order(), 1);
    EXPECT_EQ(c().inkey(0), key::Down);  // no dialog took the keys
}

TEST_F(OrderChange, EscOrTheSameOrderChangesNothing) {
    // Two calls share this queue. The first takes Down, Space and Esc, which drops the marked
    // choice; the second takes PgDn alone and confirms the order already in force. The eleven
    // blank cells are the width of "kolejność:-", so neither call drew the label.
    in().push_keys({key::Down, key::Space, key::Esc, key::PgDn});
    hr::POMOC(c(), kCtrlF8);
    hr::POMOC(c(), kCtrlF8);
    EXPECT_EQ(wa("PRACOW").order(), 1);
    EXPECT_EQ(c().screen_text(23, 2, 11), "           ");
}

TEST_F(OrderChange, UnderARestrictionTheIndexIsBuiltAgainWithTheNewKey) {
    std::vector<std::pair<std::string, int>> rebuilt;
    hr::set_restriction_rebuild([&](const std::string& code, int order) {
        rebuilt.emplace_back(code, order);
        return true;
    });
    // CONTAINER(10) holds the department code and the order its index was built with. After a
    // successful rebuild the second element must become 3, or the slot would describe an index no
    // longer in use.
    hr::CONTAINER(10, Value::array(rt::Array{Value("10"), Value::integer(1)}));
    auto& e = wa("PRACOW");
    e.go_top();
    // Moving off the first record matters: a change of order that simply went to the top would
    // otherwise pass the record check below.
    e.skip();
    const auto recno = e.recno();
    in().push_keys({key::Down, key::Down, key::Space, key::PgDn});
    hr::POMOC(c(), kCtrlF8);
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_EQ(rebuilt[0], (std::pair<std::string, int>{"10", 3}));
    Value slot = hr::CONTAINER(10);
    EXPECT_EQ(slot.array_items()[0].text(), "10");
    EXPECT_EQ(slot.array_items()[1].number(), 3);
    EXPECT_EQ(e.recno(), recno);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(OrderChange, AFailedRebuildLeavesNoRestrictionClaimed) {
    hr::set_restriction_rebuild([](const std::string&, int) { return false; });
    hr::CONTAINER(10, Value::array(rt::Array{Value("10"), Value::integer(1)}));
    // The mark is nineteen characters long and is expected to be replaced by a rule of the same
    // length. Mark and code are cleared together, so neither claims a restriction that has no
    // index, yet the table still takes order 2. The semicolon in the alert separates its two
    // lines.
    c().write_at(3, 58, "(jest ograniczenie)");
    in().push_keys({key::Down, key::Space, key::PgDn});
    hr::POMOC(c(), kCtrlF8);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Nie udało się zmienić na wybraną kolejność;w zakresie działu 10"_cp);
    Value slot = hr::CONTAINER(10);
    EXPECT_TRUE(slot.array_items()[0].is_nil());
    EXPECT_EQ(c().screen_text(3, 58, 19), "───────────────────");
    EXPECT_EQ(wa("PRACOW").order(), 2);
}

// ---------------------------------------------------------------- notes

TEST_F(Dispatch, NotesAreSavedWithCtrlWAndLeftAsTheyWereWithEsc) {
    employee("    12");
    // The notes belong to the employee although POPS is selected. They have to be written to
    // PRACOW and the selection put back afterwards.
    ws().select(wa("POPS").number());
    in().push_key(kSnap);
    in().push_text("Dobry pracownik");
    in().push_key(key::CtrlW);
    hr::POMOC(c(), kShiftF7);
    EXPECT_EQ(wa("PRACOW").get("UWAGI").text(), "Dobry pracownik");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("*** UWAGI OPISOWE O PRACOWNIKU ***"), std::string::npos);
    EXPECT_NE(shots[0].find("PRACOWNIK:     12  KOWALSKI JAN"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("<CTRL+W> - koniec       <ESC> - rezygnacja z zapisu"), std::string::npos);
    EXPECT_EQ(ws().current_number(), wa("POPS").number());

    // The second edit starts from the stored text. Leaving with Esc has to drop "xyz" and keep
    // what Ctrl+W saved before.
    in().push_text("xyz");
    in().push_keys({key::Esc, key::Enter});
    hr::POMOC(c(), kShiftF7);
    EXPECT_EQ(wa("PRACOW").get("UWAGI").text(), "Dobry pracownik");
}

TEST_F(Dispatch, NotesThatCannotBeLockedAreNotSavedAndTheUserIsTold) {
    employee("    12");
    auto& e = wa("PRACOW");
    // A second area on the same table file plays another user. It holds the lock on the same
    // record, so the save through PRACOW cannot get it.
    ws().use(300, e.table().path(), "OTHER", {});
    ws().area(300).go_to(e.recno());
    ASSERT_TRUE(ws().area(300).lock_record(0));
    in().push_text("abc");
    in().push_key(key::CtrlW);
    hr::POMOC(c(), kShiftF7);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Nie udało się zaktualizować danych o pracowniku;proszę spróbować jeszcze raz"_cp);
    ws().area(300).unlock_all();
    // Going to the current record again reads it afresh, so the check sees what is stored and not
    // what the record buffer held.
    e.go_to(e.recno());
    EXPECT_EQ(e.get("UWAGI").text(), "");
}

// ---------------------------------------------------------------- ENDFUN

TEST_F(Dispatch, AfterADeletionEachRegisterRefreshesWhatDependsOnIt) {
    hr::set_today_source([] { return D(2024, 5, 6); });
    employee("     5");
    auto& e = wa("PRACOW");
    ASSERT_TRUE(e.lock_record(0));
    e.put("D_DEZA", Value(D(2015, 7, 1)));
    e.commit();
    e.unlock_all();
    // A disability row valid today: degree 2.
    auto& popi = wa("POPI");
    testsupport::append_row(popi, {{"NREWID", Value("     5")},
                                   {"DINVOD", Value(D(2010, 1, 1))},
                                   {"DINVDO", Value(D(2099, 12, 31))},
                                   {"GINV", Value::integer(2)}});
    e.go_to(1);
    // Worked out once for the whole table. The stale 2001-01-01 must differ from it, or the rows
    // with and without a recalculation could not be told apart.
    const hr::SeniorityStart s = hr::LICZSTAZ("     5", D(2015, 7, 1));
    ASSERT_NE(s.total, D(2001, 1, 1));
    LeaveRuns leave;
    const std::vector<std::string> leave_run = {"     5 " + std::to_string(hr::hr_year())};
    // Only the letter K triggers anything; D and A leave everything as it was. POPS redraws the
    // header and recomputes the leave, POPI redraws and stores the degree 2, POPZ and ABSENC
    // recompute seniority and leave, and RODZINA has nothing depending on it.
    const struct {
        const char* code;
        const char* letter;
        bool header, seniority, leave;
        int disability;
    } cases[] = {
        {"POPS", "K", true, false, true, 0},      {"POPI", "K", true, false, false, 2},
        {"POPZ", "K", false, true, true, 0},      {"ABSENC", "K", false, true, true, 0},
        {"RODZINA", "K", false, false, false, 0}, {"POPS", "D", false, false, false, 0},
        {"POPS", "A", false, false, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + k.letter);
        // Stale values are put back for each case. Without that, a start date or degree stored by
        // an earlier row would make a later one pass or fail wrongly. The screen and the leave
        // runs are cleared for the same reason.
        ASSERT_TRUE(e.lock_record(0));
        e.put("D_ST", Value(D(2001, 1, 1)));
        e.put("INWALIDA", Value::integer(0));
        e.commit();
        e.unlock_all();
        c().clear();
        leave.runs.clear();
        rt::PrivateScope frame;
        frame.declare("NT", Value(k.code));
        hr::ENDFUN(c(), Value(k.letter));
        EXPECT_EQ(c().screen_text(4, 15, 8) == "KOWALSKI", k.header) << c().screen_text(4);
        EXPECT_EQ(e.get_date(e.field_index("D_ST")), k.seniority ? s.total : D(2001, 1, 1));
        EXPECT_EQ(leave.runs, k.leave ? leave_run : std::vector<std::string>{});
        EXPECT_EQ(e.get("INWALIDA").number(), k.disability);
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(Dispatch, TheEngineCallsTheHookAndTheNamesDoNothingElse) {
    employee("     5");
    auto& e = wa("PRACOW");
    ASSERT_TRUE(e.lock_record(0));
    e.put("D_DEZA", Value(D(2015, 7, 1)));
    e.put("D_ST", Value(D(2001, 1, 1)));
    e.commit();
    e.unlock_all();
    LeaveRuns leave;
    rt::PrivateScope frame;
    frame.declare("NT", Value("POPZ"));
    // The hook gets only the letter, without a console, and must have the effect of ENDFUN: for
    // POPZ the start date is put right and the leave is recomputed once.
    hr::register_hooks().end_fun(Value("K"));
    EXPECT_EQ(e.get_date(e.field_index("D_ST")), hr::LICZSTAZ("     5", D(2015, 7, 1)).total);
    EXPECT_EQ(leave.runs, std::vector<std::string>{"     5 " + std::to_string(hr::hr_year())});
    for (const char* name : {"STARTEWID", "LOCALSET", "LOCALUNSET"})
        EXPECT_TRUE(rt::functions().call(name).is_nil()) << name;
}

}  // namespace
