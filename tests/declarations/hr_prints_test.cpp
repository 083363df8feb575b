// The print dispatcher and the standard prints on small tables: STARTFUN's hooks, GOPRINT's choice by code (the
// registers' list prints as the list print receives them, the dialogs of the prints that ask first, form templates
// printed), the employee card's lines, the bordered column layout, the lists and the non-contributory periods,
// printed on a recording printer output.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../employees/card/card_form_fixture.hpp"
#include "../printing/form_templates.hpp"
#include "../printing/list_output.hpp"
#include "catalog/catalog.hpp"
#include "declarations/dispatch/print_dispatch.hpp"
#include "declarations/hr_prints.hpp"
#include "declarations/leave_cards.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/form_catalogue.hpp"
#include "employees/family/family.hpp"
#include "employees/history.hpp"
#include "employees/list_print.hpp"
#include "employees/parameters/parameters.hpp"
#include "employees/seniority.hpp"
#include "employees/table_ids.hpp"
#include "employees/user_registers/user_registers.hpp"
#include "employees/utilities.hpp"
#include "printing/lists/outline.hpp"
#include "printing/lists/report_object.hpp"
#include "printing/printer_module.hpp"
#include "runtime/console/device.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "screen/output/output_routing.hpp"
#include "screen/registers/engine_hooks.hpp"

namespace {

namespace key = rt::key;
using cardtest::D;
using cardtest::Row;
using printtest::RecordingPrinter;
using printtest::split_lines;
using rt::Value;

// The printer output of the tests: the text it gets; while `fail` is set it refuses it, as a device in error does.
class TestPrinter : public RecordingPrinter {
public:
    // The refusal comes before the recording, so the text of a refused call does not reach `text`.
    // A test can therefore tell a print that failed at its first output from one that failed
    // halfway.
    void out(std::string_view t) override {
        refuse();
        RecordingPrinter::out(t);
    }
    void out_pict(const Value& v, std::string_view picture) override {
        refuse();
        RecordingPrinter::out_pict(v, picture);
    }
    void form_out(std::string_view t) override {
        refuse();
        RecordingPrinter::form_out(t);
    }

    // Read again at each call, so a test may set it after the fixture is built and before the
    // print it wants to fail.
    bool fail = false;

private:
    // Throws an rt::Error that carries nothing but a description. It leaves through the print
    // under test, which is how a test sees whether the print cleans up behind itself.
    void refuse() const {
        if (!fail) return;
        rt::ErrorInfo e;
        e.description = "test";
        throw rt::Error(e);
    }
};

// A key no print dialog unbinds: a snapshot of the screen while a dialog or a list is open.
constexpr int kPrintSnap = key::AltF1 - 9;  // Alt+F10

// Base of the tests here: a headless console fed with queued keys, a recording printer put into
// the output routing, and the tables the prints read. A test adds rows, queues the keys, runs the
// print and then looks at `printer->text`, `shots`, `calls` and the alerts.
class HrPrints : public CardFormFixture {
protected:
    // Takes the console out of hc_, so hc_ must already be built. Members are built in the order
    // of their declaration, not in the order of this list.
    HrPrints() : install_console_(hc_.console()) {}
    void SetUp() override {
        CardFormFixture::SetUp();
        ASSERT_TRUE(hr::KELPOPEN(155, std::nullopt, "AE"));  // ABSENC
        ASSERT_TRUE(hr::KELPOPEN(hr::kKodyId, std::nullopt, "AE"));
        ASSERT_TRUE(hr::KELPOPEN(165, std::nullopt, "AE"));  // KALEN
        hr::WINCHNG2FILE();
        // The routing is shared by the whole program and not owned by the fixture, so what is set
        // here has to be taken off again in TearDown.
        hr::output_routing().set_local_printer(printer);
        // The screen is joined row by row with a newline after each. A searched text can thus not
        // match across two rows, and a test may look for a mark at the very end of a row, as the
        // pick list's test does with "O\n". The handler keeps `this`, and it is set on the
        // fixture's own console.
        hc_.console().set_key(kPrintSnap, [this](const rt::KeyCallContext&) {
            std::string s;
            for (int r = 0; r < hc_.console().screen_rows(); ++r) s += hc_.console().screen_text(r) + "\n";
            shots.push_back(s);
        });
    }
    void TearDown() override {
        // Done before the base fixture closes down, so that the next test does not find this
        // test's printer in the shared routing.
        hr::output_routing().set_local_printer(nullptr);
        CardFormFixture::TearDown();
    }
    // One row of the code table: the type of the code, the code and its description. The tests use
    // type 2 for marital status, 8 for reasons of dismissal, 9 for kinds of absence, 11 for
    // positions and 12 for departments. With code(12, "D1", "Biuro") an employee whose DZIAL is
    // "D1" prints "Biuro".
    static void code(int type, const std::string& kod, const std::string& opis) {
        add("KODY", {{"TYPKO", Value::integer(type)}, {"KOD", Value(kod)}, {"OPIS", Value(opis)}});
    }
    // The tables of the registers' prints (the prints open them; a table not there would be asked about).
    static void open_register_tables() {
        // A failed ASSERT leaves this helper and not the test that called it, so the prints would
        // still run. The number streamed after it tells which table did not open.
        for (int id :
             {hr::kFamilyTableId, hr::kUrlopId, hr::kParametersTableId, hr::kFormulId, hr::kDefesId, hr::kEwidefId})
            ASSERT_TRUE(hr::KELPOPEN(id, std::nullopt, "AE")) << id;
    }
    // The registers' list prints recorded instead of printed: each job's code and preview flag.
    void record_list_prints() {
        // Returns 1 as a print that had something to print does, so GOPRINT has no reason to
        // report an empty print. Tests that record the calls can therefore expect no alerts.
        hr::set_list_print([this](const hr::ListPrintJob& j) {
            calls.push_back(j.code + (j.preview ? " .T." : " .F."));
            return 1;
        });
    }
    // A form template in a folder of the installation (the working folder by default). The forms print without the
    // question for paper.
    void write_form(const formtest::Template& t, const std::string& folder = "C:\\WORK") {
        // The folder is created first, because a test may name one that does not exist yet, as
        // "C:\\DOK". Paths are given as the program knows them, and native() turns them into the
        // host's.
        std::filesystem::create_directories(native(folder));
        formtest::Writer w;
        w.add_template(t, native(folder));
        ASSERT_TRUE(w.write(scratch_.path()));
        hr::PRNCONFGET(hr::prn::kAutoFeed, Value(true));
    }
    // Builds a template in memory, and write_form puts it on disk. A field is given as its
    // expression, a picture, its line and its column, both counted from 1. For example
    // {"POPS->TYPUMOWY", "", 1, 8} follows the seven characters of "Umowa: " and gives "Umowa:
    // 01".
    static formtest::Template form(const std::string& name, std::vector<std::string> lines,
                                   std::vector<formtest::Field> fields = {}) {
        formtest::Template t;
        t.name = name;
        t.lines = std::move(lines);
        t.fields = std::move(fields);
        return t;
    }
    std::vector<std::string> printed() const { return split_lines(printer->text); }
    // Looks for a part of a line in the printer's code page, so a text with Polish letters has to
    // be passed through _cp. A longer line matches as well: "Lista pracowników" is also found in
    // "Lista pracowników zwolnionych". Where the difference matters, a test checks a second text.
    bool printed_line(const std::string& cp852) const {
        for (const std::string& l : printed())
            if (l.find(cp852) != std::string::npos) return true;
        return false;
    }
    // False for a snapshot that was not taken, so an EXPECT_FALSE on it also holds when the dialog
    // did not open. Check the number of shots, or a text that must be there, next to a negative
    // expectation.
    bool shot_has(std::size_t i, const std::string& utf8) const {
        return i < shots.size() && shots[i].find(utf8) != std::string::npos;
    }

    // The keys go in before the print is called. The call returns after its dialogs are closed, so
    // there is no later moment to press them.
    rt::HeadlessBackend& in() { return hc_.input(); }

    // Must stay above install_console_, which is built from it and destroyed before it.
    rt::HeadlessConsole hc_;
    rt::ConsoleInstall install_console_;
    testsupport::TempDir scratch_;
    // Shared with the output routing. The fixture keeps its own share, so the text can still be
    // read when the routing has let the printer go.
    std::shared_ptr<TestPrinter> printer = std::make_shared<TestPrinter>();
    // `calls` holds the list print jobs as "CODE .T." or "CODE .F." with the preview flag, and
    // `shots` holds one full screen for each press of the snapshot key.
    std::vector<std::string> calls, shots;
};

// ---------------------------------------------------------------- STARTFUN

TEST_F(HrPrints, StartfunPointsThePrintHooksAtGoprintOnlyForWAndNotForTheExcludedCodes) {
    // `code` goes to ZBS, `letter` is STARTFUN's argument, and `hooked` tells whether both print
    // blocks are expected afterwards. PRACOW is tried with "W" and "D" to show that the letter
    // matters; CZYN, BA and KR get "W" and still have no hooks.
    struct Case {
        const char* code;
        const char* letter;
        bool hooked;
    } cases[] = {
        {"PRACOW", "W", true}, {"RODZ", "W", true}, {"PRACOW", "D", false},
        {"CZYN", "W", false},  {"BA", "W", false},  {"KR", "W", false},
    };
    employee("5", " ", "KOWALSKI", "JAN");
    auto& pr = area("PRACOW");
    for (const Case& k : cases) {
        // A new scope for each case, so CZYM_DRUK and CZYM_PRZEG start without a value. Blocks
        // left by a hooked case would otherwise make the next unhooked one look hooked.
        rt::PrivateScope scope;
        scope.declare("ZBS", Value(k.code));
        scope.declare("CZYM_DRUK");
        scope.declare("CZYM_PRZEG");
        // Marker values that differ from what STARTFUN stores. If the slots still hold "-" and -1
        // afterwards, they were not written.
        hr::CONTAINER(1, Value("-"));
        hr::CONTAINER(2, Value::integer(-1));
        // The record number expected in slot 2 is that of the employee register, so this area has
        // to be the selected one when STARTFUN runs.
        rt::dbf::Workspace::instance().select(pr.number());
        // The result is true whether the hooks are set or not; a code without hooks is not a
        // failure.
        EXPECT_TRUE(hr::STARTFUN(Value(k.letter))) << k.code << k.letter;
        EXPECT_EQ(rt::memvars().find("CZYM_DRUK")->is_block(), k.hooked) << k.code << k.letter;
        EXPECT_EQ(rt::memvars().find("CZYM_PRZEG")->is_block(), k.hooked) << k.code << k.letter;
        // Slot 1 holds "PRACOW" for the code RODZ too, so the value does not come from ZBS.
        EXPECT_EQ(hr::CONTAINER(1).text(), k.hooked ? "PRACOW" : "-") << k.code << k.letter;
        EXPECT_EQ(hr::CONTAINER(2).number(), k.hooked ? static_cast<double>(pr.recno()) : -1.0) << k.code << k.letter;
    }
}

TEST_F(HrPrints, TheHookedBlocksPrintTheRegistersCodeWithAndWithoutPreview) {
    open_register_tables();
    record_list_prints();
    rt::PrivateScope scope;
    scope.declare("ZBS", Value("RODZ"));
    scope.declare("CZYM_DRUK");
    scope.declare("CZYM_PRZEG");
    // Goes through the hook table of the registers instead of calling STARTFUN itself, so this
    // also proves that the function is installed there.
    hr::register_hooks().start_fun(Value("W"));
    // The block gets no arguments, so it has to know its code and its preview flag by itself.
    // CZYM_DRUK must give "RODZ .F." and CZYM_PRZEG "RODZ .T.".
    rt::eval_block(*rt::memvars().find("CZYM_DRUK"), std::vector<Value>{});
    rt::eval_block(*rt::memvars().find("CZYM_PRZEG"), std::vector<Value>{});
    EXPECT_EQ(calls, (std::vector<std::string>{"RODZ .F.", "RODZ .T."}));
}

// ---------------------------------------------------------------- GOPRINT

TEST_F(HrPrints, GoprintHandsEachRegistersPrintToTheListPrintUnderItsCode) {
    open_register_tables();
    record_list_prints();
    employee("5", " ", "KOWALSKI", "JAN");
    // NREWID is kept right aligned in six places, so the employee "5" is written as "     5". A
    // row with another alignment would not belong to that employee.
    add("URLOP", {{"NREWID", Value("     5")}, {"DURLOD", Value(D(2024, 3, 1))}, {"KODU", Value("UW")}});
    go_employee("5");
    // "FORMUL" holds "FORM": the register's print comes before the form codes.
    for (const char* code : {"RODZ", "KAPAR", "POPS", "POPI", "URLOP", "KODY", "KODYZUS", "DEFES", "FORMUL", "EDEF"}) {
        calls.clear();
        // Both flags are run for each code and the order of the two calls is compared as well. The
        // list is emptied before each code, so an extra or a missing job shows under the code that
        // caused it.
        hr::GOPRINT(code, false);
        hr::GOPRINT(code, true);
        EXPECT_EQ(calls, (std::vector<std::string>{std::string(code) + " .F.", std::string(code) + " .T."})) << code;
    }
    // The streamed part is evaluated when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(alerts.empty()) << alerts.front();
}

TEST_F(HrPrints, GoprintOpensTheDialogOfAPrintThatAsksFirst) {
    // `shown` lists texts that must stand on the screen together while the dialog is open. They
    // tell the dialogs apart, since each case is left in the same way.
    struct Case {
        const char* code;
        std::vector<const char*> shown;
    } cases[] = {
        {"ANG", {"Podaj kod działu:"}},
        {"KZP", {"Wybór wydruku:", "Informacje o wkładach i pożyczkach"}},
        {"KALEN", {"Wydruk kalendarza", "Od miesiąca: "}},
    };
    for (const Case& k : cases) {
        shots.clear();
        // The snapshot key is handled while the dialog waits for input, and Esc then leaves it.
        // Exactly one shot proves that a dialog was reading the keys.
        in().push_keys({kPrintSnap, key::Esc});
        hr::GOPRINT(k.code, false);
        ASSERT_EQ(shots.size(), 1u) << k.code;
        for (const char* text : k.shown) EXPECT_TRUE(shot_has(0, text)) << k.code << " " << text << "\n" << shots[0];
        EXPECT_EQ(printer->text, "") << k.code;
    }
}

TEST_F(HrPrints, GoprintPrintsTheFormsByTheirCodesInItsOrder) {
    // The forms print for the employee of slot 2, the certificate's on its history row of slot 9.
    employee("5", " ", "KOWALSKI", "JAN");
    add("POPS", {{"NREWID", Value("     5")}, {"D_WYNZAS", Value(D(2020, 1, 1))}});
    go_employee("5");
    // Slot 2 gets a record number of the employee register and not the employee's number. The date
    // in slot 9 is 2024.01.01, and the history row that starts on 2020.01.01 is the one in force
    // on it.
    hr::CONTAINER(2, Value::integer(area("PRACOW").recno()));
    hr::CONTAINER(9, Value(D(2024, 1, 1)));
    write_form(form("KADRY$FORM", {"Formularz z dolarem"}));
    write_form(form("E1FORM", {"Formularz rejestru"}));
    write_form(form("UMOWA", {"Umowa z historii"}));
    // Two templates share the name "xFormy" in two folders with different text, so the printed
    // line shows whether the path in the code was followed. The bare name must find the one in the
    // working folder.
    write_form(form("xFormy", {"Formularz z folderu"}), "C:\\DOK");
    write_form(form("xFormy", {"Formularz roboczy"}));
    // The second element decides: with "PR" the code "UMOWA" is printed as the certificate
    // although it has no "FORM" in it. With "UM" the code itself has to lead to the form.
    const Value pr_doc = Value::array({Value::integer(1), Value("PR")});
    const Value other_doc = Value::array({Value::integer(1), Value("UM")});
    struct Case {
        std::string code;
        Value document;
        const char* line;
    } cases[] = {
        {"KADRY$FORM", {}, "Formularz z dolarem"},              // "$" before "FORM"
        {"&E1FORM", {}, "Formularz rejestru"},                  // "&" before "FORM"
        {"UMOWA", pr_doc, "Umowa z historii"},                  // the certificate, without "FORM" in its code
        {"C:\\DOK\\xFormy", other_doc, "Formularz z folderu"},  // "FORM" in any case
        {"xFormy", {}, "Formularz roboczy"},
    };
    for (const Case& k : cases) {
        // Emptied for each case, otherwise a line printed by an earlier form could satisfy the
        // check of a later one.
        printer->text.clear();
        hr::GOPRINT(k.code, false, k.document);
        EXPECT_TRUE(printed_line(k.line)) << k.code << "\n" << printer->text;
    }
    EXPECT_TRUE(alerts.empty()) << alerts.front();
}

// Two different messages are told apart here: a code that leads to no print at all, and a known
// print that found nothing to print. The register tables are opened first, so that a table that is
// not there does not add a question of its own.
TEST_F(HrPrints, AnUnknownCodeIsNotImplementedAndAnEmptyPrintSaysSo) {
    open_register_tables();
    hr::GOPRINT("NIEZNANY", false);
    EXPECT_EQ(alerts, (std::vector<std::string>{"Drukowanie jeszcze nie zaimplementowane."}));
    employee("5", " ", "KOWALSKI", "JAN");
    go_employee("5");
    // Nobody in the family; no user-defined report running.
    for (const char* code : {"RODZ", "WYDDEF"}) {
        alerts.clear();
        hr::GOPRINT(code, false);
        EXPECT_EQ(alerts, (std::vector<std::string>{"Brak danych do wydruku!"})) << code;
    }
}

// Leaving a dialog is not the same as a print without data. GOPRINT must not answer Esc with "Brak
// danych do wydruku!", so the list of alerts has to stay empty too.
TEST_F(HrPrints, ADialogLeftWithEscPrintsNothingAndSaysNothing) {
    for (const char* code : {"ABSWYDR", "ABNIES", "USKARB"}) {
        in().push_keys({key::Esc});
        hr::GOPRINT(code, false);
        EXPECT_TRUE(alerts.empty()) << code;
        EXPECT_EQ(printer->text, "") << code;
    }
}

TEST_F(HrPrints, AMissingTemplateIsSaidOnceByTheFormPrinter) {
    employee("5", " ", "KOWALSKI", "JAN", {{"TYPUMOWY", Value("01")}});
    add("POPS", {{"NREWID", Value("     5")}, {"D_WYNZAS", Value(D(2020, 1, 1))}});
    go_employee("5");
    hr::CONTAINER(2, Value::integer(area("PRACOW").recno()));
    hr::CONTAINER(9, Value(D(2024, 1, 1)));
    // One case for each way to a form: "FORM" in the code, "$" in the code, and a document marked
    // "PR". The message shows the whole code between "{" and ".mem", so the dot in "UMOWA.FORM"
    // does not cut the name short.
    struct Case {
        const char* code;
        Value document;
        std::string said;
    } cases[] = {
        {"UMOWA.FORM", {}, "Brak zbioru {UMOWA.FORM.mem!"},
        {"A$B", {}, "Brak zbioru {A$B.mem!"},
        {"SWIAD", Value::array({Value::integer(1), Value("PR")}), "Brak zbioru {SWIAD.mem!"},
    };
    for (const Case& k : cases) {
        alerts.clear();
        hr::GOPRINT(k.code, false, k.document);
        EXPECT_EQ(alerts, (std::vector<std::string>{k.said})) << k.code;  // and no "Brak danych do wydruku!"
        EXPECT_EQ(printer->text, "") << k.code;
    }
}

TEST_F(HrPrints, TheCertificateFormFillsAnEmptyContractTypeOfItsHistoryRowOnly) {
    // The field prints the contract type of the history row the form stands on, so the printed
    // line itself shows which row was chosen and whether its type was filled before printing.
    write_form(form("SWIAD", {"Umowa: "}, {{"POPS->TYPUMOWY", "", 1, 8}}));
    // The employee's record holds the type "01" and the contract date 2019.12.01. These are the
    // values expected in the first history row, which is added with both fields empty.
    employee("5", " ", "KOWALSKI", "JAN", {{"TYPUMOWY", Value("01")}, {"D_UM", Value(D(2019, 12, 1))}});
    add("POPS", {{"NREWID", Value("     5")}, {"D_WYNZAS", Value(D(2020, 1, 1))}});
    add("POPS", {{"NREWID", Value("     5")}, {"D_WYNZAS", Value(D(2023, 1, 1))}, {"TYPUMOWY", Value("02")}});
    go_employee("5");
    hr::CONTAINER(2, Value::integer(area("PRACOW").recno()));
    auto& hist = area("POPS");
    // The history is left on its second row. The print looks up a row by date, and the check in
    // the loop expects the register back on this row each time, also when no row was found.
    hist.go_to(2);
    // The date picks the last row that starts on or before it, with rows from 2020.01.01 and
    // 2023.01.01. 2019.06.01 lies before both and gives 0, 2021.06.01 gives the first and
    // 2024.06.01 the second.
    struct Case {
        rt::Date key;
        std::optional<int> printed;
        const char* line;  // the form's line: the row's contract type
    } cases[] = {
        {D(2019, 6, 1), 0, nullptr},      // no history row on the date: nothing printed
        {D(2021, 6, 1), 1, "Umowa: 01"},  // the first row: its empty type is filled
        {D(2024, 6, 1), 1, "Umowa: 02"},  // the second keeps its own
    };
    for (const Case& k : cases) {
        printer->text.clear();
        hr::CONTAINER(9, Value(k.key));
        EXPECT_EQ(hr::PRZASWFORM("SWIAD", false), k.printed);
        EXPECT_EQ(hist.recno(), 2u);
        if (k.line)
            EXPECT_TRUE(printed_line(k.line)) << printer->text;
        else
            EXPECT_EQ(printer->text, "");
    }
    // The filled values stay in the table after the print. The contract date comes along with the
    // type, while the second row, which had a type of its own, is unchanged.
    EXPECT_EQ(field("POPS", 1, "TYPUMOWY").text(), "01");
    EXPECT_EQ(field("POPS", 1, "D_UM").date(), D(2019, 12, 1));
    EXPECT_EQ(field("POPS", 2, "TYPUMOWY").text(), "02");
}

TEST_F(HrPrints, PreviewSetsFeedAndItemEightForThePrintAndPutsThemBackEvenAfterAnError) {
    open_register_tables();
    // Known starting values for items 5 and 8, so that the restored state can be told from the one
    // the preview sets. With one argument PRNCONFGET reads an item, with two it sets it.
    hr::PRNCONFGET(5, Value(false));
    hr::PRNCONFGET(8, Value::integer(0));
    std::vector<std::string> seen;
    bool fail = false;
    // The settings are read inside the list print, the one moment at which the preview's values
    // must be in force. Each call adds one mark: "T2" is feed on with item 8 at 2, "F0" is the
    // state set above.
    hr::set_list_print([&](const hr::ListPrintJob&) {
        const Value feed = hr::PRNCONFGET(5), item8 = hr::PRNCONFGET(8);
        seen.push_back(std::string(feed.is_logical() && feed.logical() ? "T" : "F") +
                       std::to_string(static_cast<int>(item8.number())));
        if (fail) {
            rt::ErrorInfo e;
            e.description = "test";
            throw rt::Error(e);
        }
        return 1;
    });
    hr::GOPRINT("RODZ", true);
    // The plain print between the two previews shows that the first preview put its settings back:
    // it must see "F0" and not "T2".
    hr::GOPRINT("RODZ", false);
    fail = true;
    // The error must pass through GOPRINT to the caller and not be swallowed. The two checks at
    // the end then show that the settings were restored on the way out.
    EXPECT_ANY_THROW(hr::GOPRINT("RODZ", true));
    EXPECT_EQ(seen, (std::vector<std::string>{"T2", "F0", "T2"}));
    EXPECT_FALSE(hr::PRNCONFGET(5).logical());
    EXPECT_EQ(hr::PRNCONFGET(8).number(), 0);
}

// ---------------------------------------------------------------- the employee register's menu

TEST_F(HrPrints, TheDismissedViewHidesTheAttendanceListButTheFourthItemIsStillTheTimeSheet) {
    // The time sheets' range has no hours; the attendance list's has.
    hr::CONTAINER(3, Value("T"));
    // In the dismissed view End goes to the last item of the shorter menu. Its range dialog has no
    // "z godzinami we/wy", which shows that the time sheets opened and not the attendance list.
    in().push_keys({key::End, key::Enter, kPrintSnap, key::Esc});
    hr::GOPRINT("PRACOW", false);
    hr::CONTAINER(3, Value(" "));
    // Slot 3 is now a space, the view of the employed. Two steps down reach the third item, the
    // attendance list, and its dialog has the choice of hours.
    in().push_keys({key::Down, key::Down, key::Enter, kPrintSnap, key::Esc});
    hr::GOPRINT("PRACOW", false);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_TRUE(shot_has(0, "Podaj zakres wydruku:")) << shots[0];
    EXPECT_FALSE(shot_has(0, "z godzinami we/wy")) << shots[0];
    EXPECT_TRUE(shot_has(1, "Podaj zakres wydruku:")) << shots[1];
    EXPECT_TRUE(shot_has(1, "z godzinami we/wy")) << shots[1];
}

TEST_F(HrPrints, TheEmployeeListOfTheDismissedViewListsTheDismissedWithTheirDates) {
    code(12, "D1", "Produkcja");
    employee("1", " ", "NOWAK", "ADAM", {{"DZIAL", Value("D1")}, {"D_DEZA", Value(D(2020, 1, 2))}});
    employee("2", "T", "ZIELINSKA", "EWA",
             {{"DZIAL", Value("D1")}, {"D_DEZA", Value(D(2019, 3, 1))}, {"D_ZW", Value(D(2023, 5, 31))}});
    // ABACKI comes last although the name is first in the alphabet: the expected list follows the
    // employee numbers 2 and 3. NOWAK is not dismissed and has to be left out.
    employee("3", "T", "ABACKI", "JAN", {{"D_DEZA", Value(D(2018, 1, 1))}, {"D_ZW", Value(D(2022, 1, 31))}});
    hr::CONTAINER(3, Value("T"));
    // The second item of the menu is the list. In the dismissed view the same item prints the
    // dismissed.
    in().push_keys({key::Down, key::Enter});
    hr::GOPRINT("PRACOW", false);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(printed_line("Lista pracowników zwolnionych"_cp));
    EXPECT_TRUE(printed_line("Data zwoln"));
    // The line is built from its columns: position, number, surname in 20 places, first name in
    // 15, department in 20, then the two dates. The department is printed by its description,
    // "Produkcja" for D1.
    EXPECT_TRUE(printed_line("  1.       2 " + rt::fmt::padr("ZIELINSKA", 20) + " " + rt::fmt::padr("EWA", 15) + " " +
                             rt::fmt::padr("Produkcja", 20) + " 2019.03.01 2023.05.31"));
    EXPECT_TRUE(printed_line("  2.       3 ABACKI"));
    EXPECT_FALSE(printed_line("NOWAK"));
}

TEST_F(HrPrints, TheEmployedListHasNoDismissalColumnAndTheContractorsPrintUnderKp) {
    employee("1", " ", "NOWAK", "ADAM", {{"D_DEZA", Value(D(2020, 1, 2))}});
    employee("2", "T", "ZIELINSKA", "EWA");
    employee("4", "Z", "WOLNY", "PIOTR");
    hr::CONTAINER(3, Value(" "));
    in().push_keys({key::Down, key::Enter});
    hr::GOPRINT("PRACOW", false);
    EXPECT_TRUE(printed_line("Lista pracowników"_cp));
    // The title alone would not tell this list from the one of the dismissed, because its text is
    // also the beginning of the other title. The dismissal column does.
    EXPECT_FALSE(printed_line("Data zwoln"));
    EXPECT_TRUE(printed_line("NOWAK"));
    EXPECT_FALSE(printed_line("ZIELINSKA"));
    // Without this NOWAK from the first list would still be in the text, and the last check would
    // fail.
    printer->text.clear();
    hr::CONTAINER(3, Value("Z"));
    in().push_keys({key::Down, key::Enter});
    hr::GOPRINT("KP", false);
    EXPECT_TRUE(printed_line("Lista zleceniobiorców"_cp));
    EXPECT_TRUE(printed_line("WOLNY"));
    EXPECT_FALSE(printed_line("NOWAK"));
}

// ---------------------------------------------------------------- the card

TEST_F(HrPrints, TheCardsLinesForAnEmployedManADismissedWomanAndAContractorWithAnEndDate) {
    code(8, "01", "Wypowiedzenie");
    code(2, "Z", "Żonaty"_cp);
    code(11, "ST1", "Księgowy"_cp);
    code(12, "D1", "Biuro");
    // Data shared by the three persons, so that differences between their cards come from status,
    // sex and end date. All three have a reason of dismissal here, and the card of the employed
    // man must still not show it.
    const Row common{{"IMIEO", Value("JAN")},
                     {"IMIEM", Value("ANNA")},
                     {"D_UR", Value(D(1980, 2, 3))},
                     {"MIEJUR", Value("RADOM")},
                     {"ULICA", Value("POLNA")},
                     {"NRDOM", Value("3")},
                     {"NRMIE", Value("4")},
                     {"KOD", Value("26600")},
                     {"MIASTO", Value("RADOM")},
                     {"PESEL", Value("80020312345")},
                     {"DZIAL", Value("D1")},
                     {"D_DEZA", Value(D(2020, 1, 1))},
                     {"D_ST", Value(D(2020, 1, 1))},
                     {"KODZWOLN", Value("01")},
                     {"STANCYW", Value("Z")},
                     {"KALEN", Value("S")},
                     {"DO_NR", Value("ABC123")},
                     {"DO_WYD", Value("UM RADOM")},
                     {"DO_DWYD", Value(D(2015, 5, 6))},
                     {"DO_WA", Value(D(2025, 5, 6))},
                     {"PASP_NR", Value("P1")},
                     {"PASP_WA", Value(D(2026, 1, 2))}};
    // Adds one person and the history row with position, working time and rate. The end date is
    // empty for the employed man, and `nr` is padded to six places for the history as its key
    // needs.
    auto person = [&](const char* nr, const char* zwoln, const char* sex, rt::Date end) {
        Row r = common;
        r.push_back({"PLEC", Value(sex)});
        r.push_back({"D_ZW", Value(end)});
        employee(nr, zwoln, "KOWAL", "ALA", r);
        add("POPS", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                     {"D_WYNZAS", Value(D(2020, 1, 1))},
                     {"STANO", Value("ST1")},
                     {"ETAT", Value::number(1, 5, 3)},
                     {"SGM", Value("M")},
                     {"WYNZAS", Value::number(4500.5, 13, 2)}});
    };
    person("1", " ", "M", {});
    person("2", "T", "K", D(2023, 12, 31));
    person("3", "Z", "M", D(2024, 9, 30));
    const std::string reason = rt::fmt::padr("Wypowiedzenie", 50);
    // The "M" in SGM gives "Mies." in the label, and 4500.5 is printed with a thousands separator
    // and two decimals.
    const std::string kRate = "Stawka Mies." + std::string("............ ") + "     4,500.50" + " zł"_cp;
    // Lines expected on all three cards. Joined values are formed here: street, house and flat
    // give "POLNA 3/4", and the postal code "26600" becomes "26-600". Lines without data keep
    // their label.
    const std::vector<std::string> head{
        "Imiona rodziców.......... JAN ANNA"_cp,
        "Data i miejsce urodzenia: 1980.02.03 - RADOM",
        "Poprzednie nazwisko...... ",
        "Zamieszkanie............. POLNA 3/4, 26-600 RADOM",
        "Adres zameldowania....... ",
        "Adres do korespondencji.. ",
        "Telefon.................. ",
        "Dowód osobisty........... ABC123 wydany w dniu: 2015.05.06 przez: UM RADOM ważny: 2025.05.06"_cp,
        "Paszport................. P1 ważny: 2026.01.02"_cp,
        "Numer PESEL.............. 80020312345",
        "Numer NIP................ ",
    };
    // Left out for the contractor. The marital status is found in the code table, and the fields
    // without a code print "?".
    const std::vector<std::string> schooling{"Stan cywilny............. Żonaty"_cp, "Wykształcenie............ ?"_cp,
                                             "Szkoła...................  ukończenie: "_cp,
                                             "Zawód wyuczony........... ?"_cp, "      wykonywany......... ?"};
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // What differs: the dismissed woman and the contractor begin with an end line, and the
    // contractor has neither schooling nor working time, rate or seniority. Seniority runs from
    // 2020.01.01 to 2024.06.14 for the employed man, but stops at 2023.12.31, the day of
    // dismissal, for the woman.
    struct Case {
        const char* nr;
        const char* status;
        std::vector<std::string> titles, lines;
    } cases[] = {
        {"1",
         " ",
         {"Karta pracownika", "1", "KOWAL ALA"},
         join({head,
               schooling,
               {"Zatrudnienie od.......... 2020.01.01 na stanowisku: Księgowy"_cp, "Dział D1     ............ Biuro"_cp,
                "Etat.....................1.000", kRate,
                "Staż....................."_cp + hr::PODAJSTAZ(D(2020, 1, 1), D(2024, 6, 14))}})},
        {"2",
         "T",
         {"Karta pracownicy zwolnionej", "2", "KOWAL ALA"},
         join({{"Zwolnienie............... 2023.12.31 " + reason},
               head,
               schooling,
               {"Zatrudnienie od.......... 2020.01.01 na stanowisku: Księgowy"_cp, "Dział D1     ............ Biuro"_cp,
                "Etat.....................1.000", kRate,
                "Staż....................."_cp + hr::PODAJSTAZ(D(2020, 1, 1), D(2023, 12, 31))}})},
        {"3",
         "Z",
         {"Karta zleceniobiorcy", "3", "KOWAL ALA"},
         join({{"Koniec współpracy........ 2024.09.30 "_cp + reason},
               head,
               {"Rozpoczęcie współpracy... 2020.01.01 na stanowisku: Księgowy"_cp,
                "Dział D1     ............ Biuro"_cp}})},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(go_employee(k.nr));
        // KARTA gets nothing but the status and reads the rest from the records the registers
        // stand on. So the employee and the history row in force on the date are both found first.
        ASSERT_TRUE(hr::POPSSZUK(rt::fmt::padl(k.nr, 6), D(2024, 6, 14)));
        EXPECT_EQ(hr::card_titles(k.status), k.titles) << k.nr;
        EXPECT_EQ(hr::KARTA(k.status), k.lines) << k.nr;
    }
}

TEST_F(HrPrints, TheCardPrintsOnlyTheEmployeeOfTheSlotInItsView) {
    employee("1", " ", "NOWAK", "ADAM", {{"PLEC", Value("M")}});
    employee("2", "T", "LIS", "EWA", {{"PLEC", Value("K")}});
    auto& pr = area("PRACOW");
    go_employee("1");
    const std::uint32_t first = pr.recno();
    go_employee("2");
    // The slot points at the first employee while the register stands on the second. The printed
    // name then shows that the slot decides and not the current record.
    hr::CONTAINER(2, Value::integer(first));
    hr::CONTAINER(3, Value(" "));
    EXPECT_EQ(hr::PRINTKARTA(false), 1);
    EXPECT_TRUE(printed_line("Karta pracownika"));
    EXPECT_TRUE(printed_line("NOWAK ADAM"));
    EXPECT_NE(pr.recno(), first);  // the register's record comes back
    hr::CONTAINER(3, Value("T"));
    // Slot 2 still holds the employed NOWAK, so the view changed to "T" leaves nothing to print
    // and the result is 0.
    EXPECT_EQ(hr::PRINTKARTA(false), 0);  // the slot's employee is not in the dismissed view
}

// ---------------------------------------------------------------- ZXOUTLINE

TEST_F(HrPrints, ZxoutlineBordersAndSeparatesTheLayoutButGivesASpreadsheetTheBareRow) {
    // The sign of a width sets the alignment: 3 gives "ab " with the text at the left, and -4
    // gives "   7" with the text at the right.
    Value widths = Value::array({Value::integer(3), Value::integer(-4)});
    hr::OUTLINE_SET(widths);
    const Value values = Value::array({Value("ab"), Value("7")});
    // The first character of the separator goes between the columns, so "*#" prints "*"; an empty
    // separator still leaves one space. The border is put whole at both ends, so "[]" opens and
    // closes the line, and an empty one adds nothing.
    struct Case {
        const char* separator;
        const char* border;
        std::string line;
    } cases[] = {
        {"|", "|", "|ab |   7|"},
        {"", "", "ab     7"},
        {"*#", "[]", "[]ab *   7[]"},
    };
    for (const Case& k : cases) EXPECT_EQ(hr::ZXOUTLINE(values, k.separator, k.border).text(), k.line) << k.separator;
    // The row for a spreadsheet is asked for while the output goes to the printer device. The
    // result is then an array of the values without padding, separators or borders.
    rt::output_device().set_device(rt::DeviceKind::Printer);
    hr::output_routing().set_spreadsheet(std::make_shared<printtest::RecordingSheet>(true));
    const Value cells = hr::ZXOUTLINE(values, "|", "|");
    // The sheet is taken off the shared routing before the assertions, because a failed ASSERT
    // leaves the test at once.
    hr::output_routing().set_spreadsheet(nullptr);
    ASSERT_TRUE(cells.is_array());
    ASSERT_EQ(cells.array_items().size(), 2u);
    EXPECT_EQ(cells.array_items()[0].text(), "ab");
    EXPECT_EQ(cells.array_items()[1].text(), "7");
}

// ---------------------------------------------------------------- non-contributory periods

TEST_F(HrPrints, NonContributoryPeriodsCountOnlyTheOverlapAndTheTotalOnlyWhenNotZero) {
    code(9, "CD", "Choroba");
    code(9, "UW", "Urlop wypoczynkowy");
    employee("5", " ", "KOWALSKI", "JAN", {{"KALEN", Value("ZZ")}});
    go_employee("5");
    auto absence = [](const char* kind, rt::Date a, rt::Date b) {
        add("ABSENC",
            {{"NREWID", Value("     5")}, {"DATA1", Value(a)}, {"DATA2", Value(b)}, {"TYP_ABSEN", Value(kind)}});
    };
    absence("CD", D(2024, 1, 28), D(2024, 2, 3));  // crosses the start: 3 days inside
    absence("UW", D(2024, 2, 5), D(2024, 2, 9));   // not a non-contributory kind
    absence("CD", D(2024, 3, 1), D(2024, 3, 2));   // after the period
    auto& ab = area("ABSENC");
    // A chosen order and position on the absences. The count has to walk the table, and the last
    // two checks of this part expect both to be as they were.
    ab.set_order(2);
    ab.go_top();
    const std::uint32_t at = ab.recno();
    const hr::NonContributory n = hr::non_contributory_periods(D(2024, 2, 1), D(2024, 2, 29));
    // The line keeps the full dates of the absence, from 2024.01.28, but counts 1, 2 and 3
    // February, the days inside the period. The total is 3 because the other two absences do not
    // count.
    EXPECT_EQ(n.lines, (std::vector<std::string>{"| 2024.01.28 | 2024.02.03 | " + rt::fmt::padr("Choroba", 20) +
                                                 " |     3   |"}));
    EXPECT_EQ(n.total, 3);
    EXPECT_EQ(ab.order(), 2);
    EXPECT_EQ(ab.recno(), at);

    EXPECT_EQ(hr::PRINTABNIES(false, D(2024, 2, 1), D(2024, 2, 29)), 1);
    EXPECT_TRUE(printed_line("Razem: |" + std::string(47, ' ') + "3   |"));
    printer->text.clear();
    // No absence falls into April, so the result is 0 and no "Razem" line is printed.
    EXPECT_EQ(hr::PRINTABNIES(false, D(2024, 4, 1), D(2024, 4, 30)), 0);
    EXPECT_FALSE(printed_line("Razem"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- absences across employees

TEST_F(HrPrints, TheAbsencePrintKeepsTheEmployeesAndAbsencesEveryFilterLetThrough) {
    code(9, "CD", "Choroba");
    code(9, "UW", "Urlop");
    code(12, "D1", "Biuro");
    employee("1", " ", "ADAM", "A", {{"DZIAL", Value("D1")}, {"KALEN", Value("ZZ")}});
    employee("2", " ", "BARAN", "B", {{"DZIAL", Value("D2")}, {"KALEN", Value("ZZ")}});
    // A department code with a quote and a plus sign. A filter that built an expression out of the
    // code would break on it, so it must be compared as plain text.
    employee("3", " ", "CEGLA", "C", {{"DZIAL", Value("D1\"+")}, {"KALEN", Value("ZZ")}});
    employee("4", "T", "DUDA", "D", {{"DZIAL", Value("D1")}, {"KALEN", Value("ZZ")}});
    auto absence = [](const char* nr, const char* kind, rt::Date a, rt::Date b) {
        add("ABSENC", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                       {"DATA1", Value(a)},
                       {"DATA2", Value(b)},
                       {"TYP_ABSEN", Value(kind)},
                       {"DNI", Value::integer(5)},
                       {"ROZLICZ", Value::integer(2)}});
    };
    for (const char* nr : {"1", "2", "3", "4"}) absence(nr, "CD", D(2024, 3, 1), D(2024, 3, 5));
    absence("1", "UW", D(2024, 5, 6), D(2024, 5, 10));
    // Builds a filter from its defaults and changes the fields the case is about. A case then
    // shows just what it sets.
    auto with = [](auto set) {
        hr::AbsenceFilter f;
        set(f);
        return f;
    };
    // The default filter leaves out DUDA, who is dismissed. The department is compared by its
    // beginning, so "D1" also takes the code that goes on with a quote, while the longer code
    // finds CEGLA alone. The period and the kind both leave ADAM, the one with leave in May.
    struct Case {
        const char* what;
        hr::AbsenceFilter filter;
        std::vector<std::string> groups;  // the employees' header lines
    } cases[] = {
        {"everything", {}, {"Pracownik: 1 ADAM A", "Pracownik: 2 BARAN B", "Pracownik: 3 CEGLA C"}},
        {"numbers",
         with([](auto& f) { f.from_no = "     2", f.to_no = "     3"; }),
         {"Pracownik: 2 BARAN B", "Pracownik: 3 CEGLA C"}},
        {"department prefix",
         with([](auto& f) { f.department = "D1"; }),
         {"Pracownik: 1 ADAM A", "Pracownik: 3 CEGLA C"}},
        {"department with a quote", with([](auto& f) { f.department = "D1\"+"; }), {"Pracownik: 3 CEGLA C"}},
        {"period", with([](auto& f) { f.from = D(2024, 5, 1), f.to = D(2024, 5, 31); }), {"Pracownik: 1 ADAM A"}},
        {"kinds", with([](auto& f) { f.kinds = {"UW"}; }), {"Pracownik: 1 ADAM A"}},
        {"dismissed", with([](auto& f) { f.status = "T"; }), {"Pracownik: 4 DUDA D"}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> heads;
        // The first line of a group names the employee, so the fronts of the groups give the
        // employees kept and their order.
        for (const auto& g : hr::absence_print_groups(k.filter)) heads.push_back(g.front());
        EXPECT_EQ(heads, k.groups) << k.what;
    }
    // A group: the rows of its absences and the days in the period counted over the overlap.
    const auto groups = hr::absence_print_groups(with([](auto& f) { f.from = D(2024, 3, 4), f.department = "D2"; }));
    ASSERT_EQ(groups.size(), 1u);
    // The absence of 1 to 5 March has 5 days, then 3, which is the 5 less the 2 of ROZLICZ, then 2
    // for the days from the start of the period, 4 and 5 March. The total at the end of the group
    // counts those 2 days.
    EXPECT_EQ(groups[0][4],
              "2024.03.01 2024.03.05 " + rt::fmt::padr("Choroba", 20) + "          5          3" + "             2");
    EXPECT_EQ(groups[0][6], "Razem:" + rt::fmt::padl("2", 72));
    // A period with a start and no end prints "od" alone, and the department is shown by its
    // description. The filter's other parts print as "wszystkie" or "wszyscy pracujący".
    EXPECT_EQ(hr::absence_print_titles(with([](auto& f) { f.from = D(2024, 3, 4), f.department = "D1"; })),
              (std::vector<std::string>{"Absencje pracowników"_cp, " za okres: od 2024.03.04",
                                        "Pracownicy: wszyscy pracujący"_cp, "Dział: Biuro"_cp,
                                        "Rodzaj absencji: wszystkie"}));
    // Nobody has the status "Z", so nothing is printed and the result is 0.
    EXPECT_EQ(hr::PRINTABSWYDR(false, with([](auto& f) { f.status = "Z"; })), 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- report tables

TEST_F(HrPrints, TheBenefitsReportTableBreaksThePageAfterALineMarkedT) {
    // The output is sent to a file and read back below, because the page break has to be found
    // among the raw bytes.
    hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
    hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    auto& ws = rt::dbf::Workspace::instance();
    rt::dbf::Workspace::create("KD_ZAS.DBF", {{"LINIA", 'C', 100, 0}, {"WSK", 'C', 1, 0}});
    // The report reads its lines from a work table opened in area 502 under the alias TMP. LINIA
    // is the text and WSK the mark that asks for a new page after the line.
    ws.use(502, "KD_ZAS.DBF", "TMP", {});
    auto& tmp = ws.area(502);
    for (const auto& [line, mark] :
         std::vector<std::pair<std::string, std::string>>{{"Informacja o pobranych zasiłkach"_cp, "N"},
                                                          {"Za okres od 2024/01 do 2024/02", "N"},
                                                          {"Wszyscy pracownicy", "N"},
                                                          {"pierwszy", "T"},
                                                          {"drugi", "N"}}) {
        tmp.append_blank();
        tmp.put("LINIA", Value(line));
        tmp.put("WSK", Value(mark));
    }
    tmp.commit();
    tmp.unlock_all();
    // A position in the middle of the table, to see that the report starts from the top by itself
    // and comes back to this row.
    tmp.go_to(2);
    EXPECT_EQ(hr::PRINTZAS(false), 2);
    EXPECT_EQ(tmp.recno(), 2u);
    const std::string out = testsupport::read_bytes("OUT.PRN");
    const std::size_t first = out.find("pierwszy"), ff = out.find('\f', first), second = out.find("drugi");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    // If no form feed were found, `ff` would be npos, which is greater than the position of
    // "drugi", so the check fails in that case as well.
    EXPECT_LT(ff, second);  // a page break between them
    EXPECT_NE(out.find("Informacja o pobranych zasiłkach"_cp), std::string::npos);
    // The first and the last place found are the same, so this title line is not printed again on
    // the page after the break.
    EXPECT_EQ(out.find("Wszyscy pracownicy"), out.rfind("Wszyscy pracownicy"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- spreadsheets

using SheetRows = std::vector<std::vector<std::string>>;

// The prints again, but with a spreadsheet as their destination: what counts is the cells and no
// longer the layout. SetUp adds one row for each list, so the expected tables stay short.
class PrintsToSheets : public HrPrints {
protected:
    void SetUp() override {
        HrPrints::SetUp();
        code(12, "D1", "Produkcja");
        code(9, "CD", "Choroba");
        code(8, "01", "Wypowiedzenie");
        employee("1", " ", "NOWAK", "ADAM",
                 {{"DZIAL", Value("D1")},
                  {"D_DEZA", Value(D(2020, 1, 2))},
                  {"PESEL", Value("02211512345")},
                  {"PLEC", Value("M")}});
        employee("2", "T", "ZIELINSKA", "EWA",
                 {{"DZIAL", Value("D1")}, {"D_DEZA", Value(D(2019, 3, 1))}, {"D_ZW", Value(D(2023, 5, 31))}});
        add("ABSENC", {{"NREWID", Value("     1")},
                       {"DATA1", Value(D(2024, 2, 1))},
                       {"DATA2", Value(D(2024, 2, 3))},
                       {"TYP_ABSEN", Value("CD")},
                       {"DNI", Value::integer(3)},
                       {"ARBG", Value::number(24, 2)},
                       {"ROZLICZ", Value::integer(1)}});
        // The "F" in STAZ is a code, and the list of previous employment shows it as "Firma".
        add("POPZ", {{"NREWID", Value("     1")},
                     {"NAZWA", Value("Huta")},
                     {"DATAP", Value(D(2010, 1, 1))},
                     {"DATAZ", Value(D(2015, 12, 31))},
                     {"PRZYCZYNA", Value("01")},
                     {"STAZ", Value("F")}});
        add("USKARB", {{"KODUS", Value("1234")},
                       {"NAZWAUS", Value("US Kraków"_cp)},
                       {"KOD", Value("30950")},
                       {"MIASTO", Value("Kraków"_cp)},
                       {"WOJEWOD", Value("małopolskie"_cp)},
                       {"ULICA", Value("Główna"_cp)},
                       {"NRDOM", Value("1")},
                       {"BANK", Value("NBP")},
                       {"NRRACH", Value("12345678901234567890123456")},
                       {"KONTOKS", Value("222")}});
        go_employee("1");
        // Prints about one employee take the record from this slot. It stays on employee 1 while
        // the cases change the view in slot 3.
        hr::CONTAINER(2, Value::integer(area("PRACOW").recno()));
    }
    // The rows a spreadsheet driver that trims its cells (the CSV file's) gets from a print, with configuration
    // item 17 on as the spreadsheet destinations have it.
    SheetRows sheet_of(const std::function<int()>& print) {
        // Sets up the destination, runs the print and puts the recording printer back, so a print
        // to paper may follow in the same test. The sheet is held here by a share of its own,
        // which keeps its rows readable after the routing has dropped it.
        auto sheet = std::make_shared<printtest::RecordingSheet>(true);
        hr::output_routing().set_local_printer(nullptr);
        hr::output_routing().set_spreadsheet(sheet);
        hr::PRNCONFGET(hr::prn::kPrinting, Value(true));
        // An EXPECT and not an ASSERT: a function that returns a value cannot use ASSERT, and the
        // settings below have to be put back after a failed print too.
        EXPECT_GT(print(), 0);
        hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
        hr::output_routing().set_spreadsheet(nullptr);
        hr::output_routing().set_local_printer(printer);
        return sheet->rows;
    }
};

TEST_F(PrintsToSheets, EachListGivesItsHeadsAndARowOfCellsPerItemNoTitles) {
    const SheetRows employees_heads{{"LP", "Nr ewid", "Nazwisko", "Imię"_cp, "Dział"_cp, "Data deza."}};
    // Rows are compared whole, headings first, so a printed title or a ruling line among them
    // would fail the case. In the total rows empty cells stand before the number, which keeps it
    // under its own column. For the absence with 3 days and ROZLICZ 1 the settled days are 3 less
    // 1, so 2.
    struct Case {
        const char* what;
        std::function<int()> print;
        SheetRows rows;
    } cases[] = {
        {"employee list",
         [] {
             hr::CONTAINER(3, Value(" "));
             return hr::PRLISTA(false);
         },
         {{"LP", "Nr ewid", "Nazwisko", "Imię"_cp, "Dział"_cp, "Data deza."},
          {"1", "1", "NOWAK", "ADAM", "Produkcja", "2020.01.02"}}},
        {"dismissed employees",
         [] {
             hr::CONTAINER(3, Value("T"));
             return hr::PRLISTAZW(false);
         },
         {{"LP", "Nr ewid", "Nazwisko", "Imię"_cp, "Dział"_cp, "Data deza.", "Data zwoln"},
          {"1", "2", "ZIELINSKA", "EWA", "Produkcja", "2019.03.01", "2023.05.31"}}},
        {"absences of the employee",
         [] { return hr::PRINTAB(false); },
         {{"LP", "Data od", "Data do", "Rodzaj zwolnienia", "Kod", "Dni", "Godziny", "Rozl"},
          {"1", "2024.02.01", "2024.02.03", "Choroba", "", "3", "24.00", "2"}}},
        {"previous employment",
         [] { return hr::PRINTPOPZ(false); },
         {{"LP", "Nazwa zakładu pracy"_cp, "Data od", "Data do", "Przyczyna zwolnienia", "Staż"_cp},
          {"1", "Huta", "2010.01.01", "2015.12.31", "Wypowiedzenie", "Firma"}}},
        {"tax offices: both printed lines in one row",
         [] { return hr::PRINTUSKARB(false, "", "", ""); },
         {{"Lp", "Symbol", "Nazwa", "Kod", "Miejscowość"_cp, "Województwo"_cp, "Ulica", "Nr Domu", "Nazwa banku",
           "Rachunek Bankowy", "Konto księg."_cp},
          {"1", "1234", "US Kraków"_cp, "30-950", "Kraków"_cp, "małopolskie"_cp, "Główna"_cp, "1", "NBP",
           "12345678901234567890123456", "222"}}},
        {"non-contributory periods with their total",
         [] { return hr::PRINTABNIES(false, D(2024, 2, 1), D(2024, 2, 29)); },
         {{"Absencja od", "Absencja do", "Nazwa absencji", "Ilość dni absencji"_cp},
          {"2024.02.01", "2024.02.03", "Choroba", "3"},
          {"Razem:", "", "", "3"}}},
        {"absences across employees: one table, the employee in every row",
         [] { return hr::PRINTABSWYDR(false, hr::AbsenceFilter{}); },
         {{"Nr ewid", "Nazwisko", "Imię"_cp, "Data od", "Data do", "Rodzaj absencji", "Ilość dni"_cp, "Rozliczono",
           "Dni w okresie"},
          {"1", "NOWAK", "ADAM", "2024.02.01", "2024.02.03", "Choroba", "3", "2", "3"},
          {"1", "NOWAK", "ADAM", "Razem:", "", "", "", "", "3"}}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(sheet_of(k.print), k.rows) << k.what;
        // The recording printer is off the routing while the sheet is on it; no text may reach it
        // in that time.
        EXPECT_EQ(printer->text, "") << k.what;
    }
    EXPECT_TRUE(alerts.empty());
}

TEST_F(PrintsToSheets, TheCardIsALabelAndAValueARowAndTheRateANumber) {
    // A history row for employee 1, which SetUp does not add. The card takes the working time and
    // the rate from it.
    add("POPS", {{"NREWID", Value("     1")},
                 {"D_WYNZAS", Value(D(2020, 1, 2))},
                 {"ETAT", Value::number(0.5, 3)},
                 {"SGM", Value("M")},
                 {"WYNZAS", Value::number(12345.5, 2)}});
    hr::CONTAINER(3, Value(" "));
    const SheetRows rows = sheet_of([] { return hr::PRINTKARTA(false); });
    // Makes sure there are rows before the loop, which would pass without checking anything on an
    // empty sheet.
    ASSERT_GT(rows.size(), 4u);
    // No titles: every row a label and its value.
    for (const auto& r : rows) EXPECT_EQ(r.size(), 2u) << r.front();
    auto has = [&rows](const std::vector<std::string>& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    // The number keeps its leading zero, so the cell is text and not a number read from it.
    EXPECT_TRUE(has({"Numer PESEL", "02211512345"}));
    EXPECT_TRUE(has({"Dział"_cp, "D1 Produkcja"}));
    EXPECT_TRUE(has({"Etat", "0.500"}));
    // The printed card has "4,500.50 zł" in one piece. In a sheet the currency goes into the label
    // and the thousands separator is left out, so the cell can be read as a number.
    EXPECT_TRUE(has({"Stawka Mies. (zł)"_cp, "12345.50"}));
    // Looked up by its label alone, since the value is not what this check is about.
    EXPECT_NE(std::find_if(
                  rows.begin(), rows.end(),
                  [](const std::vector<std::string>& r) { return !r.empty() && r.front() == "Zawód wykonywany"_cp; }),
              rows.end());
}

TEST_F(PrintsToSheets, AStatisticsTableIsCutIntoItsColumnsWithoutItsTitlesOrSumLine) {
    auto& ws = rt::dbf::Workspace::instance();
    // The table has one wide text column: the statistics are stored as finished lines with bars,
    // and the sheet's columns have to be cut out of that text.
    rt::dbf::Workspace::create("KD_ST5.DBF", {{"LINIA", 'C', 133, 0}});
    ws.use(502, "KD_ST5.DBF", "TMP", {});
    auto& tmp = ws.area(502);
    // Title lines, a blank line, ruling lines, two lines of headings, two rows of data and a sum
    // line. Only the headings and the data may come out as rows.
    for (const std::string& line :
         std::vector<std::string>{"Pracownicy zatrudnieni - stan na dzień "_cp, "2024.12.31 (Wtorek) - działami"_cp, "",
                                  "-----------------------------", "| KOD  |BEZ WYKSZT.|  WYŻSZE   |"_cp,
                                  "|DZIAŁU|Etatów|Osób|Etatów|Osób|"_cp, "|------|------|----|------|----|",
                                  "|D1    |   1,5|   2|   0,0|   0|", "| kob. |   0,5|   1|   0,0|   0|",
                                  "=============================", "          Razem: 2 pracowników, 1.500 etatu,"_cp}) {
        tmp.append_blank();
        tmp.put("LINIA", Value(line));
    }
    tmp.commit();
    tmp.unlock_all();
    // A heading such as "BEZ WYKSZT." stands over two columns, so an empty cell follows it and the
    // row has five cells like the others. The decimal commas stay as they are in the text.
    EXPECT_EQ(sheet_of([] { return hr::PRINTSTAT(false); }),
              (SheetRows{{"KOD", "BEZ WYKSZT.", "", "WYŻSZE"_cp, ""},
                         {"DZIAŁU"_cp, "Etatów"_cp, "Osób"_cp, "Etatów"_cp, "Osób"_cp},
                         {"D1", "1,5", "2", "0,0", "0"},
                         {"kob.", "0,5", "1", "0,0", "0"}}));
    EXPECT_EQ(printer->text, "");
}

}  // namespace

namespace {

// ---------------------------------------------------------------- leave cards

class LeaveCards : public HrPrints {
protected:
    void SetUp() override {
        HrPrints::SetUp();
        // With confirm on, a full field waits for Enter before the cursor moves on. That is why
        // the tests press Enter after a typed date.
        rt::read_settings().confirm = true;  // as the program reads fields
        code(12, "D1", "Biuro");
        // A department code with a quote and a plus sign, for the test that filters the pick list
        // by it.
        code(12, "D2\"+", "Magazyn");
        employee("1", " ", "ADAM", "ANNA", {{"DZIAL", Value("D1")}, {"PLEC", Value("K")}});
        employee("2", " ", "BARAN", "BOLEK", {{"DZIAL", Value("D2\"+")}, {"PLEC", Value("M")}});
        // The numbers at the ends of these lines are the record numbers in the absence table.
        // print_from and the reports below refer to the absences by them, so a new absence belongs
        // at the end.
        absence("1", "UW", D(2024, 3, 4), D(2024, 3, 8));    // 1
        absence("1", "UZ", D(2024, 4, 2), D(2024, 4, 2));    // 2
        absence("2", "UO", D(2024, 3, 11), D(2024, 3, 11));  // 3
        absence("1", "CD", D(2024, 3, 20), D(2024, 3, 22));  // 4: no leave
        absence("7", "UW", D(2024, 3, 1), D(2024, 3, 1));    // 5: no such employee
        // The card's form: the employee, the absence it stands on and the emission mode, all in a field ("2 Dane"
        // prints only the fields).
        const std::string folder = hr::class_directory("ZR_FKA");
        write_form(
            form("KUForm", {""}, {{"'KU: '+TRIM(PRACOW->NAZWISKO)+' '+DTOC(ABSENC->DATA1)+' '+S_PCH1", "", 1, 1}}),
            folder.empty() ? "C:\\WORK" : folder);
    }
    // The cards printed: the employee's surname, the absence's first day and the mode of each.
    std::vector<std::string> cards() const {
        // Takes what follows the four characters of "KU: ", for example "ADAM 2024.03.04 1":
        // surname, first day, mode. The number of entries is the number of cards.
        std::vector<std::string> out;
        for (const std::string& l : printed())
            if (const std::size_t at = l.find("KU: "); at != std::string::npos) out.push_back(l.substr(at + 4));
        return out;
    }
    // Each absence gets 5 days and 40 hours whatever its dates are, so the card's line about the
    // amount is the same for all of them.
    static void absence(const char* nr, const char* kind, rt::Date a, rt::Date b) {
        add("ABSENC", {{"NREWID", Value(rt::fmt::padl(nr, 6))},
                       {"DATA1", Value(a)},
                       {"DATA2", Value(b)},
                       {"TYP_ABSEN", Value(kind)},
                       {"DNI", Value::integer(5)},
                       {"ARBG", Value::number(40, 7, 2)}});
    }
    // The print from the absence register on the absence record given.
    void print_from(std::uint32_t rec) {
        // Stands on the absence as its register would: order 2, the record, the area selected.
        // Slot 2 holds the record number of the absence here and not of the employee. After the
        // print both order and record must be unchanged.
        auto& ab = area("ABSENC");
        ab.set_order(2);
        ab.go_to(rec);
        rt::dbf::Workspace::instance().select(ab.number());
        hr::CONTAINER(2, Value::integer(rec));
        hr::GOPRINT("ABSKURL", false);
        EXPECT_EQ(ab.order(), 2);
        EXPECT_EQ(ab.recno(), rec);
    }
    // Counts the index files in the working folder whose names begin with "$". The prints may use
    // such files while they run, but none may remain. The comparison adds 1 or 0 for each file.
    static int temp_indexes() {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator("."))
            n += e.path().extension() == ".ntx" && e.path().filename().string().starts_with("$");
        return n;
    }
};

TEST_F(LeaveCards, TheCurrentLeaveIsTheDefaultAndPrintsInTheModeChosen) {
    // The dialog offers the current one; OK; the question starts on "1 Pełny dokument".
    in().push_keys({kPrintSnap, key::PgDn, kPrintSnap, key::Enter});
    print_from(1);
    EXPECT_TRUE(shot_has(0, "Wydruk kart urlopowych"));
    EXPECT_TRUE(shot_has(0, "Absencja: ")) << shots[0];
    EXPECT_TRUE(shot_has(0, "bieżąca"));
    EXPECT_TRUE(shot_has(1, "KARTA URLOPOWA")) << (shots.size() > 1 ? shots[1] : "");
    EXPECT_TRUE(shot_has(1, "3 Pusty formularz"));
    EXPECT_EQ(cards(), (std::vector<std::string>{"ADAM 2024.03.04 1"}));
    EXPECT_TRUE(alerts.empty());
    // The mode is a private variable that the form's field reads while it prints. If it were still
    // found here, it would have leaked out of the print.
    EXPECT_EQ(rt::memvars().find("S_PCH1"), nullptr);  // private to the print
}

TEST_F(LeaveCards, AnAbsenceThatIsNoLeaveOffersOnlyTheChosenOnesAndNothingToPickSaysSo) {
    // From the sickness: no "Absencja:" choice; a period without leave.
    in().push_keys({kPrintSnap});
    in().push_text("20250101");
    in().push_keys({key::PgDn});
    print_from(4);
    EXPECT_FALSE(shot_has(0, "Absencja: ")) << shots[0];
    EXPECT_TRUE(shot_has(0, "Od dnia: "));
    EXPECT_EQ(alerts, (std::vector<std::string>{"Brak absencji do wydruku"}));
    EXPECT_TRUE(cards().empty());
    // The empty selection must be cleaned up as well, although no card was printed.
    EXPECT_EQ(temp_indexes(), 0);
}

TEST_F(LeaveCards, ThePickListShowsTheLeaveOfThePeriodAndDepartmentWithItsMarks) {
    struct Case {
        const char* what;
        const char* department;  // "" every department; else the drop-down's position
        std::vector<const char*> listed, left_out;
    } cases[] = {
        {"every department", "", {"ADAM", "BARAN"}, {}},
        {"a department holding a quote", "D2\"+", {"BARAN"}, {"ADAM"}},
    };
    for (const Case& k : cases) {
        shots.clear();
        printer->text.clear();
        // "wybrane", the period, the department; the list: a snapshot, the first row marked, Enter; "2 Dane".
        in().push_keys({key::Down, key::Space, key::Down});
        // The period from 1 March to 30 April holds all five absences. The sickness and the
        // absence without an employee are thus missing from the list because of what they are, and
        // not because of their dates.
        in().push_text("20240301");
        in().push_keys({key::Enter});
        in().push_text("20240430");
        in().push_keys({key::Enter});
        // Space opens the drop-down on "every department"; one step down is D1, two steps down is
        // the code with the quote.
        if (*k.department) in().push_keys({key::Space, key::Down, key::Down, key::Enter});
        // PgDn accepts the dialog and the snapshot shows the list. Space marks the first row and
        // Enter takes the marked ones. Then Down and Enter choose the second mode.
        in().push_keys({key::PgDn, kPrintSnap, key::Space, key::Enter, key::Down, key::Enter});
        print_from(1);
        ASSERT_EQ(shots.size(), 1u) << k.what << " " << (alerts.empty() ? std::string() : alerts[0]);
        EXPECT_TRUE(shot_has(0, "WYBÓR URLOPÓW DO DRUKOWANIA KART URLOPOWYCH")) << shots[0];
        for (const char* name : k.listed) EXPECT_TRUE(shot_has(0, name)) << k.what << name << shots[0];
        for (const char* name : k.left_out) EXPECT_FALSE(shot_has(0, name)) << k.what << name;
        if (!*k.department) {
            EXPECT_TRUE(shot_has(0, "Ż")) << shots[0];                          // on demand
            // The mark is a single letter that also occurs inside names and headings, so it has to
            // stand alone, between spaces or at the end of a row.
            EXPECT_TRUE(shot_has(0, "O\n") || shot_has(0, " O ")) << shots[0];  // occasional
        }
        EXPECT_FALSE(shot_has(0, "2024.03.20")) << k.what;  // the sickness
        EXPECT_FALSE(shot_has(0, "2024.03.01")) << k.what;  // the absence of no employee
        // One row was marked, so one card comes out, although the list offered more.
        ASSERT_EQ(cards().size(), 1u) << k.what;
        EXPECT_TRUE(cards()[0].ends_with(" 2")) << cards()[0];  // "2 Dane"
        EXPECT_EQ(temp_indexes(), 0) << k.what;
    }
}

TEST_F(LeaveCards, TheIndexAndTheModeGoWhenTheFormFails) {
    printer->fail = true;
    // The chosen absences are taken here and not the current one, so that the print has made its
    // index by the time the printer refuses.
    in().push_keys({key::Down, key::Space, key::PgDn, key::Space, key::Enter, key::Enter});
    // The steps of print_from are written out, because the error would leave that helper before
    // its checks of order and record.
    auto& ab = area("ABSENC");
    ab.set_order(2);
    ab.go_to(1);
    rt::dbf::Workspace::instance().select(ab.number());
    hr::CONTAINER(2, Value::integer(1));
    EXPECT_ANY_THROW(hr::GOPRINT("ABSKURL", false));
    // The error has passed through the print, and all it made or changed must be undone: the index
    // file, the private mode, the order and the record.
    EXPECT_EQ(temp_indexes(), 0);
    EXPECT_EQ(rt::memvars().find("S_PCH1"), nullptr);
    EXPECT_EQ(ab.order(), 2);
    EXPECT_EQ(ab.recno(), 1u);
}

TEST_F(LeaveCards, TheCardsLinesAndItsCounter) {
    hr::PRNCONFGET(hr::prn::kDevice, Value("OUT.PRN"));
    hr::PRNCONFGET(hr::prn::kPrinting, Value(false));
    hr::output_routing().set_local_printer(nullptr);
    // Starts at a value no counter gives, so a report that did not run its block is noticed.
    int last_count = -1;
    // The block is called with each item of the report, and items that are not numbers are passed
    // over. A number is the record of an absence, whose card is printed 70 characters wide. The
    // count of cards is kept in the report's CARGO.
    auto report = hr::NPRINTNEW([&last_count](hr::NPrint& o, const Value& item) {
        if (!item.is_number()) return;
        hr::WYDRKURLOP(o, static_cast<std::uint32_t>(item.number()), 70);
        last_count = static_cast<int>(o.CARGO().number());
    });
    report->ISHEAD(0);
    // Records 2 and 3 are an on-demand leave of a woman and an occasional leave of a man, so both
    // forms of address and two wordings of the leave appear in one output.
    report->AREXECUTE(Value::array({Value::integer(2), Value::integer(3)}));
    EXPECT_EQ(last_count, 2);
    // The file is in the printer's code page. It is converted once, so the expected texts below
    // can be written as they are.
    const std::string out = rt::cp852_to_utf8(testsupport::read_bytes("OUT.PRN"));
    // "Pani" and "Pan" follow the sex in the employee's record, and the wording follows the kind
    // of absence. The "\r" after "okolicznościowego" checks that nothing more stands on that line,
    // as "na żądanie" does on the other card.
    for (const char* line :
         {"                            KARTA URLOPOWA", "Pani ANNA ADAM korzysta z urlopu wypoczynkowego na żądanie",
          "w dniach od 2024.04.02 do 2024.04.02 włącznie,", "w ilości   5 dni (  40,00 godzin)",
          "Pan BOLEK BARAN korzysta z urlopu okolicznościowego\r",
          "          ....................                    ....................",
          "           Podpis pracownika                  Pieczęć i podpis pracodawcy"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The ruling line must be at least as long as the width given to the card.
    EXPECT_NE(out.find(std::string(70, '-')), std::string::npos);
}

}  // namespace
