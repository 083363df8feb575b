// The user's printer list: the system's devices, loading and building the list, the default, the pick list, the
// per-report store, the connection rule and the page fitting.
#include <gtest/gtest.h>

#include "../print_system_fake.hpp"
#include "../printing_fixture.hpp"
#include "common/arraytext.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printers/printer_list.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/text/codepage.hpp"
#include "startup/settings/params.hpp"
#include "startup/state.hpp"
#include "support/installation.hpp"

namespace {

using printtest::PrintingTest;
using rt::operator""_cp;
using rt::Value;
namespace key = rt::key;

// Starts from the module's default configuration so that the slots not named here stay filled. The
// hr::prn constants count from 1 and the array from 0, hence the minus one; slot 11 is written by
// its plain index and holds the default flag that the tests read back with logical().
hr::PrinterConfig config_named(const std::string& device, const std::string& name, int kind, bool deflt) {
    hr::PrinterConfig c = hr::PrinterModule::default_config();
    c[hr::prn::kDevice - 1] = Value(device);
    c[hr::prn::kName - 1] = Value(name);
    c[hr::prn::kKind - 1] = Value::integer(kind);
    c[11] = Value(deflt);
    return c;
}

// Each test starts with two working queues, "Biuro" (the system's default) and "Kadry", and with
// no stored list until it calls store(). Queues can be added or cleared through the shared pointer
// during a test, and the code under test sees the change at its next read of the devices.
class PrinterList : public PrintingTest {
protected:
    // The parameters are initialised and the user is named before a list is stored or read,
    // because the list is saved as the user's parameter.
    void SetUp() override {
        hr::INITDEFPRMS();
        hr::session().user = "JAN";
        queues = printtest::install_fake_queue("Biuro");
        queues->dests["Kadry"] = {.name = "Kadry", .accepting = true, .is_default = false, .reason = {}};
        queues->dests["Biuro"].is_default = true;
    }
    // Saves the list in the form PRNGETCONFIG loads: an array of configurations, each an array
    // itself. Call it before PRNGETCONFIG. A failed ASSERT leaves this helper and not the test
    // that called it, so the test would go on without its list.
    static void store(const std::vector<hr::PrinterConfig>& list) {
        Value v = Value::array(0);
        for (const auto& c : list) v.array_items().push_back(Value::array(c));
        ASSERT_TRUE(hr::UPDATEVALPRM("PRINTERS", "", v));
    }
    static std::string current_name() { return hr::printer_module().printer_name(); }
    // Rows are joined with a line break, so a searched text matches only when it lies whole within
    // one screen row.
    std::string screen() {
        std::string s;
        for (int r = 0; r < c().screen_rows(); ++r) s += c().screen_text(r) + "\n";
        return s;
    }
    // The picture is taken when the queued F10 is read, that is while a form or message waits for
    // a key. Queue F10 just before the key that closes the window; the number of shots then tells
    // that a window was really there.
    void shoot_on_f10() {
        c().set_key(key::F10, [this](const rt::KeyCallContext&) { shots.push_back(screen()); });
    }
    testsupport::Installation inst;
    std::shared_ptr<printtest::FakeQueues> queues;
    std::vector<std::string> shots;
};

TEST_F(PrinterList, DevicesAreTheQueuesThenTheVirtualPrinterAndThePdfEmulator) {
    hr::read_system_devices();
    const hr::PrinterListState& s = hr::printer_list_state();
    EXPECT_EQ(s.devices, (std::vector<std::string>{"Biuro", "Kadry", "Drukarka wirtualna", "Emulator drukarki PDF"}));
    EXPECT_EQ(s.system_default, "Biuro");
    // The answer is a position counted from 1, with letter case and outer spaces ignored: " kadry
    // " is the second device, so 2.
    EXPECT_EQ(hr::ISPRNDEVICE(" kadry "), 2);
    EXPECT_EQ(hr::ISPRNINWIN("Drukarka wirtualna"), "[X]");
    EXPECT_EQ(hr::ISPRNINWIN("Magazyn"), "[ ]");
}

// With nothing stored, four devices give three entries: the two queues and the PDF emulator. The
// virtual printer is a device but gets no entry of its own.
TEST_F(PrinterList, AnEmptyListIsBuiltFromTheDevicesAndSaved) {
    // The PDF emulator's identifier form: "A1" typed and confirmed.
    input().push_text("A1");
    input().push_keys({key::Enter});
    hr::PRNGETCONFIG();
    const hr::PrinterListState& s = hr::printer_list_state();
    ASSERT_EQ(s.list.size(), 3u);
    EXPECT_EQ(s.list[0][hr::prn::kName - 1].text(), "Biuro");
    EXPECT_EQ(s.list[1][hr::prn::kName - 1].text(), "Kadry");
    // The typed identifier is joined to the device's name with a hyphen, which keeps several
    // emulators apart in the list.
    EXPECT_EQ(s.list[2][hr::prn::kName - 1].text(), "Emulator drukarki PDF-A1");
    EXPECT_EQ(s.list[2][hr::prn::kKind - 1].number(), hr::prn::kKindPdf);
    EXPECT_EQ(s.list[2][12].text(), "Courier");  // no "Courier New CE" in a PDF configuration
    // The system's default printer is the default, and current.
    EXPECT_TRUE(s.list[0][11].logical());
    EXPECT_FALSE(s.list[1][11].logical());
    EXPECT_EQ(current_name(), "Biuro");
    // The emulator counts as installed.
    EXPECT_GT(hr::ISPRNDEVICE("Emulator drukarki PDF-A1"), 0);
    // Saved for the user.
    EXPECT_EQ(hr::GETPARVAL("PRINTERS").array_items().size(), 3u);
}

TEST_F(PrinterList, ARefusedIdentifierLeavesTheEmulatorOut) {
    // Esc at the identifier form drops just the emulator; the entries for the two queues are still
    // built, hence 2.
    input().push_keys({key::Esc});
    hr::PRNGETCONFIG();
    EXPECT_EQ(hr::printer_list_state().list.size(), 2u);
}

TEST_F(PrinterList, NoDevicesAndNoListSaySo) {
    queues->dests.clear();
    // Only the PDF emulator is left, and its form is refused.
    shoot_on_f10();
    // The keys are used up in this order: Esc refuses the emulator's identifier, F10 photographs
    // the message that follows, Enter closes it.
    input().push_keys({key::Esc, key::F10, key::Enter});
    hr::PRNGETCONFIG();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Brak drukarek zainstalowanych w systemie."), std::string::npos) << shots[0];
    EXPECT_TRUE(hr::printer_list_state().list.empty());
}

// A lone entry needs no question: it is made the default though its stored flag is false. Two
// entries without a flag lead to the question instead, as NoDefaultAsksAndContinueClearsThePrinter
// shows.
TEST_F(PrinterList, OneEntryWhoseFlagIsFalseBecomesTheDefault) {
    store({config_named("Kadry", "Kadry", 0, false)});
    hr::PRNGETCONFIG();
    EXPECT_TRUE(hr::printer_list_state().list[0][11].logical());
    EXPECT_EQ(current_name(), "Kadry");
    EXPECT_EQ(hr::GETDEFPRINTERNAME(), "Kadry");
}

// Reading the configuration leaves the print system's devices until something needs them (the start loads no
// print client); then the list's PDF printers follow them.
TEST_F(PrinterList, TheDevicesAreAskedForWhenFirstNeeded) {
    store({config_named("Kadry", "Kadry", 0, true),
           config_named("Emulator drukarki PDF", "Faktury", hr::prn::kKindPdf, false)});
    hr::PRNGETCONFIG();
    EXPECT_EQ(current_name(), "Kadry");
    // The queue is added after the configuration was read. It still appears among the devices
    // below, which proves that PRNGETCONFIG had not asked for them yet.
    queues->dests["Magazyn"] = {.name = "Magazyn", .accepting = true, .is_default = false, .reason = {}};
    // Three queues, the virtual printer and the emulator take places 1 to 5, so the list's own PDF
    // printer "Faktury" comes sixth.
    EXPECT_EQ(hr::ISPRNDEVICE("faktury"), 6);
    EXPECT_EQ(hr::printer_list_state().devices,
              (std::vector<std::string>{"Biuro", "Kadry", "Magazyn", "Drukarka wirtualna", "Emulator drukarki PDF",
                                        "Faktury"}));
    EXPECT_EQ(hr::printer_list_state().system_default, "Biuro");
}

TEST_F(PrinterList, ScanFindsAPrintFileNameAndChecksInstalledPrinters) {
    store({config_named("Kadry", "Kadry", 0, true), config_named("WYDRUK.PRN", "WYDRUK.PRN", 0, false),
           config_named("Stara", "Stara", 0, false)});
    hr::PRNGETCONFIG();
    // The extension may be left out: "wydruk" finds "WYDRUK.PRN", the second entry. A name that is
    // not in the list gives 0.
    EXPECT_EQ(hr::WINPRNSSCAN("wydruk"), 2);
    EXPECT_EQ(hr::WINPRNSSCAN("KADRY"), 1);
    EXPECT_EQ(hr::WINPRNSSCAN("Brak"), 0);
    EXPECT_TRUE(hr::WINCHKPRINTER("Kadry"));
    EXPECT_FALSE(hr::WINCHKPRINTER("Stara"));  // listed, not installed
    EXPECT_FALSE(hr::WINCHKPRINTER(""));
    const Value installed = hr::PRNSLISTCONFIG(true);
    // The text form shows two arrays of one element each, one holding the name and one a number.
    // Of the three stored entries just "Kadry" has a queue, so the other two are left out.
    EXPECT_EQ(hr::A2S(installed), "A2 A1 C5 KadryA1 N1 1");
}

TEST_F(PrinterList, ConnectionRule) {
    struct Case {
        const char* stored;
        const char* system;
        bool match;
    };
    // Two names match when they have the same number of words, at least two, and differ in the
    // last word alone. "HP LaserJet 1020 (z 12)" and "HP LaserJet 1020 (z 7)" both split into five
    // words, of which "12)" and "7)" differ.
    const Case cases[] = {
        {"HP LaserJet 1020 (z 12)", "HP LaserJet 1020 (z 7)", true},
        {"HP LaserJet sesja1", "HP LaserJet sesja2", true},
        {"HP LaserJet sesja1", "HP LaserJet sesja1", false},    // the same name
        {"HP LaserJet sesja1", "HP Deskjet sesja2", false},     // an earlier word differs
        {"HP LaserJet sesja1", "HP LaserJet x sesja2", false},  // other number of words
        {"Kadry", "Biuro", false},                              // one word each
    };
    for (const Case& c : cases)
        EXPECT_EQ(hr::same_printer_other_connection(c.stored, c.system), c.match) << c.stored << " / " << c.system;
}

TEST_F(PrinterList, MatchingReplacesTheNameWhenTheFlagIsOn) {
    queues->dests["HP LaserJet sesja7"] = {
        .name = "HP LaserJet sesja7", .accepting = true, .is_default = false, .reason = {}};
    // The stored printer has no queue under its own name; the one with "sesja7" differs in the
    // last word, so the connection rule pairs them.
    store({config_named("HP LaserJet sesja1", "HP LaserJet sesja1", 0, true)});
    // The flag has to be set before PRNGETCONFIG, since the replacement happens while the list is
    // loaded.
    rt::memvars().declare_public("FLAGPRNSNCHR") = Value(true);
    hr::PRNGETCONFIG();
    EXPECT_EQ(current_name(), "HP LaserJet sesja7");
    // The new name is also written back to the user's parameters, so the next load finds the
    // printer directly.
    EXPECT_EQ(hr::GETPARVAL("PRINTERS").array_items()[0].array_items()[0].text(), "HP LaserJet sesja7");
}

TEST_F(PrinterList, NoDefaultAsksAndContinueClearsThePrinter) {
    // Neither entry carries the default flag, and with two of them there is no obvious choice, so
    // the user is asked.
    store({config_named("Kadry", "Kadry", 0, false), config_named("Biuro", "Biuro", 0, false)});
    shoot_on_f10();
    // F10 photographs the question and Enter takes the choice it opens on. After that the current
    // printer's name is empty, though the list still has both entries.
    input().push_keys({key::F10, key::Enter});
    hr::PRNGETCONFIG();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Nie zdefiniowano drukarki domyślnej dla systemu TQ-KELP"), std::string::npos);
    EXPECT_NE(shots[0].find("Z Windows"), std::string::npos);
    EXPECT_EQ(current_name(), "");
}

TEST_F(PrinterList, PerReportConfigurationIsAppliedAndCleared) {
    store({config_named("Kadry", "Kadry", 0, true), config_named("Biuro", "Biuro", 0, false)});
    hr::PRNGETCONFIG();
    // "Dostosowanie...": the pick list marks the default; the second printer is picked and its settings confirmed.
    shoot_on_f10();
    // F10 photographs the pick list, Down moves from "Kadry" to "Biuro", Enter picks it and PgDn
    // confirms its settings form.
    input().push_keys({key::F10, key::Down, key::Enter, key::PgDn});
    EXPECT_TRUE(hr::WINPRNSETTORAP("LISTA"));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("■ Kadry"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Wyczyść ustawienia"), std::string::npos) << shots[0];

    // Goes back to the default first; otherwise "Biuro" could still be current from the picking,
    // and the next check would prove nothing.
    hr::PRNSGETDEFAULT();
    EXPECT_EQ(current_name(), "Kadry");
    EXPECT_TRUE(hr::WINPRNGETFROMRAP("LISTA"));
    EXPECT_EQ(current_name(), "Biuro");
    // A report with no configuration of its own gives false, which tells the caller to stay on the
    // current printer.
    EXPECT_FALSE(hr::WINPRNGETFROMRAP("INNY"));

    // "Wyczyść ustawienia" removes it: the next pass is back on the default.
    input().push_keys({key::End, key::Enter});
    hr::WINPRNSETTORAP("LISTA");
    EXPECT_EQ(current_name(), "Kadry");
    EXPECT_FALSE(hr::WINPRNGETFROMRAP("LISTA"));
}

TEST_F(PrinterList, NothingToPickGivesNoList) {
    // Both printers lack a queue. The first carries the default flag, so loading the list asks
    // nothing and the Enter queued below is not used up there.
    store({config_named("Stara", "Stara", 0, true), config_named("Inna", "Inna", 0, false)});
    hr::PRNGETCONFIG();
    input().push_keys({key::Enter});
    EXPECT_EQ(hr::PRNSLIST(true, false, false), 0);
    // The Enter is still waiting, so no window was opened that would have read it; the 0 comes
    // from having nothing to offer and not from a cancelled list.
    EXPECT_EQ(input().pending(), 1u);
}

TEST_F(PrinterList, PageFittingAndQuality) {
    // Rows and columns of a page as the font's points and density change: 1100 / points rows, 8 * cpi columns.
    auto measure = [](int points, int cpi) { return std::pair<int, int>{1100 / points, 8 * cpi}; };
    EXPECT_EQ(hr::fit_page(14, 10, measure), (std::pair<int, int>{13, 10}));  // 84 rows -> 13 pt, 80 columns
    // Both values move: the points fall from 20 to 13 for the rows, and the density rises from 8
    // to 10 for 80 columns.
    EXPECT_EQ(hr::fit_page(20, 8, measure), (std::pair<int, int>{13, 10}));   // 55 rows, 64 columns: grown
    // A page that stays short of 80 rows stops at 3 points.
    auto tiny = [](int points, int cpi) { return std::pair<int, int>{10 + points, 2 * cpi}; };
    EXPECT_EQ(hr::fit_page(14, 10, tiny), (std::pair<int, int>{3, 20}));

    // Four resolutions are kept as they are; the others tried become 600. It is not the nearest
    // value that is taken: 150 gives 600 and not 300.
    for (const auto& [dpi, q] : std::vector<std::pair<int, int>>{
             {300, 300}, {600, 600}, {720, 720}, {1200, 1200}, {0, 600}, {150, 600}, {2400, 600}})
        EXPECT_EQ(hr::print_quality_of(dpi), q) << dpi;
}

TEST_F(PrinterList, ServicesAnswerFromTheList) {
    store({config_named("Kadry", "Kadry", 0, true)});
    hr::PRNGETCONFIG();
    // The calls below go through the services object and must give the same answers as the free
    // functions do for the loaded list.
    hr::PrinterServices& s = hr::printer_services();
    EXPECT_TRUE(s.offers(8));
    EXPECT_TRUE(s.offers(11));
    EXPECT_TRUE(s.PRNSGETDEFAULT());
    EXPECT_EQ(s.WINPRNSSCAN("Kadry"), 1);
    EXPECT_TRUE(s.WINCHKPRINTER("Kadry"));
    // The spreadsheet drivers and the print-file manager are still the defaults' too.
    EXPECT_TRUE(s.offers(9));
    EXPECT_TRUE(s.offers(12));
    EXPECT_TRUE(s.offers(5));
}

TEST_F(PrinterList, ThePagePrintersFontPageAndMarginsComeBackAfterAnotherWasUsed) {
    hr::PrinterConfig c = config_named("Biuro", "Biuro", 0, true);
    c[hr::prn::kLeftMargin - 1] = Value::integer(15);
    c[hr::prn::kTopMargin - 1] = Value::integer(12);
    // The configuration is placed straight in the module, without a stored list, so the margins of
    // 15 and 12 mm are there when WININITPRN makes the printer.
    hr::printer_module().config() = c;
    hr::printer_module().set_printer_name("Biuro");
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    // Margins, font and landscape belong to the page printer's class, so the cast must succeed.
    // The pointer does not own the printer and is used only before WINENDPRN.
    auto* p = dynamic_cast<hr::Win_StdPrn*>(hr::printer_module().printer().get());
    ASSERT_NE(p, nullptr);
    const std::string font = p->font_name();
    const double points = p->point_size();
    // Called without an argument, the margin setters return the present value; these values are
    // taken before anything is changed.
    const int left = p->set_left_margin_mm(), top = p->set_top_margin_mm(), rows = p->max_row();
    hr::SYSTEMPRNSTORE();
    // Orientation, both margins and the font size are all changed after the store, so that each
    // comparison below would fail if its value were not put back.
    p->landscape(true);
    p->set_left_margin_mm(30);
    p->set_top_margin_mm(40);
    p->set_font(hr::FontRequest{font, points * 2, 5, 238});
    hr::SYSTEMPRNRESTORE();
    EXPECT_FALSE(p->landscape());
    EXPECT_EQ(p->font_name(), font);
    // An exact comparison of doubles: the size must come back as the very value stored, not as one
    // worked out again and rounded.
    EXPECT_EQ(p->point_size(), points);
    EXPECT_EQ(p->set_left_margin_mm(), left);
    EXPECT_EQ(p->set_top_margin_mm(), top);
    EXPECT_EQ(p->max_row(), rows);
    hr::printer_services().WINENDPRN();
}

}  // namespace
